// The fence model: vertex numbering, bounds, the stored-ring load and the even-odd containment
// tests of single points, waypoints and rally points.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "fence/geofencepolygon.h"
#include "messagecapture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QJSValue>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {

using Ring = QList<QPointF>; // x = latitude, y = longitude

// Starts from an empty model, which also resets the vertex counter, so the rows are numbered from
// 1 in ring order.
void fill(GeoFencePolygon &fence, const Ring &ring)
{
    fence.clearGeoFenceRows();
    for (const QPointF &p : ring)
        fence.addGeoFenceAsset(QGeoCoordinate(p.x(), p.y()), QString(), QString(), QStringLiteral("geofenceCoord"));
}

// The numbers are read as the texts the model holds, since they are stored per row and need not
// match the row's position.
QStringList indexTexts(GeoFencePolygon &fence)
{
    QStringList out;
    for (const GeofenceData &row : fence.getGeoFenceListData())
        out << row.getIndex();
    return out;
}

// The rings are left open; the containment test has to join the last vertex to the first by
// itself.
const Ring kUnitSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// A U open to the north: the notch between longitudes 1 and 2 reaches down to latitude 1.
const Ring kU{{0, 0}, {0, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}};

} // namespace

// Tests that need only the fence build their own GeoFencePolygon. Those that involve waypoints or
// rally points use the instances in the global context, and empty them again because they are
// shared.
class TestGeoFencePolygon : public QObject
{
    Q_OBJECT
private slots:
    void containment_data();
    void containment();
    void emptyFenceContainsNothing();
    void vertexNumbering();
    void homeVertex();
    void insertAndRefresh();
    void gettersAndBounds();
    void storedRingLoad();
    void rallyPointsInsideFence();
    void waypointsInsideFence_data();
    void waypointsInsideFence();
    void reachableFromQml();
};

// The expected values follow from counting, at the point's longitude, the edges that lie south of
// it; an odd count means inside. For the square at longitude 0.5 the edges are at latitudes 0 and
// 1: latitude 0.5 has one below it and is inside, 1.5 has two and -0.5 has none, so both are
// outside.
void TestGeoFencePolygon::containment_data()
{
    QTest::addColumn<Ring>("ring");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("inside");

    QTest::newRow("square centre") << kUnitSquare << 0.5 << 0.5 << true;
    QTest::newRow("square north of it") << kUnitSquare << 1.5 << 0.5 << false;
    QTest::newRow("square east of it") << kUnitSquare << 0.5 << 1.5 << false;
    QTest::newRow("square south of it") << kUnitSquare << -0.5 << 0.5 << false;
    // On the meridian edge (1,0)-(0,0): a meridian edge never flips.
    QTest::newRow("square on west meridian edge") << kUnitSquare << 0.5 << 0.0 << false;
    // On a crossed edge the strict comparison does not flip for that edge: on the north edge the
    // south edge's flip alone counts (inside), on the south edge nothing flips (outside).
    QTest::newRow("square on north edge") << kUnitSquare << 1.0 << 0.5 << true;
    QTest::newRow("square on south edge") << kUnitSquare << 0.0 << 0.5 << false;
    QTest::newRow("square corner") << kUnitSquare << 0.0 << 0.0 << false;
    // The smallest step off the corner in both directions is inside, which shows that the border
    // cases above depend on exact equality and not on a tolerance.
    QTest::newRow("square near corner inside") << kUnitSquare << 1e-9 << 1e-9 << true;

    QTest::newRow("U left arm") << kU << 2.0 << 0.5 << true;
    QTest::newRow("U right arm") << kU << 2.0 << 2.5 << true;
    // At longitude 1.5 the base edge at latitude 0 and the notch floor at latitude 1 both lie
    // south of 2.0. Two flips cancel out, so the point is outside although the ring surrounds it
    // on three sides.
    QTest::newRow("U notch") << kU << 2.0 << 1.5 << false;
    QTest::newRow("U base under notch") << kU << 0.5 << 1.5 << true;
    QTest::newRow("U above notch") << kU << 3.5 << 1.5 << false;
    // Same longitude as the notch's vertices: the half-open rule counts each vertex once.
    QTest::newRow("U on notch vertex longitude") << kU << 0.5 << 1.0 << true;
    // Longitude 2 is an end of the notch floor. The floor has to count there along with the base
    // edge to give two flips; leaving it out would put the point inside.
    QTest::newRow("U on notch vertex longitude, in notch") << kU << 2.0 << 2.0 << false;

    // All edges run along one meridian, so none can flip and even a vertex of the ring is outside.
    QTest::newRow("triangle on one meridian") << Ring{{0, 1}, {1, 1}, {2, 1}} << 1.0 << 1.0 << false;
    QTest::newRow("triangle") << Ring{{0, 0}, {0, 2}, {2, 1}} << 0.5 << 1.0 << true;
    // The direction in which the ring was drawn makes no difference, since crossings are only
    // counted.
    QTest::newRow("clockwise square") << Ring{{0, 0}, {1, 0}, {1, 1}, {0, 1}} << 0.5 << 0.5 << true;
    // Southern and western hemispheres behave the same on plain degrees.
    QTest::newRow("negative square") << Ring{{-10, -20}, {-10, -19}, {-9, -19}, {-9, -20}} << -9.5 << -19.5 << true;
}

