// The sensor calibration flows against the fake vehicle's status texts and acknowledgements.
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "paramcache.h"
#include "vehiclecommands.h"
#include "setup/sensorscomponentcontroller.h"
#include "link/uiupdater.h"

#include <QSignalSpy>
#include <QtTest>

using Ctl = SensorsComponentController;

namespace {

// The link is one process-wide instance, so the controllers under test, the spies in say() and
// ack(), and the fake vehicle's connection all meet on the same object.
MySerialPort *link() { return MySerialPort::getInstance(); }

} // namespace

// A test builds its own controllers on the stack, drives them through say() and ack(), and reads
// what the station sent from the fake vehicle's recorded frames. The connection is opened once and
// shared, so tests note frameCount() before acting and search from that index; a matching frame
// from an earlier test could otherwise satisfy the check.
class TestSensorsComponentController : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase() once, then the test slots in the order declared, with init()
    // before each test function and each data row. A slot ending in _data fills the table for the
    // slot of the same name.
    void initTestCase();
    void init();
    void accelerometerFlow();
    void statusTextFilter_data();
    void statusTextFilter();
    void outcomeTexts_data();
    void outcomeTexts();
    void textWithoutCalibrationIsNotLogged();
    void levelHorizon();
    void compassAcceptedStartsOnboard_data();
    void compassAcceptedStartsOnboard();
    void onboardCompassTexts_data();
    void onboardCompassTexts();
    void onboardCompassProgress_data();
    void onboardCompassProgress();
    void compassRefusedRunsStationSide();
    void pressure();
    void cancelAccel();
    void cancelOnboardCompass();
    void nextAndRebootFrames();
    void nextOfferedOnlyWhileVehicleWaits();
    void runningFromStartToEnd();

private:
    // The vehicle says something; returns once the station has handled it.
    void say(const QString &text);
    void ack(uint16_t command, uint8_t result);
    // Every frame the station sent from `from` up to a barrier (a parameter-list request).
    int barrier();
    int waitCommand(uint16_t command, int from);

    FakeVehicle m_vehicle;
};

void TestSensorsComponentController::initTestCase()
{
    // The tests answer commands themselves with ack(), choosing both the result and the moment. A
    // reply the fake vehicle sent on its own could move a flow, such as the compass one, past the
    // state a test is about to look at.
    m_vehicle.setCommandAutoReply(false);
    // The helper returns an error text, empty on success. A failed check here makes Qt Test skip
    // the test functions, which need the open link.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSensorsComponentController::init()
{
    // The cache outlives a single test. Without this, the "use missing" row, which supplies
    // COMPASS_DEV_ID alone, would still find the COMPASS_USE received for the row before it.
    clearParameterCache();
}

void TestSensorsComponentController::say(const QString &text)
{
    // The spy is in place before the text goes out, and wait() runs the event loop until it has
    // come in. The QVERIFY leaves just this helper: after a timeout the failure is recorded, but
    // the calling test carries on with its next line.
    QSignalSpy seen(link(), &MySerialPort::mavlinkStatusText);
    m_vehicle.sendStatusText(6, text);
    QVERIFY(seen.wait(5000));
}

void TestSensorsComponentController::ack(uint16_t command, uint8_t result)
{
    // Same pattern as say(), on the signal for command results. The result is MAVLink's
    // MAV_RESULT; the tests use 0 (accepted), 3 (unsupported) and 4 (failed).
    QSignalSpy seen(link(), &MySerialPort::mavlinkCommandResult);
    m_vehicle.sendCommandAck(command, result);
    QVERIFY(seen.wait(5000));
}

// Used to prove that something was not sent. The link keeps frames in order, so once this later
// request has arrived, a frame sent before it must be in the record too, and an empty search
// result means absence rather than lateness. Returns the index of the request, negative when it
// does not arrive.
int TestSensorsComponentController::barrier()
{
    // Taken here and not by the caller, so a parameter-list request from an earlier barrier cannot
    // pass for this one.
    const int from = m_vehicle.frameCount();
    MavlinkAdapter::getInstance()->refreshParameters();
    MavlinkAdapter::getInstance()->setParamDownloadFlag(false);
    return m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, 5000, from);
}

