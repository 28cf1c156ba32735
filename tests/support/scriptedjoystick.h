#ifndef SCRIPTEDJOYSTICK_H
#define SCRIPTEDJOYSTICK_H

#include "joystick/joystick.h"

#include <QList>
#include <QMutex>
#include <QVector>

#include <atomic>

// A joystick whose device is a table: each row holds every axis value, button and hat direction.
// Every updateDevice moves to the next row of the script (the last row stays); without a script the
// current row is what the test set last. Safe to drive from the test while the polling thread runs.
class ScriptedJoystick : public Joystick
{
    Q_OBJECT
public:
    struct Row
    {
        QVector<int> axes;      // missing axes read 0
        QVector<bool> buttons;  // missing buttons read up
        QVector<quint8> hats;   // per hat a mask: 1 up, 2 down, 4 left, 8 right
    };

    ScriptedJoystick(const QString &name, int axisCount, int buttonCount, int hatCount);
    ~ScriptedJoystick() override;

    void setScript(const QList<Row> &rows);
    void setAxis(int axis, int value);
    void setButton(int button, bool pressed);
    void setHat(int hat, quint8 mask);

    int openCount() const { return m_opens; }
    int closeCount() const { return m_closes; }
    int updateCount() const { return m_updates; }

    // The loop's steps on the calling thread, for deterministic tables.
    void poll() { pollOnce(); }
    void buttonsOnce() { updateDevice(); processButtons(); }
    void axisCycle() { updateDevice(); runAxisCycle(); }
    void axisCycleWithoutUpdate() { runAxisCycle(); }
    void refreshCopies() { refreshVehicleState(); }
    quint16 slot(int n) const { return rcChannel(n); }
    int storedRaw(int axis) const { return rawAxisValue(axis); }
    double pitchAngle() const { return gimbalPitch(); }
    double yawAngle() const { return gimbalYaw(); }
    using Joystick::setThrottleAccumulator;
    using Joystick::throttleAccumulator;

    bool openDevice() override;
    void closeDevice() override;
    bool updateDevice() override;
    bool readButton(int button) override;
    int readAxis(int axis) override;
    bool readHat(int hat, int direction) override;

private:
    mutable QMutex m_lock;
    QList<Row> m_script;
    Row m_current;
    Row m_polled; // the row the polling side reads, taken at updateDevice
    std::atomic<int> m_opens{0};
    std::atomic<int> m_closes{0};
    std::atomic<int> m_updates{0};
};

#endif // SCRIPTEDJOYSTICK_H
