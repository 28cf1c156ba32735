/*
 * Moves flight-mode settings between the page, the local parameter table and the vehicle,
 * converting list indexes to copter mode numbers on the way. Values are loaded from the table into
 * members, which the getters read; until a load or a set they are zero. A setter changes its
 * member, sends the parameter and then updates the table. RC pulses arrive on their own path: the
 * one on the mode channel is remembered, and the active slot is worked out from it on demand. Mode
 * changes by name bypass all this and use the mode list of UIUpdater.
 */
#include "link/flightmodescontroller.h"

#include "base/clampedint.h"
#include "link/linklogging.h"

#include "link/mavlinkadapter.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "mavlink.h"

#include <QDebug>
#include <cstring>

namespace {

// The controller's own sequence table.
MavlinkSequenceTable s_controllerTable;

// The page's copter modes, in list-index order.
const QStringList &copterModeNames()
{
    // The position in this list is what indexToModeNumber and modeNumberToIndex convert, so an
    // entry cannot be inserted or moved without changing both. Land, for example, sits at index 8
    // and stands for copter mode 9.
    static const QStringList names = {
        "Stabilize", "Acro",  "AltHold", "Auto",    "Guided",     "Loiter",       "RTL",       "Circle",
        "Land",      "Drift", "Sport",   "Flip",    "AutoTune",   "PosHold",      "Brake",     "Throw",
        "Avoid_ADSB", "Guided_NoGPS", "Smart_RTL", "FlowHold", "Follow", "Zigzag"};
    return names;
}

} // namespace

FlightModesController::FlightModesController(QObject *parent) : QObject(parent) {}

FlightModesController *FlightModesController::getInstance()
{
    static FlightModesController *instance = new FlightModesController();
    return instance;
}

int FlightModesController::indexToModeNumber(int index)
{
    // The page's list skips the copter numbers 8 (Position), 10 (OF Loiter) and 12 (reserved).
    if (index == 8)
        return 9;
    if (index == 9)
        return 11;
    // From index 10 on, all three skipped numbers lie below, so the offset stays at 3: Sport at 10
    // gives 13 and Zigzag at 21 gives 24.
    if (index > 9)
        return index + 3;
    return index;
}

// Undoes indexToModeNumber for the modes the list names: 24 gives back 21. A number above 24
// yields an index past the end of the list, which settingsProblem refuses.
int FlightModesController::modeNumberToIndex(int modeNumber)
{
    if (modeNumber == 9)
        return 8;
    if (modeNumber == 11)
        return 9;
    if (modeNumber > 11)
        return modeNumber - 3;
    return modeNumber;
}

// The tests run upwards, so each one needs only its upper limit, and that limit belongs to the
// lower slot: 1230 is slot 1 and 1231 is slot 2. Any pulse is accepted, including 0, which gives
// slot 1.
int FlightModesController::slotForPwm(int pwm)
{
    if (pwm <= 1230)
        return 1;
    if (pwm <= 1360)
        return 2;
    if (pwm <= 1490)
        return 3;
    if (pwm <= 1620)
        return 4;
    if (pwm <= 1749)
        return 5;
    return 6;
}

void FlightModesController::loadParameter(const QString &name, int *target)
{
    // The accessor keeps its previous record for a missing name; taking that would show another
    // parameter's value in this field.
    if (ReadDatabase::lowestIndexOf(name) < 0) {
        qCDebug(lcLink) << "FlightModesController: parameter not loaded" << name;
        return;
    }
    *target = clampedInt(m_readDatabase.readFromDatabaseSt(name).paramValue);
}

// Each parameter is looked up on its own, so a partly filled table refreshes what it holds and
// leaves the other members at their earlier values.
void FlightModesController::getAllUpdatedFlightModesFromDatabase()
{
    loadParameter(QStringLiteral("FLTMODE1"), &m_flightMode1);
    loadParameter(QStringLiteral("FLTMODE2"), &m_flightMode2);
    loadParameter(QStringLiteral("FLTMODE3"), &m_flightMode3);
    loadParameter(QStringLiteral("FLTMODE4"), &m_flightMode4);
    loadParameter(QStringLiteral("FLTMODE5"), &m_flightMode5);
    loadParameter(QStringLiteral("FLTMODE6"), &m_flightMode6);
    loadParameter(QStringLiteral("FLTMODE_CH"), &m_flightModeChannel);
    loadParameter(QStringLiteral("SIMPLE"), &m_simpleMode);
}

