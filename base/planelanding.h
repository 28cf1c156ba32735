#ifndef PLANELANDING_H
#define PLANELANDING_H

#include "base/geodesy.h"
#include "base/worldlimits.h"

#include <QGeoCoordinate>
#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>

// The landing a plane's mission ends with: DO_LAND_START, an approach waypoint at the approach
// altitude, then NAV_LAND at the touch-down point. Where the station proposes the two points and
// when it refuses to fly them; the plan view, the plan files and the mission builder all ask here.
namespace PlaneLanding {

// The touch-down point is proposed this far due north of the plan's last point.
constexpr double kLandingOffsetMeters = 50.0;
constexpr double kLandingBearingDegrees = 0.0;
// The approach point lies before the touch-down on the landing's heading, far enough for a glide of
// about 1 in 8 from the approach altitude, within these bounds.
constexpr double kApproachGlideRatio = 8.0;
constexpr double kMinApproachMeters = 100.0;
constexpr double kMaxApproachMeters = 2000.0;
// A landing or approach point farther than this from every point of the plan is a slip of the
// mouse or a stale point from another plan, not a landing.
constexpr double kMaxDistanceFromPlanMeters = 5000.0;

inline bool usable(const QGeoCoordinate &c)
{
    return WorldLimits::usablePosition(c.latitude(), c.longitude());
}

inline QGeoCoordinate proposedLanding(const QGeoCoordinate &lastPlanPoint)
{
    return Geodesy::coordinate(
        Geodesy::destination(Geodesy::latLon(lastPlanPoint), kLandingOffsetMeters, kLandingBearingDegrees));
}

inline double approachDistanceMeters(double approachAltitudeMeters)
{
    const double glide = std::isfinite(approachAltitudeMeters) ? approachAltitudeMeters * kApproachGlideRatio : 0.0;
    return std::clamp(glide, kMinApproachMeters, kMaxApproachMeters);
}

// The approach point for a touch-down: behind it on the landing's heading.
inline QGeoCoordinate proposedApproach(const QGeoCoordinate &landing, double approachAltitudeMeters)
{
    return Geodesy::coordinate(Geodesy::destination(Geodesy::latLon(landing),
                                                    approachDistanceMeters(approachAltitudeMeters),
                                                    kLandingBearingDegrees + 180.0));
}

// Metres from the point to the nearest point of the plan; infinite for an empty plan.
inline double distanceToPlan(const QGeoCoordinate &point, const QList<QGeoCoordinate> &plan)
{
    double nearest = std::numeric_limits<double>::infinity();
    const GeoLatLon p = Geodesy::latLon(point);
    for (const QGeoCoordinate &c : plan)
        nearest = std::min(nearest, Geodesy::distance(p, Geodesy::latLon(c)));
    return nearest;
}

enum class Problem {
    None,
    LandingMissing,  // not set, at 0, 0 or outside the world
    ApproachMissing, // the same for the approach point
    LandingFar,      // beyond kMaxDistanceFromPlanMeters of the plan
    ApproachFar,
    ApproachAltitude // not above 0 m (or outside the world)
};

// Why this landing cannot be flown after the plan's points; Problem::None when it can.
inline Problem check(const QGeoCoordinate &landing, const QGeoCoordinate &approach, double approachAltitudeMeters,
                     const QList<QGeoCoordinate> &plan)
{
    if (!usable(landing))
        return Problem::LandingMissing;
    if (!usable(approach))
        return Problem::ApproachMissing;
    if (!(approachAltitudeMeters > 0) || !WorldLimits::validAltitudeMeters(approachAltitudeMeters))
        return Problem::ApproachAltitude;
    if (!plan.isEmpty()) {
        if (distanceToPlan(landing, plan) > kMaxDistanceFromPlanMeters)
            return Problem::LandingFar;
        if (distanceToPlan(approach, plan) > kMaxDistanceFromPlanMeters)
            return Problem::ApproachFar;
    }
    return Problem::None;
}

} // namespace PlaneLanding

#endif // PLANELANDING_H
