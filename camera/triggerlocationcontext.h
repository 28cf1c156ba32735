#ifndef TRIGGERLOCATIONCONTEXT_H
#define TRIGGERLOCATIONCONTEXT_H

// What the camera-trigger recorder reads of the station's shell and flight figures, which it cannot
// include itself. The composition root installs the station's own when the application object is
// made; until then the plan type is 0 (nothing is recorded or saved) and the altitude 0.
class TriggerLocationContext
{
public:
    virtual ~TriggerLocationContext() = default;

    // The mission plan type index (0 waypoints, 1 survey, ... 5 corridor, 6 circular).
    virtual int missionPlanType() = 0;
    // Altitude above home of the last position report, in the operator's distance unit.
    virtual double currentAltitude() = 0;

    static TriggerLocationContext *current();
    // Null puts the default back; returns the one it replaces. The caller keeps ownership.
    static TriggerLocationContext *setCurrent(TriggerLocationContext *context);
};

#endif // TRIGGERLOCATIONCONTEXT_H
