// Button actions on a scripted device with the link open to the fake vehicle over TCP: press and
// release edges, shared actions, repeats up to the gimbal limits, RC-channel buttons, hats, the stored
// assignment keys and the assignable list; then one press through a real polling run arrives at the
// vehicle as one COMMAND_LONG (arming, emergency stop, gimbal, camera).

#include "fakevehicle.h"
#include "linkfixture.h"
#include "scriptedjoystick.h"

#include "link/flightflyplanning.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Steps = QList<QPair<int, int>>;
// Drives a scripted joystick one button poll at a time and checks the signals, RC slots, log lines
// and stored keys that result; the last test lets the real polling run work and reads the frames
// the fake vehicle received. The tests share one TCP link, one vehicle type, one settings store
// and one captured log. The link and the QuadCopter type are set up once, while settings and log
// are wiped before each data row. Each row then builds its own joystick, so a wipe must come
// before that. A test that changes the vehicle type has to put QuadCopter back, because other rows
// rely on its flight modes.
Q_DECLARE_METATYPE(Steps)

namespace {

QStringList g_log;
// Null until initTestCase installs capture; afterwards it holds the handler that was active
// before, for forwarding and for the final restore.
QtMessageHandler g_previous = nullptr;

// Stores the bare text without type or category, so countLines can match from the first character
// of a message. Forwarding keeps the messages in the normal test output.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

// The caller owns the joystick. The name becomes part of the settings group, such as
// "Joysticks/Pad". Buttons take the first indexes and hat directions follow, so with 2 buttons the
// first hat starts at index 2. Spies must be declared after the returned pointer, so that they are
// destroyed before the object they watch.
std::unique_ptr<ScriptedJoystick> makeEnabled(const QString &name = QStringLiteral("Pad"), int buttons = 4,
                                              int hats = 1)
{
    auto j = std::make_unique<ScriptedJoystick>(name, 4, buttons, hats);
    j->setFunctionAxis(Joystick::Roll, 2);
    j->setFunctionAxis(Joystick::Pitch, 3);
    j->setFunctionAxis(Joystick::Yaw, 0);
    j->setFunctionAxis(Joystick::Throttle, 1);
    j->setJoystickEnabled(true);
    j->refreshCopies();
    return j;
}

// Matches the beginning only and is case-sensitive: "Button up" counts such lines for all buttons,
// "Button up 1 " only those for button 1.
int countLines(const QString &start)
{
    int n = 0;
    for (const QString &line : qAsConst(g_log))
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

} // namespace

// Qt Test finds the private slots by name: init runs before each data row, and a slot ending in
// _data supplies the rows for the test of the same name.
class TestJoystickButtons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pressHoldRelease();
    void sharedAction_data();
    void sharedAction();
    void repeatUpToGimbalLimits_data();
    void repeatUpToGimbalLimits();
    void rcChannelValues_data();
    void rcChannelValues();
    void rcChannelTwoIsOverwrittenByAxisOne();
    void hatTriggersOncePerPress();
    void actionTable_data();
    void actionTable();
    void closedLinkRunsNothing();
    void noActionRemovesTheKeys();
    void repeatFlagFollowsTheAction();
    void vehicleTypeChangeRefreshesFlightModes();
    void pressReachesTheVehicleOnce_data();
    void pressReachesTheVehicleOnce();

private:
    // Lives as long as the test object, so one fake vehicle serves all the tests;
    // pressReachesTheVehicleOnce reconnects it for each row.
    FakeVehicle m_vehicle;
};

void TestJoystickButtons::initTestCase()
{
    // Both names must be set before a default-constructed QSettings is used, because they choose
    // its storage. They also confine the clear() in init to this test's own entries.
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_joystickbuttons"));
    g_previous = qInstallMessageHandler(capture);
    // Debug output of this category has to be on for capture to receive it; some tests count debug
    // lines as evidence.
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.joystick.debug=true"));
    // An empty string means the link is open; otherwise the text is the reason and becomes the
    // failure message.
    const QString failed = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The flight-mode rows depend on this type: ALT HOLD is in its mode list, FBWA is not.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
}

void TestJoystickButtons::cleanupTestCase()
{
    qInstallMessageHandler(g_previous);
}