// Gives the index of the first COMMAND_LONG at or after `from` that carries this command number,
// negative on timeout. It is stricter than waitForMessage(), which accepts whichever command comes
// first.
int TestSensorsComponentController::waitCommand(uint16_t command, int from)
{
    return m_vehicle.waitForFrame(
        [command](const FakeVehicle::Frame &f) {
            // The message id has to be tested first: decoding another message's payload as a
            // COMMAND_LONG would yield a meaningless command number that might happen to match.
            return f.msgid == MAVLINK_MSG_ID_COMMAND_LONG && f.decode<mavlink_command_long_t>().command == command;
        },
        5000, from);
}

// Follows one complete run: start, a request for each of the six sides, success, and then silence.
// The sides are moved along purely by the vehicle's texts, whose mixed letter case also shows that
// they are matched without regard to case.
void TestSensorsComponentController::accelerometerFlow()
{
    Ctl ctl;
    // The spies must exist before calibrateAccel(), because the buttons are disabled during that
    // call. The takeFirst() below removes that entry, leaving later ones for the check at the end.
    QSignalSpy buttons(&ctl, &Ctl::setAllCalButtonsEnabled);
    QSignalSpy complete(&ctl, &Ctl::calibrationComplete);
    QSignalSpy success(&ctl, &Ctl::accelCalSuccessfullSignal);
    QSignalSpy appended(&ctl, &Ctl::accelTextAppendSignal);
    int from = m_vehicle.frameCount();
    ctl.calibrateAccel();
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeAccel);
    QCOMPARE(buttons.takeFirst().at(0).toBool(), false);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    // In MAV_CMD_PREFLIGHT_CALIBRATION (241) a param5 of 1 asks for the accelerometer. value(0)
    // gives a default entry when no such command was sent, so the test fails on the comparison
    // instead of reading outside the list.
    QCOMPARE(commandLongsSince(m_vehicle, from, 241).value(0).param5, 1.0f);

    say("Place vehicle LEVEL and press any key.");
    QVERIFY(ctl.isShowingOrientationCalArea());
    for (int s = 0; s < Ctl::SideCount; ++s) {
        QVERIFY(ctl.sideVisible(s));
        QVERIFY(!ctl.sideDone(s));
        QCOMPARE(ctl.sideInProgress(s), s == Ctl::SideDown);
    }
    // The vehicle's "press any key" becomes "press Next key" in the log, matching the page's
    // button, while the rest of the text keeps the case in which it arrived.
    QVERIFY(ctl.statusLogText().endsWith("Place vehicle LEVEL and press Next key.\n"));
    QVERIFY(appended.count() >= 1);

    // The log reaches the page's item.
    QQuickItem page;
    ctl.setProperty("statusLog", QVariant::fromValue(&page));
    say("Place vehicle on its LEFT side and press any key.");
    // A plain QQuickItem declares no "text" property, so what is read here is a dynamic one set on
    // the item. It holds the whole log plus one extra line break.
    QCOMPARE(page.property("text").toString(), ctl.statusLogText() + "\n");
    // There is no separate report that a side is finished. The request for the next side marks the
    // previous one done: asking for LEFT completes SideDown and puts SideLeft in progress.
    QVERIFY(ctl.sideDone(Ctl::SideDown));
    QVERIFY(!ctl.sideInProgress(Ctl::SideDown));
    QVERIFY(ctl.sideInProgress(Ctl::SideLeft));
    say("Place vehicle on its RIGHT side and press any key.");
    say("Place vehicle nose DOWN and press any key.");
    say("Place vehicle nose UP and press any key.");
    QVERIFY(ctl.sideInProgress(Ctl::SideTailDown));
    say("Place vehicle on its BACK and press any key.");
    QVERIFY(ctl.sideDone(Ctl::SideTailDown));
    QVERIFY(ctl.sideInProgress(Ctl::SideUpsideDown));
    // No request follows the sixth side, so it stays unfinished until the outcome text arrives;
    // the loop further down then finds all sides done.
    QVERIFY(!ctl.sideDone(Ctl::SideUpsideDown));

    // Noted before the success text, because that text is what makes the station send the
    // COMPASS_LEARN parameter checked below.
    from = m_vehicle.frameCount();
    say("Calibration SUCCESSFUL");
    QVERIFY(ctl.statusLogText().contains("Calibration SUCCESSFUL\nAccels calibrated requires reboot.\n"));
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);
    for (int s = 0; s < Ctl::SideCount; ++s)
        QVERIFY(ctl.sideDone(s));
    QCOMPARE(buttons.last().at(0).toBool(), true);
    QCOMPARE(complete.count(), 1);
    // The signal names the calibration that ended. The controller's own type is already back to
    // CalTypeNone here, so a receiver has to take the type from the argument.
    QCOMPARE(complete.at(0).at(0).value<Ctl::CalType>(), Ctl::CalTypeAccel);
    QCOMPARE(success.count(), 1);
    const int learn = m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET, 5000, from);
    QVERIFY(learn >= 0);
    // A MAVLink parameter name fills a fixed field of 16 bytes and has no terminating zero when it
    // uses them all, hence the explicit length when it is turned into text.
    const auto set = m_vehicle.frame(learn).decode<mavlink_param_set_t>();
    QCOMPARE(MavFrames::fixedText(set.param_id, 16), QString("COMPASS_LEARN"));
    QCOMPARE(set.param_value, 0.0f);
    // No longer listening.
    const QString log = ctl.statusLogText();
    // During a run this text would extend the log and mark a side, so an unchanged log shows that
    // the success ended the listening.
    say("Place vehicle level and press any key.");
    QCOMPARE(ctl.statusLogText(), log);
    QCOMPARE(success.count(), 1);
}

