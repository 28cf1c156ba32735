// Power setup (battery monitor writes, pin lists, sensor presets, reload), the ESC calibration
// dialogue and the motor test, against the fake vehicle.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "link/uiupdater.h"
#include "setup/motortest.h"
#include "setup/powercomponentcontroller.h"
#include "setup/powersetup.h"
#include "vehiclecommands.h"

#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

using Writes = QList<QPair<QString, float>>;

namespace {
// The one link object of the process. initTestCase() connects it to the fake vehicle, and the
// spies in the tests listen on this same object, so nothing here creates or deletes a link.
MySerialPort *link() { return MySerialPort::getInstance(); }
} // namespace

// One TCP connection, opened in initTestCase(), serves the whole run. A test lets the station act
// through PowerSetup, PowerComponentController or MotorTest and compares what reached the fake
// vehicle, mostly by way of writesOf(). Input runs the other way: receiveParameter() fills the
// station's parameter cache and say() sends a status text. A function ending in _data supplies the
// rows for the test of the same name.
class TestPowerSetup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs this before each test function and before each data row, so a parameter cached
    // by one row cannot decide the outcome of the next. The singletons keep their own state across
    // rows.
    void init() { clearParameterCache(); }
    void batteryMonitor_data();
    void batteryMonitor();
    void pins_data();
    void pins();
    void presets_data();
    void presets();
    void applySettings_data();
    void applySettings();
    void reloadRecognisesSensor_data();
    void reloadRecognisesSensor();
    void reloadReadsMissingAsZero();
    void calibrateEsc_data();
    void calibrateEsc();
    void escControllerArmsNothingOnItsOwn();
    void escControllerTexts_data();
    void escControllerTexts();
    void escControllerBusConfiguration();
    void motorTestFrame_data();
    void motorTestFrame();
    void settingsProblem_data();
    void settingsProblem();
    void presetShownIsPresetWritten();
    void vehicleCurrent();
    void scaleCalibration_data();
    void scaleCalibration();

private:
    // Runs the action and returns the parameter writes the vehicle received meanwhile, as name and
    // value pairs in order. Most tests compare that list directly, so a changed write order fails
    // them as well as a changed value.
    Writes writesOf(const std::function<void()> &action);
    void say(const QString &text);

    // Its list of received frames grows over the whole run. A test that looks for a frame by
    // itself therefore notes frameCount() first and searches from there.
    FakeVehicle m_vehicle;
};

void TestPowerSetup::initTestCase()
{
    // Without automatic replies, a command acknowledgement arrives just where a test sends one.
    // The ESC calibration answers acknowledgements with parameter writes, so a stray one would
    // upset the expected lists.
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    // When initTestCase() fails, Qt Test skips the test functions, so a missing connection shows
    // up as one clear error instead of a timeout in each test.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

Writes TestPowerSetup::writesOf(const std::function<void()> &action)
{
    return paramSetsDuring(m_vehicle, action);
}

void TestPowerSetup::say(const QString &text)
{
    // The spy has to exist before the text goes out, or the signal could pass unrecorded.
    QSignalSpy seen(link(), &MySerialPort::mavlinkStatusText);
    m_vehicle.sendStatusText(6, text);
    // On a timeout QVERIFY marks the test as failed but returns from say() alone; the calling test
    // runs on to its next line.
    QVERIFY(seen.wait(5000));
}

// List positions and parameter values are two different numberings: position 1 writes 3 and
// position 10 writes 12. The third column is the position the getter reports afterwards.
void TestPowerSetup::batteryMonitor_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("written");
    QTest::addColumn<int>("shownPosition");
    QTest::newRow("disabled") << 0 << 0.0f << 0;
    QTest::newRow("analog voltage only") << 1 << 3.0f << 1;
    QTest::newRow("fuel level pwm") << 10 << 12.0f << 10;
    // A position below the list is written as it stands, -3 as -3.0, while the getter reports
    // position 0.
    QTest::newRow("negative unchanged") << -3 << -3.0f << 0;
}