void TestGeoFencePolygon::containment()
{
    QFETCH(Ring, ring);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, inside);
    GeoFencePolygon fence;
    fill(fence, ring);
    QCOMPARE(fence.checkLatLongInsideFence(lat, lon), inside);
}

// Checks that a fence without rows answers false and logs the call, then that a text which is not
// a number is accepted into a row and read back as 0.
void TestGeoFencePolygon::emptyFenceContainsNothing()
{
    GeoFencePolygon fence;
    MessageCapture log;
    QVERIFY(!fence.checkLatLongInsideFence(0.0, 0.0));
    QVERIFY(!log.firstContaining(QStringLiteral("called from checkLatLongInsideFence")).isNull());
    // Unparsable texts count as 0: a ring whose vertices all read (0,0) contains nothing.
    fence.addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    QVERIFY(fence.setData(fence.index(0, 0), QStringLiteral("north"), GeoFencePolygon::FenceLatitudeRole));
    QCOMPARE(fence.getFenceLatitudeFromList(0), 0.0);
}

// A vertex gets its number from a running counter, not from its position. The number therefore
// stays with the vertex when others are removed, and gaps remain until the rows are cleared.
void TestGeoFencePolygon::vertexNumbering()
{
    GeoFencePolygon fence;
    fill(fence, {{0, 0}, {0, 1}, {1, 1}});
    QCOMPARE(indexTexts(fence), QStringList({"1", "2", "3"}));
    // Removals do not renumber and do not lower the counter.
    QVERIFY(fence.removeGeofenceAssetAtIndex(1));
    // Only two rows are left, but the counter still stands at 3, so the new vertex becomes 4 and
    // the freed number 2 is not reused.
    fence.addGeoFenceAsset(QGeoCoordinate(1, 0), "", "", "");
    QCOMPARE(indexTexts(fence), QStringList({"1", "3", "4"}));
    // Out-of-range removals change nothing and still answer true.
    QVERIFY(fence.removeGeofenceAssetAtIndex(-1));
    // Three rows have positions 0 to 2, so 3 is the first one past the end. The answer does not
    // tell whether a row was removed; only the count does.
    QVERIFY(fence.removeGeofenceAssetAtIndex(3));
    QCOMPARE(fence.getGeoFenceListCount(), 3);
    fence.clearGeoFenceRows();
    QCOMPARE(fence.getGeoFenceListCount(), 0);
    fence.addGeoFenceAsset(QGeoCoordinate(1, 0), "", "", "");
    QCOMPARE(indexTexts(fence), QStringList({"1"}));
}

// The home vertex is numbered 0 and is added only while there are no rows and the counter is at 0.
void TestGeoFencePolygon::homeVertex()
{
    GeoFencePolygon fence;
    // The answer is 0 whether or not a vertex was added, so the tests look at the rows to see what
    // happened.
    QCOMPARE(fence.checkFencelistIsEmpty(QGeoCoordinate(5, 6), "10", "2"), 0);
    QCOMPARE(indexTexts(fence), QStringList({"0"}));
    // Not empty any more: nothing added.
    QCOMPARE(fence.checkFencelistIsEmpty(QGeoCoordinate(7, 8), "10", "2"), 0);
    QCOMPARE(fence.getGeoFenceListCount(), 1);
    // The home vertex left the counter at 0.
    fence.addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    QCOMPARE(indexTexts(fence), QStringList({"0", "1"}));
    // Answers true although the list already has rows and nothing is added, as the unchanged count
    // shows.
    QVERIFY(fence.addGeoFenceHomeAsset(QGeoCoordinate(2, 2), "", "", ""));
    QCOMPARE(fence.getGeoFenceListCount(), 2);

    // All rows removed without a clear: the counter is not 0, so no home vertex comes back.
    fence.removeGeofenceAssetAtIndex(1);
    fence.removeGeofenceAssetAtIndex(0);
    QCOMPARE(fence.checkFencelistIsEmpty(QGeoCoordinate(5, 6), "", ""), 0);
    QCOMPARE(fence.getGeoFenceListCount(), 0);
}

