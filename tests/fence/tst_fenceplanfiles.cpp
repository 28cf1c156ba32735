// The fence plan files "Geofence.json", "DGCAfence.json" and "ObsGeofence.json" as written, read
// back with a JSON parser, and the fence loaded from what the plan-file reader stored.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "fence/geofencepolygon.h"
#include "mission/filemissionopen.h"
#include "survey/surveypatterncontroller.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "testfiles.h"

namespace {


// Expected-side helper for one stored point. QJsonObject keeps its keys sorted and compares by
// content, so the order in this initializer has no effect on a comparison; the order in the
// written file has to be checked on the raw text.
QJsonObject vertex(double lat, double lon, double alt)
{
    return QJsonObject{{"alt", alt}, {"lat", lat}, {"lon", lon}};
}

// Coordinates are held as text with 15 decimals, so 1 becomes "1.000000000000000". The altitude is
// a fixed string because storedFenceComesBack() compares it as text, not as a number.
GeofenceData storedEntry(double lat, double lon)
{
    GeofenceData d;
    d.setLatitude(QString::number(lat, 'f', 15));
    d.setLongitude(QString::number(lon, 'f', 15));
    d.setAltitude(QStringLiteral("30.000000"));
    return d;
}

} // namespace

// The tests work on process-wide singletons and on files with fixed relative names that several
// tests write again. Each test therefore relies on init() for its starting state and saves a file
// before reading it.
class TestFencePlanFiles : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void drawnFenceIsClosed();
    void emptyFenceSavesEmptyList();
    void boundingPolygon_data();
    void boundingPolygon();
    void obstacleRings();
    void savingTwiceKeepsTheSecond();
    void storedFenceComesBack();

private:
    // Returns a reference to the shared fence, so edits made through it are what the save
    // functions see.
    GeoFencePolygon &fence() { return MainWindowGlobalContext::getInstance()->m_geoFencePolygon; }
};

// Qt Test runs this before every test function and before every data row, so rows of
// boundingPolygon() do not pile up points. FileMissionOpen is not reset here; a test that fills it
// has to empty it again.
void TestFencePlanFiles::init()
{
    fence().clearGeoFenceRows();
    SurveyPatternController::getInstance()->setOffsetPolygonList({});
    MainWindowGlobalContext::getInstance()->m_obstaclePolygon.setObstacleList({});
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

void TestFencePlanFiles::drawnFenceIsClosed()
{
    fence().addGeoFenceAsset(QGeoCoordinate(12.5, 77.25), "30", "4", "geofenceCoord");
    fence().addGeoFenceAsset(QGeoCoordinate(12.75, 77.25), "", "", "geofenceCoord");
    fence().addGeoFenceAsset(QGeoCoordinate(12.75, 77.5), "high", "", "geofenceCoord");
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    const QByteArray text = readFileBytes("Geofence.json");
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    QCOMPARE(root.keys(), QStringList{"geofence"});
    // Empty and unparsable altitudes are written as 0; index and speed are not stored.
    QCOMPARE(root.value("geofence").toArray(),
             (QJsonArray{vertex(12.5, 77.25, 30), vertex(12.75, 77.25, 0), vertex(12.75, 77.5, 0),
                         vertex(12.5, 77.25, 30)}));
    // Parsing loses the order of the keys, so it is checked in the bytes. The array comparison
    // above has already shown that the keys exist; otherwise a missing "alt" would give -1 and
    // pass.
    QVERIFY(text.indexOf("\"alt\"") < text.indexOf("\"lat\""));
    QVERIFY(text.indexOf("\"lat\"") < text.indexOf("\"lon\""));
    // Writing the parsed object again must give identical bytes, which pins indentation, number
    // format and line ends as well as the values.
    QCOMPARE(text, QJsonDocument(root).toJson(QJsonDocument::Indented));
    // The model keeps its open ring.
    QCOMPARE(fence().getGeoFenceListCount(), 3);
}

void TestFencePlanFiles::emptyFenceSavesEmptyList()
{
    // Both files first get real points, so the later saves must replace content rather than merely
    // create an empty file. Plan type 0 from init() makes the DGCA file use the drawn fence too.
    fence().addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    fence().addGeoFenceAsset(QGeoCoordinate(1, 2), "", "", "");
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    QVERIFY(fence().saveDGCAFence("DGCAfence.json"));
    fence().clearGeoFenceRows();
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    QVERIFY(fence().saveDGCAFence("DGCAfence.json"));
    for (const char *file : {"Geofence.json", "DGCAfence.json"}) {
        const QJsonDocument doc = QJsonDocument::fromJson(readFileBytes(file));
        QCOMPARE(doc.object(), (QJsonObject{{"geofence", QJsonArray()}}));
    }
}

// Plan types 1, 2 and 5 take the survey offset polygon; 0, 3 and 6 take the drawn fence.
void TestFencePlanFiles::boundingPolygon_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("fromSurvey");
    QTest::newRow("waypoints") << 0 << false;
    QTest::newRow("survey") << 1 << true;
    QTest::newRow("spraying") << 2 << true;
    QTest::newRow("vertical") << 3 << false;
    QTest::newRow("corridor") << 5 << true;
    QTest::newRow("circular") << 6 << false;
}

