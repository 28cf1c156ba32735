// KML export of missions and fences (exact bytes) and import of paths and polygons.
#include "mission/kmldocument.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#ifndef VANTREL_PROJECT_TEST_DATA
// Checks the KML writer and reader through real files. The export tests build rows or fence
// vertices, save them and compare the bytes or the parsed elements. The import tests write a small
// document, or take a stored one, and compare the coordinates read from it. KmlDocument also
// remembers what its last read found, as the polygon and line flags and the list of holes, so
// these are checked straight after the read they belong to. KML puts longitude before latitude,
// whereas QGeoCoordinate takes latitude first, so the two orders meet throughout.
#define VANTREL_PROJECT_TEST_DATA ""
#endif

namespace {

WaypointData waypoint(const QString &lat, const QString &lon, const QString &alt, const QString &speed,
                      const QString &roll = "0", const QString &pitch = "0", const QString &yaw = "0")
{
    WaypointData w;
    w.setLatitude(lat);
    w.setLongitude(lon);
    w.setAltitude(alt, Units::Meters);
    w.setSpeed(speed, Units::MetersPerSecond);
    w.setGimbalRollDegrees(roll.toDouble());
    w.setGimbalPitchDegrees(pitch.toDouble());
    w.setGimbalYawDegrees(yaw.toDouble());
    return w;
}

// Unlike a waypoint, a fence vertex takes its altitude without a unit.
GeofenceData vertex(const QString &lat, const QString &lon, const QString &alt)
{
    GeofenceData v;
    v.setLatitude(lat);
    v.setLongitude(lon);
    v.setAltitude(alt);
    return v;
}

// A ring given as longitude/latitude pairs inside a minimal Polygon document.
QByteArray polygonKml(const QByteArray &coordinates)
{
    return "<kml><Document><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>" + coordinates
           + "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>";
}

// Turns coordinates into x = longitude, y = latitude, so that expected lists read in the same
// order as the KML text. The altitude is dropped, so comparisons made through this helper say
// nothing about it.
QList<QPointF> lonLat(const QList<QGeoCoordinate> &list)
{
    QList<QPointF> out;
    for (const QGeoCoordinate &c : list)
        out << QPointF(c.longitude(), c.latitude());
    return out;
}



} // namespace

class TestKmlDocument : public QObject
{
    Q_OBJECT
private slots:
    void missionBytes();
    void missionOfThreeItems();
    void fenceBytes();
    void emptyListsWriteNothing();
    void unwritablePath();
    void exportedMissionReadsBack();
    void altitudesInMetres();
    void globeProgramFile();
    void ringOrientation();
    void polygonTuples_data();
    void polygonTuples();
    void pathTuples_data();
    void pathTuples();
    void areaFromLinesAndHoles_data();
    void areaFromLinesAndHoles();
    void unreadableFiles_data();
    void unreadableFiles();
    void colours_data();
    void colours();
};

void TestKmlDocument::missionBytes()
{
    KmlDocument kml;
    QVERIFY(kml.saveMissionToFile({waypoint("12.5", "77.25", "30", "5")}, "m.kml"));
    // Compares whole files, so a change in indentation, line ends, attribute order or number
    // format fails here even if the XML means the same.
    QCOMPARE(readFileBytes("m.kml"), readFileBytes(QStringLiteral(VANTREL_PROJECT_TEST_DATA "/one_waypoint_mission.kml")));
}

