// The camera-trigger recorder: which plan types record and save, the "Location.json" it writes
// (texts, decimals, time stamps, order), the fresh start after a survey take-off, the growth across
// corridor flights, and a save that cannot write.
#include "faketriggerlocationcontext.h"

#include "camera/camtriggerlocation.h"
#include "link/uiupdater.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Sets the position first because the recorder takes the one that is current at the moment of the
// shot.
void shootAt(double lat, double lon)
{
    // Only latitude and longitude matter to the record; the altitude saved with a shot comes from
    // the context.
    UIUpdater::getInstance()->setGPSRawValues(lat, lon, 0, 0, 10, 0, 1.0);
    CamTriggerLocation::getInstance()->setCameraTriggDistCoord();
}

// Sets *ok only if the file opens, parses, and holds an object whose single key "Locations" is an
// array. Otherwise it returns an empty array or whatever could be read, so a size alone proves
// nothing and callers look at ok as well.
QJsonArray savedLocations(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    QJsonParseError error{};
    // A file that did not open yields no bytes, which is a parse error, so this path needs no
    // separate exit.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    *ok = *ok && error.error == QJsonParseError::NoError && document.isObject()
          && document.object().keys() == QStringList{QStringLiteral("Locations")}
          && document.object().value(QStringLiteral("Locations")).isArray();
    return document.object().value(QStringLiteral("Locations")).toArray();
}

} // namespace

// The recorder is one object for the whole process, so its shots carry over from test to test. Qt
// Test runs the slots in the order of their declaration, which makes that order part of the test.
class TestCamTriggerLocation : public QObject
{
    Q_OBJECT
private slots:
    // What a survey take-off does: the next shot starts a fresh record.
    void init() { CamTriggerLocation::getInstance()->m_CameraTriggCoordFlag = false; }
    // First, while the process has recorded nothing yet.
    void emptyRecordSaves();
    void singleInstance();
    void planTypes_data();
    void planTypes();
    void savedFile();
    void freshStartAfterTakeOff();
    void corridorFlightsAccumulate();
    void saveIntoMissingFolder();

private:
    // Plan type and altitude keep their last values, as init does not reset them; tests that
    // record or save therefore set the plan type themselves.
    FakeTriggerLocationContext m_context;
};

void TestCamTriggerLocation::singleInstance()
{
    QCOMPARE(CamTriggerLocation::getInstance(), CamTriggerLocation::getInstance());
    // Without a parent, no QObject tree deletes it.
    QVERIFY(!CamTriggerLocation::getInstance()->parent());
}

// Recording and saving are two separate decisions, hence two columns.
void TestCamTriggerLocation::planTypes_data()
{
    QTest::addColumn<int>("planType");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("saves");
    QTest::newRow("waypoints") << 0 << false << false;
    QTest::newRow("survey") << 1 << true << true;
    QTest::newRow("spraying") << 2 << false << false;
    QTest::newRow("vertical") << 3 << false << false;
    QTest::newRow("kml") << 4 << false << false;
    QTest::newRow("corridor") << 5 << true << true;
    // The one type that differs between them: shots are recorded, but a save leaves the file
    // untouched.
    QTest::newRow("circular") << 6 << true << false;
    QTest::newRow("read from vehicle") << 7 << false << false;
}

void TestCamTriggerLocation::planTypes()
{
    QFETCH(int, planType);
    QFETCH(bool, records);
    QFETCH(bool, saves);
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    m_context.planType = planType;
    // May be above 0 from earlier rows. A type that does not record must leave it as it is, for
    // example 2 after the survey row. One that records starts afresh because init cleared the
    // flag, and so ends at 2 whatever the count was.
    const int before = recorder->shotCount();
    shootAt(18.5, 73.8);
    shootAt(18.6, 73.9);
    QCOMPARE(recorder->shotCount(), records ? 2 : before);
    // The first recorded shot sets the flag; an ignored shot leaves it false.
    QCOMPARE(recorder->m_CameraTriggCoordFlag, records);

    const QString path = QStringLiteral("plan%1/Location.json").arg(planType);
    // The save makes no folders itself.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // This text is not JSON, so savedLocations reports ok only if the save has replaced it, and a
    // skipped save can be recognized by the unchanged content.
    old.write("old");
    old.close();
    recorder->saveCamTriggCoordInJson(path);
    bool ok = false;
    const QJsonArray saved = savedLocations(path, &ok);
    QCOMPARE(ok, saves);
    if (saves) {
        QCOMPARE(saved.size(), 2);
    } else {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }
}

