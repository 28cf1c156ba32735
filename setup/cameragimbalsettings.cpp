/*
 * Overrides RC channels for the camera gimbal and the sprayer, and sends the camera page's
 * settings to the vehicle. An override starts as a copy of the RC values last reported, gets its
 * own slots replaced, and goes as a whole frame to the RC calibration controller. Gimbal and
 * sprayer each keep their own frame, which the getters read back. The settings path checks the
 * whole page first and calls the camera controller's setters only when nothing is wrong and the
 * link is open.
 */
#include "setup/cameragimbalsettings.h"

#include "camera/cameragimblecontroller.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "setup/rccalibrationcontroller.h"
#include "setup/sprayingconfiguration.h"

#include <QDebug>
#include <QStringList>
#include <cstring>

namespace {

// Slots are zero-based indexes into the override frames. An axis or pump without a usable channel
// shows up as a slot outside this range, so test a slot here before indexing with it.
bool validSlot(int slot)
{
    return slot >= 0 && slot < CameraGimbalSettings::RcChannelCount;
}

// Without a report there are no radio values to fill the other channels of a frame, so the
// overrides wait for a channel count above zero.
bool rcReported()
{
    return UIUpdater::getInstance()->getRCChannelCounts() > 0;
}

// The camera controller's channel getters give the RC input channel minus 4; the slot is the
// channel minus 1.
int slotOf(int rcChannelGetterResult)
{
    // For RC5 the getter gives 1 and the slot is 4; for RC12 it gives 8 and the slot is 11.
    return rcChannelGetterResult + 3;
}

} // namespace

CameraGimbalSettings::CameraGimbalSettings(QObject *parent) : QObject(parent) {}

CameraGimbalSettings *CameraGimbalSettings::getInstance()
{
    // Created at the first call and never deleted here, so the pointer stays valid until the
    // program ends.
    static CameraGimbalSettings *instance = new CameraGimbalSettings();
    return instance;
}

// Changes the stored gimbal frame without sending it. The next gimbal override copies the radio's
// values over the whole frame, so a value set here lasts no longer than that.
void CameraGimbalSettings::setRcChannelValue(int slot, uint16_t pwm)
{
    if (!validSlot(slot)) {
        qDebug() << "CameraGimbalSettings: RC slot out of range" << slot;
        return;
    }
    m_gimbalOverride[slot] = pwm;
}

uint16_t CameraGimbalSettings::getRcChannelValue(int slot) const
{
    if (!validSlot(slot))
        return 0;
    return m_gimbalOverride[slot];
}

uint16_t CameraGimbalSettings::getSprayerChannelValue(int slot) const
{
    if (!validSlot(slot))
        return 0;
    return m_sprayerOverride[slot];
}

// Gives the value held in the stored override frame, not the radio's live input. A result of 0 can
// mean no RC report, no valid slot or a frame not yet filled.
int CameraGimbalSettings::gimbalValue(int slot) const
{
    if (!rcReported())
        return 0;
    // Read at every RC report: an axis without an RC input reads 0 without a line each time.
    if (!validSlot(slot))
        return 0;
    return m_gimbalOverride[slot];
}

int CameraGimbalSettings::getCameraGimbalYawPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getPanRcChannel()));
}

int CameraGimbalSettings::getCameraGimbalPitchPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getTiltRcChannel()));
}

int CameraGimbalSettings::getCameraGimbalRollPWM() const
{
    return gimbalValue(slotOf(CameraGimbleController::getInstance()->getRollRcChannel()));
}

// Slots other than pan and tilt keep the values the vehicle reported. If both axes share one slot,
// pitch is written last and wins. The PWM range isn't checked here but in overrideProblem.
void CameraGimbalSettings::setCameraGimbalRollPitchYawValue(int roll, int pitch, int yaw)
{
    if (!rcReported())
        return;
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    const int panSlot = slotOf(camera->getPanRcChannel());
    const int tiltSlot = slotOf(camera->getTiltRcChannel());
    qDebug() << "setCameraGimbalRollPitchYawValue : " << pitch << yaw << roll;
    // An axis without an RC channel cannot be overridden: sending the radio's values back would
    // only take the sticks away from the pilot for nothing.
    if (!validSlot(panSlot) || !validSlot(tiltSlot)) {
        qDebug() << "CameraGimbalSettings: gimbal axis has no RC slot" << panSlot << tiltSlot;
        return;
    }
    // The copy must come before the two assignments, or it would wipe them out. It takes the size
    // of the whole frame, so the source has to hold at least that many channels.
    std::memcpy(m_gimbalOverride, UIUpdater::getInstance()->getRCPWMChanDataToUpdater(), sizeof(m_gimbalOverride));
    m_gimbalOverride[panSlot] = static_cast<uint16_t>(yaw);
    m_gimbalOverride[tiltSlot] = static_cast<uint16_t>(pitch);
    RCCalibrationController::getInstance()->setRCPWMChannelValueFromSlider(m_gimbalOverride);
}

