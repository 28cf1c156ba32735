/*
 * Keeps the list of attached joysticks in step with SDL and lets one of them at a time feed the
 * serial link from its polling thread. A one-second timer drains SDL's event queue, and an added
 * or removed device leads to a refresh that rebuilds the name map, releases the objects that
 * dropped out and chooses the active joystick again from the name kept in QSettings. Changes of
 * the active joystick go through setActiveJoystick, which unwires the former one before it wires
 * and starts the next.
 */
#include "joystick/joystickmanager.h"

#include "joystick/joystick.h"
#include "joystick/joysticklogging.h"
#include "joystick/joysticksdl.h"
#include "link/myserialport.h"

#include <QSettings>

#include <SDL.h>

namespace {

const char *const kGroup = "JoystickManager";
const char *const kActiveKey = "ActiveJoystick";

void storeActiveName(const QString &name)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QLatin1String(kActiveKey), name);
}

} // namespace

JoystickManager::JoystickManager(QObject *parent) : QObject(parent)
{
    // If SDL does not start here, no timer runs and the map stays empty until init() is called and
    // succeeds.
    if (JoystickSDL::initSdl())
        startDeviceWatch();
}

JoystickManager::~JoystickManager()
{
    _deviceWatchTimer.stop();
    // The active thread polls through this manager's wiring; it ends before the manager does.
    if (_activeJoystick && _activeJoystick->isRunning()) {
        MySerialPort *link = MySerialPort::getInstance();
        // Unwired before the stop request, so that values the loop publishes in its last turn no
        // longer go to the link.
        disconnect(_activeJoystick, &Joystick::publishJoystickVal, link, &MySerialPort::sendJoystickDataThreadSafe);
        disconnect(_activeJoystick, &Joystick::sendRcChannelRaw, link, &MySerialPort::setRCrawChn);
        _activeJoystick->stopPolling();
        _activeJoystick->wait();
    }
    // Done whether or not the thread runs: a disabled joystick is active without polling but has
    // its enabledChanged connection all the same.
    if (_activeJoystick)
        disconnect(_activeJoystick, nullptr, this, nullptr);
}

void JoystickManager::init()
{
    if (JoystickSDL::initSdl())
        startDeviceWatch();
}

void JoystickManager::startDeviceWatch()
{
    refreshJoysticks();
    // The unique connection matters when init() follows a constructor that already started the
    // watch: a second connection would run the slot twice per tick.
    connect(&_deviceWatchTimer, &QTimer::timeout, this, &JoystickManager::_updateAvailableJoysticks,
            Qt::UniqueConnection);
    _deviceWatchTimer.start(1000);
}

void JoystickManager::_updateAvailableJoysticks()
{
    SDL_Event event;
    // Empties the queue in each tick, so two devices plugged in within the same second are both
    // handled now, each with its own refresh.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            // SDL gives the device index here, but the instance id for a removed device, so the
            // two logged numbers need not match for one device.
            qCDebug(lcJoystick) << "Joystick added:" << event.jdevice.which;
            refreshJoysticks();
            break;
        case SDL_JOYDEVICEREMOVED:
            qCDebug(lcJoystick) << "Joystick removed:" << event.jdevice.which;
            refreshJoysticks();
            break;
        case SDL_QUIT:
            // Not a failure: the station's own signal handling ends it.
            qCDebug(lcJoystick) << "SDL quit event";
            break;
        default:
            break;
        }
    }
}

void JoystickManager::refreshJoysticks()
{
    // A device that is still attached normally comes back as the same object, so its running
    // thread and settings survive the refresh.
    const QMap<QString, Joystick *> fresh = JoystickSDL::enumerateJoysticks();
    const QList<Joystick *> kept = fresh.values();

    // By object, not by name: a second device of the same name may come back as a new object.
    if (_activeJoystick && !kept.contains(_activeJoystick)) {
        qCDebug(lcJoystick) << "Active joystick removed";
        // Comes before the release loop, so that the joystick is unwired and listeners are told of
        // the change while the object still exists.
        setActiveJoystick(nullptr);
    }
    for (auto it = _joysticksByName.constBegin(); it != _joysticksByName.constEnd(); ++it) {
        Joystick *old = it.value();
        if (kept.contains(old))
            continue;
        qCDebug(lcJoystick) << "Releasing joystick:" << it.key();
        // Stop, join, then delete: the thread works on this object, which must outlive it. The
        // wait has no time limit and holds the GUI thread until the loop ends.
        old->stopPolling();
        old->wait();
        old->deleteLater();
    }
    // Swapped in before a joystick is made active below, because setActiveJoystick refuses one
    // that is not in this map.
    _joysticksByName = fresh;
    emit availableJoysticksChanged();

    if (_joysticksByName.isEmpty()) {
        setActiveJoystick(nullptr);
        // The stored name is left alone, so the next refresh that finds devices still looks for
        // that joystick first.
        return;
    }
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    QString name = settings.value(QLatin1String(kActiveKey)).toString();
    settings.endGroup();
    if (name.isEmpty())
        name = _joysticksByName.firstKey();
    // Falls back to the first name in key order: with "Pad B" stored and "Pad A" and "Pad C"
    // attached, "Pad A" is chosen, and its name then replaces the stored one.
    Joystick *chosen = _joysticksByName.value(name, _joysticksByName.first());
    setActiveJoystick(chosen);
    if (_activeJoystick)
        storeActiveName(_activeJoystick->name());
}

