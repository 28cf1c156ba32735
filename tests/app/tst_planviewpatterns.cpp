// The plan view's pattern rules: the mission rows of spraying and corridor plans with the refusal
// that names the row, the spraying and corridor parameter checks, the spraying heading lock and
// line optimisation, the cross-grid pass, the statistics shown for each pattern, the state a saved
// plan reads back, and what the vehicle receives when a pattern is uploaded.

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "linkfixture.h"
#include "planviewfixture.h"
#include "settingsunits.h"
#include "vehiclecommands.h"
#include "mission/missionstatistics.h"
#include "setup/sprayingconfiguration.h"
#include "survey/corridorsurveyplan.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

// Takes the titles in row order and gives a row without a title an empty string, so a position in
// this list is also the row's index in missionRows() and for setMissionRowValue.
QStringList titles(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("title")).toString();
    return out;
}

// Looks a row up by its title, because its index depends on the pattern and the vehicle: on a
// spraying plan "Speed" is row 1 for a copter and row 4 for a plane. The pattern and vehicle have
// to be set first. A title that is not shown gives -1, such as "Land Alt" for a copter.
int rowIndex(const PlanViewPresenter &p, const QString &title)
{
    return titles(p.missionRows()).indexOf(title);
}


// Saves the station's mission statistics and reads the first entry back from disk, so the tests
// compare what a plan file holds and not what is in memory. A failed save, an unreadable file or
// an empty array gives an empty object, and the first field a caller compares then fails.
QJsonObject savedStatistics()
{
    // The path is relative, so the file lands in the working directory of the test process.
    const QString path = QStringLiteral("MissionStatistics.json");
    if (!MissionStatistics::getInstance()->saveMissionStatistics(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("missionStatistics")).toArray().at(0).toObject();
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before each test and data
// row. Most tests build a new PlanViewPresenter, but the plan lists, settings and generators
// behind it are shared singletons, so state passes from test to test unless init() resets it. The
// order matters as well: sprayingOverAField expects the answer for an unconnected vehicle, so it
// has to stay ahead of the upload tests, which open the link and leave it open.
class TestPlanViewPatterns : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void missionRowsOfPatternAndVehicle_data();
    void missionRowsOfPatternAndVehicle();
    void missionRowRefusalNamesTheRow_data();
    void missionRowRefusalNamesTheRow();
    void acceptedRowsBecomeThePlanDefaults();
    void sprayingParameterChecks_data();
    void sprayingParameterChecks();
    void sprayingOverAField();
    void bowTieAreaIsRefused();
    void sprayingLineOptimisation_data();
    void sprayingLineOptimisation();
    void sprayingRefusedWithAnObstacleOutside();
    void sprayingStateForThePlanFiles();
    void crossGridFliesTheFieldTwice();
    void corridorLineIsTapped();
    void defaultCorridorAtAPoint();
    void corridorParameterChecks_data();
    void corridorParameterChecks();
    void corridorAlongALine();
    void corridorTooNarrowForALane();
    void editingTheLineDropsTheLanes();
    void insertingOnALegOfTheLine();
    void corridorStateForThePlanFiles();
    void figuresInFeet();
    void laneEndsPerSide_data();
    void laneEndsPerSide();
    void laneEndRefusals_data();
    void laneEndRefusals();
    void sprayingPlanSavedAndOpened();
    void corridorPlanSavedAndOpened();
    void uploadSprayingWithHeadingLock();
    void uploadCorridor();
    void corridorFenceToTheVehicle();
    // Qt Test knows this slot by its name and runs it once after the last test, wherever it is
    // declared.
    void cleanupTestCase();

private:
    // A straight line due south of about 300 m.
    void drawLine(PlanViewPresenter &p)
    {
        // Tool and pattern come first, because they decide that a tap adds a point to the
        // corridor's centre line and not a waypoint or an area corner.
        p.setTool(PlanViewPresenter::SurveyTool);
        p.setPattern(PlanViewPresenter::CorridorPattern);
        // The northern point is tapped first, which makes the line run south. corridorAlongALine
        // takes its left and right edges from that direction. A failing QVERIFY in here leaves
        // only this helper; the calling test carries on with a shorter line.
        QVERIFY(p.mapClicked(kLat + 2 * kDLat, kLon));
        QVERIFY(p.mapClicked(kLat, kLon));
    }
    // Runs a received mission to the end and returns it.
    QList<mavlink_mission_item_int_t> upload(PlanViewPresenter &p)
    {
        // The count is taken before the upload starts, because m_vehicle is shared and may already
        // have completed uploads for an earlier test.
        const int before = m_vehicle.missionUploadsCompleted();
        if (!p.uploadMission())
            return {};
        QElapsedTimer clock;
        clock.start();
        // The wait has to run the event loop, otherwise the messages between station and vehicle
        // would not be handled and the upload would stand still. After 15 s the loop gives up.
        while (p.uploading() && clock.elapsed() < 15000)
            QTest::qWait(20);
        // Exactly one more completed upload is accepted. A refusal, a timeout or an upload that
        // did not complete gives the caller an empty list, and the caller then reports the
        // presenter's message.
        if (m_vehicle.missionUploadsCompleted() != before + 1)
            return {};
        return m_vehicle.mission(0);
    }
    // One vehicle serves the whole class. The upload tests open the link to it and this class
    // closes it in cleanupTestCase, so frames and missions of earlier tests are still in it. Tests
    // that look at its traffic therefore start from a count they took themselves.
    FakeVehicle m_vehicle;
};

// Puts the shared singletons back to a metric copter plan before each test and data row. A test
// that fails returns at its failing check and skips its own tidying up, so the reset belongs here
// and not at the end of the tests.
void TestPlanViewPatterns::init()
{
    // laneEndsPerSide leaves the display in feet after its last row, and figuresInFeet does so
    // when it fails half way.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    resetPlanView();
    // An opened plane plan leaves its vehicle type behind.
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    // The vehicle type is held in two places, the type manager above and the settings here; both
    // have to say copter. Index 0 is the copter, 1 the plane and 2 the quad-plane.
    SettingsHandler::getInstance()->setVehicleTypeFromUI(0);
    // sprayingStateForThePlanFiles ends with the cross-grid on, and the next test starts by
    // expecting it off.
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(0);
    // The heading lock and the line optimisation are flags of singletons too, and a spraying test
    // that switches them on does not switch them off again.
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(false);
    SprayingConfiguration::getInstance()->setSprayingType(false);
}

void TestPlanViewPatterns::missionRowsOfPatternAndVehicle_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QStringList>("expected");
    // The order counts: the whole list is compared, and the test reads "Mission Alt" from row 0
    // when it is expected. Plane and quad-plane share one set of rows.
    const QStringList copter = {"Mission Alt", "Speed"};
    const QStringList plane = {"Mission Alt", "TakeOff Alt", "Land Alt", "WP Radius", "Speed"};
    QTest::newRow("spraying copter") << int(PlanViewPresenter::SprayingPattern) << 0 << copter;
    QTest::newRow("spraying plane") << int(PlanViewPresenter::SprayingPattern) << 1 << plane;
    QTest::newRow("corridor copter") << int(PlanViewPresenter::CorridorPattern) << 0 << copter;
    QTest::newRow("corridor quad-plane") << int(PlanViewPresenter::CorridorPattern) << 2 << plane;
    QTest::newRow("survey copter") << int(PlanViewPresenter::SurveyPattern) << 0 << QStringList{"Speed"};
}

