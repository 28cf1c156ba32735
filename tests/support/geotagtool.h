#ifndef GEOTAGTOOL_H
#define GEOTAGTOOL_H

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

// A stand-in for the outside geotagging tool: a shell script in `folder` that appends each run's
// arguments to "runs.txt" (one per line, then a line "--"), then, keyed by the image's file name:
// waits while "hold-<name>" exists, kills itself when "crash-<name>" exists, and exits with the
// number in "exit-<name>" (0 without it).
class GeotagTool
{
public:
    explicit GeotagTool(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

    QString program() const { return m_folder + QStringLiteral("/geotag-tool.sh"); }

    bool write() const
    {
        if (!QDir().mkpath(m_folder))
            return false;
        QFile script(program());
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/runs.txt\"; done\n"
                     "printf -- '--\\n' >> \"$here/runs.txt\"\n"
                     "name=$(basename \"$4\")\n"
                     "while [ -e \"$here/hold-$name\" ]; do sleep 0.02; done\n"
                     "[ -e \"$here/crash-$name\" ] && kill -9 $$\n"
                     "code=0\n"
                     "[ -e \"$here/exit-$name\" ] && code=$(cat \"$here/exit-$name\")\n"
                     "exit $code\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Each run's argument list, in the order the runs started.
    QList<QStringList> runs() const
    {
        QList<QStringList> out;
        QFile file(m_folder + QStringLiteral("/runs.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        QStringList current;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line == QLatin1String("--")) {
                out.append(current);
                current.clear();
            } else {
                current.append(line);
            }
        }
        return out;
    }

    // Creates (or removes) the control file `kind` ("hold", "crash", "exit") for an image name.
    bool set(const QString &kind, const QString &imageName, const QByteArray &content = {}) const
    {
        QFile file(m_folder + QLatin1Char('/') + kind + QLatin1Char('-') + imageName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(content);
        return true;
    }
    bool clear(const QString &kind, const QString &imageName) const
    {
        return QFile::remove(m_folder + QLatin1Char('/') + kind + QLatin1Char('-') + imageName);
    }

private:
    QString m_folder;
};

#endif // GEOTAGTOOL_H
