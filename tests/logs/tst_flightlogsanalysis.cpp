// The chosen flight's analysis: series and extremes from its telemetry file, summary texts, and the
// event and telemetry rows.

#include "testfiles.h"
#include "logs/flightlogs.h"
#include "logs/flightlogsanalysis.h"
#include "mission/selectplanbackend.h"

#include <QDir>
#include <QtTest>

#include <ctime>

namespace {

// The shared instance keeps its series and extremes from one parse to the next, which is why
// eachParseStartsAfresh() exists.
FlightLogsAnalysis *analysis() { return FlightLogsAnalysis::getInstance(); }

const QString kPlan = QStringLiteral("VantrelWorkspace/Farm/North");
const QString kFolder = kPlan + QStringLiteral("/Flight_Log");
const QByteArray kHeader = "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n";
// The clock texts expected in this file are this moment in UTC, while getTime() follows the TZ
// variable, so the run has to start in the UTC zone.
constexpr qint64 kStart = 895635613; // 1998-05-20 03:40:13 UTC

// Gives one line of 13 fields in the order of kHeader. The altitude is passed as text so that a
// test can write a quoted number, "abc" or "nan".
QByteArray valueLine(const QByteArray &alt, double bat, double pit, double rol, double vel, double yaw, double dist,
                     qint64 stamp)
{
    // The coordinates are fixed texts with trailing zeros; telemetryRows() expects them back
    // character for character, which a trip through a double would not give.
    return alt + "," + QByteArray::number(bat) + ",90,18.520431000000000,73.856744000000000,3,"
           + QByteArray::number(pit) + "," + QByteArray::number(rol) + ",12," + QByteArray::number(vel) + ","
           + QByteArray::number(yaw) + "," + QByteArray::number(dist) + "," + QByteArray::number(stamp) + "\n";
}

// The end is always kStart + 3, however many value lines the test writes.
QByteArray closingBlock(const QByteArray &flight)
{
    return "DroneId:,D1\nFlightId:," + flight + "\nStartTime:," + QByteArray::number(kStart) + "\nEndTime:,"
           + QByteArray::number(kStart + 3) + "\n";
}

// Writes the flight's telemetry file and makes it the chosen flight.
void choose(const QByteArray &flight, const QByteArray &telemetry)
{
    QVERIFY(writeFileBytes(kFolder + "/teledata_" + flight + ".csv", telemetry));
    // The scan has to follow the write, as setFileIndex() can only choose a flight that is already
    // in the list.
    const QStringList entries = FlightLogs::getInstance()->logsList();
    // indexOf() with a regular expression must match the whole entry, hence the ".*" at the end.
    // The position is looked up because the list runs newest first and a test may have written
    // several flights.
    const int at = entries.indexOf(QRegularExpression("^D1," + QRegularExpression::escape(flight) + ",.*"));
    QVERIFY(at >= 0);
    FlightLogs::getInstance()->setFileIndex(at);
}

// Collects one chart through a pointer to its getter, from 0 to getCount() - 1, so that a whole
// series can be compared at once.
QVector<double> series(double (FlightLogsAnalysis::*get)(int) const)
{
    QVector<double> out;
    for (int i = 0; i < analysis()->getCount(); ++i)
        out.append((analysis()->*get)(i));
    return out;
}

} // namespace

// The tests go through choose(), which writes a file and selects it. The chart and summary tests
// then call parseFile(), whereas the event and telemetry rows are read without it.
class TestFlightLogsAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void threeValueLines();
    void fieldForms();
    void eachParseStartsAfresh();
    void nothingToParse();
    void eventRows();
    void telemetryRows();
    void planTypeNames();
    void clockAcrossAnOffsetChange();
};

void TestFlightLogsAnalysis::init()
{
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath(kFolder));
    SelectPlanBackend::getInstance()->setPlanName(kPlan);
}

