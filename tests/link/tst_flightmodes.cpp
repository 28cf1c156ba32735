// Flight-mode settings against the fake vehicle over a TCP loopback link: list index and mode number
// in both directions, the mode-switch PWM bands fed by the vehicle's RC_CHANNELS, the switch channel,
// parameter loading, and the unused FlightModes helper.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "mavframes.h"
#include "messagecapture.h"

#include "link/flightmodes.h"
#include "link/flightmodescontroller.h"
#include "link/myserialport.h"
#include "link/readdatabase.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstddef>
#include <cstring>

namespace {

using Frame = FakeVehicle::Frame;
using ParamList = QList<QPair<QString, float>>;

} // namespace

// The macro has to stand at global scope and takes one name without commas, hence the alias.
// Without it, the ParamList column of modeSwitchChannel_data could not be stored in a test table
// and fetched again.
Q_DECLARE_METATYPE(ParamList)

class TestFlightModes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs the slots in the order of declaration and calls each test once for every row
    // that the slot of the same name ending in _data adds. initTestCase runs before all of them
    // and cleanupTestCase after.
    void indexToModeNumber_data();
    void indexToModeNumber();
    void storedModeReadsBack_data();
    void storedModeReadsBack();
    void pwmBands_data();
    void pwmBands();
    void modeSwitchChannel_data();
    void modeSwitchChannel();
    void channelAndSimpleMode();
    void missingParameterKeepsField();
    void flightModesHelper_data();
    void flightModesHelper();
    void currentSlotNeedsAPulse();
    void modeChannelList();
    void settingsProblem_data();
    void simpleModeChanged();
    void settingsProblem();

private:
    // Replaces the link's parameter table with exactly these values.
    void setParameters(const ParamList &params);
    // The vehicle sends RC_CHANNELS with these eight values; returns once the link has handled it.
    bool sendRc(const QVector<uint16_t> &chans);
    // Runs the action and returns the first PARAM_SET that reaches the vehicle afterwards, or an
    // all-zero record when none comes within five seconds.
    mavlink_param_set_t paramSetFrom(const std::function<void()> &action);

    // Both objects come from getInstance() and live through the whole run, so fields set by one
    // test are still there in the next. Each test that depends on them therefore loads its own
    // parameters first.
    MySerialPort *m_link = nullptr;
    FlightModesController *m_controller = nullptr;
    FakeVehicle m_vehicle;
};

// The automatic replies are turned off before the link opens, so that the parameter values seen by
// the tests come from setParameters or from the controller's own setters. Setup ends only when the
// link's parameter request has reached the vehicle, which shows that traffic really flows.
void TestFlightModes::initTestCase()
{
    m_link = MySerialPort::getInstance();
    m_controller = FlightModesController::getInstance();
    m_vehicle.setParamAutoReply(false);
    m_vehicle.setCommandAutoReply(false);
    const QString failure = openTcpLink(m_link, m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);
}

