// Rally rows: the counter that numbers them, the refresh from the map, and "RallyPointData.json"
// written and read back.

#include "fence/rallypointmodule.h"
#include "messagecapture.h"
#include "survey/surveypatterncontroller.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include "testfiles.h"

namespace {

// Returns the index texts in row order. Repeated numbers stay visible, which matters here because
// this model can give the same number twice.
QStringList indexTexts(RallyPointModule &rally)
{
    QStringList out;
    for (const RallyPointData &row : rally.getRallyPointListData())
        out << row.getIndex();
    return out;
}



// A relative name, so the file is written to the directory the test runs in. The last test relies
// on this when it changes the permissions of ".".
const QString kFile = QStringLiteral("RallyPointData.json");

} // namespace

class TestRallyPointModule : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before each test function and again before each data row, so no case can
    // read a file left by the one before. The "missing file" row depends on this.
    void init() { QFile::remove(kFile); }
    void counterFollowsAddsAndRemovalRequests();
    void refreshFromTheMap();
    void fileRoundTrip();
    void savedFileLayout();
    void emptyModelSavesEmptyList();
    void readReplacesRows();
    void unreadableFilesKeepRows_data();
    void unreadableFilesKeepRows();
    void failedSaveKeepsOldFile();
};

void TestRallyPointModule::counterFollowsAddsAndRemovalRequests()
{
    RallyPointModule rally;
    for (int i = 0; i < 3; ++i)
        QVERIFY(rally.addRallyPointAsset(QGeoCoordinate(i, i), "30", "", "RPCoord"));
    // A miss still lowers the counter, so the next row repeats "3".
    rally.removeRallyPointAtIndex(7);
    QCOMPARE(rally.getRallyCount(), 3);
    rally.addRallyPointAsset(QGeoCoordinate(9, 9), "30", "", "RPCoord");
    QCOMPARE(indexTexts(rally), QStringList({"1", "2", "3", "3"}));

    // A removal that hits leaves the other rows' texts as they were. The latitude check below
    // confirms that it was the row at (0, 0) that went.
    rally.removeRallyPointAtIndex(0);
    QCOMPARE(indexTexts(rally), QStringList({"2", "3", "3"}));
    QCOMPARE(rally.getRallyPointListData().at(0).getLatitude(), QStringLiteral("1.000000000000000"));

    rally.clearRallyPoint();
    QCOMPARE(rally.getRallyCount(), 0);
    rally.removeRallyPointAtIndex(0); // counter -1 on an empty model
    // An add raises the counter before writing it: the clear set it to 0, the miss to -1, and this
    // add brings it back to 0.
    rally.addRallyPointAsset(QGeoCoordinate(1, 1), "", "", "");
    QCOMPARE(indexTexts(rally), QStringList({"0"}));
}

void TestRallyPointModule::refreshFromTheMap()
{
    RallyPointModule rally;
    rally.addRallyPointAsset(QGeoCoordinate(1, 1), "30", "7", "RPCoord");
    rally.addRallyPointAsset(QGeoCoordinate(2, 2), "30", "7", "RPCoord");
    QSignalSpy refreshed(&rally, &RallyPointModule::rallyPointModelDataChanged);
    QSignalSpy changed(&rally, &QAbstractItemModel::dataChanged);

    // The index text changes from "2" to "1", which matches the row passed in and not the counter.
    // The old speed "7" is dropped as well, so a refresh replaces the whole row.
    rally.refreshRallyPointModule(QGeoCoordinate(12.5, 77.5), "45", 1, "");
    const RallyPointData row = rally.getRallyPointListData().at(1);
    QCOMPARE(row.getLatitude(), QStringLiteral("12.500000000000000"));
    QCOMPARE(row.getLongitude(), QStringLiteral("77.500000000000000"));
    QCOMPARE(row.getAltitude(), QStringLiteral("45"));
    QCOMPARE(row.getIndex(), QStringLiteral("1"));
    QVERIFY(row.getSpeed().isEmpty());
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(changed.count(), 0);

    // Row 2 is one past the end and -1 is before the start. Both are ignored without a signal,
    // unlike in the obstacle models, where a miss is still announced.
    rally.refreshRallyPointModule(QGeoCoordinate(0, 0), "1", 2, "");
    rally.refreshRallyPointModule(QGeoCoordinate(0, 0), "1", -1, "");
    QCOMPARE(rally.getRallyCount(), 2);
    QCOMPARE(rally.getRallyPointListData().at(0).getAltitude(), QStringLiteral("30"));
    QCOMPARE(refreshed.count(), 1);
}

