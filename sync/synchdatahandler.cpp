#include "sync/synchdatahandler.h"

#include "base/savefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {
const QString kLocalMetaData = QStringLiteral("localWorkspaceMetaData.json");

QString segment(QString path, int index)
{
    if (path.startsWith(QLatin1Char('.')))
        path.remove(0, 2);
    return path.split(QLatin1Char('/')).value(index);
}
} // namespace

SynchDataHandler::SynchDataHandler(QObject *parent) : QObject(parent) {}

SynchDataHandler *SynchDataHandler::getInstance()
{
    static SynchDataHandler *instance = new SynchDataHandler();
    return instance;
}

void SynchDataHandler::deleteProjectAndPlanFormMetadata(QString projectName, QString planName)
{
    const QString project = segment(projectName, 1);
    const bool wholeProject = planName.isEmpty();
    const QString plan = wholeProject ? QString() : segment(planName, 2);
    // Without the project (or plan) segment every entry would match the empty name.
    if (project.isEmpty() || (!wholeProject && plan.isEmpty())) {
        qDebug() << "SynchDataHandler: no project or plan in" << projectName << planName;
        return;
    }

    // Nothing to mark without the file, and writing an empty one would report nothing anyway.
    QFile file(kLocalMetaData);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    const int nul = bytes.indexOf('\0');
    const QByteArray text = nul >= 0 ? bytes.left(nul) : bytes;
    const QJsonDocument parsed = QJsonDocument::fromJson(text);
    const QJsonValue stored = parsed.object().value(QStringLiteral("metadata"));
    QJsonObject root;
    QJsonArray metadata;
    if (!parsed.isObject() || !(stored.isArray() || stored.isUndefined())) {
        // The sync's record of uploaded files is not replaced by an empty one without a copy.
        QString error;
        if (!saveFileAtomically(kLocalMetaData + QStringLiteral(".bad"), bytes, &error)) {
            qDebug() << "SynchDataHandler: unreadable metadata not kept aside, left as it is:" << error;
            return;
        }
        qDebug() << "SynchDataHandler: unreadable metadata kept as" << kLocalMetaData + QStringLiteral(".bad");
    } else {
        root = parsed.object();
        metadata = stored.toArray();
        for (int i = 0; i < metadata.size(); ++i) {
            QJsonObject entry = metadata.at(i).toObject();
            const QStringList parts = entry.value(QStringLiteral("path")).toString().split(QLatin1Char('/'));
            if (parts.value(2) == project && (wholeProject || parts.value(3) == plan)) {
                entry.insert(QStringLiteral("deleted"), 1);
                metadata.replace(i, entry);
            }
        }
    }
    root.insert(QStringLiteral("metadata"), metadata);
    QString error;
    if (!saveFileAtomically(kLocalMetaData, QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        qDebug() << "SynchDataHandler: metadata not written:" << error;
}

void SynchDataHandler::clearMetaFiles()
{
    for (const QString &name : {kLocalMetaData, QStringLiteral("serverWorkspaceMetaData.json"),
                                QStringLiteral("uploadAckFileList.json")}) {
        if (QFile::exists(name) && !QFile::remove(name))
            qDebug() << "SynchDataHandler: cannot remove" << name;
    }
}
