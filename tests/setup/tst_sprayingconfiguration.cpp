// Sprayer set-up writes, the plan's pump values and spraying type, and the direct sprayer messages.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "setup/sprayingconfiguration.h"
#include "vehiclecommands.h"

#include <QtTest>
#include <cmath>

using Writes = QList<QPair<QString, float>>;
using Setter = void (SprayingConfiguration::*)(float);
// Lets a pointer to member function be stored in a test data column, which keeps its values by
// meta type.
Q_DECLARE_METATYPE(Setter)

class TestSprayingConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // parameters cached by another. The shared SprayingConfiguration instance and the vehicle's
    // frame log are not reset here; tests set the state they need and remember a start index.
    void init() { clearParameterCache(); }
    void setters_data();
    void setters();
    void pumpValuesAreNotCached();
    void sprayingTypeAndStatus();
    void directMessages();
    void pageFieldProblems_data();
    void pageFieldProblems();
    void pageFieldTexts();
    void optimizeSprayingSwitch_data();
    void optimizeSprayingSwitch();
    // Has to stay the last slot: Qt Test runs the slots in declaration order, and this one closes
    // the link the others send through.
    void sprayerSwitchNeedsAnotherThrottle();

private:
    // One vehicle serves the whole run and its frames pile up, so each test looks only at frames
    // from an index taken just before it sends.
    FakeVehicle m_vehicle;
};

// Runs once before the tests. A failed check here makes Qt Test skip all of them, so a link that
// does not open is reported once with its error text.
void TestSprayingConfiguration::initTestCase()
{
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSprayingConfiguration::setters_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("pumpFunction"); // -2: not changed by this setter
    using S = SprayingConfiguration;
    // The type of each streamed value has to match its column exactly, hence the Setter cast and
    // the f suffix; string literals are accepted for QString columns.
    QTest::newRow("enable") << Setter(&S::setParamToEnableSpray) << "SPRAY_ENABLE" << 1.0f << -2;
    // The fraction shows two different results: the parameter is written as 22.7 unchanged, while
    // the pump function is kept as a whole number, cut to 22 and not rounded to 23.
    QTest::newRow("pump output") << Setter(&S::setServoAsPump) << "SERVO9_FUNCTION" << 22.7f << 22;
    QTest::newRow("pump output, other name") << Setter(&S::setServoAuxConnectedToSprayingPump) << "SERVO9_FUNCTION" << 7.0f << 7;
    QTest::newRow("pump min") << Setter(&S::setServoAsSprayingPumpMinValue) << "SERVO9_MIN" << 1000.0f << -2;
    QTest::newRow("pump max") << Setter(&S::setServoAsSprayingPumpMaxValue) << "SERVO9_MAX" << 2000.0f << -2;
    QTest::newRow("pump trim") << Setter(&S::setServoAsSprayingPumpTrimValue) << "SERVO9_TRIM" << 1500.0f << -2;
    // The spinner output has its own parameter, so the remembered pump function must stay as it
    // was.
    QTest::newRow("spinner output") << Setter(&S::setServoAsSpinner) << "SERVO10_FUNCTION" << 23.0f << -2;
    QTest::newRow("spinner output, other name") << Setter(&S::setServoAux2ConnectedToSprayingPump) << "SERVO10_FUNCTION" << 23.0f << -2;
    QTest::newRow("spinner min") << Setter(&S::setServoAsSprayingSpinnerMinValue) << "SERVO10_MIN" << 1100.0f << -2;
    QTest::newRow("spinner max") << Setter(&S::setServoAsSprayingSpinnerMaxValue) << "SERVO10_MAX" << 1900.0f << -2;
    QTest::newRow("spinner trim") << Setter(&S::setServoAsSprayingSpinnerTrimValue) << "SERVO10_TRIM" << 1450.0f << -2;
    QTest::newRow("rc switch") << Setter(&S::setAuxSwitchToOnOffSprayingPump) << "RC3_OPTION" << 15.0f << -2;
    QTest::newRow("pwm count") << Setter(&S::setPWMCountParameter) << "BRD_PWM_COUNT" << 6.0f << -2;
}

