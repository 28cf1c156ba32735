// Per-plan figures read from a plan folder: flight time estimate, mission and vehicle type,
// completion, saved state and the latest plan of a project.
#include "fakeflightcontext.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "testfiles.h"
#include "link/uiupdater.h"
#include "logs/flightstatestics.h"
#include "project/projectstructure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

namespace {
FlightStatestics *stats() { return FlightStatestics::getInstance(); }

// Replaces the whole file. The folder must exist already, since QFile creates no folders; the
// buffered bytes reach the disk when `f` is closed on return.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(content), qint64(content.size()));
}

// Each inner list is latitude, longitude, altitude and speed in this order, and at() needs all
// four to be there.
QByteArray waypoints(const QList<QList<double>> &points)
{
    QByteArray out = "{\"waypoints\":[";
    for (int i = 0; i < points.size(); ++i) {
        const QList<double> &p = points.at(i);
        // 17 significant digits bring a double back unchanged, so the longitude found by
        // oneKilometreOfLongitude() survives the file. Altitude and speed are written with the
        // default six.
        out += (i ? "," : "") + QStringLiteral("{\"lat\":%1,\"lon\":%2,\"alt\":%3,\"speed\":%4}")
                                    .arg(p.at(0), 0, 'g', 17).arg(p.at(1), 0, 'g', 17).arg(p.at(2)).arg(p.at(3))
                                    .toUtf8();
    }
    return out + "]}";
}

// The longitude step that is 1 km of great-circle distance on the equator, as the station measures it.
double oneKilometreOfLongitude()
{
    // The search keeps `lo` below 1 km and `hi` at or above it. It may start at 0.02 degrees
    // because that is about 2.2 km on the equator.
    double lo = 0.0, hi = 0.02;
    // Sixty halvings shrink the interval to the resolution of a double, near 0.008993 degrees.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        if (FlightStatestics::getInstance()->calculateDistanceBetweenTwoGeoLocation(0, 0, 0, mid) < 1.0)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
} // namespace

// Most tests write small JSON files into the plan folder that init() creates and ask the shared
// FlightStatestics about it. The live figures come from UIUpdater instead, set directly in
// liveFigures() and sent by the fake vehicle in the covered distance test.
class TestFlightStatestics : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void distance();
    void flightTime();
    void flightTimeRounding_data();
    void flightTimeRounding();
    void missionType_data();
    void missionType();
    void vehicleType_data();
    void vehicleType();
    void planStates();
    void latestPlan();
    void plansCount();
    void latestOfCreatedPlans();
    void completionMark_data();
    void completionMark();
    void completionMarkKeepsABrokenFile();
    void liveFigures_data();
    void liveFigures();
    void timeStamp();
    void coveredDistanceOverTheLink_data();
    void coveredDistanceOverTheLink();

private:
    // Its `unit` chooses the display unit: 0 gives metres, 1 gives feet, and with 2 the figures
    // read 0.
    FakeFlightContext m_context;
    FakeVehicle m_vehicle;
};

void TestFlightStatestics::init()
{
    // liveFigures() and the distance test change the unit, so each test starts from metres again.
    m_context.unit = 0;
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/A"));
}

void TestFlightStatestics::distance()
{
    QCOMPARE(stats()->calculateDistanceBetweenTwoGeoLocation(12, 77, 12, 77), 0.0);
    // One degree along the equator is about 111.19 km, so the function returns kilometres; callers
    // that need metres multiply by 1000.
    QVERIFY(qAbs(stats()->calculateDistanceBetweenTwoGeoLocation(0, 0, 0, 1) - 111.19) < 0.01);
}

// Climb from the ground, then the legs: 50 / 5 + 1000 / 5 = 210 s.
void TestFlightStatestics::flightTime()
{
    // The first waypoint stands for the climb, 50 m at 5 m/s, and the second adds a leg of 1 km at
    // the same height. The 210 seconds come back as 3.5 minutes.
    writeAll("VantrelWorkspace/P/A/Mission.json", waypoints({{0, 0, 50, 5}, {0, oneKilometreOfLongitude(), 50, 5}}));
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/A"), 3.5);
    // These getters take no plan folder, so they are read after the call above, which worked on
    // the plan. The distance is in metres.
    QCOMPARE(stats()->getCurrentFlightAltitude(), 50.0);
    QCOMPARE(stats()->getCurrentFlightSpeed(), 5.0);
    QVERIFY(qAbs(stats()->getFlightTotalDistance() - 1000.0) < 0.01);

    // No time for a waypoint without speed; no file gives 0.
    writeAll("VantrelWorkspace/P/A/Mission.json", waypoints({{0, 0, 50, 0}}));
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/A"), 0.0);
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/None"), 0.0);
}