// Both "PreArm:" and "EKF2 IMU0" rows contain the success wording, yet must not end the run.
// `ends` is the expected effect on the calibration type and on the log alike.
void TestSensorsComponentController::statusTextFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");
    QTest::newRow("prearm") << "PreArm: calibration successful" << false;
    QTest::newRow("ekf") << "EKF2 IMU0 calibration successful" << false;
    // The filter looks at the letters as they came.
    QTest::newRow("prearm in other case") << "PREARM: calibration successful" << true;
}

void TestSensorsComponentController::statusTextFilter()
{
    QFETCH(QString, text);
    QFETCH(bool, ends);
    Ctl ctl;
    ctl.calibrateAccel();
    // Taken after the start, so that lines written by calibrateAccel() itself do not count as a
    // reaction to the text.
    const QString log = ctl.statusLogText();
    say(text);
    QCOMPARE(ctl.calibrationType() == Ctl::CalTypeNone, ends);
    QCOMPARE(ctl.statusLogText() != log, ends);
}

// The outcome must stand at the beginning of the text: "Calibration FAILED" ends the run, "Accel
// calibration failed" does not. A cancellation counts as a failure in the log when the vehicle
// made it, and not when the operator had asked for it.
void TestSensorsComponentController::outcomeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("operatorCancelled");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("cancelSignal");
    QTest::addColumn<bool>("ends");
    QTest::newRow("failed") << "Calibration FAILED" << false << true << false << true;
    QTest::newRow("failed later in the text") << "Accel calibration failed" << false << false << false << false;
    QTest::newRow("cancelled by the vehicle") << "Calibration cancelled" << false << true << true << true;
    QTest::newRow("cancelled by the operator") << "calibration cancelled" << true << false << true << true;
}

void TestSensorsComponentController::outcomeTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, operatorCancelled);
    QFETCH(bool, failed);
    QFETCH(bool, cancelSignal);
    QFETCH(bool, ends);
    Ctl ctl;
    QSignalSpy failedSignal(&ctl, &Ctl::accelCalFailedSignal);
    QSignalSpy cancelled(&ctl, &Ctl::accelCalCancelSignal);
    ctl.calibrateAccel();
    // The operator row depends on the waiting flag surviving the second calibrateAccel(). With it
    // set, the cancelled text is taken as the answer to the request, and no failure line is
    // logged.
    if (operatorCancelled) {
        ctl.cancelCalibration();
        QVERIFY(ctl.isWaitingForCancel());
        // Cancelling stops the listening: the vehicle's answer is heard by a page that listens again.
        ctl.calibrateAccel();
    }
    say(text);
    QCOMPARE(ctl.statusLogText().contains("Calibration failed\n"), failed);
    // A cancellation by the vehicle writes the failure line but emits the cancel signal in place
    // of the failed one. For that row failed and cancelSignal are both true, so the expected count
    // is 0.
    QCOMPARE(failedSignal.count(), failed && !cancelSignal ? 1 : 0);
    QCOMPARE(cancelled.count(), cancelSignal ? 1 : 0);
    QCOMPARE(ctl.calibrationType() == Ctl::CalTypeNone, ends);
    if (ends)
        QVERIFY(!ctl.isWaitingForCancel());
}

