#ifndef GEOTAGTOOL_H
#define GEOTAGTOOL_H

#include "scripttool.h"

// The outside geotagging tool's stand-in. Keyed by the image's file name, each run waits while
// "hold-<name>" exists, kills itself when "crash-<name>" exists, and exits with the number in
// "exit-<name>" (0 without it).
class GeotagTool : public ScriptTool
{
public:
    explicit GeotagTool(const QString &folder) : ScriptTool(folder, QStringLiteral("geotag-tool.sh")) {}

    bool write() const
    {
        return writeScript("name=$(basename \"$4\")\n"
                           "while [ -e \"$here/hold-$name\" ]; do sleep 0.02; done\n"
                           "[ -e \"$here/crash-$name\" ] && kill -9 $$\n"
                           "code=0\n"
                           "[ -e \"$here/exit-$name\" ] && code=$(cat \"$here/exit-$name\")\n"
                           "exit $code\n");
    }

    // Creates (or removes) the control file `kind` ("hold", "crash", "exit") for an image name.
    bool set(const QString &kind, const QString &imageName, const QByteArray &content = {}) const
    {
        QFile file(path(kind + QLatin1Char('-') + imageName));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(content);
        return true;
    }
    bool clear(const QString &kind, const QString &imageName) const
    {
        return QFile::remove(path(kind + QLatin1Char('-') + imageName));
    }
};

#endif // GEOTAGTOOL_H
