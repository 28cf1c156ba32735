// Obstacle circles: the counter that numbers them, the home circle, the refresh from the map and
// the conversion of rows to coordinates.

#include "fence/obstaclecircle.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Collects the index texts in row order, so one comparison checks both which rows are left and
// what number each one carries.
QStringList indexTexts(const ObstacleCircle &circles)
{
    QStringList out;
    for (const ObstacleCircleHelper &row : circles.rows())
        out << row.getIndex();
    return out;
}
} // namespace

class TestObstacleCircle : public QObject
{
    Q_OBJECT
private slots:
    void numbering();
    void homeCircle();
    void refreshWritesTheCounter();
    void rowsToCoordinates();
};

void TestObstacleCircle::numbering()
{
    ObstacleCircle circles;
    // The counter gives these rows "1", "2" and "3". Taking out row 1 then leaves "1" and "3",
    // because the remaining rows keep their text and are not renumbered.
    for (int i = 0; i < 3; ++i)
        QVERIFY(circles.addCircleAsset(QGeoCoordinate(i, i), "30", "20", "circle"));
    QVERIFY(circles.removeCircleAssetAtIndex(1));
    QCOMPARE(indexTexts(circles), QStringList({"1", "3"}));
    QVERIFY(circles.removeCircleAssetAtIndex(2)); // outside: nothing removed
    QVERIFY(circles.removeCircleAssetAtIndex(-1));
    // Neither the removal nor the two misses lowered the counter. It still stands at 3, so this
    // row gets "4" although it is the third in the list.
    circles.addCircleAsset(QGeoCoordinate(5, 5), "30", "20", "circle");
    QCOMPARE(indexTexts(circles), QStringList({"1", "3", "4"}));
    QCOMPARE(circles.getCircleListCount(), 3);

    circles.clearCircleData();
    QCOMPARE(circles.getCircleListCount(), 0);
    circles.addCircleAsset(QGeoCoordinate(5, 5), "30", "20", "circle");
    circles.addCircleAsset(QGeoCoordinate(6, 6), "30", "20", "circle");
    QCOMPARE(indexTexts(circles), QStringList({"1", "2"}));
    // Something was added since the clear: no home circle.
    QVERIFY(circles.addCircleHomeAsset(QGeoCoordinate(7, 7), "30", "20", "circle"));
    // The home call returns true even when it adds nothing, so the row count is what shows that it
    // was refused.
    QCOMPARE(circles.getCircleListCount(), 2);
}

void TestObstacleCircle::homeCircle()
{
    // On a fresh model the home circle is numbered "0" and the next circle "1".
    ObstacleCircle circles;
    QVERIFY(circles.addCircleHomeAsset(QGeoCoordinate(1, 2), "30", "20", "circle"));
    circles.addCircleAsset(QGeoCoordinate(3, 4), "30", "20", "circle");
    QCOMPARE(indexTexts(circles), QStringList({"0", "1"}));
}

void TestObstacleCircle::refreshWritesTheCounter()
{
    ObstacleCircle circles;
    for (int i = 0; i < 3; ++i)
        circles.addCircleAsset(QGeoCoordinate(i, i), "30", "20", "circle");
    QSignalSpy refreshed(&circles, &ObstacleCircle::circleModelDataChanged);
    QSignalSpy changed(&circles, &QAbstractItemModel::dataChanged);
    // Row 0 was "1" and becomes "3", the counter after three adds and not its position. The change
    // is announced through circleModelDataChanged alone, so a view waiting for dataChanged is not
    // told.
    circles.refreshCircleListModel(0, QGeoCoordinate(12.5, -3.25), "55", "70", "");
    const ObstacleCircleHelper row = circles.rows().at(0);
    QCOMPARE(row.getIndex(), QStringLiteral("3"));
    QCOMPARE(row.getLatitude(), QStringLiteral("12.500000000000000"));
    QCOMPARE(row.getLongitude(), QStringLiteral("-3.250000000000000"));
    QCOMPARE(row.getAltitude(), QStringLiteral("55"));
    QCOMPARE(row.getRadius(), QStringLiteral("70"));
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(changed.count(), 0);

    // Outside the rows nothing changes; the signal still tells the map to redraw.
    circles.refreshCircleListModel(3, QGeoCoordinate(0, 0), "1", "1", "");
    QCOMPARE(circles.rows().at(2).getAltitude(), QStringLiteral("30"));
    QCOMPARE(refreshed.count(), 2);
}

void TestObstacleCircle::rowsToCoordinates()
{
    ObstacleCircle circles;
    circles.addCircleAsset(QGeoCoordinate(12.25, 77.5), "40.5", "20", "circle");
    circles.addCircleAsset(QGeoCoordinate(-1, -2), "", "20", "circle");
    // Altitude texts become numbers: "40.5" gives 40.5 and an empty text gives 0. The expected
    // value spells out that 0, since a QGeoCoordinate built from two numbers has no altitude and
    // would compare unequal.
    const QList<QGeoCoordinate> coords = circles.ListItemtoQGeocordinateList(circles.rows());
    QCOMPARE(coords, (QList<QGeoCoordinate>{QGeoCoordinate(12.25, 77.5, 40.5), QGeoCoordinate(-1, -2, 0)}));
    QCOMPARE(circles.getCircleListCount(), 2);
}

QTEST_GUILESS_MAIN(TestObstacleCircle)
#include "tst_obstaclecircle.moc"