void TestPlanViewPatterns::missionRowsOfPatternAndVehicle()
{
    QFETCH(int, pattern);
    QFETCH(int, vehicle);
    QFETCH(QStringList, expected);
    PlanViewPresenter p;
    QSignalSpy rowsChanged(&p, &PlanViewPresenter::missionRowsChanged);
    // The presenter is first moved to a different pattern, so that the next call is a real change
    // even when the tested pattern is the one a new presenter starts with. The vehicle is switched
    // the same way: type 0 is reached from 1, types 1 and 2 from 0.
    p.setPattern(pattern == PlanViewPresenter::SurveyPattern ? PlanViewPresenter::CorridorPattern
                                                             : PlanViewPresenter::SurveyPattern);
    p.setPattern(pattern);
    p.setVehicleType(vehicle == 0 ? 1 : 0);
    p.setVehicleType(vehicle);
    QVERIFY(rowsChanged.count() > 0);
    const QVariantList rows = p.missionRows();
    QCOMPARE(titles(rows), expected);
    for (const QVariant &r : rows) {
        const QVariantMap row = r.toMap();
        const QString title = row.value(QStringLiteral("title")).toString();
        // Every row opens with a usable value, not the form's bare 0.
        QVERIFY2(row.value(QStringLiteral("value")).toString().toDouble() > 0, qPrintable(title));
        // "Speed" is shown in the speed unit, while the altitudes and the waypoint radius share
        // the distance unit.
        QCOMPARE(row.value(QStringLiteral("unit")).toString(),
                 title == QLatin1String("Speed") ? p.speedUnit() : p.distanceUnit());
        QVERIFY(!row.value(QStringLiteral("range")).toString().isEmpty());
    }
    // A copter's survey has no altitude row, so its row 0 is "Speed" and must not be compared with
    // the default altitude.
    if (expected.contains(QStringLiteral("Mission Alt")))
        QCOMPARE(rows.at(0).toMap().value(QStringLiteral("value")).toString(), p.defaultAltitude());
    // The choice made on the page reaches the settings as a name, not as the index.
    QCOMPARE(SettingsHandler::getInstance()->getVehicleTypeSetFromUI(),
             QString::fromLatin1(vehicle == 0 ? "QuadCopter" : vehicle == 1 ? "Plane" : "QuadPlane"));
    // Out of range choices change nothing.
    p.setVehicleType(3);
    // Neither 3 nor 7 is a vehicle or pattern on offer. The calls must leave the earlier choice
    // standing, not fall back to a default.
    p.setPattern(7);
    QCOMPARE(p.vehicleType(), vehicle);
    QCOMPARE(p.pattern(), pattern);
    // rows.size() is the first index past the end: with the two copter rows 0 and 1 it is 2.
    QVERIFY(!p.setMissionRowValue(rows.size(), QStringLiteral("4")));
}

// Altitudes and speed must be above 0, while a waypoint radius may be 0. The bad radii lie one
// step outside the range, at -1 and 32768. An empty field is refused as text would be; it does not
// count as 0.
void TestPlanViewPatterns::missionRowRefusalNamesTheRow_data()
{
    QTest::addColumn<int>("vehicle");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("altitude 0") << 0 << "Mission Alt" << "0" << "Mission Alt must be above 0 m.";
    QTest::newRow("speed negative") << 0 << "Speed" << "-2" << "Speed must be above 0 m/s.";
    QTest::newRow("speed text") << 0 << "Speed" << "fast" << "Speed must be a number.";
    QTest::newRow("take-off 0") << 1 << "TakeOff Alt" << "0" << "TakeOff Alt must be above 0 m.";
    QTest::newRow("land 0") << 2 << "Land Alt" << "0" << "Land Alt must be above 0 m.";
    QTest::newRow("radius beyond") << 1 << "WP Radius" << "32768" << "WP Radius must be from 0 to 32767 m.";
    QTest::newRow("radius negative") << 1 << "WP Radius" << "-1" << "WP Radius must be from 0 to 32767 m.";
    QTest::newRow("radius empty") << 1 << "WP Radius" << "" << "WP Radius must be a number.";
}

void TestPlanViewPatterns::missionRowRefusalNamesTheRow()
{
    QFETCH(int, vehicle);
    QFETCH(QString, title);
    QFETCH(QString, value);
    QFETCH(QString, message);
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    // The vehicle is set before the row is looked up, since "TakeOff Alt", "Land Alt" and "WP
    // Radius" have no row for a copter and the index would be -1.
    p.setVehicleType(vehicle);
    // The row takes the bad value without complaint. The limits are checked when a pattern is
    // generated, so the refusal is expected from the next call and not from this one.
    QVERIFY(p.setMissionRowValue(rowIndex(p, title), value));
    QVERIFY(!p.generateSpraying(p.defaultSprayingParameters()));
    QCOMPARE(p.message(), message);
    QVERIFY(!p.sprayingGenerated());
    // The rows are checked before any lanes are made: neither the map path nor the list of
    // generated points may hold anything after the refusal.
    QCOMPARE(context()->m_pathController.geoPath().size(), 0);
    QCOMPARE(SurveyPatternCreator::getInstance()->surveyWaypointList().size(), 0);

    // The same rows refuse a corridor in the same words.
    p.clearPlan();
    // The field was cleared first, because a plan that holds an area refuses the taps of a
    // corridor line. The index is looked up again below, now for the corridor's rows.
    drawLine(p);
    p.setVehicleType(vehicle);
    QVERIFY(p.setMissionRowValue(rowIndex(p, title), value));
    QVERIFY(!p.generateCorridor(p.defaultCorridorParameters()));
    QCOMPARE(p.message(), message);
    QVERIFY(!p.corridorGenerated());
}

void TestPlanViewPatterns::acceptedRowsBecomeThePlanDefaults()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    p.setVehicleType(1);
    // The three altitudes 12, 20 and 8 differ from each other, so two rows written to each other's
    // setting would show up below.
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("12")));
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("TakeOff Alt")), QStringLiteral("20")));
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Land Alt")), QStringLiteral("8")));
    // A radius of 0 is the lower end of the allowed range and must pass, unlike an altitude of 0.
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("WP Radius")), QStringLiteral("0")));
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Speed")), QStringLiteral("4.5")));
    // An empty answer means that all rows were accepted. The settings and the page's defaults are
    // compared after this check, not directly after the typing.
    QCOMPARE(p.checkMissionRows(), QString());
    SettingsHandler *settings = SettingsHandler::getInstance();
    QCOMPARE(settings->getFlightAltitude(), 12.0);
    QCOMPARE(settings->getTakeOffAltitude(), 20.0);
    QCOMPARE(settings->getLandAltitude(), 8.0);
    QCOMPARE(p.defaultAltitude(), QStringLiteral("12"));
    QCOMPARE(p.defaultSpeed(), QStringLiteral("4.5"));
    // The edited values stay with the page when the pattern is looked at again.
    p.setPattern(PlanViewPresenter::CorridorPattern);
    p.setPattern(PlanViewPresenter::SprayingPattern);
    QCOMPARE(p.missionRows().at(rowIndex(p, QStringLiteral("Land Alt"))).toMap().value(QStringLiteral("value")).toString(),
             QStringLiteral("8"));
}

// The values are QVariants because the text fields deliver strings and the starting corner an
// index. Many rows sit just past a limit: 360 where 359 is the last angle, or corner 4 where the
// four corners count from 0.
void TestPlanViewPatterns::sprayingParameterChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("spacing 0") << "spacing" << QVariant("0") << "Line spacing must be above 0 and at most 1000.";
    QTest::newRow("trigger text") << "trigger" << QVariant("x") << "Spray trigger distance must be a number.";
    QTest::newRow("angle 360") << "angle" << QVariant("360") << "Lane angle must be from 0 to 359.";
    QTest::newRow("turnaround negative") << "turnaround" << QVariant("-1") << "Turnaround distance must be from 0 to 10000.";
    QTest::newRow("corner 4") << "entry" << QVariant(4) << "Choose the corner where the spraying starts.";
    QTest::newRow("heading 360") << "heading" << QVariant("360") << "Locked heading must be from 0 to 359.";
    // 12.5 lies within 0 to 359 and still fails, as the locked heading has to be whole degrees.
    // The range and the whole number have separate messages.
    QTest::newRow("heading part") << "heading" << QVariant("12.5") << "Locked heading must be a whole number of degrees.";
    QTest::newRow("accepted") << "heading" << QVariant("45") << "";
}

void TestPlanViewPatterns::sprayingParameterChecks()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    PlanViewPresenter p;
    QVariantMap parameters = p.defaultSprayingParameters();
    // The heading is looked at only while the lock is on, so without this line the heading rows
    // would pass unchecked. The tested key goes in afterwards and replaces its default.
    parameters.insert(QStringLiteral("headingLock"), true);
    parameters.insert(key, value);
    QCOMPARE(p.checkSprayingParameters(parameters), message);
    if (message.isEmpty())
        return;
    // The same parameters now go through the generation, with a field drawn so that a missing area
    // cannot be the reason for the refusal.
    QVERIFY(drawField(p));
    QVERIFY(!p.generateSpraying(parameters));
    QCOMPARE(p.message(), message);
    QVERIFY(!p.sprayingGenerated());
    // An unlocked heading is not looked at.
    if (key == QLatin1String("heading")) {
        parameters.insert(QStringLiteral("headingLock"), false);
        QCOMPARE(p.checkSprayingParameters(parameters), QString());
    }
}