// The whole mission is one placemark named 0 with a single line, not one placemark per waypoint.
// The first row alone has non-zero angles, which shows that the LookAt values are taken from it.
void TestKmlDocument::missionOfThreeItems()
{
    KmlDocument kml;
    // The third row has an unreadable latitude and an empty altitude: both come out as zero, in
    // the usual number of decimals, and the row is kept so that the waypoint count does not
    // change.
    QVERIFY(kml.saveMissionToFile({waypoint("12.5", "77.25", "30", "5", "1", "-45", "90"),
                                   waypoint("12.6", "77.35", "40", "6"), waypoint("bad", "77.45", "", "7")},
                                  "m.kml"));
    const QDomDocument doc = KmlDocument::loadDomFromFile("m.kml");
    const QDomElement folder = doc.documentElement().firstChildElement("Document").firstChildElement("Folder");
    QCOMPARE(folder.elementsByTagName("Placemark").size(), 1);
    QCOMPARE(folder.firstChildElement("Placemark").firstChildElement("name").text(), QStringLiteral("0"));
    // Speed, roll, pitch, yaw in that order after the point, each tuple ended by a line feed;
    // unreadable numbers are written as 0.
    QCOMPARE(doc.elementsByTagName("LineString").at(0).firstChildElement("coordinates").text(),
             QStringLiteral("77.2500000,12.5000000,30.00,5,1,-45,90\n"
                            "77.3500000,12.6000000,40.00,6,0,0,0\n"
                            "77.4500000,0.0000000,0.00,7,0,0,0\n"));
    const QDomElement lookAt = doc.elementsByTagName("LookAt").at(0).toElement();
    QCOMPARE(lookAt.firstChildElement("Roll").text(), QStringLiteral("1"));
    QCOMPARE(lookAt.firstChildElement("Pitch").text(), QStringLiteral("-45"));
    QCOMPARE(lookAt.firstChildElement("Yaw").text(), QStringLiteral("90"));
}

void TestKmlDocument::fenceBytes()
{
    KmlDocument kml;
    // The second vertex has eight decimals and an altitude that is no number, and the third an
    // altitude with three decimals, so the stored body also fixes how such values are written.
    QVERIFY(kml.saveFenceToFile({vertex("12.5", "77.25", "10"), vertex("12.51", "77.26123449", "x"),
                                 vertex("12.49", "77.24", "12.345")},
                                "f.kml"));
    // The DOM writer orders the two namespace attributes as its hash gives them.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n <kml ";
    const QByteArray kml22 = "xmlns=\"http://www.opengis.net/kml/2.2\"";
    const QByteArray gx = "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"";
    const QByteArray written = readFileBytes("f.kml");
    const QByteArray kFenceBody = readFileBytes(QStringLiteral(VANTREL_PROJECT_TEST_DATA "/three_vertex_fence_body.kml"));
    // With an empty reference body the comparison below would cover the head alone, so this is
    // reported separately.
    QVERIFY(!kFenceBody.isEmpty());
    const QByteArray either = head + kml22 + " " + gx + ">" + kFenceBody;
    const QByteArray other = head + gx + " " + kml22 + ">" + kFenceBody;
    // Either attribute order is accepted, but everything else must match byte for byte.
    QVERIFY2(written == either || written == other, written.constData());
}

void TestKmlDocument::emptyListsWriteNothing()
{
    // Opening a file for writing empties it, so the list has to be checked before the file is
    // opened. The old content proves that order, and new.kml proves that no empty file is left
    // behind.
    writeFileOrFail("m.kml", "keep");
    KmlDocument kml;
    QVERIFY(!kml.saveMissionToFile({}, "m.kml"));
    QVERIFY(!kml.saveFenceToFile({}, "m.kml"));
    QVERIFY(!kml.saveFenceToFile({}, "new.kml"));
    QCOMPARE(readFileBytes("m.kml"), QByteArray("keep"));
    QVERIFY(!QFile::exists("new.kml"));
}

void TestKmlDocument::unwritablePath()
{
    KmlDocument kml;
    // The folder does not exist. The save reports failure and does not create the folder on the
    // way.
    QVERIFY(!kml.saveMissionToFile({waypoint("1", "2", "3", "4")}, "missing/m.kml"));
    QVERIFY(!QFileInfo::exists("missing"));
}

// The file holds seven values per tuple. The reader uses the first three as longitude, latitude
// and altitude and passes over speed and angles, so position and height survive the round trip.
void TestKmlDocument::exportedMissionReadsBack()
{
    KmlDocument kml;
    QVERIFY(kml.saveMissionToFile({waypoint("12.5", "77.25", "30", "5"), waypoint("12.6", "77.35", "40", "6")},
                                  "m.kml"));
    QList<QGeoCoordinate> path;
    QVERIFY(kml.readPathFromFile("m.kml", path));
    QVERIFY(kml.isLineStringLoaded());
    QCOMPARE(path, QList<QGeoCoordinate>({QGeoCoordinate(12.5, 77.25, 30), QGeoCoordinate(12.6, 77.35, 40)}));
}