void TestPowerSetup::batteryMonitor()
{
    QFETCH(int, position);
    QFETCH(float, written);
    QFETCH(int, shownPosition);
    PowerSetup power;
    // The parentheses around the inner braces are needed: QCOMPARE is a macro, and the
    // preprocessor would otherwise take the comma inside the pair for the end of an argument.
    QCOMPARE(writesOf([&] { power.setBatteryMonitor(position); }), Writes({{"BATT_MONITOR", written}}));
    QCOMPARE(ReadDatabase::cachedValueOrZero("BATT_MONITOR"), written);
    QCOMPARE(power.getBatteryMonitorIndexInPowerSetup(), shownPosition);
    // Values the list does not offer.
    receiveParameter("BATT_MONITOR", 1, 1, 0);
    // The reload turns the cached value back into a list position. The value 1 belongs to no
    // entry, so the answer is -1 and not 0, which would show the monitor as disabled.
    power.getUpdatedPowerSetupValues();
    QCOMPARE(power.getBatteryMonitorIndexInPowerSetup(), -1);
}

// Current and voltage pins have separate lists, so the same position means different pins:
// position 5 writes 100 for the voltage, and position 6 writes 101 for the current but 0 for the
// voltage.
void TestPowerSetup::pins_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("position");
    QTest::addColumn<float>("written");
    QTest::addColumn<int>("shownPosition");
    QTest::newRow("current disabled") << true << 0 << -1.0f << 0;
    QTest::newRow("current cube orange") << true << 4 << 15.0f << 4;
    QTest::newRow("current default") << true << 7 << 1.0f << 7;
    // No such position: the held pin (from the row's first write, 101) is written again.
    QTest::newRow("current no such position") << true << 8 << 101.0f << 6;
    QTest::newRow("voltage px4") << false << 5 << 100.0f << 5;
    QTest::newRow("voltage default") << false << 6 << 0.0f << 6;
    // The voltage list falls back in the same way: -1 is no position, so the held pin 100 goes out
    // again and position 5 stays shown.
    QTest::newRow("voltage no such position") << false << -1 << 100.0f << 5;
}

void TestPowerSetup::pins()
{
    QFETCH(bool, current);
    QFETCH(int, position);
    QFETCH(float, written);
    QFETCH(int, shownPosition);
    PowerSetup power;
    // A known pin is set first, 101 for the current or 100 for the voltage. The rows without a
    // valid position need such a held value to fall back on. This write happens outside writesOf()
    // and so is not part of the compared list.
    if (current)
        power.setCurrentPinInPowerSetup(6);
    else
        power.setVoltagePinInPowerSetup(5);
    const char *name = current ? "BATT_CURR_PIN" : "BATT_VOLT_PIN";
    const Writes sent = writesOf([&] {
        if (current)
            power.setCurrentPinInPowerSetup(position);
        else
            power.setVoltagePinInPowerSetup(position);
    });
    QCOMPARE(sent, Writes({{name, written}}));
    QCOMPARE(current ? power.getCurrentPinInPowerSetup() : power.getVoltagePinInPowerSetup(), shownPosition);
}

// A preset consists of five writes in a fixed order: voltage pin, current pin, voltage multiplier,
// amps per volt, offset. Pins appear here as the values sent, not as list positions.
void TestPowerSetup::presets_data()
{
    QTest::addColumn<float>("position");
    QTest::addColumn<Writes>("written");
    QTest::newRow("power module 90A") << 0.0f << Writes{{"BATT_VOLT_PIN", 2}, {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 10.1f}, {"BATT_AMP_PERVLT", 17}, {"BATT_AMP_OFFSET", 0}};
    QTest::newRow("3dr iris") << 2.0f << Writes{{"BATT_VOLT_PIN", 2}, {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 12.02f}, {"BATT_AMP_PERVLT", 17}, {"BATT_AMP_OFFSET", 0}};
    QTest::newRow("blue robotics") << 3.0f << Writes{{"BATT_VOLT_PIN", 2}, {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 11}, {"BATT_AMP_PERVLT", 37.8788f}, {"BATT_AMP_OFFSET", 0.33f}};
    // The position is a float and is not rounded: 1.5 selects neither preset 1 nor preset 2 and
    // writes nothing.
    QTest::newRow("between two") << 1.5f << Writes{};
    // Position 4 is the custom sensor, the last label. It has no values of its own, so choosing it
    // writes nothing.
    QTest::newRow("other") << 4.0f << Writes{};
}

void TestPowerSetup::presets()
{
    QFETCH(float, position);
    QFETCH(Writes, written);
    PowerSetup power;
    QCOMPARE(writesOf([&] { power.setPowerSensor(position); }), written);
    // The written values read back as the same preset.
    power.getUpdatedPowerSetupValues();
    // A row without writes leaves the cache empty, so there is no preset to recognise and int(1.5)
    // would name the wrong one.
    if (!written.isEmpty())
        QCOMPARE(power.getPowerSensorInPowerSetup(), int(position));
}

