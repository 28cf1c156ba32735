#ifndef JOYSTICK_H
#define JOYSTICK_H

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <atomic>

// Calibration of one axis in raw device units.
struct AxisCalibration
{
    int min = -32767;
    int max = 32767;
    int center = 0;
    int deadband = 0;
    bool reversed = false;
};

// One entry of the list of actions a button can be given.
class AssignableButtonAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(bool canRepeat READ canRepeat CONSTANT)
public:
    AssignableButtonAction(QObject *parent, const QString &action, bool canRepeat);
    QString action() const { return _action; }
    bool canRepeat() const { return _repeat; }

private:
    QString _action;
    bool _repeat = false;
};

// The action given to one button index. Its fields are shared with the polling thread and are read
// and written only under the owning joystick's mutex.
class AssignedButtonAction : public QObject
{
    Q_OBJECT
public:
    AssignedButtonAction(QObject *parent, const QString &name);

    QString action;
    QElapsedTimer repeatTimer;
    bool reverse = false;
    bool center = false;
    bool repeat = false;
};

// One attached joystick or game controller and the thread that polls it every 5 ms. The object
// belongs to the thread that created it; only run() executes on its own thread, and everything it
// emits reaches the other objects as queued calls. Calibrations, the stick mapping and the button
// action records are shared with the polling thread under one mutex; the vehicle state the button
// actions look at is copied on the object's own thread.
class Joystick : public QThread
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool calibrated READ calibrated WRITE setCalibrated NOTIFY calibratedChanged)
    Q_PROPERTY(int totalButtonCount READ totalButtonCount CONSTANT)
    Q_PROPERTY(int axisCount READ axisCount CONSTANT)
    Q_PROPERTY(bool requiresCalibration READ requiresCalibration CONSTANT)
    Q_PROPERTY(QStringList buttonActions READ buttonActions NOTIFY buttonActionsChanged)
    Q_PROPERTY(QList<bool> axisReverse READ axisReverse NOTIFY axisReversedChanged)
    Q_PROPERTY(QList<QObject *> assignableActions READ assignableActions NOTIFY assignableActionsChanged)
    Q_PROPERTY(QStringList assignableActionTitles READ assignableActionTitles NOTIFY assignableActionsChanged)
    Q_PROPERTY(QString disabledActionName READ disabledActionName CONSTANT)
    Q_PROPERTY(int throttleMode READ throttleMode WRITE setThrottleMode NOTIFY throttleModeChanged)
    Q_PROPERTY(float axisFrequencyHz READ axisFrequencyHz WRITE setAxisFrequency NOTIFY axisFrequencyHzChanged)
    Q_PROPERTY(float minAxisFrequencyHz READ minAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float maxAxisFrequencyHz READ maxAxisFrequencyHz CONSTANT)
    Q_PROPERTY(float buttonFrequencyHz READ buttonFrequencyHz WRITE setButtonFrequency NOTIFY buttonFrequencyHzChanged)
    Q_PROPERTY(float minButtonFrequencyHz READ minButtonFrequencyHz CONSTANT)
    Q_PROPERTY(float maxButtonFrequencyHz READ maxButtonFrequencyHz CONSTANT)
    Q_PROPERTY(bool negativeThrust READ negativeThrust WRITE setNegativeThrust NOTIFY negativeThrustChanged)
    Q_PROPERTY(float exponential READ exponential WRITE setExponential NOTIFY exponentialChanged)
    Q_PROPERTY(bool accumulator READ accumulator WRITE setAccumulator NOTIFY accumulatorChanged)
    Q_PROPERTY(bool circleCorrection READ circleCorrection WRITE setCircleCorrection NOTIFY circleCorrectionChanged)
    Q_PROPERTY(bool joystickEnabled READ joystickEnabled WRITE setJoystickEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool supportsThrottleModeCenterZero READ supportsThrottleModeCenterZero WRITE
                   setSupportsThrottleModeCenterZero RESET resetSupportsThrottleModeCenterZero NOTIFY
                       supportsThrottleModeCenterZeroChanged)

