// Dragging a generated plan and its fence: every point moves by the drag's distance and bearing
// from where it was before the drag began, and the release rebuilds the rows.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/dragandupdateplan.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncreator.h"

#include <QtTest>

namespace {

MissionHelper *geo() { return MissionHelper::getInstance(); }
// Distance in metres as the mission helper computes it; moved() uses the same helper, so the
// expected and actual positions rest on one earth model.
double metres(const QGeoCoordinate &a, const QGeoCoordinate &b) { return geo()->calcDistanceBetweenTwoWaypoint(a, b); }
QGeoCoordinate moved(const QGeoCoordinate &from, double m, double bearing)
{
    return geo()->calcDestinationGeocoordFromHeading(from, m, bearing);
}

// Every point of `actual` lies `distance` metres from its `source` on `bearing`.
bool movedBy(const QList<QGeoCoordinate> &actual, const QList<QGeoCoordinate> &sources, double distance,
             double bearing)
{
    // The size check comes first because the loop indexes both lists by the same i. Two empty
    // lists pass, so a test that expects points must compare against a non-empty source.
    if (actual.size() != sources.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        // The tolerance is one micrometre, which leaves room for floating-point rounding but not
        // for a different distance or bearing.
        if (metres(actual.at(i), moved(sources.at(i), distance, bearing)) > 1e-6)
            return false;
    }
    return true;
}

QList<QGeoCoordinate> pathPoints(const QGeoPath &path)
{
    return path.path();
}

// Four corners of a rectangle, about 111 m north to south and 54 m east to west at this latitude.
const QList<QGeoCoordinate> kSurvey{{12.0, 77.0}, {12.001, 77.0}, {12.001, 77.0005}, {12.0, 77.0005}};
// Three vertices against the survey's four, so a mission list and a fence list that were swapped
// would already fail on size in movedBy().
const QList<QGeoCoordinate> kFence{{11.9995, 76.9995}, {12.0015, 76.9995}, {12.0015, 77.001}};

} // namespace

// The tests drive process-wide singletons, so state outlives each test function. init() clears the
// lists and paths, and each test then sets its own mission plan type, which init() does not reset.
class TestDragAndUpdatePlan : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void surveyPlanMovesWithItsFence();
    void dragIsMeasuredFromTheUnmovedSources();
    void noDragLeavesEverythingInPlace();
    void waypointPlanCannotBeDragged();
    void surveyPlanWithoutFence();
    void corridorPlan();
    void circularPlanMovesItsHandle();

private:
    void surveyPlan(bool withFence);
    // Both pointers are fetched when the test object is constructed, which QTEST_MAIN does after
    // it has created the application object.
    MainWindowGlobalContext *m_context = MainWindowGlobalContext::getInstance();
    DragAndUpdatePlan *m_drag = DragAndUpdatePlan::getInstance();
};

// QtTest calls this before each test function. Rows, paths or moved points left by one test would
// otherwise add to the counts the next one checks.
void TestDragAndUpdatePlan::init()
{
    PlanLists::shared().listModel.clearDataMarkers();
    m_context->m_pathController.clearGeoPath();
    m_context->m_pathController.clearGeofenceGeoPath();
    m_context->m_pathController.clearCorridorPath();
    m_context->m_geoFencePolygon.clearGeoFenceRows();
    m_drag->clearDraggedListCoord();
    // These settings differ from the "30" and "5" the tests put in their rows, so a row's altitude
    // and speed show whether it was rebuilt on release or left alone.
    SettingsHandler::getInstance()->setFlightAltitude(45);
    SettingsHandler::getInstance()->setFlightSpeed(7.5);
}

// Loads the same survey into the generator and the drawn path, with an optional fence in both its
// rows and its drawn path. Call it after init(), since it only appends to the rows and paths.
void TestDragAndUpdatePlan::surveyPlan(bool withFence)
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    SurveyPatternCreator::getInstance()->setSurveyWaypointList(kSurvey);
    for (const QGeoCoordinate &p : kSurvey)
        m_context->m_pathController.addGeoCoordinates(p);
    // Only the first and last points become rows. A later count of four therefore proves that the
    // release builds rows from the moved points and does not shift the existing two.
    PlanLists::shared().listModel.addAsset(kSurvey.first(), "30", "5", "", "0", "0", "0", "0", "0", "0");
    PlanLists::shared().listModel.addAsset(kSurvey.last(), "30", "5", "", "0", "0", "0", "0", "0", "0");
    if (withFence) {
        for (const QGeoCoordinate &p : kFence) {
            // The fence altitude is left empty, so the "45" found after the release can only come
            // from the settings.
            m_context->m_geoFencePolygon.addGeoFenceAsset(p, "", "", "");
            m_context->m_pathController.addGeofenceCoordinates(p);
        }
    }
}

