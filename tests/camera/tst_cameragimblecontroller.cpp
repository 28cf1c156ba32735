// The camera and gimbal controller against the fake vehicle over TCP: the parameter mirror (reload
// from the parameter cache, what each setter sends and keeps in the cache, moving an axis between
// outputs, the page's range checks), the mount-control and trigger commands with their sequence,
// steps and centring from the reported attitude, orientation reports and the camera choice.
#include "fakecameralist.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "vehiclecommands.h"

#include "camera/cameragimblecontroller.h"
#include "camera/cameratriggercontroller.h"
#include "link/readdatabase.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// One PARAM_SET as the vehicle decoded it. The tables build it by position, so the member order
// name, value, type must stay.
struct Sent
{
    QString name;
    float value;
    int type;
    // Two NaN values count as equal here, although == on floats says otherwise; without that, a
    // list holding NaN would differ from itself.
    bool operator==(const Sent &o) const
    {
        return name == o.name && (value == o.value || (std::isnan(value) && std::isnan(o.value))) && type == o.type;
    }
};
using SentList = QList<Sent>;

// QtTest frees the text with delete[], so it has to come from qstrdup. An entry prints as
// name=value/type, for example MNT_STAB_ROLL=1/2.
char *toStringOf(const SentList &list)
{
    QStringList parts;
    for (const Sent &s : list)
        parts << QStringLiteral("%1=%2/%3").arg(s.name).arg(double(s.value)).arg(s.type);
    return qstrdup(qPrintable(parts.join(QStringLiteral(", "))));
}

} // namespace

namespace QTest {
// The specialization must be visible before the first QCOMPARE of two lists; it makes a mismatch
// print its entries.
template <> inline char *toString(const SentList &list) { return toStringOf(list); }
} // namespace QTest

using Action = std::function<void(CameraGimbleController &)>;
// Both types travel through test table columns, which addColumn and QFETCH handle as metatypes.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(SentList)

class TestCameraGimbleController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QtTest runs this before every table row. The cache outlives the controllers and the setters
    // write to it, so values from one row would otherwise reach the next.
    void init() { clearParameterCache(); }
    void initialMirror();
    void reload();
    void reloadKeepsWhatWasNotReported();
    void setters_data();
    void setters();
    void movingAnAxis();
    void axisWithoutOutputWritesNoServo();
    void rcInputDisable();
    void pageLists();
    void fieldProblems_data();
    void fieldProblems();
    void commandFrames_data();
    void commandFrames();
    void commandSequence();
    void stepsAndCentring_data();
    void stepsAndCentring();
    void orientationReports();
    void shortOrientationPayload();
    void cameraChoice();
    void currentCameraName_data();
    void currentCameraName();
    void cameraResolutions_data();
    void cameraResolutions();

private:
    // The COMMAND_LONG frames `action` made the vehicle receive, fenced by barriers; *fenced false
    // when a barrier is missing.
    QList<FakeVehicle::Frame> commandsBy(const std::function<void()> &action, bool *fenced);
    // The PARAM_SETs that `action` makes the vehicle receive (a barrier closes the list).
    SentList sentBy(const std::function<void()> &action);
    // One vehicle and one link serve all tests and its frame list keeps growing, so tests look
    // only at the span between two barriers.
    FakeVehicle m_vehicle;
};