// Two results are checked together: the list of writes, and the returned flag that tells whether a
// reboot is needed because the monitor differs from the one the vehicle reported.
void TestPowerSetup::applySettings_data()
{
    QTest::addColumn<float>("loadedMonitor"); // BATT_MONITOR the vehicle reported; NaN for none
    QTest::addColumn<int>("monitor");
    QTest::addColumn<int>("sensor");
    QTest::addColumn<Writes>("written");
    QTest::addColumn<bool>("reboot");
    // The part shared by the rows that choose monitor position 2, which stands for the value 4.
    // Monitor, capacity and arming voltage go out before the sensor's five values.
    const Writes head{{"BATT_MONITOR", 4}, {"BATT_CAPACITY", 5200}, {"BATT_ARM_VOLT", 10.5f}};
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The vehicle reported 4 and position 2 writes 4 again, so the monitor is unchanged and no
    // reboot is asked for.
    QTest::newRow("preset, same monitor") << 4.0f << 2 << 0
        << head + Writes{{"BATT_VOLT_PIN", 2}, {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 10.1f}, {"BATT_AMP_PERVLT", 17}, {"BATT_AMP_OFFSET", 0}}
        << false;
    // The typed pins (list positions 4 and 5) and scales, nothing of a preset.
    QTest::newRow("custom sensor, new monitor") << 0.0f << 2 << 4
        << head + Writes{{"BATT_CURR_PIN", 15}, {"BATT_VOLT_PIN", 100}, {"BATT_VOLT_MULT", 9.5f}, {"BATT_AMP_PERVLT", 20}, {"BATT_AMP_OFFSET", 0.25f}}
        << true;
    // A monitor that was not reported counts as 0. Writing 4 is then a change and asks for a
    // reboot, whereas the next row writes 0 over a missing value and does not.
    QTest::newRow("nothing reported, monitor chosen") << none << 2 << 3
        << head + Writes{{"BATT_VOLT_PIN", 2}, {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 11}, {"BATT_AMP_PERVLT", 37.8788f}, {"BATT_AMP_OFFSET", 0.33f}}
        << true;
    QTest::newRow("nothing reported, disabled") << none << 0 << 1
        << Writes{{"BATT_MONITOR", 0}, {"BATT_CAPACITY", 5200}, {"BATT_ARM_VOLT", 10.5f}, {"BATT_VOLT_PIN", 2},
                  {"BATT_CURR_PIN", 3}, {"BATT_VOLT_MULT", 12.02f}, {"BATT_AMP_PERVLT", 39.877f}, {"BATT_AMP_OFFSET", 0}}
        << false;
}

void TestPowerSetup::applySettings()
{
    QFETCH(float, loadedMonitor);
    QFETCH(int, monitor);
    QFETCH(int, sensor);
    QFETCH(Writes, written);
    QFETCH(bool, reboot);
    // NaN marks a monitor the vehicle did not report, and the cache stays empty as init() left it.
    // The test needs isnan(), since NaN compares unequal even to itself.
    if (!std::isnan(loadedMonitor))
        receiveParameter("BATT_MONITOR", loadedMonitor, 1, 0);
    PowerSetup power;
    power.getUpdatedPowerSetupValues();
    // Starts as the opposite of the expected answer, so the comparison below fails unless
    // applySettings() really delivered a result.
    bool answer = !reboot;
    // The typed values are the same in each row: pin positions 4 (current) and 5 (voltage), scales
    // 9.5 and 20, offset 0.25. They may reach the vehicle for the custom sensor alone, as 15, 100,
    // 9.5, 20 and 0.25; with a preset they must not appear.
    QCOMPARE(writesOf([&] { answer = power.applySettings(monitor, 5200, 10.5, sensor, 4, 5, 9.5, 20, 0.25); }), written);
    QCOMPARE(answer, reboot);
    QCOMPARE(PowerSetup::isCustomSensor(sensor), sensor == PowerSetup::powerSensorLabels().size() - 1);
}

// No parameter names the sensor. The reload infers it from the multiplier and the amps per volt,
// and for the sensor at position 3 from the offset too; whatever fits no preset becomes 4, the
// custom sensor.
void TestPowerSetup::reloadRecognisesSensor_data()
{
    QTest::addColumn<float>("multiplier");
    QTest::addColumn<float>("ampsPerVolt");
    QTest::addColumn<float>("offset");
    QTest::addColumn<int>("sensor");
    QTest::newRow("90A, offset ignored") << 10.1f << 17.0f << 0.5f << 0;
    QTest::newRow("hv") << 12.02f << 39.877f << 0.0f << 1;
    QTest::newRow("psmr2") << 11.0f << 37.8788f << 0.33f << 3;
    // The same scales as the row above, but the offset 0 instead of 0.33 is enough to make it a
    // custom sensor. The first row shows the contrast: there an offset of 0.5 does not matter.
    QTest::newRow("psmr2 without offset") << 11.0f << 37.8788f << 0.0f << 4;
    // Off by 0.0001 from the 90A preset, which already counts as a different sensor.
    QTest::newRow("close but not equal") << 10.1001f << 17.0f << 0.0f << 4;
}

