#ifndef FLYVIEWPRESENTER_H
#define FLYVIEWPRESENTER_H

#include "app/flightcoverage.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QTimer;

// What the fly view shows and offers, decided from the link and the telemetry store: valid
// positions, the battery fallback, unit texts, which actions are possible, whether the values are
// stale, and the vehicle's answer to every command the view sends. The page binds to the
// properties; all rules live here. The vehicle may stream far faster than a page can be redrawn,
// so stored telemetry is coalesced to the display rate: each group is published at most once per
// period, and the newest value always within one period; state changes are published at once.
// A flight it sees (armed to disarmed) is also run through live tracking.
class FlyViewPresenter : public QObject
{
    Q_OBJECT
    // Shown state, published at once: link, arming, mode, what the actions offer.
    Q_PROPERTY(bool linkOpen READ linkOpen NOTIFY stateChanged)
    Q_PROPERTY(bool vehicleSeen READ vehicleSeen NOTIFY stateChanged)
    Q_PROPERTY(bool waitingForVehicle READ waitingForVehicle NOTIFY stateChanged)
    Q_PROPERTY(bool stale READ stale NOTIFY stateChanged)
    Q_PROPERTY(int staleSeconds READ staleSeconds NOTIFY stateChanged)
    Q_PROPERTY(QString staleText READ staleText NOTIFY stateChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY stateChanged)
    Q_PROPERTY(QString armedText READ armedText NOTIFY stateChanged)
    Q_PROPERTY(QString flightMode READ flightMode NOTIFY stateChanged)
    Q_PROPERTY(QStringList modeList READ modeList NOTIFY stateChanged)
    Q_PROPERTY(bool airborne READ airborne NOTIFY stateChanged)
    Q_PROPERTY(bool missionPaused READ missionPaused NOTIFY stateChanged)
    Q_PROPERTY(bool canArm READ canArm NOTIFY stateChanged)
    Q_PROPERTY(bool canDisarm READ canDisarm NOTIFY stateChanged)
    Q_PROPERTY(bool canTakeOff READ canTakeOff NOTIFY stateChanged)
    Q_PROPERTY(bool canLand READ canLand NOTIFY stateChanged)
    Q_PROPERTY(bool canReturnToLaunch READ canReturnToLaunch NOTIFY stateChanged)
    Q_PROPERTY(bool canPause READ canPause NOTIFY stateChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY stateChanged)
    Q_PROPERTY(bool canChangeMode READ canChangeMode NOTIFY stateChanged)
    Q_PROPERTY(bool canRequestHome READ canRequestHome NOTIFY stateChanged)
    // The vehicle sprays (a spraying plan, or its sprayer is enabled): the sprayer controls show.
    Q_PROPERTY(bool sprayerFitted READ sprayerFitted NOTIFY stateChanged)
    Q_PROPERTY(bool canSpray READ canSpray NOTIFY stateChanged)
    Q_PROPERTY(QString typeReason READ typeReason NOTIFY stateChanged)
    // Actions sent and not yet answered (Action values); their controls show that they wait.
    Q_PROPERTY(QVariantList waitingActions READ waitingActions NOTIFY stateChanged)
    // Attitude and map, at most once a tick (kTickMs).
    Q_PROPERTY(double roll READ roll NOTIFY attitudeChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY attitudeChanged)
    Q_PROPERTY(double heading READ heading NOTIFY attitudeChanged)
    Q_PROPERTY(bool vehicleValid READ vehicleValid NOTIFY positionChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY positionChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    // The ground covered in the current flight (the map's bands and the figure).
    Q_PROPERTY(FlightCoverage *coverage READ coverage CONSTANT)
    // Instrument values, at most once every other tick.
    Q_PROPERTY(double altitude READ altitude NOTIFY valuesChanged)
    Q_PROPERTY(double batteryVoltage READ batteryVoltage NOTIFY valuesChanged)
    Q_PROPERTY(int batteryRemaining READ batteryRemaining NOTIFY valuesChanged)
    Q_PROPERTY(int satellites READ satellites NOTIFY valuesChanged)
    Q_PROPERTY(double hdop READ hdop NOTIFY valuesChanged)
    Q_PROPERTY(int gpsFixType READ gpsFixType NOTIFY valuesChanged)
    Q_PROPERTY(bool homeValid READ homeValid NOTIFY valuesChanged)
    Q_PROPERTY(double homeLatitude READ homeLatitude NOTIFY valuesChanged)
    Q_PROPERTY(double homeLongitude READ homeLongitude NOTIFY valuesChanged)
    Q_PROPERTY(QString altitudeText READ altitudeText NOTIFY valuesChanged)
    Q_PROPERTY(QString groundSpeedText READ groundSpeedText NOTIFY valuesChanged)
    Q_PROPERTY(QString airSpeedText READ airSpeedText NOTIFY valuesChanged)
    Q_PROPERTY(QString climbText READ climbText NOTIFY valuesChanged)
    Q_PROPERTY(QString batteryVoltageText READ batteryVoltageText NOTIFY valuesChanged)
    Q_PROPERTY(QString batteryRemainingText READ batteryRemainingText NOTIFY valuesChanged)
    Q_PROPERTY(QString gpsFixText READ gpsFixText NOTIFY valuesChanged)
    Q_PROPERTY(QString distanceUnitLabel READ distanceUnitLabel NOTIFY valuesChanged)
    // Ground distance flown since the vehicle armed, in the display unit.
    Q_PROPERTY(QString coveredDistanceText READ coveredDistanceText NOTIFY valuesChanged)
    // Processor load, sensor health and vibration from the vehicle's reports; "N/A" until they came.
    Q_PROPERTY(QString loadText READ loadText NOTIFY valuesChanged)
    Q_PROPERTY(QString sensorHealthText READ sensorHealthText NOTIFY valuesChanged)
    Q_PROPERTY(bool sensorsHealthy READ sensorsHealthy NOTIFY valuesChanged)
    Q_PROPERTY(QString vibrationText READ vibrationText NOTIFY valuesChanged)
    Q_PROPERTY(int vibrationLevel READ vibrationLevel NOTIFY valuesChanged)
    // In flight: whether the battery still holds what the way home takes, and the voltage it takes.
    Q_PROPERTY(QString batteryAdvice READ batteryAdvice NOTIFY valuesChanged)
    Q_PROPERTY(bool batteryReturnAdvised READ batteryReturnAdvised NOTIFY valuesChanged)
    Q_PROPERTY(QString commandText READ commandText NOTIFY commandAnswered)
    // The page is shown: values and attitude are published only then (state always is).
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int commandTimeoutMs READ commandTimeoutMs WRITE setCommandTimeoutMs)

public:
    // The actions whose answers are followed.
    enum Action { Arm, Disarm, TakeOff, Land, ReturnToLaunch, Pause, Continue, ModeChange, RequestHome, SprayOn, SprayOff };
    Q_ENUM(Action)

