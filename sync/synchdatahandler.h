#ifndef SYNCHDATAHANDLER_H
#define SYNCHDATAHANDLER_H

#include "cloud/apiprocessor.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;

// Reply processor kept by the sync only for its server configuration.
class ServerApiProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    explicit ServerApiProcessor(QObject *parent = nullptr);
    ServerConfiguration *serverConfig() const { return m_serverConfig; }
    int status() const { return m_status; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    int m_status = 0;
};

// Synchronises the workspace "VantrelWorkspace" with the team's copy in cloud storage: keeps the
// local metadata of the workspace's files, exchanges it with the server and works through the
// server's upload, download and delete lists, one request at a time on the cloud request path.
// A request that runs out of time ends the sync as failed.
class SynchDataHandler : public QObject
{
    Q_OBJECT
public:
    static SynchDataHandler *getInstance();

    // Host of the storage account that blob addresses are built on.
    static const QString blobEndpointHost;

    // 1 read, 5 cannot open. A body that does not parse gives a null document (still 1).
    int readJsonFile(const QString &path, QJsonDocument &document);
    // 1 written, 5 not written (the previous file is kept).
    int writeJsonFile(const QString &path, const QJsonDocument &document);
    // Lowercase hexadecimal digest, empty when the file cannot be read.
    QString fileChecksum(const QString &path, QCryptographicHash::Algorithm algorithm);
    // Turns every "\" of `path` into "/" and returns the file's blob address.
    QString makeCloudLink(QString &path);

    int state() const { return m_state; }

    // The plans of the workspace ("project/plan", sorted) that the cloud does not hold as they are
    // now: a file added or changed since the local metadata was last written, or one the last
    // projectSync reply asked to upload that the upload acknowledgement does not hold. Without
    // local metadata no plan has been synced. Offline flight logs, which go up by their own
    // request, do not count.
    QStringList unsyncedPlans();

signals:
    void fileUpload();
    void fileDownload();
    void fileDelete();
    void receivedServerSyncReply(QString);
    void receiveAckUploadReply(QString);
    void allFileUploaComplete(QString);
    void allFileDownloadComplete(QString);
    void allFileDeleteComplete(QString);
    void syncCompleted(QString);
    void progressMessage(QString msg);

public slots:
    // Rebuilds "localWorkspaceMetaData.json" from the workspace; always 1.
    int updateMetaData();
    // Marks with "deleted" 1 every metadata entry of the project (planName empty) or of the plan.
    // Both arguments are workspace folder paths, optionally with a leading "./". Without the
    // metadata file nothing is written; a file that does not parse is kept as
    // "localWorkspaceMetaData.json.bad" before a fresh one is written.
    void deleteProjectAndPlanFormMetadata(QString projectName, QString planName);
    // Removes the three sync metadata files where they exist (at cloud logout).
    void clearMetaFiles();

    int synchStart();
    void synchCancel();
    // 1 sent, 3 no path, 6 the file cannot be opened.
    int sendSyncRequest(QString metadataFilePath);
    void syncStateHandler(QString m_data);
    int sendUploadAckProcess(QJsonDocument *metaObjectJsonArray);
    float updateProgressBarValue() const { return m_progress; }
    bool isSyncInProgress() const { return m_inProgress; }
    int getResponseCode() const;
    void setResponseCode(int code);

public:
    // Settings key (group of the server configuration) of the blob transport scheme, "https://"
    // by default; read when a sync starts.
    static const QString blobSchemeKey;

private:
    explicit SynchDataHandler(QObject *parent = nullptr);
    Q_DISABLE_COPY(SynchDataHandler)

    using StepSignal = void (SynchDataHandler::*)(QString);
    // One transfer of a blob step: the workspace file, its blob address as listed and signed, and
    // (for a download) the modification time the server gave.
    struct BlobJob
    {
        QString local;
        QString address;
        QUrl url;
        QString modified;
    };
    using BlobSender = int (SynchDataHandler::*)(const BlobJob &);

