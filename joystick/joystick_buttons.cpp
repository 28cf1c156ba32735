// Button actions of a joystick: the assignable list, the button logic of the polling thread, the
// RC-channel buttons and the vehicle commands they send.

#include "joystick/joystick.h"

#include "camera/cameragimblecontroller.h"
#include "joystick/joysticklogging.h"
#include "link/flightflyplanning.h"
#include "link/flightmodescontroller.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"

#include <QMutexLocker>
#include <QSettings>

#include <algorithm>

namespace {

const char *const kNoAction = "No Action";

// An empty string and "No Action" both mean that nothing is assigned. The rest of the code tests
// assignments through this, so both spellings take the same path.
bool isAction(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(kNoAction);
}

// The list of titles and the matching in updateRcChannelOverrides() both build the name here, so
// the two can't drift apart; channel 3 gives "RC Channel 3".
QString rcChannelAction(int channel)
{
    return QStringLiteral("RC Channel %1").arg(channel);
}

} // namespace

// Rebuilds the list from scratch in a fixed order: "No Action" at index 0, then the flight modes,
// then the fixed commands, then the RC channels. With 5 modes that makes 1 + 5 + 12 + 18 = 36
// entries. refreshFlightModeActions() relies on the modes sitting in one block from index 1.
void Joystick::buildAssignableActions()
{
    qDeleteAll(_assignableActions);
    _assignableActions.clear();
    _assignableActionTitles.clear();

    _assignableActions.append(new AssignableButtonAction(this, QLatin1String(kNoAction), false));
    _flightModeNames = UIUpdater::getInstance()->getCustomeModeList();
    for (int i = 0; i < _flightModeNames.size(); ++i)
        _assignableActions.insert(1 + i, new AssignableButtonAction(this, _flightModeNames[i], false));
    // These two fields record how long the mode block is, so that a later refresh removes exactly
    // those entries and leaves the fixed ones in place.
    _flightModeActionsListed = true;
    _flightModeActionCount = _flightModeNames.size();

    // The names are matched literally in executeButtonAction(), so a changed spelling must be
    // changed there too. The gimbal steps are marked as repeatable because holding the button
    // should keep moving the gimbal; setButtonAction() turns repeat off for the others.
    const struct
    {
        const char *name;
        bool canRepeat;
    } fixed[] = {{"Arm", false},           {"Disarm", false},         {"Toggle Arm", false},
                 {"VTOL: Fixed Wing", false}, {"VTOL: Multi-Rotor", false}, {"Trigger Camera", false},
                 {"Gimbal Down", true},    {"Gimbal Up", true},       {"Gimbal Left", true},
                 {"Gimbal Right", true},   {"Gimbal Center", false},  {"Emergency Stop", false}};
    for (const auto &f : fixed)
        _assignableActions.append(new AssignableButtonAction(this, QLatin1String(f.name), f.canRepeat));
    for (int channel = 1; channel <= kRcChannelCount; ++channel)
        _assignableActions.append(new AssignableButtonAction(this, rcChannelAction(channel), false));

    // The titles are kept index for index with the action list, so they are rebuilt after the list
    // is complete and before the signal tells readers to fetch both.
    for (const AssignableButtonAction *a : qAsConst(_assignableActions))
        _assignableActionTitles.append(a->action());
    emit assignableActionsChanged();
}

// Swaps just the mode block of the list for the current mode names. Old entries are removed by the
// count stored last time, not by name, since the new names may differ in number and text.
void Joystick::refreshFlightModeActions()
{
    // Removing at index 1 repeatedly works because the next entry moves down into that place. The
    // size check keeps "No Action" at index 0 even if the stored count were larger than the list.
    if (_flightModeActionsListed) {
        // Taken out of the list only: they stay children of the joystick.
        for (int i = 0; i < _flightModeActionCount && _assignableActions.size() > 1; ++i)
            _assignableActions.removeAt(1);
    }
    _flightModeNames = UIUpdater::getInstance()->getCustomeModeList();
    for (int i = 0; i < _flightModeNames.size(); ++i)
        _assignableActions.insert(1 + i, new AssignableButtonAction(this, _flightModeNames[i], false));
    _flightModeActionCount = _flightModeNames.size();
    _flightModeActionsListed = true;

    _assignableActionTitles.clear();
    for (const AssignableButtonAction *a : qAsConst(_assignableActions))
        _assignableActionTitles.append(a->action());
    emit assignableActionsChanged();
}