// Corners clicked in bow-tie order: no lanes over it, whichever pattern, and the answer says
// which edges cross.
void TestPlanViewPatterns::bowTieAreaIsRefused()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::SurveyTool);
    // The corners are tapped south-west, north-east, south-east, north-west. Edge 1 to 2 and edge
    // 3 to 4 are then the two diagonals, which cross in the middle.
    QVERIFY(p.mapClicked(kLat, kLon) && p.mapClicked(kLat + kDLat, kLon + kDLon) && p.mapClicked(kLat, kLon + kDLon)
            && p.mapClicked(kLat + kDLat, kLon));
    const QString crossing =
        QStringLiteral("The area's outline crosses itself: the edge from corner 1 to corner 2 crosses the edge from "
                       "corner 3 to corner 4");
    QVERIFY(!p.generateSurvey(p.defaultSurveyParameters()));
    // The beginning of the message is compared; the text may go on after naming the two edges.
    QVERIFY2(p.message().startsWith(crossing), qPrintable(p.message()));
    QVERIFY(!p.surveyGenerated());
    QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty());
    p.setPattern(PlanViewPresenter::SprayingPattern);
    // The refused survey leaves the area in place, so the spraying pattern is asked about the same
    // four corners without drawing them again.
    QVERIFY(!p.generateSpraying(p.defaultSprayingParameters()));
    QVERIFY2(p.message().startsWith(crossing), qPrintable(p.message()));
    QVERIFY(!p.sprayingGenerated());
}

void TestPlanViewPatterns::sprayingOverAField()
{
    PlanViewPresenter p;
    QVERIFY(!p.generateSpraying(p.defaultSprayingParameters()));
    QCOMPARE(p.message(), QStringLiteral("Draw a spraying area of at least 3 corners first."));
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    QVariantMap parameters = p.defaultSprayingParameters();
    parameters.insert(QStringLiteral("spacing"), QStringLiteral("10"));
    QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));
    // The settings carry the kind of plan as a number: 2 for spraying, 5 for a corridor.
    // Statistics files store the same number as missionType.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 2);
    QVERIFY(p.sprayingGenerated());
    QVERIFY(!p.surveyGenerated()); // a spraying plan is not a camera survey
    QVERIFY(p.canUpload());

    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> points = creator->surveyWaypointList();
    // The kinds run parallel to the points. A 1 at index i means that the leg from point i to
    // point i + 1 is sprayed, so the number of ones is the number of sprayed lines.
    const QList<int> kinds = creator->coordTypeList();
    // No vehicle yet: the sprayer's pump values stay with the plan, and the answer says so.
    QCOMPARE(p.message(), QStringLiteral("Spraying pattern of %1 points generated. Pump rate and spraying speed not "
                                         "sent: the vehicle is not connected.")
                              .arg(points.size()));
    // North-south lines 10 m apart over 200 m: about twenty of them.
    const int spots = kinds.count(1);
    QVERIFY2(spots >= 17 && spots <= 22, qPrintable(QString::number(spots)));
    // No leg starts at the last point, so it cannot be marked as the start of a sprayed line.
    QCOMPARE(kinds.last(), 0);
    // Sprayed length times the spacing is about the field.
    double sprayed = 0;
    // Only legs that start with a 1 are added; run-ups and the steps between lines are left out.
    // The loop ends one point early because a leg needs the point after it.
    for (int i = 0; i + 1 < points.size(); ++i) {
        if (kinds.value(i) == 1)
            sprayed += points.at(i).distanceTo(points.at(i + 1));
    }
    // The first corner is repeated at the end to close the ring for the area calculation.
    const double field = SurveyPatternCreator::ringArea(creator->fenceCoordinateList() << creator->fenceCoordinateList().first());
    // Each sprayed line covers a strip as wide as the spacing. About 20 lines of 150 m at 10 m
    // make 30000 square metres, the same as a field of 200 m by 150 m. The 20 percent either way
    // leaves room for the lines at the edges.
    QVERIFY2(sprayed * 10 > 0.8 * field && sprayed * 10 < 1.2 * field,
             qPrintable(QStringLiteral("%1 of %2").arg(sprayed * 10).arg(field)));

    const QVariantMap stats = p.sprayingStatistics();
    QCOMPARE(stats.value(QStringLiteral("points")).toInt(), points.size());
    QCOMPARE(stats.value(QStringLiteral("spraySpots")).toInt(), spots);
    QCOMPARE(stats.value(QStringLiteral("lineSpacingText")).toString(), QStringLiteral("10.0 m"));
    QCOMPARE(stats.value(QStringLiteral("triggerDistanceText")).toString(), QStringLiteral("2.0 m"));
    QCOMPARE(stats.value(QStringLiteral("headingText")).toString(), QStringLiteral("Follows the lines"));
    QCOMPARE(stats.value(QStringLiteral("optimisationText")).toString(), QStringLiteral("Off"));
    QVERIFY(stats.value(QStringLiteral("timeText")).toString().contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))));
    const QString sprayedText = stats.value(QStringLiteral("sprayedAreaText")).toString();
    // The expected text is the creator's figure with two decimals plus the unit cut from the shown
    // text, from its first space on. This pins the number without fixing how the unit is written.
    QCOMPARE(sprayedText, QString::number(creator->calcSprayingArea(), 'f', 2) + sprayedText.mid(sprayedText.indexOf(' ')));
    QVERIFY(!stats.value(QStringLiteral("fieldAreaText")).toString().isEmpty());
    // The list shows the ends of the pattern; the map the whole of it.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
    QCOMPARE(context()->m_pathController.geoPath().size(), points.size());

    // Reshaping the field drops the lines.
    QVERIFY(p.moveSurveyVertex(2, kLat + 2 * kDLat, kLon + kDLon));
    QVERIFY(!p.sprayingGenerated());
    QVERIFY(p.sprayingStatistics().isEmpty());
    QVERIFY(!p.canUpload());
}

// The height is the north-south side in degrees of latitude, where kDLat is about 150 m: a 25th of
// it is 6 m, a 15th is 10 m. With 5 m spacing and 2 m tolerance the first leg has to measure 3 to
// 7 m, so the 6 m strip qualifies while the 10 m strip and the 150 m lines do not.
void TestPlanViewPatterns::sprayingLineOptimisation_data()
{
    QTest::addColumn<bool>("optimise");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("text");
    // The first leg against the 5 m line spacing (within 2 m): a 150 m line, or a line across a
    // strip, a little shorter than the strip is wide.
    QTest::newRow("off") << false << kDLat << "Off";
    QTest::newRow("long lines") << true << kDLat << "Does not apply";
    QTest::newRow("6 m strip") << true << kDLat / 25 << "Applies";
    QTest::newRow("10 m strip") << true << kDLat / 15 << "Does not apply";
}

void TestPlanViewPatterns::sprayingLineOptimisation()
{
    QFETCH(bool, optimise);
    QFETCH(double, height);
    QFETCH(QString, text);
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::SurveyTool);
    // The corners go round the field from the south-west by way of the south-east, so the outline
    // does not cross itself. The east-west side stays the same in all rows and the height alone
    // changes.
    QVERIFY(p.mapClicked(kLat, kLon));
    QVERIFY(p.mapClicked(kLat, kLon + kDLon));
    QVERIFY(p.mapClicked(kLat + height, kLon + kDLon));
    QVERIFY(p.mapClicked(kLat + height, kLon));
    QVariantMap parameters = p.defaultSprayingParameters();
    parameters.insert(QStringLiteral("optimise"), optimise);
    // No run-up: the first leg is the first line.
    parameters.insert(QStringLiteral("turnaround"), QStringLiteral("0"));
    QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));
    QCOMPARE(SprayingConfiguration::getInstance()->getSprayingType(), optimise);
    QCOMPARE(p.sprayingStatistics().value(QStringLiteral("optimisationText")).toString(), text);
    // With the option off the text is "Off" whatever the first leg measures, so the status is
    // compared only when the option is on.
    if (optimise)
        QCOMPARE(SprayingConfiguration::getInstance()->optimizeSprayingStatus(), text == QLatin1String("Applies"));
}

void TestPlanViewPatterns::sprayingRefusedWithAnObstacleOutside()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    // An obstacle reaching beyond the field.
    ObstaclePolygon &obstacles = context()->m_obstaclePolygon;
    // The first corner lies in the middle of the field; the other two lie at twice the field's
    // width to the east, well past its edge.
    const QGeoCoordinate a(kLat + 0.5 * kDLat, kLon + 0.5 * kDLon);
    const QGeoCoordinate b(kLat + 0.5 * kDLat, kLon + 2 * kDLon);
    const QGeoCoordinate c(kLat + 0.7 * kDLat, kLon + 2 * kDLon);
    // An obstacle is a closed ring, so its first corner is repeated at the end.
    obstacles.setObstacleList({{a, b, c, a}});
    // The result is kept and the obstacle removed before anything is checked. A failing QVERIFY
    // returns at once, and the obstacle would then stay in the shared context and upset the tests
    // that follow.
    const bool refused = !p.generateSpraying(p.defaultSprayingParameters());
    obstacles.setObstacleList({});
    QVERIFY(refused);
    QCOMPARE(p.message(), QStringLiteral("Please add obstacle inside fence"));
    QVERIFY(!p.sprayingGenerated());
    QVERIFY(!p.canUpload());
}