    // How hard the vehicle shakes: below 30 m/s² is good, from 60 its vibration failsafe acts.
    enum VibrationLevel { VibrationUnknown, VibrationGood, VibrationHigh, VibrationSevere };
    Q_ENUM(VibrationLevel)
    static constexpr double kVibrationHigh = 30.0;
    static constexpr double kVibrationSevere = 60.0;

    // How the vehicle answered: a MAV_RESULT, or one of these.
    static constexpr int NoAnswer = -1;

    // Above this relative altitude an armed vehicle counts as flying.
    static constexpr double kAirborneMetres = 1.0;
    // The flown track (the plan's completed path) keeps a point per this many metres, and at most
    // this many points.
    static constexpr double kTrailSpacingMetres = 2.0;
    static constexpr int kTrailMaxPoints = 5000;
    // A position this far from the last trail point is another vehicle (or a replay): its trail
    // starts afresh instead of a line joining the two.
    static constexpr double kTrailJumpMetres = 2000.0;
    // The page is updated on ticks at least this far apart (at most 30 a second): attitude and map
    // on any tick, the instrument values on every other one (at most 15 a second), so both land in
    // the same frame.
    static constexpr int kTickMs = 34;
    static constexpr int kValuesMs = 2 * kTickMs;
    // The map is moved to the vehicle only when it leaves the middle of the map, this share of its
    // width and height: a map that stands still redraws only what moves on it.
    static constexpr double kFollowBox = 0.5;
    // How often the page re-reads what has no change signal (units, home, link open, stale time).
    static constexpr int kPollMs = 250;
    // A battery sample for the return advice every second of a flight.
    static constexpr int kBatterySampleMs = 1000;

