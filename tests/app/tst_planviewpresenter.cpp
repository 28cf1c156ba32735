// The plan view's rules: which edits of the waypoint list and the survey area are accepted, what
// the path, the arrows and the fence look like afterwards, and the checks of the survey
// parameters.

#include "app/mainwindowglobalcontext.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "linkfixture.h"
#include "planviewfixture.h"
#include "survey/surveypatterncreator.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Drives a plan view presenter with clicks and edits, then checks its answers against the
// process-wide state those edits land in: the waypoint list, the path, arrow and fence models, the
// settings and the survey generator. Tests build their own presenter, but that state outlives it,
// so init() resets it ahead of each test and data row. One fake vehicle serves the whole run and
// its link stays open from one test to the next, which makes the order of the slots part of the
// design. Refusals are checked twice: for the text shown to the operator, and for the data left
// untouched.
class TestPlanViewPresenter : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void firstPointIsHomeThenWaypoints();
    void refusedPositions_data();
    void refusedPositions();
    void moveKeepsTheRowsValues();
    void insertHalfWayAlongTheLeg();
    void deleteRules();
    void altitudeChecks_data();
    void altitudeChecks();
    void surveyParameterChecks_data();
    void surveyParameterChecks();
    void surveyNeedsAnArea();
    void surveyOverAField();
    void reshapingDropsThePattern();
    void waypointsAndSurveyDoNotMix();
    void clearKeepsTheVehiclesMission();
    void mapCenterFallbacks();
    // Qt Test runs slots in the order declared here, not the order of their definitions. This one
    // has to come before the others that open the link, because it starts by requiring a closed
    // link and ends by requiring that the vehicle has completed no upload at all.
    // mapCenterFallbacks() likewise stands ahead of it, while no vehicle position can take part in
    // the choice of centre.
    void uploadNeedsALinkAndAPlan();
    void uploadSurveyToTheVehicle();
    void uploadRefusedByTheVehicle();
    void mapOpensAtTheVehicle();
    void uploadNeedsAKnownVehicleType();
    void fenceOfTheSurvey();
    void saveClearOpenGivesTheSameRows();
    void savePlanRefusals_data();
    void savePlanRefusals();
    void openMissingPlanKeepsThePlan();
    void cleanupTestCase();

private:
    // Lives as long as the test object, so its link, its upload count and its configured mission
    // result carry over between tests. Tests that change its heartbeat or its mission result put
    // them back, and counts are compared with a value taken beforehand.
    FakeVehicle m_vehicle;

};

void TestPlanViewPresenter::init()
{
    // Qt Test calls init() before every test function and again for every data row. Checks such as
    // an empty list after a refused click, or a default altitude still at 30, hold only because
    // the previous row's edits are gone by then.
    resetPlanView();
}

void TestPlanViewPresenter::firstPointIsHomeThenWaypoints()
{
    PlanViewPresenter p;
    QSignalSpy answers(&p, &PlanViewPresenter::answered);
    QVERIFY(p.addWaypoint(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("Home set."));
    QVERIFY(p.hasHome());
    QVERIFY(!p.canUpload()); // home alone is no mission
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon + kDLon));
    QCOMPARE(p.message(), QStringLiteral("Waypoint 2 added."));
    // One answer per call: three accepted clicks give exactly three signals. An edit that answered
    // twice, or silently, would break this count even if the list came out right.
    QCOMPARE(answers.count(), 3);

    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.getListCount(), 3);
    QCOMPARE(list.data(list.index(0), MyListModel::IndexDataRole).toString(), QStringLiteral("0"));
    QCOMPARE(list.data(list.index(2), MyListModel::IndexDataRole).toString(), QStringLiteral("2"));
    // Nobody set these values: a new point takes the default altitude of 30 and the default speed
    // of 5. Other tests use the same two numbers to recognise a row that was left alone.
    QCOMPARE(list.getAltitudeFromList(2), 30.0);
    QCOMPARE(list.getSpeedFromList(2), 5.0f);
    // The rule that ties the models together: n rows give n path points and n - 1 direction
    // arrows, one per leg. Here 3 rows give 3 and 2. The move, insert and delete tests check the
    // same relation after their edits.
    QCOMPARE(context()->m_pathController.geoPath().size(), 3);
    QCOMPARE(context()->m_missionDirection.rowCount(), 2);

    // The rows handed to the view mark home with a flag and the label "H", while the list model
    // numbers the same row "0". Later labels match the list index, so the third row reads "2" in
    // both.
    const QVariantList rows = p.waypoints();
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows.at(0).toMap().value(QStringLiteral("home")).toBool());
    QCOMPARE(rows.at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("H"));
    QVERIFY(!rows.at(1).toMap().value(QStringLiteral("home")).toBool());
    QCOMPARE(rows.at(2).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("2"));
    QVERIFY(p.canUpload());
}

void TestPlanViewPresenter::refusedPositions_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("unset 0/0") << 0.0 << 0.0;
    QTest::newRow("latitude beyond") << 91.0 << 8.0;
    QTest::newRow("longitude beyond") << 47.0 << 181.0;
    // NaN compares false with everything, so a check written as "below the minimum or above the
    // maximum" would let it through. This row requires the position check to catch it explicitly.
    QTest::newRow("not a number") << nan << 8.0;
}

