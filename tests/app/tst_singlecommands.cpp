// The vehicle's single commands as the operator sends them: Reset all on the parameter page, Home
// position and the sprayer in the fly view. Each must reach the fake vehicle as its command with
// its parameters and header, and the page must say how the vehicle answered.

#include "app/flyviewpresenter.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "linkfixture.h"
#include "setup/advancesetting.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Each control is operated through its page object while a fake vehicle at the other end of a TCP
// link records the frames it receives and answers as the row dictates. A row arranges the answer,
// triggers the control, inspects the COMMAND_LONG frame and then waits for the page's answer
// signal and text. The link is opened once and shared by the rows. The last test takes the vehicle
// away and has to run after them, which Qt Test ensures by running the slots in declaration order.
constexpr uint8_t kDisarmed = 81;
constexpr uint32_t kLoiter = 5;

// Passed through the data table as int, so the enum needs no metatype declaration.
enum Control { ResetAll, HomePosition, SprayOn, SprayOff };

} // namespace

class TestSingleCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandReachesTheVehicle_data();
    void commandReachesTheVehicle();
    void refusedWithoutAVehicle();

private:
    // Kept for the whole class, so received frames pile up across rows. Each test notes
    // frameCount() first and looks only at frames from there on.
    FakeVehicle m_vehicle;
};

void TestSingleCommands::initTestCase()
{
    // A sprayer fitted: the fly view offers its controls.
    m_vehicle.setParameters({{QStringLiteral("SPRAY_ENABLE"), 1, 2}, {QStringLiteral("WPNAV_SPEED"), 500, 9}});
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    // An empty string means the link is open; otherwise the text says why it is not.
    const QString failure = openTcpLink(MySerialPort::getInstance(), m_vehicle, 200);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(MySerialPort::getInstance()->hasVehicleHeartbeat());
    // The fly view can offer the sprayer only once this parameter has arrived from the vehicle,
    // which happens some time after the link opens. Without this wait the spray rows could start
    // too early.
    QTRY_VERIFY_WITH_TIMEOUT(ReadDatabase::cachedValue(QStringLiteral("SPRAY_ENABLE")).has_value(), 5000);
}

void TestSingleCommands::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

void TestSingleCommands::commandReachesTheVehicle_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("command");
    // Qt Test compares column types exactly, so the rows must write 2.0f; a plain 2.0 is a double
    // and would abort the test.
    QTest::addColumn<float>("param1");
    QTest::addColumn<float>("param2");
    QTest::addColumn<int>("confirmation");
    QTest::addColumn<int>("headerComponent");
    QTest::addColumn<int>("vehicleResult"); // -1: no answer
    QTest::addColumn<QString>("shown");
    QTest::newRow("reset all, accepted") << int(ResetAll) << int(MAV_CMD_PREFLIGHT_STORAGE) << 2.0f << -1.0f << 1 << 190
                                         << int(MAV_RESULT_ACCEPTED)
                                         << "The vehicle reset every parameter to its default; reboot it for the "
                                            "defaults to take effect.";
    QTest::newRow("reset all, denied") << int(ResetAll) << int(MAV_CMD_PREFLIGHT_STORAGE) << 2.0f << -1.0f << 1 << 190
                                       << int(MAV_RESULT_DENIED) << "The parameters were not reset: denied.";
    // With no answer arranged, the row ends only when the page's own waiting time runs out, which
    // makes it the slowest one.
    QTest::newRow("reset all, silent") << int(ResetAll) << int(MAV_CMD_PREFLIGHT_STORAGE) << 2.0f << -1.0f << 1 << 190
                                       << -1 << "The parameters were not reset: no answer from the vehicle.";
    QTest::newRow("home position") << int(HomePosition) << int(MAV_CMD_GET_HOME_POSITION) << 0.0f << 0.0f << 1 << 190
                                   << int(MAV_RESULT_ACCEPTED) << "Home position request accepted";
    QTest::newRow("home position, unsupported") << int(HomePosition) << int(MAV_CMD_GET_HOME_POSITION) << 0.0f << 0.0f
                                                << 1 << 190 << int(MAV_RESULT_UNSUPPORTED)
                                                << "Home position request refused: unsupported";
    // The sprayer command keeps a header and a sequence of its own (component 0).
    QTest::newRow("spray on") << int(SprayOn) << int(MAV_CMD_DO_SPRAYER) << 1.0f << 0.0f << 0 << 0
                              << int(MAV_RESULT_ACCEPTED) << "Sprayer on accepted";
    QTest::newRow("spray off, failed") << int(SprayOff) << int(MAV_CMD_DO_SPRAYER) << 0.0f << 0.0f << 0 << 0
                                       << int(MAV_RESULT_FAILED) << "Sprayer off refused: failed";
}