void TestRallyPointModule::fileRoundTrip()
{
    RallyPointModule rally;
    // The three altitudes cover a plain number, one with more digits than the file read gives
    // back, and an empty text.
    rally.addRallyPointAsset(QGeoCoordinate(12.9716, 77.5946), "30", "", "RPCoord");
    rally.addRallyPointAsset(QGeoCoordinate(-33.5, 151.25), "35.123456", "", "RPCoord");
    rally.addRallyPointAsset(QGeoCoordinate(0.5, -0.25), "", "", "RPCoord");
    QVERIFY(rally.saveRallyPoint(kFile));

    // A second model is used so that the values compared can have come from the file alone.
    RallyPointModule back;
    back.readRallyPointJsonFile(kFile);
    QCOMPARE(back.getRallyCount(), 3);
    QCOMPARE(indexTexts(back), QStringList({"1", "2", "3"}));
    const QList<RallyPointData> rows = back.getRallyPointListData();
    QCOMPARE(rows.at(0).getLatitude(), QStringLiteral("12.971600000000000"));
    QCOMPARE(rows.at(0).getLongitude(), QStringLiteral("77.594600000000000"));
    QCOMPARE(rows.at(0).getAltitude(), QStringLiteral("30"));
    QCOMPARE(rows.at(1).getLatitude(), QStringLiteral("-33.500000000000000"));
    // Altitudes come back in the general form with six significant digits.
    QCOMPARE(rows.at(1).getAltitude(), QStringLiteral("35.1235"));
    // The empty altitude was saved as the number 0, so it returns as "0". Empty and zero can no
    // longer be told apart after a round trip.
    QCOMPARE(rows.at(2).getAltitude(), QStringLiteral("0"));
    for (const RallyPointData &row : rows)
        QVERIFY(row.getSpeed().isEmpty());
    // The counter stands at 3 after the read.
    back.addRallyPointAsset(QGeoCoordinate(1, 1), "", "", "");
    QCOMPARE(back.getRallyPointListData().last().getIndex(), QStringLiteral("4"));
}

void TestRallyPointModule::savedFileLayout()
{
    RallyPointModule rally;
    // The speed "9" is set so that the comparison of the whole object below would fail if it were
    // written to the file.
    rally.addRallyPointAsset(QGeoCoordinate(12.5, 77.25), "120", "9", "RPCoord");
    rally.addRallyPointAsset(QGeoCoordinate(1, 2), "not a number", "", "RPCoord");
    QVERIFY(rally.saveRallyPoint(kFile));
    const QByteArray text = readFileBytes(kFile);
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    QVERIFY(doc.isObject());
    QCOMPARE(doc.object().keys(), QStringList{"rallyPoint"});
    const QJsonArray points = doc.object().value("rallyPoint").toArray();
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.at(0).toObject(), (QJsonObject{{"rallyAlt", 120.0}, {"rallyLat", 12.5}, {"rallyLon", 77.25}}));
    // The default of -1 separates the cases: a missing or non-numeric "rallyAlt" would give -1, so
    // 0 proves that the unreadable text was stored as the number 0.
    QCOMPARE(points.at(1).toObject().value("rallyAlt").toDouble(-1), 0.0);
    // Indented, keys sorted, index and speed not stored.
    QVERIFY(text.indexOf("\"rallyAlt\"") < text.indexOf("\"rallyLat\""));
    QVERIFY(text.indexOf("\"rallyLat\"") < text.indexOf("\"rallyLon\""));
    QVERIFY(text.contains("\n    \"rallyPoint\": [\n"));
    // Parsing the file and writing it again with Qt's indented format must give the same bytes,
    // which rules out any extra text around the document.
    QCOMPARE(text, QJsonDocument(doc.object()).toJson(QJsonDocument::Indented));
}

void TestRallyPointModule::emptyModelSavesEmptyList()
{
    // The file starts with one point, so a save that skipped an empty model would leave that point
    // behind and fail the comparison.
    QVERIFY(writeFileBytes(kFile, R"({"rallyPoint":[{"rallyAlt":1,"rallyLat":2,"rallyLon":3}]})"));
    RallyPointModule rally;
    QVERIFY(rally.saveRallyPoint(kFile));
    QCOMPARE(QJsonDocument::fromJson(readFileBytes(kFile)).object(), (QJsonObject{{"rallyPoint", QJsonArray()}}));
}

