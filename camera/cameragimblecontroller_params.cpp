// The parameter side of the camera and gimbal controller: the mirror of the vehicle's mount and
// camera-trigger parameters, its reload from the parameter cache, its setters and the page's rules.
#include "camera/cameragimblecontroller.h"

#include "link/mavlinkadapter.h"
#include "base/fieldcheck.h"

#include <QDebug>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The parameter types these writes have always carried (MAV_PARAM_TYPE_INT8, and INT16 for the angle
// limits); the autopilot stores a PARAM_SET by name in the parameter's own type.
constexpr int kParamTypeInt = 2;
// The INT16 code named above, despite the constant's name. setAngle sends the tilt, roll and pan
// angle limits with it.
constexpr int kParamTypeFloat = 4;
// A gimbal axis may own outputs 5 to 12. The page counts them from 1, so its position is the
// output number minus 4: output 5 is position 1 and output 12 is position 8.
constexpr int kFirstOutput = 5;
constexpr int kLastOutput = 12;
// Held in outputServo for an axis the user disabled. It is position 0 plus 4, so "Disable" goes
// through the same sum as real outputs, and being below kFirstOutput it makes ownedServo answer 0.
// It is a marker here, and no SERVO4 parameter is written for it.
constexpr int kSwitchedOff = 4;

// What differs between the three axes, so that one setter can serve them all. The strings are the
// vehicle's parameter names and must match them exactly; label is for log lines only.
struct AxisNames
{
    int function; // the autopilot's mount servo function of the axis
    const char *stabilize;
    const char *rcInput;
    const char *minAngle;
    const char *maxAngle;
    const char *label;
};

// Indexed by AxisId, so the rows must keep the order Tilt, Roll, Pan. With two rows swapped, one
// axis would load and write the other's parameters.
const AxisNames kAxisNames[3] = {
    {7, "MNT_STAB_TILT", "MNT_RC_IN_TILT", "MNT_ANGMIN_TIL", "MNT_ANGMAX_TIL", "Tilt"},
    {8, "MNT_STAB_ROLL", "MNT_RC_IN_ROLL", "MNT_ANGMIN_ROL", "MNT_ANGMAX_ROL", "Roll"},
    {6, "MNT_STAB_PAN", "MNT_RC_IN_PAN", "MNT_ANGMIN_PAN", "MNT_ANGMAX_PAN", "Pan"},
};

// Builds the name of a parameter that belongs to an output and not to an axis: servo 9 with "MIN"
// gives SERVO9_MIN.
QString servoParam(int servo, const char *suffix)
{
    return QStringLiteral("SERVO%1_%2").arg(servo).arg(QLatin1String(suffix));
}


// A parameter the cache lacks leaves the target as it was, so a reload from a half-filled cache
// does not wipe values already held. The cast lets the target have another type than int.
template <typename T> void loadInt(const QString &name, T &target)
{
    if (const std::optional<int> value = ReadDatabase::cachedTruncated(name))
        target = static_cast<T>(*value);
}

// The value arrives as a float, and anything but zero counts as true. As in loadInt, a missing
// parameter changes nothing.
void loadFlag(const QString &name, bool &target)
{
    if (const std::optional<float> value = ReadDatabase::cachedValue(name))
        target = *value != 0.0f;
}

void loadDouble(const QString &name, double &target)
{
    if (const std::optional<float> value = ReadDatabase::cachedValue(name))
        target = double(*value);
}


