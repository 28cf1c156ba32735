#ifndef OFFLINETILEFOLDER_H
#define OFFLINETILEFOLDER_H

#include <QString>

// Qt's osm plugin reads offline tiles only under its own cache names
// ("osm_100-l-1-<zoom>-<x>-<y>.png" for the street map). A folder laid out as tile servers and most
// tile tools write it (`<zoom>/<x>/<y>.png`) is mirrored into a folder of links under those names;
// files already named the Qt way are linked as they are.
namespace OfflineTileFolder {

// Qt's file name of a street-map tile.
QString qtTileName(int zoom, int x, int y, const QString &suffix);

// The folder to give the plugin for `folder`: the folder itself when it has no `<zoom>/<x>/<y>`
// tiles, otherwise `mirrorRoot` filled with links to every tile (both layouts). Entries whose
// numbers are out of range for their zoom are skipped. Empty on an empty or missing folder.
QString forPlugin(const QString &folder, const QString &mirrorRoot);

// Where forPlugin mirrors the folder by default: a folder of the per-user cache.
QString defaultMirrorRoot();

} // namespace OfflineTileFolder

#endif // OFFLINETILEFOLDER_H
