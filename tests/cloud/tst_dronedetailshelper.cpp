// The registered-drone store ("droneDetails.zorv"), the current drone and the registration
// endpoint against the cloud fake.

#include "cloudfake.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Exercises the drone store's file format, the choice of the current drone, and the registration
// calls against a local fake server. The test functions share one helper instance and one store
// file in the working directory, so records pile up from slot to slot and the slot order matters:
// the first one needs a store without records. Results are often read back with loadStore(), which
// checks the file rather than the helper's memory. The damaged-file rows work on a separate path
// and leave the shared store alone. The network tests set a route, make the call, wait for the
// helper's signal, and then compare the recorded request and the helper's state.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kToken = QStringLiteral("bearer-drone-7Z");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The check macros return from this function only. On failure the calling test is marked failed
// but carries on.
void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// A u32 length and UTF-16BE bytes, as the file holds a text.
QByteArray text(const QString &s)
{
    QByteArray out;
    QDataStream d(&out, QIODevice::WriteOnly);
    // QDataStream is big-endian by default and its length counts bytes, not characters: "D1" gives
    // 00000004 00440031. A null string would be written as length FFFFFFFF, an empty one as 0.
    d << s;
    return out;
}
} // namespace

class TestDroneDetailsHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void freshStoreThenOneAdd();
    void emptyNameRecordsAndReplace();
    void shorterRenameLeavesNoTailAndReloads();
    void uniqueNamesSkipBlanksAndRepeats();
    void currentDroneFromVehicle();
    void damagedFileKeptAside_data();
    void damagedFileKeptAside();
    void registrationRequestAndReply_data();
    void registrationRequestAndReply();
    void droneListReply_data();
    void droneListReply();

private:
    CloudFake m_cloud;
    DroneDetailsHelper *m_helper = nullptr;
    QList<DroneDetailsRecord> m_startRecords;
};

void TestDroneDetailsHelper::initTestCase()
{
    // QSignalSpy can record a signal argument only if its type is known to the meta-type system.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    // Must hold before the instance is created. A store left by an earlier run stops the whole
    // test here, since freshStoreThenOneAdd() expects no records.
    QVERIFY(!QFile::exists(DroneDetailsHelper::fileName));
    m_helper = DroneDetailsHelper::getInstance();
}

void TestDroneDetailsHelper::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // Set again before each test and data row, as the requests are checked for this token in their
    // Authorization header.
    ServerConfiguration::getInstance()->setLoginToken(kToken);
}

// A store without records is the four magic bytes alone, with no zero count after them. The first
// add brings in the count field.
void TestDroneDetailsHelper::freshStoreThenOneAdd()
{
    // Runs first: the station had no file.
    QCOMPARE(fileBytes(DroneDetailsHelper::fileName), QByteArray::fromHex("A0B0C0D0"));
    QVERIFY(m_helper->readDronesIDsFromFile().isEmpty());
    QSignalSpy name(m_helper, &DroneDetailsHelper::droneNamePropertyChanged);
    m_helper->addDroneIDToFile(QStringLiteral("D1"), QStringLiteral("Alpha"));
    // Magic, record count 1, then id and name, each behind its byte length: 4 for the two
    // characters of "D1", 0x0A for the five of "Alpha".
    QCOMPARE(fileBytes(DroneDetailsHelper::fileName),
             QByteArray::fromHex("A0B0C0D0" "00000001" "00000004" "00440031" "0000000A" "0041006C007000680061"));
    QCOMPARE(name.count(), 1);
    QCOMPARE(name.at(0).at(0).toString(), QStringLiteral("Alpha"));
    QCOMPARE(m_helper->getCurrentDroneID(), QStringLiteral("D1"));
    QCOMPARE(m_helper->getCurrentDroneName(), QStringLiteral("Alpha"));
    QCOMPARE(m_helper->getDroneNameRegisteredStatus(QStringLiteral("Alpha")), 1);
    // The name lookup is case-sensitive.
    QCOMPARE(m_helper->getDroneNameRegisteredStatus(QStringLiteral("alpha")), 0);

    QList<DroneDetailsRecord> loaded;
    QCOMPARE(DroneDetailsHelper::loadStore(DroneDetailsHelper::fileName, &loaded),
             DroneDetailsHelper::LoadResult::Loaded);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.at(0).droneName, QStringLiteral("Alpha"));
}

