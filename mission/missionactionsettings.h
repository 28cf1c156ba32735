#ifndef MISSIONACTIONSETTINGS_H
#define MISSIONACTIONSETTINGS_H

// The camera, gimbal and delay actions and the survey's camera as the settings hold them for the
// plan's statistics and files; all off until the station installs its own.
class MissionActionSettings
{
public:
    virtual ~MissionActionSettings() = default;

    // The installed one, or the defaults below.
    static MissionActionSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static MissionActionSettings *setCurrent(MissionActionSettings *installed);

    virtual bool getGimbalAction() { return false; }
    virtual bool getDoDelayAction() { return false; }
    virtual int getCameraTriggAtDistance() { return 0; }
    virtual int getSurveyCameraType() { return 0; }
};

#endif // MISSIONACTIONSETTINGS_H