// Most tests use the joystick name "Pad" and thus the same settings group, so keys left by one row
// would still be there for the next.
void TestJoystickButtons::init()
{
    QSettings().clear();
    g_log.clear();
}

// Checks that an action follows the press edge and not the held state: one poll with the button
// down, five more while held, then one after release give a single setArmed.
void TestJoystickButtons::pressHoldRelease()
{
    auto j = makeEnabled();
    j->setButtonAction(1, QStringLiteral("Arm"));
    QSignalSpy armed(j.get(), &Joystick::setArmed);
    QSignalSpy edges(j.get(), &Joystick::rawButtonPressedChanged);
    j->setButton(1, true);
    j->buttonsOnce();
    QCOMPARE(armed.count(), 1);
    for (int i = 0; i < 5; ++i)
        j->buttonsOnce();
    QCOMPARE(armed.count(), 1);
    j->setButton(1, false);
    j->buttonsOnce();
    QCOMPARE(armed.count(), 1);
    // The quotes belong to the logged text, so they have to be part of the prefix.
    QCOMPARE(countLines(QStringLiteral("Button up 1 \"Arm\"")), 1);
    // Seven polls give just two edges. The arguments are the button index and the new state, 1 for
    // down and 0 for up.
    QCOMPARE(edges.count(), 2);
    QCOMPARE(edges.at(0), (QList<QVariant>{1, 1}));
    QCOMPARE(edges.at(1), (QList<QVariant>{1, 0}));
}

void TestJoystickButtons::sharedAction_data()
{
    // Each step: the pressed state of buttons 1 and 2 for one poll, and the arm count after it.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("counts");
    // With two buttons on one action, a single one runs nothing, neither when pressed nor when let
    // go.
    QTest::newRow("one alone does nothing") << Steps{{1, 0}, {1, 0}, {0, 0}} << QList<int>{0, 0, 0};
    // Poll 2 completes the pair and runs the action, poll 3 only holds it, poll 4 releases button
    // 2, and poll 5 presses it again while button 1 is still down, which makes the second run.
    QTest::newRow("second while first held")
        << Steps{{1, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}} << QList<int>{0, 1, 1, 1, 2};
    // Both buttons have a fresh press edge in the same poll, yet the action must not run once for
    // each.
    QTest::newRow("both in one poll run once") << Steps{{1, 1}, {1, 1}, {0, 0}}
                                               << QList<int>{1, 1, 1};
}

void TestJoystickButtons::sharedAction()
{
    QFETCH(Steps, steps);
    QFETCH(QList<int>, counts);
    auto j = makeEnabled();
    j->setButtonAction(1, QStringLiteral("Toggle Arm"));
    j->setButtonAction(2, QStringLiteral("Toggle Arm"));
    // The expected count of 2 needs Toggle Arm to choose setArmed both times. The joystick is not
    // connected to the vehicle's actions here, so the first run does not arm anything.
    QSignalSpy armed(j.get(), &Joystick::setArmed);
    for (int i = 0; i < steps.size(); ++i) {
        j->setButton(1, steps[i].first);
        j->setButton(2, steps[i].second);
        j->buttonsOnce();
        QCOMPARE(armed.count(), counts[i]);
    }
    // QByteArray makes this a comparison of text instead of pointers. In this row button 2
    // completes the pair both times, so the same line with 2 in front is expected twice.
    if (QByteArray(QTest::currentDataTag()) == "second while first held")
        QCOMPARE(countLines(QStringLiteral("Action triggered (2, 1) Toggle Arm")), 2);
}

// The range is uneven: at one unit per step, up takes 35 steps and down takes 90.
void TestJoystickButtons::repeatUpToGimbalLimits_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("limit");
    QTest::newRow("up stops at 35") << "Gimbal Up" << 35.0;
    QTest::newRow("down stops at -90") << "Gimbal Down" << -90.0;
}