// Two separate reasons for silence: the first controller is still connected but has no calibration
// type, while the second was never started and so never began to listen.
void TestSensorsComponentController::textWithoutCalibrationIsNotLogged()
{
    Ctl ctl;
    ctl.calibratelevelHorizon();
    ctl.nextClicked(); // ends the level calibration but keeps listening
    const QString log = ctl.statusLogText();
    say("Place vehicle level and press any key.");
    QCOMPARE(ctl.statusLogText(), log);
    Ctl idle;
    say("Calibration successful");
    QCOMPARE(idle.statusLogText(), QString());
}

void TestSensorsComponentController::levelHorizon()
{
    Ctl ctl;
    QSignalSpy completed(&ctl, &Ctl::levelHorizonCompletedSignal);
    QSignalSpy complete(&ctl, &Ctl::calibrationComplete);
    int from = m_vehicle.frameCount();
    ctl.calibratelevelHorizon();
    QVERIFY(ctl.statusLogText().contains("Hold the vehicle in its level flight position.\n"));
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    // A param5 of 2 selects the level calibration under the same command number, 241, that the
    // accelerometer uses with 1.
    QCOMPARE(commandLongsSince(m_vehicle, from, 241).value(0).param5, 2.0f);

    // Only the calibration command's acknowledgement speaks of the level.
    ack(400, 0);
    QVERIFY(!ctl.statusLogText().contains("Level Horizon Completed"));
    QCOMPARE(completed.count(), 0);
    // A refusal asks the operator to try again and keeps the handler connected, which is why the
    // accepted result sent next is still heard.
    ack(241, 4);
    QVERIFY(ctl.statusLogText().endsWith("Please hold the vehicle in its level flight position and click on Calibrate button\n"));
    QCOMPARE(completed.count(), 0);
    ack(241, 0);
    QVERIFY(ctl.statusLogText().endsWith("Level Horizon Completed\n"));
    QCOMPARE(completed.count(), 1);
    // Acceptance reports completion but leaves the type set. It takes nextClicked() to end the
    // calibration, and that emits the completed signal a second time, hence the count of 2 below.
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeLevelHorizon);

    from = m_vehicle.frameCount();
    ctl.nextClicked();
    QCOMPARE(completed.count(), 2);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).value<Ctl::CalType>(), Ctl::CalTypeLevelHorizon);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_ACK, 5000, from) >= 0);
}

// The mask has one bit per compass: 1, 2 and 4. A compass gets its bit when its device id is not 0
// and its use parameter is exactly 1, so all three give 1 + 2 + 4 = 7, while the value 2 for
// COMPASS_USE3 in "none in use" adds nothing.
void TestSensorsComponentController::compassAcceptedStartsOnboard_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("mask");
    const QStringList all{"COMPASS_DEV_ID", "COMPASS_USE", "COMPASS_DEV_ID2", "COMPASS_USE2", "COMPASS_DEV_ID3", "COMPASS_USE3"};
    QTest::newRow("only compass 1") << all << QVector<float>{97539, 1, 0, 0, 0, 0} << 1.0f;
    QTest::newRow("use without device") << all << QVector<float>{97539, 1, 0, 1, 0, 0} << 1.0f;
    QTest::newRow("all three") << all << QVector<float>{1, 1, 2, 1, 3, 1} << 7.0f;
    QTest::newRow("none in use") << all << QVector<float>{1, 0, 2, 0, 3, 2} << 0.0f;
    // COMPASS_USE never downloaded: not in use, not the device id looked up before it.
    QTest::newRow("use missing") << QStringList{"COMPASS_DEV_ID"} << QVector<float>{1} << 0.0f;
}