void TestPlanViewPatterns::sprayingStateForThePlanFiles()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    p.setVehicleType(0);
    QVariantMap parameters = p.defaultSprayingParameters();
    // Spacing, trigger, angle, heading and altitude all get different numbers, so a value saved
    // under the wrong key is noticed.
    parameters.insert(QStringLiteral("spacing"), QStringLiteral("6"));
    parameters.insert(QStringLiteral("trigger"), QStringLiteral("3"));
    parameters.insert(QStringLiteral("angle"), QStringLiteral("30"));
    parameters.insert(QStringLiteral("headingLock"), true);
    parameters.insert(QStringLiteral("heading"), QStringLiteral("120"));
    parameters.insert(QStringLiteral("optimise"), true);
    p.setCrossGrid(true);
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("4")));
    QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));

    const QJsonObject e = savedStatistics();
    QCOMPARE(e.value(QStringLiteral("missionType")).toInt(), 2);
    QCOMPARE(e.value(QStringLiteral("vehicleType")).toString(), QStringLiteral("QuadCopter"));
    QCOMPARE(e.value(QStringLiteral("sprayingSpacing")).toDouble(), 6.0);
    QCOMPARE(e.value(QStringLiteral("sprayingTrigger")).toDouble(), 3.0);
    QCOMPARE(e.value(QStringLiteral("turnaroundAngle")).toDouble(), 30.0);
    // The altitude typed in the "Mission Alt" row ends up in two fields of the file, the spraying
    // altitude and the plan's default altitude.
    QCOMPARE(e.value(QStringLiteral("sprayingAltitude")).toDouble(), 4.0);
    QCOMPARE(e.value(QStringLiteral("missionDefaultAltitude")).toDouble(), 4.0);
    QCOMPARE(e.value(QStringLiteral("headingLockStatus")).toBool(), true);
    // toInt() gives 0 for a JSON value that is not a number, so this also proves that the heading
    // is stored as a number and not as text.
    QCOMPARE(e.value(QStringLiteral("sprayLockHeading")).toInt(), 120);
    QCOMPARE(e.value(QStringLiteral("optimizeSpraying")).toBool(), true);
    QCOMPARE(e.value(QStringLiteral("crossGridEnable")).toInt(), 1);
    QVERIFY(e.value(QStringLiteral("surveyCoordCount")).toInt() > 2);
    QCOMPARE(p.sprayingStatistics().value(QStringLiteral("headingText")).toString(), QStringLiteral("Locked at 120°"));
}

void TestPlanViewPatterns::crossGridFliesTheFieldTwice()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    const QList<QGeoCoordinate> single = SurveyPatternCreator::getInstance()->surveyWaypointList();
    QVERIFY(!p.crossGrid());

    // The spy is created after the first generation, so the single signal expected can come only
    // from switching the cross-grid on.
    QSignalSpy changed(&p, &PlanViewPresenter::patternChanged);
    p.setCrossGrid(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(CrossGridSurvey::getInstance()->getCrossGridSurveyFlag(), 1);
    QCOMPARE(p.message(), QStringLiteral("Cross-grid on: the lanes are flown a second time at right angles."));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    const QList<QGeoCoordinate> twice = SurveyPatternCreator::getInstance()->surveyWaypointList();
    // The second pass crosses the first: as many lanes again across the 150 m side.
    QVERIFY2(twice.size() > single.size() + 4, qPrintable(QStringLiteral("%1 %2").arg(twice.size()).arg(single.size())));
    // Its lanes run east-west where the first ran north-south.
    bool eastWest = false;
    // The second pass is appended to the first, so its points begin at the index where the single
    // pass ended.
    for (int i = single.size(); i + 1 < twice.size(); ++i) {
        const double a = twice.at(i).azimuthTo(twice.at(i + 1));
        // An east-west lane runs across the field's 200 m side at an azimuth near 90 or 270
        // degrees, depending on the direction of flight. The 150 m limit leaves out the short
        // steps between lanes.
        if (twice.at(i).distanceTo(twice.at(i + 1)) > 150 && (std::abs(a - 90) < 2 || std::abs(a - 270) < 2))
            eastWest = true;
    }
    QVERIFY(eastWest);
    QVERIFY(p.surveyStatistics().value(QStringLiteral("images")).toInt() > 0);

    p.setCrossGrid(false);
    QCOMPARE(CrossGridSurvey::getInstance()->getCrossGridSurveyFlag(), 0);
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // Without the cross-grid the same parameters must give the original number of points again, so
    // nothing of the second pass is left behind.
    QCOMPARE(SurveyPatternCreator::getInstance()->surveyWaypointList().size(), single.size());
}

void TestPlanViewPatterns::corridorLineIsTapped()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::SurveyTool);
    p.setPattern(PlanViewPresenter::CorridorPattern);
    QVERIFY(!p.canGenerateCorridor());
    // Latitude 0, longitude 0 is refused as a position, and no point is added: the next tap is
    // still counted as point 1.
    QVERIFY(!p.mapClicked(0, 0));
    QCOMPARE(p.message(), QStringLiteral("That position is not on the map."));
    QVERIFY(p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Corridor point 1 added; tap the next point of the line."));
    QVERIFY(!p.generateCorridor(p.defaultCorridorParameters()));
    QCOMPARE(p.message(), QStringLiteral("Tap at least 2 points of the corridor's centre line first."));
    QVERIFY(p.mapClicked(kLat + kDLat, kLon));
    QVERIFY(p.mapClicked(kLat + kDLat, kLon + kDLon));
    QCOMPARE(p.corridorPointCount(), 3);
    QVERIFY(p.canGenerateCorridor());
    // The taps alone make this a corridor plan, before any lanes are generated. uploadCorridor
    // depends on it when it expects the refusal to name the corridor.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 5);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    QCOMPARE(context()->m_surveyPolygon.rowCount(), 2); // a handle on each leg
    const QVariantList rows = p.waypoints();
    QVERIFY(!rows.at(0).toMap().value(QStringLiteral("home")).toBool()); // the line has no home
    QVERIFY(p.surveyArea().isEmpty());

    // A line and an area do not mix.
    p.setPattern(PlanViewPresenter::SurveyPattern);
    // What the plan already holds decides, not the pattern chosen on the page. Changing the
    // pattern leaves the line in place, so an area corner is refused until the plan is cleared.
    QVERIFY(!p.mapClicked(kLat, kLon + kDLon));
    QCOMPARE(p.message(), QStringLiteral("The plan holds a corridor; clear it before drawing a survey area."));
    p.clearPlan();
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::CorridorPattern);
    QVERIFY(!p.mapClicked(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("The plan holds a survey area; clear it before drawing a corridor."));
    p.clearPlan();
    // Here the pattern is still the corridor. The waypoint goes in because of the tool, and its
    // presence then blocks the corridor's first point.
    p.setTool(PlanViewPresenter::WaypointTool);
    QVERIFY(p.mapClicked(kLat, kLon));
    p.setTool(PlanViewPresenter::SurveyTool);
    QVERIFY(!p.mapClicked(kLat + kDLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("The plan holds waypoints; clear them before drawing a corridor."));
}

void TestPlanViewPatterns::defaultCorridorAtAPoint()
{
    PlanViewPresenter p;
    QVERIFY(!p.placeDefaultCorridor(0, 0));
    QVERIFY(p.placeDefaultCorridor(kLat, kLon));
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 5);
    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(p.corridorPointCount(), 2);
    const QGeoCoordinate centre(kLat, kLon);
    // The default line is 200 m long with the tapped position in its middle. Row 0 is the northern
    // end, so it runs south like the line of drawLine.
    const QGeoCoordinate north(list.getLatitudeFromList(0), list.getLongitudeFromList(0));
    const QGeoCoordinate south(list.getLatitudeFromList(1), list.getLongitudeFromList(1));
    QVERIFY(std::abs(centre.distanceTo(north) - 100) < 0.5 && north.latitude() > kLat);
    QVERIFY(std::abs(centre.distanceTo(south) - 100) < 0.5 && south.latitude() < kLat);
    QCOMPARE(list.getAltitudeFromList(0), p.defaultAltitude().toDouble());
    QCOMPARE(context()->m_pathController.geoPath().size(), 2);
    QCOMPARE(p.corridorHandles().size(), 1);
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    // A second one replaces the line and its lanes.
    QVERIFY(p.placeDefaultCorridor(kLat + kDLat, kLon));
    QCOMPARE(p.corridorPointCount(), 2);
    QVERIFY(!p.corridorGenerated());
    // The second centre lies about 150 m further north, which puts its southern end about 50 m
    // north of kLat. The southern end of the first line was 100 m south of kLat, so a row left
    // from that line would fail here.
    QVERIFY(list.getLatitudeFromList(1) > kLat);

    p.clearPlan();
    QVERIFY(drawField(p));
    QVERIFY(!p.placeDefaultCorridor(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("The plan holds a survey area; clear it before drawing a corridor."));
}

// The sensor and image sizes are answered in the same words whether the field is 0 or empty; the
// other fields tell a number out of range from a text that is no number.
void TestPlanViewPatterns::corridorParameterChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("sensor height 0") << "sensorHeight" << "0" << "Please enter sensor height value greater than 0";
    QTest::newRow("sensor width 0") << "sensorWidth" << "0" << "Please enter sensor width value greater than 0";
    QTest::newRow("image width empty") << "imageWidth" << "" << "Please enter image width value greater than 0";
    QTest::newRow("image height 0") << "imageHeight" << "0" << "Please enter image height value greater than 0";
    QTest::newRow("side overlap 100") << "sideOverlap" << "100" << "Side overlap must be from 0 to 95.";
    QTest::newRow("focal length 0") << "focalLength" << "0" << "Focal length must be above 0 and at most 1000.";
    QTest::newRow("width 0") << "width" << "0" << "Corridor width must be above 0 and at most 10000.";
    QTest::newRow("turnaround text") << "turnaround" << "far" << "Turnaround distance must be a number.";
}

