#ifndef RCCALIBRATIONFEED_H
#define RCCALIBRATIONFEED_H

#include <QtGlobal>

#include <cstdint>

// RC_CHANNELS as the receive side hands it to the RC calibration; nothing is handed over until the
// station installs its own.
class RcCalibrationFeed
{
public:
    virtual ~RcCalibrationFeed() = default;

    // The installed one, or the defaults below.
    static RcCalibrationFeed *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static RcCalibrationFeed *setCurrent(RcCalibrationFeed *installed);

    // The 18 raw values: first before the link's store takes the channel count, then after.
    virtual void rcChannelsReceived(const uint16_t *channels) { Q_UNUSED(channels) }
    virtual void rcChannelsCounted(const uint16_t *channels) { Q_UNUSED(channels) }
};

#endif // RCCALIBRATIONFEED_H
