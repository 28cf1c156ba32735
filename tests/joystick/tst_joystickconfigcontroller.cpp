// The stick calibration wizard. End to end: a fresh four-axis SDL virtual joystick is calibrated
// through the eleven steps by moving its axes with real settle times, is then enabled, and its sticks
// reach the fake vehicle over UDP as RC_CHANNELS_OVERRIDE. Also: cancelling keeps the earlier
// calibration, the transmitter-mode and deadband writes, too few axes, and one connection per manager.

#include "fakevehicle.h"
#include "virtualjoysticks.h"

#include "joystick/joystickconfigcontroller.h"
#include "joystick/joystickmanager.h"
#include "link/myserialport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// Binding to port 0 lets the system pick a free port on the loopback address. The probe socket
// closes when the function returns, so the number can be bound again by whoever gets it; ask for
// it just before use, as it is reserved for no one.
quint16 unusedUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Long enough for a held stick to count as settled (more than 500 ms within 600 of its value).
constexpr int kStepTimeoutMs = 4000;

} // namespace

// Qt Test runs init() before and cleanup() after each test and each data row. The fake vehicle
// lives as long as the class, while the device, the manager and the wizard are made anew by
// start().
class TestJoystickConfigController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void calibrateEnableAndFly();
    void cancelKeepsTheEarlierCalibration();
    void transmitterModeWrites_data();
    void transmitterModeWrites();
    void stickDiagramFollowsTheMode();
    void deadbandWrites();
    void tooFewAxesStaysIdle();
    void setManagerConnectsOnce();

private:
    // Attaches a device and makes the manager and the wizard for it.
    void start(const char *name, int axes);
    // Moves one axis and waits until the wizard reaches `step`.
    bool moveTo(int axis, int value, int step);

    VirtualJoysticks m_devices;
    // The id from the latest attach(), which setAxis() needs; -1 until start() has run.
    int m_id = -1;
    // Declared before the wizard, so that on destruction the wizard, which was given a plain
    // pointer to this manager, goes first.
    std::unique_ptr<JoystickManager> m_manager;
    std::unique_ptr<JoystickConfigController> m_wizard;
    FakeVehicle m_vehicle;
};

// The names decide which store a default QSettings opens. They must be set before init() clears
// that store, or another one would be wiped. The limit to virtual devices also has to stand before
// the first manager is made, so that a real stick on the machine cannot become the active one.
void TestJoystickConfigController::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_joystickconfigcontroller"));
    VirtualJoysticks::onlyVirtualDevices();
}

void TestJoystickConfigController::init()
{
    // Calibration, mapping, mode and enable flag are all kept in the settings; without this a test
    // would begin with what the one before it saved.
    QSettings().clear();
}

// The order matters. The wizard goes while its manager still exists, then the devices are detached
// and the manager refreshed so that it lets go of its joystick, and only then is the manager
// destroyed. The link is a singleton that outlives the test, so it is closed here as well.
void TestJoystickConfigController::cleanup()
{
    m_wizard.reset();
    m_devices.detachAll();
    // Null when start() gave up before it had made a manager.
    if (m_manager)
        m_manager->refreshJoysticks();
    m_manager.reset();
    // Objects handed to deleteLater() would otherwise wait for an event loop; this destroys them
    // before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.stopHeartbeat();
    m_vehicle.disconnectLink();
}

// Attaches the device before making the manager, because the constructor is expected to find it:
// the active joystick is checked straight away, with no refresh between. The wizard comes last
// since it needs the finished manager.
void TestJoystickConfigController::start(const char *name, int axes)
{
    m_id = m_devices.attach(name, axes, 4, 1);
    QVERIFY(m_id >= 0);
    m_manager = std::make_unique<JoystickManager>();
    QVERIFY(m_manager->activeJoystick());
    m_wizard = std::make_unique<JoystickConfigController>();
    m_wizard->setManager(m_manager.get());
}

// Polls in 20 ms slices until the wizard shows the wanted step or 4000 ms have passed. The step
// must lie ahead of the current one: if it is already showing, the call returns true at once and
// the movement proves nothing. An axis that cannot be set gives false without waiting.
bool TestJoystickConfigController::moveTo(int axis, int value, int step)
{
    if (!m_devices.setAxis(m_id, axis, value))
        return false;
    QElapsedTimer t;
    t.start();
    // qWait() keeps the event loop turning, so signals queued for this thread are delivered while
    // it waits; a plain sleep would hold them back.
    while (m_wizard->currentStep() != step && t.elapsed() < kStepTimeoutMs)
        QTest::qWait(20);
    return m_wizard->currentStep() == step;
}

