#ifndef LOGDOWNLOADCONTROLLER_H
#define LOGDOWNLOADCONTROLLER_H

#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "logs/onboardlogmodel.h"

#include <QBitArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class OnboardLogEntry;

// The file being downloaded: the chunks of its current bin and the transfer rate.
struct LogDownloadState
{
    QBitArray chunkTable;
    quint32 currentBin = 0;
    QFile file;
    QString fileName;
    quint32 logId = 0;
    OnboardLogEntry *entry = nullptr;
    quint32 written = 0;
    quint64 rateBytes = 0;
    double rateAvg = 0.0;
    QElapsedTimer elapsed;
};

// Lists, downloads and erases the vehicle's on-board logs over the MAVLink log messages, and
// stores the vehicle's signature of one log. Everything runs on the GUI thread.
class LogDownloadController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(OnboardLogModel *model READ model NOTIFY modelChanged)
    Q_PROPERTY(bool requestingList READ requestingList NOTIFY requestingListChanged)
    Q_PROPERTY(bool downloadingLogs READ downloadingLogs NOTIFY downloadingLogsChanged)

public:
    // A log is fetched in bins of 512 chunks of 90 bytes (the data field of LOG_DATA).
    static constexpr quint32 kChunkSize = 90;
    static constexpr quint32 kChunksPerBin = 512;
    static constexpr quint32 kBinSize = kChunkSize * kChunksPerBin;

    static LogDownloadController *getInstance();
    ~LogDownloadController() override;

    OnboardLogModel *model() { return &m_model; }
    bool requestingList() const { return m_requestingList; }
    bool downloadingLogs() const { return m_downloadingLogs; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void download(QString path = QString());
    Q_INVOKABLE void signature(int index);
    Q_INVOKABLE void eraseAll();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void togleSelected(int indx);
    Q_INVOKABLE void logFileSignatureReceived(QString signature, int fileId);
    Q_INVOKABLE QString logSavedDirectory();

    // The NPNT endpoint that answers signature requests: an object with the invokable
    // requestLogFile(int fileId, int chunk) and the signal sinatureReceived(QString, int). The
    // start-up hands it in, since that endpoint sits beside this folder, not below it.
    void setSignatureSource(QObject *source);

    static QString formatByteSize(quint64 bytes);

signals:
    void modelChanged();
    void requestingListChanged();
    void downloadingLogsChanged();
    void selectionChanged();
    void logdownloadcomplete();
    void sinatureReceived(QString signature);
    // download() found nothing to fetch; the reason is for the operator.
    void downloadRefused(QString reason);

private slots:
    void _setActiveVehicle();
    void _logEntry(mavlink_message_t msg);
    void _logData(mavlink_message_t msg);
    void _processDownload();

private:
    LogDownloadController();
    Q_DISABLE_COPY(LogDownloadController)

    void _sendLogRequestList(quint32 start, quint32 end);
    void _sendLogRequestData(quint32 id, quint32 ofs, quint32 count, int retryCount);
    void _stopListing();
    bool _allEntriesReceived() const;
    void _askMissingEntries();
    void _downloadInto(const QString &path);
    void _startNextDownload();
    bool _openNextLogFile();
    OnboardLogEntry *_firstSelected() const;
    void _askMissingData();
    void _advanceBin();
    bool _binComplete() const;
    bool _fileComplete() const;
    void _showDownloadRate();
    void _releaseSelection(bool canceled);
    void _setRequestingList(bool on);
    void _setDownloadingLogs(bool on);
    void _restartDataTimer();
    void _restartReplyTimer();
    static quint32 chunksInBin(quint32 size, quint32 bin);

    std::unique_ptr<LogDownloadState> m_downloadData;
    QTimer m_timer;
    OnboardLogModel m_model;
    bool m_requestingList = false;
    bool m_downloadingLogs = false;
    int m_retries = 0;
    quint16 m_apmOffset = 0;
    QString m_downloadPath;
    QString m_savedDirectory;
    QPointer<QObject> m_signatureSource;
    MavlinkSequenceTable m_sequence;

    // Time-outs of the data requests, learnt from the vehicle's answers (round trip, spacing of
    // the chunks): a lost chunk on a fast line is asked again within milliseconds, not half a second.
    double m_smoothedRttMs = -1.0;
    double m_smoothedGapMs = -1.0;
    double m_lastChunkMs = 0.0;
    QElapsedTimer m_requestClock;
    quint32 m_requestOfs = 0;
    quint64 m_requestEnd = 0;
    bool m_awaitingFirstChunk = false;
};

#endif // LOGDOWNLOADCONTROLLER_H
