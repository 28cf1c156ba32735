#ifndef GEODESY_H
#define GEODESY_H

#include <QGeoCoordinate>

#include <cmath>

// A position in decimal degrees without altitude: what the geodesy below works on, so that the
// generators can call it in tight loops without building a QGeoCoordinate (which allocates).
struct GeoLatLon {
    double latitude = 0;
    double longitude = 0;
};

// Spherical geodesy on one sphere of radius 6371000 m, degrees in and out. The functions allocate
// nothing, so the generators call them in tight loops; the plan folders reach them through
// MissionHelper, the link directly.
class Geodesy
{
public:
    static constexpr double kEarthRadiusMeters = 6371000.0;
    static constexpr double kDegToRad = 0.017453292519943295;
    static constexpr double kRadToDeg = 57.29577951308232;

    static GeoLatLon latLon(const QGeoCoordinate &c) { return {c.latitude(), c.longitude()}; }
    // Set field by field: the two-argument constructor drops longitudes beyond +-180.
    static QGeoCoordinate coordinate(GeoLatLon p)
    {
        QGeoCoordinate c;
        c.setLatitude(p.latitude);
        c.setLongitude(p.longitude);
        return c;
    }

    static double distance(GeoLatLon a, GeoLatLon b)
    {
        const double phi1 = a.latitude * kDegToRad;
        const double phi2 = b.latitude * kDegToRad;
        const double sinHalfDPhi = std::sin((phi2 - phi1) * 0.5);
        const double sinHalfDLambda = std::sin((b.longitude - a.longitude) * kDegToRad * 0.5);
        const double h = sinHalfDPhi * sinHalfDPhi + std::cos(phi1) * std::cos(phi2) * sinHalfDLambda * sinHalfDLambda;
        return 2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h)) * kEarthRadiusMeters;
    }

    static double bearing(GeoLatLon from, GeoLatLon to)
    {
        const double phi1 = from.latitude * kDegToRad;
        const double phi2 = to.latitude * kDegToRad;
        const double dLambda = (to.longitude - from.longitude) * kDegToRad;
        const double y = std::sin(dLambda) * std::cos(phi2);
        const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
        const double b = std::atan2(y, x) * kRadToDeg;
        return b < 0 ? b + 360.0 : b;
    }

    static GeoLatLon destination(GeoLatLon from, double distanceMeters, double bearingDegrees)
    {
        const double delta = distanceMeters / kEarthRadiusMeters;
        const double theta = bearingDegrees * kDegToRad;
        const double phi1 = from.latitude * kDegToRad;
        const double lambda1 = from.longitude * kDegToRad;
        const double sinPhi1 = std::sin(phi1), cosPhi1 = std::cos(phi1);
        const double sinDelta = std::sin(delta), cosDelta = std::cos(delta);
        const double phi2 = std::asin(sinPhi1 * cosDelta + cosPhi1 * sinDelta * std::cos(theta));
        const double lambda2 =
            lambda1 + std::atan2(std::sin(theta) * sinDelta * cosPhi1, cosDelta - sinPhi1 * std::sin(phi2));
        return {phi2 * kRadToDeg, lambda2 * kRadToDeg};
    }

    static GeoLatLon midpoint(GeoLatLon a, GeoLatLon b)
    {
        const double phi1 = a.latitude * kDegToRad;
        const double phi2 = b.latitude * kDegToRad;
        const double lambda1 = a.longitude * kDegToRad;
        const double dLambda = (b.longitude - a.longitude) * kDegToRad;
        const double bx = std::cos(phi2) * std::cos(dLambda);
        const double by = std::cos(phi2) * std::sin(dLambda);
        const double cosPhi1Bx = std::cos(phi1) + bx;
        const double phiM = std::atan2(std::sin(phi1) + std::sin(phi2), std::sqrt(cosPhi1Bx * cosPhi1Bx + by * by));
        const double lambdaM = lambda1 + std::atan2(by, cosPhi1Bx);
        return {phiM * kRadToDeg, lambdaM * kRadToDeg};
    }

    // The flight statistics' leg length: haversine in kilometres on a 6371 km sphere, computed in
    // single precision. Plan and path distances shown to the operator are summed from it.
    static double legKilometresSinglePrecision(double sourceLatitude, double sourceLongitude,
                                               double destinationLatitude, double destinationLongitude)
    {
        constexpr float degToRad = 0.017453292519943295f;
        const float phi1 = float(sourceLatitude) * degToRad;
        const float phi2 = float(destinationLatitude) * degToRad;
        const float sinHalfDPhi = std::sin((phi2 - phi1) * 0.5f);
        const float sinHalfDLambda = std::sin(float(destinationLongitude - sourceLongitude) * degToRad * 0.5f);
        const float h = sinHalfDPhi * sinHalfDPhi + std::cos(phi1) * std::cos(phi2) * sinHalfDLambda * sinHalfDLambda;
        const float c = 2.0f * std::atan2(std::sqrt(h), std::sqrt(1.0f - h));
        return double(6371.0f * c);
    }
};

#endif // GEODESY_H
