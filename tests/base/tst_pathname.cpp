// The rule for names that become folders and for plan folder paths made inside the workspace.
#include "base/pathname.h"

#include <QDir>
#include <QtTest>

// Checks three rules with tables of text and expected result: which names may become a folder,
// which paths may be made inside a root, and how typed text and file URLs turn into each other.
// The folder cases use relative paths below W in the current directory and create the parents they
// need; the others work on text alone.
class TestPathName : public QObject
{
    Q_OBJECT
private slots:
    void safeName_data();
    void safeName();
    void folderInside_data();
    void folderInside();
    void urlText_data();
    void urlText();
};

void TestPathName::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Field 7" << true;
    // Only a name that is exactly one or two dots is refused; dots within a longer name are
    // allowed.
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Feld \xc3\xa4") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("absolute") << "/tmp" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("newline") << "new\nline" << false;
    QTest::newRow("carriage return") << "a\r" << false;
    QTest::newRow("tab") << "a\tb" << false;
    // The NUL is appended as a QChar because a C string literal would end at it.
    QTest::newRow("nul") << QString("a") + QChar(0) << false;
    QTest::newRow("escape") << "a\x1b[2J" << false;
    QTest::newRow("delete") << "a\x7f" << false;
    // U+009B lies above ASCII, so a test for codes below 0x20 alone would miss it; the letter
    // U+00E4 in the row further up must still pass.
    QTest::newRow("C1 control") << QString("a") + QChar(0x9b) << false;
}

void TestPathName::safeName()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(isSafePathName(name), safe);
}

void TestPathName::folderInside_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("plan in project") << "W/P/A" << true;
    QTest::newRow("project in workspace") << "W/P" << true;
    // This resolves to W/P/K2, which is inside W, yet it is refused: a dot-dot part is not
    // accepted even when the result would be allowed.
    QTest::newRow("climbs back in") << "W/P/K1/../K2" << false;
    QTest::newRow("climbs out") << "W/../A" << false;
    QTest::newRow("dot part") << "W/./P/A" << false;
    QTest::newRow("ends in dot dot") << "W/P/.." << false;
    QTest::newRow("newline in the name") << "W/P/A\nB" << false;
    QTest::newRow("control in a parent") << "W/P\x1b/../P/A" << false;
    QTest::newRow("missing parent") << "W/Missing/A" << false;
    QTest::newRow("root itself") << "W" << false;
}

void TestPathName::folderInside()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // Makes the parents the allowed rows rely on. mkpath also succeeds when the folders exist, so
    // it can run again for every row.
    QVERIFY(QDir().mkpath("W/P/K1"));
    QCOMPARE(canMakeFolderInside(path, "W"), allowed);
}

void TestPathName::urlText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("file url") << "file:///home/op/logs" << "/home/op/logs";
    QTest::newRow("encoded space") << "file:///home/op/my%20logs" << "/home/op/my logs";
    QTest::newRow("encoded hash") << "file:///home/op/a%23b" << "/home/op/a#b";
    QTest::newRow("padded url") << "  file:///tmp/x \n" << "/tmp/x";
    // Only file URLs are decoded. In a plain path %20 is three ordinary characters and must stay,
    // or the path would name another folder.
    QTest::newRow("plain path kept") << "/home/op/a%20b" << "/home/op/a%20b";
    QTest::newRow("relative path") << "out/flights" << "out/flights";
    QTest::newRow("other scheme kept as typed") << "https://example.com/x" << "https://example.com/x";
    QTest::newRow("empty") << "" << "";
}

// Also sends absolute paths through fileUrlText() and back. The plain path holding %20 shows why
// the percent sign must be encoded too: left alone, it would come back as a space.
void TestPathName::urlText()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(localPathFromUrlText(text), path);
    // Paths with characters a URL reads specially come back as they were.
    if (path.startsWith(QLatin1Char('/')))
        QCOMPARE(localPathFromUrlText(fileUrlText(path)), path);
    // Unencoded, # would start a fragment and ? a query, and the path would be cut there.
    QCOMPARE(fileUrlText(QStringLiteral("/op/a b#c?d%e")), QStringLiteral("file:///op/a%20b%23c%3Fd%25e"));
}

QTEST_GUILESS_MAIN(TestPathName)
#include "tst_pathname.moc"