void TestPowerSetup::reloadRecognisesSensor()
{
    QFETCH(float, multiplier);
    QFETCH(float, ampsPerVolt);
    QFETCH(float, offset);
    QFETCH(int, sensor);
    // The last two arguments are the number of parameters the vehicle announces and the index of
    // this one.
    receiveParameter("BATT_VOLT_MULT", multiplier, 3, 0);
    receiveParameter("BATT_AMP_PERVLT", ampsPerVolt, 3, 1);
    receiveParameter("BATT_AMP_OFFSET", offset, 3, 2);
    PowerSetup power;
    power.getUpdatedPowerSetupValues();
    QCOMPARE(power.getPowerSensorInPowerSetup(), sensor);
    // The expected value is the float widened to double. A literal 10.1 would differ from
    // double(10.1f) by more than QCOMPARE tolerates for doubles.
    QCOMPARE(power.getVoltageMultiplierInPowerSetup(), double(multiplier));
    QCOMPARE(power.getAmpsOffsetInPowerSetup(), double(offset));
}

void TestPowerSetup::reloadReadsMissingAsZero()
{
    PowerSetup power;
    power.getUpdatedPowerSetupValues();
    // With an empty cache the scales read as 0, which fits no preset, so the sensor is the custom
    // one.
    QCOMPARE(power.getPowerSensorInPowerSetup(), 4);
    QCOMPARE(power.getBatteryCapacityInPowerSetup(), 0);
    receiveParameter("BATT_MONITOR", 4, 4, 0);
    receiveParameter("BATT_ARM_VOLT", 10.5f, 4, 1);
    receiveParameter("BATT_CURR_PIN", -1, 4, 2);
    receiveParameter("BATT_VOLT_PIN", 13, 4, 3);
    power.getUpdatedPowerSetupValues();
    QCOMPARE(power.getBatteryMonitorIndexInPowerSetup(), 2);
    // BATT_CAPACITY was never reported: 0, not the monitor value looked up before it.
    QCOMPARE(power.getBatteryCapacityInPowerSetup(), 0);
    QCOMPARE(power.getBatteryMinArmingVoltageInPowerSetup(), double(10.5f));
    // The pin value -1 is the "disabled" entry at position 0 of the current list, and 13 is found
    // at position 2 of the voltage list.
    QCOMPARE(power.getCurrentPinInPowerSetup(), 0);
    QCOMPARE(power.getVoltagePinInPowerSetup(), 2);
}

// The write depends on the cached value: 3 goes out unless the vehicle is already known to hold 3.
// A missing parameter is treated like the value 0.
void TestPowerSetup::calibrateEsc_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<float>("value");
    QTest::addColumn<Writes>("written");
    QTest::newRow("not reported") << false << 0.0f << Writes{{"ESC_CALIBRATION", 3}};
    QTest::newRow("normal start-up") << true << 0.0f << Writes{{"ESC_CALIBRATION", 3}};
    QTest::newRow("already set") << true << 3.0f << Writes{};
}

void TestPowerSetup::calibrateEsc()
{
    QFETCH(bool, present);
    QFETCH(float, value);
    QFETCH(Writes, written);
    if (present)
        receiveParameter("ESC_CALIBRATION", value, 1, 0);
    // Unlike BATT_MONITOR, a sent ESC_CALIBRATION is not entered in the cache: after "normal
    // start-up" has written 3, the cached value still has to read 0.
    QCOMPARE(writesOf([] { PowerSetup::getInstance()->calibrateEsc(); }), written);
    // The station's copy is left to the vehicle's echo.
    QCOMPARE(ReadDatabase::cachedValueOrZero("ESC_CALIBRATION"), value);
}