    explicit FlyViewPresenter(QObject *parent = nullptr);
    ~FlyViewPresenter() override;

    // ---- Rules, also used by other pages ----
    // A position the vehicle can be at: finite, within the earth's ranges, and not the 0/0 the
    // autopilot reports without a fix.
    Q_INVOKABLE static bool isValidCoordinate(double latitude, double longitude);
    // Battery remaining in percent, -1 when the report says unknown (-1 sent, 65535 after widening).
    static int knownPercent(double remaining);
    // A battery voltage that was measured: 0 and UINT16_MAX mV are the "not known" values.
    static bool knownVoltage(double volts);
    // The text shown for an answer to an action (MAV_RESULT or NoAnswer).
    static QString answerText(Action action, int result);
    // Whether the page asks the operator before sending: a disarm always, a land or return while
    // flying.
    Q_INVOKABLE bool asksFirst(int action) const;
    Q_INVOKABLE bool isWaiting(int action) const;
    // Modes an operator can pick from a mode table (reserved and autopilot-only entries left out).
    static QStringList selectableModes(const QStringList &table);
    // "47.397742° N, 8.545594° E".
    static QString positionTextOf(double latitude, double longitude);
    // The map's scale bar: the longest round length (1, 2 or 5 times a power of ten, in metres or
    // feet) that fits maxPixels at metresPerPixel. {"pixels": width, "text": "200 m"}; empty when the
    // scale is unknown.
    Q_INVOKABLE QVariantMap scaleBar(double metresPerPixel, int maxPixels) const;
    // The same for a unit label ("fts" for feet); the plan view's map uses it too.
    static QVariantMap scaleBarFor(double metresPerPixel, int maxPixels, const QString &distanceUnitLabel);
    // Map plugin parameters from their stored JSON object text, with Qt's osm offline tile folder
    // added when one is set and not named already; text that is no JSON object gives none, and a
    // warning prefixed with `page`.
    Q_INVOKABLE static QVariantMap mapPluginParameters(const QString &json, const QString &offlineTileFolder,
                                                       const QString &page);
    // Whether a map following the vehicle must be moved for the vehicle at (x, y) of a map of that
    // size: when it is outside the middle box or not on the map at all (NaN).
    Q_INVOKABLE static bool mustRecentre(double x, double y, double width, double height);

    // ---- Reading ----
    // Reads and publishes everything now.
    Q_INVOKABLE void refresh();
    bool active() const { return m_active; }
    void setActive(bool active);

    // ---- Actions (each checks that it is offered) ----
    Q_INVOKABLE void arm();
    Q_INVOKABLE void disarm();
    // Guided mode, then take-off; an unarmed vehicle is armed first and takes off after the delay.
    Q_INVOKABLE void takeOff(int altitude, int armDelaySeconds);
    Q_INVOKABLE void land();
    Q_INVOKABLE void returnToLaunch();
    Q_INVOKABLE void pauseMission();
    Q_INVOKABLE void continueMission();
    Q_INVOKABLE void selectMode(const QString &mode);
    // Menu index into modeList.
    Q_INVOKABLE void selectModeAt(int index);
    // Asks the vehicle for its home position (the map's home marker follows its answer).
    Q_INVOKABLE void requestHome();
    // Starts or stops the sprayer now.
    Q_INVOKABLE void setSprayer(bool on);

