#ifndef LINKPLANHOOKS_H
#define LINKPLANHOOKS_H

// What the link asks of the plan and camera folders as a mission is exchanged and flown; nothing
// is asked until the station installs its own.
class LinkPlanHooks
{
public:
    virtual ~LinkPlanHooks() = default;

    // The installed one, or the defaults below.
    static LinkPlanHooks *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static LinkPlanHooks *setCurrent(LinkPlanHooks *installed);

    // The rally points follow each mission count.
    virtual void missionCountSent() {}
    // Ends distance triggering of the camera.
    virtual void stopCameraTriggerDistance() {}
    // A survey take-off starts a new record of camera trigger locations.
    virtual void resetTriggerLocations() {}
};

#endif // LINKPLANHOOKS_H
