// Plan map lines: the mission path, the closed rings, the direction arrows they feed, saving the path.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missiondirection.h"
#include "mission/pathcontroller.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A, B, C and D are the corners of a square with 0.01 degree sides, in ring order; P and Q lie
// outside it. All six differ, so comparing lists also proves the order of the points.
const QGeoCoordinate A(10, 10), B(10, 10.01), C(10.01, 10.01), D(10.01, 10), P(10.005, 10.02), Q(9.99, 10.005);

QList<QGeoCoordinate> points(const QGeoPath &path)
{
    return path.path();
}

// This one model is shared by all PathController objects in the program, so arrows drawn by one
// test or path stay until they are cleared or redrawn.
MissionDirection &arrows()
{
    return MainWindowGlobalContext::getInstance()->m_missionDirection;
}

// The arrows as texts, for comparing two ways of building them.
QStringList arrowTexts(const MissionDirection &model)
{
    QStringList texts;
    for (int i = 0; i < model.rowCount(); ++i) {
        const QModelIndex index = model.index(i);
        // Latitude, longitude and angle are joined into one text per arrow, so a single list
        // comparison covers the number, order and values of the arrows.
        texts << model.data(index, MissionDirection::DirectionMidLatitudeRole).toString() + QLatin1Char(',')
                + model.data(index, MissionDirection::DirectionMidLongitudeRole).toString() + QLatin1Char(',')
                + model.data(index, MissionDirection::DirectionMidAngleRole).toString();
    }
    return texts;
}

// Calculates the arrows in one go from the full list, in a local model that leaves the shared one
// alone. Tests compare this with arrows that grew point by point.
QStringList expectedArrows(const QList<QGeoCoordinate> &list)
{
    MissionDirection fresh;
    fresh.calcMidCoordinates(list);
    return arrowTexts(fresh);
}

// The latitude rises with every step, so neighbouring points never coincide. The longitude swings
// to alternating sides by up to six steps (+1 for i = 1, -2 for i = 2, 0 for i = 7), which gives
// the legs different directions.
QGeoCoordinate spiral(int i)
{
    return QGeoCoordinate(47.0 + 0.0001 * i, 8.0 + 0.0001 * (i % 7) * (i % 2 ? 1 : -1));
}

} // namespace

// Each test makes its own PathController, edits one of its lines and compares the stored points,
// counters and signal counts. The plan type, the waypoint rows and the arrows are shared by the
// program, so init() and cleanup() put them back around every test.
class TestPathController : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ringAdd();
    void ringRemove_data();
    void ringRemove();
    void ringInsert();
    void ringReplaceKeepsClosingPoint();
    void ringRefusesBadInput();
    void obstacleRingAndCircles();
    void homePointOnlyFirst();
    void arrowsFollowAppends();
    void arrowsRebuiltAfterOutsideChange();
    void circularClosingPoint();
    void missionEditsByIndex();
    void invalidCoordinateNotStored();
    void otherLines();
    void saveAsFileJson();
    void saveAsFileJsonReportsFailure();
};

// Type 0 is the plan type under which appended points grow the arrows. The arrows must start
// empty, since the tests count them from the first append.
void TestPathController::init()
{
    SettingsHandler::getInstance()->setMissionPlanType(0);
    PlanLists::shared().listModel.clearDataMarkers();
    arrows().clearSurveyMidCoord();
}

// The circular and survey tests end or may stop under another plan type. Qt Test calls this after
// a failed test too, so that type and the shared rows do not reach the next one.
void TestPathController::cleanup()
{
    SettingsHandler::getInstance()->setMissionPlanType(0);
    PlanLists::shared().listModel.clearDataMarkers();
}