void TestPlanViewPatterns::corridorParameterChecks()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    PlanViewPresenter p;
    drawLine(p);
    QVariantMap parameters = p.defaultCorridorParameters();
    // The untouched defaults have to pass first. The single key changed afterwards is then the
    // only possible reason for the refusal.
    QCOMPARE(p.checkCorridorParameters(parameters), QString());
    parameters.insert(key, value);
    QVERIFY(!p.generateCorridor(parameters));
    QCOMPARE(p.message(), message);
    QVERIFY(!p.corridorGenerated());
    QVERIFY(p.corridorLanes().isEmpty());
}

void TestPlanViewPatterns::corridorAlongALine()
{
    PlanViewPresenter p;
    drawLine(p);
    // 30 m over the default camera: 18 m between lanes, 9 m between images; 50 m wide holds
    // lanes 9, 27 and 45 m in from the right edge.
    QVERIFY2(p.generateCorridor(p.defaultCorridorParameters()), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Corridor of 3 lanes generated."));
    QVERIFY(p.corridorGenerated());
    QVERIFY(p.canUpload());
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    const QList<QGeoCoordinate> lanes = corridor->corridorAreaSurveyPlan();
    // A lane along a straight line needs two points, so three lanes make six. Point 2 * lane +
    // end, used below, picks one end of one lane.
    QCOMPARE(lanes.size(), 6);
    QCOMPARE(p.corridorLanes().size(), 6);
    QCOMPARE(context()->m_pathController.corridorPath().size(), 6);
    // There is one direction mark for each leg between consecutive points, so six points have
    // five.
    QCOMPARE(context()->m_missionDirection.rowCount(), 5);
    // The line runs south: the right edge is west, the lanes step east across the band.
    const QGeoCoordinate start(kLat + 2 * kDLat, kLon);
    const double across[] = {-16, 2, 20}; // metres east of the line: 25 - 9, 25 - 27, 25 - 45, negated
    for (int lane = 0; lane < 3; ++lane) {
        for (int end = 0; end < 2; ++end) {
            const QGeoCoordinate &c = lanes.at(2 * lane + end);
            // The reference point has the lane end's latitude and the line's longitude, so the
            // distance is measured straight across. It has no sign of its own; the comparison of
            // longitudes makes it negative to the west.
            const double east = QGeoCoordinate(c.latitude(), kLon).distanceTo(c) * (c.longitude() > kLon ? 1 : -1);
            QVERIFY2(std::abs(east - across[lane]) < 0.5,
                     qPrintable(QStringLiteral("lane %1: %2 m").arg(lane).arg(east)));
        }
    }
    // Lanes run past both ends by the turnaround distance.
    QVERIFY(std::abs(QGeoCoordinate(lanes.at(0).latitude(), kLon).distanceTo(start) - 10) < 0.5);
    // The first point lies north of where the line starts, so the run-up is added before the line
    // and the first lane is flown south, in the direction the line was tapped.
    QVERIFY(lanes.at(0).latitude() > start.latitude());

    const QVariantMap stats = p.corridorStatistics();
    QCOMPARE(stats.value(QStringLiteral("lanes")).toInt(), 3);
    QCOMPARE(stats.value(QStringLiteral("points")).toInt(), 6);
    QCOMPARE(stats.value(QStringLiteral("images")).toInt(), corridor->getCorridorImageCount());
    QVERIFY(stats.value(QStringLiteral("images")).toInt() > 0);
    // The camera's 13.2 mm sensor width at 30 m with the 8.8 mm lens covers 30 * 13.2 / 8.8 = 45 m
    // of ground. A side overlap of 60 percent leaves 40 percent of that, 18 m, from lane to lane.
    QCOMPARE(stats.value(QStringLiteral("laneSpacingText")).toString(), QStringLiteral("18.0 m"));
    QCOMPARE(stats.value(QStringLiteral("triggerDistanceText")).toString(), QStringLiteral("9.0 m"));
    const double metres = corridor->getCorridorPlanDistanceInMeters();
    // A lane is the 300 m line plus 10 m of turnaround at both ends, 320 m. Two steps of 18 m
    // between the lanes bring three lanes to about 996 m, inside the window from 960 to 1020 m.
    QVERIFY2(metres > 3 * 320 && metres < 3 * 320 + 60, qPrintable(QString::number(metres)));
    QCOMPARE(stats.value(QStringLiteral("distanceText")).toString(),
             QString::number(corridor->getCorridorPlanDistance(), 'f', 0) + QStringLiteral(" m"));
    QCOMPARE(stats.value(QStringLiteral("timeText")).toString(), corridor->getCorridorPlanTime());
    // The band is drawn around the line as the plan's fence, not as editable corners.
    QVERIFY(p.corridorBand().size() >= 5);
    QVERIFY(p.surveyArea().isEmpty());
    QVERIFY(!corridor->corridorFence().isEmpty());
}

void TestPlanViewPatterns::corridorTooNarrowForALane()
{
    PlanViewPresenter p;
    drawLine(p);
    QVariantMap parameters = p.defaultCorridorParameters();
    parameters.insert(QStringLiteral("width"), QStringLiteral("10"));
    // The first lane lies half the spacing, 9 m, in from the edge and the next one at 27 m. A
    // width of 10 m therefore holds one lane. At 9 m the first lane would fall on the far edge and
    // does not count, as 18 is not below 2 * 9.
    QVERIFY(p.generateCorridor(parameters)); // 9 m is inside 10 m: one lane
    QCOMPARE(p.corridorStatistics().value(QStringLiteral("lanes")).toInt(), 1);
    parameters.insert(QStringLiteral("width"), QStringLiteral("9"));
    QVERIFY(!p.generateCorridor(parameters));
    QCOMPARE(p.message(), QStringLiteral("No lanes fit into this corridor: the lane spacing (18.0 m) must be below twice the width."));
    // The lane from the generation before must be gone too. A refused attempt does not leave the
    // earlier corridor ready for upload.
    QVERIFY(!p.corridorGenerated());
    QVERIFY(!p.canUpload());
    QVERIFY(p.corridorStatistics().isEmpty());
}

void TestPlanViewPatterns::editingTheLineDropsTheLanes()
{
    PlanViewPresenter p;
    drawLine(p);
    QVERIFY(p.mapClicked(kLat, kLon + kDLon));
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    MyListModel &list = PlanLists::shared().listModel;

    // The calls count points from 0 and the messages from 1, so index 2 is reported as point 3.
    QVERIFY(p.moveWaypoint(2, kLat - kDLat, kLon + kDLon));
    QCOMPARE(p.message(), QStringLiteral("Corridor point 3 moved."));
    QCOMPARE(list.getLatitudeFromList(2), kLat - kDLat);
    QCOMPARE(list.data(list.index(2), MyListModel::AltitudeRole).toString(), p.defaultAltitude());
    QVERIFY(!p.corridorGenerated());
    // The lanes on the map and the fence around them are made from the line, so a moved point has
    // to take both away, while the line itself follows the move.
    QCOMPARE(context()->m_pathController.corridorPath().size(), 0);
    QCOMPARE(context()->m_geoFencePolygon.getGeoFenceListCount(), 0);
    QCOMPARE(context()->m_pathController.geoPath().coordinateAt(2).latitude(), kLat - kDLat);

    // The lanes are generated again so that the deletion has something to drop; after the move
    // there were none left.
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    QVERIFY(p.deleteWaypoint(1));
    QCOMPARE(p.corridorPointCount(), 2);
    QVERIFY(!p.corridorGenerated());
    QVERIFY(p.removeLastCorridorPoint());
    QVERIFY(p.removeLastCorridorPoint());
    // Two points were left after the deletion and both have been removed, so the third call meets
    // an empty line and must be refused.
    QVERIFY(!p.removeLastCorridorPoint());
    QCOMPARE(p.message(), QStringLiteral("The corridor has no points."));
    QVERIFY(!p.moveWaypoint(0, kLat, kLon));
}

void TestPlanViewPatterns::insertingOnALegOfTheLine()
{
    PlanViewPresenter p;
    QVERIFY(p.corridorHandles().isEmpty());
    drawLine(p);
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    const QVariantList handles = p.corridorHandles();
    QCOMPARE(handles.size(), 1);
    const QVariantMap handle = handles.first().toMap();
    // A leg carries the index of the point it ends at: leg 1 joins points 0 and 1.
    // insertCorridorPoint takes that same number.
    QCOMPARE(handle.value(QStringLiteral("leg")).toInt(), 1);
    const QGeoCoordinate mid(handle.value(QStringLiteral("latitude")).toDouble(),
                             handle.value(QStringLiteral("longitude")).toDouble());
    // The line goes from kLat + 2 * kDLat down to kLat, so the handle belongs at kLat + kDLat,
    // half way along.
    QVERIFY(std::abs(mid.latitude() - (kLat + kDLat)) < 1e-6);

    QVERIFY(!p.insertCorridorPoint(0)); // no leg ends at the first point
    // The line has points 0 and 1, so 2 is past its end and 1 is the only index that names a leg.
    // The refused calls must leave the generated lanes alone.
    QVERIFY(!p.insertCorridorPoint(2));
    QCOMPARE(p.message(), QStringLiteral("A corridor point is inserted on a leg between two points."));
    QVERIFY(p.corridorGenerated());

    QVERIFY(p.insertCorridorPoint(1));
    QCOMPARE(p.message(), QStringLiteral("Corridor point 2 inserted."));
    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(p.corridorPointCount(), 3);
    // The new point takes the leg's index and pushes the old end from row 1 to row 2. It lies
    // where the handle was, so the line keeps its shape.
    QVERIFY(QGeoCoordinate(list.getLatitudeFromList(1), list.getLongitudeFromList(1)).distanceTo(mid) < 0.01);
    QCOMPARE(list.getAltitudeFromList(1), p.defaultAltitude().toDouble());
    QCOMPARE(double(list.getSpeedFromList(1)), p.defaultSpeed().toDouble());
    QCOMPARE(QGeoCoordinate(list.getLatitudeFromList(2), list.getLongitudeFromList(2)).latitude(), kLat);
    QVERIFY(!p.corridorGenerated());
    // The added point splits one leg into two, and each has its own handle.
    QCOMPARE(p.corridorHandles().size(), 2);
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
}

void TestPlanViewPatterns::corridorStateForThePlanFiles()
{
    PlanViewPresenter p;
    drawLine(p);
    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("40")));
    QVariantMap parameters = p.defaultCorridorParameters();
    parameters.insert(QStringLiteral("width"), QStringLiteral("60"));
    parameters.insert(QStringLiteral("turnaround"), QStringLiteral("15"));
    QVERIFY2(p.generateCorridor(parameters), qPrintable(p.message()));
    // The line's rows fly at the accepted altitude.
    QCOMPARE(PlanLists::shared().listModel.getAltitudeFromList(0), 40.0);

    const QJsonObject e = savedStatistics();
    QCOMPARE(e.value(QStringLiteral("missionType")).toInt(), 5);
    QCOMPARE(e.value(QStringLiteral("corridorWidth")).toDouble(), 60.0);
    QCOMPARE(e.value(QStringLiteral("corridorAltitude")).toDouble(), 40.0);
    QCOMPARE(e.value(QStringLiteral("turnaroundDistance")).toDouble(), 15.0);
    QCOMPARE(e.value(QStringLiteral("cameraSensorWidth")).toDouble(), 13.2);
    QCOMPARE(e.value(QStringLiteral("imageSideOverlap")).toDouble(), 60.0);
    QCOMPARE(e.value(QStringLiteral("surveyCamTriggerFlag")).toInt(), 1);
    // The two 8.8 cancel out, which leaves 40 * 0.3 = 12 m between images. At the default 30 m the
    // same rule gives the 9 m seen in corridorAlongALine.
    QCOMPARE(e.value(QStringLiteral("surveyCamTriggerDist")).toDouble(), 40 * 8.8 / 8.8 * 0.3);
    QVERIFY(e.value(QStringLiteral("totalPlanDistance")).toDouble() > 0);

    // The hand-over before a save puts the lanes into the corridor file.
    MyListModel &list = PlanLists::shared().listModel;
    // This call has to come before the save, since it moves the generated lanes into the list that
    // is written.
    QCOMPARE(list.npntUpdateWaypointUpload(), 1);
    QVERIFY(list.saveCorridorFile(QStringLiteral("Corridor.json")));
    QFile file(QStringLiteral("Corridor.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("waypoints")).toArray();
    // The file has to hold the points of the lanes. The centre line alone would give 2 entries.
    QCOMPARE(stored.size(), CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan().size());
}

void TestPlanViewPatterns::figuresInFeet()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // The plan's length in feet once: about 3.28 times the metres flown.
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> points = creator->surveyWaypointList();
    double metres = 0;
    for (int i = 1; i < points.size(); ++i)
        metres += points.at(i - 1).distanceTo(points.at(i));
    // The text is cut at its first space, which leaves the number without the unit.
    const double feet = p.surveyStatistics().value(QStringLiteral("distanceText")).toString().section(' ', 0, 0).toDouble();
    // One percent of slack covers the rounding to whole feet. A length converted twice would be
    // far outside: 1000 m is 3281 ft, but would come out as about 10765.
    QVERIFY2(std::abs(feet - metres * 3.281) < 0.01 * feet, qPrintable(QStringLiteral("%1 ft for %2 m").arg(feet).arg(metres)));
    QVERIFY(p.surveyStatistics().value(QStringLiteral("distanceText")).toString().endsWith(QStringLiteral(" fts")));

    QVERIFY(p.generateSpraying(p.defaultSprayingParameters()));
    QCOMPARE(p.sprayingStatistics().value(QStringLiteral("distanceText")).toString(),
             QString::number(creator->calcTotalSurveyDistance(), 'f', 0) + QStringLiteral(" fts"));

    p.clearPlan();
    drawLine(p);
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    QCOMPARE(p.corridorStatistics().value(QStringLiteral("distanceText")).toString(),
             QString::number(corridor->getCorridorPlanDistance(), 'f', 0) + QStringLiteral(" fts"));
    // One getter answers in the display unit and the other in metres whatever the display shows.
    // They have to agree to within a foot after the conversion.
    QVERIFY(std::abs(corridor->getCorridorPlanDistanceInMeters() * 3.281 - corridor->getCorridorPlanDistance()) < 1);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

void TestPlanViewPatterns::laneEndsPerSide_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<double>("toMeters");
    QTest::newRow("metres") << "Meters" << 1.0;
    QTest::newRow("feet") << "Feets" << 0.3048;
}