void TestCameraGimbleController::initTestCase()
{
    // With automatic parameter replies off, a value found in the cache after a setter did not come
    // back from the vehicle.
    m_vehicle.setParamAutoReply(false);
    const QString error = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    // A failure here makes QtTest skip the test functions, which all rely on the open link.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Turns the frames between two barriers into the list of parameters sent, in the order they
// arrived.
SentList TestCameraGimbleController::sentBy(const std::function<void()> &action)
{
    // The barrier gives its own frame index, so the span starts one later. A negative result for a
    // missing barrier leaves from at 0 or below, which the check further down catches.
    const int from = stationBarrier(m_vehicle) + 1;
    action();
    const int end = stationBarrier(m_vehicle);
    SentList out;
    if (from <= 0 || end < 0)
        return {{QStringLiteral("no barrier"), 0, 0}};
    // A missing barrier yields a made-up entry and not an empty list, since many tests expect an
    // empty list and would pass without having seen anything.
    for (int i = from; i < end; ++i) {
        if (m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_SET)
            continue;
        const auto set = m_vehicle.frame(i).decode<mavlink_param_set_t>();
        // A PARAM_SET name fills up to 16 bytes and has no terminator at full length, as with
        // SERVO11_FUNCTION, so the length goes along.
        out.append({MavFrames::fixedText(set.param_id, 16), set.param_value, int(set.param_type)});
    }
    return out;
}

// The values a page shows before any parameter has arrived.
void TestCameraGimbleController::initialMirror()
{
    CameraGimbleController c;
    // RC inputs are kept as the parameter value minus 4, so -4 stands for the parameter's 0, no
    // input.
    QCOMPARE(c.getTiltRcChannel(), -4);
    QCOMPARE(c.getRollRcChannel(), -4);
    QCOMPARE(c.getPanRcChannel(), -4);
    // Output 0 here means not found yet. The axis still counts as enabled, unlike one that was
    // switched off with setTiltOutChannel(0).
    QCOMPARE(c.getTiltOutChannel(), 0);
    QCOMPARE(c.getPanOutChannel(), 0);
    QVERIFY(c.getIsTiltEnabled() && c.getIsRollEnabled() && c.getIsPanEnabled());
    QCOMPARE(c.getRollMinAngleLimit(), -45.0);
    QCOMPARE(c.getRollMaxAngleLimit(), 45.0);
    QCOMPARE(c.getPanMinServoPwmLimit(), 1100);
    QCOMPARE(c.getPanMaxServoPwmLimit(), 1900);
    QCOMPARE(CameraGimbleController::rcInputPosition(c.getTiltRcChannel()), 0);
}

void TestCameraGimbleController::reload()
{
    const QList<QPair<const char *, float>> params = {
        {"SERVO3_FUNCTION", 8},    // motors' outputs are never a gimbal's
        {"SERVO9_FUNCTION", 7},    {"SERVO9_MIN", 1000},      {"SERVO11_FUNCTION", 7}, {"SERVO11_MIN", 1050},
        {"SERVO11_MAX", 1950},     {"SERVO11_REVERSED", 1},  {"SERVO12_FUNCTION", 6}, {"SERVO12_MAX", 2000},
        {"MNT_RC_IN_TILT", 6},     {"MNT_RC_IN_ROLL", 0},    {"MNT_RC_IN_PAN", 12},   {"MNT_ANGMIN_TIL", -9000},
        {"MNT_ANGMAX_TIL", 1500.5f}, {"MNT_STAB_TILT", 1},   {"MNT_STAB_PAN", 0},     {"MNT_TYPE", 1},
        {"MNT_DEFLT_MODE", 3},     {"RELAY_DEFAULT", 1},     {"CAM_TRIGG_TYPE", 1},   {"CAM_SERVO_OFF", 1100},
        {"CAM_SERVO_ON", 1900},    {"CAM_TRIGG_DIST", 25.9f}, {"CAM_DURATION", 10},   {"RELAY_PIN", 54}};
    // Every parameter carries the total count and its own index, as a vehicle's parameter download
    // does.
    for (int i = 0; i < params.size(); ++i)
        receiveParameter(QString::fromLatin1(params[i].first), params[i].second, uint16_t(params.size()), uint16_t(i));
    CameraGimbleController c;
    c.getAllUpdateValueFromDatabase();
    // Outputs are kept minus 4 as well: 11 - 4 = 7. The limits below must come from that same
    // output, so SERVO9_MIN's 1000 may not show up.
    QCOMPARE(c.getTiltOutChannel(), 7); // output 11, the higher of the two
    QCOMPARE(c.getTiltMinServoPwmLimit(), 1050);
    QCOMPARE(c.getTiltMaxServoPwmLimit(), 1950);
    QVERIFY(c.getTiltServoReverse());
    // The only output with the roll function is SERVO3, outside the gimbal's range, so roll stays
    // unfound.
    QCOMPARE(c.getRollOutChannel(), 0);
    QCOMPARE(c.getPanOutChannel(), 8);
    QCOMPARE(c.getPanMaxServoPwmLimit(), 2000);
    QCOMPARE(c.getPanMinServoPwmLimit(), 1100); // not reported for output 12
    // 6 - 4 = 2 for tilt, 0 - 4 = -4 for roll and 12 - 4 = 8 for pan.
    QCOMPARE(c.getTiltRcChannel(), 2);
    QCOMPARE(c.getRollRcChannel(), -4);
    QCOMPARE(c.getPanRcChannel(), 8);
    // Angle limits are mirrored in the parameter's own scale, without a conversion to degrees,
    // although the starting values are -45 and 45.
    QCOMPARE(c.getTiltMinAngleLimit(), -9000.0);
    QCOMPARE(c.getTiltMaxAngleLimit(), 1500.5);
    QVERIFY(c.getTiltStabilize());
    QVERIFY(!c.getPanStabilize());
    QCOMPARE(c.getGimbalSettingType(), 1);
    QCOMPARE(c.getGimbalSettingDefaultMode(), 3);
    QCOMPARE(c.getCameraRelay(), 1);
    QCOMPARE(c.getCameraTriggerType(), 1);
    QCOMPARE(c.getCameraServoOff(), 1100);
    QCOMPARE(c.getCameraServoOn(), 1900);
    // The distance is held as a whole number, and 25.9 is cut to 25, not rounded to 26.
    QCOMPARE(c.getCameratriggerDistance(), 25);
    QCOMPARE(c.getCameratriggerDuration(), 10);
    QCOMPARE(c.getCamRelayPin(), 54);
}

// A reload changes only the fields whose parameter is in the cache; the others keep the value they
// had, be it the starting one or one from an earlier reload.
void TestCameraGimbleController::reloadKeepsWhatWasNotReported()
{
    receiveParameter("MNT_TYPE", 1, 2, 0);
    receiveParameter("CAM_SERVO_ON", 1800, 2, 1);
    CameraGimbleController c;
    c.getAllUpdateValueFromDatabase();
    // The cache's last look-up (CAM_SERVO_ON) must not leak into the fields it does not hold.
    QCOMPARE(c.getCameraServoOff(), 0);
    QCOMPARE(c.getCamRelayPin(), 0);
    QCOMPARE(c.getTiltMinAngleLimit(), -45.0);
    QCOMPARE(c.getCameraServoOn(), 1800);
    clearParameterCache();
    // With an empty cache the second reload finds nothing, so the values from the first must
    // survive.
    c.getAllUpdateValueFromDatabase();
    QCOMPARE(c.getGimbalSettingType(), 1);
    QCOMPARE(c.getCameraServoOn(), 1800);
}

// Each row runs an action on a fresh controller and lists exactly what the vehicle must receive.
// An empty list means that nothing may be sent.
void TestCameraGimbleController::setters_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<SentList>("sent");
    using C = CameraGimbleController;
    QTest::newRow("stabilize") << Action([](C &c) { c.setRollStabilize(true); })
                               << SentList{{"MNT_STAB_ROLL", 1, 2}};
    // Roll stabilization starts as false, so setting false is no change and sends nothing.
    QTest::newRow("stabilize unchanged") << Action([](C &c) { c.setRollStabilize(false); }) << SentList{};
    // The setter adds the 4 back: input 3 is written as RC7.
    QTest::newRow("rc input") << Action([](C &c) { c.setRollRcChannel(3); }) << SentList{{"MNT_RC_IN_ROLL", 7, 2}};
    // The list has positions 0 to 8, and 9 would name RC13, so nothing is sent.
    QTest::newRow("rc input beyond the list") << Action([](C &c) { c.setPanRcChannel(9); }) << SentList{};
    // The value goes out as given, with no factor of 100, and with another parameter type than the
    // switches and channels.
    QTest::newRow("min angle unscaled") << Action([](C &c) { c.setTiltMinAngleLimit(-4500); })
                                        << SentList{{"MNT_ANGMIN_TIL", -4500, 4}};
    // 45 is the limit the controller starts with, so this sends nothing.
    QTest::newRow("max angle unchanged") << Action([](C &c) { c.setPanMaxAngleLimit(45); }) << SentList{};
    // A limit that is no number never reaches the vehicle.
    QTest::newRow("angle not finite refused") << Action([](C &c) {
        c.setRollMaxAngleLimit(qQNaN());
        c.setRollMinAngleLimit(qInf());
        c.setPanMinAngleLimit(-qInf());
        // 1e300 is finite as a double but lies beyond the range of the float a PARAM_SET carries,
        // so a check for finiteness before the conversion would not be enough.
        c.setTiltMaxAngleLimit(1e300);
    }) << SentList{};
    // The second call finds the value already set, so one frame is expected, not two.
    QTest::newRow("gimbal type") << Action([](C &c) { c.setGimbalSettingType(1); c.setGimbalSettingType(1); })
                                 << SentList{{"MNT_TYPE", 1, 2}};
    QTest::newRow("camera settings") << Action([](C &c) {
        c.setGimbalSettingDefaultMode(2);
        c.setCameraRelay(1);
        c.setCameraTriggerType(1);
        c.setCameraServoOff(1100);
        c.setCameraServoOn(1900);
        c.setCameratriggerDistance(30);
        c.setCameratriggerDuration(10);
    }) << SentList{{"MNT_DEFLT_MODE", 2, 2}, {"RELAY_DEFAULT", 1, 2}, {"CAM_TRIGG_TYPE", 1, 2},
                   {"CAM_SERVO_OFF", 1100, 2}, {"CAM_SERVO_ON", 1900, 2}, {"CAM_TRIGG_DIST", 30, 2},
                   {"CAM_DURATION", 10, 2}};
    // Unlike the other setters, this one does not compare with the old value: 0 is also what it
    // starts with, and still both calls send.
    QTest::newRow("relay pin every time") << Action([](C &c) { c.setCamRelayPin(0); c.setCamRelayPin(0); })
                                          << SentList{{"RELAY_PIN", 0, 2}, {"RELAY_PIN", 0, 2}};
    // The output has to be chosen first, since the PWM and reverse setters build their parameter
    // name from it: 5 + 4 gives SERVO9.
    QTest::newRow("pwm on the axis output") << Action([](C &c) {
        c.setPanOutChannel(5); // output 9
        c.setPanMinServoPwmLinit(1000);
        c.setPanMaxServoPwmLinit(1900); // unchanged
        c.setPanServoReverse(true);
    }) << SentList{{"SERVO9_FUNCTION", 6, 2}, {"SERVO9_MIN", 1000, 2}, {"SERVO9_REVERSED", 1, 2}};
}

