// The recorded flights of a plan: the scan of its "Flight_Log" folder, the display times, the count,
// the selection and the export of one flight's two files.

#include "testfiles.h"
#include "logs/flightlogs.h"
#include "logs/flightlogsdownload.h"
#include "mission/selectplanbackend.h"

#include <QDir>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// Hands out the one shared instance, so the scanned list and the chosen index outlive a test;
// init() resets the folder on disk and the plan name, and each test has to scan again.
FlightLogs *logs() { return FlightLogs::getInstance(); }

const QString kPlan = QStringLiteral("VantrelWorkspace/Farm/North");
// Relative to the working directory, which is why getFolderPath() is compared with "./" in front.
// It is built from kPlan and must stay below it, as constants of one file are initialised in
// order.
const QString kFolder = kPlan + QStringLiteral("/Flight_Log");

// 1998-05-20 at 00:40:13, 03:40:13, 12:40:13 and 23:40:13 UTC.
constexpr qint64 kMidnight = 895624813;
constexpr qint64 kMorning = 895635613;
constexpr qint64 kNoon = 895668013;
constexpr qint64 kNight = 895707613;

// Builds a telemetry file of three value lines with altitudes 10, 20 and 30 and stamps start to
// start + 2. With `closed` false the drone, flight and end arguments go unused and the file looks
// like a flight still being recorded.
QByteArray telemetry(const QByteArray &drone, const QByteArray &flight, qint64 start, qint64 end, bool closed = true)
{
    QByteArray text = "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n";
    for (int i = 0; i < 3; ++i)
        text += QByteArray::number(10 * (i + 1)) + ",12.5,90,18.5,73.8,3,1,2,10,5,40,1.5,"
                + QByteArray::number(start + i) + "\n";
    // These four "Key:,value" lines are what marks a flight as finished: whichFilesAreFlights()
    // expects a file without them to be left out of the list.
    if (closed)
        text += "DroneId:," + drone + "\nFlightId:," + flight + "\nStartTime:," + QByteArray::number(start)
                + "\nEndTime:," + QByteArray::number(end) + "\n";
    return text;
}

// Writes the file and gives it a modification time `age` seconds in the past.
bool writeAged(const QString &path, const QByteArray &content, int age)
{
    if (!writeFileBytes(path, content))
        return false;
    // The time is set through a second handle after the content is written, since a later write
    // would move the modification time back to now.
    QFile f(path);
    // setFileTime() needs an open file, and ReadWrite keeps the content where WriteOnly alone
    // would truncate it.
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
}

} // namespace

// Qt Test runs the private slots in order and calls init() before each test and each data row; a
// slot ending in _data feeds the slot of the same name. The tests share the singletons and the
// working directory, so whatever lies outside "VantrelWorkspace" has to be cleared by the test
// that uses it.
class TestFlightLogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void displayTimes_data();
    void displayTimes();
    void oneFinishedFlight();
    void whichFilesAreFlights();
    void newestFirst();
    void noFolder();
    void selection();
    void exportFlight();
    void exportWithFewerMatches_data();
    void exportWithFewerMatches();
    void entryFields_data();
    void entryFields();
    void exportFlightAnswers_data();
    void exportFlightAnswers();
};

void TestFlightLogs::init()
{
    // Files left by the previous test would be listed as flights and spoil the counts.
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath(kFolder));
    // The plan name is set again before each test because noFolder() leaves it empty.
    SelectPlanBackend::getInstance()->setPlanName(kPlan);
}

void TestFlightLogs::displayTimes_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("display");
    // The hour runs from 0 to 11 with AM and from 12, 1 to 11 with PM: midnight reads 0:40:13 AM
    // and not 12:40:13 AM, while noon keeps its 12 and hour 23 becomes 23 - 12 = 11.
    QTest::newRow("hour 0") << kMidnight << "20 May 1998 0:40:13 AM";
    QTest::newRow("hour 3") << kMorning << "20 May 1998 3:40:13 AM";
    QTest::newRow("hour 12") << kNoon << "20 May 1998 12:40:13 PM";
    QTest::newRow("hour 23") << kNight << "20 May 1998 11:40:13 PM";
    // The -1 is a marker that displayTimes() turns into the text "soon"; text that is no number is
    // shown as second 0 of the epoch.
    QTest::newRow("not a number") << qint64(-1) << "1 Jan 1970 0:00:00 AM";
}

void TestFlightLogs::displayTimes()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, display);
    const QString text = seconds < 0 ? QStringLiteral("soon") : QString::number(seconds);
    QCOMPARE(logs()->getDateTime(text), display);
    // getTime() takes the display text, not seconds. Sections 3 to 4 of "20 May 1998 3:40:13 AM",
    // split at spaces and counted from 0, are "3:40:13 AM".
    QCOMPARE(logs()->getTime(display), display.section(QLatin1Char(' '), 3, 4));
}