void TestPlanViewPresenter::refusedPositions()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    PlanViewPresenter p;
    // The position check has to come before the split by tool, since the same refusal is expected
    // from each of the three. After the loop all three targets are inspected: waypoint list, fence
    // polygon and rally points.
    for (int tool : {PlanViewPresenter::WaypointTool, PlanViewPresenter::SurveyTool, PlanViewPresenter::RallyTool}) {
        p.setTool(tool);
        QVERIFY(!p.mapClicked(latitude, longitude));
        QCOMPARE(p.message(), QStringLiteral("That position is not on the map."));
    }
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(context()->m_geoFencePolygon.getGeoFenceListCount(), 0);
    QCOMPARE(context()->m_rallyPoint.rowCount(), 0);
}

void TestPlanViewPresenter::moveKeepsTheRowsValues()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    // Gives the row values that differ from the defaults before it moves. With 30 still in place,
    // a move that rebuilt the row from the defaults would look the same as one that kept its
    // values.
    QVERIFY(p.setWaypointAltitude(1, QStringLiteral("55")));
    MyListModel &list = PlanLists::shared().listModel;
    QVERIFY(p.setWaypointValue(1, PlanViewPresenter::GimbalPitchField, QStringLiteral("-45")));

    // Only latitude and longitude may change. Altitude 55, gimbal pitch -45 and the untouched
    // speed of 5 must survive, and the path and its single arrow must follow the row to its new
    // place.
    QVERIFY(p.moveWaypoint(1, kLat + 2 * kDLat, kLon + kDLon));
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getLatitudeFromList(1), kLat + 2 * kDLat);
    QCOMPARE(list.getLongitudeFromList(1), kLon + kDLon);
    QCOMPARE(list.getAltitudeFromList(1), 55.0);
    QCOMPARE(list.getGimbalPitchFromList(1), -45.0f);
    QCOMPARE(list.getSpeedFromList(1), 5.0f);
    const QGeoPath path = context()->m_pathController.geoPath();
    QCOMPARE(path.coordinateAt(1).latitude(), kLat + 2 * kDLat);
    QCOMPARE(context()->m_missionDirection.rowCount(), 1);

    // With two rows the valid indexes are 0 and 1, so 2 is the first one past the end. The next
    // call has a valid index but the unset position 0/0; the latitude read afterwards shows that
    // neither refusal moved the row.
    QVERIFY(!p.moveWaypoint(2, kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("There is no such waypoint."));
    QVERIFY(!p.moveWaypoint(1, 0, 0));
    QCOMPARE(list.getLatitudeFromList(1), kLat + 2 * kDLat);
}

void TestPlanViewPresenter::insertHalfWayAlongTheLeg()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    // The first leg runs due east for twice kDLon, so its middle falls on exactly kLat and kLon +
    // kDLon, which makes the expected result easy to state.
    p.addWaypoint(kLat, kLon + 2 * kDLon);
    p.addWaypoint(kLat + kDLat, kLon + 2 * kDLon);
    QVERIFY(!p.insertWaypoint(0)); // no leg ends at home
    // The index names the row at which the leg ends. Three rows have two legs, ending at rows 1
    // and 2, so 0 and 3 are both refused.
    QVERIFY(!p.insertWaypoint(3));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 3);

    QVERIFY(p.insertWaypoint(1));
    MyListModel &list = PlanLists::shared().listModel;
    QCOMPARE(list.getListCount(), 4);
    // The new point takes row 1 and the former row 1 becomes row 2. A tolerance is used because
    // the midpoint is computed; 1e-6 degree of latitude is about 11 cm on the ground.
    QVERIFY(qAbs(list.getLatitudeFromList(1) - kLat) < 1e-6);
    QVERIFY(qAbs(list.getLongitudeFromList(1) - (kLon + kDLon)) < 1e-6);
    QCOMPARE(list.getAltitudeFromList(1), 30.0);
    QCOMPARE(list.getSpeedFromList(1), 5.0f);
    QCOMPARE(list.getLongitudeFromList(2), kLon + 2 * kDLon); // the old point follows
    QCOMPARE(context()->m_pathController.geoPath().size(), 4);
    QCOMPARE(context()->m_missionDirection.rowCount(), 3);
}

void TestPlanViewPresenter::deleteRules()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon + kDLon);
    MyListModel &list = PlanLists::shared().listModel;

    QVERIFY(!p.deleteWaypoint(0));
    QCOMPARE(p.message(), QStringLiteral("Home stays while the mission has waypoints."));
    // Rows run from 0 to 2 here, so 3 and -1 test both ends of the range. The count afterwards
    // confirms that none of the three refused deletions removed anything.
    QVERIFY(!p.deleteWaypoint(3));
    QVERIFY(!p.deleteWaypoint(-1));
    QCOMPARE(list.getListCount(), 3);

    // Removing the middle row joins home directly to the former row 2, which moves up to row 1:
    // three points with two arrows become two points with one.
    QVERIFY(p.deleteWaypoint(1));
    QCOMPARE(list.getListCount(), 2);
    QCOMPARE(list.getLongitudeFromList(1), kLon + kDLon);
    QCOMPARE(context()->m_pathController.geoPath().size(), 2);
    QCOMPARE(context()->m_missionDirection.rowCount(), 1);
    // The order matters: home is refused as long as another row exists, so the last waypoint has
    // to go before row 0 can.
    QVERIFY(p.deleteWaypoint(1));
    QVERIFY(p.deleteWaypoint(0)); // home alone may go
    QCOMPARE(list.getListCount(), 0);
    QCOMPARE(context()->m_pathController.geoPath().size(), 0);
}