// A fence ring is closed from its first vertex on, and each later vertex goes in before the
// closing point: {A, A} becomes {A, B, A}, then {A, B, C, A}. The ring count includes the closing
// point.
void TestPathController::ringAdd()
{
    PathController path;
    QSignalSpy notified(&path, &PathController::geofencePathChanged);
    path.addGeofenceCoordinates(A);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, A}));
    QCOMPARE(path.geofenceRingCount(), 2);
    // The first vertex is stored twice, as start and as closing point, and each of the two is
    // announced.
    QCOMPARE(notified.count(), 2);
    path.addGeofenceCoordinates(B);
    path.addGeofenceCoordinates(C);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, B, C, A}));
    QCOMPARE(path.geofenceRingCount(), 4);
    path.addGeofenceCoordinates(D);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, B, C, D, A}));
    QCOMPARE(path.geofenceRingCount(), 5);

    path.clearGeofenceGeoPath();
    QCOMPARE(path.geofencePath().size(), 0);
    QCOMPARE(path.geofenceRingCount(), 0);
    // Clearing must reset the count as well, so that the next vertex again counts as the first and
    // is stored twice.
    path.addGeofenceCoordinates(B);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({B, B}));
}

void TestPathController::ringRemove_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<QGeoCoordinate>>("ring");
    QTest::addColumn<int>("count");

    // Removing the closing point puts it back.
    QTest::newRow("closing point") << 3 << QList<QGeoCoordinate>({A, B, C, A}) << 4;
    QTest::newRow("middle vertex") << 1 << QList<QGeoCoordinate>({A, C, A}) << 3;
    // The first vertex goes; the old closing point stays where it was.
    QTest::newRow("first vertex") << 0 << QList<QGeoCoordinate>({B, C, A}) << 3;
    // An index outside the ring, on either side, leaves both the points and the count unchanged.
    QTest::newRow("beyond the ring") << 7 << QList<QGeoCoordinate>({A, B, C, A}) << 4;
    QTest::newRow("negative") << -1 << QList<QGeoCoordinate>({A, B, C, A}) << 4;
}

void TestPathController::ringRemove()
{
    QFETCH(int, index);
    QFETCH(QList<QGeoCoordinate>, ring);
    QFETCH(int, count);
    PathController path;
    for (const QGeoCoordinate &c : {A, B, C})
        path.addGeofenceCoordinates(c);
    path.removeGeofenceCoordinateAtIndex(index);
    QCOMPARE(points(path.geofencePath()), ring);
    QCOMPARE(path.geofenceRingCount(), count);
}

void TestPathController::ringInsert()
{
    PathController path;
    for (const QGeoCoordinate &c : {A, B, C})
        path.addGeofenceCoordinates(c);
    path.addGeofenceCoordinatesAtIndex(P, 1);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, P, B, C, A}));
    QCOMPARE(path.geofenceRingCount(), 5);
    // Inserting at 0 makes Q the new start, so the closing point has to become Q too. A stays as
    // an ordinary vertex, and the count rises by one only.
    path.addGeofenceCoordinatesAtIndex(Q, 0);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({Q, A, P, B, C, Q}));
    QCOMPARE(path.geofenceRingCount(), 6);
    // The count keeps following the ring, so a later add lands before the closing point.
    path.addGeofenceCoordinates(D);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({Q, A, P, B, C, D, Q}));
}

void TestPathController::ringReplaceKeepsClosingPoint()
{
    PathController path;
    for (const QGeoCoordinate &c : {A, B, C})
        path.addGeofenceCoordinates(c);
    QSignalSpy notified(&path, &PathController::geofencePathChanged);
    // Unlike an insertion at 0, replacing the first vertex leaves the closing point on the old
    // position A.
    path.replaceFenceCoordinate(0, D);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({D, B, C, A}));
    path.replaceFenceCoordinate(9, P);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({D, B, C, A}));
    // The replacement at index 9 changes nothing but is still announced, hence two signals for one
    // change.
    QCOMPARE(notified.count(), 2);
}

void TestPathController::ringRefusesBadInput()
{
    PathController path;
    for (const QGeoCoordinate &c : {A, B, C})
        path.addGeofenceCoordinates(c);
    path.addGeofenceCoordinates(QGeoCoordinate());
    path.addGeofenceCoordinatesAtIndex(P, 9);
    path.addGeofenceCoordinatesAtIndex(P, -1);
    path.addGeofenceCoordinatesAtIndex(QGeoCoordinate(), 1);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, B, C, A}));
    QCOMPARE(path.geofenceRingCount(), 4);
    // If a refused call had moved the count, this vertex would land in the wrong place. Finding D
    // just before the closing point shows that the count still matches the ring.
    path.addGeofenceCoordinates(D);
    QCOMPARE(points(path.geofencePath()), QList<QGeoCoordinate>({A, B, C, D, A}));
}