// Returns the index of the first entry with this name, or -1 if there is none. A mode named like a
// fixed command would be found first, because modes come earlier in the list.
int Joystick::findAssignableAction(const QString &name) const
{
    for (int i = 0; i < _assignableActions.size(); ++i) {
        if (_assignableActions[i]->action() == name)
            return i;
    }
    return -1;
}

// Takes a snapshot so that the polling thread doesn't have to call these singletons itself. The
// two flags are atomics and need no lock; the string list does, and it is fetched before locking
// to keep the locked part short.
void Joystick::refreshVehicleState()
{
    _linkOpen = MySerialPort::getInstance()->isSerialPortOpen();
    _vehicleArmed = UIUpdater::getInstance()->getArmedStatus();
    const QStringList modes = UIUpdater::getInstance()->getCustomeModeList();
    QMutexLocker lock(&_mutex);
    _vehicleModeNames = modes;
}

// ---------------------------------------------------------------------------------------------
// Polling thread
// ---------------------------------------------------------------------------------------------

void Joystick::processButtons()
{
    // A button state is 0 for up, 1 for newly pressed and 2 for pressed and already handled. This
    // copy holds the states from the previous poll, which is how a release is recognised further
    // down. It covers at most 256 plain buttons and no hat directions.
    QVector<quint8> before(std::min(_buttonCount, 256), 0);
    for (int i = 0; i < _buttonCount; ++i) {
        const bool pressed = readButton(i);
        if (i < 256)
            before[i] = _buttonStates[i];
        // The state changes to 1 only from 0, so a button that stays down keeps its 2 and the
        // change signal goes out once per press.
        if (pressed && _buttonStates[i] == 0) {
            _buttonStates[i] = 1;
            emit rawButtonPressedChanged(i, 1);
        } else if (!pressed && _buttonStates[i] != 0) {
            _buttonStates[i] = 0;
            emit rawButtonPressedChanged(i, 0);
        }
    }
    for (int hat = 0; hat < _hatCount; ++hat) {
        for (int d = 0; d < 4; ++d) {
            // Hat directions follow the plain buttons, four per hat. With 12 buttons, direction 2
            // of hat 1 has index 12 + 4 * 1 + 2 = 18.
            const int i = _buttonCount + 4 * hat + d;
            const bool pressed = readHat(hat, d);
            if (pressed && _buttonStates[i] == 0) {
                _buttonStates[i] = 1;
                emit rawButtonPressedChanged(i, 1);
            } else if (!pressed && _buttonStates[i] != 0) {
                _buttonStates[i] = 0;
                emit rawButtonPressedChanged(i, 0);
            }
        }
    }

    // Runs before the mutex is taken below, because this call locks the same non-recursive mutex
    // itself and would otherwise deadlock.
    updateRcChannelOverrides();

    struct Run
    {
        QString name;
        bool down;
    };
    // Actions are collected under the lock and run after it is released. executeButtonAction()
    // locks the mutex again to look up mode names, and the entries hold copies of the names, so a
    // reassignment in between does no harm.
    QList<Run> runs;
    {
        QMutexLocker lock(&_mutex);
        // The period between repeats in milliseconds: 5 Hz gives 1000 / 5 = 200. The fallback of
        // 4000 avoids a division by zero and equals the period at the lowest rate, 0.25 Hz.
        const qint64 repeatMs = _buttonFrequencyHz > 0 ? qint64(1000 / _buttonFrequencyHz) : 4000;
        for (int i = 0; i < _totalButtonCount; ++i) {
            quint8 &state = _buttonStates[i];
            AssignedButtonAction *action = _buttonActions.value(i);
            // State 2 is accepted as well as 1 because a repeating button has to be looked at for
            // as long as it is held.
            if (state == 1 || state == 2) {
                // A press without an assignment is marked as handled, so assigning an action while
                // the button is still down doesn't fire it.
                if (!action) {
                    state = 2;
                    continue;
                }
                const QString name = action->action;
                if (!isAction(name))
                    continue;
                if (action->repeat) {
                    // The timer isn't reset by a release, so the period also limits quick separate
                    // presses. At 200 ms, a second press 80 ms after a run waits until the timer
                    // has passed 200 ms, and is dropped if the button is let go before that.
                    if (action->repeatTimer.isValid() && action->repeatTimer.elapsed() > repeatMs) {
                        action->repeatTimer.restart();
                        qCDebug(lcJoystick) << "Repeat button triggered" << i << name;
                        runs.append({name, true});
                    }
                    state = 2;
                } else if (state == 1) {
                    // Buttons that share an action form a chord: the action runs when the last of
                    // them goes down while the others are held. If buttons 2 and 5 share "Arm",
                    // pressing 2 alone just sets its state to 2; pressing 5 with 2 still held then
                    // fires once.
                    QList<int> others;
                    bool allHeld = true;
                    for (int j = 0; j < _totalButtonCount; ++j) {
                        const AssignedButtonAction *other = _buttonActions.value(j);
                        if (j == i || !other || other->action != name)
                            continue;
                        others.append(j);
                        if (_buttonStates[j] != 1 && _buttonStates[j] != 2)
                            allHeld = false;
                    }
                    if (allHeld) {
                        QStringList indices{QString::number(i)};
                        for (int j : qAsConst(others))
                            indices.append(QString::number(j));
                        qCDebug(lcJoystick).noquote()
                            << "Action triggered" << ("(" + indices.join(QStringLiteral(", ")) + ")") << name;
                        runs.append({name, true});
                        // Buttons of the group that went down in the same poll count as handled, so
                        // a shared action runs once however the presses line up.
                        for (int j : qAsConst(others))
                            _buttonStates[j] = 2;
                    }
                    // Marked as handled even when the chord was incomplete. The button pressed
                    // last is the one that still has state 1 and completes the group.
                    state = 2;
                }
            } else if (i < before.size() && (before[i] == 1 || before[i] == 2) && action && isAction(action->action)) {
                qCDebug(lcJoystick) << "Button up" << i << action->action;
                runs.append({action->action, false});
            }
        }
    }
    for (const Run &r : qAsConst(runs))
        executeButtonAction(r.name, r.down);
}

