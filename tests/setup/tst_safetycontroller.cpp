// Failsafe and return settings: the writes in order, the reload, and the link status.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "setup/safetycontroller.h"
#include "vehiclecommands.h"

#include <QtTest>
#include <functional>

using Writes = QList<QPair<QString, float>>;
using Action = std::function<void(SafetyController &)>;
// QFETCH carries each column value through Qt's meta-type system, so a std::function type must be
// declared here, at global scope, before a test table can hold it. Writes needs no such line,
// because Qt covers a QList of QPair by itself when the element types are known to it.
Q_DECLARE_METATYPE(Action)

namespace {
// The tests close and reopen the link through this accessor and expect the controller to notice,
// so both sides have to work on the same port object.
MySerialPort *link() { return MySerialPort::getInstance(); }
} // namespace

// Runs the controller against a fake vehicle over one TCP link that is opened once and shared by
// all tests. Tests of writes compare the frames the vehicle recorded, while tests of shown values
// feed parameters into the station's cache and read them back through static functions. A test
// that closes the link has to open it again before it ends.
class TestSafetyController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this before every data row, not just once per test function, so a row that
    // expects "nothing reported" never sees parameters left by the row before it.
    void init() { clearParameterCache(); }
    void writes_data();
    void writes();
    void reload();
    void safetyStatusFollowsLink();
    void returnSettingsProblem_data();
    void returnSettingsProblem();
    void returnSettingsShown_data();
    void returnSettingsShown();
    void failsafeSettingsShown();
    void batteryFailsafeProblem_data();
    void batteryFailsafeProblem();
    void triggerAndFenceProblem_data();
    void triggerAndFenceProblem();
    void proposedThrottleThreshold_data();
    void proposedThrottleThreshold();
    void throttleStepTexts();
    void safetyAppliedText();

private:
    // One vehicle lives as long as the test object, so its recorded frames pile up from row to
    // row. Any check on them therefore needs a starting index.
    FakeVehicle m_vehicle;
};

