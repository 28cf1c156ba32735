/*
 * Feeds the joystick base class from a table instead of hardware. The test writes the script or
 * the current row, updateDevice snapshots one row, and the read functions answer from that
 * snapshot, all under one mutex.
 */
#include "scriptedjoystick.h"

#include <QMutexLocker>

ScriptedJoystick::ScriptedJoystick(const QString &name, int axisCount, int buttonCount, int hatCount)
    : Joystick(name, axisCount, buttonCount, hatCount)
{
}

ScriptedJoystick::~ScriptedJoystick()
{
    // The device operations below must not be running once this part is gone.
    if (isRunning()) {
        // The polling thread calls this class's virtual functions, so it has to end before the
        // members and overrides go away.
        stopPolling();
        wait();
    }
}

void ScriptedJoystick::setScript(const QList<Row> &rows)
{
    QMutexLocker lock(&m_lock);
    m_script = rows;
}

void ScriptedJoystick::setAxis(int axis, int value)
{
    QMutexLocker lock(&m_lock);
    // Setting axis 3 on an empty row grows it to four values, with axes 0 to 2 at 0.
    if (m_current.axes.size() <= axis)
        m_current.axes.resize(axis + 1);
    m_current.axes[axis] = value;
}

void ScriptedJoystick::setButton(int button, bool pressed)
{
    QMutexLocker lock(&m_lock);
    if (m_current.buttons.size() <= button)
        m_current.buttons.resize(button + 1);
    m_current.buttons[button] = pressed;
}

void ScriptedJoystick::setHat(int hat, quint8 mask)
{
    QMutexLocker lock(&m_lock);
    if (m_current.hats.size() <= hat)
        m_current.hats.resize(hat + 1);
    m_current.hats[hat] = mask;
}

bool ScriptedJoystick::openDevice()
{
    ++m_opens;
    return true;
}

void ScriptedJoystick::closeDevice()
{
    ++m_closes;
}

bool ScriptedJoystick::updateDevice()
{
    ++m_updates;
    QMutexLocker lock(&m_lock);
    if (!m_script.isEmpty()) {
        // Rows A and B give A, B, B on three updates. While a script is set, this overwrites what
        // the setters changed.
        m_current = m_script.first();
        if (m_script.size() > 1)
            m_script.removeFirst();
    }
    // Setter changes stay out of the reads until the next update.
    m_polled = m_current;
    return true;
}

bool ScriptedJoystick::readButton(int button)
{
    QMutexLocker lock(&m_lock);
    return button >= 0 && button < m_polled.buttons.size() && m_polled.buttons[button];
}

int ScriptedJoystick::readAxis(int axis)
{
    QMutexLocker lock(&m_lock);
    return axis >= 0 && axis < m_polled.axes.size() ? m_polled.axes[axis] : 0;
}

bool ScriptedJoystick::readHat(int hat, int direction)
{
    static const quint8 bits[4] = {1, 2, 4, 8};
    if (direction < 0 || direction > 3)
        return false;
    QMutexLocker lock(&m_lock);
    return hat >= 0 && hat < m_polled.hats.size() && (m_polled.hats[hat] & bits[direction]) != 0;
}
