// The general settings page as the operator uses it, through its presenter: a unit change shows at
// once in the fly view and the plan view (a plan keeps flying what it flew), the pilot and the
// station password reach the general settings file (the password only as its digest), the theme is
// kept for the next start, speech is switched on and off, and the telemetry time-out marks the link
// lost after that many seconds at the fake vehicle.

#include "app/audiomodule.h"
#include "app/flyviewpresenter.h"
#include "app/generalsettingspresenter.h"
#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakespeechengine.h"
#include "fakevehicle.h"
#include "link/handlemavlinkresponse.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <cmath>

namespace {

// 81 is 64 + 16 + 1, so MAVLink's armed bit, 128, is clear.
constexpr uint8_t kDisarmed = 81;

// Reads the file anew at each call, so the tests see what was really written. A missing or
// unreadable file gives an empty array, whose at() yields an undefined value, and the comparison
// then fails instead of crashing.
QJsonArray storedDocument()
{
    return QJsonDocument::fromJson(readFileBytes(SettingsHandler::generalSettingsFileName())).array();
}

// Element 0 wraps its values in a "generalSettings" object, whereas the theme in element 1 and the
// time-out in element 3 are read directly from their elements.
QJsonObject storedPositionZero()
{
    return storedDocument().at(0).toObject().value(QStringLiteral("generalSettings")).toObject();
}

// The tolerance is relative but never shrinks below that of 1.0. For 196.85 the default allows
// about 0.197, for 0.5 it still allows 0.001.
bool near(double actual, double expected, double tolerance = 1e-3)
{
    return std::fabs(actual - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

} // namespace

// All tests share one fake vehicle, one open link and the application's singletons. What a test
// changes there lasts, so init() puts back the units, the plan and the vehicle's replies before
// each of them.
class TestGeneralSettingsPresenter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void unitChangeShowsInTheFlyAndPlanViews_data();
    void unitChangeShowsInTheFlyAndPlanViews();
    void surveyTypedBeforeAUnitChangeFliesTheSame_data();
    void surveyTypedBeforeAUnitChangeFliesTheSame();
    void pilotValuesAreChecked_data();
    void pilotValuesAreChecked();
    void passwordChange_data();
    void passwordChange();
    void themeIsKeptForTheNextStart();
    void speechFollowsTheSwitch_data();
    void speechFollowsTheSwitch();
    void timeoutOutsideTheRangeIsRefused_data();
    void timeoutOutsideTheRangeIsRefused();
    void timeoutMarksTheLinkLost_data();
    void timeoutMarksTheLinkLost();

private:
    QList<mavlink_mission_item_int_t> upload(PlanViewPresenter &p);

    FakeVehicle m_vehicle;
    // A QPointer, so it turns null if the engine is deleted elsewhere.
    QPointer<FakeSpeechEngine> m_speech;
};

void TestGeneralSettingsPresenter::initTestCase()
{
    // The fake has to be registered before the audio module is first asked for; the check on
    // m_speech then proves that the module really took it.
    useFakeSpeech(&m_speech);
    AudioModule::getInstance();
    QVERIFY(m_speech);
    m_vehicle.setParamAutoReply(true);
    m_vehicle.setCommandAutoReply(true);
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, 5, 3, 3});
    // An empty string means that the link is open; otherwise the text says what went wrong.
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    VehicleTypeManager::getInstance()->setVehicleType(QStringLiteral("ArduCopter V4.3.0"));
}

void TestGeneralSettingsPresenter::init()
{
    // Runs before each test function and each data row. The expected numbers in the tests are
    // worked out from metres and metres per second, so these units must be in force first.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    resetPlanView();
    m_vehicle.setMissionAutoReply(true);
    m_vehicle.setMissionUploadResult(0);
    MavlinkAdapter::getInstance()->setInitialCommandCount();
    // The time-out test stops the heartbeat, so it is started here even if that test ended early.
    m_vehicle.startHeartbeat(200);
    m_speech->reset();
}