    bool linkOpen() const { return m_linkOpen; }
    bool vehicleSeen() const { return m_vehicleSeen; }
    bool waitingForVehicle() const { return m_linkOpen && !m_vehicleSeen; }
    bool stale() const { return m_stale; }
    int staleSeconds() const;
    QString staleText() const;
    bool armed() const { return m_armed; }
    QString armedText() const { return m_armedText; }
    QString flightMode() const { return m_flightMode; }
    QStringList modeList() const { return m_modeList; }
    double roll() const { return m_roll; }
    double pitch() const { return m_pitch; }
    double heading() const { return m_heading; }
    double altitude() const { return m_altitude; }
    bool airborne() const { return m_airborne; }
    double batteryVoltage() const { return m_batteryVoltage; }
    int batteryRemaining() const { return m_batteryRemaining; }
    int satellites() const { return m_satellites; }
    double hdop() const { return m_hdop; }
    int gpsFixType() const { return m_gpsFixType; }
    bool vehicleValid() const { return m_vehicleValid; }
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    bool homeValid() const { return m_homeValid; }
    double homeLatitude() const { return m_homeLatitude; }
    double homeLongitude() const { return m_homeLongitude; }
    QString altitudeText() const { return m_altitudeText; }
    QString groundSpeedText() const { return m_groundSpeedText; }
    QString airSpeedText() const { return m_airSpeedText; }
    QString climbText() const { return m_climbText; }
    QString batteryVoltageText() const;
    QString batteryRemainingText() const;
    QString positionText() const;
    QString gpsFixText() const;
    QString distanceUnitLabel() const { return m_distanceUnitLabel; }
    QString coveredDistanceText() const { return m_coveredDistanceText; }
    // Metres flown over the ground since the vehicle armed (the flight records' covered distance).
    double coveredMeters() const { return m_coveredMeters; }
    QString loadText() const { return m_loadText; }
    QString sensorHealthText() const { return m_sensorHealthText; }
    bool sensorsHealthy() const { return m_sensorsHealthy; }
    QString vibrationText() const { return m_vibrationText; }
    int vibrationLevel() const { return m_vibrationLevel; }
    // The names of the sensors the vehicle has and uses but reports unhealthy (SYS_STATUS masks).
    static QStringList unhealthySensors(quint32 present, quint32 enabled, quint32 health);
    static int vibrationLevelOf(double x, double y, double z);
    QString batteryAdvice() const { return m_batteryAdvice; }
    bool batteryReturnAdvised() const { return m_batteryReturnAdvised; }
    // The advice for a threshold and a verdict.
    static QString batteryAdviceText(bool returnAdvised, double thresholdVolts);
    bool missionPaused() const { return m_missionPaused; }
    bool canCommand() const { return m_linkOpen && m_vehicleSeen && !m_stale; }
    bool canArm() const { return canCommand() && !m_armed; }
    bool canDisarm() const { return canCommand() && m_armed; }
    // Take-off, land and the mode menu send numbers that depend on the vehicle type.
    bool typeKnown() const { return m_typeReason.isEmpty(); }
    QString typeReason() const { return m_typeReason; }
    bool canTakeOff() const { return canCommand() && typeKnown() && !airborne(); }
    bool canLand() const { return canCommand() && typeKnown() && m_armed; }
    bool canReturnToLaunch() const { return canCommand() && m_armed; }
    bool canPause() const { return canCommand() && m_armed && !m_missionPaused; }
    bool canContinue() const { return canCommand() && m_armed && m_missionPaused; }
    bool canChangeMode() const { return canCommand() && typeKnown() && !m_modeList.isEmpty(); }
    bool canRequestHome() const { return canCommand(); }
    bool sprayerFitted() const { return m_sprayerFitted; }
    bool canSpray() const { return canCommand() && m_sprayerFitted; }
    QString commandText() const { return m_commandText; }
    QVariantList waitingActions() const;
    // The track flown, as the map draws it (the shared plan lines' completed path).
    QList<QGeoCoordinate> trail() const;
    FlightCoverage *coverage() const { return m_coverage; }
    int commandTimeoutMs() const { return m_commandTimeoutMs; }
    void setCommandTimeoutMs(int ms) { m_commandTimeoutMs = ms; }

signals:
    void stateChanged();
    void attitudeChanged();
    void positionChanged();
    void valuesChanged();
    void activeChanged();
    // A command was answered (or not answered in time); commandText says how.
    void commandAnswered(int action, int result);
    // The link fell silent while a vehicle was on it, or came back.
    void linkLost();
    void linkRestored();

private:
    enum Group { FastGroup = 1, ValuesGroup = 2 };
    void schedule(int groups);
    void scheduleTick();
    void tick();
    void refreshState();
    void refreshFast();
    void refreshValues();
    void updateAirborne();

