#ifndef ARMINGCHECK_H
#define ARMINGCHECK_H

#include "link/readdatabase.h"

#include <QObject>
#include <QVariantList>

// Turns the thirteen arming-check switches into the ARMING_CHECK bit mask and writes it.
class ArmingCheck : public QObject
{
    Q_OBJECT
public:
    explicit ArmingCheck(QObject *parent = nullptr);

    // The mask of the switches, bit 0 ("All") first; "All" is a bit like the others.
    static int armingCheckMask(bool allVal, bool baroVal, bool compassVal, bool GPSLockVal, bool INSVal,
                               bool parametersVal, bool RCVal, bool boardVtgVal, bool batteryLevelVal,
                               bool airSpeedVal, bool loggingAvailableVal, bool HSSVal, bool GPSConfVal);

    // The thirteen switch states of a mask, "All" first; bits above them are ignored.
    Q_INVOKABLE static QVariantList switchStates(int mask);
    // The vehicle's ARMING_CHECK from the parameter cache; -1 when it was not downloaded.
    Q_INVOKABLE static int currentMask();
public slots:
    void sendArmingCheckMsg(bool allVal, bool baroVal, bool compassVal, bool GPSLockVal, bool INSVal,
                            bool parametersVal, bool RCVal, bool boardVtgVal, bool batteryLevelVal,
                            bool airSpeedVal, bool loggingAvailableVal, bool HSSVal, bool GPSConfVal);

private:
    ReadDatabase m_readDatabase;
};

#endif // ARMINGCHECK_H
