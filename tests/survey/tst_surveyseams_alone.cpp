// The pattern generators on their own: linked with the folders below the shell only, the survey
// takes its altitude in the distance unit and its area in the area unit of the test's fakes, and
// reports the camera trigger distance and image count to the fake statistics.

#include "fakestationsettings.h"
#include "fakesurveyservices.h"

#include "base/plantype.h"
#include "base/units.h"
#include "survey/surveypatterncreator.h"

#include <QtTest>

class TestSurveySeamsAlone : public QObject
{
    Q_OBJECT
private slots:
    void footprintReportedToTheStatistics_data();
    void footprintReportedToTheStatistics();
    void areaInTheInstalledUnit_data();
    void areaInTheInstalledUnit();
    void imageCountReportedToTheStatistics();

private:
    FakeStationUnits m_units;
    FakePlanDefaults m_plan;
    FakeSurveyStatistics m_statistics;
};

void TestSurveySeamsAlone::footprintReportedToTheStatistics_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("distanceUnit");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("trigger");
    QTest::addColumn<double>("altitudeMeters");
    QTest::newRow("survey, metres") << int(PlanType::Survey) << int(Units::Meters) << 100.0 << 20.0 << 100.0;
    QTest::newRow("survey, feet") << int(PlanType::Survey) << int(Units::Feet) << 328.0 << 19.99488 << 99.9744;
    QTest::newRow("corridor, metres") << int(PlanType::Corridor) << int(Units::Meters) << 50.0 << 10.0 << 50.0;
}

void TestSurveySeamsAlone::footprintReportedToTheStatistics()
{
    QFETCH(int, planType);
    QFETCH(int, distanceUnit);
    QFETCH(double, altitude);
    QFETCH(double, trigger);
    QFETCH(double, altitudeMeters);
    m_plan.planType = planType;
    m_units.distanceUnit = distanceUnit;
    m_units.updates = 0;
    SurveyPatternCreator creator;
    creator.calcImageFootprint(13.2, 8.8, 80, 70, 8.8, altitude, 5472, 3648);
    // The units are read again before the altitude is taken in them.
    QVERIFY(m_units.updates > 0);
    QVERIFY(qAbs(creator.getSurveyAltitude() - altitudeMeters) < 1e-9);
    QVERIFY2(qAbs(m_statistics.triggerDistance - trigger) < 1e-9, qPrintable(QString::number(m_statistics.triggerDistance)));
    QCOMPARE(m_statistics.triggerDistance, creator.getImageFootprintHeight());
}

void TestSurveySeamsAlone::areaInTheInstalledUnit_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("shown");
    QTest::newRow("square feet") << int(Units::SquareFeet) << 13288.76;
    QTest::newRow("square metres") << int(Units::SquareMeters) << 1234.57;
    QTest::newRow("hectares") << int(Units::Hectares) << 0.12;
    QTest::newRow("acres") << int(Units::Acres) << 0.31;
    // An index outside the table shows the square metres as they are.
    QTest::newRow("unknown unit") << 9 << 1234.5678;
}

void TestSurveySeamsAlone::areaInTheInstalledUnit()
{
    QFETCH(int, unit);
    QFETCH(double, shown);
    m_units.areaUnit = unit;
    SurveyPatternCreator creator;
    QCOMPARE(creator.convertAreaAsPerUnit(1234.5678), shown);
}

void TestSurveySeamsAlone::imageCountReportedToTheStatistics()
{
    m_plan.planType = PlanType::Survey;
    m_units.distanceUnit = Units::Meters;
    m_statistics.imageCount = -1;
    SurveyPatternCreator creator;
    creator.calcImageFootprint(13.2, 8.8, 80, 70, 8.8, 100, 5472, 3648);
    // 20 m between shots along 1 000 m of lanes.
    creator.setSurveyWaypointList({QGeoCoordinate(0, 0), QGeoCoordinate(0.0089932, 0)});
    creator.calcTotalSurveyDistance();
    QVERIFY2(m_statistics.imageCount >= 49 && m_statistics.imageCount <= 50, qPrintable(QString::number(m_statistics.imageCount)));
    QCOMPARE(m_statistics.imageCount, double(creator.getImageCount()));
}

QTEST_GUILESS_MAIN(TestSurveySeamsAlone)
#include "tst_surveyseams_alone.moc"
