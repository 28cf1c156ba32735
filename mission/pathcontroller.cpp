#include "mission/pathcontroller.h"

PathController::PathController(QObject *parent)
    : QObject(parent)
{
}

void PathController::setGeoPath(const QGeoPath &path)
{
    m_geopath = path;
    emit geopathChanged();
}

void PathController::setDGCAPath(const QGeoPath &path)
{
    m_geopathDGCA = path;
    emit dgcaGeopathChanged();
}

void PathController::setCompletedPath(const QGeoPath &path)
{
    m_completedGeoPath = path;
    emit completedPathChanged();
}

void PathController::setGeofencePath(const QGeoPath &path)
{
    m_geofencePathLine = path;
    emit geofencePathChanged();
}

void PathController::setOuterFencePath(const QGeoPath &path)
{
    m_outerFenceLine = path;
    emit outerFencePathChanged();
}

void PathController::setCorridorPath(const QGeoPath &path)
{
    m_corridorGeopath = path;
    emit corridorPathChanged();
}

void PathController::setObstaclePath(const QGeoPath &path)
{
    m_obstaclePathLine = path;
    emit obstaclepathChanged();
}
