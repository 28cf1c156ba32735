#ifndef JOYSTICKMANAGER_H
#define JOYSTICKMANAGER_H

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include "joystick/joystick.h"

// The attached joysticks, the active one, its polling thread and its wiring to the vehicle link.
// Everything here runs on the GUI thread.
class JoystickManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList joysticks READ joysticks NOTIFY availableJoysticksChanged)
    Q_PROPERTY(QStringList joystickNames READ joystickNames NOTIFY availableJoysticksChanged)
    Q_PROPERTY(Joystick *activeJoystick READ activeJoystick WRITE setActiveJoystick NOTIFY activeJoystickChanged)
    Q_PROPERTY(QString activeJoystickName READ activeJoystickName WRITE setActiveJoystickName NOTIFY
                   activeJoystickNameChanged)
public:
    explicit JoystickManager(QObject *parent = nullptr);
    ~JoystickManager() override;

    QVariantList joysticks() const;
    QStringList joystickNames() const;
    Joystick *activeJoystick() const;
    void setActiveJoystick(Joystick *joystick);
    QString activeJoystickName() const;
    void setActiveJoystickName(const QString &name);

    void refreshJoysticks();

public slots:
    void init();
    void setActionToButton(int button, QString action);
    QStringList getActionsList();

signals:
    void activeJoystickChanged(Joystick *joystick);
    void activeJoystickNameChanged(QString name);
    void availableJoysticksChanged();
    void updateAvailableJoysticksSignal();

private slots:
    void _updateAvailableJoysticks();
    // Enabling the active joystick (the wizard does it at its end) starts its polling when stopped.
    void _activeJoystickEnabledChanged(bool enabled);

private:
    void startDeviceWatch();
    void startPolling(Joystick *joystick);

    Joystick *_activeJoystick = nullptr;
    QMap<QString, Joystick *> _joysticksByName;
    QTimer _deviceWatchTimer;
};

#endif // JOYSTICKMANAGER_H
