#ifndef FLIGHTFLYPLANNING_H
#define FLIGHTFLYPLANNING_H

#include "link/mavlinksend.h"
#include "link/readdatabase.h"

#include <QObject>
#include <QString>

// Command front for flying the vehicle: every operation builds one MAVLink message (two for landing)
// and writes it to the link at once; nothing is queued, repeated or awaited. Replies come back through
// the command-result handling. Mode numbers are ArduPilot custom modes (copter numbering for copters,
// plane numbering for planes and quad-planes), decided afresh at every call from the vehicle type.
class Flightflyplanning : public QObject
{
    Q_OBJECT
public:
    // MAV_MODE_FLAG combinations sent with the mode changes.
    static constexpr int BaseModeManual = 81;        // custom mode, stabilize, manual input
    static constexpr int BaseModeGuided = 89;        // 81 + guided
    static constexpr int BaseModeArmed = 209;        // 81 + safety armed
    static constexpr int BaseModeArmedGuided = 217;  // 89 + safety armed

    // Also used as a plain member object; every instance frames with the class's one sequence.
    explicit Flightflyplanning(QObject *parent = nullptr);

    static Flightflyplanning *getInstance();

    Q_INVOKABLE void sendTakeOff(int altitude);
    Q_INVOKABLE void flightLand();
    Q_INVOKABLE void setArmDelayTakeOff(int delaySec, int altitude);
    Q_INVOKABLE void setFlightArmed();
    Q_INVOKABLE void setFlightDisarmed();
    Q_INVOKABLE void emergencyStop();
    Q_INVOKABLE void setGuidedFlightMode();
    Q_INVOKABLE void setGuidedFlightMode(int baseModeValue);
    Q_INVOKABLE void setAutoFlightMode(int lastCustomeMode);
    Q_INVOKABLE void setLandFlightMode();
    Q_INVOKABLE void setMissionReturnToLaunch();
    Q_INVOKABLE void setMissionToPauseState();
    Q_INVOKABLE void setMissionToContinueState();
    Q_INVOKABLE void saveMissionToResumeIntoFile();
    Q_INVOKABLE void changeFlightMode(int index);
    Q_INVOKABLE int changeFlightModePopupIndex(QString currentMode);
    Q_INVOKABLE void setDefaultSpeedToMission(double speed);
    Q_INVOKABLE void changedMissionAltitude(float latitude, float longitude, float altitude);
    Q_INVOKABLE void changedMissionWaypointsSpeed(double changedSpeed, int index);
    Q_INVOKABLE double getDefaultSpeedToMission();
    Q_INVOKABLE void setBrakeFlightMode(int doSeBrakeMode);
    Q_INVOKABLE void setMissionTakeOffMode(int lastCustomeMode);

    // The mode menu's custom mode and base mode for a menu index, given the vehicle's current base
    // mode: table C for copters, table P for planes and quad-planes. A custom mode of -1 is an index
    // that names no mode; nothing is sent for it.
    struct ModeChoice
    {
        int customMode = -1;
        int baseMode = 0;
    };
    static ModeChoice copterMenuMode(int index, int currentBaseMode);
    static ModeChoice planeMenuMode(int index, int currentBaseMode);

private slots:
    void delayTakeOff();

private:
    enum class Kind { Copter, QuadPlane, Plane, Other };
    static Kind vehicleKind();
    // Custom mode by vehicle kind: copter / quad-plane / plane; -1 for a vehicle of unknown kind.
    static int modeFor(int copter, int quadPlane, int plane);

    void sendCommandLong(uint16_t command, float param1, float param2, float param7,
                         uint8_t confirmation);
    // Sends nothing for a negative custom mode: a mode number is never guessed.
    void sendSetMode(int customMode, int baseMode, uint8_t componentId = kStationComponentId);
    // Path of a file in the current plan folder; empty when no plan is selected.
    static QString planFilePath(const QString &fileName);

    int m_takeOffAltitude = 0;
    ReadDatabase m_readDatabase;
};

#endif // FLIGHTFLYPLANNING_H
