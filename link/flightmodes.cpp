/*
 * Keeps six upper-cased mode names and logs the one a switch pulse selects, using the PWM bands of
 * FlightModesController. Separately, it can send one SET_MODE frame, numbered from a sequence
 * table private to this code.
 */
#include "link/flightmodes.h"
#include "link/linklogging.h"

#include "link/flightmodescontroller.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "mavlink.h"

#include <QDebug>
#include <cstring>

namespace {

// The class's own sequence table.
MavlinkSequenceTable s_flightModesTable;

} // namespace

FlightModes::FlightModes(QObject *parent) : QObject(parent) {}

void FlightModes::changeFlightMode(int pwm, QString unused, QString mode1, QString mode2,
                                   QString mode3, QString mode4, QString mode5, QString mode6)
{
    Q_UNUSED(unused)
    m_mode1 = mode1.toUpper();
    m_mode2 = mode2.toUpper();
    m_mode3 = mode3.toUpper();
    m_mode4 = mode4.toUpper();
    m_mode5 = mode5.toUpper();
    m_mode6 = mode6.toUpper();
    const QString *modes[6] = {&m_mode1, &m_mode2, &m_mode3, &m_mode4, &m_mode5, &m_mode6};
    // slotForPwm answers 1 to 6 for every int, so the array index stays within 0 to 5. A pulse of
    // 1400 gives slot 3 and logs the third name.
    qCDebug(lcLink) << "Applied mode is " << *modes[FlightModesController::slotForPwm(pwm) - 1];
}

void FlightModes::temp()
{
    qCDebug(lcLink) << "Hello from cpp";
}

void FlightModes::setFlightMode(QString flightMode)
{
    Q_UNUSED(flightMode)
    MySerialPort *link = MySerialPort::getInstance();
    mavlink_set_mode_t mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.target_system = 5;
    mavlinkSend(mavlink_msg_set_mode_encode_status, s_flightModesTable.linkChannel(), link->getComponentId(),
                mode);
}
