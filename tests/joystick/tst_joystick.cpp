// The joystick model on a scripted device: RC channel slots, trigger axes, the output gate, stick
// shaping, the channel order of sendRcChannelRaw, transmitter modes, property limits, the stored
// settings in the test's HOME, and a real polling run whose output reaches a receiver on this thread.

#include "scriptedjoystick.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using Row = ScriptedJoystick::Row;

// A joystick that may command: mode-2 sticks on axes 0 to 3, enabled, no circle correction.
std::unique_ptr<ScriptedJoystick> makeFlyable(const QString &name = QStringLiteral("Pad"), int axes = 6,
                                              int buttons = 4, int hats = 1)
{
    // These setters also write to QSettings under the joystick's name, and with four functions
    // mapped the joystick counts as calibrated. Later tests use this to build a second joystick of
    // the same name from the stored values.
    auto j = std::make_unique<ScriptedJoystick>(name, axes, buttons, hats);
    j->setFunctionAxis(Joystick::Roll, 2);
    j->setFunctionAxis(Joystick::Pitch, 3);
    j->setFunctionAxis(Joystick::Yaw, 0);
    j->setFunctionAxis(Joystick::Throttle, 1);
    // Off so that a stick's calibrated value reaches the output unchanged and can be compared with
    // plain fractions.
    j->setCircleCorrection(false);
    // A joystick loaded without stored values is disabled and would send no output.
    j->setJoystickEnabled(true);
    return j;
}

// Records the channels of every sendRcChannelRaw and the thread it ran on.
class RcReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QVector<ushort>> frames;
    // One entry for each frame, so a test can check that delivery took place on the receiver's
    // thread and not on the polling thread.
    QList<QThread *> threads;
public slots:
    void take(ushort c1, ushort c2, ushort c3, ushort c4, ushort c5, ushort c6, ushort c7, ushort c8, ushort c9,
              ushort c10, ushort c11, ushort c12, ushort c13, ushort c14, ushort c15, ushort c16, ushort c17,
              ushort c18)
    {
        frames.append({c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18});
        threads.append(QThread::currentThread());
    }
};

// Unpacks one recorded signal: channel n of the signal is element n - 1 of the result.
QVector<ushort> channelsOf(const QSignalSpy &spy, int index)
{
    QVector<ushort> out;
    for (const QVariant &v : spy.at(index))
        out.append(v.value<ushort>());
    return out;
}

} // namespace

// Most tests call axisCycle() directly, which runs one polling cycle on the test's thread, so the
// signal counts are exact. A polling thread runs only where a test starts it or switches
// calibrating on.
class TestJoystick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void axisSlots_data();
    void axisSlots();
    void triggerAxes_data();
    void triggerAxes();
    void axesPastTheSlotsAreSkipped();
    void outputGate_data();
    void outputGate();
    void channelOrderIgnoresMappingAndMode();
    void calibrateAxisValue_data();
    void calibrateAxisValue();
    void throttleShaping_data();
    void throttleShaping();
    void accumulatorRisesAndCarriesOver();
    void exponentialAndCircle_data();
    void exponentialAndCircle();
    void txModeRemap_data();
    void txModeRemap();
    void frequencyLimits_data();
    void frequencyLimits();
    void throttleModeTurnsAccumulatorOffFirst();
    void invalidIndexesChangeNothing();
    void defaultCalibration();

    void settingsLoad_data();
    void settingsLoad();
    void storedValuesLimitedOnLoad_data();
    void storedValuesLimitedOnLoad();
    void settingsStoreModeTwoLayout();
    void settingsRoundTrip();

    void pollingRunReachesGuiThreadQueued();
    void calibratingStartsAndStopsAStoppedJoystick();
};

// These names choose the file behind every default QSettings object, so they have to be set before
// the first one is made.
void TestJoystick::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_joystick"));
}

// The settings are cleared before the probe is built, because a joystick loads them in its
// constructor. The throttle accumulator is shared by the whole process and survives both the
// objects and the clearing, so it is set back through the probe.
void TestJoystick::init()
{
    QSettings().clear();
    ScriptedJoystick probe(QStringLiteral("probe"), 0, 0, 0);
    probe.setThrottleAccumulator(0.0f);
}

// The slots agree with 1500 + raw * 500 / 32768, with the quotient cut toward zero. 32767 gives
// 499 and so 1999; -32767 gives -499 and so 1001. Only -32768 reaches a full 500 steps: 1000 as it
// is, 2000 when reversed. The stored value is the one after clamping and reversing, so it can be
// 32768.
void TestJoystick::axisSlots_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("stored");
    QTest::newRow("centre") << 0 << false << 1500 << 0;
    QTest::newRow("low") << -32768 << false << 1000 << -32768;
    QTest::newRow("high") << 32767 << false << 1999 << 32767;
    QTest::newRow("low reversed") << -32768 << true << 2000 << 32768;
    QTest::newRow("high reversed") << 32767 << true << 1001 << -32767;
    QTest::newRow("centre reversed") << 0 << true << 1500 << 0;
    QTest::newRow("beyond range clamps") << 90000 << false << 1999 << 32767;
}

void TestJoystick::axisSlots()
{
    QFETCH(int, raw);
    QFETCH(bool, reversed);
    QFETCH(int, slot);
    QFETCH(int, stored);
    // Axes 4 and 5 are left out because they act as triggers and have no slot of their own. They
    // stay at 0 here, which keeps both among the eight reports.
    for (int axis : {0, 3, 7}) {
        ScriptedJoystick j(QStringLiteral("Slots"), 8, 0, 0);
        j.setAxisReverse(axis, reversed);
        j.setAxis(axis, raw);
        QSignalSpy rawSpy(&j, &Joystick::rawAxisValueChanged);
        j.axisCycle();
        QCOMPARE(int(j.slot(axis + 1)), slot);
        QCOMPARE(j.storedRaw(axis), stored);
        QCOMPARE(rawSpy.count(), 8); // every axis, changed or not
        // The reports come in axis order, so the entry at index axis belongs to that axis.
        QCOMPARE(rawSpy.at(axis).at(0).toInt(), axis);
        QCOMPARE(rawSpy.at(axis).at(1).toInt(), stored);
    }
}

