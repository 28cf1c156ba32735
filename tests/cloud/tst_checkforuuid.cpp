// The installation id in "UIDNo.json" across starts, and the station-tracking request.

#include "cloudfake.h"
#include "messagecapture.h"
#include "cloud/checkforuuid.h"
#include "cloud/serverconfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Checks that an installation id survives process starts and that the tracking request carries it.
// The start tests run this same executable again with `--child` in a temporary directory, so each
// start gets its own process and working directory, and the id comes back over standard output.
// The request tests use the instance of the parent process against a local fake server, which must
// be listening before the station is pointed at its port. Routes and recorded requests are cleared
// before each data row.
Q_DECLARE_METATYPE(HttpReply)

static int childMain(int argc, char **argv);

namespace {
// A file that cannot be opened gives a null array, which compares equal to an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly alone truncates, so old content never remains behind shorter data. A
// short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool isLowerUuid(const QString &text)
{
    // The third group must start with 4, as in "4e8a". Upper-case digits and surrounding braces
    // are rejected.
    return QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"))
        .match(text)
        .hasMatch();
}
} // namespace

class TestCheckForUUID : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startsKeepTheId_data();
    void startsKeepTheId();
    void trackingReply_data();
    void trackingReply();
    void noRequestWithoutId();

private:
    // One start of the station in `dir`: the id it ended with.
    QString start(const QString &dir);
    CloudFake m_cloud;
};

void TestCheckForUUID::initTestCase()
{
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Must come before the first getInstance(), so that an id left in the working directory by an
    // earlier run is not picked up.
    QFile::remove(CheckForUUID::fileName);
    CheckForUUID::getInstance();
}

void TestCheckForUUID::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
}

