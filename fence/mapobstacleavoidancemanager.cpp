/*
 * Decides whether a new mission point may join the plan while obstacle circles exist. The circles
 * are copied afresh from the circle model before a test, the point itself is tested first, and
 * then the leg from the last plan row is sampled and the samples are tested. A point that passes
 * both goes to the plan rows and to the mission path. Survey and spraying plans then have their
 * rows rebuilt from the two ends of that path. The object is a single shared instance, so its
 * lists and last results stay until a later call replaces them.
 */
#include "fence/mapobstacleavoidancemanager.h"

#include "base/plandefaults.h"
#include "base/planrows.h"
#include "base/plantype.h"
#include "base/stationunits.h"
#include "base/waypointdata.h"
#include "fence/mapcirclelistmodel.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace {

const QString kCoordTypeWaypoint = QStringLiteral("0");

// The point as a row of the plan: a waypoint without a camera action.
WaypointData planRow(const WaypointData &point, const QGeoCoordinate &coord)
{
    // Starting from a copy keeps the altitude, speed and other values of the point; only the
    // position, type and camera action are replaced.
    WaypointData row = point;
    row.setPosition(coord);
    row.setCoordType(kCoordTypeWaypoint);
    row.setCameraAction(WaypointData::CameraAction::None);
    return row;
}

// Plan types whose waypoint list shows only the ends of a generated path.
bool isSurveyPlan(int planType)
{
    return planType == PlanType::Survey || planType == PlanType::Spraying;
}

} // namespace

MapObstacleAvoidanceManager::MapObstacleAvoidanceManager(QObject *parent) : QObject(parent) {}

MapObstacleAvoidanceManager *MapObstacleAvoidanceManager::getInstance()
{
    static MapObstacleAvoidanceManager *instance = new MapObstacleAvoidanceManager();
    return instance;
}

void MapObstacleAvoidanceManager::refreshCircles()
{
    // This also replaces entries put into m_circleList by the add methods below. m_circles gets
    // one entry per model row in the same order, which lets circleContaining return its position
    // as a row number. The texts are parsed here once, not again for each leg sample.
    m_circleList = PlanModels::current()->mapCircleModel().rows();
    m_circles.clear();
    m_circles.reserve(m_circleList.size());
    for (const WaypointData &row : m_circleList)
        m_circles.append({{row.getLatitude().toDouble(), row.getLongitude().toDouble()}, row.radiusMeters()});
}

// On the circle's edge counts as inside.
int MapObstacleAvoidanceManager::circleIndexOf(GeoLatLon point) const
{
    for (int i = 0; i < m_circles.size(); ++i) {
        if (Geodesy::distance(point, m_circles.at(i).centre) <= m_circles.at(i).radius)
            return i;
    }
    return -1;
}

bool MapObstacleAvoidanceManager::insideAnyCircle(GeoLatLon point) const
{
    return circleIndexOf(point) >= 0;
}

int MapObstacleAvoidanceManager::circleContaining(const QGeoCoordinate &coord)
{
    refreshCircles();
    return circleIndexOf(Geodesy::latLon(coord));
}

void MapObstacleAvoidanceManager::addPoint(const WaypointData &point)
{
    // Rows and path must both get the point: the rows give the start of the next leg, the path
    // feeds the survey rebuild.
    PlanRows::current()->append(planRow(point, point.position()));
    PlanPath::current()->addPathPoint(point.position());
}

bool MapObstacleAvoidanceManager::checkWaypointsInsideCircle(const WaypointData &point)
{
    const QGeoCoordinate coord = point.position();
    refreshCircles();
    if (m_circles.isEmpty()) {
        addSurveyCoordIntoListModel(point);
        PlanPath::current()->addPathPoint(coord);
        return true;
    }

    const GeoLatLon at = Geodesy::latLon(coord);
    bool inside = false;
    for (const Circle &c : m_circles) {
        if (Geodesy::distance(at, c.centre) <= c.radius) {
            qDebug() << "coordinate is inside circle ";
            inside = true;
        } else {
            qDebug() << "coordinate is outside circle ";
        }
    }
    // A refused point returns before the rows or the path are touched.
    if (inside)
        return false;

    if (PlanRows::current()->count() > 0) {
        // The leg test must come before the survey rebuild, which clears the rows that hold the
        // leg's start. A clear leg also puts the point on the path first, so with path A, B and
        // new point C the rebuilt rows are A and C.
        const bool clear = checkPathIsInsideCircle(point);
        addSurveyCoordIntoListModel(point);
        // A blocked leg still returns true, although the point joined neither rows nor path. The
        // signal reports it, except in survey plans; pathResult() holds the outcome as well.
        if (!clear && PlanDefaults::current()->getMissionPlanType() != PlanType::Survey)
            emit pathInsideObstacleArea();
        return true;
    }

    // The first point of a plan has no leg to sample.
    addPoint(point);
    return true;
}