// A trigger acts as a switch: any value but 0 counts as pressed, so 12000 and 20000 both give
// 1100, or 1900 when reversed, and even -5 is enough. Slot 9 rests at 1500. Once axis 4 is
// pressed, axis 5 is not looked at in that cycle.
void TestJoystick::triggerAxes_data()
{
    QTest::addColumn<int>("axis4");
    QTest::addColumn<int>("axis5");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("slot9");
    QTest::addColumn<bool>("axis5Reported");
    QTest::newRow("both released") << 0 << 0 << false << 1500 << true;
    QTest::newRow("axis 5 pressed") << 0 << 20000 << false << 1100 << true;
    QTest::newRow("axis 5 pressed reversed") << 0 << 20000 << true << 1900 << true;
    QTest::newRow("axis 4 pressed") << 12000 << 0 << false << 1100 << false;
    QTest::newRow("both pressed: axis 4 decides") << -5 << 20000 << true << 1900 << false;
}

void TestJoystick::triggerAxes()
{
    QFETCH(int, axis4);
    QFETCH(int, axis5);
    QFETCH(bool, reversed);
    QFETCH(int, slot9);
    QFETCH(bool, axis5Reported);
    ScriptedJoystick j(QStringLiteral("Triggers"), 6, 0, 0);
    j.setAxisReverse(4, reversed);
    j.setAxisReverse(5, reversed);
    j.setAxis(4, axis4);
    j.setAxis(5, axis5);
    QSignalSpy rawSpy(&j, &Joystick::rawAxisValueChanged);
    j.axisCycle();
    QCOMPARE(int(j.slot(9)), slot9);
    // Both triggers would give 1900 in the last row, so the slot alone cannot tell which one
    // decided. The missing report for axis 5 does.
    bool reported5 = false;
    for (const QList<QVariant> &args : rawSpy)
        reported5 = reported5 || args.at(0).toInt() == 5;
    QCOMPARE(reported5, axis5Reported);
    // A skipped axis 5 keeps its initial stored value of 0, although the device holds 20000 in the
    // last row.
    QCOMPARE(j.storedRaw(5), axis5Reported ? (reversed ? -axis5 : axis5) : 0);
    // Slots 5 and 6 would belong to axes 4 and 5 by the axis + 1 rule, but these feed slot 9 and
    // leave their own slots at 0.
    QCOMPARE(int(j.slot(5)), 0);
    QCOMPARE(int(j.slot(6)), 0);
}

// Axis i fills slot i + 1 and there are 18 slots, so axis 17 is the last one used. Axis 18 sits at
// its low end, yet it gives no report and no stored value.
void TestJoystick::axesPastTheSlotsAreSkipped()
{
    ScriptedJoystick j(QStringLiteral("Many"), 20, 0, 0);
    j.setAxis(17, 32767);
    j.setAxis(18, -32768);
    QSignalSpy rawSpy(&j, &Joystick::rawAxisValueChanged);
    j.axisCycle();
    QCOMPARE(int(j.slot(18)), 1999);
    QCOMPARE(rawSpy.count(), 18);
    QCOMPARE(rawSpy.last().at(0).toInt(), 17);
    QCOMPARE(j.storedRaw(18), 0);
}

// Each row but the first breaks one condition for output. The state text selects the branch in
// outputGate(); "flyable" matches none and leaves the joystick as built.
void TestJoystick::outputGate_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("output");
    QTest::newRow("flyable") << "flyable" << true;
    QTest::newRow("calibrating") << "calibrating" << false;
    QTest::newRow("uncalibrated") << "uncalibrated" << false;
    QTest::newRow("disabled") << "disabled" << false;
    QTest::newRow("throttle without axis") << "noThrottleAxis" << false;
    QTest::newRow("default calibration on three axes") << "threeAxes" << false;
}

void TestJoystick::outputGate()
{
    QFETCH(QString, state);
    QFETCH(bool, output);
    auto j = makeFlyable();
    if (state == QLatin1String("calibrating")) {
        j->setCalibrating(true);
        // Setting calibrating started the polling thread. It has to end before the spies are
        // attached, or its own cycles would add to the two counted below. The calibrating state
        // itself stays on.
        j->stopPolling(); // the wizard's thread is not wanted here: the cycle runs on this thread
        j->wait();
    } else if (state == QLatin1String("uncalibrated")) {
        j->setCalibrated(false);
    } else if (state == QLatin1String("disabled")) {
        j->setJoystickEnabled(false);
    } else if (state == QLatin1String("noThrottleAxis")) {
        // The unmapped throttle is brought in through the settings and a reload. Gimbal pitch on
        // axis 4 keeps the number of mapped functions at four, so the throttle is what is missing,
        // not the count.
        QSettings s;
        s.setValue(QStringLiteral("Joysticks/Pad/ThrottleAxis"), -1);
        s.setValue(QStringLiteral("Joysticks/Pad/GimbalPitchAxis"), 4);
        s.sync();
        j->_loadSettings();
        // Set by hand after the load, so that the calibrated flag cannot be what closes the gate.
        j->setCalibrated(true);
        QCOMPARE(j->getFunctionAxis(Joystick::Throttle), -1);
    } else if (state == QLatin1String("threeAxes")) {
        // Roll on axis 2 and pitch on axis 3, which this device lacks.
        j = std::make_unique<ScriptedJoystick>(QStringLiteral("Three"), 3, 0, 0);
        j->setDefaultCalibration();
        j->setJoystickEnabled(true);
        QVERIFY(j->calibrated());
        // The mapping names axis 3 although the device has axes 0 to 2, and the joystick still
        // calls itself calibrated. The gate has to check the axis number as well.
        QCOMPARE(j->getFunctionAxis(Joystick::Pitch), 3);
    }
    j->setAxis(0, 1000);
    QSignalSpy rawSpy(j.get(), &Joystick::rawAxisValueChanged);
    QSignalSpy valuesSpy(j.get(), &Joystick::axisValues);
    QSignalSpy rcSpy(j.get(), &Joystick::sendRcChannelRaw);
    j->axisCycle();
    j->axisCycle();
    // Raw values are reported in every cycle with the gate open or shut: twelve reports for six
    // axes and two cycles, six for three axes. The calibration screen can therefore follow the
    // sticks while nothing is sent.
    QCOMPARE(rawSpy.count(), 2 * j->axisCount());
    QCOMPARE(valuesSpy.count(), output ? 2 : 0);
    QCOMPARE(rcSpy.count(), output ? 2 : 0);
    if (state == QLatin1String("calibrating"))
        j->setCalibrating(false);
}