// The header is not a point: three value lines are three points.
void TestFlightLogsAnalysis::threeValueLines()
{
    // Roll stays between 3 and 5 here while pitch falls to -7 and yaw reaches 40, which sets up
    // the shared limits checked below.
    choose("A", kHeader + valueLine("10", 12.1, 1, 5, 100, 40, 1.5, kStart) + valueLine("20", 12.4, -7, 3, 300, 20, 2.5, kStart + 1)
                    + valueLine("30", 11.9, 2, 4, 200, 10, 4, kStart + 2) + closingBlock("A"));
    analysis()->parseFile();
    QCOMPARE(analysis()->getCount(), 3);
    QCOMPARE(series(&FlightLogsAnalysis::getAltChartData), (QVector<double>{10, 20, 30}));
    QCOMPARE(series(&FlightLogsAnalysis::getSpeedChartData), (QVector<double>{100, 300, 200}));
    QCOMPARE(series(&FlightLogsAnalysis::getPitchChartData), (QVector<double>{1, -7, 2}));
    QCOMPARE(series(&FlightLogsAnalysis::getDistanceChartData), (QVector<double>{1.5, 2.5, 4}));
    QCOMPARE(analysis()->getAltMinY(), 10.0);
    QCOMPARE(analysis()->getAltMaxY(), 30.0);
    QCOMPARE(analysis()->getSpeedMinY(), 100.0);
    QCOMPARE(analysis()->getSpeedMaxY(), 300.0);
    QCOMPARE(analysis()->getBatteryMinY(), 11.9);
    QCOMPARE(analysis()->getBatteryMaxY(), 12.4);
    // The roll limits span pitch, roll and yaw together, as the three share one axis: -7 comes
    // from pitch and 40 from yaw.
    QCOMPARE(analysis()->getRollMinY(), -7.0);
    QCOMPARE(analysis()->getRollMaxY(), 40.0);
    QCOMPARE(analysis()->getDistMaxY(), 4.0);
    // (10 + 20 + 30) / 3 = 20, a bare number; the speed, (100 + 300 + 200) / 3 = 200, carries its
    // unit in the text.
    QCOMPARE(analysis()->getAvgAltitude(), QStringLiteral("20"));
    QCOMPARE(analysis()->getAvgSpeed(), QStringLiteral("200 cm/sec"));
    // Three points give 3 seconds although the first and last stamps are only 2 apart.
    QCOMPARE(analysis()->getDuration(), QStringLiteral("0 min,3 sec"));
    QCOMPARE(analysis()->getDate(), QStringLiteral("20 May 1998"));
    QCOMPARE(analysis()->getTime(QString::number(kStart)), QStringLiteral("3:40:13 AM"));
    // Outside the series a chart reads 0.
    QCOMPARE(analysis()->getAltChartData(3), 0.0);
    QCOMPARE(analysis()->getYawChartData(-1), 0.0);
}

// A quoted altitude, a distance rounded to two decimals, a field that is not a number, a cut line.
void TestFlightLogsAnalysis::fieldForms()
{
    // Four lines follow the header but three points are expected. The line cut after 8 fields is
    // dropped, while "abc" and "nan" keep their points with altitude 0, so the charts stay
    // aligned.
    choose("F", kHeader + valueLine("\"12.5\"", 12, 0, 0, 0, 0, 1.005, kStart) + valueLine("abc", 12, 0, 0, 0, 0, 2.345, kStart + 1)
                    + "40,12,90,18.5,73.8,3,1,2\n" + valueLine("nan", 12, 0, 0, 0, 0, 0, kStart + 2) + closingBlock("F"));
    analysis()->parseFile();
    QCOMPARE(analysis()->getCount(), 3);
    QCOMPARE(series(&FlightLogsAnalysis::getAltChartData), (QVector<double>{12.5, 0, 0}));
    // 1.005 has no exact binary form and lies just below, so two decimals give 1.00 and not 1.01.
    // The expected value is made by the same rounding; 2.345 lies just above and gives 2.35.
    QCOMPARE(series(&FlightLogsAnalysis::getDistanceChartData),
             (QVector<double>{QString::number(1.005, 'f', 2).toDouble(), 2.35, 0}));
    // The two zeros count in the average: 12.5 / 3 is shown as 4.16667, with six significant
    // digits.
    QCOMPARE(analysis()->getAvgAltitude(), QString::number(12.5 / 3, 'g', 6));
}

