// The offline tile folder in the `<zoom>/<x>/<y>.png` layout becomes a folder of links under Qt's
// own tile names; files already named so, and only tiles inside the folder, are used.
#include "app/offlinetilefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestOfflineTileFolder : public QObject
{
    Q_OBJECT
private slots:
    void qtNames();
    void zoomXYLayoutIsMirrored();
    void qtNamedFolderIsUsedAsItIs();
    void missingFolder();

private:
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("tile");
    }
};

void TestOfflineTileFolder::qtNames()
{
    QCOMPARE(OfflineTileFolder::qtTileName(12, 2148, 1436, QStringLiteral("png")),
             QStringLiteral("osm_100-l-1-12-2148-1436.png"));
}

void TestOfflineTileFolder::zoomXYLayoutIsMirrored()
{
    const QString source = QDir::current().absoluteFilePath(QStringLiteral("tiles"));
    const QString mirror = QDir::current().absoluteFilePath(QStringLiteral("mirror"));
    touch(source + "/12/2148/1436.png");
    touch(source + "/3/7/0.jpg");
    touch(source + "/3/8/0.png");        // x beyond 2^3 - 1
    touch(source + "/12/2148/a.png");    // no tile number
    touch(source + "/12/x/1.png");
    touch(source + "/12/2148/1437.txt"); // not an image
    touch(source + "/osm_100-l-1-5-3-4.png");
    touch(QDir::current().absoluteFilePath("outside.png"));
    QDir().mkpath(source + "/4/1");
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("outside.png"), source + "/4/1/1.png"));

    QCOMPARE(OfflineTileFolder::forPlugin(source, mirror), QDir(mirror).absolutePath());
    QStringList names = QDir(mirror).entryList(QDir::Files | QDir::System);
    names.sort();
    QCOMPARE(names, (QStringList{"osm_100-l-1-12-2148-1436.png", "osm_100-l-1-3-7-0.jpg", "osm_100-l-1-5-3-4.png"}));
    const QFileInfo tile(mirror + "/osm_100-l-1-12-2148-1436.png");
    QVERIFY(tile.isSymLink());
    QCOMPARE(tile.symLinkTarget(), QFileInfo(source + "/12/2148/1436.png").canonicalFilePath());

    // Run again after a tile is added: the new one joins, the old links stay.
    touch(source + "/13/4297/2872.png");
    QCOMPARE(OfflineTileFolder::forPlugin(source, mirror), QDir(mirror).absolutePath());
    QVERIFY(QFileInfo(mirror + "/osm_100-l-1-13-4297-2872.png").isSymLink());
    QVERIFY(QFileInfo(mirror + "/osm_100-l-1-12-2148-1436.png").isSymLink());
}

void TestOfflineTileFolder::qtNamedFolderIsUsedAsItIs()
{
    const QString source = QDir::current().absoluteFilePath(QStringLiteral("qtcache"));
    touch(source + "/osm_100-l-1-5-3-4.png");
    const QString mirror = QDir::current().absoluteFilePath(QStringLiteral("unused"));
    QCOMPARE(OfflineTileFolder::forPlugin(source, mirror), source);
    QVERIFY(!QFileInfo::exists(mirror));
}

void TestOfflineTileFolder::missingFolder()
{
    QCOMPARE(OfflineTileFolder::forPlugin(QString(), QStringLiteral("m")), QString());
    QCOMPARE(OfflineTileFolder::forPlugin(QStringLiteral("no/such/folder"), QStringLiteral("m")), QString());
}

QTEST_MAIN(TestOfflineTileFolder)
#include "tst_offlinetilefolder.moc"