bool MapObstacleAvoidanceManager::legBlocked(GeoLatLon start, GeoLatLon end)
{
    m_legSamples.clear();
    const double bearing = Geodesy::bearing(start, end);
    const double distance = Geodesy::distance(end, start);
    qDebug() << "Distance :" << distance;

    // Ten equal steps, or more so that no step is longer than half the smallest radius: a small
    // circle cannot slip between two samples of a long leg.
    double smallestRadius = 0;
    // Circles of radius 0 do not count here, and 0 also marks that no radius has been found yet.
    // If none is above 0, the ten steps stay.
    for (const Circle &c : m_circles) {
        if (c.radius > 0 && (smallestRadius == 0 || c.radius < smallestRadius))
            smallestRadius = c.radius;
    }
    int steps = 10;
    if (smallestRadius > 0) {
        // With a smallest radius of 20 m the spacing is 10 m, so a 1000 m leg takes 100 steps and
        // a 60 m leg, needing 6, keeps ten. A radius of 0.4 m would give 0.2 m and is raised to
        // 0.5 m.
        const double spacing = std::max(smallestRadius * 0.5, kMinSampleSpacingMeters);
        const double needed = std::ceil(distance / spacing);
        // The limit is applied while the value is still a double, so the cast to int cannot
        // overflow. At 0.5 m spacing the limit is reached at 100 km; on longer legs the steps
        // grow.
        if (needed > steps)
            steps = needed > kMaxLegSteps ? kMaxLegSteps : int(needed);
    }

    m_legSamples.reserve(steps + 1);
    m_legSamples.append(start);
    // Each sample is projected from the start, not from the sample before it, so rounding errors
    // do not add up. The last step, i equal to steps, is the end of the leg.
    for (int i = 1; i <= steps; ++i)
        m_legSamples.append(Geodesy::destination(start, distance * i / steps, bearing));
    if (steps == 10) {
        for (const GeoLatLon &s : m_legSamples)
            qDebug().noquote() << QString::number(s.latitude, 'f', 9) + "," + QString::number(s.longitude, 'f', 9);
    } else {
        qDebug() << "MapObstacleAvoidanceManager: leg sampled at" << m_legSamples.size() << "points";
    }

    // The start is a sample too, so a circle placed over the last waypoint blocks any leg that
    // leaves it.
    for (const GeoLatLon &s : m_legSamples) {
        if (insideAnyCircle(s))
            return true;
    }
    return false;
}

bool MapObstacleAvoidanceManager::legCrossesCircle(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    refreshCircles();
    // This query replaces the samples behind legSampleCount() when there are circles, but leaves
    // pathResult() alone.
    return !m_circles.isEmpty() && legBlocked(Geodesy::latLon(from), Geodesy::latLon(to));
}

bool MapObstacleAvoidanceManager::checkPathIsInsideCircle(const WaypointData &point)
{
    m_legSamples.clear();
    refreshCircles();
    if (m_circles.isEmpty()) {
        m_pathResult = true;
        return true;
    }

    PlanRows *plan = PlanRows::current();
    const int n = plan->count();
    const int startRow = n < 1 ? 0 : n - 1;
    // An empty list reads as latitude 0, longitude 0.
    const GeoLatLon start = plan->position(startRow);
    // The start was read before the point is appended, while the last row is still the previous
    // waypoint.
    if (legBlocked(start, Geodesy::latLon(point.position()))) {
        m_pathResult = false;
        return false;
    }
    m_pathResult = true;
    addPoint(point);
    return true;
}