void TestJoystickConfigController::calibrateEnableAndFly()
{
    start("Field Stick", 4);
    Joystick *joystick = m_manager->activeJoystick();
    QVERIFY(!joystick->calibrated());
    QVERIFY(!joystick->joystickEnabled());
    QVERIFY(!joystick->isRunning());
    QCOMPARE(m_wizard->transmitterMode(), 2);

    // Made before the click so that the count of exactly one covers the whole start of the
    // calibration.
    QSignalSpy calibrating(m_wizard.get(), &JoystickConfigController::calibratingChanged);
    m_wizard->nextButtonClicked();
    QVERIFY(m_wizard->calibrating());
    QCOMPARE(calibrating.count(), 1);
    QCOMPARE(m_wizard->currentStep(), 0);
    QVERIFY(m_wizard->nextEnabled());
    QVERIFY(!m_wizard->skipEnabled());
    QVERIFY(joystick->isRunning()); // calibration polls a joystick that was stopped
    QCOMPARE(m_wizard->statusText(),
             QStringLiteral("Allow all sticks to center as shown in diagram.\nClick Next to continue"));

    // Step 0: sticks at rest; Next takes the trims.
    m_devices.setAxis(m_id, 0, 40);
    // Gives the polling thread time to read the value 40 just set on axis 0 before Next takes the
    // trims. The yaw centre of 40 checked further down depends on it.
    QTest::qWait(200);
    m_wizard->nextButtonClicked();
    QCOMPARE(m_wizard->currentStep(), 1);
    QVERIFY(!m_wizard->nextEnabled());
    m_wizard->nextButtonClicked(); // no Next handler here
    QCOMPARE(m_wizard->currentStep(), 1);

    // Mode 2: throttle on the left stick's y, pushed up = negative raw, so the axis is reversed.
    QVERIFY2(moveTo(1, -32768, 2), "throttle up not detected");
    QVERIFY(m_wizard->throttleAxisMapped());
    // Up arrived as -32768, so the flag is 1; a stick giving positive raw values for up would not
    // be reversed.
    QCOMPARE(m_wizard->throttleAxisReversed(), 1);
    QVERIFY2(moveTo(1, 32767, 3), "throttle down not detected");
    // Puts the throttle back to rest, so that axis 0 is the only deflected one when the wizard
    // looks for yaw.
    m_devices.setAxis(m_id, 1, 0);
    QVERIFY2(moveTo(0, 32767, 4), "yaw right not detected");
    QVERIFY2(moveTo(0, -32768, 5), "yaw left not detected");
    // Back to 40 and not 0, because 40 is the rest position this axis had when the trims were
    // taken.
    m_devices.setAxis(m_id, 0, 40);
    QVERIFY2(moveTo(2, 32767, 6), "roll right not detected");
    QVERIFY2(moveTo(2, -32768, 7), "roll left not detected");
    m_devices.setAxis(m_id, 2, 0);
    QVERIFY2(moveTo(3, -32768, 8), "pitch up not detected");
    QVERIFY2(moveTo(3, 32767, 9), "pitch down not detected");
    // Pitch has a step of its own for the return to centre, so this move is waited for, unlike the
    // returns of the other axes.
    QVERIFY2(moveTo(3, 0, 10), "pitch centre not detected");
    QVERIFY(m_wizard->nextEnabled());
    QCOMPARE(m_wizard->statusText(),
             QStringLiteral("All settings have been captured.\nClick Next to enable the joystick."));

    // The last Next does three things that are checked below: it ends the calibration, stores the
    // result in the joystick and the settings, and enables the joystick.
    m_wizard->nextButtonClicked();
    QVERIFY(!m_wizard->calibrating());
    QVERIFY(m_wizard->statusText().isEmpty());
    QVERIFY(joystick->calibrated());
    QVERIFY(joystick->joystickEnabled());
    QCOMPARE(joystick->getFunctionAxis(Joystick::Roll), 2);
    QCOMPARE(joystick->getFunctionAxis(Joystick::Pitch), 3);
    QCOMPARE(joystick->getFunctionAxis(Joystick::Yaw), 0);
    QCOMPARE(joystick->getFunctionAxis(Joystick::Throttle), 1);
    // Indexed by axis number, not by function. Axes 1 and 3, throttle and pitch, are true because
    // their up movement was negative; 0 and 2 gave positive values for right.
    QCOMPARE(joystick->axisReverse(), (QList<bool>{false, true, false, true}));
    // The limits come from the two extremes of the yaw steps and the centre from the trim taken at
    // step 0, so each number traces back to one movement above.
    const AxisCalibration yaw = joystick->getCalibration(0);
    QCOMPARE(yaw.min, -32768);
    QCOMPARE(yaw.max, 32767);
    QCOMPARE(yaw.center, 40);
    const AxisCalibration throttle = joystick->getCalibration(1);
    QCOMPARE(throttle.min, -32768);
    QCOMPARE(throttle.max, 32767);
    QVERIFY(QSettings().value(QStringLiteral("Joysticks/Field Stick/Calibrated4")).toBool());
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/Field Stick/ThrottleAxis")).toInt(), 1);
    QVERIFY(m_wizard->rollAxisMapped() && m_wizard->pitchAxisMapped() && m_wizard->yawAxisMapped());

    // Enabled: polling runs and the sticks reach the vehicle over UDP.
    QTRY_VERIFY_WITH_TIMEOUT(joystick->isRunning(), 2000);
    // The link and the fake vehicle get the same number, and interface, address and port are all
    // set before the link is opened.
    const quint16 stationPort = unusedUdpPort();
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_UDP);
    link->setHostAddr(QStringLiteral("127.0.0.1"));
    link->setHostPort(stationPort);
    QVERIFY(m_vehicle.startUdp(stationPort));
    link->openSerialPort();
    QVERIFY(link->isSerialPortOpen());
    m_vehicle.startHeartbeat(200);

    m_devices.setAxis(m_id, 0, 16384);  // yaw: left stick x
    m_devices.setAxis(m_id, 1, 0);      // throttle: left stick y, reversed
    m_devices.setAxis(m_id, 2, 32767);  // roll: right stick x
    m_devices.setAxis(m_id, 3, -32768); // pitch: right stick y, reversed
    // Channels run roll, pitch, throttle, yaw. The expected numbers fit 1500 + 500 * raw / 32768
    // with the fraction dropped: roll 32767 gives 1999.98 and so 1999, yaw 16384 gives 1750,
    // throttle 0 gives 1500, and pitch -32768, reversed, gives the full 2000.
    const auto isOverride = [](const FakeVehicle::Frame &f) {
        if (f.msgid != MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE)
            return false;
        const auto rc = f.decode<mavlink_rc_channels_override_t>();
        return rc.chan1_raw == 1999 && rc.chan2_raw == 2000 && rc.chan3_raw == 1500 && rc.chan4_raw == 1750;
    };
    // All four values have to match in one frame. The axes are set one after another while polling
    // runs, so earlier frames may hold only some of the new positions and have to be passed over.
    const int at = m_vehicle.waitForFrame(isOverride, 5000);
    QVERIFY2(at >= 0, "no RC override with the stick values arrived");
    const auto rc = m_vehicle.frame(at).decode<mavlink_rc_channels_override_t>();
    QCOMPARE(int(rc.target_system), 1);
    QCOMPARE(int(rc.target_component), 0);
    // A four-axis device fills no other slot: 0 is "no value".
    QCOMPARE(int(rc.chan5_raw), 0);
    QCOMPARE(int(rc.chan9_raw), 0);
    // 255 is the system id customary for a ground station, so the frame is marked as sent by the
    // station and not by a vehicle.
    QCOMPARE(int(m_vehicle.frame(at).sysid), 255);
}

