// Direction arrows: one midpoint-and-bearing row per leg of a path.
#include "mission/missiondirection.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

// Checks the list model that turns a path into arrows, where each pair of neighbouring points adds
// one row with a midpoint and a bearing. The cases feed coordinate lists to calcMidCoordinates and
// read the rows back through data(), whose values are compared as text or as numbers. Rows build
// up over calls until clearSurveyMidCoord empties the model, so a test that wants fresh rows has
// to clear first. Every test builds its own model and shares nothing with the others.
class TestMissionDirection : public QObject
{
    Q_OBJECT
private slots:
    void legsGiveArrows_data();
    void legsGiveArrows();
    void arrowTexts();
    void callsAppendWithoutClearing();
    void rolesAndSetData();
    void modelTester();
};

void TestMissionDirection::legsGiveArrows_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("arrows");
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one point") << 1 << 0;
    // A path of n points has n - 1 legs, so 10 points give 9 arrows, while 0 and 1 point give
    // none.
    QTest::newRow("two points") << 2 << 1;
    QTest::newRow("ten points") << 10 << 9;
}

void TestMissionDirection::legsGiveArrows()
{
    QFETCH(int, points);
    QFETCH(int, arrows);
    QList<QGeoCoordinate> list;
    for (int i = 0; i < points; ++i)
        list << QGeoCoordinate(0.001 * i, 0.002 * i);
    MissionDirection model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.calcMidCoordinates(list);
    QCOMPARE(model.rowCount(), arrows);
    // An empty or one-point path must not announce an insertion at all, since a rowsInserted
    // signal without new rows would mislead attached views.
    QCOMPARE(inserted.isEmpty(), arrows == 0);
}

void TestMissionDirection::arrowTexts()
{
    MissionDirection model;
    // The first leg runs east along the equator, giving midpoint (0, 0.5) and bearing 90; the
    // second runs due north along longitude 1, giving (0.5, 1) and bearing 0.
    model.calcMidCoordinates({QGeoCoordinate(0, 0), QGeoCoordinate(0, 1), QGeoCoordinate(1, 1)});
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, MissionDirection::DirectionMidLatitudeRole).toString(),
             QStringLiteral("0.000000000000000"));
    QCOMPARE(model.data(first, MissionDirection::DirectionMidLongitudeRole).toString(),
             QStringLiteral("0.500000000000000"));
    QCOMPARE(model.data(first, MissionDirection::DirectionMidAngleRole).toString(), QStringLiteral("90"));
    const QModelIndex second = model.index(1);
    // Compared as numbers with a tolerance, because the 15 printed decimals would expose rounding
    // in the last digits.
    QVERIFY(qAbs(model.data(second, MissionDirection::DirectionMidLatitudeRole).toDouble() - 0.5) < 1e-9);
    QVERIFY(qAbs(model.data(second, MissionDirection::DirectionMidLongitudeRole).toDouble() - 1.0) < 1e-9);
    QCOMPARE(model.data(second, MissionDirection::DirectionMidAngleRole).toString(), QStringLiteral("0"));

    // Six significant digits for the bearing.
    model.clearSurveyMidCoord();
    model.calcMidCoordinates({QGeoCoordinate(10, 10), QGeoCoordinate(10.3, 10.7)});
    // Row 0 is the new leg only because the model was cleared before the call; otherwise it would
    // still be the eastward leg.
    const QString angle = model.data(model.index(0), MissionDirection::DirectionMidAngleRole).toString();
    // Formatting the text's own value again with six digits must change nothing, so a longer text
    // would fail here.
    QCOMPARE(angle, QString::number(angle.toDouble(), 'g', 6));
    QVERIFY(QString(angle).remove(QLatin1Char('.')).size() <= 6);
}

void TestMissionDirection::callsAppendWithoutClearing()
{
    MissionDirection model;
    const QList<QGeoCoordinate> list{QGeoCoordinate(0, 0), QGeoCoordinate(0, 1), QGeoCoordinate(1, 1)};
    model.calcMidCoordinates(list);
    model.calcMidCoordinates(list);
    // Two legs per call make four rows, and row 2 repeats row 0.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(2), MissionDirection::DirectionMidLongitudeRole),
             model.data(model.index(0), MissionDirection::DirectionMidLongitudeRole));

    // A bearing handed in as text is stored as it is, while the latitude 3 still comes back with
    // 15 decimals.
    QVERIFY(model.addSurveyMidCoordAsset(QGeoCoordinate(3, 4), QStringLiteral("12.5")));
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(4), MissionDirection::DirectionMidAngleRole).toString(), QStringLiteral("12.5"));
    QCOMPARE(model.data(model.index(4), MissionDirection::DirectionMidLatitudeRole).toString(),
             QStringLiteral("3.000000000000000"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clearSurveyMidCoord();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TestMissionDirection::rolesAndSetData()
{
    MissionDirection model;
    const QHash<int, QByteArray> names = model.roleNames();
    // Literal numbers pin the role values, which start at Qt::UserRole + 1, so reordering the
    // roles breaks this test.
    QCOMPARE(names.value(257), QByteArray("directionMidLatitude"));
    QCOMPARE(names.value(258), QByteArray("directionMidLongitude"));
    QCOMPARE(names.value(259), QByteArray("directionMidAngle"));
    QCOMPARE(names.value(260), QByteArray("directionMidCoord"));

    model.calcMidCoordinates({QGeoCoordinate(0, 0), QGeoCoordinate(0, 1)});
    // Role 260 has a name but yields no value, and further down it refuses writes too.
    QVERIFY(!model.data(model.index(0), 260).isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const quint64 before = model.revision();
    QVERIFY(model.setData(model.index(0), QStringLiteral("45"), MissionDirection::DirectionMidAngleRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{MissionDirection::DirectionMidAngleRole});
    QVERIFY(model.revision() != before);
    QVERIFY(!model.setData(model.index(0), QStringLiteral("1"), 260));
    // The model holds one row, so row 1 does not exist and the write is refused.
    QVERIFY(!model.setData(model.index(1), QStringLiteral("1"), MissionDirection::DirectionMidAngleRole));
    QVERIFY(!model.setData(model.index(0), QVariant(), MissionDirection::DirectionMidAngleRole));
    // Still one signal: the three refused writes stayed silent.
    QCOMPARE(changed.count(), 1);
}

void TestMissionDirection::modelTester()
{
    MissionDirection model;
    // Attached before the first change, so the tester follows every insert, edit and reset below
    // and reports a broken model rule as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.calcMidCoordinates({QGeoCoordinate(0, 0), QGeoCoordinate(0, 1), QGeoCoordinate(1, 1)});
    model.addLeg(QGeoCoordinate(1, 1), QGeoCoordinate(2, 2));
    model.addSurveyMidCoordAsset(QGeoCoordinate(3, 3), QStringLiteral("1"));
    model.setData(model.index(1), QStringLiteral("2"), MissionDirection::DirectionMidLatitudeRole);
    model.clearSurveyMidCoord();
    model.calcMidCoordinates({QGeoCoordinate(0, 0), QGeoCoordinate(0, 1)});
    QCOMPARE(model.rowCount(), 1);
}

QTEST_GUILESS_MAIN(TestMissionDirection)
#include "tst_missiondirection.moc"
