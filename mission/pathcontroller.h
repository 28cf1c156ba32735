#ifndef PATHCONTROLLER_H
#define PATHCONTROLLER_H

#include "fence/geofencedata.h"
#include "base/waypointdata.h"

#include <QGeoCoordinate>
#include <QGeoPath>
#include <QList>
#include <QObject>
#include <QString>

// One obstacle circle drawn on the map: centre and radius in metres.
struct ObstacleCircleRecord {
    QGeoCoordinate centre;
    double radius = 0;
};

// The lines the map draws for the plan being edited or flown (context property "pathController").
// The geofence and obstacle rings hold their vertices followed by a copy of the first one.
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
    Q_INVOKABLE void setGeoPath(const QGeoPath &geoPath);
    Q_INVOKABLE void setDGCAPath(const QGeoPath &geoPath);
    Q_INVOKABLE void setCompletedPath(const QGeoPath &geoPath);
    Q_INVOKABLE void setGeofencePath(const QGeoPath &geoPath);
    Q_INVOKABLE void setOuterFencePath(const QGeoPath &geoPath);
    Q_INVOKABLE void setCorridorPath(const QGeoPath &geoPath);
    Q_INVOKABLE void setObstaclePath(const QGeoPath &geoPath);

    // ---- Mission path ----
    Q_INVOKABLE void clearGeoPath();
    Q_INVOKABLE void addGeoCoordinates(QGeoCoordinate coord);
    Q_INVOKABLE void addHomeGeoCoordinates(QGeoCoordinate homeCoordinate);
    Q_INVOKABLE void addCoordinatesAtIndex(QGeoCoordinate geofenceCoord, int Index);
    Q_INVOKABLE void replaceGeoCoordinate(int index, QGeoCoordinate coord);
    Q_INVOKABLE void removeGeoCoordinateAtIndex(int index);
    Q_INVOKABLE void removeGeoCoordinates(QGeoCoordinate coord);

    // ---- Geofence ring ----
    Q_INVOKABLE void clearGeofenceGeoPath();
    Q_INVOKABLE void addGeofenceCoordinates(QGeoCoordinate geofenceCoord);
    Q_INVOKABLE void addGeofenceCoordinatesAtIndex(QGeoCoordinate geofenceCoord, int Index);
    Q_INVOKABLE void removeGeofenceCoordinateAtIndex(int index);
    Q_INVOKABLE void replaceFenceCoordinate(int index, QGeoCoordinate fenceCoord);

    // ---- Obstacle ring and circles ----
    Q_INVOKABLE void clearObstaclePolygonGeoPath();
    Q_INVOKABLE void addObstacleCoordinate(QGeoCoordinate cood);
    Q_INVOKABLE void replaceObstaclePolygonCoordinate(int index, QGeoCoordinate fenceCoord);
    Q_INVOKABLE void removeObsPolygonCoordinateAtIndex(int index);
    Q_INVOKABLE void addObstacleCircleCoordinate(QGeoCoordinate coord, double radius);

    // ---- Other lines ----
    Q_INVOKABLE void clearCompletedPath();
    Q_INVOKABLE void addCompletedPathGeoCoordinates(QGeoCoordinate coord);
    Q_INVOKABLE void clearCorridorPath();
    Q_INVOKABLE void addCooridorPathCoordinates(QGeoCoordinate coord);
    Q_INVOKABLE void replaceCorridorCoordinate(int index, QGeoCoordinate corridorCoord);
    Q_INVOKABLE void clearOuterFenceath();
    Q_INVOKABLE void addOuterFenceGeoCoordinates(QGeoCoordinate coord);
    Q_INVOKABLE void clearDGCAPath();

    // Writes the mission path as {"waypoints": [{"lat": 0, "lon": 0}, {"lat": .., "lon": ..}, ...]}.
    // Returns false (and logs) when the file could not be written; the old file then stays.
    Q_INVOKABLE bool saveAsFileJson(QString fileName);

    // Every coordinate appended by addGeoCoordinates, without the home point.
    QList<QGeoCoordinate> missionCoordinates() const { return m_missionCoordinates; }
    // Empties the mission coordinate list only (the survey driver does this before each generation).
    void clearMissionCoordinates();
    int missionPointCount() const { return m_missionPointCount; }
    int geofenceRingCount() const { return m_geofenceRingCount; }
    int obstacleRingCount() const { return m_obstacleRingCount; }
    QList<ObstacleCircleRecord> obstacleCircles() const { return m_obstacleCircles; }

    // ---- generated patterns and opened plans (pathcontroller_patterns.cpp) ----
    Q_INVOKABLE void drawSurveyPatternWaypoints();
    Q_INVOKABLE void drawSurveyPatternGeofence();
    Q_INVOKABLE void drawOuterFenceRectangle();
    Q_INVOKABLE void drawOuterFencePolygon();
    Q_INVOKABLE void drawOuterFencePolygonWaypoints();
    Q_INVOKABLE void addDGCAGeoCoordinates();
    Q_INVOKABLE void addDownloadedPath();
    Q_INVOKABLE void addOpenPath();
    Q_INVOKABLE void openCorridorPath();
    Q_INVOKABLE void openGeofencePath();
    Q_INVOKABLE void openGeofencePathToEdit();
    Q_INVOKABLE void openObsFencePathToEdit();
    QList<GeofenceData> outerFenceRectangleList() const { return m_outerFenceRectangleList; }
    QList<GeofenceData> crossGridRectangleList() const { return m_crossGridRectangleList; }
    QList<GeofenceData> surveyFenceWaypointsList() const { return m_surveyFenceWaypointsList; }
    QList<QGeoCoordinate> dgcaFenceCoordinates() const { return m_dgcaFenceCoordinates; }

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
    // Ring steps shared by the geofence and the obstacle ring; `notify` emits the ring's signal.
    using Notify = void (PathController::*)();
    void ringAdd(QGeoPath &ring, int &count, const QGeoCoordinate &coord, Notify notify);
    void ringRemove(QGeoPath &ring, int &count, int index, Notify notify);
    void ringReplace(QGeoPath &ring, int index, const QGeoCoordinate &coord, Notify notify);
    void recomputeObstacleOutline();
    // The arrows of a waypoint plan after an append: one new leg when the arrow model still holds
    // exactly what this path gave it, else a rebuild from the whole list.
    void updateArrowsAfterAppend();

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
    QList<ObstacleCircleRecord> m_obstacleCircles;

    // What the arrow model last received from this path: the number of mission coordinates,
    // the last of them and the model's revision right after. -1: unknown, rebuild next time.
    int m_arrowPoints = -1;
    QGeoCoordinate m_arrowLastPoint;
    quint64 m_arrowRevision = 0;

    // Generated patterns: the outer and cross-grid squares as point records, the older
    // spraying points, and the read-only fence last drawn into geopathDGCA.
    QList<GeofenceData> m_outerFenceRectangleList;
    QList<GeofenceData> m_crossGridRectangleList;
    QList<GeofenceData> m_surveyFenceWaypointsList;
    QList<QGeoCoordinate> m_dgcaFenceCoordinates;
    // Working copies of what an opened plan or a download holds.
    QList<WaypointData> m_missionRowCopy;
    QList<GeofenceData> m_fenceRowCopy;
    QList<GeofenceData> m_obstacleFenceRowCopy;
};

#endif // PATHCONTROLLER_H
