/*
 * Sits between a Qt Quick page and the vehicle link during sensor calibration. The page binds to
 * the properties, calls the public slots and listens to the signals, while private slots take in
 * vehicle texts, command results and the station-side compass calibrator's result. State lives in
 * plain members that QML reads by property name; the accelerometer side flags can also be reached
 * by index through pointer tables onto the same booleans. Code that changes a member directly has
 * to emit the matching NOTIFY signal, or bindings keep showing the old value.
 */
#ifndef SENSORSCOMPONENTCONTROLLER_H
#define SENSORSCOMPONENTCONTROLLER_H

#include "setup/compasscal.h"
#include "link/readdatabase.h"
#include "setup/uas.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>

// The class holds these two by pointer, so declaring the names is enough here; code that calls
// through m_link or m_sensorsComponent needs the full headers.
class MySerialPort;
class SensorsComponent;

// Runs the vehicle's accelerometer, compass, level-horizon and pressure calibrations for a sensor
// page: starts them, follows the vehicle's prompts and outcome texts and acknowledgements, keeps the
// page's status log and the six accelerometer sides, answers prompts with Next, cancels and reboots.
// When the vehicle refuses to calibrate its compasses itself, the station does it (CompassCal).
class SensorsComponentController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *statusLog MEMBER m_statusLog)
    Q_PROPERTY(QQuickItem *progressBar MEMBER m_progressBar)
    Q_PROPERTY(QQuickItem *nextButton MEMBER m_nextButton)
    Q_PROPERTY(QQuickItem *cancelButton MEMBER m_cancelButton)
    Q_PROPERTY(QQuickItem *orientationCalAreaHelpText MEMBER m_orientationCalAreaHelpText)
    Q_PROPERTY(bool compassSetupNeeded READ compassSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool accelSetupNeeded READ accelSetupNeeded NOTIFY setupNeededChanged)
    Q_PROPERTY(bool showOrientationCalArea MEMBER m_showOrientationCalArea NOTIFY showOrientationCalAreaChanged)
    Q_PROPERTY(bool orientationCalDownSideDone MEMBER m_downDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideDone MEMBER m_upsideDownDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalLeftSideDone MEMBER m_leftDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalRightSideDone MEMBER m_rightDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideDone MEMBER m_noseDownDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalTailDownSideDone MEMBER m_tailDownDone NOTIFY orientationCalSidesDoneChanged)
    Q_PROPERTY(bool orientationCalDownSideVisible MEMBER m_downVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideVisible MEMBER m_upsideDownVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalLeftSideVisible MEMBER m_leftVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalRightSideVisible MEMBER m_rightVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideVisible MEMBER m_noseDownVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalTailDownSideVisible MEMBER m_tailDownVisible NOTIFY orientationCalSidesVisibleChanged)
    Q_PROPERTY(bool orientationCalDownSideInProgress MEMBER m_downInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideInProgress MEMBER m_upsideDownInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalLeftSideInProgress MEMBER m_leftInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalRightSideInProgress MEMBER m_rightInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideInProgress MEMBER m_noseDownInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalTailDownSideInProgress MEMBER m_tailDownInProgress NOTIFY orientationCalSidesInProgressChanged)
    Q_PROPERTY(bool orientationCalDownSideRotate MEMBER m_downRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalUpsideDownSideRotate MEMBER m_upsideDownRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalLeftSideRotate MEMBER m_leftRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalRightSideRotate MEMBER m_rightRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalNoseDownSideRotate MEMBER m_noseDownRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool orientationCalTailDownSideRotate MEMBER m_tailDownRotate NOTIFY orientationCalSidesRotateChanged)
    Q_PROPERTY(bool waitingForCancel MEMBER m_waitingForCancel NOTIFY waitingForCancelChanged)
    Q_PROPERTY(bool compass1CalSucceeded READ compass1CalSucceeded NOTIFY compass1CalSucceededChanged)
    Q_PROPERTY(bool compass2CalSucceeded READ compass2CalSucceeded NOTIFY compass2CalSucceededChanged)
    Q_PROPERTY(bool compass3CalSucceeded READ compass3CalSucceeded NOTIFY compass3CalSucceededChanged)
    Q_PROPERTY(double compass1CalFitness READ compass1CalFitness NOTIFY compass1CalFitnessChanged)
    Q_PROPERTY(double compass2CalFitness READ compass2CalFitness NOTIFY compass2CalFitnessChanged)
    Q_PROPERTY(double compass3CalFitness READ compass3CalFitness NOTIFY compass3CalFitnessChanged)
    Q_PROPERTY(CalType calibrationType READ calibrationType NOTIFY calibrationTypeChanged)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY nextEnabledChanged)
    Q_PROPERTY(bool calibrationRunning READ calibrationRunning NOTIFY calibrationRunningChanged)
    Q_PROPERTY(QVariantList compassCalProgress READ compassCalProgress NOTIFY compassCalProgressChanged)

