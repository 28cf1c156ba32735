#ifndef LIBNPNTHANDLER_H
#define LIBNPNTHANDLER_H

#include <QObject>
#include <QString>

// The station's permission-artefact handler as the cloud request layer holds it. No artefact
// verification or artefact-server exchange is wired to it yet, so its entry points report that
// nothing was done and change nothing.
class libNpntHandler : public QObject
{
    Q_OBJECT
public:
    explicit libNpntHandler(QObject *parent = nullptr);
    ~libNpntHandler() override;

    // No artefact has been verified, so none can be sent: 1, as without a connected vehicle.
    int loadPAToRPAS();
    // No artefact-server client is attached: nothing is requested.
    void requestPermissionArtifact();
    // No vehicle log transfer is attached: nothing is asked of the vehicle.
    void requestDroneLogFile(const QString &unused);
    // No artefact-server client is attached: no report is fetched.
    void downloadReportPDF(const QString &testId);
    // No artefact check is attached: the file is not read.
    void readPermissionArtifactsFromXmlFile(const QString &xmlFilePath);

    // Parse status of the last artefact check; 0 while none has run.
    int pa_parse_status = 0;
    // Artefact id (test id) of the last artefact-server request; empty while none has run.
    QString testId;

signals:
    void sendToMessageBox(QString err);
};

#endif // LIBNPNTHANDLER_H
