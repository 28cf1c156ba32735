// Map drawing of what the survey generator produced: the pattern as mission path and rows, its
// fence, the outer and cross-grid squares as point records, the offset fence and the read-only
// fence of the plan.

#include "mission/pathcontroller.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"
#include "npnt/npnt_data_helper.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

namespace {
GeofenceData pointRecord(const QGeoCoordinate &c, int index)
{
    GeofenceData row;
    row.setLatitude(QString::number(c.latitude(), 'f', 15));
    row.setLongitude(QString::number(c.longitude(), 'f', 15));
    row.setIndex(QString::number(index));
    return row;
}

QList<GeofenceData> pointRecords(const QList<QGeoCoordinate> &points)
{
    QList<GeofenceData> rows;
    rows.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        rows.append(pointRecord(points.at(i), i));
    return rows;
}
} // namespace

void PathController::drawSurveyPatternWaypoints()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    context->m_listModel.clearDataMarkers();
    context->m_missionDirection.clearSurveyMidCoord();
    clearGeoPath();
    emit directionArrowChanged();

    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    context->m_missionDirection.calcMidCoordinates(points);
    const int n = points.size();
    if (n > 0) {
        SettingsHandler *settings = SettingsHandler::getInstance();
        const QString altitude = QString::number(settings->getFlightAltitude(), 'g', 6);
        const QString speed = QString::number(settings->getFlightSpeed(), 'g', 6);
        const QString zero = QStringLiteral("0");
        for (int i = 0; i < n; ++i) {
            addGeoCoordinates(points.at(i));
            // The list shows the pattern's ends; the whole pattern stays with the generator.
            if (i == 0 || i == n - 1)
                context->m_listModel.addAsset(points.at(i), altitude, speed, QStringLiteral("surveyItem"), zero, zero,
                                              zero, zero, zero, zero);
        }
    }
    emit geopathChanged();
}

void PathController::drawSurveyPatternGeofence()
{
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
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
    if (!spraying.isEmpty()) {
        const GeoLatLon last = MissionHelper::latLon(spraying.last());
        if (MissionHelper::distance(MissionHelper::latLon(cross.first()), last)
            <= MissionHelper::distance(MissionHelper::latLon(cross.last()), last))
            ordered = cross;
        else
            ordered = SurveyPatternCreator::reverseCoordinateList(cross);
    }
    for (const QGeoCoordinate &c : ordered) {
        GeofenceData row;
        row.setLatitude(QString::number(c.latitude(), 'f', 15));
        row.setLongitude(QString::number(c.longitude(), 'f', 15));
        m_surveyFenceWaypointsList.append(row);
    }
}

void PathController::addDGCAGeoCoordinates()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    m_dgcaFenceCoordinates.clear();
    clearDGCAPath();
    QList<QGeoCoordinate> source;
    const int planType = SettingsHandler::getInstance()->getMissionPlanType();
    if (context->getNPNTFlagStatus() == 1)
        source = NPNT_Data_helper::getInstance()->getPAFenceCoordinateList();
    else if (planType == 1 || planType == 2 || planType == 5)
        source = SurveyPatternController::getInstance()->offsetPolygonList();
    else
        source = context->m_geoFencePolygon.MyListItemtoQGeocordinateList(context->m_geoFencePolygon.rows());
    m_dgcaFenceCoordinates = source;
    QList<QGeoCoordinate> drawn;
    for (const QGeoCoordinate &c : source) {
        drawn.append(MissionHelper::coordinate(MissionHelper::latLon(c)));
        m_geopathDGCA.setPath(drawn);
        emit dgcaGeopathChanged();
    }
}
