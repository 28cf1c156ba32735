#ifndef SYNCHDATAHANDLER_H
#define SYNCHDATAHANDLER_H

#include <QObject>
#include <QString>

// Workspace synchronisation bookkeeping. This build keeps the local metadata document
// "localWorkspaceMetaData.json" up to date when projects and plans are deleted, so that a later
// sync reports the removed files to the server.
class SynchDataHandler : public QObject
{
    Q_OBJECT
public:
    static SynchDataHandler *getInstance();

public slots:
    // Marks with "deleted" 1 every metadata entry of the project (planName empty) or of the plan.
    // Both arguments are workspace folder paths, optionally with a leading "./". Without the
    // metadata file nothing is written; a file that does not parse is kept as
    // "localWorkspaceMetaData.json.bad" before a fresh one is written.
    void deleteProjectAndPlanFormMetadata(QString projectName, QString planName);
    // Removes the three sync metadata files where they exist (at cloud logout).
    void clearMetaFiles();

private:
    explicit SynchDataHandler(QObject *parent = nullptr);
    Q_DISABLE_COPY(SynchDataHandler)
};

#endif // SYNCHDATAHANDLER_H