// Each row calls one setter and checks its three effects: the value in the cache, the single
// parameter write that reaches the vehicle, and the pump function remembered for the sprayer
// override.
void TestSprayingConfiguration::setters()
{
    QFETCH(Setter, setter);
    QFETCH(QString, name);
    QFETCH(float, value);
    QFETCH(int, pumpFunction);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    // Puts the shared instance in a known state. 3 differs from the 22 and 7 that rows expect, so
    // a value left by an earlier row cannot make a row pass.
    spraying->setServoAsPump(3.0f);
    const int before = spraying->getPumpServoFunction();
    // The barrier returns a frame index, negative on failure. Starting one past it leaves out the
    // write of 3 above; a failed barrier gives 0 or less and stops the test on the next line.
    const int from = stationBarrier(m_vehicle) + 1;
    QVERIFY(from > 0);
    (spraying->*setter)(value);
    QCOMPARE(ReadDatabase::cachedValueOrZero(name), value);
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    // Compares the whole list, so a repeated write or a write to another parameter fails as well
    // as a missing one. The barrier before it ensures that what the setter sent has arrived.
    QCOMPARE(paramSetsSince(m_vehicle, from), Writes({{name, value}}));
    // For rows marked -2 the expected value is the one read before the call.
    QCOMPARE(spraying->getPumpServoFunction(), pumpFunction == -2 ? before : pumpFunction);
}

void TestSprayingConfiguration::pumpValuesAreNotCached()
{
    receiveParameter("SPRAY_PUMP_RATE", 10, 2, 0);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    const int from = m_vehicle.frameCount();
    spraying->setSprayingPumpRate(35);
    spraying->setSprayingPumpSpeedValue(250);
    // The getters return the requested values at once, although the cache still holds the
    // vehicle's 10 for the rate.
    QCOMPARE(spraying->getSprayingPumpRate(), 35.0);
    QCOMPARE(spraying->getSprayingPumpSpeed(), 250.0);
    // The cache keeps the vehicle's value until the vehicle reports the new one.
    QCOMPARE(ReadDatabase::cachedValueOrZero("SPRAY_PUMP_RATE"), 10.0f);
    // Asks for the optional itself, because cachedValueOrZero gives 0 both for a missing entry and
    // for a stored zero.
    QVERIFY(!ReadDatabase::cachedValue("SPRAY_SPEED_MIN").has_value());
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QCOMPARE(paramSetsSince(m_vehicle, from), Writes({{"SPRAY_PUMP_RATE", 35}, {"SPRAY_SPEED_MIN", 250}}));
}

void TestSprayingConfiguration::sprayingTypeAndStatus()
{
    // A local object starts from the defaults and keeps these toggles away from the shared
    // instance that other tests use.
    SprayingConfiguration spraying;
    QVERIFY(!spraying.optimizeSprayingStatus());
    spraying.setSprayingType(true);
    QVERIFY(spraying.getSprayingType());
    // Each call flips the status: off to on here, then back to off on the second call, whereas
    // setOptimizeSprayingStatus sets it outright.
    spraying.updateOptimizeSprayingStatus();
    QVERIFY(spraying.optimizeSprayingStatus());
    spraying.updateOptimizeSprayingStatus();
    QVERIFY(!spraying.optimizeSprayingStatus());
    spraying.setOptimizeSprayingStatus(true);
    QVERIFY(spraying.optimizeSprayingStatus());
}

