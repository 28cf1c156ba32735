#ifndef CORRIDORFIXTURE_H
#define CORRIDORFIXTURE_H

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "survey/corridorsurveyplan.h"

#include <QGeoCoordinate>
#include <QList>
#include <QtTest>

#include <cmath>

// Helpers of the corridor tests: the centre line is the waypoint list, and every test starts from
// an empty plan of the corridor type.
namespace CorridorFixture {

inline void setCentreLine(const QList<QGeoCoordinate> &line)
{
    MyListModel &list = PlanLists::shared().listModel;
    list.clearDataMarkers();
    for (const QGeoCoordinate &p : line)
        list.addAsset(p, "30", "5", "", "0", "0", "0", "0", "0", "0");
}

inline void resetPlan()
{
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    PlanLists::shared().listModel.clearDataMarkers();
    c->m_geoFencePolygon.clearGeoFenceRows();
    c->m_pathController.clearGeoPath();
    c->m_pathController.clearGeofenceGeoPath();
    CorridorSurveyPlan::getInstance()->clearCorridorPlan();
    SettingsHandler::getInstance()->setMissionPlanType(5);
}

} // namespace CorridorFixture

// Passes when |actual - expected| <= tol, and says both values when it fails.
#define QVERIFY_NEAR(actual, expected, tol)                                                                  \
    QVERIFY2(std::fabs((actual) - (expected)) <= (tol),                                                      \
             qPrintable(QStringLiteral("%1 = %2, expected %3").arg(#actual).arg(actual, 0, 'f', 9).arg(expected, 0, 'f', 9)))

#endif // CORRIDORFIXTURE_H
