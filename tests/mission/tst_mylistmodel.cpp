// The mission waypoint list: row building, the row counter, unit copies, readers and distances.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/mylistmodel.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "settingsunits.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// Appends one plain waypoint whose fields differ enough to be told apart when read back: pitch 1,
// yaw 2, roll 3, hover 4, coordinate type 1 and camera code 6. Tests below compare against these
// defaults, so changing one changes their expected values.
bool add(MyListModel &model, const QGeoCoordinate &c, const QString &altitude = QStringLiteral("10"),
         const QString &speed = QStringLiteral("5"))
{
    return model.addAsset(c, altitude, speed, QStringLiteral("waypoint"), QStringLiteral("1"), QStringLiteral("2"),
                          QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("6"));
}

// Altitude and speed are "0" and the remaining texts empty, so a home row can be told from the
// waypoints that add() makes.
bool addHome(MyListModel &model, const QGeoCoordinate &c)
{
    return model.addHomeAsset(c, QStringLiteral("0"), QStringLiteral("0"), QString(), QString(), QString(),
                              QString(), QString(), QString(), QString());
}

// Collects the index text stored in each row, which is not the row's position: after a removal or
// a missing home row the two differ.
QStringList indexTexts(const MyListModel &model)
{
    QStringList texts;
    for (const WaypointData &row : model.rows())
        texts << row.getIndex();
    return texts;
}

// Starts at (0, 0) and heads 90 degrees, so the point lies on the equator and its distance from
// the origin is the given number of metres.
QGeoCoordinate east(double meters)
{
    return MissionHelper::getInstance()->calcDestinationGeocoordFromHeading(QGeoCoordinate(0, 0), meters, 90);
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus _data,
// which supplies its rows. Each test builds its own model, but the settings, the path controller,
// the circular mission and the link are singletons that keep their state from one test to the
// next.
class TestMyListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newModelIsEmpty();
    void homeRowThenCounter();
    void coordinateTexts();
    void positionTextsReadAsDegrees_data();
    void positionTextsReadAsDegrees();
    void unitCopies_data();
    void unitCopies();
    void rowFieldsAndRoles();
    void setDataKeepsTheMetricCopiesWithTheEnteredTexts();
    void surveyPatternAssetStartsWithEmptyHome();
    void checkMylistIsEmptyAddsHomeOnce();
    void insertAndReplaceRows();
    void removeRows();
    void indexedSettersAndReaders();
    void rowSettersRefuse_data();
    void rowSettersRefuse();
    void clearDataMarkersResets();
    void modelTester();
    void pathDistance_data();
    void pathDistance();
    void planDistanceRoundTripsThroughFeet();
    void circularTime_data();
    void circularTime();
    void onlyTheExplicitClearReachesTheVehicle();
};

// Qt Test calls this before every test function and again before every data row, so a test that
// switches to feet or knots does not leave those units to the next one. Tests needing other units
// set them in their own body, after this has run.
void TestMyListModel::init()
{
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    SettingsHandler::getInstance()->setMissionPlanType(1);
}

void TestMyListModel::newModelIsEmpty()
{
    MyListModel model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rowCounter(), 0);
    // Reading a row that does not exist, either 0 in an empty list or -1, yields 0 instead of
    // failing.
    QCOMPARE(model.getLatitudeFromList(0), 0.0);
    QCOMPARE(model.getCoordTypeFromList(-1), 0.0f);
    QVERIFY(!model.data(model.index(0), MyListModel::LatitudeRole).isValid());
}

void TestMyListModel::homeRowThenCounter()
{
    MyListModel model;
    QVERIFY(addHome(model, QGeoCoordinate(18.5, 73.8)));
    // The second home is reported as accepted although no row is added: the count stays 1 and the
    // first home's latitude, 18.5, is still there at the end.
    QVERIFY(addHome(model, QGeoCoordinate(19, 74)));
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(add(model, QGeoCoordinate(18.51, 73.81)));
    QVERIFY(add(model, QGeoCoordinate(18.52, 73.82)));
    // The home row cannot come back once the counter moved.
    QVERIFY(addHome(model, QGeoCoordinate(19, 74)));
    // The home row takes index 0 and leaves the counter at 0, so the two appended waypoints become
    // 1 and 2.
    QCOMPARE(indexTexts(model), QStringList({"0", "1", "2"}));
    QCOMPARE(model.getLatitudeFromList(0), 18.5);
}