void TestSingleCommands::commandReachesTheVehicle()
{
    QFETCH(int, control);
    QFETCH(int, command);
    QFETCH(float, param1);
    QFETCH(float, param2);
    QFETCH(int, confirmation);
    QFETCH(int, headerComponent);
    QFETCH(int, vehicleResult);
    QFETCH(QString, shown);
    // Answers arranged by the previous row would otherwise remain in force beside the new one.
    m_vehicle.clearCommandResults();
    m_vehicle.setCommandResult(uint16_t(command), vehicleResult);

    FlyViewPresenter flyView;
    // Kept below the 3000 ms granted for the answer signal at the end of the test.
    flyView.setCommandTimeoutMs(1000);
    AdvanceSetting *parameters = AdvanceSetting::getInstance();
    // Both spies must exist before the control is used, since a spy does not see signals emitted
    // before it was created.
    QSignalSpy resetAnswers(parameters, &AdvanceSetting::resetAnswered);
    QSignalSpy flyAnswers(&flyView, &FlyViewPresenter::commandAnswered);
    const int from = m_vehicle.frameCount();
    switch (control) {
    case ResetAll:
        QVERIFY(parameters->resetAllParameters());
        // The call only sends the command. The page stays in its waiting state until the vehicle
        // answers or the time is up, and must have left it by the end of the row.
        QVERIFY(parameters->resetWaiting());
        break;
    case HomePosition:
        QVERIFY(flyView.canRequestHome());
        flyView.requestHome();
        break;
    // Both rows use the same call and differ only in the flag, which becomes param1: 1 for on, 0
    // for off.
    case SprayOn:
    case SprayOff:
        QVERIFY(flyView.sprayerFitted());
        QVERIFY(flyView.canSpray());
        flyView.setSprayer(control == SprayOn);
        break;
    }
    const int at = m_vehicle.waitForFrame(
        [&](const FakeVehicle::Frame &f) {
            // The message id is tested first because decoding another message as a COMMAND_LONG
            // would give meaningless fields.
            return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == command;
        },
        3000, from);
    QVERIFY(at >= 0);
    const mavlink_command_long_t sent = m_vehicle.frame(at).decode<mavlink_command_long_t>();
    QCOMPARE(sent.param1, param1);
    QCOMPARE(sent.param2, param2);
    QCOMPARE(int(sent.confirmation), confirmation);
    QCOMPARE(int(sent.target_system), 1);
    QCOMPARE(int(sent.target_component), 1);
    QCOMPARE(int(m_vehicle.frame(at).sysid), 255);
    // The station's system id is the same for every row, while the component is 190 for reset and
    // home but 0 for the sprayer.
    QCOMPARE(int(m_vehicle.frame(at).compid), headerComponent);
    // Only the one command left the station for this control.
    int commands = 0;
    // Counts commands of any kind since the control was used, adding 1 for each match, so an extra
    // command of another type fails the row as well.
    for (int i = from; i < m_vehicle.frameCount(); ++i)
        commands += m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_COMMAND_LONG;
    QCOMPARE(commands, 1);

    if (control == ResetAll) {
        // The silent row needs the full kResetAnswerMs before the signal comes; the extra two
        // seconds are slack for a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(resetAnswers.count(), 1, AdvanceSetting::kResetAnswerMs + 2000);
        // The first signal argument is the success flag: true for an accepted reset, false for
        // both the denied row and the silent one (-1).
        QCOMPARE(resetAnswers.at(0).at(0).toBool(), vehicleResult == MAV_RESULT_ACCEPTED);
        QCOMPARE(resetAnswers.at(0).at(1).toString(), shown);
        QVERIFY(!parameters->resetWaiting());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(flyAnswers.count(), 1, 3000);
        QCOMPARE(flyView.commandText(), shown);
    }
}

void TestSingleCommands::refusedWithoutAVehicle()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
    FlyViewPresenter flyView;
    QVERIFY(!flyView.canRequestHome());
    QVERIFY(!flyView.canSpray());
    AdvanceSetting *parameters = AdvanceSetting::getInstance();
    QSignalSpy answers(parameters, &AdvanceSetting::resetAnswered);
    const int from = m_vehicle.frameCount();
    QVERIFY(!parameters->resetAllParameters());
    // The refusal is reported during the call itself: the signal is counted without letting the
    // event loop run.
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(1).toString(), QStringLiteral("Connect to the vehicle before resetting its parameters."));
    // Called although the page has just said they are not available, to show that the methods
    // refuse on their own and do not rely on a disabled button.
    flyView.requestHome();
    flyView.setSprayer(true);
    // Nothing went out: a frame the vehicle receives after reopening is the first since.
    QVERIFY(openTcpLink(MySerialPort::getInstance(), m_vehicle, 200).isEmpty());
    // The fake vehicle's own heartbeat is stopped, so this one comes from the station. It proves
    // the reopened link delivers frames, without which finding no command would mean little.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 3000, from) >= 0);
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        const FakeVehicle::Frame &f = m_vehicle.frame(i);
        if (f.msgid != MAVLINK_MSG_ID_COMMAND_LONG)
            continue;
        const int c = f.decode<mavlink_command_long_t>().command;
        // Only the three commands refused above are ruled out; any other command the station sends
        // on opening the link is let through.
        QVERIFY2(c != MAV_CMD_PREFLIGHT_STORAGE && c != MAV_CMD_GET_HOME_POSITION && c != MAV_CMD_DO_SPRAYER,
                 qPrintable(QString::number(c)));
    }
}

QTEST_GUILESS_MAIN(TestSingleCommands)
#include "tst_singlecommands.moc"