void TestFlightModes::cleanupTestCase()
{
    // The vehicle is stopped last, so the link closes from its own side while its peer still
    // exists.
    m_vehicle.stopHeartbeat();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

// Values go in through storeVehicleParameter as text, with the position in the list as index and
// the list size as count. An empty list leaves an empty table. The float is written with six
// significant digits, so 5.9f, which is 5.9000001 as a double, is stored as "5.9".
void TestFlightModes::setParameters(const ParamList &params)
{
    // All four maps are emptied together; an entry left from an earlier test would make a
    // parameter look loaded when the test wants it missing.
    m_link->paramIDMap.clear();
    m_link->m_paramValueMap.clear();
    m_link->m_paramCountMap.clear();
    m_link->m_paramTypeMap.clear();
    for (int i = 0; i < params.size(); ++i)
        ReadDatabase::storeVehicleParameter(i, params[i].first, QStringLiteral("9"),
                                            QString::number(params.size()),
                                            QString::number(double(params[i].second), 'g', 6));
}

// Returns a bool instead of checking by itself, because a QVERIFY failing in here would leave only
// this helper and the calling test would go on.
bool TestFlightModes::sendRc(const QVector<uint16_t> &chans)
{
    mavlink_rc_channels_t rc;
    // Fields not set below, such as the channels after the eighth, are sent as 0 and not as stack
    // garbage.
    std::memset(&rc, 0, sizeof rc);
    // chan1_raw ... chan8_raw follow one another in the packed record: no pointers to its members.
    for (int i = 0; i < 8; ++i) {
        // value() yields 0 for a position the list does not have, so a shorter list is padded with
        // zeros. Each channel takes two bytes: for i = 4 the copy lands 8 bytes after chan1_raw,
        // which is channel 5.
        const uint16_t value = chans.value(i);
        std::memcpy(reinterpret_cast<char *>(&rc) + offsetof(mavlink_rc_channels_t, chan1_raw) + 2 * i, &value, 2);
    }
    rc.chancount = 8;
    // The spy records only what is emitted after its construction, so it is set up before the
    // message leaves.
    QSignalSpy handled(m_link, &MySerialPort::rcPWMChannelSignal);
    m_vehicle.send(MAVLINK_MSG_ID_RC_CHANNELS, rc);
    return handled.wait(5000);
}

mavlink_param_set_t TestFlightModes::paramSetFrom(const std::function<void()> &action)
{
    // Taking the frame count before the action limits the search to new frames; a PARAM_SET from
    // an earlier test cannot be mistaken for this one.
    const int from = m_vehicle.frameCount();
    action();
    mavlink_param_set_t set;
    std::memset(&set, 0, sizeof set);
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET, 5000, from);
    // On a timeout the record stays zeroed, and its empty param_id then fails the name comparison
    // in the tests that make one.
    if (at >= 0)
        set = m_vehicle.frame(at).decode<mavlink_param_set_t>();
    return set;
}

void TestFlightModes::indexToModeNumber_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("modeNumber");
    QTest::addColumn<QString>("name");
    const char *names[] = {"Stabilize", "Acro", "AltHold", "Auto", "Guided", "Loiter", "RTL", "Circle",
                           "Land", "Drift", "Sport", "Flip", "AutoTune", "PosHold", "Brake", "Throw",
                           "Avoid_ADSB", "Guided_NoGPS", "Smart_RTL", "FlowHold", "Follow", "Zigzag"};
    // Index and mode number agree up to 7 and then drift apart, because 8, 10 and 12 are left out:
    // index 8 is sent as 9, index 9 as 11 and index 13 as 16.
    const int numbers[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    for (int i = 0; i < 22; ++i)
        QTest::addRow("%d %s", i, names[i]) << i << numbers[i] << QString::fromLatin1(names[i]);
}

void TestFlightModes::indexToModeNumber()
{
    QFETCH(int, index);
    QFETCH(int, modeNumber);
    QFETCH(QString, name);
    QCOMPARE(m_controller->getFlightModes().size(), 22);
    QCOMPARE(m_controller->getFlightModes().at(index), name);

    // With the table emptied first, the value read back further down can only have been put there
    // as a result of the setter.
    setParameters({});
    const mavlink_param_set_t set = paramSetFrom([&] { m_controller->setFlightMode2(index); });
    QCOMPARE(QByteArray(set.param_id, 8), QByteArray("FLTMODE2"));
    QCOMPARE(set.param_value, float(modeNumber));
    QCOMPARE(int(set.param_type), 0);
    ReadDatabase reader;
    QCOMPARE(reader.readFromDatabaseSt(QStringLiteral("FLTMODE2")).paramValue, float(modeNumber));
    // The page reads back what it set.
    m_controller->getAllUpdatedFlightModesFromDatabase();
    QCOMPARE(m_controller->getFlightMode2(), index);
}

