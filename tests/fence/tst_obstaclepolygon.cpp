// Obstacle polygon model: vertex rows and their counter, finished rings, the four map paths,
// centroid, densified and offset outlines.

#include "fence/obstaclepolygon.h"
#include "surveyfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {
QStringList indexTexts(const ObstaclePolygon &model)
{
    QStringList texts;
    for (const ObstaclePolygonHelper &row : model.rows())
        texts << row.getIndex();
    return texts;
}

// Replaces the drawn rows and restarts their counter, but leaves the finished rings alone. The
// ring tests rely on this to build up several rings in one model. The altitude "30" given here is
// the 30.0 later expected in the ring.
void addRows(ObstaclePolygon &model, const QList<QGeoCoordinate> &vertices)
{
    model.clearPolygonData();
    for (const QGeoCoordinate &v : vertices)
        model.addPolygonAsset(v, QStringLiteral("30"), QStringLiteral("0"), QStringLiteral("poly"));
}

// Four corners in order around the square, without repeating the first. Closing the ring is left
// to the model, which is why a finished ring has five points.
QList<QGeoCoordinate> square(double lat, double lon)
{
    return {QGeoCoordinate(lat, lon), QGeoCoordinate(lat, lon + 0.001), QGeoCoordinate(lat + 0.001, lon + 0.001),
            QGeoCoordinate(lat + 0.001, lon)};
}
} // namespace

class TestObstaclePolygon : public QObject
{
    Q_OBJECT
private slots:
    void rowsAndTheirCounter();
    void rowTextsAndOutOfRangeIndexes();
    void finishedRingsAndTheirPaths();
    void deletingRingsMovesLaterPathsDown();
    void ringGetters();
    void centroid_data();
    void centroid();
    void densifiedOutline();
    void offsetOutline();
};

void TestObstaclePolygon::rowsAndTheirCounter()
{
    ObstaclePolygon model;
    // The tester listens to the model's signals and reports an inconsistent insert, remove or
    // reset as a test failure. It is declared after the model, so it is destroyed first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addPolygonHomeAsset(QGeoCoordinate(10, 20), "30", "0", "poly");
    QCOMPARE(indexTexts(model), QStringList{"0"});
    model.clearPolygonData();
    QVERIFY(model.addPolygonAsset(QGeoCoordinate(10, 20), "30", "0", "poly"));
    QVERIFY(model.addPolygonAsset(QGeoCoordinate(10, 20.001), "30", "0", "poly"));
    QCOMPARE(indexTexts(model), (QStringList{"1", "2"}));
    // With rows present the home call adds nothing but still returns true, hence the check of the
    // count.
    QVERIFY(model.addPolygonHomeAsset(QGeoCoordinate(11, 21), "30", "0", "poly"));
    QCOMPARE(model.getPolygonListCount(), 2);
    // This row gets "3". Removing row 0 then leaves "2" and "3", and the next add continues with
    // "4", since a removal does not lower the counter.
    model.addPolygonAsset(QGeoCoordinate(10.001, 20.001), "30", "0", "poly");
    QVERIFY(model.removePolygonAssetAtIndex(0));
    QCOMPARE(indexTexts(model), (QStringList{"2", "3"}));
    model.addPolygonAsset(QGeoCoordinate(10.001, 20), "30", "0", "poly");
    QCOMPARE(indexTexts(model), (QStringList{"2", "3", "4"}));
    // With three rows the valid positions are 0 to 2, so 3 is the first one past the end. Both
    // misses return true and remove nothing.
    QVERIFY(model.removePolygonAssetAtIndex(3));
    QVERIFY(model.removePolygonAssetAtIndex(-1));
    QCOMPARE(model.rowCount(), 3);
    model.clearPolygonData();
    QCOMPARE(model.rowCount(), 0);
    model.addPolygonAsset(QGeoCoordinate(10, 20), "30", "0", "poly");
    QCOMPARE(indexTexts(model), QStringList{"1"});
}