void TestPlanViewPresenter::altitudeChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("whole") << "45" << true;
    QTest::newRow("decimal") << "12.5" << true;
    QTest::newRow("spaces") << " 40 " << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-5" << false;
    QTest::newRow("text") << "high" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("infinite") << "inf" << false;
    // The upper limit itself is allowed and the next row lies half a metre above it, which pins
    // the comparison as "at most" rather than "below". At the lower end 0 is refused, so that
    // limit is exclusive.
    QTest::newRow("10 km") << "10000" << true;
    QTest::newRow("above 10 km") << "10000.5" << false;
}

void TestPlanViewPresenter::altitudeChecks()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    QCOMPARE(p.setWaypointAltitude(1, text), accepted);
    // Accepted text is stored as its number, so " 40 " gives 40. Refused text must leave the row
    // at the default of 30; "10000.5" must not be clamped to 10000.
    const double expected = accepted ? text.trimmed().toDouble() : 30.0;
    QCOMPARE(PlanLists::shared().listModel.getAltitudeFromList(1), expected);
    if (!accepted)
        QVERIFY2(p.message().startsWith(QStringLiteral("The altitude must be a number above 0 and at most 10000")),
                 qPrintable(p.message()));

    // The default for new points follows the same check.
    p.setDefaultAltitude(text);
    QCOMPARE(p.defaultAltitude().toDouble(), expected);
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), expected);
}

void TestPlanViewPresenter::surveyParameterChecks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal");
    // An empty key means the default parameters go in unchanged, and an empty refusal means the
    // set is accepted. So this row requires that the defaults are valid by themselves.
    QTest::newRow("defaults") << QString() << QVariant() << QString();
    QTest::newRow("angle 359") << "angle" << QVariant("359") << QString();
    // 359 passes and 360 does not, because a full turn is the same direction as 0 and each angle
    // has only one accepted value. Values arrive as text in some rows and as numbers in others,
    // and both forms have to be checked alike.
    QTest::newRow("angle 360") << "angle" << QVariant("360") << "Lane angle must be from 0 to 359.";
    QTest::newRow("angle negative") << "angle" << QVariant(-1) << "Lane angle must be from 0 to 359.";
    QTest::newRow("no overlap") << "frontOverlap" << QVariant("0") << QString();
    // Lane spacing is the footprint width times the part that does not overlap, so it shrinks
    // towards zero as the overlap nears 100. With a 60 m footprint, 95 % still leaves 3 m between
    // lanes.
    QTest::newRow("overlap 96") << "sideOverlap" << QVariant("96") << "Side overlap must be from 0 to 95.";
    QTest::newRow("altitude 0") << "altitude" << QVariant("0") << "Altitude must be above 0 and at most 10000.";
    QTest::newRow("altitude text") << "altitude" << QVariant("x") << "Altitude must be a number.";
    QTest::newRow("focal 0") << "focalLength" << QVariant(0.0) << "Focal length must be above 0 and at most 1000.";
    QTest::newRow("no turnaround") << "turnaround" << QVariant("0") << QString();
    QTest::newRow("turnaround negative") << "turnaround" << QVariant("-3")
                                         << "Turnaround distance must be from 0 to 10000.";
    QTest::newRow("entry 3") << "entry" << QVariant(int(SurveyPatternCreator::BOTTOM_RIGHT)) << QString();
    QTest::newRow("entry 4") << "entry" << QVariant(4) << "Choose the corner where the survey starts.";
    // A fraction must be refused, not cut down: converting 1.5 to an int would give 1, a valid
    // corner the operator never chose.
    QTest::newRow("entry 1.5") << "entry" << QVariant(1.5) << "Choose the corner where the survey starts.";
}

void TestPlanViewPresenter::surveyParameterChecks()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    PlanViewPresenter p;
    QVariantMap parameters = p.defaultSurveyParameters();
    if (!key.isEmpty())
        parameters.insert(key, value);
    // The check needs no survey area, so it is called before one is drawn. generateSurvey() must
    // then reach the same verdict with the same text, which is why both are compared with one
    // expected string.
    QCOMPARE(p.checkSurveyParameters(parameters), refusal);

    // A refused set generates nothing and says why.
    QVERIFY(drawField(p));
    QCOMPARE(p.generateSurvey(parameters), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QCOMPARE(p.message(), refusal);
        QVERIFY(!p.surveyGenerated());
        // Looks at the generator itself, not only at the presenter's flag: a refused set must be
        // turned away before any points are produced.
        QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty());
    }
}

void TestPlanViewPresenter::surveyNeedsAnArea()
{
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::SurveyTool);
    p.mapClicked(kLat, kLon);
    // The number still needed is 3 minus the corners placed, so 2 after the first click. Two
    // corners enclose no area, and the flag and the call must both say so.
    QCOMPARE(p.message(), QStringLiteral("Corner 1 of the survey area added; 2 more needed."));
    p.mapClicked(kLat, kLon + kDLon);
    QVERIFY(!p.canGenerateSurvey());
    QVERIFY(!p.generateSurvey(p.defaultSurveyParameters()));
    QCOMPARE(p.message(), QStringLiteral("Draw a survey area of at least 3 corners first."));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
}

