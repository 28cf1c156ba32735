/*
 * Builds the geometry of a second, crosswise survey pass from data held elsewhere: fence rows and
 * footprint width from the pattern creator, the centroid from the controller, the rectangle from
 * the fence outline. Those must be up to date before a call, since nothing here refreshes them.
 * The outer square and the lanes are computed only while the flag is exactly 1; the turnaround
 * ring ignores it. Finished lanes are handed to the creator, while the two fence lists stay here
 * for reading.
 */
#include "survey/crossgridsurvey.h"

#include "fence/geofencepolygon.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveygeo.h"
#include "survey/surveymodels.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>

namespace {
QGeoCoordinate recordCoordinate(const GeofenceData &row)
{
    return SurveyGeo::latLonOnly(row.getLatitude().toDouble(), row.getLongitude().toDouble());
}
} // namespace

CrossGridSurvey *CrossGridSurvey::getInstance()
{
    static CrossGridSurvey *instance = new CrossGridSurvey();
    return instance;
}

CrossGridSurvey::CrossGridSurvey(QObject *parent)
    : QObject(parent)
{
}

void CrossGridSurvey::setCrossGridSurveyFlag(int crossGridFlag)
{
    m_crossGridSurveyFlag = crossGridFlag;
}

int CrossGridSurvey::getCrossGridSurveyFlag()
{
    qDebug() << "getCrossGridSurveyFlag " << m_crossGridSurveyFlag;
    return m_crossGridSurveyFlag;
}

void CrossGridSurvey::calcOuterCrossGridFencePolygonWaypoints(int turnAroundAngle, double turnAroundDistance)
{
    Q_UNUSED(turnAroundDistance)
    qDebug() << "m_crossGridSurveyFlag " << m_crossGridSurveyFlag;
    // Returning before the clear keeps the square from the previous call.
    if (m_crossGridSurveyFlag != 1 || SurveyModels::current()->geoFencePolygon().rowCount() <= 1)
        return;
    m_crossGridOuterFenceList.clear();
    const QGeoCoordinate c = SurveyPatternController::getInstance()->getCentroidOfSurveyPolygon();
    double r = 0;
    for (const GeofenceData &row : SurveyPatternCreator::getInstance()->fenceRowList())
        r = qMax(r, SurveyGeo::distance(c, recordCoordinate(row)));
    // Half the diagonal of a square whose half side is r: with r = 100 m the corners lie 141.4 m
    // out and the sides are 200 m, enclosing every vertex at any rotation.
    const double d = r * 1.4142135623730951;
    for (int k : {135, 225, 315, 405})
        m_crossGridOuterFenceList.append(SurveyGeo::destination(c, d, turnAroundAngle + k));
    m_crossGridOuterFenceList.append(m_crossGridOuterFenceList.first());
}

double CrossGridSurvey::calcOuterFencePolygonCrossGridWaypoints(int turnAroundAngle)
{
    if (m_crossGridSurveyFlag != 1)
        return 1.0;
    m_crossGridWaypointList.clear();
    const QList<GeofenceData> square = SurveyFenceOutline::current()->crossGridRectangle();
    // Corners 2 and 3 are read below, so a shorter list must stop here.
    if (square.size() < 4) {
        qDebug() << "CrossGridSurvey: no cross-grid square";
        return 1.0;
    }
    const QGeoCoordinate a = recordCoordinate(square.at(2));
    const QGeoCoordinate b = recordCoordinate(square.at(3));
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const double spacing = creator->getImageFootprintWidth();
    qDebug() << "m_crossGridRectangleWaypoints...1 " << SurveyGeo::destination(a, spacing, turnAroundAngle + 90.0 + 90);
    QList<QGeoCoordinate> lanes;
    SurveyPatternCreator::layLanes(a, SurveyGeo::distance(a, b), turnAroundAngle + 90.0, spacing,
                                   creator->fenceCoordinateList(), &lanes);
    creator->appendCrossGridLanes(lanes);
    return 1.0;
}

double CrossGridSurvey::calcCorssGridPolygonAreaWithTurnaroundDist(int turnAroundDistance)
{
    m_crossGridTurnaroundFenceList.clear();
    const QGeoCoordinate c = SurveyPatternController::getInstance()->getCentroidOfSurveyPolygon();
    const QList<GeofenceData> rows = SurveyPatternCreator::getInstance()->fenceRowList();
    // The smaller count keeps the index inside rows when the model and the creator's list differ
    // in length.
    const int n = qMin(SurveyModels::current()->geoFencePolygon().rowCount(), rows.size());
    for (int i = 0; i < n; ++i) {
        const QGeoCoordinate p = recordCoordinate(rows.at(i));
        // Vertices move along the ray from the centroid, so edges move less: a square pushed by 10
        // m gains about 7.1 m per side.
        m_crossGridTurnaroundFenceList.append(SurveyGeo::destination(p, turnAroundDistance, SurveyGeo::bearing(c, p)));
    }
    return 0.0;
}