// Transmitter mode 3 moves the functions to other axes, but sendRcChannelRaw goes by slot number,
// so its order stays the same. Reversing an axis does show, because that is applied when the slot
// is filled.
void TestJoystick::channelOrderIgnoresMappingAndMode()
{
    auto j = makeFlyable(QStringLiteral("Order"), 8, 0, 0);
    j->setTXMode(3);
    j->setAxisReverse(1, true);
    // Axis i at a value that gives slot i+1 a value of its own.
    const int raws[8] = {-32768, -32768, 0, 32767, 0, 0, 16384, -16384};
    for (int i = 0; i < 8; ++i)
        j->setAxis(i, raws[i]);
    QSignalSpy rcSpy(j.get(), &Joystick::sendRcChannelRaw);
    j->axisCycle();
    QCOMPARE(rcSpy.count(), 1);
    const QVector<ushort> ch = channelsOf(rcSpy, 0);
    // Channels 1 to 4 are slots 3, 4, 2 and 1: axis 2 at rest gives 1500, axis 3 gives 1999, the
    // reversed axis 1 gives 2000 and axis 0 gives 1000. From channel 5 on, channel and slot agree.
    // Slots 5 and 6 stay 0 for the triggers, 16384 and -16384 give 1750 and 1250, and slot 9 shows
    // the triggers at rest.
    const QVector<ushort> expected{1500, 1999, 2000, 1000, 0, 0, 1750, 1250, 1500, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QCOMPARE(ch, expected);
}

// The result is the distance from the centre divided by the travel on that side, limited to -1 to
// 1. With a dead zone both lose its width: (16500 - 1000) / (32000 - 1000) = 0.5, so the output
// starts from 0 at the zone's edge without a jump. A side with no travel, or with its end on the
// wrong side of the centre, gives 0 where a division would fail.
void TestJoystick::calibrateAxisValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("deadband");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<bool>("withDeadband");
    QTest::addColumn<float>("expected");
    QTest::newRow("centre") << 0 << -32768 << 32767 << 0 << 0 << false << false << 0.0f;
    QTest::newRow("full up") << 32767 << -32768 << 32767 << 0 << 0 << false << false << 1.0f;
    QTest::newRow("full down") << -32768 << -32768 << 32767 << 0 << 0 << false << false << -1.0f;
    QTest::newRow("half up") << 16000 << -32000 << 32000 << 0 << 0 << false << false << 0.5f;
    QTest::newRow("reversed half up") << 16000 << -32000 << 32000 << 0 << 0 << true << false << -0.5f;
    QTest::newRow("off centre trim") << 1000 << -1000 << 3000 << 1000 << 0 << false << false << 0.0f;
    QTest::newRow("beyond max clamps") << 32767 << -100 << 100 << 0 << 0 << false << false << 1.0f;
    QTest::newRow("inside dead zone") << 900 << -32000 << 32000 << 0 << 1000 << false << true << 0.0f;
    QTest::newRow("past dead zone") << 16500 << -32000 << 32000 << 0 << 1000 << false << true << 0.5f;
    QTest::newRow("dead zone off") << 900 << -32000 << 32000 << 0 << 1000 << false << false << 900.0f / 32000.0f;
    QTest::newRow("zero length up") << 5 << -100 << 0 << 0 << 0 << false << false << 0.0f;
    QTest::newRow("zero length down") << -5 << 0 << 100 << 0 << 0 << false << false << 0.0f;
    QTest::newRow("negative length") << 50 << 100 << 10 << 20 << 0 << false << false << 0.0f;
    // The dead zone of 120 is wider than the travel of 100. A value of 150, beyond both, has to
    // give full deflection and not a sign error or a division by zero.
    QTest::newRow("dead zone over the travel") << 150 << -100 << 100 << 0 << 120 << false << true << 1.0f;
}

void TestJoystick::calibrateAxisValue()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, center);
    QFETCH(int, deadband);
    QFETCH(bool, reversed);
    QFETCH(bool, withDeadband);
    QFETCH(float, expected);
    AxisCalibration c;
    c.min = min;
    c.max = max;
    c.center = center;
    c.deadband = deadband;
    c.reversed = reversed;
    const float got = Joystick::calibrateAxisValue(value, c, withDeadband);
    // Asked first so that a division by zero is named as such; the comparison below would also
    // fail for NaN but would not say why.
    QVERIFY2(std::isfinite(got), "not a number");
    QVERIFY2(std::fabs(got - expected) < 1e-4f, qPrintable(QString::number(got)));
}

