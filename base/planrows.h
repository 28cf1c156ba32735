#ifndef PLANROWS_H
#define PLANROWS_H

#include "base/geodesy.h"
#include "base/waypointdata.h"

#include <QGeoCoordinate>
#include <QList>

// The waypoint rows of the plan being edited, as every folder reads and extends them: the
// composition root installs the one over the plan page's list when the application object is made;
// until then, and in a build without the shell, there are no rows and nothing is added. Values are
// in SI (see WaypointData); the list shows them in the operator's units.
class PlanRows
{
public:
    virtual ~PlanRows() = default;

    static PlanRows *current();
    // Null puts the empty default back; returns the one it replaces. The caller keeps ownership.
    static PlanRows *setCurrent(PlanRows *rows);

    virtual int count() const = 0;
    // The row at `index`; an empty row outside the list.
    virtual WaypointData row(int index) const = 0;
    virtual QList<WaypointData> rows() const = 0;
    // The row's position; 0, 0 outside the list or for a row without one.
    virtual GeoLatLon position(int index) const = 0;
    // Appends a row numbered after the last; false, and nothing added, for a position or altitude
    // outside the world.
    virtual bool append(const WaypointData &row) = 0;
    // Empties the rows and their markers, not a mission being flown.
    virtual void clear() = 0;
    // The positions the mission flies, in order: a generated pattern's points (the rows show only
    // some of them), otherwise the rows'; empty when there are no rows.
    virtual QList<QGeoCoordinate> flownPoints() const = 0;
};

#endif // PLANROWS_H