// The opposite direction to indexToModeNumber: a stored mode number becomes a list index. Numbers
// 10 and 12 are missing from that test's table, and their rows fix what the controller gives for
// them. 12 shares index 9 with Drift.
void TestFlightModes::storedModeReadsBack_data()
{
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("index");
    QTest::newRow("PosHold 16") << 16.0f << 13;
    QTest::newRow("10 names no copter mode") << 10.0f << 10;
    QTest::newRow("12 names no copter mode") << 12.0f << 9;
    QTest::newRow("Land 9") << 9.0f << 8;
    QTest::newRow("Drift 11") << 11.0f << 9;
    QTest::newRow("Zigzag 24") << 24.0f << 21;
    QTest::newRow("RTL 6") << 6.0f << 6;
    // 5.9 separates truncation from rounding: cut off it is 5, Loiter, while rounded it would be
    // 6, RTL.
    QTest::newRow("fraction truncated") << 5.9f << 5;
}

// All six parameters hold the same value, so each field's own conversion is exercised by every
// row.
void TestFlightModes::storedModeReadsBack()
{
    QFETCH(float, stored);
    QFETCH(int, index);
    setParameters({{"FLTMODE1", stored}, {"FLTMODE2", stored}, {"FLTMODE3", stored},
                   {"FLTMODE4", stored}, {"FLTMODE5", stored}, {"FLTMODE6", stored}});
    m_controller->getAllUpdatedFlightModesFromDatabase();
    QCOMPARE(m_controller->getFlightMode1(), index);
    QCOMPARE(m_controller->getFlightMode2(), index);
    QCOMPARE(m_controller->getFlightMode3(), index);
    QCOMPARE(m_controller->getFlightMode4(), index);
    QCOMPARE(m_controller->getFlightMode5(), index);
    QCOMPARE(m_controller->getFlightMode6(), index);
}

// The rows sit on both sides of each limit: 1230 still belongs to slot 1 and 1231 to slot 2. The
// last limit lies between 1749 and 1750. 65535, the largest value a channel field can hold, must
// still count as slot 6.
void TestFlightModes::pwmBands_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<int>("slot");
    QTest::newRow("no RC yet") << 0 << 1;
    QTest::newRow("1230") << 1230 << 1;
    QTest::newRow("1231") << 1231 << 2;
    QTest::newRow("1360") << 1360 << 2;
    QTest::newRow("1361") << 1361 << 3;
    QTest::newRow("1490") << 1490 << 3;
    QTest::newRow("1491") << 1491 << 4;
    QTest::newRow("1620") << 1620 << 4;
    QTest::newRow("1621") << 1621 << 5;
    QTest::newRow("1749") << 1749 << 5;
    QTest::newRow("1750") << 1750 << 6;
    QTest::newRow("65535") << 65535 << 6;
}

void TestFlightModes::pwmBands()
{
    QFETCH(int, pwm);
    QFETCH(int, slot);
    setParameters({{"FLTMODE_CH", 5.0f}});
    // The other channels carry a value of another band, so only channel 5 can give the answer.
    const uint16_t other = slot == 6 ? 1000 : 2000;
    // No reload comes between setParameters and this message, so the controller has to pick up
    // FLTMODE_CH without getAllUpdatedFlightModesFromDatabase. The result compared below is a slot
    // from 1 to 6, not a pulse width.
    QVERIFY(sendRc({other, other, other, other, uint16_t(pwm), other, other, other}));
    QCOMPARE(m_controller->getRcChannelPwmValue(), slot);
}

void TestFlightModes::modeSwitchChannel_data()
{
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<int>("channel"); // 0: the previous value must stay
    for (int ch = 1; ch <= 8; ++ch)
        QTest::addRow("channel %d", ch) << ParamList{{"FLTMODE_CH", float(ch)}} << ch;
    QTest::newRow("FLTMODE_CH 0") << ParamList{{"FLTMODE_CH", 0.0f}} << 0;
    QTest::newRow("FLTMODE_CH 9") << ParamList{{"FLTMODE_CH", 9.0f}} << 0;
    QTest::newRow("FLTMODE_CH -1") << ParamList{{"FLTMODE_CH", -1.0f}} << 0;
    // The controller's reader last held SIMPLE 3: that must not be taken for the channel.
    QTest::newRow("FLTMODE_CH not loaded") << ParamList{{"SIMPLE", 3.0f}} << 0;
}

