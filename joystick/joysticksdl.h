#ifndef JOYSTICKSDL_H
#define JOYSTICKSDL_H

#include "joystick/joystick.h"

#include <QMap>
#include <QString>

#include <atomic>

struct _SDL_Joystick;
struct _SDL_GameController;

// A joystick read through SDL: a device SDL's mapping database knows is read through the
// game-controller layer, any other through the plain joystick layer. The static functions run on
// the GUI thread; the device operations on the joystick's polling thread.
class JoystickSDL : public Joystick
{
    Q_OBJECT
public:
    JoystickSDL(const QString &name, int axisCount, int buttonCount, int hatCount, int index, bool isGameController);
    ~JoystickSDL() override;

    static bool initSdl();
    // The attached devices by name; a device an earlier call listed keeps its object.
    static QMap<QString, Joystick *> enumerateJoysticks();

    bool isGameController() const { return _isGameController; }
    int index() const { return _index; }
    // Whether a device handle is open now.
    bool isDeviceOpen() const { return _sdlJoystick != nullptr; }

    bool openDevice() override;
    void closeDevice() override;
    bool updateDevice() override;
    bool readButton(int button) override;
    int readAxis(int axis) override;
    bool readHat(int hat, int direction) override;

private:
    static void loadControllerMappings();

    bool _isGameController = false;
    // Written by enumeration on the GUI thread, read by openDevice on the polling thread.
    std::atomic<int> _index{0};
    _SDL_Joystick *_sdlJoystick = nullptr;
    _SDL_GameController *_sdlController = nullptr;
};

#endif // JOYSTICKSDL_H