void TestDragAndUpdatePlan::surveyPlanMovesWithItsFence()
{
    surveyPlan(true);
    const QGeoCoordinate from(12.0005, 77.0002);
    const QGeoCoordinate to = moved(from, 100, 90);
    m_drag->getUpdatedCoordList(from, to);
    // The drag is given two positions and no bearing, so the expected bearing is derived from the
    // same two positions. At 100 m, an error of about 6e-7 degree would already use up the
    // micrometre tolerance, so the nominal 90 is not used.
    const double bearing = geo()->calcHeadingBetweenTwoGeocoordinates(from, to);

    QCOMPARE(m_drag->updatedCoord(), to);
    QVERIFY(std::fabs(m_drag->dragDistance() - 100) < 1e-6);
    QVERIFY(movedBy(m_drag->movedMission(), kSurvey, 100, bearing));
    QVERIFY(movedBy(m_drag->movedFence(), kFence, 100, bearing));
    QVERIFY(movedBy(pathPoints(m_context->m_pathController.geoPath()), kSurvey, 100, bearing));
    // The drawn fence is a closed ring: its closing vertex follows the first.
    QList<QGeoCoordinate> ring = kFence;
    ring.append(kFence.first());
    QVERIFY(movedBy(pathPoints(m_context->m_pathController.geofencePath()), ring, 100, bearing));
    // While dragging the waypoint list is empty and the generator's points stay where they were.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 0);
    QCOMPARE(SurveyPatternCreator::getInstance()->surveyWaypointList(), kSurvey);
    // Unlike the waypoint rows, the fence rows are still present during the drag.
    QCOMPARE(m_context->m_geoFencePolygon.getGeoFenceListCount(), 3);

    m_drag->updateListModel();
    MyListModel &rows = PlanLists::shared().listModel;
    QCOMPARE(rows.getListCount(), kSurvey.size());
    for (int i = 0; i < kSurvey.size(); ++i) {
        const QGeoCoordinate row(rows.getLatitudeFromList(i), rows.getLongitudeFromList(i));
        // One micrometre is about 9e-12 degree of latitude, so a row rounded to seven decimals, up
        // to about 5 mm off, would fail. The moved points must still be held after the release for
        // this comparison, so the clear comes last.
        QVERIFY(metres(row, m_drag->movedMission().at(i)) < 1e-6);
        QCOMPARE(rows.rows().at(i).getAltitude(), QStringLiteral("45"));
        QCOMPARE(rows.rows().at(i).getSpeed(), QStringLiteral("7.5"));
    }
    GeoFencePolygon &fence = m_context->m_geoFencePolygon;
    QCOMPARE(fence.getGeoFenceListCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QGeoCoordinate v(fence.getFenceLatitudeFromList(i), fence.getFenceLongitudeFromList(i));
        // Fence rows are checked against the original vertices and not movedFence(), which ties
        // the released result directly to the source.
        QVERIFY(metres(v, moved(kFence.at(i), 100, bearing)) < 1e-6);
    }
    QCOMPARE(fence.getGeoFenceListData().at(0).getAltitude(), QStringLiteral("45"));

    m_drag->clearDraggedListCoord();
    QVERIFY(m_drag->movedMission().isEmpty());
    QVERIFY(m_drag->movedFence().isEmpty());
}