void TestSafetyController::initTestCase()
{
    // Set before the link opens, so the setting already holds when the first command can arrive.
    m_vehicle.setCommandAutoReply(false);
    // An empty text means the link is open. On failure the text becomes the test message, and Qt
    // Test then runs none of the test functions, since a failing initTestCase stops the whole run.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestSafetyController::writes_data()
{
    // The column holds a callable rather than a result, because the controller it acts on is
    // created later, in the body of writes().
    QTest::addColumn<Action>("action");
    QTest::addColumn<Writes>("written");
    // The expected list keeps the order low before critical, first for actions, then volts, then
    // mAh, which is also the order of the arguments.
    QTest::newRow("battery 1") << Action([](SafetyController &s) { s.battery1FailSafeTriggers(2, 1, 10.5f, 10.0f, 0, 0); })
                               << Writes{{"BATT_FS_LOW_ACT", 2}, {"BATT_FS_CRT_ACT", 1}, {"BATT_LOW_VOLT", 10.5f},
                                         {"BATT_CRT_VOLT", 10}, {"BATT_LOW_MAH", 0}, {"BATT_CRT_MAH", 0}};
    // All six numbers differ here, so a swapped pair or a write to the BATT_ names of battery 1
    // would show up.
    QTest::newRow("battery 2") << Action([](SafetyController &s) { s.battery2FailSafeTriggers(3, 5, 22.2f, 21.0f, 1200, 600); })
                               << Writes{{"BATT2_FS_LOW_ACT", 3}, {"BATT2_FS_CRT_ACT", 5}, {"BATT2_LOW_VOLT", 22.2f},
                                         {"BATT2_CRT_VOLT", 21}, {"BATT2_LOW_MAH", 1200}, {"BATT2_CRT_MAH", 600}};
    QTest::newRow("general") << Action([](SafetyController &s) { s.generalFailsafeTrigger(1, 3, 975); })
                             << Writes{{"FS_GCS_ENABLE", 1}, {"FS_THR_ENABLE", 3}, {"FS_THR_VALUE", 975}};
    QTest::newRow("fence") << Action([](SafetyController &s) { s.geoFence(1, 300, 120); })
                           << Writes{{"FENCE_ACTION", 1}, {"FENCE_RADIUS", 300}, {"FENCE_ALT_MAX", 120}};
    // An RTL_ALT of 0 stands for "stay at the current altitude", so this action needs no argument
    // and still has to send a write.
    QTest::newRow("return at current altitude") << Action([](SafetyController &s) { s.returnCurrentAltitude(); })
                                                << Writes{{"RTL_ALT", 0}};
    QTest::newRow("return at altitude") << Action([](SafetyController &s) { s.returnSpecificAltitude(3000); })
                                        << Writes{{"RTL_ALT", 3000}};
    QTest::newRow("loiter") << Action([](SafetyController &s) { s.loiterHomeAbove(5000); }) << Writes{{"RTL_LOIT_TIME", 5000}};
    QTest::newRow("land speed") << Action([](SafetyController &s) { s.landWithDescend(50); }) << Writes{{"LAND_SPEED", 50}};
    // The negative value has to reach the vehicle with its sign; -1 is also the lowest final
    // altitude the input check accepts.
    QTest::newRow("final altitude") << Action([](SafetyController &s) { s.finalLoiterAltitude(-1); }) << Writes{{"RTL_ALT_FINAL", -1}};
}

void TestSafetyController::writes()
{
    QFETCH(Action, action);
    QFETCH(Writes, written);
    // Preloads a nonzero RTL_ALT. The cache lookup gives 0 for a missing name, so without this the
    // "current altitude" row would find its expected 0 even if the write never touched the cache.
    receiveParameter("RTL_ALT", 1500, 1, 0);
    SafetyController safety;
    // Counting starts one past the barrier's place in the vehicle's record, which keeps frames
    // from earlier rows out of the comparison.
    const int from = stationBarrier(m_vehicle) + 1;
    action(safety);
    // The second barrier has to come through before the frames are read, otherwise writes still on
    // their way would be missed. A negative result means that it did not.
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    // Comparing whole lists checks names, values, order and number together, so one extra or
    // repeated write fails the row.
    QCOMPARE(paramSetsSince(m_vehicle, from), written);
    // The station's copy follows at once; the controller's own values only on a reload.
    for (const auto &w : written)
        QCOMPARE(ReadDatabase::cachedValueOrZero(w.first), w.second);
    // The "battery 1" row has just written a low action of 2 and the "general" row a threshold of
    // 975, yet both getters stay at 0 because no reload has run.
    QCOMPARE(safety.getLowActionEnableStatus(), 0);
    QCOMPARE(safety.getRcFailsafeTrottleValue(), 0);
}

void TestSafetyController::reload()
{
    // Begins with a reload from an empty cache, which has to leave the values at 0.
    SafetyController safety;
    safety.getUpdatedSafetyController();
    QCOMPARE(safety.getLowActionThresholdValue(), 0.0);
    // The six reports carry a total of 6 and the indexes 0 to 5, like one complete parameter list.
    receiveParameter("BATT_FS_LOW_ACT", 2, 6, 0);
    receiveParameter("BATT_FS_CRT_ACT", 1, 6, 1);
    receiveParameter("BATT_LOW_VOLT", 10.5f, 6, 2);
    receiveParameter("FS_THR_ENABLE", 3, 6, 3);
    receiveParameter("FS_THR_VALUE", 975, 6, 4);
    receiveParameter("FS_GCS_ENABLE", 1, 6, 5);
    safety.getUpdatedSafetyController();
    QCOMPARE(safety.getLowActionEnableStatus(), 2);
    QCOMPARE(safety.getCriticalActionEnableStatus(), 1);
    // 10.5 has an exact float form, so it compares equal after widening to double.
    QCOMPARE(safety.getLowActionThresholdValue(), 10.5);
    // BATT_CRT_VOLT was never reported: 0, not the low threshold looked up before it.
    QCOMPARE(safety.getCriticalActionThresholdValue(), 0.0);
    QCOMPARE(safety.getRcFailsafeEnableStatus(), 3);
    QCOMPARE(safety.getRcFailsafeTrottleValue(), 975);
    QCOMPARE(safety.getGCSFailsafeEnableStatus(), 1);
    // A write shows after the next reload.
    safety.battery1FailSafeTriggers(4, 5, 11, 10.8f, 0, 0);
    // No barrier is needed before this reload: the write changes the station's own copy at once,
    // so the vehicle does not have to answer first.
    safety.getUpdatedSafetyController();
    QCOMPARE(safety.getLowActionEnableStatus(), 4);
    // 10.8 has no exact float form. The stored float widens to a double slightly off 10.8, so the
    // expected value must take the same route through float.
    QCOMPARE(safety.getCriticalActionThresholdValue(), double(10.8f));
}

// The status is asked from the link on each call: the same controller goes from 1 to 0 and back to
// 1 without a reload in between.
void TestSafetyController::safetyStatusFollowsLink()
{
    SafetyController safety;
    QCOMPARE(safety.getSafetyStatus(), 1);
    link()->closeSerialPort(0);
    QCOMPARE(safety.getSafetyStatus(), 0);
    // Besides checking the way back to 1, this leaves the link open as initTestCase() set it up,
    // since nothing else opens it again.
    link()->openSerialPort();
    QCOMPARE(safety.getSafetyStatus(), 1);
}

void TestSafetyController::returnSettingsProblem_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<QStringList>("fields"); // altitude, loiter time, land speed, final altitude
    QTest::addColumn<QString>("problem");
    // QString compares null and empty as equal, so this default value matches any empty result,
    // which means "no problem".
    const QString ok;
    const QString empty = QStringLiteral("Please enter all input parameters");
    const QString altitude = QStringLiteral("Return Specific Altitude Value is Incorrect. Please enter value between 0 to 8000.");
    const QString loiter = QStringLiteral("Loiter Above Home Value is Incorrect. Please enter value between 0 to 60000.");
    const QString speed = QStringLiteral("Land with Descend speed value is incorrect. Please Enter the value between 30 to 200.");
    const QString final = QStringLiteral("Final Loiter Altitude value is incorrect. Please Enter the value between -1 to 1000.");
    // Together with the next row this puts each field on both of its limits, so every range is
    // shown to include its ends.
    QTest::newRow("all at their limits") << false << QStringList{"8000", "60000", "30", "-1"} << ok;
    QTest::newRow("other limits") << false << QStringList{"0", "0", "200", "1000"} << ok;
    QTest::newRow("altitude too high") << false << QStringList{"8001", "0", "50", "0"} << altitude;
    QTest::newRow("altitude not a number") << false << QStringList{"high", "0", "50", "0"} << altitude;
    // With the current altitude chosen, the altitude field is skipped, even for the check on empty
    // input. The "empty altitude" row has the same fields without that choice and is refused.
    QTest::newRow("current altitude ignores the field") << true << QStringList{"", "0", "50", "0"} << ok;
    QTest::newRow("loiter negative") << false << QStringList{"100", "-1", "50", "0"} << loiter;
    // 29.9 would pass if the input were rounded to a whole number first, so the comparison has to
    // use the fraction.
    QTest::newRow("land speed too slow") << false << QStringList{"100", "0", "29.9", "0"} << speed;
    QTest::newRow("final altitude too low") << false << QStringList{"100", "0", "50", "-2"} << final;
    // A field holding only a space counts as empty and gets the general message, not the one about
    // the loiter range.
    QTest::newRow("empty field") << false << QStringList{"100", " ", "50", "0"} << empty;
    QTest::newRow("empty altitude") << false << QStringList{"", "0", "50", "0"} << empty;
}

