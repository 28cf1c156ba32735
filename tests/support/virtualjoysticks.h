#ifndef VIRTUALJOYSTICKS_H
#define VIRTUALJOYSTICKS_H

// SDL virtual devices for the joystick tests: they need no hardware and no display. The test's own
// handle of a device sets its axes, buttons and hats; SDL shares one device between all handles.

#include <QMap>

#include <SDL.h>

class VirtualJoysticks
{
public:
    // Keeps SDL away from the machine's real devices; call before SDL starts.
    static void onlyVirtualDevices()
    {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        SDL_SetHint("SDL_JOYSTICK_DISABLE_UDEV", "1");
    }

    ~VirtualJoysticks() { detachAll(); }

    // Drops the device events SDL queued so far (earlier attaches and detaches of the run).
    static void dropPendingEvents()
    {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Attaches a device and opens the test's handle; returns its instance id, or -1.
    int attach(const char *name, int axes, int buttons, int hats, bool gameController = false)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(gameController ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return -1;
        SDL_Joystick *handle = SDL_JoystickOpen(index);
        if (!handle)
            return -1;
        const int id = SDL_JoystickInstanceID(handle);
        m_handles.insert(id, handle);
        return id;
    }

    bool detach(int id)
    {
        SDL_Joystick *handle = m_handles.take(id);
        if (!handle)
            return false;
        SDL_JoystickClose(handle);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                return SDL_JoystickDetachVirtual(i) == 0;
        }
        return false;
    }

    void detachAll()
    {
        const QList<int> ids = m_handles.keys();
        for (int id : ids)
            detach(id);
    }

    bool setAxis(int id, int axis, int value)
    {
        SDL_Joystick *handle = m_handles.value(id);
        return handle && SDL_JoystickSetVirtualAxis(handle, axis, Sint16(value)) == 0;
    }
    bool setButton(int id, int button, bool pressed)
    {
        SDL_Joystick *handle = m_handles.value(id);
        return handle && SDL_JoystickSetVirtualButton(handle, button, pressed ? SDL_PRESSED : SDL_RELEASED) == 0;
    }

private:
    QMap<int, SDL_Joystick *> m_handles;
};

#endif // VIRTUALJOYSTICKS_H