void MapObstacleAvoidanceManager::addSurveyCoordIntoListModel(const WaypointData &point)
{
    if (!isSurveyPlan(PlanDefaults::current()->getMissionPlanType()))
        return;
    PlanRows *rows = PlanRows::current();
    m_surveyList.clear();
    rows->clear();

    const QList<QGeoCoordinate> path = PlanPath::current()->pathPoints();
    // The scratch record is shared through PlanModels and is changed here. Each append stores a
    // copy, and fields not set in the loop keep whatever the record held before.
    WaypointData &scratch = PlanModels::current()->waypointData();
    StationUnits *units = StationUnits::current();
    for (int i = 0; i < path.size(); ++i) {
        // Nine decimals of a degree resolve about 0.1 mm, so passing through text does not visibly
        // move a point.
        scratch.setLatitude(QString::number(path.at(i).latitude(), 'f', 9));
        scratch.setLongitude(QString::number(path.at(i).longitude(), 'f', 9));
        scratch.setIndex(QString::number(i));
        scratch.setAltitudeShown(point.getAltitude(), point.altitudeMeters(),
                                 Units::distanceUnitOf(units->getDistanceUnit()));
        scratch.setSpeedShown(point.getSpeed(), point.speedMps(), Units::speedUnitOf(units->getSpeedUnit()));
        m_surveyList.append(scratch);
    }
    // The rows are already cleared at this stage, so an empty path leaves the plan without rows.
    if (m_surveyList.isEmpty())
        return;

    auto addRow = [&](const WaypointData &record) {
        rows->append(planRow(point, QGeoCoordinate(record.getLatitude().toDouble(), record.getLongitude().toDouble())));
    };
    addRow(m_surveyList.first());
    // A path of one point gives one row instead of the same point twice; a path of five gives
    // points 0 and 4.
    if (m_surveyList.size() >= 2)
        addRow(m_surveyList.last());
}

void MapObstacleAvoidanceManager::addCircleRadiusCenterIntoList(QGeoCoordinate coord, double radiusMeters, int index)
{
    qDebug() << " circleRadius :" << radiusMeters << "Coordinate :" << coord << " index :" << index;
    WaypointData &scratch = PlanModels::current()->waypointData();
    scratch.setLatitude(QString::number(coord.latitude(), 'f', 9));
    scratch.setLongitude(QString::number(coord.longitude(), 'f', 9));
    scratch.setIndex(QString::number(index));
    if (!scratch.setRadiusMeters(radiusMeters)) {
        qDebug() << "MapObstacleAvoidanceManager: circle radius refused" << radiusMeters;
        return;
    }
    // The entry goes only to m_circleList, not to m_circles, so it plays no part in the
    // containment tests and lasts until the next refreshCircles.
    m_circleList.append(scratch);
}

void MapObstacleAvoidanceManager::addObstacleCenterCoordIntoList(QGeoCoordinate coord, int index)
{
    WaypointData &scratch = PlanModels::current()->waypointData();
    scratch.setLatitude(QString::number(coord.latitude(), 'f', 9));
    scratch.setLongitude(QString::number(coord.longitude(), 'f', 9));
    scratch.setIndex(QString::number(index));
    m_circleList.append(scratch);
}

void MapObstacleAvoidanceManager::addObstacleRadiusIntoList(double radiusMeters, int index)
{
    // An index equal to the size is allowed and appends: with two entries 0 to 2 pass and 3 is
    // refused. Inserting before the end shifts the later entries up by one.
    if (index < 0 || index > m_circleList.size()) {
        qDebug() << "MapObstacleAvoidanceManager: addObstacleRadiusIntoList index out of range" << index;
        return;
    }
    WaypointData &scratch = PlanModels::current()->waypointData();
    if (!scratch.setObstacleRadiusMeters(radiusMeters)) {
        qDebug() << "MapObstacleAvoidanceManager: obstacle radius refused" << radiusMeters;
        return;
    }
    m_circleList.insert(index, scratch);
}

void MapObstacleAvoidanceManager::setObsctacleAvoidanceCheckbox(int index)
{
    // The value is only kept for the getter; the circle tests run whatever it is.
    m_checkboxIndex = index;
    qDebug() << "index set to ObsctacleAvoidanceCheckbox : " << index;
}

int MapObstacleAvoidanceManager::getObsctacleAvoidanceCheckbox()
{
    qDebug() << "index get to ObsctacleAvoidanceCheckbox : " << m_checkboxIndex;
    return m_checkboxIndex;
}

int MapObstacleAvoidanceManager::getSurveyListCountWithOA()
{
    // Counts path points, not plan rows: a survey path of five points gives 5, while its rebuilt
    // rows number two.
    return PlanPath::current()->pathPoints().size();
}