void TestFlightStatestics::flightTimeRounding_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("minutes");
    // Minutes keep three significant digits rather than one decimal: 12.345 becomes 12.3 and
    // 1234.5 becomes 1230.
    QTest::newRow("12.345 min") << 12.345 * 60 << 12.3;
    QTest::newRow("1234.5 min") << 1234.5 * 60 << 1230.0;
}

// A single climb of `seconds` at 1 m/s.
void TestFlightStatestics::flightTimeRounding()
{
    QFETCH(double, seconds);
    QFETCH(double, minutes);
    // An altitude of as many metres as there should be seconds, climbed at 1 m/s, gives the wanted
    // time without a leg: 740.7 m is 740.7 s or 12.345 min.
    writeAll("VantrelWorkspace/P/A/Mission.json", waypoints({{0, 0, seconds, 1}}));
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/A"), minutes);
}

void TestFlightStatestics::missionType_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("name");
    // A plan without the file is named "Waypoint", while the unknown number in the last row gives
    // an empty name; the two must not be mixed up.
    QTest::newRow("no file") << QByteArray() << "Waypoint";
    QTest::newRow("survey") << QByteArray("{\"missionType\":1}") << "Survey";
    QTest::newRow("spraying") << QByteArray("{\"missionType\":2}") << "Spraying";
    // Type 5 alone would be "Corridor", so this row shows that the flag is looked at before the
    // type.
    QTest::newRow("vertical flag wins") << QByteArray("{\"missionType\":5,\"verticalMission\":1}")
                                        << "Vertical Planning";
    QTest::newRow("kml") << QByteArray("{\"missionType\":4}") << "KML";
    QTest::newRow("corridor") << QByteArray("{\"missionType\":5}") << "Corridor";
    QTest::newRow("circular") << QByteArray("{\"missionType\":6}") << "Circular";
    QTest::newRow("unknown") << QByteArray("{\"missionType\":7}") << "";
}

void TestFlightStatestics::missionType()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, name);
    // An empty record means that no file is written; init() has just emptied the folder, so the
    // file is really absent.
    if (!record.isEmpty())
        writeAll("VantrelWorkspace/P/A/MissionStatistics.json", "{\"missionStatistics\":[" + record + "]}");
    QCOMPARE(stats()->getMisssionType("VantrelWorkspace/P/A"), name);
}

void TestFlightStatestics::vehicleType_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("type");
    QTest::newRow("no file") << QByteArray() << "QuadCopter";
    QTest::newRow("stored") << QByteArray("{\"missionStatistics\":[{\"vehicleType\":\"Plane\"}]}") << "Plane";
    // An empty text falls back to the default just like a missing key or a missing file, so the
    // caller gets a usable type in each of these cases.
    QTest::newRow("empty text") << QByteArray("{\"missionStatistics\":[{\"vehicleType\":\"\"}]}") << "QuadCopter";
    QTest::newRow("missing key") << QByteArray("{\"missionStatistics\":[{}]}") << "QuadCopter";
}

void TestFlightStatestics::vehicleType()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, type);
    if (!content.isEmpty())
        writeAll("VantrelWorkspace/P/A/MissionStatistics.json", content);
    QCOMPARE(stats()->getMissionVehicleType("VantrelWorkspace/P/A"), type);
}

void TestFlightStatestics::planStates()
{
    const QString plan = "VantrelWorkspace/P/A";
    QCOMPARE(stats()->isAllProjectFilePresent(plan), 0);
    // An empty Mission.json does not count as saved; a file with as little as "{}" does.
    writeAll(plan + "/Mission.json", "");
    QCOMPARE(stats()->isAllProjectFilePresent(plan), 0);
    writeAll(plan + "/Mission.json", "{}");
    QCOMPARE(stats()->isAllProjectFilePresent(plan), 1);

    // Without planConfiguration.json the plan counts as not completed.
    QCOMPARE(stats()->isPlanCompleted(plan), 0);
    writeAll(plan + "/planConfiguration.json",
             "{\"projectDetails\":[{\"planCompletedStatus\":1,\"dateTime\":\"Mar 05, 2021  2:03 pm\"}]}");
    QCOMPARE(stats()->isPlanCompleted(plan), 1);
    // The date comes back as the stored text, including its two spaces, and is not formatted
    // again.
    QCOMPARE(stats()->getPlanCreationDateTime(plan), QStringLiteral("Mar 05, 2021  2:03 pm"));

    QCOMPARE(stats()->remarkStatusString(plan), QStringLiteral("No"));
    // The answer turns from "No" to "Yes" once ResumeMission.json exists, even with an empty
    // object in it.
    writeAll(plan + "/ResumeMission.json", "{}");
    QCOMPARE(stats()->remarkStatusString(plan), QStringLiteral("Yes"));
}