void TestFlightLogs::oneFinishedFlight()
{
    QVERIFY(writeFileBytes(kFolder + "/teledata_A.csv", telemetry("D1", "A", kMorning, kNight)));
    const QStringList entries = logs()->logsList();
    // An entry is drone, flight, start, end and path, joined by commas. The path comes last and
    // has no "./" in front, unlike getFolderPath().
    QCOMPARE(entries, QStringList{"D1,A,20 May 1998 3:40:13 AM,20 May 1998 11:40:13 PM," + kFolder + "/teledata_A.csv"});
    QCOMPARE(logs()->getFileCount(), QStringLiteral("Total Flights: 1"));
    // Read by name through the meta-object system, the way QML reaches it, so the property must
    // exist under this name and give the same list.
    QCOMPARE(logs()->property("logsList").toStringList(), entries);
    QCOMPARE(logs()->getFolderPath(), "./" + kFolder + "/");
}

// Only finished "teledata" files with the exact suffix "csv" are flights; the files stay as they were.
void TestFlightLogs::whichFilesAreFlights()
{
    const QByteArray finished = telemetry("D1", "A", kNoon, kNight);
    QVERIFY(writeFileBytes(kFolder + "/teledata_A.CSV", finished));
    QVERIFY(writeFileBytes(kFolder + "/flightdata_A.csv", finished));
    QVERIFY(writeFileBytes(kFolder + "/teledata_B.csv", telemetry("D1", "B", kNoon, kNight, false)));
    // The word "teledata" may stand inside the name: this file with a prefix and the hidden one
    // below are the two flights expected.
    QVERIFY(writeFileBytes(kFolder + "/offline_teledata_C.csv", telemetry("D2", "C", kMidnight, kNoon)));
    QVERIFY(writeFileBytes(kFolder + "/.teledata_H.csv", telemetry("D3", "H", kMidnight, kNoon)));
    QVERIFY(QDir().mkpath(kFolder + "/teledata_dir.csv"));
    // A followed link would list flight C twice. The target is absolute because a relative one
    // would be resolved from the link's own folder.
    QVERIFY(QFile::link(QFileInfo(kFolder + "/offline_teledata_C.csv").absoluteFilePath(),
                        kFolder + "/teledata_link.csv"));
    // A file that may only be read must still be listed, so the scan cannot depend on write
    // access.
    QFile::setPermissions(kFolder + "/offline_teledata_C.csv", QFileDevice::ReadOwner);

    QStringList entries = logs()->logsList();
    // The files are written within moments of each other, so newest-first gives no dependable
    // order here; sorting puts D2 before D3.
    entries.sort();
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.at(0).startsWith("D2,C,20 May 1998 0:40:13 AM,20 May 1998 12:40:13 PM,"));
    QVERIFY(entries.at(1).startsWith("D3,H,"));
    QCOMPARE(logs()->getFileCount(), QStringLiteral("Total Flights: 2"));
    // Comparing the bytes under the old name shows that the scan neither renamed nor rewrote the
    // file with the upper-case suffix.
    QCOMPARE(readFileBytes(kFolder + "/teledata_A.CSV"), finished);
}

void TestFlightLogs::newestFirst()
{
    // The ages of 3600 and 10 seconds are far enough apart to fix the order even where file times
    // are coarse.
    QVERIFY(writeAged(kFolder + "/teledata_Old.csv", telemetry("D1", "Old", kMidnight, kMorning), 3600));
    QVERIFY(writeAged(kFolder + "/teledata_New.csv", telemetry("D1", "New", kNoon, kNight), 10));
    const QStringList entries = logs()->logsList();
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.at(0).startsWith("D1,New,"));
    QVERIFY(entries.at(1).startsWith("D1,Old,"));
}

