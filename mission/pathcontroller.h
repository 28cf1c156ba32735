#ifndef PATHCONTROLLER_H
#define PATHCONTROLLER_H

#include <QGeoCoordinate>
#include <QGeoPath>
#include <QList>
#include <QObject>

// The lines the map draws for the plan being edited or flown (context property "pathController").
class PathController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoPath geopath READ geoPath WRITE setGeoPath NOTIFY geopathChanged)
    Q_PROPERTY(QGeoPath geopathDGCA READ dgcaPath WRITE setDGCAPath NOTIFY dgcaGeopathChanged)
    Q_PROPERTY(QGeoPath completedGeoPath READ completedPath WRITE setCompletedPath NOTIFY completedPathChanged)
    Q_PROPERTY(QGeoPath geofencePathLine READ geofencePath WRITE setGeofencePath NOTIFY geofencePathChanged)
    Q_PROPERTY(QGeoPath outerFenceLine READ outerFencePath WRITE setOuterFencePath NOTIFY outerFencePathChanged)
    Q_PROPERTY(QGeoPath corridorGeopath READ corridorPath WRITE setCorridorPath NOTIFY corridorPathChanged)
    Q_PROPERTY(QGeoPath obstaclePathLine READ obstaclePath WRITE setObstaclePath NOTIFY obstaclepathChanged)
public:
    explicit PathController(QObject *parent = nullptr);

    QGeoPath geoPath() const { return m_geopath; }
    QGeoPath dgcaPath() const { return m_geopathDGCA; }
    QGeoPath completedPath() const { return m_completedGeoPath; }
    QGeoPath geofencePath() const { return m_geofencePathLine; }
    QGeoPath outerFencePath() const { return m_outerFenceLine; }
    QGeoPath corridorPath() const { return m_corridorGeopath; }
    QGeoPath obstaclePath() const { return m_obstaclePathLine; }

    // The line is replaced and its notification emitted, changed or not.
    void setGeoPath(const QGeoPath &path);
    void setDGCAPath(const QGeoPath &path);
    void setCompletedPath(const QGeoPath &path);
    void setGeofencePath(const QGeoPath &path);
    void setOuterFencePath(const QGeoPath &path);
    void setCorridorPath(const QGeoPath &path);
    void setObstaclePath(const QGeoPath &path);

    QList<QGeoCoordinate> missionCoordinates() const { return m_missionCoordinates; }

signals:
    void geopathChanged();
    void dgcaGeopathChanged();
    void completedPathChanged();
    void geofencePathChanged();
    void outerFencePathChanged();
    void corridorPathChanged();
    void directionArrowChanged();
    void obstaclepathChanged();
    void obstacleCircleChanged();

private:
    QGeoPath m_geopath;
    QGeoPath m_geopathDGCA;
    QGeoPath m_completedGeoPath;
    QGeoPath m_geofencePathLine;
    QGeoPath m_outerFenceLine;
    QGeoPath m_corridorGeopath;
    QGeoPath m_obstaclePathLine;

    int m_missionPointCount = 0;
    QList<QGeoCoordinate> m_missionCoordinates;
    int m_geofenceRingCount = 0;
    int m_obstacleRingCount = 0;
};

#endif // PATHCONTROLLER_H
