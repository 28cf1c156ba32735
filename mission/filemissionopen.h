#ifndef FILEMISSIONOPEN_H
#define FILEMISSIONOPEN_H

#include "fence/geofencedata.h"
#include "base/waypointdata.h"

#include <QList>
#include <QObject>

// What the last plan file reads produced, for the waypoint model, the map paths and the fence
// model to take over. Each list holds the items of the last file of its kind that parsed.
class FileMissionOpen : public QObject
{
    Q_OBJECT
public:
    static FileMissionOpen *getInstance();

    QList<WaypointData> m_missionItems;
    QList<WaypointData> m_corridorItems;
    QList<GeofenceData> m_geofenceVertices;
    // No reader fills it: obstacle polygons go to the global context's obstacle-polygon list.
    QList<GeofenceData> m_obsGeofenceVertices;

private:
    explicit FileMissionOpen(QObject *parent = nullptr);
    Q_DISABLE_COPY(FileMissionOpen)
};

#endif // FILEMISSIONOPEN_H
