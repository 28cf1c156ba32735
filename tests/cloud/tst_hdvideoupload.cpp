// The account handler's viewer-minutes query and HD-video upload against the cloud fake: the
// minutes and their "UserQuota" record, the streamed multipart upload of a large sparse file with
// progress, cancel, refusal of a missing file, and the last upload's status.
#include "cloudfake.h"
#include "messagecapture.h"

#include "base/logindatarecords.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonValue>
#include <QSettings>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

// Drives the account handler singleton against an in-process HTTP fake and checks what it sends,
// stores and announces. One handler serves the whole run, so its minutes, progress and status
// carry over from test to test, while routes, seen requests, records and the upload description
// are reset before each one. Uploads take their file, flight and key from m_upload through a
// callback, so a test fills that member before it starts one. Where nothing should happen, a later
// request or signal acts as a barrier, and the count after it shows that nothing came earlier.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// The slash and the question mark matter: sent raw, the first would add a path segment and the
// second would start a query.
const QString kKey = QStringLiteral("key/5ecret?x");

// Counts the quota records and leaves the text of the last one in list order in last. With no such
// record the caller's string is left as it was, so check the count first.
int quotaRecords(QString *last = nullptr)
{
    int count = 0;
    for (const QJsonValue &r : LoginDataRecords::getInstance()->records()) {
        if (LoginDataRecords::typeOf(r) == QLatin1String("UserQuota")) {
            ++count;
            if (last)
                *last = LoginDataRecords::textOf(r);
        }
    }
    return count;
}

// Sets the length without writing any content, so a large file is quick to make. Truncating first
// drops what an aborted run may have left under the same name.
bool makeSparse(const QString &path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}
} // namespace

class TestHdVideoUpload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void viewerMinutes_data();
    void viewerMinutes();
    void signInAsksForMinutes();
    void progressPercent_data();
    void progressPercent();
    void largeUpload();
    void cancelEndsOnce();
    void missingFileSendsNothing_data();
    void missingFileSendsNothing();

private:
    CloudFake m_cloud;
    TalvoraAccountHandler *m_handler = nullptr;
    // Read by the callback when the handler asks for it, so each upload needs its values set
    // beforehand.
    TalvoraAccountHandler::VideoUpload m_upload;
};

void TestHdVideoUpload::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // The port is known only after listen, and the handler is first fetched here after the station
    // points at the fake.
    CloudFake::pointStationAt(m_cloud.port());
    // Only the stored content is capped. The size reported for a part still counts all its bytes,
    // which largeUpload relies on.
    m_cloud.setPartStoreLimit(4096);
    m_cloud.setBodyStoreLimit(4096);
    TalvoraAccountHandler::setVideoUploadSource([this] { return m_upload; });
    m_handler = TalvoraAccountHandler::getInstance();
}

void TestHdVideoUpload::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    LoginDataRecords::getInstance()->clear();
    m_upload = {};
}

void TestHdVideoUpload::viewerMinutes_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("minutes"); // empty: the earlier value stays, no record
    QTest::newRow("75") << HttpReply::json(200, R"({"quota":120,"used":45,"x":1})") << "75";
    // 10 - 15 = -5: overuse is shown as a negative number, not raised to 0.
    QTest::newRow("negative") << HttpReply::json(200, R"({"quota":10,"used":15})") << "-5";
    // The difference of two 32-bit counts needs 64 bits; what is shown is clamped to 32.
    QTest::newRow("largest quota, most negative use")
        << HttpReply::json(200, R"({"quota":2147483647,"used":-2147483648})") << "2147483647";
    // -2147483648 - 2147483647 = -4294967295, which is clamped up to the lowest 32-bit value.
    QTest::newRow("most negative quota, largest use")
        << HttpReply::json(200, R"({"quota":-2147483648,"used":2147483647})") << "-2147483648";
    // A good status with an unreadable body counts both members as 0, so the earlier value is
    // replaced by 0 rather than kept.
    QTest::newRow("not json") << HttpReply::text(200, "quota") << "0";
    // A text quota counts as 0 while the numeric use still applies: 0 - 3 = -3.
    QTest::newRow("text members") << HttpReply::json(200, R"({"quota":"lots","used":3})") << "-3";
    // The body alone would give 1, so this row shows that the status decides whether it is used.
    QTest::newRow("302") << HttpReply::json(302, R"({"quota":1,"used":0})") << "";
    QTest::newRow("500") << HttpReply::json(500, R"({"quota":1,"used":0})") << "";
    QTest::newRow("dropped") << HttpReply::close(HttpReply::CloseAfterHeaders) << "";
}

