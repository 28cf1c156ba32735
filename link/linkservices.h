#ifndef LINKSERVICES_H
#define LINKSERVICES_H

#include <QGeoCoordinate>
#include <QString>
#include <cstdint>
#include <optional>

#include "mavlink.h"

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
    // A waypoint of a mission read back from the vehicle, for the plan page's list and path; the
    // first one also sets the plan's altitude.
    virtual void addDownloadedWaypoint(const QGeoCoordinate &coordinate, const QString &altitudeText,
                                       const QString &speedText, double altitudeMeters)
    {
        Q_UNUSED(coordinate)
        Q_UNUSED(altitudeText)
        Q_UNUSED(speedText)
        Q_UNUSED(altitudeMeters)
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
    // The last point of the plan page's list; nothing when the list is empty.
    virtual std::optional<QGeoCoordinate> lastPlanPoint() { return std::nullopt; }
    // The operator's distance unit name ("fts" for feet) and its feet-to-metres conversion.
    virtual QString distanceUnitName() { return QString(); }
    virtual double feetToMeters(double feet) { return feet; }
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
    // A line of the station's own event log.
    virtual void stationLog(const QString &tag, const QString &value)
    {
        Q_UNUSED(tag)
        Q_UNUSED(value)
    }
};

#endif // LINKSERVICES_H
