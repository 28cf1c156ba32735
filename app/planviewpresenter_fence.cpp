// PlanViewPresenter: the geofence of a hand-planned mission (waypoints, vertical, KML, circle), the
// checks that its points stay inside it, its upload with the mission, and the handles half-way
// along the edges of a survey area or fence that insert a corner.

#include "app/planviewpresenter.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "link/mavlinkadapter.h"

#include <QDebug>

namespace {

// The fence polygon and the model of edge handles both live in this shared object, so the methods
// below read the current shapes on each call and keep no copies of their own.
MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

int planType()
{
    return SettingsHandler::getInstance()->getMissionPlanType();
}

} // namespace

// One corner list serves both as survey area and as fence, and this decides which it is. Lane
// patterns, downloaded missions and an empty list are never a fence. Otherwise the corners count
// as one when they were drawn as a fence or when waypoints exist: four corners without a waypoint
// are a survey area, and the first waypoint turns them into a fence.
bool PlanViewPresenter::areaIsFence() const
{
    const int type = planType();
    if (PlanType::isLanePattern(type) || type == PlanType::FromVehicle || surveyVertexCount() == 0)
        return false;
    return m_fenceDrawn || waypointCount() > 0;
}

// A fence still short of corners is already treated as a fence while it is edited, but it does not
// count as one to send.
bool PlanViewPresenter::fenceGoesWithMission() const
{
    return areaIsFence() && surveyVertexCount() >= kMinSurveyVertices;
}

// Returns the first problem found, so the order matters: the corner count comes first because the
// tests for points inside need a real polygon. Empty means either that there is no fence or that
// nothing lies outside it.
QString PlanViewPresenter::fenceRefusal() const
{
    if (!areaIsFence())
        return QString();
    if (surveyVertexCount() < kMinSurveyVertices)
        return tr("The fence needs at least %1 corners: add corners with the Fence tool or remove them.")
            .arg(kMinSurveyVertices);
    GeoFencePolygon &fence = context()->m_geoFencePolygon;
    if (!fence.pointInsidePolygon(0)) {
        // Rows count from 0. On a circle row 3 is shown as point 4, while in a hand-planned
        // mission row 0 is home, so row 3 is shown as waypoint 3.
        const int row = fence.firstPlanRowOutside();
        if (planType() == PlanType::Circular)
            return tr("Point %1 of the circle lies outside the fence; move the circle or the fence.").arg(row + 1);
        if (row == 0 && !isGeneratedPlan())
            return tr("Home lies outside the fence; move it or the fence.");
        return tr("Waypoint %1 lies outside the fence; move it or the fence.").arg(row);
    }
    if (!fence.checkRallyPointIsInsidePolygon())
        return tr("Rally point %1 lies outside the fence; move it or the fence.").arg(fence.firstRallyPointOutside() + 1);
    return QString();
}

bool PlanViewPresenter::addFenceVertex(double latitude, double longitude)
{
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    const int type = planType();
    if (type == PlanType::Survey || type == PlanType::Spraying)
        return answer(false, tr("The fence of a survey or spraying plan is its area grown by 20 m: shape the area "
                                "with the Survey tool."));
    if (type == PlanType::Corridor)
        return answer(false, tr("The fence of a corridor is its band, laid with the corridor."));
    if (type == PlanType::FromVehicle)
        return answer(false, tr("A mission read from the vehicle is flown as it came; clear it to plan one with a "
                                "fence."));
    GeoFencePolygon &fence = context()->m_geoFencePolygon;
    const QGeoCoordinate coord(latitude, longitude);
    // The flag has to be up before fenceRefusal runs below: without it, corners placed before any
    // waypoint would be taken for a survey area and not be checked.
    if (fence.getGeoFenceListCount() == 0) {
        m_fenceDrawn = true;
        fence.addGeoFenceHomeAsset(coord, QString(), QString(), QStringLiteral("geofenceCoord"));
    } else {
        fence.addGeoFenceAsset(coord, QString(), QString(), QStringLiteral("geofenceCoord"));
    }
    redrawSurveyArea();
    const int n = fence.getGeoFenceListCount();
    if (n < kMinSurveyVertices)
        return answer(true, tr("Corner %1 of the fence added; %2 more needed.").arg(n).arg(kMinSurveyVertices - n));
    // The corner is already in the list, so the answer stays true even when a point lies outside;
    // the refusal is only added to the message.
    const QString outside = fenceRefusal();
    if (!outside.isEmpty())
        return answer(true, tr("Corner %1 of the fence added. %2").arg(n).arg(outside));
    return answer(true, tr("Corner %1 of the fence added.").arg(n));
}