void TestJoystickButtons::repeatUpToGimbalLimits()
{
    QFETCH(QString, action);
    QFETCH(double, limit);
    auto j = makeEnabled();
    j->setButtonAction(0, action);
    // Started before the repeat timer, so it never shows less than that timer does.
    QElapsedTimer held;
    held.start();
    j->setButtonRepeat(0, true);
    QSignalSpy gimbal(j.get(), &Joystick::gimbalControlValue);
    j->setButton(0, true);

    // At 5 per second: a step once the timer shows more than 200 ms, the next 200 ms after it. Each
    // step's moment lies between the times taken around the poll that ran it.
    QList<qint64> before, after;
    // Steps more than 200 ms apart allow at most 7 in 1500 ms. The lower bound of 3 leaves room
    // for a slow machine and also guarantees that the lists read below are not empty.
    while (held.elapsed() < 1500) {
        const qint64 start = held.elapsed();
        const int count = gimbal.count();
        j->buttonsOnce();
        // Only a poll that emitted something is recorded, so entry i of both lists belongs to step
        // i.
        if (gimbal.count() > count) {
            before << start;
            after << held.elapsed();
        }
        QTest::qWait(5);
    }
    QVERIFY2(gimbal.count() >= 3 && gimbal.count() <= 7, qPrintable(QString::number(gimbal.count())));
    // The first step also waits for the repeat interval; pressing the button does not move the
    // gimbal at once.
    QVERIFY2(after.first() > 200, qPrintable(QString::number(after.first())));
    // The end of this step's poll minus the start of the previous one can't be shorter than the
    // real gap, so a slow machine can't make a correct gap look too short.
    for (int i = 1; i < after.size(); ++i)
        QVERIFY2(after[i] - before[i - 1] > 200, qPrintable(QStringLiteral("step %1 too early").arg(i)));
    const double direction = limit > 0 ? 1.0 : -1.0;
    // The signal carries the accumulated angle, not the step: 1, 2, 3 for up and -1, -2, -3 for
    // down.
    for (int i = 0; i < gimbal.count(); ++i)
        QCOMPARE(gimbal.at(i).at(0).toDouble(), direction * (i + 1));

    // At 5 per second the 90 steps down would take over 18 seconds; at 50 per second they need
    // about 2. The 10-second deadline ends the loop if the limit is not reached.
    j->setButtonFrequency(50);
    while (j->pitchAngle() != limit && held.elapsed() < 10000) {
        j->buttonsOnce();
        QTest::qWait(2);
    }
    QCOMPARE(j->pitchAngle(), limit);
    const int atLimit = gimbal.count();
    // 60 ms is well over the 20 ms interval at 50 per second, so the next poll is due for a step.
    // At the limit the signal is still sent, with the angle held there.
    QTest::qWait(60);
    j->buttonsOnce();
    QVERIFY(gimbal.count() > atLimit);
    QCOMPARE(gimbal.last().at(0).toDouble(), limit);
    // Moving up or down leaves the second angle alone.
    QCOMPARE(gimbal.last().at(1).toDouble(), 0.0);
}

// Reverse swaps the two ends, and center replaces only the released value with 1500. With both
// set, the button therefore moves between 1100 and 1500.
void TestJoystickButtons::rcChannelValues_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<bool>("center");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("released");
    QTest::newRow("plain") << false << false << 1900 << 1100;
    QTest::newRow("center") << false << true << 1900 << 1500;
    QTest::newRow("reverse") << true << false << 1100 << 1900;
    QTest::newRow("reverse and center") << true << true << 1100 << 1500;
}

void TestJoystickButtons::rcChannelValues()
{
    QFETCH(bool, reverse);
    QFETCH(bool, center);
    QFETCH(int, held);
    QFETCH(int, released);
    auto j = makeEnabled();
    j->setButtonAction(3, QStringLiteral("RC Channel 7"));
    j->setReverseButtn(3, reverse);
    j->setCentButtn(3, center);
    // Polling an unpressed button already fills its slot, so the channel has a value before the
    // first press.
    j->buttonsOnce();
    QCOMPARE(int(j->slot(7)), released);
    j->setButton(3, true);
    j->buttonsOnce();
    QCOMPARE(int(j->slot(7)), held);
    // The axis cycle sends the button's value in channel 7.
    QSignalSpy rc(j.get(), &Joystick::sendRcChannelRaw);
    j->axisCycleWithoutUpdate();
    QCOMPARE(rc.count(), 1);
    // Slots are numbered from 1 but signal arguments from 0, so channel 7 is argument 6.
    QCOMPARE(rc.at(0).at(6).value<ushort>(), ushort(held));
    // A second button of the same kind on the same channel, released: the pressed one wins.
    j->setButtonAction(2, QStringLiteral("RC Channel 7"));
    j->setReverseButtn(2, reverse);
    j->setCentButtn(2, center);
    // Button 2 alone would give the released value here, so this shows that it does not replace
    // the value of the held button 3.
    j->buttonsOnce();
    QCOMPARE(int(j->slot(7)), held);
    j->setButton(3, false);
    j->buttonsOnce();
    QCOMPARE(int(j->slot(7)), released);
    // No button is assigned to channel 8, so its slot stays at 0.
    QCOMPARE(int(j->slot(8)), 0);
}

