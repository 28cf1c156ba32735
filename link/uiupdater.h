#ifndef UIUPDATER_H
#define UIUPDATER_H

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Store of the latest vehicle telemetry behind the instrument panels. The receive handlers call the
// setters on the GUI thread; QML and other classes read the values back through the getters. Values
// are never reset: after the link closes the getters keep returning the last values received.
class UIUpdater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double gpsHDOP READ getGPS_HDOPValue WRITE setGpsHDOP NOTIFY gpsDataChanged)

public:
    static constexpr int RcChannelCount = 18;

    explicit UIUpdater(QObject *parent = nullptr);

    static UIUpdater *getInstance();

    void setHeartbeatValues(uint8_t type, uint8_t autopilot, uint8_t base_mode, int custom_mode,
                            uint8_t system_status, uint8_t mavlink_version);
    void setSysStatusValues(uint16_t load, int sensorsPresent, int sensorsEnabled, int sensorsHealth,
                            double batteryVoltage, uint16_t batteryRemaining);
    void setGPSRawValues(double latitude, double longitude, double altitude, uint16_t velocity,
                         uint8_t satellitesVisible, uint16_t epv, double eph);
    void setAttitudeValues(float roll, float pitch, float yaw, float rollSpeed, float pitchSpeed,
                           float yawSpeed);
    void setGlobalPositionValues(int16_t vx, int16_t vy, int16_t vz, double relativeAltitude);
    void setVFRHUDValues(float airspeed, float groundspeed, float altitude, float climb, int throttle,
                         int heading);
    void setBatteryStatusValues(int16_t temperature, double voltage, int current, int remaining,
                                int timeRemaining);
    void setVibrationValues(float vibrationX, float vibrationY, float vibrationZ, int clipping0,
                            int clipping1, int clipping2);
    // Copies the eighteen pulse widths (channel 1 first); keeps no pointer.
    void setRCChannelPWMValues(const uint16_t *rcChannels);
    void setRCChannelCounts(uint8_t count);
    void setRCThrottlePWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3, uint16_t rcChan4,
                               uint16_t rcChan5, uint16_t rcChan6, uint16_t rcChan7, uint16_t rcChan8);
    void setRCRollPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3, uint16_t rcChan4,
                           uint16_t rcChan5, uint16_t rcChan6, uint16_t rcChan7, uint16_t rcChan8);
    void setRCPitchPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3, uint16_t rcChan4,
                            uint16_t rcChan5, uint16_t rcChan6, uint16_t rcChan7, uint16_t rcChan8);
    void setRCYawPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3, uint16_t rcChan4,
                          uint16_t rcChan5, uint16_t rcChan6, uint16_t rcChan7, uint16_t rcChan8);
    void setMagCalProgressValues(uint8_t compassId, uint8_t calStatus, uint8_t completionPct);
    void setGpsHDOP(double hdop);
    // GPS_RAW_INT fix_type (GPS_FIX_TYPE); emits nothing, the position setter that follows does.
    void setGPSFixType(uint8_t fixType) { m_gpsFixType = fixType; }

    // The eighteen channel values of the last RC_CHANNELS, for callers outside QML.
    const uint16_t *getRCPWMChanDataToUpdater() const { return m_rcChannelsPWM; }

    // Where the plan's home comes from for the heading to home; tests replace it. The default
    // reads the home that the plan statistics hold.
    using HomeSource = std::function<QGeoCoordinate()>;
    void setPlanHomeSource(HomeSource source);

    // Whether a heartbeat's base mode says the vehicle is armed.
    static bool armedInBaseMode(int baseMode);

    // Angle in radians brought into [-pi, pi] the way the attitude display expects.
    static double wrapToPi(double angle);

