#ifndef MAPOBSTACLEAVOIDANCEMANAGER_H
#define MAPOBSTACLEAVOIDANCEMANAGER_H

#include "base/geodesy.h"
#include "base/waypointdata.h"

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QVector>

// Gate for new mission points while obstacle-avoidance circles exist: a point inside a circle is
// refused, a point whose leg from the last waypoint crosses a circle is not added (and reported).
// It computes no detours.
class MapObstacleAvoidanceManager : public QObject
{
    Q_OBJECT
public:
    static MapObstacleAvoidanceManager *getInstance();

    // `point` is the new point as a plan row (its position and values, in SI); it joins the plan's
    // rows as a waypoint without a camera action. False only when it lies inside a circle.
    bool checkWaypointsInsideCircle(const WaypointData &point);
    // Samples the leg from the last waypoint to the point; adds it when no sample is inside a circle.
    bool checkPathIsInsideCircle(const WaypointData &point);
    // Survey and spraying plans: the rows become the first and last point of the mission path, with
    // the values of `point`.
    void addSurveyCoordIntoListModel(const WaypointData &point);
    Q_INVOKABLE void addCircleRadiusCenterIntoList(QGeoCoordinate coord, double radiusMeters, int index);
    Q_INVOKABLE void addObstacleCenterCoordIntoList(QGeoCoordinate coord, int index);
    Q_INVOKABLE void addObstacleRadiusIntoList(double radiusMeters, int index);
    Q_INVOKABLE void setObsctacleAvoidanceCheckbox(int index);
    Q_INVOKABLE int getObsctacleAvoidanceCheckbox();
    Q_INVOKABLE int getSurveyListCountWithOA();
    // The row of the first circle of "mapCircleModel" that holds the position (its edge counts as
    // inside), -1 when none does.
    int circleContaining(const QGeoCoordinate &coord);
    // True when the leg from `from` to `to`, sampled as a new point's leg is, meets a circle.
    bool legCrossesCircle(const QGeoCoordinate &from, const QGeoCoordinate &to);
    // Detour planning is not offered: both do nothing.
    Q_INVOKABLE void calcMidpointsOfPolyline() {}
    Q_INVOKABLE void generateTwoPlansFromExistingPlan() {}

    // The largest step between two samples of a leg is half the smallest circle radius, but never
    // below this, so a tiny radius cannot make a leg cost millions of samples.
    static constexpr double kMinSampleSpacingMeters = 0.5;
    static constexpr int kMaxLegSteps = 200000;

    QList<WaypointData> circleList() const { return m_circleList; }
    QList<WaypointData> surveyList() const { return m_surveyList; }
    int legSampleCount() const { return m_legSamples.size(); }
    bool pathResult() const { return m_pathResult; }

signals:
    void pathInsideObstacleArea();

private:
    explicit MapObstacleAvoidanceManager(QObject *parent = nullptr);

    void refreshCircles();
    int circleIndexOf(GeoLatLon point) const;
    // Samples the leg into m_legSamples; true when a sample lies inside a circle of m_circles.
    bool legBlocked(GeoLatLon start, GeoLatLon end);
    bool insideAnyCircle(GeoLatLon point) const;
    void addPoint(const WaypointData &point);

    struct Circle {
        GeoLatLon centre;
        double radius = 0;
    };

    int m_checkboxIndex = 0;
    QList<WaypointData> m_surveyList;
    QList<WaypointData> m_circleList;
    QVector<Circle> m_circles;
    QVector<GeoLatLon> m_legSamples;
    bool m_pathResult = false;
};

#endif // MAPOBSTACLEAVOIDANCEMANAGER_H