public:
    // The idle value is CalTypeNone, which is 5, and 0 is the accelerometer calibration. A plain
    // truth test on calibrationType in QML would therefore take a running accelerometer
    // calibration for "nothing" and the idle state for "something"; compare with the enumerators
    // instead.
    enum CalType {
        CalTypeAccel = 0,
        CalTypeOnboardCompass = 1,
        CalTypeOffboardCompass = 2,
        CalTypeLevelHorizon = 3,
        CalTypePressure = 4,
        CalTypeNone = 5,
    };
    // Registers the enumerators with the meta-object system, which lets QML and debug output use
    // their names. It has to follow the enum's definition.
    Q_ENUM(CalType)

    // The six accelerometer sides, in the order of the side properties.
    enum SideIndex { SideDown = 0, SideUpsideDown, SideLeft, SideRight, SideNoseDown, SideTailDown, SideCount };

    // With a null parent the creator owns the object and must delete it; with a parent, Qt deletes
    // it along with that parent.
    explicit SensorsComponentController(QObject *parent = nullptr);
    ~SensorsComponentController() override;

    // Shares the signal setupNeededChanged with accelSetupNeeded, so one emission makes the page
    // read both answers again.
    bool compassSetupNeeded() const;
    bool accelSetupNeeded() const;
    // QML needs a separate property for each compass, so the three-element arrays are spread over
    // numbered getters: compass n is read from index n - 1. The array element must be updated
    // before its signal is emitted, because bindings call the getter again at that moment.
    bool compass1CalSucceeded() const { return m_compassCalSucceeded[0]; }
    bool compass2CalSucceeded() const { return m_compassCalSucceeded[1]; }
    bool compass3CalSucceeded() const { return m_compassCalSucceeded[2]; }
    // The value is stored as a float and widened to double on return, so a stored 0.1f reads as
    // about 0.100000001. Compare fitness values with a tolerance.
    double compass1CalFitness() const { return m_compassCalFitness[0]; }
    double compass2CalFitness() const { return m_compassCalFitness[1]; }
    double compass3CalFitness() const { return m_compassCalFitness[2]; }

    CalType calibrationType() const { return m_calType; }
    // Whether the page offers Next: the vehicle waits for the operator to place it or to confirm level.
    bool nextEnabled() const;
    // From a start until its outcome, a cancel or a reboot: the page offers no other calibration meanwhile.
    bool calibrationRunning() const { return m_calibrationRunning; }
    // The on-board compass calibration's progress as the vehicle reports it: one entry per compass
    // it calibrates, {"compass": 1 to 3, "percent": 0 to 100}, in compass order. Filled when the
    // on-board calibration starts, empty before.
    QVariantList compassCalProgress() const;
    QString statusLogText() const { return m_statusLogText; }
    // The range check runs first and short-circuits, so an index outside 0 to 5 gives false
    // without touching the table. For example, side 6 equals SideCount, fails validSide and is
    // never looked up. The three getters below work the same way on their own tables.
    bool sideDone(int side) const { return validSide(side) && *m_done[side]; }
    bool sideVisible(int side) const { return validSide(side) && *m_visible[side]; }
    bool sideInProgress(int side) const { return validSide(side) && *m_inProgress[side]; }
    bool sideRotate(int side) const { return validSide(side) && *m_rotate[side]; }
    bool isWaitingForCancel() const { return m_waitingForCancel; }
    bool isShowingOrientationCalArea() const { return m_showOrientationCalArea; }
    // The station-side compass calibrator (tests scale its timing through it).
    CompassCal &compassCal() { return m_compassCal; }

    // Since showOrientationCalArea is a MEMBER property, a write from QML emits its signal through
    // generated code. A plain C++ assignment to m_showOrientationCalArea does not, so C++ callers
    // should come through here.
    void setShowOrientationCalArea(bool show);
    void hideOrientationCalArea();