void TestMyListModel::positionTextsReadAsDegrees_data()
{
    // The columns are the text as entered, whether it counts as a position, the number kept, and
    // the text given back.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("shown");
    // Shown with the decimals they were typed with, kept as the number.
    QTest::newRow("nine decimals") << "47.397000001" << true << 47.397000001 << "47.397000001";
    QTest::newRow("negative") << "-33.9" << true << -33.9 << "-33.9";
    // Surrounding blanks are dropped before the number is read and do not return in the shown
    // text.
    QTest::newRow("whole") << " 12 " << true << 12.0 << "12";
    // Exponent notation is not echoed. The text falls back to fifteen decimals, the same form a
    // row made from a coordinate shows.
    QTest::newRow("exponent") << "1.5e1" << true << 15.0 << "15.000000000000000";
    QTest::newRow("empty") << "" << false << 0.0 << "";
    QTest::newRow("not a number") << "north" << false << 0.0 << "";
    // Qt's text-to-double conversion accepts "inf" as a number, so refusing it takes a check for
    // finiteness beyond a successful parse.
    QTest::newRow("infinite") << "inf" << false << 0.0 << "";
}

void TestMyListModel::positionTextsReadAsDegrees()
{
    QFETCH(QString, typed);
    QFETCH(bool, kept);
    QFETCH(double, degrees);
    QFETCH(QString, shown);
    WaypointData row;
    row.setLatitude(typed);
    // A valid longitude is set in every case, so hasPosition() depends on the latitude text alone.
    row.setLongitude(QStringLiteral("8.5"));
    QCOMPARE(row.hasPosition(), kept);
    // Without a position there is no degree value to compare; the 0.0 in those data rows is only a
    // filler here.
    if (kept)
        QCOMPARE(row.latitude(), degrees);
    QCOMPARE(row.getLatitude(), shown);
    // The list reads what the row keeps: no position reads as 0 rather than NaN.
    MyListModel model;
    QVERIFY(add(model, QGeoCoordinate(18.5, 73.8)));
    // setData() returns true even for "north" or an empty string: the edit is taken and leaves the
    // row without a position. Only an invalid QVariant, an unknown role or a missing row is
    // refused, as the setData test further down shows.
    QVERIFY(model.setData(model.index(0), typed, MyListModel::LatitudeRole));
    QCOMPARE(model.getLatitudeFromList(0), kept ? degrees : 0.0);
}

void TestMyListModel::coordinateTexts()
{
    MyListModel model;
    add(model, QGeoCoordinate(18.5, 73.8));
    // Inserting at 0 pushes the appended waypoint to position 1, so from here on rows.at(0) is the
    // inserted row and rows.at(1) the older one.
    model.addMidPathCoordIntoListAtIndex(QGeoCoordinate(18.5, 73.8), QStringLiteral("12"), 0);
    const QList<WaypointData> rows = model.rows();
    QCOMPARE(rows.at(1).getLatitude(), QStringLiteral("18.500000000000000"));
    // 73.8 has no exact binary form; printed with fifteen decimals the nearest double reads
    // 73.799999999999997. The stored number is still that same double, which is why longitude()
    // compares equal to 73.8 below.
    QCOMPARE(rows.at(1).getLongitude(), QStringLiteral("73.799999999999997"));
    // Every row keeps its position in degrees; the text is made from it the same way for all.
    QCOMPARE(rows.at(0).getLatitude(), QStringLiteral("18.500000000000000"));
    QCOMPARE(rows.at(0).getLongitude(), QStringLiteral("73.799999999999997"));
    QCOMPARE(rows.at(0).latitude(), 18.5);
    QCOMPARE(rows.at(0).longitude(), 73.8);
    // The inserted row carries its position as index; the rows after it keep theirs.
    QCOMPARE(indexTexts(model), QStringList({"0", "1"}));
    QCOMPARE(rows.at(0).getAltitude(), QStringLiteral("12"));
    // The insert takes only a coordinate and an altitude, so the speed stays empty and is not
    // copied from a neighbour.
    QVERIFY(rows.at(0).getSpeed().isEmpty());
    // An insert moves the counter just as an append does: 1 after add(), 2 now.
    QCOMPARE(model.rowCounter(), 2);
}