void TestSensorsComponentController::compassAcceptedStartsOnboard()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<float>, values);
    QFETCH(float, mask);
    for (int i = 0; i < names.size(); ++i)
        receiveParameter(names.at(i), values.at(i), uint16_t(names.size()), uint16_t(i));
    Ctl ctl;
    int from = m_vehicle.frameCount();
    // The first command is a cancel (42426), not a start. The type stays CalTypeNone until its
    // acknowledgement decides between on-board calibration on result 0 and the station-side one
    // when the vehicle refuses.
    ctl.calibrateCompass();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    const auto cancel = commandLongsSince(m_vehicle, from).value(0);
    QCOMPARE(int(cancel.command), 42426);
    QCOMPARE(cancel.param1, 0.0f);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);

    from = m_vehicle.frameCount();
    ack(42426, 0);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeOnboardCompass);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    const auto start = commandLongsSince(m_vehicle, from).value(0);
    QCOMPARE(int(start.command), 42424);
    QCOMPARE(start.param1, mask);
    // In MAV_CMD_DO_START_MAG_CAL param2 is retry on failure, param3 saving without confirmation
    // and param5 automatic reboot: no retry, save, and leave the reboot to the operator.
    QCOMPARE(start.param2, 0.0f);
    QCOMPARE(start.param3, 1.0f);
    QCOMPARE(start.param5, 0.0f);
    const int m = int(mask);
    // A compass left out of the mask counts as succeeded from the start. With mask 1 the flags are
    // false, true, true, so the page waits for compass 1 alone.
    QCOMPARE(ctl.compass1CalSucceeded(), !(m & 1));
    QCOMPARE(ctl.compass2CalSucceeded(), !(m & 2));
    QCOMPARE(ctl.compass3CalSucceeded(), !(m & 4));
    QCOMPARE(ctl.compass2CalFitness(), 0.0);
    // The handler took itself off: a second acknowledgement starts nothing more.
    from = m_vehicle.frameCount();
    ack(42426, 0);
    const int end = barrier();
    QVERIFY(end >= 0);
    QVERIFY(commandLongsSince(m_vehicle, from).isEmpty());
}

void TestSensorsComponentController::onboardCompassTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("good");
    QTest::addColumn<bool>("bad");
    QTest::newRow("good") << "MAG(1) GOOD orientation: 0 ROTATION_NONE" << true << false;
    QTest::newRow("bad") << "Mag(0) internal bad orientation: 2" << false << true;
    QTest::newRow("other") << "mag(1) calibrating" << false << false;
}

void TestSensorsComponentController::onboardCompassTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, good);
    QFETCH(bool, bad);
    Ctl ctl;
    QSignalSpy success(&ctl, &Ctl::magCalSuccessfullSignal);
    QSignalSpy failed(&ctl, &Ctl::magCalFailedSignal);
    ctl.calibrateCompass();
    ack(42426, 0);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeOnboardCompass);
    say(text);
    QCOMPARE(success.count(), good ? 1 : 0);
    QCOMPARE(failed.count(), bad ? 1 : 0);
    // The on-board texts are logged in lower case, unlike the accelerometer's, so the expected
    // line is lowered too.
    if (good)
        QVERIFY(ctl.statusLogText().endsWith(text.toLower() + "\nCompass Calibration requires reboot\n"));
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeOnboardCompass);
    // Either report ends the listening.
    const QString log = ctl.statusLogText();
    // A neutral text that is logged while the controller listens, as the "other" row shows. An
    // unchanged log therefore means the good or bad report disconnected it, although the type is
    // still CalTypeOnboardCompass.
    say("mag(2) calibrating");
    QCOMPARE(ctl.statusLogText() == log, good || bad);
}

using Reports = QVector<QPair<int, int>>; // compass_id, completion_pct
using Shown = QVector<QPair<int, int>>;   // compass number, percent on the page

// compass_id counts from 0 and the page from 1, so {0, 45} appears as compass 1 at 45. A later
// report replaces an earlier one, 250 is capped at 100, and ids of unused or unknown compasses add
// no entry.
void TestSensorsComponentController::onboardCompassProgress_data()
{
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<Shown>("shown");
    // Compasses 1 and 2 are in use, 3 is not.
    QTest::newRow("each compass its own") << Reports{{0, 40}, {1, 55}, {0, 45}} << Shown{{1, 45}, {2, 55}};
    QTest::newRow("above 100") << Reports{{1, 250}} << Shown{{1, 0}, {2, 100}};
    QTest::newRow("compass not calibrated") << Reports{{2, 60}} << Shown{{1, 0}, {2, 0}};
    QTest::newRow("no such compass") << Reports{{7, 30}, {255, 30}} << Shown{{1, 0}, {2, 0}};
}

