/*
 * Turns joystick readings into calibrated stick values and RC channel numbers, and keeps
 * calibration, axis mapping and button actions in the settings. The polling thread loops in run(),
 * evaluates the axes at their own lower rate and sends the results out as signals. Setters change
 * the members under _mutex and release it before they save or emit, because _saveSettings takes
 * the same lock. The axis mapping is held for the current transmitter mode but stored for mode 2.
 * That mode and the throttle accumulator are static, so all joysticks share them. To end polling,
 * call stopPolling and then wait.
 */
#include "joystick/joystick.h"

#include "joystick/joysticklogging.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "setup/rccalibrationcontroller.h"

#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcJoystick, "vantrel.joystick")

int Joystick::_txMode = 2;
// The transmitter mode goes with the vehicle type, not the device: selectTxModeSettingsKey picks
// one of three keys, stored above the per-device groups.
QString Joystick::_txModeKey;
std::atomic<float> Joystick::_throttleAccumulator{0.0f};
bool Joystick::s_herelinkBuild = false;

namespace {

const char *const kSettingsGroup = "Joysticks";
const char *const kNoAction = "No Action";
// The position in this array is the function index, so the order has to match the indexes used in
// _functionAxis and the entries of kTxModeTable.
const char *const kFunctionKeys[Joystick::maxFunction] = {"RollAxis",        "PitchAxis",      "YawAxis",
                                                           "ThrottleAxis",    "GimbalPitchAxis", "GimbalYawAxis"};

// Rows: transmitter modes 1 to 4; columns: stick functions.
const int kTxModeTable[4][Joystick::maxFunction] = {
    {2, 1, 0, 3, 4, 5},
    {2, 3, 0, 1, 4, 5},
    {0, 1, 2, 3, 4, 5},
    {0, 3, 2, 1, 4, 5},
};

// How often the copies of the vehicle state are refreshed besides the link's own signals.
constexpr int kVehicleStateRefreshMs = 100;

bool validMode(int mode)
{
    return mode >= 1 && mode <= 4;
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

AssignableButtonAction::AssignableButtonAction(QObject *parent, const QString &action, bool canRepeat)
    : QObject(parent), _action(action), _repeat(canRepeat)
{
}

AssignedButtonAction::AssignedButtonAction(QObject *parent, const QString &name) : QObject(parent), action(name) {}

Joystick::Joystick(const QString &name, int axisCount, int buttonCount, int hatCount)
    : QThread(nullptr), _name(name), _axisCount(std::max(0, axisCount)), _buttonCount(std::max(0, buttonCount)),
      _hatCount(std::max(0, hatCount))
{
    // Each hat adds four button indexes: 10 buttons and 2 hats give 18 entries in _buttonStates
    // and _buttonActions.
    _hatButtonCount = 4 * _hatCount;
    _totalButtonCount = _buttonCount + _hatButtonCount;
    _rawAxisValues.fill(0, _axisCount);
    _axisCalibrations.fill(AxisCalibration(), _axisCount);
    _buttonStates.fill(0, _totalButtonCount);
    for (int i = 0; i < _totalButtonCount; ++i)
        _buttonActions.append(nullptr);

    buildAssignableActions();
    // _loadSettings reads the mode under the key chosen here and fills the arrays sized above, so
    // both must come first. _activeVehicleChanged then reads the same mode again, and remapping a
    // mode to itself leaves the axes as they are.
    selectTxModeSettingsKey();
    _loadSettings();
    _activeVehicleChanged();
    connect(VehicleTypeManager::getInstance(), &VehicleTypeManager::vehicleTypeChanged, this,
            &Joystick::refreshFlightModeActions);

    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::serialPortConnected, this, &Joystick::refreshVehicleState);
    connect(link, &MySerialPort::showMessageBoxSerialPortDisconnected, this, &Joystick::refreshVehicleState);
    connect(link, &MySerialPort::vehicleArmed, this, &Joystick::refreshVehicleState);
    connect(link, &MySerialPort::vehicleDisArmed, this, &Joystick::refreshVehicleState);
    connect(&_vehicleStateTimer, &QTimer::timeout, this, &Joystick::refreshVehicleState);
    _vehicleStateTimer.start(kVehicleStateRefreshMs);
    refreshVehicleState();
}

Joystick::~Joystick()
{
    // The owner should have stopped and waited; a thread still running here would use a dead object.
    if (!_stopRequested)
        qCWarning(lcJoystick) << "Joystick thread still running!";
    // Destroying a QThread that still runs aborts the program, so the destructor blocks until
    // run() has returned.
    if (isRunning()) {
        _stopRequested = true;
        wait();
    }
    qDeleteAll(_assignableActions);
    _assignableActions.clear();
    for (AssignedButtonAction *action : qAsConst(_buttonActions)) {
        if (action)
            action->deleteLater();
    }
    _buttonActions.clear();
}

// ---------------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------------

bool Joystick::calibrated() const
{
    QMutexLocker lock(&_mutex);
    return _calibrated;
}

// Changes the flag in memory only, without saving it. The signal goes out after the lock is
// released, so a directly connected slot can call the getters.
void Joystick::setCalibrated(bool calibrated)
{
    {
        QMutexLocker lock(&_mutex);
        if (_calibrated == calibrated)
            return;
        _calibrated = calibrated;
    }
    emit calibratedChanged(calibrated);
}

QStringList Joystick::buttonActions() const
{
    QStringList list;
    for (int i = 0; i < _totalButtonCount; ++i)
        list.append(getButtonAction(i));
    return list;
}

QList<bool> Joystick::axisReverse() const
{
    QMutexLocker lock(&_mutex);
    QList<bool> list;
    for (const AxisCalibration &c : _axisCalibrations)
        list.append(c.reversed);
    return list;
}

QList<QObject *> Joystick::assignableActions() const
{
    QList<QObject *> list;
    for (AssignableButtonAction *a : _assignableActions)
        list.append(a);
    return list;
}

int Joystick::throttleMode() const
{
    QMutexLocker lock(&_mutex);
    return _throttleMode;
}

// Values other than 0 and 1 are refused, leaving the old mode. Mode 1 switches the accumulator off
// as well, and that change is announced before the mode change.
void Joystick::setThrottleMode(int mode)
{
    if (mode < 0 || mode > 1) {
        qCDebug(lcJoystick) << "Invalid throttle mode" << mode;
        return;
    }
    {
        QMutexLocker lock(&_mutex);
        _throttleMode = mode;
    }
    if (mode == 1) {
        {
            QMutexLocker lock(&_mutex);
            _accumulator = false;
        }
        _saveSettings();
        emit accumulatorChanged(false);
    }
    _saveSettings();
    emit throttleModeChanged(mode);
}

float Joystick::axisFrequencyHz() const
{
    QMutexLocker lock(&_mutex);
    return _axisFrequencyHz;
}

// The first test is a negation because every ordered comparison with NaN is false:
// limitedRate(NaN, 1, 50) gives 1, and a value of 80 gives 50.
float Joystick::limitedRate(float value, float min, float max)
{
    // Also catches NaN, which would otherwise stop every cycle.
    if (!(value > min))
        return min;
    return value > max ? max : value;
}

// Out-of-range rates are clamped instead of refused, and the signal carries no value: a listener
// has to read the rate back to see what was stored.
void Joystick::setAxisFrequency(float value)
{
    value = limitedRate(value, kMinAxisFrequencyHz, kMaxAxisFrequencyHz);
    {
        QMutexLocker lock(&_mutex);
        _axisFrequencyHz = value;
    }
    _saveSettings();
    emit axisFrequencyHzChanged();
}

float Joystick::buttonFrequencyHz() const
{
    QMutexLocker lock(&_mutex);
    return _buttonFrequencyHz;
}

void Joystick::setButtonFrequency(float value)
{
    value = limitedRate(value, kMinButtonFrequencyHz, kMaxButtonFrequencyHz);
    {
        QMutexLocker lock(&_mutex);
        _buttonFrequencyHz = value;
    }
    _saveSettings();
    emit buttonFrequencyHzChanged();
}

bool Joystick::negativeThrust() const
{
    QMutexLocker lock(&_mutex);
    return _negativeThrust;
}

// Has an effect only in throttle mode 0 with center-zero support; elsewhere runAxisCycle maps the
// throttle to the range 0 to 1.
void Joystick::setNegativeThrust(bool allowNegative)
{
    {
        QMutexLocker lock(&_mutex);
        if (_negativeThrust == allowNegative)
            return;
        _negativeThrust = allowNegative;
    }
    _saveSettings();
    emit negativeThrustChanged(allowNegative);
}

float Joystick::exponential() const
{
    QMutexLocker lock(&_mutex);
    return _exponential;
}

void Joystick::setExponential(float expo)
{
    {
        QMutexLocker lock(&_mutex);
        _exponential = expo;
    }
    _saveSettings();
    emit exponentialChanged(expo);
}

bool Joystick::accumulator() const
{
    QMutexLocker lock(&_mutex);
    return _accumulator;
}

void Joystick::setAccumulator(bool accu)
{
    {
        QMutexLocker lock(&_mutex);
        _accumulator = accu;
    }
    _saveSettings();
    emit accumulatorChanged(accu);
}

bool Joystick::circleCorrection() const
{
    QMutexLocker lock(&_mutex);
    return _circleCorrection;
}

void Joystick::setCircleCorrection(bool circleCorrection)
{
    {
        QMutexLocker lock(&_mutex);
        _circleCorrection = circleCorrection;
    }
    _saveSettings();
    emit circleCorrectionChanged(circleCorrection);
}

bool Joystick::joystickEnabled() const
{
    QMutexLocker lock(&_mutex);
    return _joystickEnabled;
}

void Joystick::setJoystickEnabled(bool enabled)
{
    {
        QMutexLocker lock(&_mutex);
        _joystickEnabled = enabled;
    }
    _saveSettings();
    emit enabledChanged(enabled);
    if (enabled)
        RCCalibrationController::getInstance()->writeDefaultRCCalibratedPWMValues();
}

bool Joystick::supportsThrottleModeCenterZero() const
{
    QMutexLocker lock(&_mutex);
    return _supportsThrottleModeCenterZero;
}

// Held in memory only: neither _loadSettings nor _saveSettings handles it, so it has to be set
// again for each new object.
void Joystick::setSupportsThrottleModeCenterZero(bool value)
{
    {
        QMutexLocker lock(&_mutex);
        if (_supportsThrottleModeCenterZero == value)
            return;
        _supportsThrottleModeCenterZero = value;
    }
    emit supportsThrottleModeCenterZeroChanged();
}

void Joystick::resetSupportsThrottleModeCenterZero()
{
    {
        QMutexLocker lock(&_mutex);
        if (!_supportsThrottleModeCenterZero)
            return;
        _supportsThrottleModeCenterZero = false;
    }
    emit supportsThrottleModeCenterZeroChanged();
}

// ---------------------------------------------------------------------------------------------
// Polling
// ---------------------------------------------------------------------------------------------

void Joystick::run()
{
    openDevice();
    _axisTimer.start();
    {
        QMutexLocker lock(&_mutex);
        for (AssignedButtonAction *action : qAsConst(_buttonActions)) {
            if (action)
                action->repeatTimer.start();
        }
    }
    // The stop request is tested after polling, so even a thread told to stop early polls once.
    // The 5 ms sleep keeps the loop below about 200 rounds a second.
    do {
        pollOnce();
        QThread::msleep(5);
    } while (!_stopRequested);
    closeDevice();
}

void Joystick::pollOnce()
{
    updateDevice();
    processButtons();
    processAxes();
}

// Only asks the loop to end; the caller must wait() before it destroys or restarts the thread.
void Joystick::stopPolling()
{
    if (!isRunning())
        return;
    if (joystickEnabled())
        disconnectVehicleActions();
    _stopRequested = true;
}

// A thread started here is remembered in _startedForCalibration, so leaving calibration stops only
// that one; a thread that was already polling goes on.
void Joystick::setCalibrating(bool calibrating)
{
    _calibrating = calibrating;
    if (calibrating && !isRunning()) {
        _startedForCalibration = true;
        connectVehicleActions();
        // The wizard advances only on values a running thread reports, so calibration starts it.
        clearStopRequest();
        // A stop request still set at this point would end the new run after one poll.
        start(QThread::InheritPriority);
        return;
    }
    if (!calibrating && _startedForCalibration) {
        _startedForCalibration = false;
        stopPolling();
        wait();
    }
}

// Works at its own rate inside the faster polling loop: 25 Hz gives an interval of 40 ms, and the
// first poll that sees more than 40 ms elapsed runs the cycle. Without a positive frequency the
// minimum rate is used, which avoids dividing by zero.
void Joystick::processAxes()
{
    const float frequency = axisFrequencyHz();
    const qint64 interval = frequency > 0 ? qint64(1000 / frequency) : qint64(1000 / minAxisFrequencyHz());
    if (_axisTimer.isValid() && _axisTimer.elapsed() <= interval)
        return;
    _axisTimer.restart();
    runAxisCycle();
}

void Joystick::runAxisCycle()
{
    // Copying everything under one lock gives the whole cycle a consistent set of settings and
    // leaves _mutex free while signals are emitted; a setter called meanwhile counts from the next
    // cycle.
    QVector<AxisCalibration> calibrations;
    int functionAxis[maxFunction];
    bool enabled, calibrated, deadbandOn, accumulatorOn, circle, negative, centerZeroAllowed;
    int throttleMode;
    float expo;
    {
        QMutexLocker lock(&_mutex);
        calibrations = _axisCalibrations;
        std::copy(std::begin(_functionAxis), std::end(_functionAxis), functionAxis);
        enabled = _joystickEnabled;
        calibrated = _calibrated;
        deadbandOn = _deadband;
        accumulatorOn = _accumulator;
        circle = _circleCorrection;
        negative = _negativeThrust;
        centerZeroAllowed = _supportsThrottleModeCenterZero;
        throttleMode = _throttleMode;
        expo = _exponential;
    }

    for (int i = 0; i < _axisCount; ++i) {
        // Only 18 slots exist; later axes have nowhere to go.
        if (i >= kRcChannelCount)
            break;
        const bool reversed = calibrations[i].reversed;
        const int v = std::max(-32768, std::min(32767, readAxis(i)));
        if (i != 4 && i != 5) {
            // Scales the 16-bit range to 0 to 999: -32768 gives 0, 0 gives 500 and 32767 gives
            // 999. A channel thus runs from 1000 to 1999, or from 2000 down to 1001 when reversed,
            // with 1500 at zero in both cases.
            const int offset = int((qint64(v) + 32768) * 1000 / 65536);
            _rcChannels[i] = quint16(reversed ? 2000 - offset : 1000 + offset);
        } else {
            // The trigger pair shares slot 9; axis 5 counts only while axis 4 is released.
            if (i == 5 && _rcChannels[8] != 1500)
                continue;
            // Axis 4 comes first in the loop, so for axis 5 the slot already tells whether axis 4
            // is pressed in this cycle. Any nonzero reading counts as pressed; how far the trigger
            // is pulled is lost.
            _rcChannels[8] = v == 0 ? 1500 : (reversed ? 1900 : 1100);
        }
        _rawAxisValues[i] = reversed ? -v : v;
        emit rawAxisValueChanged(i, _rawAxisValues[i]);
    }

    // Raw values have been reported by now, so calibration can work on them; nothing reaches
    // axisValues or sendRcChannelRaw until the joystick is enabled, calibrated and no longer
    // calibrating.
    if (!enabled || _calibrating || !calibrated)
        return;
    // Protects the array lookups below from an index of -1 or one past the last axis. The gimbal
    // functions are not used in this cycle and may stay unassigned.
    for (int f = Roll; f <= Throttle; ++f) {
        if (functionAxis[f] < 0 || functionAxis[f] >= _axisCount)
            return; // a stick without an axis: treated as uncalibrated
    }

    const auto value = [&](int function, bool withDeadband) {
        const int axis = functionAxis[function];
        return calibrateAxisValue(_rawAxisValues[axis], calibrations[axis], withDeadband);
    };
    float roll = value(Roll, deadbandOn);
    float pitch = value(Pitch, deadbandOn);
    float yaw = value(Yaw, deadbandOn);
    // In mode 1 the throttle uses the full travel of the stick, and a deadband would hold it at
    // 0.5 around the center.
    float throttle = value(Throttle, deadbandOn && throttleMode != 1);

    // The stick sets a rate of change here: fully up at 25 Hz adds 0.04 a cycle, thus 1.0 a
    // second, and a centered stick holds the throttle. The total is kept within -1 to 1 so that it
    // responds at once when the stick is moved the other way.
    if (accumulatorOn) {
        const float acc = std::max(-1.0f, std::min(1.0f, _throttleAccumulator.load() + throttle * 0.04f));
        _throttleAccumulator.store(acc);
        throttle = acc;
    }

    if (circle) {
        // tan(asin(x)) equals x / sqrt(1 - x * x): 0.5 becomes about 0.577, and everything from
        // about 0.707 up becomes 1. Limiting the input keeps it away from 1, where the result has
        // no bound.
        const float limit = 0.7853982f;
        for (float *x : {&roll, &pitch, &yaw, &throttle}) {
            const float clamped = std::max(-limit, std::min(limit, *x));
            *x = std::max(-1.0f, std::min(1.0f, std::tan(std::asin(clamped))));
        }
    }

    // Mixes the linear value with its cube. With expo at -0.5, a stick at 0.5 gives 0.25 + 0.0625
    // = 0.3125 while full deflection still gives 1, so control is finer near the center. Throttle
    // is left out, and values of -0.01 or more leave the sticks linear.
    if (expo < -0.01f) {
        for (float *x : {&roll, &pitch, &yaw}) {
            const double cube = double(*x) * double(*x) * double(*x);
            *x = *x * (1 + expo) - expo * float(cube);
        }
    }

    // With center zero, the middle of the stick is zero thrust, and the lower half is cut to 0
    // unless negative thrust is allowed. Otherwise -1, 0 and 1 become 0, 0.5 and 1, so the lowest
    // stick position is zero throttle.
    if (throttleMode == 0 && centerZeroAllowed) {
        if (!negative)
            throttle = std::max(0.0f, throttle);
    } else {
        throttle = (throttle + 1.0f) * 0.5f;
    }

    emit axisValues(roll, pitch, yaw, throttle);
    // The channels hold the scaled device readings; deadband, accumulator, circle correction and
    // expo shape only axisValues. The first four go out in the order 2, 3, 1, 0.
    const quint16 *s = _rcChannels;
    emit sendRcChannelRaw(s[2], s[3], s[1], s[0], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13],
                          s[14], s[15], s[16], s[17]);
}