// A timeout or non-zero exit gives a text that is no UUID, so the caller's checks fail and show
// it. Trimming removes the newline that childMain() prints after the id.
QString TestCheckForUUID::start(const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QStringLiteral("<child failed>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TestCheckForUUID::startsKeepTheId_data()
{
    QTest::addColumn<QByteArray>("before"); // file content before the first start; null: no file
    QTest::addColumn<bool>("kept");         // the first start keeps that file as it is
    QTest::newRow("no file") << QByteArray() << false;
    // The extra member "x" exposes a rewrite: a file written back with just uid and time would
    // differ from these bytes.
    QTest::newRow("valid id") << QByteArray(R"({"uid":"3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b","time":"2025.01.02 03:04:05","x":1})")
                              << true;
    QTest::newRow("id as number") << QByteArray(R"({"uid":5})") << false;
    QTest::newRow("empty id") << QByteArray(R"({"uid":"","time":"t"})") << false;
    QTest::newRow("not an id") << QByteArray(R"({"uid":"../../etc"})") << false;
    QTest::newRow("not JSON") << QByteArray("uid=1") << false;
}

void TestCheckForUUID::startsKeepTheId()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(CheckForUUID::fileName);
    // Null and empty differ here: a null array creates no file, while an empty non-null one would
    // create an empty file.
    if (!before.isNull())
        QVERIFY(writeFile(path, before));

    const QString first = start(dir.path());
    const QByteArray afterFirst = readFile(path);
    const QJsonObject written = QJsonDocument::fromJson(afterFirst).object();
    if (kept) {
        QCOMPARE(afterFirst, before);
        QCOMPARE(first, QStringLiteral("3f2a9c1e-7b4d-4e8a-9f10-2c3d4e5f6a7b"));
    } else {
        QVERIFY2(isLowerUuid(first), qPrintable(first));
        QCOMPARE(written.value(QStringLiteral("uid")).toString(), first);
        const QDateTime time = QDateTime::fromString(written.value(QStringLiteral("time")).toString(),
                                                     QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        // Needed before the next check, because secsTo() returns 0 for an invalid time and would
        // pass it.
        QVERIFY(time.isValid());
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
    }
    // A second start reads the same id and leaves the file alone.
    QCOMPARE(start(dir.path()), first);
    QCOMPARE(readFile(path), afterFirst);
}

void TestCheckForUUID::trackingReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("200") << HttpReply::json(200, "{}") << true;
    // Success codes are not treated alike: 201 must leave the file untouched, as 302 and 500 do.
    QTest::newRow("201") << HttpReply::json(201, "{}") << false;
    QTest::newRow("302") << HttpReply::text(302, "elsewhere") << false;
    QTest::newRow("500") << HttpReply::json(500, "{}") << false;
}

void TestCheckForUUID::trackingReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, rewritten);
    CheckForUUID *ids = CheckForUUID::getInstance();
    const QString uid = ids->getUID();
    QVERIFY(isLowerUuid(uid));
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("track-tok"));
    // The same id with a time long past, so a rewrite shows up in the time while the id must stay
    // equal.
    const QByteArray old = "{\"uid\":\"" + uid.toLatin1() + "\",\"time\":\"2000.01.01 00:00:00\"}";
    QVERIFY(writeFile(CheckForUUID::fileName, old));
    m_cloud.route("POST", QStringLiteral("/Talvora/gcstrack/{uid}"), reply);

    // Created before the call so that the handler's log line cannot be missed.
    MessageCapture capture;
    ids->callGCSTrackAPI(uid);
    QVERIFY(m_cloud.waitForRequests(1));
    const HttpRequest r = m_cloud.requests().at(0);
    QCOMPARE(r.captures, QStringList{uid});
    // The country follows from the default locale set in initTestCase(), not from the machine's;
    // its space is sent as %20.
    QCOMPARE(r.query, QByteArray("country=United%20States"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer track-tok"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r.bodySize, 0);
    if (rewritten) {
        // waitForRequests() proves just that the request arrived. The reply is handled later in
        // the event loop, so the file has to be polled.
        QTRY_VERIFY_WITH_TIMEOUT(readFile(CheckForUUID::fileName) != old, 5000);
        const QJsonObject now = QJsonDocument::fromJson(readFile(CheckForUUID::fileName)).object();
        QCOMPARE(now.value(QStringLiteral("uid")).toString(), uid);
        QVERIFY(now.value(QStringLiteral("time")).toString() != QStringLiteral("2000.01.01 00:00:00"));
    } else {
        // The handler's line is the barrier: the reply has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(!capture.firstContaining(QStringLiteral("tracking request answered")).isNull(), 5000);
        QCOMPARE(readFile(CheckForUUID::fileName), old);
    }
}

void TestCheckForUUID::noRequestWithoutId()
{
    m_cloud.route("POST", QStringLiteral("/Talvora/gcstrack/*"), HttpReply::json(200, "{}"));
    m_cloud.route("POST", QStringLiteral("/marker"), HttpReply::json(200, "{}"));
    CheckForUUID::getInstance()->callGCSTrackAPI(QString());
    // Barrier: a request sent afterwards arrives alone.
    QNetworkAccessManager manager;
    QNetworkRequest marker(m_cloud.url(QStringLiteral("/marker")));
    marker.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    manager.post(marker, QByteArray("{}"));
    QVERIFY(m_cloud.waitForRequests(1));
    // Gives a late tracking request time to arrive before the count is taken.
    QTest::qWait(50);
    QCOMPARE(m_cloud.requestCount(), 1);
    QCOMPARE(m_cloud.requests().at(0).path, QByteArray("/marker"));
}

static int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary stream flushes when the statement ends. start() takes all of standard output
    // as the id, so nothing else may be printed there.
    QTextStream(stdout) << CheckForUUID::getInstance()->getUID() << '\n';
    return 0;
}

int main(int argc, char **argv)
{
    // Handled before qExec(), which would reject `--child` as an unknown option.
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestCheckForUUID t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_checkforuuid.moc"
