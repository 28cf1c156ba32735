// Command results and status-text interpretation, fed through the link's receive path.

#include "app/audiomodule.h"
#include "app/speechengine.h"
#include "fakespeechengine.h"
#include "fakevehicle.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "project/projectstructure.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The link is a process-wide singleton, so its open state and host settings carry over from one
// test to the next; a test that opens it closes it again.
MySerialPort *link() { return MySerialPort::getInstance(); }

// Feeds an encoded frame straight into the receive path, with no socket involved. Callers check
// the outcome without running the event loop, so they rely on the text being handled before
// readData() returns.
void text(const QString &t) { link()->readData(MavFrames::statusText(6, t)); }
void ack(uint16_t command, uint8_t result) { link()->readData(MavFrames::commandAck(command, result)); }

} // namespace

// Drives the shared interpreter with encoded frames and compares its getters, its signals and the
// spoken texts with what each row expects. init() clears only the text side between tests and
// rows; acknowledged command results survive, so commandResults() sets its own baseline.
class TestHandleMavlinkResponse : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Must stay ahead of commandResults(): Qt Test runs the slots in declaration order, and the
    // interpreter keeps every acknowledgement it has seen for the rest of the process.
    void resultsBeforeAnyAck();
    void commandResults_data();
    void commandResults();
    void statusTexts_data();
    void statusTexts();
    void joinedTextStaysBounded();
    void identifyWaypoint_data();
    void identifyWaypoint();
    void messageListNeedsOpenLink();
    void messageListIsBounded();

private:
    // Kept out of the private slots section, because Qt Test would otherwise run it as a test.
    void resetInterpreter();

    HandleMavlinkResponse *m_response = nullptr;
    FakeSpeechEngine *m_speech = nullptr;
    // Log of the signals in order of arrival. Comparing the whole list also catches an extra,
    // repeated or misplaced signal.
    QStringList m_signals;
};

void TestHandleMavlinkResponse::initTestCase()
{
    useFakeSpeech(&m_speech);
    AudioModule::getInstance()->turnAudioOnOff(true);
    // resetInterpreter() dereferences this pointer before every test. A failure here makes Qt Test
    // skip the test functions instead of crashing in them.
    QVERIFY(m_speech);
    m_response = HandleMavlinkResponse::getInstance();
    HandleMavlinkResponse *r = m_response;
    // Connected once for the whole run; doing this in init() would log a signal several times from
    // the second test on. The tags are the strings that the data rows expect, and the two firmware
    // signals add their text after a prefix.
    connect(r, &HandleMavlinkResponse::optimizeSpraying, this, [this] { m_signals << "optimizeSpraying"; });
    connect(r, &HandleMavlinkResponse::camTrriger, this, [this] { m_signals << "camTrriger"; });
    connect(r, &HandleMavlinkResponse::flightPlanRecived, this, [this] { m_signals << "flightPlanRecived"; });
    connect(r, &HandleMavlinkResponse::getRTLStatus, this, [this] { m_signals << "getRTLStatus"; });
    connect(r, &HandleMavlinkResponse::firmwareUpgradeMsg, this, [this](QString m) { m_signals << "upgrade:" + m; });
    connect(r, &HandleMavlinkResponse::firmwareChecksum, this, [this](QString m) { m_signals << "checksum:" + m; });
    connect(r, &HandleMavlinkResponse::armingPropertyChanged, this, [this] { m_signals << "arming"; });
    connect(r, &HandleMavlinkResponse::takeOffPropertyChanged, this, [this] { m_signals << "takeOff"; });
    connect(r, &HandleMavlinkResponse::landPropertyChanged, this, [this] { m_signals << "land"; });
    connect(r, &HandleMavlinkResponse::pauseResumePropertyChanged, this, [this] { m_signals << "pause"; });
    connect(r, &HandleMavlinkResponse::rtlPropertyChanged, this, [this] { m_signals << "rtl"; });
}

void TestHandleMavlinkResponse::init()
{
    resetInterpreter();
}

// Ends a pending checksum report and empties the joined text, then forgets what that caused.
void TestHandleMavlinkResponse::resetInterpreter()
{
    // Must match no keyword, so that it is taken as the second half of a pending checksum report.
    // A spoken text would not do: the row "checksum pair around a mode change" shows that such a
    // text leaves the report pending.
    text("reset one");
    // Comes second because the text before it may itself have been added to the joined text, and
    // would then turn up at the front of the next signature message.
    text("Arm reset");
    // Cleared last, since the two texts above can cause a checksum signal and speech of their own.
    m_signals.clear();
    m_speech->spoken.clear();
}