void TestMyListModel::unitCopies_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("altitudeInMeters");
    QTest::addColumn<QString>("speedInMetersPerSecond");

    // One unit changes at a time in the rows that follow, so a wrong factor shows up in a single
    // column.
    QTest::newRow("metres, m/s") << "Meters" << "Meters/Seconds" << "100" << "36" << "100" << "36";
    // 100 ft times 0.3048 is 30.48 m, while the speed, already in m/s, passes through unchanged.
    QTest::newRow("feet") << "Feets" << "Meters/Seconds" << "100" << "5" << "30.48" << "5";
    QTest::newRow("ft/s") << "Meters" << "Feet/Seconds" << "7" << "10" << "7" << "3.048";
    QTest::newRow("mph") << "Meters" << "Miles/Hour" << "7" << "10" << "7" << "4.4704";
    // The factor is 0.277778, so 36 km/h is really 10.000008 m/s; the text form rounds that to
    // "10".
    QTest::newRow("km/h") << "Meters" << "Kilometers/Hour" << "7" << "36" << "7" << "10";
    QTest::newRow("knots") << "Meters" << "Knots" << "7" << "10" << "7" << "5.14444";
    // Entered metric texts are copied as they stand, not reformatted.
    QTest::newRow("metres keep the text") << "Meters" << "Meters/Seconds" << "010.50" << "abc" << "010.50" << "abc";
}

void TestMyListModel::unitCopies()
{
    QFETCH(QString, distanceUnit);
    QFETCH(QString, speedUnit);
    QFETCH(QString, altitude);
    QFETCH(QString, speed);
    QFETCH(QString, altitudeInMeters);
    QFETCH(QString, speedInMetersPerSecond);
    // The units must be chosen before the row is added, because the altitude and speed texts are
    // entered in them.
    useDisplayUnits(distanceUnit, speedUnit);
    MyListModel model;
    add(model, QGeoCoordinate(1, 2), altitude, speed);
    const WaypointData row = model.rows().at(0);
    // The entered text survives next to the metric one: 100 stays "100" in feet while the metre
    // copy reads "30.48".
    QCOMPARE(row.getAltitude(), altitude);
    QCOMPARE(row.getSpeed(), speed);
    QCOMPARE(row.getAltitudeInMeters(), altitudeInMeters);
    QCOMPARE(row.getSpeedInMetersPerSecond(), speedInMetersPerSecond);
}

void TestMyListModel::rowFieldsAndRoles()
{
    MyListModel model;
    add(model, QGeoCoordinate(1, 2), QStringLiteral("10"), QStringLiteral("5"));
    const QHash<int, QByteArray> names = model.roleNames();
    // A new role changes this count and must also be listed in the table below with its number,
    // name and value.
    QCOMPARE(names.size(), 10);
    // The numbers run on from Qt::UserRole, which is 256, so the first role is 257. Writing them
    // out pins the order: a role inserted in the middle would shift all those after it.
    const QList<QPair<int, QByteArray>> expected{
        {257, "latitude"},    {258, "longitude"},   {259, "altitude"},     {260, "indexData"},
        {261, "flightSpeed"}, {262, "gimbalPitch"}, {263, "gimbalYaw"},    {264, "gimbalRoll"},
        {265, "cameraAction"}, {266, "coordType"}};
    // The camera action is a photo or none: any code but 0 takes a photo.
    const QStringList values{"1.000000000000000", "2.000000000000000", "10", "1", "5", "1", "2", "3", "1", "1"};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(names.value(expected.at(i).first), expected.at(i).second);
        QCOMPARE(model.data(model.index(0), expected.at(i).first).toString(), values.at(i));
    }
    // The hover time has no role of its own among the ten, so it is read from the row directly.
    QCOMPARE(model.rows().at(0).hoverText(), QStringLiteral("4"));
    // 267 is one past the last role and must give an invalid QVariant, not some neighbouring
    // field.
    QVERIFY(!model.data(model.index(0), 267).isValid());
}

void TestMyListModel::setDataKeepsTheMetricCopiesWithTheEnteredTexts()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Kilometers/Hour"));
    MyListModel model;
    add(model, QGeoCoordinate(1, 2), QStringLiteral("100"), QStringLiteral("36"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0), QStringLiteral("200"), MyListModel::AltitudeRole));
    // The view may hand over a number instead of a text; the 72 is stored as the text "72".
    QVERIFY(model.setData(model.index(0), 72, MyListModel::FlightSpeedRole));
    QCOMPARE(model.data(model.index(0), MyListModel::AltitudeRole).toString(), QStringLiteral("200"));
    // An edit in the view is what flies: the metric copies follow the entered texts.
    QCOMPARE(model.rows().at(0).getAltitudeInMeters(), QStringLiteral("60.96"));
    QCOMPARE(model.rows().at(0).altitudeMeters(), 200 * 0.3048);
    QCOMPARE(model.rows().at(0).getSpeed(), QStringLiteral("72"));
    QCOMPARE(model.rows().at(0).getSpeedInMetersPerSecond(), QStringLiteral("20"));
    // The number keeps the full product, 20.000016, while the text above shows "20". Calculations
    // that need the exact speed should take speedMps() and not parse the text.
    QCOMPARE(model.rows().at(0).speedMps(), 72 * 0.277778);
    // Three separate grounds for refusal: a role the model does not have, a row past the single
    // one present, and a value that holds nothing.
    QVERIFY(!model.setData(model.index(0), QStringLiteral("x"), 300));
    QVERIFY(!model.setData(model.index(1), QStringLiteral("x"), MyListModel::AltitudeRole));
    QVERIFY(!model.setData(model.index(0), QVariant(), MyListModel::AltitudeRole));
    // The count covers the two accepted edits as well as the three refused ones, so code listening
    // for dataChanged hears nothing from setData().
    QCOMPARE(changed.count(), 0);
}