void PlanViewPresenter::uploadFenceWithMission()
{
    // Taken before the upload call, so the message gives the corners the area had when sending
    // began.
    const int corners = surveyVertexCount();
    // A result of 0 concerns the fence alone; the vehicle has already accepted the mission by
    // then.
    if (context()->m_geoFencePolygon.npntUpdateGeofenceWaypointUpload() == 0) {
        answer(false, tr("The vehicle accepted the mission, but the fence was not sent: it needs a return point and "
                         "at most %1 corners.")
                          .arg(MavlinkAdapter::kMaxFencePoints - 2));
        return;
    }
    answer(true, tr("The vehicle accepted the mission; the fence of %1 corners was sent.").arg(corners));
}

// ---------------------------------------------------------------------------
// Handles half-way along the edges

QVariantList PlanViewPresenter::surveyHandles() const
{
    QVariantList handles;
    // A corridor's handles lie on its centre line (corridorHandles).
    if (planType() == PlanType::Corridor || surveyVertexCount() < 2)
        return handles;
    SurveyMultipointPolygon &model = context()->m_surveyPolygon;
    for (int i = 0; i < model.getSurveyListCount(); ++i) {
        // The "edge" value is the number insertSurveyVertex expects back, so it must stay the
        // index of the handle in this model.
        handles.append(QVariantMap{{QStringLiteral("latitude"), model.getSurveyMidLatitudeFromList(i)},
                                   {QStringLiteral("longitude"), model.getSurveyMidLongitudeFromList(i)},
                                   {QStringLiteral("edge"), i}});
    }
    return handles;
}

bool PlanViewPresenter::insertSurveyVertex(int edge)
{
    SurveyMultipointPolygon &handles = context()->m_surveyPolygon;
    GeoFencePolygon &fence = context()->m_geoFencePolygon;
    if (planType() == PlanType::Corridor)
        return answer(false, tr("A corridor's band follows its centre line; insert a point on the line."));
    // Handle k lies on the edge from corner k to corner k + 1 (the last one closes the ring).
    if (fence.getGeoFenceListCount() < 2 || edge < 0 || edge >= handles.getSurveyListCount()
        || edge >= fence.getGeoFenceListCount()) {
        qDebug() << "PlanViewPresenter: insertSurveyVertex edge out of range" << edge;
        return answer(false, tr("There is no such edge."));
    }
    // The position is read from the handle model again, so the caller passes only an edge number
    // and cannot place a corner elsewhere.
    const QGeoCoordinate at(handles.getSurveyMidLatitudeFromList(edge), handles.getSurveyMidLongitudeFromList(edge));
    if (!FlyViewPresenter::isValidCoordinate(at.latitude(), at.longitude()))
        return answer(false, tr("That position is not on the map."));
    // Both answers are taken before the corner goes in and the area is redrawn, so the message
    // describes the plan the operator acted on.
    const bool fenceArea = areaIsFence();
    const bool dropsPattern = !fenceArea && (surveyGenerated() || sprayingGenerated());
    // The new corner takes the place after its edge's first corner. With four corners, edge 1
    // inserts at index 2, shown as corner 3; the closing edge 3 inserts at index 4, the end of the
    // list, shown as corner 5.
    fence.addSurveyMidCoordPolygonAssetAtIndex(at, edge + 1);
    redrawSurveyArea();
    const QString what = fenceArea ? tr("fence") : tr("survey area");
    if (dropsPattern)
        return answer(true, tr("Corner %1 of the %2 inserted; generate the pattern again over it.").arg(edge + 2).arg(what));
    return answer(true, tr("Corner %1 of the %2 inserted.").arg(edge + 2).arg(what));
}
