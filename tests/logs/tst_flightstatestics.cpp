// Per-plan figures read from a plan folder: flight time estimate, mission and vehicle type,
// completion, saved state and the latest plan of a project.
#include "logs/flightstatestics.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
FlightStatestics *stats() { return FlightStatestics::getInstance(); }

void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(content), qint64(content.size()));
}

QByteArray waypoints(const QList<QList<double>> &points)
{
    QByteArray out = "{\"waypoints\":[";
    for (int i = 0; i < points.size(); ++i) {
        const QList<double> &p = points.at(i);
        out += (i ? "," : "") + QStringLiteral("{\"lat\":%1,\"lon\":%2,\"alt\":%3,\"speed\":%4}")
                                    .arg(p.at(0), 0, 'g', 17).arg(p.at(1), 0, 'g', 17).arg(p.at(2)).arg(p.at(3))
                                    .toUtf8();
    }
    return out + "]}";
}

// The longitude step that is 1 km of great-circle distance on the equator, as the station measures it.
double oneKilometreOfLongitude()
{
    double lo = 0.0, hi = 0.02;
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
};

void TestFlightStatestics::init()
{
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/A"));
}

void TestFlightStatestics::distance()
{
    QCOMPARE(stats()->calculateDistanceBetweenTwoGeoLocation(12, 77, 12, 77), 0.0);
    QVERIFY(qAbs(stats()->calculateDistanceBetweenTwoGeoLocation(0, 0, 0, 1) - 111.19) < 0.01);
}

// Climb from the ground, then the legs: 50 / 5 + 1000 / 5 = 210 s.
void TestFlightStatestics::flightTime()
{
    writeAll("VantrelWorkspace/P/A/Mission.json", waypoints({{0, 0, 50, 5}, {0, oneKilometreOfLongitude(), 50, 5}}));
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/A"), 3.5);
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
    QTest::newRow("12.345 min") << 12.345 * 60 << 12.3;
    QTest::newRow("1234.5 min") << 1234.5 * 60 << 1230.0;
}

// A single climb of `seconds` at 1 m/s.
void TestFlightStatestics::flightTimeRounding()
{
    QFETCH(double, seconds);
    QFETCH(double, minutes);
    writeAll("VantrelWorkspace/P/A/Mission.json", waypoints({{0, 0, seconds, 1}}));
    QCOMPARE(stats()->getFlightApproximateTime("VantrelWorkspace/P/A"), minutes);
}

void TestFlightStatestics::missionType_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("name");
    QTest::newRow("no file") << QByteArray() << "Waypoint";
    QTest::newRow("survey") << QByteArray("{\"missionType\":1}") << "Survey";
    QTest::newRow("spraying") << QByteArray("{\"missionType\":2}") << "Spraying";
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
    writeAll(plan + "/Mission.json", "");
    QCOMPARE(stats()->isAllProjectFilePresent(plan), 0);
    writeAll(plan + "/Mission.json", "{}");
    QCOMPARE(stats()->isAllProjectFilePresent(plan), 1);

    QCOMPARE(stats()->isPlanCompleted(plan), 0);
    writeAll(plan + "/planConfiguration.json",
             "{\"projectDetails\":[{\"planCompletedStatus\":1,\"dateTime\":\"Mar 05, 2021  2:03 pm\"}]}");
    QCOMPARE(stats()->isPlanCompleted(plan), 1);
    QCOMPARE(stats()->getPlanCreationDateTime(plan), QStringLiteral("Mar 05, 2021  2:03 pm"));

    QCOMPARE(stats()->remarkStatusString(plan), QStringLiteral("No"));
    writeAll(plan + "/ResumeMission.json", "{}");
    QCOMPARE(stats()->remarkStatusString(plan), QStringLiteral("Yes"));
}

void TestFlightStatestics::latestPlan()
{
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/Empty"), QString());
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/B"));
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/C"));
    auto date = [](const QString &plan, const QByteArray &text) {
        writeAll("VantrelWorkspace/P/" + plan + "/planConfiguration.json",
                 "{\"projectDetails\":[{\"dateTime\":\"" + text + "\"}]}");
    };
    date("A", "Mar 05, 2021  2:03 pm");
    date("B", "Mar 05, 2021  10:15 pm");
    date("C", "not a date");
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/P"), QStringLiteral("VantrelWorkspace/P/B"));
    date("C", "Jan 01, 2022  1:00 am");
    QCOMPARE(stats()->getLatestPlanIcon("VantrelWorkspace/P"), QStringLiteral("VantrelWorkspace/P/C"));
}

QTEST_GUILESS_MAIN(TestFlightStatestics)
#include "tst_flightstatestics.moc"
