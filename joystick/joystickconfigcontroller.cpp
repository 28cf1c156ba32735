/*
 * Drives the calibration wizard as a table of steps indexed by _currentStep, where -1 means idle.
 * Raw axis reports enter through _axisValueChanged, which stores them and hands them to the
 * current step's input handler; that handler, or the Next button, advances the step. Findings
 * collect in _axisInfo and _functionAxisMapping and reach the joystick when the last step is
 * confirmed. Ending or cancelling reloads both from the joystick, so results must be written out
 * before _endCalibration runs. The diagram positions are computed separately for the transmitter
 * mode and picked by step.
 */
#include "joystick/joystickconfigcontroller.h"

#include "joystick/joystick.h"
#include "joystick/joysticklogging.h"
#include "joystick/joystickmanager.h"

#include <cstdlib>

namespace {

// A stick moved when it is this far from where the step found it; it is held when its values stay
// within kSettleRange of the last movement for more than kSettleMs.
constexpr int kMoveThreshold = 16384;
// Compared with the last reference value, not with the previous report, so a slow drift still adds
// up and restarts the wait once it passes 600.
constexpr int kSettleRange = 600;
constexpr qint64 kSettleMs = 500;
// Raw distance from zero that counts as centred when no larger deadband applies.
constexpr int kCenterLimit = 500;
// One axis for each of the four functions the steps ask for: throttle, yaw, roll and pitch.
constexpr int kMinAxes = 4;

// Positions over the 1280 x 720 stick picture.
const float kLeftX = 480.0f / 1280.0f;
// Fractions of the picture size, so they hold at any drawn scale. Vertical values grow downwards,
// which is why kUpY is smaller than kDownY.
const float kRightX = 803.0f / 1280.0f;
const float kCenterY = 438.0f / 720.0f;
const float kUpY = 338.0f / 720.0f;
const float kDownY = 538.0f / 720.0f;
const float kLeftLeftX = 380.0f / 1280.0f;
const float kLeftRightX = 580.0f / 1280.0f;
const float kRightLeftX = 703.0f / 1280.0f;
const float kRightRightX = 903.0f / 1280.0f;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// The default mode already gives a full set of positions, so _enterStep can index _sticks before a
// manager is set.
JoystickConfigController::JoystickConfigController(QObject *parent) : QObject(parent)
{
    _computeStickPositions();
}

// Leaves calibration mode if the controller goes away in the middle of the wizard. The guarded
// pointer is null if the joystick was destroyed first.
JoystickConfigController::~JoystickConfigController()
{
    if (_activeJoystick)
        _activeJoystick->setCalibrating(false);
}

// Returns the table row for a step, or null for idle and out-of-range numbers, which callers treat
// as nothing to do. Order matters: the detect step of a function must come before its opposite-end
// step, because the latter ignores axes that are not yet mapped to that function. Steps with an
// input handler and no next handler advance by themselves once the stick has settled.
const JoystickConfigController::WizardStep *JoystickConfigController::_stepEntry(int step)
{
    using C = JoystickConfigController;
    static const WizardStep steps[kStepCount] = {
        {-1, "Allow all sticks to center as shown in diagram.\nClick Next to continue", Centered,
         &C::_inputCenterDeadband, &C::_saveAllTrims, nullptr},
        {Joystick::Throttle, "Move the Throttle stick all the way up and hold it there...", ThrottleUp,
         &C::_inputStickDetect, nullptr, nullptr},
        {Joystick::Throttle, "Move the Throttle stick all the way down and hold it there...", ThrottleDown,
         &C::_inputStickMin, nullptr, nullptr},
        {Joystick::Yaw, "Move the Yaw stick all the way to the right and hold it there...", YawRight,
         &C::_inputStickDetect, nullptr, nullptr},
        {Joystick::Yaw, "Move the Yaw stick all the way to the left and hold it there...", YawLeft,
         &C::_inputStickMin, nullptr, nullptr},
        {Joystick::Roll, "Move the Roll stick all the way to the right and hold it there...", RollRight,
         &C::_inputStickDetect, nullptr, nullptr},
        {Joystick::Roll, "Move the Roll stick all the way to the left and hold it there...", RollLeft,
         &C::_inputStickMin, nullptr, nullptr},
        {Joystick::Pitch, "Move the Pitch stick all the way up and hold it there...", PitchUp, &C::_inputStickDetect,
         nullptr, nullptr},
        {Joystick::Pitch, "Move the Pitch stick all the way down and hold it there...", PitchDown,
         &C::_inputStickMin, nullptr, nullptr},
        {Joystick::Pitch, "Allow the Pitch stick to move back to center...", Centered, &C::_inputCenterWait, nullptr,
         nullptr},
        {-1, "All settings have been captured.\nClick Next to enable the joystick.", Centered, nullptr,
         &C::_saveCalibrationToJoystick, nullptr},
    };
    return step >= 0 && step < kStepCount ? &steps[step] : nullptr;
}

// The index is not checked here; callers must pass 0 to 5. The accessors in the header pass 0 to
// 3.
bool JoystickConfigController::functionMapped(int function) const
{
    return _functionAxisMapping[function] != -1;
}

// Checks against the size of _axisInfo because the mapping is a fixed array while the axis records
// are resized with the joystick. An unmapped function reads as not reversed.
bool JoystickConfigController::functionReversed(int function) const
{
    const int axis = _functionAxisMapping[function];
    return axis >= 0 && axis < _axisInfo.size() && _axisInfo[axis].reversed;
}

// Guards the per-axis vectors, which are sized to _axisCount. With no joystick the count is 0 and
// no axis passes.
bool JoystickConfigController::_validAxis(int axis) const
{
    return axis >= 0 && axis < _axisCount;
}

// True for the centring step and the final step, the two rows with a next handler. The steps in
// between wait for stick movement instead.
bool JoystickConfigController::nextEnabled() const
{
    const WizardStep *step = _stepEntry(_currentStep);
    return step && step->next;
}

bool JoystickConfigController::skipEnabled() const
{
    const WizardStep *step = _stepEntry(_currentStep);
    return step && step->skip;
}

// ---------------------------------------------------------------------------------------------
// Stick diagram
// ---------------------------------------------------------------------------------------------

void JoystickConfigController::_computeStickPositions()
{
    enum Stick { LeftVertical, LeftHorizontal, RightVertical, RightHorizontal };
    // Per mode, the stick that carries pitch, yaw, throttle and roll.
    struct Layout
    {
        Stick pitch, yaw, throttle, roll;
    };
    // Row 0 is mode 1. In mode 2, for example, throttle is the left vertical stick and pitch the
    // right vertical one.
    static const Layout layouts[4] = {
        {LeftVertical, LeftHorizontal, RightVertical, RightHorizontal},
        {RightVertical, LeftHorizontal, LeftVertical, RightHorizontal},
        {LeftVertical, RightHorizontal, RightVertical, LeftHorizontal},
        {RightVertical, RightHorizontal, LeftVertical, LeftHorizontal},
    };
    // A mode outside 1 to 4 is drawn as mode 2, which keeps the table index within 0 to 3.
    const int mode = _transmitterMode >= 1 && _transmitterMode <= 4 ? _transmitterMode : 2;
    const Layout &layout = layouts[mode - 1];
    // Order is left x, left y, right x, right y; the indexes 0 to 3 used below depend on it.
    const QList<qreal> centered{kLeftX, kCenterY, kRightX, kCenterY};

    // towardsHigh: up for a vertical stick, right for a horizontal one.
    const auto moved = [&](Stick stick, bool towardsHigh) {
        // Starts from the centred set and changes one coordinate. ThrottleUp in mode 2 changes
        // index 1 and gives about 0.375, 0.469, 0.627, 0.608.
        QList<qreal> set = centered;
        switch (stick) {
        case LeftVertical: set[1] = towardsHigh ? kUpY : kDownY; break;
        case LeftHorizontal: set[0] = towardsHigh ? kLeftRightX : kLeftLeftX; break;
        case RightVertical: set[3] = towardsHigh ? kUpY : kDownY; break;
        case RightHorizontal: set[2] = towardsHigh ? kRightRightX : kRightLeftX; break;
        }
        return set;
    };
    _sticks[Centered] = centered;
    _sticks[ThrottleUp] = moved(layout.throttle, true);
    _sticks[ThrottleDown] = moved(layout.throttle, false);
    _sticks[YawLeft] = moved(layout.yaw, false);
    _sticks[YawRight] = moved(layout.yaw, true);
    _sticks[RollLeft] = moved(layout.roll, false);
    _sticks[RollRight] = moved(layout.roll, true);
    _sticks[PitchUp] = moved(layout.pitch, true);
    _sticks[PitchDown] = moved(layout.pitch, false);
}

// ---------------------------------------------------------------------------------------------
// Joystick
// ---------------------------------------------------------------------------------------------

void JoystickConfigController::setManager(JoystickManager *mnger)
{
    if (_manager && _manager != mnger)
        disconnect(_manager, &JoystickManager::activeJoystickChanged, this,
                   &JoystickConfigController::_activeJoystickChanged);
    _manager = mnger;
    if (_manager) {
        // The unique connection keeps a repeated call with the same manager from delivering each
        // change twice.
        connect(_manager, &JoystickManager::activeJoystickChanged, this,
                &JoystickConfigController::_activeJoystickChanged, Qt::UniqueConnection);
        _activeJoystickChanged(_manager->activeJoystick());
    }
    // Comes after the joystick is taken over, because loading it can change _transmitterMode.
    _computeStickPositions();
    _clearAxisInfo();
    _stickPositions = _sticks[Centered];
}

// Moves the wizard from one joystick to another. The old one is released and its records dropped,
// then the vectors are sized for the new one, filled from its stored calibration, and its reports
// connected last. A null joystick after a real one returns the wizard to idle; a null one with
// nothing active does nothing.
void JoystickConfigController::_activeJoystickChanged(Joystick *joystick)
{
    bool joystickTransition = false;
    if (_activeJoystick) {
        joystickTransition = true;
        // The joystick left behind must not stay in calibration mode (no output, thread kept running).
        if (_activeJoystick->isCalibrating())
            _activeJoystick->setCalibrating(false);
        disconnect(_activeJoystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged);
        // Runs before the vectors are emptied, so that listeners receive a zero deadband for each
        // axis of the old joystick.
        _clearAxisInfo();
        _axisInfo.clear();
        _axisValueSave.clear();
        _axisRawValue.clear();
        _axisCount = 0;
        if (!joystick) {
            _activeJoystick = nullptr;
            // Back to idle without a joystick to talk to.
            _currentStep = -1;
            _statusText.clear();
            emit statusTextChanged();
            emit calibratingChanged();
            return;
        }
        // Set before _endCalibration, which acts on _activeJoystick. The axis count is still 0 at
        // this point, so that call's reload maps nothing; the real load follows below.
        _activeJoystick = joystick;
        _endCalibration();
    }
    if (!joystickTransition && !joystick)
        return;
    _activeJoystick = joystick;
    _activeJoystick->setCalibrating(false);
    _axisCount = _activeJoystick->axisCount();
    // The vectors get their new size before the signal is connected, so a report can be stored as
    // soon as it arrives. Raw values start at 0 until an axis first reports.
    _axisInfo = QVector<WizardAxis>(_axisCount);
    _axisValueSave = QVector<int>(_axisCount, 0);
    _axisRawValue = QVector<int>(_axisCount, 0);
    _loadFromJoystick();
    connect(_activeJoystick, &Joystick::rawAxisValueChanged, this, &JoystickConfigController::_axisValueChanged,
            Qt::UniqueConnection);
}

// Replaces the wizard's records with what the joystick holds, discarding unsaved findings. The
// mappings are reset first, so a function whose axis is invalid on this joystick stays at -1.
void JoystickConfigController::_loadFromJoystick()
{
    for (WizardAxis &axis : _axisInfo)
        axis.function = kNoFunction;
    for (int &axis : _functionAxisMapping)
        axis = -1;
    if (!_activeJoystick)
        return;
    for (int axis = 0; axis < _axisCount; ++axis) {
        const AxisCalibration c = _activeJoystick->getCalibration(axis);
        WizardAxis &info = _axisInfo[axis];
        info.axisMin = c.min;
        info.axisMax = c.max;
        info.axisTrim = c.center;
        info.deadband = c.deadband;
        info.reversed = c.reversed;
        emit axisDeadbandChanged(axis, info.deadband);
        qCDebug(lcJoystick) << "Read settings name:axis:min:max:trim:reversed" << _activeJoystick->name() << axis
                            << c.min << c.max << c.center << boolText(c.reversed);
    }
    // Fills both directions of the mapping. If two functions share an axis, both point to it, but
    // the axis record keeps the higher function number because it is written last.
    for (int function = 0; function < Joystick::maxFunction; ++function) {
        const int axis = _activeJoystick->getFunctionAxis(function);
        if (_validAxis(axis)) {
            _functionAxisMapping[function] = axis;
            _axisInfo[axis].function = function;
        }
    }
    _transmitterMode = Joystick::txMode();
    _emitAxisStates();
}

// Sends the mapping, reversal and mode signals whether or not the values changed. The numbers 0 to
// 3 are roll, pitch, yaw and throttle, as in the header's accessors.
void JoystickConfigController::_emitAxisStates()
{
    emit rollAxisMappedChanged(rollAxisMapped());
    emit pitchAxisMappedChanged(pitchAxisMapped());
    emit yawAxisMappedChanged(yawAxisMapped());
    emit throttleAxisMappedChanged(throttleAxisMapped());
    emit rollAxisReversedChanged(functionReversed(0));
    emit pitchAxisReversedChanged(functionReversed(1));
    emit yawAxisReversedChanged(functionReversed(2));
    emit throttleAxisReversedChanged(functionReversed(3));
    emit transmitterModeChanged(_transmitterMode);
}

// Zeroes the wizard's records without touching the joystick. Calibration starts from here because
// detection skips axes that already have a function, and the measured deadband can only grow from
// its starting value.
void JoystickConfigController::_clearAxisInfo()
{
    for (int axis = 0; axis < _axisInfo.size(); ++axis) {
        WizardAxis &info = _axisInfo[axis];
        info.function = kNoFunction;
        info.reversed = false;
        info.deadband = 0;
        emit axisDeadbandChanged(axis, 0);
        info.axisMin = 0;
        info.axisMax = 0;
        info.axisTrim = 0;
    }
    for (int &axis : _functionAxisMapping)
        axis = -1;
    _emitAxisStates();
}

// ---------------------------------------------------------------------------------------------
// Buttons and steps
// ---------------------------------------------------------------------------------------------

void JoystickConfigController::nextButtonClicked()
{
    if (_currentStep == -1) {
        if (_axisCount >= kMinAxes) {
            _beginCalibration();
        } else {
            qCDebug(lcJoystick).noquote() << QStringLiteral(
                "Detected %1 joystick axes. To operate PX4, you need at least %2 axes.")
                                                 .arg(_axisCount)
                                                 .arg(kMinAxes);
        }
        return;
    }
    const WizardStep *step = _stepEntry(_currentStep);
    if (step && step->next)
        (this->*step->next)();
}

void JoystickConfigController::skipButtonClicked()
{
    const WizardStep *step = _stepEntry(_currentStep);
    if (step && step->skip)
        (this->*step->skip)();
}

// Findings so far are dropped, since ending reloads the joystick's own calibration.
void JoystickConfigController::cancelButtonClicked()
{
    _endCalibration();
}

void JoystickConfigController::start()
{
    _endCalibration();
}

// Clears the records before entering step 0, and sets the step before calibratingChanged, because
// calibrating() is derived from the step number.
void JoystickConfigController::_beginCalibration()
{
    if (!_activeJoystick)
        return;
    _activeJoystick->setCalibrating(true);
    _clearAxisInfo();
    _currentStep = 0;
    _enterStep();
    emit calibratingChanged();
}

// Returns to idle from whatever step is current. It is also used for a plain reset, so it must
// work when no calibration is running and when there is no joystick.
void JoystickConfigController::_endCalibration()
{
    // Set first, so that listeners reading calibrating() or nextEnabled() during the signals below
    // see the idle state.
    _currentStep = -1;
    if (_activeJoystick)
        _activeJoystick->setCalibrating(false);
    _loadFromJoystick();
    _statusText.clear();
    emit statusTextChanged();
    emit calibratingChanged();
    _stickPositions = _sticks[Centered];
    emit stickPositionsChanged();
    emit nextEnabledChanged();
    emit skipEnabledChanged();
}

void JoystickConfigController::_enterStep()
{
    const WizardStep *step = _stepEntry(_currentStep);
    if (!step)
        return;
    _statusText = QString::fromLatin1(step->instructions);
    emit statusTextChanged();
    // Forgets the axis and timer of the previous step. Otherwise the new step would begin as if
    // its movement had already been seen.
    _stickDetectAxis = -1;
    _stickDetectSettleStarted = false;
    // Takes the reference from which _inputStickDetect measures movement, so sticks held off
    // centre at the start of a step do not count as moved.
    _calSaveCurrentValues();
    // The diagram follows the current mode's sets, also after a mode change.
    _stickPositions = _sticks[step->stickSet];
    emit stickPositionsChanged();
    emit nextEnabledChanged();
    emit skipEnabledChanged();
}

// The last row has no input handler and its next handler ends the wizard, so the step does not run
// past the table in normal use.
void JoystickConfigController::_advance()
{
    ++_currentStep;
    _enterStep();
}

void JoystickConfigController::_calSaveCurrentValues()
{
    qCDebug(lcJoystick) << "_calSaveCurrentValues";
    for (int axis = 0; axis < _axisCount; ++axis)
        _axisValueSave[axis] = _axisRawValue[axis];
}

// Stores the value before calling the step's handler, so the stored readings are current if that
// handler advances and takes a new snapshot. While idle the value is still stored and passed on,
// but no handler runs.
void JoystickConfigController::_axisValueChanged(int axis, int value)
{
    if (!_validAxis(axis))
        return;
    _axisRawValue[axis] = value;
    emit axisValueChanged(axis, value);
    const WizardStep *step = _stepEntry(_currentStep);
    if (step && step->input)
        (this->*step->input)(step->function, axis, value);
}

void JoystickConfigController::_axisDeadbandChanged(int axis, int value)
{
    if (!_validAxis(axis))
        return;
    // Works in 64 bits because the absolute value of the smallest int does not fit in an int. The
    // sign is dropped and the size capped: -300 becomes 300 and 40000 becomes 32767.
    const int deadband = std::min(std::abs(qint64(value)), qint64(32767));
    _axisInfo[axis].deadband = deadband;
    emit axisDeadbandChanged(axis, deadband);
    qCDebug(lcJoystick) << "Axis:" << axis << "Deadband:" << deadband;
}

// Measures the resting noise of each axis during the centring step and keeps the largest reading
// plus ten percent as its deadband. A reading of -1000 gives 1100; a later 500 gives 550 and
// changes nothing. With deadbands switched off on the joystick, nothing is recorded.
void JoystickConfigController::_inputCenterDeadband(int, int axis, int value)
{
    if (!_validAxis(axis))
        return;
    const float x = float(std::abs(qint64(value))) * 1.1f;
    if (x > float(_axisInfo[axis].deadband) && _activeJoystick && _activeJoystick->deadband())
        _axisDeadbandChanged(axis, int(x));
}

// Finds which axis belongs to a function. The first free axis that moves more than kMoveThreshold
// from its snapshot becomes the candidate, reports from other axes are then ignored, and once the
// candidate settles its value is stored as one end of the range.
void JoystickConfigController::_inputStickDetect(int function, int axis, int value)
{
    qCDebug(lcJoystick) << "_inputStickDetect function:axis:value" << function << axis << value;
    if (!_validAxis(axis)) {
        qCDebug(lcJoystick) << "Invalid axis axis:_axisCount" << axis << _axisCount;
        return;
    }
    // Axes assigned in earlier steps are passed over, so returning the throttle to centre is not
    // taken for yaw.
    if (_axisInfo[axis].function != kNoFunction)
        return;
    if (_stickDetectAxis == -1) {
        if (std::abs(qint64(_axisValueSave[axis]) - value) > kMoveThreshold) {
            qCDebug(lcJoystick) << "_inputStickDetect starting settle wait, function:axis:value" << function << axis
                                << value;
            _stickDetectAxis = axis;
            _stickDetectInitialValue = value;
            _stickDetectValue = value;
        }
        return;
    }
    if (axis != _stickDetectAxis)
        return;
    if (!_stickSettleComplete(axis, value))
        return;
    WizardAxis &info = _axisInfo[axis];
    _functionAxisMapping[function] = axis;
    info.function = function;
    // Detect steps ask for up or right, so a falling raw value means the axis is reversed. From a
    // snapshot of 0, settling at -32000 sets reversed and stores axisMin; settling at 32000 stores
    // axisMax.
    info.reversed = value < _axisValueSave[axis];
    if (info.reversed)
        info.axisMin = value;
    else
        info.axisMax = value;
    qCDebug(lcJoystick) << "_inputStickDetect saving values, function:axis:value:reversed:_axisValueSave" << function
                        << axis << value << boolText(info.reversed) << _axisValueSave[axis];
    _emitAxisStates();
    _advance();
}

// Captures the opposite end of the axis found by the preceding detect step. Reports from other
// axes are ignored, and a settled value fills whichever limit that step left open.
void JoystickConfigController::_inputStickMin(int function, int axis, int value)
{
    qCDebug(lcJoystick) << "_inputStickMin function:axis:value" << function << axis << value;
    if (!_validAxis(axis)) {
        qCDebug(lcJoystick) << "Invalid axis axis:_axisCount" << axis << _axisCount;
        return;
    }
    if (function < 0 || function >= 6 || _functionAxisMapping[function] != axis)
        return;
    WizardAxis &info = _axisInfo[axis];
    if (_stickDetectAxis == -1) {
        // Compares with fixed raw values, not the snapshot, because the stick is usually still
        // held at the first end when the step begins. From 32767, a relative test would already
        // pass at 16382, before the stick had crossed centre.
        const bool moved = info.reversed ? value > kMoveThreshold : value < -kMoveThreshold;
        if (moved) {
            _stickDetectAxis = axis;
            _stickDetectInitialValue = value;
            _stickDetectValue = value;
            qCDebug(lcJoystick) << "_inputStickMin detected movement _stickDetectAxis:_stickDetectInitialValue"
                                << _stickDetectAxis << _stickDetectInitialValue;
        }
        return;
    }
    if (!_stickSettleComplete(axis, value))
        return;
    if (info.reversed)
        info.axisMax = value;
    else
        info.axisMin = value;
    qCDebug(lcJoystick) << "_inputStickMin saving values, function:axis:value:reversed" << function << axis << value
                        << boolText(info.reversed);
    _advance();
}

// Waits until the axis mapped to the function rests near zero, then advances. It stores no
// calibration value.
void JoystickConfigController::_inputCenterWait(int function, int axis, int value)
{
    qCDebug(lcJoystick) << "_inputCenterWait function:axis:value" << function << axis << value;
    if (!_validAxis(axis)) {
        qCDebug(lcJoystick) << "Invalid axis axis:_axisCount" << axis << _axisCount;
        return;
    }
    if (function < 0 || function >= 6 || _functionAxisMapping[function] != axis)
        return;
    if (_stickDetectAxis == -1) {
        int limit = kCenterLimit;
        // The measured deadband widens the limit when deadbands are on. With a deadband of 1100 a
        // reading of 900 counts as centred; with deadbands off it must be below 500.
        if (_activeJoystick && _activeJoystick->deadband() && _axisInfo[axis].deadband > limit)
            limit = _axisInfo[axis].deadband;
        if (std::abs(qint64(value)) < limit) {
            _stickDetectAxis = axis;
            _stickDetectInitialValue = value;
            _stickDetectValue = value;
            qCDebug(lcJoystick) << "_inputStickMin detected possible center _stickDetectAxis:_stickDetectInitialValue"
                                << _stickDetectAxis << _stickDetectInitialValue;
        }
        return;
    }
    if (_stickSettleComplete(axis, value))
        _advance();
}

// Tells whether the watched stick has been still long enough. Time is checked when a report
// arrives, so at least one more report is needed after the wait is over.
bool JoystickConfigController::_stickSettleComplete(int axis, int value)
{
    if (!_validAxis(axis)) {
        qCDebug(lcJoystick) << "Invalid axis axis:_axisCount" << axis << _axisCount;
        return false;
    }
    // A larger move makes the new value the reference and cancels the wait. With a reference of
    // 20000, a report of 20700 differs by 700 and starts over from 20700; a following 20900 is
    // within range and starts the timer.
    if (std::abs(qint64(_stickDetectValue) - value) > kSettleRange) {
        qCDebug(lcJoystick) << "_stickSettleComplete still moving, axis:_stickDetectValue:value" << axis
                            << _stickDetectValue << value;
        _stickDetectValue = value;
        _stickDetectSettleStarted = false;
        return false;
    }
    if (_stickDetectSettleStarted) {
        if (_stickDetectSettleElapsed.elapsed() > kSettleMs) {
            qCDebug(lcJoystick) << "_stickSettleComplete detection complete, axis:_stickDetectValue:value" << axis
                                << _stickDetectValue << value;
            return true;
        }
        return false;
    }
    qCDebug(lcJoystick) << "_stickSettleComplete starting settle timer, axis:_stickDetectValue:value" << axis
                        << _stickDetectValue << value;
    _stickDetectSettleStarted = true;
    _stickDetectSettleElapsed.start();
    return false;
}

// Takes the latest raw value of each axis as its centre when the operator confirms that the sticks
// are centred.
void JoystickConfigController::_saveAllTrims()
{
    for (int axis = 0; axis < _axisCount; ++axis) {
        qCDebug(lcJoystick) << "_saveAllTrims trim" << _axisRawValue[axis];
        _axisInfo[axis].axisTrim = _axisRawValue[axis];
    }
    _advance();
}

// Makes the records consistent before they are written. Assigned axes keep their measured trim,
// clamped between the two ends; unassigned axes get the midpoint of their range.
void JoystickConfigController::_validateCalibration()
{
    for (int axis = 0; axis < _axisCount; ++axis) {
        WizardAxis &info = _axisInfo[axis];
        // Limits outside the signed 16-bit range are replaced by the full range. The midpoint is
        // then -32768 + 65535 / 2 = -1 in integer arithmetic.
        if (info.axisMin < -32768 || info.axisMax > 32767) {
            qCDebug(lcJoystick) << "_validateCalibration resetting axis" << axis;
            info.axisMin = -32768;
            info.axisMax = 32767;
            info.axisTrim = info.axisMin + (info.axisMax - info.axisMin) / 2;
        } else if (info.function != kNoFunction) {
            if (info.axisTrim < info.axisMin)
                info.axisTrim = info.axisMin;
            else if (info.axisTrim > info.axisMax)
                info.axisTrim = info.axisMax;
        } else {
            info.axisTrim = info.axisMin + (info.axisMax - info.axisMin) / 2;
        }
    }
}

// Writes ranges, trims, deadbands and the function mapping to the joystick, then leaves
// calibration mode and enables it. Without a joystick it returns early and the wizard stays on its
// last step.
void JoystickConfigController::_saveCalibrationToJoystick()
{
    Joystick *joystick = _manager ? _manager->activeJoystick() : _activeJoystick.data();
    if (!joystick)
        return;
    _validateCalibration();
    for (int axis = 0; axis < _axisCount; ++axis) {
        const WizardAxis &info = _axisInfo[axis];
        AxisCalibration c;
        c.min = info.axisMin;
        c.max = info.axisMax;
        c.center = info.axisTrim;
        c.deadband = info.deadband;
        c.reversed = info.reversed;
        joystick->setCalibration(axis, c);
    }
    // Unmapped functions are written as -1 too, which replaces any axis they had before.
    for (int function = 0; function < Joystick::maxFunction; ++function)
        joystick->setFunctionAxis(function, _functionAxisMapping[function]);
    // Must follow the writes above, because ending the calibration overwrites the wizard's records
    // with the joystick's values.
    _endCalibration();
    _loadFromJoystick();
    joystick->setJoystickEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Deadbands and transmitter mode
// ---------------------------------------------------------------------------------------------

void JoystickConfigController::setDeadbandValue(int axis, int value)
{
    _axisDeadbandChanged(axis, value);
    Joystick *joystick = _manager ? _manager->activeJoystick() : _activeJoystick.data();
    if (!joystick || !joystick->isValidAxisIndex(axis))
        return;
    // Reads the stored calibration and changes one field, which leaves the axis range, centre and
    // reversal as they were.
    AxisCalibration c = joystick->getCalibration(axis);
    // The same limit as the wizard's record: a raw deadband beyond the axis range means nothing.
    c.deadband = std::min(std::abs(qint64(value)), qint64(32767));
    joystick->setCalibration(axis, c);
}

bool JoystickConfigController::getDeadbandToggle() const
{
    return _activeJoystick ? _activeJoystick->deadband() : false;
}

void JoystickConfigController::setDeadbandToggle(bool value)
{
    if (!_activeJoystick)
        return;
    _activeJoystick->setDeadband(value);
    _emitAxisStates();
    emit deadbandToggled(value);
}

// Ignored during a calibration, because the reload at the end would overwrite what the wizard has
// found so far.
void JoystickConfigController::setTransmitterMode(int mode)
{
    if (mode < 1 || mode > 4 || calibrating() || !_activeJoystick)
        return;
    _transmitterMode = mode;
    _computeStickPositions();
    _activeJoystick->setTXMode(mode);
    // Refreshes the records and announces the mode as the joystick now reports it.
    _loadFromJoystick();
}
