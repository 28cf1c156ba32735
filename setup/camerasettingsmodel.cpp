/*
 * Copies the vehicle's camera mount and trigger settings from the camera controller into the
 * properties of a settings page. reload() has the controller refresh its own values first, then
 * passes each axis through CameraAxisModel::load(), fills the settings the axes share and finishes
 * with refreshGimbal(), which reads a different source, the RC override object. Members are
 * written through assignProperty together with their own change signal. Nothing here sends to the
 * vehicle: an operator's edit stays in the model until the next reload() overwrites it.
 */
#include "setup/camerasettingsmodel.h"

#include "base/fieldcheck.h"
#include "base/propertyassign.h"
#include "camera/cameragimblecontroller.h"
#include "setup/cameragimbalsettings.h"

namespace {

// A value the controller holds as a position of a page list; -1 (no entry) for one the list lacks.
int listPosition(int value, int count)
{
    // The count is one past the last position: with three labels, 2 stays 2 while 3 and -5 both
    // become -1.
    return value >= 0 && value < count ? value : -1;
}

// Angle limits: -4500 centidegrees become -45.0 degrees.
constexpr double kCentidegreesPerDegree = 100.0;
// Being a double, it keeps the fraction even of a whole-number duration: 15 gives 1.5, not 1.
constexpr double kDecisecondsPerSecond = 10.0;

} // namespace

// The typed limits change only here, as they have no setter. Editing a limit's text therefore
// leaves the typed limit at the vehicle's last loaded value.
void CameraAxisModel::load(int outChannel, int rcChannel, bool stabilize, bool reverse,
                           double minAngleCentidegrees, double maxAngleCentidegrees, int minPwm, int maxPwm)
{
    assignProperty(this, m_minAngleDegrees, minAngleCentidegrees / kCentidegreesPerDegree,
                   &CameraAxisModel::minAngleDegreesChanged);
    assignProperty(this, m_maxAngleDegrees, maxAngleCentidegrees / kCentidegreesPerDegree,
                   &CameraAxisModel::maxAngleDegreesChanged);
    assignProperty(this, m_minPwm, minPwm, &CameraAxisModel::minPwmChanged);
    assignProperty(this, m_maxPwm, maxPwm, &CameraAxisModel::maxPwmChanged);

    // The output value already is the list position, so a range check is enough; the RC channel
    // has to be translated by the controller.
    setOutputPosition(listPosition(outChannel, int(CameraGimbleController::outputChannelLabels().size())));
    setInputPosition(CameraGimbleController::rcInputPosition(rcChannel));
    setStabilize(stabilize);
    setReverse(reverse);
    // The texts from the held centidegrees themselves: a field taken back unchanged is no change.
    setMinAngleText(fieldText(minAngleCentidegrees));
    setMaxAngleText(fieldText(maxAngleCentidegrees));
    // PWM needs no scaling, so field and typed limit show the same number, unlike the angles:
    // -4500 in the field is -45.0 in the typed limit.
    setMinPwmText(QString::number(minPwm));
    setMaxPwmText(QString::number(maxPwm));
}

// Stored without a range check, since load() has already turned values outside the list into -1. A
// caller that passes its own position must keep to the list.
void CameraAxisModel::setOutputPosition(int position)
{
    assignProperty(this, m_outputPosition, position, &CameraAxisModel::outputPositionChanged);
}

void CameraAxisModel::setInputPosition(int position)
{
    assignProperty(this, m_inputPosition, position, &CameraAxisModel::inputPositionChanged);
}

void CameraAxisModel::setStabilize(bool on)
{
    assignProperty(this, m_stabilize, on, &CameraAxisModel::stabilizeChanged);
}

void CameraAxisModel::setReverse(bool on)
{
    assignProperty(this, m_reverse, on, &CameraAxisModel::reverseChanged);
}

// The text is kept as typed, without parsing, so an unfinished or invalid entry can stand in the
// field.
void CameraAxisModel::setMinAngleText(const QString &text)
{
    assignProperty(this, m_minAngleText, text, &CameraAxisModel::minAngleTextChanged);
}

void CameraAxisModel::setMaxAngleText(const QString &text)
{
    assignProperty(this, m_maxAngleText, text, &CameraAxisModel::maxAngleTextChanged);
}

void CameraAxisModel::setMinPwmText(const QString &text)
{
    assignProperty(this, m_minPwmText, text, &CameraAxisModel::minPwmTextChanged);
}

void CameraAxisModel::setMaxPwmText(const QString &text)
{
    assignProperty(this, m_maxPwmText, text, &CameraAxisModel::maxPwmTextChanged);
}

// The shared controller is dereferenced at once, so it must be obtainable when the model is built.
CameraSettingsModel::CameraSettingsModel(QObject *parent)
    : CameraSettingsModel(*CameraGimbleController::getInstance(), parent)
{
}

// The controller is kept by reference and must outlive the model. The axes are members that also
// have this object as parent; they are destroyed before the QObject base and leave its child list
// then, so the base does not delete them again. Until reload() runs, every list position is -1 and
// every text empty.
CameraSettingsModel::CameraSettingsModel(CameraGimbleController &controller, QObject *parent)
    : QObject(parent), m_controller(controller), m_tilt(this), m_roll(this), m_pan(this)
{
}

