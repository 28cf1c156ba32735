/*
 * Builds a circular mission as a ring of waypoints around a centre. generateCircularPlan needs a
 * centre set beforehand; updateCircularPlanRadius derives a radius from the dragged handle and
 * runs the same generation; resetCircularPlan goes back to the stored default radius and centre.
 * Each of them passes its points to writePlan, which replaces the shared waypoint rows, the map
 * path and m_ring, and then puts the region of interest at the centre.
 */
#include "mission/generatecircularmission.h"

#include "base/plandefaults.h"
#include "base/planhome.h"
#include "mission/missionhelper.h"
#include "mission/planlists.h"
#include "mission/regionofinterest.h"

#include <QDebug>

namespace {

// Two points per metre of radius; the handle sits this far outside the circle after a generation.
constexpr double kHandleOffsetGenerated = 2.0;
constexpr double kHandleOffsetDragged = 5.0;
// A drag that would give a smaller radius is ignored and the circle stays as it was.
constexpr double kMinimumDraggedRadius = 5.0;

int pointCountFor(double radius)
{
    // The fraction is cut off: a radius of 7.4 gives 14.8 and so 14 points, and a radius below 0.5
    // gives none, which the callers test for.
    return int(radius * 10 / 5);
}

} // namespace

GenerateCircularMission::GenerateCircularMission(QObject *parent)
    : QObject(parent)
{
}

GenerateCircularMission *GenerateCircularMission::getInstance()
{
    static GenerateCircularMission *instance = new GenerateCircularMission();
    return instance;
}

void GenerateCircularMission::setWaypointCountAndCircleRadius(int coordCount, double circleRadius)
{
    // This count lasts only until the next generation, which derives its own from the radius.
    m_pointCount = coordCount;
    m_radius = circleRadius;
    m_defaultRadius = circleRadius;
    // The home position is read at this moment; a home that moves later does not change the centre
    // a reset returns to.
    m_defaultCentre = QGeoCoordinate(PlanHome::current()->getHomeLatitude(), PlanHome::current()->getHomeLongitude());
    m_defaultFirstPointHeading = 0;
}

int GenerateCircularMission::calcCircularCoordCount(double radius)
{
    // Stores the count as well as returning it, so a call made just to ask for the number also
    // changes the state.
    m_pointCount = pointCountFor(radius);
    qDebug() << " m_coordCount -------------" << int(m_pointCount);
    return int(m_pointCount);
}

void GenerateCircularMission::calcCircularPlanHeading(double coordCount)
{
    // 20 points give a step of 18 degrees. generateCircularPlan rules out a count of 0 before it
    // gets here.
    m_headingStep = 360.0 / coordCount;
}

void GenerateCircularMission::setCenterCoordOfCircle(QGeoCoordinate centerCoord)
{
    m_centre = centerCoord;
    qDebug() << "called setCenterCoordOfCircle : " << centerCoord;
}

void GenerateCircularMission::insertRingPoint(int index, const QGeoCoordinate &coord)
{
    // An index equal to the size is allowed and appends; anything beyond is outside what
    // QList::insert accepts.
    if (index < 0 || index > m_ring.size()) {
        qDebug() << "GenerateCircularMission: ring index out of range" << index;
        return;
    }
    m_ring.insert(index, coord);
}

void GenerateCircularMission::generateCircularPlan(bool circularDirection, double circleAngle, double circleRadius)
{
    // Without a point there is no ring to close, and without a centre no point to place.
    if (pointCountFor(circleRadius) < 1 || !m_centre.isValid()) {
        qDebug() << "GenerateCircularMission: no circle for radius" << circleRadius << "around" << m_centre;
        return;
    }
    m_radius = circleRadius;
    m_startAngle = circleAngle;
    m_clockwise = circularDirection;
    const int count = calcCircularCoordCount(circleRadius);
    calcCircularPlanHeading(count);
    m_firstPointHeading = circleAngle;

    const GeoLatLon centre = MissionHelper::latLon(m_centre);
    QList<QGeoCoordinate> points;
    points.reserve(count);
    double angle = circleAngle;
    for (int i = 0; i < count; ++i) {
        // The counter-clockwise ring mirrors the angle. With a start of 30 and a step of 18 the
        // headings are 30, 48, 66 clockwise and 330, 312, 294 the other way.
        points.append(MissionHelper::coordinate(
            MissionHelper::destination(centre, m_radius, circularDirection ? angle : 360.0 - angle)));
        angle += m_headingStep;
    }
    writePlan(points);

    // The handle starts due north of the centre, whatever the start angle;
    // updateCircularPlanRadius replaces this position after its own call.
    m_resizeHandle = MissionHelper::coordinate(MissionHelper::destination(centre, m_radius + kHandleOffsetGenerated, 0));
    placeRegionOfInterest(m_centre);
    qDebug() << "m_pathCoordList " << m_ring;
}