void TestObstaclePolygon::rowTextsAndOutOfRangeIndexes()
{
    ObstaclePolygon model;
    model.addPolygonAsset(QGeoCoordinate(10.5, 20.25), "30", "7", "poly");
    const ObstaclePolygonHelper row = model.rows().first();
    QCOMPARE(row.getLatitude(), QStringLiteral("10.500000000000000"));
    QCOMPARE(row.getLongitude(), QStringLiteral("20.250000000000000"));
    QCOMPARE(row.getAltitude(), QStringLiteral("30"));
    QCOMPARE(row.getRadius(), QStringLiteral("7"));
    // The roles are given as plain numbers, so this also pins their values: 257 is the latitude,
    // 259 the altitude and 261 the radius.
    QCOMPARE(model.data(model.index(0), 257).toString(), row.getLatitude());
    QCOMPARE(model.data(model.index(0), 261).toString(), QStringLiteral("7"));
    QCOMPARE(model.roleNames().value(259), QByteArray("polygonAltitude"));
    QCOMPARE(model.getOBSLatitude(0), 10.5);
    QCOMPARE(model.getOBSLongitude(0), 20.25);
    // Outside the rows the getters return 0.0, which a caller cannot tell from a vertex that
    // really lies at 0.
    QCOMPARE(model.getOBSLatitude(1), 0.0);
    QCOMPARE(model.getOBSLongitude(-1), 0.0);

    model.addPolygonAsset(QGeoCoordinate(11, 21), "30", "7", "poly");
    QSignalSpy changed(&model, &ObstaclePolygon::polygonModelDataChanged);
    // The refresh rewrites the index text too: row 0 goes from "1" to "2", the counter after two
    // adds.
    model.refreshPolygonListModel(0, QGeoCoordinate(12, 22), "40", "8", "poly");
    QCOMPARE(model.rows().first().getLatitude(), QStringLiteral("12.000000000000000"));
    QCOMPARE(model.rows().first().getIndex(), QStringLiteral("2"));
    // Row 5 does not exist, so both rows stay as they are, yet the signal is sent again. That
    // makes two signals in all.
    model.refreshPolygonListModel(5, QGeoCoordinate(13, 23), "40", "8", "poly");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.rows().last().getLatitude(), QStringLiteral("11.000000000000000"));
}

void TestObstaclePolygon::finishedRingsAndTheirPaths()
{
    ObstaclePolygon model;
    // Nothing drawn: nothing to close.
    model.addObsList();
    QCOMPARE(model.getObstacleCount(), 0);
    QSignalSpy pathChanged(&model, &ObstaclePolygon::obstaclepathChanged);
    // Steps of 0.01 degrees keep the squares, 0.001 degrees high, apart, so a path showing the
    // wrong ring would not compare equal. The sixth ring is refused: the list holds five, and the
    // refusal sends no signal, which is why ten signals are expected below and not twelve.
    for (int i = 0; i < 6; ++i) {
        addRows(model, square(10 + i * 0.01, 20));
        model.addObsList();
    }
    QCOMPARE(model.getObstacleCount(), 5);
    const QList<QList<QGeoCoordinate>> rings = model.obstacleList();
    // Four vertices plus a copy of the first make five points.
    QCOMPARE(rings.first().size(), 5);
    QCOMPARE(rings.first().last(), rings.first().first());
    QCOMPARE(rings.first().first().altitude(), 30.0);
    QCOMPARE(model.firstObstaclePath().path(), rings.at(0));
    QCOMPARE(model.secondObstaclePath().path(), rings.at(1));
    QCOMPARE(model.thirdObstaclePath().path(), rings.at(2));
    QCOMPARE(model.fourthObstaclePath().path(), rings.at(3));
    // Each accepted ring: one notification from storing it and one from redrawing.
    QCOMPARE(pathChanged.count(), 10);
    // The rows stay for further editing.
    QCOMPARE(model.rowCount(), 4);
    // Clearing the rings empties the map paths as well, with no separate call to arrange them.
    model.clearObstacleData();
    QCOMPARE(model.getObstacleCount(), 0);
    QVERIFY(model.firstObstaclePath().path().isEmpty());
}

