// The planning classes on their own: linked with the folders below the shell only, the plan's
// statistics file is written from the test's fakes of the settings and read back into them.

#include "fakemissionsettings.h"
#include "fakestationsettings.h"
#include "statisticsfile.h"

#include "base/plantype.h"
#include "mission/missionstatistics.h"
#include "mission/selectplanbackend.h"

#include <QDir>
#include <QtTest>

using StatisticsFile::kFolder;
using StatisticsFile::writtenEntry;

// Saves a plan's statistics from fake settings, checks the written JSON entry, then reads the file
// back into a second, empty set of fakes. The fakes are never passed to MissionStatistics, so they
// have to exist while it works. Those held as members last for the whole run, while
// FakeMissionSettings is created twice within the test.
class TestMissionSeamsAlone : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void statisticsOfTheInstalledSettings();

private:
    FakeStationUnits m_units;
    FakePlanDefaults m_plan;
    FakePlanHome m_home;
    FakePlanActionSettings m_actions;
};

void TestMissionSeamsAlone::initTestCase()
{
    // The folder has to exist before saving, and the plan name points to it.
    QVERIFY(QDir().mkpath(kFolder));
    SelectPlanBackend::getInstance()->setPlanName(kFolder);
}

void TestMissionSeamsAlone::statisticsOfTheInstalledSettings()
{
    m_plan.planType = PlanType::Waypoints;
    // Speed and vehicle type are set only here, not in the mission settings below, yet both must
    // appear in the written entry.
    m_plan.speedMps = 7.5;
    m_plan.vehicleType = QStringLiteral("Plane");
    m_home.latitude = 18.5;
    m_home.longitude = 73.75;
    QGeoCoordinate takeOff(18.51, 73.76);
    QGeoCoordinate land(18.52, 73.77);
    QGeoCoordinate approach(18.53, 73.78);
    {
        FakeMissionSettings settings;
        settings.altitudeMeters = 42.5;
        settings.home = QGeoCoordinate(18.5, 73.75, 3.25);
        settings.planeMin = 14;
        settings.planeMax = 22;
        settings.takeOffAltitude = 15;
        settings.takeOff = takeOff;
        settings.landAltitude = 20;
        settings.land = land;
        settings.landApproach = approach;
        // Saved inside the braces, while these settings exist. They are gone before the read, so
        // the values found later can only come from the file.
        QVERIFY(MissionStatistics::getInstance()->saveMissionStatistics(StatisticsFile::path()));
    }
    const QJsonObject e = writtenEntry();
    QCOMPARE(e.value("missionDefaultAltitude").toDouble(), 42.5);
    QCOMPARE(e.value("missionDefaultSpeed").toDouble(), 7.5);
    QCOMPARE(e.value("missionHomeLatitude").toDouble(), 18.5);
    QCOMPARE(e.value("missionHomeLongitude").toDouble(), 73.75);
    // Only the mission settings give a home altitude; m_home is set with latitude and longitude
    // alone.
    QCOMPARE(e.value("missionHomeAltitude").toDouble(), 3.25);
    QCOMPARE(e.value("vehicleType").toString(), QStringLiteral("Plane"));
    QCOMPARE(e.value("planeMinSpeed").toDouble(), 14.0);
    QCOMPARE(e.value("planeMaxSpeed").toDouble(), 22.0);
    QCOMPARE(e.value("takeOffAltitude").toDouble(), 15.0);
    QCOMPARE(e.value("landAltitude").toDouble(), 20.0);
    QCOMPARE(e.value("takeOffLatitue").toDouble(), takeOff.latitude());
    QCOMPARE(e.value("landLongitude").toDouble(), land.longitude());
    // This key holds the approach point, 18.53, and not the landing altitude, which is 20.
    QCOMPARE(e.value("landAltLatitue").toDouble(), approach.latitude());

    // Read back into settings that hold nothing: the plan's values are set in them again.
    FakeMissionSettings reopened;
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    QCOMPARE(reopened.planType, int(PlanType::Waypoints));
    QCOMPARE(reopened.vehicleType, QStringLiteral("Plane"));
    QCOMPARE(reopened.altitudeMeters, 42.5);
    // Speed was saved from the plan defaults but is read back into the mission settings.
    QCOMPARE(reopened.speedMps, 7.5);
    QCOMPARE(reopened.home, QGeoCoordinate(18.5, 73.75, 3.25));
    QCOMPARE(reopened.planeMin, 14.0);
    QCOMPARE(reopened.planeMax, 22.0);
    QCOMPARE(reopened.takeOffAltitude, 15.0);
    // Whole coordinates are compared here, which also covers the longitudes and latitudes not
    // looked up in the entry above.
    QCOMPARE(reopened.takeOff, takeOff);
    QCOMPARE(reopened.landAltitude, 20.0);
    QCOMPARE(reopened.land, land);
    QCOMPARE(reopened.landApproach, approach);
    QCOMPARE(m_actions.cameraTriggerDistance, 0);
}

QTEST_GUILESS_MAIN(TestMissionSeamsAlone)
#include "tst_missionseams_alone.moc"
