#ifndef CAMERASETTINGSMODEL_H
#define CAMERASETTINGSMODEL_H

#include <QObject>
#include <QString>

class CameraGimbleController;

// One gimbal axis as the camera settings page shows it. The list positions, flags and field texts
// are the page's: an operator's edit is written back, a reload puts the vehicle's values back. The
// typed limits are the vehicle's as last reloaded: angles in degrees (the fields and parameters hold
// centidegrees), servo limits in microseconds.
class CameraAxisModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int outputPosition READ outputPosition WRITE setOutputPosition NOTIFY outputPositionChanged)
    Q_PROPERTY(int inputPosition READ inputPosition WRITE setInputPosition NOTIFY inputPositionChanged)
    Q_PROPERTY(bool stabilize READ stabilize WRITE setStabilize NOTIFY stabilizeChanged)
    Q_PROPERTY(bool reverse READ reverse WRITE setReverse NOTIFY reverseChanged)
    Q_PROPERTY(QString minAngleText READ minAngleText WRITE setMinAngleText NOTIFY minAngleTextChanged)
    Q_PROPERTY(QString maxAngleText READ maxAngleText WRITE setMaxAngleText NOTIFY maxAngleTextChanged)
    Q_PROPERTY(QString minPwmText READ minPwmText WRITE setMinPwmText NOTIFY minPwmTextChanged)
    Q_PROPERTY(QString maxPwmText READ maxPwmText WRITE setMaxPwmText NOTIFY maxPwmTextChanged)
    Q_PROPERTY(double minAngleDegrees READ minAngleDegrees NOTIFY minAngleDegreesChanged)
    Q_PROPERTY(double maxAngleDegrees READ maxAngleDegrees NOTIFY maxAngleDegreesChanged)
    Q_PROPERTY(int minPwm READ minPwm NOTIFY minPwmChanged)
    Q_PROPERTY(int maxPwm READ maxPwm NOTIFY maxPwmChanged)

public:
    using QObject::QObject;

    // The vehicle's values of the axis: output and RC input as the controller's getters give them,
    // angle limits in centidegrees.
    void load(int outChannel, int rcChannel, bool stabilize, bool reverse, double minAngleCentidegrees,
              double maxAngleCentidegrees, int minPwm, int maxPwm);

    int outputPosition() const { return m_outputPosition; }
    int inputPosition() const { return m_inputPosition; }
    bool stabilize() const { return m_stabilize; }
    bool reverse() const { return m_reverse; }
    QString minAngleText() const { return m_minAngleText; }
    QString maxAngleText() const { return m_maxAngleText; }
    QString minPwmText() const { return m_minPwmText; }
    QString maxPwmText() const { return m_maxPwmText; }
    void setOutputPosition(int position);
    void setInputPosition(int position);
    void setStabilize(bool on);
    void setReverse(bool on);
    void setMinAngleText(const QString &text);
    void setMaxAngleText(const QString &text);
    void setMinPwmText(const QString &text);
    void setMaxPwmText(const QString &text);

    double minAngleDegrees() const { return m_minAngleDegrees; }
    double maxAngleDegrees() const { return m_maxAngleDegrees; }
    int minPwm() const { return m_minPwm; }
    int maxPwm() const { return m_maxPwm; }

signals:
    void outputPositionChanged();
    void inputPositionChanged();
    void stabilizeChanged();
    void reverseChanged();
    void minAngleTextChanged();
    void maxAngleTextChanged();
    void minPwmTextChanged();
    void maxPwmTextChanged();
    void minAngleDegreesChanged();
    void maxAngleDegreesChanged();
    void minPwmChanged();
    void maxPwmChanged();