void TestPlanViewPatterns::laneEndsPerSide()
{
    QFETCH(QString, distance);
    QFETCH(double, toMeters);
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    PlanViewPresenter p;
    // A copter's survey lanes are lengthened by the turnaround alone; a plane's by the four sides.
    QVERIFY(!p.usesOvershootSides());
    p.setVehicleType(1);
    QVERIFY(p.usesOvershootSides());
    QVERIFY(drawField(p));
    QVariantMap parameters = p.defaultSurveyParameters();
    // The turnaround is typed in the display unit, so 10 means 10 m in the first row and 10 ft in
    // the second.
    parameters.insert(QStringLiteral("turnaround"), QStringLiteral("10"));
    QVERIFY2(p.generateSurvey(parameters), qPrintable(p.message()));
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The turnaround is no side's distance.
    for (int side = 0; side < 4; ++side)
        QCOMPARE(creator->getSurveyOvershootLeadIn(side), 0.0);
    // This is the northernmost latitude of the pattern with all four sides at 0, kept for
    // comparison. The search starts at -90 so that any point replaces it.
    double north = -90;
    for (const QGeoCoordinate &c : creator->surveyWaypointList())
        north = qMax(north, c.latitude());

    // The lanes run north and south: the overshoot at the top runs them on past the top side.
    const double typed[4] = {40, 0, 0, 0};
    for (int side = 0; side < 4; ++side)
        QVERIFY2(p.setOvershootSide(side, QString::number(typed[side])), qPrintable(p.message()));
    QCOMPARE(p.overshootSides().at(0).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("40"));
    QCOMPARE(p.overshootSides().at(0).toMap().value(QStringLiteral("unit")).toString(), p.distanceUnit());
    QVERIFY2(p.generateSurvey(parameters), qPrintable(p.message()));
    // The page works in the display unit and the creator keeps metres: 40 typed in feet must
    // arrive as 12.192.
    for (int side = 0; side < 4; ++side)
        QVERIFY(qAbs(creator->getSurveyOvershootLeadIn(side) - typed[side] * toMeters) < 1e-9);
    double movedNorth = -90;
    for (const QGeoCoordinate &c : creator->surveyWaypointList())
        movedNorth = qMax(movedNorth, c.latitude());
    const double metres = QGeoCoordinate(north, kLon).distanceTo(QGeoCoordinate(movedNorth, kLon));
    // The furthest point moves north by the typed 40 and no more, so the side's distance adds to
    // the turnaround and does not replace it.
    QVERIFY2(qAbs(metres - 40 * toMeters) < 0.5, qPrintable(QString::number(metres)));

    // Saved and opened again, the panel shows the sides the plan was made with.
    QVERIFY2(p.savePlan(QStringLiteral("Sides"), distance).contains(QStringLiteral("saved")), qPrintable(p.message()));
    // The side is changed after the save and then set back to 0 by clearing the plan, so the 40
    // seen after opening can only come from the stored plan.
    p.setOvershootSide(0, QStringLiteral("5"));
    p.clearPlan();
    QCOMPARE(p.overshootSides().at(0).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("0"));
    QVERIFY2(p.openPlan(QStringLiteral("Sides"), distance).contains(QStringLiteral("opened")), qPrintable(p.message()));
    QCOMPARE(p.overshootSides().at(0).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("40"));
    // The turnaround comes back as the survey kept it, in whole metres, not as a side.
    const double turnaround = p.surveyParametersOfPlan().value(QStringLiteral("turnaround")).toDouble();
    // 10 ft are 3.048 m, kept as 3 m and shown again as about 9.84 ft. In metres nothing is cut
    // off and 10 comes back as 10.
    QVERIFY2(qAbs(turnaround - std::trunc(10 * toMeters) / toMeters) < 1e-3, qPrintable(QString::number(turnaround)));
}

