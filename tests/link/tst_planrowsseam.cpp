// The link against plan rows of its own: a fake of the rows interface is installed, and the
// continuation's resume point, the plane's proposed landing and a mission download read and change
// those rows, not the plan page's list.

#include "base/planelanding.h"
#include "base/plantype.h"
#include "fakeplanrows.h"
#include "link/linkplaninputs.h"
#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A survey plan flown at 30 m, and nothing else of the shell.
class SurveyPlanInputs : public LinkPlanInputs
{
public:
    MissionPlanInputs missionPlanInputs() override
    {
        MissionPlanInputs in;
        in.planType = PlanType::Survey;
        in.flightAltitudeMeters = 30;
        in.planSpeedMps = 5;
        return in;
    }
};

} // namespace

class TestPlanRowsSeam : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void resumePointIsTheNearestRow_data();
    void resumePointIsTheNearestRow();
    void noRowsNoContinuation();
    void landingFollowsTheLastFlownPoint();
    void downloadReplacesTheRows();

private:
    // Builds the mission of `rows` as an upload does and breaks it off after `command`.
    void flyAndBreakOff(const QList<WaypointData> &rows, int command);

    SurveyPlanInputs m_inputs;
    LinkPlanInputs *m_replaced = nullptr;
    MavlinkAdapter *m_adapter = MavlinkAdapter::getInstance();
};

void TestPlanRowsSeam::init()
{
    m_replaced = LinkPlanInputs::setCurrent(&m_inputs);
    m_adapter->setInitialCommandCount();
    m_adapter->setMissionResumeStatus(false);
}

void TestPlanRowsSeam::cleanup()
{
    m_adapter->setInitialCommandCount();
    m_adapter->setMissionResumeStatus(false);
    LinkPlanInputs::setCurrent(m_replaced);
}

void TestPlanRowsSeam::flyAndBreakOff(const QList<WaypointData> &rows, int command)
{
    m_adapter->writeMissionCount(rows);
    m_adapter->setLatestCommandCount(QStringLiteral("Reached command #%1").arg(command));
}

void TestPlanRowsSeam::resumePointIsTheNearestRow_data()
{
    QTest::addColumn<double>("vehicleLatitude");
    QTest::addColumn<int>("row");
    QTest::newRow("beside the first") << 10.0001 << 0;
    QTest::newRow("beside the third") << 10.0199 << 2;
    QTest::newRow("past the last") << 10.2 << 4;
}

void TestPlanRowsSeam::resumePointIsTheNearestRow()
{
    QFETCH(double, vehicleLatitude);
    QFETCH(int, row);
    FakePlanRows plan;
    QList<WaypointData> flown;
    for (int i = 0; i < 5; ++i) {
        QVERIFY(plan.append(FakePlanRows::at(10 + i * 0.01, 20)));
        flown.append(FakePlanRows::at(10 + i * 0.01, 20));
    }
    // The mission flown differs from the rows the operator sees: the resume point is a row's.
    flown.append(FakePlanRows::at(11, 21));
    flyAndBreakOff(flown, 3);
    UIUpdater::getInstance()->setGPSRawValues(vehicleLatitude, 20.0, 0, 0, 10, 0, 0);
    QSignalSpy ready(m_adapter, &MavlinkAdapter::planContinuationSignal);
    m_adapter->writeRemainingMissionCount();
    QCOMPARE(ready.count(), 1);
    const QList<MissionCommandData> continuation = m_adapter->missionList();
    QVERIFY(continuation.size() >= 3);
    QCOMPARE(int(continuation.at(1).getMissionCommand()), int(MAV_CMD_NAV_WAYPOINT));
    QCOMPARE(continuation.at(1).getParam5(), plan.row(row).latitude());
    QCOMPARE(continuation.at(1).getParam6(), plan.row(row).longitude());
    QCOMPARE(continuation.at(1).getParam7(), 30.0);
}

void TestPlanRowsSeam::noRowsNoContinuation()
{
    FakePlanRows plan;
    QList<WaypointData> flown;
    for (int i = 0; i < 5; ++i)
        flown.append(FakePlanRows::at(10 + i * 0.01, 20));
    flyAndBreakOff(flown, 3);
    const QList<MissionCommandData> before = m_adapter->missionList();
    QSignalSpy ready(m_adapter, &MavlinkAdapter::planContinuationSignal);
    m_adapter->writeRemainingMissionCount();
    QCOMPARE(ready.count(), 0);
    QCOMPARE(m_adapter->missionList().size(), before.size());
    // With rows it continues: the empty plan was the only reason it did not.
    QVERIFY(plan.append(FakePlanRows::at(10, 20)));
    m_adapter->writeRemainingMissionCount();
    QCOMPARE(ready.count(), 1);
}

void TestPlanRowsSeam::landingFollowsTheLastFlownPoint()
{
    FakePlanRows plan;
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    const QGeoCoordinate untouched = vehicle->calcLandAltCoord();
    QCOMPARE(vehicle->calcLandAltCoord(), untouched); // no rows: the landing stays where it was
    QVERIFY(plan.append(FakePlanRows::at(47.1, 8.1)));
    QVERIFY(plan.append(FakePlanRows::at(47.2, 8.2)));
    QCOMPARE(vehicle->calcLandAltCoord(), PlaneLanding::proposedLanding(QGeoCoordinate(47.2, 8.2)));
}

void TestPlanRowsSeam::downloadReplacesTheRows()
{
    FakePlanRows plan;
    QVERIFY(plan.append(FakePlanRows::at(1, 1)));
    // A row outside the world is refused by the rows, never kept at 0.
    QVERIFY(!plan.append(FakePlanRows::at(91, 1)));
    m_adapter->requestMissionCount();
    QCOMPARE(plan.cleared, 1);
    QCOMPARE(plan.count(), 0);
    m_adapter->missionDownloadEnded();
}

QTEST_MAIN(TestPlanRowsSeam)
#include "tst_planrowsseam.moc"