void TestSafetyController::returnSettingsProblem()
{
    QFETCH(bool, current);
    QFETCH(QStringList, fields);
    QFETCH(QString, problem);
    QCOMPARE(SafetyController::returnSettingsProblem(current, fields.at(0), fields.at(1), fields.at(2), fields.at(3)),
             problem);
}

using Reported = QList<QPair<QString, float>>;

void TestSafetyController::returnSettingsShown_data()
{
    QTest::addColumn<Reported>("reported");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QStringList>("fields"); // altitude, loiter time, land speed, final altitude
    // A missing RTL_ALT must not be taken for 0: the choice stays off here, while a reported 0
    // turns it on.
    QTest::newRow("nothing reported") << Reported{} << false << QStringList{"", "", "", ""};
    // With RTL_ALT at 0 the altitude field stays blank instead of showing "0", but a final
    // altitude of 0 is shown, since there 0 is an ordinary value.
    QTest::newRow("RTL_ALT 0 is the current altitude")
        << Reported{{"RTL_ALT", 0}, {"RTL_LOIT_TIME", 5000}, {"LAND_SPEED", 50}, {"RTL_ALT_FINAL", 0}} << true
        << QStringList{"", "5000", "50", "0"};
    QTest::newRow("a specific altitude")
        << Reported{{"RTL_ALT", 1500}, {"RTL_LOIT_TIME", 0}, {"LAND_SPEED", 30}, {"RTL_ALT_FINAL", -1}} << false
        << QStringList{"1500", "0", "30", "-1"};
    // Six digits: what a 32-bit float holds, without its binary tail.
    QTest::newRow("float values") << Reported{{"RTL_ALT", 2.2f}, {"LAND_SPEED", 33.3f}} << false
                                  << QStringList{"2.2", "", "33.3", ""};
    // Parameters that were not reported give blank fields, not "0", so the user can tell unknown
    // from zero.
    QTest::newRow("only the altitude, zero") << Reported{{"RTL_ALT", 0}} << true << QStringList{"", "", "", ""};
}