void TestFlightStatestics::latestPlan()
{
    // This folder is never created, so a project that cannot be listed gives an empty path.
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/Empty"), QString());
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/B"));
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/C"));
    auto date = [](const QString &plan, const QByteArray &text) {
        writeAll("VantrelWorkspace/P/" + plan + "/planConfiguration.json",
                 "{\"projectDetails\":[{\"dateTime\":\"" + text + "\"}]}");
    };
    date("A", "Mar 05, 2021  2:03 pm");
    // Compared as text, "2:03 pm" would beat "10:15 pm" and "not a date" would beat both. B wins
    // only if the dates are parsed and the unreadable one is passed over.
    date("B", "Mar 05, 2021  10:15 pm");
    date("C", "not a date");
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/P"), QStringLiteral("VantrelWorkspace/P/B"));
    // As text "Jan" sorts before "Mar", but the year makes this the latest date.
    date("C", "Jan 01, 2022  1:00 am");
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/P"), QStringLiteral("VantrelWorkspace/P/C"));
}

void TestFlightStatestics::plansCount()
{
    QCOMPARE(stats()->getPlansCount("VantrelWorkspace/None"), 0);
    // Creates plan B and a folder inside it; only direct subfolders count, so A and B make 2.
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/B/inner"));
    writeAll("VantrelWorkspace/P/file.json", "{}");
    // A link to a plan folder is not another plan, and neither is the plain file above.
    QVERIFY(QFile::link(QDir("VantrelWorkspace/P/A").absolutePath(), "VantrelWorkspace/P/link"));
    QCOMPARE(stats()->getPlansCount("VantrelWorkspace/P"), 2);
}

// Plans made by the workspace carry "MMM dd, yyyy  h:mm ap"; older ones "yyyy-MM-dd hh:mm".
void TestFlightStatestics::latestOfCreatedPlans()
{
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath("VantrelWorkspace/Farm"));
    ProjectStructure *projects = ProjectStructure::getInstance();
    QCOMPARE(projects->createPlan1("VantrelWorkspace/Farm", "North"), 1);
    QCOMPARE(projects->createPlan1("VantrelWorkspace/Farm", "South"), 1);
    const QString north = "VantrelWorkspace/Farm/North";
    const QString south = "VantrelWorkspace/Farm/South";
    // Read with the system locale because the month name may be in the user's language. The moment
    // found is the base for the later dates, so the test does not depend on today's date.
    const QDateTime created = QLocale::system().toDateTime(stats()->getPlanCreationDateTime(north),
                                                           "MMM dd, yyyy  h:mm ap");
    QVERIFY2(created.isValid(), qPrintable(stats()->getPlanCreationDateTime(north)));

    // Overwrites the whole record with nothing but a date, which is enough for choosing the latest
    // plan.
    auto setDate = [](const QString &plan, const QString &text) {
        writeAll(plan + "/planConfiguration.json",
                 "{\"projectDetails\":[{\"dateTime\":\"" + text.toUtf8() + "\"}]}");
    };
    // One day later in the older form must win over the newer form, so both are turned into real
    // dates before they are compared.
    setDate(south, created.addDays(1).toString("yyyy-MM-dd hh:mm"));
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/Farm"), south);
    // English month names must also be understood, whatever the system locale is.
    setDate(north, QLocale::c().toString(created.addDays(2), "MMM dd, yyyy  h:mm ap"));
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/Farm"), north);
    // The plan that was latest drops out once its date is unreadable, and the next one takes its
    // place.
    setDate(north, "garbled");
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/Farm"), south);
}