// Each side of the center is scaled by its own length, so an off-center axis still reaches both -1
// and 1. On an axis that is not reversed, with center 1000, max 21000 and deadband 2000, a reading
// of 11000 gives (10000 - 2000) / (20000 - 2000) = 0.44, or 0.5 without the deadband.
float Joystick::calibrateAxisValue(int value, const AxisCalibration &calibration, bool withDeadband)
{
    float sign, distance, length;
    if (value > calibration.center) {
        sign = 1.0f;
        distance = float(value) - float(calibration.center);
        length = float(calibration.max) - float(calibration.center);
    } else {
        sign = -1.0f;
        distance = float(calibration.center) - float(value);
        length = float(calibration.center) - float(calibration.min);
    }
    // Limits that leave no travel on this side, such as max equal to center, give 0 instead of a
    // division by zero.
    if (length <= 0.0f)
        return 0.0f;
    float fraction;
    // The deadband is taken off both distance and length, so the output starts from 0 at its edge
    // and does not jump.
    if (withDeadband) {
        const float deadband = float(calibration.deadband);
        if (distance <= deadband)
            fraction = 0.0f;
        else if (length - deadband <= 0.0f)
            fraction = 1.0f; // past a dead zone that covers the whole travel
        else
            fraction = (distance - deadband) / (length - deadband);
    } else {
        fraction = distance / length;
    }
    float result = sign * fraction;
    if (calibration.reversed)
        result = -result;
    return std::max(-1.0f, std::min(1.0f, result));
}