void TestHandleMavlinkResponse::resultsBeforeAnyAck()
{
    QCOMPARE(m_response->getArmingResult(), QString("Arm/Disarm failed"));
    QCOMPARE(m_response->getTakeOffResult(), QString("Take off command failed"));
    QCOMPARE(m_response->getLandResult(), QString("land Failed"));
    // Pause and RTL expose the raw result number, where 0 means accepted, so the initial value has
    // to be something other than 0.
    QCOMPARE(m_response->getPauseCommandResult(), 1);
    QCOMPARE(m_response->getRTLCommandResult(), 1);
    QCOMPARE(m_response->getCommand(), 0);
    // Here 0 means that nothing has arrived, yet it is also the number for accepted. The result
    // says something only together with a non-zero getCommand().
    QCOMPARE(m_response->getResult(), 0);
}

void TestHandleMavlinkResponse::commandResults_data()
{
    QTest::addColumn<QStringList>("before"); // "command:result" acknowledged first
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("result");
    // Tag expected in m_signals for the last acknowledgement; empty means that no signal may come.
    // The columns after it hold the state of all five tracked commands, so a row also shows that
    // the other four were left alone.
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("arming");
    QTest::addColumn<QString>("takeOff");
    QTest::addColumn<QString>("land");
    QTest::addColumn<int>("pause");
    QTest::addColumn<int>("rtl");
    // Every row starts from "nothing accepted" and names the acknowledgements it builds on.
    QTest::newRow("arm accepted") << QStringList() << 400 << 0 << "arming" << "Arm/Disarm succesful"
                                  << "Take off command failed" << "land Failed" << 1 << 1;
    // Arming is accepted first because the baseline already reads as failed; without that step the
    // row would pass even if the denial were ignored.
    QTest::newRow("arm denied") << QStringList{"400:0"} << 400 << 4 << "arming" << "Arm/Disarm failed"
                                << "Take off command failed" << "land Failed" << 1 << 1;
    QTest::newRow("take-off") << QStringList() << 22 << 0 << "takeOff" << "Arm/Disarm failed"
                              << "TakeOff command Sucess" << "land Failed" << 1 << 1;
    // The earlier take-off success must survive the landing acknowledgement, as results are kept
    // per command.
    QTest::newRow("land") << QStringList{"22:0"} << 21 << 0 << "land" << "Arm/Disarm failed"
                          << "TakeOff command Sucess" << "Landing succesful" << 1 << 1;
    QTest::newRow("pause") << QStringList() << 193 << 0 << "pause" << "Arm/Disarm failed"
                           << "Take off command failed" << "land Failed" << 0 << 1;
    // Result 5 has to come back as 5, not reduced to success or failure, while the accepted pause
    // keeps its 0.
    QTest::newRow("rtl in progress") << QStringList{"193:0"} << 20 << 5 << "rtl" << "Arm/Disarm failed"
                                     << "Take off command failed" << "land Failed" << 0 << 5;
    // Command 84 changes none of the tracked results and emits nothing, but getCommand() and
    // getResult() still report it as the latest acknowledgement.
    QTest::newRow("plane take-off has no row") << QStringList{"22:0", "21:0", "193:0", "20:5"} << 84 << 0 << ""
                                               << "Arm/Disarm failed" << "TakeOff command Sucess"
                                               << "Landing succesful" << 0 << 5;
    QTest::newRow("land failed") << QStringList{"21:0"} << 21 << 2 << "land" << "Arm/Disarm failed"
                                 << "Take off command failed" << "land Failed" << 1 << 1;
}

void TestHandleMavlinkResponse::commandResults()
{
    QFETCH(QStringList, before);
    QFETCH(int, command);
    QFETCH(int, result);
    QFETCH(QString, signal);
    QFETCH(QString, arming);
    QFETCH(QString, takeOff);
    QFETCH(QString, land);
    QFETCH(int, pause);
    QFETCH(int, rtl);
    // Result 1 everywhere is the state before any acknowledgement.
    for (uint16_t tracked : {400, 22, 21, 193, 20})
        ack(tracked, 1);
    for (const QString &earlier : before) {
        const QStringList parts = earlier.split(QLatin1Char(':'));
        // For example, "193:0" becomes command 193 with result 0.
        ack(uint16_t(parts.at(0).toInt()), uint8_t(parts.at(1).toInt()));
    }
    // The preparing acknowledgements emit signals too; only the one under test may be counted.
    m_signals.clear();
    ack(uint16_t(command), uint8_t(result));
    QCOMPARE(m_signals, signal.isEmpty() ? QStringList() : QStringList({signal}));
    QCOMPARE(m_response->getCommand(), command);
    QCOMPARE(m_response->getResult(), result);
    QCOMPARE(m_response->getArmingResult(), arming);
    QCOMPARE(m_response->getTakeOffResult(), takeOff);
    QCOMPARE(m_response->getLandResult(), land);
    QCOMPARE(m_response->getPauseCommandResult(), pause);
    QCOMPARE(m_response->getRTLCommandResult(), rtl);
}