// Channel 2 is also fed by axis 1. The button writes 1900 first, then the axis cycle replaces it
// with 1500 for an axis at 0, so a button on such a channel has no lasting effect.
void TestJoystickButtons::rcChannelTwoIsOverwrittenByAxisOne()
{
    auto j = makeEnabled();
    j->setButtonAction(0, QStringLiteral("RC Channel 2"));
    j->setButton(0, true);
    j->setAxis(1, 0);
    j->buttonsOnce();
    QCOMPARE(int(j->slot(2)), 1900);
    j->axisCycleWithoutUpdate();
    QCOMPARE(int(j->slot(2)), 1500);
}

// Each hat direction counts as a button of its own. Bit 1 is offset 0 and bit 8 is offset 3, so
// with 2 real buttons the hat value 9 presses indexes 2 and 5.
void TestJoystickButtons::hatTriggersOncePerPress()
{
    auto j = makeEnabled(QStringLiteral("Hat"), 2, 1);
    const int up = 2 + 0; // first hat, direction up
    j->setButtonAction(up, QStringLiteral("Trigger Camera"));
    QSignalSpy camera(j.get(), &Joystick::triggerCamera);
    QSignalSpy edges(j.get(), &Joystick::rawButtonPressedChanged);
    for (int press = 0; press < 2; ++press) {
        j->setHat(0, 1 | 8); // up and right: two directions at once
        j->buttonsOnce();
        // A second poll with the hat unmoved must add neither an edge nor a trigger.
        j->buttonsOnce();
        j->setHat(0, 0);
        j->buttonsOnce();
    }
    QCOMPARE(camera.count(), 2);
    // Two presses, two directions, and one down and one up edge for each make 8.
    QCOMPARE(edges.count(), 8);
    QCOMPARE(edges.at(0), (QList<QVariant>{up, 1}));
    QCOMPARE(edges.at(1), (QList<QVariant>{up + 3, 1}));
    // Releasing a hat direction reports its edge through the signal but logs no line, unlike the
    // release in pressHoldRelease.
    QCOMPARE(countLines(QStringLiteral("Button up")), 0);
}

// Each row names the one signal a press should emit and its arguments; an empty name means that
// none of the watched signals may fire.
void TestJoystickButtons::actionTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("Arm") << "Arm" << "setArmed" << QVariantList();
    // The signal is looked up by this text, so it has to match the declared name letter for
    // letter.
    QTest::newRow("Disarm") << "Disarm" << "setDisrmed" << QVariantList();
    QTest::newRow("Toggle Arm while disarmed") << "Toggle Arm" << "setArmed" << QVariantList();
    QTest::newRow("VTOL fixed wing") << "VTOL: Fixed Wing" << "setVtolInFwdFlight" << QVariantList{true};
    QTest::newRow("VTOL multi-rotor") << "VTOL: Multi-Rotor" << "setVtolInFwdFlight" << QVariantList{false};
    QTest::newRow("flight mode") << "ALT HOLD" << "setFlightMode" << QVariantList{QStringLiteral("ALT HOLD")};
    // A mode runs only if the current vehicle type offers it; the next row shows that upper and
    // lower case matter too.
    QTest::newRow("mode the vehicle lacks") << "FBWA" << "" << QVariantList();
    QTest::newRow("mode in the wrong case") << "alt hold" << "" << QVariantList();
    QTest::newRow("camera") << "Trigger Camera" << "triggerCamera" << QVariantList();
    // The arguments are the up-down angle and then the left-right angle, with right positive. A
    // new joystick starts at 0, so one press gives 1.
    QTest::newRow("gimbal right") << "Gimbal Right" << "gimbalControlValue" << QVariantList{0.0, 1.0};
    QTest::newRow("gimbal left") << "Gimbal Left" << "gimbalControlValue" << QVariantList{0.0, -1.0};
    QTest::newRow("gimbal center") << "Gimbal Center" << "gimbalControlValue" << QVariantList{0.0, 0.0};
    QTest::newRow("emergency stop") << "Emergency Stop" << "emergencyStop" << QVariantList();
    // An RC action changes a channel slot when polled; the slots are checked in rcChannelValues.
    QTest::newRow("RC channel sends nothing") << "RC Channel 5" << "" << QVariantList();
}