// ---------------------------------------------------------------------------------------------
// Calibration and mapping
// ---------------------------------------------------------------------------------------------

void Joystick::remapFunctions(const int in[maxFunction], int out[maxFunction], int from, int to)
{
    // An axis moves from the function in a column of the old mode's row to the one in the same
    // column of the new row. From mode 2 to mode 1, functions 1 and 3 swap axes while 0 and 2 keep
    // theirs. Each row names every function once, so all of out is written and the reverse call
    // restores the input. The arrays must not overlap, and both modes must be 1 to 4.
    for (int f = 0; f < maxFunction; ++f)
        out[kTxModeTable[to - 1][f]] = in[kTxModeTable[from - 1][f]];
}

// _functionAxis has a meaning only together with _txMode, from which the next remap starts, so
// both change under one lock. The copy is needed because remapFunctions cannot work in place.
void Joystick::setTXMode(int mode)
{
    if (!validMode(mode)) {
        qCDebug(lcJoystick) << "Invalid mode:" << mode;
        return;
    }
    {
        QMutexLocker lock(&_mutex);
        int old[maxFunction];
        std::copy(std::begin(_functionAxis), std::end(_functionAxis), old);
        remapFunctions(old, _functionAxis, validMode(_txMode) ? _txMode : 2, mode);
        _txMode = mode;
    }
    _saveSettings();
}