// Starts from slot 6 and then sends values that would give slot 1 if the wrong rule were applied.
// For a valid channel, say 3, only chans[2] is 1100 and the rest are 1900, so slot 1 proves that
// channel 3 was read.
void TestFlightModes::modeSwitchChannel()
{
    QFETCH(ParamList, params);
    QFETCH(int, channel);
    // Known start: slot 6 from channel 5.
    setParameters({{"FLTMODE_CH", 5.0f}});
    QVERIFY(sendRc({1900, 1900, 1900, 1900, 1900, 1900, 1900, 1900}));
    QCOMPARE(m_controller->getRcChannelPwmValue(), 6);

    setParameters(params);
    m_controller->getAllUpdatedFlightModesFromDatabase();
    // For the rows with channel 0 every input stays at 1100. Reading any of them would give slot
    // 1, so a result of 6 shows that the earlier value was kept.
    QVector<uint16_t> chans(8, 1100);
    if (channel > 0) {
        chans.fill(1900);
        chans[channel - 1] = 1100;
    }
    QVERIFY(sendRc(chans));
    QCOMPARE(m_controller->getRcChannelPwmValue(), channel > 0 ? 1 : 6);
}

// Covers loading and setting. After a setter, the getter must show the new value at once, without
// a reload, and the parameter table must hold it too.
void TestFlightModes::channelAndSimpleMode()
{
    setParameters({{"FLTMODE_CH", 7.0f}, {"SIMPLE", 3.0f}});
    m_controller->getAllUpdatedFlightModesFromDatabase();
    QCOMPARE(m_controller->getFlightModeChannel(), 7);
    // SIMPLE 3 is reported as 1: the field tells only on or off, not which switch positions are
    // concerned.
    QCOMPARE(m_controller->getSimpleMode(), 1);

    mavlink_param_set_t set = paramSetFrom([&] { m_controller->setSimpleMode(0); });
    QCOMPARE(QByteArray(set.param_id, 6), QByteArray("SIMPLE"));
    QCOMPARE(set.param_value, 0.0f);
    QCOMPARE(m_controller->getSimpleMode(), 0);

    set = paramSetFrom([&] { m_controller->setFlightModeChannel(6); });
    // This conversion reads up to the terminating zero, so the whole name is compared and a longer
    // one would fail.
    QCOMPARE(QByteArray(set.param_id), QByteArray("FLTMODE_CH"));
    QCOMPARE(set.param_value, 6.0f);
    QCOMPARE(m_controller->getFlightModeChannel(), 6);
    ReadDatabase reader;
    QCOMPARE(reader.readFromDatabaseSt(QStringLiteral("FLTMODE_CH")).paramValue, 6.0f);
    QCOMPARE(reader.readFromDatabaseSt(QStringLiteral("SIMPLE")).paramValue, 0.0f);
}

void TestFlightModes::missingParameterKeepsField()
{
    setParameters({{"FLTMODE1", 5.0f}, {"FLTMODE2", 5.0f}, {"FLTMODE3", 5.0f}, {"FLTMODE4", 5.0f},
                   {"FLTMODE5", 5.0f}, {"FLTMODE6", 5.0f}, {"FLTMODE_CH", 5.0f}, {"SIMPLE", 0.0f}});
    // This load gives every field a known value, which the shorter table below must leave alone
    // where it has no entry.
    m_controller->getAllUpdatedFlightModesFromDatabase();
    // A table without FLTMODE2: its field keeps Loiter instead of taking FLTMODE1's PosHold.
    setParameters({{"FLTMODE1", 16.0f}, {"FLTMODE3", 6.0f}});
    m_controller->getAllUpdatedFlightModesFromDatabase();
    QCOMPARE(m_controller->getFlightMode1(), 13);
    QCOMPARE(m_controller->getFlightMode2(), 5);
    QCOMPARE(m_controller->getFlightMode3(), 6);
    // The last parameter present is FLTMODE3 with 6, so a 6 here would mean that a value had been
    // carried over to a missing parameter.
    QCOMPARE(m_controller->getFlightMode6(), 5);
    QCOMPARE(m_controller->getFlightModeChannel(), 5);
    QCOMPARE(m_controller->getSimpleMode(), 0);
}