void TestSprayingConfiguration::directMessages()
{
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    const int from = m_vehicle.frameCount();
    spraying->sendRCRawValue();
    spraying->sendRCRawValue2();
    spraying->sendSevroCommand();
    // The command is sent last and TCP keeps the order, so once it has arrived both overrides are
    // in the log too.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    QList<FakeVehicle::Frame> frames;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        // Other traffic on the link may fall between these messages, so only the two expected
        // kinds are collected, in order of arrival.
        const uint32_t id = m_vehicle.frame(i).msgid;
        if (id == MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE || id == MAVLINK_MSG_ID_COMMAND_LONG)
            frames.append(m_vehicle.frame(i));
    }
    QCOMPARE(frames.size(), 3);
    const auto high = frames.at(0).decode<mavlink_rc_channels_override_t>();
    const auto low = frames.at(1).decode<mavlink_rc_channels_override_t>();
    QCOMPARE(int(high.chan3_raw), 2000);
    QCOMPARE(int(low.chan3_raw), 1000);
    // The values are unsigned, so the sum is 0 only if every one of these channels is 0. Channel
    // 18 stands at the far end of the MAVLink 2 extension fields.
    QCOMPARE(int(high.chan1_raw) + high.chan2_raw + high.chan4_raw + high.chan18_raw, 0);
    QCOMPARE(int(high.target_system), 1);
    // This non-zero byte is the last one MAVLink 2 keeps: eight channels of 2 bytes, then target
    // system and target component, make 18.
    QCOMPARE(int(high.target_component), 1);
    // Trailing zeros cut: the payload ends with the target component.
    QCOMPARE(int(frames.at(0).msg.len), 18);
    const auto servo = frames.at(2).decode<mavlink_command_long_t>();
    QCOMPARE(int(servo.command), 183);
    QCOMPARE(servo.param1, 1.0f);
    QCOMPARE(servo.param2, 1.0f);
    QCOMPARE(servo.param3, 0.0f);
    // One sequence for the three senders.
    QCOMPARE(uint8_t(frames.at(1).seq), uint8_t(frames.at(0).seq + 1));
    // The sequence is one byte and wraps: after 254 come 255 and 0. Without the cast the sum would
    // be the int 256 and the comparison would fail.
    QCOMPARE(uint8_t(frames.at(2).seq), uint8_t(frames.at(0).seq + 2));
    for (const FakeVehicle::Frame &f : frames) {
        QCOMPARE(int(f.sysid), 255);
        QCOMPARE(int(f.compid), 190);
    }
}

void TestSprayingConfiguration::pageFieldProblems_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    using S = SprayingConfiguration;
    // Out of range, empty and non-numeric input all get this same message.
    const QString count = "Please enter BRD PWM Count between 0 to 8";
    QTest::newRow("count low end") << int(S::PwmCountField) << "0" << QString();
    // Spaces around the number are accepted, and both ends of a range belong to it.
    QTest::newRow("count high end") << int(S::PwmCountField) << " 8 " << QString();
    QTest::newRow("count too big") << int(S::PwmCountField) << "9" << count;
    QTest::newRow("count negative") << int(S::PwmCountField) << "-1" << count;
    QTest::newRow("count empty") << int(S::PwmCountField) << "" << count;
    QTest::newRow("count not a number") << int(S::PwmCountField) << "six" << count;
    QTest::newRow("enable takes any choice") << int(S::EnableSprayingField) << "" << QString();
    QTest::newRow("pump function 130") << int(S::PumpFunctionField) << "130" << QString();
    QTest::newRow("pump function 131") << int(S::PumpFunctionField) << "131"
                                       << "Please enter servo9 function value between 0 to 130";
    QTest::newRow("pump min 500") << int(S::PumpPwmMinField) << "500" << QString();
    QTest::newRow("pump min 499") << int(S::PumpPwmMinField) << "499"
                                  << "Please enter minimumServoPWM value between 500 to 2200";
    QTest::newRow("pump min empty") << int(S::PumpPwmMinField) << ""
                                    << "Please enter minimumServoPWM value between 500 to 2200";
    // The maximum has a higher lower bound than the minimum, 800 against 500; both end at 2200.
    QTest::newRow("pump max 800") << int(S::PumpPwmMaxField) << "800" << QString();
    QTest::newRow("pump max 799") << int(S::PumpPwmMaxField) << "799"
                                  << "Please enter maximumServoPWM value between 800 to 2200";
    QTest::newRow("spinner function -1") << int(S::SpinnerFunctionField) << "-1"
                                         << "Please enter servo10 function value between 0 to 130";
    QTest::newRow("spinner min 2201") << int(S::SpinnerPwmMinField) << "2201"
                                      << "Please enter minimumServo2PWM value between 500 to 2200";
    QTest::newRow("spinner max 2200") << int(S::SpinnerPwmMaxField) << "2200" << QString();
    // The fraction counts in the range check: cutting 2200.5 to 2200 would wrongly accept it.
    QTest::newRow("spinner max 2200.5") << int(S::SpinnerPwmMaxField) << "2200.5"
                                        << "Please enter maximumServo2PWM value between 800 to 2200";
    QTest::newRow("rc switch 102") << int(S::RcSwitchField) << "102" << QString();
    QTest::newRow("rc switch 103") << int(S::RcSwitchField) << "103" << "Please enter RC Switch value between 0 to 102";
    // FieldCount is not a field itself, so it serves as an index out of range.
    QTest::newRow("no such field") << int(S::FieldCount) << "1" << "Unknown field.";
}