void TestSafetyController::returnSettingsShown()
{
    QFETCH(Reported, reported);
    QFETCH(bool, current);
    QFETCH(QStringList, fields);
    // Each report carries the row's own size as the total and its position as the index. For an
    // empty row the loop does nothing and the cache stays empty.
    for (int i = 0; i < reported.size(); ++i)
        receiveParameter(reported.at(i).first, reported.at(i).second, uint16_t(reported.size()), uint16_t(i));
    const QVariantMap shown = SafetyController::returnSettings();
    QCOMPARE(shown.value("currentAltitude").toBool(), current);
    QCOMPARE(shown.value("altitude").toString(), fields.at(0));
    QCOMPARE(shown.value("loiterTime").toString(), fields.at(1));
    QCOMPARE(shown.value("landSpeed").toString(), fields.at(2));
    QCOMPARE(shown.value("finalAltitude").toString(), fields.at(3));
}

// Checks the same functions twice, first on an empty cache and then after a full report, so
// defaults and real values can be compared key by key.
void TestSafetyController::failsafeSettingsShown()
{
    // Nothing reported: empty fields, no list entry, no second battery, the throttle on RC3.
    QCOMPARE(SafetyController::failsafeSettings(),
             (QVariantMap{{"secondBattery", false}, {"gcs", -1}, {"throttle", -1}, {"throttlePwm", ""},
                          {"fenceAction", -1}, {"fenceRadius", ""}, {"fenceAltitude", ""}}));
    QCOMPARE(SafetyController::batterySettings(1),
             (QVariantMap{{"lowAction", -1}, {"criticalAction", -1}, {"lowVoltage", ""}, {"criticalVoltage", ""},
                          {"lowMah", ""}, {"criticalMah", ""}}));
    QCOMPARE(SafetyController::throttleChannel(), 3);

    // The second battery is reported only in part, with an action and a low voltage. That is
    // enough to set secondBattery, while its other fields stay blank or at -1.
    const Reported reported{{"BATT_FS_LOW_ACT", 2},   {"BATT_FS_CRT_ACT", 1},  {"BATT_LOW_VOLT", 10.5f},
                            {"BATT_CRT_VOLT", 10},    {"BATT_LOW_MAH", 0},     {"BATT_CRT_MAH", 1200},
                            {"BATT2_FS_LOW_ACT", 99}, {"BATT2_LOW_VOLT", 22.2f}, {"FS_GCS_ENABLE", 1},
                            {"FS_THR_ENABLE", 7},     {"FS_THR_VALUE", 975},   {"FENCE_ACTION", 1},
                            {"FENCE_RADIUS", 300},    {"FENCE_ALT_MAX", 120.5f}, {"RCMAP_THROTTLE", 4}};
    for (int i = 0; i < reported.size(); ++i)
        receiveParameter(reported.at(i).first, reported.at(i).second, uint16_t(reported.size()), uint16_t(i));
    // A value a list has no entry for (throttle 7, battery 2's action 99) shows no entry.
    QCOMPARE(SafetyController::failsafeSettings(),
             (QVariantMap{{"secondBattery", true}, {"gcs", 1}, {"throttle", -1}, {"throttlePwm", "975"},
                          {"fenceAction", 1}, {"fenceRadius", "300"}, {"fenceAltitude", "120.5"}}));
    // A reported capacity of 0 shows as "0", unlike the blank text for the same field before the
    // report.
    QCOMPARE(SafetyController::batterySettings(1),
             (QVariantMap{{"lowAction", 2}, {"criticalAction", 1}, {"lowVoltage", "10.5"}, {"criticalVoltage", "10"},
                          {"lowMah", "0"}, {"criticalMah", "1200"}}));
    QCOMPARE(SafetyController::batterySettings(2),
             (QVariantMap{{"lowAction", -1}, {"criticalAction", -1}, {"lowVoltage", "22.2"}, {"criticalVoltage", ""},
                          {"lowMah", ""}, {"criticalMah", ""}}));
    // An unknown battery number gives a map with no keys at all, whereas a known battery without
    // reports still gives every key with its default.
    QCOMPARE(SafetyController::batterySettings(3), QVariantMap());
    // The reported RCMAP_THROTTLE of 4 replaces the default channel 3.
    QCOMPARE(SafetyController::throttleChannel(), 4);
}

