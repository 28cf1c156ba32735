#ifndef PLANVIEWFIXTURE_H
#define PLANVIEWFIXTURE_H

#include <QTest>

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "linkfixture.h"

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

#endif // PLANVIEWFIXTURE_H