// Follows one controller through its states: built, started by calibrateEsc(), ended by the
// vehicle's closing text. The same acknowledgement is sent in each state, and it may cause a write
// while the calibration runs but not before or after.
void TestPowerSetup::escControllerArmsNothingOnItsOwn()
{
    std::unique_ptr<PowerComponentController> esc;
    // The pointer is declared outside and filled inside the action, so writes made by the
    // constructor are counted and the controller lives on for the following steps.
    QCOMPARE(writesOf([&] { esc.reset(new PowerComponentController()); }), Writes{});
    // An acknowledgement outside a calibration the operator started writes nothing.
    QCOMPARE(writesOf([&] {
                 // Waiting inside the action matters: writesOf() must not stop collecting before
                 // the link has handled the acknowledgement, or the empty list would prove
                 // nothing.
                 QSignalSpy acked(link(), &MySerialPort::mavlinkCommandResult);
                 m_vehicle.sendCommandAck(400, 0);
                 QVERIFY(acked.wait(5000));
             }),
             Writes{});
    // Starting writes both parameters, Q_ESC_CAL first. The acknowledgement below repeats
    // ESC_CALIBRATION alone.
    QCOMPARE(writesOf([&] { esc->calibrateEsc(); }), Writes({{"Q_ESC_CAL", 1}, {"ESC_CALIBRATION", 3}}));
    QVERIFY(esc->escCalibrationRunning());
    // During the calibration, each acknowledgement checks again.
    QCOMPARE(writesOf([&] {
                 QSignalSpy acked(link(), &MySerialPort::mavlinkCommandResult);
                 m_vehicle.sendCommandAck(400, 0);
                 QVERIFY(acked.wait(5000));
             }),
             Writes({{"ESC_CALIBRATION", 3}}));
    // This text ends the calibration in the controller. The flag drops, and the acknowledgement
    // that follows finds nothing to repeat.
    say("[cal] calibration done:");
    QVERIFY(!esc->escCalibrationRunning());
    QCOMPARE(writesOf([&] {
                 QSignalSpy acked(link(), &MySerialPort::mavlinkCommandResult);
                 m_vehicle.sendCommandAck(400, 0);
                 QVERIFY(acked.wait(5000));
             }),
             Writes{});
}

// An empty signal name means that none of the six watched signals may fire. The last column tells
// whether the controller still reacts to a further text, which stops once the calibration has
// failed or succeeded.
void TestPowerSetup::escControllerTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("stillListening");
    QTest::newRow("connect") << QStringList{"[cal] Connect battery now"} << "connectBattery" << QVariant() << true;
    QTest::newRow("no prefix") << QStringList{"Connect battery now"} << "" << QVariant() << true;
    QTest::newRow("lower case") << QStringList{"[cal] connect battery now"} << "" << QVariant() << true;
    // The request to disconnect takes precedence over the failure it is wrapped in:
    // calibrationFailed stays silent and the controller goes on listening.
    QTest::newRow("disconnect") << QStringList{"[cal] calibration failed: Disconnect battery and retry"} << "disconnectBattery" << QVariant() << true;
    QTest::newRow("failed") << QStringList{"[cal] calibration failed: ESC not found"} << "calibrationFailed" << QVariant("ESC not found") << false;
    // Warnings raise no signal of their own. They are collected and handed over as a list with
    // calibrationSuccess.
    QTest::newRow("done with warning") << QStringList{"[cal] config warning: motor 3 slow", "[cal] calibration done:"}
                                       << "calibrationSuccess" << QVariant(QStringList{"motor 3 slow"}) << false;
    // The text is cut right behind the colon, so the blank after it stays in the argument, unlike
    // in "calibration failed: ".
    QTest::newRow("bus fail keeps the blank") << QStringList{"[cal] bus conf fail: no bus"} << "calibrationFailed" << QVariant(" no bus") << false;
    QTest::newRow("bus warning then done") << QStringList{"[cal] bus conf warn: slow bus", "[cal] calibration done:"}
                                           << "calibrationSuccess" << QVariant(QStringList{"slow bus"}) << false;
    // A start message needs exactly two words after the colon. One or three report the wrong
    // firmware revision, two pass silently, and "Battery connected" is the pair that raises its
    // own signal.
    QTest::newRow("one word") << QStringList{"[cal] calibration started: esc"} << "incorrectFirmwareRevReporting" << QVariant() << true;
    QTest::newRow("three words") << QStringList{"[cal] calibration started: a b c"} << "incorrectFirmwareRevReporting" << QVariant() << true;
    QTest::newRow("two words") << QStringList{"[cal] calibration started: esc 2"} << "" << QVariant() << true;
    QTest::newRow("two words, battery connected") << QStringList{"[cal] calibration started: Battery connected"} << "batteryConnected" << QVariant() << true;
}