void CameraSettingsModel::reload()
{
    CameraGimbleController &c = m_controller;
    // Has to come before the getters below, which would otherwise return what the controller held
    // from an earlier refresh.
    c.getAllUpdateValueFromDatabase();
    // The order is stabilize before reverse and minimum before maximum. Neighbouring arguments
    // share a type, so swapping two of them would still compile.
    m_tilt.load(c.getTiltOutChannel(), c.getTiltRcChannel(), c.getTiltStabilize(), c.getTiltServoReverse(),
                c.getTiltMinAngleLimit(), c.getTiltMaxAngleLimit(), c.getTiltMinServoPwmLimit(),
                c.getTiltMaxServoPwmLimit());
    m_roll.load(c.getRollOutChannel(), c.getRollRcChannel(), c.getRollStabilize(), c.getRollServoReverse(),
                c.getRollMinAngleLimit(), c.getRollMaxAngleLimit(), c.getRollMinServoPwmLimit(),
                c.getRollMaxServoPwmLimit());
    m_pan.load(c.getPanOutChannel(), c.getPanRcChannel(), c.getPanStabilize(), c.getPanServoReverse(),
               c.getPanMinAngleLimit(), c.getPanMaxAngleLimit(), c.getPanMinServoPwmLimit(),
               c.getPanMaxServoPwmLimit());

    assignProperty(this, m_servoOffPwm, c.getCameraServoOff(), &CameraSettingsModel::servoOffPwmChanged);
    assignProperty(this, m_servoOnPwm, c.getCameraServoOn(), &CameraSettingsModel::servoOnPwmChanged);
    assignProperty(this, m_triggerDistanceMeters, double(c.getCameratriggerDistance()),
                   &CameraSettingsModel::triggerDistanceMetersChanged);
    // The typed duration is in seconds while its field below keeps the controller's unit: a value
    // of 25 gives 2.5 here and "25" in the text.
    assignProperty(this, m_triggerDurationSeconds, c.getCameratriggerDuration() / kDecisecondsPerSecond,
                   &CameraSettingsModel::triggerDurationSecondsChanged);
    assignProperty(this, m_relayPin, c.getCamRelayPin(), &CameraSettingsModel::relayPinChanged);

    // The limits come from the label lists themselves, so a list that grows or shrinks needs no
    // change here.
    setGimbalTypePosition(listPosition(c.getGimbalSettingType(), int(CameraGimbleController::gimbalTypeLabels().size())));
    setDefaultModePosition(
        listPosition(c.getGimbalSettingDefaultMode(), int(CameraGimbleController::defaultModeLabels().size())));
    setRelayPosition(listPosition(c.getCameraRelay(), int(CameraGimbleController::relayDefaultLabels().size())));
    setTriggerTypePosition(
        listPosition(c.getCameraTriggerType(), int(CameraGimbleController::triggerTypeLabels().size())));
    // From here on, whatever the operator typed and did not send is replaced by the controller's
    // values.
    setServoOffText(QString::number(c.getCameraServoOff()));
    setServoOnText(QString::number(c.getCameraServoOn()));
    setTriggerDistanceText(QString::number(c.getCameratriggerDistance()));
    setTriggerDurationText(QString::number(c.getCameratriggerDuration()));
    setRelayPinText(QString::number(c.getCamRelayPin()));
    refreshGimbal();
}

// Touches only the three PWM values, so it can be called repeatedly while the operator edits
// without losing list choices or field texts.
void CameraSettingsModel::refreshGimbal()
{
    const CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    assignProperty(this, m_gimbalRollPwm, gimbal->getCameraGimbalRollPWM(), &CameraSettingsModel::gimbalRollPwmChanged);
    assignProperty(this, m_gimbalPitchPwm, gimbal->getCameraGimbalPitchPWM(),
                   &CameraSettingsModel::gimbalPitchPwmChanged);
    // The gimbal texts are computed from these numbers and share their change signals, so no
    // separate update of the texts is needed.
    assignProperty(this, m_gimbalYawPwm, gimbal->getCameraGimbalYawPWM(), &CameraSettingsModel::gimbalYawPwmChanged);
}

QString CameraSettingsModel::pwmText(int pwm)
{
    // Zero means no reading, so 0 gives "No RC input" and 1400 gives "PWM 1400".
    return pwm > 0 ? QStringLiteral("PWM %1").arg(pwm) : QStringLiteral("No RC input");
}

void CameraSettingsModel::setGimbalTypePosition(int position)
{
    assignProperty(this, m_gimbalTypePosition, position, &CameraSettingsModel::gimbalTypePositionChanged);
}

void CameraSettingsModel::setDefaultModePosition(int position)
{
    assignProperty(this, m_defaultModePosition, position, &CameraSettingsModel::defaultModePositionChanged);
}

void CameraSettingsModel::setRelayPosition(int position)
{
    assignProperty(this, m_relayPosition, position, &CameraSettingsModel::relayPositionChanged);
}

void CameraSettingsModel::setTriggerTypePosition(int position)
{
    assignProperty(this, m_triggerTypePosition, position, &CameraSettingsModel::triggerTypePositionChanged);
}

void CameraSettingsModel::setServoOffText(const QString &text)
{
    assignProperty(this, m_servoOffText, text, &CameraSettingsModel::servoOffTextChanged);
}

void CameraSettingsModel::setServoOnText(const QString &text)
{
    assignProperty(this, m_servoOnText, text, &CameraSettingsModel::servoOnTextChanged);
}

void CameraSettingsModel::setTriggerDistanceText(const QString &text)
{
    assignProperty(this, m_triggerDistanceText, text, &CameraSettingsModel::triggerDistanceTextChanged);
}

// Holds deciseconds as text; triggerDurationSeconds does not follow an edit and keeps the reloaded
// value.
void CameraSettingsModel::setTriggerDurationText(const QString &text)
{
    assignProperty(this, m_triggerDurationText, text, &CameraSettingsModel::triggerDurationTextChanged);
}

void CameraSettingsModel::setRelayPinText(const QString &text)
{
    assignProperty(this, m_relayPinText, text, &CameraSettingsModel::relayPinTextChanged);
}
