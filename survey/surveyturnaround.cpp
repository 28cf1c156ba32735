// Lane ends moved for the turn: the multirotor turn distance and the overshoot and lead-in of
// the four sides.

#include "base/plandefaults.h"
#include "survey/surveypatterncreator.h"

#include "base/plantype.h"
#include "survey/surveygeo.h"

#include <QDebug>

using SurveyGeo::roundedBearing360As0;

void SurveyPatternCreator::calcTurnDistance(double dist)
{
    const bool spraying = PlanDefaults::current()->getMissionPlanType() == PlanType::Spraying;
    qDebug() << "calcTurnDistance" << dist << (spraying ? m_lanePointList.size() : m_surveyWaypointList.size());
    // Moves of 0 m would only add run-up points on top of the first point.
    if (dist == 0 || !std::isfinite(dist))
        return;
    double q = 0.25 * dist;
    QList<QGeoCoordinate> points = spraying ? m_lanePointList : m_surveyWaypointList;
    if (spraying)
        q = -q;
    if (points.size() < 2)
        return;

    const int up = roundedBearing360As0(m_laneBearing);
    const int down = roundedBearing360As0(m_reverseLaneBearing);
    auto isLane = [up, down](int rounded) { return rounded == up || rounded == down; };

    // Moves the point twice by q; for spraying a move that would leave the fence is not made
    // and stops the moves of this leg.
    auto moveTwice = [this, q, spraying](QGeoCoordinate &point, double bearing) {
        // A lane cut short by an obstacle keeps its ends at the obstacle's clearance ring.
        if (m_obstacleDetourPoints.contains(point))
            return true;
        for (int m = 0; m < 2; ++m) {
            const QGeoCoordinate moved = SurveyGeo::destination(point, q, bearing);
            if (spraying && !checkWaypointsPresentInPolygon(moved))
                return false;
            point = moved;
        }
        return true;
    };

    // The run-up behind the first point is worked out on the list as generated and inserted
    // after the lane ends have moved, so the walk below sees only lanes and cross legs.
    QList<QGeoCoordinate> runUp;
    if (!spraying && isLane(roundedBearing360As0(SurveyGeo::bearing(points.at(0), points.at(1))))) {
        const double back = SurveyGeo::bearing(points.at(1), points.at(0));
        const QGeoCoordinate p1 = SurveyGeo::destination(points.at(0), q, back);
        runUp.prepend(p1);
        const QGeoCoordinate p2 = SurveyGeo::destination(p1, q, back);
        if (checkWaypointsPresentInPolygon(p2))
            runUp.prepend(p2);
    }

    for (int j = 1; j < points.size(); ++j) {
        double t = SurveyGeo::bearing(points.at(j - 1), points.at(j));
        if (SurveyGeo::roundedBearing(t) == 360)
            t = 0;
        if (!isLane(SurveyGeo::roundedBearing(t)))
            continue;
        if (!moveTwice(points[j], t))
            continue;
        // A survey keeps its first point where it is; spraying pulls every lane start in.
        if (j > 1 || spraying) {
            double back = SurveyGeo::bearing(points.at(j), points.at(j - 1));
            if (SurveyGeo::roundedBearing(back) == 360)
                back = 0;
            if (isLane(SurveyGeo::roundedBearing(back)))
                moveTwice(points[j - 1], back);
        }
    }

    if (spraying) {
        m_lanePointList = points;
        return;
    }
    for (int i = runUp.size() - 1; i >= 0; --i) {
        points.prepend(runUp.at(i));
        // The run-up into the first lane is no working leg.
        m_coordTypeList.prepend(0);
    }
    m_surveyWaypointList = points;
}

void SurveyPatternCreator::storeOvershootLeadIn(double dist, int index)
{
    m_overshootLeadInList = {m_overshootTop, m_overshootBottom, m_leadInTop, m_leadInBottom};
    if (index >= 0 && index <= 3) {
        setSurveyOvershootLeadIn(dist, index);
        m_overshootLeadInList[index] = dist;
    }
}

void SurveyPatternCreator::applyOvershootLeadIn()
{
    QList<QGeoCoordinate> &points = m_surveyWaypointList;
    if (points.size() < 2 || m_overshootLeadInList.size() < 4)
        return;
    const int up = roundedBearing360As0(m_laneBearing);
    const int down = roundedBearing360As0(m_reverseLaneBearing);
    for (int k = 0; k < 4; ++k) {
        const double h = m_overshootLeadInList.at(k);
        // A side of 0 m moves nothing and inserts nothing.
        if (h == 0 || !std::isfinite(h))
            continue;
        const int o = (k == 0 || k == 2) ? up : down;
        if (k < 2) {
            // The first lane gets a point h before its start, and its former start moves on too.
            // 360 counts as 0 here as in the walk below: a lane due north reads 359.99... too.
            if (roundedBearing360As0(SurveyGeo::bearing(points.at(0), points.at(1))) == o) {
                points.prepend(SurveyGeo::destination(points.at(0), h, SurveyGeo::bearing(points.at(1), points.at(0))));
                m_coordTypeList.prepend(0);
            }
            for (int j = 1; j < points.size(); ++j) {
                double t = SurveyGeo::bearing(points.at(j - 1), points.at(j));
                if (SurveyGeo::roundedBearing(t) == 360)
                    t = 0;
                if (SurveyGeo::roundedBearing(t) == o && !m_obstacleDetourPoints.contains(points.at(j)))
                    points[j] = SurveyGeo::destination(points.at(j), h, t);
            }
        } else {
            for (int j = 2; j < points.size(); ++j) {
                double t = SurveyGeo::bearing(points.at(j), points.at(j - 1));
                if (SurveyGeo::roundedBearing(t) == 360)
                    t = 0;
                if (SurveyGeo::roundedBearing(t) == o && !m_obstacleDetourPoints.contains(points.at(j - 1)))
                    points[j - 1] = SurveyGeo::destination(points.at(j - 1), h, t);
            }
        }
    }
}

void SurveyPatternCreator::overshootLeadIn(double dist, int index)
{
    qDebug() << "overshootLeadIn" << dist << index << m_surveyWaypointList.size();
    m_overshootLeadInList = {m_overshootTop, m_overshootBottom, m_leadInTop, m_leadInBottom};
    if (m_surveyWaypointList.size() < 2)
        return;
    storeOvershootLeadIn(dist, index);
    applyOvershootLeadIn();
}

double SurveyPatternCreator::setSurveyOvershootLeadIn(double dist, int index)
{
    qDebug() << "setSurveyOvershootLeadIn" << dist << index;
    switch (index) {
    case 0:
        m_overshootTop = dist;
        break;
    case 1:
        m_overshootBottom = dist;
        break;
    case 2:
        m_leadInTop = dist;
        break;
    case 3:
        m_leadInBottom = dist;
        break;
    default:
        break;
    }
    return index;
}

double SurveyPatternCreator::getSurveyOvershootLeadIn(int index)
{
    if (index < 0 || index >= m_overshootLeadInList.size())
        return 0;
    return m_overshootLeadInList.at(index);
}

void SurveyPatternCreator::overshootLeadInClear()
{
    m_overshootTop = 0;
    m_overshootBottom = 0;
    m_leadInTop = 0;
    m_leadInBottom = 0;
    m_overshootLeadInList.clear();
}