void TestCameraGimbleController::setters()
{
    QFETCH(Action, action);
    QFETCH(SentList, sent);
    CameraGimbleController c;
    const SentList got = sentBy([&] { action(c); });
    QCOMPARE(got, sent);
    // The cache holds what the vehicle was sent.
    for (const Sent &s : sent) {
        // The optional keeps a parameter missing from the cache apart from one stored as 0. Every
        // entry is checked against the final cache, so a row that sends one name twice must send
        // the same value both times.
        const std::optional<float> cached = ReadDatabase::cachedValue(s.name);
        QVERIFY2(cached.has_value(), qPrintable(s.name));
        if (!std::isnan(s.value))
            QCOMPARE(*cached, s.value);
    }
}

void TestCameraGimbleController::movingAnAxis()
{
    receiveParameter("SERVO9_FUNCTION", 7, 1, 0);
    CameraGimbleController c;
    c.getAllUpdateValueFromDatabase();
    QCOMPARE(c.getTiltOutChannel(), 5);
    // The old output is released before the new one gets the function, so the vehicle never has
    // two outputs driving tilt. The names are 5 + 4 = 9 and 2 + 4 = 6.
    QCOMPARE(sentBy([&] { c.setTiltOutChannel(2); }),
             SentList({{"SERVO9_FUNCTION", 0, 2}, {"SERVO6_FUNCTION", 7, 2}}));
    QCOMPARE(ReadDatabase::cachedValue("SERVO9_FUNCTION").value_or(-1), 0.0f);
    QCOMPARE(ReadDatabase::cachedValue("SERVO6_FUNCTION").value_or(-1), 7.0f);
    // Switching off only releases the current output; there is no new one to claim.
    QCOMPARE(sentBy([&] { c.setTiltOutChannel(0); }), SentList({{"SERVO6_FUNCTION", 0, 2}}));
    QCOMPARE(c.getTiltOutChannel(), 0);
    QVERIFY(!c.getIsTiltEnabled());
    // Already off, so the release is not sent again.
    QCOMPARE(sentBy([&] { c.setTiltOutChannel(0); }), SentList());
    // Back on from off: only the new output gets the function.
    QCOMPARE(sentBy([&] { c.setTiltOutChannel(3); }), SentList({{"SERVO7_FUNCTION", 7, 2}}));
    QVERIFY(c.getIsTiltEnabled());
    // From never found: nothing to release.
    QCOMPARE(sentBy([&] { c.setPanOutChannel(3); }), SentList({{"SERVO7_FUNCTION", 6, 2}}));
    // Nothing outside outputs 5 to 12 gets a mount function.
    QCOMPARE(sentBy([&] { c.setRollOutChannel(9); c.setRollOutChannel(-1); }), SentList());
    // Both calls are refused, 9 standing for output 13 and -1 for output 3, and the mirror stays
    // as it was.
    QCOMPARE(c.getRollOutChannel(), 0);
}