void TestCamTriggerLocation::savedFile()
{
    m_context.planType = 1;
    // The first position has more digits than are written, the second is negative, and the last is
    // so small that default number formatting would switch to an exponent.
    const QList<QPair<double, double>> positions = {{18.520430123456789, 73.856743987654321},
                                                    {-33.8688197, 151.2092955},
                                                    {0.0000001, -0.0000001}};
    const QList<double> altitudes = {30.0, 98.4252, 0.005};
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < positions.size(); ++i) {
        // Set anew before every shot while the file is written only at the end, so the recorder
        // must store the altitude at the shot.
        m_context.altitude = altitudes.at(i);
        shootAt(positions.at(i).first, positions.at(i).second);
    }
    // Taken before the save, so the upper limit belongs to the shots and not to the writing of the
    // file.
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    CamTriggerLocation::getInstance()->saveCamTriggCoordInJson(QStringLiteral("Location.json"));

    bool ok = false;
    const QJsonArray saved = savedLocations(QStringLiteral("Location.json"), &ok);
    QVERIFY(ok);
    QCOMPARE(saved.size(), 3);
    // Demands exactly 15 decimals and no exponent: 0.0000001 has to appear as 0.000000100000000.
    const QRegularExpression degrees(QStringLiteral("^-?\\d+\\.\\d{15}$"));
    const QRegularExpression metres(QStringLiteral("^-?\\d+\\.\\d{2}$"));
    // Moves up to each stamp in turn, so stamps may not go backwards; equal ones are allowed, as
    // two shots can fall in the same millisecond.
    qint64 previous = before;
    for (int i = 0; i < saved.size(); ++i) {
        const QJsonObject shot = saved.at(i).toObject();
        // QJsonObject returns its keys sorted, so this comparison does not depend on the order in
        // which they were inserted.
        QCOMPARE(shot.keys(), (QStringList{"alt", "lat", "longi", "timestamp"}));
        for (const QString &key : shot.keys())
            QVERIFY2(shot.value(key).isString(), qPrintable(key));
        const QString lat = shot.value(QStringLiteral("lat")).toString();
        const QString lon = shot.value(QStringLiteral("longi")).toString();
        const QString alt = shot.value(QStringLiteral("alt")).toString();
        QVERIFY2(degrees.match(lat).hasMatch(), qPrintable(lat));
        QVERIFY2(degrees.match(lon).hasMatch(), qPrintable(lon));
        QVERIFY2(metres.match(alt).hasMatch(), qPrintable(alt));
        QCOMPARE(lat, QString::number(positions.at(i).first, 'f', 15));
        QCOMPARE(lon, QString::number(positions.at(i).second, 'f', 15));
        QCOMPARE(alt, QString::number(altitudes.at(i), 'f', 2));
        const QString stamp = shot.value(QStringLiteral("timestamp")).toString();
        // Milliseconds since 1970 have 13 digits; seconds would have 10.
        QCOMPARE(stamp.size(), 13);
        const qint64 ms = stamp.toLongLong();
        QVERIFY(ms >= previous && ms <= after);
        previous = ms;
    }
    // A written-out value beside the computed ones above: 98.4252 is rounded to two decimals, not
    // cut to 98.42.
    QCOMPARE(saved.at(1).toObject().value(QStringLiteral("alt")).toString(), QStringLiteral("98.43"));
    // Indented as Qt writes it: four blanks per level.
    QFile file(QStringLiteral("Location.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "alt" comes first because Qt writes the keys of an object in sorted order.
    QVERIFY(file.readAll().contains("\n    \"Locations\": [\n        {\n            \"alt\""));
}

void TestCamTriggerLocation::emptyRecordSaves()
{
    // Holds only while no test before this one has recorded a shot; the record is never emptied
    // except by the next recorded shot.
    QCOMPARE(CamTriggerLocation::getInstance()->shotCount(), 0);
    // The two plan types that save.
    for (int planType : {1, 5}) {
        m_context.planType = planType;
        const QString path = QStringLiteral("empty%1.json").arg(planType);
        CamTriggerLocation::getInstance()->saveCamTriggCoordInJson(path);
        bool ok = false;
        // A missing file would give an empty array as well, so ok, checked next, is what proves
        // that a file with an empty list was written.
        QVERIFY(savedLocations(path, &ok).isEmpty());
        QVERIFY2(ok, qPrintable(path));
    }
}

void TestCamTriggerLocation::freshStartAfterTakeOff()
{
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    m_context.planType = 1;
    shootAt(10, 20);
    shootAt(10.1, 20.1);
    QCOMPARE(recorder->shotCount(), 2);
    // What the survey take-off does; the lists stay until the next shot.
    recorder->m_CameraTriggCoordFlag = false;
    QCOMPARE(recorder->shotCount(), 2);
    // A save between take-off and the first new shot still writes the earlier flight, both shots
    // of it.
    recorder->saveCamTriggCoordInJson(QStringLiteral("first.json"));
    bool ok = false;
    QCOMPARE(savedLocations(QStringLiteral("first.json"), &ok).size(), 2);
    shootAt(11, 21);
    // The shot finds the flag cleared, empties the lists and then adds itself, so the count goes
    // from 2 to 1 and not to 3.
    QCOMPARE(recorder->shotCount(), 1);
    // Qt treats a coordinate with an altitude and one without as different, so this also shows
    // that the stored position has none.
    QCOMPARE(recorder->positionAt(0), QGeoCoordinate(11, 21));
    recorder->saveCamTriggCoordInJson(QStringLiteral("second.json"));
    const QJsonArray saved = savedLocations(QStringLiteral("second.json"), &ok);
    QVERIFY(ok);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).toObject().value(QStringLiteral("lat")).toString(), QString::number(11.0, 'f', 15));
}

