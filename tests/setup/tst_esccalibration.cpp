// The ESC calibration page's state against the fake vehicle: what a start writes and answers, the
// steps the vehicle's "[cal] " reports lead to, the end of a run and a cancel.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "setup/esccalibration.h"
#include "vehiclecommands.h"

#include <QSignalSpy>
#include <QtTest>

using Writes = QList<QPair<QString, float>>;

namespace {
MySerialPort *link() { return MySerialPort::getInstance(); }
} // namespace

// One vehicle and one link serve the whole class, while each test builds its own EscCalibration,
// so a run left unfinished in one test does not carry over as page state into the next.
class TestEscCalibration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before each data row as well as each plain test, so an ESC_CALIBRATION
    // value received for one row of start() is gone before the next row reads the cache.
    void init() { clearParameterCache(); }
    void start_data();
    void start();
    void stepsFollowTheVehicle();
    void endOfRun_data();
    void endOfRun();
    void secondRunHearsEachTextOnce();
    void cancelStopsFollowing();

private:
    Writes writesOf(const std::function<void()> &action);
    void say(const QString &text);
    void acknowledge();

    FakeVehicle m_vehicle;
};

void TestEscCalibration::initTestCase()
{
    // With automatic replies off, the tests choose the moment of a command result themselves
    // through acknowledge(). This is what lets endOfRun() and cancelStopsFollowing() check what a
    // late one sets off.
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

Writes TestEscCalibration::writesOf(const std::function<void()> &action)
{
    return paramSetsDuring(m_vehicle, action);
}

// Sends one status text from the vehicle and returns once the link has signalled it, so callers
// can check the page straight afterwards. The spy is created before the send, otherwise a quick
// delivery could be missed and the wait would run its full five seconds.
void TestEscCalibration::say(const QString &text)
{
    QSignalSpy seen(link(), &MySerialPort::mavlinkStatusText);
    m_vehicle.sendStatusText(6, text);
    QVERIFY(seen.wait(5000));
}

// Works like say(), but for a command result. Callers wrap it in writesOf() to see whether the
// result makes the page write parameters.
void TestEscCalibration::acknowledge()
{
    QSignalSpy acked(link(), &MySerialPort::mavlinkCommandResult);
    m_vehicle.sendCommandAck(400, 0);
    QVERIFY(acked.wait(5000));
}

void TestEscCalibration::start_data()
{
    QTest::addColumn<bool>("propellersRemoved");
    QTest::addColumn<int>("held"); // ESC_CALIBRATION on the vehicle; -1: never reported
    QTest::addColumn<Writes>("written");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("answer");
    const QString armed = QStringLiteral("ESC calibration armed. Disconnect the battery, then connect it again: the "
                                         "vehicle calibrates its ESCs as it starts.");
    QTest::newRow("normal start-up") << true << 0 << Writes{{"Q_ESC_CAL", 1}, {"ESC_CALIBRATION", 3}} << true << armed;
    QTest::newRow("never reported") << true << -1 << Writes{{"Q_ESC_CAL", 1}, {"ESC_CALIBRATION", 3}} << true << armed;
    // The vehicle already holds 3, so the expected writes keep Q_ESC_CAL and drop ESC_CALIBRATION.
    // The run still counts as started.
    QTest::newRow("already armed") << true << 3 << Writes{{"Q_ESC_CAL", 1}} << true
                                   << "The vehicle is already set to calibrate its ESCs at its next power-up. "
                                      "Disconnect the battery, then connect it again.";
    // A held value of 9 stops the start before Q_ESC_CAL too, hence the empty list, and the answer
    // quotes the value found.
    QTest::newRow("disabled on the vehicle") << true << 9 << Writes{} << false
        << "Nothing was sent: ESC_CALIBRATION on the vehicle is 9. Set it to 0 in the parameter editor, then press "
           "Calibrate again.";
    QTest::newRow("propellers on") << false << 0 << Writes{} << false
                                   << "Remove the propellers first: the motors may spin at full throttle.";
}

void TestEscCalibration::start()
{
    QFETCH(bool, propellersRemoved);
    QFETCH(int, held);
    QFETCH(Writes, written);
    QFETCH(bool, running);
    QFETCH(QString, answer);
    // The -1 row skips this call, leaving the cache without the parameter, which is a different
    // case from a held 0 even though both rows expect the same writes.
    if (held >= 0)
        receiveParameter("ESC_CALIBRATION", float(held), 1, 0);
    EscCalibration esc;
    QVERIFY(!esc.canStart());
    esc.setPropellersRemoved(propellersRemoved);
    QCOMPARE(esc.canStart(), propellersRemoved);
    QString said;
    // writesOf() returns the parameter writes, so the answer of start() is carried out of the
    // lambda through said.
    QCOMPARE(writesOf([&] { said = esc.start(); }), written);
    QCOMPARE(said, answer);
    QCOMPARE(esc.running(), running);
    // A refused start leaves the page ready for another try: in the row with 9 held this is true
    // && !false, so canStart() stays true. In a row that runs it is true && !true, so it turns
    // false.
    QCOMPARE(esc.canStart(), propellersRemoved && !running);
    if (running)
        QCOMPARE(esc.start(), QStringLiteral("An ESC calibration is already under way."));
}

void TestEscCalibration::stepsFollowTheVehicle()
{
    EscCalibration esc;
    // Before a start the vehicle's reports lead nowhere.
    say("[cal] Connect battery now");
    QVERIFY(esc.log().isEmpty());
    esc.setPropellersRemoved(true);
    esc.start();
    // The reports are played in order within one run. The fourth starts with "calibration failed:"
    // yet asks for a new battery cycle, so it must change the step without ending the run. The
    // last lacks the "[cal] " prefix and must be ignored, so its expected step is the one left by
    // the report before it.
    const struct { const char *report; const char *step; } steps[] = {
        {"[cal] calibration started: esc 4", "Disconnect the battery, then connect it again: the vehicle calibrates "
                                             "its ESCs as it starts."},
        {"[cal] Connect battery now", "Connect the battery now."},
        {"[cal] Battery connected", "Battery connected. The ESCs are being calibrated: keep clear of the motors."},
        {"[cal] calibration failed: Disconnect battery and try again",
         "Disconnect the battery, then connect it again when asked."},
        {"[cal] calibration started: one", "The vehicle reports the calibration in a form this station does not know; "
                                           "follow the vehicle's tones."},
        {"calibration done:", "The vehicle reports the calibration in a form this station does not know; follow the "
                              "vehicle's tones."},
    };
    for (const auto &s : steps) {
        say(QLatin1String(s.report));
        QCOMPARE(esc.stepText(), QLatin1String(s.step));
    }
    QVERIFY(esc.running());
    // Six texts were sent after the start and the one without the prefix is not logged, which
    // leaves five. The text sent before the start is not counted either.
    QCOMPARE(esc.log().size(), 5);
}

void TestEscCalibration::endOfRun_data()
{
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("text");
    QTest::newRow("done") << QStringList{"[cal] calibration done: esc"} << true << "ESC calibration completed.";
    // Warnings do not end the run. They are gathered in order of arrival and added to the closing
    // text, one line each, with the vehicle's own prefix replaced by "Warning: ".
    QTest::newRow("done with warnings") << QStringList{"[cal] config warning: motor 2 slow", "[cal] bus conf warn: bus busy",
                                                       "[cal] calibration done:"}
                                        << true << "ESC calibration completed.\nWarning: motor 2 slow\nWarning: bus busy";
    QTest::newRow("failed") << QStringList{"[cal] calibration failed: timeout"} << false << "ESC calibration failed: timeout";
    // A bus failure ends the run by itself, with no "calibration failed:" report needed, and is
    // worded like any other failure.
    QTest::newRow("bus failure") << QStringList{"[cal] bus conf fail: no bus"} << false << "ESC calibration failed: no bus";
}

void TestEscCalibration::endOfRun()
{
    QFETCH(QStringList, reports);
    QFETCH(bool, success);
    QFETCH(QString, text);
    EscCalibration esc;
    esc.setPropellersRemoved(true);
    esc.start();
    QSignalSpy finished(&esc, &EscCalibration::finished);
    for (const QString &r : reports)
        say(r);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), success);
    QCOMPARE(finished.at(0).at(1).toString(), text);
    QCOMPARE(esc.stepText(), text);
    QVERIFY(!esc.running());
    QVERIFY(esc.canStart());
    // A finished run arms nothing more when the vehicle acknowledges a command.
    QCOMPARE(writesOf([&] { acknowledge(); }), Writes{});
}