    // Moves to `next` and runs `process`, whose transfers end with `done`; true when the step is
    // already over and the next follows at once.
    bool runSyncStep(int next, StepSignal done, int (SynchDataHandler::*process)());
    // The blob steps build their job list from the server's lists: 1 while a request of theirs is
    // under way, 0 when the list is finished (or held nothing that could be sent).
    int upsyncProcess();
    int downsyncProcess();
    int deletesyncProcess();
    // Starts the step's jobs: each reply's `replied` signal sends the next one, and the last reply
    // emits `done`. Nothing is emitted when no job could be sent (the state machine goes on).
    int startBlobJobs(const QVector<BlobJob> &jobs, void (SynchDataHandler::*replied)(), StepSignal done,
                      BlobSender send);
    // Sends the next job that can be sent; 0 when none is left.
    int sendNextBlobJob();
    void blobJobReplied();

    // 1 sent, 4 the file is no longer a workspace file, 6 it cannot be opened.
    int uploadFile(const BlobJob &job);
    // Always 1 (sent).
    int downloadFile(const BlobJob &job);
    int deleteFile(const BlobJob &job);
    void handleSyncResponse(QNetworkReply *reply);
    void handleAckUploadResponse(QNetworkReply *reply);
    void handleUploadFileAPIResponse(QNetworkReply *reply);
    void handleDownloadFileAPIResponse(QNetworkReply *reply);
    void handleDeleteFileAPIResponse(QNetworkReply *reply);

    QJsonObject metadataEntry(const QString &path);
    // Ends the sync without transfers or acknowledgement.
    void failSync(const QString &why);
    void finishSync(const QString &lastMessage);
    QNetworkRequest serverRequest(const QString &url) const;
    // The address with the storage token as its query and the transport scheme of the setting;
    // an empty URL when `address` is no "http(s)://host/container/..." address.
    QUrl makeSignedBlobUrl(const QString &address) const;
    QNetworkRequest blobRequest(const QUrl &url, bool withBlobHeaders) const;
    // Hands the reply to `handler` when it finishes, unless it belongs to an earlier sync (then it
    // is logged as the `what` reply of an earlier sync and dropped). The reply is deleted later.
    void watchReply(QNetworkReply *reply, void (SynchDataHandler::*handler)(QNetworkReply *), const char *what);
    // False for a reply sent before the last synchStart: it must not drive the new sync.
    bool isCurrentReply(QNetworkReply *reply) const;
    void readBlobScheme();
    // Whether an entry can be sent; fills the local file and the blob address. `why` is set when
    // the entry is refused for its path or its address (worth a debug line).
    bool uploadJob(const QJsonObject &entry, BlobJob *job, QString *why) const;
    // A download ("cloud_link", entries marked deleted skipped) or delete ("path") entry.
    bool blobAddressJob(const QJsonObject &entry, const QString &key, bool skipDeleted, BlobJob *job,
                        QString *why) const;
    void writeDownloadedFile(const QString &path, const QByteArray &body, const QString &modified);
    void reportProgress(const char *text, int replies);

    QStringList m_uploadedList;
    int m_syncResponseCode = 0;
    int m_stepTotal = 0;
    int m_downloadReplies = 0;
    int m_uploadReplies = 0;
    int m_deleteReplies = 0;
    QVector<BlobJob> m_jobs;
    int m_jobIndex = 0;
    void (SynchDataHandler::*m_jobReplied)() = nullptr;
    StepSignal m_jobsDone = nullptr;
    BlobSender m_jobSend = nullptr;
    QJsonDocument m_serverMetadata;
    int m_state = 0;
    float m_progress = 0.0f;
    QString m_currentDownloadTime;
    bool m_inProgress = false;
    ServerApiProcessor m_processor;
    QString m_sasToken;
    QString m_containerName;
    QString m_blobScheme = QStringLiteral("https");
    quint64 m_generation = 0;
};

#endif // SYNCHDATAHANDLER_H
