#ifndef RCCALIBRATIONMAP_H
#define RCCALIBRATIONMAP_H

#include <QtGlobal>

#include <cstdint>

// What the RC display reads of the RC calibration and hands to the gimbal settings; until the
// station installs its own no channel is mapped and nothing is handed over.
class RcCalibrationMap
{
public:
    virtual ~RcCalibrationMap() = default;

    // The installed one, or the defaults below.
    static RcCalibrationMap *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static RcCalibrationMap *setCurrent(RcCalibrationMap *installed);

    enum class RcFunction { Throttle, Roll, Pitch, Yaw };

    // The RC channel (1-based) the calibration maps a function to; 0 when none.
    virtual int rcChannel(RcFunction function)
    {
        Q_UNUSED(function)
        return 0;
    }
    // The raw RC values mirrored into the gimbal settings.
    virtual void gimbalRcChannels(const uint16_t *channels, int count)
    {
        Q_UNUSED(channels)
        Q_UNUSED(count)
    }
};

#endif // RCCALIBRATIONMAP_H