// A type that is neither plane nor quadPlane gets the multirotor key. Empty texts are ruled out
// first, since an empty vehicle type would otherwise match them.
void Joystick::selectTxModeSettingsKey()
{
    const QString type = VehicleTypeManager::getInstance()->getVehicleType();
    const QString plane = VehicleTypeManager::typeText(QStringLiteral("plane"));
    const QString quadPlane = VehicleTypeManager::typeText(QStringLiteral("quadPlane"));
    if (!plane.isEmpty() && type == plane)
        _txModeKey = QStringLiteral("TXMode_FixedWing");
    else if (!quadPlane.isEmpty() && type == quadPlane)
        _txModeKey = QStringLiteral("TXMode_VTOL");
    else
        _txModeKey = QStringLiteral("TXMode_MultiRotor");
}

// The key must change before the read, so that the mode belongs to the new vehicle. A missing
// entry gives the default mode; text that is not a number becomes 0, which setTXMode refuses, so
// the current mode stays.
void Joystick::_activeVehicleChanged()
{
    selectTxModeSettingsKey();
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    const int mode = settings.value(_txModeKey, _defaultTXMode).toInt();
    settings.endGroup();
    setTXMode(mode);
}

AxisCalibration Joystick::getCalibration(int axis) const
{
    if (!isValidAxisIndex(axis))
        return AxisCalibration();
    QMutexLocker lock(&_mutex);
    return _axisCalibrations[axis];
}