void TestMyListModel::surveyPatternAssetStartsWithEmptyHome()
{
    MyListModel model;
    // The call returns false yet the list grows by one: on an empty list it adds a bare home row
    // and does not store the pattern item itself.
    QVERIFY(!model.addSurveyPatternAsset(QGeoCoordinate(1, 2), QStringLiteral("10"), QStringLiteral("5"),
                                         QStringLiteral("surveyItem"), "0", "0", "0", "0", "1", "0"));
    QCOMPARE(model.rowCount(), 1);
    const WaypointData home = model.rows().at(0);
    QCOMPARE(home.getIndex(), QStringLiteral("0"));
    QVERIFY(home.getAltitude().isEmpty());
    QVERIFY(home.getCoordType().isEmpty());
    // While the counter is 0 no second home row appears.
    QVERIFY(!model.addSurveyPatternAsset(QGeoCoordinate(1, 3), QStringLiteral("10"), QStringLiteral("5"),
                                         QStringLiteral("surveyItem"), "0", "0", "0", "0", "1", "0"));
    QCOMPARE(model.rowCount(), 1);
    // An ordinary waypoint moves the counter from 0 to 1. From then on a pattern item is stored
    // like any other row, here with index 2.
    add(model, QGeoCoordinate(1, 4));
    QVERIFY(model.addSurveyPatternAsset(QGeoCoordinate(1, 5), QStringLiteral("10"), QStringLiteral("5"),
                                        QStringLiteral("surveyItem"), "0", "0", "0", "0", "1", "0"));
    QCOMPARE(indexTexts(model), QStringList({"0", "1", "2"}));
    QCOMPARE(model.rows().at(2).getCoordType(), QStringLiteral("1"));
}

void TestMyListModel::checkMylistIsEmptyAddsHomeOnce()
{
    PathController &path = MainWindowGlobalContext::getInstance()->m_pathController;
    // The path controller is shared by the whole process, so the path is emptied before the test
    // and again at its end.
    path.clearGeoPath();
    MyListModel model;
    const QGeoCoordinate home(18.5, 73.8);
    // With no rows yet, the home goes both into the list and onto the map path; the returned
    // number is the row count afterwards.
    QCOMPARE(model.checkMylistIsEmpty(home, "0", "0", "x", "", "", "", "", "", ""), 1);
    QCOMPARE(path.geoPath().size(), 1);
    QCOMPARE(path.geoPath().coordinateAt(0), home);
    add(model, QGeoCoordinate(18.6, 73.9));
    // The list already has rows, so the new home at (1, 1) is ignored and 2 is returned. The path
    // still holds one point, which also shows that add() puts nothing on it.
    QCOMPARE(model.checkMylistIsEmpty(QGeoCoordinate(1, 1), "0", "0", "x", "", "", "", "", "", ""), 2);
    QCOMPARE(path.geoPath().size(), 1);
    path.clearGeoPath();
}