// A row entered in feet carries its metre copy, which the file holds.
void TestKmlDocument::altitudesInMetres()
{
    WaypointData feet = waypoint("12.5", "77.25", "0", "5");
    // 100 ft x 0.3048 = 30.48 m, which the two decimals in the file hold without loss. Writing the
    // entered text instead would read back as 100.
    feet.setAltitude("100", Units::Feet);
    KmlDocument kml;
    QVERIFY(kml.saveMissionToFile({feet}, "m.kml"));
    QList<QGeoCoordinate> path;
    QVERIFY(kml.readPathFromFile("m.kml", path));
    QCOMPARE(path.value(0).altitude(), 30.48);
}

// A file as a desktop globe program writes it: styles, a folder with a polygon and a track,
// tuples separated by blanks, tabs and line feeds.
void TestKmlDocument::globeProgramFile()
{
    // One file serves both readers: the polygon reader takes the boundary and the path reader
    // takes the track, although the file holds both. Each read sets the flags anew.
    const QString file = QStringLiteral(VANTREL_PROJECT_TEST_DATA "/globe_fields.kml");
    QVERIFY(QFileInfo::exists(file));
    KmlDocument kml;
    QList<QGeoCoordinate> polygon;
    QVERIFY(kml.readPolygonFromFile(file, polygon));
    QVERIFY(kml.isPolygonLoaded());
    QVERIFY(!kml.isLineStringLoaded());
    // Drawn counter-clockwise, closed by a repeat: four corners, turned clockwise.
    QCOMPARE(lonLat(polygon), QList<QPointF>({QPointF(77.5901, 12.9731), QPointF(77.5938, 12.9731),
                                              QPointF(77.5938, 12.9702), QPointF(77.5901, 12.9702)}));

    QList<QGeoCoordinate> path;
    QVERIFY(kml.readPathFromFile(file, path));
    QVERIFY(kml.isLineStringLoaded());
    QCOMPARE(path, QList<QGeoCoordinate>({QGeoCoordinate(12.9690, 77.5890, 12.5),
                                          QGeoCoordinate(12.9700, 77.5899, 14),
                                          QGeoCoordinate(12.9712, 77.5905, 15.25)}));
}

void TestKmlDocument::ringOrientation()
{
    // Counter-clockwise input. The polygon reader first drops the closing repeat, leaving 0,0 1,0
    // 1,1 0,1, and then reverses the rest, so the result starts at 0,1. The path reader reverses
    // the ring with its repeat still in place, so it starts and ends at 0,0.
    writeFileOrFail("ccw.kml", polygonKml("0,0 1,0 1,1 0,1 0,0"));
    KmlDocument kml;
    QList<QGeoCoordinate> ring;
    QVERIFY(kml.readPolygonFromFile("ccw.kml", ring));
    QCOMPARE(lonLat(ring), QList<QPointF>({QPointF(0, 1), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0)}));
    // The path reader keeps the closing repeat and the altitude.
    QVERIFY(kml.readPathFromFile("ccw.kml", ring));
    // With no line in the file the path reader falls back to the polygon's boundary, and the flags
    // tell the caller which of the two it got.
    QVERIFY(!kml.isLineStringLoaded());
    QVERIFY(kml.isPolygonLoaded());
    QCOMPARE(lonLat(ring),
             QList<QPointF>({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0)}));

    // Already clockwise: the order and the starting corner stay, and only the repeat goes.
    writeFileOrFail("cw.kml", polygonKml("0,0 0,1 1,1 1,0 0,0"));
    QVERIFY(kml.readPolygonFromFile("cw.kml", ring));
    QCOMPARE(lonLat(ring), QList<QPointF>({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)}));
}

