// The mission-parameter form: rows per plan and vehicle type, the range check, the default plans.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/vehicletypemanager.h"
#include "mission/generatecircularmission.h"
#include "mission/missiontypeuiwidget.h"
#include "mission/verticalplangeneration.h"
#include "settingsunits.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Titles in row order, so comparing the lists checks the order of the rows as well as their
// presence.
QStringList titles(const MissionTypeUiWidget &form)
{
    QStringList list;
    for (int i = 0; i < form.rowCount(); ++i)
        list << form.data(form.index(i), MissionTypeUiWidget::TitleNameRole).toString();
    return list;
}

// Fills the form's values by title; titles not given keep their value.
void fill(MissionTypeUiWidget &form, const QVariantMap &values)
{
    const QStringList rows = titles(form);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Rows differ per plan and vehicle type, so a value is placed by its title and not by a
        // fixed number. An unknown title fails the test, but QVERIFY2 leaves only this helper and
        // the caller runs on.
        const int row = rows.indexOf(it.key());
        QVERIFY2(row >= 0, qPrintable(it.key()));
        form.refreshMissionTypeItemsModel(row, it.value().toString());
    }
}

// One signal per kind of rejected value. rangeCheck() turns the names into signatures, so they
// must match the signals of the form exactly, and it uses the index to pair a name with its spy.
const char *const kSignals[] = {"missionAltRange", "takeOffAltRange", "landAltRange", "missionSpeedRange",
                                "missionWPRadiusRange", "missionCircleRadiusRange", "missionMaxAltRange",
                                "missionWPCountRange"};

} // namespace

// Each test builds its own form, but the form reads units and vehicle type from shared singletons
// and writes accepted values back to them. Those have to be set before a form is loaded.
class TestMissionTypeUiWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rowsPerPlanAndVehicle_data();
    void rowsPerPlanAndVehicle();
    void rangeTextsAndUnits();
    void unknownVehicleGivesEmptyForm();
    void addExistingTitleKeepsRow();
    void refreshAndSetData();
    void rangeCheck_data();
    void rangeCheck();
    void checkStopsAtFirstRejectedRow();
    void readFromVehicleAlwaysPasses();
    void defaultCircularMission();
    void defaultVerticalMission();
    void modelTester();
};

void TestMissionTypeUiWidget::init()
{
    // Metres and a copter are the starting point; tests that need feet or a plane switch over
    // themselves, and the next init() undoes it.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
}

// The order of the titles is part of the expectation, and it is not the same everywhere: a plane
// survey ends with the radius, a KML plan by quadplane with the speed.
void TestMissionTypeUiWidget::rowsPerPlanAndVehicle_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QStringList>("rows");

    const QStringList copterWaypoint{"Mission Alt", "Speed"};
    const QStringList planeWaypoint{"Mission Alt", "TakeOff Alt", "Land Alt", "WP Radius", "Speed"};
    // Waypoint, spraying and corridor plans share one form, and a quadplane gets the rows of a
    // plane.
    for (int plan : {0, 2, 5}) {
        QTest::addRow("plan %d copter", plan) << plan << 0 << copterWaypoint;
        QTest::addRow("plan %d plane", plan) << plan << 1 << planeWaypoint;
        QTest::addRow("plan %d quadplane", plan) << plan << 2 << planeWaypoint;
    }
    QTest::newRow("survey copter") << 1 << 0 << QStringList{"Speed"};
    QTest::newRow("survey plane") << 1 << 1 << QStringList{"TakeOff Alt", "Land Alt", "Speed", "WP Radius"};
    QTest::newRow("kml copter") << 4 << 0 << QStringList{"Speed"};
    QTest::newRow("kml quadplane") << 4 << 2 << QStringList{"TakeOff Alt", "Land Alt", "WP Radius", "Speed"};
    QTest::newRow("vertical copter") << 3 << 0 << QStringList{"Max Altitude", "No. of WP", "Speed"};
    QTest::newRow("vertical plane") << 3 << 1
                                    << QStringList{"Max Altitude", "TakeOff Alt", "Land Alt", "No. of WP", "Speed",
                                                   "WP Radius"};
    QTest::newRow("circular copter") << 6 << 0 << QStringList{"Mission Alt", "Circle Radius", "Speed"};
    // Unlike the other quadplane forms listed here, the circular one has no waypoint radius row.
    QTest::newRow("circular quadplane") << 6 << 2
                                        << QStringList{"Mission Alt", "TakeOff Alt", "Land Alt", "Circle Radius",
                                                       "Speed"};
    QTest::newRow("read from vehicle") << 7 << 0 << QStringList{};
    // A plan type without a form gives no rows, the same as type 7.
    QTest::newRow("unknown plan type") << 9 << 1 << QStringList{};
}