void TestGeneralSettingsPresenter::cleanupTestCase()
{
    resetPlanView();
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// Uploads the plan and returns the items as the vehicle received them. The list is empty if the
// presenter refuses the upload or if it does not complete within 15 seconds, so callers check for
// that before looking at items.
QList<mavlink_mission_item_int_t> TestGeneralSettingsPresenter::upload(PlanViewPresenter &p)
{
    // Taken before the request, so that an upload finished by an earlier test is not mistaken for
    // this one.
    const int before = m_vehicle.missionUploadsCompleted();
    if (!p.uploadMission())
        return {};
    if (!QTest::qWaitFor([&] { return m_vehicle.missionUploadsCompleted() > before; }, 15000))
        return {};
    return m_vehicle.mission(0);
}

void TestGeneralSettingsPresenter::unitChangeShowsInTheFlyAndPlanViews_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("distanceLabel");
    QTest::addColumn<QString>("speedLabel");
    // From metres: the plans' altitude factor, the labels' (3.281), and from m/s.
    QTest::addColumn<double>("toMeters");
    // Kept apart from toMeters because the two are not exact inverses: 1 / 0.3048 is 3.28084, not
    // 3.281. Plan values are divided by toMeters, fly view values are multiplied by labelFactor.
    QTest::addColumn<double>("labelFactor");
    QTest::addColumn<double>("toMps");
    // The first two numbers are positions in the page's pickers: distance 0 is metres and 1 is
    // feet; speed 0 is m/s, 1 ft/s, 2 mph, 3 km/h and 4 knots.
    QTest::newRow("feet, m/s") << 1 << 0 << "fts" << "m/s" << 0.3048 << 3.281 << 1.0;
    QTest::newRow("feet, knots") << 1 << 4 << "fts" << "kn" << 0.3048 << 3.281 << 0.514444;
    QTest::newRow("feet, km/h") << 1 << 3 << "fts" << "km/h" << 0.3048 << 3.281 << 0.277778;
    QTest::newRow("metres, mph") << 0 << 2 << "m" << "mph" << 1.0 << 1.0 << 0.44704;
    QTest::newRow("metres, ft/s") << 0 << 1 << "m" << "ft/s" << 1.0 << 1.0 << 0.3048;
}