void TestKmlDocument::polygonTuples_data()
{
    QTest::addColumn<QByteArray>("coordinates");
    QTest::addColumn<QList<QPointF>>("ring");
    // Only a closing repeat of the first corner is dropped: a ring written without one keeps
    // all its corners.
    QTest::newRow("not closed: every vertex kept")
        << QByteArray("0,0 0,1 1,1 1,0")
        << QList<QPointF>({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)});
    // A single corner is both first and last, yet it must not be dropped as its own closing
    // repeat.
    QTest::newRow("one tuple") << QByteArray("5,5,0") << QList<QPointF>({QPointF(5, 5)});
    // An empty coordinates element still counts as a successful read with no corners, so callers
    // have to check the list as well as the result. A missing element is a failure, as
    // unreadableFiles shows.
    QTest::newRow("empty") << QByteArray("") << QList<QPointF>();
    QTest::newRow("tabs and line feeds")
        << QByteArray("\n\t\t0,0,0\t0,1,0\n\t1,1,0 \n 1,0,0\n0,0,0\n")
        << QList<QPointF>({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)});
    // Splitting at blanks alone would tear these tuples apart. A blank next to a comma belongs to
    // the tuple; a blank between two numbers ends it, so "0, 0, 0 0, 1, 0" is two tuples.
    QTest::newRow("blanks after commas")
        << QByteArray("0, 0, 0 0, 1, 0 1, 1, 0 0, 0, 0")
        << QList<QPointF>({QPointF(0, 0), QPointF(0, 1), QPointF(1, 1)});
}

void TestKmlDocument::polygonTuples()
{
    QFETCH(QByteArray, coordinates);
    QFETCH(QList<QPointF>, ring);
    writeFileOrFail("p.kml", polygonKml(coordinates));
    KmlDocument kml;
    QList<QGeoCoordinate> read;
    QVERIFY(kml.readPolygonFromFile("p.kml", read));
    QCOMPARE(lonLat(read), ring);
}

// Tuples may hold two values or more: a missing altitude becomes 0 and values after the third are
// ignored. In the row with empty angles a tuple ends in a comma and a line feed, and the reader
// must not take the next tuple's longitude as the missing last value.
void TestKmlDocument::pathTuples_data()
{
    QTest::addColumn<QByteArray>("coordinates");
    QTest::addColumn<QList<QGeoCoordinate>>("path");
    QTest::newRow("three values") << QByteArray("77.1,12.1,10 77.2,12.2,20")
                                  << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10), QGeoCoordinate(12.2, 77.2, 20)});
    QTest::newRow("no altitude") << QByteArray("77.1,12.1") << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 0)});
    QTest::newRow("seven values") << QByteArray("77.1,12.1,10,5,0,0,0")
                                  << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10)});
    // The station writes rows without gimbal angles with empty texts after the speed.
    QTest::newRow("seven values, empty angles")
        << QByteArray("77.1,12.1,10,5,,,\n77.2,12.2,20,5,,,\n77.3,12.3,30,5,0,,\n")
        << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10), QGeoCoordinate(12.2, 77.2, 20), QGeoCoordinate(12.3, 77.3, 30)});
    QTest::newRow("blanks around commas")
        << QByteArray("77.1 , 12.1, 10 77.2, 12.2 ,20")
        << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10), QGeoCoordinate(12.2, 77.2, 20)});
    // A tuple needs at least a longitude and a latitude. The lone 42 is skipped without shifting
    // the values that follow.
    QTest::newRow("lone number skipped") << QByteArray("42 77.1,12.1,10")
                                         << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10)});
    QTest::newRow("empty") << QByteArray("   ") << QList<QGeoCoordinate>();
    // A boundary flown round once ends where it started, without a second waypoint there.
    QTest::newRow("closed line") << QByteArray("77.1,12.1,10 77.1,12.2,10 77.2,12.2,10 77.1,12.1,10")
                                 << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10), QGeoCoordinate(12.2, 77.1, 10),
                                                           QGeoCoordinate(12.2, 77.2, 10)});
    // First and last are equal here too, but there are only three points. Dropping the last would
    // lose the flight back, so the repeat is removed only from a line that encloses something, as
    // in the four-point row above.
    QTest::newRow("out and back") << QByteArray("77.1,12.1,10 77.2,12.2,10 77.1,12.1,10")
                                  << QList<QGeoCoordinate>({QGeoCoordinate(12.1, 77.1, 10), QGeoCoordinate(12.2, 77.2, 10),
                                                            QGeoCoordinate(12.1, 77.1, 10)});
}

