// The fence folder on its own: linked without the shell, it reads the plan type, the plan's rows,
// the rally points and the survey's outline from the test's fakes and hands the obstacle outline
// to the fake path.

#include "fakefenceservices.h"
#include "fakeplanrows.h"
#include "fakestationsettings.h"

#include "base/plantype.h"
#include "fence/geofencepolygon.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// An open ring, one degree on a side, with latitude first. The tests add the closing vertex
// themselves where they expect one.
const QList<QGeoCoordinate> kSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Clears first, so the fence holds exactly this ring and numbering starts afresh.
void fill(GeoFencePolygon &fence, const QList<QGeoCoordinate> &ring)
{
    fence.clearGeoFenceRows();
    for (const QGeoCoordinate &c : ring)
        fence.addGeoFenceAsset(c, QString(), QString(), QStringLiteral("geofenceCoord"));
}

// Reads the written file back independently of the fence model. A file that cannot be opened, or
// one without a "geofence" array, gives an empty list, so the comparison in the caller fails
// instead of the helper.
QList<QGeoCoordinate> storedFence(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QGeoCoordinate> out;
    const QJsonArray vertices = QJsonDocument::fromJson(file.readAll()).object().value("geofence").toArray();
    for (const QJsonValue &v : vertices)
        out.append(QGeoCoordinate(v.toObject().value("lat").toDouble(), v.toObject().value("lon").toDouble()));
    return out;
}

} // namespace

// The fences in these tests are built without arguments and are not handed the fakes. A test
// changes a fake member and then observes that the fence's answer follows it. The members live as
// long as the test object, so each test sets what it depends on.
class TestFenceSeamsAlone : public QObject
{
    Q_OBJECT
private slots:
    void planRowsInsideTheFence_data();
    void planRowsInsideTheFence();
    void rallyPointsOfTheInstalledModels();
    void storedFenceOfAPatternIsItsOutline();
    void obstacleOutlineDrawnOnThePlanPath();

private:
    FakePlanDefaults m_plan;
    FakePlanRows m_rows;
    FakePlanModels m_models;
    FakePlanPath m_path;
    FakeFenceInputs m_inputs;
};

void TestFenceSeamsAlone::planRowsInsideTheFence_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<QList<QGeoCoordinate>>("rows");
    QTest::addColumn<bool>("inside");
    // The first point lies inside kSquare; the second has the same longitude but is half a degree
    // north of it.
    const QGeoCoordinate in(0.5, 0.5);
    const QGeoCoordinate out(1.5, 0.5);
    QTest::newRow("waypoints inside") << int(PlanType::Waypoints) << QList<QGeoCoordinate>{in, in} << true;
    QTest::newRow("waypoint outside") << int(PlanType::Waypoints) << QList<QGeoCoordinate>{in, out} << false;
    QTest::newRow("circle outside") << int(PlanType::Circular) << QList<QGeoCoordinate>{out} << false;
    // With no rows there is nothing outside, so the answer is true.
    QTest::newRow("no rows") << int(PlanType::Waypoints) << QList<QGeoCoordinate>{} << true;
    // A pattern's rows are not what it flies; its fence follows the outline instead.
    QTest::newRow("survey row outside") << int(PlanType::Survey) << QList<QGeoCoordinate>{out} << true;
}

void TestFenceSeamsAlone::planRowsInsideTheFence()
{
    QFETCH(int, planType);
    QFETCH(QList<QGeoCoordinate>, rows);
    QFETCH(bool, inside);
    m_plan.planType = planType;
    // The rows survive from one table row to the next, and an old outside point would change the
    // answer.
    m_rows.clear();
    for (const QGeoCoordinate &c : rows)
        QVERIFY(m_rows.append(FakePlanRows::at(c.latitude(), c.longitude())));
    GeoFencePolygon fence;
    fill(fence, kSquare);
    QCOMPARE(fence.pointInsidePolygon(0), inside);
}

// The second point shares the latitude of the first and lies east of the square. One point outside
// is enough to turn the answer for all of them.
void TestFenceSeamsAlone::rallyPointsOfTheInstalledModels()
{
    GeoFencePolygon fence;
    fill(fence, kSquare);
    m_models.rally.clearRallyPoint();
    QVERIFY(m_models.rally.addRallyPointAsset(QGeoCoordinate(0.25, 0.75), "10", "0", "rally"));
    QVERIFY(fence.checkRallyPointIsInsidePolygon());
    QVERIFY(m_models.rally.addRallyPointAsset(QGeoCoordinate(0.25, 1.75), "10", "0", "rally"));
    QVERIFY(!fence.checkRallyPointIsInsidePolygon());
    m_models.rally.clearRallyPoint();
}

// Saves the same drawn square under two plan types, and only the type decides what is written.
void TestFenceSeamsAlone::storedFenceOfAPatternIsItsOutline()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    GeoFencePolygon fence;
    fill(fence, kSquare);
    // Lies wholly apart from kSquare, so the stored coordinates show which source was used. The
    // survey case expects it back as given, with no closing vertex added.
    m_inputs.outline = {{2, 2}, {2, 3}, {3, 3}};

    m_plan.planType = PlanType::Survey;
    const QString pattern = dir.filePath(QStringLiteral("survey.json"));
    QVERIFY(fence.saveDGCAFence(pattern));
    QCOMPARE(storedFence(pattern), m_inputs.outline);

    // A waypoint plan keeps the drawn ring, closed.
    m_plan.planType = PlanType::Waypoints;
    const QString drawn = dir.filePath(QStringLiteral("waypoints.json"));
    QVERIFY(fence.saveDGCAFence(drawn));
    // Four drawn vertices are stored as five, the last equal to the first.
    QCOMPARE(storedFence(drawn), kSquare + QList<QGeoCoordinate>{kSquare.first()});
}

void TestFenceSeamsAlone::obstacleOutlineDrawnOnThePlanPath()
{
    QList<GeofenceData> ring;
    // The ring is passed closed, in the five-vertex form in which a waypoint fence is stored.
    for (const QGeoCoordinate &c : kSquare + QList<QGeoCoordinate>{kSquare.first()}) {
        GeofenceData row;
        row.setLatitude(QString::number(c.latitude()));
        row.setLongitude(QString::number(c.longitude()));
        ring.append(row);
    }
    // The fake path keeps its outline between calls, so it is emptied to make the comparison cover
    // this call alone.
    m_path.obstaclePath.clear();
    GeoFencePolygon fence;
    fence.addObsGeofenceIntoAssest(ring);
    // The closing vertex repeats the first and is not drawn twice.
    QCOMPARE(m_path.obstaclePath, kSquare);
}

QTEST_GUILESS_MAIN(TestFenceSeamsAlone)
#include "tst_fenceseams_alone.moc"
