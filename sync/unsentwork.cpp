/*
 * Compares the files of a workspace with the JSON records of the last sync to tell what the cloud
 * lacks. scan() reads the records once into a Records, then walks the project and plan folders,
 * testing plan files by checksum and flight logs by name alone. teamSwitchQuestion() turns that
 * list into text, and filesToKeep() applies the same name test to one project. The records are
 * opened by relative path, so the result depends on the working directory.
 */
#include "sync/unsentwork.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The sync's records in the working directory: the local metadata as of the last sync, the
// server's last projectSync reply and the acknowledged uploads of that sync.
const char kLocalMetadata[] = "localWorkspaceMetaData.json";
const char kServerMetadata[] = "serverWorkspaceMetaData.json";
const char kUploadAck[] = "uploadAckFileList.json";
const char kFlightLogFolder[] = "Flight_Log";

// A file that is missing, unreadable or not a JSON object gives an empty object, so callers see no
// entries instead of an error.
QJsonObject readObject(const char *name)
{
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// "path" -> "checksum" of the entries of `array` (deleted ones left out).
QHash<QString, QString> checksums(const QJsonArray &array)
{
    QHash<QString, QString> out;
    for (const QJsonValue &v : array) {
        const QJsonObject entry = v.toObject();
        // Only the number 1 leaves an entry out; a missing key reads as 0 and is kept.
        if (entry.value(QStringLiteral("deleted")).toInt() == 1)
            continue;
        out.insert(entry.value(QStringLiteral("path")).toString(), entry.value(QStringLiteral("checksum")).toString());
    }
    return out;
}

struct Records
{
    // While this is false, onServer() says no for every path.
    bool complete = false;
    QHash<QString, QString> local;
    // Paths listed under upSync in the server's reply, the files it wanted sent.
    QSet<QString> asked;
    QHash<QString, QString> acknowledged;

    Records()
    {
        const QJsonObject reply = readObject(kServerMetadata);
        // A reply that ended the sync early (a message, a failure) lists nothing it holds.
        complete = reply.value(QStringLiteral("upSync")).isArray()
                   && reply.value(QStringLiteral("message")).toString().isEmpty();
        local = checksums(readObject(kLocalMetadata).value(QStringLiteral("metadata")).toArray());
        for (const QJsonValue &v : reply.value(QStringLiteral("upSync")).toArray())
            asked.insert(v.toObject().value(QStringLiteral("path")).toString());
        acknowledged = checksums(readObject(kUploadAck).value(QStringLiteral("uploaded")).toArray());
    }

    // Takes a path relative to the working directory without a leading "./", since that prefix is
    // added here to match the record keys: "W/Farm/North/a.json" is looked up as
    // "./W/Farm/North/a.json".
    bool onServer(const QString &path) const
    {
        if (!complete)
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
        const QString key = QStringLiteral("./") + path;
        // A path without a record yields an empty string, which no MD5 text equals, so new files
        // fail here just like edited ones.
        if (local.value(key) != md5)
            return false;
        // A file the server asked for needs an acknowledgement of this very content; an
        // acknowledged older checksum does not count.
        return !asked.contains(key) || acknowledged.value(key) == md5;
    }
};

QFileInfoList folders(const QString &path)
{
    return QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
}

// Whole path parts are compared, so a folder named "Flight_Logs" does not match.
bool insideFlightLog(const QString &path)
{
    return path.split(QLatin1Char('/')).contains(QLatin1String(kFlightLogFolder));
}

// The paths keep the `folder` prefix, so a relative folder gives relative paths, as onServer()
// needs. They are sorted because QDirIterator promises no order.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

bool UnsentWork::isUnsentFlightLog(const QString &path)
{
    return insideFlightLog(path) && QFileInfo(path).fileName().startsWith(QLatin1String("offline_"))
           && path.endsWith(QLatin1String(".csv"));
}

QList<UnsentWork::Project> UnsentWork::scan(const QString &workspace)
{
    const Records records;
    QList<Project> out;
    for (const QFileInfo &projectFolder : folders(workspace)) {
        Project project;
        project.name = projectFolder.fileName();
        const QString projectPath = workspace + QLatin1Char('/') + project.name;
        for (const QFileInfo &planFolder : folders(projectPath)) {
            const QStringList files = filesBelow(projectPath + QLatin1Char('/') + planFolder.fileName());
            for (const QString &file : files) {
                // One file missing from the server is enough to list the plan. Files in the log
                // folder are skipped, so they alone never put a plan on the list.
                if (!insideFlightLog(file) && !records.onServer(file)) {
                    project.plans << planFolder.fileName();
                    break;
                }
            }
        }
        // Searches the whole project, so logs outside a plan folder are found too.
        for (const QString &file : filesBelow(projectPath)) {
            if (isUnsentFlightLog(file))
                project.flightLogs << file;
        }
        if (!project.plans.isEmpty() || !project.flightLogs.isEmpty())
            out << project;
    }
    return out;
}

QSet<QString> UnsentWork::filesToKeep(const QString &projectFolder)
{
    QSet<QString> keep;
    for (const QString &file : filesBelow(projectFolder)) {
        // The set holds absolute paths, so a lookup with a relative one finds nothing.
        if (isUnsentFlightLog(file))
            keep.insert(QFileInfo(file).absoluteFilePath());
    }
    return keep;
}

QString UnsentWork::teamSwitchQuestion(const QString &warning, const QString &workspace)
{
    const QList<Project> projects = scan(workspace);
    if (projects.isEmpty())
        return warning;
    QStringList lines;
    bool plans = false;
    bool logs = false;
    for (const Project &p : projects) {
        QStringList parts;
        if (!p.plans.isEmpty()) {
            plans = true;
            parts << (p.plans.size() == 1 ? QStringLiteral("plan ") : QStringLiteral("plans ")) + p.plans.join(QStringLiteral(", "));
        }
        if (!p.flightLogs.isEmpty()) {
            logs = true;
            parts << (p.flightLogs.size() == 1 ? QStringLiteral("1 flight log")
                                               : QStringLiteral("%1 flight logs").arg(p.flightLogs.size()));
        }
        // Two plans and two logs give "• Farm: plans East, North; 2 flight logs".
        lines << QStringLiteral("• ") + p.name + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
    }
    QString text = warning + QStringLiteral("\n\nNot yet uploaded to the cloud:\n") + lines.join(QLatin1Char('\n'));
    if (plans)
        text += QStringLiteral("\nThese plans are removed with the switch; sync first to keep them.");
    if (logs)
        text += QStringLiteral("\nThe flight logs stay in the workspace and can still be uploaded.");
    return text;
}
