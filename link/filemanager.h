#ifndef FILEMANAGER_H
#define FILEMANAGER_H

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

#include "link/roundtripestimator.h"
#include "mavlink.h"

// MAVLink FTP client (FILE_TRANSFER_PROTOCOL): lists directories on the vehicle, creates
// directories, uploads local files into "APM/TERRAIN" and downloads files (block by block or in
// bursts with gap filling). One operation at a time; a request without a reply is resent six times
// at most, after a wait that follows the measured round trip and doubles while the vehicle stays
// silent. GUI thread only.
class FileManager : public QObject
{
    Q_OBJECT
public:
    static FileManager *getInstance();

    // Opcodes of the request/reply header.
    enum Opcode : uint8_t {
        kCmdNone = 0,
        kCmdTerminateSession = 1,
        kCmdResetSessions = 2,
        kCmdListDirectory = 3,
        kCmdOpenFileRO = 4,
        kCmdReadFile = 5,
        kCmdCreateFile = 6,
        kCmdWriteFile = 7,
        kCmdRemoveFile = 8,
        kCmdCreateDirectory = 9,
        kCmdRemoveDirectory = 10,
        kCmdOpenFileWO = 11,
        kCmdTruncateFile = 12,
        kCmdRename = 13,
        kCmdCalcFileCRC32 = 14,
        kCmdBurstReadFile = 15,
        kRspAck = 128,
        kRspNak = 129
    };

    // Error codes carried in data byte 0 of a NAK.
    enum ErrorCode : uint8_t {
        kErrNone = 0,
        kErrFail = 1,
        kErrFailErrno = 2,
        kErrInvalidDataSize = 3,
        kErrInvalidSession = 4,
        kErrNoSessionsAvailable = 5,
        kErrEOF = 6,
        kErrUnknownCommand = 7,
        kErrFailFileExists = 8,
        kErrFailFileProtected = 9
    };

    // Operation states; every state but kCOIdle means busy.
    enum OperationState {
        kCOIdle = 0,
        kCOList = 2,
        kCOOpen = 3,
        kCOOpenStream = 4,
        kCORead = 5,
        kCOBurst = 6,
        kCOWrite = 7,
        kCOCreate = 8,
        kCOCreateDir = 9
    };

    static constexpr int kDataFieldSize = 239; // data bytes of one request or reply
    static constexpr int kHeaderSize = 12;
    static constexpr int kResendLimit = 6;
    // The wait for a reply before a round trip is measured, and the least a burst's packets get.
    static constexpr int kReplyTimeoutMs = 100;
    // The limits of the wait: a floor for a vehicle's own turnaround, a ceiling so that a silent
    // vehicle fails an operation in seconds.
    static constexpr int kMinReplyWaitMs = 20;
    static constexpr int kMaxReplyWaitMs = 500;
    // A request that is never answered fails no sooner than this after it was first sent, the
    // span of seven fixed waits.
    static constexpr int kMinFailureMs = 700;
    // A listing that goes on past these is not a real folder: it ends with an error.
    static constexpr uint32_t kMaxListEntries = 20000;
    static constexpr int kMaxListDurationMs = 120000;
    // Bytes a burst may leave missing (as gaps) ahead of what arrived; a packet that would open a
    // larger hole is dropped, so memory only grows with received data plus this window.
    static constexpr uint32_t kGapWindow = 4u * 1024u * 1024u;

    // The 251-byte payload field of FILE_TRANSFER_PROTOCOL, little-endian on the wire.
    struct __attribute__((packed)) Request
    {
        uint16_t seqNumber;
        uint8_t session;
        uint8_t opcode;
        uint8_t size;
        uint8_t reqOpcode;
        uint8_t burstComplete;
        uint8_t padding;
        uint32_t offset;
        uint8_t data[kDataFieldSize];
    };

    // The text of a NAK error code.
    static QString errorText(uint8_t code);
    // A path as request data: 8-bit characters (above 255 -> zero byte), at most 239 bytes; returns
    // the size field (bytes before the first zero byte).
    static uint8_t fillPath(Request &request, const QString &path);