void TestKmlDocument::areaFromLinesAndHoles_data()
{
    QTest::addColumn<QByteArray>("placemarks");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QPointF>>("corners");
    QTest::addColumn<int>("holes");
    // Clockwise and without the closing repeat, the form in which the polygon reader returns an
    // area.
    const QList<QPointF> square{QPointF(0, 0), QPointF(0, 1), QPointF(1, 1), QPointF(1, 0)};
    auto line = [](const QByteArray &c) {
        return "<Placemark><LineString><coordinates>" + c + "</coordinates></LineString></Placemark>";
    };
    QTest::newRow("closed line") << line("0,0,0 0,1,0 1,1,0 1,0,0 0,0,0") << true << square << 0;
    QTest::newRow("closed line, counter-clockwise") << line("0,0 1,0 1,1 0,1 0,0") << true
                                                    << QList<QPointF>{QPointF(0, 1), QPointF(1, 1), QPointF(1, 0), QPointF(0, 0)}
                                                    << 0;
    // An open line encloses nothing, so the read fails; it is not closed on the user's behalf.
    QTest::newRow("open line") << line("0,0 0,1 1,1 1,0") << false << QList<QPointF>() << 0;
    // Closed, but with only two different corners, so it has no area and is refused.
    QTest::newRow("out and back") << line("0,0 1,1 0,0") << false << QList<QPointF>() << 0;
    // The open line comes first and has to be passed over, not end the search.
    QTest::newRow("the first closed line") << line("5,5 6,6") + line("0,0 0,1 1,1 1,0 0,0") << true << square << 0;
    const QByteArray hole1 = "<innerBoundaryIs><LinearRing><coordinates>0.2,0.2 0.2,0.3 0.3,0.3 0.3,0.2 0.2,0.2"
                             "</coordinates></LinearRing></innerBoundaryIs>";
    const QByteArray hole2 = "<innerBoundaryIs><LinearRing><coordinates>0.6,0.6 0.6,0.7 0.7,0.7 0.6,0.6"
                             "</coordinates></LinearRing></innerBoundaryIs>";
    // Two different corners only, so this hole is left out. It stands between the two good ones,
    // which shows that skipping it does not stop the reading of later holes.
    const QByteArray tooSmall = "<innerBoundaryIs><LinearRing><coordinates>0.5,0.5 0.5,0.6 0.5,0.5"
                                "</coordinates></LinearRing></innerBoundaryIs>";
    QTest::newRow("polygon with holes")
        << "<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 0,1 1,1 1,0 0,0</coordinates>"
           "</LinearRing></outerBoundaryIs>" + hole1 + tooSmall + hole2 + "</Polygon></Placemark>"
        << true << square << 2;
}

void TestKmlDocument::areaFromLinesAndHoles()
{
    QFETCH(QByteArray, placemarks);
    QFETCH(bool, read);
    QFETCH(QList<QPointF>, corners);
    QFETCH(int, holes);
    writeFileOrFail("a.kml", "<kml><Document>" + placemarks + "</Document></kml>");
    KmlDocument kml;
    // Starts with a point in the list, so the comparison shows that a failed read empties it and a
    // good one replaces it instead of appending.
    QList<QGeoCoordinate> area{QGeoCoordinate(1, 1)};
    QCOMPARE(kml.readPolygonFromFile("a.kml", area), read);
    QCOMPARE(kml.isPolygonLoaded(), read);
    QCOMPARE(lonLat(area), corners);
    const QList<QList<QGeoCoordinate>> inner = kml.polygonHoles();
    QCOMPARE(inner.size(), holes);
    for (const QList<QGeoCoordinate> &ring : inner) {
        // Closed rings, as the obstacle list keeps them.
        QVERIFY(ring.size() >= 4);
        QCOMPARE(ring.first(), ring.last());
    }
    if (holes > 0) {
        QCOMPARE(lonLat(inner.first()),
                 (QList<QPointF>{QPointF(0.2, 0.2), QPointF(0.2, 0.3), QPointF(0.3, 0.3), QPointF(0.3, 0.2), QPointF(0.2, 0.2)}));
        // Read as a path, the polygon's holes are counted as left out.
        QList<QGeoCoordinate> path;
        QVERIFY(kml.readPathFromFile("a.kml", path));
        // Three and not two: the path reader counts every inner boundary, including the one too
        // small to be kept as a hole.
        QCOMPARE(kml.pathHolesLeftOut(), 3);
    }
}

