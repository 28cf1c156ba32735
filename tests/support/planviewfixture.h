#ifndef PLANVIEWFIXTURE_H
#define PLANVIEWFIXTURE_H

#include <QTest>

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "linkfixture.h"

#include <QElapsedTimer>
#include <QString>

// The plan tests' field: about 200 m x 150 m.
const double kLat = 47.3970;
const double kLon = 8.5450;
const double kDLat = 0.00135; // ~150 m
const double kDLon = 0.00265; // ~200 m

inline MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

// An empty plan with the operator's usual defaults (30 m, 5 m/s), where every plan test starts.
inline void resetPlanView()
{
    PlanViewPresenter p;
    p.clearPlan();
    SettingsHandler::getInstance()->setFlightAltitude(30);
    SettingsHandler::getInstance()->setFlightSpeed(5);
}

// The field's four corners tapped with the survey tool; false at the first corner refused.
inline bool drawField(PlanViewPresenter &p)
{
    p.setTool(PlanViewPresenter::SurveyTool);
    return p.mapClicked(kLat, kLon) && p.mapClicked(kLat, kLon + kDLon)
        && p.mapClicked(kLat + kDLat, kLon + kDLon) && p.mapClicked(kLat + kDLat, kLon);
}

// A generated lane pattern over the field: a camera survey, spray lines, or a corridor along a
// line tapped north to south; false at the first step refused.
enum class LanePattern { Survey, Spraying, Corridor };
inline bool makeLanePattern(PlanViewPresenter &p, LanePattern pattern)
{
    switch (pattern) {
    case LanePattern::Survey:
        return drawField(p) && p.generateSurvey(p.defaultSurveyParameters());
    case LanePattern::Spraying:
        if (!drawField(p))
            return false;
        p.setPattern(PlanViewPresenter::SprayingPattern);
        return p.generateSpraying(p.defaultSprayingParameters());
    case LanePattern::Corridor:
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::CorridorPattern);
        return p.mapClicked(kLat + 2 * kDLat, kLon) && p.mapClicked(kLat, kLon)
               && p.generateCorridor(p.defaultCorridorParameters());
    }
    return false;
}

// The link to the fake vehicle over TCP, opened once for a run's upload tests. Empty on success,
// otherwise what went wrong.
inline QString openPlanLink(FakeVehicle &vehicle)
{
    if (MySerialPort::getInstance()->isLinkOpen())
        return QString();
    const QString failure = openTcpLink(MySerialPort::getInstance(), vehicle, 200);
    if (!failure.isEmpty())
        return failure;
    // An upload needs to know the vehicle: its first heartbeat says what it is.
    if (!QTest::qWaitFor([] { return MySerialPort::getInstance()->hasVehicleHeartbeat(); }, 5000))
        return QStringLiteral("no heartbeat from the vehicle");
    return QString();
}

// Uploads the plan as the page's Upload button does and waits for the vehicle to hold it and the
// station to hear its acceptance; the vehicle's mission, or nothing when the upload did not start or
// end. The plan view's answer says why.
inline QList<mavlink_mission_item_int_t> uploadPlan(PlanViewPresenter &p, FakeVehicle &vehicle)
{
    const int before = vehicle.missionUploadsCompleted();
    if (!p.uploadMission())
        return {};
    // An event loop that answers each request as it comes (qWaitFor sleeps between its checks,
    // which would stretch every round trip of the exchange).
    QElapsedTimer clock;
    clock.start();
    while ((vehicle.missionUploadsCompleted() == before || p.uploading()) && clock.elapsed() < 15000)
        QTest::qWait(10);
    if (vehicle.missionUploadsCompleted() != before + 1 || p.uploading())
        return {};
    return vehicle.mission(0);
}

#endif // PLANVIEWFIXTURE_H
