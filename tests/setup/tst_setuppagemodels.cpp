// The models of the power and camera setup pages: what the vehicle's parameter cache becomes on the
// page (positions, typed values, field texts), which change signals a reload gives, that a reload
// puts the vehicle's values back over the operator's edits, the presets and readings, and that a
// page sent as shown gives the vehicle back its own values (at the fake vehicle).
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "settingsunits.h"
#include "vehiclecommands.h"

#include "camera/cameragimblecontroller.h"
#include "link/readdatabase.h"
#include "link/uiupdater.h"
#include "setup/cameragimbalsettings.h"
#include "setup/camerasettingsmodel.h"
#include "setup/powersetup.h"
#include "setup/powersetupmodel.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

using Params = QList<QPair<QString, float>>;
using Writes = QList<QPair<QString, float>>;

namespace {

// The same process-wide link that initTestCase() connects to the fake vehicle, which lets
// paramSetsDuring() observe there what the pages send.
MySerialPort *link() { return MySerialPort::getInstance(); }

// The vehicle's parameter list as the link receives it.
void receive(const Params &params)
{
    // List size and position stand in for the count and index that a MAVLink PARAM_VALUE carries.
    // Parameters already in the cache and not named in the list are left alone, so a second call
    // works as an update.
    for (int i = 0; i < params.size(); ++i)
        receiveParameter(params[i].first, params[i].second, uint16_t(params.size()), uint16_t(i));
}

// Works on its own copy, so calls can be nested and the base list stays as it was. A known name is
// changed in place; an unknown one is appended, as with MNT_ANGMIN_PAN, which makes the 22 gimbal
// parameters 23.
Params with(Params params, const QString &name, float value)
{
    for (auto &p : params) {
        if (p.first == name) {
            p.second = value;
            return params;
        }
    }
    params.append({name, value});
    return params;
}

// The properties of `object` (and of the objects it holds as constant properties, "tilt.…") whose
// change signal fired while `action` ran.
QStringList announced(QObject *object, const std::function<void()> &action)
{
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers to them. `spies`
    // and `names` are filled in step, and an index into one is valid for the other.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    QStringList names;
    // A std::function rather than a plain lambda, because the body calls itself for child objects.
    std::function<void(QObject *, const QString &)> watch = [&](QObject *o, const QString &prefix) {
        const QMetaObject *meta = o->metaObject();
        // Starting at propertyOffset() leaves out properties inherited from base classes, such as
        // QObject's objectName.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (p.isConstant()) {
                // A constant property has no change to watch, but may hold a child object whose
                // own properties do change. That is how "tilt.maxPwm" gets its prefix. Constants
                // that are not objects, or are null, are passed over.
                if (QObject *child = p.read(o).value<QObject *>())
                    watch(child, prefix + QLatin1String(p.name()) + QLatin1Char('.'));
                continue;
            }
            // The "2" is the code that Qt's SIGNAL() macro puts in front of a signature, and
            // QSignalSpy expects it in its text form. Properties that share one signal are all
            // reported when it fires, and one without a NOTIFY signal could not be watched this
            // way.
            spies.push_back(std::make_unique<QSignalSpy>(o, QByteArray("2") + p.notifySignal().methodSignature()));
            names << prefix + QLatin1String(p.name());
        }
    };
    watch(object, QString());
    action();
    QStringList fired;
    for (size_t i = 0; i < spies.size(); ++i) {
        if (!spies[i]->isEmpty())
            fired << names[int(i)];
    }
    // The order in which properties are declared is of no interest to the tests, so both sides of
    // the comparison are sorted; sorted() does it for the expected names.
    fired.sort();
    return fired;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A servo gimbal: tilt on output 11 from RC6, pan on output 12 from RC7, roll on no output.
Params gimbalParams()
{
    // What is absent matters too. No pan angle limits are given, so the pan axis shows the
    // controller's own -45 and 45, and without SERVO12_REVERSED it is not reversed. In the page's
    // lists output 11 is position 7 and output 12 position 8; RC6 and RC7 are positions 2 and 3.
    return {{"SERVO11_FUNCTION", 7}, {"SERVO11_MIN", 1000},  {"SERVO11_MAX", 2000},    {"SERVO11_REVERSED", 1},
            {"SERVO12_FUNCTION", 6}, {"SERVO12_MIN", 1100},  {"SERVO12_MAX", 1900},    {"MNT_RC_IN_TILT", 6},
            {"MNT_RC_IN_ROLL", 0},   {"MNT_RC_IN_PAN", 7},   {"MNT_ANGMIN_TIL", -9000}, {"MNT_ANGMAX_TIL", 0},
            {"MNT_STAB_TILT", 1},    {"MNT_TYPE", 1},        {"MNT_DEFLT_MODE", 3},    {"RELAY_DEFAULT", 1},
            {"CAM_TRIGG_TYPE", 0},   {"CAM_SERVO_OFF", 1100}, {"CAM_SERVO_ON", 1900},  {"CAM_TRIGG_DIST", 25},
            {"CAM_DURATION", 15},    {"RELAY_PIN", 13}};
}

