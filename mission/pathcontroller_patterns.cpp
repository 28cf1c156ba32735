// Map drawing of what the survey generator produced (the pattern as mission path and rows, its
// fence, the outer and cross-grid squares as point records, the offset fence, the read-only fence
// of the plan) and of the plan files just opened.

#include "base/plandefaults.h"
#include "mission/npntpermission.h"
#include "mission/pathcontroller.h"

#include "base/plantype.h"
#include "mission/filemissionopen.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/planlists.h"
#include "survey/corridorsurveyplan.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

namespace {
// The position is stored as text with fifteen digits after the decimal point, so 12.5 becomes
// "12.500000000000000". The index is kept as text too.
GeofenceData pointRecord(const QGeoCoordinate &c, int index)
{
    GeofenceData row;
    row.setLatitude(QString::number(c.latitude(), 'f', 15));
    row.setLongitude(QString::number(c.longitude(), 'f', 15));
    row.setIndex(QString::number(index));
    return row;
}

// Records are numbered from 0 in list order, so three points get "0", "1" and "2". An empty list
// gives an empty result.
QList<GeofenceData> pointRecords(const QList<QGeoCoordinate> &points)
{
    QList<GeofenceData> rows;
    rows.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        rows.append(pointRecord(points.at(i), i));
    return rows;
}
} // namespace

// Redraws the mission from the generator's current waypoint list. Markers, leg midpoints and the
// path are cleared before anything is added, so a shorter or empty pattern leaves nothing of the
// previous one behind. The midpoints are computed in one go from the full list, not from the two
// rows that reach the list model.
void PathController::drawSurveyPatternWaypoints()
{
    PlanLists *context = &PlanLists::shared();
    context->listModel.clearDataMarkers();
    context->missionDirection.clearSurveyMidCoord();
    clearGeoPath();
    emit directionArrowChanged();

    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    context->missionDirection.calcMidCoordinates(points);
    const int n = points.size();
    if (n > 0) {
        // Both values are formatted once with six significant digits, in whatever unit the plan
        // defaults hold: 120.5 stays "120.5", while 1234567 would turn into "1.23457e+06".
        const QString altitude = QString::number(PlanDefaults::current()->getFlightAltitude(), 'g', 6);
        const QString speed = QString::number(PlanDefaults::current()->getFlightSpeed(), 'g', 6);
        const QString zero = QStringLiteral("0");
        for (int i = 0; i < n; ++i) {
            // Every point goes into the path, but only index 0 and index n - 1 become rows. Five
            // points give rows for 0 and 4; a single point meets both conditions at once and still
            // gives one row.
            addGeoCoordinates(points.at(i));
            // The list shows the pattern's ends; the whole pattern stays with the generator.
            if (i == 0 || i == n - 1)
                context->listModel.addAsset(points.at(i), altitude, speed, QStringLiteral("surveyItem"), zero, zero,
                                              zero, zero, zero, zero);
        }
    }
    // Sent for an empty pattern as well, so the map is told about the cleared path.
    emit geopathChanged();
}

// Each vertex goes both to the drawn ring and to the fence rows, in the same order, so the two
// must be cleared together and filled in the same loop. The ring adds its own closing copy; the
// rows receive just the generator's points.
void PathController::drawSurveyPatternGeofence()
{
    GeoFencePolygon &fence = PlanLists::shared().geoFencePolygon;
    // A generated fence replaces the station's rows; the vehicle keeps its fence until upload.
    fence.clearGeoFenceRows();
    clearGeofenceGeoPath();
    for (const QGeoCoordinate &c : SurveyPatternCreator::getInstance()->kmlFenceList()) {
        addGeofenceCoordinates(c);
        fence.addGeoFenceAsset(c, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("surveyItem"));
    }
}

void PathController::drawOuterFenceRectangle()
{
    m_outerFenceRectangleList = pointRecords(SurveyPatternCreator::getInstance()->outerFenceList());
    // Emptied whatever the flag says, so that squares from an earlier cross-grid survey do not
    // outlive a switch to a plain one.
    m_crossGridRectangleList.clear();
    CrossGridSurvey *crossGrid = CrossGridSurvey::getInstance();
    if (crossGrid->getCrossGridSurveyFlag() == 1)
        m_crossGridRectangleList = pointRecords(crossGrid->crossGridOuterFenceList());
}

void PathController::drawOuterFencePolygon()
{
    clearOuterFenceath();
    for (const QGeoCoordinate &c : SurveyPatternController::getInstance()->offsetPolygonList())
        addOuterFenceGeoCoordinates(c);
}