// Indexed by CameraGimbleController::Field.
const FieldRange kFieldRules[] = {
    {-18000, 17999, "Tilt Minimum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {-18000, 17999, "Tilt Maximum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {500, 2200, "Tilt Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200."},
    {800, 2200, "Tilt Maximum Servo PWM value is incorrect. Please enter value between 800 to 2200."},
    {-18000, 17999, "Roll Minimum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {-18000, 17999, "Roll Maximum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {500, 2200, "Roll Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200."},
    {800, 2200, "Roll Maximum Servo PWM value is incorrect. Please enter value between 800 to 2200."},
    {-18000, 17999, "Pan Minimum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {-18000, 17999, "Pan Maximum Gimbal angle value is incorrect. Please enter value between -18000 to 17999."},
    {500, 2200, "Pan Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200."},
    {800, 2200, "Pan Maximum Servo PWM value is incorrect. Please enter value between 800 to 2200."},
    {1000, 2000, "Camera Servo Off Value is Incorrect. Please enter value between 1000 to 2000."},
    {1000, 2000, "Camera Servo On Value is Incorrect. Please enter value between 1000 to 2000."},
    {0, 1000, "Camera Trigger Distance value is incorrect. Please enter value between 0 to 1000."},
    {0, 50, "Camera Trigger Duration value is incorrect. Please enter value between 0 to 50."},
    {0, 50, "Camera relay pin value is incorrect. Please enter value between 0 to 50."},
};
// A field added to the enum without its rule would make fieldProblem read past the table, so the
// build stops instead. The check covers the count and not the order, which must be kept by hand.
static_assert(sizeof kFieldRules / sizeof kFieldRules[0] == CameraGimbleController::FieldCount,
              "one rule per page field");

} // namespace

// The index comes from the page as a plain int, so it is checked before it reaches the table. An
// unknown field gives a message and not an empty answer, so it cannot pass for a valid entry.
QString CameraGimbleController::fieldProblem(int field, const QString &text)
{
    if (field < 0 || field >= FieldCount) {
        qDebug() << "CameraGimbleController: no page field" << field;
        return QStringLiteral("Unknown field.");
    }
    return rangeProblem(kFieldRules[field], text);
}

// The position in this list is what setOutChannel takes: 0 is "Disable" and position p is output p
// + 4, so "Channel 9" is position 5. The order and the offset must change together with
// setOutChannel and outChannel.
QStringList CameraGimbleController::outputChannelLabels()
{
    QStringList labels{QStringLiteral("Disable")};
    for (int output = kFirstOutput; output <= kLastOutput; ++output)
        labels << QStringLiteral("Channel %1").arg(output);
    return labels;
}

// Follows the same rule as the outputs: position 1 is RC5 and position 8 is RC12. setRcInput adds
// the 4 back.
QStringList CameraGimbleController::rcInputLabels()
{
    QStringList labels{QStringLiteral("Disable")};
    for (int channel = 5; channel <= 12; ++channel)
        labels << QStringLiteral("RC%1").arg(channel);
    return labels;
}

// choicesProblem takes its limit from the length of this list, so an added entry also widens what
// the page accepts. The same holds for the three lists below.
QStringList CameraGimbleController::gimbalTypeLabels()
{
    return {"None", "Servo", "3DR Solo", "Alexmos Gimble Serial", "STORM32 MAVLink ", "SToRM32 Gimble Serial"};
}

QStringList CameraGimbleController::defaultModeLabels()
{
    return {"Retracted", "Neutral", "MAVLink Targeting", "RC Targeting", "GPS Point"};
}

QStringList CameraGimbleController::relayDefaultLabels() { return {"LOW", "HIGH"}; }
QStringList CameraGimbleController::triggerTypeLabels() { return {"Servo", "Relay"}; }

// Takes the held channel number minus 4 and gives the position in rcInputLabels, or -1 when no
// entry fits. RC7 arrives as 3 and gives 3, and a held 0 arrives as -4 and gives 0. A held 4
// arrives as 0, which must not be shown as "Disable", so it gives -1.
int CameraGimbleController::rcInputPosition(int rcChannel)
{
    if (rcChannel == -4) // MNT_RC_IN 0: the autopilot's "no RC input"
        return 0;
    if (rcChannel >= 1 && rcChannel <= 8)
        return rcChannel;
    return -1;
}

// Checks the chosen positions of the page's lists and names the first bad one; an empty string
// means that all passed. The caller must pass the positions in the order of the choices table,
// because they are matched by index.
QString CameraGimbleController::choicesProblem(const QVariantList &positions)
{
    struct Choice
    {
        const char *label;
        int count;
    };
    const int outputs = outputChannelLabels().size();
    const int inputs = rcInputLabels().size();
    const Choice choices[] = {{"Tilt Output Channel", outputs}, {"Tilt Input Channel", inputs},
                              {"Roll Output Channel", outputs}, {"Roll Input Channel", inputs},
                              {"Pan Output Channel", outputs},  {"Pan Input Channel", inputs},
                              {"Gimbal Type", int(gimbalTypeLabels().size())},
                              {"Default Mode", int(defaultModeLabels().size())},
                              {"Camera Relay", int(relayDefaultLabels().size())},
                              {"Camera Trigger", int(triggerTypeLabels().size())}};
    // value(i) gives an invalid variant past the end of the list, and toInt then clears ok. A list
    // that is too short is therefore reported as a missing choice and not read out of bounds.
    for (int i = 0; i < int(sizeof choices / sizeof choices[0]); ++i) {
        bool ok = false;
        const int position = positions.value(i).toInt(&ok);
        // The vehicle may hold a value none of the lists names; it is not written back unseen.
        if (!ok || position < 0 || position >= choices[i].count)
            return QStringLiteral("Please choose the %1.").arg(QLatin1String(choices[i].label));
    }
    return QString();
}

// Fills the mirror in two passes: first the outputs are searched for the mount functions, then the
// parameters named by axis or for the whole vehicle are read. Nothing is reset beforehand and
// nothing is sent, so a value the cache lacks stays as it was.
void CameraGimbleController::getAllUpdateValueFromDatabase()
{
    // Outputs 1 to 4 drive the motors and are never taken for a gimbal; with one function on
    // several outputs the highest output wins.
    for (int servo = kFirstOutput; servo <= kLastOutput; ++servo) {
        // An output whose function is not cached is passed over, since it cannot be matched to an
        // axis.
        const std::optional<int> function = ReadDatabase::cachedTruncated(servoParam(servo, "FUNCTION"));
        if (!function)
            continue;
        for (int id = Tilt; id <= Pan; ++id) {
            if (*function != kAxisNames[id].function)
                continue;
            Axis &axis = m_axes[id];
            axis.outputServo = servo;
            // The limits and the direction come from the output just matched, so they follow the
            // winner. If outputs 6 and 9 both hold function 7, tilt ends with output 9 and with
            // whatever limits of output 9 are cached.
            loadInt(servoParam(servo, "MIN"), axis.minPwm);
            loadInt(servoParam(servo, "MAX"), axis.maxPwm);
            loadFlag(servoParam(servo, "REVERSED"), axis.reverse);
        }
    }
    // These names carry the axis and not the output, so they are read even for an axis that has no
    // output.
    for (int id = Tilt; id <= Pan; ++id) {
        Axis &axis = m_axes[id];
        loadInt(QString::fromLatin1(kAxisNames[id].rcInput), axis.rcInput);
        loadDouble(QString::fromLatin1(kAxisNames[id].minAngle), axis.minAngle);
        loadDouble(QString::fromLatin1(kAxisNames[id].maxAngle), axis.maxAngle);
        loadFlag(QString::fromLatin1(kAxisNames[id].stabilize), axis.stabilize);
    }
    loadInt(QStringLiteral("MNT_TYPE"), m_gimbalType);
    loadInt(QStringLiteral("MNT_DEFLT_MODE"), m_defaultMode);
    loadInt(QStringLiteral("RELAY_DEFAULT"), m_relayDefault);
    loadInt(QStringLiteral("CAM_TRIGG_TYPE"), m_triggerType);
    loadInt(QStringLiteral("CAM_SERVO_OFF"), m_servoOff);
    loadInt(QStringLiteral("CAM_SERVO_ON"), m_servoOn);
    loadInt(QStringLiteral("CAM_TRIGG_DIST"), m_triggerDistance);
    loadInt(QStringLiteral("CAM_DURATION"), m_triggerDuration);
    loadInt(QStringLiteral("RELAY_PIN"), m_relayPin);
    const Axis &tilt = m_axes[Tilt];
    if (tilt.outputServo >= kFirstOutput)
        qDebug() << "Tilt Param : " << tilt.outputServo << tilt.minPwm << tilt.maxPwm << tilt.reverse;
    qDebug() << "getAllUpdateValueFromDatabase : " << m_axes[Tilt].rcInput << m_axes[Roll].rcInput
             << m_axes[Pan].rcInput;
}

// Sends the value to the vehicle and records it in the station's parameter store, so that the two
// do not drift apart after a change made here. No result is checked, and the caller updates its
// own member. The name must be the one the reload reads for that member.
void CameraGimbleController::write(const QString &name, float value, int paramType)
{
    MavlinkAdapter::getInstance()->sendMavlinkMessage(name, value, static_cast<uint8_t>(paramType));
    m_readDatabase.updateValueInDatabase(name, value);
}

// The page position of the axis's output: output 9 gives 5. An axis switched off or never found
// gives 0, which the page shows as "Disable".
int CameraGimbleController::outChannel(AxisId id) const
{
    const int servo = m_axes[id].outputServo;
    return servo >= kFirstOutput ? servo - 4 : 0;
}

// The output whose SERVO parameters may be written for this axis, or 0 for none. Callers must test
// for 0 before building a name, otherwise they would address an output the axis does not own.
int CameraGimbleController::ownedServo(AxisId id) const
{
    const int servo = m_axes[id].outputServo;
    return servo >= kFirstOutput && servo <= kLastOutput ? servo : 0;
}

// Moves an axis to another output by taking the mount function off the old one and putting it on
// the new one. For tilt going from output 9 to position 3, SERVO9_FUNCTION becomes 0 and then
// SERVO7_FUNCTION becomes 7. The release goes first, so the writes never ask for the same axis on
// two outputs at once.
void CameraGimbleController::setOutChannel(AxisId id, int value)
{
    // The page offers "Disable" and the outputs 5 to 12; nothing else may get a mount function.
    if (value < 0 || value > kLastOutput - 4) {
        qDebug() << "CameraGimbleController: no output channel" << value;
        return;
    }
    Axis &axis = m_axes[id];
    const int function = kAxisNames[id].function;
    const int previous = axis.outputServo;
    // Position 0 becomes 4, which is kSwitchedOff, so disabling an axis that is already disabled
    // ends at the comparison below without a write.
    const int next = value + 4;
    if (next == previous)
        return;
    // Here next is from 5 to 12, because a second "Disable" has already returned. There is no old
    // output to release.
    if (previous == kSwitchedOff) {
        axis.outputServo = next;
        write(servoParam(next, "FUNCTION"), float(function), kParamTypeInt);
        return;
    }
    // Release the output the axis leaves (none to release while none was ever found).
    if (previous >= kFirstOutput && previous <= kLastOutput)
        write(servoParam(previous, "FUNCTION"), 0.0f, kParamTypeInt);
    // For "Disable" the release above was the whole change on the vehicle, so only the marker is
    // left to set.
    if (value != 0) {
        axis.outputServo = next;
        write(servoParam(next, "FUNCTION"), float(function), kParamTypeInt);
    } else {
        axis.outputServo = kSwitchedOff;
    }
}

// An unchanged value sends nothing, so handing back a value that was just loaded causes no
// traffic.
void CameraGimbleController::setStabilize(AxisId id, bool value)
{
    Axis &axis = m_axes[id];
    if (axis.stabilize == value)
        return;
    axis.stabilize = value;
    write(QString::fromLatin1(kAxisNames[id].stabilize), value ? 1.0f : 0.0f, kParamTypeInt);
}

// The direction is stored per output on the vehicle, so an axis without one has no parameter to
// write. The refusal comes before the member changes, which keeps the mirror from showing a state
// that was never sent.
void CameraGimbleController::setReverse(AxisId id, bool value)
{
    Axis &axis = m_axes[id];
    if (axis.reverse == value)
        return;
    const int servo = ownedServo(id);
    if (servo == 0) {
        qDebug() << "CameraGimbleController:" << kAxisNames[id].label << "has no output; reverse not written";
        return;
    }
    axis.reverse = value;
    write(servoParam(servo, "REVERSED"), value ? 1.0f : 0.0f, kParamTypeInt);
}

void CameraGimbleController::setPanServoReverse(bool value)
{
    qDebug() << "value " << value << " , panServoReverse " << m_axes[Pan].reverse << " ,ch "
             << servoParam(m_axes[Pan].outputServo, "REVERSED");
    setReverse(Pan, value);
}

// Takes a position of rcInputLabels, not a channel number. Values outside 0 to 8 are refused, so
// the vehicle is never sent a channel the list does not offer.
void CameraGimbleController::setRcInput(AxisId id, int value)
{
    // 0 is "Disable": the autopilot's own 0, no RC input (not channel 4, the yaw stick).
    if (value < 0 || value > 8) {
        qDebug() << "CameraGimbleController: no RC input" << value;
        return;
    }
    // Position 1 is held and sent as 5, and position 8 as 12. Zero is kept out of the sum, since 0
    // + 4 would select channel 4.
    const int held = value == 0 ? 0 : value + 4;
    Axis &axis = m_axes[id];
    if (axis.rcInput == held)
        return;
    axis.rcInput = held;
    write(QString::fromLatin1(kAxisNames[id].rcInput), float(held), kParamTypeInt);
}

// setRcInput does not tell whether it took the value, so the held channel is compared before and
// after, and the line is logged only for a real change.
void CameraGimbleController::setTiltRcChannel(int value)
{
    const int before = m_axes[Tilt].rcInput;
    setRcInput(Tilt, value);
    if (m_axes[Tilt].rcInput != before)
        qDebug() << " setTiltRcChannel----------------------- " << value << m_axes[Tilt].rcInput;
}

// Checks only that the value is a number a float can carry. The page's range of -18000 to 17999 is
// tested apart from this, on the entered text, by fieldProblem.
void CameraGimbleController::setAngle(AxisId id, bool maximum, double value)
{
    // A limit that is no number (or none a float holds) would reach the autopilot as one.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        qDebug() << "CameraGimbleController: angle limit refused" << value;
        return;
    }
    Axis &axis = m_axes[id];
    // A reference, so the comparison and the store below work on the same limit, the one whose
    // parameter name is picked further down.
    double &held = maximum ? axis.maxAngle : axis.minAngle;
    if (held == value)
        return;
    held = value;
    const AxisNames &names = kAxisNames[id];
    write(QString::fromLatin1(maximum ? names.maxAngle : names.minAngle), float(value), kParamTypeFloat);
}

// Like the direction, the PWM limits belong to the output. An unchanged value returns before the
// output is looked up, so it is not logged as refused even for an axis without one.
void CameraGimbleController::setPwm(AxisId id, bool maximum, int value)
{
    Axis &axis = m_axes[id];
    int &held = maximum ? axis.maxPwm : axis.minPwm;
    if (held == value)
        return;
    const int servo = ownedServo(id);
    if (servo == 0) {
        qDebug() << "CameraGimbleController:" << kAxisNames[id].label << "has no output; PWM limit not written";
        return;
    }
    // Stored only once an output is known, so a refused limit leaves the old one in the mirror.
    held = value;
    write(servoParam(servo, maximum ? "MAX" : "MIN"), float(value), kParamTypeInt);
}

// For settings that belong to the vehicle as a whole. The member and the name must be the pair
// that getAllUpdateValueFromDatabase loads, or the next reload would bring another value into the
// member.
void CameraGimbleController::setSetting(int &member, const char *name, int value)
{
    if (member == value)
        return;
    member = value;
    write(QString::fromLatin1(name), float(value), kParamTypeInt);
}

// Logged before the call, so the line shows the new value beside the one still held.
void CameraGimbleController::setCameraTriggerType(int value)
{
    qDebug() << " value" << value << " cameraTriggerType " << m_triggerType;
    setSetting(m_triggerType, "CAM_TRIGG_TYPE", value);
}

// Does not go through setSetting: the pin is sent on each call, even when it equals the held one.
void CameraGimbleController::setCamRelayPin(int value)
{
    qDebug() << "sending camera settings to ardupilot setCamRelayPin" << value;
    m_relayPin = value;
    write(QStringLiteral("RELAY_PIN"), float(value), kParamTypeInt);
}