// In mode 1, with zero at the bottom, the calibrated value x becomes (x + 1) / 2, so the whole
// stick gives 0 to 1 and the middle has no dead zone: 300 gives about 0.5046. In mode 0 zero is at
// the centre, the dead zone counts, and the lower half gives 0 unless negative thrust is on. Mode
// 0 takes effect only where the vehicle supports it; otherwise the mode 1 rule applies.
void TestJoystick::throttleShaping_data()
{
    QTest::addColumn<int>("throttleMode");
    QTest::addColumn<bool>("centreZeroAllowed");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<bool>("deadband");
    QTest::addColumn<int>("raw");
    QTest::addColumn<float>("expected");
    QTest::newRow("down zero, minimum") << 1 << false << false << false << -32768 << 0.0f;
    QTest::newRow("down zero, maximum") << 1 << false << false << false << 32767 << 1.0f;
    QTest::newRow("down zero ignores dead zone") << 1 << false << false << true << 300 << (300.0f / 32767 + 1) / 2;
    QTest::newRow("centre zero unsupported acts down zero") << 0 << false << false << false << -32768 << 0.0f;
    QTest::newRow("centre zero, no negative") << 0 << true << false << false << -32768 << 0.0f;
    QTest::newRow("centre zero, negative") << 0 << true << true << false << -32768 << -1.0f;
    QTest::newRow("centre zero, dead zone") << 0 << true << true << true << 300 << 0.0f;
}

void TestJoystick::throttleShaping()
{
    QFETCH(int, throttleMode);
    QFETCH(bool, centreZeroAllowed);
    QFETCH(bool, negative);
    QFETCH(bool, deadband);
    QFETCH(int, raw);
    QFETCH(float, expected);
    auto j = makeFlyable();
    j->setThrottleMode(throttleMode);
    j->setSupportsThrottleModeCenterZero(centreZeroAllowed);
    j->setNegativeThrust(negative);
    j->setDeadband(deadband);
    // Read, changed and written back, so only the dead zone differs from the loaded calibration.
    // Axis 1 carries the throttle, and 500 is wide enough to cover the raw value of 300 in the
    // table.
    AxisCalibration c = j->getCalibration(1);
    c.deadband = 500;
    j->setCalibration(1, c);
    j->setAxis(1, raw);
    QSignalSpy valuesSpy(j.get(), &Joystick::axisValues);
    j->axisCycle();
    QCOMPARE(valuesSpy.count(), 1);
    // The fourth argument of axisValues is the throttle; the first is the roll.
    const float throttle = valuesSpy.at(0).at(3).toFloat();
    QVERIFY2(std::fabs(throttle - expected) < 1e-4f, qPrintable(QString::number(throttle)));
}

// With the accumulator on, the stick sets how fast the throttle changes, not its value. At 0.04 a
// cycle it takes 25 cycles from 0 to 1, so the last five of the thirty show that it stays at the
// limit.
void TestJoystick::accumulatorRisesAndCarriesOver()
{
    auto j = makeFlyable();
    j->setAccumulator(true);
    j->setAxis(1, 32767);
    QSignalSpy valuesSpy(j.get(), &Joystick::axisValues);
    for (int i = 0; i < 30; ++i)
        j->axisCycle();
    // Rises by 0.04 a cycle (shown in 0..1 as (acc + 1) / 2), stops at 1.
    QVERIFY(std::fabs(valuesSpy.at(0).at(3).toFloat() - 0.52f) < 1e-4f);
    QVERIFY(std::fabs(valuesSpy.at(9).at(3).toFloat() - 0.70f) < 1e-4f);
    // Compared exactly because the value was set to the limit and is not a sum with rounding left
    // in it.
    QCOMPARE(valuesSpy.at(29).at(3).toFloat(), 1.0f);
    QCOMPARE(j->throttleAccumulator(), 1.0f);

    // One value for the process: another joystick starts where this one stopped.
    auto other = makeFlyable(QStringLiteral("Other"));
    other->setAccumulator(true);
    other->setAxis(1, -32768);
    QSignalSpy otherSpy(other.get(), &Joystick::axisValues);
    other->axisCycle();
    // Full down from 1 gives 0.96 after one cycle, shown as (0.96 + 1) / 2 = 0.98. Starting from 0
    // it would have shown 0.48.
    QVERIFY(std::fabs(otherSpy.at(0).at(3).toFloat() - 0.98f) < 1e-4f);
}

// The curve agrees with (1 + e) * x - e * x³: for e = -0.5 and x = 0.5 that is 0.25 + 0.0625 =
// 0.3125. At e = -0.01 it would give 0.49625, so the exact 0.5 in that row shows the curve is
// skipped. The circle correction is tan(asin(x)), about 0.577 for a half stick. Near full stick it
// grows far beyond 1 and has to be clamped.
void TestJoystick::exponentialAndCircle_data()
{
    QTest::addColumn<float>("expo");
    QTest::addColumn<bool>("circle");
    QTest::addColumn<int>("rawRoll");
    QTest::addColumn<float>("roll");
    QTest::newRow("no shaping") << 0.0f << false << 16384 << 0.5f;
    QTest::newRow("expo at the threshold does nothing") << -0.01f << false << 16384 << 0.5f;
    QTest::newRow("expo -0.5") << -0.5f << false << 16384 << 0.3125f;
    QTest::newRow("circle on a half stick") << 0.0f << true << 16384 << float(std::tan(std::asin(0.5)));
    QTest::newRow("circle clamps to 1") << 0.0f << true << 32767 << 1.0f;
}

void TestJoystick::exponentialAndCircle()
{
    QFETCH(float, expo);
    QFETCH(bool, circle);
    QFETCH(int, rawRoll);
    QFETCH(float, roll);
    auto j = makeFlyable();
    AxisCalibration c;
    c.min = -32768;
    // A maximum of 32768, in place of the default 32767, makes a raw 16384 exactly half of the
    // travel.
    c.max = 32768;
    j->setCalibration(2, c);
    j->setExponential(expo);
    j->setCircleCorrection(circle);
    j->setAxis(2, rawRoll);
    QSignalSpy valuesSpy(j.get(), &Joystick::axisValues);
    j->axisCycle();
    const float got = valuesSpy.at(0).at(0).toFloat();
    QVERIFY2(std::fabs(got - roll) < 1e-4f, qPrintable(QString::number(got)));
}