void TestSafetyController::batteryFailsafeProblem_data()
{
    QTest::addColumn<QStringList>("fields"); // low V, critical V, low mAh, critical mAh
    QTest::addColumn<QString>("problem");
    QTest::newRow("usual") << QStringList{"10.5", "10", "1200", "600"} << QString();
    QTest::newRow("all off") << QStringList{"0", "0", "0", "0"} << QString();
    // A threshold of 0 means off, so a critical value of 10 is not held against a low value of 0.
    // The two are compared only when the low one is in use.
    QTest::newRow("only the critical voltage") << QStringList{"0", "10", "0", "0"} << QString();
    QTest::newRow("blanks around") << QStringList{" 10.5 ", "10", "0", "0"} << QString();
    QTest::newRow("empty") << QStringList{"10.5", "", "0", "0"} << "Please enter all input parameters";
    // The critical 10 is also above the low -1 here, yet the range message is expected, so the
    // range check has to come before the comparison of the pair.
    QTest::newRow("negative voltage") << QStringList{"-1", "10", "0", "0"}
                                      << "Low Voltage Threshold of Battery 2 is incorrect. Please enter the value between 0 to 100 V.";
    QTest::newRow("critical voltage not a number") << QStringList{"10.5", "ten", "0", "0"}
        << "Critical Voltage Threshold of Battery 2 is incorrect. Please enter the value between 0 to 100 V.";
    QTest::newRow("mAh too large") << QStringList{"10.5", "10", "1000001", "0"}
        << "Low mAh Threshold of Battery 2 is incorrect. Please enter the value between 0 to 1000000 mAh.";
    // Equal thresholds are refused, because the critical one has to lie strictly below the low
    // one.
    QTest::newRow("critical voltage equal to low") << QStringList{"10.5", "10.5", "0", "0"}
        << "Critical Voltage Threshold of Battery 2 must be below its Low Voltage Threshold.";
    QTest::newRow("critical capacity above low") << QStringList{"10.5", "10", "500", "600"}
        << "Critical mAh Threshold of Battery 2 must be below its Low mAh Threshold.";
}

void TestSafetyController::batteryFailsafeProblem()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, problem);
    // The battery name is passed in and appears inside the messages, so one function can serve
    // both batteries.
    QCOMPARE(SafetyController::batteryFailsafeProblem(QStringLiteral("Battery 2"), fields.at(0), fields.at(1),
                                                      fields.at(2), fields.at(3)),
             problem);
}

