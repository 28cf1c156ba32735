// The log text viewer: a file's text into the page's item, up to a zero byte; a missing file is
// created empty; the item properties notify once per change; the station logs it offers.

#include "testfiles.h"
#include "logs/logcontroller.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Runs LogController against real files in the current directory, with a bare QQuickItem that has
// just a text property in place of the page's item. A viewer test writes or omits a file, hands
// the item to the controller, asks for the file by URL, then compares the item's text and the
// bytes on disk. The listing test instead switches the process to a temporary folder, since the
// controller is given no path there. Rows for the data-driven slots come from their _data
// partners.
class TextItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
public:
    // Starts non-empty so that an expected empty text proves the controller wrote it.
    QString text = QStringLiteral("old");
};

class TestLogController : public QObject
{
    Q_OBJECT
private slots:
    void showsFile_data();
    void showsFile();
    void missingFileIsCreatedEmpty();
    void noItemYet();
    void itemsNotifyOnChange();
    void logFileNames_data();
    void logFileNames();
};

void TestLogController::showsFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << QByteArray("{\"a\": \"b\"}\nline ü") << QString::fromUtf8("{\"a\": \"b\"}\nline ü");
    // The length is explicit because a plain C string would end at the zero byte: 6 + 1 + 5 = 12.
    QTest::newRow("zero byte") << QByteArray("before\0after", 12) << "before";
    QTest::newRow("zero-byte file") << QByteArray() << "";
}

void TestLogController::showsFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QVERIFY(writeFileBytes("logfile.json", content));
    LogController controller;
    TextItem item;
    controller.setTextConsoleNpntLogs(&item);
    controller.showNPNTLogs(QUrl("logfile.json"));
    QCOMPARE(item.text, shown);
    // Showing must leave the file alone, including the bytes after a zero byte that the item never
    // gets.
    QCOMPARE(readFileBytes("logfile.json"), content);
    // The same file named by its URL.
    item.text = "old";
    controller.showNPNTLogs(QUrl::fromLocalFile(QFileInfo("logfile.json").absoluteFilePath()));
    QCOMPARE(item.text, shown);
}

void TestLogController::missingFileIsCreatedEmpty()
{
    LogController controller;
    TextItem item;
    controller.setTextConsoleNpntLogs(&item);
    controller.showNPNTLogs(QUrl("missing.json"));
    // QString() compares equal to any empty string, but not to the initial "old".
    QCOMPARE(item.text, QString());
    QVERIFY(QFileInfo::exists("missing.json"));
    QCOMPARE(QFileInfo("missing.json").size(), 0);
}

void TestLogController::noItemYet()
{
    QVERIFY(writeFileBytes("early.json", "text"));
    LogController controller;
    QVERIFY(controller.textConsole() != nullptr);
    controller.showNPNTLogs(QUrl("early.json"));
    QCOMPARE(readFileBytes("early.json"), QByteArray("text"));
}

// Setting the same item twice must signal once, and neither setter may fire the other's signal, or
// a count would reach 2.
void TestLogController::itemsNotifyOnChange()
{
    LogController controller;
    TextItem a;
    TextItem b;
    QSignalSpy console(&controller, &LogController::textConsoleChanged);
    QSignalSpy npnt(&controller, &LogController::textConsoleNpntLogsChanged);
    controller.setTextConsole(&a);
    controller.setTextConsole(&a);
    controller.setTextConsoleNpntLogs(&b);
    controller.setTextConsoleNpntLogs(&b);
    QCOMPARE(console.count(), 1);
    QCOMPARE(npnt.count(), 1);
    QCOMPARE(controller.textConsole(), &a);
    QCOMPARE(controller.textConsoleNpntLogs(), &b);
}

void TestLogController::logFileNames_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("offered");
    // Even here the folder holds a directory called logfile.txt, which must not be listed.
    QTest::newRow("none") << QStringList() << QStringList();
    // Files are created in the reverse of the expected order, which is not alphabetical either.
    QTest::newRow("all three in order")
        << QStringList{"logfile.txt", "VantrelLogs.txt", "logfile.json"}
        << QStringList{"logfile.json", "VantrelLogs.txt", "logfile.txt"};
    // Settings and sign-in files sit beside the logs and are never offered.
    QTest::newRow("only logs") << QStringList{"VantrelLoginData.json", "generalSettings.json", "VantrelLogs.txt"}
                               << QStringList{"VantrelLogs.txt"};
}

void TestLogController::logFileNames()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, offered);
    // Each row in a folder of its own.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/names-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    for (const QString &name : files)
        QVERIFY(writeFileBytes(name, "x"));
    // A folder of a log's name is not a log.
    QVERIFY(QDir().mkdir(QStringLiteral("logfile.txt")) || files.contains(QStringLiteral("logfile.txt")));
    // The result is kept and the old directory restored before comparing, because a failed
    // QCOMPARE returns at once and would leave later rows in a deleted folder.
    const QStringList got = LogController().logFileNames();
    QDir::setCurrent(before);
    QCOMPARE(got, offered);
}

QTEST_MAIN(TestLogController)
#include "tst_logcontroller.moc"