void TestHandleMavlinkResponse::statusTexts_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("spoken");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("failsafe") << QStringList({"Radio Failsafe"}) << QStringList({"Radio Failsafe"}) << QStringList();
    // The text matches both the failsafe and the arm check, and each speaks it.
    QTest::newRow("failsafe and arm: twice") << QStringList({"failsafe: disarming"})
                                             << QStringList({"failsafe: disarming", "failsafe: disarming"})
                                             << QStringList();
    QTest::newRow("pre-arm") << QStringList({"PreArm: RC not calibrated"})
                             << QStringList({"PreArm: RC not calibrated"}) << QStringList();
    QTest::newRow("mode change") << QStringList({"Mode change to LOITER"}) << QStringList({"Mode change to LOITER"})
                                 << QStringList();
    QTest::newRow("breach") << QStringList({"Fence Breached"}) << QStringList({"Fence Breached"}) << QStringList();
    QTest::newRow("waypoint") << QStringList({"Reached WP 3"}) << QStringList() << QStringList({"optimizeSpraying"});
    // A text that matches the arm check is spoken and goes no further, so the "WP" in it triggers
    // no spraying signal.
    QTest::newRow("arming beats WP") << QStringList({"Arming WP"}) << QStringList({"Arming WP"}) << QStringList();
    QTest::newRow("camera distance") << QStringList({"SetCamTrigDst 25"}) << QStringList() << QStringList({"camTrriger"});
    QTest::newRow("plan received") << QStringList({"Flight plan received"}) << QStringList()
                                   << QStringList({"flightPlanRecived"});
    // The match is case-sensitive: the same words in lower case emit nothing.
    QTest::newRow("plan received, lower case") << QStringList({"flight plan received"}) << QStringList() << QStringList();
    // Unmatched texts are joined without a separator until the signature phrase is complete, so
    // the earlier "Board ok" is part of the message and the only gap is the trailing space in
    // "Firmware ".
    QTest::newRow("signature split over two texts")
        << QStringList({"Board ok", "Firmware ", "signature: 5a3f"}) << QStringList()
        << QStringList({"upgrade:Board okFirmware signature: 5a3f"});
    QTest::newRow("checksum pair") << QStringList({"Firmware checksum failed", "expected 0x1234"}) << QStringList()
                                   << QStringList({"checksum:Firmware checksum failedexpected 0x1234"});
    // The mode change is spoken but does not count as the second half; the report waits for
    // "tail".
    QTest::newRow("checksum pair around a mode change")
        << QStringList({"checksum failed A", "Mode change to RTL", "tail"}) << QStringList({"Mode change to RTL"})
        << QStringList({"checksum:checksum failed Atail"});
    // Unlike the other checksum texts, this one starts no report, so the following text is not
    // paired with it.
    QTest::newRow("verification failed") << QStringList({"Firmware checksum verification failed", "after"})
                                         << QStringList() << QStringList();
}

void TestHandleMavlinkResponse::statusTexts()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, spoken);
    QFETCH(QStringList, emitted);
    // Created after init() has run, so the two reset texts are not counted. The signal is expected
    // once per text, whatever the text says.
    QSignalSpy preArm(m_response, &HandleMavlinkResponse::preArmError);
    for (const QString &t : texts)
        text(t);
    QCOMPARE(preArm.count(), texts.size());
    QCOMPARE(preArm.last().at(0).toString(), texts.last());
    QCOMPARE(m_response->getErrorMessage(), texts.last());
    QCOMPARE(m_speech->spoken, spoken);
    QCOMPARE(m_signals, emitted);
}

void TestHandleMavlinkResponse::joinedTextStaysBounded()
{
    const QString filler = QStringLiteral("unmatched text number ");
    // Adds 9890 characters: 400 times the 22 of the filler plus 1090 digits. If
    // kMaxJoinedTextLength is raised beyond that, more rounds are needed to reach the bound.
    for (int i = 0; i < 400; ++i)
        text(filler + QString::number(i));
    text("Firmware signature: ok");
    QCOMPARE(m_signals.size(), 1);
    const QString msg = m_signals.first().mid(QStringLiteral("upgrade:").size());
    QVERIFY(msg.size() <= HandleMavlinkResponse::kMaxJoinedTextLength);
    // The newest text must survive: trimming takes from the front, so the last filler and the
    // signature are still whole.
    QVERIFY(msg.endsWith("unmatched text number 399Firmware signature: ok"));
}

void TestHandleMavlinkResponse::identifyWaypoint_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("waypoint");
    QTest::addColumn<bool>("rtlStatus");
    QTest::newRow("waypoint") << "Reached WP 4" << true << false;
    // "WP" is decisive: the function returns true and the RTL signal stays out, although "RTL" is
    // in the text as well.
    QTest::newRow("waypoint and RTL") << "WP RTL" << true << false;
    QTest::newRow("RTL") << "Mode RTL" << false << true;
    QTest::newRow("neither") << "rtl wp" << false << false;
}