    // ---- QML ----
    Q_INVOKABLE void uploadFile(QString filename);
    Q_INVOKABLE float getProgressBarValue() const { return m_ProgressBarvalue; }
    Q_INVOKABLE bool isTerrainFileUploading();
    Q_INVOKABLE void cancelFileUploading();
    Q_INVOKABLE QString getError() const { return m_lastError; }
    // A new link: its round trip is measured afresh.
    void forgetRoundTrip();
    // No operation is running: a new one would be accepted.
    bool isIdle() const { return m_operationState == kCOIdle; }
    // The name of the local file the last upload sends (or sent).
    QString uploadFileName() const { return m_uploadFileName; }

    // ---- Other classes ----
    void listDirectory(QString path);
    void makeDirectory(QString path);
    QStringList getListEntries() const { return m_directoryEntries; }
    void downloadPath(const QString &from, const QDir &toDir);
    void burstDownloadPath(const QString &from, const QDir &toDir);
    // Bounds of one listing (kMaxListEntries, kMaxListDurationMs unless changed here).
    void setListLimits(uint32_t maxEntries, int maxDurationMs);

public slots:
    void receiveMessage(mavlink_message_t message);

signals:
    void listEntry(QString entry);
    void listCommandComplete();
    void commandComplete();
    void commandError(QString msg);
    void commandProgress(int value);
    void startFileUploading();
    void fileUploadingDone();
    void nakErrorReceived();
    // The share of the running upload the vehicle acknowledged (0 at its start, 1 at its end).
    void uploadProgressChanged(float value);

private slots:
    void ackTimeout();

private:
    explicit FileManager(QObject *parent = nullptr);
    Q_DISABLE_COPY(FileManager)

    struct Gap
    {
        uint32_t offset;
        uint32_t size;
    };

    void _sendRequest(Request *request);
    int _replyWaitMs() const;
    // A new wait for a reply; the resends count from here.
    void _restartReplyWait();
    void _sendRequestNoAck(Request *request);
    void sendResetCommand();
    void _emitErrorMessage(const QString &msg);
    void _emitListEntry(const QString &entry);
    void _endUpload(bool complete);
    void _endDownload(bool success);
    void _startDownload(const QString &from, const QDir &toDir, bool burst);
    void _sendListCommand();
    // A read or burst request in the download's session from m_nextReadOffset.
    Request _readRequest(uint8_t opcode, uint8_t size) const;
    bool _replyBelongsToState(uint8_t reqOpcode) const;

    void _listAckResponse(const Request &reply);
    void _openAckResponse(const Request &reply);
    void _readAckResponse(const Request &reply, bool readFile);
    void _createAckResponse(const Request &reply);
    void _writeAckResponse(const Request &reply);
    void _writeFileDatablock();
    void setUploadProgress(float value);
    void _fillNextGap();
    void _saveDownload();

    QStringList m_directoryEntries;
    float m_ProgressBarvalue = 0.0001f;
    QString m_lastError;
    int m_operationState = kCOIdle;
    QTimer m_replyTimer;
    int m_resendCount = 0;
    RoundTripEstimator m_roundTrip;
    QElapsedTimer m_clock;
    qint64 m_firstSentMs = 0;
    qint64 m_lastSentMs = 0;
    bool m_resent = false;
    bool m_measuring = false; // the current request has had no reply yet
    bool m_writeMeasured = false; // a write's round trip, longer than a short request's on a radio
    Request m_storedRequest;
    uint32_t m_listEntryOffset = 0;
    QString m_listDirectoryPath;
    QElapsedTimer m_listClock;
    uint32_t m_maxListEntries = kMaxListEntries;
    int m_maxListDurationMs = kMaxListDurationMs;
    uint8_t m_sessionId = 0;
    uint32_t m_uploadOffset = 0;
    uint32_t m_uploadBlockSize = 0;
    uint32_t m_uploadFileSize = 0;
    QByteArray m_uploadData;
    QString m_uploadFileName;
    uint32_t m_nextReadOffset = 0;
    uint32_t m_downloadFileSize = 0;
    QByteArray m_downloadData;
    QList<Gap> m_gapList;
    uint32_t m_gapBytes = 0;
    bool m_fillingGaps = false;
    // A read from the end of the received data after the gaps were filled: a second end of file
    // there means the file is shorter than announced.
    bool m_readingTail = false;
    QDir m_saveFolder;
    QString m_saveFileName;
};

static_assert(sizeof(FileManager::Request) == 251, "FTP request layout");

#endif // FILEMANAGER_H