void TestPlanViewPresenter::surveyOverAField()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    // Drawing an area adds corners, not waypoints, so the list stays empty until a pattern is
    // generated.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(p.surveyArea().size(), 4);
    // The drawn ring is closed on its first corner.
    const QGeoPath ring = context()->m_pathController.geofencePath();
    QCOMPARE(ring.size(), 5);
    QCOMPARE(ring.coordinateAt(4), ring.coordinateAt(0));
    QCOMPARE(context()->m_surveyPolygon.rowCount(), 4);

    QVariantMap parameters = p.defaultSurveyParameters();
    // The altitude is set explicitly because the expected lane spacing below is worked out from
    // it, and it is passed as text, the way an input field would deliver it.
    parameters.insert(QStringLiteral("altitude"), QStringLiteral("40"));
    QVERIFY2(p.generateSurvey(parameters), qPrintable(p.message()));
    QVERIFY(p.surveyGenerated());
    QVERIFY(p.canUpload());
    // Generating has side effects on the settings: the plan type becomes 1, which the upload
    // checks look at, and the survey altitude becomes the flight altitude, 40 instead of 30.
    QCOMPARE(SettingsHandler::getInstance()->getMissionPlanType(), 1);
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 40.0);

    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    // A pattern with no more points than the four corners would merely trace the outline, so more
    // are required as a sign of real lanes.
    QVERIFY(points.size() > 4);
    QCOMPARE(p.message(), QStringLiteral("Survey of %1 points generated.").arg(points.size()));
    // The list shows the two ends; the map shows the whole pattern.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
    QCOMPARE(context()->m_pathController.geoPath().size(), points.size());

    const QVariantMap stats = p.surveyStatistics();
    QCOMPARE(stats.value(QStringLiteral("points")).toInt(), points.size());
    QVERIFY(stats.value(QStringLiteral("images")).toInt() > 0);
    // 40 m over a 13.2 mm sensor behind 8.8 mm: a 60 m wide footprint, 60 % side overlap.
    QCOMPARE(stats.value(QStringLiteral("laneSpacingText")).toString(), QStringLiteral("24.0 m"));
    // About 200 m x 150 m.
    const double area = stats.value(QStringLiteral("areaText")).toString().section(QLatin1Char(' '), 0, 0).toDouble();
    QVERIFY2(area > 25000 && area < 35000, qPrintable(stats.value(QStringLiteral("areaText")).toString()));
    QVERIFY(stats.value(QStringLiteral("timeText")).toString().contains(QLatin1Char(':')));

    // Every point lies near the field (turnarounds reach a little outside it).
    for (const QGeoCoordinate &c : points) {
        QVERIFY(c.latitude() > kLat - 0.001 && c.latitude() < kLat + kDLat + 0.001);
        QVERIFY(c.longitude() > kLon - 0.001 && c.longitude() < kLon + kDLon + 0.001);
    }
}

void TestPlanViewPresenter::reshapingDropsThePattern()
{
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    // Moving one corner makes the generated lanes wrong for the new outline, so everything derived
    // from them has to go: the flag, the statistics, the two list rows and the path. The outline
    // itself stays, with corner 2 at its new latitude.
    QVERIFY(p.moveSurveyVertex(2, kLat + 2 * kDLat, kLon + kDLon));
    QVERIFY(!p.surveyGenerated());
    QVERIFY(!p.canUpload());
    QVERIFY(p.surveyStatistics().isEmpty());
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(context()->m_pathController.geoPath().size(), 0);
    QCOMPARE(p.surveyArea().at(2).toMap().value(QStringLiteral("latitude")).toDouble(), kLat + 2 * kDLat);

    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    QVERIFY(p.removeSurveyVertex(3));
    QVERIFY(!p.surveyGenerated());
    QCOMPARE(p.surveyVertexCount(), 3);
    // After the removal the corners are 0 to 2, so asking for 3 again fails on the index.
    QVERIFY(!p.removeSurveyVertex(3));
    QVERIFY(!p.moveSurveyVertex(-1, kLat, kLon));

    // A handle half-way along an edge inserts a corner there; the lanes of the old outline go.
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    const QVariantList handles = p.surveyHandles();
    // A closed outline has as many edges as corners, so 3 corners give 3 handles. Edge i runs from
    // corner i to the next one, and the last edge returns to corner 0.
    QCOMPARE(handles.size(), 3);
    QCOMPARE(handles.at(1).toMap().value(QStringLiteral("edge")).toInt(), 1);
    const QGeoCoordinate a(p.surveyArea().at(1).toMap().value(QStringLiteral("latitude")).toDouble(),
                           p.surveyArea().at(1).toMap().value(QStringLiteral("longitude")).toDouble());
    const QGeoCoordinate b(p.surveyArea().at(2).toMap().value(QStringLiteral("latitude")).toDouble(),
                           p.surveyArea().at(2).toMap().value(QStringLiteral("longitude")).toDouble());
    // Edge 1 joins corners 1 and 2, so the new corner goes in at index 2 and the old corner 2
    // becomes 3. The message counts from 1 and therefore calls it corner 3. The two ends were
    // copied above, before the indexes shift.
    QVERIFY(p.insertSurveyVertex(1));
    QCOMPARE(p.message(), QStringLiteral("Corner 3 of the survey area inserted; generate the pattern again over it."));
    QCOMPARE(p.surveyVertexCount(), 4);
    const QVariantMap inserted = p.surveyArea().at(2).toMap();
    const QGeoCoordinate c(inserted.value(QStringLiteral("latitude")).toDouble(), inserted.value(QStringLiteral("longitude")).toDouble());
    // Equal distances to both ends, within 1 cm, put the corner at the middle of the edge. The
    // second condition excludes the case where all three points coincide and the distances are
    // equal at zero.
    QVERIFY(qAbs(c.distanceTo(a) - c.distanceTo(b)) < 0.01 && c.distanceTo(a) > 1);
    QVERIFY(!p.surveyGenerated());
    QCOMPARE(p.surveyHandles().size(), 4);
    // The closing edge's handle appends the corner after the last one.
    QVERIFY(p.insertSurveyVertex(3));
    QCOMPARE(p.surveyVertexCount(), 5);
    QVERIFY(!p.insertSurveyVertex(5));
    QCOMPARE(p.message(), QStringLiteral("There is no such edge."));
    QVERIFY(!p.insertSurveyVertex(-1));
    // Two of the corners now lie in the middle of straight edges. The generator has to cope with
    // such an outline, since the insert handles create one each time before the operator drags the
    // corner away.
    QVERIFY2(p.generateSurvey(p.defaultSurveyParameters()), qPrintable(p.message()));
}