void TestPathController::obstacleRingAndCircles()
{
    PathController path;
    QSignalSpy ring(&path, &PathController::obstaclepathChanged);
    QSignalSpy circles(&path, &PathController::obstacleCircleChanged);
    for (const QGeoCoordinate &c : {A, B, C})
        path.addObstacleCoordinate(c);
    QCOMPARE(points(path.obstaclePath()), QList<QGeoCoordinate>({A, B, C, A}));
    QCOMPARE(path.obstacleRingCount(), 4);
    path.removeObsPolygonCoordinateAtIndex(3);
    QCOMPARE(points(path.obstaclePath()), QList<QGeoCoordinate>({A, B, C, A}));
    path.replaceObstaclePolygonCoordinate(1, D);
    QCOMPARE(points(path.obstaclePath()), QList<QGeoCoordinate>({A, D, C, A}));

    // Each added or moved vertex recomputes the outline of the obstacle polygon model.
    ObstaclePolygon &obstacle = MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
    obstacle.clearPolygonData();
    for (const QGeoCoordinate &c : {A, B, C, D})
        obstacle.addPolygonAsset(c, QStringLiteral("0"), QStringLiteral("0"), QString());
    // Filling the model directly does not compute an outline. It appears only after the
    // replacement below goes through the path, which shows that the path triggers the calculation.
    QVERIFY(obstacle.offsetOutline().isEmpty());
    path.replaceObstaclePolygonCoordinate(3, D);
    QCOMPARE(obstacle.offsetOutline().size(), 6);
    obstacle.clearPolygonData();

    // The ring signals of the earlier edits are dropped, so the count below belongs to the circle
    // alone. Adding a circle announces both the ring and the circles, though the ring keeps its
    // four points.
    ring.clear();
    path.addObstacleCircleCoordinate(P, 25);
    QCOMPARE(path.obstacleCircles().size(), 1);
    QCOMPARE(path.obstacleCircles().at(0).centre, P);
    QCOMPARE(path.obstacleCircles().at(0).radius, 25.0);
    QCOMPARE(ring.count(), 1);
    QCOMPARE(circles.count(), 1);
    QCOMPARE(path.obstaclePath().size(), 4);

    path.clearObstaclePolygonGeoPath();
    QCOMPARE(path.obstaclePath().size(), 0);
    QCOMPARE(path.obstacleRingCount(), 0);
    QVERIFY(path.obstacleCircles().isEmpty());
}

// The home point enters the line only while the line is empty, and it never joins the mission
// coordinates. Once a point is there, a further home point is ignored until the line is cleared.
void TestPathController::homePointOnlyFirst()
{
    PathController path;
    QSignalSpy notified(&path, &PathController::geopathChanged);
    path.addHomeGeoCoordinates(A);
    QCOMPARE(notified.count(), 1);
    path.addGeoCoordinates(B);
    QCOMPARE(notified.count(), 1); // an append is not announced by itself
    path.addHomeGeoCoordinates(C);
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({A, B}));
    QCOMPARE(path.missionCoordinates(), QList<QGeoCoordinate>({B}));

    PathController second;
    second.addGeoCoordinates(B);
    second.addHomeGeoCoordinates(A);
    QCOMPARE(points(second.geoPath()), QList<QGeoCoordinate>({B}));
    second.clearGeoPath();
    second.addHomeGeoCoordinates(A);
    QCOMPARE(points(second.geoPath()), QList<QGeoCoordinate>({A}));
    QVERIFY(second.missionCoordinates().isEmpty());
    // The counter includes the home point, so it is 1 while the mission coordinate list is empty.
    QCOMPARE(second.missionPointCount(), 1);
}

