/*
 * Shifts a plan and its fence by one common drag vector. getUpdatedCoordList turns the two handle
 * positions into a bearing and a distance, then moves the mission and after it the fence, which
 * stays put when no mission point moved. These steps redraw the map paths and collect the results
 * in m_movedMission and m_movedFence, while the source points keep their places, so repeated drag
 * steps do not add up. updateListModel finally writes the collected points into the shared lists.
 */
#include "mission/dragandupdateplan.h"

#include "base/plandefaults.h"
#include "base/plantype.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/planlists.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

namespace {

// The circle's resize handle sits this far beyond its first point along the drag.
constexpr double kResizeHandleBeyond = 2.0;

} // namespace

DragAndUpdatePlan::DragAndUpdatePlan(QObject *parent) : QObject(parent) {}

DragAndUpdatePlan *DragAndUpdatePlan::getInstance()
{
    // Created on first use and kept for the rest of the program; it has no parent and is never
    // deleted.
    static DragAndUpdatePlan *instance = new DragAndUpdatePlan();
    return instance;
}

QGeoCoordinate DragAndUpdatePlan::move(const QGeoCoordinate &point) const
{
    // Depends on the bearing and distance that getUpdatedCoordList stored last, so the two update
    // methods called on their own repeat the previous drag.
    return MissionHelper::coordinate(
        MissionHelper::destination(MissionHelper::latLon(point), m_dragDistance, m_dragBearing));
}

void DragAndUpdatePlan::getUpdatedCoordList(QGeoCoordinate coord1, QGeoCoordinate coord2)
{
    m_updatedCoord = coord2;
    m_dragBearing = MissionHelper::bearing(MissionHelper::latLon(coord1), MissionHelper::latLon(coord2));
    m_dragDistance = MissionHelper::distance(MissionHelper::latLon(coord1), MissionHelper::latLon(coord2));
    // Bearing and distance have to be set before this call, and the mission has to go before the
    // fence, because the fence step checks m_movedMission.
    updateMissionCoordList();
    updateFenceCoordList();
}

void DragAndUpdatePlan::updateMissionCoordList()
{
    // A plan type without a branch below leaves this list empty, which also stops the fence step
    // and updateListModel.
    m_movedMission.clear();
    PlanLists *context = &PlanLists::shared();
    PathController &path = context->pathController;
    MyListModel &rows = context->listModel;
    const int planType = PlanDefaults::current()->getMissionPlanType();

    if (planType == PlanType::Survey || planType == PlanType::Spraying) {
        // The markers can go at once because the points come from the pattern creator, not from
        // these rows.
        rows.clearDataMarkers();
        const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
        for (int i = 0; i < points.size(); ++i) {
            const QGeoCoordinate moved = move(points.at(i));
            path.replaceGeoCoordinate(i, moved);
            m_movedMission.append(moved);
        }
    } else if (planType == PlanType::Corridor) {
        rows.clearDataMarkers();
        CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
        // Only the centre line counts as the moved mission; the lanes further down are moved on
        // the map but not collected.
        const QList<QGeoCoordinate> line = corridor->centreLine();
        for (int j = 0; j < line.size(); ++j) {
            const QGeoCoordinate moved = move(line.at(j));
            path.replaceGeoCoordinate(j, moved);
            m_movedMission.append(moved);
        }
        // The lanes are redrawn where they go; the generator makes them anew over the moved line.
        const QList<QGeoCoordinate> lanes = corridor->corridorAreaSurveyPlan();
        for (int i = 0; i < lanes.size(); ++i)
            path.replaceCorridorCoordinate(i, move(lanes.at(i)));
    } else if (planType == PlanType::Circular) {
        // Here the rows themselves are the source, so they must not be cleared during the drag.
        // They keep the unmoved positions, and each step starts from them again.
        const int count = rows.getListCount();
        for (int i = 0; i < count; ++i) {
            const QGeoCoordinate moved =
                move(MissionHelper::coordinate({rows.getLatitudeFromList(i), rows.getLongitudeFromList(i)}));
            path.replaceGeoCoordinate(i, moved);
            m_movedMission.append(moved);
        }
        // first() needs at least one element, and an empty circle has neither a handle nor a
        // closing point to move.
        if (!m_movedMission.isEmpty()) {
            const QGeoCoordinate first = m_movedMission.first();
            GenerateCircularMission::getInstance()->setResizeIconCoord(MissionHelper::coordinate(
                MissionHelper::destination(MissionHelper::latLon(first), kResizeHandleBeyond, m_dragBearing)));
            // The circle's closing point follows its first point.
            path.replaceGeoCoordinate(count, first);
        }
    }
}

void DragAndUpdatePlan::updateFenceCoordList()
{
    m_movedFence.clear();
    PlanLists *context = &PlanLists::shared();
    // Done before the early return below, so the polygon's mid points disappear even when there is
    // no fence to move.
    context->surveyPolygon.clearSurveyMidCoordPolygonModel();
    GeoFencePolygon &fence = context->geoFencePolygon;
    const int count = fence.getGeoFenceListCount();
    if (m_movedMission.isEmpty() || count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const QGeoCoordinate moved = move(
            MissionHelper::coordinate({fence.getFenceLatitudeFromList(i), fence.getFenceLongitudeFromList(i)}));
        context->pathController.replaceFenceCoordinate(i, moved);
        // The path holds one entry more than the fence list. A fence of 4 vertices uses the
        // indexes 0 to 3 and repeats the first vertex at index 4; m_movedFence gets only the 4.
        if (i == 0)
            context->pathController.replaceFenceCoordinate(count, moved); // the ring's closing vertex
        qDebug() << "updateFenceCoordList " << moved;
        m_movedFence.append(moved);
    }
}

void DragAndUpdatePlan::updateListModel()
{
    // Without this check, a release with nothing moved would empty both lists below and refill
    // neither.
    if (m_movedMission.isEmpty())
        return;
    PlanLists *context = &PlanLists::shared();
    // Only the station's lists are rebuilt: the vehicle keeps the fence it may be flying.
    context->listModel.clearDataMarkers();
    context->geoFencePolygon.clearGeoFenceRows();

    // Six significant digits without trailing zeros: 120.5 stays "120.5" and 50.0 becomes "50".
    const QString altitude = QString::number(PlanDefaults::current()->getFlightAltitude(), 'g', 6);
    const QString speed = QString::number(PlanDefaults::current()->getFlightSpeed(), 'g', 6);
    const int planType = PlanDefaults::current()->getMissionPlanType();
    if (PlanType::isLanePattern(planType) || planType == PlanType::Circular) {
        for (const QGeoCoordinate &point : m_movedMission)
            context->listModel.addAsset(point, altitude, speed, QString(), QString(), QString(), QString(), QString(),
                                          QString(), QString());
    }
    for (const QGeoCoordinate &point : m_movedFence)
        context->geoFencePolygon.addGeoFenceAsset(point, altitude, speed, QString());
}

// Once both lists are empty, updateListModel does nothing until another drag has moved a mission.
void DragAndUpdatePlan::clearDraggedListCoord()
{
    m_movedFence.clear();
    m_movedMission.clear();
}