void JoystickManager::startPolling(Joystick *joystick)
{
    MySerialPort *link = MySerialPort::getInstance();
    // A joystick that was disabled and enabled again passes here with its old connections in
    // place; without the unique flag each value would be sent twice.
    connect(joystick, &Joystick::publishJoystickVal, link, &MySerialPort::sendJoystickDataThreadSafe,
            Qt::UniqueConnection);
    connect(joystick, &Joystick::sendRcChannelRaw, link, &MySerialPort::setRCrawChn, Qt::UniqueConnection);
    // Must precede start(), or the request left by an earlier stopPolling() would still stand when
    // the new run begins.
    joystick->clearStopRequest();
    joystick->start(QThread::InheritPriority);
}

// Null is accepted and leaves no joystick active. A joystick outside the map is refused, and the
// one already active causes no restart and no signals.
void JoystickManager::setActiveJoystick(Joystick *joystick)
{
    if (joystick && !_joysticksByName.values().contains(joystick)) {
        qCWarning(lcJoystick) << "Set active not in map" << joystick->name();
        return;
    }
    if (joystick == _activeJoystick)
        return;

    if (_activeJoystick) {
        MySerialPort *link = MySerialPort::getInstance();
        disconnect(_activeJoystick, &Joystick::publishJoystickVal, link, &MySerialPort::sendJoystickDataThreadSafe);
        disconnect(_activeJoystick, &Joystick::sendRcChannelRaw, link, &MySerialPort::setRCrawChn);
        disconnect(_activeJoystick, &Joystick::enabledChanged, this, &JoystickManager::_activeJoystickEnabledChanged);
        _activeJoystick->stopPolling();
    }

    _activeJoystick = joystick;

    if (joystick) {
        qCDebug(lcJoystick) << "Set active:" << joystick->name();
        if (!joystick->isRunning())
            startPolling(joystick);
        storeActiveName(joystick->name());
        joystick->_loadSettings();
        if (joystick->joystickEnabled()) {
            joystick->connectVehicleActions();
        } else {
            // A disabled joystick stays the active one but is not polled;
            // _activeJoystickEnabledChanged starts it when it is enabled. The wait is limited to
            // 500 ms to keep the GUI responsive.
            joystick->stopPolling();
            joystick->wait(500);
        }
        // Connected after the settings are loaded, so an enabledChanged raised while loading does
        // not reach the slot.
        connect(joystick, &Joystick::enabledChanged, this, &JoystickManager::_activeJoystickEnabledChanged,
                Qt::UniqueConnection);
    }

    emit activeJoystickChanged(_activeJoystick);
    emit activeJoystickNameChanged(_activeJoystick ? _activeJoystick->name() : QString());
}

void JoystickManager::_activeJoystickEnabledChanged(bool enabled)
{
    if (!enabled || !_activeJoystick || _activeJoystick->isCalibrating())
        return;
    // A loop that runs with no stop pending needs nothing. One that was asked to stop goes on to
    // the wait and is started afresh.
    if (_activeJoystick->isRunning() && !_activeJoystick->stopRequested())
        return;
    // A loop asked to stop may still be finishing its last turn.
    _activeJoystick->wait();
    // QThread::start() does nothing on a thread that is still running, hence the wait before this
    // call.
    startPolling(_activeJoystick);
    _activeJoystick->connectVehicleActions();
}

QVariantList JoystickManager::joysticks() const
{
    QVariantList list;
    for (Joystick *j : _joysticksByName)
        list.append(QVariant::fromValue(j));
    qCDebug(lcJoystick) << "joysticks list :" << list.size();
    return list;
}

QStringList JoystickManager::joystickNames() const
{
    // Key order, the same in which joysticks() lists the objects, so an index into one list fits
    // the other.
    return _joysticksByName.keys();
}

Joystick *JoystickManager::activeJoystick() const
{
    qCDebug(lcJoystick) << "returning active joystick";
    return _activeJoystick;
}

QString JoystickManager::activeJoystickName() const
{
    return _activeJoystick ? _activeJoystick->name() : QString();
}

void JoystickManager::setActiveJoystickName(const QString &name)
{
    if (_joysticksByName.contains(name)) {
        setActiveJoystick(_joysticksByName.value(name));
        return;
    }
    qCWarning(lcJoystick) << "Set active not in map" << name;
}

void JoystickManager::setActionToButton(int button, QString action)
{
    if (_activeJoystick)
        _activeJoystick->setButtonAction(button, action);
}

QStringList JoystickManager::getActionsList()
{
    return _activeJoystick ? _activeJoystick->buttonActions() : QStringList();
}
