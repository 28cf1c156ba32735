#ifndef LOGDOWNLOADCONTROLLER_H
#define LOGDOWNLOADCONTROLLER_H

#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/roundtripestimator.h"
#include "logs/onboardlogmodel.h"

#include <QBitArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <set>

class OnboardLogEntry;

// One LOG_REQUEST_DATA on its way: the chunks it asked for and the first of them not seen yet.
// The vehicle serves one request at a time, in the order they arrive (a new one may replace the
// one it serves); the link keeps the order, so a chunk seen from a request means every chunk the
// vehicle sent before it has either arrived or was lost.
struct LogDataRequest
{
    quint32 first = 0;
    quint32 count = 0;
    quint32 next = 0;
    qint64 sentNs = 0;
    bool sample = true; // its first chunk measures the round trip
    qint64 paceNs = -1; // arrival of the chunk at pacePosition, to learn the vehicle's pace
    quint32 pacePosition = 0;
};

// The file being downloaded: which of its chunks were written, what is being asked for, and the
// transfer rate.
struct LogDownloadState
{
    QBitArray chunkTable; // one bit per chunk of the whole log; set once the chunk is on disk
    quint32 chunks = 0;
    quint32 chunksWritten = 0;
    quint32 frontier = 0; // first chunk never asked for
    std::deque<LogDataRequest> inFlight;
    std::set<quint32> missing; // lost on the way, not asked for again yet
    qint64 nextSendNs = 0;     // when the next request is due, by the vehicle's pace
    qint64 quietSinceNs = 0;   // the last chunk, or a request to an idle vehicle
    qint64 lastProgressNs = 0; // the last chunk written
    QFile file;
    QString fileName;
    quint32 logId = 0;
    OnboardLogEntry *entry = nullptr;
    quint64 size = 0;
    quint64 written = 0;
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
    // A log is fetched in chunks of 90 bytes (the data field of LOG_DATA), asked for in runs of at
    // most 512 chunks.
    static constexpr quint32 kChunkSize = 90;
    static constexpr quint32 kChunksPerRequest = 512;
    // A vehicle that sends no new chunk for this long is given up.
    static constexpr int kStallGiveUpMs = 5000;
    // The longest wait before asking a silent vehicle again.
    static constexpr int kMaxResendMs = 500;

    // Chunks of a log of that size; 64-bit, since a listed size near 4 GiB overflows 32 bits.
    static quint32 chunkCount(quint64 size);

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
    // A log's download ended in "Error" (its file could not be made, or the vehicle went quiet);
    // the reason is for the operator.
    void downloadFailed(QString reason);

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
    void _sendChunks(quint32 first, quint32 count, bool sample);
    void _stopListing();
    bool _allEntriesReceived() const;
    void _askMissingEntries();
    void _downloadInto(const QString &path);
    void _startNextDownload();
    bool _openNextLogFile();
    OnboardLogEntry *_firstSelected() const;
    void _askMissingData();
    void _pumpRequests();
    void _noteArrival(quint32 chunk, qint64 nowNs);
    void _markLost(quint32 from, quint32 to);
    void _armDataTimer();
    qint64 _resendWaitMs() const;
    qint64 _silenceDueNs() const;
    bool _fileComplete() const;
    void _finishFile();
    void _abandonDownload(const QString &status);
    void _showDownloadRate();
    void _releaseSelection(bool canceled);
    void _setRequestingList(bool on);
    void _setDownloadingLogs(bool on);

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

    // The link as the download learns it: the round trip of a request to its first chunk, and the
    // time the vehicle takes per chunk (the line's pace), which spaces the requests so that each
    // reaches the vehicle as it finishes the one before.
    RoundTripEstimator m_roundTrip;
    double m_chunkNs = -1.0;
    QElapsedTimer m_clock;
};

#endif // LOGDOWNLOADCONTROLLER_H
