#ifndef NPNTPERMISSION_H
#define NPNTPERMISSION_H

#include <QGeoCoordinate>
#include <QList>

// What the plan hands to, and reads from, the NPNT permission check; until the station installs
// its own the plan is not flown under a permission and nothing is handed over.
class NpntPermission
{
public:
    virtual ~NpntPermission() = default;

    // The installed one, or the defaults below.
    static NpntPermission *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static NpntPermission *setCurrent(NpntPermission *installed);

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
};

#endif // NPNTPERMISSION_H
