// Obstacle-avoidance circles: the three-circle limit and "ObstacleAvoidanceData.json" written and
// read back.

#include "fence/mapcirclelistmodel.h"
#include "messagecapture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

#include "testfiles.h"

namespace {

// Exercises MapCircleListModel by adding, removing, clearing, saving and reading circles, then
// checks its rows through their text getters. The file cases share one relative path, and init()
// deletes that file before each test function and each data row, so no case sees another's output.
// circle() builds the JSON record the model is expected to write and also supplies input for the
// reading cases, while column() flattens one getter over the rows so that a whole list compares at
// once.
const QString kFile = QStringLiteral("ObstacleAvoidanceData.json");



// The keys must match the model's letter for letter, "Obstacle-Cirle" included: savedFile()
// compares the saved array with these objects, so a respelling on one side only breaks it.
QJsonObject circle(double lat, double lon, double radius)
{
    return QJsonObject{{"Obstacle-Cirle",
                        QJsonObject{{"Obstacle-Latitude", lat}, {"Obstacle-Longitude", lon}, {"Obstacle-Radius", radius}}}};
}

// Takes a pointer to a const getter, so one helper serves indexes, latitudes and radii. The result
// follows row order, which lets the callers check order as well as content.
QStringList column(const MapCircleListModel &model, QString (WaypointData::*get)() const)
{
    QStringList out;
    for (const WaypointData &row : model.rows())
        out << (row.*get)();
    return out;
}

} // namespace

class TestMapCircleListModel : public QObject
{
    Q_OBJECT
private slots:
    // The result is ignored because the file is often absent. The "missing file" row depends on
    // this removal.
    void init() { QFile::remove(kFile); }
    void threeCirclesBetweenClears();
    void removalSignalsAlways();
    void savedFile();
    void emptyModelSavesEmptyList();
    void readShowsFirstThree();
    void readDefaultsAndTopLevelObject();
    void unreadableFileKeepsRows_data();
    void unreadableFileKeepsRows();
};

void TestMapCircleListModel::threeCirclesBetweenClears()
{
    MapCircleListModel model;
    QVERIFY(model.addMapCircleListModel(QGeoCoordinate(12.5, 1), 10));
    QVERIFY(model.addMapCircleListModel(QGeoCoordinate(2, 2), 20));
    QVERIFY(model.addMapCircleListModel(QGeoCoordinate(3, 3), 30));
    QVERIFY(!model.addMapCircleListModel(QGeoCoordinate(4, 4), 40));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(column(model, &WaypointData::getIndex), QStringList({"1", "2", "3"}));
    QCOMPARE(model.rows().at(0).getLatitude(), QStringLiteral("12.500000000000000"));
    QCOMPARE(column(model, &WaypointData::radiusText), QStringList({"10", "20", "30"}));

    // A removal does not give its place back; only a clear does.
    model.removeMapCircleAtIndex(0);
    QVERIFY(!model.addMapCircleListModel(QGeoCoordinate(4, 4), 40));
    QCOMPARE(model.rowCount(), 2);
    // The clear also restarts the numbering: the next circle gets index "1" again, not "4".
    model.clearMapCircleModel();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.addMapCircleListModel(QGeoCoordinate(4, 4), 40));
    QCOMPARE(column(model, &WaypointData::getIndex), QStringList({"1"}));
}