// Works out the channel values anew on each poll from the current button states. A slot left at 0
// means that no button is assigned to that channel.
void Joystick::updateRcChannelOverrides()
{
    std::fill(std::begin(_rcChannels), std::end(_rcChannels), quint16(0));
    QMutexLocker lock(&_mutex);
    for (int i = 0; i < _totalButtonCount; ++i) {
        const AssignedButtonAction *action = _buttonActions.value(i);
        if (!action || !isAction(action->action))
            continue;
        // Plain buttons give 1900 pressed and 1100 released, and reverse swaps the two. The center
        // flag changes just the released value, to 1500, so reverse with center gives 1100 pressed
        // and 1500 released.
        const quint16 pressedValue = action->reverse ? 1100 : 1900;
        const quint16 releasedValue = action->center ? 1500 : (action->reverse ? 1900 : 1100);
        for (int n = 1; n <= kRcChannelCount; ++n) {
            if (action->action != rcChannelAction(n))
                continue;
            quint16 &slot = _rcChannels[n - 1];
            // Lets several buttons share a channel. With two plain buttons, a held one sets 1900
            // and a released one can't overwrite it, as 1900 is neither 0 nor its released value
            // 1100; in the other order, 1100 is replaced by 1900.
            if (slot == 0 || slot == releasedValue)
                slot = (_buttonStates[i] == 1 || _buttonStates[i] == 2) ? pressedValue : releasedValue;
        }
    }
}

// Turns an action name into a signal or a gimbal step. It must be called without the mutex held,
// since the mode lookup below locks it. Nothing happens while the link is closed or the joystick
// is disabled. RC channel names match no fixed command here; they take effect through
// updateRcChannelOverrides().
void Joystick::executeButtonAction(const QString &name, bool buttonDown)
{
    if (!_linkOpen || !joystickEnabled())
        return;
    if (name == QLatin1String(kNoAction) || !buttonDown)
        return;
    if (name == QLatin1String("Arm")) {
        emit setArmed();
    } else if (name == QLatin1String("Disarm")) {
        emit setDisrmed();
    } else if (name == QLatin1String("Toggle Arm")) {
        // Decides from the copied armed state, which is as old as the last refreshVehicleState(),
        // so two toggles before the next refresh send the same command twice.
        if (_vehicleArmed)
            emit setDisrmed();
        else
            emit setArmed();
    } else if (name == QLatin1String("VTOL: Fixed Wing")) {
        emit setVtolInFwdFlight(true);
    } else if (name == QLatin1String("VTOL: Multi-Rotor")) {
        emit setVtolInFwdFlight(false);
    } else if ([&] {
                   QMutexLocker lock(&_mutex);
                   return _vehicleModeNames.contains(name);
               }()) {
        emit setFlightMode(name);
    } else if (name == QLatin1String("Trigger Camera")) {
        emit triggerCamera();
    } else if (name == QLatin1String("Gimbal Up")) {
        moveGimbalPitch(1);
    } else if (name == QLatin1String("Gimbal Down")) {
        moveGimbalPitch(-1);
    } else if (name == QLatin1String("Gimbal Left")) {
        moveGimbalYaw(-1);
    } else if (name == QLatin1String("Gimbal Right")) {
        moveGimbalYaw(1);
    } else if (name == QLatin1String("Gimbal Center")) {
        // The stored angles are reset together with the command, so the next step counts from the
        // center and not from the old position.
        _gimbalPitch = 0;
        _gimbalYaw = 0;
        emit gimbalControlValue(0, 0);
    } else if (name == QLatin1String("Emergency Stop")) {
        emit emergencyStop();
    }
}