void TestFencePlanFiles::boundingPolygon()
{
    QFETCH(int, planType);
    QFETCH(bool, fromSurvey);
    SettingsHandler::getInstance()->setMissionPlanType(planType);
    // The drawn ring and the offset ring share no point, and their altitudes differ (20 against
    // 40), so the stored array shows which source was used. The drawn ring is open and grows from
    // 3 to 4 entries when saved; the offset ring is already closed and must stay at 4, not become
    // 5.
    fence().addGeoFenceAsset(QGeoCoordinate(1, 1), "20", "", "");
    fence().addGeoFenceAsset(QGeoCoordinate(1, 2), "20", "", "");
    fence().addGeoFenceAsset(QGeoCoordinate(2, 2), "20", "", "");
    // An offset polygon as the survey controller leaves it (closed by its producer), with altitudes.
    const QList<QGeoCoordinate> offset{{0.5, 0.5, 40}, {0.5, 2.5, 40}, {2.5, 2.5, 40}, {0.5, 0.5, 40}};
    SurveyPatternController::getInstance()->setOffsetPolygonList(offset);
    QVERIFY(fence().saveDGCAFence("DGCAfence.json"));
    const QJsonArray stored = QJsonDocument::fromJson(readFileBytes("DGCAfence.json")).object().value("geofence").toArray();
    if (fromSurvey) {
        // As held, nothing added, every altitude 0.
        QCOMPARE(stored, (QJsonArray{vertex(0.5, 0.5, 0), vertex(0.5, 2.5, 0), vertex(2.5, 2.5, 0),
                                     vertex(0.5, 0.5, 0)}));
    } else {
        QCOMPARE(stored, (QJsonArray{vertex(1, 1, 20), vertex(1, 2, 20), vertex(2, 2, 20), vertex(1, 1, 20)}));
    }
}