void TestJoystickButtons::actionTable()
{
    QFETCH(QString, action);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    auto j = makeEnabled();
    j->setButtonAction(0, action);
    const char *names[] = {"setArmed", "setDisrmed", "setVtolInFwdFlight", "setFlightMode", "triggerCamera",
                           "gimbalControlValue", "emergencyStop"};
    QMap<QString, QSignalSpy *> spies;
    // Rows hold signal names only as text, so the signals are found through the meta-object
    // instead of by member pointer.
    const QMetaObject *meta = j->metaObject();
    for (const char *name : names) {
        for (int m = 0; m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            if (method.methodType() == QMetaMethod::Signal && method.name() == name)
                spies.insert(QLatin1String(name), new QSignalSpy(j.get(), method));
        }
    }
    j->setButton(0, true);
    j->buttonsOnce();
    for (auto it = spies.cbegin(); it != spies.cend(); ++it) {
        // The spies of the other signals must stay empty, so an action that also fires a second
        // watched signal fails too.
        const int expected = it.key() == signal ? 1 : 0;
        QVERIFY2(it.value()->count() == expected, qPrintable(it.key()));
        if (expected)
            QCOMPARE(QVariantList(it.value()->first()), arguments);
    }
    // The joystick is still alive at this point, so the spies go before the object they watch.
    qDeleteAll(spies);
}

// The TCP link is left alone; what changes is setJoystickEnabled(false). A press then emits no
// setArmed, while the polled RC button still updates its slot.
void TestJoystickButtons::closedLinkRunsNothing()
{
    auto j = makeEnabled();
    j->setButtonAction(0, QStringLiteral("Arm"));
    j->setButtonAction(1, QStringLiteral("RC Channel 4"));
    QSignalSpy armed(j.get(), &Joystick::setArmed);
    j->setJoystickEnabled(false);
    j->setButton(0, true);
    j->setButton(1, true);
    j->buttonsOnce();
    QCOMPARE(armed.count(), 0);
    QCOMPARE(int(j->slot(4)), 1900); // the RC slots are still kept
}

void TestJoystickButtons::noActionRemovesTheKeys()
{
    auto j = makeEnabled();
    j->setButtonAction(2, QStringLiteral("Arm"));
    j->setReverseButtn(2, true);
    // QSettings objects for the same storage within one process see each other's changes at once,
    // so this one can stay open while the joystick writes and removes keys.
    QSettings s;
    s.beginGroup(QStringLiteral("Joysticks/Pad"));
    QCOMPARE(s.value(QStringLiteral("ButtonActionName2")).toString(), QStringLiteral("Arm"));
    QVERIFY(s.contains(QStringLiteral("ButtonActionReverse2")));
    QSignalSpy changed(j.get(), &Joystick::buttonActionsChanged);
    j->setButtonAction(2, QStringLiteral("No Action"));
    QCOMPARE(changed.count(), 1);
    for (const char *key : {"ButtonActionName2", "ButtonActionRepeat2", "ButtonActionReverse2", "ButtonActionCenter2"})
        QVERIFY2(!s.contains(QLatin1String(key)), key);
    // Removal must reach the joystick's own state as well as the stored keys: the action reads as
    // "No Action", the reverse flag is off, and the list keeps one entry per button.
    QCOMPARE(j->getButtonAction(2), QStringLiteral("No Action"));
    QVERIFY(!j->getReverseButtn(2));
    QCOMPARE(j->buttonActions().size(), j->totalButtonCount());
    // A save never writes "No Action".
    j->setExponential(-0.2f);
    QVERIFY(!s.contains(QStringLiteral("ButtonActionName2")));
    // Invalid indexes change nothing.
    j->setButtonAction(99, QStringLiteral("Arm"));
    QVERIFY(!s.contains(QStringLiteral("ButtonActionName99")));
    // An index below zero reads as false.
    QVERIFY(!j->getButtonRepeat(-1));
}

