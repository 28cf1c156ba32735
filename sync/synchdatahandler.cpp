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

    QJsonDocument doc(QJsonObject{});
    QFile file(kLocalMetaData);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        QByteArray bytes = file.readAll();
        file.close();
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QJsonArray metadata = root.value(QStringLiteral("metadata")).toArray();
        for (int i = 0; i < metadata.size(); ++i) {
            QJsonObject entry = metadata.at(i).toObject();
            const QStringList parts = entry.value(QStringLiteral("path")).toString().split(QLatin1Char('/'));
            if (parts.value(2) == project && (wholeProject || parts.value(3) == plan)) {
                entry.insert(QStringLiteral("deleted"), 1);
                metadata.replace(i, entry);
            }
        }
        root.insert(QStringLiteral("metadata"), metadata);
        doc = QJsonDocument(root);
    }
    QString error;
    if (!saveFileAtomically(kLocalMetaData, doc.toJson(QJsonDocument::Indented), &error))
        qDebug() << "SynchDataHandler: metadata not written:" << error;
}