// A 90 A power module on an analog monitor.
Params powerParams()
{
    // The rows build on these values: monitor 4 is position 2 in its list, the scales 10.1 and 17
    // match sensor position 0, and pins 2 and 3 are both position 1 of their own lists.
    return {{"BATT_MONITOR", 4},   {"BATT_CAPACITY", 5200},  {"BATT_ARM_VOLT", 10.5f}, {"BATT_VOLT_PIN", 2},
            {"BATT_CURR_PIN", 3},  {"BATT_VOLT_MULT", 10.1f}, {"BATT_AMP_PERVLT", 17}, {"BATT_AMP_OFFSET", 0}};
}

// What the camera page hands applyCameraSettings when the operator changed nothing.
QVariantMap pageOf(CameraSettingsModel &m)
{
    // Limits are passed as the field texts and not as the typed values, because the page sends
    // what its fields show. The keys are the names applyCameraSettings() is handed, so they have
    // to agree with it.
    auto axis = [](const CameraAxisModel *a) {
        return QVariantMap{{"output", a->outputPosition()},   {"input", a->inputPosition()},
                           {"reverse", a->reverse()},         {"stabilize", a->stabilize()},
                           {"minAngle", a->minAngleText()},   {"maxAngle", a->maxAngleText()},
                           {"minPwm", a->minPwmText()},       {"maxPwm", a->maxPwmText()}};
    };
    return {{"tilt", axis(m.tilt())},
            {"roll", axis(m.roll())},
            {"pan", axis(m.pan())},
            {"gimbalType", m.gimbalTypePosition()},
            {"defaultMode", m.defaultModePosition()},
            {"relay", m.relayPosition()},
            {"triggerType", m.triggerTypePosition()},
            {"servoOff", m.servoOffText()},
            {"servoOn", m.servoOnText()},
            {"triggerDistance", m.triggerDistanceText()},
            {"triggerDuration", m.triggerDurationText()},
            {"relayPin", m.relayPinText()}};
}

} // namespace

// Params and Writes are two names for one type, so this declaration covers both; a second one for
// Writes would define the same specialization twice.
Q_DECLARE_METATYPE(Params)

class TestSetupPageModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each data row as well. The "nothing reported" rows receive an empty list, and
    // would otherwise show the values of the row before.
    void init() { clearParameterCache(); }

    void powerReload_data();
    void powerReload();
    void powerReloadAnnouncesChanges_data();
    void powerReloadAnnouncesChanges();
    void powerReloadDropsEdits();
    void powerPreset_data();
    void powerPreset();
    void powerReadings_data();
    void powerReadings();
    void powerPageSentAsShown_data();
    void powerPageSentAsShown();

    void cameraReload_data();
    void cameraReload();
    void cameraReloadAnnouncesChanges_data();
    void cameraReloadAnnouncesChanges();
    void cameraReloadDropsEdits();
    void cameraPageSentAsShown_data();
    void cameraPageSentAsShown();
    void gimbalReadings();

    void displayUnitsLeaveTheVehiclesUnits_data();
    void displayUnitsLeaveTheVehiclesUnits();

private:
    // Connected once and kept for the whole run. Most tests fill the cache directly, and the
    // connection matters to those that look at what a page sends.
    FakeVehicle m_vehicle;
};