// Without an output the PWM and reverse setters must do nothing, both before the axis is switched
// off and after it.
void TestCameraGimbleController::axisWithoutOutputWritesNoServo()
{
    CameraGimbleController c;
    // Never found, then switched off: SERVO0_* or SERVO4_* (a motor's output) must not be written.
    QCOMPARE(sentBy([&] {
                 c.setRollMinServoPwmLinit(1000);
                 c.setRollServoReverse(true);
                 c.setRollOutChannel(0);
                 c.setRollMaxServoPwmLinit(2000);
                 c.setRollServoReverse(true);
             }),
             SentList());
    // The refused values must not stay in the mirror either, or the page would show limits the
    // vehicle never got.
    QCOMPARE(c.getRollMinServoPwmLimit(), 1100);
    QVERIFY(!c.getRollServoReverse());
}

void TestCameraGimbleController::rcInputDisable()
{
    CameraGimbleController c;
    // Position 1 is the first real input: 1 + 4 = RC5.
    QCOMPARE(sentBy([&] { c.setTiltRcChannel(1); }), SentList({{"MNT_RC_IN_TILT", 5, 2}}));
    QCOMPARE(c.getTiltRcChannel(), 1);
    // rcInputPosition turns the kept value back into a list position: 1 to 8 stay as they are, and
    // only -4 becomes 0, the "Disable" entry.
    QCOMPARE(CameraGimbleController::rcInputPosition(c.getTiltRcChannel()), 1);
    // "Disable" writes the autopilot's 0, and the gimbal override then finds no RC slot (-4 + 3).
    QCOMPARE(sentBy([&] { c.setTiltRcChannel(0); }), SentList({{"MNT_RC_IN_TILT", 0, 2}}));
    QCOMPARE(c.getTiltRcChannel(), -4);
    QCOMPARE(CameraGimbleController::rcInputPosition(c.getTiltRcChannel()), 0);
    // An input the list does not name (RC4) selects nothing.
    QCOMPARE(CameraGimbleController::rcInputPosition(0), -1);
    QCOMPARE(CameraGimbleController::rcInputPosition(9), -1);
}

void TestCameraGimbleController::pageLists()
{
    using C = CameraGimbleController;
    // "Disable" plus outputs 5 to 12. A list position is the output minus 4, which is why the last
    // entry, at 8, reads Channel 12.
    QCOMPARE(C::outputChannelLabels().size(), 9);
    QCOMPARE(C::outputChannelLabels().first(), QStringLiteral("Disable"));
    QCOMPARE(C::outputChannelLabels().last(), QStringLiteral("Channel 12"));
    QCOMPARE(C::rcInputLabels().at(1), QStringLiteral("RC5"));
    QCOMPARE(C::rcInputLabels().size(), 9);
    QCOMPARE(C::gimbalTypeLabels().size(), 6);
    // The setter for the default mode sends its argument unchanged, so an entry's position has to
    // equal the parameter value.
    QCOMPARE(C::defaultModeLabels().at(3), QStringLiteral("RC Targeting"));
    QCOMPARE(C::relayDefaultLabels(), QStringList({"LOW", "HIGH"}));
    QCOMPARE(C::triggerTypeLabels(), QStringList({"Servo", "Relay"}));
}