// The mappings list the axes of roll, pitch, yaw and throttle. Seen from the mode-2 layout 2, 3,
// 0, 1, mode 1 swaps pitch with throttle, mode 4 swaps roll with yaw, and mode 3 does both. A mode
// outside 1 to 4 changes nothing.
void TestJoystick::txModeRemap_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<int>>("mapping");
    QTest::newRow("mode 3") << 3 << QVector<int>{0, 1, 2, 3};
    QTest::newRow("mode 1") << 1 << QVector<int>{2, 1, 0, 3};
    QTest::newRow("mode 4") << 4 << QVector<int>{0, 3, 2, 1};
    QTest::newRow("mode 0 refused") << 0 << QVector<int>{2, 3, 0, 1};
    QTest::newRow("mode 5 refused") << 5 << QVector<int>{2, 3, 0, 1};
}

void TestJoystick::txModeRemap()
{
    QFETCH(int, mode);
    QFETCH(QVector<int>, mapping);
    auto j = makeFlyable();
    // The mode is shared by all joysticks, so the start value is checked first: with empty
    // settings it is 2, the mode the table is based on.
    QCOMPARE(Joystick::txMode(), 2);
    if (mode < 1 || mode > 4)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Invalid mode: %1$").arg(mode)));
    // A refused mode is reported only as a debug message of this category. Without the rule the
    // message would not appear, and the expected message above would count as missing and fail the
    // test.
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.joystick.debug=true"));
    j->setTXMode(mode);
    QLoggingCategory::setFilterRules(QString());
    for (int f = 0; f < 4; ++f)
        QCOMPARE(j->getFunctionAxis(f), mapping[f]);
    QCOMPARE(Joystick::txMode(), mode >= 1 && mode <= 4 ? mode : 2);
    // After a refusal the settings also hold the old mode 2, so stored and running mode do not
    // drift apart.
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/TXMode_MultiRotor")).toInt(), Joystick::txMode());
    // Going back to mode 2 has to restore the first mapping: a mode change converts the axes and
    // loses nothing.
    j->setTXMode(2);
    for (int f = 0; f < 4; ++f)
        QCOMPARE(j->getFunctionAxis(f), (QVector<int>{2, 3, 0, 1})[f]);
}

// Axis rates are kept within 0.25 to 100 Hz and button rates within 0.25 to 50 Hz. NaN compares
// false with both limits, so it has a row of its own; it ends at the lower limit.
void TestJoystick::frequencyLimits_data()
{
    QTest::addColumn<bool>("axis");
    QTest::addColumn<float>("written");
    QTest::addColumn<float>("stored");
    QTest::newRow("axis 0") << true << 0.0f << 0.25f;
    QTest::newRow("axis 500") << true << 500.0f << 100.0f;
    QTest::newRow("axis 40") << true << 40.0f << 40.0f;
    QTest::newRow("axis NaN") << true << float(NAN) << 0.25f;
    QTest::newRow("button 60") << false << 60.0f << 50.0f;
    QTest::newRow("button 0.1") << false << 0.1f << 0.25f;
    QTest::newRow("button 7") << false << 7.0f << 7.0f;
}

void TestJoystick::frequencyLimits()
{
    QFETCH(bool, axis);
    QFETCH(float, written);
    QFETCH(float, stored);
    ScriptedJoystick j(QStringLiteral("Rates"), 4, 2, 0);
    QSignalSpy axisSpy(&j, &Joystick::axisFrequencyHzChanged);
    QSignalSpy buttonSpy(&j, &Joystick::buttonFrequencyHzChanged);
    // Written by property name, the way a user interface bound to the property does it, so the
    // limit has to sit in the property's setter.
    if (axis)
        j.setProperty("axisFrequencyHz", written);
    else
        j.setProperty("buttonFrequencyHz", written);
    QCOMPARE(axis ? j.axisFrequencyHz() : j.buttonFrequencyHz(), stored);
    QCOMPARE(axisSpy.count(), axis ? 1 : 0);
    QCOMPARE(buttonSpy.count(), axis ? 0 : 1);
    // The settings hold the limited value, not the written one, so a later load does not meet the
    // bad number again.
    QCOMPARE(QSettings().value(axis ? QStringLiteral("Joysticks/Rates/AxisFrequency")
                                    : QStringLiteral("Joysticks/Rates/ButtonFrequency"))
                 .toFloat(),
             stored);
}

// Mode 1 does not go with the accumulator, so setting it turns the accumulator off. That signal
// comes first, so a listener to the mode change already sees the accumulator off.
void TestJoystick::throttleModeTurnsAccumulatorOffFirst()
{
    ScriptedJoystick j(QStringLiteral("Modes"), 4, 0, 0);
    j.setAccumulator(true);
    QStringList order;
    connect(&j, &Joystick::accumulatorChanged, this, [&](bool on) { order << QStringLiteral("acc %1").arg(on); });
    connect(&j, &Joystick::throttleModeChanged, this, [&](int m) { order << QStringLiteral("mode %1").arg(m); });
    j.setThrottleMode(1);
    QCOMPARE(order, (QStringList{"acc 0", "mode 1"}));
    QVERIFY(!j.accumulator());
    order.clear();
    j.setThrottleMode(0);
    j.setThrottleMode(2);
    j.setThrottleMode(-1);
    // Only the valid mode 0 is reported: 2 and -1 are refused without a signal. There is no "acc"
    // entry either, as the accumulator was already off.
    QCOMPARE(order, QStringList{"mode 0"});
    QCOMPARE(j.throttleMode(), 0);
}