// Setting one axis marks the whole joystick as calibrated; runAxisCycle still holds back until all
// four sticks have an axis.
void Joystick::setCalibration(int axis, const AxisCalibration &calibration)
{
    if (!isValidAxisIndex(axis))
        return;
    {
        QMutexLocker lock(&_mutex);
        _calibrated = true;
        _axisCalibrations[axis] = calibration;
    }
    _saveSettings();
    emit calibratedChanged(true);
}

int Joystick::getFunctionAxis(int function) const
{
    if (function < 0 || function >= maxFunction) {
        qCDebug(lcJoystick) << "Invalid function" << function;
        return -1;
    }
    QMutexLocker lock(&_mutex);
    return _functionAxis[function];
}

// The function is meant in the current transmitter mode. Since -1 is not a valid axis, this cannot
// clear an assignment, and nothing here prevents two functions from sharing an axis.
void Joystick::setFunctionAxis(int function, int axis)
{
    if (function < 0 || function >= maxFunction) {
        qCDebug(lcJoystick) << "Invalid function" << function;
        return;
    }
    if (!isValidAxisIndex(axis))
        return;
    {
        QMutexLocker lock(&_mutex);
        _calibrated = true;
        _functionAxis[function] = axis;
    }
    _saveSettings();
    emit calibratedChanged(true);
}

