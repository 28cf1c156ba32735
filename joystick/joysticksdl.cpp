/*
 * Finds the attached devices through SDL and reads the controls of each. initSdl has to succeed
 * before enumerateJoysticks can list anything; enumeration opens a new device only long enough to
 * count its controls and makes an object for it. For polling, openDevice opens a separate handle
 * by the stored index, updateDevice refreshes SDL's state, the read methods query it and
 * closeDevice gives the handle back. Buttons and axes of a mapped controller come from the
 * game-controller layer, while hats are read from the plain joystick handle in both cases.
 */
#include "joystick/joysticksdl.h"

#include "joystick/joysticklogging.h"

#include <QFile>
#include <QTextStream>

#include <SDL.h>

JoystickSDL::JoystickSDL(const QString &name, int axisCount, int buttonCount, int hatCount, int index,
                         bool isGameController)
    : Joystick(name, axisCount, buttonCount, hatCount), _isGameController(isGameController), _index(index)
{
    if (_isGameController)
        setDefaultCalibration();
}

JoystickSDL::~JoystickSDL()
{
    // The thread uses the device operations of this class: it must end before this part is gone.
    if (isRunning()) {
        stopPolling();
        wait();
    }
}

bool JoystickSDL::initSdl()
{
    // SDL's own SIGINT and SIGTERM handlers would turn the signals into SDL quit events nobody
    // reads: the station ends on them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hint has to be set before this call, since SDL looks at it when it would install its
    // handlers during initialization.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) < 0) {
        SDL_JoystickEventState(SDL_ENABLE);
        qCWarning(lcJoystick) << "Couldn't initialize SimpleDirectMediaLayer:" << SDL_GetError();
        return false;
    }
    loadControllerMappings();
    return true;
}

void JoystickSDL::loadControllerMappings()
{
    QFile file(QStringLiteral(":/localFiles/Gamecontrollerdb.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Not fatal: SDL still has its built-in mappings, and a device without a mapping is read
        // as a plain joystick.
        qCWarning(lcJoystick) << "Couldn't load GameController mapping database.";
        return;
    }
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        // SDL refuses comments, blank and malformed lines by itself.
        const QByteArray line = stream.readLine().toUtf8();
        SDL_GameControllerAddMapping(line.constData());
    }
    // The refused lines leave their parse error behind; it is no error of a later call.
    SDL_ClearError();
}

QMap<QString, Joystick *> JoystickSDL::enumerateJoysticks()
{
    // The objects of the previous call under the names they were given. Nothing is deleted here:
    // an object missing from the new result is left to the caller, and
    // JoystickManager::refreshJoysticks releases it.
    static QMap<QString, Joystick *> known;
    QMap<QString, Joystick *> result;
    qCDebug(lcJoystick) << "Available joysticks";

    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const char *rawName = SDL_JoystickNameForIndex(i);
        // SDL may have no name for a device; it is then listed under an empty one.
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();

        if (known.contains(name)) {
            auto *joystick = static_cast<JoystickSDL *>(known.value(name));
            result.insert(name, joystick);
            // SDL's indexes shift when devices come and go. The object must follow, because
            // openDevice opens whatever device is at this index.
            if (joystick->_index != i)
                joystick->_index = i;
            // Taken out so that a second device of the same name in this pass gets an object of
            // its own instead of sharing this one.
            known.remove(name);
            qCDebug(lcJoystick) << "\tSkipping duplicate" << name;
            continue;
        }

        const bool isGameController = SDL_IsGameController(i);
        // Opened just to count the controls. SDL counts the opens of a device, so the close below
        // does not take away a handle the polling thread holds.
        SDL_Joystick *device = SDL_JoystickOpen(i);
        if (!device) {
            qCWarning(lcJoystick) << "\t libsdl failed opening joystick" << name << "error:" << SDL_GetError();
            continue;
        }
        SDL_ClearError();
        // SDL reports a failure as a negative count. The device is listed all the same, with that
        // count taken as 0.
        const int axes = SDL_JoystickNumAxes(device);
        const int buttons = SDL_JoystickNumButtons(device);
        const int hats = SDL_JoystickNumHats(device);
        if (axes < 0 || buttons < 0 || hats < 0)
            qCWarning(lcJoystick) << "\t libsdl error parsing joystick features:" << SDL_GetError();
        SDL_JoystickClose(device);
        qCDebug(lcJoystick) << "\t" << name << "axes:" << axes << "buttons:" << buttons << "hats:" << hats
                            << "isGC:" << (isGameController ? "true" : "false");

        // Makes the name unique within this result: three new devices called "Pad" become "Pad",
        // "Pad 1" and "Pad 2".
        QString candidate = name;
        for (int counter = 1; result.contains(candidate); ++counter)
            candidate = QStringLiteral("%1 %2").arg(name).arg(counter);
        result.insert(candidate, new JoystickSDL(candidate, std::max(0, axes), std::max(0, buttons),
                                                 std::max(0, hats), i, isGameController));
    }

    if (result.isEmpty())
        qCDebug(lcJoystick) << "\tnone found";
    known = result;
    return known;
}