void TestFlightModes::flightModesHelper_data()
{
    QTest::addColumn<int>("pwm");
    QTest::addColumn<QString>("applied");
    QTest::newRow("slot 1") << 1000 << "STABILIZE";
    QTest::newRow("slot 2") << 1300 << "ALT HOLD";
    QTest::newRow("slot 4") << 1500 << "AUTO";
    QTest::newRow("slot 6") << 1800 << "LAND";
}

// The helper is checked by its stored names, which come back in upper case, and by the message it
// logs. 1300 falls in the second band, so "alt hold" must be reported as "ALT HOLD". The second
// argument appears in none of the expected results.
void TestFlightModes::flightModesHelper()
{
    QFETCH(int, pwm);
    QFETCH(QString, applied);
    FlightModes modes;
    // The capture has to exist before changeFlightMode runs, since the applied mode is taken from
    // the logged line.
    MessageCapture capture;
    modes.changeFlightMode(pwm, "ignored", "stabilize", "alt hold", "Loiter", "auto", "rtl", "land");
    QCOMPARE(modes.getMode1(), QStringLiteral("STABILIZE"));
    QCOMPARE(modes.getMode3(), QStringLiteral("LOITER"));
    QCOMPARE(modes.getMode6(), QStringLiteral("LAND"));
    const QString line = capture.firstContaining(QStringLiteral("Applied mode is"));
    QVERIFY(!line.isNull());
    // The surrounding quotes make the whole name match, not just a part of a longer one.
    QVERIFY2(line.contains(QLatin1Char('"') + applied + QLatin1Char('"')), qPrintable(line));
}

void TestFlightModes::currentSlotNeedsAPulse()
{
    setParameters({{"FLTMODE_CH", 6.0f}});
    // A receiver without signal reports 0 on the switch channel: no position is known.
    QVERIFY(sendRc({1500, 1500, 1000, 1500, 1800, 0, 1800, 1800}));
    QCOMPARE(m_controller->currentSlot(), 0);
    // The same message gives slot 1 here, because 0 lies in the lowest band. Only currentSlot
    // tells a missing pulse from a switch in position 1.
    QCOMPARE(m_controller->getRcChannelPwmValue(), 1);
    // Channel 6 carries 1300, within 1231 to 1360, hence slot 2. The other channels hold 1000 or
    // 1500, which belong to slots 1 and 4.
    QVERIFY(sendRc({1500, 1500, 1000, 1500, 1000, 1300, 1000, 1000}));
    QCOMPARE(m_controller->currentSlot(), 2);
    QCOMPARE(FlightModesController::slotPwmBand(2), QStringLiteral("PWM 1231 - 1360"));
    QCOMPARE(FlightModesController::slotPwmBand(1), QStringLiteral("PWM 0 - 1230"));
    QCOMPARE(FlightModesController::slotPwmBand(6), QStringLiteral("PWM 1750 +"));
    QVERIFY(FlightModesController::slotPwmBand(0).isEmpty());
    QVERIFY(FlightModesController::slotPwmBand(7).isEmpty());
}

