// The station's position markers: the texts a row keeps, the numbers the map reads back, and
// the row numbers QML may hand in.

#include "sync/livetrackermarker.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// Drives a marker list model by adding assets and reading them back, both through the model's
// roles and through the getters that take a plain row number. The two data-driven tests cover the
// conversion between text and number and the row numbers outside the list. The other two cover the
// index counter across clears and setData, which changes a row without a change signal. Each test
// builds its own model, so no state passes between them.
class TestLiveTrackerMarker : public QObject
{
    Q_OBJECT
private slots:
    void readBack_data();
    void readBack();
    void rowNumbersFromQml_data();
    void rowNumbersFromQml();
    void indexRunsFromOneAfterEveryClear();
    void editsAreSilent();
};

void TestLiveTrackerMarker::readBack_data()
{
    QTest::addColumn<QGeoCoordinate>("coord");
    QTest::addColumn<QString>("altitude");
    QTest::addColumn<QString>("latitudeText");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitudeValue");

    // The coordinates are sums of powers of two, which a double holds exactly, so the fifteen
    // decimals end in plain zeros: 18.5 gives 18.500000000000000.
    QTest::newRow("fifteen decimals") << QGeoCoordinate(18.5, 73.75) << "560.5" << "18.500000000000000" << 18.5
                                      << 73.75 << 560.5;
    QTest::newRow("south and west") << QGeoCoordinate(-33.875, -151.2109375) << "-2.5" << "-33.875000000000000"
                                    << -33.875 << -151.2109375 << -2.5;
    // The role keeps the text as it was handed in and the getter falls back to zero: "high" stays
    // "high" in AltitudeRole and reads as 0.0.
    QTest::newRow("altitude not a number") << QGeoCoordinate(1, 2) << "high" << "1.000000000000000" << 1.0 << 2.0
                                           << 0.0;
    // The station's position source reports no altitude as NaN, written "nan".
    QTest::newRow("altitude nan") << QGeoCoordinate(1, 2) << "nan" << "1.000000000000000" << 1.0 << 2.0 << 0.0;
    QTest::newRow("altitude empty") << QGeoCoordinate(1, 2) << "" << "1.000000000000000" << 1.0 << 2.0 << 0.0;
}

void TestLiveTrackerMarker::readBack()
{
    QFETCH(QGeoCoordinate, coord);
    QFETCH(QString, altitude);
    QFETCH(QString, latitudeText);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitudeValue);
    LiveTrackerMarker m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    // A first row with other values puts the marker under test at row 1, so a getter that ignored
    // its argument and read row 0 would fail.
    QVERIFY(m.addAsset(QGeoCoordinate(0, 0), QStringLiteral("0"), QStringLiteral("first")));
    QVERIFY(m.addAsset(coord, altitude, QStringLiteral("marker")));
    QCOMPARE(inserted.count(), 2);
    // rowsInserted carries the parent, the first row and the last row; first and last both being 1
    // means one row was appended.
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1);
    const QModelIndex row = m.index(1);
    QCOMPARE(m.data(row, LiveTrackerMarker::LatitudeRole).toString(), latitudeText);
    QCOMPARE(m.data(row, LiveTrackerMarker::AltitudeRole).toString(), altitude);
    QCOMPARE(m.getLatitudeFromList(1), latitude);
    QCOMPARE(m.getLongitudeFromList(1), longitude);
    QCOMPARE(m.getAltitudeFromList(1), altitudeValue);
}

void TestLiveTrackerMarker::rowNumbersFromQml_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty list") << 0 << 0 << 0.0;
    QTest::newRow("minus one") << 2 << -1 << 0.0;
    QTest::newRow("the count") << 2 << 2 << 0.0;
    QTest::newRow("lowest int") << 2 << std::numeric_limits<int>::min() << 0.0;
    QTest::newRow("highest int") << 2 << std::numeric_limits<int>::max() << 0.0;
    // With two rows, i = 1 is the last one and holds latitude 11, longitude 21 and altitude 31.
    QTest::newRow("last row") << 2 << 1 << 11.0;
}

