#pragma once

// Drives a FakeVehicle the way a flying vehicle would talk to the station's screens: heartbeat
// state, the telemetry messages behind the instrument panel, markers, status texts, and a copter
// identity (firmware banner and a short parameter list) so the station knows the vehicle type.
// Its operations are invokable, so QML tests can use it as a context property; it also reports
// which flight commands the vehicle received.

#include "fakevehicle.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class TelemetryScript : public QObject
{
    Q_OBJECT
public:
    explicit TelemetryScript(QObject *parent = nullptr);

    FakeVehicle *vehicle() { return &m_vehicle; }

    // A UDP port on 127.0.0.1 that nothing listens on right now.
    Q_INVOKABLE static int freeUdpPort();

    // ---- Transports ----
    Q_INVOKABLE int listenTcp();                 // returns the port, 0 on failure
    Q_INVOKABLE bool startUdp(int stationPort);
    // A disarmed copter in stabilize over UDP, heartbeat every 250 ms, answering the parameter download
    // with its identity: the station's UDP port to connect to, 0 on failure.
    Q_INVOKABLE int startDisarmedCopterOverUdp();
    // The path of the pty's slave, which the station opens as its serial port; empty on failure.
    Q_INVOKABLE QString openPty() { return m_vehicle.openPty() ? m_vehicle.ptyPath() : QString(); }
    Q_INVOKABLE void disconnectLink() { m_vehicle.disconnectLink(); }
    Q_INVOKABLE void stop();
    Q_INVOKABLE bool hasTcpClient() const { return m_vehicle.hasTcpClient(); }
    // Frames received from the station so far.
    Q_INVOKABLE int receivedFrameCount() const { return m_vehicle.frameCount(); }
    Q_INVOKABLE void clearFrames() { m_vehicle.clearFrames(); }

    // ---- Identity ----
    // Answers the station's parameter download with a short copter parameter list, preceded by the
    // firmware banner that tells the station it talks to a copter.
    Q_INVOKABLE void announceCopter();
    // The same without waiting for a request (a UDP station learns the vehicle only from its sends).
    Q_INVOKABLE void sendCopterIdentity();
    // Further parameters (name to value, sent as 32-bit floats) after those of the copter list.
    Q_INVOKABLE void addParameters(const QVariantMap &values);
    // The value the vehicle holds now (written by the station's PARAM_SET); NaN when unknown.
    Q_INVOKABLE double parameterValue(const QString &name) const;
    // Whether the vehicle answers a parameter download at all (on by default).
    Q_INVOKABLE void setParameterReply(bool on) { m_vehicle.setParamAutoReply(on); }

    // ---- Heartbeat ----
    Q_INVOKABLE void setHeartbeat(int baseMode, int customMode);
    Q_INVOKABLE void startHeartbeat(int intervalMs) { m_vehicle.startHeartbeat(intervalMs); }
    Q_INVOKABLE void stopHeartbeat() { m_vehicle.stopHeartbeat(); }
    Q_INVOKABLE void sendHeartbeat() { m_vehicle.sendHeartbeat(); }
    // The MAV_TYPE the heartbeats report from now on (2 quadrotor, 1 fixed wing, 20 VTOL quadrotor).
    Q_INVOKABLE void setVehicleKind(int mavType);

    // ---- Telemetry (units as the screens show them) ----
    Q_INVOKABLE void sendSysStatus(double voltage, int remainingPercent);
    Q_INVOKABLE void sendBatteryStatus(double voltage, int remainingPercent);
    Q_INVOKABLE void sendGps(double latitude, double longitude, double altitudeM, int satellites, double hdop);
    // The same with the fix type given (GPS_FIX_TYPE); sendGps derives it from the satellites.
    Q_INVOKABLE void sendGpsWithFix(double latitude, double longitude, double altitudeM, int satellites,
                                    double hdop, int fixType);
    Q_INVOKABLE void sendAttitude(double rollDeg, double pitchDeg, double yawDeg);
    Q_INVOKABLE void sendVfrHud(double airSpeed, double groundSpeed, double altitudeM, double climb,
                                int headingDeg);
    Q_INVOKABLE void sendGlobalPosition(double latitude, double longitude, double relativeAltitudeM,
                                        int headingDeg);
    Q_INVOKABLE void sendRcChannels(int rssiPercent);
    // RC_CHANNELS with these values on channels 1, 2, ... (the rest 0) and this channel count.
    Q_INVOKABLE void sendRcChannelValues(const QVariantList &values, int count);
    Q_INVOKABLE void sendServoOutput(int servo9Pwm);
    // MAG_CAL_PROGRESS of an on-board compass calibration.
    Q_INVOKABLE void sendMagCalProgress(int compassId, int percent);
    Q_INVOKABLE void sendCameraFeedback(double latitude, double longitude);
    Q_INVOKABLE void sendHomePosition(double latitude, double longitude, double altitudeM);
    Q_INVOKABLE void sendStatusText(int severity, const QString &text) { m_vehicle.sendStatusText(uint8_t(severity), text); }
    // One round of the instrument panel's messages (attitude, GPS, VFR HUD, position, status).
    Q_INVOKABLE void sendTelemetryRound(double latitude, double longitude, double relativeAltitudeM,
                                        double voltage, int remainingPercent, double yawDeg);

    // ---- A replayed flight ----
    // Rounds of a flight sent one per interval: each a map of "latitude", "longitude", "altitude"
    // (relative, m), "heading" (deg) and, optionally, "spraying" (servo 9 in the sprayer's band)
    // and "shot" (a camera shot at that position). Returns at once; replayFinished() follows the
    // last round. A replay under way is replaced.
    Q_INVOKABLE void replayFlight(const QVariantList &rounds, int intervalMs);
    Q_INVOKABLE bool replaying() const { return m_replayTimer != 0; }
    // The rounds of a straight leg flown at `altitudeM`, one per `stepMetres` from `from` to `to`
    // (both ends included); a shot every `shotSpacingMetres` along it when that is above 0.
    Q_INVOKABLE static QVariantList straightLeg(double fromLatitude, double fromLongitude, double toLatitude,
                                                double toLongitude, double altitudeM, double stepMetres,
                                                bool spraying, double shotSpacingMetres = 0);

    // ---- What the vehicle received ----
    Q_INVOKABLE int commandCount(int command) const;
    // param1..param7 and confirmation of the last COMMAND_LONG with that command; empty if none.
    Q_INVOKABLE QVariantMap lastCommand(int command) const;
    Q_INVOKABLE int setModeCount() const;
    // Value of the last PARAM_SET of that name; an invalid variant if none arrived.
    Q_INVOKABLE QVariant lastParamSet(const QString &name) const;
    Q_INVOKABLE int paramSetCount() const { return m_vehicle.count(MAVLINK_MSG_ID_PARAM_SET); }
    // custom_mode and base_mode of the last SET_MODE; empty if none.
    Q_INVOKABLE QVariantMap lastSetMode() const;
    Q_INVOKABLE void setCommandResult(int command, int result) { m_vehicle.setCommandResult(uint16_t(command), result); }
    // chan1_raw ... chan18_raw of the last RC_CHANNELS_OVERRIDE; empty if none arrived.
    Q_INVOKABLE QVariantList lastRcOverride() const;
    Q_INVOKABLE int rcOverrideCount() const { return m_vehicle.count(MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE); }

    // ---- On-board logs ----
    // The vehicle's log store: one log per size, filled with a pattern that depends on its index,
    // so a shifted or mixed-up chunk shows in a comparison.
    Q_INVOKABLE void setOnboardLogSizes(const QVariantList &sizes);
    static QByteArray onboardLogBytes(int index, int size);
    // Whether the file holds exactly the bytes of the store's log at that index.
    Q_INVOKABLE bool fileMatchesOnboardLog(const QString &path, int index) const;

signals:
    void replayFinished();

private:
    void sendRound(const QVariantMap &round);

    FakeVehicle m_vehicle;
    int m_copterHandler = 0;
    int m_replayTimer = 0;
    QVariantList m_replay;
    int m_replayNext = 0;
};
