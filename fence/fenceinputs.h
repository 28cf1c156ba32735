#ifndef FENCEINPUTS_H
#define FENCEINPUTS_H

#include <QGeoCoordinate>
#include <QList>

// What the fence reads of the survey and hands to the NPNT permission request; until the station
// installs its own there is no pattern outline and nothing is handed over.
class FenceInputs
{
public:
    virtual ~FenceInputs() = default;

    // The installed one, or the defaults below.
    static FenceInputs *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static FenceInputs *setCurrent(FenceInputs *installed);

    // The outline a survey or spraying plan's lanes were laid in, which its fence follows; a plan
    // being opened clears it.
    virtual QList<QGeoCoordinate> patternOutline() { return {}; }
    virtual void clearPatternOutline() {}
    // The flight area an NPNT permission request carries.
    virtual void setNpntMissionWayPoints(const QList<QGeoCoordinate> &points) { Q_UNUSED(points) }
};

#endif // FENCEINPUTS_H
