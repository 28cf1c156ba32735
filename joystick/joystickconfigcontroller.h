/*
 * Declares the controller that QML binds to: properties expose the wizard's state, invokable
 * methods take the button clicks, and the private part holds the step table types and the records.
 * Most property getters derive their answer from _currentStep, _axisInfo and _functionAxisMapping,
 * so code that changes those must also emit the matching signals. Raw values and the snapshot are
 * kept apart so that a step can measure movement from where it began.
 */
#ifndef JOYSTICKCONFIGCONTROLLER_H
#define JOYSTICKCONFIGCONTROLLER_H

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "joystick/joystick.h"
#include "joystick/joystickmanager.h"

// The stick calibration wizard: walks the operator through centring and moving each stick of the
// active joystick, finds the axis of each stick from the raw values the joystick's polling thread
// reports in calibration mode, and writes the result into the joystick. Runs on the GUI thread.
class JoystickConfigController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool rollAxisMapped READ rollAxisMapped NOTIFY rollAxisMappedChanged)
    Q_PROPERTY(bool pitchAxisMapped READ pitchAxisMapped NOTIFY pitchAxisMappedChanged)
    Q_PROPERTY(bool yawAxisMapped READ yawAxisMapped NOTIFY yawAxisMappedChanged)
    Q_PROPERTY(bool throttleAxisMapped READ throttleAxisMapped NOTIFY throttleAxisMappedChanged)
    Q_PROPERTY(int rollAxisReversed READ rollAxisReversed NOTIFY rollAxisReversedChanged)
    Q_PROPERTY(int pitchAxisReversed READ pitchAxisReversed NOTIFY pitchAxisReversedChanged)
    Q_PROPERTY(int yawAxisReversed READ yawAxisReversed NOTIFY yawAxisReversedChanged)
    Q_PROPERTY(int throttleAxisReversed READ throttleAxisReversed NOTIFY throttleAxisReversedChanged)
    Q_PROPERTY(bool deadbandToggle READ getDeadbandToggle WRITE setDeadbandToggle NOTIFY deadbandToggled)
    Q_PROPERTY(int transmitterMode READ transmitterMode WRITE setTransmitterMode NOTIFY transmitterModeChanged)
    Q_PROPERTY(bool calibrating READ calibrating NOTIFY calibratingChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY nextEnabledChanged)
    Q_PROPERTY(bool skipEnabled READ skipEnabled NOTIFY skipEnabledChanged)
    Q_PROPERTY(QList<qreal> stickPositions READ stickPositions NOTIFY stickPositionsChanged)

public:
    // The wizard's mark for an axis that serves no stick function.
    static constexpr int kNoFunction = 6;
    // Must equal the number of rows in the table in _stepEntry, which also uses it as its upper
    // bound.
    static constexpr int kStepCount = 11;

    explicit JoystickConfigController(QObject *parent = nullptr);
    ~JoystickConfigController() override;

    QString statusText() const { return _statusText; }
    // Function numbers are fixed here as roll 0, pitch 1, yaw 2 and throttle 3; _emitAxisStates
    // relies on the same order.
    bool rollAxisMapped() const { return functionMapped(0); }
    bool pitchAxisMapped() const { return functionMapped(1); }
    bool yawAxisMapped() const { return functionMapped(2); }
    bool throttleAxisMapped() const { return functionMapped(3); }
    int rollAxisReversed() const { return functionReversed(0) ? 1 : 0; }
    int pitchAxisReversed() const { return functionReversed(1) ? 1 : 0; }
    int yawAxisReversed() const { return functionReversed(2) ? 1 : 0; }
    int throttleAxisReversed() const { return functionReversed(3) ? 1 : 0; }
    bool getDeadbandToggle() const;
    void setDeadbandToggle(bool value);
    int transmitterMode() const { return _transmitterMode; }
    void setTransmitterMode(int mode);
    // Derived from the step, so calibratingChanged has to be emitted after _currentStep is set.
    bool calibrating() const { return _currentStep != -1; }
    bool nextEnabled() const;
    bool skipEnabled() const;
    QList<qreal> stickPositions() const { return _stickPositions; }
    int currentStep() const { return _currentStep; }

    Q_INVOKABLE void cancelButtonClicked();
    Q_INVOKABLE void skipButtonClicked();
    Q_INVOKABLE void nextButtonClicked();
    Q_INVOKABLE void start();
    Q_INVOKABLE void setDeadbandValue(int axis, int value);
    Q_INVOKABLE void setManager(JoystickManager *mnger);