void TestJoystickConfigController::cancelKeepsTheEarlierCalibration()
{
    start("Field Pad", 6);
    Joystick *joystick = m_manager->activeJoystick();
    // Uneven values that no full-range calibration would produce, so a reset or an overwrite by
    // the wizard shows up in the comparison after the cancel.
    AxisCalibration earlier;
    earlier.min = -20000;
    earlier.max = 21000;
    earlier.center = 300;
    earlier.reversed = true;
    joystick->setCalibration(2, earlier);
    joystick->setFunctionAxis(Joystick::Roll, 2);
    joystick->setFunctionAxis(Joystick::Pitch, 3);
    joystick->setFunctionAxis(Joystick::Yaw, 0);
    joystick->setFunctionAxis(Joystick::Throttle, 1);
    m_wizard->start();

    m_wizard->nextButtonClicked();
    QVERIFY(!m_wizard->rollAxisMapped()); // cleared while calibrating
    m_wizard->nextButtonClicked();
    // Throttle and yaw are fully captured before the cancel, so there are new results for it to
    // throw away.
    QVERIFY(moveTo(1, -32768, 2));
    QVERIFY(moveTo(1, 32767, 3));
    m_devices.setAxis(m_id, 1, 0);
    QVERIFY(moveTo(0, 32767, 4));
    QVERIFY(moveTo(0, -32768, 5));
    m_wizard->cancelButtonClicked();

    QVERIFY(!m_wizard->calibrating());
    // Axis 2 was not moved in this run. Its old limits, centre and reversal must come back even
    // though the wizard showed roll as unmapped meanwhile.
    const AxisCalibration kept = joystick->getCalibration(2);
    QCOMPARE(kept.min, -20000);
    QCOMPARE(kept.max, 21000);
    QCOMPARE(kept.center, 300);
    QVERIFY(kept.reversed);
    QCOMPARE(joystick->getFunctionAxis(Joystick::Yaw), 0);
    // The wizard shows the joystick's calibration again.
    QVERIFY(m_wizard->rollAxisMapped());
    QCOMPARE(m_wizard->rollAxisReversed(), 1);
    QVERIFY(!joystick->isCalibrating());
    QTRY_VERIFY_WITH_TIMEOUT(!joystick->isRunning(), 2000); // not enabled: calibration's thread ends
}

