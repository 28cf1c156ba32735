#ifndef APP_MISSIONSERVICES_H
#define APP_MISSIONSERVICES_H

// Hands the planning classes the settings and what they pass to the NPNT check, the camera and
// the sprayer. Runs by itself when the core library loads, in the station and in every test that
// links the shell; calling it again changes nothing.
void installMissionServices();

#endif // APP_MISSIONSERVICES_H