void TestDragAndUpdatePlan::dragIsMeasuredFromTheUnmovedSources()
{
    surveyPlan(true);
    const QGeoCoordinate from(12.0005, 77.0002);
    // Both calls pass the same start, as successive positions within one drag do, so the second
    // result has to replace the first.
    m_drag->getUpdatedCoordList(from, moved(from, 40, 0));
    m_drag->getUpdatedCoordList(from, moved(from, 70, 0));
    const QGeoCoordinate to = moved(from, 70, 0);
    const double bearing = geo()->calcHeadingBetweenTwoGeocoordinates(from, to);
    // 70 m in all, not 40 + 70.
    QVERIFY(movedBy(m_drag->movedMission(), kSurvey, 70, bearing));
    QVERIFY(movedBy(m_drag->movedFence(), kFence, 70, bearing));
    // The first call already rewrote the drawn path, so this fails if the path is shifted from its
    // own current points.
    QVERIFY(movedBy(pathPoints(m_context->m_pathController.geoPath()), kSurvey, 70, bearing));
}

void TestDragAndUpdatePlan::noDragLeavesEverythingInPlace()
{
    surveyPlan(true);
    const QGeoCoordinate at(12.0005, 77.0002);
    m_drag->getUpdatedCoordList(at, at);
    // QCOMPARE on doubles uses a relative tolerance, so against 0.0 only an exact zero passes.
    QCOMPARE(m_drag->dragDistance(), 0.0);
    // With zero distance the bearing has no effect, so 0 serves here. The lists must still be
    // filled: an empty result would fail the size check.
    QVERIFY(movedBy(m_drag->movedMission(), kSurvey, 0, 0));
    QVERIFY(movedBy(m_drag->movedFence(), kFence, 0, 0));
}

void TestDragAndUpdatePlan::waypointPlanCannotBeDragged()
{
    SettingsHandler::getInstance()->setMissionPlanType(0);
    for (const QGeoCoordinate &p : kSurvey) {
        PlanLists::shared().listModel.addAsset(p, "30", "5", "", "0", "0", "0", "0", "0", "0");
        m_context->m_pathController.addGeoCoordinates(p);
    }
    for (const QGeoCoordinate &p : kFence)
        m_context->m_geoFencePolygon.addGeoFenceAsset(p, "", "", "");
    const QGeoCoordinate from(12.0005, 77.0002);
    m_drag->getUpdatedCoordList(from, moved(from, 100, 90));
    QVERIFY(m_drag->movedMission().isEmpty());
    QVERIFY(m_drag->movedFence().isEmpty());
    QCOMPARE(pathPoints(m_context->m_pathController.geoPath()), kSurvey);
    // With nothing moved, the release must keep the rows as they are. The altitude still reading
    // "30" and not "45" shows they were not rebuilt.
    m_drag->updateListModel();
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 4);
    QCOMPARE(PlanLists::shared().listModel.rows().at(0).getAltitude(), QStringLiteral("30"));
    QCOMPARE(m_context->m_geoFencePolygon.getGeoFenceListCount(), 3);
    QCOMPARE(m_context->m_geoFencePolygon.getFenceLatitudeFromList(0), kFence.at(0).latitude());
}

void TestDragAndUpdatePlan::surveyPlanWithoutFence()
{
    surveyPlan(false);
    const QGeoCoordinate from(12.0005, 77.0002);
    m_drag->getUpdatedCoordList(from, moved(from, 30, 200));
    QCOMPARE(m_drag->movedMission().size(), kSurvey.size());
    QVERIFY(m_drag->movedFence().isEmpty());
    // An empty moved fence must not create fence rows on release, while the mission rows are still
    // rebuilt.
    m_drag->updateListModel();
    QCOMPARE(PlanLists::shared().listModel.getListCount(), kSurvey.size());
    QCOMPARE(m_context->m_geoFencePolygon.getGeoFenceListCount(), 0);
}