    // Live tracking of the flight the page sees.
    void armingChanged(bool armed);
    void beginTrackedFlight();
    void endTrackedFlight();
    void topicReceived();
    void trackedFlightReady();

    void markData();
    void markLost();
    // One voltage sample of the flight for the return advice.
    void sampleBattery();
    void startOfConnection();
    // The operator's Disconnect: the trail, home and vehicle of that session are gone.
    void endOfSession();
    void forgetVehicle();
    void expect(Action action, int command);
    void answer(int command, int result);
    void answerModeFromHeartbeat();
    void finish(Action action, int result);
    static QString actionName(Action action);

    // Receive state since the current connection began.
    bool m_vehicleSeen = false;
    bool m_batterySeen = false;
    bool m_statusSeen = false;
    bool m_vibrationSeen = false;
    QString m_loadText;
    QString m_sensorHealthText;
    bool m_sensorsHealthy = false;
    QString m_vibrationText;
    int m_vibrationLevel = VibrationUnknown;
    bool m_homeSeen = false;
    // A position report arrived from the vehicle now on the link.
    bool m_positionSeen = false;
    bool m_stale = false;
    QElapsedTimer m_sinceData;

    bool m_active = true;
    // Telemetry stored since the last publish of its group, and when the ticks were (ns of m_clock).
    int m_dirty = 0;
    QTimer *m_tick = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastTickNs = 0;
    qint64 m_lastValuesNs = 0;
    QTimer *m_poll = nullptr;
    // What the page was last told of the members read live.
    bool m_shownVehicleSeen = false;
    bool m_shownStale = false;
    int m_shownStaleSeconds = 0;

    // The vehicle is armed and its flight is tracked; the topic and the registration are asked in
    // turn, and the live data run from the registration until the flight ends.
    bool m_inFlight = false;
    double m_coveredMeters = 0.0;
    // The last position counted; legs shorter than the trail spacing wait (GPS jitter is no flight).
    double m_coveredFromLatitude = 0.0;
    double m_coveredFromLongitude = 0.0;
    bool m_coveredFromValid = false;
    QString m_coveredDistanceText;
    bool m_topicPending = false;
    bool m_flightRegistering = false;
    bool m_flightReady = false;
    bool m_streaming = false;

    bool m_linkOpen = false;
    bool m_armed = false;
    bool m_airborne = false;
    QString m_armedText;
    QString m_typeReason;
    QString m_flightMode;
    QStringList m_modeList;
    double m_roll = 0;
    double m_pitch = 0;
    double m_heading = 0;
    double m_altitude = 0;
    double m_batteryVoltage = 0;
    int m_batteryRemaining = -1;
    int m_satellites = 0;
    double m_hdop = 0;
    int m_gpsFixType = 0;
    bool m_vehicleValid = false;
    double m_latitude = 0;
    double m_longitude = 0;
    bool m_homeValid = false;
    double m_homeLatitude = 0;
    double m_homeLongitude = 0;
    QString m_altitudeText;
    QString m_groundSpeedText;
    QString m_airSpeedText;
    QString m_climbText;
    QString m_distanceUnitLabel = QStringLiteral("m");
    bool m_missionPaused = false;
    bool m_sprayerFitted = false;
    QTimer *m_batterySample = nullptr;
    int m_batterySamples = 0;
    // The advice of the last sample, published with the other values.
    QString m_nextBatteryAdvice;
    bool m_nextReturnAdvised = false;
    QString m_batteryAdvice;
    bool m_batteryReturnAdvised = false;
    void extendTrail();
    // Adds the leg to the vehicle's new position to the flight's covered distance.
    void countCoveredDistance();
    void clearTrail();
    // The vehicle's position as stored when it is the vehicle's own and current; invalid otherwise.
    QGeoCoordinate coveredPosition() const;
    FlightCoverage *m_coverage = nullptr;

    // Commands waiting for an answer: COMMAND_LONG id -> action, with its deadline timer.
    struct Pending
    {
        Action action;
        QTimer *timer;
    };
    QHash<int, Pending> m_pending;
    QString m_requestedMode;
    QString m_commandText;
    int m_commandTimeoutMs = 4000;
};

#endif // FLYVIEWPRESENTER_H
