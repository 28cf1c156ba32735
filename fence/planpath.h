#ifndef PLANPATH_H
#define PLANPATH_H

#include <QGeoCoordinate>
#include <QList>

// The plan's drawn path as the fence, obstacle and pattern code read and extend it; empty, and
// nothing kept, until the station installs its own.
class PlanPath
{
public:
    virtual ~PlanPath() = default;

    // The installed one, or the defaults below.
    static PlanPath *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanPath *setCurrent(PlanPath *installed);

    virtual QList<QGeoCoordinate> pathPoints() { return {}; }
    virtual void addPathPoint(const QGeoCoordinate &coord) { Q_UNUSED(coord) }
    virtual void addObstaclePathPoint(const QGeoCoordinate &coord) { Q_UNUSED(coord) }
};

#endif // PLANPATH_H