void TestDroneDetailsHelper::emptyNameRecordsAndReplace()
{
    m_helper->addDroneIDToFile(QStringLiteral("E1"), QString());
    // Placeholder values, so that finding E1 as the current drone below proves that the status
    // query set it and not the add before.
    m_helper->setCurrentDroneID(QStringLiteral("x"), QStringLiteral("y"));
    // An empty name does not count as registered, but still sets the current drone.
    QCOMPARE(m_helper->getDroneRegisteredStatus(QStringLiteral("E1")), 0);
    QCOMPARE(m_helper->getCurrentDroneID(), QStringLiteral("E1"));
    QCOMPARE(m_helper->getCurrentDroneName(), QString());
    // The existing E1 record has an empty name, so this add appends a second record instead of
    // filling the first. The status then becomes 1 because one of the two has a name.
    m_helper->addDroneIDToFile(QStringLiteral("E1"), QStringLiteral("Echo"));
    QCOMPARE(m_helper->readDronesIDsFromFile().count(QStringLiteral("E1")), 2);
    QCOMPARE(m_helper->getDroneRegisteredStatus(QStringLiteral("E1")), 1);
    m_helper->replaceDroneName(QStringLiteral("E1"), QStringLiteral("Eko"));
    // Adding the id with the name it already has must not append a third record. After the rename
    // and this add, both E1 records, including the one that was blank, read "Eko".
    m_helper->addDroneIDToFile(QStringLiteral("E1"), QStringLiteral("Eko"));
    QList<DroneDetailsRecord> loaded;
    DroneDetailsHelper::loadStore(DroneDetailsHelper::fileName, &loaded);
    int echoes = 0;
    for (const DroneDetailsRecord &r : loaded) {
        if (r.droneId == QLatin1String("E1")) {
            QCOMPARE(r.droneName, QStringLiteral("Eko"));
            ++echoes;
        }
    }
    QCOMPARE(echoes, 2);
    // The name list has one entry per record, blanks and repeats included, so its indexes match
    // those of the id list.
    QCOMPARE(m_helper->readDroneNamesFromFile().size(), loaded.size());
}

void TestDroneDetailsHelper::uniqueNamesSkipBlanksAndRepeats()
{
    m_helper->addDroneIDToFile(QStringLiteral("U1"), QStringLiteral("Osprey"));
    m_helper->addDroneIDToFile(QStringLiteral("U2"), QString());
    m_helper->addDroneIDToFile(QStringLiteral("U3"), QStringLiteral("Heron"));
    m_helper->addDroneIDToFile(QStringLiteral("U4"), QStringLiteral("Osprey"));
    // The expected list is built from the whole store, because records of earlier tests are still
    // in it.
    QStringList expected;
    for (const QString &name : m_helper->readDroneNamesFromFile()) {
        if (!name.isEmpty() && !expected.contains(name))
            expected.append(name);
    }
    const QStringList unique = m_helper->uniqueDroneNames();
    QCOMPARE(unique, expected);
    QCOMPARE(unique.count(QStringLiteral("Osprey")), 1);
    QVERIFY(!unique.contains(QString()));
    // The order is that of first appearance: Osprey comes in with U1, before Heron with U3, and
    // its repeat with U4 does not move it.
    QVERIFY(unique.indexOf(QStringLiteral("Osprey")) < unique.indexOf(QStringLiteral("Heron")));
}