void TestPlanViewPresenter::waypointsAndSurveyDoNotMix()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    QVERIFY(!p.addSurveyVertex(kLat + kDLat, kLon));
    QCOMPARE(context()->m_geoFencePolygon.getGeoFenceListCount(), 0);
    // A plan holds either waypoints or a survey. Clearing removes the home point and with it the
    // reason for the refusal, so the same presenter can go on to draw a field.
    p.clearPlan();

    QVERIFY(drawField(p));
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    QVERIFY(!p.addWaypoint(kLat, kLon));
    QCOMPARE(p.message(), QStringLiteral("The plan is a generated pattern; clear it before placing waypoints."));
    // The generated plan shows two rows, so indexes 0 and 1 exist. These refusals therefore come
    // from the kind of plan and not from a bad index, and the count of 2 at the end shows the rows
    // were left alone.
    QVERIFY(!p.deleteWaypoint(1));
    QVERIFY(!p.moveWaypoint(0, kLat, kLon));
    QVERIFY(!p.insertWaypoint(1));
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
}

void TestPlanViewPresenter::clearKeepsTheVehiclesMission()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    p.setTool(PlanViewPresenter::RallyTool);
    QVERIFY(p.mapClicked(kLat, kLon + kDLon));
    QCOMPARE(p.rallyPoints().size(), 1);
    QVERIFY(!p.removeRallyPoint(1));
    // Created after the edits, so only signals from clearPlan() are counted.
    QSignalSpy changed(&p, &PlanViewPresenter::planChanged);
    p.clearPlan();
    QVERIFY(changed.count() > 0);
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(context()->m_rallyPoint.rowCount(), 0);
    QCOMPARE(context()->m_pathController.geoPath().size(), 0);
    QCOMPARE(context()->m_missionDirection.rowCount(), 0);
    QVERIFY(!p.hasHome());
}

void TestPlanViewPresenter::mapCenterFallbacks()
{
    PlanViewPresenter p;
    SettingsHandler::getInstance()->setHomeLatLongAlt(0, 0, 0);
    QVariantMap c = p.mapCenter(10, 20);
    QCOMPARE(c.value(QStringLiteral("latitude")).toDouble(), 10.0);
    // With no plan, no stored home and a fallback of 0/0, the presenter must still supply a centre
    // of its own; 0/0 counts as unset here just as it does for a click.
    c = p.mapCenter(0, 0);
    QVERIFY(c.value(QStringLiteral("latitude")).toDouble() != 0.0);
    SettingsHandler::getInstance()->setHomeLatLongAlt(40, 9, 0);
    // Precedence so far: the plan's first point, then the stored home, then the position passed
    // in. The stored home at latitude 40 beats the passed 10, and the first waypoint beats both.
    QCOMPARE(p.mapCenter(10, 20).value(QStringLiteral("latitude")).toDouble(), 40.0);
    p.addWaypoint(kLat, kLon);
    QCOMPARE(p.mapCenter(10, 20).value(QStringLiteral("latitude")).toDouble(), kLat);
    SettingsHandler::getInstance()->setHomeLatLongAlt(0, 0, 0);
}