void TestMyListModel::insertAndReplaceRows()
{
    MyListModel model;
    add(model, QGeoCoordinate(1, 1));
    add(model, QGeoCoordinate(2, 2));
    QSignalSpy replaced(&model, &MyListModel::modelDataChanged);

    // Replaces the whole row in place. The row was appended with index 1, but the new one takes
    // its position, 0, as index, and the counter does not move.
    model.refreshListModel(0, QGeoCoordinate(5, 5), QStringLiteral("50"), QString(), QString(), QString(), QString(),
                           QString(), QString(), QString(), QString());
    QCOMPARE(replaced.count(), 1);
    const WaypointData row = model.rows().at(0);
    QCOMPARE(row.getLatitude(), QStringLiteral("5.000000000000000"));
    QCOMPARE(row.getIndex(), QStringLiteral("0"));
    QCOMPARE(row.getAltitude(), QStringLiteral("50"));
    // Fields the arguments leave empty are emptied, not kept.
    QVERIFY(row.gimbalPitchText().isEmpty());
    QCOMPARE(model.rowCounter(), 2);

    // Position 2 equals the row count, so there is nothing to replace there; neither this call nor
    // the one with -1 emits modelDataChanged. An insert at the same position is valid, as the next
    // step shows.
    model.refreshListModel(2, QGeoCoordinate(9, 9), "", "", "", "", "", "", "", "", "");
    model.refreshListModel(-1, QGeoCoordinate(9, 9), "", "", "", "", "", "", "", "", "");
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(model.rowCount(), 2);

    model.addMidPathCoordIntoListAtIndex(QGeoCoordinate(3, 3), "7", 2); // at the end is allowed
    model.addMidPathCoordIntoListAtIndex(QGeoCoordinate(3, 3), "7", 4); // beyond it is not
    model.addMidPathCoordIntoListAtIndex(QGeoCoordinate(3, 3), "7", -1);
    // Of the three inserts only the one at position 2 took effect, raising both the row count and
    // the counter from 2 to 3.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowCounter(), 3);
}

void TestMyListModel::removeRows()
{
    MyListModel model;
    add(model, QGeoCoordinate(1, 1));
    add(model, QGeoCoordinate(2, 2));
    add(model, QGeoCoordinate(3, 3));
    QSignalSpy removed(&model, &MyListModel::modelDataChanged);

    // Nothing to remove: neither the rows nor the numbering move.
    model.removeAssetAtIndex(5);
    model.removeAssetAtIndex(-1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.rowCounter(), 3);
    QCOMPARE(removed.count(), 0);

    // A removal emits modelDataChanged once and lowers the counter, though the middle row is the
    // one that goes.
    model.removeAssetAtIndex(1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rowCounter(), 2);
    QCOMPARE(removed.count(), 1);
    // The remaining rows are not renumbered, so the next append repeats an index text.
    add(model, QGeoCoordinate(4, 4));
    // Without a home row the first three are numbered 1, 2 and 3. Removing the middle one drops
    // the counter from 3 to 2, and the append raises it to 3 again beside the row that already has
    // 3.
    QCOMPARE(indexTexts(model), QStringList({"1", "3", "3"}));
}

void TestMyListModel::indexedSettersAndReaders()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Miles/Hour"));
    MyListModel model;
    add(model, QGeoCoordinate(1, 1));
    add(model, QGeoCoordinate(2, 2));
    // The SI inputs are chosen to come out round in the display units: 60.96 m is 200 ft and
    // 4.4704 m/s is 10 mph.
    QVERIFY(model.setRowAltitudeMeters(1, 60.96));
    QVERIFY(model.setRowSpeedMps(1, 4.4704));
    QVERIFY(model.setRowGimbalPitchDegrees(1, -45));
    QVERIFY(model.setRowGimbalYawDegrees(1, 90));
    QVERIFY(model.setRowGimbalRollDegrees(1, 5));
    QVERIFY(model.setRowHoverSeconds(1, 12));
    QVERIFY(model.setRowCameraAction(1, WaypointData::CameraAction::None));
    // There are rows 0 and 1 only, so 2 and -1 are refused and the setters return false.
    QVERIFY(!model.setRowAltitudeMeters(2, 30));
    QVERIFY(!model.setRowCameraAction(-1, WaypointData::CameraAction::Photo));

    // Shown in the display units, flown in SI.
    QCOMPARE(model.getAltitudeFromList(1), 200.0);
    QCOMPARE(model.rows().at(1).altitudeMeters(), 60.96);
    QCOMPARE(model.getSpeedFromList(1), 10.0f);
    QCOMPARE(model.rows().at(1).speedMps(), 4.4704);
    QCOMPARE(model.getGimbalPitchFromList(1), -45.0f);
    QCOMPARE(model.getGimbalYawFromList(1), 90.0f);
    QCOMPARE(model.getGimbalRollFromList(1), 5.0f);
    QCOMPARE(model.getDoConditionalDelayFromList(1), 12.0f);
    QCOMPARE(model.getCameraActionFromList(1), 0.0f);
    QCOMPARE(model.getCoordTypeFromList(1), 1.0f);
    // Row 0 was added with camera code 6 and reads as 1, while row 1 was set to None and reads as
    // 0.
    QCOMPARE(model.getCameraActionFromList(0), 1.0f);

    // Clearing is a separate call from setting 0: it empties the shown text, and the speed in m/s
    // then reads 0.
    QVERIFY(model.clearRowSpeed(1));
    QCOMPARE(model.rows().at(1).speedMps(), 0.0);
    QVERIFY(model.rows().at(1).getSpeed().isEmpty());

    // The text is taken in the display unit and applied to both rows, whatever they held: 50 ft
    // gives 15.24 m for row 0, and row 1 loses its 200.
    model.setNewAltitudeToSurveyPlan(QStringLiteral("50"));
    QCOMPARE(model.rows().at(0).getAltitudeInMeters(), QStringLiteral("15.24"));
    QCOMPARE(model.rows().at(1).getAltitude(), QStringLiteral("50"));
    model.setListmodelToUpdatedValue(7);
    QCOMPARE(model.getListmodelToUpdatedValue(), 7);
}