public slots:
    // Public slots can be called from QML by name, which makes their exact spelling part of the
    // interface, including the lower-case l in calibratelevelHorizon. A renamed slot still
    // compiles and fails when the page calls it.
    void calibrateAccel();
    void calibrateCompass();
    void calibratelevelHorizon();
    void calibratePressure();
    void cancelCalibration();
    void nextClicked();
    void rebootVehicle();

signals:
    void showGyroCalAreaChanged();
    void showOrientationCalAreaChanged();
    // One signal serves six properties, as do the next three for their own flags. Code that
    // changes several sides can write them and then emit once, instead of once per side.
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void resetStatusTextArea();
    void waitingForCancelChanged();
    void setupNeededChanged();
    // The parameter type carries its class name because Qt's string-based connections compare
    // signatures as text; a connection spelled with the bare CalType would not match.
    void calibrationComplete(SensorsComponentController::CalType calType);
    // The new state travels as an argument as well, so a handler can use it without reading the
    // property back.
    void compass1CalSucceededChanged(bool compass1CalSucceeded);
    void compass2CalSucceededChanged(bool compass2CalSucceeded);
    void compass3CalSucceededChanged(bool compass3CalSucceeded);
    void compass1CalFitnessChanged(double compass1CalFitness);
    void compass2CalFitnessChanged(double compass2CalFitness);
    void compass3CalFitnessChanged(double compass3CalFitness);
    void setAllCalButtonsEnabled(bool enabled);
    void accelCalSuccessfullSignal();
    void accelCalFailedSignal();
    void accelCalCancelSignal();
    void magCalSuccessfullSignal();
    void magCalFailedSignal();
    void levelHorizonCompletedSignal();
    void pressureCalCompletedSignal();
    void accelTextAppendSignal();
    void cancleLevelHorizonCalibrationSignal();
    void calibrationTypeChanged();
    void nextEnabledChanged();
    void calibrationRunningChanged();
    void compassCalProgressChanged();

private slots:
    // This slot and handleCompassCalText have the same signature. A connection made to the wrong
    // one compiles without complaint, so check which source feeds which slot when changing
    // connections.
    void handleStatusTextMessage(int severity, QString text);
    void mavlinkCommandResult(int command, int result);
    void handleLevelHorizonMessage(int command, int result);
    void handleCompassCalText(int severity, QString text);
    void handleCompassCalFinished(int result);
    void handleMagCalProgress();