public:
    enum StickFunction { Roll = 0, Pitch, Yaw, Throttle, GimbalPitch, GimbalYaw, maxFunction };
    Q_ENUM(StickFunction)

    static constexpr int kRcChannelCount = 18;

    Joystick(const QString &name, int axisCount, int buttonCount, int hatCount);
    ~Joystick() override;

    QString name() const { return _name; }
    bool calibrated() const;
    void setCalibrated(bool calibrated);
    int totalButtonCount() const { return _totalButtonCount; }
    int axisCount() const { return _axisCount; }
    bool requiresCalibration() const { return calibrated(); }
    QStringList buttonActions() const;
    QList<bool> axisReverse() const;
    QList<QObject *> assignableActions() const;
    QStringList assignableActionTitles() const { return _assignableActionTitles; }
    QString disabledActionName() const { return QStringLiteral("No Action"); }

    int throttleMode() const;
    void setThrottleMode(int mode);
    float axisFrequencyHz() const;
    void setAxisFrequency(float value);
    float minAxisFrequencyHz() const { return kMinAxisFrequencyHz; }
    float maxAxisFrequencyHz() const { return kMaxAxisFrequencyHz; }
    float buttonFrequencyHz() const;
    void setButtonFrequency(float value);
    float minButtonFrequencyHz() const { return kMinButtonFrequencyHz; }
    float maxButtonFrequencyHz() const { return kMaxButtonFrequencyHz; }
    bool negativeThrust() const;
    void setNegativeThrust(bool allowNegative);
    float exponential() const;
    void setExponential(float expo);
    bool accumulator() const;
    void setAccumulator(bool accu);
    bool circleCorrection() const;
    void setCircleCorrection(bool circleCorrection);
    bool joystickEnabled() const;
    void setJoystickEnabled(bool enabled);
    bool supportsThrottleModeCenterZero() const;
    void setSupportsThrottleModeCenterZero(bool value);
    void resetSupportsThrottleModeCenterZero();

    // Device operations, called only on the polling thread.
    virtual bool openDevice() = 0;
    virtual void closeDevice() = 0;
    virtual bool updateDevice() = 0;
    virtual bool readButton(int button) = 0;
    virtual int readAxis(int axis) = 0;
    virtual bool readHat(int hat, int direction) = 0;

    // Asks a running loop to end; does not wait.
    void stopPolling();
    // Clears a stop request; called right before the thread is started.
    void clearStopRequest() { _stopRequested = false; }
    bool stopRequested() const { return _stopRequested; }
    void setCalibrating(bool calibrating);
    bool isCalibrating() const { return _calibrating; }

    AxisCalibration getCalibration(int axis) const;
    void setCalibration(int axis, const AxisCalibration &calibration);
    int getFunctionAxis(int function) const;
    void setFunctionAxis(int function, int axis);
    void setTXMode(int mode);
    static int txMode() { return _txMode; }
    static QString txModeKey() { return _txModeKey; }
    bool deadband() const;
    void setDeadband(bool value);
    void setDefaultCalibration();
    bool isValidAxisIndex(int index) const;
    bool isValidButtonIndex(int index) const;

    // Value in -1..1 of a raw axis reading under a calibration.
    static float calibrateAxisValue(int value, const AxisCalibration &calibration, bool withDeadband);
    // The mapping converted from transmitter mode `from` to `to` (both 1..4).
    static void remapFunctions(const int in[maxFunction], int out[maxFunction], int from, int to);

    int findAssignableAction(const QString &name) const;
    void buildAssignableActions();
    void refreshFlightModeActions();
    void connectVehicleActions();

    void _loadSettings();
    void _saveSettings();
    void _saveButtonSettings();

    // Set by the application at start-up: the build forces every joystick enabled when saved.
    static void setHerelinkBuild(bool on) { s_herelinkBuild = on; }

    Q_INVOKABLE void setButtonRepeat(int button, bool repeat);
    Q_INVOKABLE bool getButtonRepeat(int button) const;
    Q_INVOKABLE void setButtonAction(int button, const QString &action);
    Q_INVOKABLE QString getButtonAction(int button) const;
    Q_INVOKABLE void setAxisReverse(int axisIndex, bool revesed);
    Q_INVOKABLE bool getReverseButtn(int buttnIndex) const;
    Q_INVOKABLE void setReverseButtn(int buttnIndex, bool val);
    Q_INVOKABLE bool getCentButtn(int buttnIndex) const;
    Q_INVOKABLE void setCentButtn(int buttnIndex, bool val);

signals:
    void rawAxisValueChanged(int index, int value);
    void rawButtonPressedChanged(int index, int pressed);
    void calibratedChanged(bool calibrated);
    void buttonActionsChanged();
    void assignableActionsChanged();
    void axisReversedChanged();
    void throttleModeChanged(int mode);
    void negativeThrustChanged(bool allowNegative);
    void exponentialChanged(float exponential);
    void accumulatorChanged(bool accumulator);
    void enabledChanged(bool enabled);
    void circleCorrectionChanged(bool circleCorrection);
    void axisValues(float roll, float pitch, float yaw, float throttle);
    void publishJoystickVal(float roll, float pitch, float yaw, float thrust, ushort buttons);
    void sendRcChannelRaw(ushort ch1, ushort ch2, ushort ch3, ushort ch4, ushort ch5, ushort ch6, ushort ch7,
                          ushort ch8, ushort ch9, ushort ch10, ushort ch11, ushort ch12, ushort ch13, ushort ch14,
                          ushort ch15, ushort ch16, ushort ch17, ushort ch18);
    void axisFrequencyHzChanged();
    void buttonFrequencyHzChanged();
    void startContinuousZoom(int direction);
    void stopContinuousZoom();
    void stepZoom(int direction);
    void stepCamera(int direction);
    void stepStream(int direction);
    void triggerCamera();
    void startVideoRecord();
    void stopVideoRecord();
    void toggleVideoRecord();
    void gimbalPitchStep(int direction);
    void gimbalYawStep(int direction);
    void centerGimbal();
    void gimbalControlValue(double pitch, double yaw);
    void setArmed();
    void setDisrmed();
    void setVtolInFwdFlight(bool set);
    void setFlightMode(QString flightMode);
    void emergencyStop();
    void supportsThrottleModeCenterZeroChanged();
    void revButtnChanged();
    void centButtnChanged();