void TestDroneDetailsHelper::shorterRenameLeavesNoTailAndReloads()
{
    m_helper->addDroneIDToFile(QStringLiteral("R1"), QStringLiteral("LongDroneName"));
    const int before = fileBytes(DroneDetailsHelper::fileName).size();
    // R1 already has a non-empty name, so this add renames the record in place.
    m_helper->addDroneIDToFile(QStringLiteral("R1"), QStringLiteral("R"));
    const QByteArray after = fileBytes(DroneDetailsHelper::fileName);
    // "LongDroneName" has 13 characters and "R" has 1, at two bytes each, so the file shrinks by
    // 24 bytes. The length field keeps its four bytes. A file rewritten without truncation would
    // keep its old size.
    QCOMPARE(after.size(), before - 2 * (13 - 1));
    // Rebuilds the records from the id and name lists, paired by index, and expects the file to be
    // exactly their encoding.
    QCOMPARE(after, DroneDetailsHelper::encodeStore([this] {
                 QList<DroneDetailsRecord> list;
                 const QStringList ids = m_helper->readDronesIDsFromFile();
                 const QStringList names = m_helper->readDroneNamesFromFile();
                 for (int i = 0; i < ids.size(); ++i)
                     list.append({ids.at(i), names.at(i)});
                 return list;
             }()));
    // R1 was the last record added, so the file must end with it and hold no remains of the longer
    // name.
    QVERIFY(after.endsWith(text(QStringLiteral("R1")) + text(QStringLiteral("R"))));
    QList<DroneDetailsRecord> loaded;
    QCOMPARE(DroneDetailsHelper::loadStore(DroneDetailsHelper::fileName, &loaded),
             DroneDetailsHelper::LoadResult::Loaded);
    QCOMPARE(loaded.last().droneName, QStringLiteral("R"));
}

void TestDroneDetailsHelper::currentDroneFromVehicle()
{
    m_helper->addDroneIDToFile(QStringLiteral("V1"), QStringLiteral("Victor"));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("V1"));
    // With no current drone set, the status query has to take the id from the vehicle property set
    // above.
    m_helper->setCurrentDroneID(QString(), QString());
    QCOMPARE(m_helper->getCurrentDroneRegisteredStatus(), 1);
    QCOMPARE(m_helper->getCurrentDroneName(), QStringLiteral("Victor"));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("UNKNOWN-9"));
    // An unregistered vehicle id still becomes the current drone, with "NA" standing in for its
    // name.
    QCOMPARE(m_helper->getCurrentDroneRegisteredStatus(), 0);
    QCOMPARE(m_helper->getCurrentDroneID(), QStringLiteral("UNKNOWN-9"));
    QCOMPARE(m_helper->getCurrentDroneName(), QStringLiteral("NA"));
}

void TestDroneDetailsHelper::damagedFileKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");
    QTest::addColumn<int>("records");
    const QByteArray magic = QByteArray::fromHex("A0B0C0D0");
    // One record of 22 bytes: 4 + 4 for the id and 4 + 10 for the name.
    const QByteArray one = text(QStringLiteral("D1")) + text(QStringLiteral("Alpha"));
    // A file without a count is a valid empty store, the same bytes a new store holds.
    QTest::newRow("magic only") << magic << false << 0;
    QTest::newRow("one record, trailing bytes ignored")
        << magic + QByteArray::fromHex("00000001") + one + "junk" << false << 1;
    QTest::newRow("wrong magic") << QByteArray::fromHex("D0C0B0A0" "00000001") + one << true << 0;
    // The count promises two records but the data ends after one. The complete record is not
    // salvaged: the list stays empty.
    QTest::newRow("count above the records") << magic + QByteArray::fromHex("00000002") + one << true << 0;
    // Three bytes fewer leave 7 of the 10 bytes that the name's length announces.
    QTest::newRow("text cut short") << magic + QByteArray::fromHex("00000001") + one.left(one.size() - 3) << true
                                    << 0;
    QTest::newRow("shorter than the magic") << QByteArray::fromHex("A0B0") << true << 0;
}