void TestSetupPageModels::initTestCase()
{
    // The text is empty on success. A failure stops the run before the first test function.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// ---------------------------------------------------------------- power

void TestSetupPageModels::powerReload_data()
{
    // The expected values come in three groups because the model offers them in three forms: a
    // position in a list, a text for a field, and a typed number in the vehicle's unit.
    QTest::addColumn<Params>("params");
    QTest::addColumn<QVariantList>("positions"); // monitor, sensor, current pin, voltage pin
    QTest::addColumn<QStringList>("texts");      // capacity, arming voltage, multiplier, amps per volt, offset
    QTest::addColumn<QVariantList>("typed");     // mAh, V, multiplier, A/V, V
    // The multiplier is expected as double(10.1f), since the vehicle holds a float and widening it
    // does not give 10.1. The other numbers here are exact in binary and can be written plainly.
    QTest::newRow("90 A module") << powerParams() << QVariantList{2, 0, 1, 1}
                                 << QStringList{"5200", "10.5", "10.1", "17", "0"}
                                 << QVariantList{5200, 10.5, double(10.1f), 17.0, 0.0};
    // These scales match no preset, which puts the sensor at position 4, "Other". The multiplier
    // needs all its digits in the text: shown as 10.6, it would go back to the vehicle as a
    // different value.
    Params custom = with(with(with(powerParams(), "BATT_VOLT_MULT", 10.605f), "BATT_AMP_PERVLT", 20.5f),
                         "BATT_AMP_OFFSET", -0.25f);
    // The positions are listed current pin first: pin 15 is position 4 for the current, pin 14
    // position 3 for the voltage.
    custom = with(with(custom, "BATT_VOLT_PIN", 14), "BATT_CURR_PIN", 15);
    QTest::newRow("custom sensor, six digits") << custom << QVariantList{2, 4, 4, 3}
                                               << QStringList{"5200", "10.5", "10.605", "20.5", "-0.25"}
                                               << QVariantList{5200, 10.5, double(10.605f), 20.5, -0.25};
    // The two kinds of list treat an unknown value differently: a monitor that is not listed gives
    // -1, no entry, while an unlisted pin gives position 0.
    QTest::newRow("monitor and pins the lists lack")
        << with(with(with(powerParams(), "BATT_MONITOR", 1), "BATT_VOLT_PIN", 1), "BATT_CURR_PIN", 2)
        << QVariantList{-1, 0, 0, 0} << QStringList{"5200", "10.5", "10.1", "17", "0"}
        << QVariantList{5200, 10.5, double(10.1f), 17.0, 0.0};
    // A voltage pin of 0 is the list's "Default".
    QTest::newRow("nothing reported") << Params{} << QVariantList{0, 4, 0, 6} << QStringList{"0", "0", "0", "0", "0"}
                                      << QVariantList{0, 0.0, 0.0, 0.0, 0.0};
}

void TestSetupPageModels::powerReload()
{
    QFETCH(Params, params);
    QFETCH(QVariantList, positions);
    QFETCH(QStringList, texts);
    QFETCH(QVariantList, typed);
    receive(params);
    PowerSetup power;
    // The model works on this object by reference, so it is declared first and outlives the model.
    PowerSetupModel model(power);
    // Building the model does not yet show the vehicle's values; reload() takes them from the
    // cache. The announcement test relies on this, as its first reload has changes to report.
    model.reload();
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into separate macro arguments.
    QCOMPARE((QVariantList{model.monitorPosition(), model.sensorPosition(), model.currentPinPosition(),
                           model.voltagePinPosition()}),
             positions);
    QCOMPARE((QStringList{model.capacityText(), model.armingVoltageText(), model.voltageMultiplierText(),
                          model.ampsPerVoltText(), model.ampsOffsetText()}),
             texts);
    QCOMPARE(model.capacityMah(), typed[0].toInt());
    QCOMPARE(model.armingVoltageVolts(), typed[1].toDouble());
    // QCOMPARE lets doubles differ by about one part in 10^12. The gap between 10.1 and
    // double(10.1f) is far larger, so a value that had been through the text would not pass.
    QCOMPARE(model.voltageMultiplier(), typed[2].toDouble());
    QCOMPARE(model.ampsPerVolt(), typed[3].toDouble());
    QCOMPARE(model.ampsOffsetVolts(), typed[4].toDouble());
}

void TestSetupPageModels::powerReloadAnnouncesChanges_data()
{
    QTest::addColumn<Params>("after");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing changed") << powerParams() << QStringList{};
    // A number field announces two properties, its typed value and its text; a choice from a list,
    // as in the monitor row, announces its position alone.
    QTest::newRow("capacity") << with(powerParams(), "BATT_CAPACITY", 6000)
                              << QStringList{"capacityMah", "capacityText"};
    QTest::newRow("monitor") << with(powerParams(), "BATT_MONITOR", 3) << QStringList{"monitorPosition"};
    // Another preset: the sensor's position and the scales' values and texts.
    QTest::newRow("multiplier") << with(powerParams(), "BATT_VOLT_MULT", 12.02f)
                                << QStringList{"sensorPosition", "voltageMultiplier", "voltageMultiplierText"};
    QTest::newRow("voltage pin") << with(powerParams(), "BATT_VOLT_PIN", 13) << QStringList{"voltagePinPosition"};
}

void TestSetupPageModels::powerReloadAnnouncesChanges()
{
    QFETCH(Params, after);
    QFETCH(QStringList, expected);
    receive(powerParams());
    PowerSetup power;
    PowerSetupModel model(power);
    // The first reload leaves out two properties that already had the right value: sensorPosition
    // is 0 before and after, and ampsOffsetVolts stays 0. The offset's text is listed, since it
    // does change, to "0".
    QCOMPARE(announced(&model, [&] { model.reload(); }),
             sorted({"armingVoltageText", "armingVoltageVolts", "capacityMah", "capacityText", "monitorPosition",
                     "currentPinPosition", "voltagePinPosition", "voltageMultiplier", "voltageMultiplierText",
                     "ampsPerVolt", "ampsPerVoltText", "ampsOffsetText"}));
    // The cache is not cleared in between, so this acts as an update: parameters with equal values
    // must stay silent in the second reload.
    receive(after);
    QCOMPARE(announced(&model, [&] { model.reload(); }), sorted(expected));
}

void TestSetupPageModels::powerReloadDropsEdits()
{
    receive(powerParams());
    PowerSetup power;
    PowerSetupModel model(power);
    model.reload();
    // The operator types and picks, then leaves the page without sending.
    model.setCapacityText(QStringLiteral("60x"));
    model.setMonitorPosition(5);
    model.setSensorPosition(4);
    model.setAmpsOffsetText(QStringLiteral("0.5"));
    // Just the four edited properties are announced. capacityMah is not among them, because typing
    // "60x" changed the field's text and left the typed value at the vehicle's 5200.
    QCOMPARE(announced(&model, [&] { model.reload(); }),
             sorted({"capacityText", "monitorPosition", "sensorPosition", "ampsOffsetText"}));
    QCOMPARE(model.capacityText(), QStringLiteral("5200"));
    QCOMPARE(model.monitorPosition(), 2);
    QCOMPARE(model.sensorPosition(), 0);
    QCOMPARE(model.ampsOffsetText(), QStringLiteral("0"));
}

void TestSetupPageModels::powerPreset_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QVariantList>("pins"); // current, voltage positions
    QTest::addColumn<QStringList>("texts"); // multiplier, amps per volt, offset
    // Choosing a sensor also moves both pins to position 1, from the 4 and 3 that the test starts
    // with.
    QTest::newRow("power module HV") << 1 << QVariantList{1, 1} << QStringList{"12.02", "39.877", "0"};
    QTest::newRow("blue robotics") << 3 << QVariantList{1, 1} << QStringList{"11", "37.8788", "0.33"};
    // "Other" has no preset: the page keeps what it shows.
    QTest::newRow("other") << 4 << QVariantList{4, 3} << QStringList{"10.605", "20.5", "-0.25"};
    QTest::newRow("no such position") << 9 << QVariantList{4, 3} << QStringList{"10.605", "20.5", "-0.25"};
}