public slots:
    QString getFlightArmedDisArmedStatus() const;
    bool getArmedStatus() const;
    int getCustomModeValue() const { return m_customMode; }
    int getTypeValue() const { return m_type; }
    int getAutoPilotValue() const { return m_autopilot; }
    int getBaseModeValue() const { return m_baseMode; }
    int getSystemStatusValue() const { return m_systemStatus; }
    double getSystemBatteryRemaining() const { return m_sysBatteryRemaining; }
    double getSystemBatteryVoltage() const { return m_sysBatteryVoltage; }
    int getMavlinkVersionValue() const { return m_mavlinkVersion; }
    float getHeadingToHome() const;
    int getLoadValue() const { return m_load; }
    // SYS_STATUS sensor bitmasks (MAV_SYS_STATUS_SENSOR).
    int getSensorsPresent() const { return m_sensorsPresent; }
    int getSensorsEnabled() const { return m_sensorsEnabled; }
    int getSensorsHealth() const { return m_sensorsHealth; }
    double getGPSLatitudeValue() const { return m_gpsLatitude; }
    double getGPSLongitudeValue() const { return m_gpsLongitude; }
    double getGPSAltitudeValue() const { return m_gpsAltitude; }
    double getGPS_HDOPValue() const { return m_gpsHDOP; }
    double getGPS_VDOPValue() const { return m_gpsEpv * 0.01; }
    int getGPSVelocityValue() const { return m_gpsVelocity; }
    int getGPSSatelliteVisibleValue() const { return m_gpsSatellites; }
    int getGPSFixType() const { return m_gpsFixType; }
    double getRelativeAltitudeValue() const { return m_relativeAltitude; }
    float getRollValue() const { return m_roll; }
    float getPitchValue() const { return m_pitch; }
    float getYawValue() const { return m_yaw; }
    float getRollSpeedValue() const { return m_rollSpeed; }
    float getPitchSpeedValue() const { return m_pitchSpeed; }
    float getYawSpeedValue() const { return m_yawSpeed; }
    double getRollAngleValue() const { return m_rollAngle; }
    double getPitchAngleValue() const { return m_pitchAngle; }
    double getYawAngleValue() const { return m_yawAngle; }
    float getVFRAirSpeedValue() const { return m_vfrAirspeed; }
    float getVFRGroundSpeedValue() const { return m_vfrGroundspeed; }
    float getVFRAltitudeValue() const { return m_vfrAltitude; }
    float getVFRClimbValue() const { return m_vfrClimb; }
    int getVFRThrottleValue() const { return m_vfrThrottle; }
    int getVFRHeadingValue() const { return m_vfrHeading; }
    int getBatteryTemperatureValue() const { return m_batteryTemperature; }
    double getBatteryVoltageValue() const { return m_batteryVoltage; }
    int getBatteryCurrentValue() const { return m_batteryCurrent; }
    int getBatteryPercentageValue() const { return m_batteryRemaining; }
    int getTimeRemainingValue() const { return m_batteryTimeRemaining; }
    int getXSpeedValue() const { return m_vx; }
    int getYSpeedValue() const { return m_vy; }
    int getZSpeedValue() const { return m_vz; }
    QString getCustomeMode();
    int getRCThrottlePWMValue() const { return m_rcThrottlePWM; }
    int getRCRollPWMValue() const { return m_rcRollPWM; }
    int getRCPitchPWMValue() const { return m_rcPitchPWM; }
    int getRCYawPWMValue() const { return m_rcYawPWM; }
    // The screens pass the throttle channel number; the answer is the throttle channel's PWM.
    int getRCPWMChannelValue(int channelNum) const;
    int getMagStatus() const { return m_magStatus; }
    int getMagId() const { return m_magId; }
    int getMagCalPercentage() const { return m_magCalPercentage; }
    int getRCChannelCounts() const { return m_rcChannelCount; }
    void setSequenceNumberOfMissionWaypoint(int seq) { m_missionSequence = seq; }
    int getSequenceNumberOfMissionWaypoint() const { return m_missionSequence; }
    float getVibrationX() const { return m_vibrationX; }
    float getVibrationY() const { return m_vibrationY; }
    float getVibrationZ() const { return m_vibrationZ; }
    int getClipping0() const { return m_clipping0; }
    int getClipping1() const { return m_clipping1; }
    int getClipping2() const { return m_clipping2; }