void TestHdVideoUpload::viewerMinutes()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, minutes);
    // A known earlier value, from a first good reply.
    m_cloud.route("GET", QStringLiteral("/Talvora/user/viewerMinutes"), HttpReply::json(200, R"({"quota":9,"used":0})"));
    QSignalSpy changed(m_handler, &TalvoraAccountHandler::accountDataChanged);
    m_handler->getViewingMinuts();
    QVERIFY(changed.wait(5000));
    QCOMPARE(m_handler->getAvailableViewingMinu(), QStringLiteral("9"));
    QCOMPARE(quotaRecords(), 1);

    // The first route would go on answering with 9, so it has to go before the row's reply is set.
    m_cloud.clearRoutes();
    m_cloud.route("GET", QStringLiteral("/Talvora/user/viewerMinutes"), reply);
    m_handler->getViewingMinuts();
    // The count runs from init, so 2 means the first good request plus this one.
    QVERIFY(m_cloud.waitForRequests(2));
    const QByteArray auth = m_cloud.requests().at(1).header("Authorization");
    // The fake trims header values; the scheme text itself is " Bearer ".
    QCOMPARE(auth, (ServerConfiguration::getInstance()->getAuthType() + m_handler->getAccessToken()).toLocal8Bit().trimmed());
    if (minutes.isEmpty()) {
        // Barrier: a later good reply is the only change.
        m_cloud.clearRoutes();
        m_cloud.route("GET", QStringLiteral("/Talvora/user/viewerMinutes"), HttpReply::json(200, R"({"quota":4,"used":1})"));
        // Leaves the rejected reply time to arrive before the old value is checked.
        QTest::qWait(100);
        QCOMPARE(m_handler->getAvailableViewingMinu(), QStringLiteral("9"));
        m_handler->getViewingMinuts();
        QVERIFY(changed.wait(5000));
        // The first good reply and the barrier make 2; a signal from the rejected reply would make
        // 3.
        QCOMPARE(changed.count(), 2);
        QString last;
        QCOMPARE(quotaRecords(&last), 2);
        QCOMPARE(last, QStringLiteral("3"));
        return;
    }
    // Polls the count instead of waiting for a new signal, since the change may already have come
    // while the request was awaited.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 5000);
    QCOMPARE(m_handler->getAvailableViewingMinu(), minutes);
    QString last;
    QCOMPARE(quotaRecords(&last), 2);
    QCOMPARE(last, minutes);
}

// Follows the whole chain: the login gives a code, the code gives a token, and the minutes are
// then asked for without a call from the test. The bearer value of the last request proves that
// the new token was in place by then.
void TestHdVideoUpload::signInAsksForMinutes()
{
    m_cloud.route("POST", QStringLiteral("/login"), HttpReply::json(200, R"({"authCode":"A-1"})"));
    m_cloud.route("GET", QStringLiteral("/token"),
                  HttpReply::json(200, R"({"username":"p@x.in","access_token":"TOK-9","expires":"1"})"));
    m_cloud.route("GET", QStringLiteral("/Talvora/user/viewerMinutes"), HttpReply::json(200, R"({"quota":30,"used":2})"));
    QSignalSpy changed(m_handler, &TalvoraAccountHandler::accountDataChanged);
    m_handler->getTalvoraUserLogin(QStringLiteral("p@x.in"), QStringLiteral("pw"));
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 5000);
    QCOMPARE(m_handler->getAvailableViewingMinu(), QStringLiteral("28"));
    QCOMPARE(m_cloud.requests().last().header("Authorization"), QByteArray("Bearer TOK-9"));
}

void TestHdVideoUpload::progressPercent_data()
{
    QTest::addColumn<qlonglong>("sent");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("1 of 3") << 1LL << 3LL << 33;
    QTest::newRow("total 0 keeps") << 5LL << 0LL << 7;
    QTest::newRow("total -1 keeps") << 5LL << -1LL << 7;
    // Both counts pass the 32-bit range once multiplied by 100, and the total of 3221225472 does
    // so by itself.
    QTest::newRow("3 GiB half") << 1610612736LL << 3221225472LL << 50;
    QTest::newRow("all") << 3221225472LL << 3221225472LL << 100;
}

void TestHdVideoUpload::progressPercent()
{
    QFETCH(qlonglong, sent);
    QFETCH(qlonglong, total);
    QFETCH(int, percent);
    // Sets a known 7 percent first, which the rows with no usable total must leave standing.
    m_handler->fileUploadProgress(7, 100);
    m_handler->fileUploadProgress(sent, total);
    QCOMPARE(m_handler->getFileUploadProgress(), percent);
}