// An empty text means that an override can go out. setSprayerValue relies on this for its slot
// index, so the range check must stay in here.
QString CameraGimbalSettings::sprayerProblem() const
{
    if (!rcReported())
        return QStringLiteral("The vehicle has not reported its RC input yet.");
    const int slot = SprayingConfiguration::getInstance()->getPumpServoFunction();
    if (slot == -1)
        return QStringLiteral("Send the pump output (Servo9 Function) with Update first: the sprayer override goes to "
                              "the RC channel it names.");
    if (!validSlot(slot))
        return QStringLiteral("The pump output's function (Servo9 Function %1) names no RC channel to override.")
            .arg(slot);
    return QString();
}

void CameraGimbalSettings::setSprayerValue(int val)
{
    const QString problem = sprayerProblem();
    if (!problem.isEmpty()) {
        qDebug() << "CameraGimbalSettings: no sprayer override:" << problem;
        return;
    }
    // The pump's function number serves directly as the slot, without the shift slotOf applies to
    // camera channels. sprayerProblem has just found it in range, so it is used without a second
    // check.
    const int slot = SprayingConfiguration::getInstance()->getPumpServoFunction();
    std::memcpy(m_sprayerOverride, UIUpdater::getInstance()->getRCPWMChanDataToUpdater(), sizeof(m_sprayerOverride));
    m_sprayerOverride[slot] = static_cast<uint16_t>(val);
    RCCalibrationController::getInstance()->setRCPWMChannelValueFromSlider(m_sprayerOverride);
}

// Gives the first obstacle found, from the link through the RC report and the PWM values to the
// channels, or an empty text when there is none. It sends nothing and changes nothing.
QString CameraGimbalSettings::overrideProblem(int roll, int pitch, int yaw) const
{
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return QStringLiteral("Serial Port is Not Connected. Please Connect Serial port.");
    if (!rcReported())
        return QStringLiteral("The vehicle has not reported its RC input yet.");
    // Below 800 a slider has not been set from the gimbal's servo limits yet.
    if (roll < 800 || pitch < 800 || yaw < 800)
        return QStringLiteral("The gimbal PWM values must be at least 800.");
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    if (!validSlot(slotOf(camera->getTiltRcChannel())) || !validSlot(slotOf(camera->getPanRcChannel())))
        return QStringLiteral("Gimbal tilt and pan need an RC input channel (RC5 to RC12).");
    return QString();
}

namespace {

// Ties an axis's key in the page's map to the first of its four limit fields. The other three are
// reached by adding 1 to 3, so the controller's enumerators must stay consecutive and in this
// order.
struct PageAxis
{
    const char *key;
    CameraGimbleController::Field firstField; // min angle, max angle, min PWM, max PWM follow
};

// The order tilt, roll, pan is also that of the setter table in applyCameraSettings; both are
// indexed by the same number, so swapping rows in one alone would send an axis's values to another
// axis.
const PageAxis kPageAxes[] = {{"tilt", CameraGimbleController::TiltMinAngleField},
                              {"roll", CameraGimbleController::RollMinAngleField},
                              {"pan", CameraGimbleController::PanMinAngleField}};
// Same order as the controller's fields: index 2 is "minPwm" and is checked as firstField + 2.
const char *const kAxisTexts[] = {"minAngle", "maxAngle", "minPwm", "maxPwm"};

struct PageField
{
    const char *key;
    CameraGimbleController::Field field;
};

// Single texts of the page that belong to no axis, each with the field whose rule it is checked
// against.
const PageField kCameraTexts[] = {{"servoOff", CameraGimbleController::ServoOffField},
                                  {"servoOn", CameraGimbleController::ServoOnField},
                                  {"triggerDistance", CameraGimbleController::TriggerDistanceField},
                                  {"triggerDuration", CameraGimbleController::TriggerDurationField},
                                  {"relayPin", CameraGimbleController::RelayPinField}};

// The reply's two keys are what the caller reads, so every way out of applyCameraSettings builds
// its reply here.
QVariantMap answer(bool sent, const QString &text)
{
    return {{QStringLiteral("sent"), sent}, {QStringLiteral("answer"), text}};
}

// A field the range check let through is a number; a whole-number setting drops the fraction.
double number(const QVariantMap &map, const char *key)
{
    // A missing or unreadable text would give 0 without notice, which is why this is called only
    // after the checks have passed. A PWM of "1100.8" is sent as 1100.
    return map.value(QLatin1String(key)).toString().toDouble();
}

// A missing or non-numeric entry becomes -1, so it can't pass for the first list entry, 0.
int position(const QVariantMap &map, const char *key)
{
    bool ok = false;
    const int value = map.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : -1;
}

} // namespace

QVariantMap CameraGimbalSettings::applyCameraSettings(const QVariantMap &page)
{
    return applyCameraSettings(page, *CameraGimbleController::getInstance());
}

