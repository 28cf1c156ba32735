#ifndef LINKSERVICES_H
#define LINKSERVICES_H

#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "base/waypointdata.h"
#include "mavlink.h"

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

// What the receive path hands to the subsystems above the link (the operator's settings, the plan
// page's list, the RC calibration, the gimbal, the NPNT registry and the flight notices), which it
// cannot include itself. The shell installs its own when the core library loads; until then, and in
// a build without the shell, nothing is handed over.
class LinkServices
{
public:
    enum class RcFunction { Throttle, Roll, Pitch, Yaw };

    virtual ~LinkServices() = default;

    static LinkServices *current();
    // Null puts the default back. The caller keeps ownership.
    static void setCurrent(LinkServices *services);

    // HOME_POSITION, in degrees and metres.
    virtual void setHomePosition(double latitude, double longitude, double altitudeMeters)
    {
        Q_UNUSED(latitude)
        Q_UNUSED(longitude)
        Q_UNUSED(altitudeMeters)
    }
    // A waypoint of a mission read back from the vehicle joined the plan rows: the plan page's path
    // shows it; the first one also sets the plan's altitude.
    virtual void downloadedWaypointShown(const QGeoCoordinate &coordinate, double altitudeMeters, bool first)
    {
        Q_UNUSED(coordinate)
        Q_UNUSED(altitudeMeters)
        Q_UNUSED(first)
    }
    // RC_CHANNELS' 18 raw values: first before the link's store takes the channel count, then after.
    virtual void rcChannelsReceived(const uint16_t *channels) { Q_UNUSED(channels) }
    virtual void rcChannelsCounted(const uint16_t *channels) { Q_UNUSED(channels) }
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
    // The plane's airspeed limits from the settings.
    virtual double planeMinSpeed() { return 0.0; }
    virtual double planeMaxSpeed() { return 0.0; }
    // The folder of the plan the operator selected; empty when none is.
    virtual QString planName() { return QString(); }
    // A survey take-off starts a new record of camera trigger locations.
    virtual void resetTriggerLocations() {}
    // The communication-lost time kept in the general settings; nothing when they were never saved.
    virtual std::optional<int> storedDisconnectTime() { return std::nullopt; }
    virtual void storeDisconnectTime(int value) { Q_UNUSED(value) }
    // The home of the plan being flown, as its statistics hold it.
    virtual QGeoCoordinate planHome() { return QGeoCoordinate(0.0, 0.0); }
    // MOUNT_ORIENTATION, read only during the call.
    virtual void mountOrientation(const mavlink_message_t &message) { Q_UNUSED(message) }
    // An NPNT breach notice for the drone's flight log.
    virtual void npntBreachNotice(const QString &notice) { Q_UNUSED(notice) }
    // The drone id the flight board's banner names.
    virtual void boardDroneId(const QString &droneId) { Q_UNUSED(droneId) }
    // Asks the NPNT exchange for the vehicle's drone id.
    virtual void requestDroneId() {}
    // A vehicle warning for the current flight's log.
    virtual void warningNotice(const QString &text) { Q_UNUSED(text) }
    // Spoken to the operator; `interrupt` cuts off what is being said.
    virtual void speak(const QString &text, bool interrupt)
    {
        Q_UNUSED(text)
        Q_UNUSED(interrupt)
    }
    // Whether the operator asked for the reboot that closed the port.
    virtual bool manualRebootPending() { return false; }
    // The plan and settings the mission item builder reads.
    virtual MissionPlanInputs missionPlanInputs() { return {}; }
    // The rally points follow each mission count.
    virtual void missionCountSent() {}
    // Ends distance triggering of the camera.
    virtual void stopCameraTriggerDistance() {}
    // A line of the station's own event log.
    virtual void stationLog(const QString &tag, const QString &value)
    {
        Q_UNUSED(tag)
        Q_UNUSED(value)
    }
};

#endif // LINKSERVICES_H