// An empty problem means the text is accepted. The messages are compared whole, so their wording
// must match letter for letter.
void TestCameraGimbleController::fieldProblems_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    using C = CameraGimbleController;
    const QString tiltMin = "Tilt Minimum Gimbal angle value is incorrect. Please enter value between -18000 to 17999.";
    QTest::newRow("angle low end") << int(C::TiltMinAngleField) << "-18000" << QString();
    QTest::newRow("angle high end") << int(C::TiltMinAngleField) << "17999" << QString();
    // The range is not symmetric: -18000 is allowed but 18000 is not, the highest value being
    // 17999.
    QTest::newRow("angle 18000") << int(C::TiltMinAngleField) << "18000" << tiltMin;
    // Empty text is not read as 0, which would be in range; it gets the same message as a number
    // outside the range.
    QTest::newRow("angle empty") << int(C::TiltMinAngleField) << "" << tiltMin;
    QTest::newRow("pan max angle") << int(C::PanMaxAngleField) << "-18001"
                                   << "Pan Maximum Gimbal angle value is incorrect. Please enter value between -18000 to 17999.";
    QTest::newRow("roll min pwm 499") << int(C::RollMinPwmField) << "499"
                                      << "Roll Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200.";
    QTest::newRow("roll min pwm 500") << int(C::RollMinPwmField) << "500" << QString();
    // The two ends of a servo's travel have different lower bounds: a maximum starts at 800, while
    // a minimum may go down to 500.
    QTest::newRow("tilt max pwm 799") << int(C::TiltMaxPwmField) << "799"
                                      << "Tilt Maximum Servo PWM value is incorrect. Please enter value between 800 to 2200.";
    QTest::newRow("pan max pwm 2200") << int(C::PanMaxPwmField) << "2200" << QString();
    QTest::newRow("servo off 999") << int(C::ServoOffField) << "999"
                                   << "Camera Servo Off Value is Incorrect. Please enter value between 1000 to 2000.";
    QTest::newRow("servo on 2001") << int(C::ServoOnField) << "2001"
                                   << "Camera Servo On Value is Incorrect. Please enter value between 1000 to 2000.";
    // The upper end itself is allowed.
    QTest::newRow("distance 1000") << int(C::TriggerDistanceField) << "1000" << QString();
    QTest::newRow("distance text") << int(C::TriggerDistanceField) << "far"
                                   << "Camera Trigger Distance value is incorrect. Please enter value between 0 to 1000.";
    QTest::newRow("duration 51") << int(C::TriggerDurationField) << "51"
                                 << "Camera Trigger Duration value is incorrect. Please enter value between 0 to 50.";
    QTest::newRow("relay pin -1") << int(C::RelayPinField) << "-1"
                                  << "Camera relay pin value is incorrect. Please enter value between 0 to 50.";
    // FieldCount used as an index names no field, so the answer is a general message and the text
    // is not looked at.
    QTest::newRow("no such field") << int(C::FieldCount) << "1" << "Unknown field.";
}

void TestCameraGimbleController::fieldProblems()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // An accepted field may return a null or an empty QString, as the two compare equal.
    QCOMPARE(CameraGimbleController::fieldProblem(field, text), problem);
}

// Works like sentBy, but a list of frames has no room for a marker entry, so a missing barrier is
// told through the flag. Callers must check it before trusting an empty list.
QList<FakeVehicle::Frame> TestCameraGimbleController::commandsBy(const std::function<void()> &action, bool *fenced)
{
    const int from = stationBarrier(m_vehicle) + 1;
    action();
    const int end = stationBarrier(m_vehicle);
    *fenced = from > 0 && end >= 0;
    QList<FakeVehicle::Frame> out;
    // Without both barriers the indices are meaningless, so the loop does not start and the list
    // stays empty.
    for (int i = from; *fenced && i < end; ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_COMMAND_LONG)
            out.append(m_vehicle.frame(i));
    }
    return out;
}

using Params = QVector<float>;

void TestCameraGimbleController::commandFrames_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("command");
    QTest::addColumn<Params>("params");
    using C = CameraGimbleController;
    // Angles go out in hundredths of a degree: pitch -30 becomes -3000 in the first parameter and
    // yaw 90 becomes 9000 in the third.
    QTest::newRow("mount control") << Action([](C &c) { c.gimbalControlValue(-30, 90); }) << 205
                                   << Params{-3000, 0, 9000, 0, 0, 0, 2};
    // The expected values are multiplied as doubles and then narrowed to float. Multiplying as
    // floats could differ in the last bit.
    QTest::newRow("mount control fractions") << Action([](C &c) { c.gimbalControlValue(-12.345, -179.99); }) << 205
                                             << Params{float(-12.345 * 100.0), 0, float(-179.99 * 100.0), 0, 0, 0, 2};
    QTest::newRow("mount control centre") << Action([](C &c) { c.gimbalControlValue(0, 0); }) << 205
                                          << Params{0, 0, 0, 0, 0, 0, 2};
    // The shot is asked for by the 1 in the fifth parameter; the others stay 0.
    QTest::newRow("shoot") << Action([](C &c) { c.sendCameraTriggNowMsg(); }) << 203 << Params{0, 0, 0, 0, 1, 0, 0};
}