void TestGeneralSettingsPresenter::unitChangeShowsInTheFlyAndPlanViews()
{
    QFETCH(int, distance);
    QFETCH(int, speed);
    QFETCH(QString, distanceLabel);
    QFETCH(QString, speedLabel);
    QFETCH(double, toMeters);
    QFETCH(double, labelFactor);
    QFETCH(double, toMps);

    // Both views stand, showing metres and m/s: the vehicle at 50 m doing 10 m/s, a plan at 60 m
    // whose second row is typed at 13 m/s.
    FlyViewPresenter fly;
    fly.setActive(true);
    mavlink_global_position_int_t position{};
    // MAVLink carries latitude and longitude as degrees times 1e7 and the relative altitude in
    // millimetres, so 50000 below is 50 m.
    position.lat = int32_t(kLat * 1e7);
    position.lon = int32_t(kLon * 1e7);
    position.relative_alt = 50000;
    m_vehicle.send(MAVLINK_MSG_ID_GLOBAL_POSITION_INT, position);
    mavlink_vfr_hud_t hud{};
    hud.groundspeed = 10;
    m_vehicle.send(MAVLINK_MSG_ID_VFR_HUD, hud);
    // Waiting for the metric texts first makes sure that the later texts come from converting
    // values already on show, not from telemetry that arrived after the change.
    QTRY_COMPARE(fly.altitudeText(), QStringLiteral("50.0 m"));
    QTRY_COMPARE(fly.groundSpeedText(), QStringLiteral("10.0 m/s"));

    PlanViewPresenter plan;
    plan.setDefaultAltitude(QStringLiteral("60"));
    plan.setDefaultSpeed(QStringLiteral("9"));
    plan.setTool(PlanViewPresenter::WaypointTool);
    QVERIFY(plan.addWaypoint(kLat, kLon) && plan.addWaypoint(kLat + kDLat, kLon) && plan.addWaypoint(kLat, kLon + kDLon));
    // 13 differs from the default of 9, so a row's own speed can be told from the default when
    // both are converted.
    QVERIFY(plan.setWaypointValue(1, PlanViewPresenter::SpeedField, QStringLiteral("13")));
    // Created after the plan is set up, so it counts only the signals that come with the unit
    // change.
    QSignalSpy defaults(&plan, &PlanViewPresenter::defaultsChanged);

    // The operator picks the units on the settings page.
    GeneralSettingsPresenter page;
    // Only the distance and speed choices vary here; the second and fourth arguments stay the same
    // for all rows.
    QVERIFY2(page.setUnits(distance, 1, speed, 0), qPrintable(page.message()));
    QCOMPARE(page.distanceUnit(), distance);
    QCOMPARE(page.speedUnit(), speed);

    // Stored under the names the pickers show, read back at the next start.
    QCOMPARE(storedPositionZero().value("Distance").toString(), page.distanceUnits().at(distance));
    QCOMPARE(storedPositionZero().value("Speed").toString(), page.speedUnits().at(speed));

    // The fly view, without a restart.
    QTRY_COMPARE(fly.distanceUnitLabel(), distanceLabel);
    QTRY_COMPARE(fly.altitudeText(), QString::number(50 * labelFactor, 'f', 1) + ' ' + distanceLabel);
    // In the knots row, 10 m/s divided by 0.514444 is 19.44, shown as "19.4 kn". The vehicle sends
    // no new speed, so the view has to convert the one it holds.
    QTRY_COMPARE(fly.groundSpeedText(), QString::number(10 / toMps, 'f', 1) + ' ' + speedLabel);

    // The plan view at once: its labels, its defaults and its rows, each the same height and speed.
    QVERIFY(defaults.count() > 0);
    QCOMPARE(plan.distanceUnit(), distanceLabel);
    QCOMPARE(plan.speedUnit(), speedLabel);
    // In feet the default of 60 m becomes 60 / 0.3048, about 196.85; in knots the default of 9 m/s
    // becomes about 17.49.
    QVERIFY2(near(plan.defaultAltitude().toDouble(), 60 / toMeters), qPrintable(plan.defaultAltitude()));
    QVERIFY2(near(plan.defaultSpeed().toDouble(), 9 / toMps), qPrintable(plan.defaultSpeed()));
    const QVariantList rows = plan.waypoints();
    QCOMPARE(rows.size(), 3);
    for (int i = 1; i < rows.size(); ++i) {
        const QString altitude = rows.at(i).toMap().value("altitude").toString();
        QVERIFY2(near(altitude.toDouble(), 60 / toMeters), qPrintable(QStringLiteral("row %1: %2").arg(i).arg(altitude)));
    }
    const QString rowSpeed = rows.at(1).toMap().value("speed").toString();
    QVERIFY2(near(rowSpeed.toDouble(), 13 / toMps), qPrintable(rowSpeed));
    QVERIFY2(plan.planDistanceText().endsWith(' ' + distanceLabel), qPrintable(plan.planDistanceText()));

    // A point added now takes the default in the new unit. What flies did not change with the
    // unit: the vehicle gets 60 m for every point, old and new, and 13 m/s.
    QVERIFY(plan.addWaypoint(kLat + kDLat, kLon + kDLon));
    // Uploading turns the shown values back into metres and metres per second, which closes the
    // circle: typed in metres, shown in feet, flown in metres.
    const QList<mavlink_mission_item_int_t> items = upload(plan);
    QVERIFY2(!items.isEmpty(), qPrintable(plan.message()));
    QList<double> altitudes, speeds;
    for (const mavlink_mission_item_int_t &item : items) {
        // Item 0 is the vehicle's home.
        if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0)
            altitudes << item.z;
        else if (item.command == MAV_CMD_DO_CHANGE_SPEED)
            speeds << item.param2;
    }
    // Three points placed before the change and one after it. The home item is left out above
    // because it is a waypoint command too.
    QCOMPARE(altitudes.size(), 4);
    // Ten times tighter than for the texts: at 60 m it allows 0.006 m. Rounding to 196.85 ft would
    // still pass, at 59.99988 m, but whole feet would not, since 197 ft is 60.05 m.
    for (double a : altitudes)
        QVERIFY2(near(a, 60, 1e-4), qPrintable(QString::number(a)));
    // One speed command is expected, from the row typed at 13; points that keep the default must
    // not add their own.
    QCOMPARE(speeds.size(), 1);
    QVERIFY2(near(speeds.first(), 13, 1e-4), qPrintable(QString::number(speeds.first())));

}

