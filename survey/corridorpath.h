#ifndef CORRIDORPATH_H
#define CORRIDORPATH_H

#include <QGeoCoordinate>
#include <QList>

// The corridor's centre line and its direction arrows on the map page; nothing is drawn until the
// station installs its own.
class CorridorPath
{
public:
    virtual ~CorridorPath() = default;

    // The installed one, or the defaults below.
    static CorridorPath *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static CorridorPath *setCurrent(CorridorPath *installed);

    virtual void addCorridorPathPoint(const QGeoCoordinate &coord) { Q_UNUSED(coord) }
    virtual void clearCorridorPath() {}
    virtual void setDirectionMidpoints(const QList<QGeoCoordinate> &path) { Q_UNUSED(path) }
    virtual void clearDirectionMidpoints() {}
};

#endif // CORRIDORPATH_H