void TestSetupPageModels::powerPreset()
{
    QFETCH(int, position);
    QFETCH(QVariantList, pins);
    QFETCH(QStringList, texts);
    // Starts from scales and pins that differ from the presets in the table, so each value a
    // preset fills in is a visible change, and each one kept for "Other" can be told from a
    // preset's.
    receive({{"BATT_CURR_PIN", 15}, {"BATT_VOLT_PIN", 14}, {"BATT_VOLT_MULT", 10.605f}, {"BATT_AMP_PERVLT", 20.5f},
             {"BATT_AMP_OFFSET", -0.25f}});
    PowerSetup power;
    PowerSetupModel model(power);
    model.reload();
    // Showing a preset must not write to the vehicle: the list of parameters sent during the call
    // has to be empty.
    QCOMPARE(paramSetsDuring(m_vehicle, [&] { model.showPreset(position); }), Writes{});
    QCOMPARE((QVariantList{model.currentPinPosition(), model.voltagePinPosition()}), pins);
    QCOMPARE((QStringList{model.voltageMultiplierText(), model.ampsPerVoltText(), model.ampsOffsetText()}), texts);
    // Shown, not sent: the vehicle's values stay.
    QCOMPARE(model.voltageMultiplier(), double(10.605f));
}

void TestSetupPageModels::powerReadings_data()
{
    QTest::addColumn<double>("voltage");
    QTest::addColumn<int>("centiamperes"); // -1: not measured
    QTest::addColumn<QString>("voltageText");
    QTest::addColumn<QString>("currentText");
    // The current is given in hundredths of an ampere, so 250 reads "2.50 A" and 1 reads "0.01 A".
    // In this scheme 0 would be a real reading, and -1 marks a missing one.
    QTest::newRow("no current") << 11.87 << -1 << "11.87 V" << "not measured";
    QTest::newRow("current") << 12.0 << 250 << "12.00 V" << "2.50 A";
    QTest::newRow("rounded") << 12.345 << 1 << "12.35 V" << "0.01 A";
}