// The slot number serves the log line only; the index comes from the mode number alone.
int FlightModesController::getSlot(int slot, int modeNumber)
{
    qCDebug(lcLink).noquote() << QStringLiteral("m_flightMode%1 ").arg(slot) << modeNumber;
    return modeNumberToIndex(modeNumber);
}

int FlightModesController::getFlightMode1() { return getSlot(1, m_flightMode1); }
int FlightModesController::getFlightMode2() { return getSlot(2, m_flightMode2); }
int FlightModesController::getFlightMode3() { return getSlot(3, m_flightMode3); }
int FlightModesController::getFlightMode4() { return getSlot(4, m_flightMode4); }
int FlightModesController::getFlightMode5() { return getSlot(5, m_flightMode5); }
int FlightModesController::getFlightMode6() { return getSlot(6, m_flightMode6); }

// The table is updated straight after sending, without looking at any reply, so the local value is
// the requested one and not one confirmed by the vehicle.
void FlightModesController::writeParameter(const QString &name, int value)
{
    MavlinkAdapter::getInstance()->sendMavlinkMessage(name, static_cast<float>(value), 0);
    m_readDatabase.updateValueInDatabase(name, static_cast<float>(value));
}

// Choosing index 8 for slot 2 stores 9 and writes FLTMODE2 as 9. The index is not checked here;
// settingsProblem holds the range check and has to be asked beforehand.
void FlightModesController::setSlot(int slot, int index, int *target)
{
    *target = indexToModeNumber(index);
    qCDebug(lcLink).noquote() << QStringLiteral("Set m_flightMode%1 ").arg(slot) << *target;
    writeParameter(QStringLiteral("FLTMODE%1").arg(slot), *target);
}

void FlightModesController::setFlightMode1(int value) { setSlot(1, value, &m_flightMode1); }
void FlightModesController::setFlightMode2(int value) { setSlot(2, value, &m_flightMode2); }
void FlightModesController::setFlightMode3(int value) { setSlot(3, value, &m_flightMode3); }
void FlightModesController::setFlightMode4(int value) { setSlot(4, value, &m_flightMode4); }
void FlightModesController::setFlightMode5(int value) { setSlot(5, value, &m_flightMode5); }
void FlightModesController::setFlightMode6(int value) { setSlot(6, value, &m_flightMode6); }

int FlightModesController::getFlightModeChannel()
{
    qCDebug(lcLink) << "m_flightModeChannel " << m_flightModeChannel;
    return m_flightModeChannel;
}

// Takes the channel number itself, not the position in the page's list; modeChannelValue makes
// that conversion.
void FlightModesController::setFlightModeChannel(int value)
{
    m_flightModeChannel = value;
    qCDebug(lcLink) << "Set m_flightModeChannel " << value;
    writeParameter(QStringLiteral("FLTMODE_CH"), value);
}

int FlightModesController::getSimpleMode()
{
    qCDebug(lcLink) << "m_simpleMode " << m_simpleMode;
    // The mask is reduced to on or off for the caller, so a SIMPLE of 5 reads as 1 while the
    // member keeps the 5.
    return m_simpleMode != 0 ? 1 : 0;
}

void FlightModesController::setSimpleMode(int value)
{
    m_simpleMode = value;
    qCDebug(lcLink) << "Set m_simpleMode " << value;
    writeParameter(QStringLiteral("SIMPLE"), value);
}

// Returns the slot, not a pulse width. Before the first pulse the stored value is 0 and the answer
// is slot 1; currentSlot is the variant that reports this state as 0.
int FlightModesController::getRcChannelPwmValue()
{
    return slotForPwm(m_modeChannelPwm);
}

void FlightModesController::setRcChannelPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                                 uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                                 uint16_t rcChan7, uint16_t rcChan8)
{
    static const QString channelParam = QStringLiteral("FLTMODE_CH");
    // Without FLTMODE_CH in the table the accessor would hand back whatever it read before.
    if (ReadDatabase::lowestIndexOf(channelParam) < 0)
        return;
    m_readDatabase.readFromDatabase(channelParam);
    // getParamValue refers to the record selected by the read just before it, so the two calls
    // have to stay together. Reading the table at every call makes a changed FLTMODE_CH take
    // effect with the next RC message.
    const int channel = clampedInt(m_readDatabase.getParamValue());
    const uint16_t chans[8] = {rcChan1, rcChan2, rcChan3, rcChan4, rcChan5, rcChan6, rcChan7, rcChan8};
    // With FLTMODE_CH at 5 the pulse of rcChan5 is kept. A channel outside 1 to 8 has no input
    // here, so the last stored pulse stays.
    if (channel >= 1 && channel <= 8)
        m_modeChannelPwm = chans[channel - 1];
}