void TestFlightStatestics::completionMark_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // compact JSON of what is written
    // The keys of the expected text are in alphabetical order because QJsonObject keeps them
    // sorted. The unknown key "remark" must survive the rewrite.
    QTest::newRow("extra keys kept")
        << QByteArray("{\"projectDetails\":[{\"projectName\":\"P\",\"planName\":\"A\",\"dateTime\":\"d\","
                      "\"clientName\":\"C\",\"planCompletedStatus\":0,\"remark\":\"keep\"}]}")
        << QByteArray("{\"projectDetails\":[{\"clientName\":\"C\",\"dateTime\":\"d\",\"planCompletedStatus\":1,"
                      "\"planName\":\"A\",\"projectName\":\"P\",\"remark\":\"keep\"}]}");
    QTest::newRow("no client name")
        << QByteArray("{\"projectDetails\":[{\"projectName\":\"P\",\"planName\":\"A\",\"dateTime\":\"d\"}]}")
        << QByteArray("{\"projectDetails\":[{\"clientName\":\"\",\"dateTime\":\"d\",\"planCompletedStatus\":1,"
                      "\"planName\":\"A\",\"projectName\":\"P\"}]}");
    // The mark is set in each record. Missing texts are filled in as empty strings, and the extra
    // number "n" stays.
    QTest::newRow("every record")
        << QByteArray("{\"projectDetails\":[{\"planName\":\"A\"},{\"planName\":\"B\",\"n\":2}]}")
        << QByteArray("{\"projectDetails\":[{\"clientName\":\"\",\"dateTime\":\"\",\"planCompletedStatus\":1,"
                      "\"planName\":\"A\",\"projectName\":\"\"},{\"clientName\":\"\",\"dateTime\":\"\",\"n\":2,"
                      "\"planCompletedStatus\":1,\"planName\":\"B\",\"projectName\":\"\"}]}");
    // Without a file a new one is written with an empty list, as there is no record to mark.
    QTest::newRow("missing file") << QByteArray() << QByteArray("{\"projectDetails\":[]}");
}

void TestFlightStatestics::completionMark()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString plan = "VantrelWorkspace/P/A";
    if (!before.isEmpty())
        writeAll(plan + "/planConfiguration.json", before);
    stats()->updateCompletedPlanStatus(plan);
    // Parsing and writing compactly again leaves the indentation of the file out of the
    // comparison.
    const QJsonDocument written = QJsonDocument::fromJson(readFileBytes(plan + "/planConfiguration.json"));
    QCOMPARE(written.toJson(QJsonDocument::Compact), after);
    // In the "missing file" row there is no record that could carry the mark, so completion is not
    // asked.
    if (written.object().value("projectDetails").toArray().size() > 0)
        QCOMPARE(stats()->isPlanCompleted(plan), 1);
}

void TestFlightStatestics::completionMarkKeepsABrokenFile()
{
    const QString plan = "VantrelWorkspace/P/A";
    // Cut off in the middle of a record. Treating it like a missing file would replace the plan's
    // details with an empty list, so the bytes must stay.
    const QByteArray broken = "{\"projectDetails\":[{\"planName\":\"A\",";
    writeAll(plan + "/planConfiguration.json", broken);
    // Has to be announced before the call; the test also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON:"));
    stats()->updateCompletedPlanStatus(plan);
    QCOMPARE(readFileBytes(plan + "/planConfiguration.json"), broken);
    // No plan folder: nothing is made.
    stats()->updateCompletedPlanStatus("VantrelWorkspace/P/None");
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/P/None"));
}

void TestFlightStatestics::liveFigures_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("relativeAltitudeMm");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("time");
    // 12345 mm are 12.345 m, and 3725 s are 1 h, 2 min and 5 s.
    QTest::newRow("metres") << 0 << 12345.0 << 12.345 << 3725.0 << "01:02:05";
    // 90000 s are 25 hours, and the clock starts again after a day, so it shows 01:00:00.
    QTest::newRow("feet") << 1 << 12345.0 << 12345.0 * 0.00328084 << 90000.0 << "01:00:00";
    // The part of a second is cut off and not rounded, so 59.9 stays at 00:00:59.
    QTest::newRow("other unit") << 2 << 12345.0 << 0.0 << 59.9 << "00:00:59";
    QTest::newRow("start") << 0 << 0.0 << 0.0 << 0.0 << "00:00:00";
}

