#ifndef STREAMTOOL_H
#define STREAMTOOL_H

#include "scripttool.h"

// The outside video tool's stand-in: each run records its process id in "pids.txt", stays running
// while "hold" exists and exits with the number in "exit" (0 without it).
class StreamTool : public ScriptTool
{
public:
    explicit StreamTool(const QString &folder) : ScriptTool(folder, QStringLiteral("stream-tool.sh")) {}

    bool write() const
    {
        return writeScript("echo $$ >> \"$here/pids.txt\"\n"
                           "while [ -e \"$here/hold\" ]; do sleep 0.02; done\n"
                           "code=0\n"
                           "[ -e \"$here/exit\" ] && code=$(cat \"$here/exit\")\n"
                           "exit $code\n");
    }

    // Process ids of the runs, in start order.
    QList<qint64> pids() const
    {
        QList<qint64> out;
        QFile file(path(QStringLiteral("pids.txt")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(line.trimmed().toLongLong());
        return out;
    }

    bool setHold(bool hold) const
    {
        QFile file(path(QStringLiteral("hold")));
        if (!hold)
            return !file.exists() || file.remove();
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
};

#endif // STREAMTOOL_H
