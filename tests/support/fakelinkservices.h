/*
 * Stands in for the services the link code calls, with public members in place of real ones. Data
 * runs two ways: a test assigns a field and the matching getter hands it back, or the code under
 * test calls a method and the argument lands in a list, a field or a counter that the test
 * compares. The fakes never empty their lists or counters, so entries add up in call order unless
 * the test clears them.
 */
#ifndef FAKELINKSERVICES_H
#define FAKELINKSERVICES_H

// What the link (link/) and its receive side (mavlink_rx/) read of the folders above them and
// hand up to them, as a test sets it and records it; each installed while it lives. Header-only,
// so a test linked without the shell can use them.

#include "installedfake.h"

#include "link/linkplanhooks.h"
#include "link/linkplaninputs.h"
#include "link/linksettings.h"
#include "link/npnthooks.h"
#include "link/operatornotices.h"
#include "link/rccalibrationmap.h"
#include "mavlink_rx/rccalibrationfeed.h"
#include "mavlink_rx/vehiclereports.h"

#include <QStringList>
#include <QVector>

// One speak() call adds an entry to both spoken and interrupting, so equal indexes belong
// together. Clear both lists or neither.
class FakeOperatorNotices : public InstalledFake<OperatorNotices>
{
public:
    void speak(const QString &text, bool interrupt) override
    {
        spoken.append(text);
        interrupting.append(interrupt);
    }
    void warningNotice(const QString &text) override { warnings.append(text); }
    // Tag and value are joined into one entry: "Mode" and "Auto" are kept as "Mode: Auto".
    void stationLog(const QString &tag, const QString &value) override { log.append(tag + QLatin1String(": ") + value); }

    QStringList spoken;
    QList<bool> interrupting;
    QStringList warnings;
    QStringList log;
};

class FakeLinkSettings : public InstalledFake<LinkSettings>
{
public:
    std::optional<int> storedDisconnectTime() override { return disconnectTime; }
    // Writes the field that storedDisconnectTime() returns, so a stored value reads back. Until
    // then the empty optional means nothing is stored.
    void storeDisconnectTime(int value) override { disconnectTime = value; }
    bool manualRebootPending() override { return rebootPending; }
    double planeMinSpeed() override { return minSpeed; }
    double planeMaxSpeed() override { return maxSpeed; }

    std::optional<int> disconnectTime;
    bool rebootPending = false;
    double minSpeed = 0;
    double maxSpeed = 0;
};

class FakeRcCalibrationMap : public InstalledFake<RcCalibrationMap>
{
public:
    // value() yields 0 for a function beyond the end of the list, where indexing would assert.
    int rcChannel(RcFunction function) override { return channels.value(int(function)); }
    void gimbalRcChannels(const uint16_t *values, int count) override
    {
        // Copies the values, so the caller's buffer may go away afterwards. A later call replaces
        // the list.
        gimbal = QVector<uint16_t>(values, values + count);
    }

    // 1-based channel per function: throttle, roll, pitch, yaw.
    QVector<int> channels{0, 0, 0, 0};
    QVector<uint16_t> gimbal;
};

class FakeLinkPlanInputs : public InstalledFake<LinkPlanInputs>
{
public:
    MissionPlanInputs missionPlanInputs() override
    {
        // Counts fetches of the inputs alone; reading the plan's name or home leaves it unchanged.
        ++reads;
        return inputs;
    }
    QString planName() override { return plan; }
    QGeoCoordinate planHome() override { return home; }

    MissionPlanInputs inputs;
    QString plan;
    // Zero latitude and longitude form a valid coordinate, unlike a default-constructed one.
    QGeoCoordinate home{0.0, 0.0};
    int reads = 0;
};

class FakeLinkPlanHooks : public InstalledFake<LinkPlanHooks>
{
public:
    void missionCountSent() override { ++missionCounts; }
    void stopCameraTriggerDistance() override { ++triggerStops; }
    void resetTriggerLocations() override { ++triggerResets; }

    int missionCounts = 0;
    int triggerStops = 0;
    int triggerResets = 0;
};

class FakeNpntHooks : public InstalledFake<NpntHooks>
{
public:
    void requestDroneId() override { ++idRequests; }
    void boardDroneId(const QString &droneId) override { droneIds.append(droneId); }
    void npntBreachNotice(const QString &notice) override { breaches.append(notice); }

    int idRequests = 0;
    QStringList droneIds;
    QStringList breaches;
};

class FakeVehicleReports : public InstalledFake<VehicleReports>
{
public:
    void setHomePosition(double latitude, double longitude, double altitudeMeters) override
    {
        homes.append(QGeoCoordinate(latitude, longitude, altitudeMeters));
    }
    void mountOrientation(const mavlink_message_t &message) override { mountFrames.append(message.msgid); }
    void downloadedWaypointShown(const QGeoCoordinate &coordinate, double altitudeMeters, bool first) override
    {
        // The altitude comes from the argument; any altitude held by the coordinate itself is
        // dropped.
        shownWaypoints.append(QGeoCoordinate(coordinate.latitude(), coordinate.longitude(), altitudeMeters));
        firstShown.append(first);
    }

    QList<QGeoCoordinate> homes;
    QList<uint32_t> mountFrames;
    QList<QGeoCoordinate> shownWaypoints;
    QList<bool> firstShown;
};

class FakeRcCalibrationFeed : public InstalledFake<RcCalibrationFeed>
{
public:
    // The pointer carries no length, so the caller must supply at least 18 values. They are
    // copied.
    void rcChannelsReceived(const uint16_t *channels) override { received.append(QVector<uint16_t>(channels, channels + 18)); }
    void rcChannelsCounted(const uint16_t *channels) override { counted.append(QVector<uint16_t>(channels, channels + 18)); }

    QList<QVector<uint16_t>> received;
    QList<QVector<uint16_t>> counted;
};

#endif // FAKELINKSERVICES_H