void TestHandleMavlinkResponse::identifyWaypoint()
{
    QFETCH(QString, message);
    QFETCH(bool, waypoint);
    QFETCH(bool, rtlStatus);
    QCOMPARE(m_response->identifyWaypoint(message), waypoint);
    QCOMPARE(m_signals, rtlStatus ? QStringList({"getRTLStatus"}) : QStringList());
}

void TestHandleMavlinkResponse::messageListNeedsOpenLink()
{
    // The count of two notes further down holds only if none are left from an earlier run in the
    // same working directory.
    QFile::remove("FlightNotifications.json");
    m_response->clearErrorMessage();
    link()->closeSerialPort(0);
    text("seen while closed");
    QVERIFY(m_response->errorMessages().isEmpty());

    FakeVehicle vehicle;
    QVERIFY(vehicle.listenTcp());
    link()->setInterFace(INTERFACE_TCP);
    link()->setHostAddr("127.0.0.1");
    link()->setHostPort(vehicle.tcpPort());
    link()->openSerialPort();
    QVERIFY(link()->isSerialPortOpen());
    // The text first seen while closed is never listed.
    QVERIFY(m_response->errorMessages().isEmpty());

    text("Bad AHRS");
    const QStringList once = m_response->errorMessages();
    QCOMPARE(once.size(), 1);
    QVERIFY(QRegularExpression("^Bad AHRS_\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$").match(once.first()).hasMatch());
    // Reading again must neither add an entry nor renew the time stamp.
    QCOMPARE(m_response->errorMessages(), once);
    text("Bad AHRS"); // repeated by the vehicle: listed once
    QCOMPARE(m_response->errorMessages().size(), 1);
    // Set between the two warnings, so that the first note keeps the earlier flight id and the
    // second gets this one.
    ProjectStructure::getInstance()->setFlightId("{0b5e8c1a-27f4-4d55-9c31-6f2a8e0d4b17}");
    text("EKF variance");
    const QStringList twice = m_response->errorMessages();
    QCOMPARE(twice.size(), 2);
    // The list puts the newest first, while the file appends: the same warning is entry 0 here and
    // entry 1 in the JSON array.
    QVERIFY(twice.first().startsWith("EKF variance_"));

    QFile f("FlightNotifications.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonArray notes = QJsonDocument::fromJson(f.readAll()).array();
    QCOMPARE(notes.size(), 2);
    const QJsonObject n = notes.at(1).toObject().value("Notifications").toObject();
    QCOMPARE(n.value("Type").toString(), QString("Warnings"));
    QCOMPARE(n.value("TextLog").toString(), QString("EKF variance"));
    // Each warning is filed under the flight that was current when it was listed.
    QCOMPARE(n.value("FlightId").toString(), QString("{0b5e8c1a-27f4-4d55-9c31-6f2a8e0d4b17}"));
    QCOMPARE(notes.at(0).toObject().value("Notifications").toObject().value("FlightId").toString(), QString());

    m_response->clearErrorMessage();
    QVERIFY(m_response->errorMessages().isEmpty());
    link()->closeSerialPort(0);
    vehicle.stop();
}

void TestHandleMavlinkResponse::messageListIsBounded()
{
    FakeVehicle vehicle;
    QVERIFY(vehicle.listenTcp());
    link()->setInterFace(INTERFACE_TCP);
    link()->setHostAddr("127.0.0.1");
    link()->setHostPort(vehicle.tcpPort());
    link()->openSerialPort();
    QVERIFY(link()->isSerialPortOpen());
    m_response->clearErrorMessage();
    // Fifty more than the list holds, so the texts numbered 0 to 49 must drop out.
    const int total = HandleMavlinkResponse::kMaxErrorMessages + 50;
    QStringList list;
    for (int i = 0; i < total; ++i) {
        // The number makes each text different; a repeated text would be listed only once and the
        // list would never fill.
        text(QStringLiteral("message %1").arg(i));
        list = m_response->errorMessages();
    }
    QCOMPARE(list.size(), HandleMavlinkResponse::kMaxErrorMessages);
    QVERIFY(list.first().startsWith(QStringLiteral("message %1_").arg(total - 1)));
    // The oldest entry left is number 50, the total minus the limit. The underscore before the
    // time stamp ends the number, so "message 50_" cannot match message 500.
    QVERIFY(list.last().startsWith(QStringLiteral("message %1_").arg(total - HandleMavlinkResponse::kMaxErrorMessages)));
    link()->closeSerialPort(0);
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestHandleMavlinkResponse)
#include "tst_handlemavlinkresponse.moc"