void TestMapCircleListModel::removalSignalsAlways()
{
    MapCircleListModel model;
    model.addMapCircleListModel(QGeoCoordinate(1, 1), 10);
    model.addMapCircleListModel(QGeoCoordinate(2, 2), 20);
    // Both spies are created after the two adds, so their counts cover the removals alone.
    QSignalSpy changed(&model, &MapCircleListModel::mapCircleModelChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Index 5 is out of range with two rows, yet the call returns true. Over both removals
    // rowsRemoved is counted once and mapCircleModelChanged twice, so the change signal does not
    // prove that a row went away.
    QVERIFY(model.removeMapCircleAtIndex(5));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(removed.count(), 0);
    QVERIFY(model.removeMapCircleAtIndex(0));
    QCOMPARE(column(model, &WaypointData::radiusText), QStringList({"20"}));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(changed.count(), 2);
}

void TestMapCircleListModel::savedFile()
{
    MapCircleListModel model;
    // The coordinates and radii saved here are exact in binary, so they can be compared after the
    // trip through JSON without a tolerance.
    model.addMapCircleListModel(QGeoCoordinate(12.5, 77.25), 35.5);
    // A radius that is no circle's is refused, not kept as 0.
    for (double refused : {-1.0, 10000.5, std::numeric_limits<double>::quiet_NaN()})
        QVERIFY(!model.addMapCircleListModel(QGeoCoordinate(-1.125, 2.5), refused));
    QCOMPARE(model.rowCount(), 1);
    // Radius 0 is valid. This is the fifth attempt but only the second accepted circle, so refused
    // adds do not use up the limit of three.
    QVERIFY(model.addMapCircleListModel(QGeoCoordinate(-1.125, 2.5), 0));
    QVERIFY(model.saveObstacleAVData(kFile));
    const QByteArray text = readFileBytes(kFile);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    QVERIFY(doc.isArray());
    QCOMPARE(doc.array(), (QJsonArray{circle(12.5, 77.25, 35.5), circle(-1.125, 2.5, 0)}));
    QCOMPARE(doc.array().at(0).toObject().keys(), QStringList{"Obstacle-Cirle"});
    QCOMPARE(text, doc.toJson(QJsonDocument::Indented));

    // Saving again leaves only the second content.
    model.removeMapCircleAtIndex(0);
    // The new content is shorter than the old. Bytes left over from the first save would make the
    // parse fail and the array come back empty.
    QVERIFY(model.saveObstacleAVData(kFile));
    QCOMPARE(QJsonDocument::fromJson(readFileBytes(kFile)).array(), (QJsonArray{circle(-1.125, 2.5, 0)}));
}

void TestMapCircleListModel::emptyModelSavesEmptyList()
{
    // Starts from a file with one circle, so a save that did nothing for an empty model would be
    // noticed.
    QVERIFY(writeFileBytes(kFile, QJsonDocument(QJsonArray{circle(1, 2, 3)}).toJson()));
    MapCircleListModel model;
    QVERIFY(model.saveObstacleAVData(kFile));
    const QJsonDocument doc = QJsonDocument::fromJson(readFileBytes(kFile));
    // Needed before isEmpty(), because array() on a document that failed to parse is empty too.
    QVERIFY(doc.isArray());
    QVERIFY(doc.array().isEmpty());
    // Reopening brings nothing back.
    MapCircleListModel reopened;
    reopened.readObstacleAVDataFile(kFile);
    QCOMPARE(reopened.rowCount(), 0);
}

void TestMapCircleListModel::readShowsFirstThree()
{
    QJsonArray five;
    // Gives latitudes 11 to 15, longitudes 71 to 75 and radii 5.25 to 25.25.
    for (int i = 1; i <= 5; ++i)
        five.append(circle(10 + i, 70 + i, 5 * i + 0.25));
    QVERIFY(writeFileBytes(kFile, QJsonDocument(five).toJson()));
    MapCircleListModel model;
    // This circle must be gone after the read and must not take one of the three places.
    model.addMapCircleListModel(QGeoCoordinate(1, 1), 99);
    model.readObstacleAVDataFile(kFile);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(column(model, &WaypointData::getIndex), QStringList({"1", "2", "3"}));
    QCOMPARE(column(model, &WaypointData::radiusText), QStringList({"5.25", "10.25", "15.25"}));
    QCOMPARE(column(model, &WaypointData::getLatitude),
             QStringList({"11.000000000000000", "12.000000000000000", "13.000000000000000"}));
    // readRecords() holds the whole file, while rows() stops at three; the fifth record still has
    // its longitude of 75.
    QCOMPARE(model.readRecords().size(), 5);
    QCOMPARE(model.readRecords().at(4).getLongitude(), QStringLiteral("75.000000000000000"));

    // A round trip keeps the three shown circles.
    QVERIFY(model.saveObstacleAVData(kFile));
    MapCircleListModel back;
    back.readObstacleAVDataFile(kFile);
    QCOMPARE(back.readRecords().size(), 3);
    QCOMPARE(column(back, &WaypointData::radiusText), column(model, &WaypointData::radiusText));
}

void TestMapCircleListModel::readDefaultsAndTopLevelObject()
{
    // A value of the wrong type, a missing radius and a missing outer key all read as 0, and the
    // record still becomes a row.
    QVERIFY(writeFileBytes(kFile, R"([{"Obstacle-Cirle":{"Obstacle-Latitude":12.5,"Obstacle-Longitude":"east"}}, {"other":1}])"));
    MapCircleListModel model;
    model.readObstacleAVDataFile(kFile);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.rows().at(0).getLatitude(), QStringLiteral("12.500000000000000"));
    QCOMPARE(model.rows().at(0).getLongitude(), QStringLiteral("0.000000000000000"));
    QCOMPARE(model.rows().at(0).radiusMeters(), 0.0);
    QCOMPARE(model.rows().at(1).radiusText(), QStringLiteral("0"));

    // A top-level object holds no circle: the rows are cleared.
    QVERIFY(writeFileBytes(kFile, R"({"Obstacle-Cirle":{"Obstacle-Radius":5}})"));
    // The same model is reused, so there are two rows to clear. Valid JSON without an array
    // empties the model, whereas unparsable content leaves it alone.
    model.readObstacleAVDataFile(kFile);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.readRecords().isEmpty());
}

void TestMapCircleListModel::unreadableFileKeepsRows_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("circles: 3");
}

void TestMapCircleListModel::unreadableFileKeepsRows()
{
    QFETCH(QByteArray, content);
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(kFile, content));
    MapCircleListModel model;
    model.addMapCircleListModel(QGeoCoordinate(1, 1), 10);
    // Must exist before the read, since the message is logged during that call.
    MessageCapture log;
    model.readObstacleAVDataFile(kFile);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.rows().at(0).radiusText(), QStringLiteral("10"));
    QVERIFY(!log.firstContaining(QStringLiteral("Error loading JSON:")).isNull());
}

QTEST_GUILESS_MAIN(TestMapCircleListModel)
#include "tst_mapcirclelistmodel.moc"