private:
    int m_outputPosition = -1;
    int m_inputPosition = -1;
    bool m_stabilize = false;
    bool m_reverse = false;
    QString m_minAngleText;
    QString m_maxAngleText;
    QString m_minPwmText;
    QString m_maxPwmText;
    double m_minAngleDegrees = 0.0;
    double m_maxAngleDegrees = 0.0;
    int m_minPwm = 0;
    int m_maxPwm = 0;
};

// What the camera settings page shows: the three gimbal axes, the mount and camera-trigger settings
// (list positions and field texts, the page's as for an axis) and the vehicle's typed values behind
// the fields (servo PWM in microseconds, trigger distance in metres, trigger duration in seconds:
// the parameter and its field hold deciseconds), reloaded from the parameter cache through the
// camera controller; and the gimbal's RC input channels as the vehicle reports them.
class CameraSettingsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CameraAxisModel *tilt READ tilt CONSTANT)
    Q_PROPERTY(CameraAxisModel *roll READ roll CONSTANT)
    Q_PROPERTY(CameraAxisModel *pan READ pan CONSTANT)
    Q_PROPERTY(int gimbalTypePosition READ gimbalTypePosition WRITE setGimbalTypePosition
                   NOTIFY gimbalTypePositionChanged)
    Q_PROPERTY(int defaultModePosition READ defaultModePosition WRITE setDefaultModePosition
                   NOTIFY defaultModePositionChanged)
    Q_PROPERTY(int relayPosition READ relayPosition WRITE setRelayPosition NOTIFY relayPositionChanged)
    Q_PROPERTY(int triggerTypePosition READ triggerTypePosition WRITE setTriggerTypePosition
                   NOTIFY triggerTypePositionChanged)
    Q_PROPERTY(QString servoOffText READ servoOffText WRITE setServoOffText NOTIFY servoOffTextChanged)
    Q_PROPERTY(QString servoOnText READ servoOnText WRITE setServoOnText NOTIFY servoOnTextChanged)
    Q_PROPERTY(QString triggerDistanceText READ triggerDistanceText WRITE setTriggerDistanceText
                   NOTIFY triggerDistanceTextChanged)
    Q_PROPERTY(QString triggerDurationText READ triggerDurationText WRITE setTriggerDurationText
                   NOTIFY triggerDurationTextChanged)
    Q_PROPERTY(QString relayPinText READ relayPinText WRITE setRelayPinText NOTIFY relayPinTextChanged)
    Q_PROPERTY(int servoOffPwm READ servoOffPwm NOTIFY servoOffPwmChanged)
    Q_PROPERTY(int servoOnPwm READ servoOnPwm NOTIFY servoOnPwmChanged)
    Q_PROPERTY(double triggerDistanceMeters READ triggerDistanceMeters NOTIFY triggerDistanceMetersChanged)
    Q_PROPERTY(double triggerDurationSeconds READ triggerDurationSeconds NOTIFY triggerDurationSecondsChanged)
    Q_PROPERTY(int relayPin READ relayPin NOTIFY relayPinChanged)
    // PWM of the gimbal's RC input channels (0 before the vehicle reports them, or for an axis
    // without an RC input) and their texts ("PWM 1400", "No RC input").
    Q_PROPERTY(int gimbalRollPwm READ gimbalRollPwm NOTIFY gimbalRollPwmChanged)
    Q_PROPERTY(int gimbalPitchPwm READ gimbalPitchPwm NOTIFY gimbalPitchPwmChanged)
    Q_PROPERTY(int gimbalYawPwm READ gimbalYawPwm NOTIFY gimbalYawPwmChanged)
    Q_PROPERTY(QString gimbalRollText READ gimbalRollText NOTIFY gimbalRollPwmChanged)
    Q_PROPERTY(QString gimbalPitchText READ gimbalPitchText NOTIFY gimbalPitchPwmChanged)
    Q_PROPERTY(QString gimbalYawText READ gimbalYawText NOTIFY gimbalYawPwmChanged)

