#ifndef FLIGHTMODES_H
#define FLIGHTMODES_H

#include <QObject>
#include <QString>

// Six mode-switch slot names and the slot a switch PWM selects. Creatable from QML; no screen uses it.
class FlightModes : public QObject
{
    Q_OBJECT
public:
    explicit FlightModes(QObject *parent = nullptr);

    // The text argument after the PWM is not used.
    Q_INVOKABLE void changeFlightMode(int pwm, QString unused, QString mode1, QString mode2,
                                      QString mode3, QString mode4, QString mode5, QString mode6);
    Q_INVOKABLE QString getMode1() const { return m_mode1; }
    Q_INVOKABLE QString getMode2() const { return m_mode2; }
    Q_INVOKABLE QString getMode3() const { return m_mode3; }
    Q_INVOKABLE QString getMode4() const { return m_mode4; }
    Q_INVOKABLE QString getMode5() const { return m_mode5; }
    Q_INVOKABLE QString getMode6() const { return m_mode6; }
    Q_INVOKABLE void temp();
    // Ignores its argument: SET_MODE custom mode 0, base mode 0 to system 5.
    Q_INVOKABLE void setFlightMode(QString flightMode);

private:
    QString m_mode1;
    QString m_mode2;
    QString m_mode3;
    QString m_mode4;
    QString m_mode5;
    QString m_mode6;
};

#endif // FLIGHTMODES_H