// A path of n points has n - 1 legs and so n - 1 arrows: none after the first point and 59 after
// the sixtieth.
void TestPathController::arrowsFollowAppends()
{
    PathController path;
    QList<QGeoCoordinate> list;
    // The spy has to exist before the first append, because the model resets counted here tell
    // growing the arrows apart from rebuilding them.
    QSignalSpy reset(&arrows(), &QAbstractItemModel::modelReset);
    for (int i = 0; i < 60; ++i) {
        path.addGeoCoordinates(spiral(i));
        list << spiral(i);
        QCOMPARE(arrows().rowCount(), qMax(0, i));
    }
    QCOMPARE(arrowTexts(arrows()), expectedArrows(list));
    // In step with the path the arrows grow by one leg per append instead of being rebuilt.
    QVERIFY2(reset.count() <= 1, qPrintable(QString::number(reset.count())));

    // Other plan types leave the arrows alone.
    SettingsHandler::getInstance()->setMissionPlanType(1);
    path.addGeoCoordinates(spiral(60));
    QCOMPARE(arrows().rowCount(), 59);

    // Clearing the path removes the arrows even though the plan type is now 1, under which appends
    // do not touch them.
    path.clearGeoPath();
    QCOMPARE(arrows().rowCount(), 0);
    QVERIFY(path.missionCoordinates().isEmpty());
    QCOMPARE(path.missionPointCount(), 0);
}

void TestPathController::arrowsRebuiltAfterOutsideChange()
{
    PathController path;
    for (int i = 0; i < 5; ++i)
        path.addGeoCoordinates(spiral(i));

    // Someone else redraws the arrows from other points: the next append rebuilds them from the path.
    arrows().clearSurveyMidCoord();
    arrows().calcMidCoordinates({A, B, C});
    // The shared model holds the two arrows of A, B, C while the path had five points. Adding a
    // single leg to those would mix two lines, so after this append all five legs must be the
    // path's own.
    path.addGeoCoordinates(spiral(5));
    QCOMPARE(arrowTexts(arrows()), expectedArrows(path.missionCoordinates()));

    // A removed mission point changes the legs as well.
    path.removeGeoCoordinateAtIndex(2);
    path.addGeoCoordinates(spiral(6));
    QCOMPARE(path.missionCoordinates().size(), 6);
    QCOMPARE(arrowTexts(arrows()), expectedArrows(path.missionCoordinates()));

    // The list emptied on its own (before a generation) starts the arrows afresh.
    path.clearMissionCoordinates();
    path.addGeoCoordinates(A);
    // Only the leg from A to B may appear. An arrow leading from the old last point to A would
    // mean that the emptied list was still being used.
    path.addGeoCoordinates(B);
    QCOMPARE(arrowTexts(arrows()), expectedArrows({A, B}));

    // Two lines share the one arrow model; each append shows the appending line's legs.
    PathController other;
    other.addGeoCoordinates(C);
    other.addGeoCoordinates(D);
    QCOMPARE(arrowTexts(arrows()), expectedArrows({C, D}));
    path.addGeoCoordinates(P);
    QCOMPARE(arrowTexts(arrows()), expectedArrows({A, B, P}));
}

void TestPathController::circularClosingPoint()
{
    SettingsHandler::getInstance()->setMissionPlanType(6);
    // The shared rows are filled in step with the path, 20 each. After the closing point is
    // appended the path holds one point more than the list.
    MyListModel &rows = PlanLists::shared().listModel;
    PathController path;
    QList<QGeoCoordinate> ring;
    for (int i = 0; i < 20; ++i)
        ring << QGeoCoordinate(10 + 0.001 * i, 10);
    for (const QGeoCoordinate &c : ring) {
        rows.addAsset(c, "10", "5", "", "", "", "", "", "", "");
        path.addGeoCoordinates(c);
    }
    QCOMPARE(path.geoPath().size(), 20);
    // The generator appends the first point again: it is the closing point and stays on the first.
    path.addGeoCoordinates(ring.first());
    QCOMPARE(path.geoPath().size(), 21);
    QCOMPARE(path.geoPath().coordinateAt(20), ring.first());

    // Under plan type 6 moving the first point takes the closing point at index 20 along,
    // otherwise the ring would open. Moving index 5 below changes that point alone.
    path.replaceGeoCoordinate(0, P);
    QCOMPARE(path.geoPath().coordinateAt(0), P);
    QCOMPARE(path.geoPath().coordinateAt(20), P);
    path.replaceGeoCoordinate(5, Q);
    QCOMPARE(path.geoPath().coordinateAt(5), Q);
    QCOMPARE(path.geoPath().coordinateAt(20), P);
    QCOMPARE(path.geoPath().coordinateAt(0), P);
    // The mission coordinate list keeps what was appended.
    QCOMPARE(path.missionCoordinates().first(), ring.first());
    // A circular plan draws no arrows through this path, although points were appended.
    QCOMPARE(arrows().rowCount(), 0);

    // In a waypoint plan index 0 is only index 0.
    SettingsHandler::getInstance()->setMissionPlanType(0);
    // The plan type is looked at when the point is replaced, so the same 21 points no longer
    // behave as a ring and the point at index 20 stays on P.
    path.replaceGeoCoordinate(0, A);
    QCOMPARE(path.geoPath().coordinateAt(0), A);
    QCOMPARE(path.geoPath().coordinateAt(20), P);
}