void TestCameraGimbleController::commandFrames()
{
    QFETCH(Action, action);
    QFETCH(int, command);
    QFETCH(Params, params);
    CameraGimbleController c;
    bool fenced = false;
    const QList<FakeVehicle::Frame> frames = commandsBy([&] { action(c); }, &fenced);
    QVERIFY(fenced);
    // One call must give one command, with no repeat, or a single press could trigger two shots.
    QCOMPARE(frames.size(), 1);
    const FakeVehicle::Frame &frame = frames.first();
    QCOMPARE(frame.version, 2);
    QVERIFY(!frame.isSigned);
    QCOMPARE(int(frame.sysid), 255);
    // commandSequence relies on this 0 to tell the controller's frames from those of the camera
    // trigger.
    QCOMPARE(int(frame.compid), 0);
    // COMMAND_LONG has 33 payload bytes. MAVLink 2 drops trailing zero bytes, and the last byte is
    // the confirmation, which is 0, so 32 remain.
    QCOMPARE(int(frame.msg.len), 32);
    // A 10-byte header, 32 bytes of payload and a 2-byte checksum. A signature would add 13 more.
    QCOMPARE(frame.bytes().size(), 44);
    const auto cmd = frame.decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), command);
    QCOMPARE(int(cmd.target_system), 1);
    QCOMPARE(int(cmd.target_component), 1);
    QCOMPARE(int(cmd.confirmation), 0);
    QCOMPARE((Params{cmd.param1, cmd.param2, cmd.param3, cmd.param4, cmd.param5, cmd.param6, cmd.param7}), params);
}

// Interleaves two controllers and another sender, so a counter kept per object or shared with the
// camera would show up as a repeat or a gap.
void TestCameraGimbleController::commandSequence()
{
    CameraGimbleController *gimbal = CameraGimbleController::getInstance();
    CameraGimbleController other;
    CameraTriggerController camera;
    bool fenced = false;
    // Both objects share the class's counter; the camera sender between them has its own.
    const QList<FakeVehicle::Frame> frames = commandsBy(
        [&] {
            // Each round sends three frames, two of them from controllers: 450 in all and 300 to
            // follow, more than the 256 values a sequence byte can hold.
            for (int i = 0; i < 150; ++i) {
                gimbal->sendCameraTriggNowMsg();
                camera.sendCameraTrigger();
                other.gimbalControlValue(1, 1);
            }
        },
        &fenced);
    QVERIFY(fenced);
    QCOMPARE(frames.size(), 450);
    QList<int> mine;
    for (const FakeVehicle::Frame &f : frames) {
        if (f.compid == 0)
            mine.append(f.seq);
    }
    QCOMPARE(mine.size(), 300);
    int wraps = 0;
    for (int i = 1; i < mine.size(); ++i) {
        // The sequence number is one byte, so 255 is followed by 0.
        QCOMPARE(mine.at(i), (mine.at(i - 1) + 1) % 256);
        wraps += mine.at(i) == 0 ? 1 : 0;
    }
    // One wrap is right as long as the first number is below 213. Starting at 213, the 300th
    // number would be (213 + 299) % 256 = 0, a second wrap.
    QCOMPARE(wraps, 1);
}

// The rows with a report start from pitch -20 and yaw 10, set in the test function. Before any
// report nothing may be sent, as a step would have no known angle to start from.
void TestCameraGimbleController::stepsAndCentring_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<Params>("sent"); // pitch and yaw x 100 of the one command, empty: none
    using C = CameraGimbleController;
    QTest::newRow("centre before report") << Action([](C &c) { c.centerGimbal(); }) << false << Params{};
    QTest::newRow("pitch step before report") << Action([](C &c) { c.gimbalPitchStep(1); }) << false << Params{};
    QTest::newRow("yaw step before report") << Action([](C &c) { c.gimbalYawStep(-1); }) << false << Params{};
    QTest::newRow("centre") << Action([](C &c) { c.centerGimbal(); }) << true << Params{0, 0};
    // -20 - 1 = -21 goes out as -2100. The yaw is sent too, at its reported 10, because one
    // command sets both angles.
    QTest::newRow("pitch down") << Action([](C &c) { c.gimbalPitchStep(-1); }) << true << Params{-2100, 1000};
    // A step does not move the kept angle, only a report does, so both presses ask for -19.
    QTest::newRow("pitch up twice from the same report") << Action([](C &c) {
        c.gimbalPitchStep(1);
        c.gimbalPitchStep(1);
    }) << true << Params{-1900, 1000, -1900, 1000};
    QTest::newRow("yaw right") << Action([](C &c) { c.gimbalYawStep(1); }) << true << Params{-2000, 1100};
    // The argument is a number of degrees, not just a direction: 10 - 5 = 5.
    QTest::newRow("yaw by five") << Action([](C &c) { c.gimbalYawStep(-5); }) << true << Params{-2000, 500};
}

