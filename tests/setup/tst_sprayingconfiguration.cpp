// Sprayer set-up writes, the plan's pump values and spraying type, and the direct sprayer messages.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "setup/sprayingconfiguration.h"
#include "vehiclecommands.h"

#include <QtTest>

using Writes = QList<QPair<QString, float>>;
using Setter = void (SprayingConfiguration::*)(float);
Q_DECLARE_METATYPE(Setter)

class TestSprayingConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { clearParameterCache(); }
    void setters_data();
    void setters();
    void pumpValuesAreNotCached();
    void sprayingTypeAndStatus();
    void directMessages();

private:
    FakeVehicle m_vehicle;
};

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
    QTest::newRow("enable") << Setter(&S::setParamToEnableSpray) << "SPRAY_ENABLE" << 1.0f << -2;
    QTest::newRow("pump output") << Setter(&S::setServoAsPump) << "SERVO9_FUNCTION" << 22.7f << 22;
    QTest::newRow("pump output, other name") << Setter(&S::setServoAuxConnectedToSprayingPump) << "SERVO9_FUNCTION" << 7.0f << 7;
    QTest::newRow("pump min") << Setter(&S::setServoAsSprayingPumpMinValue) << "SERVO9_MIN" << 1000.0f << -2;
    QTest::newRow("pump max") << Setter(&S::setServoAsSprayingPumpMaxValue) << "SERVO9_MAX" << 2000.0f << -2;
    QTest::newRow("pump trim") << Setter(&S::setServoAsSprayingPumpTrimValue) << "SERVO9_TRIM" << 1500.0f << -2;
    QTest::newRow("spinner output") << Setter(&S::setServoAsSpinner) << "SERVO10_FUNCTION" << 23.0f << -2;
    QTest::newRow("spinner output, other name") << Setter(&S::setServoAux2ConnectedToSprayingPump) << "SERVO10_FUNCTION" << 23.0f << -2;
    QTest::newRow("spinner min") << Setter(&S::setServoAsSprayingSpinnerMinValue) << "SERVO10_MIN" << 1100.0f << -2;
    QTest::newRow("spinner max") << Setter(&S::setServoAsSprayingSpinnerMaxValue) << "SERVO10_MAX" << 1900.0f << -2;
    QTest::newRow("spinner trim") << Setter(&S::setServoAsSprayingSpinnerTrimValue) << "SERVO10_TRIM" << 1450.0f << -2;
    QTest::newRow("rc switch") << Setter(&S::setAuxSwitchToOnOffSprayingPump) << "RC3_OPTION" << 15.0f << -2;
    QTest::newRow("pwm count") << Setter(&S::setPWMCountParameter) << "BRD_PWM_COUNT" << 6.0f << -2;
}

void TestSprayingConfiguration::setters()
{
    QFETCH(Setter, setter);
    QFETCH(QString, name);
    QFETCH(float, value);
    QFETCH(int, pumpFunction);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    spraying->setServoAsPump(3.0f);
    const int before = spraying->getPumpServoFunction();
    const int from = stationBarrier(m_vehicle) + 1;
    QVERIFY(from > 0);
    (spraying->*setter)(value);
    QCOMPARE(ReadDatabase::cachedValueOrZero(name), value);
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QCOMPARE(paramSetsSince(m_vehicle, from), Writes({{name, value}}));
    QCOMPARE(spraying->getPumpServoFunction(), pumpFunction == -2 ? before : pumpFunction);
}

void TestSprayingConfiguration::pumpValuesAreNotCached()
{
    receiveParameter("SPRAY_PUMP_RATE", 10, 2, 0);
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    const int from = m_vehicle.frameCount();
    spraying->setSprayingPumpRate(35);
    spraying->setSprayingPumpSpeedValue(250);
    QCOMPARE(spraying->getSprayingPumpRate(), 35.0);
    QCOMPARE(spraying->getSprayingPumpSpeed(), 250.0);
    // The cache keeps the vehicle's value until the vehicle reports the new one.
    QCOMPARE(ReadDatabase::cachedValueOrZero("SPRAY_PUMP_RATE"), 10.0f);
    QVERIFY(!ReadDatabase::cachedValue("SPRAY_SPEED_MIN").has_value());
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QCOMPARE(paramSetsSince(m_vehicle, from), Writes({{"SPRAY_PUMP_RATE", 35}, {"SPRAY_SPEED_MIN", 250}}));
}

void TestSprayingConfiguration::sprayingTypeAndStatus()
{
    SprayingConfiguration spraying;
    QVERIFY(!spraying.optimizeSprayingStatus());
    spraying.setSprayingType(true);
    QVERIFY(spraying.getSprayingType());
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
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    QList<FakeVehicle::Frame> frames;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        const uint32_t id = m_vehicle.frame(i).msgid;
        if (id == MAVLINK_MSG_ID_RC_CHANNELS_OVERRIDE || id == MAVLINK_MSG_ID_COMMAND_LONG)
            frames.append(m_vehicle.frame(i));
    }
    QCOMPARE(frames.size(), 3);
    const auto high = frames.at(0).decode<mavlink_rc_channels_override_t>();
    const auto low = frames.at(1).decode<mavlink_rc_channels_override_t>();
    QCOMPARE(int(high.chan3_raw), 2000);
    QCOMPARE(int(low.chan3_raw), 1000);
    QCOMPARE(int(high.chan1_raw) + high.chan2_raw + high.chan4_raw + high.chan18_raw, 0);
    QCOMPARE(int(high.target_system), 1);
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
    QCOMPARE(uint8_t(frames.at(2).seq), uint8_t(frames.at(0).seq + 2));
    for (const FakeVehicle::Frame &f : frames) {
        QCOMPARE(int(f.sysid), 255);
        QCOMPARE(int(f.compid), 190);
    }
}

QTEST_MAIN(TestSprayingConfiguration)
#include "tst_sprayingconfiguration.moc"