void TestDragAndUpdatePlan::corridorPlan()
{
    SettingsHandler::getInstance()->setMissionPlanType(5);
    const QList<QGeoCoordinate> line{{12.001, 77.0}, {12.0, 77.0}};
    for (const QGeoCoordinate &p : line)
        PlanLists::shared().listModel.addAsset(p, "30", "5", "", "0", "0", "0", "0", "0", "0");
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    // No coordinates are passed in, yet centreLine() later equals the line, so the waypoint rows
    // have to be filled before this call.
    corridor->generateSurveyCorridorArea(10, 1, 90, 50, 25, 100, 50, 10, 5472, 3648);
    for (const QGeoCoordinate &p : line)
        m_context->m_pathController.addGeoCoordinates(p);
    // Lanes and band are copied before the drag, so the later checks compare against unmoved
    // values.
    const QList<QGeoCoordinate> lanes = corridor->corridorAreaSurveyPlan();
    QCOMPARE(lanes.size(), 4);
    const QList<QGeoCoordinate> band = [&] {
        QList<QGeoCoordinate> v;
        for (const GeofenceData &r : m_context->m_geoFencePolygon.getGeoFenceListData())
            v.append(QGeoCoordinate(r.getLatitude().toDouble(), r.getLongitude().toDouble()));
        return v;
    }();
    QCOMPARE(band.size(), 4);

    const QGeoCoordinate from(12.0005, 77.0);
    const QGeoCoordinate to = moved(from, 250, 45);
    m_drag->getUpdatedCoordList(from, to);
    const double bearing = geo()->calcHeadingBetweenTwoGeocoordinates(from, to);
    // The moved mission is the two-point centre line, while the four lanes are moved only in the
    // drawn corridor path.
    QVERIFY(movedBy(m_drag->movedMission(), line, 250, bearing));
    QVERIFY(movedBy(pathPoints(m_context->m_pathController.corridorPath()), lanes, 250, bearing));
    QVERIFY(movedBy(m_drag->movedFence(), band, 250, bearing));
    // The corridor's own lists are not moved: the next generation runs over the moved rows.
    QCOMPARE(corridor->corridorAreaSurveyPlan(), lanes);
    QCOMPARE(corridor->centreLine(), line);

    m_drag->updateListModel();
    // Two rows, not four: the release writes back the centre line and leaves the lanes out of the
    // waypoint list.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 2);
    const QGeoCoordinate first(PlanLists::shared().listModel.getLatitudeFromList(0),
                               PlanLists::shared().listModel.getLongitudeFromList(0));
    QVERIFY(metres(first, moved(line.first(), 250, bearing)) < 1e-6);
    QCOMPARE(m_context->m_geoFencePolygon.getGeoFenceListCount(), 4);
}

void TestDragAndUpdatePlan::circularPlanMovesItsHandle()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    const QList<QGeoCoordinate> circle{{12.0, 77.0}, {12.001, 77.001}, {12.0, 77.002}, {11.999, 77.001}};
    for (const QGeoCoordinate &p : circle) {
        PlanLists::shared().listModel.addAsset(p, "30", "5", "", "0", "0", "0", "0", "0", "0");
        m_context->m_pathController.addGeoCoordinates(p);
    }
    // The drawn path now has five points against four rows, so the moved path is compared with a
    // closed copy and movedMission() with the open circle.
    m_context->m_pathController.addGeoCoordinates(circle.first()); // closing point
    const QGeoCoordinate from(12.0, 77.001);
    const QGeoCoordinate to = moved(from, 60, 300);
    m_drag->getUpdatedCoordList(from, to);
    const double bearing = geo()->calcHeadingBetweenTwoGeocoordinates(from, to);
    QVERIFY(movedBy(m_drag->movedMission(), circle, 60, bearing));
    // The rows stay until the release.
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 4);
    QCOMPARE(PlanLists::shared().listModel.getLatitudeFromList(0), 12.0);
    QList<QGeoCoordinate> closed = circle;
    closed.append(circle.first());
    QVERIFY(movedBy(pathPoints(m_context->m_pathController.geoPath()), closed, 60, bearing));
    const QGeoCoordinate handle = GenerateCircularMission::getInstance()->getResizeIconCoord();
    // The handle sits 2 m beyond the moved first point along the drag bearing, so here it ends up
    // about 62 m from the first point's old position.
    QVERIFY(metres(handle, moved(m_drag->movedMission().first(), 2.0, bearing)) < 1e-6);

    m_drag->updateListModel();
    QCOMPARE(PlanLists::shared().listModel.getListCount(), 4);
    // Index 2 is the point opposite the first, which shows that the rebuilt rows keep their order.
    QVERIFY(metres(QGeoCoordinate(PlanLists::shared().listModel.getLatitudeFromList(2), PlanLists::shared().listModel.getLongitudeFromList(2)),
                   moved(circle.at(2), 60, bearing)) < 1e-6);
}

// Supplies main(). The class with Q_OBJECT is declared in this source file, so its moc output has
// to be included below, after the declaration.
QTEST_MAIN(TestDragAndUpdatePlan)
#include "tst_dragandupdateplan.moc"