bool JoystickSDL::openDevice()
{
    if (_isGameController) {
        _sdlController = SDL_GameControllerOpen(_index);
        // This handle belongs to the controller, so closeDevice closes the controller alone and
        // not both.
        _sdlJoystick = _sdlController ? SDL_GameControllerGetJoystick(_sdlController) : nullptr;
    } else {
        _sdlJoystick = SDL_JoystickOpen(_index);
    }
    if (_sdlJoystick) {
        qCDebug(lcJoystick) << "Opened joystick at" << static_cast<void *>(_sdlJoystick);
        return true;
    }
    qCWarning(lcJoystick) << "SDL_JoystickOpen failed:" << SDL_GetError();
    return false;
}

void JoystickSDL::closeDevice()
{
    if (!_sdlJoystick) {
        qCDebug(lcJoystick) << "Attempt to close null joystick!";
        return;
    }
    qCDebug(lcJoystick) << "Closing" << SDL_JoystickName(_sdlJoystick) << "at" << static_cast<void *>(_sdlJoystick);
    if (!SDL_JoystickGetAttached(_sdlJoystick)) {
        qCDebug(lcJoystick) << "\tJoystick is not attached!";
    } else {
        const SDL_JoystickID id = SDL_JoystickInstanceID(_sdlJoystick);
        if (id != -1)
            qCDebug(lcJoystick) << "\tID:" << id;
    }
    // Every open is balanced, so repeated runs leave no handle inside SDL.
    if (_sdlController)
        SDL_GameControllerClose(_sdlController);
    else
        SDL_JoystickClose(_sdlJoystick);
    // With both handles cleared, a repeated close ends at the check above and later reads answer
    // released or 0.
    _sdlJoystick = nullptr;
    _sdlController = nullptr;
}

bool JoystickSDL::updateDevice()
{
    // SDL's update calls return nothing, so the result is true even for an unplugged device;
    // removal is noticed through the manager's device events.
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    return true;
}

bool JoystickSDL::readButton(int button)
{
    if (_isGameController)
        return _sdlController && SDL_GameControllerGetButton(_sdlController, SDL_GameControllerButton(button)) == 1;
    return _sdlJoystick && SDL_JoystickGetButton(_sdlJoystick, button) == 1;
}

// SDL's axis values run from -32768 to 32767; 0 is also the answer while no device is open.
int JoystickSDL::readAxis(int axis)
{
    if (_isGameController)
        return _sdlController ? int(SDL_GameControllerGetAxis(_sdlController, SDL_GameControllerAxis(axis))) : 0;
    return _sdlJoystick ? int(SDL_JoystickGetAxis(_sdlJoystick, axis)) : 0;
}

bool JoystickSDL::readHat(int hat, int direction)
{
    // Indexed by direction: 0 up, 1 down, 2 left, 3 right. A hat pushed up and right has two bits
    // set, so directions 0 and 3 both read true.
    static const Uint8 bits[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
    if (direction < 0 || direction > 3 || !_sdlJoystick)
        return false;
    return (SDL_JoystickGetHat(_sdlJoystick, hat) & bits[direction]) != 0;
}