// With four axes, two buttons and six functions, the first index past each end is tried: axis 4,
// button 2, function 6, and -1 where it applies. Setters ignore such an index without a signal,
// and getters answer with a default.
void TestJoystick::invalidIndexesChangeNothing()
{
    ScriptedJoystick j(QStringLiteral("Bounds"), 4, 2, 0);
    QCOMPARE(j.getFunctionAxis(6), -1);
    QCOMPARE(j.getFunctionAxis(-1), -1);
    QSignalSpy calSpy(&j, &Joystick::calibratedChanged);
    QSignalSpy revSpy(&j, &Joystick::axisReversedChanged);
    AxisCalibration odd;
    odd.min = -5;
    j.setCalibration(4, odd);
    j.setCalibration(-1, odd);
    j.setFunctionAxis(Joystick::Roll, 4);
    j.setFunctionAxis(9, 1);
    j.setAxisReverse(4, true);
    QCOMPARE(calSpy.count(), 0);
    QCOMPARE(revSpy.count(), 0);
    // An invalid axis gives a default-built calibration, whose minimum is -32767. A load with
    // nothing stored uses -32768, as settingsLoad() checks.
    const AxisCalibration def = j.getCalibration(7);
    QCOMPARE(def.min, -32767);
    QCOMPARE(def.max, 32767);
    QVERIFY(!j.isValidButtonIndex(2));
    QVERIFY(j.isValidButtonIndex(1));
}

void TestJoystick::defaultCalibration()
{
    {
        ScriptedJoystick fresh(QStringLiteral("Ctl"), 6, 0, 0);
        QVERIFY(!fresh.calibrated()); // nothing stored: no mapping
        fresh.setDefaultCalibration();
        QVERIFY(fresh.calibrated());
        QCOMPARE(fresh.axisReverse(), (QList<bool>{false, true, false, true, false, false}));
        QCOMPARE(fresh.getFunctionAxis(Joystick::Roll), 2);
        QCOMPARE(fresh.getFunctionAxis(Joystick::Throttle), 1);
        QVERIFY(!fresh.circleCorrection());
        QVERIFY(QSettings().value(QStringLiteral("Joysticks/Ctl/Calibrated4")).toBool());
        // A stored calibration is kept.
        AxisCalibration c;
        c.min = -100;
        fresh.setCalibration(0, c);
        // Axis 1 was reversed by the default calibration. Turning that off gives the second
        // joystick a stored value that differs from the default.
        fresh.setAxisReverse(1, false);
    }
    ScriptedJoystick again(QStringLiteral("Ctl"), 6, 0, 0);
    // Here the settings already hold a calibration under this name, so the call has to leave it
    // alone. Otherwise a user's calibration would be lost each time the device is connected.
    again.setDefaultCalibration();
    QCOMPARE(again.getCalibration(0).min, -100);
    QVERIFY(!again.getCalibration(1).reversed);
}

// Four mapped functions are enough, and the gimbal ones may be missing. A missing function, an
// axis the device lacks or a text where a number belongs makes the whole calibration invalid. The
// throttle on axis 7 of six is loaded as axis 0, so the mapping looks usable and only the
// calibrated flag tells that it is not.
void TestJoystick::settingsLoad_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<QVector<int>>("functions");
    QTest::addColumn<bool>("rewritesCalibratedFalse");
    const QVariantMap four{{"RollAxis", 2}, {"PitchAxis", 3}, {"YawAxis", 0}, {"ThrottleAxis", 1}};
    QTest::newRow("four functions, no gimbal") << four << true << QVector<int>{2, 3, 0, 1, -1, -1} << false;
    QVariantMap past = four;
    past["ThrottleAxis"] = 7;
    QTest::newRow("throttle past the axes") << past << false << QVector<int>{2, 3, 0, 0, -1, -1} << true;
    QVariantMap three = four;
    three.remove("YawAxis");
    QTest::newRow("three functions") << three << false << QVector<int>{2, 3, -1, 1, -1, -1} << true;
    QVariantMap text = four;
    text["Axis1Min"] = "low";
    QTest::newRow("axis value not a number") << text << false << QVector<int>{2, 3, 0, 1, -1, -1} << true;
    QVariantMap badMode = four;
    badMode["ThrottleMode"] = "x";
    QTest::newRow("throttle mode not a number") << badMode << false << QVector<int>{2, 3, 0, 1, -1, -1} << true;
    QTest::newRow("nothing stored") << QVariantMap() << false << QVector<int>{-1, -1, -1, -1, -1, -1} << true;
    // The leading "../" marks a key of the group shared by all joysticks; settingsLoad() strips
    // it. The stored axes are in mode-2 layout, so with mode 1 pitch and throttle change places on
    // load.
    QVariantMap mode1 = four;
    mode1["../TXMode_MultiRotor"] = 1;
    QTest::newRow("stored mode 1 converts the mapping") << mode1 << true << QVector<int>{2, 1, 0, 3, -1, -1}
                                                         << false;
    QVariantMap badStoredMode = four;
    badStoredMode["../TXMode_MultiRotor"] = 9;
    QTest::newRow("stored mode 9 falls back to 2") << badStoredMode << true << QVector<int>{2, 3, 0, 1, -1, -1}
                                                    << false;
}

void TestJoystick::settingsLoad()
{
    QFETCH(QVariantMap, stored);
    QFETCH(bool, calibrated);
    QFETCH(QVector<int>, functions);
    QFETCH(bool, rewritesCalibratedFalse);
    {
        QSettings s;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const QString key = it.key().startsWith(QLatin1String("../"))
                                    ? QStringLiteral("Joysticks/") + it.key().mid(3)
                                    : QStringLiteral("Joysticks/Six/") + it.key();
            s.setValue(key, it.value());
        }
        // Stored as true in every row, so a false read back afterwards can only come from the
        // load, which writes its refusal into the settings.
        s.setValue(QStringLiteral("Joysticks/Six/Calibrated4"), true);
    }
    ScriptedJoystick j(QStringLiteral("Six"), 6, 0, 0);
    QCOMPARE(j.calibrated(), calibrated);
    for (int f = 0; f < Joystick::maxFunction; ++f)
        QCOMPARE(j.getFunctionAxis(f), functions[f]);
    QCOMPARE(QSettings().value(QStringLiteral("Joysticks/Six/Calibrated4")).toBool(), !rewritesCalibratedFalse);
    // Defaults of a load differ from the constructor's.
    QVERIFY(!j.circleCorrection());
    QVERIFY(!j.joystickEnabled());
    // The row that stores a text for this value is left out, as it has no number to compare.
    if (!stored.contains("Axis1Min"))
        QCOMPARE(j.getCalibration(1).min, -32768);
}

