#ifndef FLIGHTMODESCONTROLLER_H
#define FLIGHTMODESCONTROLLER_H

#include "link/readdatabase.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>

// Back end of the flight-mode settings page (the six switch slots FLTMODE1..6, the switch channel
// FLTMODE_CH and SIMPLE) and of mode changes by name. Slot values cross the page as indexes into the
// 22-entry copter list of getFlightModes(); the vehicle stores ArduPilot copter mode numbers.
class FlightModesController : public QObject
{
    Q_OBJECT
public:
    static FlightModesController *getInstance();

    // List index of the settings page -> copter mode number, and back.
    static int indexToModeNumber(int index);
    static int modeNumberToIndex(int modeNumber);
    // Switch slot 1..6 of a mode-switch pulse width.
    static int slotForPwm(int pwm);

    Q_INVOKABLE void getAllUpdatedFlightModesFromDatabase();
    Q_INVOKABLE int getFlightMode1();
    Q_INVOKABLE int getFlightMode2();
    Q_INVOKABLE int getFlightMode3();
    Q_INVOKABLE int getFlightMode4();
    Q_INVOKABLE int getFlightMode5();
    Q_INVOKABLE int getFlightMode6();
    Q_INVOKABLE void setFlightMode1(int value);
    Q_INVOKABLE void setFlightMode2(int value);
    Q_INVOKABLE void setFlightMode3(int value);
    Q_INVOKABLE void setFlightMode4(int value);
    Q_INVOKABLE void setFlightMode5(int value);
    Q_INVOKABLE void setFlightMode6(int value);
    Q_INVOKABLE int getFlightModeChannel();
    Q_INVOKABLE void setFlightModeChannel(int value);
    Q_INVOKABLE int getSimpleMode();
    Q_INVOKABLE void setSimpleMode(int value);
    Q_INVOKABLE int getRcChannelPwmValue();
    Q_INVOKABLE void setRcChannelPWMValue(uint16_t rcChan1, uint16_t rcChan2, uint16_t rcChan3,
                                          uint16_t rcChan4, uint16_t rcChan5, uint16_t rcChan6,
                                          uint16_t rcChan7, uint16_t rcChan8);
    Q_INVOKABLE QStringList getFlightModes();

    // Rules of the settings page.
    // The switch slot the mode channel selects now; 0 while the link is closed or that channel
    // has reported no pulse (slot 1 would then be shown for a switch nobody has seen).
    Q_INVOKABLE int currentSlot();
    // "PWM 0 - 1230" ... "PWM 1750 +" for the slots 1 to 6; empty for any other slot.
    Q_INVOKABLE static QString slotPwmBand(int slot);
    // The page's choice of mode-switch channel: the RC inputs 5 to 8 (1 to 4 are the sticks, and
    // the station follows the switch on the first eight channels only).
    Q_INVOKABLE static QStringList modeChannelLabels();
    // FLTMODE_CH of a list position, -1 outside the list; and the position of a channel, -1 when
    // the list has none.
    Q_INVOKABLE static int modeChannelValue(int position);
    Q_INVOKABLE static int modeChannelPosition(int channel);
    // Why the page may not send the six slot choices (list indexes) and the channel position;
    // empty when it may.
    Q_INVOKABLE static QString settingsProblem(const QVariantList &slotIndexes, int channelPosition);
    // Whether the page's simple-mode switch differs from the SIMPLE last loaded or set. SIMPLE is a
    // mask of switch positions the switch only shows as on or off; it is written only when the
    // operator turned the switch, so an unchanged page keeps the vehicle's mask.
    Q_INVOKABLE bool simpleModeChanged(bool checked) const { return checked != (m_simpleMode != 0); }

    // Unused by the screens: DO_VTOL_TRANSITION to fixed wing (true) or multicopter (false).
    Q_INVOKABLE void sendVtolTransition(bool toFixedWing);

public slots:
    // Reached from the joystick's mode button through a queued connection.
    void setFlightMode(QString flightMode);

private:
    explicit FlightModesController(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightModesController)

    // Loads one parameter into *target (truncated); a parameter the table does not hold leaves it.
    void loadParameter(const QString &name, int *target);
    int getSlot(int slot, int modeNumber);
    void setSlot(int slot, int index, int *target);
    // PARAM_SET to the vehicle, then the same value into the local parameter table.
    void writeParameter(const QString &name, int value);

    ReadDatabase m_readDatabase;
    int m_flightMode1 = 0;
    int m_flightMode2 = 0;
    int m_flightMode3 = 0;
    int m_flightMode4 = 0;
    int m_flightMode5 = 0;
    int m_flightMode6 = 0;
    int m_flightModeChannel = 0;
    int m_simpleMode = 0;
    uint16_t m_modeChannelPwm = 0;
};

#endif // FLIGHTMODESCONTROLLER_H