void TestPowerSetup::escControllerTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, signal);
    QFETCH(QVariant, argument);
    QFETCH(bool, stillListening);
    PowerComponentController esc;
    const char *signatures[] = {"connectBattery()", "disconnectBattery()", "batteryConnected()",
                                "calibrationFailed(QString)", "calibrationSuccess(QStringList)",
                                "incorrectFirmwareRevReporting()"};
    QMap<QString, QSignalSpy *> spies;
    for (const char *signature : signatures) {
        const QByteArray sig(signature);
        // The leading "2" is what Qt's SIGNAL() macro puts before a signature. The key is the bare
        // name, to match the row's signal column. The spies are held by pointer because a
        // QSignalSpy cannot be copied into the map.
        spies.insert(QString::fromLatin1(sig.left(sig.indexOf('('))), new QSignalSpy(&esc, ("2" + sig).constData()));
    }
    for (const QString &t : texts)
        say(t);
    // The signals the row does not name are checked too, so an additional emission fails the test
    // just as a missing one does.
    for (auto it = spies.begin(); it != spies.end(); ++it)
        QCOMPARE(it.value()->count(), it.key() == signal ? 1 : 0);
    if (argument.isValid())
        QCOMPARE(spies.value(signal)->at(0).at(0), argument);
    // A finished dialogue hears no more texts.
    say("[cal] Connect battery now");
    // For "connect" this gives 1 + 1 = 2, for "disconnect" 0 + 1 = 1 and for "failed" 0 + 0 = 0.
    QCOMPARE(spies.value("connectBattery")->count(), (signal == "connectBattery" ? 1 : 0) + (stillListening ? 1 : 0));
    qDeleteAll(spies);
}

void TestPowerSetup::escControllerBusConfiguration()
{
    PowerComponentController esc;
    QSignalSpy connect(&esc, &PowerComponentController::connectBattery);
    esc.busConfigureActuators(); // a second connection beside the constructor's
    say("[cal] Connect battery now");
    // Connections add up: with two of them one text is handled twice, which doubles the signal
    // here and the warning below.
    QCOMPARE(connect.count(), 2);
    say("[cal] config warning: twice");
    QCOMPARE(esc.warningMessages(), QStringList({"twice", "twice"}));
    // Stopping removes both connections at once, so the count stays at 2. say() still succeeds,
    // because its spy listens on the link and not on the controller.
    esc.stopBusConfigureActuators();
    say("[cal] Connect battery now");
    QCOMPARE(connect.count(), 2);
    esc.busConfigureActuators();
    // A new start drops the warnings of the previous run. One connection is left now, so the next
    // text adds one signal and not two.
    QVERIFY(esc.warningMessages().isEmpty());
    say("[cal] Connect battery now");
    QCOMPARE(connect.count(), 3);
}

void TestPowerSetup::motorTestFrame_data()
{
    QTest::addColumn<int>("motor");
    QTest::addColumn<int>("speed");
    QTest::newRow("motor 3 at 25 %") << 3 << 25;
    // Speed 0 is still a command: the frame has to go out rather than be dropped.
    QTest::newRow("motor 1 at 0") << 1 << 0;
}

void TestPowerSetup::motorTestFrame()
{
    QFETCH(int, motor);
    QFETCH(int, speed);
    // Taken before the command, so that a COMMAND_LONG from an earlier row is not mistaken for
    // this one.
    const int from = m_vehicle.frameCount();
    MotorTest::getInstance()->startMotor(motor, speed);
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from);
    QVERIFY(at >= 0);
    const auto cmd = m_vehicle.frame(at).decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), 209);
    // Motor number and speed travel unscaled: motor 3 at 25 arrives as 3.0 and 25.0. The remaining
    // parameters are the same for each row.
    QCOMPARE(cmd.param1, float(motor));
    QCOMPARE(cmd.param2, 0.0f);
    QCOMPARE(cmd.param3, float(speed));
    QCOMPARE(cmd.param4, 2.0f);
    QCOMPARE(cmd.param5, 1.0f);
    QCOMPARE(cmd.param6, 0.0f);
    QCOMPARE(cmd.param7, 0.0f);
    QCOMPARE(int(cmd.confirmation), 1);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    // The frame header names the sender, here the station, while target_system and
    // target_component in the payload name the vehicle.
    QCOMPARE(int(m_vehicle.frame(at).sysid), 255);
    QCOMPARE(int(m_vehicle.frame(at).compid), 190);
}