public:
    Q_INVOKABLE QStringList getCustomeModeList();
    Q_INVOKABLE QStringList getModeList() const { return m_modeList; }

    static const QStringList &copterModeTable();
    static const QStringList &planeModeTable();

signals:
    void gpsDataChanged();
    // Emitted after the values are stored, so a reader sees the new ones; the fly view coalesces
    // them to its display rate.
    void heartbeatStored();
    void attitudeStored();
    // GPS_RAW_INT: position, satellites, fix.
    void positionStored();
    // SYS_STATUS, GLOBAL_POSITION_INT, VFR_HUD, BATTERY_STATUS.
    void valuesStored();
    void vibrationStored();
    // MAG_CAL_PROGRESS: compass id, status and percentage.
    void magCalProgressStored();

private:
    // Stores rcChannels[channel - 1] into *target when channel is 1..8.
    static void storeMappedChannel(int channel, const uint16_t (&chans)[8], int *target);

    // Heartbeat
    bool m_heartbeatSeen = false;
    int m_type = 0;
    int m_autopilot = 0;
    int m_baseMode = 0;
    int m_customMode = 0;
    int m_systemStatus = 0;
    int m_mavlinkVersion = 0;

    // System status
    uint16_t m_load = 0;
    int m_sensorsPresent = 0;
    int m_sensorsEnabled = 0;
    int m_sensorsHealth = 0;
    double m_sysBatteryVoltage = 0.0;
    uint16_t m_sysBatteryRemaining = 0;

    // GPS
    double m_gpsLatitude = 0.0;
    double m_gpsLongitude = 0.0;
    double m_gpsAltitude = 0.0;
    double m_gpsHDOP = 0.0;
    uint16_t m_gpsEpv = 0;
    uint16_t m_gpsVelocity = 0;
    uint8_t m_gpsSatellites = 0;
    uint8_t m_gpsFixType = 0;

    // Attitude
    float m_roll = 0.0f;
    float m_pitch = 0.0f;
    float m_yaw = 0.0f;
    float m_rollSpeed = 0.0f;
    float m_pitchSpeed = 0.0f;
    float m_yawSpeed = 0.0f;
    float m_rollAngle = 0.0f;
    float m_pitchAngle = 0.0f;
    float m_yawAngle = 0.0f;

    // Global position
    int16_t m_vx = 0;
    int16_t m_vy = 0;
    int16_t m_vz = 0;
    double m_relativeAltitude = 0.0;

    // VFR HUD
    float m_vfrAirspeed = 0.0f;
    float m_vfrGroundspeed = 0.0f;
    float m_vfrAltitude = 0.0f;
    float m_vfrClimb = 0.0f;
    int m_vfrThrottle = 0;
    int m_vfrHeading = 0;

    // Battery status
    int m_batteryTemperature = 0;
    double m_batteryVoltage = 0.0;
    int m_batteryCurrent = 0;
    int m_batteryRemaining = 0;
    int m_batteryTimeRemaining = 0;

    // RC
    uint16_t m_rcChannelsPWM[RcChannelCount] = {};
    uint8_t m_rcChannelCount = 0;
    int m_rcThrottlePWM = 0;
    int m_rcRollPWM = 0;
    int m_rcPitchPWM = 0;
    int m_rcYawPWM = 0;

    // Compass calibration
    uint8_t m_magId = 0;
    uint8_t m_magStatus = 0;
    uint8_t m_magCalPercentage = 0;

    // Vibration
    float m_vibrationX = 0.0f;
    float m_vibrationY = 0.0f;
    float m_vibrationZ = 0.0f;
    int m_clipping0 = 0;
    int m_clipping1 = 0;
    int m_clipping2 = 0;

    int m_missionSequence = 0;

    QStringList m_modeList;
    QString m_lastModeName;

    HomeSource m_planHomeSource;
};

#endif // UIUPDATER_H