// Covers the two ways a vertex changes after drawing: replacing a row in place and inserting one
// at a mid-point.
void TestGeoFencePolygon::insertAndRefresh()
{
    GeoFencePolygon fence;
    fill(fence, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5, -1}});
    QSignalSpy refreshed(&fence, &GeoFencePolygon::fenceModelDataChanged);
    QSignalSpy changed(&fence, &QAbstractItemModel::dataChanged);

    // A refresh writes the counter, not the row's own number.
    fence.refreshFenceListModel(2, QGeoCoordinate(2, 3), "40", "5", "");
    const GeofenceData row = fence.getGeoFenceListData().at(2);
    // Five vertices were added, so the counter is 5. The row was number 3 before the refresh and
    // reads 5 afterwards.
    QCOMPARE(row.getIndex(), QStringLiteral("5"));
    // Coordinates are stored as texts with 15 decimals, so a comparison with a shorter form of the
    // same number would fail.
    QCOMPARE(row.getLatitude(), QStringLiteral("2.000000000000000"));
    QCOMPARE(row.getLongitude(), QStringLiteral("3.000000000000000"));
    QCOMPARE(row.getAltitude(), QStringLiteral("40"));
    QCOMPARE(row.getSpeed(), QStringLiteral("5"));
    QCOMPARE(refreshed.count(), 1);
    // A refresh is announced by the fence's own signal and not by dataChanged, so a view that
    // listens only to the standard model signal does not learn of it.
    QCOMPARE(changed.count(), 0);

    // Outside the rows nothing is replaced.
    const QList<GeofenceData> before = fence.getGeoFenceListData();
    fence.refreshFenceListModel(-1, QGeoCoordinate(9, 9), "", "", "");
    // With five rows, position 5 is the first one past the end.
    fence.refreshFenceListModel(5, QGeoCoordinate(9, 9), "", "", "");
    QCOMPARE(fence.getGeoFenceListData().size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        QCOMPARE(fence.getGeoFenceListData().at(i).getLatitude(), before.at(i).getLatitude());

    // A mid-point handle inserts at its position with that position as index, raising the counter.
    fence.addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate(0, 0.5), 1);
    QCOMPARE(fence.getGeoFenceListCount(), 6);
    // The inserted row takes its position as its number, so it shares the number 1 with the first
    // vertex. Numbers are therefore not unique after an insert and cannot be used to look a row
    // up.
    QCOMPARE(fence.getGeoFenceListData().at(1).getIndex(), QStringLiteral("1"));
    QCOMPARE(fence.getFenceLongitudeFromList(1), 0.5);
    QVERIFY(fence.getGeoFenceListData().at(1).getAltitude().isEmpty());
    // Position 6 equals the number of rows, so this appends at the end. Inserting right behind the
    // last row is allowed.
    fence.addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate(3, 3), 6);
    QCOMPARE(fence.getGeoFenceListCount(), 7);
    fence.addGeoFenceAsset(QGeoCoordinate(4, 4), "", "", "");
    // The counter went from 5 to 7 with the two inserts, which makes the next added vertex number
    // 8.
    QCOMPARE(fence.getGeoFenceListData().last().getIndex(), QStringLiteral("8"));
    // Positions beyond the ends are refused.
    fence.addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate(3, 3), 9);
    fence.addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate(3, 3), -1);
    QCOMPARE(fence.getGeoFenceListCount(), 8);
}

