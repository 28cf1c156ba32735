#ifndef MISSIONSERVICES_H
#define MISSIONSERVICES_H

#include <QGeoCoordinate>
#include <QList>

// What the planning classes hand to, or read from, the subsystems above them: the NPNT
// permission check, the camera trigger and the sprayer. The shell fills it when the application
// object is created; before that (and in a build without the shell) nothing is handed over.
class MissionServices
{
public:
    virtual ~MissionServices() = default;

    static MissionServices *current();
    static void setCurrent(MissionServices *services);

    // Whether the plan is flown under an NPNT permission artefact.
    virtual bool npntEnabled() { return false; }
    // The permitted area of the artefact, for the fence drawn over the plan.
    virtual QList<QGeoCoordinate> permittedFence() { return {}; }
    // The plan and its return point, for the permission check.
    virtual void setPermissionReturnPoint(double latitude, double longitude)
    {
        Q_UNUSED(latitude)
        Q_UNUSED(longitude)
    }
    virtual void setPermissionPlan(const QList<QGeoCoordinate> &points) { Q_UNUSED(points) }
    // Distance triggering left on by an earlier survey would fire the camera along a new mission.
    virtual void resetCameraTriggerDistance() {}
    virtual double sprayingPumpSpeed() { return 0; }
    virtual double sprayingPumpRate() { return 0; }
    virtual bool sprayingOptimised() { return false; }
    virtual void setSprayingOptimised(bool optimised) { Q_UNUSED(optimised) }
};

#endif // MISSIONSERVICES_H