// The repeat flag survives a change between two gimbal actions, which can both repeat, but a
// change to Arm switches it off.
void TestJoystickButtons::repeatFlagFollowsTheAction()
{
    auto j = makeEnabled();
    j->setButtonAction(0, QStringLiteral("Gimbal Down"));
    j->setButtonRepeat(0, true);
    j->setButtonAction(0, QStringLiteral("Gimbal Up"));
    QVERIFY(j->getButtonRepeat(0));
    j->setButtonAction(0, QStringLiteral("Arm"));
    QVERIFY(!j->getButtonRepeat(0));
    // An absent key also reads as false, so this holds whether the flag was stored as false or
    // removed.
    QVERIFY(!QSettings().value(QStringLiteral("Joysticks/Pad/ButtonActionRepeat0")).toBool());
}

// The list is built in blocks: "No Action", the modes of the vehicle type, the fixed actions
// starting with Arm, then the RC channels. Only the mode block changes with the type.
void TestJoystickButtons::vehicleTypeChangeRefreshesFlightModes()
{
    auto j = makeEnabled();
    QStringList titles = j->assignableActionTitles();
    QCOMPARE(titles.value(0), QStringLiteral("No Action"));
    QCOMPARE(titles.mid(1, 4), (QStringList{"STABILIZE", "ACRO", "ALT HOLD", "AUTO"}));
    j->setButtonAction(0, QStringLiteral("ACRO"));
    QSignalSpy listChanged(j.get(), &Joystick::assignableActionsChanged);
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("Plane"));
    QCOMPARE(listChanged.count(), 1);
    titles = j->assignableActionTitles();
    const QStringList planeModes = UIUpdater::getInstance()->getCustomeModeList();
    // Makes sure the two types really differ; with equal lists the comparison below would prove
    // nothing about a refresh.
    QVERIFY(!planeModes.contains(QStringLiteral("ALT HOLD")));
    QCOMPARE(titles.mid(1, planeModes.size()), planeModes);
    QCOMPARE(titles.value(1 + planeModes.size()), QStringLiteral("Arm"));
    QCOMPARE(titles.last(), QStringLiteral("RC Channel 18"));
    // One "No Action", the plane's modes, 12 fixed actions from arming to gimbal and camera, and
    // 18 RC channels.
    QCOMPARE(titles.size(), 1 + planeModes.size() + 12 + 18);
    QCOMPARE(j->assignableActions().size(), titles.size());
    QCOMPARE(j->getButtonAction(0), QStringLiteral("ACRO")); // kept, though the plane lacks it
    // The type is shared by the whole run, so it goes back to what initTestCase chose.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
}

// The component id is that of the sender, not the target: 190 on the arming commands and 0 on the
// gimbal and camera ones.
void TestJoystickButtons::pressReachesTheVehicleOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("componentId");
    QTest::addColumn<QVector<float>>("params");
    QTest::newRow("Arm") << "Arm" << int(MAV_CMD_COMPONENT_ARM_DISARM) << 190
                         << QVector<float>{1, 0, 0, 0, 0, 0, 0};
    // The non-zero second parameter is what tells this apart from a plain disarm, which uses the
    // same command with both parameters 0.
    QTest::newRow("Emergency Stop") << "Emergency Stop" << int(MAV_CMD_COMPONENT_ARM_DISARM) << 190
                                    << QVector<float>{0, 21196, 0, 0, 0, 0, 0};
    // The first press moves the angle to 1 and the command carries 100, so angles are sent
    // multiplied by 100. Gimbal Left likewise turns -1 into -100 in the third parameter.
    QTest::newRow("Gimbal Up") << "Gimbal Up" << int(MAV_CMD_DO_MOUNT_CONTROL) << 0
                               << QVector<float>{100, 0, 0, 0, 0, 0, 2};
    QTest::newRow("Gimbal Left") << "Gimbal Left" << int(MAV_CMD_DO_MOUNT_CONTROL) << 0
                                 << QVector<float>{0, 0, -100, 0, 0, 0, 2};
    QTest::newRow("Trigger Camera") << "Trigger Camera" << int(MAV_CMD_DO_DIGICAM_CONTROL) << 0
                                    << QVector<float>{0, 0, 0, 0, 1, 0, 0};
}