void TestGeneralSettingsPresenter::surveyTypedBeforeAUnitChangeFliesTheSame_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("toMeters");
    // This row changes both units. The next one changes only the speed, so there the lengths have
    // to stay exactly as typed.
    QTest::newRow("feet, knots") << 1 << 4 << 0.3048;
    QTest::newRow("metres, mph") << 0 << 2 << 1.0;
}

void TestGeneralSettingsPresenter::surveyTypedBeforeAUnitChangeFliesTheSame()
{
    QFETCH(int, distance);
    QFETCH(int, speed);
    QFETCH(double, toMeters);
    // The survey panel holds rows typed in metres when the operator switches units elsewhere.
    PlanViewPresenter plan;
    // Starting from the defaults gives a complete set of parameters; only the three values that
    // the test follows are replaced.
    QVariantMap typed = plan.defaultSurveyParameters();
    typed.insert("altitude", "45");
    typed.insert("speed", "7");
    typed.insert("turnaround", "12");
    QSignalSpy shownAnew(&plan, &PlanViewPresenter::unitsShownAnew);
    GeneralSettingsPresenter page;
    QVERIFY(page.setUnits(distance, 1, speed, 0));
    // The panel converts its rows in answer to this signal, so one change of units must announce
    // itself exactly once.
    QCOMPARE(shownAnew.count(), 1);
    // What the panel does then.
    const QVariantMap shown = plan.parametersInNewUnits(typed, {"altitude", "turnaround"}, {"speed"});
    QVERIFY2(near(shown.value("altitude").toDouble(), 45 / toMeters), qPrintable(shown.value("altitude").toString()));
    QVERIFY2(near(shown.value("turnaround").toDouble(), 12 / toMeters), qPrintable(shown.value("turnaround").toString()));
    QCOMPARE(shown.value("sensorWidth"), typed.value("sensorWidth"));
    QVERIFY(drawField(plan));
    QVERIFY2(plan.generateSurvey(shown), qPrintable(plan.message()));
    const QList<mavlink_mission_item_int_t> items = upload(plan);
    QVERIFY2(!items.isEmpty(), qPrintable(plan.message()));
    int lanePoints = 0;
    for (const mavlink_mission_item_int_t &item : items) {
        if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0) {
            // The lanes must still be flown at the 45 m first typed, to within 0.0045 m, although
            // the survey was generated from the converted number.
            QVERIFY2(near(item.z, 45, 1e-4), qPrintable(QString::number(item.z)));
            ++lanePoints;
        }
    }
    // Without this, the altitude check in the loop would also pass for a survey that has no
    // waypoints.
    QVERIFY(lanePoints >= 4);
}

void TestGeneralSettingsPresenter::pilotValuesAreChecked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("stored");
    // The blanks around the name are deliberate: it is accepted, but stored and read back trimmed.
    QTest::newRow("all given") << " Asha Rao " << "AR-7" << "asha@example.org" << true;
    // A name made of blanks alone counts as missing.
    QTest::newRow("no name") << "  " << "AR-7" << "asha@example.org" << false;
    QTest::newRow("no id") << "Asha Rao" << "" << "asha@example.org" << false;
    QTest::newRow("no e-mail address") << "Asha Rao" << "AR-7" << "asha.example.org" << false;
}

void TestGeneralSettingsPresenter::pilotValuesAreChecked()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, email);
    QFETCH(bool, stored);
    // The raw bytes are kept, because a refused save must leave the whole file untouched, not just
    // the pilot's values.
    const QByteArray before = readFileBytes(SettingsHandler::generalSettingsFileName());
    GeneralSettingsPresenter page;
    QCOMPARE(page.savePilot(name, id, email), stored);
    QCOMPARE(page.failure(), !stored);
    QVERIFY(!page.message().isEmpty());
    if (!stored) {
        QCOMPARE(readFileBytes(SettingsHandler::generalSettingsFileName()), before);
        return;
    }
    QCOMPARE(storedPositionZero().value("PilotName").toString(), name.trimmed());
    QCOMPARE(storedPositionZero().value("PilotId").toString(), id);
    QCOMPARE(storedPositionZero().value("PilotEmailID").toString(), email);
    // The units and the password digest stay as they were.
    QCOMPARE(storedPositionZero().value("Distance").toString(), QStringLiteral("Meters"));
    QCOMPARE(storedPositionZero().value("VantrelPassword").toString(), SettingsHandler::defaultPasswordDigest());
    // A second presenter has to find the values by itself, as the page would when opened again.
    GeneralSettingsPresenter reopened;
    QCOMPARE(reopened.pilotName(), name.trimmed());
    QCOMPARE(reopened.pilotEmail(), email);
}