// The line starts with the home point and the mission list does not, so one index can name
// different points in the two. Editing by index has to cope with that offset.
void TestPathController::missionEditsByIndex()
{
    SettingsHandler::getInstance()->setMissionPlanType(1);
    PathController path;
    path.addHomeGeoCoordinates(A);
    path.addGeoCoordinates(B);
    path.addGeoCoordinates(C);
    // The spy is created after the setup, so it counts only the edits that follow.
    QSignalSpy notified(&path, &PathController::geopathChanged);

    // An insertion changes the drawn line only; the mission list keeps B and C.
    path.addCoordinatesAtIndex(P, 1);
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({A, P, B, C}));
    QCOMPARE(path.missionCoordinates(), QList<QGeoCoordinate>({B, C}));
    path.addCoordinatesAtIndex(Q, 9);
    QCOMPARE(path.geoPath().size(), 4);

    // Position 3 exists in the line but not in the mission list (which has no home point).
    path.removeGeoCoordinateAtIndex(3);
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({A, P, B}));
    QCOMPARE(path.missionCoordinates(), QList<QGeoCoordinate>({B, C}));
    // Index 0 takes A out of the line but B out of the mission list, because the same index is
    // applied to both.
    path.removeGeoCoordinateAtIndex(0);
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({P, B}));
    QCOMPARE(path.missionCoordinates(), QList<QGeoCoordinate>({C}));
    path.removeGeoCoordinateAtIndex(7);
    QCOMPARE(path.geoPath().size(), 2);

    path.addGeoCoordinates(B);
    path.removeGeoCoordinates(B); // the last equal point goes
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({P, B}));
    path.removeGeoCoordinates(D);
    QCOMPARE(points(path.geoPath()), QList<QGeoCoordinate>({P, B}));
    // The count is 4 while the line now holds two points, so it must not be used as the line's
    // length.
    QCOMPARE(path.missionPointCount(), 4);
    // Each of the seven insert and remove calls is announced, including those with a bad index or
    // an unknown point. The append of B in between is not.
    QCOMPARE(notified.count(), 7);
}

// A default coordinate and one with a NaN latitude must be refused everywhere at once. If only one
// of the line, the mission list and the counter took them, the three would drift apart.
void TestPathController::invalidCoordinateNotStored()
{
    PathController path;
    path.addGeoCoordinates(A);
    path.addGeoCoordinates(QGeoCoordinate());
    path.addGeoCoordinates(QGeoCoordinate(qQNaN(), 3));
    QCOMPARE(path.geoPath().size(), 1);
    QCOMPARE(path.missionCoordinates().size(), 1);
    QCOMPARE(path.missionPointCount(), 1);
    QCOMPARE(arrows().rowCount(), 0);
}