// The field number selects the setter in the switch of the test below, so the two must be kept in
// step.
void TestMyListModel::rowSettersRefuse_data()
{
    QTest::addColumn<int>("field"); // 0 altitude, 1 speed, 2 pitch, 3 yaw, 4 roll, 5 hover
    QTest::addColumn<double>("value");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("altitude above the world") << 0 << 10000.5;
    // NaN compares false with everything, so a plain test for below the minimum or above the
    // maximum would let it through. That is why it has rows of its own beside the out-of-range
    // values.
    QTest::newRow("altitude not a number") << 0 << nan;
    QTest::newRow("speed negative") << 1 << -1.0;
    QTest::newRow("speed beyond any vehicle") << 1 << 100.5;
    QTest::newRow("speed infinite") << 1 << inf;
    QTest::newRow("pitch past straight down") << 2 << -90.5;
    QTest::newRow("pitch not a number") << 2 << nan;
    QTest::newRow("yaw past a turn") << 3 << 360.5;
    QTest::newRow("roll past 90") << 4 << 91.0;
    QTest::newRow("hover negative") << 5 << -1.0;
    QTest::newRow("hover over an hour") << 5 << 3601.0;
}

// A value the row refuses changes nothing: the row keeps what it had, never 0.
void TestMyListModel::rowSettersRefuse()
{
    QFETCH(int, field);
    QFETCH(double, value);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    MyListModel model;
    add(model, QGeoCoordinate(1, 1));
    // A copy of the row before the attempt, to be compared field by field afterwards.
    const WaypointData before = model.rows().at(0);
    bool accepted = true;
    switch (field) {
    case 0:
        accepted = model.setRowAltitudeMeters(0, value);
        break;
    case 1:
        accepted = model.setRowSpeedMps(0, value);
        break;
    case 2:
        accepted = model.setRowGimbalPitchDegrees(0, value);
        break;
    case 3:
        accepted = model.setRowGimbalYawDegrees(0, value);
        break;
    case 4:
        accepted = model.setRowGimbalRollDegrees(0, value);
        break;
    default:
        accepted = model.setRowHoverSeconds(0, value);
        break;
    }
    QVERIFY(!accepted);
    const WaypointData after = model.rows().at(0);
    // All the numeric fields are compared, not just the one addressed, so a refused value that
    // spilled into another field would show too.
    QCOMPARE(after.altitudeMeters(), before.altitudeMeters());
    QCOMPARE(after.getAltitude(), before.getAltitude());
    QCOMPARE(after.speedMps(), before.speedMps());
    QCOMPARE(after.gimbalPitchDegrees(), before.gimbalPitchDegrees());
    QCOMPARE(after.gimbalYawDegrees(), before.gimbalYawDegrees());
    QCOMPARE(after.gimbalRollDegrees(), before.gimbalRollDegrees());
    QCOMPARE(after.hoverSeconds(), before.hoverSeconds());
}

void TestMyListModel::clearDataMarkersResets()
{
    MyListModel model;
    addHome(model, QGeoCoordinate(1, 1));
    add(model, QGeoCoordinate(2, 2));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearDataMarkers();
    // One reset for the whole clear, not one signal per removed row.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.rowCounter(), 0);
    // The next first row is a home row again.
    addHome(model, QGeoCoordinate(3, 3));
    QCOMPARE(indexTexts(model), QStringList({"0"}));
}