void TestRallyPointModule::readReplacesRows()
{
    // The second entry has a text as its latitude and no altitude at all. It must still become a
    // row, so one bad entry does not shift the numbers of those after it.
    QVERIFY(writeFileBytes(kFile, R"({"rallyPoint":[{"rallyAlt":10,"rallyLat":1,"rallyLon":2},
                                                   {"rallyLat":"x","rallyLon":4},
                                                   {"rallyAlt":12,"rallyLat":5,"rallyLon":6}]})"));
    RallyPointModule rally;
    // Five rows are present before the read so that leftovers would show. The three read rows must
    // be numbered from "1" and not continue with "6".
    for (int i = 0; i < 5; ++i)
        rally.addRallyPointAsset(QGeoCoordinate(50, 50), "1", "", "");
    // Opening a plan drops the previous plan's bounding polygon.
    SurveyPatternController::getInstance()->setOffsetPolygonList({QGeoCoordinate(1, 1), QGeoCoordinate(1, 2)});
    rally.readRallyPointJsonFile(kFile);
    // The controller is shared through getInstance() and outlives this model. The list was filled
    // just before the read, so finding it empty shows that the read cleared it.
    QVERIFY(SurveyPatternController::getInstance()->offsetPolygonList().isEmpty());
    QCOMPARE(indexTexts(rally), QStringList({"1", "2", "3"}));
    // A missing or non-numeric value reads as 0.
    QCOMPARE(rally.getRallyPointListData().at(1).getLatitude(), QStringLiteral("0.000000000000000"));
    QCOMPARE(rally.getRallyPointListData().at(1).getAltitude(), QStringLiteral("0"));

    // A document without the key clears the rows.
    QVERIFY(writeFileBytes(kFile, R"({"other": 1})"));
    // This file is valid JSON, so the read goes ahead and finds no points. That is different from
    // a file that cannot be parsed, which leaves the rows as they are.
    rally.readRallyPointJsonFile(kFile);
    QCOMPARE(rally.getRallyCount(), 0);
}

void TestRallyPointModule::unreadableFilesKeepRows_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("warns");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("rallyPoint = 3") << true;
    // A single newline stands for the empty file, because empty content already means that no file
    // is written.
    QTest::newRow("empty file") << QByteArray("\n") << true;
    QTest::newRow("cut short") << QByteArray(R"({"rallyPoint":[{"rallyLat":1)") << true;
}

void TestRallyPointModule::unreadableFilesKeepRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, warns);
    // For the missing file nothing is written, and init() has already removed any earlier one.
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(kFile, content));
    RallyPointModule rally;
    rally.addRallyPointAsset(QGeoCoordinate(1, 2), "30", "", "");
    rally.addRallyPointAsset(QGeoCoordinate(3, 4), "30", "", "");
    // Created just before the read, so the messages checked are those of the read itself.
    MessageCapture log;
    rally.readRallyPointJsonFile(kFile);
    // The read must parse the whole file before touching the rows. Clearing them first would lose
    // both points in each of these cases.
    QCOMPARE(indexTexts(rally), QStringList({"1", "2"}));
    // Checks both directions: a broken file must log the message, and a missing one must not.
    QCOMPARE(!log.firstContaining(QStringLiteral("Error loading JSON:")).isNull(), warns);
    if (warns)
        QVERIFY(log.firstContaining(QStringLiteral("Error loading JSON:")).contains(QLatin1Char('@')));
}

void TestRallyPointModule::failedSaveKeepsOldFile()
{
    // A folder of that name cannot be replaced by a file.
    QVERIFY(QDir().mkpath(QStringLiteral("blocked/RallyPointData.json")));
    RallyPointModule rally;
    rally.addRallyPointAsset(QGeoCoordinate(1, 2), "30", "", "");
    QVERIFY(!rally.saveRallyPoint(QStringLiteral("blocked/RallyPointData.json")));

    QVERIFY(writeFileBytes(kFile, R"({"rallyPoint":[]})"));
    // On Unix, creating or replacing a file needs write permission on its directory, so this makes
    // the save fail before the old file can be exchanged.
    QFile::setPermissions(QStringLiteral("."), QFile::ReadOwner | QFile::ExeOwner);
    // The result is kept and the permissions are restored before anything is checked. A failing
    // check returns from the function at once and would leave the directory read-only.
    const bool saved = rally.saveRallyPoint(kFile);
    QFile::setPermissions(QStringLiteral("."), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The root user is not held back by directory permissions. The save then succeeds, and there
    // is no failure to examine.
    if (saved)
        QSKIP("the directory stayed writable (running as root)");
    // Reaching this line means the save reported failure, so what remains to be checked is that
    // the old content is complete and was not cut short.
    QCOMPARE(readFileBytes(kFile), QByteArray(R"({"rallyPoint":[]})"));
}

QTEST_GUILESS_MAIN(TestRallyPointModule)
#include "tst_rallypointmodule.moc"