// With no plan, the map opens where the vehicle on the link is, and shows it there; the scale bar
// is in the station's unit.
void TestPlanViewPresenter::mapOpensAtTheVehicle()
{
    if (!MySerialPort::getInstance()->hasVehicleHeartbeat()) {
        const QString failure = openPlanLink(m_vehicle);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    QTRY_VERIFY(MySerialPort::getInstance()->hasVehicleHeartbeat());
    // A stored home is set on purpose: the vehicle's position has to win over it, which a run
    // without any home could not show.
    SettingsHandler::getInstance()->setHomeLatLongAlt(40, 9, 0);
    PlanViewPresenter p;
    mavlink_gps_raw_int_t gps{};
    // The message carries degrees times 10 to the 7th, so -353632620 stands for -35.363262 and
    // 1491652300 for 149.16523. A fix type of 3 is a 3D fix, so the position is a usable one.
    gps.lat = -353632620;
    gps.lon = 1491652300;
    gps.fix_type = 3;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    QTRY_VERIFY(p.vehiclePosition().value(QStringLiteral("valid")).toBool());
    QCOMPARE(p.vehiclePosition().value(QStringLiteral("latitude")).toDouble(), -35.363262);
    const QVariantMap c = p.mapCenter(10, 20);
    QCOMPARE(c.value(QStringLiteral("latitude")).toDouble(), -35.363262);
    QCOMPARE(c.value(QStringLiteral("longitude")).toDouble(), 149.16523);
    // A plan's own first point still comes first.
    p.addWaypoint(kLat, kLon);
    QCOMPARE(p.mapCenter(10, 20).value(QStringLiteral("latitude")).toDouble(), kLat);
    QCOMPARE(p.scaleBar(1.0, 160).value(QStringLiteral("text")).toString(), QStringLiteral("100 m"));
    SettingsHandler::getInstance()->setHomeLatLongAlt(0, 0, 0);
}

// A vehicle whose type the station does not know gets no mission: its take-off would be a guess.
void TestPlanViewPresenter::uploadNeedsAKnownVehicleType()
{
    if (!MySerialPort::getInstance()->hasVehicleHeartbeat()) {
        const QString failure = openPlanLink(m_vehicle);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    const FakeVehicle::Heartbeat copter = m_vehicle.heartbeat();
    FakeVehicle::Heartbeat other = copter;
    // Only the autopilot field changes; the rest of the heartbeat stays that of the copter. That
    // alone must make the station drop the type it had recognised, and the wait below lets the
    // heartbeat arrive first.
    other.autopilot = MAV_AUTOPILOT_PX4;
    m_vehicle.setHeartbeat(other);
    m_vehicle.sendHeartbeat();
    QTRY_VERIFY(VehicleTypeManager::getInstance()->getVehicleType().isEmpty());
    // Taken once the type is unknown, so the loop at the end looks only at frames from the refused
    // upload onwards. An upload opens with a mission count message, so the absence of one shows
    // that no transfer began.
    const int from = m_vehicle.frameCount();
    QCOMPARE(p.uploadRefusal(), QStringLiteral("The vehicle's type is not known yet, so its take-off command is not either."));
    QVERIFY(!p.uploadMission());
    // Restores the heartbeat for the tests that follow on the same vehicle, and shows that the
    // refusal lifts by itself once the type is known again.
    m_vehicle.setHeartbeat(copter);
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(VehicleTypeManager::getInstance()->getVehicleType(), QStringLiteral("QuadCopter"));
    QVERIFY(p.uploadRefusal().isEmpty());
    // Nothing of a mission went out while the type was unknown (the barrier: the heartbeats since).
    for (int i = from; i < m_vehicle.frameCount(); ++i)
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_MISSION_COUNT);
}

void TestPlanViewPresenter::uploadNeedsALinkAndAPlan()
{
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    // The plan is complete at this point, so the missing link is the only reason left for the
    // refusal. Connecting below makes the same plan acceptable without another edit.
    QVERIFY(!MySerialPort::getInstance()->isLinkOpen());
    QCOMPARE(p.uploadRefusal(), QStringLiteral("Connect to the vehicle before uploading."));
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("Connect to the vehicle before uploading."));
    QVERIFY(!p.uploading());

    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The vehicle's first heartbeat tells the station what it is.
    QTRY_VERIFY(MySerialPort::getInstance()->hasVehicleHeartbeat());
    QVERIFY(p.uploadRefusal().isEmpty());
    QVERIFY(p.deleteWaypoint(1));
    QCOMPARE(p.uploadRefusal(), QStringLiteral("The mission needs a waypoint besides home."));
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("The mission needs a waypoint besides home."));
    p.clearPlan();
    QVERIFY(drawField(p));
    QVERIFY(!p.uploadMission());
    // Drawing an area does not turn the plan into a survey, so the waypoint rule still applies.
    // Generating would set the plan type to 1; doing that by hand on the next line reaches the
    // survey's own refusal without a pattern.
    QCOMPARE(p.message(), QStringLiteral("The mission needs a waypoint besides home."));
    SettingsHandler::getInstance()->setMissionPlanType(1);
    QCOMPARE(p.uploadRefusal(), QStringLiteral("Generate the survey before uploading."));
    QVERIFY(!p.uploadMission());
    QCOMPARE(p.message(), QStringLiteral("Generate the survey before uploading."));
    QVERIFY(m_vehicle.missionUploadsCompleted() == 0);
}