// The getters turn the stored texts into numbers. A position outside the rows and a text that is
// empty or not a number both read as 0, so a caller cannot tell these from a real 0 and has to
// check the count.
void TestGeoFencePolygon::gettersAndBounds()
{
    GeoFencePolygon fence;
    QCOMPARE(fence.getFenceLatitudeFromList(0), 0.0);
    fence.addGeoFenceAsset(QGeoCoordinate(12.25, -7.5), "35.5", "3.25", "");
    fence.addGeoFenceAsset(QGeoCoordinate(1, 1), "", "fast", "");
    QCOMPARE(fence.getFenceLatitudeFromList(0), 12.25);
    QCOMPARE(fence.getFenceLongitudeFromList(0), -7.5);
    QCOMPARE(fence.getFenceAltitudeFromList(0), 35.5);
    QCOMPARE(fence.getFenceSpeedFromList(0), 3.25f);
    QCOMPARE(fence.getFenceAltitudeFromList(1), 0.0);
    QCOMPARE(fence.getFenceSpeedFromList(1), 0.0f);
    // Position 2 is one past the last of the two rows, the nearest wrong index a loop could reach.
    for (int bad : {-1, 2, 100}) {
        QCOMPARE(fence.getFenceLatitudeFromList(bad), 0.0);
        QCOMPARE(fence.getFenceLongitudeFromList(bad), 0.0);
        QCOMPARE(fence.getFenceAltitudeFromList(bad), 0.0);
        QCOMPARE(fence.getFenceSpeedFromList(bad), 0.0f);
    }
    const QList<QGeoCoordinate> coords = fence.MyListItemtoQGeocordinateList(fence.getGeoFenceListData());
    QCOMPARE(coords.size(), 2);
    QCOMPARE(coords.at(0), QGeoCoordinate(12.25, -7.5, 35.5));
    // An empty altitude becomes 0 and not the NaN of a coordinate without altitude, so the
    // converted points can be compared as full three-part coordinates.
    QCOMPARE(coords.at(1).altitude(), 0.0);
}

// Loads a ring in its stored, closed form. Each entry has its own altitude so that a shifted or
// reordered row shows up.
void TestGeoFencePolygon::storedRingLoad()
{
    auto entry = [](double lat, double lon, const QString &alt) {
        GeofenceData d;
        d.setLatitude(QString::number(lat, 'f', 15));
        d.setLongitude(QString::number(lon, 'f', 15));
        d.setAltitude(alt);
        return d;
    };
    const QList<GeofenceData> closedRing{entry(0, 0, "30.000000"), entry(0, 1, "31.000000"),
                                         entry(1, 1, "32.000000"), entry(1, 0, "33.000000"),
                                         entry(0, 0, "30.000000")};
    GeoFencePolygon fence;
    fence.addGeoFenceAsset(QGeoCoordinate(5, 5), "", "", "");
    // Appends without clearing; the ring-closing copy is skipped.
    fence.addStoredFence(closedRing);
    // One existing row and four of the five stored entries; the last entry only closes the ring.
    QCOMPARE(fence.getGeoFenceListCount(), 5);
    QCOMPARE(indexTexts(fence), QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(fence.getFenceLatitudeFromList(4), 1.0);
    // Row 2 holds the second stored entry, because the row that was there before shifts the loaded
    // ones by one.
    QCOMPARE(fence.getGeoFenceListData().at(2).getAltitude(), QStringLiteral("31.000000"));
    QVERIFY(fence.getGeoFenceListData().at(2).getSpeed().isEmpty());

    GeoFencePolygon single;
    // A single entry is treated as the closing copy alone, so nothing is added. An empty list must
    // pass without effect too.
    single.addStoredFence({entry(3, 3, "")});
    single.addStoredFence({});
    QCOMPARE(single.getGeoFenceListCount(), 0);
}

// Works on the context's own fence and rally list, because checkRallyPointIsInsidePolygon() takes
// no arguments and reads the rally points from the shared module.
void TestGeoFencePolygon::rallyPointsInsideFence()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    GeoFencePolygon &fence = context->m_geoFencePolygon;
    RallyPointModule &rally = context->m_rallyPoint;
    fence.clearGeoFenceRows();
    rally.clearRallyPoint();

    QVERIFY(fence.checkRallyPointIsInsidePolygon()); // no rally point
    rally.addRallyPointAsset(QGeoCoordinate(5, 5), "30", "", "RPCoord");
    // Without a fence the rally check passes. The waypoint check below differs: with waypoints but
    // no fence it fails for the plan types it examines.
    QVERIFY(fence.checkRallyPointIsInsidePolygon()); // no fence

    fill(fence, kU);
    rally.clearRallyPoint();
    rally.addRallyPointAsset(QGeoCoordinate(2, 0.5), "30", "", "RPCoord");
    rally.addRallyPointAsset(QGeoCoordinate(2, 2.5), "30", "", "RPCoord");
    // Started only now, so the messages of the two calls above cannot satisfy the searches that
    // follow.
    MessageCapture log;
    QVERIFY(fence.checkRallyPointIsInsidePolygon());
    QVERIFY(!log.firstContaining(QStringLiteral("----check Rally is inside polygon : true")).isNull());

    // The two good points remain in the list, so this shows that a single point outside decides
    // the result.
    rally.addRallyPointAsset(QGeoCoordinate(2, 1.5), "30", "", "RPCoord"); // in the notch
    QVERIFY(!fence.checkRallyPointIsInsidePolygon());
    QVERIFY(!log.firstContaining(QStringLiteral("----check Rally is inside polygon : false")).isNull());

    fence.clearGeoFenceRows();
    rally.clearRallyPoint();
}

