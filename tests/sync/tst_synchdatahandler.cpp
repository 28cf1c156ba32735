// Marking deleted projects and plans in the local sync metadata.
#include "cloud/serverconfiguration.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "sync/teammodehelper.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

namespace {
// A relative name, so the tests and the handler meet at the same file only while the working
// directory stays unchanged.
const QString kMeta = QStringLiteral("localWorkspaceMetaData.json");

// A file that cannot be opened reads as empty, so tests that care about a missing file ask
// QFile::exists() instead.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    // The file is closed when f goes out of scope, so the content is on disk before the handler
    // reads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
}

// The order matters: marksEntries() expects one mark per entry, for the settings of P, plan A,
// plan B and plan A of P2. The checksum and team_id are there to show that marking leaves other
// values alone.
const QByteArray kMetadata =
    "{\"metadata\":["
    "{\"path\":\"./VantrelWorkspace/P/GeneralProjectSettings.json\",\"deleted\":0,\"checksum\":\"c1\"},"
    "{\"path\":\"./VantrelWorkspace/P/A/Mission.json\",\"deleted\":0},"
    "{\"path\":\"./VantrelWorkspace/P/B/Mission.json\",\"deleted\":0},"
    "{\"path\":\"./VantrelWorkspace/P2/A/Mission.json\",\"deleted\":0}"
    "],\"team_id\":\"T\"}";
// A fixed modification time makes the "modified" text of an entry predictable.
const QDateTime kStamp(QDate(2026, 3, 4), QTime(5, 6, 7));

// A workspace file whose content is its own path, modified at kStamp.
void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(path.toUtf8());
    // The data must be written out before the time is set; a buffered write at closing would move
    // the modification time on again.
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(kStamp, QFileDevice::FileModificationTime));
}

// Works out what a rebuild must record for a file from makeFile(). Its content is its own path, so
// the checksum is the MD5 of that path. The recorded path starts with "./", but the cloud link
// does not: "VantrelWorkspace/P/a.json" gives "./VantrelWorkspace/P/a.json" and a link ending in
// "/box/VantrelWorkspace/P/a.json".
QJsonObject expectedEntry(const QString &path, int deleted)
{
    return QJsonObject{
        {"path", "./" + path},
        {"checksum", QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex())},
        {"modified", kStamp.toString("ddd, dd MMMM yyyy hh:mm:ss ") + "GMT"},
        {"deleted", deleted},
        {"cloud_link", "http://" + SynchDataHandler::blobEndpointHost + "/box/" + path}};
}

// Sorting both sides by path makes a comparison independent of the order in which the folders were
// listed.
QJsonArray sortedByPath(QJsonArray entries)
{
    QVariantList list = entries.toVariantList();
    std::sort(list.begin(), list.end(), [](const QVariant &a, const QVariant &b) {
        return a.toMap().value("path").toString() < b.toMap().value("path").toString();
    });
    return QJsonArray::fromVariantList(list);
}
} // namespace

// Covers two operations on the metadata file: deleteProjectAndPlanFormMetadata() sets "deleted" to
// 1 on matching entries, and updateMetaData() rebuilds the list from the files in the workspace
// while carrying over marked entries whose file is gone. The tests share one handler, one metadata
// file and one workspace folder, so each puts the file in the state it needs before calling the
// handler.
class TestSynchDataHandler : public QObject
{
    Q_OBJECT
private slots:
    void marksEntries_data();
    void marksEntries();
    void missingFileIsNotWritten();
    void brokenFileKeptAside_data();
    void brokenFileKeptAside();
    void brokenFileLeftWhenCopyFails();
    void rebuild_data();
    void rebuild();
    void rebuildCarriesOnlyNumberOne();
    void cloudLinkOfBackslashPath();
};