void TestMyListModel::modelTester()
{
    MyListModel model;
    // The tester listens to the model's signals and checks its consistency around each change,
    // reporting a violation as a test failure. It has to exist before the first row is added. The
    // steps below matter for the signals they raise more than for their results.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    addHome(model, QGeoCoordinate(1, 1));
    for (int i = 0; i < 5; ++i)
        add(model, QGeoCoordinate(1 + i * 0.01, 1));
    // Six rows become seven with this insert, then five after the two removals, so the edit that
    // follows still has a row to act on.
    model.addMidPathCoordIntoListAtIndex(QGeoCoordinate(1.005, 1), "10", 1);
    model.refreshListModel(2, QGeoCoordinate(2, 2), "1", "1", "", "", "", "", "", "", "");
    model.removeAssetAtIndex(0);
    model.removeAssetAtIndex(model.rowCount() - 1);
    model.setData(model.index(0), QStringLiteral("5"), MyListModel::GimbalYawRole);
    model.clearDataMarkers();
    add(model, QGeoCoordinate(1, 1));
    QCOMPARE(model.rowCount(), 1);
}

void TestMyListModel::pathDistance_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("expected");

    QTest::newRow("one row") << "Meters" << 1 << 0.0;
    // One degree along the equator on a sphere of radius 6371 km: 6371000 times pi / 180 is about
    // 111194.93 m.
    QTest::newRow("metres") << "Meters" << 2 << 111194.93;
    // Distances are turned into feet with 3.281, whereas altitudes use 0.3048 m per foot. The two
    // are not exact inverses, so expected values have to use the factor of the quantity being
    // tested.
    QTest::newRow("feet") << "Feets" << 2 << 111194.93 * 3.281;
    QTest::newRow("three rows") << "Meters" << 3 << 2 * 111194.93;
}

void TestMyListModel::pathDistance()
{
    QFETCH(QString, distanceUnit);
    QFETCH(int, rows);
    QFETCH(double, expected);
    useDisplayUnits(distanceUnit, QStringLiteral("Meters/Seconds"));
    MyListModel model;
    for (int i = 0; i < rows; ++i)
        add(model, QGeoCoordinate(0, i));
    const double d = model.calcTotalPathDistance();
    // The leg is summed in single precision, as the flight statistics do.
    QVERIFY2(qAbs(d - expected) < qMax(1e-9, expected * 1e-6), qPrintable(QString::number(d, 'f', 3)));
    // The total is also handed to the circular mission singleton, in the display unit. With a
    // single row nothing is asserted about the value stored there.
    if (rows >= 2)
        QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionDistance(), d);

    // One leg: the leg length becomes the stored path distance; fewer than two rows give 0.
    const double leg = model.calcDistanceBetweenPreviousToCurrentCoord(0, 0, 0, 0.5);
    if (rows < 2)
        QCOMPARE(leg, 0.0);
    else
        QVERIFY(qAbs(leg - (distanceUnit == "Feets" ? 3.281 : 1.0) * 111194.93 / 2) < 1.0);
}

void TestMyListModel::planDistanceRoundTripsThroughFeet()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    MyListModel model;
    add(model, QGeoCoordinate(0, 0));
    add(model, QGeoCoordinate(0, 0.01));
    // Returns the plan length in the display unit, whereas getTotalPlanDistance() gives metres.
    // The 0.01 degree between the rows is 1111.9493 m.
    const double feet = model.printGeoCoordinates();
    QVERIFY(qAbs(feet - 1111.9493 * 3.281) < 0.05);
    // The metres come from the rows, not back from the feet figure, which would not give them again.
    QVERIFY(qAbs(model.getTotalPlanDistance() - 1111.9493) < 0.02);
    QCOMPARE(feet, model.getTotalPlanDistance() * 3.281);

    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    QVERIFY(qAbs(model.printGeoCoordinates() - 1111.9493) < 0.02);
    // With metres as the display unit the two figures must agree exactly, since no factor is
    // applied.
    QCOMPARE(model.getTotalPlanDistance(), model.printGeoCoordinates());
    model.clearDataMarkers();
    QCOMPARE(model.printGeoCoordinates(), 0.0);
}