void TestMissionTypeUiWidget::rowsPerPlanAndVehicle()
{
    QFETCH(int, planType);
    QFETCH(int, vehicle);
    QFETCH(QStringList, rows);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(vehicle);
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(2); // a previous form is replaced, not extended
    form.loadMissionTypeModel(planType);
    QCOMPARE(titles(form), rows);
    // New rows start at "0", so a form that nobody has filled in fails the range check; see the
    // fresh rows in rangeCheck_data().
    for (int i = 0; i < form.rowCount(); ++i)
        QCOMPARE(form.data(form.index(i), MissionTypeUiWidget::ParamValRole).toString(), QStringLiteral("0"));
}

// Units follow the display settings, but the range texts are fixed: with feet chosen, the copter's
// vertical form still reads "[min 10]".
void TestMissionTypeUiWidget::rangeTextsAndUnits()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Kilometers/Hour"));
    // Collects one role over all rows, in row order.
    auto column = [](const MissionTypeUiWidget &form, int role) {
        QStringList list;
        for (int i = 0; i < form.rowCount(); ++i)
            list << form.data(form.index(i), role).toString();
        return list;
    };
    MissionTypeUiWidget form;
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    form.loadMissionTypeModel(3);
    QCOMPARE(column(form, MissionTypeUiWidget::MinMaxRangeRole),
             QStringList({"[min 1]", "[min 1]", "[min 1]", "[min 1]", "[min 1]", "[min 0 -max 32767]"}));
    // The speed row, fifth in this form, is the one with a speed unit.
    QCOMPARE(column(form, MissionTypeUiWidget::CurrentUnitRole),
             QStringList({"fts", "fts", "fts", "fts", "km/h", "fts"}));

    form.loadMissionTypeModel(0);
    // The radius text is written without the space that the vertical form has before "-max". The
    // comparison is exact, so both spellings are pinned down.
    QCOMPARE(column(form, MissionTypeUiWidget::MinMaxRangeRole),
             QStringList({"[min 1]", "[min 1]", "[min 1]", "[min 0-max 32767]", "[min 1]"}));

    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    form.loadMissionTypeModel(3);
    QCOMPARE(column(form, MissionTypeUiWidget::MinMaxRangeRole), QStringList({"[min 10]", "[min 1]", "[min 1]"}));
    form.loadMissionTypeModel(6);
    QCOMPARE(column(form, MissionTypeUiWidget::MinMaxRangeRole), QStringList({"[min 1]", "[min 5]", "[min 1]"}));
    QCOMPARE(column(form, MissionTypeUiWidget::CurrentUnitRole), QStringList({"fts", "fts", "km/h"}));
}

// With no rows there is nothing to check, and the form returns the result it kept from the last
// check. The test therefore brings about a pass first and a failure later, with an empty form
// after each.
void TestMissionTypeUiWidget::unknownVehicleGivesEmptyForm()
{
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(0);
    fill(form, {{"Mission Alt", "20"}, {"Speed", "4"}});
    QVERIFY(form.checkParametersRange(0, 0));

    // A name that is not one of the known vehicle types gives a form without rows.
    SettingsHandler::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("Hexa"));
    form.loadMissionTypeModel(0);
    QCOMPARE(form.rowCount(), 0);
    // The empty form repeats the previous result, whichever it was.
    QVERIFY(form.checkParametersRange(0, 0));
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    form.loadMissionTypeModel(0);
    // A fresh form with its "0" values fails, and that becomes the result the next empty form
    // repeats.
    QVERIFY(!form.checkParametersRange(0, 0));
    // Vehicle names are compared with their case: "quadcopter" is not "QuadCopter" and gets no
    // rows.
    SettingsHandler::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("quadcopter"));
    form.loadMissionTypeModel(0);
    QCOMPARE(form.rowCount(), 0);
    QVERIFY(!form.checkParametersRange(0, 0));
}

