// The rule for names that become folders and for plan folder paths made inside the workspace.
#include "base/pathname.h"

#include <QDir>
#include <QtTest>

class TestPathName : public QObject
{
    Q_OBJECT
private slots:
    void safeName_data();
    void safeName();
    void folderInside_data();
    void folderInside();
};

void TestPathName::safeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Field 7" << true;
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
    QTest::newRow("nul") << QString("a") + QChar(0) << false;
    QTest::newRow("escape") << "a\x1b[2J" << false;
    QTest::newRow("delete") << "a\x7f" << false;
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
    QVERIFY(QDir().mkpath("W/P/K1"));
    QCOMPARE(canMakeFolderInside(path, "W"), allowed);
}

QTEST_GUILESS_MAIN(TestPathName)
#include "tst_pathname.moc"