// Builds one continuous sequence: the spraying points first, then the cross-grid points in the
// direction that makes the joining leg shorter. Without the cross-grid flag, or with no cross-grid
// points, the spraying records alone remain.
void PathController::drawOuterFencePolygonWaypoints()
{
    const QList<QGeoCoordinate> spraying = SurveyPatternCreator::getInstance()->sprayingWaypointList();
    m_surveyFenceWaypointsList = pointRecords(spraying);
    CrossGridSurvey *crossGrid = CrossGridSurvey::getInstance();
    const QList<QGeoCoordinate> cross = crossGrid->crossGridWaypointList();
    if (crossGrid->getCrossGridSurveyFlag() != 1 || cross.isEmpty())
        return;
    // The cross-grid points follow on from whichever of their ends lies nearer the last point.
    QList<QGeoCoordinate> ordered = cross;
    // With no spraying point to join on to, the cross-grid order is kept. Otherwise the two ends
    // are compared: if the last spraying point is 30 m from the first cross point and 12 m from
    // the last, the list is reversed. Equal distances keep the given order.
    if (!spraying.isEmpty()) {
        const GeoLatLon last = MissionHelper::latLon(spraying.last());
        if (MissionHelper::distance(MissionHelper::latLon(cross.first()), last)
            <= MissionHelper::distance(MissionHelper::latLon(cross.last()), last))
            ordered = cross;
        else
            ordered = SurveyPatternCreator::reverseCoordinateList(cross);
    }
    // Only the position is filled in here, so the sequence of the joined list is carried by the
    // order of its records and not by their index.
    for (const QGeoCoordinate &c : ordered) {
        GeofenceData row;
        row.setLatitude(QString::number(c.latitude(), 'f', 15));
        row.setLongitude(QString::number(c.longitude(), 'f', 15));
        m_surveyFenceWaypointsList.append(row);
    }
}

// Picks the read-only fence by precedence: the permitted fence whenever NPNT is enabled, else the
// offset polygon for lane patterns, else the edited fence rows. Changing the order of these tests
// would let a plan's own fence be drawn in place of the permitted one.
void PathController::addDGCAGeoCoordinates()
{
    PlanLists *context = &PlanLists::shared();
    m_dgcaFenceCoordinates.clear();
    clearDGCAPath();
    QList<QGeoCoordinate> source;
    const int planType = PlanDefaults::current()->getMissionPlanType();
    if (NpntPermission::current()->npntEnabled())
        source = NpntPermission::current()->permittedFence();
    else if (PlanType::isLanePattern(planType))
        source = SurveyPatternController::getInstance()->offsetPolygonList();
    else
        source = context->geoFencePolygon.MyListItemtoQGeocordinateList(context->geoFencePolygon.rows());
    // The source is kept as it came, while the drawn points are rebuilt from latitude and
    // longitude alone.
    m_dgcaFenceCoordinates = source;
    QList<QGeoCoordinate> drawn;
    for (const QGeoCoordinate &c : source) {
        drawn.append(MissionHelper::coordinate(MissionHelper::latLon(c)));
        // The path grows by one vertex per pass and is announced each time, so a fence of four
        // vertices sends four signals, the last with the whole line.
        m_geopathDGCA.setPath(drawn);
        emit dgcaGeopathChanged();
    }
}

// ---- opened plans ----

namespace {
// The text is read in the C locale, with a point as decimal separator, which matches what
// pointRecord writes. Text that is not a number reads as 0 without an error.
QGeoCoordinate rowCoordinate(const QString &latitude, const QString &longitude)
{
    return MissionHelper::coordinate({latitude.toDouble(), longitude.toDouble()});
}

QGeoCoordinate rowCoordinate(const WaypointData &row)
{
    return MissionHelper::coordinate({row.latitude(), row.longitude()});
}
} // namespace

void PathController::addDownloadedPath()
{
    // The link keeps no list of downloaded rows: a download reaches the path item by item from
    // the receive dispatcher. The copy stays empty and nothing is appended.
    m_missionRowCopy.clear();
}