void TestMyListModel::circularTime_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("meters");
    QTest::addColumn<QString>("time");

    // 1200.5 m at 5 m/s takes 240.1 s, shown as four minutes. The extra half metre keeps the
    // result clear of a whole-second boundary.
    QTest::newRow("metres") << "Meters" << "Meters/Seconds" << 5.0 << 1200.5 << "00:04:00";
    // The display unit of the distance must not affect the time: the same metres at the same speed
    // give the same four minutes.
    QTest::newRow("feet") << "Feets" << "Meters/Seconds" << 5.0 << 1200.5 << "00:04:00";
    // 18 km/h is 5 m/s, so the speed setting is read in the display unit and converted before the
    // division.
    QTest::newRow("km/h") << "Meters" << "Kilometers/Hour" << 18.0 << 1200.5 << "00:04:00";
    // A speed of 0 gives a zero time instead of a division by zero.
    QTest::newRow("zero speed") << "Meters" << "Meters/Seconds" << 0.0 << 1200.5 << "00:00:00";
    // 26 hours of flight wrap past midnight.
    QTest::newRow("wraps after a day") << "Meters" << "Meters/Seconds" << 1.0 << 93600.2 << "02:00:00";
    // Rounded to the nearest second: a leg measured a hair short of 1500 m is still 5 minutes.
    QTest::newRow("rounded, not truncated") << "Meters" << "Meters/Seconds" << 5.0 << 1499.6 << "00:05:00";
    // 1201.2 m at 2 m/s is 600.6 s, which rounds up to 601.
    QTest::newRow("half a second up") << "Meters" << "Meters/Seconds" << 2.0 << 1201.2 << "00:10:01";
}

void TestMyListModel::circularTime()
{
    QFETCH(QString, distanceUnit);
    QFETCH(QString, speedUnit);
    QFETCH(double, speed);
    QFETCH(double, meters);
    QFETCH(QString, time);
    useDisplayUnits(distanceUnit, speedUnit);
    // The time follows this setting, not the speed of the rows: add() gives them "5" in every
    // case, yet the results change with the value set here.
    SettingsHandler::getInstance()->setFlightSpeed(speed);
    MyListModel model;
    add(model, QGeoCoordinate(0, 0));
    add(model, east(meters));
    // Called for its side effect, with the result ignored: it passes the path length to
    // GenerateCircularMission, whose time is read next.
    model.calcTotalPathDistance();
    QCOMPARE(GenerateCircularMission::getInstance()->getCircularMissionTime(), time);
}

void TestMyListModel::onlyTheExplicitClearReachesTheVehicle()
{
    FakeVehicle vehicle;
    MySerialPort *link = MySerialPort::getInstance();
    // An empty text means the link is open; otherwise it holds the reason, which is printed with
    // the failure.
    const QString opened = openTcpLink(link, vehicle);
    QVERIFY2(opened.isEmpty(), qPrintable(opened));
    // Builds a filter for one mission type. The inner lambda captures the type by value because it
    // outlives the call that made it, and it checks the message id first so that only clear-all
    // frames are decoded.
    auto clearOf = [](uint8_t type) {
        return [type](const FakeVehicle::Frame &f) {
            return f.msg.msgid == MAVLINK_MSG_ID_MISSION_CLEAR_ALL
                && f.decode<mavlink_mission_clear_all_t>().mission_type == type;
        };
    };

    MyListModel model;
    add(model, QGeoCoordinate(1, 1));
    // Empties the list on the ground only. A row is then added again so that clearData() also
    // starts from a list with content.
    model.clearDataMarkers();
    add(model, QGeoCoordinate(1, 1));
    model.clearData();
    QCOMPARE(model.rowCount(), 0);
    // Gives the position of the matching frame among those received, negative if none came; the
    // position is used again below to check the order.
    const int at = vehicle.waitForFrame(clearOf(MAV_MISSION_TYPE_MISSION));
    QVERIFY(at >= 0);
    const mavlink_mission_clear_all_t clear = vehicle.frame(at).decode<mavlink_mission_clear_all_t>();
    // The clear is addressed to system 1, component 1, and comes from 255 and 190, the ids a
    // MAVLink ground station customarily uses.
    QCOMPARE(clear.target_system, uint8_t(1));
    QCOMPARE(clear.target_component, uint8_t(1));
    QCOMPARE(vehicle.frame(at).msg.sysid, uint8_t(255));
    QCOMPARE(vehicle.frame(at).msg.compid, uint8_t(190));

    // Barrier: a fence clear sent afterwards arrives after anything the markers clear could have sent.
    MavlinkAdapter::getInstance()->clearGeoFenceAll();
    QVERIFY(vehicle.waitForFrame(clearOf(MAV_MISSION_TYPE_FENCE)) > at);
    // One mission clear and one fence clear. Had clearDataMarkers() sent its own, the count would
    // be 3, and the barrier makes sure it would have arrived by now.
    QCOMPARE(vehicle.count(MAVLINK_MSG_ID_MISSION_CLEAR_ALL), 2);
    // The link is a singleton that outlives this test, while the fake vehicle it is connected to
    // ends with the function.
    link->closeSerialPort(0);
}

// Runs the tests on a QCoreApplication, without a display. The .moc include after it is needed
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMyListModel)
#include "tst_mylistmodel.moc"