void TestCameraGimbleController::stepsAndCentring()
{
    QFETCH(Action, action);
    QFETCH(bool, reported);
    QFETCH(Params, sent);
    CameraGimbleController c;
    // The report goes straight to the handler and not over the link, so the angles are in place
    // before the action runs.
    if (reported) {
        mavlink_mount_orientation_t report{};
        report.pitch = -20.0f;
        report.yaw = 10.0f;
        mavlink_message_t msg{};
        mavlink_msg_mount_orientation_encode(1, 1, &msg, &report);
        c._handleGimbalOrientation(&msg);
    }
    bool fenced = false;
    const QList<FakeVehicle::Frame> frames = commandsBy([&] { action(c); }, &fenced);
    QVERIFY(fenced);
    Params got;
    for (const FakeVehicle::Frame &f : frames) {
        const auto cmd = f.decode<mavlink_command_long_t>();
        QCOMPARE(int(cmd.command), 205);
        QCOMPARE(cmd.param7, 2.0f);
        // Two entries per command, pitch then yaw, so a row that sends two commands expects four
        // numbers.
        got << cmd.param1 << cmd.param3;
    }
    QCOMPARE(got, sent);
}

namespace {

// The order roll, pitch, yaw is what the braces in the table of reports rely on.
struct Report
{
    float roll, pitch, yaw;
};

} // namespace

// The rows build on each other through one controller, so their order matters. An angle is taken
// over and signalled only when it differs from the kept one by more than half a degree.
void TestCameraGimbleController::orientationReports()
{
    CameraGimbleController c;
    QStringList order;
    // Everything runs in one thread, so the slots are called directly and the list shows the order
    // in which the signals were emitted.
    connect(&c, &CameraGimbleController::gimbalRollChanged, this, [&] { order << "roll"; });
    connect(&c, &CameraGimbleController::gimbalPitchChanged, this, [&] { order << "pitch"; });
    connect(&c, &CameraGimbleController::gimbalYawChanged, this, [&] { order << "yaw"; });
    connect(&c, &CameraGimbleController::gimbalDataChanged, this, [&] { order << "data"; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each report and the signals it brings, in order, from the kept angles the rows before left.
    const QList<QPair<Report, QStringList>> reports = {
        {{0.3f, -45.0f, 10.0f}, {"pitch", "yaw", "data"}},
        {{0.3f, -45.0f, 10.0f}, {}},                     // a repeat
        {{0.5f, -44.5f, 10.5f}, {}},                     // exactly half a degree: kept
        {{nan, nan, nan}, {}},                           // no number: kept
        {{0.51f, -45.0f, 10.0f}, {"roll"}},
        {{-1.0f, -40.0f, -170.0f}, {"roll", "pitch", "yaw"}}, // the data signal only once
    };
    // Roll shows that small changes are not kept: after 0.3 and 0.5 the kept value is still 0, so
    // 0.51 is a change of more than half a degree. Had 0.3 been stored, the difference would be
    // 0.21 and no signal would come.
    for (int i = 0; i < reports.size(); ++i) {
        order.clear();
        mavlink_mount_orientation_t m{};
        m.roll = reports.at(i).first.roll;
        m.pitch = reports.at(i).first.pitch;
        m.yaw = reports.at(i).first.yaw;
        mavlink_message_t msg{};
        // The sender's component here is 154, while other tests use 1; the handler takes both.
        mavlink_msg_mount_orientation_encode(1, 154, &msg, &m);
        c._handleGimbalOrientation(&msg);
        QVERIFY2(order == reports.at(i).second, qPrintable(QStringLiteral("report %1: %2").arg(i).arg(order.join(' '))));
    }
    // The kept pitch and yaw are the last report's: a centre-relative step starts from them.
    bool fenced = false;
    const QList<FakeVehicle::Frame> frames = commandsBy([&] { c.gimbalYawStep(1); }, &fenced);
    QVERIFY(fenced);
    QCOMPARE(frames.size(), 1);
    const auto cmd = frames.first().decode<mavlink_command_long_t>();
    // The last report had pitch -40 and yaw -170. The pitch goes out unchanged, and the yaw step
    // gives -170 + 1 = -169.
    QCOMPARE(cmd.param1, -4000.0f);
    QCOMPARE(cmd.param3, -16900.0f);
    c._handleGimbalOrientation(nullptr); // no message: nothing happens
}

void TestCameraGimbleController::shortOrientationPayload()
{
    CameraGimbleController c;
    mavlink_mount_orientation_t m{};
    m.roll = 5.0f;
    m.pitch = 6.0f;
    m.yaw = 7.0f;
    mavlink_message_t msg{};
    mavlink_msg_mount_orientation_encode(1, 1, &msg, &m);
    // The first, complete report sets all three angles, so the zeros read from the short one count
    // as changes.
    c._handleGimbalOrientation(&msg);
    // A payload cut after roll: pitch and yaw read as 0, the bytes beyond are not read.
    msg.len = 8;
    // The 8 bytes left are the time stamp and the roll. The 12 behind them become a huge but
    // finite float, which would not be turned away as NaN: reading it would spoil the step checked
    // at the end.
    memset(reinterpret_cast<char *>(msg.payload64) + 8, 0x7f, 12);
    QStringList order;
    connect(&c, &CameraGimbleController::gimbalPitchChanged, this, [&] { order << "pitch"; });
    connect(&c, &CameraGimbleController::gimbalYawChanged, this, [&] { order << "yaw"; });
    connect(&c, &CameraGimbleController::gimbalRollChanged, this, [&] { order << "roll"; });
    c._handleGimbalOrientation(&msg);
    // Pitch falls from 6 to 0 and yaw from 7 to 0. Roll is still inside the payload and unchanged
    // at 5, so it gives no signal.
    QCOMPARE(order, (QStringList{"pitch", "yaw"}));
    bool fenced = false;
    const QList<FakeVehicle::Frame> frames = commandsBy([&] { c.gimbalPitchStep(2); }, &fenced);
    QVERIFY(fenced);
    QCOMPARE(frames.size(), 1);
    // Two degrees from the zero that was read, not from the earlier 6, which would give 800.
    QCOMPARE(frames.first().decode<mavlink_command_long_t>().param1, 200.0f);
    QCOMPARE(frames.first().decode<mavlink_command_long_t>().param3, 0.0f);
}

void TestCameraGimbleController::cameraChoice()
{
    CameraGimbleController c;
    QCOMPARE(c.getCameraId(), QString());
    QCOMPARE(c.getCameraCurretIndex(), 0);
    QSignalSpy changed(&c, &CameraGimbleController::cameraSettingChange);
    c.setCameraId(QStringLiteral("/dev/video2"), 1);
    c.setCameraId(QStringLiteral("/dev/video2"), 1); // unchanged: announced again
    QCOMPARE(changed.count(), 2);
    // The second emission's first argument: the signal carries the id.
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("/dev/video2"));
    QCOMPARE(c.getCameraId(), QStringLiteral("/dev/video2"));
    QCOMPARE(c.getCameraCurretIndex(), 1);

    FakeCameraList cameras;
    c.setCameraListSource(&cameras);
    QCOMPARE(c.getAvailableCameraList(), QStringList());
    // The source is asked on each call, so a camera plugged in later appears without setting the
    // source again.
    cameras.names = QStringList{"/dev/video0", "/dev/video2"};
    QCOMPARE(c.getAvailableCameraList(), cameras.names);
    // The list was declared after the controller and is destroyed before it, so the controller's
    // pointer to it is taken back first.
    c.setCameraListSource(nullptr);
}

// The index counts from 0 here, and one outside the list gives an empty name; it is not moved to
// the nearest camera.
void TestCameraGimbleController::currentCameraName_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 2 << 0 << "/dev/video0";
    QTest::newRow("last") << 2 << 1 << "/dev/video1";
    QTest::newRow("past the end") << 2 << 2 << "";
    QTest::newRow("negative") << 2 << -1 << "";
    QTest::newRow("highest int") << 2 << std::numeric_limits<int>::max() << "";
    QTest::newRow("no camera") << 0 << 0 << "";
}