void TestGeneralSettingsPresenter::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::newRow("changed") << "old-Pass1" << "N3w pass!" << "N3w pass!" << "Station password changed.";
    // Differs from the stored password only in the case of one letter, so the comparison has to be
    // exact.
    QTest::newRow("wrong current password") << "old-pass1" << "N3w pass!" << "N3w pass!" << "Incorrect password.";
    QTest::newRow("typed differently") << "old-Pass1" << "N3w pass!" << "N3w pass" << "The two passwords do not match.";
    // Both new entries are empty and therefore equal, so the mismatch check cannot catch this;
    // emptiness needs its own.
    QTest::newRow("no new password") << "old-Pass1" << "" << "" << "Enter New Password";
}

void TestGeneralSettingsPresenter::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Sets a known current password, along with units and a pilot unlike those from init(), so
    // that the later checks on "Area" and "PilotId" cannot pass on default values.
    settings->saveSystemPasswordData("Feets", "Acres", "Knots", "Fahrenheit", "old-Pass1", "Ravi", "R-1", "ravi@example.org");
    const QByteArray before = readFileBytes(SettingsHandler::generalSettingsFileName());
    GeneralSettingsPresenter page;
    const bool changed = page.changePassword(current, next, confirm);
    QCOMPARE(page.message(), message);
    const QByteArray after = readFileBytes(SettingsHandler::generalSettingsFileName());
    // The expected message also selects the branch: any text but the success message means a
    // refusal, after which the file must be the same byte for byte.
    if (message != QLatin1String("Station password changed.")) {
        QVERIFY(!changed);
        QCOMPARE(after, before);
        return;
    }
    QVERIFY(changed);
    // Only the digest is kept; the rest of element 0 stays.
    QCOMPARE(storedPositionZero().value("VantrelPassword").toString(),
             QString::fromLatin1(QCryptographicHash::hash(next.toUtf8(), QCryptographicHash::Md5).toHex()));
    // Searches the whole file and not just element 0, so a plain copy in any other element would
    // be found as well.
    QVERIFY(!after.contains(next.toUtf8()));
    QVERIFY(!after.contains(current.toUtf8()));
    QCOMPARE(storedPositionZero().value("Area").toString(), QStringLiteral("Acres"));
    QCOMPARE(storedPositionZero().value("PilotId").toString(), QStringLiteral("R-1"));
    // The new password is the one asked for from now on.
    QVERIFY(!page.changePassword(current, "x", "x"));
    // The same page object must already ask for the new password, without being opened again.
    QVERIFY(page.changePassword(next, current, current));
}

void TestGeneralSettingsPresenter::themeIsKeptForTheNextStart()
{
    GeneralSettingsPresenter page;
    QCOMPARE(page.theme(), 0);
    QVERIFY(page.setTheme(1));
    QCOMPARE(page.message(), QStringLiteral("Please restart the application to apply theme changes."));
    // The file holds the presenter's own constant for the second theme, not necessarily the
    // position chosen on the page.
    QCOMPARE(storedDocument().at(1).toObject().value("themeValue").toInt(), GeneralSettingsPresenter::kSecondTheme);
    // The context numbers themes differently from the page: the first theme, 0 on the page, reads
    // as 1 here. After choosing the second theme it must therefore no longer be 1, and after
    // setTheme(0) below it is 1 again.
    QVERIFY(MainWindowGlobalContext::getInstance()->getGCSTheme() != 1);
    // The other elements are written back as they were.
    QCOMPARE(storedDocument().size(), 6);
    QCOMPARE(storedDocument().at(3).toObject().value("disconnectTime").toInt(), 5000);
    // A new presenter has to turn the stored value back into the page's position.
    QCOMPARE(GeneralSettingsPresenter().theme(), 1);
    QVERIFY(page.setTheme(0));
    QCOMPARE(MainWindowGlobalContext::getInstance()->getGCSTheme(), 1);
    // There are positions 0 and 1 only. A refused one must leave the context as the last accepted
    // choice set it.
    QVERIFY(!page.setTheme(2));
    QCOMPARE(MainWindowGlobalContext::getInstance()->getGCSTheme(), 1);
}