// Guards against a second start() on the same page listening to the vehicle twice. A doubled
// listener would show up as a repeated "Warning: once" line or a finished count above one.
void TestEscCalibration::secondRunHearsEachTextOnce()
{
    EscCalibration esc;
    esc.setPropellersRemoved(true);
    esc.start();
    say("[cal] calibration done:");
    QVERIFY(!esc.running());
    esc.start();
    say("[cal] config warning: once");
    QSignalSpy finished(&esc, &EscCalibration::finished);
    say("[cal] calibration done:");
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("ESC calibration completed.\nWarning: once"));
}

void TestEscCalibration::cancelStopsFollowing()
{
    EscCalibration esc;
    esc.setPropellersRemoved(true);
    esc.start();
    QVERIFY(esc.running());
    esc.cancel();
    QVERIFY(!esc.running());
    QCOMPARE(esc.stepText(), QStringLiteral("ESC calibration cancelled."));
    // The spy is created after cancel(), so it counts just what the later reports cause. Even a
    // "calibration done:" must neither emit finished nor replace the cancelled text.
    QSignalSpy finished(&esc, &EscCalibration::finished);
    say("[cal] Connect battery now");
    say("[cal] calibration done:");
    QCOMPARE(finished.count(), 0);
    QCOMPARE(esc.stepText(), QStringLiteral("ESC calibration cancelled."));
    // The vehicle still reads ESC_CALIBRATION 0: an acknowledgement no longer arms a calibration.
    QCOMPARE(writesOf([&] { acknowledge(); }), Writes{});
}

QTEST_MAIN(TestEscCalibration)
#include "tst_esccalibration.moc"