void TestSensorsComponentController::onboardCompassProgress()
{
    QFETCH(Reports, reports);
    QFETCH(Shown, shown);
    const QStringList names{"COMPASS_DEV_ID", "COMPASS_USE", "COMPASS_DEV_ID2", "COMPASS_USE2", "COMPASS_DEV_ID3", "COMPASS_USE3"};
    const float values[] = {97539, 1, 131874, 1, 263178, 0};
    for (int i = 0; i < names.size(); ++i)
        receiveParameter(names.at(i), values[i], uint16_t(names.size()), uint16_t(i));
    auto report = [this](int compass, int percent) {
        mavlink_mag_cal_progress_t progress{};
        progress.compass_id = uint8_t(compass);
        progress.cal_status = 2; // MAG_CAL_RUNNING_STEP_ONE
        progress.completion_pct = uint8_t(percent);
        // Waiting for the stored signal makes sure the report has been taken in before the page is
        // read.
        QSignalSpy stored(UIUpdater::getInstance(), &UIUpdater::magCalProgressStored);
        m_vehicle.send(MAVLINK_MSG_ID_MAG_CAL_PROGRESS, progress);
        QVERIFY(stored.wait(5000));
    };
    auto page = [](const Ctl &ctl) {
        Shown seen;
        for (const QVariant &entry : ctl.compassCalProgress()) {
            const QVariantMap m = entry.toMap();
            seen.append({m.value("compass").toInt(), m.value("percent").toInt()});
        }
        return seen;
    };
    Ctl ctl;
    QSignalSpy changed(&ctl, &Ctl::compassCalProgressChanged);
    ctl.calibrateCompass();
    // Until the vehicle takes the on-board calibration on, a report is no progress of this page's.
    report(0, 80);
    QVERIFY(ctl.compassCalProgress().isEmpty());
    // Acceptance creates an entry at 0 for each compass in use. The 80 percent reported before it
    // must not show up here.
    ack(42426, 0);
    QCOMPARE(page(ctl), Shown({{1, 0}, {2, 0}}));
    for (const auto &r : reports)
        report(r.first, r.second);
    QCOMPARE(page(ctl), shown);
    QVERIFY(changed.count() >= 1);
}

void TestSensorsComponentController::compassRefusedRunsStationSide()
{
    receiveParameter("COMPASS_DEV_ID", 97539, 2, 0);
    receiveParameter("COMPASS_USE", 1, 2, 1);
    Ctl ctl;
    QSignalSpy complete(&ctl, &Ctl::calibrationComplete);
    QSignalSpy finished(&ctl.compassCal(), &CompassCal::calibrationFinished);
    ctl.calibrateCompass();
    // Noted before the refusal, since the stream request follows from it. Result 3, unsupported,
    // is what sends the controller to the station-side calibration.
    const int from = m_vehicle.frameCount();
    ack(42426, 3);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeOffboardCompass);
    QVERIFY(ctl.compassCal().isRunning());
    // The station asks for the raw sensors and says so in the log.
    const int stream = m_vehicle.waitForMessage(MAVLINK_MSG_ID_REQUEST_DATA_STREAM, 5000, from);
    QVERIFY(stream >= 0);
    const auto request = m_vehicle.frame(stream).decode<mavlink_request_data_stream_t>();
    // Stream 1 is MAV_DATA_STREAM_RAW_SENSORS, asked for at 10 messages per second.
    QCOMPARE(int(request.req_stream_id), 1);
    QCOMPARE(int(request.req_message_rate), 10);
    QVERIFY(ctl.statusLogText().contains("[cal] calibration started: mag\n"));
    QVERIFY(QTest::qWaitFor([&] { return ctl.statusLogText().contains("[cal] hold vehicle still on a pending side"); }, 5000));
    QVERIFY(commandLongsSince(m_vehicle, from, 42424).isEmpty());

    // The operator cancels the station-side run.
    QSignalSpy waiting(&ctl, &Ctl::waitingForCancelChanged);
    ctl.cancelCalibration();
    QVERIFY(ctl.isWaitingForCancel());
    QVERIFY(ctl.statusLogText().contains("[cal] calibration cancelled\n"));
    // wait() reports just signals that come while it waits. The count covers the case where the
    // run had finished before the wait began.
    QVERIFY(finished.wait(5000) || finished.count() == 1);
    // A cancelled run finishes with 2. It clears the type and the waiting flag but does not emit
    // calibrationComplete.
    QCOMPARE(finished.at(0).at(0).toInt(), 2);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);
    QVERIFY(!ctl.isWaitingForCancel());
    QCOMPARE(complete.count(), 0);
    QVERIFY(!ctl.statusLogText().contains("calibration done"));
    // The preflight stop is for the vehicle's own calibrations, not this one.
    const int end = barrier();
    QVERIFY(end >= 0);
    QVERIFY(commandLongsSince(m_vehicle, from, 241).isEmpty());
}