// Each list holds the expected "deleted" values in the order of kMetadata. For a plan, the project
// argument carries the full plan path too.
void TestSynchDataHandler::marksEntries_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("deleted");
    // Only the second entry is marked: the plan of the same name under P2 and the settings file of
    // P stay at 0.
    QTest::newRow("plan A") << "VantrelWorkspace/P/A" << "VantrelWorkspace/P/A" << QList<int>({0, 1, 0, 0});
    // A leading "./" in the arguments makes no difference to the match.
    QTest::newRow("plan with ./") << "./VantrelWorkspace/P/B" << "./VantrelWorkspace/P/B" << QList<int>({0, 0, 1, 0});
    // P does not match P2: whole segments are compared.
    QTest::newRow("project P") << "VantrelWorkspace/P" << "" << QList<int>({1, 1, 1, 0});
    // A path that names no project matches nothing, rather than everything below the workspace.
    QTest::newRow("no project segment") << "VantrelWorkspace" << "" << QList<int>({0, 0, 0, 0});
    // Here the project is named but the plan path stops short of a plan, so nothing is marked, not
    // even the rest of P.
    QTest::newRow("no plan segment") << "VantrelWorkspace/P" << "VantrelWorkspace/P" << QList<int>({0, 0, 0, 0});
}

void TestSynchDataHandler::marksEntries()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QFETCH(QList<int>, deleted);
    writeAll(kMeta, kMetadata);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata(project, plan);
    const QJsonObject root = QJsonDocument::fromJson(readAll(kMeta)).object();
    const QJsonArray entries = root.value("metadata").toArray();
    // The -1 keeps a missing or non-numeric mark from passing as 0.
    QList<int> marks;
    for (const QJsonValue &v : entries)
        marks << v.toObject().value("deleted").toInt(-1);
    QCOMPARE(marks, deleted);
    QCOMPARE(root.value("team_id").toString(), QStringLiteral("T"));
    QCOMPARE(entries.at(0).toObject().value("checksum").toString(), QStringLiteral("c1"));
}

// With no metadata there is nothing to mark: neither the project form nor the plan form of the
// call may create the file or a ".bad" copy.
void TestSynchDataHandler::missingFileIsNotWritten()
{
    QFile::remove(kMeta);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P/A", "VantrelWorkspace/P/A");
    QVERIFY(!QFile::exists(kMeta));
    QVERIFY(!QFile::exists(kMeta + ".bad"));
}

// The first two rows do not parse; the two after them are valid JSON of the wrong shape, which has
// to be treated as broken as well.
void TestSynchDataHandler::brokenFileKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not json") << QByteArray("{not json");
    QTest::newRow("cut short") << kMetadata.left(kMetadata.size() / 2);
    QTest::newRow("array at the top") << QByteArray("[{\"path\":\"./VantrelWorkspace/P/A/Mission.json\"}]");
    QTest::newRow("metadata not an array") << QByteArray("{\"metadata\":{\"path\":\"x\"},\"team_id\":\"T\"}");
    QTest::newRow("empty file") << QByteArray();
}

void TestSynchDataHandler::brokenFileKeptAside()
{
    QFETCH(QByteArray, content);
    // Removes the copy left by the previous row, so that the one compared below was made by this
    // call.
    QFile::remove(kMeta + ".bad");
    writeAll(kMeta, content);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    QCOMPARE(readAll(kMeta + ".bad"), content);
    // The replacement holds just an empty list: the team_id is not carried over, even from the row
    // where it could be read.
    QCOMPARE(QJsonDocument::fromJson(readAll(kMeta)).object(), QJsonObject({{"metadata", QJsonArray()}}));

    // The fresh file is used from then on; the copy kept aside stays as it was.
    writeAll(kMeta, kMetadata);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    QCOMPARE(readAll(kMeta + ".bad"), content);
    // Marking keeps the entries, so all four are still there although three of them are now
    // deleted.
    QCOMPARE(QJsonDocument::fromJson(readAll(kMeta)).object().value("metadata").toArray().size(), 4);
}