void TestFlightLogs::noFolder()
{
    QVERIFY(writeFileBytes(kFolder + "/teledata_A.csv", telemetry("D1", "A", kMorning, kNight)));
    // The list must hold a flight first; otherwise the empty result for the plan "South", whose
    // folder is not created, could not show that old entries are dropped.
    QCOMPARE(logs()->logsList().size(), 1);
    SelectPlanBackend::getInstance()->setPlanName("VantrelWorkspace/Farm/South");
    QCOMPARE(logs()->logsList(), QStringList());
    QCOMPARE(logs()->getFileCount(), QStringLiteral("Total Flights: 0"));

    // No plan chosen: a "Flight_Log" folder of the working directory is nobody's.
    QVERIFY(QDir().mkpath("Flight_Log"));
    QVERIFY(writeFileBytes("Flight_Log/teledata_A.csv", telemetry("D1", "A", kMorning, kNight)));
    QVERIFY(writeFileBytes("Flight_Log/flightdata_A.csv", "events"));
    SelectPlanBackend::getInstance()->setPlanName(QString());
    QCOMPARE(logs()->logsList(), QStringList());
    QCOMPARE(logs()->getFileCount(), QStringLiteral("Total Flights: 0"));
    QVERIFY(QDir().mkpath("out-noplan"));
    QSignalSpy saved(FlightLogsDownload::getInstance(), &FlightLogsDownload::fileLogsSaved);
    FlightLogsDownload::getInstance()->setFilePath1("out-noplan", "A");
    // Both files of flight "A" exist in the stray folder, so a signal or a copied file here would
    // mean the export had read it without a plan.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(QDir("out-noplan").entryList(QDir::Files), QStringList());
    // This folder lies outside the workspace that init() clears, so the test removes it itself.
    QDir("Flight_Log").removeRecursively();
}

void TestFlightLogs::selection()
{
    QVERIFY(writeFileBytes(kFolder + "/teledata_A.csv", telemetry("D1", "A", kMorning, kNight)));
    // setFileIndex() picks from the list of the last scan, so the scan has to come first.
    logs()->logsList();
    logs()->setFileIndex(0);
    QVERIFY(logs()->getLogsList().startsWith("D1,A,"));
    // With one flight, 1 is the first index past the end; like -1 it gives an empty entry instead
    // of the last valid one.
    logs()->setFileIndex(1);
    QCOMPARE(logs()->getLogsList(), QString());
    logs()->setFileIndex(-1);
    QCOMPARE(logs()->getLogsList(), QString());
}

// The flight's two files, found without regard to case, replace older copies; one signal.
void TestFlightLogs::exportFlight()
{
    // The content is no telemetry at all: the export picks files by the flight id in their names.
    QVERIFY(writeFileBytes(kFolder + "/teledata_Ab12.csv", "tele new"));
    QVERIFY(writeFileBytes(kFolder + "/offline_flightdata_Ab12.csv", "events new"));
    QVERIFY(writeFileBytes(kFolder + "/teledata_Cd34.csv", "other flight"));
    QVERIFY(QDir().mkpath("out"));
    // QFile::copy() refuses to overwrite, so older copies in the target folder are the case where
    // a plain copy would leave "tele old" behind.
    QVERIFY(writeFileBytes("out/teledata_Ab12.csv", "tele old"));
    QVERIFY(writeFileBytes("out/offline_flightdata_Ab12.csv", "events old"));
    QSignalSpy saved(FlightLogsDownload::getInstance(), &FlightLogsDownload::fileLogsSaved);
    FlightLogsDownload::getInstance()->setFilePath1(QDir::currentPath() + "/out", "aB12");
    QCOMPARE(saved.count(), 1);
    QCOMPARE(readFileBytes("out/teledata_Ab12.csv"), QByteArray("tele new"));
    QCOMPARE(readFileBytes("out/offline_flightdata_Ab12.csv"), QByteArray("events new"));
    QCOMPARE(QDir("out").entryList(QDir::Files).size(), 2);
}

void TestFlightLogs::exportWithFewerMatches_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QStringList>("copied");
    // A single file is still copied, but no signal follows: fileLogsSaved stands for the complete
    // pair.
    QTest::newRow("one file") << "Solo" << QStringList{"teledata_Solo.csv"};
    QTest::newRow("none") << "Missing" << QStringList();
    // Every name contains the empty string, so a plain "contains" test would export the whole
    // folder for an empty id.
    QTest::newRow("empty id") << "" << QStringList();
}

void TestFlightLogs::exportWithFewerMatches()
{
    QFETCH(QString, uuid);
    QFETCH(QStringList, copied);
    QVERIFY(writeFileBytes(kFolder + "/teledata_Solo.csv", "solo"));
    QVERIFY(writeFileBytes(kFolder + "/flightdata_Other.csv", "other"));
    QVERIFY(QDir().mkpath("out"));
    // "out" survives from earlier tests and init() does not touch it, so it is emptied before its
    // files are compared.
    QDir("out").removeRecursively();
    QVERIFY(QDir().mkpath("out"));
    QSignalSpy saved(FlightLogsDownload::getInstance(), &FlightLogsDownload::fileLogsSaved);
    FlightLogsDownload::getInstance()->setFilePath1("out", uuid);
    QCOMPARE(saved.count(), 0);
    QCOMPARE(QDir("out").entryList(QDir::Files), copied);
}