signals:
    void axisValueChanged(int axis, int value);
    void axisDeadbandChanged(int axis, int value);
    void rollAxisMappedChanged(bool mapped);
    void pitchAxisMappedChanged(bool mapped);
    void yawAxisMappedChanged(bool mapped);
    void throttleAxisMappedChanged(bool mapped);
    void rollAxisReversedChanged(bool reversed);
    void pitchAxisReversedChanged(bool reversed);
    void yawAxisReversedChanged(bool reversed);
    void throttleAxisReversedChanged(bool reversed);
    void deadbandToggled(bool value);
    void transmitterModeChanged(int mode);
    void calibratingChanged();
    void nextEnabledChanged();
    void skipEnabledChanged();
    void stickPositionsChanged();
    void statusTextChanged();
    void nextButtonMessageBoxDisplayed();

private slots:
    void _activeJoystickChanged(Joystick *joystick);
    void _axisValueChanged(int axis, int value);
    void _axisDeadbandChanged(int axis, int value);

private:
    // What the wizard knows about one axis, in raw units. It stays separate from the joystick's
    // calibration until it is saved.
    struct WizardAxis
    {
        int function = kNoFunction;
        bool reversed = false;
        // The lower and upper raw ends. On a reversed axis, up or right gives axisMin.
        int axisMin = 0;
        int axisMax = 0;
        int axisTrim = 0;
        // Never negative when set by the wizard, and at most 32767.
        int deadband = 0;
    };
    // Indexes _sticks; StickSetCount must stay last because it sizes that array.
    enum StickSet {
        Centered, ThrottleUp, ThrottleDown, YawLeft, YawRight, RollLeft, RollRight, PitchUp, PitchDown, StickSetCount
    };
    using InputHandler = void (JoystickConfigController::*)(int function, int axis, int value);
    using ButtonHandler = void (JoystickConfigController::*)();
    // One row of the wizard. A null input handler ignores stick movement, and a null button
    // handler disables that button.
    struct WizardStep
    {
        // The function being calibrated, or -1 when the step concerns no single stick.
        int function;
        const char *instructions;
        StickSet stickSet;
        InputHandler input;
        ButtonHandler next;
        ButtonHandler skip;
    };

    static const WizardStep *_stepEntry(int step);
    bool functionMapped(int function) const;
    bool functionReversed(int function) const;

    void _computeStickPositions();
    void _loadFromJoystick();
    void _emitAxisStates();
    void _clearAxisInfo();
    void _beginCalibration();
    void _endCalibration();
    void _enterStep();
    void _advance();
    void _calSaveCurrentValues();
    bool _validAxis(int axis) const;

    void _inputCenterDeadband(int function, int axis, int value);
    void _inputStickDetect(int function, int axis, int value);
    void _inputStickMin(int function, int axis, int value);
    void _inputCenterWait(int function, int axis, int value);
    // Relies on the caller having set _stickDetectValue when it picked the axis to watch.
    bool _stickSettleComplete(int axis, int value);
    void _saveAllTrims();
    void _saveCalibrationToJoystick();
    void _validateCalibration();

    // Guarded: QML may destroy the manager or a joystick may be released before this object.
    QPointer<JoystickManager> _manager;
    QPointer<Joystick> _activeJoystick;
    // Valid values are 1 to 4.
    int _transmitterMode = 2;
    int _currentStep = -1;
    int _axisCount = 0;
    QVector<WizardAxis> _axisInfo;
    // Raw values as they were when the current step began.
    QVector<int> _axisValueSave;
    // The latest reported raw value of each axis.
    QVector<int> _axisRawValue;
    // Axis for each function, -1 when unmapped. Loops up to Joystick::maxFunction index it, so
    // that constant must not exceed 6. kNoFunction is one past the last index and must not be used
    // here.
    int _functionAxisMapping[6] = {-1, -1, -1, -1, -1, -1};
    // The axis whose movement is being timed, or -1 while the step still waits for one to qualify.
    int _stickDetectAxis = -1;
    int _stickDetectInitialValue = 0;
    // Reference for the stillness test; it moves only when a report differs by more than the
    // settle range.
    int _stickDetectValue = 0;
    // The elapsed timer is meaningful only while this is true.
    bool _stickDetectSettleStarted = false;
    QElapsedTimer _stickDetectSettleElapsed;
    QString _statusText;
    // Left x, left y, right x, right y, as fractions of the picture.
    QList<qreal> _stickPositions;
    QList<qreal> _sticks[StickSetCount];
};

#endif // JOYSTICKCONFIGCONTROLLER_H
