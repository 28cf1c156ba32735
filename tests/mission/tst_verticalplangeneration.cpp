// Vertical plans: rows over one position climbing in two-decimal steps.
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/verticalplangeneration.h"
#include "settingsunits.h"

#include <QtTest>

// Generates vertical plans and checks the rows added to the shared waypoint list, the map path,
// the default flight altitude and the stored maximum. Altitudes are compared as text, since the
// two-decimal strings are what the next step builds on. Generation appends to whatever the list
// already holds, so init() empties the list and the path before each test and data row. It also
// puts the display unit back to metres, which the last test changes.
class TestVerticalPlanGeneration : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void altitudes_data();
    void altitudes();
    void rowsAtOnePosition();
    void buildsOnExistingRows();
    void maximumInMeters_data();
    void maximumInMeters();
};

void TestVerticalPlanGeneration::init()
{
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    SettingsHandler::getInstance()->setMissionPlanType(3);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    PlanLists::shared().listModel.clearDataMarkers();
    context->m_pathController.clearGeoPath();
}

// For 100 in 3 the step is 33.333...: 33.33, then 66.663 cut to 66.66, then 99.993 cut to 99.99,
// so the top row ends just short of the maximum.
void TestVerticalPlanGeneration::altitudes_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("50 in 5") << 50.0 << 5 << QStringList{"10.00", "20.00", "30.00", "40.00", "50.00"};
    // Each step builds on the previous two-decimal text, so the rounding adds up.
    QTest::newRow("100 in 3") << 100.0 << 3 << QStringList{"33.33", "66.66", "99.99"};
    // A count of zero or less adds no rows, but the maximum of 100 is still stored.
    QTest::newRow("none") << 100.0 << 0 << QStringList{};
    QTest::newRow("negative count") << 100.0 << -2 << QStringList{};
}

void TestVerticalPlanGeneration::altitudes()
{
    QFETCH(double, maximum);
    QFETCH(int, points);
    QFETCH(QStringList, texts);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    VerticalPlanGeneration::getInstance()->generateVericalPlan(QGeoCoordinate(18.5, 73.8), maximum, points, "5");
    QStringList got;
    for (const WaypointData &row : PlanLists::shared().listModel.rows())
        got << row.getAltitude();
    QCOMPARE(got, texts);
    // The map path must grow by one point for each row, even though the points coincide.
    QCOMPARE(context->m_pathController.geoPath().size(), texts.size());
    QCOMPARE(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude(), maximum);
    // The default flight altitude follows the first row, such as 10 for 50 in 5, and is 0 when the
    // list is empty.
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), texts.isEmpty() ? 0.0 : texts.first().toDouble());
}

void TestVerticalPlanGeneration::rowsAtOnePosition()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    // The type stays 0 while the plan is generated, so the arrows have to vanish because of the
    // generation itself and not because of the type set in init().
    SettingsHandler::getInstance()->setMissionPlanType(0);
    // Fills the arrow model first; otherwise the final count of 0 would prove nothing.
    context->m_missionDirection.calcMidCoordinates({QGeoCoordinate(1, 1), QGeoCoordinate(2, 2)});
    VerticalPlanGeneration::getInstance()->generateVericalPlan(QGeoCoordinate(18.5, 73.8), 50, 5, "5");
    const QList<WaypointData> rows = PlanLists::shared().listModel.rows();
    QCOMPARE(rows.size(), 5);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).getLatitude(), QStringLiteral("18.500000000000000"));
        // 73.8 has no exact double, and fifteen decimals show the nearest one. 18.5 is exact and
        // prints cleanly.
        QCOMPARE(rows.at(i).getLongitude(), QStringLiteral("73.799999999999997"));
        // Indexes are text and count from 1.
        QCOMPARE(rows.at(i).getIndex(), QString::number(i + 1));
        QCOMPARE(rows.at(i).getSpeed(), QStringLiteral("5"));
    }
    for (const QGeoCoordinate &c : context->m_pathController.geoPath().path())
        QCOMPARE(c, QGeoCoordinate(18.5, 73.8));
    // A vertical plan shows no arrows.
    QCOMPARE(context->m_missionDirection.rowCount(), 0);
}

void TestVerticalPlanGeneration::buildsOnExistingRows()
{
    MyListModel &list = PlanLists::shared().listModel;
    // The altitude "7" differs from every generated value, so later checks can tell where a number
    // came from.
    list.addAsset(QGeoCoordinate(1, 1), "7", "5", "", "", "", "", "", "", "");
    VerticalPlanGeneration::getInstance()->generateVericalPlan(QGeoCoordinate(2, 2), 20, 2, "5");
    // The climb starts from 0, not from the altitude of the row that was already there.
    QCOMPARE(list.rowCount(), 3);
    // 20 in 2 gives steps of 10. A climb starting from the existing row would give 17 and 27
    // instead.
    QCOMPARE(list.rows().at(1).getAltitude(), QStringLiteral("10.00"));
    QCOMPARE(list.rows().at(2).getAltitude(), QStringLiteral("20.00"));
    // No new rows: the default altitude is the existing first row's.
    VerticalPlanGeneration::getInstance()->generateVericalPlan(QGeoCoordinate(2, 2), 20, 0, "5");
    QCOMPARE(SettingsHandler::getInstance()->getFlightAltitude(), 7.0);
}

void TestVerticalPlanGeneration::maximumInMeters_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("meters");
    QTest::newRow("metres") << "Meters" << 300.0 << 300.0;
    // 300 feet times 0.3048 is 91.44 metres.
    QTest::newRow("feet") << "Feets" << 300.0 << 91.44;
}

void TestVerticalPlanGeneration::maximumInMeters()
{
    QFETCH(QString, unit);
    QFETCH(double, stored);
    QFETCH(double, meters);
    useDisplayUnits(unit, QStringLiteral("Meters/Seconds"));
    VerticalPlanGeneration *vertical = VerticalPlanGeneration::getInstance();
    vertical->setMaximumScaleAltitude(stored);
    // The maximum is kept in the display unit and returned unchanged; only the InMeters getter
    // converts it.
    QCOMPARE(vertical->getMaximumScaleAltitude(), stored);
    // The small tolerance absorbs floating-point error in the conversion.
    QVERIFY(qAbs(vertical->getMaximumScaleAltitudeInMeters() - meters) < 1e-9);
    vertical->setVerticalPlanFlag(1);
    QCOMPARE(vertical->getVerticalPlanFlag(), 1);
}

QTEST_GUILESS_MAIN(TestVerticalPlanGeneration)
#include "tst_verticalplangeneration.moc"