// Newest first: row 0 is the flight without a drone id, row 1 the complete one, row 2 the one
// whose closing block stops after its start time.
void TestFlightLogs::entryFields_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("flight");
    QTest::addColumn<qint64>("start"); // 0: none
    QTest::addColumn<qint64>("end");
    // The rows follow the file ages of 10, 20 and 30 seconds set in entryFields(). The start times
    // run the other way, midnight before morning before noon, so sorting by start time would fail
    // here.
    QTest::newRow("no drone id") << 0 << "NoDrone" << kMidnight << kNoon;
    QTest::newRow("complete") << 1 << "Full" << kMorning << kNight;
    QTest::newRow("no end time") << 2 << "Open" << kNoon << qint64(0);
    QTest::newRow("past the end") << 3 << "" << qint64(0) << qint64(0);
    QTest::newRow("negative") << -1 << "" << qint64(0) << qint64(0);
}

void TestFlightLogs::entryFields()
{
    QFETCH(int, row);
    QFETCH(QString, flight);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    // The block is added by hand without its EndTime line. Such a file still counts as a flight,
    // unlike one with no closing block, and its end time reads as empty.
    QVERIFY(writeAged(kFolder + "/teledata_Open.csv",
                      telemetry("D3", "Open", kNoon, kNight, false) + "DroneId:,D3\nFlightId:,Open\nStartTime:,"
                          + QByteArray::number(kNoon) + "\n", 30));
    QVERIFY(writeAged(kFolder + "/teledata_Full.csv", telemetry("D1", "Full", kMorning, kNight), 20));
    // The empty drone id leaves the entry's first field blank; the flight id must still be found
    // in the second.
    QVERIFY(writeAged(kFolder + "/teledata_NoDrone.csv", telemetry("", "NoDrone", kMidnight, kNoon), 10));
    QCOMPARE(logs()->logsList().size(), 3);
    QCOMPARE(logs()->entryCount(), 3);
    QCOMPARE(logs()->flightIdAt(row), flight);
    // The expected text comes from getDateTime() itself, so this checks which field is read; the
    // format is covered by displayTimes().
    QCOMPARE(logs()->startTimeAt(row), start ? logs()->getDateTime(QString::number(start)) : QString());
    QCOMPARE(logs()->endTimeAt(row), end ? logs()->getDateTime(QString::number(end)) : QString());
}

void TestFlightLogs::exportFlightAnswers_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("folder"); // "<abs>" prefix: made absolute; "<url>": as a file URL
    // An empty message means success; otherwise it is the text to show to the user.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copied");
    QTest::newRow("copied") << 0 << "out" << "" << true;
    QTest::newRow("padded folder") << 0 << "  out  " << "" << true;
    QTest::newRow("folder as url") << 0 << "<url>out" << "" << true;
    QTest::newRow("no row chosen") << -1 << "out" << "Select a flight to export first." << false;
    QTest::newRow("row past the end") << 1 << "out" << "Select a flight to export first." << false;
    // Blanks are trimmed before the check, so a folder of three spaces counts as none chosen.
    QTest::newRow("no folder") << 0 << "   " << "Choose the folder to export to first." << false;
    QTest::newRow("missing folder") << 0 << "<abs>missing"
                                    << "The flight's files could not be exported to <abs>missing." << false;
}

void TestFlightLogs::exportFlightAnswers()
{
    QFETCH(int, row);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(bool, copied);
    QVERIFY(writeFileBytes(kFolder + "/teledata_Ab12.csv", telemetry("D1", "Ab12", kMorning, kNight)));
    QVERIFY(writeFileBytes(kFolder + "/flightdata_Ab12.csv", "events"));
    QCOMPARE(logs()->logsList().size(), 1);
    QDir("out").removeRecursively();
    QVERIFY(QDir().mkpath("out"));
    const QString abs = QDir::currentPath() + QLatin1Char('/');
    message.replace(QLatin1String("<abs>"), abs);
    // mid(5) drops the five characters of "<url>", so "<url>out" becomes the file URL of the
    // absolute "out" folder.
    if (folder.startsWith(QLatin1String("<url>")))
        folder = QUrl::fromLocalFile(abs + folder.mid(5)).toString();
    folder.replace(QLatin1String("<abs>"), abs);
    QSignalSpy saved(FlightLogsDownload::getInstance(), &FlightLogsDownload::fileLogsSaved);
    QCOMPARE(FlightLogsDownload::getInstance()->exportFlight(row, folder), message);
    QCOMPARE(saved.count(), copied ? 1 : 0);
    // A refused export must leave the folder empty, not half filled; a good one holds exactly the
    // flight's two files.
    QCOMPARE(QDir("out").entryList(QDir::Files).size(), copied ? 2 : 0);
    if (copied)
        QCOMPARE(readFileBytes("out/flightdata_Ab12.csv"), QByteArray("events"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The generated file below is
// included because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestFlightLogs)
#include "tst_flightlogs.moc"