void TestPathController::otherLines()
{
    PathController path;
    QSignalSpy completed(&path, &PathController::completedPathChanged);
    QSignalSpy corridor(&path, &PathController::corridorPathChanged);
    QSignalSpy outer(&path, &PathController::outerFencePathChanged);
    QSignalSpy dgca(&path, &PathController::dgcaGeopathChanged);

    path.addCompletedPathGeoCoordinates(A);
    path.addCompletedPathGeoCoordinates(B);
    QCOMPARE(points(path.completedPath()), QList<QGeoCoordinate>({A, B}));
    path.clearCompletedPath();
    QCOMPARE(path.completedPath().size(), 0);
    QCOMPARE(completed.count(), 3);

    path.addCooridorPathCoordinates(A);
    path.addCooridorPathCoordinates(B);
    path.replaceCorridorCoordinate(1, C);
    path.replaceCorridorCoordinate(2, D);
    QCOMPARE(points(path.corridorPath()), QList<QGeoCoordinate>({A, C}));
    // Two adds and two replacements give four signals, although the replacement at index 2 lies
    // past the end and changes nothing.
    QCOMPARE(corridor.count(), 4);
    path.clearCorridorPath();
    QCOMPARE(path.corridorPath().size(), 0);

    path.addOuterFenceGeoCoordinates(A);
    path.clearOuterFenceath();
    QCOMPARE(path.outerFencePath().size(), 0);
    QCOMPARE(outer.count(), 2);

    QGeoPath line;
    line.addCoordinate(A);
    path.setDGCAPath(line);
    path.setDGCAPath(line);
    QCOMPARE(dgca.count(), 2); // re-assigned and announced, changed or not
    path.clearDGCAPath();
    QCOMPARE(path.dgcaPath().size(), 0);
}

void TestPathController::saveAsFileJson()
{
    PathController path;
    QVERIFY(path.saveAsFileJson(QStringLiteral("file://path.json")));
    QFile empty(QStringLiteral("path.json"));
    QVERIFY(empty.open(QIODevice::ReadOnly));
    const QJsonArray placeholderOnly = QJsonDocument::fromJson(empty.readAll()).object().value("waypoints").toArray();
    QCOMPARE(placeholderOnly.size(), 1);
    // The array always begins with an object at 0, 0, even for an empty path. Real points
    // therefore start at index 1, and two points give three objects.
    QCOMPARE(placeholderOnly.at(0).toObject(), QJsonObject({{"lat", 0}, {"lon", 0}}));
    empty.close();

    path.addHomeGeoCoordinates(QGeoCoordinate(18.5, 73.8, 100));
    path.addGeoCoordinates(QGeoCoordinate(18.51, 73.81, 120));
    QVERIFY(path.saveAsFileJson(QStringLiteral("path.json")));
    QFile file(QStringLiteral("path.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    const QJsonArray waypoints = QJsonDocument::fromJson(first).object().value("waypoints").toArray();
    QCOMPARE(waypoints.size(), 3);
    // The points carry heights of 100 and 120, but the comparison of the whole object allows only
    // lat and lon in the file.
    QCOMPARE(waypoints.at(1).toObject(), QJsonObject({{"lat", 18.5}, {"lon", 73.8}}));
    QCOMPARE(waypoints.at(2).toObject(), QJsonObject({{"lat", 18.51}, {"lon", 73.81}}));
    QVERIFY(first.contains("\n    \"waypoints\""));

    QVERIFY(path.saveAsFileJson(QStringLiteral("path.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A second save of the same path gives identical bytes, so the file is replaced and not
    // appended to.
    QCOMPARE(file.readAll(), first);
}

void TestPathController::saveAsFileJsonReportsFailure()
{
    PathController path;
    path.addGeoCoordinates(A);
    QVERIFY(!path.saveAsFileJson(QStringLiteral("missing-folder/path.json")));
    QVERIFY(!QFile::exists(QStringLiteral("missing-folder/path.json")));
    // A folder in the way of the file cannot be replaced, whoever runs the test.
    QVERIFY(QDir().mkdir(QStringLiteral("taken")));
    QVERIFY(!path.saveAsFileJson(QStringLiteral("file://taken")));
    QVERIFY(QFileInfo(QStringLiteral("taken")).isDir());
}

// QTEST_MAIN creates the application object the tests run under and then runs the class. The moc
// include has to follow because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPathController)
#include "tst_pathcontroller.moc"
