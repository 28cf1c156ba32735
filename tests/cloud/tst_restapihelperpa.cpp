// Permission artefacts on the request layer: the plan's latest artefact from its list file, its
// validity window around the clock, and the fields of a verified artefact (signed at test time).

#include "artefactsigner.h"
#include "cloudfake.h"
#include "testfiles.h"
#include "app/mainwindowglobalcontext.h"
#include "cloud/restapihelper.h"
#include "npnt/libnpnthandler.h"
#include "npnt/npnt_data_helper.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// Drone id that init() sets again before every test function and data row.
const QString kDrone = QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555");
// Fixed day for the validity rows, so their results don't depend on the real date.
// fieldsOnlyOfAVerifiedArtefact() works with the real current date instead.
const QDate kToday(2025, 3, 10);

// A list file of (id, time, date) records, in the order given.
QByteArray paList(const QList<QStringList> &records)
{
    // Values go in without JSON escaping, so records must not hold quotes or backslashes. A record
    // shorter than three gives empty strings through value(), and no records give "[]". The
    // three-argument arg() fills all places in one pass, so a "%1" inside a value stays as it is.
    QByteArray out = "[";
    for (int i = 0; i < records.size(); ++i) {
        const QStringList &r = records.at(i);
        out += (i ? "," : "") + QStringLiteral(R"({"PermissionArtifactsData":{"PAId":"%1","PA Time":"%2","PA Date":"%3"}})")
                                    .arg(r.value(0), r.value(1), r.value(2))
                                    .toUtf8();
    }
    return out + "]";
}
} // namespace

// Drives the shared RestApiHelper through files on disk: a test writes bundles into the plan's
// NPNT folder and a list beside it, has the helper read the plan folder, then compares its
// getters. Helper and plan folder outlive each test, so a test must write or remove whatever its
// result depends on.
class TestRestApiHelperPA : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void latestEntry_data();
    void latestEntry();
    void unreadableListKeepsTheLatest_data();
    void unreadableListKeepsTheLatest();
    void validity_data();
    void validity();
    // Qt Test runs the slots in declaration order. This one stays last because it first checks
    // that the unsigned bundles of the earlier tests left no fields behind.
    void fieldsOnlyOfAVerifiedArtefact();

private:
    // "<id>.zip" in the plan's NPNT folder: a signed artefact, or text that is none.
    void writeBundle(const QString &id, bool signedArtefact, const QString &start = QString());
    // Replaces the list file in the plan folder. A failed QVERIFY in here or in writeBundle()
    // returns only from the helper: the test is marked failed but its body goes on.
    void writeList(const QByteArray &content);

    // The singleton, not owned here; what it has read carries over from one test to the next.
    RestApiHelper *m_helper = nullptr;
    QString m_plan;
    QString m_keys;
    // Certificate body of the authority key, put into the signature of every signed bundle.
    QByteArray m_certificate;
};

