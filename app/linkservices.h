/*
 * Lets the link layer reach the station through abstract interfaces, so link code need not include
 * the app's classes. The adapters declare no data members, so two instances of one class work on
 * the same station objects and nothing has to be carried over when one is replaced.
 */
#ifndef APP_LINKSERVICES_H
#define APP_LINKSERVICES_H

// The station's side of the interfaces the link (link/) and its receive side (mavlink_rx/) read;
// app/compositionroot.cpp creates and installs them. Each reaches the shell's objects on every
// call, so making them creates nothing.

#include "link/linkplanhooks.h"
#include "link/linkplaninputs.h"
#include "link/linksettings.h"
#include "link/npnthooks.h"
#include "link/operatornotices.h"
#include "link/rccalibrationmap.h"
#include "mavlink_rx/rccalibrationfeed.h"
#include "mavlink_rx/vehiclereports.h"

class StationOperatorNotices : public OperatorNotices
{
public:
    void speak(const QString &text, bool interrupt) override;
    void warningNotice(const QString &text) override;
    void stationLog(const QString &tag, const QString &value) override;
};

class StationLinkSettings : public LinkSettings
{
public:
    // An empty optional means that no settings file exists, which is distinct from a stored 0.
    std::optional<int> storedDisconnectTime() override;
    void storeDisconnectTime(int value) override;
    bool manualRebootPending() override;
    double planeMinSpeed() override;
    double planeMaxSpeed() override;
};

class StationRcCalibrationMap : public RcCalibrationMap
{
public:
    int rcChannel(RcFunction function) override;
    // `count` is the number of values readable at `channels`.
    void gimbalRcChannels(const uint16_t *channels, int count) override;
};

class StationLinkPlanInputs : public LinkPlanInputs
{
public:
    // Returned by value: a plan changed afterwards needs a new call.
    MissionPlanInputs missionPlanInputs() override;
    QString planName() override;
    QGeoCoordinate planHome() override;
};

class StationLinkPlanHooks : public LinkPlanHooks
{
public:
    void missionCountSent() override;
    void stopCameraTriggerDistance() override;
    void resetTriggerLocations() override;
};

class StationNpntHooks : public NpntHooks
{
public:
    void requestDroneId() override;
    // Both stores the id and announces it, so a caller need not do either.
    void boardDroneId(const QString &droneId) override;
    void npntBreachNotice(const QString &notice) override;
};

class StationVehicleReports : public VehicleReports
{
public:
    void setHomePosition(double latitude, double longitude, double altitudeMeters) override;
    void mountOrientation(const mavlink_message_t &message) override;
    // `first` marks the waypoint whose altitude becomes the flight altitude.
    void downloadedWaypointShown(const QGeoCoordinate &coordinate, double altitudeMeters, bool first) override;
};

// Both calls take a bare pointer without a length, so the caller has to supply as many channels as
// the calibration controller reads.
class StationRcCalibrationFeed : public RcCalibrationFeed
{
public:
    void rcChannelsReceived(const uint16_t *channels) override;
    void rcChannelsCounted(const uint16_t *channels) override;
};

#endif // APP_LINKSERVICES_H