void TestSetupPageModels::powerReadings()
{
    QFETCH(double, voltage);
    QFETCH(int, centiamperes);
    QFETCH(QString, voltageText);
    QFETCH(QString, currentText);
    UIUpdater *ui = UIUpdater::getInstance();
    // UIUpdater is shared and keeps the readings of the row before. This baseline of 0 V and no
    // current makes the next refresh a known change for each row.
    ui->setBatteryStatusValues(20, 0.0, -1, 80, 0);
    ui->setSysStatusValues(0, 0, 0, 0, 0.0, 80);
    PowerSetupModel model;
    model.refreshReadings();
    QCOMPARE(model.vehicleCurrentText(), QStringLiteral("not measured"));

    ui->setBatteryStatusValues(20, voltage, centiamperes, 80, 0);
    ui->setSysStatusValues(0, 0, 0, 0, voltage, 80);
    const QStringList fired = announced(&model, [&] { model.refreshReadings(); });
    QCOMPARE(model.vehicleVoltageText(), voltageText);
    QCOMPARE(model.vehicleCurrentText(), currentText);
    QVERIFY2(fired.contains(QStringLiteral("vehicleVoltageText")), qPrintable(fired.join(' ')));
    // The baseline already reads "not measured", so the row with -1 changes nothing there and must
    // not announce the current.
    QCOMPARE(fired.contains(QStringLiteral("vehicleCurrentText")), centiamperes >= 0);
    // A refresh with the same readings must be silent, however often it is repeated.
    QCOMPARE(announced(&model, [&] { model.refreshReadings(); }), QStringList{});
}

void TestSetupPageModels::powerPageSentAsShown_data()
{
    QTest::addColumn<Params>("params");
    QTest::newRow("preset") << powerParams();
    // 37.8788 and 10.605 have no exact float, so this row shows whether the text carries enough
    // digits to lead back to the value held.
    QTest::newRow("custom sensor")
        << with(with(with(with(powerParams(), "BATT_VOLT_MULT", 10.605f), "BATT_AMP_PERVLT", 37.8788f),
                     "BATT_AMP_OFFSET", -0.25f), "BATT_CURR_PIN", 101);
}

// The page's Update with nothing changed: what the vehicle receives is what it holds.
void TestSetupPageModels::powerPageSentAsShown()
{
    QFETCH(Params, params);
    receive(params);
    PowerSetup power;
    PowerSetupModel model(power);
    model.reload();
    // An empty text means no objection. What the vehicle reported has to pass the same check as
    // the operator's input, or an untouched page could not be sent.
    QCOMPARE(PowerSetup::settingsProblem(model.capacityText(), model.armingVoltageText(), model.voltageMultiplierText(),
                                         model.ampsPerVoltText(), model.ampsOffsetText(), model.monitorPosition()),
             QString());
    // The conversions from text repeat what happens to the fields on the way out, so a loss in
    // either direction, value to text or text to value, shows up in the comparison.
    Writes sent = paramSetsDuring(m_vehicle, [&] {
        power.applySettings(model.monitorPosition(), model.capacityText().toInt(), model.armingVoltageText().toDouble(),
                            model.sensorPosition(), model.currentPinPosition(), model.voltagePinPosition(),
                            model.voltageMultiplierText().toDouble(), model.ampsPerVoltText().toDouble(),
                            model.ampsOffsetText().toDouble());
    });
    // Without this the loop would pass when nothing at all had been sent.
    QVERIFY(!sent.isEmpty());
    for (const auto &write : sent) {
        // A write to a parameter the vehicle did not report fails as well, since the page has no
        // held value to give back for it.
        const auto held = std::find_if(params.cbegin(), params.cend(), [&](const auto &p) { return p.first == write.first; });
        QVERIFY2(held != params.cend(), qPrintable(write.first));
        // For floats QCOMPARE allows a difference of about one part in 100,000, so this is
        // equality to roughly five digits.
        QCOMPARE(write.second, held->second);
    }
}