void TestSensorsComponentController::pressure()
{
    Ctl ctl;
    QSignalSpy completed(&ctl, &Ctl::pressureCalCompletedSignal);
    const int from = m_vehicle.frameCount();
    ctl.calibratePressure();
    QVERIFY(ctl.statusLogText().contains("Requesting pressure calibration...\n"));
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    QCOMPARE(commandLongsSince(m_vehicle, from, 241).value(0).param3, 1.0f);
    say("Barometer calibration COMPLETE");
    QCOMPARE(completed.count(), 1);
    // As with the on-board compass, the type outlives the calibration; the repeated text shows
    // that the listening has ended.
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypePressure);
    const QString log = ctl.statusLogText();
    say("Barometer calibration complete");
    QCOMPARE(completed.count(), 1);
    QCOMPARE(ctl.statusLogText(), log);
}

void TestSensorsComponentController::cancelAccel()
{
    Ctl ctl;
    QSignalSpy waiting(&ctl, &Ctl::waitingForCancelChanged);
    int from = m_vehicle.frameCount();
    ctl.calibrateAccel();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    from = m_vehicle.frameCount();
    ctl.cancelCalibration();
    QVERIFY(ctl.isWaitingForCancel());
    QCOMPARE(waiting.count(), 1);
    // Cancelling sends command 241 with param5 at 0 and then waits: the type stays CalTypeAccel,
    // in contrast to the on-board compass, whose cancel clears it at once.
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeAccel);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    const auto stop = commandLongsSince(m_vehicle, from).value(0);
    QCOMPARE(int(stop.command), 241);
    QCOMPARE(stop.param5, 0.0f);
    QCOMPARE(int(stop.target_system), 1);
    // Not listening any more.
    const QString log = ctl.statusLogText();
    say("calibration cancelled");
    QCOMPARE(ctl.statusLogText(), log);
}

void TestSensorsComponentController::cancelOnboardCompass()
{
    Ctl ctl;
    QSignalSpy failed(&ctl, &Ctl::magCalFailedSignal);
    QSignalSpy reset(&ctl, &Ctl::resetStatusTextArea);
    int from = m_vehicle.frameCount();
    ctl.calibrateCompass();
    QVERIFY(waitCommand(42426, from) >= 0);
    ack(42426, 0);
    // Steps past the start command, so the searches below see just what cancelCalibration() sends
    // and not the first 42426 from calibrateCompass(). A failed search gives a negative index,
    // which the check for greater than 0 catches after the addition.
    from = waitCommand(42424, from) + 1;
    QVERIFY(from > 0);
    ctl.cancelCalibration();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(reset.count(), 1);
    QVERIFY(ctl.statusLogText().endsWith("Compass calibration cancel\n"));
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from) >= 0);
    QCOMPARE(int(commandLongsSince(m_vehicle, from).value(0).command), 42426);
    // Its acknowledgement starts no new calibration.
    ack(42426, 0);
    const int end = barrier();
    QVERIFY(end >= 0);
    QVERIFY(commandLongsSince(m_vehicle, from, 42424).isEmpty());
}