// The test starts from mode 2, so a result of 2 stands for a refused write. Modes 1 and 4 are the
// ends of the accepted range, 0 and 5 lie just outside it, and 3 is refused only because a
// calibration is running.
void TestJoystickConfigController::transmitterModeWrites_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("duringCalibration");
    QTest::addColumn<int>("result");
    QTest::newRow("mode 1") << 1 << false << 1;
    QTest::newRow("mode 4") << 4 << false << 4;
    QTest::newRow("mode 0") << 0 << false << 2;
    QTest::newRow("mode 5") << 5 << false << 2;
    QTest::newRow("mode 3 while calibrating") << 3 << true << 2;
}

void TestJoystickConfigController::transmitterModeWrites()
{
    QFETCH(int, mode);
    QFETCH(bool, duringCalibration);
    QFETCH(int, result);
    start("Mode Stick", 4);
    Joystick *joystick = m_manager->activeJoystick();
    joystick->setTXMode(2);
    joystick->setFunctionAxis(Joystick::Roll, 2);
    joystick->setFunctionAxis(Joystick::Pitch, 3);
    joystick->setFunctionAxis(Joystick::Yaw, 0);
    joystick->setFunctionAxis(Joystick::Throttle, 1);
    if (duringCalibration)
        m_wizard->nextButtonClicked();
    // Made after the optional Next, so signals sent by the start of a calibration are not counted.
    QSignalSpy modeChanged(m_wizard.get(), &JoystickConfigController::transmitterModeChanged);
    // Writes through the property system by name, the way a QML page does, and not through a C++
    // setter.
    m_wizard->setProperty("transmitterMode", mode);
    QCOMPARE(m_wizard->transmitterMode(), result);
    QCOMPARE(Joystick::txMode(), result);
    // A refused write must also be silent: one signal for an accepted mode, none when the mode
    // stays at 2.
    QCOMPARE(modeChanged.count(), result != 2 ? 1 : 0);
    // A missing key would read as 0, so the refused rows also show that mode 2 is really in the
    // store.
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/TXMode_MultiRotor")).toInt(), result);
    // The stored mapping stays in the mode-2 layout.
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/Mode Stick/PitchAxis")).toInt(), 3);
    if (duringCalibration)
        m_wizard->cancelButtonClicked();
}

void TestJoystickConfigController::stickDiagramFollowsTheMode()
{
    start("Mode Stick", 4);
    m_wizard->setProperty("transmitterMode", 1);
    m_wizard->nextButtonClicked();
    const QList<qreal> centred = m_wizard->stickPositions();
    // The list holds left x, left y, right x, right y as fractions of a 1280 by 720 picture. The
    // comparison is exact, so the expected values are divided as float like this and then widened;
    // 438.0 / 720 in double would differ in the last digits and fail.
    QCOMPARE(centred, (QList<qreal>{480.0f / 1280, 438.0f / 720, 803.0f / 1280, 438.0f / 720}));
    // The second Next reaches the throttle-up step. The handle that stands for it moves 100 pixels
    // up, from 438 to 338, as y grows downwards.
    m_wizard->nextButtonClicked();
    // Mode 1: throttle on the right stick's y.
    QCOMPARE(m_wizard->stickPositions(), (QList<qreal>{480.0f / 1280, 438.0f / 720, 803.0f / 1280, 338.0f / 720}));
    // The mode cannot be written during a calibration, so it has to be cancelled before the change
    // to mode 2.
    m_wizard->cancelButtonClicked();
    m_wizard->setProperty("transmitterMode", 2);
    m_wizard->nextButtonClicked();
    m_wizard->nextButtonClicked();
    QCOMPARE(m_wizard->stickPositions(), (QList<qreal>{480.0f / 1280, 338.0f / 720, 803.0f / 1280, 438.0f / 720}));
    m_wizard->cancelButtonClicked();
    QCOMPARE(m_wizard->stickPositions(), centred);
}