void TestFlightStatestics::liveFigures()
{
    QFETCH(int, unit);
    QFETCH(double, relativeAltitudeMm);
    QFETCH(double, altitude);
    QFETCH(double, seconds);
    QFETCH(QString, time);
    m_context.unit = unit;
    UIUpdater::getInstance()->setGlobalPositionValues(0, 0, 0, relativeAltitudeMm);
    QVERIFY(qAbs(stats()->getFlightCurrentAltitude() - altitude) < 1e-9);
    // This getter ignores the unit: it gives metres from the millimetres in each row.
    QVERIFY(qAbs(stats()->getFlightCurrentAltitudeInM() - relativeAltitudeMm * 0.001) < 1e-9);
    QCOMPARE(stats()->getFlightCoveredTime(seconds), time);
}

void TestFlightStatestics::timeStamp()
{
    // Taken before and after the call, the two readings bracket the result even if the second
    // changes in between.
    const qlonglong before = QDateTime::currentSecsSinceEpoch();
    const qlonglong now = stats()->getTimeStampSec(0);
    QVERIFY(now >= before && now <= QDateTime::currentSecsSinceEpoch());
    // A start other than 0 is in milliseconds, but the answer is in whole seconds: 125500 ms ago
    // gives at least 125, with room up to 127 for a slow run.
    const qlonglong started = QDateTime::currentMSecsSinceEpoch() - 125500;
    const qlonglong elapsed = stats()->getTimeStampSec(started);
    QVERIFY(elapsed >= 125 && elapsed <= 127);
}

void TestFlightStatestics::coveredDistanceOverTheLink_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("factor");
    QTest::newRow("metres") << 0 << 1.0;
    // The distance uses 3.281 feet to the metre, a coarser factor than the 0.00328084 per
    // millimetre of the altitude.
    QTest::newRow("feet") << 1 << 3.281;
    QTest::newRow("other unit") << 2 << 0.0;
}

// The flight starts before the first fix (0, 0): the leg from there is not counted.
void TestFlightStatestics::coveredDistanceOverTheLink()
{
    QFETCH(int, unit);
    QFETCH(double, factor);
    MySerialPort *link = MySerialPort::getInstance();
    // The connection stays open from row to row, so it is made only if it is not there yet.
    // openTcpLink() returns an empty text on success.
    if (!link->isSerialPortOpen())
        QVERIFY2(openTcpLink(link, m_vehicle).isEmpty(), "link to the fake vehicle");
    m_context.unit = unit;
    UIUpdater *state = UIUpdater::getInstance();
    // Sends one position and waits until UIUpdater shows it. Without the wait the next distance
    // would still be measured from the old position.
    auto fix = [&](double lat, double lon) {
        mavlink_gps_raw_int_t gps;
        std::memset(&gps, 0, sizeof gps);
        // MAVLink carries degrees as integers times 1e7, so 18.52 becomes 185200000; rounding
        // keeps a product just below the whole number from losing a unit.
        gps.lat = int32_t(std::lround(lat * 1e7));
        gps.lon = int32_t(std::lround(lon * 1e7));
        // Position (0, 0) is sent as "no fix" and the others as a 3D fix.
        gps.fix_type = lat == 0 && lon == 0 ? 0 : 3;
        m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(state->getGPSLatitudeValue() - lat) < 1e-9
                                     && qAbs(state->getGPSLongitudeValue() - lon) < 1e-9, 3000);
    };
    fix(0, 0);
    // In the feet row the shared instance comes from a finished flight of the metres row, so this
    // 0 also shows that the sum starts again.
    QCOMPARE(stats()->getFlightCoveredDistance(1), 0.0);
    fix(18.52, 73.85);
    QCOMPARE(stats()->getFlightCoveredDistance(2), 0.0);
    fix(18.53, 73.85);
    // 0.01 degree of latitude is about 1112 m, which the plain range check confirms before the leg
    // serves as the expected value.
    const double leg = stats()->calculateDistanceBetweenTwoGeoLocation(18.52, 73.85, 18.53, 73.85) * 1000.0;
    QVERIFY(leg > 1100 && leg < 1120);
    QVERIFY(qAbs(stats()->getFlightCoveredDistance(3) - leg * factor) < 1e-6);
    fix(18.53, 73.86);
    const double second = stats()->calculateDistanceBetweenTwoGeoLocation(18.53, 73.85, 18.53, 73.86) * 1000.0;
    // The figure is the sum of the legs and not the straight line from the start: about 1112 m
    // north and then 1054 m east, multiplied by the unit factor at the end.
    QVERIFY(qAbs(stats()->getFlightCoveredDistance(4) - (leg + second) * factor) < 1e-6);
}

QTEST_GUILESS_MAIN(TestFlightStatestics)
#include "tst_flightstatestics.moc"
