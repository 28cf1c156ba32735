#ifndef STREAMTOOL_H
#define STREAMTOOL_H

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

// A stand-in for the outside video tool: a shell script in `folder` that appends each run's
// arguments to "runs.txt" (one per line, then a line "--"), then records its process id in "pids.txt", stays
// running while "hold" exists and exits with the number in "exit" (0 without it).
class StreamTool
{
public:
    explicit StreamTool(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

    QString program() const { return m_folder + QStringLiteral("/stream-tool.sh"); }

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
                     "echo $$ >> \"$here/pids.txt\"\n"
                     "while [ -e \"$here/hold\" ]; do sleep 0.02; done\n"
                     "code=0\n"
                     "[ -e \"$here/exit\" ] && code=$(cat \"$here/exit\")\n"
                     "exit $code\n");
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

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

    // Process ids of the runs, in start order.
    QList<qint64> pids() const
    {
        QList<qint64> out;
        QFile file(m_folder + QStringLiteral("/pids.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(line.trimmed().toLongLong());
        return out;
    }

    bool setHold(bool hold) const
    {
        QFile file(m_folder + QStringLiteral("/hold"));
        if (!hold)
            return !file.exists() || file.remove();
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

private:
    QString m_folder;
};

#endif // STREAMTOOL_H
