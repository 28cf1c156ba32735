#ifndef SPRAYINGOPTIONS_H
#define SPRAYINGOPTIONS_H

#include <QtGlobal>

// The spraying set-up as the survey and the plan read it: the optimised-lines mode and its finding
// for the current plan, and the pump's speed and rate. Until the station installs its own, plain
// lines and a stopped pump.
class SprayingOptions
{
public:
    virtual ~SprayingOptions() = default;

    // The installed one, or the defaults below.
    static SprayingOptions *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static SprayingOptions *setCurrent(SprayingOptions *installed);

    // Whether the lanes are laid in the optimised mode.
    virtual bool sprayingType() { return false; }
    virtual void setSprayingType(bool optimised) { Q_UNUSED(optimised) }
    virtual void setOptimizeSprayingStatus(bool status) { Q_UNUSED(status) }
    virtual double sprayingPumpSpeed() { return 0.0; }
    virtual double sprayingPumpRate() { return 0.0; }
};

#endif // SPRAYINGOPTIONS_H
