#ifndef MISSIONCAMERA_H
#define MISSIONCAMERA_H

// The camera as a new mission leaves it; nothing is done until the station installs its own.
class MissionCamera
{
public:
    virtual ~MissionCamera() = default;

    // The installed one, or the defaults below.
    static MissionCamera *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static MissionCamera *setCurrent(MissionCamera *installed);

    // Distance triggering left on by an earlier survey would fire the camera along a new mission.
    virtual void resetCameraTriggerDistance() {}
};

#endif // MISSIONCAMERA_H