void TestObstaclePolygon::deletingRingsMovesLaterPathsDown()
{
    ObstaclePolygon model;
    for (int i = 0; i < 3; ++i) {
        addRows(model, square(10 + i * 0.01, 20));
        model.addObsList();
    }
    // A copy taken before anything is deleted, so the expected rings can still be looked up by
    // their old positions.
    const QList<QList<QGeoCoordinate>> rings = model.obstacleList();
    // Rings 0, 1 and 2 become 0 and 2. The old ring 2 moves to the second path, and the third path
    // has to be emptied or it would go on showing a ring that has moved.
    model.deleteObstacleAssets(1);
    QCOMPARE(model.getObstacleCount(), 2);
    QCOMPARE(model.firstObstaclePath().path(), rings.at(0));
    QCOMPARE(model.secondObstaclePath().path(), rings.at(2));
    QVERIFY(model.thirdObstaclePath().path().isEmpty());

    for (int i = 0; i < 3; ++i) {
        addRows(model, square(11 + i * 0.01, 20));
        model.addObsList();
    }
    QCOMPARE(model.getObstacleCount(), 5);
    QSignalSpy pathChanged(&model, &ObstaclePolygon::obstaclepathChanged);
    // With five rings stored, index 4 leaves the count at five but still sends one signal, while
    // index 6 does neither.
    model.deleteObstacleAssets(4);
    QCOMPARE(model.getObstacleCount(), 5);
    QCOMPARE(pathChanged.count(), 1);
    model.deleteObstacleAssets(6);
    QCOMPARE(pathChanged.count(), 1);
    model.deleteObstacleAssets(0);
    QCOMPARE(model.getObstacleCount(), 4);
    // The old ring 2 had moved to second place, so deleting the first ring brings it to the front.
    QCOMPARE(model.firstObstaclePath().path(), rings.at(2));
}

void TestObstaclePolygon::ringGetters()
{
    ObstaclePolygon model;
    QCOMPARE(model.getObstacleCoord(), QGeoCoordinate(0, 0));
    addRows(model, square(10, 20));
    model.addObsList();
    QCOMPARE(model.getObstacleCoord(), model.obstacleList().first().first());
    // getFirstObstacleCoord reads the second ring, not the first, so with one ring stored it still
    // gives (0, 0). Once the ring at 10.01 is added, it returns that ring's first vertex.
    QCOMPARE(model.getFirstObstacleCoord(), QGeoCoordinate(0, 0));
    addRows(model, square(10.01, 20));
    model.addObsList();
    QCOMPARE(model.getFirstObstacleCoord().latitude(), 10.01);
    // A ring read from a file may be empty: the getters give (0, 0) instead of reading it.
    model.setObstacleList({{}, {}, {}, {}, {}});
    QCOMPARE(model.getObstacleCoord(), QGeoCoordinate(0, 0));
    QCOMPARE(model.getFourthObstacleCoord(), QGeoCoordinate(0, 0));
    model.arrangeObstaclePath();
    QVERIFY(model.firstObstaclePath().path().isEmpty());
}

void TestObstaclePolygon::centroid_data()
{
    QTest::addColumn<QList<QGeoCoordinate>>("vertices");
    QTest::addColumn<QGeoCoordinate>("centroid");
    QTest::newRow("unit square")
        << QList<QGeoCoordinate>{{0, 0}, {0, 1}, {1, 1}, {1, 0}} << QGeoCoordinate(0.5, 0.5);
    // The corners run the other way round here, which flips the sign of a signed area. The
    // centroid must come out the same.
    QTest::newRow("clockwise") << QList<QGeoCoordinate>{{1, 0}, {1, 1}, {0, 1}, {0, 0}} << QGeoCoordinate(0.5, 0.5);
    // The two failing cases differ: fewer than three rows give the valid coordinate (0, 0), while
    // three points on one line enclose no area and give an invalid coordinate.
    QTest::newRow("two rows") << QList<QGeoCoordinate>{{10, 20}, {11, 21}} << QGeoCoordinate(0, 0);
    QTest::newRow("no area") << QList<QGeoCoordinate>{{10, 20}, {11, 21}, {12, 22}} << QGeoCoordinate();
}