// The fields are given as the text typed on the page. An empty problem means that the settings may
// be applied.
void TestPowerSetup::settingsProblem_data()
{
    QTest::addColumn<QStringList>("fields"); // capacity, arming voltage, multiplier, amps per volt, offset
    QTest::addColumn<QString>("problem");
    QTest::newRow("usual") << QStringList{"5200", "10.5", "10.1", "17", "0"} << QString();
    // The bounds themselves are allowed: 1000000 mAh, 0 V, 100, 1000 A/V and -5 V pass.
    QTest::newRow("limits") << QStringList{"1000000", "0", "100", "1000", "-5"} << QString();
    QTest::newRow("empty offset") << QStringList{"5200", "10.5", "10.1", "17", ""} << "Please enter all input parameters";
    QTest::newRow("negative capacity") << QStringList{"-5", "10.5", "10.1", "17", "0"}
        << "Battery Capacity value is incorrect. Please enter the value between 0 to 1000000 mAh.";
    QTest::newRow("arming voltage") << QStringList{"5200", "101", "10.1", "17", "0"}
        << "Minimum Arming Voltage value is incorrect. Please enter the value between 0 to 100 V.";
    // Text that is no number gets the range message of its field, not the one for an empty field.
    QTest::newRow("multiplier not a number") << QStringList{"5200", "10.5", "ten", "17", "0"}
        << "Voltage Multiplier value is incorrect. Please enter the value between 0 to 100.";
    QTest::newRow("amps per volt") << QStringList{"5200", "10.5", "10.1", "-1", "0"}
        << "Amps per Volt value is incorrect. Please enter the value between 0 to 1000 A/V.";
    QTest::newRow("offset") << QStringList{"5200", "10.5", "10.1", "17", "5.5"}
        << "Amps Offset value is incorrect. Please enter the value between -5 to 5 V.";
    // The sixth field, where present, is the battery-monitor list position.
    QTest::newRow("no monitor chosen") << QStringList{"5200", "10.5", "10.1", "17", "0", "-1"}
        << "Please choose the battery monitor.";
    // With two problems present the range message wins; the monitor is looked at after the five
    // fields.
    QTest::newRow("range before monitor") << QStringList{"-5", "10.5", "10.1", "17", "0", "-1"}
        << "Battery Capacity value is incorrect. Please enter the value between 0 to 1000000 mAh.";
}

void TestPowerSetup::settingsProblem()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, problem);
    // A row with five fields gets position 0, a valid choice, so the monitor check stays out of
    // its way.
    QCOMPARE(PowerSetup::settingsProblem(fields.at(0), fields.at(1), fields.at(2), fields.at(3), fields.at(4),
                                         fields.value(5, QStringLiteral("0")).toInt()),
             problem);
}

void TestPowerSetup::presetShownIsPresetWritten()
{
    PowerSetup *power = PowerSetup::getInstance();
    // The comparison is about content and not order, so both lists are sorted by name, then by
    // value.
    const auto sorted = [](Writes w) {
        std::sort(w.begin(), w.end());
        return w;
    };
    for (int position = 0; position < 4; ++position) {
        const QVariantMap shown = PowerSetup::powerSensorPreset(position);
        QVERIFY(!shown.isEmpty());
        const Writes preset = writesOf([&] { power->setPowerSensor(float(position)); });
        // The page's own fields, set as the preset shows them, write the same values.
        const Writes fields = writesOf([&] {
            // The pin setters take list positions, so the preset shown to the page holds
            // positions, while the preset's own writes carry pin values. Equal lists prove that
            // the two forms agree.
            power->setVoltagePinInPowerSetup(shown.value("voltagePin").toInt());
            power->setCurrentPinInPowerSetup(shown.value("currentPin").toInt());
            power->setVoltageMultiplierInPowerSetup(shown.value("voltageMultiplier").toDouble());
            power->setAmpsPerVoltsInPowerSetup(shown.value("ampsPerVolt").toDouble());
            power->setAmpsOffsetInPowerSetup(shown.value("ampsOffset").toDouble());
        });
        QCOMPARE(sorted(fields), sorted(preset));
    }
    QVERIFY(PowerSetup::powerSensorPreset(4).isEmpty());
    QVERIFY(PowerSetup::powerSensorPreset(-1).isEmpty());
    QCOMPARE(PowerSetup::powerSensorLabels().size(), 5);
}