int FlightModesController::currentSlot()
{
    if (m_modeChannelPwm == 0 || !MySerialPort::getInstance()->isSerialPortOpen())
        return 0;
    return slotForPwm(m_modeChannelPwm);
}

QString FlightModesController::slotPwmBand(int slot)
{
    // These texts repeat the limits of slotForPwm, so both have to change together.
    static const char *const bands[] = {"PWM 0 - 1230",    "PWM 1231 - 1360", "PWM 1361 - 1490",
                                        "PWM 1491 - 1620", "PWM 1621 - 1749", "PWM 1750 +"};
    if (slot < 1 || slot > 6)
        return QString();
    return QString::fromLatin1(bands[slot - 1]);
}

namespace {
// The labels and both conversions follow these two limits, with list positions 0 to 3 standing for
// channels 5 to 8. The message in settingsProblem spells the range out itself, and
// setRcChannelPWMValue receives no channel above 8.
constexpr int kFirstModeChannel = 5;
constexpr int kLastModeChannel = 8;
} // namespace

QStringList FlightModesController::modeChannelLabels()
{
    QStringList labels;
    for (int channel = kFirstModeChannel; channel <= kLastModeChannel; ++channel)
        labels << QStringLiteral("Channel %1").arg(channel);
    return labels;
}

int FlightModesController::modeChannelValue(int position)
{
    if (position < 0 || position > kLastModeChannel - kFirstModeChannel)
        return -1;
    return kFirstModeChannel + position;
}

// Inverse of modeChannelValue: channel 7 is position 2.
int FlightModesController::modeChannelPosition(int channel)
{
    if (channel < kFirstModeChannel || channel > kLastModeChannel)
        return -1;
    return channel - kFirstModeChannel;
}

// Reports only the first problem found, in the order count, slots, channel. The count has to be
// tested first because the loop reads six entries without further bounds checks.
QString FlightModesController::settingsProblem(const QVariantList &slotIndexes, int channelPosition)
{
    const int modeCount = copterModeNames().size();
    if (slotIndexes.size() != 6)
        return QStringLiteral("Please choose a flight mode for each of the six switch positions.");
    for (int slot = 1; slot <= 6; ++slot) {
        bool ok = false;
        // toInt gives 0 when the conversion fails, which would pass for Stabilize; the ok flag
        // tells the two apart.
        const int index = slotIndexes.at(slot - 1).toInt(&ok);
        // The vehicle may hold a mode this list does not name; it is not sent back unseen.
        if (!ok || index < 0 || index >= modeCount)
            return QStringLiteral("Please choose the flight mode of switch position %1.").arg(slot);
    }
    if (modeChannelValue(channelPosition) < 0)
        return QStringLiteral("Please choose the flight mode channel (Channel 5 to 8).");
    return QString();
}

QStringList FlightModesController::getFlightModes()
{
    return copterModeNames();
}

void FlightModesController::setFlightMode(QString flightMode)
{
    UIUpdater *updater = UIUpdater::getInstance();
    const int baseMode = updater->getBaseModeValue();
    // The position in this list is sent directly as the custom mode, without indexToModeNumber, so
    // the list has to be ordered by mode number, unlike the settings page's list.
    const int index = updater->getCustomeModeList().indexOf(flightMode);
    // A name that is not found gives -1, which would become 4294967295 in the unsigned custom mode
    // field, so nothing is sent.
    if (index < 0) {
        qCDebug(lcLink) << "Flight Mode Changed failed-----------------";
        return;
    }
    mavlink_set_mode_t mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.custom_mode = static_cast<uint32_t>(index);
    mode.target_system = kVehicleSystemId;
    mode.base_mode = static_cast<uint8_t>(baseMode);
    mavlinkSend(mavlink_msg_set_mode_encode_status, s_controllerTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(), mode);
    qCDebug(lcLink) << "Flight Mode Changed-----------------";
}

// The first parameter is a MAVLink VTOL state: 4 asks for fixed-wing flight and 3 for multicopter
// flight.
void FlightModesController::sendVtolTransition(bool toFixedWing)
{
    // Addressed to the vehicle: the station's own id would make the command go nowhere.
    mavlinkSend(mavlink_msg_command_long_encode_status, s_controllerTable.linkChannel(),
                MySerialPort::getInstance()->getComponentId(),
                mavlinkCommandLong(MAV_CMD_DO_VTOL_TRANSITION, {toFixedWing ? 4.0f : 3.0f}, 1,
                                   kVehicleSystemId, kVehicleComponentId));
}