// List positions count from 0 and channels from 5, so position 2 stands for channel 7. The loop
// checks both conversions against the label, which keeps the three functions in step.
void TestFlightModes::modeChannelList()
{
    const QStringList labels = FlightModesController::modeChannelLabels();
    QCOMPARE(labels, QStringList({"Channel 5", "Channel 6", "Channel 7", "Channel 8"}));
    for (int position = 0; position < labels.size(); ++position) {
        const int channel = FlightModesController::modeChannelValue(position);
        QCOMPARE(labels.at(position), QStringLiteral("Channel %1").arg(channel));
        QCOMPARE(FlightModesController::modeChannelPosition(channel), position);
    }
    // Channels the list does not offer select nothing; positions outside it give no channel.
    for (int channel : {-1, 0, 1, 4, 9, 16})
        QCOMPARE(FlightModesController::modeChannelPosition(channel), -1);
    for (int position : {-1, 4, 100})
        QCOMPARE(FlightModesController::modeChannelValue(position), -1);
}

void TestFlightModes::settingsProblem_data()
{
    QTest::addColumn<QVariantList>("slotIndexes");
    QTest::addColumn<int>("channelPosition");
    QTest::addColumn<QString>("problem");
    // Six valid indexes, including both ends of the list, 0 and 21. The failing rows each change a
    // copy of this one.
    const QVariantList good{0, 2, 5, 6, 13, 21};
    QTest::newRow("all chosen") << good << 0 << QString();
    QTest::newRow("last channel") << good << 3 << QString();
    QVariantList third = good;
    third[2] = -1;
    QTest::newRow("position 3 unchosen") << third << 1 << "Please choose the flight mode of switch position 3.";
    QVariantList beyond = good;
    // 22 is the first index past the 22 modes. Array element 5 is reported as switch position 6,
    // since the messages count from 1.
    beyond[5] = 22;
    QTest::newRow("index beyond the list") << beyond << 1 << "Please choose the flight mode of switch position 6.";
    QVariantList text = good;
    // QVariant turns this text into 0 when asked for an int, and 0 is a valid index (Stabilize).
    // The row makes sure that the failed conversion is noticed.
    text[0] = QStringLiteral("Loiter");
    QTest::newRow("not an index") << text << 1 << "Please choose the flight mode of switch position 1.";
    QTest::newRow("five slots") << QVariantList{0, 1, 2, 3, 4} << 1
                                << "Please choose a flight mode for each of the six switch positions.";
    QTest::newRow("no channel") << good << -1 << "Please choose the flight mode channel (Channel 5 to 8).";
    QTest::newRow("channel beyond the list") << good << 4 << "Please choose the flight mode channel (Channel 5 to 8).";
    // Both inputs are bad here; only the slot is reported, which fixes the order of the checks.
    QTest::newRow("slot before channel") << third << -1 << "Please choose the flight mode of switch position 3.";
}

void TestFlightModes::settingsProblem()
{
    QFETCH(QVariantList, slotIndexes);
    QFETCH(int, channelPosition);
    QFETCH(QString, problem);
    QCOMPARE(FlightModesController::settingsProblem(slotIndexes, channelPosition), problem);
}

// The comparison is between on and off, not between raw values: 3 counts as on. After
// setSimpleMode(0) the reference moves to off without a reload, so both answers turn round.
void TestFlightModes::simpleModeChanged()
{
    // Positions 1 and 2 in simple mode: the switch shows on, and on is no change.
    setParameters({{"SIMPLE", 3.0f}});
    m_controller->getAllUpdatedFlightModesFromDatabase();
    QVERIFY(!m_controller->simpleModeChanged(true));
    QVERIFY(m_controller->simpleModeChanged(false));
    const mavlink_param_set_t set = paramSetFrom([&] { m_controller->setSimpleMode(0); });
    QCOMPARE(set.param_value, 0.0f);
    QVERIFY(!m_controller->simpleModeChanged(false));
    QVERIFY(m_controller->simpleModeChanged(true));
}

// Starts a QCoreApplication, whose event loop the signal waits need, without requiring a display.
QTEST_GUILESS_MAIN(TestFlightModes)
#include "tst_flightmodes.moc"