// ---------------------------------------------------------------- camera

void TestSetupPageModels::cameraReload_data()
{
    // Roll has no column of its own; in the gimbal list it has neither an output nor an RC input.
    QTest::addColumn<Params>("params");
    // Per axis: output, input, stabilize, reverse positions and flags; the four field texts.
    QTest::addColumn<QVariantList>("tilt");
    QTest::addColumn<QVariantList>("pan");
    // gimbal type, default mode, relay, trigger type; servo off, on, distance, duration, relay pin.
    QTest::addColumn<QVariantList>("positions");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVariantList>("typed"); // tilt min/max degrees, tilt min/max PWM, metres, seconds
    // Angles are held in hundredths of a degree and the trigger duration in tenths of a second.
    // The texts keep the vehicle's numbers, "-9000" and "15", while the typed values are -90
    // degrees and 1.5 seconds.
    QTest::newRow("servo gimbal")
        << gimbalParams() << QVariantList{7, 2, true, true, "-9000", "0", "1000", "2000"}
        << QVariantList{8, 3, false, false, "-45", "45", "1100", "1900"} << QVariantList{1, 3, 1, 0}
        << QStringList{"1100", "1900", "25", "15", "13"} << QVariantList{-90.0, 0.0, 1000, 2000, 25.0, 1.5};
    // A limit need not be a whole number: 1500.5 keeps its fraction in the text and becomes 15.005
    // degrees.
    QTest::newRow("fractional angle limit")
        << with(gimbalParams(), "MNT_ANGMAX_TIL", 1500.5f) << QVariantList{7, 2, true, true, "-9000", "1500.5", "1000", "2000"}
        << QVariantList{8, 3, false, false, "-45", "45", "1100", "1900"} << QVariantList{1, 3, 1, 0}
        << QStringList{"1100", "1900", "25", "15", "13"} << QVariantList{-90.0, 15.005, 1000, 2000, 25.0, 1.5};
    // Values the lists do not name show no entry; an RC input beyond RC12 too.
    QTest::newRow("values the lists lack")
        << with(with(with(with(gimbalParams(), "MNT_TYPE", 9), "MNT_DEFLT_MODE", -1), "RELAY_DEFAULT", 2),
                "MNT_RC_IN_PAN", 13)
        << QVariantList{7, 2, true, true, "-9000", "0", "1000", "2000"}
        << QVariantList{8, -1, false, false, "-45", "45", "1100", "1900"} << QVariantList{-1, -1, -1, 0}
        << QStringList{"1100", "1900", "25", "15", "13"} << QVariantList{-90.0, 0.0, 1000, 2000, 25.0, 1.5};
    // Nothing reported: the controller's own defaults, no output for any axis.
    QTest::newRow("nothing reported")
        << Params{} << QVariantList{0, 0, false, false, "-45", "45", "1100", "1900"}
        << QVariantList{0, 0, false, false, "-45", "45", "1100", "1900"} << QVariantList{0, 0, 0, 0}
        << QStringList{"0", "0", "0", "0", "0"} << QVariantList{-0.45, 0.45, 1100, 1900, 0.0, 0.0};
}

void TestSetupPageModels::cameraReload()
{
    QFETCH(Params, params);
    QFETCH(QVariantList, tilt);
    QFETCH(QVariantList, pan);
    QFETCH(QVariantList, positions);
    QFETCH(QStringList, texts);
    QFETCH(QVariantList, typed);
    receive(params);
    // A controller of its own for each row, not the shared instance, so a row without parameters
    // shows untouched defaults instead of what an earlier test left behind.
    CameraGimbleController controller;
    CameraSettingsModel model(controller);
    model.reload();
    // Puts the axis into the column order of the table, with stabilize before reverse. Both are
    // flags, so swapping them would still compile and compare the wrong ones.
    auto axis = [](const CameraAxisModel *a) {
        return QVariantList{a->outputPosition(), a->inputPosition(), a->stabilize(), a->reverse(),
                            a->minAngleText(), a->maxAngleText(), a->minPwmText(), a->maxPwmText()};
    };
    QCOMPARE(axis(model.tilt()), tilt);
    QCOMPARE(axis(model.pan()), pan);
    QCOMPARE((QVariantList{model.gimbalTypePosition(), model.defaultModePosition(), model.relayPosition(),
                           model.triggerTypePosition()}),
             positions);
    QCOMPARE((QStringList{model.servoOffText(), model.servoOnText(), model.triggerDistanceText(),
                          model.triggerDurationText(), model.relayPinText()}),
             texts);
    QCOMPARE(model.tilt()->minAngleDegrees(), typed[0].toDouble());
    QCOMPARE(model.tilt()->maxAngleDegrees(), typed[1].toDouble());
    QCOMPARE(model.tilt()->minPwm(), typed[2].toInt());
    QCOMPARE(model.tilt()->maxPwm(), typed[3].toInt());
    QCOMPARE(model.triggerDistanceMeters(), typed[4].toDouble());
    QCOMPARE(model.triggerDurationSeconds(), typed[5].toDouble());
    // These two are the same number in text and typed form, so the text column serves for both
    // checks.
    QCOMPARE(model.servoOffPwm(), texts[0].toInt());
    QCOMPARE(model.relayPin(), texts[4].toInt());
}

