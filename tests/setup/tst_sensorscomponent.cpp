// Compass and accelerometer setup state from the parameter cache, and the arming-check mask write.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "paramcache.h"
#include "mavframes.h"
#include "setup/armingcheck.h"
#include "link/readdatabase.h"
#include "setup/sensorscomponent.h"

#include <QtTest>

#include <limits>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

void clearCache() { clearParameterCache(); }

using Values = QList<QPair<QString, float>>;

// Hands encoded frames straight to the link's reader, so the cache fills the way it does for
// received data, with no vehicle or open port. Total and index follow the list, and an empty list
// changes nothing.
void load(const Values &values)
{
    for (int i = 0; i < values.size(); ++i)
        link()->readData(MavFrames::paramValue(values.at(i).first, values.at(i).second, 9,
                                               uint16_t(values.size()), uint16_t(i)));
}

// Compass 1 has no number in its names. For the others the number ends the ID and use names but
// stands before the axis in the offsets, so n = 2 gives COMPASS_DEV_ID2 and COMPASS_OFS2_X. The Z
// offset must stay last, because one row cuts it off by position.
Values compass(int n, float devId, float use, float x, float y, float z)
{
    const QString s = n == 1 ? QString() : QString::number(n);
    const QString ofs = n == 1 ? QStringLiteral("COMPASS_OFS") : QStringLiteral("COMPASS_OFS%1").arg(n);
    return {{"COMPASS_DEV_ID" + s, devId}, {"COMPASS_USE" + s, use}, {ofs + "_X", x}, {ofs + "_Y", y}, {ofs + "_Z", z}};
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, since it specialises a Qt template.
Q_DECLARE_METATYPE(Values)

class TestSensorsComponent : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearCache(); }
    void compassSetupNeeded_data();
    void compassSetupNeeded();
    void accelSetupNeeded_data();
    void accelSetupNeeded();
    void setupComplete();
    void armingCheckMask_data();
    void armingCheckMask();
    void armingSwitchesFromMask_data();
    void armingSwitchesFromMask();
};

void TestSensorsComponent::compassSetupNeeded_data()
{
    QTest::addColumn<Values>("params");
    QTest::addColumn<bool>("needed");
    const Values zero2 = compass(2, 0, 0, 0, 0, 0);
    const Values zero3 = compass(3, 0, 0, 0, 0, 0);
    QTest::newRow("empty cache") << Values() << true;
    QTest::newRow("compass 1 calibrated") << compass(1, 97539, 1, 12.5f, -3, 40) + zero2 + zero3 << false;
    // A single offset of exactly 0 marks the compass as not calibrated, even when the other two
    // are set.
    QTest::newRow("one offset exactly 0") << compass(1, 97539, 1, 12.5f, 0, 40) + zero2 + zero3 << true;
    QTest::newRow("not in use") << compass(1, 97539, 0, 12.5f, -3, 40) + zero2 + zero3 << true;
    QTest::newRow("no device") << compass(1, 0, 1, 12.5f, -3, 40) << true;
    // One compass with a device, in use and with three nonzero offsets is enough, whichever of the
    // three it is.
    QTest::newRow("only compass 3") << compass(1, 0, 0, 0, 0, 0) + zero2 + compass(3, 5, 1, 1, 1, 1) << false;
    // Negative offsets count as set, and compass 1 and 3 may be absent from the cache altogether.
    QTest::newRow("only compass 2") << compass(2, 5, 1, -1, 2, -3) << false;
    // COMPASS_OFS_Z never downloaded: it reads as 0, not as the COMPASS_OFS_Y read before it.
    QTest::newRow("missing offset") << compass(1, 97539, 1, 12.5f, -3, 40).mid(0, 4) << true;
    // NaN compares unequal to 0, so a plain test against 0 takes it as set; this row pins that
    // result.
    QTest::newRow("not a number counts as set") << compass(1, 1, 1, qQNaN(), 1, 1) << false;
}

void TestSensorsComponent::compassSetupNeeded()
{
    QFETCH(Values, params);
    QFETCH(bool, needed);
    load(params);
    SensorsComponent sensors;
    QCOMPARE(sensors.compassSetupNeeded(), needed);
}