// Adds one step to the stored angle and holds it within -90 to 35: at 35, another step up sends 35
// again. The signal carries both angles, so the yaw is resent unchanged.
void Joystick::moveGimbalPitch(int step)
{
    _gimbalPitch = std::max(-90.0, std::min(35.0, _gimbalPitch + step));
    emit gimbalControlValue(_gimbalPitch, _gimbalYaw);
}

// Same scheme as the pitch, with limits of -180 and 180. The angle stops at the limit and doesn't
// wrap round to the other side.
void Joystick::moveGimbalYaw(int step)
{
    _gimbalYaw = std::max(-180.0, std::min(180.0, _gimbalYaw + step));
    emit gimbalControlValue(_gimbalPitch, _gimbalYaw);
}

// ---------------------------------------------------------------------------------------------
// Wiring to the vehicle (own thread)
// ---------------------------------------------------------------------------------------------

void Joystick::disconnectVehicleActions()
{
    Flightflyplanning *fly = Flightflyplanning::getInstance();
    FlightModesController *modes = FlightModesController::getInstance();
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    disconnect(this, &Joystick::setArmed, fly, &Flightflyplanning::setFlightArmed);
    disconnect(this, &Joystick::setDisrmed, fly, &Flightflyplanning::setFlightDisarmed);
    disconnect(this, &Joystick::setFlightMode, modes, &FlightModesController::setFlightMode);
    disconnect(this, &Joystick::emergencyStop, fly, &Flightflyplanning::emergencyStop);
    disconnect(this, &Joystick::gimbalControlValue, camera, &CameraGimbleController::gimbalControlValue);
    disconnect(this, &Joystick::triggerCamera, camera, &CameraGimbleController::sendCameraTriggNowMsg);
}

// Sends the command signals to the controllers. Qt::UniqueConnection keeps a repeated call from
// adding a second connection, which would deliver each command twice. Pairs added here need a
// matching line in disconnectVehicleActions().
void Joystick::makeVehicleConnections()
{
    Flightflyplanning *fly = Flightflyplanning::getInstance();
    FlightModesController *modes = FlightModesController::getInstance();
    CameraGimbleController *camera = CameraGimbleController::getInstance();
    connect(this, &Joystick::setArmed, fly, &Flightflyplanning::setFlightArmed, Qt::UniqueConnection);
    connect(this, &Joystick::setDisrmed, fly, &Flightflyplanning::setFlightDisarmed, Qt::UniqueConnection);
    connect(this, &Joystick::setFlightMode, modes, &FlightModesController::setFlightMode, Qt::UniqueConnection);
    connect(this, &Joystick::emergencyStop, fly, &Flightflyplanning::emergencyStop, Qt::UniqueConnection);
    connect(this, &Joystick::gimbalControlValue, camera, &CameraGimbleController::gimbalControlValue,
            Qt::UniqueConnection);
    connect(this, &Joystick::triggerCamera, camera, &CameraGimbleController::sendCameraTriggNowMsg,
            Qt::UniqueConnection);
}

// Old connections are dropped first, so a joystick that turns out to be disabled ends up with none
// of them. An uncalibrated joystick is disabled before the enabled check, which keeps its buttons
// away from the vehicle.
void Joystick::connectVehicleActions()
{
    disconnectVehicleActions();
    if (!calibrated())
        setJoystickEnabled(false);
    emit calibratedChanged(calibrated());
    emit axisReversedChanged();
    buildAssignableActions();
    // Gives the polling thread's copies a current value before the command signals are connected
    // below.
    refreshVehicleState();
    if (joystickEnabled()) {
        _startedForCalibration = false;
        makeVehicleConnections();
    }
}

// ---------------------------------------------------------------------------------------------
// Assignment (own thread)
// ---------------------------------------------------------------------------------------------

void Joystick::setButtonActionLocked(int button, AssignedButtonAction *action)
{
    if (AssignedButtonAction *old = _buttonActions[button])
        old->deleteLater();
    _buttonActions[button] = action;
}