void TestSafetyController::triggerAndFenceProblem_data()
{
    QTest::addColumn<QString>("pwm");
    QTest::addColumn<QString>("radius");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("problem");
    const QString pwm = QStringLiteral("The values for PWM Threshold is incorrect. Please enter the values between 925 to 1100.");
    const QString radius = QStringLiteral("Fence Radius value is incorrect. Please enter the value between 30 to 10000 m.");
    const QString altitude = QStringLiteral("Fence Maximum Altitude value is incorrect. Please enter the value between 10 to 1000 m.");
    QTest::newRow("lowest limits") << "925" << "30" << "10" << QString();
    QTest::newRow("highest limits") << "1100" << "10000" << "1000" << QString();
    QTest::newRow("pwm below") << "924" << "300" << "100" << pwm;
    // Half a unit over the limit is refused, so the input is not cut down to 1100 before the
    // check.
    QTest::newRow("pwm above") << "1100.5" << "300" << "100" << pwm;
    QTest::newRow("pwm empty") << " " << "300" << "100" << "Please enter all input parameters";
    QTest::newRow("radius below") << "975" << "29" << "100" << radius;
    QTest::newRow("altitude above") << "975" << "300" << "1001" << altitude;
    // Text that is not a number gets the range message; the general message is kept for blank
    // fields.
    QTest::newRow("altitude not a number") << "975" << "300" << "x" << altitude;
}

void TestSafetyController::triggerAndFenceProblem()
{
    QFETCH(QString, pwm);
    QFETCH(QString, radius);
    QFETCH(QString, altitude);
    QFETCH(QString, problem);
    // One table serves two functions. The fence is checked only when the PWM passes, so each
    // failing row has just one bad field and its message cannot hide another.
    QString found = SafetyController::failsafeTriggerProblem(pwm);
    if (found.isEmpty())
        found = SafetyController::geoFenceProblem(radius, altitude);
    QCOMPARE(found, problem);
}

void TestSafetyController::proposedThrottleThreshold_data()
{
    QTest::addColumn<int>("off");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("proposed");
    QTest::newRow("halfway") << 900 << 1100 << 1000;
    // The midpoint of 0 and 1000 is 500, which is raised to 925, the lowest threshold the input
    // check allows. The next row goes the other way: 950 and 1900 give 1425, which is lowered to
    // 1100.
    QTest::newRow("receiver silent: the lowest threshold") << 0 << 1000 << 925;
    QTest::newRow("high on reading: the highest threshold") << 950 << 1900 << 1100;
    // A gap of 20 is accepted and gives the midpoint 925, while the gap of 19 in the next row is
    // refused with -1.
    QTest::newRow("gap just wide enough") << 915 << 935 << 925;
    QTest::newRow("gap too narrow") << 1000 << 1019 << -1;
    // The midpoint 865 would be raised to 925, only 5 below the "on" reading of 930, and the row
    // expects no proposal.
    QTest::newRow("on below the range") << 800 << 930 << -1;
    QTest::newRow("off above on") << 1100 << 1000 << -1;
    QTest::newRow("same reading") << 1000 << 1000 << -1;
}

void TestSafetyController::proposedThrottleThreshold()
{
    QFETCH(int, off);
    QFETCH(int, on);
    QFETCH(int, proposed);
    QCOMPARE(SafetyController::proposedThrottleThreshold(off, on), proposed);
    // A negative number means that there is no proposal. Any other result has to pass the same
    // check as a typed value, since it is put into the field for the user to apply.
    if (proposed >= 0) {
        QVERIFY(SafetyController::failsafeTriggerProblem(QString::number(proposed)).isEmpty());
        QCOMPARE(SafetyController::throttleThresholdAnswer(off, on),
                 QStringLiteral("RC turn on PWM is %1. PWM Threshold %2 is entered; press Apply to send it.").arg(on).arg(proposed));
    } else {
        QCOMPARE(SafetyController::throttleThresholdAnswer(off, on), QStringLiteral("please set appropriate RC PWM on value"));
    }
}

void TestSafetyController::throttleStepTexts()
{
    QCOMPARE(SafetyController::rcOffPrompt(), QStringLiteral("Please turn off your RC. Then press ok."));
    // The reading taken with the RC off is put into the prompt for the second step.
    QCOMPARE(SafetyController::rcOnPrompt(912),
             QStringLiteral("RC turn off PWM is 912\nPlease turn on the RC to trim the on-off range of RC."));
}

void TestSafetyController::safetyAppliedText()
{
    // The codes 1 and 0 are the same ones getSafetyStatus() returns for an open and a closed link.
    QCOMPARE(SafetyController::safetyAppliedText(1), QStringLiteral("Safety Changes has been applied"));
    QCOMPARE(SafetyController::safetyAppliedText(0), QStringLiteral("Safety Changes not applied"));
}

// Supplies main() with a Qt application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(TestSafetyController)
#include "tst_safetycontroller.moc"