void TestSensorsComponent::accelSetupNeeded_data()
{
    QTest::addColumn<Values>("params");
    QTest::addColumn<bool>("needed");
    QTest::newRow("empty cache") << Values() << true;
    QTest::newRow("y exactly 0") << Values{{"INS_ACCOFFS_X", 0.2f}, {"INS_ACCOFFS_Y", 0}, {"INS_ACCOFFS_Z", -0.1f}} << true;
    // The test is for exactly 0 with no tolerance, so even 0.0001 counts as calibrated.
    QTest::newRow("all set") << Values{{"INS_ACCOFFS_X", 0.2f}, {"INS_ACCOFFS_Y", 0.0001f}, {"INS_ACCOFFS_Z", -0.1f}} << false;
    // An offset that was not downloaded is treated like 0, so setup is still asked for.
    QTest::newRow("z missing") << Values{{"INS_ACCOFFS_X", 0.2f}, {"INS_ACCOFFS_Y", 0.3f}} << true;
    QTest::newRow("not a number is not 0") << Values{{"INS_ACCOFFS_X", float(qQNaN())}, {"INS_ACCOFFS_Y", 1}, {"INS_ACCOFFS_Z", 1}} << false;
}

void TestSensorsComponent::accelSetupNeeded()
{
    QFETCH(Values, params);
    QFETCH(bool, needed);
    load(params);
    SensorsComponent sensors;
    QCOMPARE(sensors.accelSetupNeeded(), needed);
}

void TestSensorsComponent::setupComplete()
{
    SensorsComponent sensors;
    QVERIFY(!sensors.setupComplete());
    QVERIFY(sensors.setupRequired());
    // 18 is three compasses with five parameters each (ID, use and three offsets) plus the three
    // accelerometer offsets.
    QCOMPARE(sensors.setupParameterNames().size(), 18);
    QCOMPARE(sensors.setupParameterNames().first(), QString("COMPASS_DEV_ID"));
    QCOMPARE(sensors.setupParameterNames().last(), QString("INS_ACCOFFS_Z"));
    load(Values{{"INS_ACCOFFS_X", 1}, {"INS_ACCOFFS_Y", 1}, {"INS_ACCOFFS_Z", 1}});
    QVERIFY(!sensors.setupComplete()); // the compass still needs setup
    clearCache();
    // Compass 1 alone, together with the accelerometer offsets, completes the setup; compass 2 and
    // 3 are not reported.
    load(compass(1, 1, 1, 1, 1, 1) + Values{{"INS_ACCOFFS_X", 1}, {"INS_ACCOFFS_Y", 1}, {"INS_ACCOFFS_Z", 1}});
    QVERIFY(sensors.setupComplete());
    // Changes the cache behind the same SensorsComponent object, so a result it had kept from the
    // call before would fail the next check.
    ReadDatabase().updateValueInDatabase("INS_ACCOFFS_Y", 0.0f);
    QVERIFY(!sensors.setupComplete()); // asked afresh every time
}

// Switch i stands for bit i of the mask. The mixed row sets switches 0, 2 and 12, giving 1 + 4 +
// 4096 = 4101, and all thirteen give 8191. Switch 0 is just one more bit and does not replace the
// others.
void TestSensorsComponent::armingCheckMask_data()
{
    QTest::addColumn<QVector<bool>>("switches");
    QTest::addColumn<float>("mask");
    const QVector<bool> none(13, false);
    QVector<bool> all(13, true);
    QVector<bool> onlyAll = none;
    onlyAll[0] = true;
    QVector<bool> mixed = onlyAll;
    mixed[2] = true;  // compass
    mixed[12] = true; // GPS configuration
    QVector<bool> airspeed = none;
    airspeed[9] = true;
    QTest::newRow("none") << none << 0.0f;
    QTest::newRow("only all") << onlyAll << 1.0f;
    QTest::newRow("every check") << all << 8191.0f;
    QTest::newRow("all with compass and gps configuration") << mixed << 4101.0f;
    QTest::newRow("airspeed") << airspeed << 512.0f;
}

