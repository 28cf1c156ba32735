#ifndef SCRIPTTOOL_H
#define SCRIPTTOOL_H

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

// A stand-in for an outside program the station starts: a shell script in a folder of the test
// that first appends each run's arguments to "runs.txt" (one per line, then a line "--") and then
// does what its own lines say.
class ScriptTool
{
public:
    ScriptTool(const QString &folder, const QString &scriptName)
        : m_folder(QDir(folder).absolutePath()), m_script(scriptName)
    {
    }

    QString program() const { return m_folder + QLatin1Char('/') + m_script; }

    // Each run's argument list, in the order the runs started.
    QList<QStringList> runs() const
    {
        QList<QStringList> out;
        QFile file(path(QStringLiteral("runs.txt")));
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

protected:
    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Writes the script: the argument record, then `body` ("$here" is the folder).
    bool writeScript(const QByteArray &body) const
    {
        if (!QDir().mkpath(m_folder))
            return false;
        QFile script(program());
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$here/runs.txt\"; done\n"
                     "printf -- '--\\n' >> \"$here/runs.txt\"\n");
        script.write(body);
        script.close();
        return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
    QString m_script;
};

#endif // SCRIPTTOOL_H