void TestGeneralSettingsPresenter::speechFollowsTheSwitch_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestGeneralSettingsPresenter::speechFollowsTheSwitch()
{
    QFETCH(bool, on);
    GeneralSettingsPresenter page;
    // Going to the opposite state first makes the second call a real change, whatever state the
    // previous row or the stored settings left behind.
    page.setSpeechOn(!on);
    page.setSpeechOn(on);
    QCOMPARE(page.speechOn(), on);
    // Kept for the next start.
    QCOMPARE(QSettings().value(QStringLiteral("AudioModule/isEnabled")).toBool(), on);

    // The vehicle announces a mode change, then a plain text as the marker that both were handled.
    m_speech->reset();
    m_vehicle.sendStatusText(6, QStringLiteral("Mode change to LOITER"));
    m_vehicle.sendStatusText(6, QStringLiteral("marker after the mode change"));
    // Waits for the text and not for speech, since with speech off there would be nothing to wait
    // for. Once the marker is shown, the mode change sent before it has been handled, so an empty
    // list really means silence.
    QTRY_COMPARE(HandleMavlinkResponse::getInstance()->getErrorMessage(), QStringLiteral("marker after the mode change"));
    // The list holds the mode change alone: the plain marker text is shown but not spoken.
    if (on)
        QCOMPARE(m_speech->spoken, QStringList{QStringLiteral("Mode change to LOITER")});
    else
        QCOMPARE(m_speech->spoken, QStringList());
}

void TestGeneralSettingsPresenter::timeoutOutsideTheRangeIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    // 0 and 181 lie directly outside the accepted range of 1 to 180.
    QTest::newRow("zero") << "0";
    QTest::newRow("above three minutes") << "181";
    QTest::newRow("not a number") << "ten";
    // A fraction is refused as a whole; it is neither rounded nor cut to 2.
    QTest::newRow("fraction") << "2.5";
    QTest::newRow("negative") << "-3";
}

void TestGeneralSettingsPresenter::timeoutOutsideTheRangeIsRefused()
{
    QFETCH(QString, typed);
    GeneralSettingsPresenter page;
    // Stores a valid value first, so that the test can tell "kept the old value" from "fell back
    // to some default".
    QVERIFY(page.setTelemetryTimeout(QStringLiteral("30")));
    const QByteArray before = readFileBytes(SettingsHandler::generalSettingsFileName());
    QVERIFY(!page.setTelemetryTimeout(typed));
    QCOMPARE(page.message(), QStringLiteral("The time-out must be between 1 and 180 seconds."));
    QCOMPARE(page.telemetryTimeout(), 30);
    QCOMPARE(readFileBytes(SettingsHandler::generalSettingsFileName()), before);
}

void TestGeneralSettingsPresenter::timeoutMarksTheLinkLost_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::addColumn<int>("seconds");
    // The two rows use different times so that one left over from the first cannot satisfy the
    // second: a 3 s timer would end after the 2.9 s that the 2 s row allows.
    QTest::newRow("typed on the page") << false << 3;
    QTest::newRow("stored, read at start-up") << true << 2;
}