void TestSensorsComponent::armingCheckMask()
{
    QFETCH(QVector<bool>, switches);
    QFETCH(float, mask);
    FakeVehicle vehicle;
    const QString error = openTcpLink(link(), vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Cleared again although init() has done so, so that anything stored while the link was
    // opening is gone too.
    clearCache();
    // Starts from a mask that no row expects, so the value read back later can only come from the
    // write.
    link()->readData(MavFrames::paramValue("ARMING_CHECK", 77.0f, 9, 1, 0));
    // Taken before the send, so the search for the PARAM_SET covers only frames that arrive from
    // here on.
    const int from = vehicle.frameCount();
    ArmingCheck check;
    const QVector<bool> &s = switches;
    check.sendArmingCheckMsg(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12]);
    // The cache has the new mask before the vehicle answers.
    ReadDatabase db;
    db.readFromDatabase("ARMING_CHECK");
    QCOMPARE(db.getParamValue(), mask);
    const int at = vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET, 5000, from);
    QVERIFY(at >= 0);
    const auto set = vehicle.frame(at).decode<mavlink_param_set_t>();
    // A MAVLink parameter name fills up to 16 bytes and has no terminator at full length, so it is
    // read with an explicit size.
    QCOMPARE(MavFrames::fixedText(set.param_id, 16), QString("ARMING_CHECK"));
    QCOMPARE(set.param_value, mask);
    QCOMPARE(int(set.param_type), 0);
    // The vehicle is local to this row, so the link is closed before it goes away, and the next
    // row opens its own.
    link()->closeSerialPort(0);
}

void TestSensorsComponent::armingSwitchesFromMask_data()
{
    QTest::addColumn<QVariant>("cached"); // invalid: not downloaded
    QTest::addColumn<int>("mask");
    QTest::addColumn<QVector<bool>>("switches");
    const bool t = true, f = false;
    // Not downloaded gives -1 and a real mask of 0 gives 0. Both show every switch off, so only
    // the mask tells them apart.
    QTest::newRow("not downloaded") << QVariant() << -1 << QVector<bool>(13, false);
    QTest::newRow("none") << QVariant(0.0f) << 0 << QVector<bool>(13, false);
    QTest::newRow("all only") << QVariant(1.0f) << 1 << QVector<bool>{t, f, f, f, f, f, f, f, f, f, f, f, f};
    QTest::newRow("all, compass and gps configuration")
        << QVariant(4101.0f) << 4101 << QVector<bool>{t, f, t, f, f, f, f, f, f, f, f, f, t};
    QTest::newRow("every switch") << QVariant(8191.0f) << 8191 << QVector<bool>(13, true);
    // A newer firmware's bits above the thirteen switches do not turn any switch on.
    QTest::newRow("bits above the switches") << QVariant(8192.0f + 64.0f) << 8256
                                             << QVector<bool>{f, f, f, f, f, f, t, f, f, f, f, f, f};
    // No mask at all: read as not known rather than cast out of range.
    QTest::newRow("infinite") << QVariant(std::numeric_limits<float>::infinity()) << -1 << QVector<bool>(13, false);
    // Converting NaN or infinity to an integer is undefined in C++, so the value has to be checked
    // before the cast.
    QTest::newRow("not a number") << QVariant(std::numeric_limits<float>::quiet_NaN()) << -1 << QVector<bool>(13, false);
}

void TestSensorsComponent::armingSwitchesFromMask()
{
    QFETCH(QVariant, cached);
    QFETCH(int, mask);
    QFETCH(QVector<bool>, switches);
    clearCache();
    if (cached.isValid())
        link()->readData(MavFrames::paramValue("ARMING_CHECK", cached.toFloat(), 9, 1, 0));
    QCOMPARE(ArmingCheck::currentMask(), mask);
    // -1 has every bit set, so passing it on would turn all thirteen switches on; it is replaced
    // by 0 first. In the 8256 row, 8192 lies above the switches and 64 turns on switch 6.
    const QVariantList states = ArmingCheck::switchStates(mask < 0 ? 0 : mask);
    // Checked before the loop, so a list that is too short fails here and is not read past its
    // end.
    QCOMPARE(states.size(), 13);
    for (int i = 0; i < 13; ++i)
        QCOMPARE(states.at(i).toBool(), switches.at(i));
}

// Provides main(); the moc include must follow in this file because the Q_OBJECT class is defined
// here.
QTEST_MAIN(TestSensorsComponent)
#include "tst_sensorscomponent.moc"
