// The camera settings page's values applied in one call: what reaches the fake vehicle, in order,
// and the page's answer when a value is refused or the link is closed.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "vehiclecommands.h"

#include "camera/cameragimblecontroller.h"
#include "setup/cameragimbalsettings.h"

#include <QtTest>

using Writes = QList<QPair<QString, float>>;

namespace {

// This is the one shared instance, so a test that closes the port has to open it again for
// whichever test runs next.
MySerialPort *link() { return MySerialPort::getInstance(); }

// The four texts are read by position: minimum angle, maximum angle, minimum PWM, maximum PWM. A
// list that is too short gives empty strings through value(), not a crash.
QVariantMap axis(int output, int input, bool reverse, bool stabilize, const QStringList &texts)
{
    return {{"output", output}, {"input", input}, {"reverse", reverse}, {"stabilize", stabilize},
            {"minAngle", texts.value(0)}, {"maxAngle", texts.value(1)}, {"minPwm", texts.value(2)},
            {"maxPwm", texts.value(3)}};
}

// Tilt on output 5 from RC5, roll switched off, pan on output 7 from RC7; relay trigger.
QVariantMap page()
{
    // Outputs and inputs are list positions, not channel numbers: position 1 ends up as SERVO5 and
    // RC5, position 3 as SERVO7 and RC7, and 0 stands for no channel.
    return {{"tilt", axis(1, 1, true, true, {"-4500", "4500", "1000", "2000"})},
            {"roll", axis(0, 0, false, false, {"-45", "45", "1100", "1900"})},
            {"pan", axis(3, 3, false, true, {"-9000", "9000.7", "1100", "1900"})},
            {"gimbalType", 1}, {"defaultMode", 3}, {"relay", 1}, {"triggerType", 1},
            {"servoOff", "1100"}, {"servoOn", "1900"}, {"triggerDistance", "25.9"},
            {"triggerDuration", "10"}, {"relayPin", "5"}};
}

// The map comes in by value, so page() results can be altered in nested calls and each test row
// starts from the full valid page. An empty axisKey addresses the top level.
QVariantMap changed(QVariantMap map, const QString &axisKey, const QString &key, const QVariant &value)
{
    if (axisKey.isEmpty()) {
        map[key] = value;
        return map;
    }
    // toMap() returns a copy, so the altered axis has to be stored back under its key or the
    // change would be lost.
    QVariantMap a = map.value(axisKey).toMap();
    a[key] = value;
    map[axisKey] = a;
    return map;
}

} // namespace

// One fake vehicle and one open link serve the whole class, while each test builds its own
// controller so that no held settings carry over.
class TestCameraGimbalSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test and each data row. closedLinkSendsNothing expects no cached
    // SERVO5_FUNCTION, which a value left by an earlier test would spoil.
    void init() { clearParameterCache(); }
    void sendsThePage();
    void refusedPage_data();
    void refusedPage();
    void closedLinkSendsNothing();

private:
    FakeVehicle m_vehicle;
};