void TestObstaclePolygon::centroid()
{
    QFETCH(QList<QGeoCoordinate>, vertices);
    QFETCH(QGeoCoordinate, centroid);
    ObstaclePolygon model;
    addRows(model, vertices);
    const QGeoCoordinate c = model.calcCentroidOfSurveyPolygon();
    // Validity is compared first because an invalid coordinate holds NaN, and the tolerance checks
    // would fail on it even when the result is as expected.
    QCOMPARE(c.isValid(), centroid.isValid());
    if (centroid.isValid()) {
        QVERIFY(qAbs(c.latitude() - centroid.latitude()) < 1e-12);
        QVERIFY(qAbs(c.longitude() - centroid.longitude()) < 1e-12);
    }
}

void TestObstaclePolygon::densifiedOutline()
{
    ObstaclePolygon model;
    const QGeoCoordinate a(12, 77);
    const QGeoCoordinate b = SurveyFixture::offset(a, 0, 100);
    const QGeoCoordinate c = SurveyFixture::offset(a, 100, 0);
    addRows(model, {a, b, c});
    model.calcObstaclePolygonCoordinates(model.rows());
    const QList<QGeoCoordinate> outline = model.densifiedOutline();
    // Three edges with five points each make 15. Corner a is at 0, b at 5 and c at 10, and point
    // 14 is the last one before the outline returns to a. The end point of an edge is not stored
    // twice.
    QCOMPARE(outline.size(), 15);
    QCOMPARE(outline.at(0), a);
    QCOMPARE(outline.at(5).latitude(), b.latitude());
    // The points split each edge, the closing one included, into fifths.
    QVERIFY(qAbs(SurveyFixture::distance(a, outline.at(1)) - 20) < 0.01);
    QVERIFY(qAbs(SurveyFixture::distance(a, outline.at(4)) - 80) < 0.01);
    QVERIFY(qAbs(SurveyFixture::distance(outline.at(14), a) - 100 / 5.0) < 0.05);
    // Two rows enclose nothing. The result must be empty and not the 15 points left from the
    // previous call.
    addRows(model, {a, b});
    model.calcObstaclePolygonCoordinates(model.rows());
    QVERIFY(model.densifiedOutline().isEmpty());
}

void TestObstaclePolygon::offsetOutline()
{
    ObstaclePolygon model;
    const QGeoCoordinate centre(12, 77);
    const QList<QGeoCoordinate> corners = SurveyFixture::rectangle(centre, 40, 40);
    addRows(model, corners);
    model.getObstaclePolygonWithOffset(model.rows());
    const QList<QGeoCoordinate> outline = model.offsetOutline();
    // Four moved corners followed by the first one twice, so code walking this list meets the
    // start point three times.
    QCOMPARE(outline.size(), 6);
    QCOMPARE(outline.at(4), outline.at(0));
    QCOMPARE(outline.at(5), outline.at(0));
    // The centroid is worked out from the rows, so it has to be taken before they are cleared
    // below.
    const QGeoCoordinate c = model.calcCentroidOfSurveyPolygon();
    // Each corner moves away from the centroid by 5, measured along the line from the centroid to
    // that corner. The edges therefore move out by less than 5.
    for (int i = 0; i < 4; ++i) {
        const double before = SurveyFixture::distance(c, corners.at(i));
        QVERIFY2(qAbs(SurveyFixture::distance(c, outline.at(i)) - before - 5) < 0.01, qPrintable(QString::number(i)));
    }
    // The offset call fills the densified outline as well: four edges with five points each make
    // 20. No separate call was made for it on this model.
    QCOMPARE(model.densifiedOutline().size(), 20);
    model.clearPolygonData();
    model.getObstaclePolygonWithOffset({});
    QVERIFY(model.offsetOutline().isEmpty());
}

// QTEST_MAIN sets up a full GUI or widgets application where those modules are linked, unlike the
// GUI-less variant. The .moc include has to follow because the class with Q_OBJECT is defined in
// this .cpp.
QTEST_MAIN(TestObstaclePolygon)
#include "tst_obstaclepolygon.moc"