void TestSprayingConfiguration::pageFieldProblems()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // QString() compares equal to an empty string, so an accepted text may give either.
    QCOMPARE(SprayingConfiguration::fieldProblem(field, text), problem);
}

// Texts come from the cached parameters: whole values show no decimals, and a fraction such as
// 1100.5 is kept.
void TestSprayingConfiguration::pageFieldTexts()
{
    using S = SprayingConfiguration;
    receiveParameter("BRD_PWM_COUNT", 6, 4, 0);
    receiveParameter("SPRAY_ENABLE", 1, 4, 1);
    receiveParameter("SERVO9_FUNCTION", 22, 4, 2);
    receiveParameter("SERVO10_MIN", 1100.5f, 4, 3);
    QCOMPARE(S::fieldText(S::PwmCountField), QStringLiteral("6"));
    QCOMPARE(S::fieldText(S::EnableSprayingField), QStringLiteral("1"));
    QCOMPARE(S::fieldText(S::PumpFunctionField), QStringLiteral("22"));
    QCOMPARE(S::fieldText(S::SpinnerPwmMinField), QStringLiteral("1100.5"));
    // Not reported: an empty field rather than another parameter's value or a made-up 0.
    QCOMPARE(S::fieldText(S::PumpPwmMaxField), QString());
    QCOMPARE(S::fieldText(S::RcSwitchField), QString());
    // An index out of range gives an empty text here, where fieldProblem gives a message.
    QCOMPARE(S::fieldText(-1), QString());
    // The enable field is a choice, so a non-zero value such as 0.5 shows as "1" and not as the
    // number itself.
    receiveParameter("SPRAY_ENABLE", 0.5f, 4, 1);
    QCOMPARE(S::fieldText(S::EnableSprayingField), QStringLiteral("1"));
}

void TestSprayingConfiguration::optimizeSprayingSwitch_data()
{
    // Function 5 leads to RC channel 6 in the rows that send; 22 names no channel and is refused.
    QTest::addColumn<float>("pumpFunction"); // NAN: no pump output known
    QTest::addColumn<int>("rcCount");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("pwm"); // on the pump's slot; 0: nothing sent
    QTest::addColumn<QString>("answer");
    QTest::newRow("on") << 5.0f << 16 << true << 2000 << QString();
    QTest::newRow("off") << 5.0f << 16 << false << 900 << QString();
    // The RC message is still delivered in this row, but with a channel count of 0, which counts
    // as no report and replaces the 16 channels of the rows before.
    QTest::newRow("no RC report") << 5.0f << 0 << true << 0 << "The vehicle has not reported its RC input yet.";
    QTest::newRow("sprayer pump function") << 22.0f << 16 << true << 0
                                           << "The pump output's function (Servo9 Function 22) names no RC channel "
                                              "to override.";
    QTest::newRow("pump output unknown")
        << float(NAN) << 16 << true << 0
        << "Send the pump output (Servo9 Function) with Update first: the sprayer override goes to the RC channel it "
           "names.";
}