void TestHdVideoUpload::largeUpload()
{
    const qint64 size = 256LL * 1024 * 1024;
    QVERIFY(makeSparse(QStringLiteral("flight.mkv"), size));
    m_upload = {QStringLiteral("flight.mkv"), QStringLiteral("F 1"), kKey};
    m_cloud.route("POST", QStringLiteral("/Talvora/Streams/uploadVideo/{flight}/{key}"),
                  HttpReply::json(200, R"({"message":"ok"})"));
    QSignalSpy ended(m_handler, &TalvoraAccountHandler::fileUpload);
    QList<int> percents;
    QTimer sampler;
    // Samples while the event loop runs. The timer is declared after the list it fills, so on an
    // early return it is destroyed first.
    connect(&sampler, &QTimer::timeout, this, [&] { percents << m_handler->getFileUploadProgress(); });
    sampler.start(5);
    MessageCapture capture;
    m_handler->uploadHDVideo();
    QVERIFY(ended.wait(60000));
    sampler.stop();
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), QString());
    QCOMPARE(m_handler->getLastUploadStatus(), 200);
    QCOMPARE(m_handler->getFileUploadProgress(), 100);
    // A percentage left from an earlier upload, such as 100, would spoil the order if it were
    // sampled before the new count began.
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));

    QCOMPARE(m_cloud.requestCount(), 1);
    const HttpRequest request = m_cloud.requests().at(0);
    // The space, slash and question mark travel percent-encoded, and the captures below show them
    // decoded back to the original values.
    QCOMPARE(request.path, QByteArray("/Talvora/Streams/uploadVideo/F%201/key%2F5ecret%3Fx"));
    QCOMPARE(request.captures, (QStringList{"F 1", kKey}));
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(request.parts.size(), 1);
    const MultipartPart part = request.parts.at(0);
    // The file name sent is fixed and does not follow the local name, flight.mkv.
    QCOMPARE(part.header("Content-Disposition"), QByteArray("form-data;name=\"avatar\"; filename=\"video.mp4\""));
    QCOMPARE(part.header("Content-Type"), QByteArray("multipart/form-data"));
    QCOMPARE(part.size, size);
    // Searches for the piece of the key that percent-encoding leaves alone, so both the raw and
    // the encoded form would be found.
    for (const QString &m : capture.messages())
        QVERIFY2(!m.contains(QStringLiteral("5ecret")), qPrintable(m));
    QFile::remove(QStringLiteral("flight.mkv"));
}

void TestHdVideoUpload::cancelEndsOnce()
{
    // Nothing to cancel: no signal (the barrier below is the first).
    QSignalSpy ended(m_handler, &TalvoraAccountHandler::fileUpload);
    m_handler->canceluploadHDVideo();

    QVERIFY(makeSparse(QStringLiteral("held.mp4"), 8 * 1024 * 1024));
    m_upload = {QStringLiteral("held.mp4"), QStringLiteral("F2"), QStringLiteral("K2")};
    // The held reply keeps the upload unfinished, so the cancel below meets a request in flight.
    m_cloud.route("POST", QStringLiteral("/Talvora/Streams/uploadVideo/F2/K2"), HttpReply::hold());
    m_handler->uploadHDVideo();
    QVERIFY(m_cloud.waitForRequests(1, 10000));
    QCOMPARE(ended.count(), 0);
    m_handler->canceluploadHDVideo();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    // No HTTP status was received, so the status reads 0.
    QCOMPARE(m_handler->getLastUploadStatus(), 0);
    // Cancelling after the end does nothing; a later upload's end is the only other signal.
    m_handler->canceluploadHDVideo();
    m_cloud.route("POST", QStringLiteral("/Talvora/Streams/uploadVideo/F3/K3"), HttpReply::json(500, "{}"));
    m_upload = {QStringLiteral("held.mp4"), QStringLiteral("F3"), QStringLiteral("K3")};
    m_handler->uploadHDVideo();
    QVERIFY(ended.wait(10000));
    // One end for the cancelled upload and one for the refused upload; a signal from the late
    // cancel would make 3.
    QCOMPARE(ended.count(), 2);
    QCOMPARE(m_handler->getLastUploadStatus(), 500);
    QFile::remove(QStringLiteral("held.mp4"));
}

void TestHdVideoUpload::missingFileSendsNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << "no-such.mp4";
    // A folder exists but cannot be opened as a file, so a check for existence alone would not
    // catch it.
    QTest::newRow("folder") << ".";
}

void TestHdVideoUpload::missingFileSendsNothing()
{
    QFETCH(QString, path);
    m_upload = {path, QStringLiteral("F"), QStringLiteral("K")};
    m_cloud.setDefaultReply(HttpReply::json(200, "{}"));
    QSignalSpy ended(m_handler, &TalvoraAccountHandler::fileUpload);
    m_handler->uploadHDVideo();
    // No event loop has run since the call, so the signal must be emitted inside uploadHDVideo
    // itself.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_handler->getLastUploadStatus(), 0);
    // Barrier: the next request the fake sees is the marker.
    m_handler->getViewingMinuts();
    QVERIFY(m_cloud.waitForRequests(1));
    // Gives a stray upload request time to show up behind the marker before the count is checked.
    QTest::qWait(50);
    QCOMPARE(m_cloud.requestCount(), 1);
    QCOMPARE(m_cloud.requests().at(0).path, QByteArray("/Talvora/user/viewerMinutes"));
    QCOMPARE(ended.count(), 1);
}

QTEST_GUILESS_MAIN(TestHdVideoUpload)
#include "tst_hdvideoupload.moc"