void TestSetupPageModels::cameraReloadAnnouncesChanges_data()
{
    QTest::addColumn<Params>("after");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing changed") << gimbalParams() << QStringList{};
    QTest::newRow("tilt servo maximum") << with(gimbalParams(), "SERVO11_MAX", 1950)
                                        << QStringList{"tilt.maxPwm", "tilt.maxPwmText"};
    // The base list has no minimum for the pan, so this parameter arrives for the first time and
    // replaces the default of -45.
    QTest::newRow("pan angle minimum") << with(gimbalParams(), "MNT_ANGMIN_PAN", -3000)
                                       << QStringList{"pan.minAngleDegrees", "pan.minAngleText"};
    QTest::newRow("trigger duration") << with(gimbalParams(), "CAM_DURATION", 20)
                                      << QStringList{"triggerDurationSeconds", "triggerDurationText"};
    // An RC input changes nothing but the position in its list, and of the three axes just the one
    // concerned may announce it.
    QTest::newRow("roll gets an RC input") << with(gimbalParams(), "MNT_RC_IN_ROLL", 8)
                                           << QStringList{"roll.inputPosition"};
    QTest::newRow("gimbal type") << with(gimbalParams(), "MNT_TYPE", 4) << QStringList{"gimbalTypePosition"};
}

void TestSetupPageModels::cameraReloadAnnouncesChanges()
{
    QFETCH(Params, after);
    QFETCH(QStringList, expected);
    receive(gimbalParams());
    CameraGimbleController controller;
    CameraSettingsModel model(controller);
    // The first reload runs unwatched: it brings the model to the base values, so that the second
    // one can be judged by the difference alone.
    model.reload();
    receive(after);
    QCOMPARE(announced(&model, [&] { model.reload(); }), sorted(expected));
}

void TestSetupPageModels::cameraReloadDropsEdits()
{
    receive(gimbalParams());
    CameraGimbleController controller;
    CameraSettingsModel model(controller);
    model.reload();
    // One edit of each kind: a list position, a flag and field texts, on two axes and on the page
    // itself. Each has to be undone by the reload.
    model.tilt()->setOutputPosition(2);
    model.tilt()->setStabilize(false);
    model.pan()->setMinAngleText(QStringLiteral("-30"));
    model.setTriggerDistanceText(QStringLiteral("40"));
    model.setRelayPosition(0);
    // The angle's text is announced without minAngleDegrees, and the distance's text without its
    // value in metres: an edit changes the field, while the typed value stays the vehicle's.
    QCOMPARE(announced(&model, [&] { model.reload(); }),
             sorted({"tilt.outputPosition", "tilt.stabilize", "pan.minAngleText", "triggerDistanceText",
                     "relayPosition"}));
    QCOMPARE(model.tilt()->outputPosition(), 7);
    QVERIFY(model.tilt()->stabilize());
    QCOMPARE(model.pan()->minAngleText(), QStringLiteral("-45"));
    QCOMPARE(model.triggerDistanceText(), QStringLiteral("25"));
    QCOMPARE(model.relayPosition(), 1);
}

void TestSetupPageModels::cameraPageSentAsShown_data()
{
    QTest::addColumn<Params>("params");
    // The servo limits, angles and trigger values are all in this list, so resending an unchanged
    // one would show up as an additional write.
    QTest::newRow("servo gimbal") << gimbalParams();
    // The texts read back as the very numbers held, binary tail and all: no limit goes out again.
    QTest::newRow("fractional angle limits")
        << with(with(gimbalParams(), "MNT_ANGMAX_TIL", 1500.3f), "MNT_ANGMIN_PAN", -4499.75f);
}

