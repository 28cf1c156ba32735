#ifndef ESCCALIBRATION_H
#define ESCCALIBRATION_H

#include "setup/powercomponentcontroller.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The ESC calibration page's state: starts a calibration, follows what the vehicle reports of it
// and says what the operator has to do next. The page checks the link before it starts one.
class EscCalibration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(QStringList log READ log NOTIFY changed)
    // The operator's word that the propellers are off; Calibrate is offered only with it and no
    // calibration under way.
    Q_PROPERTY(bool propellersRemoved READ propellersRemoved WRITE setPropellersRemoved NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
public:
    explicit EscCalibration(QObject *parent = nullptr);

    bool running() const { return m_running; }
    QString stepText() const { return m_stepText; }
    QStringList log() const { return m_log; }

    bool propellersRemoved() const { return m_propellersRemoved; }
    void setPropellersRemoved(bool removed);
    bool canStart() const { return m_propellersRemoved && !m_running; }
    // Arms the vehicle's ESC calibration; returns what the page tells the operator.
    Q_INVOKABLE QString start();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The vehicle reported the end of the calibration; `text` is the page's answer.
    void finished(bool success, const QString &text);

private:
    void step(const QString &text);
    void end(bool success, const QString &text);

    PowerComponentController m_controller;
    bool m_running = false;
    bool m_propellersRemoved = false;
    QString m_stepText;
    QStringList m_log;
};

#endif // ESCCALIBRATION_H