void TestFencePlanFiles::obstacleRings()
{
    ObstaclePolygon &obstacles = MainWindowGlobalContext::getInstance()->m_obstaclePolygon;
    // With no obstacles the "polygons" key is still written, holding an empty array.
    QVERIFY(fence().saveObsPolygonGeofenceData("ObsGeofence.json"));
    QCOMPARE(QJsonDocument::fromJson(readFileBytes("ObsGeofence.json")).object(), (QJsonObject{{"polygons", QJsonArray()}}));

    // Unlike the survey fence, obstacle rings keep their altitude, hence the 10 here. Both rings
    // are closed already and are expected back with the same length, 4 and 5 vertices. The third,
    // empty ring must still take its place in the list.
    const QList<QGeoCoordinate> square{{1, 1, 10}, {1, 2, 10}, {2, 2, 10}, {1, 1, 10}};
    const QList<QGeoCoordinate> pentagon{{5, 5, 0}, {5, 6, 0}, {6, 6.5, 0}, {6.5, 5.5, 0}, {5, 5, 0}};
    obstacles.setObstacleList({square, pentagon, {}});
    QVERIFY(fence().saveObsPolygonGeofenceData("ObsGeofence.json"));
    const QByteArray text = readFileBytes("ObsGeofence.json");
    const QJsonArray polygons = QJsonDocument::fromJson(text).object().value("polygons").toArray();
    QCOMPARE(polygons.size(), 3);
    QJsonArray first;
    for (const QGeoCoordinate &c : square)
        first.append(vertex(c.latitude(), c.longitude(), c.altitude()));
    // Comparing the whole object also rejects any extra key beside "vertices".
    QCOMPARE(polygons.at(0).toObject(), (QJsonObject{{"vertices", first}}));
    const QJsonArray second = polygons.at(1).toObject().value("vertices").toArray();
    QCOMPARE(second.size(), 5);
    QCOMPARE(second.at(2).toObject(), vertex(6, 6.5, 0));
    QCOMPARE(second.at(2).toObject().keys(), (QStringList{"alt", "lat", "lon"}));
    // An empty ring gives an empty vertex list.
    QCOMPARE(polygons.at(2).toObject().value("vertices").toArray(), QJsonArray());
}

// The second save is shorter: 3 points give 4 entries, then removing index 2 leaves 2 points and 3
// entries. If the file were appended to, or old bytes stayed at its end, parsing would fail and
// the array would come back empty.
void TestFencePlanFiles::savingTwiceKeepsTheSecond()
{
    fence().addGeoFenceAsset(QGeoCoordinate(1, 1), "", "", "");
    fence().addGeoFenceAsset(QGeoCoordinate(1, 2), "", "", "");
    fence().addGeoFenceAsset(QGeoCoordinate(2, 2), "", "", "");
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    fence().removeGeofenceAssetAtIndex(2);
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    QCOMPARE(QJsonDocument::fromJson(readFileBytes("Geofence.json")).object().value("geofence").toArray(),
             (QJsonArray{vertex(1, 1, 0), vertex(1, 2, 0), vertex(1, 1, 0)}));
}

void TestFencePlanFiles::storedFenceComesBack()
{
    FileMissionOpen *stored = FileMissionOpen::getInstance();
    // The stored ring repeats its first point at the end. Loading drops that repeat, so 4 entries
    // become 3 points, and a later save can close the ring without doubling the point.
    stored->m_geofenceVertices = {storedEntry(1, 1), storedEntry(1, 2), storedEntry(2, 2), storedEntry(1, 1)};
    fence().addGeofenceIntoAssest(stored->m_geofenceVertices);
    QCOMPARE(fence().getGeoFenceListCount(), 3);
    QCOMPARE(fence().getFenceLongitudeFromList(1), 2.0);
    QCOMPARE(fence().getGeoFenceListData().at(0).getAltitude(), QStringLiteral("30.000000"));
    // Saved again, the ring is the same closed ring.
    QVERIFY(fence().saveGeofenceData("Geofence.json"));
    QCOMPARE(QJsonDocument::fromJson(readFileBytes("Geofence.json")).object().value("geofence").toArray().size(), 4);

    // The reader fills no obstacle fence: nothing is drawn from it.
    const int before = MainWindowGlobalContext::getInstance()->m_pathController.obstaclePath().size();
    fence().addObsGeofenceIntoAssest(stored->m_obsGeofenceVertices);
    QCOMPARE(MainWindowGlobalContext::getInstance()->m_pathController.obstaclePath().size(), before);
    // The singleton outlives this test and init() does not touch it, so the entries are removed
    // here.
    stored->m_geofenceVertices.clear();
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestFencePlanFiles)
#include "tst_fenceplanfiles.moc"