// Very small rates matter most here: a period computed from 1e-30 Hz would be far too long for an
// integer of milliseconds. Infinite and NaN values are stored as text, since that is how they
// stand in a settings file. A throttle mode out of range becomes 1, while a valid 0 stays.
void TestJoystick::storedValuesLimitedOnLoad_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("loaded");
    QTest::newRow("axis rate 1e-30") << "AxisFrequency" << QVariant(1e-30) << QVariant(0.25f);
    QTest::newRow("axis rate 1e-6") << "AxisFrequency" << QVariant(1e-6) << QVariant(0.25f);
    QTest::newRow("axis rate 0") << "AxisFrequency" << QVariant(0.0) << QVariant(0.25f);
    QTest::newRow("axis rate negative") << "AxisFrequency" << QVariant(-5.0) << QVariant(0.25f);
    QTest::newRow("axis rate nan") << "AxisFrequency" << QVariant(QStringLiteral("nan")) << QVariant(0.25f);
    QTest::newRow("axis rate 500") << "AxisFrequency" << QVariant(500.0) << QVariant(100.0f);
    QTest::newRow("axis rate 40") << "AxisFrequency" << QVariant(40.0) << QVariant(40.0f);
    QTest::newRow("button rate 1e-30") << "ButtonFrequency" << QVariant(1e-30) << QVariant(0.25f);
    QTest::newRow("button rate inf") << "ButtonFrequency" << QVariant(QStringLiteral("inf")) << QVariant(50.0f);
    QTest::newRow("button rate 60") << "ButtonFrequency" << QVariant(60.0) << QVariant(50.0f);
    QTest::newRow("button rate 7") << "ButtonFrequency" << QVariant(7.0) << QVariant(7.0f);
    QTest::newRow("throttle mode 7") << "ThrottleMode" << QVariant(7) << QVariant(1);
    QTest::newRow("throttle mode -1") << "ThrottleMode" << QVariant(-1) << QVariant(1);
    QTest::newRow("throttle mode 0") << "ThrottleMode" << QVariant(0) << QVariant(0);
    QTest::newRow("exponential -inf") << "Exponential" << QVariant(QStringLiteral("-inf")) << QVariant(0.0f);
    QTest::newRow("exponential -0.4") << "Exponential" << QVariant(-0.4) << QVariant(-0.4f);
}

// What the settings file holds passes the same limits as a write through the property.
void TestJoystick::storedValuesLimitedOnLoad()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, loaded);
    {
        // Leaves a complete, calibrated set in the settings. The scope ends the joystick before
        // one value is overwritten, so nothing it still writes can replace the bad value.
        auto j = makeFlyable(QStringLiteral("Stored"));
    }
    QSettings().setValue(QStringLiteral("Joysticks/Stored/") + key, stored);
    ScriptedJoystick j(QStringLiteral("Stored"), 6, 4, 1);
    // A number out of range is limited and costs nothing else, whereas a text that is no number
    // makes the load refuse the calibration, as in settingsLoad().
    QVERIFY(j.calibrated());
    const QVariant got = j.property(key == QLatin1String("AxisFrequency")     ? "axisFrequencyHz"
                                    : key == QLatin1String("ButtonFrequency") ? "buttonFrequencyHz"
                                    : key == QLatin1String("ThrottleMode")    ? "throttleMode"
                                                                              : "exponential");
    QCOMPARE(got, loaded);
}

// The axes are set as they stand in mode 1 but stored as mode 2 would have them: pitch 1 and
// throttle 3 are written as 3 and 1. The stored layout is thus the same in every mode, and the
// mode is kept once for all joysticks. Writing the running mapping instead would convert it twice
// on the next load.
void TestJoystick::settingsStoreModeTwoLayout()
{
    auto j = makeFlyable(QStringLiteral("Layout"));
    j->setTXMode(1);
    j->setFunctionAxis(Joystick::Roll, 2);
    j->setFunctionAxis(Joystick::Pitch, 1);
    j->setFunctionAxis(Joystick::Yaw, 0);
    j->setFunctionAxis(Joystick::Throttle, 3);
    QSettings s;
    s.beginGroup(QStringLiteral("Joysticks/Layout"));
    QCOMPARE(s.value(QStringLiteral("RollAxis")).toInt(), 2);
    QCOMPARE(s.value(QStringLiteral("PitchAxis")).toInt(), 3);
    QCOMPARE(s.value(QStringLiteral("YawAxis")).toInt(), 0);
    QCOMPARE(s.value(QStringLiteral("ThrottleAxis")).toInt(), 1);
    s.endGroup();
    QCOMPARE(s.value(QStringLiteral("Joysticks/TXMode_MultiRotor")).toInt(), 1);
}

