#ifndef LINKPLANINPUTS_H
#define LINKPLANINPUTS_H

#include <QGeoCoordinate>
#include <QString>

// What the mission item builder reads of the plan and the operator's settings, taken when it
// builds. Altitudes in metres, speeds in m/s, positions in degrees.
struct MissionPlanInputs {
    int planType = 0; // base/plantype.h
    double planSpeedMps = 0;
    double flightAltitudeMeters = 0;
    // The settings' take-off altitude; 0 when the plan has none of its own.
    double takeOffAltitudeMeters = 0;
    bool terrainFollowing = false;
    // A spraying plan flown at a fixed heading.
    bool headingLock = false;
    double heading = 0;
    bool roiAdded = false;
    double roiLatitude = 0;
    double roiLongitude = 0;
    int cameraTriggerDistance = 0;
    // The survey's camera trigger distance as its statistics hold it.
    double surveyTriggerDistance = 0;
    bool gimbalAction = false;
    bool doDelayAction = false;
    bool cameraAction = false;
    // A plane's landing: the approach point with its altitude, then the touch-down point.
    QGeoCoordinate landApproach;
    double landApproachAltitudeMeters = 0;
    QGeoCoordinate land;
    double homeLatitude = 0;
    double homeLongitude = 0;
};

// What the link reads of the plan: the inputs of the mission item builder, the folder of the plan
// the operator selected and the home its statistics hold. Until the station installs its own, an
// empty waypoint plan with no folder and home 0, 0.
class LinkPlanInputs
{
public:
    virtual ~LinkPlanInputs() = default;

    // The installed one, or the defaults below.
    static LinkPlanInputs *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static LinkPlanInputs *setCurrent(LinkPlanInputs *installed);

    // The plan and settings the mission item builder reads, taken when it builds.
    virtual MissionPlanInputs missionPlanInputs() { return {}; }
    // The folder of the plan the operator selected; empty when none is.
    virtual QString planName() { return QString(); }
    // The home of the plan being flown, as its statistics hold it.
    virtual QGeoCoordinate planHome() { return QGeoCoordinate(0.0, 0.0); }
};

#endif // LINKPLANINPUTS_H