// Sets the pump output, the opposite status and an RC report, then switches and checks the answer,
// the resulting status and the override sent, if there is one.
void TestSprayingConfiguration::optimizeSprayingSwitch()
{
    QFETCH(float, pumpFunction);
    QFETCH(int, rcCount);
    QFETCH(bool, on);
    QFETCH(int, pwm);
    QFETCH(QString, answer);
    SprayingConfiguration *shared = SprayingConfiguration::getInstance();
    // The override reads the pump output the station wrote last.
    shared->setServoAsPump(std::isnan(pumpFunction) ? -1.0f : pumpFunction);
    // Starting from the opposite status shows both outcomes: a successful switch changes it, a
    // refused one leaves it alone.
    shared->setOptimizeSprayingStatus(!on);
    mavlink_rc_channels_t rc{};
    // Every channel gets a different value, so an override shifted by one slot would show up in
    // the checks at the end.
    rc.chan1_raw = 1100;
    rc.chan2_raw = 1150;
    rc.chan3_raw = 1200;
    rc.chan4_raw = 1250;
    rc.chan5_raw = 1300;
    rc.chan6_raw = 1350;
    rc.chan7_raw = 1400;
    rc.chan8_raw = 1450;
    rc.chancount = uint8_t(rcCount);
    MySerialPort::getInstance()->readData(MavFrames::frame(MAVLINK_MSG_ID_RC_CHANNELS, rc));
    const int from = m_vehicle.frameCount();
    QCOMPARE(shared->switchOptimizeSpraying(on), answer);
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QList<mavlink_rc_channels_override_t> sent;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE)
            sent.append(m_vehicle.frame(i).decode<mavlink_rc_channels_override_t>());
    }
    // An empty answer means success, the only case in which the status may follow the request.
    QCOMPARE(shared->optimizeSprayingStatus(), answer.isEmpty() ? on : !on);
    // A refused switch must send no override at all; returning here also keeps at(0) below from
    // reading an empty list.
    if (pwm == 0) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(sent.size(), 1);
    // Slot 5 is RC channel 6; the channels around it keep the radio's values.
    QCOMPARE(int(sent.at(0).chan6_raw), pwm);
    QCOMPARE(int(sent.at(0).chan5_raw), 1300);
    QCOMPARE(int(sent.at(0).chan7_raw), 1400);
}

void TestSprayingConfiguration::sprayerSwitchNeedsAnotherThrottle()
{
    const QString throttle = "RC channel 3 is the vehicle's throttle (RCMAP_THROTTLE 3): the sprayer switch "
                             "would override the throttle.";
    QCOMPARE(SprayingConfiguration::sprayerSwitchProblem(), throttle); // not reported: the default 3
    receiveParameter("RCMAP_THROTTLE", 3, 1, 0);
    QCOMPARE(SprayingConfiguration::sprayerSwitchProblem(), throttle);
    // With the throttle moved to channel 1, channel 3 is free for the sprayer switch.
    receiveParameter("RCMAP_THROTTLE", 1, 1, 0);
    QCOMPARE(SprayingConfiguration::sprayerSwitchProblem(), QString());
    // The throttle is still mapped to channel 1, so the closed link is the only problem left to
    // report.
    MySerialPort::getInstance()->closeSerialPort(0);
    QCOMPARE(SprayingConfiguration::sprayerSwitchProblem(),
             QStringLiteral("Serial Port is Not Connected. Please Connect Serial port."));
}

// Supplies main() for the test. The class is declared in a .cpp file, so its moc output has to be
// included after it.
QTEST_MAIN(TestSprayingConfiguration)
#include "tst_sprayingconfiguration.moc"