void TestPlanViewPatterns::laneEndRefusals_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("below 0") << int(PlanViewPresenter::LeadInTop) << "-1" << "Lead-in top must be a number from 0 to 1000 m.";
    QTest::newRow("not a number") << int(PlanViewPresenter::OvershootBottom) << "far"
                                  << "Overshoot bottom must be a number from 0 to 1000 m.";
    // 1000.5 is just above the limit of 1000 and also shows that fractions are compared as typed,
    // not cut to whole metres first.
    QTest::newRow("beyond a field") << int(PlanViewPresenter::LeadInBottom) << "1000.5"
                                    << "Lead-in bottom must be a number from 0 to 1000 m.";
    // The sides are numbered 0 to 3, so 4 is the first number without one.
    QTest::newRow("no such side") << 4 << "1" << "There is no such side.";
}

void TestPlanViewPatterns::laneEndRefusals()
{
    QFETCH(int, side);
    QFETCH(QString, text);
    QFETCH(QString, message);
    PlanViewPresenter p;
    QVERIFY(!p.setOvershootSide(side, text));
    QCOMPARE(p.message(), message);
    // A refused entry must not change any side, neither the one named nor its neighbours.
    for (const QVariant &entry : p.overshootSides())
        QCOMPARE(entry.toMap().value(QStringLiteral("value")).toString(), QStringLiteral("0"));
}

void TestPlanViewPatterns::sprayingPlanSavedAndOpened()
{
    // These are declared outside the block so that they outlive the presenter that made the plan,
    // which is gone before the second one opens it.
    QList<QGeoCoordinate> points;
    QList<int> kinds;
    QVariantMap figures;
    {
        PlanViewPresenter p;
        QVERIFY(drawField(p));
        p.setPattern(PlanViewPresenter::SprayingPattern);
        QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("7")));
        QVariantMap parameters = p.defaultSprayingParameters();
        parameters.insert(QStringLiteral("spacing"), QStringLiteral("8"));
        parameters.insert(QStringLiteral("trigger"), QStringLiteral("3"));
        parameters.insert(QStringLiteral("angle"), QStringLiteral("20"));
        parameters.insert(QStringLiteral("headingLock"), true);
        parameters.insert(QStringLiteral("heading"), QStringLiteral("30"));
        QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));
        points = SurveyPatternCreator::getInstance()->surveyWaypointList();
        kinds = SurveyPatternCreator::getInstance()->coordTypeList();
        figures = p.sprayingStatistics();
        QVERIFY2(p.savePlan(QStringLiteral("Farm"), QStringLiteral("Spray 1")).contains(QStringLiteral("saved")),
                 qPrintable(p.message()));
        p.clearPlan();
    }
    // Nothing of the generation is left in the station.
    SurveyPatternController::getInstance()->setSprayingHeadingStatus(false);
    SurveyPatternController::getInstance()->setSprayingHeading(0);
    // The altitude is moved away from the 7 typed above. The 7 expected in the row at the end then
    // has to come from the plan file and not from a setting left over.
    SettingsHandler::getInstance()->setFlightAltitude(30);

    PlanViewPresenter q;
    QSignalSpy opened(&q, &PlanViewPresenter::planOpened);
    QVERIFY2(q.openPlan(QStringLiteral("Farm"), QStringLiteral("Spray 1")).contains(QStringLiteral("opened")),
             qPrintable(q.message()));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(q.pattern(), int(PlanViewPresenter::SprayingPattern));
    QCOMPARE(q.tool(), int(PlanViewPresenter::SurveyTool));
    QVERIFY(q.sprayingGenerated());
    QVERIFY(q.canUpload());
    const QList<QGeoCoordinate> reopened = SurveyPatternCreator::getInstance()->surveyWaypointList();
    // The number of points is compared first, since the loop below would otherwise read past the
    // end of a shorter list.
    QCOMPARE(reopened.size(), points.size());
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(reopened.at(i).distanceTo(points.at(i)) < 0.01, qPrintable(QString::number(i)));
    // The kinds have to survive as well as the positions; without them the station could not tell
    // sprayed lines from the legs between them.
    QCOMPARE(SurveyPatternCreator::getInstance()->coordTypeList(), kinds);
    for (const char *key : {"points", "spraySpots", "lineSpacingText", "triggerDistanceText", "headingText", "distanceText"})
        QCOMPARE(q.sprayingStatistics().value(QLatin1String(key)), figures.value(QLatin1String(key)));
    const QVariantMap rows = q.sprayingParametersOfPlan();
    // The rows are compared as text: a stored 8 must come back as "8", the way it was typed, and
    // not as "8.0".
    QCOMPARE(rows.value(QStringLiteral("spacing")).toString(), QStringLiteral("8"));
    QCOMPARE(rows.value(QStringLiteral("trigger")).toString(), QStringLiteral("3"));
    QCOMPARE(rows.value(QStringLiteral("angle")).toString(), QStringLiteral("20"));
    QCOMPARE(rows.value(QStringLiteral("headingLock")).toBool(), true);
    QCOMPARE(rows.value(QStringLiteral("heading")).toString(), QStringLiteral("30"));
    QCOMPARE(q.missionRows().at(rowIndex(q, QStringLiteral("Mission Alt"))).toMap().value(QStringLiteral("value")).toString(),
             QStringLiteral("7"));
}

