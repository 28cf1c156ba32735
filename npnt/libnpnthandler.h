#ifndef LIBNPNTHANDLER_H
#define LIBNPNTHANDLER_H

#include "npnt/npnthandle.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class NpntFileStore;
class QNetworkReply;
class NPNT_Data_helper;
class ZORV_COMMANDER;

// Turns permission artefacts into a flight permission on the vehicle: verifies artefact files
// into its slots, chooses the valid one and hands its id, window, fence and file to the vehicle.
// One instance, held by the cloud client. GUI thread only.
class libNpntHandler : public QObject
{
    Q_OBJECT
public:
    enum GEOFENCE_STATE { GEOFENCE_UPLOAD = 0, GEOFENCE_UPLOAD_AGAIN = 1, GEOFENCE_DEBUG_ONLY = 2 };
    Q_ENUM(GEOFENCE_STATE)

    static constexpr int kSlots = 4;

    explicit libNpntHandler(QObject *parent = nullptr);
    // The folder of the current plan, whose "NPNT" folder holds its artefacts; the plan model sits
    // above this folder, so the shell hands it in.
    static void setPlanFolderProvider(std::function<QString()> provider);
    ~libNpntHandler() override;

    // A chosen artefact file (a local path or a file URL): copied into the plan's NPNT folder,
    // verified strictly and, when it passes, sent to the vehicle. 0 when sent, else -1.
    int readPermissionArtifactsFromXmlFile(QString xmlFilePath);
    // The bundle "<paId>.zip" of the plan's NPNT folder: its four artefacts verified, the highest
    // passing one made valid and its id, window and fence sent. 0 when the archive was extracted.
    int loadDownloadedPABundle(QString paId);
    // The valid artefact's file to the vehicle: 0 when handed over, 1 when not (no link, none valid).
    int loadPAToRPAS();
    // The artefact-server exchange. The server is "NPNT/server_scheme" ("http://" or "https://")
    // plus "NPNT/server_host" (a host, with a port where one is needed) in the settings.
    enum RequestType { REQUEST_GENERATE = 0, REQUEST_BUNDLE = 1, REQUEST_VERIFY = 2, REQUEST_REPORT = 3 };
    // Asks for a test bundle for the drone, the operator and the plan's area; always 0.
    int requestPermissionArtifact();
    // Asks the vehicle for the test's log; the upload follows once it is stored.
    void requestDroneLogFile(const QString &unused);
    void downloadReportPDF(const QString &unused);
    // Builds and sends one request; false when nothing went out.
    bool sendRequest(int type, QStringList args);
    static QString serverBase();
    // 0 when a valid artefact was chosen, 1 when none passed.
    int selectValidPermissionArtifact();
    int verifyPermissionArtifact(bool strict);
    int verifyArtifactFile(QString fileName);
    int verifyBundleArtifact(int n);
    // Whether the certificate in the artefact carries the provisioned authority key: 0 yes, -1 no.
    int checkCertificateKey();
    void sendPAFlightWindow(NpntHandle &handle);
    const char *getArtefactDigestText() const { return verify_context.artefactDigestText; }
    void releaseKeys();

    const NpntHandle &slot(int i) const { return r_npnt_handle[i]; }
    const NpntHandle *validSlot() const;

    // Read directly by the cloud client, as the artefact-server requests also write them.
    int pa_parse_status = 0;
    QString testId;
    int valid_PA_npnt_handle_num = 0;
    // True while the slot of valid_PA_npnt_handle_num holds an artefact that passed its check.
    bool pa_verified = false;
    int pa_valid_flags[kSlots] = {0, 0, 0, 0};
    bool pa_from_xml_file = false;

    bool log_upload_success = false;

public slots:
    void sendGeoFenceToRPAS(libNpntHandler::GEOFENCE_STATE state);
    void handleAPIResponse(QNetworkReply *reply);
    void handleDownloadedLogFile(QString filePath);
    void downloadProgress(qlonglong recieved, qlonglong total);

signals:
    void sendToMessageBox(QString err);
    // Texts for the artefact pages (the cloud client re-emits them as its paUploadStatus).
    void paUploadStatus(QString statusMsg);
    // One notification entry ("NPNT" type) per text.
    void npntNotification(QString text);

private:
    bool storeBundleArtefacts(const QString &folder, const QString &archive);
    void handleBundleReply(const QByteArray &body);

    EVP_PKEY *cert_public_key = nullptr;
    NpntFileStore *m_fileStore;
    ZORV_COMMANDER *m_commander;
    NPNT_Data_helper *m_dataHelper;
    NpntVerifyContext verify_context;
    NpntHandle r_npnt_handle[kSlots];
    int npnt_handle_num = 0;
};

#endif // LIBNPNTHANDLER_H