void GenerateCircularMission::updateCircularPlanRadius(QGeoCoordinate coord1, QGeoCoordinate coord2,
                                                       bool circularDirection, double circleAngle)
{
    // The start of the drag is not needed, since the radius is measured from the centre to where
    // the handle is now.
    Q_UNUSED(coord1)
    const double r = MissionHelper::distance(MissionHelper::latLon(m_centre), MissionHelper::latLon(coord2))
        - kHandleOffsetGenerated;
    // Written as a negation so that a NaN distance is rejected too. A handle 22 m from the centre
    // gives a radius of 20 and 40 points; one at 6.5 m gives 4.5 and is ignored.
    if (!(r >= kMinimumDraggedRadius))
        return;
    m_radius = r;
    // Has to run before the handle is placed, because it sets the handle itself and also stores
    // the heading used below.
    generateCircularPlan(circularDirection, circleAngle, r);
    const GeoLatLon centre = MissionHelper::latLon(m_centre);
    m_resizeHandle = MissionHelper::coordinate(
        MissionHelper::destination(centre, m_radius + kHandleOffsetDragged, m_firstPointHeading));
    m_resizeHandleHeading = MissionHelper::bearing(centre, MissionHelper::latLon(coord2));
    placeRegionOfInterest(m_centre);
}

void GenerateCircularMission::resetCircularPlan()
{
    // Nothing is changed unless the defaults yield at least one point; the call to points.first()
    // further down relies on that.
    if (pointCountFor(m_defaultRadius) < 1 || !m_defaultCentre.isValid()) {
        qDebug() << "GenerateCircularMission: no default circle for radius" << m_defaultRadius;
        return;
    }
    m_firstPointHeading = m_defaultFirstPointHeading;
    m_radius = m_defaultRadius;
    m_centre = m_defaultCentre;
    const int count = calcCircularCoordCount(m_radius);

    const GeoLatLon centre = MissionHelper::latLon(m_defaultCentre);
    QList<QGeoCoordinate> points;
    points.reserve(count);
    // Headings run down from 360, so the default circle starts in the north and goes
    // counter-clockwise: 360, 342, 324 for 20 points. The direction and start angle of the last
    // generation play no part.
    for (int i = 0; i < count; ++i)
        points.append(MissionHelper::coordinate(
            MissionHelper::destination(centre, m_defaultRadius, 360.0 - i * 360.0 / count)));
    writePlan(points);

    m_resizeHandle =
        MissionHelper::coordinate(MissionHelper::destination(centre, m_defaultRadius + kHandleOffsetGenerated, 0));
    m_resizeHandleHeading = MissionHelper::bearing(centre, MissionHelper::latLon(points.first()));
    m_radius = m_defaultRadius;
    placeRegionOfInterest(m_defaultCentre);
}

void GenerateCircularMission::writePlan(const QList<QGeoCoordinate> &points)
{
    PlanLists *context = &PlanLists::shared();
    MyListModel &list = context->listModel;
    PathController &path = context->pathController;
    // Only the station's own lists: regenerating must not wipe the mission of a vehicle in flight.
    list.clearDataMarkers();
    path.clearGeoPath();
    m_ring.clear();

    const QString altitude = QString::number(PlanDefaults::current()->getFlightAltitude(), 'g', 6);
    const QString speed = QString::number(PlanDefaults::current()->getFlightSpeed(), 'g', 6);
    m_ring.reserve(points.size() + 1);
    for (const QGeoCoordinate &point : points) {
        m_ring.append(point);
        list.addAsset(point, altitude, speed, QString(), QString(), QString(), QString(), QString(), QString(),
                      QString());
        path.addGeoCoordinates(point);
    }
    // The first point is repeated to close the ring and the drawn path, but it gets no waypoint
    // row: 20 points make 20 rows and 21 path entries. The list must not be empty, which both
    // callers check beforehand.
    m_ring.append(points.first());
    path.addGeoCoordinates(points.first());
}

void GenerateCircularMission::placeRegionOfInterest(const QGeoCoordinate &centre)
{
    // There is one shared region of interest, so each generation or reset overwrites the position
    // it had.
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    roi->setIsROIAdded(true);
    roi->setROILatitude(centre.latitude());
    roi->setROILongitude(centre.longitude());
}