void Joystick::setAxisReverse(int axisIndex, bool revesed)
{
    if (axisIndex < 0 || axisIndex >= _axisCount)
        return;
    {
        QMutexLocker lock(&_mutex);
        _axisCalibrations[axisIndex].reversed = revesed;
    }
    _saveSettings();
    emit axisReversedChanged();
}

bool Joystick::deadband() const
{
    QMutexLocker lock(&_mutex);
    return _deadband;
}

void Joystick::setDeadband(bool value)
{
    {
        QMutexLocker lock(&_mutex);
        _deadband = value;
    }
    _saveSettings();
}

bool Joystick::isValidAxisIndex(int index) const
{
    if (index >= 0 && index < _axisCount)
        return true;
    qCDebug(lcJoystick) << "Invalid axis index" << index;
    return false;
}

bool Joystick::isValidButtonIndex(int index) const
{
    if (index >= 0 && index < _totalButtonCount)
        return true;
    qCDebug(lcJoystick) << "Invalid button index" << index;
    return false;
}

// Fills in defaults for a device whose stored flag is missing or false. With a stored calibration
// it only sets _calibrated and returns before anything else is changed or saved.
void Joystick::setDefaultCalibration()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.beginGroup(_name);
    const bool stored = settings.value(QStringLiteral("Calibrated4"), false).toBool();
    {
        QMutexLocker lock(&_mutex);
        _calibrated = stored;
        if (stored)
            return;
        for (int i = 0; i < _axisCount; ++i) {
            _axisCalibrations[i] = AxisCalibration();
            _axisCalibrations[i].reversed = (i == 1 || i == 3);
        }
        // In the order of kFunctionKeys: roll on axis 2, pitch on 3, yaw on 0 and throttle on 1.
        const int defaults[maxFunction] = {2, 3, 0, 1, 4, 5};
        std::copy(std::begin(defaults), std::end(defaults), _functionAxis);
        _exponential = 0;
        _accumulator = false;
        _deadband = false;
        _axisFrequencyHz = 25;
        _buttonFrequencyHz = 5;
        _throttleMode = 1;
        _calibrated = true;
        _circleCorrection = false;
    }
    _saveSettings();
}

// ---------------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------------

QStringList Joystick::buttonKeys(int button)
{
    // Callers pick the keys by position: name, repeat, reverse, center. Loading and saving share
    // this list, so the two stay in step.
    return {QStringLiteral("ButtonActionName%1").arg(button), QStringLiteral("ButtonActionRepeat%1").arg(button),
            QStringLiteral("ButtonActionReverse%1").arg(button), QStringLiteral("ButtonActionCenter%1").arg(button)};
}