// Works in two passes: the first collects every problem without touching the controller, the
// second calls the setters. A page with one bad field therefore changes nothing on the vehicle.
// The controller is a parameter, so the same steps can run on an instance other than the shared
// one.
QVariantMap CameraGimbalSettings::applyCameraSettings(const QVariantMap &page, CameraGimbleController &c)
{
    QStringList problems;
    QVariantMap axes[3];
    QVariantList choices;
    for (int a = 0; a < 3; ++a) {
        axes[a] = page.value(QLatin1String(kPageAxes[a].key)).toMap();
        for (int f = 0; f < 4; ++f) {
            const QString problem = CameraGimbleController::fieldProblem(
                kPageAxes[a].firstField + f, axes[a].value(QLatin1String(kAxisTexts[f])).toString());
            if (!problem.isEmpty())
                problems << problem;
        }
        // The list ends up with ten positions: output and input for tilt, roll and pan, then
        // gimbal type, default mode, relay and trigger type. It carries no keys, so choicesProblem
        // can tell them apart only by this order.
        choices << position(axes[a], "output") << position(axes[a], "input");
    }
    for (const PageField &text : kCameraTexts) {
        const QString problem = CameraGimbleController::fieldProblem(text.field,
                                                                     page.value(QLatin1String(text.key)).toString());
        if (!problem.isEmpty())
            problems << problem;
    }
    choices << position(page, "gimbalType") << position(page, "defaultMode") << position(page, "relay")
            << position(page, "triggerType");
    const QString choice = CameraGimbleController::choicesProblem(choices);
    if (!choice.isEmpty())
        problems << choice;
    // All problems go back together, one per line, so the operator can correct them in one go. The
    // link is tested afterwards, so page errors are reported even while it is closed.
    if (!problems.isEmpty())
        return answer(false, problems.join(QLatin1Char('\n')));
    if (!MySerialPort::getInstance()->isSerialPortOpen())
        return answer(false, QStringLiteral("Serial Port is Not Connected. Please Connect Serial port."));

    // Each axis takes its output first, so that its servo limits and reverse go to that output.
    using Setter = void (CameraGimbleController::*)(int);
    using AngleSetter = void (CameraGimbleController::*)(double);
    using FlagSetter = void (CameraGimbleController::*)(bool);
    // Member function pointers let one loop serve three axes whose setters differ only in name.
    // The rows below are filled by position, and several members share a type, so a swapped pair
    // would still compile.
    struct AxisSetters
    {
        Setter out;
        AngleSetter maxAngle;
        Setter maxPwm;
        AngleSetter minAngle;
        Setter minPwm;
        Setter rc;
        FlagSetter reverse;
        FlagSetter stabilize;
    };
    using C = CameraGimbleController;
    const AxisSetters setters[3] = {
        {&C::setTiltOutChannel, &C::setTiltMaxAngleLimit, &C::setTiltMaxServoPwmLinit, &C::setTiltMinAngleLimit,
         &C::setTiltMinServoPwmLinit, &C::setTiltRcChannel, &C::setTiltServoReverse, &C::setTiltStabilize},
        {&C::setRollOutChannel, &C::setRollMaxAngleLimit, &C::setRollMaxServoPwmLinit, &C::setRollMinAngleLimit,
         &C::setRollMinServoPwmLinit, &C::setRollRcChannel, &C::setRollServoReverse, &C::setRollStabilize},
        {&C::setPanOutChannel, &C::setPanMaxAngleLimit, &C::setPanMaxServoPwmLinit, &C::setPanMinAngleLimit,
         &C::setPanMinServoPwmLinit, &C::setPanRcChannel, &C::setPanServoReverse, &C::setPanStabilize}};
    for (int a = 0; a < 3; ++a) {
        const QVariantMap &axis = axes[a];
        const AxisSetters &set = setters[a];
        (c.*set.out)(position(axis, "output"));
        (c.*set.maxAngle)(number(axis, "maxAngle"));
        (c.*set.maxPwm)(int(number(axis, "maxPwm")));
        (c.*set.minAngle)(number(axis, "minAngle"));
        (c.*set.minPwm)(int(number(axis, "minPwm")));
        (c.*set.rc)(position(axis, "input"));
        (c.*set.reverse)(axis.value(QStringLiteral("reverse")).toBool());
        (c.*set.stabilize)(axis.value(QStringLiteral("stabilize")).toBool());
    }
    // These four positions have already passed choicesProblem as the last entries of the list.
    c.setGimbalSettingType(position(page, "gimbalType"));
    c.setGimbalSettingDefaultMode(position(page, "defaultMode"));
    c.setCameraRelay(position(page, "relay"));
    c.setCameraTriggerType(position(page, "triggerType"));
    c.setCameraServoOff(int(number(page, "servoOff")));
    c.setCameraServoOn(int(number(page, "servoOn")));
    c.setCameratriggerDistance(int(number(page, "triggerDistance")));
    c.setCameratriggerDuration(int(number(page, "triggerDuration")));
    c.setCamRelayPin(int(number(page, "relayPin")));
    qDebug() << "CameraGimbalSettings: camera settings sent";
    // A true reply means that the setters were called. They return nothing, so it doesn't tell
    // whether the vehicle took the values.
    return answer(true, QStringLiteral("Parameters are sent to device"));
}
