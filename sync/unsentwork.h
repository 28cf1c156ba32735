#ifndef UNSENTWORK_H
#define UNSENTWORK_H

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What of the local workspace the cloud does not have yet, read from the sync's own records: a
// plan counts as uploaded only when the last sync's reply was a complete one and each of its
// files is, unchanged since, one the server did not ask for or one whose upload it acknowledged.
// Flight logs the cloud never registered ("offline_" names) are unsent until the offline upload
// has sent them.
class UnsentWork
{
public:
    struct Project
    {
        QString name;
        QStringList plans;      // plan folders with a file not on the server
        QStringList flightLogs; // workspace-relative paths of the unsent flight logs
    };

    // The projects of `workspace` (relative to the working directory) holding unsent work, by name.
    static QList<Project> scan(const QString &workspace = QStringLiteral("VantrelWorkspace"));
    // The files of the project folder that a removal of the project must keep (its unsent logs).
    static QSet<QString> filesToKeep(const QString &projectFolder);
    // The question before a team switch: the generic warning, then what would not reach the cloud.
    static QString teamSwitchQuestion(const QString &warning,
                                      const QString &workspace = QStringLiteral("VantrelWorkspace"));
    // Whether the file name is one of a flight the cloud did not register.
    static bool isUnsentFlightLog(const QString &path);
};

#endif // UNSENTWORK_H
