#ifndef CLAMPEDINT_H
#define CLAMPEDINT_H

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// The one conversion of a number read from a file, the vehicle or the network to an integer:
// truncated toward zero and clamped to the range of T; NaN gives 0. A plain cast of a double
// outside the target's range (1e308 to int) is undefined behaviour.
template <typename T = int>
T clampedInt(double value)
{
    static_assert(std::is_integral<T>::value, "clampedInt converts to integer types");
    if (std::isnan(value))
        return T(0);
    // Both bounds are exact as doubles or round away from zero (2^63 for 64 bits), so a value
    // strictly between them truncates into range.
    constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double highest = static_cast<double>(std::numeric_limits<T>::max());
    if (value <= lowest)
        return std::numeric_limits<T>::min();
    if (value >= highest)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// Degrees as MAVLink's integer positions carry them: x 10^7, truncated toward zero, saturated.
inline int32_t degreesE7(double degrees)
{
    return clampedInt<int32_t>(degrees * 10000000.0);
}

#endif // CLAMPEDINT_H