// Reads the device's values into locals first and applies them under one lock, so that the polling
// thread cannot pick up half-loaded settings.
void Joystick::_loadSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    if (!_txModeKey.isEmpty()) {
        bool ok = false;
        const int stored = settings.value(_txModeKey, _defaultTXMode).toInt(&ok);
        // A stored mode outside the table would index past it.
        if (ok && validMode(stored)) {
            _txMode = stored;
        } else {
            qCDebug(lcJoystick) << "Invalid mode:" << settings.value(_txModeKey);
            _txMode = _defaultTXMode;
        }
    }
    settings.beginGroup(_name);
    qCDebug(lcJoystick) << "_loadSettings " << _name;

    bool bad = false;
    // Defaults to true, but a device without stored settings has no stored function axes either
    // and is marked uncalibrated further down.
    const bool calibrated = settings.value(QStringLiteral("Calibrated4"), true).toBool();
    float expo = settings.value(QStringLiteral("Exponential"), 0.0f).toFloat();
    // A settings file is edited by hand too: what it holds passes the setters' rules.
    if (!std::isfinite(expo))
        expo = 0.0f;
    const bool accumulatorOn = settings.value(QStringLiteral("Accumulator"), false).toBool();
    const bool deadbandOn = settings.value(QStringLiteral("Deadband"), false).toBool();
    const float axisHz = limitedRate(settings.value(QStringLiteral("AxisFrequency"), 25.0f).toFloat(),
                                     kMinAxisFrequencyHz, kMaxAxisFrequencyHz);
    const float buttonHz = limitedRate(settings.value(QStringLiteral("ButtonFrequency"), 5.0f).toFloat(),
                                       kMinButtonFrequencyHz, kMaxButtonFrequencyHz);
    const bool circle = settings.value(QStringLiteral("Circle_Correction"), false).toBool();
    const bool negative = settings.value(QStringLiteral("NegativeThrust"), false).toBool();
    const bool enabled = settings.value(QStringLiteral("Joystick_Enabled"), false).toBool();
    bool ok = false;
    int throttleMode = settings.value(QStringLiteral("ThrottleMode"), 1).toInt(&ok);
    bad = !ok;
    // The setter refuses any other mode; the loaded one keeps the default instead.
    if (throttleMode != 0 && throttleMode != 1)
        throttleMode = 1;
    qCDebug(lcJoystick) << "_loadSettings calibrated:txmode:throttlemode:exponential:deadband:badsettings"
                        << calibrated << _txMode << throttleMode << expo << deadbandOn << bad;

    QVector<AxisCalibration> calibrations(_axisCount);
    for (int axis = 0; axis < _axisCount; ++axis) {
        AxisCalibration &c = calibrations[axis];
        bool okTrim = false, okMin = false, okMax = false, okDead = false;
        c.center = settings.value(QStringLiteral("Axis%1Trim").arg(axis), 0).toInt(&okTrim);
        c.min = settings.value(QStringLiteral("Axis%1Min").arg(axis), -32768).toInt(&okMin);
        c.max = settings.value(QStringLiteral("Axis%1Max").arg(axis), 32767).toInt(&okMax);
        c.deadband = settings.value(QStringLiteral("Axis%1Deadbnd").arg(axis), 0).toInt(&okDead);
        c.reversed = settings.value(QStringLiteral("Axis%1Rev").arg(axis), false).toBool();
        bad = bad || !okTrim || !okMin || !okMax || !okDead;
        qCDebug(lcJoystick) << "_loadSettings axis:min:max:trim:reversed:deadband:badsettings" << axis << c.min
                            << c.max << c.center << c.reversed << c.deadband << bad;
    }

    int functionAxis[maxFunction];
    {
        QMutexLocker lock(&_mutex);
        std::copy(std::begin(_functionAxis), std::end(_functionAxis), functionAxis);
    }
    int counted = 0;
    for (int f = 0; f < maxFunction; ++f) {
        bool okAxis = false;
        int v = settings.value(QLatin1String(kFunctionKeys[f]), -1).toInt(&okAxis);
        if (!okAxis) {
            bad = true;
            v = -1;
        } else if (v >= _axisCount) {
            bad = true;
        }
        if (v >= 0)
            ++counted;
        // An axis the device does not have leaves the entry copied above in place and marks the
        // settings bad; with 4 axes, a stored 6 does this. Negative numbers become -1, meaning
        // unassigned.
        if (v < _axisCount)
            functionAxis[f] = std::max(-1, v);
        qCDebug(lcJoystick) << "_loadSettings function:axis:badsettings" << f << v << bad;
    }
    int converted[maxFunction];
    // The file holds the mapping for mode 2, whatever mode was active when it was saved.
    remapFunctions(functionAxis, converted, 2, validMode(_txMode) ? _txMode : 2);

    struct LoadedAction
    {
        int button;
        QString name;
        bool repeat, reverse, center;
    };
    QList<LoadedAction> loaded;
    for (int button = 0; button < _totalButtonCount; ++button) {
        const QStringList keys = buttonKeys(button);
        const QString name = settings.value(keys[0]).toString();
        if (name.isEmpty() || name == QLatin1String(kNoAction))
            continue;
        LoadedAction a{button, name, settings.value(keys[1], false).toBool(), settings.value(keys[2], false).toBool(),
                       settings.value(keys[3], false).toBool()};
        qCDebug(lcJoystick) << "_loadSettings button:action" << button << name << boolText(a.repeat)
                            << boolText(a.reverse) << boolText(a.center);
        loaded.append(a);
    }

    // Any four assigned functions suffice, gimbal ones included, since runAxisCycle checks the
    // sticks itself.
    const bool invalid = counted < 4 || bad;
    {
        QMutexLocker lock(&_mutex);
        _calibrated = invalid ? false : calibrated;
        _exponential = expo;
        _accumulator = accumulatorOn;
        _deadband = deadbandOn;
        _axisFrequencyHz = axisHz;
        _buttonFrequencyHz = buttonHz;
        _circleCorrection = circle;
        _negativeThrust = negative;
        _joystickEnabled = enabled;
        _throttleMode = throttleMode;
        _axisCalibrations = calibrations;
        std::copy(std::begin(converted), std::end(converted), _functionAxis);
        for (const LoadedAction &a : loaded) {
            auto *action = new AssignedButtonAction(this, a.name);
            action->repeat = a.repeat;
            action->reverse = a.reverse;
            action->center = a.center;
            action->repeatTimer.start();
            setButtonActionLocked(a.button, action);
        }
    }
    // Only the flag is written back. setDefaultCalibration reads it to decide whether the defaults
    // should replace the settings.
    if (invalid)
        settings.setValue(QStringLiteral("Calibrated4"), false);
}