void TestDroneDetailsHelper::damagedFileKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);
    QFETCH(int, records);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("aside/droneDetails.zorv"));
    // Clears the copies made by the previous row. A leftover ".bad.1" would take the name that the
    // next damaged file is expected to get.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeBytes(path, content);
    // A damaged copy from an earlier start is not overwritten.
    if (keptAside)
        writeBytes(path + QStringLiteral(".bad"), "earlier");

    // Starts with a stale entry to show that loadStore() replaces the list's content, also when it
    // ends up with no records.
    QList<DroneDetailsRecord> loaded{{QStringLiteral("stale"), QStringLiteral("stale")}};
    const DroneDetailsHelper::LoadResult result = DroneDetailsHelper::loadStore(path, &loaded);
    QCOMPARE(loaded.size(), records);
    if (keptAside) {
        QCOMPARE(result, DroneDetailsHelper::LoadResult::KeptAside);
        QCOMPARE(fileBytes(path + QStringLiteral(".bad")), QByteArray("earlier"));
        // With ".bad" taken, the damaged bytes go to ".bad.1" unchanged, and a new store without
        // records takes the original path.
        QCOMPARE(fileBytes(path + QStringLiteral(".bad.1")), content);
        QCOMPARE(fileBytes(path), QByteArray::fromHex("A0B0C0D0"));
    } else {
        QCOMPARE(result, DroneDetailsHelper::LoadResult::Loaded);
        QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
        // A readable file is not rewritten by loading, so even the ignored trailing bytes stay.
        QCOMPARE(fileBytes(path), content);
    }
}

void TestDroneDetailsHelper::registrationRequestAndReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("stored"); // the drone is in the store once the reply is in
    QTest::newRow("ownership failed, verbatim")
        << HttpReply::json(403, R"({"message":"Drone ownership check failed"})") << 403
        << QStringLiteral(R"({"message":"Drone ownership check failed"})") << false;
    // The status alone does not decide: a 200 whose message reports a failed check must not store
    // the drone.
    QTest::newRow("ownership failed under a success status")
        << HttpReply::json(200, R"({"message":"Drone ownership check failed"})") << 200
        << QStringLiteral(R"({"message":"Drone ownership check failed"})") << false;
    QTest::newRow("non-JSON body") << HttpReply::text(502, "Bad Gateway <hr>") << 502
                                   << QStringLiteral("Bad Gateway <hr>") << false;
    QTest::newRow("registered") << HttpReply::json(200, R"({"message":"Drone has been registered"})") << 200
                                << QStringLiteral(R"({"message":"Drone has been registered"})") << true;
    QTest::newRow("created") << HttpReply::json(201, R"({"message":"Drone has been registered"})") << 201
                             << QStringLiteral(R"({"message":"Drone has been registered"})") << true;
}