// The key pair has to exist before its certificate can be read and its key installed as the
// authority's. A failure here makes Qt Test skip all the tests.
void TestRestApiHelperPA::initTestCase()
{
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    m_keys = QDir::currentPath() + QStringLiteral("/keys");
    QString error;
    QVERIFY2(ArtefactSigner::makeKeyPair(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
    m_certificate = ArtefactSigner::certificateBody(m_keys, QStringLiteral("authority"), &error);
    QVERIFY2(!m_certificate.isEmpty(), qPrintable(error));
    QVERIFY2(ArtefactSigner::installAuthorityKey(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
    m_plan = QDir::currentPath() + QStringLiteral("/plans/Field");
    QVERIFY(QDir().mkpath(m_plan + QStringLiteral("/NPNT")));
    // The lambda reads m_plan at each call, so the handler follows the member and not a copy taken
    // here.
    libNpntHandler::setPlanFolderProvider([this] { return m_plan; });
    // The mission uses the same default fence that writeBundle() puts into signed artefacts, so
    // the two agree.
    NPNT_Data_helper::getInstance()->setMissionWayPointsList(ArtefactSigner::coordinates(ArtefactSigner::defaultFence()));
    m_helper = RestApiHelper::getInstance();
}

void TestRestApiHelperPA::init()
{
    NPNT_Data_helper::getInstance()->setDroneIdProperty(kDrone);
    // Drops the fixed clock a validity() row has installed, which would otherwise still be in
    // force for the next test.
    m_helper->setClock({});
}

void TestRestApiHelperPA::writeBundle(const QString &id, bool signedArtefact, const QString &start)
{
    // Well-formed XML without a signature: enough for the bundle to load and its list entry to
    // count, but it never verifies.
    QByteArray xml = "<UAPermission>not signed</UAPermission>";
    if (signedArtefact) {
        ArtefactFields fields;
        fields.permissionArtifactId = id + QStringLiteral("-ART");
        fields.uinNo = QStringLiteral("UIN-77");
        fields.fence = ArtefactSigner::defaultFence();
        if (!start.isEmpty()) {
            fields.flightStartTime = start;
            // The first 11 characters are the date with its "T", so the window ends on the day it
            // starts: "2025-03-10T07:08:09" gives "2025-03-10T23:00:00". Another format of start
            // would break this.
            fields.flightEndTime = start.left(11) + QStringLiteral("23:00:00");
        }
        fields.extraInSignature = ArtefactSigner::keyInfo(m_certificate);
        QString error;
        xml = ArtefactSigner::build(fields, m_keys + QStringLiteral("/authority.key"), &error);
        QVERIFY2(!xml.isEmpty(), qPrintable(error));
    }
    QVERIFY(writeFileBytes(m_plan + QStringLiteral("/NPNT/") + id + QStringLiteral(".zip"),
                           CloudFake::makeZip({{QByteArrayLiteral("permission_artifact_1.xml"), xml}})));
}

void TestRestApiHelperPA::writeList(const QByteArray &content)
{
    QVERIFY(writeFileBytes(m_plan + QStringLiteral("/PermissionArtifactList.json"), content));
}

void TestRestApiHelperPA::latestEntry_data()
{
    QTest::addColumn<QByteArray>("list"); // null: no list file
    QTest::addColumn<QStringList>("bundles");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("date");

    // A bundle alone is not enough: without a list the id is "NA", the time empty and the date 0.
    QTest::newRow("no list") << QByteArray() << QStringList{"PA-1"} << "NA" << "" << 0;
    // Position in the file decides, not the date: PA-3 comes last and wins, though PA-2 has the
    // later date 20250320.
    QTest::newRow("last of three, dates out of order")
        << paList({{"PA-1", "101500", "20250312"}, {"PA-2", "080000", "20250320"}, {"PA-3", "093000", "20250311"}})
        << QStringList{"PA-1", "PA-2", "PA-3"} << "PA-3" << "093000" << 20250311;
    // There is no falling back to an earlier entry: PA-4 has no bundle, so the result is "NA"
    // although PA-1 has one.
    QTest::newRow("latest bundle missing") << paList({{"PA-1", "101500", "20250312"}, {"PA-4", "080000", "20250320"}})
                                           << QStringList{"PA-1"} << "NA" << "" << 0;
    // Only the date falls to 0; the id and time of the entry are still taken.
    QTest::newRow("date not a number") << paList({{"PA-5", "101500", "2025-03-12"}}) << QStringList{"PA-5"} << "PA-5"
                                       << "101500" << 0;
    QTest::newRow("entry without its keys") << QByteArray(R"([{"PermissionArtifactsData":{}}])") << QStringList()
                                            << "NA" << "" << 0;
    // The id names the bundle file: one that would leave the folder is not loaded.
    QTest::newRow("id leaving the folder") << paList({{"../PA-1", "101500", "20250312"}}) << QStringList{"PA-1"}
                                           << "NA" << "" << 0;
}

void TestRestApiHelperPA::latestEntry()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, bundles);
    QFETCH(QString, id);
    QFETCH(QString, time);
    QFETCH(int, date);
    // Bundles of earlier rows would otherwise satisfy "latest bundle missing" and the like, so
    // each row starts with an empty folder and no list.
    QDir(m_plan + QStringLiteral("/NPNT")).removeRecursively();
    QVERIFY(QDir().mkpath(m_plan + QStringLiteral("/NPNT")));
    for (const QString &b : bundles)
        writeBundle(b, false);
    QFile::remove(m_plan + QStringLiteral("/PermissionArtifactList.json"));
    // Tests for null, not for empty: a null array leaves the file out, while an empty one would
    // write an empty file.
    if (!list.isNull())
        writeList(list);
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    QCOMPARE(m_helper->getPermissionArtifactsId(), id);
    QCOMPARE(m_helper->getPermissionArtifactsTime(), time);
    QCOMPARE(m_helper->getPermissionArtifactsDate(), date);
}

void TestRestApiHelperPA::unreadableListKeepsTheLatest_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::newRow("not JSON") << QByteArray("[{\"PermissionArtifactsData\":");
    QTest::newRow("empty array") << QByteArray("[]");
    // The entry itself is readable, but the top level is no array, so PA-9 must not replace the
    // kept one.
    QTest::newRow("an object") << QByteArray(R"({"PermissionArtifactsData":{"PAId":"PA-9"}})");
}

void TestRestApiHelperPA::unreadableListKeepsTheLatest()
{
    QFETCH(QByteArray, list);
    writeBundle(QStringLiteral("PA-7"), false);
    // Every row needs this good read first, since the row before it ended with the entry dropped.
    writeList(paList({{"PA-7", "111111", "20250401"}}));
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    QCOMPARE(m_helper->getPermissionArtifactsId(), QStringLiteral("PA-7"));
    writeList(list);
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    QCOMPARE(m_helper->getPermissionArtifactsId(), QStringLiteral("PA-7"));
    QCOMPARE(m_helper->getPermissionArtifactsTime(), QStringLiteral("111111"));
    QCOMPARE(m_helper->getPermissionArtifactsDate(), 20250401);
    // The kept entry's bundle is loaded again; once it is gone the entry is dropped.
    QVERIFY(QFile::remove(m_plan + QStringLiteral("/NPNT/PA-7.zip")));
    // The list on disk is still the unreadable one, so only the missing bundle can cause the
    // change to "NA".
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    QCOMPARE(m_helper->getPermissionArtifactsId(), QStringLiteral("NA"));
    QCOMPARE(m_helper->getPermissionArtifactsDate(), 0);
}

// An artefact counts as valid only while its start is more than 15 minutes away. For 10:15 the
// limit is 10:00:00: 09:59:59 passes, 10:00:00 no longer does.
void TestRestApiHelperPA::validity_data()
{
    QTest::addColumn<QString>("paDate");
    QTest::addColumn<QString>("paTime");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("valid");

    const QString today = kToday.toString("yyyyMMdd");
    const QString tomorrow = kToday.addDays(1).toString("yyyyMMdd");
    const QString yesterday = kToday.addDays(-1).toString("yyyyMMdd");
    auto at = [](const QDate &d, int h, int m, int s) { return QDateTime(d, QTime(h, m, s)); };
    QTest::newRow("tomorrow noon, late today") << tomorrow << "120000" << at(kToday, 23, 59, 59) << true;
    QTest::newRow("10:15 today, at 09:59:59") << today << "101500" << at(kToday, 9, 59, 59) << true;
    QTest::newRow("10:15 today, at 10:00:00") << today << "101500" << at(kToday, 10, 0, 0) << false;
    QTest::newRow("10:15 today, after the start") << today << "101500" << at(kToday, 10, 20, 0) << false;
    // The 15 minutes reach back over midnight: 00:05 less 15 minutes is 23:50 the evening before,
    // so dates and times can't be compared separately.
    QTest::newRow("00:05 today, the evening before at 23:49:59")
        << today << "000500" << at(kToday.addDays(-1), 23, 49, 59) << true;
    QTest::newRow("00:05 today, the evening before at 23:50:00")
        << today << "000500" << at(kToday.addDays(-1), 23, 50, 0) << false;
    QTest::newRow("00:05 today, at 00:01 today") << today << "000500" << at(kToday, 0, 1, 0) << false;
    QTest::newRow("00:10 tomorrow, at 23:54:59") << tomorrow << "001000" << at(kToday, 23, 54, 59) << true;
    QTest::newRow("00:10 tomorrow, at 23:55:00") << tomorrow << "001000" << at(kToday, 23, 55, 0) << false;
    QTest::newRow("yesterday") << yesterday << "120000" << at(kToday, 8, 0, 0) << false;
    // The month and day are lower than those of kToday's following days in 2025, so the year has
    // to count; a start far ahead is still valid.
    QTest::newRow("next year") << "20260110" << "080000" << at(kToday, 8, 0, 0) << true;
    QTest::newRow("date not a number") << "2025-03-11" << "120000" << at(kToday, 8, 0, 0) << false;
    // Eight digits that parse as a number but name month 13 and day 40. The time row below does
    // the same with hour 25 and minute 60.
    QTest::newRow("date not a date") << "20251340" << "120000" << at(kToday, 8, 0, 0) << false;
    QTest::newRow("time not a time") << tomorrow << "256000" << at(kToday, 8, 0, 0) << false;
    QTest::newRow("time empty") << tomorrow << "" << at(kToday, 8, 0, 0) << false;
}

void TestRestApiHelperPA::validity()
{
    QFETCH(QString, paDate);
    QFETCH(QString, paTime);
    QFETCH(QDateTime, now);
    QFETCH(bool, valid);
    writeBundle(QStringLiteral("PA-V"), false);
    // The record order is id, time, date, the reverse of the date and time columns.
    writeList(paList({{"PA-V", paTime, paDate}}));
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    // Makes sure the entry was taken, so that a false below comes from its date or time and not
    // from a missing entry.
    QCOMPARE(m_helper->getPermissionArtifactsId(), QStringLiteral("PA-V"));
    m_helper->setClock([now] { return now; });
    QCOMPARE(m_helper->checkPermissionArtifactsIsValid(), valid);
}

void TestRestApiHelperPA::fieldsOnlyOfAVerifiedArtefact()
{
    // Asks the helper anew at each call, so the same lambda serves before the signed bundle, after
    // it and after the failing one.
    auto fields = [this] {
        return QStringList{m_helper->getArtifactIdFromPA(), m_helper->getUINNumberFromPA(),
                           m_helper->getADCNumberFromPA(), m_helper->getFICNumberFromPA(),
                           m_helper->getFlightStartTime(), m_helper->getFlightStopTime()};
    };
    const QStringList none{"", "", "", "", "", ""};
    // The bundles of the tests before verified nothing.
    QCOMPARE(fields(), none);

    // The check wants a window of today.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    writeBundle(QStringLiteral("PA-S"), true, day + QStringLiteral("T07:08:09"));
    writeList(paList({{"PA-S", "070809", QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))}}));
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    QVERIFY(m_helper->libnpntHandler.pa_verified);
    // The start and stop times show three spaces in place of the "T". writeBundle() sets no ADC or
    // FIC number, so those two values come from the defaults behind ArtefactFields.
    QCOMPARE(fields(), (QStringList{"PA-S-ART", "UIN-77", "ADC-1", "FIC-1", day + "   07:08:09", day + "   23:00:00"}));

    // An artefact that fails its check leaves nothing to show.
    writeBundle(QStringLiteral("PA-J"), false);
    writeList(paList({{"PA-J", "070809", "20240507"}}));
    m_helper->readPermissionArtifactsFromJsonFile(m_plan);
    // The id comes from the list entry and stays available, while the fields of the artefact,
    // PA-S's included, are gone.
    QCOMPARE(m_helper->getPermissionArtifactsId(), QStringLiteral("PA-J"));
    QCOMPARE(fields(), none);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
QTEST_MAIN(TestRestApiHelperPA)
#include "tst_restapihelperpa.moc"