// A save clears neither the lists nor the flag, so later shots are added to those already saved.
void TestCamTriggerLocation::corridorFlightsAccumulate()
{
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    m_context.planType = 5;
    shootAt(1, 1);
    shootAt(1, 2);
    recorder->saveCamTriggCoordInJson(QStringLiteral("Location.json"));
    // Second flight without a survey take-off between them.
    shootAt(2, 1);
    // Writes the whole record over the old file: two shots from the first flight and one from the
    // second make three, not five.
    recorder->saveCamTriggCoordInJson(QStringLiteral("Location.json"));
    bool ok = false;
    const QJsonArray saved = savedLocations(QStringLiteral("Location.json"), &ok);
    QVERIFY(ok);
    QCOMPARE(saved.size(), 3);
    QCOMPARE(saved.at(2).toObject().value(QStringLiteral("lat")).toString(), QString::number(2.0, 'f', 15));
}

void TestCamTriggerLocation::saveIntoMissingFolder()
{
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    // A type that saves, so the missing folder is the only reason for no file.
    m_context.planType = 1;
    shootAt(5, 6);
    recorder->saveCamTriggCoordInJson(QStringLiteral("missing/folder/Location.json"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("missing")));
    // The failed save keeps the shot in memory, which is what makes the second attempt below
    // possible.
    QCOMPARE(recorder->shotCount(), 1);

    // A later save, once the folder is there, still has the shot.
    QVERIFY(QDir().mkpath(QStringLiteral("missing/folder")));
    recorder->saveCamTriggCoordInJson(QStringLiteral("missing/folder/Location.json"));
    bool ok = false;
    QCOMPARE(savedLocations(QStringLiteral("missing/folder/Location.json"), &ok).size(), 1);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestCamTriggerLocation)
#include "tst_camtriggerlocation.moc"