// Adding a title that is already there reports success and emits dataChanged, yet inserts nothing
// and keeps the old range, unit and value.
void TestMissionTypeUiWidget::addExistingTitleKeepsRow()
{
    MissionTypeUiWidget form;
    // The spies have to exist before the rows are added, as they count only what is emitted from
    // then on.
    QSignalSpy inserted(&form, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&form, &QAbstractItemModel::dataChanged);
    QVERIFY(form.addMissionTypeItems("Speed", "[min 1]", "m/s", "5"));
    QVERIFY(form.addMissionTypeItems("Speed", "[other]", "kn", "9"));
    QCOMPARE(form.rowCount(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(form.data(form.index(0), MissionTypeUiWidget::MinMaxRangeRole).toString(), QStringLiteral("[min 1]"));
    QCOMPARE(form.data(form.index(0), MissionTypeUiWidget::CurrentUnitRole).toString(), QStringLiteral("m/s"));
    QCOMPARE(form.data(form.index(0), MissionTypeUiWidget::ParamValRole).toString(), QStringLiteral("5"));
}

void TestMissionTypeUiWidget::refreshAndSetData()
{
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(0);
    QSignalSpy changed(&form, &QAbstractItemModel::dataChanged);
    // This writes the value without emitting dataChanged, so a view is not told. Rows outside the
    // form, here 2 and -1, are ignored and do not add a row.
    form.refreshMissionTypeItemsModel(1, QStringLiteral("7"));
    form.refreshMissionTypeItemsModel(2, QStringLiteral("8"));
    form.refreshMissionTypeItemsModel(-1, QStringLiteral("8"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(form.data(form.index(1), MissionTypeUiWidget::ParamValRole).toString(), QStringLiteral("7"));
    QCOMPARE(form.data(form.index(1), MissionTypeUiWidget::TitleNameRole).toString(), QStringLiteral("Speed"));
    QCOMPARE(form.rowCount(), 2);

    // The model's own setter does emit dataChanged, in contrast to the refresh above.
    QVERIFY(form.setData(form.index(0), QStringLiteral("12"), MissionTypeUiWidget::ParamValRole));
    QCOMPARE(changed.count(), 1);
    // 261 is one past the last role, so it is refused. The next line is refused as well, because
    // row 2 does not exist in a form of two rows and its index is invalid.
    QVERIFY(!form.setData(form.index(0), QStringLiteral("12"), 261));
    QVERIFY(!form.setData(form.index(2), QStringLiteral("12"), MissionTypeUiWidget::ParamValRole));
    QVERIFY(!form.data(form.index(0), 261).isValid());
    const QHash<int, QByteArray> names = form.roleNames();
    // The roles run on from Qt::UserRole, which is 256. Views bind to the names, so names and
    // numbers have to stay paired.
    QCOMPARE(names.value(257), QByteArray("titleName"));
    QCOMPARE(names.value(258), QByteArray("minMaxRange"));
    QCOMPARE(names.value(259), QByteArray("paramVal"));
    QCOMPARE(names.value(260), QByteArray("currentUnit"));
}

// One row per limit, mostly just inside or just outside it. The signal column names the single
// signal expected, and an empty text means none.
void TestMissionTypeUiWidget::rangeCheck_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("signal");

    // A set of values that passes; the rows below change one of them, so a failure can be traced
    // to that value.
    const QVariantMap planeWp{{"Mission Alt", "30"}, {"TakeOff Alt", "10"}, {"Land Alt", "5"}, {"WP Radius", "2"},
                              {"Speed", "12"}};
    // Takes the map by value, so the shared set is left as it was for the next row.
    auto with = [](QVariantMap map, const QString &key, const QString &value) {
        map.insert(key, value);
        return map;
    };
    // In a fresh form all values are "0", so the signal shows which row is looked at and refused
    // first: mission altitude, take-off altitude, speed or maximum altitude, depending on the
    // form.
    QTest::newRow("fresh copter form") << 0 << 0 << "Meters" << QVariantMap() << false << "missionAltRange";
    QTest::newRow("fresh plane survey") << 1 << 1 << "Meters" << QVariantMap() << false << "takeOffAltRange";
    QTest::newRow("fresh copter survey") << 1 << 0 << "Meters" << QVariantMap() << false << "missionSpeedRange";
    QTest::newRow("fresh vertical") << 3 << 0 << "Meters" << QVariantMap() << false << "missionMaxAltRange";
    // The displayed text says "[min 1]", but 0.5 is accepted. What is refused is 0, and a text
    // that is no number counts as 0.
    QTest::newRow("mission alt 0.5") << 0 << 0 << "Meters" << QVariantMap{{"Mission Alt", "0.5"}, {"Speed", "1"}}
                                     << true << "";
    QTest::newRow("text is 0") << 0 << 0 << "Meters" << QVariantMap{{"Mission Alt", "high"}, {"Speed", "1"}} << false
                               << "missionAltRange";
    QTest::newRow("plane waypoints") << 0 << 1 << "Meters" << planeWp << true << "";
    QTest::newRow("land alt 0") << 0 << 1 << "Meters" << with(planeWp, "Land Alt", "0") << false << "landAltRange";
    QTest::newRow("speed -1") << 0 << 1 << "Meters" << with(planeWp, "Speed", "-1") << false << "missionSpeedRange";
    // Both ends of the radius range are included: 0 and 32767 pass, -1 and 32768 do not.
    QTest::newRow("wp radius 0") << 0 << 1 << "Meters" << with(planeWp, "WP Radius", "0") << true << "";
    QTest::newRow("wp radius 32767") << 0 << 2 << "Meters" << with(planeWp, "WP Radius", "32767") << true << "";
    QTest::newRow("wp radius -1") << 0 << 1 << "Meters" << with(planeWp, "WP Radius", "-1") << false
                                  << "missionWPRadiusRange";
    QTest::newRow("wp radius 32768") << 0 << 1 << "Meters" << with(planeWp, "WP Radius", "32768") << false
                                     << "missionWPRadiusRange";

    const QVariantMap circle{{"Mission Alt", "30"}, {"Circle Radius", "5"}, {"Speed", "5"}};
    QTest::newRow("circle 5 m") << 6 << 0 << "Meters" << circle << true << "";
    QTest::newRow("circle 4.9 m") << 6 << 0 << "Meters" << with(circle, "Circle Radius", "4.9") << false
                                  << "missionCircleRadiusRange";
    // The 5 m minimum is applied in metres after conversion: 10 ft is 3.05 m and fails, 17 ft is
    // 5.18 m and passes.
    QTest::newRow("circle 10 ft") << 6 << 0 << "Feets" << with(circle, "Circle Radius", "10") << false
                                  << "missionCircleRadiusRange";
    QTest::newRow("circle 17 ft") << 6 << 0 << "Feets" << with(circle, "Circle Radius", "17") << true << "";

    // A waypoint count with a fraction is accepted as long as it holds one whole waypoint: 2.9
    // passes, 0.9 does not.
    const QVariantMap vertical{{"Max Altitude", "10"}, {"No. of WP", "2.9"}, {"Speed", "5"}};
    QTest::newRow("vertical 10 m") << 3 << 0 << "Meters" << vertical << true << "";
    QTest::newRow("vertical 9.9 m") << 3 << 0 << "Meters" << with(vertical, "Max Altitude", "9.9") << false
                                    << "missionMaxAltRange";
    // The plane's text says "[min 1]" but 10 m is what is enforced.
    QTest::newRow("vertical plane 5 m") << 3 << 1 << "Meters"
                                        << QVariantMap{{"Max Altitude", "5"}, {"TakeOff Alt", "1"}, {"Land Alt", "1"},
                                                       {"No. of WP", "3"}, {"Speed", "5"}, {"WP Radius", "1"}}
                                        << false << "missionMaxAltRange";
    // The same 10 m in feet: 30 ft is 9.14 m and too low, 33 ft is 10.06 m and enough.
    QTest::newRow("vertical 30 ft") << 3 << 0 << "Feets" << with(vertical, "Max Altitude", "30") << false
                                    << "missionMaxAltRange";
    QTest::newRow("vertical 33 ft") << 3 << 0 << "Feets" << with(vertical, "Max Altitude", "33") << true << "";
    QTest::newRow("no waypoints") << 3 << 0 << "Meters" << with(vertical, "No. of WP", "0.9") << false
                                  << "missionWPCountRange";
}

void TestMissionTypeUiWidget::rangeCheck()
{
    QFETCH(int, planType);
    QFETCH(int, vehicle);
    QFETCH(QString, distanceUnit);
    QFETCH(QVariantMap, values);
    QFETCH(bool, passes);
    QFETCH(QString, signal);
    useDisplayUnits(distanceUnit, QStringLiteral("Meters/Seconds"));
    // The vehicle type decides which rows the form gets, so it must be set before loading, or
    // fill() would not find its titles.
    SettingsHandler::getInstance()->setVehicleTypeFromUI(vehicle);
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(planType);
    fill(form, values);

    // Held by pointer because a QSignalSpy is a QObject and cannot be copied into a list.
    QList<QSharedPointer<QSignalSpy>> spies;
    for (const char *name : kSignals) {
        // The "2" is the prefix that Qt's SIGNAL() macro puts before a signature. Adding it by
        // hand lets the spy be built from a name known only at run time.
        const QByteArray sig = QByteArray("2") + name + "()";
        spies << QSharedPointer<QSignalSpy>::create(&form, sig.constData());
    }
    QCOMPARE(form.checkParametersRange(planType, vehicle), passes);
    // Looks at all the signals, not just the expected one: the named signal must come exactly once
    // and the others not at all.
    for (int i = 0; i < spies.size(); ++i)
        QCOMPARE(spies.at(i)->count(), QLatin1String(kSignals[i]) == signal ? 1 : 0);
}

// The check walks the rows from the top, applies a value as soon as it is accepted, and ends at
// the first refusal. A failed check therefore leaves the settings partly changed.
void TestMissionTypeUiWidget::checkStopsAtFirstRejectedRow()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setVehicleTypeFromUI(1);
    // All targets start at 1, a value the form does not use, so an untouched setting can be told
    // from an applied one.
    settings->setFlightAltitude(1);
    settings->setTakeOffAltitude(1);
    settings->setLandAltitude(1);
    settings->setFlightSpeed(1);
    VehicleTypeManager::getInstance()->setWPRadiusParam(1);
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(0);
    // Land altitude, third of the five rows, is the one refused: two rows are applied before it
    // and two are never reached.
    fill(form, {{"Mission Alt", "40"}, {"TakeOff Alt", "15"}, {"Land Alt", "0"}, {"WP Radius", "3"},
                {"Speed", "9"}});
    QSignalSpy speed(&form, &MissionTypeUiWidget::missionSpeedRange);
    QVERIFY(!form.checkParametersRange(0, 1));
    // Rows before the rejected one stay applied; a plane's mission altitude is not its take-off altitude.
    QCOMPARE(settings->getFlightAltitude(), 40.0);
    QCOMPARE(settings->getTakeOffAltitude(), 15.0);
    QCOMPARE(settings->getLandAltitude(), 1.0);
    QCOMPARE(VehicleTypeManager::getInstance()->getWPRadius(), 1.0);
    QCOMPARE(settings->getFlightSpeed(), 1.0);
    QCOMPARE(speed.count(), 0);

    // Just the refused row is corrected. The other rows still hold what was entered, so the second
    // check passes and applies them all, including radius and speed.
    fill(form, {{"Land Alt", "2"}});
    QVERIFY(form.checkParametersRange(0, 1));
    QCOMPARE(settings->getLandAltitude(), 2.0);
    QCOMPARE(VehicleTypeManager::getInstance()->getWPRadius(), 3.0);
    QCOMPARE(settings->getFlightSpeed(), 9.0);
    QCOMPARE(form.speed(), 9.0);
}

void TestMissionTypeUiWidget::readFromVehicleAlwaysPasses()
{
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(0); // rows whose "0" values would fail
    QSignalSpy alt(&form, &MissionTypeUiWidget::missionAltRange);
    // The plan type given to the check counts, not the one the form was loaded with: for type 7
    // the rows are not examined.
    QVERIFY(form.checkParametersRange(7, 0));
    QCOMPARE(alt.count(), 0);
    form.resetMissionTypeModel();
    // Passes because the form is now empty and repeats the previous result, which the type 7 check
    // has just set to true.
    QVERIFY(form.checkParametersRange(0, 0));
}

// Loading a default plan runs the range check first. If it passes, the values are applied and a
// circle is started around the home position.
void TestMissionTypeUiWidget::defaultCircularMission()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setHomeLatLongAlt(18.5, 73.8, 560);
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(6);
    fill(form, {{"Mission Alt", "30"}, {"Circle Radius", "50"}, {"Speed", "5"}});
    QVERIFY(form.loadDefaultMissionFromParam(6, 0));
    QCOMPARE(settings->getFlightAltitude(), 30.0);
    // For a copter the mission altitude also becomes the take-off altitude;
    // checkStopsAtFirstRejectedRow() shows that a plane keeps the two apart.
    QCOMPARE(settings->getTakeOffAltitude(), 30.0);
    QCOMPARE(settings->getFlightSpeed(), 5.0);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    QCOMPARE(circle->getCircularMissionFlag(), 1);
    // The expected coordinate has no altitude, and QGeoCoordinate compares altitude as well, so
    // the home's 560 is not carried into the centre.
    QCOMPARE(circle->getCenterCoordOfCircle(), QGeoCoordinate(18.5, 73.8));
    QCOMPARE(circle->getDefaultCenterCoordOfCircle(), QGeoCoordinate(18.5, 73.8));
    QCOMPARE(circle->getCircleCoordCount(), 20);
    QCOMPARE(circle->getCircleRadius(), 50.0);
    QCOMPARE(circle->getCircleDefaultRadius(), 50.0);

    // A failing check starts nothing.
    circle->setCircularMissionFlag(0);
    // 2 m is below the 5 m minimum. The flag was cleared just before, so it would be 1 again if a
    // circle had been started all the same.
    fill(form, {{"Circle Radius", "2"}});
    QVERIFY(!form.loadDefaultMissionFromParam(6, 0));
    QCOMPARE(circle->getCircularMissionFlag(), 0);
}

// A default vertical plan ends up as rows in the shared waypoint list and points in the path, so
// both are emptied first to make the counts of 5 meaningful.
void TestMissionTypeUiWidget::defaultVerticalMission()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setHomeLatLongAlt(18.5, 73.8, 560);
    settings->setMissionPlanType(3);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    PlanLists::shared().listModel.clearDataMarkers();
    context->m_pathController.clearGeoPath();
    MissionTypeUiWidget form;
    form.loadMissionTypeModel(3);
    // The fraction of the waypoint count is dropped: 5.7 gives five waypoints.
    fill(form, {{"Max Altitude", "50"}, {"No. of WP", "5.7"}, {"Speed", "4"}});
    QVERIFY(form.loadDefaultMissionFromParam(3, 0));
    // Once generated, the plan goes on as an ordinary waypoint plan of type 0, and the vertical
    // flag is what still marks it.
    QCOMPARE(settings->getMissionPlanType(), 0);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getVerticalPlanFlag(), 1);
    QCOMPARE(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude(), 50.0);
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 5);
    // The last waypoint is at the maximum altitude. The list holds texts: the altitude with two
    // decimals, the speed as the plain "4".
    QCOMPARE(PlanLists::shared().listModel.rows().at(4).getAltitude(), QStringLiteral("50.00"));
    QCOMPARE(PlanLists::shared().listModel.rows().at(0).getSpeed(), QStringLiteral("4"));
    QCOMPARE(context->m_pathController.geoPath().size(), 5);
    QCOMPARE(context->m_missionDirection.rowCount(), 0);
    // The list and the path outlive this test, so its waypoints are taken out again.
    PlanLists::shared().listModel.clearDataMarkers();
    context->m_pathController.clearGeoPath();
}

void TestMissionTypeUiWidget::modelTester()
{
    MissionTypeUiWidget form;
    // Attached before the first change, the tester follows the model's signals and checks them
    // against its rows. In this mode an inconsistency counts as a test failure.
    QAbstractItemModelTester tester(&form, QAbstractItemModelTester::FailureReportingMode::QtTest);
    SettingsHandler::getInstance()->setVehicleTypeFromUI(1);
    form.loadMissionTypeModel(3);
    // "Speed" is already in the form, so this goes through the branch that emits dataChanged
    // without inserting a row.
    form.addMissionTypeItems("Speed", "", "", "");
    form.setData(form.index(2), QStringLiteral("3"), MissionTypeUiWidget::ParamValRole);
    // Loading over a filled form and then resetting it takes the tester through the removal of
    // rows too.
    form.loadMissionTypeModel(6);
    form.resetMissionTypeModel();
    QCOMPARE(form.rowCount(), 0);
}

// The form is a plain item model, so it can be tested without a GUI application.
QTEST_GUILESS_MAIN(TestMissionTypeUiWidget)
#include "tst_missiontypeuiwidget.moc"