// The page's Update with nothing changed: only the relay pin, which always goes, reaches the vehicle.
void TestSetupPageModels::cameraPageSentAsShown()
{
    QFETCH(Params, params);
    receive(params);
    CameraGimbleController controller;
    CameraSettingsModel model(controller);
    model.reload();
    QVariantMap answer;
    // The answer is carried out of the lambda by reference, as paramSetsDuring() returns just the
    // parameters that were set.
    const Writes sent = paramSetsDuring(m_vehicle, [&] {
        answer = CameraGimbalSettings::applyCameraSettings(pageOf(model), controller);
    });
    QCOMPARE(answer.value("answer").toString(), QStringLiteral("Parameters are sent to device"));
    // The whole list is compared, so an additional write fails as surely as a missing one. The
    // power page differs here: its test accepts repeated values as long as they equal those held.
    QCOMPARE(sent, (Writes{{"RELAY_PIN", 13}}));
}

void TestSetupPageModels::gimbalReadings()
{
    // The arguments are the RC inputs of tilt, roll and pan, with 0 for none. The shared
    // controller is used because the model below is built without one of its own.
    CameraGimbleController::getInstance()->holdRcInputParameters(6, 0, 7);
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    // With no channels reported, even the axes that have an RC input read "No RC input".
    UIUpdater::getInstance()->setRCChannelCounts(0);
    CameraSettingsModel model;
    model.refreshGimbal();
    QCOMPARE((QStringList{model.gimbalRollText(), model.gimbalPitchText(), model.gimbalYawText()}),
             (QStringList{"No RC input", "No RC input", "No RC input"}));

    // RC6 carries the tilt, RC7 the pan; the roll has no RC input.
    UIUpdater::getInstance()->setRCChannelCounts(8);
    // Channel values are indexed from 0, so index 5 is RC6, the tilt, and index 6 is RC7, the pan.
    // The count of 8 set above takes in both.
    gimbal->setRcChannelValue(5, 1400);
    gimbal->setRcChannelValue(6, 1600);
    // The roll is not announced, as its text was "No RC input" before and stays so.
    QCOMPARE(announced(&model, [&] { model.refreshGimbal(); }),
             sorted({"gimbalPitchPwm", "gimbalPitchText", "gimbalYawPwm", "gimbalYawText"}));
    QCOMPARE(model.gimbalPitchPwm(), 1400);
    QCOMPARE((QStringList{model.gimbalRollText(), model.gimbalPitchText(), model.gimbalYawText()}),
             (QStringList{"No RC input", "PWM 1400", "PWM 1600"}));
    // Both objects are shared by the whole process, so the channel count and the RC inputs are
    // reset for the tests that follow.
    UIUpdater::getInstance()->setRCChannelCounts(0);
    CameraGimbleController::getInstance()->holdRcInputParameters(0, 0, 0);
}

// ---------------------------------------------------------------- display units

void TestSetupPageModels::displayUnitsLeaveTheVehiclesUnits_data()
{
    // The same numbers are expected for both rows; what the test asserts is that the units make no
    // difference.
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::newRow("metres") << "Meters" << "m/s";
    QTest::newRow("feet") << "Feet" << "mph";
}

// The pages' fields carry the parameters' own units (metres, centidegrees, deciseconds, volts),
// which their range checks and the vehicle use; the operator's display units do not apply.
void TestSetupPageModels::displayUnitsLeaveTheVehiclesUnits()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    // Set before the models are built and reloaded, so a conversion at either point would be
    // noticed.
    useDisplayUnits(distance, speed);
    // The two lists have no name in common and arrive as a single list of 30 parameters, one cache
    // serving both pages.
    receive(gimbalParams() + powerParams());
    CameraGimbleController controller;
    CameraSettingsModel camera(controller);
    camera.reload();
    // Converted to feet, 25 metres would read about 82, and sending the page would then give the
    // vehicle 82 metres.
    QCOMPARE(camera.triggerDistanceText(), QStringLiteral("25"));
    QCOMPARE(camera.triggerDistanceMeters(), 25.0);
    QCOMPARE(camera.triggerDurationText(), QStringLiteral("15"));
    QCOMPARE(camera.tilt()->minAngleText(), QStringLiteral("-9000"));
    PowerSetup power;
    PowerSetupModel model(power);
    model.reload();
    QCOMPARE(model.armingVoltageText(), QStringLiteral("10.5"));
    QCOMPARE(model.capacityText(), QStringLiteral("5200"));
}

QTEST_MAIN(TestSetupPageModels)
#include "tst_setuppagemodels.moc"