void TestJoystickButtons::pressReachesTheVehicleOnce()
{
    QFETCH(QString, action);
    QFETCH(int, command);
    QFETCH(int, componentId);
    QFETCH(QVector<float>, params);
    // A fresh link: the earlier tests' long stretches without the event loop may have let the
    // station's disconnect timer drop the socket.
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.disconnectLink();
    const QString failed = openTcpLink(MySerialPort::getInstance(), m_vehicle);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    auto j = makeEnabled(QStringLiteral("Live"));
    j->setButtonAction(1, action);
    j->connectVehicleActions();
    j->connectVehicleActions(); // unique connections: still one command per press
    // Frames from connecting or from an earlier row must not be counted; after this, index 0
    // belongs to the current row.
    m_vehicle.clearFrames();
    j->clearStopRequest();
    j->start();
    j->setButton(1, true);
    // The command number alone is not enough, since Arm, Emergency Stop and the disarm used as
    // barrier share it. A disarm with both parameters 0 is therefore excluded.
    const auto isAction = [&](const FakeVehicle::Frame &f) {
        if (f.msgid != MAVLINK_MSG_ID_COMMAND_LONG)
            return false;
        const auto c = f.decode<mavlink_command_long_t>();
        return c.command == command && !(c.command == MAV_CMD_COMPONENT_ARM_DISARM && c.param1 == 0 && c.param2 == 0);
    };
    QVERIFY(m_vehicle.waitForFrame(isAction, 5000) >= 0);
    // Keeps the button down long enough for an unwanted repeat to show up as a second command.
    QTest::qWait(150); // held: no more presses
    j->setButton(1, false);
    QTest::qWait(50);
    j->stopPolling();
    // Polling has to be finished before the barrier is sent; otherwise a late joystick command
    // could arrive behind it and escape the count.
    QVERIFY(j->wait(2000));
    // Barrier: a plain disarm from the station after everything the joystick sent.
    Flightflyplanning::getInstance()->setFlightDisarmed();
    // Gives the index of the disarm frame, or a negative number after 5 seconds. TCP keeps the
    // order, so joystick commands sent earlier on this link lie below that index.
    const int barrier = m_vehicle.waitForFrame(
        [](const FakeVehicle::Frame &f) {
            if (f.msgid != MAVLINK_MSG_ID_COMMAND_LONG)
                return false;
            const auto c = f.decode<mavlink_command_long_t>();
            return c.command == MAV_CMD_COMPONENT_ARM_DISARM && c.param1 == 0.0f && c.param2 == 0.0f;
        },
        5000);
    QVERIFY(barrier >= 0);
    int sent = 0;
    for (int i = 0; i < barrier; ++i) {
        const FakeVehicle::Frame &f = m_vehicle.frame(i);
        if (!isAction(f))
            continue;
        ++sent;
        const auto c = f.decode<mavlink_command_long_t>();
        const float got[7] = {c.param1, c.param2, c.param3, c.param4, c.param5, c.param6, c.param7};
        for (int p = 0; p < 7; ++p)
            QCOMPARE(got[p], params[p]);
        QCOMPARE(int(c.target_system), 1);
        QCOMPARE(int(c.target_component), 1);
        // The frames carry the station's system id, while the target checked above is the
        // vehicle's.
        QCOMPARE(int(f.sysid), 255);
        QCOMPARE(int(f.compid), componentId);
    }
    // One press, held and released, with the connections requested twice, must still give exactly
    // one command.
    QCOMPARE(sent, 1);
}

// Provides a QCoreApplication, which the event loop behind qWait needs, without requiring a
// display. The include below is needed because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestJoystickButtons)
#include "tst_joystickbuttons.moc"
