#ifndef LINKSERVICES_H
#define LINKSERVICES_H

#include <QGeoCoordinate>
#include <QList>
#include <QString>

#include <optional>

#include "base/waypointdata.h"

// The plan page's rows as the link and its receive side read and fill them. Installed by the
// composition root (app/compositionroot.cpp); until then there are no rows and nothing is kept.
class LinkServices
{
public:
    virtual ~LinkServices() = default;

    // The installed one, or the defaults below.
    static LinkServices *current();
    // Null puts the defaults back. Returns the one it replaces; the caller keeps ownership.
    static LinkServices *setCurrent(LinkServices *services);

    // A waypoint of a mission read back from the vehicle, for the plan page's list and path; the
    // first one also sets the plan's altitude.
    virtual void addDownloadedWaypoint(const QGeoCoordinate &coordinate, const QString &altitudeText,
                                       const QString &speedText, double altitudeMeters)
    {
        Q_UNUSED(coordinate)
        Q_UNUSED(altitudeText)
        Q_UNUSED(speedText)
        Q_UNUSED(altitudeMeters)
    }
    // The last point of the plan page's list; nothing when the list is empty.
    virtual std::optional<QGeoCoordinate> lastPlanPoint() { return std::nullopt; }
    // The plan page's rows, among which a continuation finds its resume point.
    virtual QList<WaypointData> planRows() { return {}; }
};

#endif // LINKSERVICES_H
