// The offline tile folder in the `<zoom>/<x>/<y>.png` layout becomes a folder of links under Qt's
// own tile names; files already named so, and only tiles inside the folder, are used; Qt's osm
// plugin draws the fly view's map from those links without the network.
#include "app/flyviewpresenter.h"
#include "app/offlinetilefolder.h"
#include "app/qmlregistry.h"
#include "cloudfake.h"
#include "tilefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QtTest>
#include <memory>

class TestOfflineTileFolder : public QObject
{
    Q_OBJECT
private slots:
    void qtNames();
    void zoomXYLayoutIsMirrored();
    void qtNamedFolderIsUsedAsItIs();
    void missingFolder();
    void osmPluginDrawsTheMirroredTiles();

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

void TestOfflineTileFolder::osmPluginDrawsTheMirroredTiles()
{
    // Only the folder may supply tiles: anything bound for a tile server is refused and recorded.
    NetworkTripwire::install();
    NetworkTripwire::clearHits();
    QmlRegistry::registerTypes();
    const double latitude = 47.397742;
    const double longitude = 8.545594;
    const QString source = QDir::current().absoluteFilePath(QStringLiteral("maptiles"));
    QCOMPARE(TileFolder::write(source, latitude, longitude, 16, 3), 49);
    const QVariantMap parameters = FlyViewPresenter::mapPluginParameters(
        QStringLiteral(R"({"osm.mapping.providersrepository.disabled": "true",)"
                       R"( "osm.mapping.cache.directory": "%1"})").arg(QDir::current().absoluteFilePath("tilecache")),
        source, QStringLiteral("Test"));
    QVERIFY(parameters.value("osm.mapping.offline.directory").toString() != source);

    QQmlEngine engine;
    QmlRegistry::publishContextProperties(engine.rootContext());
    engine.rootContext()->setContextProperty(QStringLiteral("tileParameters"), parameters);
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"qrc:/\"\n"
                      "Window { width: 640; height: 480; visible: true\n"
                      "  property alias flyMap: map\n"
                      "  FlyMap { id: map; anchors.fill: parent; pluginName: \"osm\"; zoomLevel: 16\n"
                      "    pluginParameters: tileParameters; vehicleValid: true\n"
                      "    vehicleLatitude: 47.397742; vehicleLongitude: 8.545594 } }\n",
                      QUrl(QStringLiteral("qrc:/tst_offlinetiles.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY2(window, qPrintable(component.errorString()));
    // The map's own background is not the tiles' colour, so only drawn tiles can pass.
    const QColor background = window->findChild<QObject *>(QStringLiteral("flyMap"))->property("color").value<QColor>();
    QImage plain(8, 8, QImage::Format_RGB32);
    plain.fill(background);
    QCOMPARE(TileFolder::fillShare(plain), 0.0);

    // What the window shows, as the platform holds it.
    double share = 0.0;
    QTRY_VERIFY2_WITH_TIMEOUT((share = TileFolder::fillShare(window->screen()->grabWindow(window->winId()).toImage())) > 0.6,
                              qPrintable(QStringLiteral("tile colour in %1 % of the window").arg(100.0 * share)), 10000);
    // The plugin's probe of its tile server is refused; no tile of the shown zoom was asked for.
    for (const QString &hit : NetworkTripwire::hits())
        QVERIFY2(!hit.contains(QStringLiteral("/16/")), qPrintable(hit));
}

QTEST_MAIN(TestOfflineTileFolder)
#include "tst_offlinetilefolder.moc"