// Takes _mutex, so callers must have released it. Writes all settings of the device whatever has
// changed, button actions included.
void Joystick::_saveSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    if (!_txModeKey.isEmpty())
        settings.setValue(_txModeKey, _txMode);

    QVector<AxisCalibration> calibrations;
    int functionAxis[maxFunction];
    bool calibrated, accumulatorOn, deadbandOn, negative, circle, enabled;
    float expo, axisHz, buttonHz;
    int throttleMode;
    {
        QMutexLocker lock(&_mutex);
        // On such builds the flag is forced on at each save, in the member as well as in the file.
        if (s_herelinkBuild)
            _joystickEnabled = true;
        calibrations = _axisCalibrations;
        std::copy(std::begin(_functionAxis), std::end(_functionAxis), functionAxis);
        calibrated = _calibrated;
        accumulatorOn = _accumulator;
        deadbandOn = _deadband;
        negative = _negativeThrust;
        circle = _circleCorrection;
        enabled = _joystickEnabled;
        expo = _exponential;
        axisHz = _axisFrequencyHz;
        buttonHz = _buttonFrequencyHz;
        throttleMode = _throttleMode;
    }

    settings.beginGroup(_name);
    settings.setValue(QStringLiteral("Calibrated4"), calibrated);
    settings.setValue(QStringLiteral("Exponential"), expo);
    settings.setValue(QStringLiteral("Accumulator"), accumulatorOn);
    settings.setValue(QStringLiteral("Deadband"), deadbandOn);
    settings.setValue(QStringLiteral("AxisFrequency"), axisHz);
    settings.setValue(QStringLiteral("ButtonFrequency"), buttonHz);
    settings.setValue(QStringLiteral("ThrottleMode"), throttleMode);
    settings.setValue(QStringLiteral("NegativeThrust"), negative);
    settings.setValue(QStringLiteral("Circle_Correction"), circle);
    settings.setValue(QStringLiteral("Joystick_Enabled"), enabled);
    qCDebug(lcJoystick) << "_saveSettings calibrated:throttlemode:deadband:txmode" << calibrated << throttleMode
                        << deadbandOn << circle << _txMode;

    for (int axis = 0; axis < calibrations.size(); ++axis) {
        const AxisCalibration &c = calibrations[axis];
        settings.setValue(QStringLiteral("Axis%1Trim").arg(axis), c.center);
        settings.setValue(QStringLiteral("Axis%1Min").arg(axis), c.min);
        settings.setValue(QStringLiteral("Axis%1Max").arg(axis), c.max);
        settings.setValue(QStringLiteral("Axis%1Rev").arg(axis), c.reversed);
        settings.setValue(QStringLiteral("Axis%1Deadbnd").arg(axis), c.deadband);
        qCDebug(lcJoystick) << "_saveSettings name:axis:min:max:trim:reversed:deadband" << _name << axis << c.min
                            << c.max << c.center << c.reversed << c.deadband;
    }

    int modeTwo[maxFunction];
    // Undoes the conversion made by _loadSettings. In mode 3, for example, the axis of function 0
    // is written under YawAxis and that of function 1 under ThrottleAxis, so the file reads the
    // same in every mode.
    remapFunctions(functionAxis, modeTwo, validMode(_txMode) ? _txMode : 2, 2);
    for (int f = 0; f < maxFunction; ++f) {
        settings.setValue(QLatin1String(kFunctionKeys[f]), modeTwo[f]);
        qCDebug(lcJoystick) << "_saveSettings name:function:axis" << _name << f << kFunctionKeys[f];
    }
    settings.endGroup();
    settings.endGroup();
    settings.sync();
    _saveButtonSettings();
}

void Joystick::_saveButtonSettings()
{
    struct Record
    {
        int button;
        QString name;
        bool repeat, reverse, center;
    };
    QList<Record> records;
    {
        // The actions are copied first so that the polling thread does not have to wait for _mutex
        // while settings are written.
        QMutexLocker lock(&_mutex);
        for (int i = 0; i < _buttonActions.size(); ++i) {
            const AssignedButtonAction *a = _buttonActions[i];
            if (a)
                records.append({i, a->action, a->repeat, a->reverse, a->center});
        }
    }
    QSettings settings;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    settings.beginGroup(_name);
    // Buttons without an action have no record, so any keys they already have in the file are left
    // as they are by this method.
    for (const Record &r : qAsConst(records)) {
        const QStringList keys = buttonKeys(r.button);
        settings.setValue(keys[0], r.name);
        settings.setValue(keys[1], r.repeat);
        settings.setValue(keys[2], r.reverse);
        settings.setValue(keys[3], r.center);
        qCDebug(lcJoystick) << "_saveButtonSettings button:action" << r.button << r.name << r.repeat;
    }
}