// Assigns an action or, for an empty name or "No Action", clears the button. An existing record is
// reused, so its reverse and center flags survive a change of action. Indices that aren't valid
// are ignored.
void Joystick::setButtonAction(int button, const QString &action)
{
    if (!isValidButtonIndex(button))
        return;
    qCDebug(lcJoystick) << "setButtonAction:" << button << action;
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks"));
    settings.beginGroup(_name);
    const QStringList keys = buttonKeys(button);
    if (isAction(action)) {
        const int found = findAssignableAction(action);
        // A name missing from the list gives -1 and leaves the repeat flag alone; for instance, a
        // flight mode that isn't listed at the moment.
        const bool cannotRepeat = found >= 0 && !_assignableActions[found]->canRepeat();
        // Copies taken under the lock, so that the settings can be written after it is released
        // and the polling thread isn't kept waiting.
        bool repeat, reverse, center;
        {
            QMutexLocker lock(&_mutex);
            AssignedButtonAction *assigned = _buttonActions[button];
            if (assigned) {
                assigned->action = action;
                if (cannotRepeat)
                    assigned->repeat = false;
            } else {
                assigned = new AssignedButtonAction(this, action);
                _buttonActions[button] = assigned;
            }
            repeat = assigned->repeat;
            reverse = assigned->reverse;
            center = assigned->center;
        }
        // The order of the keys is action, repeat, reverse, center. setButtonRepeat() relies on it
        // too when it writes index 1.
        settings.setValue(keys[0], action);
        settings.setValue(keys[1], repeat);
        settings.setValue(keys[2], reverse);
        settings.setValue(keys[3], center);
    } else {
        bool had = false;
        {
            QMutexLocker lock(&_mutex);
            if (_buttonActions[button]) {
                setButtonActionLocked(button, nullptr);
                had = true;
            }
        }
        // The keys are removed just when a record existed, so clearing an unassigned button leaves
        // the settings untouched.
        if (had) {
            for (const QString &key : keys)
                settings.remove(key);
        }
    }
    emit buttonActionsChanged();
}

// An index out of range and a button without a record both read as "No Action", so callers get a
// name they can display.
QString Joystick::getButtonAction(int button) const
{
    if (button >= 0 && button < _totalButtonCount) {
        QMutexLocker lock(&_mutex);
        if (const AssignedButtonAction *a = _buttonActions[button])
            return a->action;
    }
    return QLatin1String(kNoAction);
}

void Joystick::setButtonRepeat(int button, bool repeat)
{
    if (!isValidButtonIndex(button))
        return;
    {
        QMutexLocker lock(&_mutex);
        AssignedButtonAction *a = _buttonActions[button];
        if (!a)
            return;
        a->repeat = repeat;
        // Repeats in processButtons() need a running timer. Starting it here means that the first
        // run comes after one full period, counted from this call.
        a->repeatTimer.start();
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Joysticks"));
    settings.beginGroup(_name);
    settings.setValue(buttonKeys(button)[1], repeat);
}

// Shared reader for the three flags, selected by a member pointer. A bad index or an unassigned
// button reads as false.
bool Joystick::buttonFlag(int button, bool AssignedButtonAction::*flag) const
{
    if (button < 0 || button >= _totalButtonCount)
        return false;
    QMutexLocker lock(&_mutex);
    const AssignedButtonAction *a = _buttonActions[button];
    return a && a->*flag;
}

// Flags live in the action record, so setting one on an unassigned button changes and saves
// nothing.
void Joystick::setButtonFlag(int button, bool AssignedButtonAction::*flag, bool value)
{
    if (button < 0 || button >= _totalButtonCount)
        return;
    {
        QMutexLocker lock(&_mutex);
        AssignedButtonAction *a = _buttonActions[button];
        if (!a)
            return;
        a->*flag = value;
    }
    // Called after the block above has ended, so the mutex isn't held during the save.
    _saveButtonSettings();
}

bool Joystick::getButtonRepeat(int button) const
{
    return buttonFlag(button, &AssignedButtonAction::repeat);
}

void Joystick::setReverseButtn(int buttnIndex, bool val)
{
    setButtonFlag(buttnIndex, &AssignedButtonAction::reverse, val);
}

bool Joystick::getReverseButtn(int buttnIndex) const
{
    return buttonFlag(buttnIndex, &AssignedButtonAction::reverse);
}

void Joystick::setCentButtn(int buttnIndex, bool val)
{
    setButtonFlag(buttnIndex, &AssignedButtonAction::center, val);
}

bool Joystick::getCentButtn(int buttnIndex) const
{
    return buttonFlag(buttnIndex, &AssignedButtonAction::center);
}