void TestFlightLogsAnalysis::eachParseStartsAfresh()
{
    // The first flight goes beyond the second on both sides, with pitch -50, yaw 170 and speed
    // 900, so any limit carried over would show in the checks after the second parse.
    choose("A", kHeader + valueLine("100", 16, -50, 50, 900, 170, 9, kStart) + closingBlock("A"));
    analysis()->parseFile();
    QCOMPARE(analysis()->getAltMaxY(), 100.0);
    choose("B", kHeader + valueLine("5", 12, 1, 2, 30, 3, 1, kStart + 100) + valueLine("6", 12, 1, 2, 40, 3, 2, kStart + 101)
                    + closingBlock("B"));
    analysis()->parseFile();
    QCOMPARE(analysis()->getCount(), 2);
    QCOMPARE(series(&FlightLogsAnalysis::getAltChartData), (QVector<double>{5, 6}));
    QCOMPARE(analysis()->getAltMaxY(), 6.0);
    QCOMPARE(analysis()->getAltMinY(), 5.0);
    QCOMPARE(analysis()->getBatteryMaxY(), 12.0);
    // The second flight's pitch 1, roll 2 and yaw 3 give the limits 1 and 3; a leftover from the
    // first would read -50 or 170.
    QCOMPARE(analysis()->getRollMinY(), 1.0);
    QCOMPARE(analysis()->getRollMaxY(), 3.0);
    QCOMPARE(analysis()->getSpeedMaxY(), 40.0);
    QCOMPARE(analysis()->getDistMaxY(), 2.0);
    // 100 seconds after 3:40:13 is 1 minute 40 later, 3:41:53.
    QCOMPARE(analysis()->getTime(QString::number(kStart + 100)), QStringLiteral("3:41:53 AM"));
}

void TestFlightLogsAnalysis::nothingToParse()
{
    // The closing block makes this a listed flight, but it has no value line. Averages must not
    // divide by zero, and the duration is 0 although start and end are 3 seconds apart.
    choose("E", kHeader + closingBlock("E"));
    analysis()->parseFile();
    QCOMPARE(analysis()->getCount(), 0);
    QCOMPARE(analysis()->getAvgAltitude(), QStringLiteral("0"));
    QCOMPARE(analysis()->getAvgSpeed(), QStringLiteral("0 cm/sec"));
    QCOMPARE(analysis()->getDuration(), QStringLiteral("0 min,0 sec"));
    // With no point the maximum reads 0 and not some starting value of the search.
    QCOMPARE(analysis()->getAltMaxY(), 0.0);

    FlightLogs::getInstance()->setFileIndex(5); // no such flight
    analysis()->parseFile();
    QCOMPARE(analysis()->getCount(), 0);
    QCOMPARE(analysis()->dataList(), QStringList());
    QCOMPARE(analysis()->logsList(), QStringList());
}

