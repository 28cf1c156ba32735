#ifndef PLANACTIONSETTINGS_H
#define PLANACTIONSETTINGS_H

#include <QtGlobal>

// The camera, gimbal and delay actions a plan sets for its mission items, kept in the settings the
// mission item builder reads. Nothing is kept until the station installs its own.
class PlanActionSettings
{
public:
    virtual ~PlanActionSettings() = default;

    // The installed one, or the defaults below.
    static PlanActionSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanActionSettings *setCurrent(PlanActionSettings *installed);

    virtual void setCameraTriggAtDistance(int distance) { Q_UNUSED(distance) }
    virtual void setCameraAction(int value) { Q_UNUSED(value) }
    virtual void setGimbalAction(int value) { Q_UNUSED(value) }
    virtual void setDoDelayAction(int value) { Q_UNUSED(value) }
};

#endif // PLANACTIONSETTINGS_H