void TestDroneDetailsHelper::registrationRequestAndReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(int, code);
    QFETCH(QString, body);
    QFETCH(bool, stored);
    // Compared as a snapshot because the shared store already holds records from earlier tests.
    const QByteArray storeBefore = fileBytes(DroneDetailsHelper::fileName);
    m_cloud.route("POST", QStringLiteral("/Talvora/drone/registration"), reply);
    QSignalSpy received(m_helper, &DroneDetailsHelper::resReceived);
    // The space, slash and non-ASCII letters check that both values pass through the JSON body
    // unaltered.
    m_helper->callDroneRegAPI(QStringLiteral("D 9/x"), QStringLiteral("Ñandú"));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.count(), 1);
    const HttpRequest r = m_cloud.requests().at(0);
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/Talvora/drone/registration"));
    QCOMPARE(r.header("Authorization"), ("Bearer " + kToken).toLatin1());
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject sent = QJsonDocument::fromJson(r.body).object();
    // Whole objects are compared, so an additional member in the request would fail as well.
    QCOMPARE(sent, QJsonObject({{QStringLiteral("droneID"), QStringLiteral("D 9/x")},
                                {QStringLiteral("droneName"), QStringLiteral("Ñandú")}}));
    QCOMPARE(m_helper->getRespoceCode(), code);
    QCOMPARE(m_helper->getResCodeString(), body);
    if (stored) {
        QCOMPARE(m_helper->getDroneRegisteredStatus(QStringLiteral("D 9/x")), 1);
        QCOMPARE(m_helper->getCurrentDroneName(), QStringLiteral("Ñandú"));
        QList<DroneDetailsRecord> loaded;
        DroneDetailsHelper::loadStore(DroneDetailsHelper::fileName, &loaded);
        int records = 0;
        for (const DroneDetailsRecord &r : loaded)
            records += r.droneId == QLatin1String("D 9/x") && r.droneName == QStringLiteral("Ñandú");
        QCOMPARE(records, 1);
    } else {
        QCOMPARE(fileBytes(DroneDetailsHelper::fileName), storeBefore);
    }
}

void TestDroneDetailsHelper::droneListReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("listed"); // is the vehicle's id "V-42" among the cloud ids
    QTest::newRow("listed") << HttpReply::json(200, R"({"drones":[{"drone_id":"A"},{"drone_id":"V-42","x":1}]})")
                            << true;
    // The number 42 must not be taken for an id, and "V-4" must not match "V-42" as a prefix.
    QTest::newRow("not listed, id of another type")
        << HttpReply::json(200, R"({"drones":[{"drone_id":42},{"drone_id":"V-4"}]})") << false;
    // The list is under "drone" instead of "drones", so its matching id does not count.
    QTest::newRow("no drones array") << HttpReply::json(200, R"({"drone":[{"drone_id":"V-42"}]})") << false;
    QTest::newRow("top-level array") << HttpReply::json(200, R"([{"drone_id":"V-42"}])") << false;
    QTest::newRow("non-JSON body") << HttpReply::text(200, "V-42") << false;
    // The body alone would match; the error status makes the list invalid.
    QTest::newRow("error status with a list") << HttpReply::json(500, R"({"drones":[{"drone_id":"V-42"}]})")
                                              << false;
}

void TestDroneDetailsHelper::droneListReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, listed);
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("V-42"));
    // A first reply that lists the drone, so a later one must clear it.
    m_cloud.route("GET", QStringLiteral("/Talvora/drone/registration"),
                  HttpReply::json(200, R"({"drones":[{"drone_id":"V-42"}]})"));
    QSignalSpy refreshed(m_helper, &DroneDetailsHelper::getDroneStatus);
    m_helper->callGetDroneRegStatus();
    QVERIFY(refreshed.wait(5000));
    QVERIFY(m_helper->getDroneIDStatus());

    // Removes the first route and request, so the new reply is the one served and requests().at(0)
    // below is the second call.
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.route("GET", QStringLiteral("/Talvora/drone/registration"), reply);
    m_helper->callGetDroneRegStatus();
    QVERIFY(refreshed.wait(5000));
    // The spy has been recording since before the first call, so two means exactly one signal per
    // call, also for replies that cannot be used.
    QCOMPARE(refreshed.count(), 2);
    const HttpRequest r = m_cloud.requests().at(0);
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.header("Authorization"), ("Bearer " + kToken).toLatin1());
    QCOMPARE(r.body, QByteArray());
    QCOMPARE(m_helper->getDroneIDStatus(), listed);
}

// Provides a QCoreApplication without any GUI, which is enough for the event loop that the network
// calls and signal waits need.
QTEST_GUILESS_MAIN(TestDroneDetailsHelper)
#include "tst_dronedetailshelper.moc"