void TestKmlDocument::pathTuples()
{
    QFETCH(QByteArray, coordinates);
    QFETCH(QList<QGeoCoordinate>, path);
    writeFileOrFail("l.kml", "<kml><Document><Placemark><LineString><coordinates>" + coordinates
                          + "</coordinates></LineString></Placemark></Document></kml>");
    KmlDocument kml;
    QList<QGeoCoordinate> read;
    QVERIFY(kml.readPathFromFile("l.kml", read));
    // Compares full coordinates, so altitudes count here, unlike in the polygon tests.
    QCOMPARE(read, path);
}

void TestKmlDocument::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // Nothing in this class deletes u.kml, so this row has to come before the rows that write it.
    QTest::newRow("missing") << QByteArray() << false;
    // The elements are never closed, so the XML parser rejects the text.
    QTest::newRow("not xml") << QByteArray("<kml><Document>") << true;
    // Well-formed, but a point is neither a line nor an area, and its coordinates must not be
    // picked up as one.
    QTest::newRow("no shapes") << QByteArray("<kml><Document><Placemark><Point><coordinates>1,2</coordinates>"
                                             "</Point></Placemark></Document></kml>")
                               << true;
    // Has an inner boundary but no outer one; a hole alone does not make a polygon.
    QTest::newRow("polygon without ring") << QByteArray("<kml><Polygon><innerBoundaryIs/></Polygon></kml>") << true;
    QTest::newRow("line without coordinates") << QByteArray("<kml><LineString><tessellate>1</tessellate>"
                                                            "</LineString></kml>")
                                              << true;
}

void TestKmlDocument::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    if (present)
        writeFileOrFail("u.kml", content);
    KmlDocument kml;
    // A list that held something before is emptied by a failed read.
    QList<QGeoCoordinate> read{QGeoCoordinate(1, 1)};
    QVERIFY(!kml.readPolygonFromFile("u.kml", read));
    QVERIFY(read.isEmpty());
    QVERIFY(!kml.isPolygonLoaded());
    // Filled again because the polygon read has just emptied it; otherwise the path reader's own
    // clearing would go unchecked.
    read = {QGeoCoordinate(1, 1)};
    QVERIFY(!kml.readPathFromFile("u.kml", read));
    QVERIFY(read.isEmpty());
}

// KML writes a colour as alpha, blue, green, red, the reverse of the usual web order. The third
// row uses three different parts, 12 34 56, so that any swap shows up: it becomes 56 34 12 behind
// an alpha of 00.
void TestKmlDocument::colours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QString>("text");
    QTest::newRow("green opaque") << QColor("green") << 1.0 << "ff008000";
    // Half of 255 is 127.5, and the fraction is dropped: 7f, where rounding would give 80.
    QTest::newRow("red half") << QColor("red") << 0.5 << "7f0000ff";
    QTest::newRow("order is alpha blue green red") << QColor(0x12, 0x34, 0x56) << 0.0 << "00563412";
}

void TestKmlDocument::colours()
{
    QFETCH(QColor, colour);
    QFETCH(double, opacity);
    QFETCH(QString, text);
    QCOMPARE(KmlDocument::formatKmlColour(colour, opacity), text);
}

// A core application is enough: QColor is used here only as a value, and nothing is drawn.
QTEST_GUILESS_MAIN(TestKmlDocument)
#include "tst_kmldocument.moc"