void TestJoystick::settingsRoundTrip()
{
    {
        // The scope ends this joystick before the second one is built, so the second can know the
        // values only from the settings.
        auto j = makeFlyable(QStringLiteral("Trip"), 6, 3, 1);
        AxisCalibration c;
        c.min = -30000;
        c.max = 31000;
        c.center = 120;
        c.deadband = 800;
        c.reversed = true;
        j->setCalibration(3, c);
        j->setExponential(-0.4f);
        j->setAccumulator(true);
        j->setDeadband(true);
        j->setAxisFrequency(40);
        j->setButtonFrequency(8);
        // Mode 0 leaves the accumulator on, which is checked after the reload. Mode 1 here would
        // turn it off.
        j->setThrottleMode(0);
        j->setNegativeThrust(true);
        j->setButtonAction(1, QStringLiteral("Gimbal Up"));
        j->setButtonRepeat(1, true);
        // The device has three buttons, numbered 0 to 2, so index 4 belongs to the hat, whose
        // directions are numbered after the buttons.
        j->setButtonAction(4, QStringLiteral("RC Channel 7"));
        j->setReverseButtn(4, true);
        j->setCentButtn(4, true);
        // Set last, after the mapping was stored in mode-2 layout. The reload then has to convert
        // the axes once more from the stored mode 4.
        j->setTXMode(4);
    }
    ScriptedJoystick j(QStringLiteral("Trip"), 6, 3, 1);
    QVERIFY(j.calibrated());
    QVERIFY(j.joystickEnabled());
    const AxisCalibration c = j.getCalibration(3);
    QCOMPARE(c.min, -30000);
    QCOMPARE(c.max, 31000);
    QCOMPARE(c.center, 120);
    QCOMPARE(c.deadband, 800);
    QVERIFY(c.reversed);
    QCOMPARE(j.exponential(), -0.4f);
    QVERIFY(j.accumulator());
    QVERIFY(j.deadband());
    QCOMPARE(j.axisFrequencyHz(), 40.0f);
    QCOMPARE(j.buttonFrequencyHz(), 8.0f);
    QCOMPARE(j.throttleMode(), 0);
    QVERIFY(j.negativeThrust());
    QCOMPARE(Joystick::txMode(), 4);
    // Mode 4 of the mode-2 sticks Roll 2, Pitch 3, Yaw 0, Throttle 1.
    QCOMPARE(j.getFunctionAxis(Joystick::Roll), 0);
    QCOMPARE(j.getFunctionAxis(Joystick::Pitch), 3);
    QCOMPARE(j.getFunctionAxis(Joystick::Yaw), 2);
    QCOMPARE(j.getFunctionAxis(Joystick::Throttle), 1);
    QCOMPARE(j.getButtonAction(1), QStringLiteral("Gimbal Up"));
    QVERIFY(j.getButtonRepeat(1));
    QCOMPARE(j.getButtonAction(4), QStringLiteral("RC Channel 7"));
    QVERIFY(j.getReverseButtn(4));
    QVERIFY(j.getCentButtn(4));
    QCOMPARE(j.getButtonAction(0), QStringLiteral("No Action"));
}

void TestJoystick::pollingRunReachesGuiThreadQueued()
{
    auto j = makeFlyable(QStringLiteral("Run"));
    RcReceiver receiver;
    // The receiver belongs to this thread and the signal comes from the polling thread, so the
    // connection queues each frame for this thread's event loop. Frames arrive only while a wait
    // below runs that loop.
    connect(j.get(), &Joystick::sendRcChannelRaw, &receiver, &RcReceiver::take);
    j->setAxisFrequency(100);
    // The axes are set before the start, so the first frame already carries them and can be
    // compared.
    j->setAxis(2, 32767);
    j->setAxis(3, -32768);
    j->clearStopRequest();
    j->start();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.frames.size() >= 3, 5000);
    j->stopPolling();
    QVERIFY(j->wait(2000));
    // Each run opens the device once and closes it once; after the second run below both counts
    // are 2.
    QCOMPARE(j->openCount(), 1);
    QCOMPARE(j->closeCount(), 1);
    for (QThread *t : qAsConst(receiver.threads))
        QCOMPARE(t, QThread::currentThread());
    // Right stick on channels 1 and 2.
    QCOMPARE(receiver.frames.first()[0], ushort(1999));
    QCOMPARE(receiver.frames.first()[1], ushort(1000));
    QCOMPARE(receiver.frames.first()[2], ushort(1500));
    // Everything queued before the stop arrives; nothing after the thread ended.
    QCoreApplication::processEvents();
    const int delivered = receiver.frames.size();
    QTest::qWait(100);
    QCOMPARE(receiver.frames.size(), delivered);
    // The stop request outlives the thread, so it has to be cleared before the next start or that
    // run would end at once.
    QVERIFY(j->stopRequested());

    // The object can run again after a stop.
    j->clearStopRequest();
    j->start();
    QTRY_VERIFY_WITH_TIMEOUT(receiver.frames.size() > delivered, 5000);
    j->stopPolling();
    QVERIFY(j->wait(2000));
    QCOMPARE(j->openCount(), 2);
    QCOMPARE(j->closeCount(), 2);
    j.reset(); // deleted after its thread ended
}

// The calibration screen needs raw values even from a joystick that is not polling, so switching
// calibrating on starts the thread and switching it off ends it.
void TestJoystick::calibratingStartsAndStopsAStoppedJoystick()
{
    ScriptedJoystick j(QStringLiteral("Cal"), 4, 0, 0);
    QVERIFY(!j.isRunning());
    QSignalSpy rawSpy(&j, &Joystick::rawAxisValueChanged);
    j.setCalibrating(true);
    QVERIFY(j.isRunning());
    // Eight reports from four axes are two full cycles, so the thread really polls and has not
    // just started.
    QTRY_VERIFY_WITH_TIMEOUT(rawSpy.count() >= 8, 5000);
    j.setCalibrating(false);
    // Checked without a wait: setCalibrating(false) returns only after the thread has ended, so
    // the device is closed and the local joystick can be destroyed.
    QVERIFY(!j.isRunning());
    QCOMPARE(j.openCount(), 1);
    QCOMPARE(j.closeCount(), 1);
}

QTEST_GUILESS_MAIN(TestJoystick)
#include "tst_joystick.moc"