void TestCameraGimbleController::currentCameraName()
{
    QFETCH(int, cameras);
    QFETCH(int, index);
    QFETCH(QString, name);
    // Declared before the controller, so it is still alive when the controller is destroyed.
    FakeCameraList list;
    for (int i = 0; i < cameras; ++i)
        list.names << QStringLiteral("/dev/video%1").arg(i);
    CameraGimbleController c;
    c.setCameraListSource(&list);
    // The id matches none of the names, which shows that the name is found by index alone.
    c.setCameraId(QStringLiteral("cam"), index);
    QCOMPARE(c.currentCameraName(), name);
}

// Here the index counts from 1 and is clamped: anything below 1 means the first camera and
// anything beyond the list means the last.
void TestCameraGimbleController::cameraResolutions_data()
{
    QTest::addColumn<int>("cameras");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("texts");
    const QStringList first{"1920x1080", "640x480"};
    const QStringList second{"4000x3000"};
    const QStringList third{};
    QTest::newRow("first") << 3 << 1 << first;
    QTest::newRow("zero is the first") << 3 << 0 << first;
    QTest::newRow("negative is the first") << 3 << -7 << first;
    // Taking 1 from the lowest int would overflow, so the clamp has to come before the shift to a
    // zero-based position.
    QTest::newRow("lowest int is the first") << 3 << std::numeric_limits<int>::min() << first;
    QTest::newRow("second") << 3 << 2 << second;
    QTest::newRow("third has none") << 3 << 3 << third;
    // Only two cameras are listed, so the last one has a resolution to show; an empty answer would
    // not prove the clamp.
    QTest::newRow("past the end is the last") << 2 << 5 << second;
    QTest::newRow("highest int is the last") << 2 << std::numeric_limits<int>::max() << second;
    QTest::newRow("no camera") << 0 << 1 << QStringList();
}

void TestCameraGimbleController::cameraResolutions()
{
    QFETCH(int, cameras);
    QFETCH(int, index);
    QFETCH(QStringList, texts);
    FakeCameraList list;
    const QList<QList<QSize>> all = {{QSize(1920, 1080), QSize(640, 480)}, {QSize(4000, 3000)}, {}};
    // Only the first few entries are used, so the number of cameras decides which one is last.
    for (int i = 0; i < cameras; ++i) {
        list.names << QStringLiteral("/dev/video%1").arg(i);
        list.resolutions << all.at(i);
    }
    CameraGimbleController c;
    c.setCameraListSource(&list);
    QCOMPARE(c.getAvailableCameraRes(index), texts);
    // Only the chosen camera is asked for its resolutions, and with no camera nothing is asked.
    QCOMPARE(list.resolutionQueries, cameras > 0 ? 1 : 0);
}

// Creates a QCoreApplication, which gives the TCP link its event loop without needing a display.
QTEST_GUILESS_MAIN(TestCameraGimbleController)
#include "tst_cameragimblecontroller.moc"
