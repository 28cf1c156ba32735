#ifndef PLANLISTS_H
#define PLANLISTS_H

#include "fence/geofencepolygon.h"
#include "fence/obstaclepolygon.h"
#include "mission/missiondirection.h"
#include "mission/missiontypeuiwidget.h"
#include "mission/mylistmodel.h"
#include "mission/pathcontroller.h"
#include "survey/surveymultipointpolygon.h"

// The list models of the plan being edited, which the planning classes fill for one another and
// the shell publishes to QML. Created on first use and kept for the whole run, like the shell.
class PlanLists
{
public:
    static PlanLists &shared();

    MyListModel listModel;
    PathController pathController;
    MissionDirection missionDirection;
    MissionTypeUiWidget missionTypeWidget;
    GeoFencePolygon geoFencePolygon;
    ObstaclePolygon obstaclePolygon;
    SurveyMultipointPolygon surveyPolygon;

private:
    PlanLists() = default;
    Q_DISABLE_COPY(PlanLists)
};

#endif // PLANLISTS_H