void TestPlanViewPresenter::uploadSurveyToTheVehicle()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
    // The count covers the vehicle's whole life, so the test checks for one more than before and
    // does not depend on earlier uploads.
    const int before = m_vehicle.missionUploadsCompleted();
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVariantMap parameters = p.defaultSurveyParameters();
    parameters.insert(QStringLiteral("altitude"), QStringLiteral("35"));
    QVERIFY(p.generateSurvey(parameters));
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();

    QSignalSpy progress(&p, &PlanViewPresenter::uploadChanged);
    // True means the upload has started, not that it is finished. The outcome comes later through
    // the event loop, which is why the running state can be checked right after the call and the
    // result only after the wait.
    QVERIFY2(p.uploadMission(), qPrintable(p.message()));
    QVERIFY(p.uploading());
    QVERIFY(!p.canUpload());
    QVERIFY(!p.uploadMission()); // one at a time
    QCOMPARE(p.message(), QStringLiteral("An upload is already running."));
    QCOMPARE(p.uploadRefusal(), p.message());
    QTRY_VERIFY_WITH_TIMEOUT(!p.uploading(), 15000);
    QCOMPARE(p.message(), QStringLiteral("The vehicle accepted the mission."));
    QCOMPARE(p.uploadProgress(), 1.0);
    QVERIFY(progress.count() > 3); // the bar moved with the vehicle's requests
    QCOMPARE(m_vehicle.missionUploadsCompleted(), before + 1);

    // What the vehicle holds: every generated point at the survey altitude, in order.
    const QList<mavlink_mission_item_int_t> items = m_vehicle.mission(0);
    QList<QGeoCoordinate> received;
    for (const mavlink_mission_item_int_t &item : items) {
        // Sequence 0 holds the home position and is skipped, and the command filter leaves out
        // items such as the take-off. What remains should match the generated points one for one.
        if (item.command == MAV_CMD_NAV_WAYPOINT && item.seq > 0)
            received.append(QGeoCoordinate(item.x / 1e7, item.y / 1e7, item.z));
    }
    QCOMPARE(received.size(), points.size());
    for (int i = 0; i < points.size(); ++i) {
        // Coordinates travel as integers of 1e-7 degree, about 1 cm, so exact equality cannot be
        // expected; 5 cm leaves room for that rounding. Comparing by index also checks the order.
        QVERIFY2(received.at(i).distanceTo(points.at(i)) < 0.05, qPrintable(QString::number(i)));
        QCOMPARE(received.at(i).altitude(), 35.0);
    }
}

void TestPlanViewPresenter::uploadRefusedByTheVehicle()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_vehicle.setMissionUploadResult(MAV_MISSION_ERROR);
    PlanViewPresenter p;
    p.addWaypoint(kLat, kLon);
    p.addWaypoint(kLat + kDLat, kLon);
    QSignalSpy answers(&p, &PlanViewPresenter::answered);
    // The call succeeds because the transfer can begin; the refusal arrives with the vehicle's
    // final acknowledgement. It is therefore looked for in the last answer, not in the return
    // value.
    QVERIFY(p.uploadMission());
    QTRY_VERIFY_WITH_TIMEOUT(!p.uploading(), 15000);
    QCOMPARE(answers.last().at(0).toBool(), false);
    QCOMPARE(p.message(), QStringLiteral("Mission upload refused by the vehicle (result %1)").arg(MAV_MISSION_ERROR));
    QVERIFY(p.canUpload()); // the operator may try again
    m_vehicle.setMissionUploadResult(MAV_MISSION_ACCEPTED);
}

void TestPlanViewPresenter::fenceOfTheSurvey()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    PlanViewPresenter p;
    p.setTool(PlanViewPresenter::SurveyTool);
    p.mapClicked(kLat, kLon);
    p.mapClicked(kLat, kLon + kDLon);
    QVERIFY(!p.uploadFence());
    QCOMPARE(p.message(), QStringLiteral("Draw an area of at least 3 corners first."));
    p.mapClicked(kLat + kDLat, kLon + kDLon);
    p.mapClicked(kLat + kDLat, kLon);
    QVERIFY(p.generateSurvey(p.defaultSurveyParameters()));
    SettingsHandler::getInstance()->setHomeLatLongAlt(kLat - kDLat, kLon, 0);

    const int from = m_vehicle.frameCount();
    QVERIFY2(p.uploadFence(), qPrintable(p.message()));
    QCOMPARE(p.message(), QStringLiteral("Fence sent to the vehicle."));
    // The return point and the outline grown around the field, every point once.
    const auto fencePoint = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_POINT; };
    // Waits for a first group of fence points and then a little longer for the rest, because the
    // total is known only from the count field inside the messages.
    QVERIFY(m_vehicle.waitForFrames(fencePoint, 4, 5000, from));
    QTest::qWait(200);
    QList<mavlink_fence_point_t> points;
    const QList<FakeVehicle::Frame> frames = m_vehicle.frames();
    for (int i = from; i < frames.size(); ++i) {
        if (frames.at(i).msgid == MAVLINK_MSG_ID_FENCE_POINT)
            points.append(frames.at(i).decode<mavlink_fence_point_t>());
    }
    QVERIFY(points.size() >= 5);
    // Each message states the total, and all must agree on it. Indexes go into a set, so a
    // repeated message counts once, and a set as large as the total means no index is missing.
    const int count = points.first().count;
    QSet<int> indexes;
    for (const mavlink_fence_point_t &point : points) {
        QCOMPARE(int(point.count), count);
        indexes.insert(point.idx);
    }
    QCOMPARE(indexes.size(), count);
    // Every outline point lies outside the drawn field, none far from it.
    for (const mavlink_fence_point_t &point : points) {
        // Index 0 is the return point, which is not part of the outline and may lie anywhere.
        if (point.idx == 0)
            continue;
        const bool inside = point.lat > kLat && point.lat < kLat + kDLat && point.lng > kLon && point.lng < kLon + kDLon;
        QVERIFY(!inside);
        // The distance is measured from the middle of the field, so a limit of kDLat allows half
        // the field's height beyond its southern and northern edges.
        QVERIFY(qAbs(point.lat - (kLat + kDLat / 2)) < kDLat);
    }
    SettingsHandler::getInstance()->setHomeLatLongAlt(0, 0, 0);
}

