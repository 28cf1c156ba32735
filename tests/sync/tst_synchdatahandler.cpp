// Marking deleted projects and plans in the local sync metadata.
#include "sync/synchdatahandler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
const QString kMeta = QStringLiteral("localWorkspaceMetaData.json");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
}

const QByteArray kMetadata =
    "{\"metadata\":["
    "{\"path\":\"./VantrelWorkspace/P/GeneralProjectSettings.json\",\"deleted\":0,\"checksum\":\"c1\"},"
    "{\"path\":\"./VantrelWorkspace/P/A/Mission.json\",\"deleted\":0},"
    "{\"path\":\"./VantrelWorkspace/P/B/Mission.json\",\"deleted\":0},"
    "{\"path\":\"./VantrelWorkspace/P2/A/Mission.json\",\"deleted\":0}"
    "],\"team_id\":\"T\"}";
} // namespace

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
};

void TestSynchDataHandler::marksEntries_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QList<int>>("deleted");
    QTest::newRow("plan A") << "VantrelWorkspace/P/A" << "VantrelWorkspace/P/A" << QList<int>({0, 1, 0, 0});
    QTest::newRow("plan with ./") << "./VantrelWorkspace/P/B" << "./VantrelWorkspace/P/B" << QList<int>({0, 0, 1, 0});
    // P does not match P2: whole segments are compared.
    QTest::newRow("project P") << "VantrelWorkspace/P" << "" << QList<int>({1, 1, 1, 0});
    QTest::newRow("no project segment") << "VantrelWorkspace" << "" << QList<int>({0, 0, 0, 0});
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
    QList<int> marks;
    for (const QJsonValue &v : entries)
        marks << v.toObject().value("deleted").toInt(-1);
    QCOMPARE(marks, deleted);
    QCOMPARE(root.value("team_id").toString(), QStringLiteral("T"));
    QCOMPARE(entries.at(0).toObject().value("checksum").toString(), QStringLiteral("c1"));
}

void TestSynchDataHandler::missingFileIsNotWritten()
{
    QFile::remove(kMeta);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P/A", "VantrelWorkspace/P/A");
    QVERIFY(!QFile::exists(kMeta));
    QVERIFY(!QFile::exists(kMeta + ".bad"));
}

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
    QFile::remove(kMeta + ".bad");
    writeAll(kMeta, content);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    QCOMPARE(readAll(kMeta + ".bad"), content);
    QCOMPARE(QJsonDocument::fromJson(readAll(kMeta)).object(), QJsonObject({{"metadata", QJsonArray()}}));

    // The fresh file is used from then on; the copy kept aside stays as it was.
    writeAll(kMeta, kMetadata);
    SynchDataHandler::getInstance()->deleteProjectAndPlanFormMetadata("VantrelWorkspace/P", "");
    QCOMPARE(readAll(kMeta + ".bad"), content);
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
    QVERIFY(QDir(kMeta + ".bad").removeRecursively());
}

QTEST_GUILESS_MAIN(TestSynchDataHandler)
#include "tst_synchdatahandler.moc"