// The battery status carries the current in hundredths of an ampere: 1234 becomes 12.34 A. The
// value -1 means not measured and is passed on as -1.0, not scaled to -0.01.
void TestPowerSetup::vehicleCurrent()
{
    UIUpdater *ui = UIUpdater::getInstance();
    ui->setBatteryStatusValues(20, 12.0, -1, 80, 0);
    QCOMPARE(PowerSetup::vehicleCurrent(), -1.0);
    ui->setBatteryStatusValues(20, 12.0, 1234, 80, 0);
    QCOMPARE(PowerSetup::vehicleCurrent(), 12.34);
}

// The new scale is the held one times measured over reported: 10.1 * 12.6 / 12.0 = 10.605 for the
// voltage and 17 * 5 / 4 = 21.25 for the current. Where a factor is missing or zero, a message is
// returned and nothing is written.
void TestPowerSetup::scaleCalibration_data()
{
    QTest::addColumn<bool>("voltage");
    QTest::addColumn<double>("reported"); // V, or A
    QTest::addColumn<float>("held");      // the scale the vehicle holds; NaN: never reported
    QTest::addColumn<QString>("measured");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Writes>("written");
    const float missing = std::numeric_limits<float>::quiet_NaN();
    const QString checkVoltage = QStringLiteral("Please check vehicle voltage and voltage multiplier value.");
    const QString checkCurrent = QStringLiteral("Please check vehicle current and amps per volt value.");
    QTest::newRow("voltage") << true << 12.0 << 10.1f << "12.6" << "Voltage multiplier 10.605 is sent to the vehicle."
                             << Writes{{"BATT_VOLT_MULT", 10.605f}};
    QTest::newRow("voltage, blanks around") << true << 11.0 << 10.0f << " 11 " << "Voltage multiplier 10 is sent to the vehicle."
                                            << Writes{{"BATT_VOLT_MULT", 10}};
    QTest::newRow("no measured voltage") << true << 12.0 << 10.1f << "" << "Please enter measured voltage value." << Writes{};
    QTest::newRow("measured voltage zero") << true << 12.0 << 10.1f << "0" << "Please enter measured voltage value." << Writes{};
    QTest::newRow("vehicle reports no voltage") << true << 0.0 << 10.1f << "12.6" << checkVoltage << Writes{};
    QTest::newRow("multiplier never reported") << true << 12.0 << missing << "12.6" << checkVoltage << Writes{};
    QTest::newRow("multiplier zero") << true << 12.0 << 0.0f << "12.6" << checkVoltage << Writes{};
    // 10.1 * 12.6 / 0.5 is about 254.5, beyond the 0 to 100 that settingsProblem() accepts for a
    // multiplier.
    QTest::newRow("result out of range") << true << 0.5 << 10.1f << "12.6" << checkVoltage << Writes{};
    QTest::newRow("current") << false << 4.0 << 17.0f << "5" << "Amps per volt 21.25 is sent to the vehicle."
                             << Writes{{"BATT_AMP_PERVLT", 21.25f}};
    QTest::newRow("no measured current") << false << 4.0 << 17.0f << "none" << "Please enter measured current value." << Writes{};
    QTest::newRow("current not measured") << false << -1.0 << 17.0f << "5" << checkCurrent << Writes{};
    QTest::newRow("amps per volt zero") << false << 4.0 << 0.0f << "5" << checkCurrent << Writes{};
}

void TestPowerSetup::scaleCalibration()
{
    QFETCH(bool, voltage);
    QFETCH(double, reported);
    QFETCH(float, held);
    QFETCH(QString, measured);
    QFETCH(QString, answer);
    QFETCH(Writes, written);
    UIUpdater *ui = UIUpdater::getInstance();
    ui->setSysStatusValues(0, 0, 0, 0, voltage ? reported : 12.0, 80);
    // Amperes go in as hundredths, 4.0 as 400; lround() avoids losing one to truncation. Both
    // status values are set for each row because UIUpdater is a singleton and would otherwise
    // still hold those of the row before.
    ui->setBatteryStatusValues(20, 12.0, voltage ? -1 : int(std::lround(reported * 100)), 80, 0);
    if (!std::isnan(held))
        receiveParameter(voltage ? "BATT_VOLT_MULT" : "BATT_AMP_PERVLT", held, 1, 0);
    PowerSetup *power = PowerSetup::getInstance();
    QString said;
    const Writes sent = writesOf([&] {
        said = voltage ? power->calibrateVoltageMultiplier(measured) : power->calibrateAmpsPerVolt(measured);
    });
    QCOMPARE(said, answer);
    QCOMPARE(sent, written);
}

// Supplies main() for this test program. The moc include after it is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestPowerSetup)
#include "tst_powersetup.moc"