void TestSynchDataHandler::brokenFileLeftWhenCopyFails()
{
    // A folder where the copy would go: the copy cannot be written, so the original is not replaced.
    QFile::remove(kMeta + ".bad");
    QVERIFY(QDir().mkdir(kMeta + ".bad"));
    writeAll(kMeta, "{not json");
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    QCOMPARE(readAll(kMeta), QByteArray("{not json"));
    // The folder has to go again, or later copies to that name would fail too.
    QVERIFY(QDir(kMeta + ".bad").removeRecursively());
}

void TestSynchDataHandler::rebuild_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("deleteProject");
    QTest::addColumn<QString>("deletePlan");
    QTest::addColumn<QStringList>("after");   // made once the deleted folder is gone
    QTest::addColumn<QStringList>("present"); // entries with "deleted" 0, any order
    QTest::addColumn<QStringList>("carried"); // entries with "deleted" 1, at the end in this order

    const QString g = "VantrelWorkspace/P/GeneralProjectSettings.json";
    const QString q = "VantrelWorkspace/P/Q/Mission.json";
    const QString q2 = "VantrelWorkspace/P/Q/Geofence.json";
    const QString r = "VantrelWorkspace/P/R/Mission.json";
    const QString p2 = "VantrelWorkspace/P2/Q/Mission.json";
    QTest::newRow("empty workspace") << QStringList() << "" << "" << QStringList() << QStringList() << QStringList();
    // Both logs lie in the same Flight_Log folder; offline_12.csv is left out and teledata_1.csv
    // is listed, so the file name decides and not the folder.
    QTest::newRow("offline logs left out")
        << QStringList({q, "VantrelWorkspace/P/Q/Flight_Log/offline_12.csv", "VantrelWorkspace/P/Q/Flight_Log/teledata_1.csv"})
        << "" << "" << QStringList()
        << QStringList({q, "VantrelWorkspace/P/Q/Flight_Log/teledata_1.csv"}) << QStringList();
    // The settings file and plan R stay present, while both files of plan Q live on as entries
    // marked deleted.
    QTest::newRow("plan deleted") << QStringList({g, q, q2, r}) << "VantrelWorkspace/P/Q" << "VantrelWorkspace/P/Q"
                                  << QStringList() << QStringList({g, r}) << QStringList({q2, q});
    // Deleting a project takes its settings file along. P2 begins with the same letter but is
    // another folder and stays.
    QTest::newRow("project deleted, P2 kept") << QStringList({g, q, p2}) << "./VantrelWorkspace/P" << ""
                                              << QStringList() << QStringList({p2}) << QStringList({g, q});
    // q is created again after the deletion, so it appears once, as a present file with "deleted"
    // 0; q2 stays away and keeps its mark.
    QTest::newRow("deleted file reappears") << QStringList({g, q, q2}) << "VantrelWorkspace/P/Q" << "VantrelWorkspace/P/Q"
                                            << QStringList({q}) << QStringList({g, q}) << QStringList({q2});
}