void TestPlanViewPresenter::saveClearOpenGivesTheSameRows()
{
    PlanViewPresenter p;
    QVERIFY(p.addWaypoint(kLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon + kDLon));
    QVERIFY(p.setWaypointAltitude(2, QStringLiteral("42.5")));
    QVERIFY(p.addRallyPoint(kLat + kDLat / 2, kLon + kDLon / 2));
    // Snapshots taken before the plan is saved and cleared. The reopened plan is compared with
    // these copies, as the live lists are emptied in between.
    const QVariantList rows = p.waypoints();
    const QVariantList rally = p.rallyPoints();

    // A new project and its first plan, then a second plan into the existing project.
    QString text = p.savePlan(QStringLiteral("Field A"), QStringLiteral("North"));
    QVERIFY2(p.message() == text && text.contains(QStringLiteral("saved")), qPrintable(text));
    QVERIFY(QFile::exists(QStringLiteral("VantrelWorkspace/Field A/North/Mission.json")));
    text = p.savePlan(QStringLiteral("Field A"), QStringLiteral("South"));
    QVERIFY2(text.contains(QStringLiteral("saved")), qPrintable(text));
    // Exact lists are expected: the second save must join the existing project instead of making
    // another, and the workspace must hold no projects left from elsewhere.
    QCOMPARE(p.projectNames(), QStringList{QStringLiteral("Field A")});
    QCOMPARE(p.planNames(QStringLiteral("Field A")), (QStringList{QStringLiteral("North"), QStringLiteral("South")}));

    p.clearPlan();
    QCOMPARE(p.waypointCount(), 0);
    QVERIFY(p.rallyPoints().isEmpty());

    text = p.openPlan(QStringLiteral("Field A"), QStringLiteral("North"));
    QVERIFY2(text.contains(QStringLiteral("opened")), qPrintable(text));
    const QVariantList opened = p.waypoints();
    QCOMPARE(opened.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap want = rows.at(i).toMap();
        const QVariantMap got = opened.at(i).toMap();
        // Coordinates are compared with a tolerance because they pass through a text file;
        // altitudes such as 42.5 must come back exactly.
        QVERIFY2(qAbs(got.value("latitude").toDouble() - want.value("latitude").toDouble()) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY2(qAbs(got.value("longitude").toDouble() - want.value("longitude").toDouble()) < 1e-6, qPrintable(QString::number(i)));
        QCOMPARE(got.value("altitude").toDouble(), want.value("altitude").toDouble());
    }
    QCOMPARE(opened.at(2).toMap().value("altitude").toDouble(), 42.5);
    QCOMPARE(p.rallyPoints().size(), rally.size());
    // Saving the opened plan again overwrites it in place.
    text = p.savePlan(QStringLiteral("Field A"), QStringLiteral("North"));
    QVERIFY2(text.contains(QStringLiteral("saved")), qPrintable(text));
}

void TestPlanViewPresenter::savePlanRefusals_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<bool>("withWaypoints");
    QTest::newRow("empty project") << QString() << QStringLiteral("P") << true;
    // Joined to the workspace path, ".." would lead one level up and put the plan's folder next to
    // the workspace. The separators in the following rows would create nested folders in the same
    // way.
    QTest::newRow("dotdot project") << QStringLiteral("..") << QStringLiteral("P") << true;
    QTest::newRow("slash plan") << QStringLiteral("Proj") << QStringLiteral("a/b") << true;
    QTest::newRow("backslash plan") << QStringLiteral("Proj") << QStringLiteral("a\\b") << true;
    QTest::newRow("blank plan") << QStringLiteral("Proj") << QStringLiteral("  ") << true;
    QTest::newRow("no waypoints") << QStringLiteral("Proj") << QStringLiteral("P") << false;
}

void TestPlanViewPresenter::savePlanRefusals()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QFETCH(bool, withWaypoints);
    PlanViewPresenter p;
    if (withWaypoints)
        QVERIFY(p.addWaypoint(kLat, kLon));
    // Set up after the waypoint is placed, since that gives an answer of its own; savePlan() must
    // then give exactly one, and a negative one.
    QSignalSpy answered(&p, &PlanViewPresenter::answered);
    p.savePlan(project, plan);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toBool(), false);
    // Nothing was made anywhere, inside the workspace or next to it.
    QVERIFY(!QDir(QStringLiteral("VantrelWorkspace/Proj")).exists());
    QVERIFY(!QDir(QStringLiteral("P")).exists());
    QVERIFY(!QDir(QStringLiteral("a")).exists());
}

void TestPlanViewPresenter::openMissingPlanKeepsThePlan()
{
    PlanViewPresenter p;
    QVERIFY(p.addWaypoint(kLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon));
    const QString text = p.openPlan(QStringLiteral("Nowhere"), QStringLiteral("Nothing"));
    // The returned text is the only sign of the failure here. The plan on screen must stay as it
    // was, so a failed open may not clear the lists before it knows that the file can be read.
    QVERIFY(!text.contains(QStringLiteral("opened")));
    QCOMPARE(p.waypointCount(), 2);
}

void TestPlanViewPresenter::cleanupTestCase()
{
    // Runs once after the last test. The link that the tests left open is closed first, and then
    // the vehicle at its other end stops.
    MySerialPort::getInstance()->closeSerialPort(0);
    m_vehicle.stop();
}

// Runs on a core application without a display, which still provides the event loop that the
// signals, the link and the waits need. The include below is required because a class with
// Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestPlanViewPresenter)

#include "tst_planviewpresenter.moc"