private:
    // The three ways a calibration can end, passed to finishCalibration. Cancel is kept apart from
    // Failure, as the signals also tell a cancelled accelerometer calibration from a failed one.
    enum class Outcome { Success, Failure, Cancel };

    // Accepts 0 to 5. SideCount is the number of sides and not a side, so it is refused.
    static bool validSide(int side) { return side >= 0 && side < SideCount; }
    // Keep this paired with disconnectLinkSignals: in Qt, connecting the same signal and slot
    // twice delivers each emission twice unless a unique connection is asked for.
    void connectLinkSignals();
    void disconnectLinkSignals();
    void appendStatusText(const QString &text);
    // calibrationType is a READ property, so assigning m_calType without emitting
    // calibrationTypeChanged leaves the page on the old type. The same holds for
    // m_calibrationRunning and calibrationRunningChanged.
    void setCalType(CalType type);
    void setCalibrationRunning(bool running);
    void prepareCalibrationUi();
    void resetOrientationSides();
    void prepareOrientationUi();
    void finishCalibration(Outcome outcome);
    void sendCancelMagCal();
    // A MAVLink COMMAND_LONG has room for seven float parameters, so the list must hold no more
    // than that. The list's backing array lasts until the call ends and must not be kept for
    // later.
    void sendCommandLong(uint16_t command, std::initializer_list<float> params);
    void setCancelButtonEnabled(bool enabled);

    // The page assigns its items here through the properties. A raw pointer is not reset when its
    // item is destroyed, so an assigned item must exist for as long as the controller uses it.
    QQuickItem *m_statusLog = nullptr;
    QQuickItem *m_progressBar = nullptr;
    QQuickItem *m_nextButton = nullptr;
    QQuickItem *m_cancelButton = nullptr;
    QQuickItem *m_orientationCalAreaHelpText = nullptr;
    // Stand-ins the controller writes to until the page binds its own items.
    QQuickItem *m_placeholderItems[3] = {nullptr, nullptr, nullptr};

    // Indexed by compass number minus one, as are the two arrays below.
    bool m_compassCalSucceeded[3] = {false, false, false};
    float m_compassCalFitness[3] = {0.0f, 0.0f, 0.0f};
    // Percent per compass of the running on-board calibration; -1 for a compass it leaves alone.
    int m_compassCalPercent[3] = {-1, -1, -1};

    // The side flags are separate booleans, not arrays, because a MEMBER property has to name a
    // data member.
    bool m_downDone = false, m_upsideDownDone = false, m_leftDone = false, m_rightDone = false,
         m_noseDownDone = false, m_tailDownDone = false;
    bool m_downVisible = false, m_upsideDownVisible = false, m_leftVisible = false, m_rightVisible = false,
         m_noseDownVisible = false, m_tailDownVisible = false;
    bool m_downInProgress = false, m_upsideDownInProgress = false, m_leftInProgress = false,
         m_rightInProgress = false, m_noseDownInProgress = false, m_tailDownInProgress = false;
    bool m_downRotate = false, m_upsideDownRotate = false, m_leftRotate = false, m_rightRotate = false,
         m_noseDownRotate = false, m_tailDownRotate = false;
    // Gives indexed access to the flags above. The order must follow SideIndex: index 2 is
    // SideLeft and must point to m_leftDone, or C++ and QML would disagree about a side. The
    // pointers are fixed but the booleans are not, so a write through the table changes the
    // property's value without emitting its signal.
    bool *const m_done[SideCount] = {&m_downDone, &m_upsideDownDone, &m_leftDone,
                                     &m_rightDone, &m_noseDownDone, &m_tailDownDone};
    bool *const m_visible[SideCount] = {&m_downVisible, &m_upsideDownVisible, &m_leftVisible,
                                        &m_rightVisible, &m_noseDownVisible, &m_tailDownVisible};
    bool *const m_inProgress[SideCount] = {&m_downInProgress, &m_upsideDownInProgress, &m_leftInProgress,
                                           &m_rightInProgress, &m_noseDownInProgress, &m_tailDownInProgress};
    // A new side needs a flag and an entry in each of the four tables. A forgotten entry becomes a
    // null pointer, which the indexed getters would dereference.
    bool *const m_rotate[SideCount] = {&m_downRotate, &m_upsideDownRotate, &m_leftRotate,
                                       &m_rightRotate, &m_noseDownRotate, &m_tailDownRotate};

    // The log as text, held apart from the m_statusLog item, so statusLogText() can answer without
    // asking the page.
    QString m_statusLogText;
    bool m_showOrientationCalArea = false;
    CalType m_calType = CalTypeNone;
    bool m_waitingForCancel = false;
    bool m_calibrationRunning = false;
    UAS m_uas;
    // A value member handed out by reference through compassCal(), so that reference is good only
    // while the controller exists. It is destroyed after the destructor body has run and before
    // m_uas, which is declared ahead of it.
    CompassCal m_compassCal;
    ReadDatabase m_readDatabase;
    MySerialPort *m_link = nullptr;
    SensorsComponent *m_sensorsComponent = nullptr;
};

#endif // SENSORSCOMPONENTCONTROLLER_H