// Each event file of the flight loses its own header; a message keeps its text up to a comma.
void TestFlightLogsAnalysis::eventRows()
{
    choose("A", kHeader + valueLine("10", 12, 0, 0, 0, 0, 0, kStart) + closingBlock("A"));
    // Covers the line forms: a full event, an INFO line without a message that yields no row, and
    // a message with a comma, cut to "Battery low". The closing lines yield no rows either.
    const QByteArray events = "timestamp,type,message,\n" + QByteArray::number(kStart) + ",PreArm,Compass not calibrated,\n"
                              + QByteArray::number(kStart + 1) + ",INFO,\n" + QByteArray::number(kStart + 2)
                              + ",WARN,Battery low, land now\n" + closingBlock("A");
    QVERIFY(writeFileBytes(kFolder + "/flightdata_A.csv", events));
    QVERIFY(writeFileBytes(kFolder + "/offline_flightdata_A.csv",
                           "timestamp,type,message,\n" + QByteArray::number(kStart + 3) + ",ERROR,Lost GPS\n"));
    // An event file of another flight in the same folder must add nothing to the rows of flight A.
    QVERIFY(writeFileBytes(kFolder + "/flightdata_B.csv", "h\n" + QByteArray::number(kStart) + ",INFO,other\n"));
    QStringList rows = analysis()->property("dataList").toStringList();
    // The rows come from two files whose reading order is not part of this test.
    rows.sort();
    QCOMPARE(rows, (QStringList{"3:40:13 AM,PreArm,Compass not calibrated", "3:40:15 AM,WARN,Battery low",
                                "3:40:16 AM,ERROR,Lost GPS"}));
}

void TestFlightLogsAnalysis::telemetryRows()
{
    choose("A", kHeader + valueLine("10", 12.5, 1, 2, 5, 40, 1.5, kStart) + "1,2,3\n" + valueLine("20", 12.5, 1, 2, 5, 40, 2.5, kStart + 1)
                    + closingBlock("A"));
    const QStringList rows = analysis()->property("logsList").toStringList();
    QCOMPARE(rows.size(), 2);
    // The fields keep their text as written; only the last one changes, from seconds to the clock
    // time. The short line "1,2,3" has been skipped.
    QCOMPARE(rows.at(0), QStringLiteral("10,12.5,90,18.520431000000000,73.856744000000000,3,1,2,12,5,40,1.5,3:40:13 AM"));
    QVERIFY(rows.at(1).startsWith("20,"));
}

void TestFlightLogsAnalysis::planTypeNames()
{
    // These numbers are not the mission types of getMisssionType(), where 2 is "Spraying".
    QCOMPARE(analysis()->getPlanTypeName(0), QStringLiteral("Waypoints"));
    QCOMPARE(analysis()->getPlanTypeName(2), QStringLiteral("Surveys"));
}

// The rows' clock agrees with the text date across a daylight-saving change (Berlin, 2024-03-31
// 01:00 UTC) and a day boundary.
void TestFlightLogsAnalysis::clockAcrossAnOffsetChange()
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it has read; tzset() makes it read TZ again after the change.
    tzset();
    const qint64 change = 1711846800;
    // Takes both sides of the change and two moments further off. The last, three days and 22
    // hours later, is 23:00 UTC but already 1:00 of the next day in Berlin.
    for (qint64 t : {change - 3601, change - 1, change, change + 1, change + 899, change + 86400 * 3 + 79200}) {
        const QString text = QString::number(t);
        // Token 3 of the text date is the time, which clockText() turns into the 12-hour form;
        // getTime() must reach the same clock by its own way.
        QCOMPARE(analysis()->getTime(text), FlightLogs::clockText(FlightLogs::textDateTokens(text).value(3)));
    }
    // At this second Berlin goes from UTC+1 to UTC+2, so the clock jumps from 1:59:59 to 3:00:00
    // and no time with hour 2 exists.
    QCOMPARE(analysis()->getTime(QString::number(change)), QStringLiteral("3:00:00 AM"));
    QCOMPARE(analysis()->getTime(QString::number(change - 1)), QStringLiteral("1:59:59 AM"));
    // The zone belongs to the whole process, so it is put back for whatever runs afterwards.
    qputenv("TZ", zone);
    tzset();
}

QTEST_GUILESS_MAIN(TestFlightLogsAnalysis)
#include "tst_flightlogsanalysis.moc"
