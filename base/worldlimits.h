#ifndef WORLDLIMITS_H
#define WORLDLIMITS_H

#include <QtGlobal>

#include <cmath>

// Values that can exist in the world the vehicle flies in. A value outside them is refused where
// it enters: typed by the operator, read from a plan file or KML, or generated.
namespace WorldLimits {

constexpr double kMaxAltitudeMeters = 10000.0;
// Faster than any vehicle the station flies: a typed speed above it is a slip.
constexpr double kMaxSpeedMetersPerSecond = 100.0;
// The mission count on the link is 16-bit and the station's home item takes one sequence number.
constexpr int kMaxMissionItems = 65535;
// A plan file larger than this is refused before it is parsed; real plans stay far below it.
constexpr qint64 kMaxPlanFileBytes = 32 * 1024 * 1024;

inline bool validLatitude(double degrees)
{
    return std::isfinite(degrees) && degrees >= -90.0 && degrees <= 90.0;
}

inline bool validLongitude(double degrees)
{
    return std::isfinite(degrees) && degrees >= -180.0 && degrees <= 180.0;
}

inline bool validPosition(double latitude, double longitude)
{
    return validLatitude(latitude) && validLongitude(longitude);
}

// A position a vehicle can be sent to: in the world and not the 0, 0 of a position never set.
inline bool usablePosition(double latitude, double longitude)
{
    return validPosition(latitude, longitude) && !(latitude == 0.0 && longitude == 0.0);
}

inline bool validAltitudeMeters(double meters)
{
    return std::isfinite(meters) && meters >= -kMaxAltitudeMeters && meters <= kMaxAltitudeMeters;
}

} // namespace WorldLimits

#endif // WORLDLIMITS_H