// Builds the metadata, marks and removes a project or plan, optionally puts files back, then
// rebuilds twice and compares the result with the present and carried lists.
void TestSynchDataHandler::rebuild()
{
    QFETCH(QStringList, before);
    QFETCH(QString, deleteProject);
    QFETCH(QString, deletePlan);
    QFETCH(QStringList, after);
    QFETCH(QStringList, present);
    QFETCH(QStringList, carried);

    // The container name becomes the "/box/" part of the expected cloud links.
    ServerConfiguration::getInstance()->setContainer("box");
    TeamModeHelper::getInstance()->clearTeams();
    TeamModeHelper::getInstance()->addNewTeam("T7", "Alpha", "false", "x.png");
    // The rebuilt file takes its team_id from the team selected by name, so "Alpha" leads to "T7".
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Alpha"));
    QDir("VantrelWorkspace").removeRecursively();
    QFile::remove(kMeta);
    QVERIFY(QDir().mkpath("VantrelWorkspace"));
    for (const QString &path : before)
        makeFile(path);
    SynchDataHandler *handler = SynchDataHandler::getInstance();
    // The first build has to run while the files exist: it records their checksum and time, which
    // a carried entry still shows after its file is gone.
    QCOMPARE(handler->updateMetaData(), 1);
    if (!deleteProject.isEmpty()) {
        // The entries are marked before the folder is removed. An unmarked entry of a vanished
        // file would be dropped by the next rebuild.
        handler->deleteProjectAndPlanFormMetadata(deleteProject, deletePlan);
        QString folder = deletePlan.isEmpty() ? deleteProject : deletePlan;
        if (folder.startsWith("./"))
            folder.remove(0, 2);
        QVERIFY(QDir(folder).removeRecursively());
    }
    for (const QString &path : after)
        makeFile(path);
    // Carried entries survive any number of rebuilds.
    handler->updateMetaData();
    handler->updateMetaData();

    const QJsonObject root = QJsonDocument::fromJson(readAll(kMeta)).object();
    // keys() returns the names sorted, so this checks that there are exactly these two and not the
    // order in the file.
    QCOMPARE(root.keys(), QStringList({"metadata", "team_id"}));
    QCOMPARE(root.value("team_id").toString(), QStringLiteral("T7"));
    const QJsonArray entries = root.value("metadata").toArray();
    QCOMPARE(entries.size(), present.size() + carried.size());
    QJsonArray fresh, expectedFresh, tail, expectedTail;
    // Splits the list at the number of present files: with 2 present and 2 carried, entries 0 and
    // 1 are fresh and entries 2 and 3 are the tail. A carried entry placed too early would land in
    // the wrong half and fail the comparison.
    for (int i = 0; i < entries.size(); ++i)
        (i < present.size() ? fresh : tail).append(entries.at(i));
    for (const QString &path : present)
        expectedFresh.append(expectedEntry(path, 0));
    for (const QString &path : carried)
        expectedTail.append(expectedEntry(path, 1));
    QCOMPARE(sortedByPath(fresh), sortedByPath(expectedFresh));
    // Carried entries come after the fresh ones.
    QCOMPARE(sortedByPath(tail), sortedByPath(expectedTail));
}

// The workspace is left empty, so an entry in the result can only have been carried over. Of the
// four marks, true, the text "1", the number 1 and 0, just the number 1 counts as deleted.
void TestSynchDataHandler::rebuildCarriesOnlyNumberOne()
{
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath("VantrelWorkspace"));
    writeAll(kMeta, "{\"metadata\":["
                    "{\"path\":\"./VantrelWorkspace/P/A/a.json\",\"deleted\":true},"
                    "{\"path\":\"./VantrelWorkspace/P/A/b.json\",\"deleted\":\"1\"},"
                    "{\"path\":\"./VantrelWorkspace/P/A/c.json\",\"deleted\":1},"
                    "{\"path\":\"./VantrelWorkspace/P/A/d.json\",\"deleted\":0}],\"team_id\":\"old\"}");
    SynchDataHandler::getInstance()->updateMetaData();
    const QJsonArray entries = QJsonDocument::fromJson(readAll(kMeta)).object().value("metadata").toArray();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.at(0).toObject().value("path").toString(), QStringLiteral("./VantrelWorkspace/P/A/c.json"));
}

void TestSynchDataHandler::cloudLinkOfBackslashPath()
{
    ServerConfiguration::getInstance()->setContainer("box");
    QString path = "VantrelWorkspace\\P\\Q\\Mission.json";
    QCOMPARE(SynchDataHandler::getInstance()->makeCloudLink(path),
             "http://" + SynchDataHandler::blobEndpointHost + "/box/VantrelWorkspace/P/Q/Mission.json");
    // The path is passed by reference and rewritten: the caller's own string has forward slashes
    // after the call.
    QCOMPARE(path, QStringLiteral("VantrelWorkspace/P/Q/Mission.json"));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSynchDataHandler)
#include "tst_synchdatahandler.moc"