void TestCameraGimbalSettings::initTestCase()
{
    // Switched off before the link opens, so the fake vehicle does not answer parameter writes by
    // itself during these tests.
    m_vehicle.setParamAutoReply(false);
    // An empty text means the link is open. A failure here makes Qt Test skip the test functions,
    // which could not work without a link.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCameraGimbalSettings::sendsThePage()
{
    CameraGimbleController controller;
    QVariantMap answer;
    const QVariantMap values = page();
    const Writes sent = paramSetsDuring(m_vehicle, [&] {
        answer = CameraGimbalSettings::applyCameraSettings(values, controller);
    });
    QCOMPARE(answer.value("sent").toBool(), true);
    QCOMPARE(answer.value("answer").toString(), QStringLiteral("Parameters are sent to device"));
    // Each axis's output first, so that its limits go to that output; the roll axis has none and
    // writes no servo; values equal to the held ones are not sent again; the typed whole-number
    // settings drop their fraction, the angles keep it.
    const Writes expected{{"SERVO5_FUNCTION", 7}, {"MNT_ANGMAX_TIL", 4500}, {"SERVO5_MAX", 2000},
                          {"MNT_ANGMIN_TIL", -4500}, {"SERVO5_MIN", 1000}, {"MNT_RC_IN_TILT", 5},
                          {"SERVO5_REVERSED", 1}, {"MNT_STAB_TILT", 1},
                          {"SERVO7_FUNCTION", 6}, {"MNT_ANGMAX_PAN", 9000.7f}, {"MNT_ANGMIN_PAN", -9000},
                          {"MNT_RC_IN_PAN", 7}, {"MNT_STAB_PAN", 1},
                          {"MNT_TYPE", 1}, {"MNT_DEFLT_MODE", 3}, {"RELAY_DEFAULT", 1}, {"CAM_TRIGG_TYPE", 1},
                          {"CAM_SERVO_OFF", 1100}, {"CAM_SERVO_ON", 1900}, {"CAM_TRIGG_DIST", 25},
                          {"CAM_DURATION", 10}, {"RELAY_PIN", 5}};
    // The lists must match in order and length, so an extra or repeated write fails too. Pan's PWM
    // limits 1100 and 1900 are absent as already held, while tilt's 1000 and 2000 are sent.
    QCOMPARE(sent, expected);
    // The controller keeps the list position 1, not the servo number 5.
    QCOMPARE(controller.getTiltOutChannel(), 1);
    QVERIFY(!controller.getIsRollEnabled());
}

void TestCameraGimbalSettings::refusedPage_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("answer");
    const QString relayPin = "Camera relay pin value is incorrect. Please enter value between 0 to 50.";
    const QString tiltMin = "Tilt Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200.";
    const QString panAngle = "Pan Maximum Gimbal angle value is incorrect. Please enter value between -18000 to 17999.";
    QTest::newRow("relay pin") << changed(page(), "", "relayPin", "54") << relayPin;
    // Each value lies one step outside its range: 499 under 500, 18000 over 17999, 51 over 50. The
    // three answers come back together, one per line.
    QTest::newRow("every refusal, axes first")
        << changed(changed(changed(page(), "tilt", "minPwm", "499"), "pan", "maxAngle", "18000"), "", "relayPin", "51")
        << tiltMin + "\n" + panAngle + "\n" + relayPin;
    // The expected text is taken from the controller, so this row checks that its refusal reaches
    // the page, not how it is worded.
    QTest::newRow("empty field") << changed(page(), "roll", "minPwm", "")
                                 << CameraGimbleController::fieldProblem(CameraGimbleController::RollMinPwmField, "");
    // The ten choices are output and input for tilt, roll and pan, then gimbal type, default mode,
    // relay and trigger type; here the seventh is -1.
    QTest::newRow("no list choice") << changed(page(), "", "gimbalType", -1)
                                    << CameraGimbleController::choicesProblem({1, 1, 0, 0, 3, 3, -1, 3, 1, 1});
    // An invalid QVariant turns into an empty map: its four texts count as empty, and its output
    // and input as -1. They must not fall back to 0, which is a valid choice.
    QTest::newRow("missing axis") << changed(page(), "", "pan", QVariant())
                                  << QStringList{CameraGimbleController::fieldProblem(CameraGimbleController::PanMinAngleField, ""),
                                                 CameraGimbleController::fieldProblem(CameraGimbleController::PanMaxAngleField, ""),
                                                 CameraGimbleController::fieldProblem(CameraGimbleController::PanMinPwmField, ""),
                                                 CameraGimbleController::fieldProblem(CameraGimbleController::PanMaxPwmField, ""),
                                                 CameraGimbleController::choicesProblem({1, 1, 0, 0, -1, -1, 1, 3, 1, 1})}
                                         .join("\n");
}

void TestCameraGimbalSettings::refusedPage()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, answer);
    // Guards the rows whose expected text is computed: an empty one would let a missing refusal
    // pass.
    QVERIFY(!answer.isEmpty());
    CameraGimbleController controller;
    QVariantMap got;
    // One bad value holds back the whole page, including the settings that are valid.
    QCOMPARE(paramSetsDuring(m_vehicle, [&] { got = CameraGimbalSettings::applyCameraSettings(values, controller); }),
             Writes{});
    QCOMPARE(got.value("sent").toBool(), false);
    QCOMPARE(got.value("answer").toString(), answer);
}

void TestCameraGimbalSettings::closedLinkSendsNothing()
{
    CameraGimbleController controller;
    link()->closeSerialPort(0);
    const QVariantMap got = CameraGimbalSettings::applyCameraSettings(page(), controller);
    // Reopened before the checks, because a failing QCOMPARE returns at once and would leave the
    // shared link closed.
    link()->openSerialPort();
    QCOMPARE(got.value("sent").toBool(), false);
    QCOMPARE(got.value("answer").toString(), QStringLiteral("Serial Port is Not Connected. Please Connect Serial port."));
    // The page asked for tilt output 1, so 0 shows that the controller did not take over values
    // that could not be sent.
    QCOMPARE(controller.getTiltOutChannel(), 0);
    QVERIFY(!ReadDatabase::cachedValue("SERVO5_FUNCTION").has_value());
}

QTEST_MAIN(TestCameraGimbalSettings)
#include "tst_cameragimbalsettings.moc"
