#ifndef SURVEYGEO_H
#define SURVEYGEO_H

#include "base/geodesy.h"

#include <QGeoCoordinate>

#include <cmath>

// Short names for the planning geodesy on QGeoCoordinate values, used throughout the pattern
// generators. The returned coordinates carry latitude and longitude only.
namespace SurveyGeo {

inline double distance(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return Geodesy::distance(Geodesy::latLon(a), Geodesy::latLon(b));
}

inline double bearing(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    return Geodesy::bearing(Geodesy::latLon(from), Geodesy::latLon(to));
}

inline QGeoCoordinate destination(const QGeoCoordinate &from, double meters, double bearingDegrees)
{
    return Geodesy::coordinate(Geodesy::destination(Geodesy::latLon(from), meters, bearingDegrees));
}

inline QGeoCoordinate midpoint(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return Geodesy::coordinate(Geodesy::midpoint(Geodesy::latLon(a), Geodesy::latLon(b)));
}

// Latitude and longitude only, built field by field so longitudes beyond +-180 survive.
inline QGeoCoordinate latLonOnly(double latitude, double longitude)
{
    return Geodesy::coordinate({latitude, longitude});
}

// Bearings are compared as whole degrees, halves rounded up; 360 counts as 0 where asked.
inline int roundedBearing(double bearingDegrees) { return int(std::floor(bearingDegrees + 0.5)); }
inline int roundedBearing360As0(double bearingDegrees)
{
    const int r = roundedBearing(bearingDegrees);
    return r == 360 ? 0 : r;
}

} // namespace SurveyGeo

#endif // SURVEYGEO_H