void TestPlanViewPatterns::corridorPlanSavedAndOpened()
{
    QList<QGeoCoordinate> lanes;
    QVariantMap figures;
    {
        PlanViewPresenter p;
        drawLine(p);
        // A third point gives the line a bend, so the lanes that are saved and restored have to
        // follow a corner too.
        QVERIFY(p.mapClicked(kLat, kLon + kDLon));
        QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("35")));
        QVariantMap parameters = p.defaultCorridorParameters();
        parameters.insert(QStringLiteral("width"), QStringLiteral("70"));
        parameters.insert(QStringLiteral("turnaround"), QStringLiteral("12"));
        QVERIFY2(p.generateCorridor(parameters), qPrintable(p.message()));
        lanes = CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan();
        figures = p.corridorStatistics();
        QVERIFY2(p.savePlan(QStringLiteral("Road"), QStringLiteral("North")).contains(QStringLiteral("saved")),
                 qPrintable(p.message()));
        p.clearPlan();
    }
    SettingsHandler::getInstance()->setFlightAltitude(30);

    PlanViewPresenter q;
    QVERIFY2(q.openPlan(QStringLiteral("Road"), QStringLiteral("North")).contains(QStringLiteral("opened")),
             qPrintable(q.message()));
    QCOMPARE(q.pattern(), int(PlanViewPresenter::CorridorPattern));
    QVERIFY(q.corridorGenerated());
    QVERIFY(q.canUpload());
    // The centre line is restored beside the lanes. With the lanes alone the plan could be flown,
    // but its line could no longer be edited.
    QCOMPARE(q.corridorPointCount(), 3);
    const QList<QGeoCoordinate> reopened = CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan();
    QCOMPARE(reopened.size(), lanes.size());
    for (int i = 0; i < lanes.size(); ++i)
        QVERIFY2(reopened.at(i).distanceTo(lanes.at(i)) < 0.01, qPrintable(QString::number(i)));
    QCOMPARE(q.corridorLanes().size(), lanes.size());
    QVERIFY(q.corridorBand().size() >= 5);
    for (const char *key : {"points", "lanes", "images", "areaText", "distanceText", "timeText", "laneSpacingText"})
        QCOMPARE(q.corridorStatistics().value(QLatin1String(key)), figures.value(QLatin1String(key)));
    const QVariantMap rows = q.corridorParametersOfPlan();
    QCOMPARE(rows.value(QStringLiteral("width")).toString(), QStringLiteral("70"));
    QCOMPARE(rows.value(QStringLiteral("turnaround")).toString(), QStringLiteral("12"));
    // The side overlap was not typed in this test; the default of 60 that the corridor was made
    // with has to come back as well.
    QCOMPARE(rows.value(QStringLiteral("sideOverlap")).toString(), QStringLiteral("60"));
    QCOMPARE(q.defaultAltitude(), QStringLiteral("35"));
}

void TestPlanViewPatterns::uploadSprayingWithHeadingLock()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    p.setPattern(PlanViewPresenter::SprayingPattern);
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("The mission needs a waypoint besides home."));
    // The plan type is set by hand to reach the second refusal. Drawing an area alone does not
    // make this a spraying plan, so the upload above complained about missing waypoints instead.
    SettingsHandler::getInstance()->setMissionPlanType(2);
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("Generate the spraying pattern before uploading."));

    QVERIFY(p.setMissionRowValue(rowIndex(p, QStringLiteral("Mission Alt")), QStringLiteral("6")));
    QVariantMap parameters = p.defaultSprayingParameters();
    parameters.insert(QStringLiteral("spacing"), QStringLiteral("20"));
    parameters.insert(QStringLiteral("headingLock"), true);
    parameters.insert(QStringLiteral("heading"), QStringLiteral("75"));
    QVERIFY2(p.generateSpraying(parameters), qPrintable(p.message()));
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();

    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission."));
    // Only the navigation waypoints are compared with the pattern, because the mission holds other
    // commands between them, such as the headings checked below.
    QList<mavlink_mission_item_int_t> waypoints = missionItemsOf(items, MAV_CMD_NAV_WAYPOINT);
    QCOMPARE(waypoints.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        // MAVLink's integer mission items carry latitude and longitude in units of 1e-7 degrees.
        // One unit is about 1 cm, so rounding stays well within the 5 cm allowed.
        const QGeoCoordinate received(waypoints.at(i).x / 1e7, waypoints.at(i).y / 1e7);
        QVERIFY2(received.distanceTo(points.at(i)) < 0.05, qPrintable(QString::number(i)));
        QCOMPARE(double(waypoints.at(i).z), 6.0);
    }
    // The locked heading before the first point and after every point.
    const QList<mavlink_mission_item_int_t> yaw = missionItemsOf(items, MAV_CMD_CONDITION_YAW);
    // With N points there are N + 1 headings, the extra one standing before the first point.
    QCOMPARE(yaw.size(), points.size() + 1);
    for (const mavlink_mission_item_int_t &item : yaw)
        QCOMPARE(double(item.param1), 75.0);
    // The count alone would not show where the headings stand, so each waypoint is followed to its
    // next item. The loop stops one item early because it looks at i + 1.
    for (int i = 1; i + 1 < items.size(); ++i) {
        if (items.at(i).command == MAV_CMD_NAV_WAYPOINT)
            QCOMPARE(int(items.at(i + 1).command), int(MAV_CMD_CONDITION_YAW));
    }
}

void TestPlanViewPatterns::uploadCorridor()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
    PlanViewPresenter p;
    drawLine(p);
    // drawLine has already made this a corridor plan, so unlike the spraying test no plan type has
    // to be set to get the refusal that names the pattern.
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("Generate the corridor before uploading."));
    QVERIFY2(p.generateCorridor(p.defaultCorridorParameters()), qPrintable(p.message()));
    const QList<QGeoCoordinate> lanes = CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan();

    const QList<mavlink_mission_item_int_t> items = upload(p);
    QVERIFY2(!items.isEmpty(), qPrintable(p.message()));
    const QList<mavlink_mission_item_int_t> waypoints = missionItemsOf(items, MAV_CMD_NAV_WAYPOINT);
    // The vehicle is sent the lanes and not the centre line, whose two points would give a
    // different count.
    QCOMPARE(waypoints.size(), lanes.size());
    for (int i = 0; i < lanes.size(); ++i) {
        const QGeoCoordinate received(waypoints.at(i).x / 1e7, waypoints.at(i).y / 1e7);
        QVERIFY2(received.distanceTo(lanes.at(i)) < 0.05, qPrintable(QString::number(i)));
        QCOMPARE(double(waypoints.at(i).z), 30.0);
    }
    // The camera fires every 9 m from the first lane on and stops at the end.
    const QList<mavlink_mission_item_int_t> trigger = missionItemsOf(items, MAV_CMD_DO_SET_CAM_TRIGG_DIST);
    // A distance of 0 in this command switches the triggering off, so the pair is one start and
    // one stop.
    QCOMPARE(trigger.size(), 2);
    QCOMPARE(double(trigger.first().param1), 9.0);
    QCOMPARE(double(trigger.last().param1), 0.0);
    // The start comes directly after the first waypoint, so no images are taken on the way to the
    // first lane.
    QCOMPARE(trigger.first().seq, waypoints.first().seq + 1);
}

void TestPlanViewPatterns::corridorFenceToTheVehicle()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    PlanViewPresenter p;
    drawLine(p);
    // The tapped line has no fence of its own; the ring is made together with the lanes, so there
    // is nothing to send yet.
    QVERIFY(!p.uploadFence());
    QVERIFY(p.generateCorridor(p.defaultCorridorParameters()));
    const QList<QGeoCoordinate> fence = CorridorSurveyPlan::getInstance()->corridorFence();
    QVERIFY(fence.size() >= 5);

    // The vehicle keeps the frames of earlier tests, so both the wait and the collection begin at
    // this index.
    const int from = m_vehicle.frameCount();
    QVERIFY2(p.uploadFence(), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Fence sent to the vehicle."));
    const auto fencePoint = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_POINT; };
    // The return point, then the corridor's fence ring.
    QVERIFY(m_vehicle.waitForFrames(fencePoint, fence.size() + 1, 5000, from));
    QList<mavlink_fence_point_t> points;
    const QList<FakeVehicle::Frame> frames = m_vehicle.frames();
    for (int i = from; i < frames.size(); ++i) {
        if (frames.at(i).msgid == MAVLINK_MSG_ID_FENCE_POINT)
            points.append(frames.at(i).decode<mavlink_fence_point_t>());
    }
    // Each fence point message also states how many points the whole fence has, and that number
    // includes the return point.
    QCOMPARE(int(points.first().count), fence.size() + 1);
    // The return point is the start of the centre line.
    const QGeoCoordinate first(kLat + 2 * kDLat, kLon);
    // This message carries its coordinates as 32-bit floats in degrees, much coarser than the
    // integers of a mission item, hence half a metre here and not 5 cm.
    QVERIFY(QGeoCoordinate(points.first().lat, points.first().lng).distanceTo(first) < 0.5);
    // Point 0 is the return point, so point i belongs to ring point i - 1. The second condition
    // keeps that index inside the ring should more frames arrive than the fence has points.
    for (int i = 1; i < points.size() && i <= fence.size(); ++i)
        QVERIFY2(QGeoCoordinate(points.at(i).lat, points.at(i).lng).distanceTo(fence.at(i - 1)) < 0.5,
                 qPrintable(QString::number(i)));
}

void TestPlanViewPatterns::cleanupTestCase()
{
    // The plan lives in shared lists and not in a presenter, so a new presenter is enough to clear
    // what the last test left.
    PlanViewPresenter p;
    p.clearPlan();
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.stop();
}

// The tests need an event loop for the link but no windows, so the program runs on a
// QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TestPlanViewPatterns)

#include "tst_planviewpatterns.moc"
