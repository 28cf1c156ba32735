#ifndef PARACHUTESETUP_H
#define PARACHUTESETUP_H

#include "link/readdatabase.h"

#include <QObject>
#include <QStringList>

// The parachute page's parameters (CHUTE_*, FS_CRASH_CHECK and servo output 9's function): each setter
// writes its parameter, each getter reads it back from the parameter cache. Values pass unscaled.
class ParachuteSetup : public QObject
{
    Q_OBJECT
public:
    explicit ParachuteSetup(QObject *parent = nullptr);

    static ParachuteSetup *getInstance();

    Q_INVOKABLE void setParachuteEnable(int parachuteEnable);
    Q_INVOKABLE void setParachuteType(int parachuteType);
    Q_INVOKABLE void setParachuteServoPWMOn(int parachuteServoPWMOn);
    Q_INVOKABLE void setParachuteServoPWMOff(int parachuteServoPWMOff);
    Q_INVOKABLE void setParachuteMinimumAlitude(int parachuteMinAlt);
    Q_INVOKABLE void setParachuteReleaseDelay(int parachuteReleaseDelay);
    Q_INVOKABLE void setParachuteCriticalSinkRate(int parachuteCriticalSinkRate);
    Q_INVOKABLE void setCrashCheckValue(int crashCheckValue);
    Q_INVOKABLE void setServoFunctionForParachute();

    Q_INVOKABLE int getParachuteEnable();
    Q_INVOKABLE int getParachuteType();
    Q_INVOKABLE int getParachuteServoPWMOn();
    Q_INVOKABLE int getParachuteServoPWMOff();
    Q_INVOKABLE int getParachuteMinimumAltitude();
    Q_INVOKABLE int getParachuteReleaseDelay();
    Q_INVOKABLE int getParachuteCriticalSinkRate();
    Q_INVOKABLE int getCrashCheckValue();

    // The page's "Parachute Type" list and the CHUTE_TYPE code of each entry (the relays 0 to 3, the
    // servo 10, as the autopilot numbers them); position for a code, -1 when the list has none.
    Q_INVOKABLE QStringList parachuteTypeLabels() const;
    // Why the parachute page may not send what the operator typed; empty when it may.
    Q_INVOKABLE static QString settingsProblem(const QString &servoOn, const QString &servoOff,
                                               const QString &minimumAltitude, const QString &releaseDelay,
                                               const QString &criticalSinkRate);
    Q_INVOKABLE int parachuteTypeCode(int position) const;
    Q_INVOKABLE int parachuteTypePosition(int code) const;

private:
    int read(const QString &name);
    void write(const QString &name, int value, int &member);

    ReadDatabase m_readDatabase;
    int m_parachuteEnable = 0;
    int m_parachuteType = 0;
    int m_parachuteServoPWMOn = 0;
    int m_parachuteServoPWMOff = 0;
    int m_parachuteMinAltitude = 0;
    int m_parachuteReleaseDelay = 0;
    int m_parachuteCriticalSinkRate = 0;
    int m_crashCheckValue = 0;
};

#endif // PARACHUTESETUP_H
