#ifndef GENERATECIRCULARMISSION_H
#define GENERATECIRCULARMISSION_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// The circular mission: a ring of waypoints at a fixed radius around a centre, flown with the
// camera on the centre. Fills "Lists" and the mission line of "pathController".
class GenerateCircularMission : public QObject
{
    Q_OBJECT
public:
    static GenerateCircularMission *getInstance();

    Q_INVOKABLE void setWaypointCountAndCircleRadius(int coordCount, double circleRadius);
    // Two points per metre of radius, truncated.
    Q_INVOKABLE int calcCircularCoordCount(double radius);
    Q_INVOKABLE void calcCircularPlanHeading(double coordCount);
    // Clockwise from bearing circleAngle when circularDirection is true, else counter-clockwise from
    // 360 - circleAngle. A radius below 0.5 m (no point) changes nothing.
    Q_INVOKABLE void generateCircularPlan(bool circularDirection, double circleAngle, double circleRadius);
    // The operator dragged the resize handle to coord2; radii below 5 m are refused.
    Q_INVOKABLE void updateCircularPlanRadius(QGeoCoordinate coord1, QGeoCoordinate coord2, bool circularDirection,
                                              double circleAngle);
    Q_INVOKABLE void resetCircularPlan();

    Q_INVOKABLE void setCenterCoordOfCircle(QGeoCoordinate centerCoord);
    Q_INVOKABLE QGeoCoordinate getCenterCoordOfCircle() { return m_centre; }
    Q_INVOKABLE QGeoCoordinate getDefaultCenterCoordOfCircle() { return m_defaultCentre; }
    Q_INVOKABLE void setResizeIconCoord(QGeoCoordinate coord) { m_resizeHandle = coord; }
    Q_INVOKABLE QGeoCoordinate getResizeIconCoord() { return m_resizeHandle; }
    Q_INVOKABLE double getResizeIconCoordHeading() { return m_resizeHandleHeading; }
    Q_INVOKABLE double getCircleRadius() { return m_radius; }
    Q_INVOKABLE void setCircleRadius(double radius) { m_radius = radius; }
    Q_INVOKABLE double getCircleDefaultRadius() { return m_defaultRadius; }
    Q_INVOKABLE double getCircleFirstPointHeading() { return m_firstPointHeading; }
    Q_INVOKABLE double getCircleFirstPointDefaultHeading() { return m_defaultFirstPointHeading; }
    Q_INVOKABLE double getCircularMissionDistance() { return m_planDistance; }
    Q_INVOKABLE QString getCircularMissionTime() { return m_planTime; }
    Q_INVOKABLE void setCircularMissionFlag(int flag) { m_circularMissionFlag = flag; }
    Q_INVOKABLE int getCircularMissionFlag() { return m_circularMissionFlag; }
    Q_INVOKABLE void setCircularMissionEditFlag(int flag) { m_editFlag = flag; }
    Q_INVOKABLE int getCircularMissionEditFlag() { return int(m_editFlag); }
    Q_INVOKABLE void setCircleCoordCount(int coordCount) { m_pointCount = coordCount; }
    Q_INVOKABLE int getCircleCoordCount() { return int(m_pointCount); }

    // Written by the waypoint list when it measures the rows (display distance unit, "hh:mm:ss").
    void setCircularMissionDistance(double distance) { m_planDistance = distance; }
    void setCircularMissionTime(const QString &time) { m_planTime = time; }

    double getHeadingStep() const { return m_headingStep; }
    // The direction of the last generation: true clockwise.
    bool getCircularDirection() const { return m_clockwise; }
    // A reset ring runs counter-clockwise from north: the stored direction follows it.
    void setCircularDirection(bool clockwise) { m_clockwise = clockwise; }
    double getStartAngle() const { return m_startAngle; }
    void setStartAngle(double angle) { m_startAngle = angle; }
    void setDefaultCenterCoordOfCircle(const QGeoCoordinate &coord) { m_defaultCentre = coord; }
    void setCircleDefaultRadius(double radius) { m_defaultRadius = radius; }
    void setCircleFirstPointDefaultHeading(double heading) { m_defaultFirstPointHeading = heading; }
    // The generated points in flying order followed by the first one again.
    QList<QGeoCoordinate> ring() const { return m_ring; }
    void clearRing() { m_ring.clear(); }
    void insertRingPoint(int index, const QGeoCoordinate &coord);

private:
    explicit GenerateCircularMission(QObject *parent = nullptr);
    Q_DISABLE_COPY(GenerateCircularMission)

    // Replaces the waypoint rows and the mission line by `points` and closes the ring.
    void writePlan(const QList<QGeoCoordinate> &points);
    void placeRegionOfInterest(const QGeoCoordinate &centre);

    int m_circularMissionFlag = 0;
    double m_headingStep = 0;
    double m_radius = 0;
    double m_pointCount = 0;
    double m_resizeHandleHeading = 0;
    double m_defaultRadius = 0;
    double m_defaultFirstPointHeading = 0;
    double m_editFlag = 0;
    double m_startAngle = 0;
    bool m_clockwise = true;
    QGeoCoordinate m_defaultCentre;
    double m_planDistance = 0;
    QString m_planTime;
    double m_firstPointHeading = 0;
    QList<QGeoCoordinate> m_ring;
    QGeoCoordinate m_centre;
    QGeoCoordinate m_resizeHandle;
};

#endif // GENERATECIRCULARMISSION_H
