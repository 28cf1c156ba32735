#ifndef PLANMODELS_H
#define PLANMODELS_H

class MapCircleListModel;
class ObstaclePolygon;
class RallyPointModule;
class WaypointData;

// The plan models the shell holds and publishes to QML that the fence, obstacle, rally and
// project code works on. The station installs its own at start-up; a program without it has no
// plan to work on.
class PlanModels
{
public:
    virtual ~PlanModels() = default;

    // The installed one; a program without the station has none and stops here.
    static PlanModels *current();
    // Returns the one it replaces. The caller keeps ownership.
    static PlanModels *setCurrent(PlanModels *installed);

    virtual WaypointData &waypointData() = 0;
    virtual MapCircleListModel &mapCircleModel() = 0;
    virtual RallyPointModule &rallyPoint() = 0;
    virtual ObstaclePolygon &obstaclePolygon() = 0;
};

#endif // PLANMODELS_H