private slots:
    void _activeVehicleChanged();

protected slots:
    // Copies the link, armed and flight-mode state the polling thread's actions look at.
    void refreshVehicleState();

protected:
    void run() override;

    // One turn of the loop without the sleep: device update, buttons, axes (timed).
    void pollOnce();
    void processButtons();
    void updateRcChannelOverrides();
    void processAxes();
    // Steps 2 to 10 of the axis processing, whatever the axis timer shows.
    void runAxisCycle();
    void executeButtonAction(const QString &name, bool buttonDown);
    void moveGimbalPitch(int step);
    void moveGimbalYaw(int step);
    void selectTxModeSettingsKey();
    quint16 rcChannel(int slot) const { return slot >= 1 && slot <= kRcChannelCount ? _rcChannels[slot - 1] : 0; }
    int rawAxisValue(int axis) const { return axis >= 0 && axis < _axisCount ? _rawAxisValues[axis] : 0; }
    double gimbalPitch() const { return _gimbalPitch; }
    double gimbalYaw() const { return _gimbalYaw; }
    static float throttleAccumulator() { return _throttleAccumulator.load(); }
    static void setThrottleAccumulator(float value) { _throttleAccumulator.store(value); }

private:
    // One flag of a button's action record, read or written under the mutex (a write is saved).
    bool buttonFlag(int button, bool AssignedButtonAction::*flag) const;
    void setButtonFlag(int button, bool AssignedButtonAction::*flag, bool value);
    void disconnectVehicleActions();
    void makeVehicleConnections();
    // The four settings keys of a button.
    static QStringList buttonKeys(int button);
    // The property limits of the rates, for writes and for what the settings hold alike: a rate
    // near zero would make the cycle's interval overflow or never end.
    static constexpr float kMinAxisFrequencyHz = 0.25f;
    static constexpr float kMaxAxisFrequencyHz = 100.0f;
    static constexpr float kMinButtonFrequencyHz = 0.25f;
    static constexpr float kMaxButtonFrequencyHz = 50.0f;
    static float limitedRate(float value, float min, float max);
    void setButtonActionLocked(int button, AssignedButtonAction *action);

    mutable QMutex _mutex;

    bool _flightModeActionsListed = false;
    int _flightModeActionCount = 0;
    double _gimbalYaw = 0;
    double _gimbalPitch = 0;
    int _defaultTXMode = 2;
    bool _supportsThrottleModeCenterZero = false;
    QVector<quint8> _buttonStates;
    std::atomic<bool> _stopRequested{false};
    std::atomic<bool> _calibrating{false};
    QVector<int> _rawAxisValues;
    QVector<AxisCalibration> _axisCalibrations;
    int _throttleMode = 1;
    bool _negativeThrust = false;
    float _exponential = 0;
    bool _accumulator = false;
    bool _deadband = false;
    bool _circleCorrection = true;
    bool _joystickEnabled = true;
    float _axisFrequencyHz = 25;
    float _buttonFrequencyHz = 5;
    bool _startedForCalibration = false;
    QString _name;
    bool _calibrated = true;
    int _axisCount = 0;
    int _buttonCount = 0;
    int _hatCount = 0;
    int _hatButtonCount = 0;
    int _totalButtonCount = 0;
    int _functionAxis[maxFunction] = {0, 0, 0, 0, 0, 0};
    QElapsedTimer _axisTimer;
    quint16 _rcChannels[kRcChannelCount] = {};
    QList<AssignableButtonAction *> _assignableActions;
    QList<AssignedButtonAction *> _buttonActions;
    QStringList _assignableActionTitles;
    QStringList _flightModeNames;

    // Copies kept on the object's own thread for the polling thread (under _mutex for the list).
    std::atomic<bool> _linkOpen{false};
    std::atomic<bool> _vehicleArmed{false};
    QStringList _vehicleModeNames;
    QTimer _vehicleStateTimer;

    static int _txMode;
    static QString _txModeKey;
    static std::atomic<float> _throttleAccumulator;
    static bool s_herelinkBuild;
};

#endif // JOYSTICK_H