void TestGeneralSettingsPresenter::timeoutMarksTheLinkLost()
{
    QFETCH(bool, atStartUp);
    QFETCH(int, seconds);
    if (atStartUp) {
        // Writes the file directly, without the page, and then applies it the way a start does.
        // This covers the stored path separately from the typed one.
        QVERIFY(SettingsHandler::writeGeneralSettingsValue(SettingsHandler::PositionDisconnectTime,
                                                           QStringLiteral("disconnectTime"), seconds));
        GeneralSettingsPresenter::applyStoredTelemetryTimeout();
        QCOMPARE(GeneralSettingsPresenter().telemetryTimeout(), seconds);
    } else {
        GeneralSettingsPresenter page;
        QVERIFY2(page.setTelemetryTimeout(QString::number(seconds)), qPrintable(page.message()));
        QCOMPARE(storedDocument().at(3).toObject().value("disconnectTime").toInt(), seconds);
    }
    FlyViewPresenter fly;
    fly.setActive(true);
    // The loss can only be noticed for a vehicle that has been seen, so its heartbeat must have
    // arrived before it is stopped.
    QTRY_VERIFY(fly.vehicleSeen());
    // When each of the station's heartbeats reached the vehicle.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> stationBeats;
    const int beats = m_vehicle.addHandler(MAVLINK_MSG_ID_HEARTBEAT, [&](const FakeVehicle::Frame &) {
        stationBeats << clock.elapsed();
        return false;
    });

    // The vehicle's heartbeats stop; its attitude keeps coming, so only the heartbeat time-out can
    // tell. The last heartbeat restarts the station's timer with the new time.
    QTimer attitude;
    connect(&attitude, &QTimer::timeout, this, [this] { m_vehicle.send(MAVLINK_MSG_ID_ATTITUDE, mavlink_attitude_t{}); });
    attitude.start(100);
    // Stopping the periodic heartbeat and sending a single one gives a last beat at a known
    // moment. The short spell of event processing lets it reach the station before the time is
    // noted.
    m_vehicle.stopHeartbeat();
    m_vehicle.sendHeartbeat();
    FakeVehicle::processEventsFor(20);
    const qint64 lastBeat = clock.elapsed();
    QSignalSpy lost(&fly, &FlyViewPresenter::linkLost);
    // The limit lies three seconds beyond the time-out, so a late loss still ends the wait and is
    // then judged by the window below.
    QVERIFY(lost.wait((seconds + 3) * 1000));
    const qint64 lostAfter = clock.elapsed() - lastBeat;
    // Allows 300 ms early and 900 ms late: for 2 seconds the loss must come between 1700 and 2900
    // ms after the last beat.
    QVERIFY2(lostAfter >= seconds * 1000 - 300 && lostAfter <= seconds * 1000 + 900,
             qPrintable(QStringLiteral("lost after %1 ms").arg(lostAfter)));
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    QVERIFY2(!log.isEmpty() && log.last().startsWith(QStringLiteral("Link lost")), qPrintable(log.join('\n')));

    // At the vehicle: the station's heartbeats stopped with the loss. Two silent seconds, then the
    // vehicle's heartbeat as the marker: the first station heartbeat after it follows the marker.
    const qint64 lostAt = clock.elapsed();
    FakeVehicle::processEventsFor(2000);
    const qint64 marker = clock.elapsed();
    m_vehicle.startHeartbeat(200);
    // Also proves that the station takes up its own heartbeats again once the vehicle is back.
    QTRY_VERIFY_WITH_TIMEOUT(!stationBeats.isEmpty() && stationBeats.last() > marker, 3000);
    attitude.stop();
    // The handler refers to clock and stationBeats, which are local to this test, while the
    // vehicle lives on; it has to be removed before they go out of scope.
    m_vehicle.removeHandler(beats);
    // The 100 ms leave room for a beat already on its way at the loss. With the loss at 3000 ms
    // and the marker at 5000 ms, beats at 3050 and 5200 pass and one at 4000 fails.
    for (qint64 at : qAsConst(stationBeats))
        QVERIFY2(at < lostAt + 100 || at > marker, qPrintable(QStringLiteral("a station heartbeat at %1 ms, lost at %2 ms")
                                                                 .arg(at).arg(lostAt)));
    // The vehicle's heartbeats run again, so the fly view must have dropped its stale state
    // without being reopened.
    QVERIFY(!fly.stale());
    // The link's own time-out again for the other tests.
    MySerialPort::getInstance()->setTelemTimeOut(GeneralSettingsPresenter::kLinkTimeoutSeconds);
}

// Creates the application object before initTestCase() first touches the singletons, and provides
// the event loop that the waits in these tests run on.
QTEST_MAIN(TestGeneralSettingsPresenter)
#include "tst_generalsettingspresenter.moc"