void TestSensorsComponentController::nextAndRebootFrames()
{
    Ctl first;
    Ctl second;
    int from = m_vehicle.frameCount();
    first.nextClicked();
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_ACK, 5000, from);
    QVERIFY(at >= 0);
    const QByteArray bytes = m_vehicle.frame(at).bytes();
    // A MAVLink 2 frame has a header of 10 bytes and a checksum of 2, which leaves 3 for the
    // payload: command 0 in two bytes, then result 1. Trailing zero bytes of a payload are cut off
    // in this protocol version.
    QCOMPARE(bytes.size(), 15);
    QCOMPARE(bytes.mid(10, 3), QByteArray("\x00\x00\x01", 3));
    QCOMPARE(int(m_vehicle.frame(at).compid), 190);

    SettingsHandler::getInstance()->setManualRebootFlag(0);
    from = m_vehicle.frameCount();
    second.rebootVehicle();
    QCOMPARE(SettingsHandler::getInstance()->getManualRebootFlag(), 1);
    const int reboot = m_vehicle.waitForMessage(MAVLINK_MSG_ID_COMMAND_LONG, 5000, from);
    QVERIFY(reboot >= 0);
    const auto cmd = m_vehicle.frame(reboot).decode<mavlink_command_long_t>();
    QCOMPARE(int(cmd.command), 246);
    QCOMPARE(cmd.param1, 1.0f);
    // 44 less the 12 bytes of header and checksum leaves 32 of COMMAND_LONG's 33 payload bytes:
    // the last one, confirmation, is 0 and is dropped.
    QCOMPARE(m_vehicle.frame(reboot).bytes().size(), 44);
    // Both controllers number their frames from one counter.
    QCOMPARE(uint8_t(m_vehicle.frame(reboot).seq), uint8_t(m_vehicle.frame(at).seq + 1));
    SettingsHandler::getInstance()->setManualRebootFlag(0);
}

void TestSensorsComponentController::nextOfferedOnlyWhileVehicleWaits()
{
    Ctl ctl;
    QSignalSpy next(&ctl, &Ctl::nextEnabledChanged);
    QSignalSpy type(&ctl, &Ctl::calibrationTypeChanged);
    QVERIFY(!ctl.nextEnabled());

    // Accelerometer: only once the vehicle asks for the first side, and no longer after its outcome.
    ctl.calibrateAccel();
    QCOMPARE(type.count(), 1);
    QCOMPARE(ctl.property("calibrationType").value<Ctl::CalType>(), Ctl::CalTypeAccel);
    QVERIFY(!ctl.nextEnabled());
    say("Place vehicle level and press any key.");
    QVERIFY(ctl.nextEnabled());
    // The signal is counted as well as the value, so a repeated announcement without a change
    // would fail here.
    QCOMPARE(next.count(), 1);
    say("Calibration successful");
    QVERIFY(!ctl.nextEnabled());
    QCOMPARE(next.count(), 2);
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypeNone);

    // Pressure never waits for the operator.
    ctl.calibratePressure();
    QVERIFY(!ctl.nextEnabled());
    ctl.cancelCalibration();

    // Level horizon: from its start until Next ends it.
    ctl.calibratelevelHorizon();
    QVERIFY(ctl.nextEnabled());
    ctl.nextClicked();
    QVERIFY(!ctl.nextEnabled());
    QCOMPARE(ctl.property("nextEnabled").toBool(), false);
}

void TestSensorsComponentController::runningFromStartToEnd()
{
    Ctl ctl;
    QSignalSpy running(&ctl, &Ctl::calibrationRunningChanged);
    QVERIFY(!ctl.calibrationRunning());
    // Each way a calibration ends; none of them may leave the page without its buttons.
    ctl.calibrateAccel();
    QVERIFY(ctl.calibrationRunning());
    say("Calibration FAILED");
    QVERIFY(!ctl.calibrationRunning());

    ctl.calibratePressure();
    QVERIFY(ctl.calibrationRunning());
    say("Barometer calibration complete");
    QVERIFY(!ctl.calibrationRunning());
    // The type alone does not tell whether a calibration is running: here it still names the
    // pressure calibration after that has ended.
    QCOMPARE(ctl.calibrationType(), Ctl::CalTypePressure);

    ctl.calibrateAccel();
    QVERIFY(ctl.calibrationRunning());
    ctl.cancelCalibration();
    QVERIFY(!ctl.calibrationRunning());
    QVERIFY(ctl.isWaitingForCancel());

    ctl.calibratelevelHorizon();
    QVERIFY(ctl.calibrationRunning());
    ctl.nextClicked();
    QVERIFY(!ctl.calibrationRunning());

    ctl.calibrateAccel();
    ctl.rebootVehicle();
    QVERIFY(!ctl.calibrationRunning());
    // Five runs, each announcing its start and its end: failed, completed, cancelled, ended by
    // Next, and ended by the reboot.
    QCOMPARE(running.count(), 10);
    // The settings and the link are shared objects that outlive the controller, so what the reboot
    // changed in them is put back.
    SettingsHandler::getInstance()->setManualRebootFlag(0);
    link()->stopReconnectTimer();
}

QTEST_MAIN(TestSensorsComponentController)
#include "tst_sensorscomponentcontroller.moc"
