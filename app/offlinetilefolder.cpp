/*
 * Collects pairs of link name and target from the tile folder, then writes them as links into one
 * flat mirror folder. Nothing is written until at least one <zoom>/<x>/<y> tile has been found, so
 * other folders cost only the scan. The small helpers decide which entries count, and link leaves
 * a correct link alone, so a repeated run rewrites only those whose target changed.
 */
#include "app/offlinetilefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

constexpr int kMaxZoom = 23;

// Leaves *value untouched on failure. "12" gives 12 and "007" gives 7, while text of nine or more
// characters is refused.
bool number(const QString &text, int *value)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // Digits only: "+1", " 1" or "1e3" are no tile numbers.
    if (!ok || text.isEmpty() || text.size() > 8 || text.contains(QRegularExpression(QStringLiteral("\\D"))))
        return false;
    *value = n;
    return true;
}

bool inRange(int zoom, int x, int y)
{
    if (zoom < 0 || zoom > kMaxZoom)
        return false;
    // Each axis has 2^zoom tiles: at zoom 3 that is 8, so 0 to 7 pass and 8 is rejected. The zoom
    // limit above also keeps the shift within range.
    const qint64 tiles = qint64(1) << zoom;
    return x >= 0 && y >= 0 && x < tiles && y < tiles;
}

// Compares case-sensitively, so the caller lowers the suffix first; "5.PNG" is then linked with
// the ending ".png".
bool isImageSuffix(const QString &suffix)
{
    return suffix == QLatin1String("png") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// A link named `name` in `mirror` to `target`, replacing a stale one.
void link(const QDir &mirror, const QString &name, const QString &target)
{
    const QString path = mirror.filePath(name);
    const QFileInfo existing(path);
    if (existing.isSymLink() && existing.symLinkTarget() == target)
        return;
    // exists() follows a link and is false when its target is gone, so isSymLink is needed to
    // clear a dangling link; left in place, it would make the new link fail.
    if (existing.exists() || existing.isSymLink())
        QFile::remove(path);
    if (!QFile::link(target, path))
        qWarning().noquote() << "OfflineTileFolder: cannot link" << path;
}

} // namespace

// Zoom 3, x 5, y 2 and "png" give "osm_100-l-1-3-5-2.png".
QString OfflineTileFolder::qtTileName(int zoom, int x, int y, const QString &suffix)
{
    return QStringLiteral("osm_100-l-1-%1-%2-%3.%4").arg(zoom).arg(x).arg(y).arg(suffix);
}

QString OfflineTileFolder::defaultMirrorRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/quillmoor/offline-tiles");
}

QString OfflineTileFolder::forPlugin(const QString &folder, const QString &mirrorRoot)
{
    // An empty path would make QDir mean the working directory, which would then be scanned.
    if (folder.isEmpty())
        return QString();
    const QDir source(folder);
    if (!source.exists())
        return QString();
    // Canonical like the tile paths compared with it below, so a folder that is itself reached
    // through a link still matches.
    const QString root = source.canonicalPath();

    // Tiles of the <zoom>/<x>/<y>.png layout, found without following links out of the folder.
    QList<QPair<QString, QString>> tiles; // Qt name, target
    const QStringList zooms = source.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &zoomName : zooms) {
        int zoom = 0;
        if (!number(zoomName, &zoom))
            continue;
        const QDir zoomDir(source.filePath(zoomName));
        for (const QString &xName : zoomDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            int x = 0;
            if (!number(xName, &x))
                continue;
            const QDir xDir(zoomDir.filePath(xName));
            for (const QFileInfo &file : xDir.entryInfoList(QDir::Files)) {
                int y = 0;
                const QString suffix = file.suffix().toLower();
                if (!isImageSuffix(suffix) || !number(file.completeBaseName(), &y) || !inRange(zoom, x, y))
                    continue;
                const QString target = file.canonicalFilePath();
                // The added slash keeps a sibling out: with root "/a/tiles", a target in
                // "/a/tiles2" must not pass. A link whose target is missing has an empty canonical
                // path.
                if (target.isEmpty() || !target.startsWith(root + QLatin1Char('/')))
                    continue;
                tiles.append({qtTileName(zoom, x, y, suffix), target});
            }
        }
    }
    if (tiles.isEmpty())
        return folder;

    QDir mirror(mirrorRoot);
    if (!mirror.mkpath(QStringLiteral("."))) {
        qWarning().noquote() << "OfflineTileFolder: cannot make" << mirrorRoot;
        return folder;
    }
    // Tiles that are already named the Qt way are used as they are.
    static const QRegularExpression qtName(QStringLiteral("^osm_\\d+-[lh]-\\d+-\\d+-\\d+-\\d+(-\\d+)?\\.(png|jpg|jpeg)$"));
    // Added after the nested tiles, so when both layouts hold the same tile, the file already
    // carrying the Qt name replaces the link made first.
    for (const QFileInfo &file : source.entryInfoList(QDir::Files)) {
        if (qtName.match(file.fileName()).hasMatch())
            tiles.append({file.fileName(), file.canonicalFilePath()});
    }
    for (const auto &tile : qAsConst(tiles))
        link(mirror, tile.first, tile.second);
    return mirror.absolutePath();
}