void TestJoystickConfigController::deadbandWrites()
{
    start("Dead Stick", 4);
    Joystick *joystick = m_manager->activeJoystick();
    QSignalSpy deadband(m_wizard.get(), &JoystickConfigController::axisDeadbandChanged);
    // The sign is dropped and the size is capped: -40000 becomes 40000 and then 32767, the largest
    // positive axis value. Signal, joystick and settings must all carry the capped number.
    m_wizard->setDeadbandValue(1, -40000);
    QCOMPARE(deadband.last(), (QList<QVariant>{1, 32767}));
    QCOMPARE(joystick->getCalibration(1).deadband, 32767);
    // The key is spelled this way in the store; with another spelling, saved deadbands would no
    // longer be found.
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/Dead Stick/Axis1Deadbnd")).toInt(), 32767);
    m_wizard->setDeadbandValue(2, 900);
    QCOMPARE(joystick->getCalibration(2).deadband, 900);
    m_wizard->setDeadbandValue(7, 900); // no such axis
    // The last signal is still the one for axis 2, so the write to axis 7 of a four-axis device
    // announced nothing.
    QCOMPARE(deadband.last(), (QList<QVariant>{2, 900}));

    QSignalSpy toggled(m_wizard.get(), &JoystickConfigController::deadbandToggled);
    QVERIFY(!m_wizard->getDeadbandToggle());
    m_wizard->setProperty("deadbandToggle", true);
    QCOMPARE(toggled.count(), 1);
    QVERIFY(joystick->deadband());
    QVERIFY(QSettings().value(QStringLiteral("Joysticks/Dead Stick/Deadband")).toBool());

    // With the option on, a resting axis at step 0 widens its deadband to 10 % above its rest value.
    m_devices.setAxis(m_id, 3, 1000);
    m_wizard->nextButtonClicked();
    // The value arrives from the polling thread, so it is waited for: 1000 plus a tenth of it,
    // 100, makes 1100.
    QTRY_VERIFY_WITH_TIMEOUT(deadband.last() == (QList<QVariant>{3, 1100}), 2000);
    m_wizard->cancelButtonClicked();
}

void TestJoystickConfigController::tooFewAxesStaysIdle()
{
    start("Three Axis", 3);
    QSignalSpy calibrating(m_wizard.get(), &JoystickConfigController::calibratingChanged);
    // Has to be registered before the click. The test fails if the message does not come, so this
    // is a check and not just a way to keep the output quiet.
    QTest::ignoreMessage(QtDebugMsg, "Detected 3 joystick axes. To operate PX4, you need at least 4 axes.");
    // The message is a debug one of this category, which must be switched on for it to be emitted
    // at all.
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.joystick.debug=true"));
    m_wizard->nextButtonClicked();
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!m_wizard->calibrating());
    QCOMPARE(calibrating.count(), 0);
    QVERIFY(!m_manager->activeJoystick()->isCalibrating());
}

void TestJoystickConfigController::setManagerConnectsOnce()
{
    start("Once Stick", 4);
    m_wizard->setManager(m_manager.get());
    m_wizard->setManager(m_manager.get());
    // The yardstick: this controller is given the manager once, while m_wizard gets it three
    // times, counting the call in start(). If each call added connections, m_wizard would signal
    // more often for the same change.
    JoystickConfigController single;
    single.setManager(m_manager.get());
    QSignalSpy many(m_wizard.get(), &JoystickConfigController::transmitterModeChanged);
    QSignalSpy one(&single, &JoystickConfigController::transmitterModeChanged);
    m_devices.detachAll();
    m_manager->refreshJoysticks();
    QVERIFY(!m_manager->activeJoystick());
    // Without this the next comparison would also pass with 0 on both sides.
    QVERIFY(one.count() > 0);
    QCOMPARE(many.count(), one.count());
    QVERIFY(!m_wizard->rollAxisMapped());
    m_wizard->nextButtonClicked(); // no joystick: stays idle
    QVERIFY(!m_wizard->calibrating());
}

// Makes a main() with a QCoreApplication, so no display is needed. The moc output is included
// below it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestJoystickConfigController)
#include "tst_joystickconfigcontroller.moc"