public:
    // The program's camera controller.
    explicit CameraSettingsModel(QObject *parent = nullptr);
    // Another controller (a test's); the caller keeps ownership.
    explicit CameraSettingsModel(CameraGimbleController &controller, QObject *parent = nullptr);

    // The controller's mirror from the parameter cache, then onto the page.
    Q_INVOKABLE void reload();
    // The gimbal's RC input channels as last reported.
    Q_INVOKABLE void refreshGimbal();

    CameraAxisModel *tilt() { return &m_tilt; }
    CameraAxisModel *roll() { return &m_roll; }
    CameraAxisModel *pan() { return &m_pan; }

    int gimbalTypePosition() const { return m_gimbalTypePosition; }
    int defaultModePosition() const { return m_defaultModePosition; }
    int relayPosition() const { return m_relayPosition; }
    int triggerTypePosition() const { return m_triggerTypePosition; }
    QString servoOffText() const { return m_servoOffText; }
    QString servoOnText() const { return m_servoOnText; }
    QString triggerDistanceText() const { return m_triggerDistanceText; }
    QString triggerDurationText() const { return m_triggerDurationText; }
    QString relayPinText() const { return m_relayPinText; }
    void setGimbalTypePosition(int position);
    void setDefaultModePosition(int position);
    void setRelayPosition(int position);
    void setTriggerTypePosition(int position);
    void setServoOffText(const QString &text);
    void setServoOnText(const QString &text);
    void setTriggerDistanceText(const QString &text);
    void setTriggerDurationText(const QString &text);
    void setRelayPinText(const QString &text);

    int servoOffPwm() const { return m_servoOffPwm; }
    int servoOnPwm() const { return m_servoOnPwm; }
    double triggerDistanceMeters() const { return m_triggerDistanceMeters; }
    double triggerDurationSeconds() const { return m_triggerDurationSeconds; }
    int relayPin() const { return m_relayPin; }

    int gimbalRollPwm() const { return m_gimbalRollPwm; }
    int gimbalPitchPwm() const { return m_gimbalPitchPwm; }
    int gimbalYawPwm() const { return m_gimbalYawPwm; }
    QString gimbalRollText() const { return pwmText(m_gimbalRollPwm); }
    QString gimbalPitchText() const { return pwmText(m_gimbalPitchPwm); }
    QString gimbalYawText() const { return pwmText(m_gimbalYawPwm); }

signals:
    void gimbalTypePositionChanged();
    void defaultModePositionChanged();
    void relayPositionChanged();
    void triggerTypePositionChanged();
    void servoOffTextChanged();
    void servoOnTextChanged();
    void triggerDistanceTextChanged();
    void triggerDurationTextChanged();
    void relayPinTextChanged();
    void servoOffPwmChanged();
    void servoOnPwmChanged();
    void triggerDistanceMetersChanged();
    void triggerDurationSecondsChanged();
    void relayPinChanged();
    void gimbalRollPwmChanged();
    void gimbalPitchPwmChanged();
    void gimbalYawPwmChanged();

private:
    static QString pwmText(int pwm);

    CameraGimbleController &m_controller;
    CameraAxisModel m_tilt;
    CameraAxisModel m_roll;
    CameraAxisModel m_pan;
    int m_gimbalTypePosition = -1;
    int m_defaultModePosition = -1;
    int m_relayPosition = -1;
    int m_triggerTypePosition = -1;
    QString m_servoOffText;
    QString m_servoOnText;
    QString m_triggerDistanceText;
    QString m_triggerDurationText;
    QString m_relayPinText;
    int m_servoOffPwm = 0;
    int m_servoOnPwm = 0;
    double m_triggerDistanceMeters = 0.0;
    double m_triggerDurationSeconds = 0.0;
    int m_relayPin = 0;
    int m_gimbalRollPwm = 0;
    int m_gimbalPitchPwm = 0;
    int m_gimbalYawPwm = 0;
};

#endif // CAMERASETTINGSMODEL_H