void TestGeoFencePolygon::waypointsInsideFence_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<Ring>("fenceRing");
    QTest::addColumn<Ring>("waypoints");
    QTest::addColumn<bool>("inside");

    // The middle point lies in the base of the U, below the notch. In the other list the middle
    // point sits in the notch itself, while both ends are the same.
    const Ring inArms{{2, 0.5}, {0.5, 1.5}, {2, 2.5}};
    const Ring throughNotch{{2, 0.5}, {2, 1.5}, {2, 2.5}};
    // Plan types whose rows are the plan: waypoints, vertical, KML, circular.
    for (int type : {0, 3, 4, 6}) {
        const QByteArray t = QByteArray::number(type);
        QTest::newRow("type " + t + ", no waypoint") << type << kU << Ring{} << true;
        // Waypoints without a fence count as outside for these types, whereas an empty waypoint
        // list passes with a fence present.
        QTest::newRow("type " + t + ", no fence") << type << Ring{} << inArms << false;
        QTest::newRow("type " + t + ", all inside") << type << kU << inArms << true;
        QTest::newRow("type " + t + ", one in the notch") << type << kU << throughNotch << false;
    }
    // The rows of generated plans are only their ends: these types always pass.
    for (int type : {1, 2, 5, 7}) {
        const QByteArray t = QByteArray::number(type);
        // Uses the same data that fails for the types above, so the plan type alone makes the
        // difference.
        QTest::newRow("type " + t + ", no fence") << type << Ring{} << inArms << true;
        QTest::newRow("type " + t + ", one in the notch") << type << kU << throughNotch << true;
    }
}

void TestGeoFencePolygon::waypointsInsideFence()
{
    QFETCH(int, planType);
    QFETCH(Ring, fenceRing);
    QFETCH(Ring, waypoints);
    QFETCH(bool, inside);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    // The plan list is shared by the whole process; leftover waypoints would be tested against
    // this row's fence.
    list.clearDataMarkers();
    for (const QPointF &p : waypoints)
        list.addAsset(QGeoCoordinate(p.x(), p.y()), "30", "5", "", "0", "0", "0", "0", "0", "0");
    QCOMPARE(list.getListCount(), waypoints.size());
    GeoFencePolygon &fence = context->m_geoFencePolygon;
    fill(fence, fenceRing);
    // The check reads the plan type from the settings, so it has to be in place before the call
    // below.
    SettingsHandler::getInstance()->setMissionPlanType(planType);

    QCOMPARE(fence.pointInsidePolygon(0), inside);

    // Back to type 0 and empty lists, so that no later test inherits the plan type or the rows.
    SettingsHandler::getInstance()->setMissionPlanType(0);
    list.clearDataMarkers();
    fence.clearGeoFenceRows();
}

// The plan screen passes the rows from one invokable to another and tests containment.
void TestGeoFencePolygon::reachableFromQml()
{
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    fill(fence, kUnitSquare);
    QQmlEngine engine;
    // Has to be set before the component is created, as the bindings that name Geofence are
    // evaluated while the object is built. The engine does not take ownership of the fence.
    engine.rootContext()->setContextProperty(QStringLiteral("Geofence"), &fence);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.0\n"
                      "QtObject {\n"
                      "  property var ring: Geofence.MyListItemtoQGeocordinateList(Geofence.getGeoFenceListData())\n"
                      "  property bool inside: Geofence.checkLatLongInsideFence(0.5, 0.5)\n"
                      "  property int count: Geofence.getGeoFenceListCount()\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    // A missing invokable shows up as a failed binding and not as a failed creation, so this
    // catches only errors in the component itself; the property checks below cover the calls.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("count").toInt(), 4);
    QVERIFY(object->property("inside").toBool());
    // The coordinates reach the script as an array.
    const QVariantList ring = object->property("ring").value<QJSValue>().toVariant().toList();
    QCOMPARE(ring.size(), 4);
    // The third vertex of the square. The altitude is 0 because fill() leaves the text empty and
    // the conversion reads that as 0; without it the two coordinates would not compare equal.
    QCOMPARE(ring.at(2).value<QGeoCoordinate>(), QGeoCoordinate(1, 1, 0));
    fence.clearGeoFenceRows();
}

QTEST_MAIN(TestGeoFencePolygon)
#include "tst_geofencepolygon.moc"