// Rebuilds the mission from the rows of the opened file. Each row extends the path, and the plan
// type decides who else gets the points: survey and spraying plans refill the pattern generator,
// circular plans refill the ring. The plan type must therefore be set before this is called.
void PathController::addOpenPath()
{
    m_missionRowCopy.clear();
    m_geopath = QGeoPath();
    m_missionRowCopy = FileMissionOpen::getInstance()->m_missionItems;
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    QList<QGeoCoordinate> surveyPoints;
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    // Emptied for each plan type, so opening another kind of plan leaves no circle from the one
    // before.
    circle->clearRing();
    const int planType = PlanDefaults::current()->getMissionPlanType();
    for (int i = 0; i < m_missionRowCopy.size(); ++i) {
        const QGeoCoordinate c = rowCoordinate(m_missionRowCopy.at(i));
        addGeoCoordinates(c);
        if (planType == PlanType::Survey || planType == PlanType::Spraying)
            surveyPoints.insert(i, c);
        else if (planType == PlanType::Circular)
            circle->insertRingPoint(i, c);
    }
    // Handed over even when nothing was collected: for a plan that is neither survey nor spraying,
    // the generator gets an empty list instead of keeping its old pattern.
    creator->setSurveyWaypointList(surveyPoints);
    PlanLists::shared().listModel.addOpenAssest();
}

// The stored lanes are emptied before the plan type is tested, so opening a plan of another type
// still drops the lanes of an earlier corridor.
void PathController::openCorridorPath()
{
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    corridor->setCorridorAreaSurveyPlan({});
    if (PlanDefaults::current()->getMissionPlanType() != PlanType::Corridor)
        return;
    QList<QGeoCoordinate> lanes;
    const QList<WaypointData> rows = FileMissionOpen::getInstance()->m_corridorItems;
    for (int i = 0; i < rows.size(); ++i) {
        const QGeoCoordinate c = rowCoordinate(rows.at(i));
        addCooridorPathCoordinates(c);
        lanes.insert(i, c);
    }
    // The same list feeds the corridor plan and the leg midpoints, so the two agree on lane order.
    corridor->setCorridorAreaSurveyPlan(lanes);
    PlanLists::shared().missionDirection.calcMidCoordinates(lanes);
}

// Shows the stored fence as the read-only line, not as the editable ring, which is left cleared.
// The vertices also become the offset polygon, which addDGCAGeoCoordinates reads back for lane
// patterns and drawOuterFencePolygon draws.
void PathController::openGeofencePath()
{
    m_fenceRowCopy.clear();
    clearGeofenceGeoPath();
    clearDGCAPath();
    m_fenceRowCopy = FileMissionOpen::getInstance()->m_geofenceVertices;
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    QList<QGeoCoordinate> ring;
    QList<QGeoCoordinate> drawn;
    // Every stored vertex, the ring-closing copy included.
    for (const GeofenceData &row : qAsConst(m_fenceRowCopy)) {
        const QGeoCoordinate c = rowCoordinate(row.getLatitude(), row.getLongitude());
        drawn.append(c);
        m_geopathDGCA.setPath(drawn);
        emit dgcaGeopathChanged();
        ring.append(c);
    }
    controller->setOffsetPolygonList(ring);
}

// Loads the stored fence into the editable ring instead of the read-only line. A square stored as
// five vertices adds only the first four, and the ring supplies the fifth itself; adding all five
// would double the first corner.
void PathController::openGeofencePathToEdit()
{
    m_fenceRowCopy.clear();
    clearGeofenceGeoPath();
    clearDGCAPath();
    m_fenceRowCopy = FileMissionOpen::getInstance()->m_geofenceVertices;
    // One row would be nothing but a closing copy, so the ring stays empty.
    if (m_fenceRowCopy.size() < 2)
        return;
    // The file repeats the first vertex at the end; the ring closes itself again.
    for (int i = 0; i + 1 < m_fenceRowCopy.size(); ++i)
        addGeofenceCoordinates(rowCoordinate(m_fenceRowCopy.at(i).getLatitude(), m_fenceRowCopy.at(i).getLongitude()));
}

// Works as openGeofencePathToEdit does, on the obstacle vertices: the old ring is cleared even if
// the file holds none, and the last stored vertex is skipped because the ring closes itself.
void PathController::openObsFencePathToEdit()
{
    m_obstacleFenceRowCopy.clear();
    clearObstaclePolygonGeoPath();
    m_obstacleFenceRowCopy = FileMissionOpen::getInstance()->m_obsGeofenceVertices;
    if (m_obstacleFenceRowCopy.size() < 2)
        return;
    for (int i = 0; i + 1 < m_obstacleFenceRowCopy.size(); ++i)
        addObstacleCoordinate(
            rowCoordinate(m_obstacleFenceRowCopy.at(i).getLatitude(), m_obstacleFenceRowCopy.at(i).getLongitude()));
}