void TestLiveTrackerMarker::rowNumbersFromQml()
{
    QFETCH(int, rows);
    QFETCH(int, listIndex);
    QFETCH(double, expected);
    LiveTrackerMarker m;
    for (int i = 0; i < rows; ++i)
        m.addAsset(QGeoCoordinate(10 + i, 20 + i), QString::number(30 + i), QStringLiteral("marker %1").arg(i));
    QCOMPARE(m.getLatitudeFromList(listIndex), expected);
    // The other columns follow from the latitude by fixed offsets. An expected 0.0 marks a row
    // number outside the list, which works because the latitudes start at 10.
    QCOMPARE(m.getLongitudeFromList(listIndex), expected == 0.0 ? 0.0 : expected + 10);
    QCOMPARE(m.getAltitudeFromList(listIndex), expected == 0.0 ? 0.0 : expected + 20);
    // A row's second column is outside the model.
    QVERIFY(!m.data(m.index(0, 1), LiveTrackerMarker::LatitudeRole).isValid());
}

void TestLiveTrackerMarker::indexRunsFromOneAfterEveryClear()
{
    LiveTrackerMarker m;
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    auto indices = [&m] {
        QStringList out;
        for (int i = 0; i < m.rowCount(); ++i)
            out << m.data(m.index(i), LiveTrackerMarker::IndexDataRole).toString();
        return out;
    };
    // The names must differ, as a repeated name would move the existing marker instead of adding a
    // row.
    for (int i = 0; i < 3; ++i)
        m.addAsset(QGeoCoordinate(1, 1), QString(), QStringLiteral("marker %1").arg(i));
    QCOMPARE(indices(), (QStringList{"1", "2", "3"}));
    m.clearDataMarkers();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.getListCount(), 0);
    // The same name moves its marker (the station's one marker follows the station); the counter
    // still advances, so the next new row is the third call's.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.addAsset(QGeoCoordinate(1, 1), QString(), QStringLiteral("same"));
    m.addAsset(QGeoCoordinate(2, 2), QString(), QStringLiteral("same"));
    QCOMPARE(indices(), (QStringList{"1"}));
    QCOMPARE(m.getLatitudeFromList(0), 2.0);
    // The one signal comes from the second call, which moved the marker; inserting the first row
    // does not count as a change.
    QCOMPARE(changed.count(), 1);
    m.addAsset(QGeoCoordinate(3, 3), QString(), QStringLiteral("other"));
    QCOMPARE(indices(), (QStringList{"1", "3"}));
    // After a clear the name is free again.
    m.clearDataMarkers();
    m.addAsset(QGeoCoordinate(4, 4), QString(), QStringLiteral("same"));
    QCOMPARE(indices(), (QStringList{"1"}));
    QCOMPARE(m.getLatitudeFromList(0), 4.0);
}

void TestLiveTrackerMarker::editsAreSilent()
{
    LiveTrackerMarker m;
    m.addAsset(QGeoCoordinate(1, 1), QStringLiteral("5"), QStringLiteral("marker"));
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    QVERIFY(m.setData(m.index(0), 42, LiveTrackerMarker::IndexDataRole));
    QCOMPARE(m.data(m.index(0), LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("42"));
    // An invalid QVariant is refused and the old altitude of 5 stays.
    QVERIFY(!m.setData(m.index(0), QVariant(), LiveTrackerMarker::AltitudeRole));
    QCOMPARE(m.getAltitudeFromList(0), 5.0);
    QVERIFY(!m.data(m.index(0), Qt::UserRole + 5).isValid());
    // Views are not told about setData, unlike a move through addAsset, so the spy stays empty
    // even after the accepted edit.
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestLiveTrackerMarker)
#include "tst_livetrackermarker.moc"
