#ifndef ZORV_COMMANDER_H
#define ZORV_COMMANDER_H

#include "mavlink.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;

// The station's NPNT endpoint towards the vehicle: commands over message 228 and uploads over
// 227 (certificate, permission artefact with its acknowledgements and digest).
class ZORV_COMMANDER : public QObject
{
    Q_OBJECT
public:
    // Codes of NPNT_COMMAND_TRANSFER (228).
    enum Command : uint8_t {
        CmdDroneId = 0,
        CmdKeyGeneration = 1,
        CmdPublicKey = 2,
        CmdKeyPresence = 4,
        CmdLogDownloadDone = 8,
        CmdReserved = 9,
        CmdLogFile = 10,
        CmdFlightStart = 13,
        CmdFirmwareChecksums = 14,
        CmdFlightEnd = 15,
        CmdPermissionArtifact = 23,
        CmdLogSignature = 25,
    };
    // Types of NPNT_KEY_TRANSFER (227).
    enum KeyType : uint8_t {
        KeyCertificate = 0, // also the vehicle's public key
        KeyArtefact = 1,
        KeyDigest = 2,      // also the vehicle's verdict on an artefact
        KeyFirmwareSignature = 3,
        KeyFirmwareHash = 4,
    };
    // Certificate chunks and the digest message go to the vehicle's NPNT component.
    static constexpr uint8_t kNpntComponentId = 9;
    static constexpr int kChunkBytes = 250;
    static constexpr int kArtefactChunkTimeoutMs = 2000;
    static constexpr int kKeyPollAfterGenerationMs = 25000;
    static constexpr int kKeyPollMs = 10000;
    static constexpr int kLogChunkTimeoutMs = 2000;
    // Resends of one unanswered flight-log chunk.
    static constexpr int kLogChunkRetries = 10;
    // Bytes of flight log in one 228 reply.
    static constexpr int kLogChunkBytes = 100;
    // The vehicle's public key arrives in at most four 250-byte chunks.
    static constexpr int kKeyChunks = 4;
    // Larger totals from the vehicle are taken for garbage: nothing of the chunk is stored.
    static constexpr qint64 kMaxLogBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxSignatureBytes = 0xFFFF;

    explicit ZORV_COMMANDER(QObject *parent = nullptr);
    ~ZORV_COMMANDER() override;
    static ZORV_COMMANDER *getInstance();

    // NPNT command 0: asks the vehicle for its drone id.
    void requestDroneId();
    void sendKeyGenerationCommand();
    void requestIsPublicKeyPresent();
    // Seconds since the Unix epoch.
    void sendFlightStartTime(qint64 time);
    void sendFlightEndTime(qint64 time);
    void sendPermissionArtifactId(const QString &id);
    void requestFirmwareChecksums();
    // All 250-byte chunks at once, one more empty chunk when the length is a multiple of 250.
    void sendPGPCertificateToRpas(const QString &certificate);
    void sendPADigestToRpas();

    // The digest text of the last artefact check comes from the NPNT handler of the cloud client,
    // which sits beside this folder; it hands it in.
    void setArtefactDigestProvider(std::function<QString()> provider) { m_digestProvider = std::move(provider); }
    // The test id of the artefact the flight log belongs to (names the stored log), from the NPNT
    // handler of the cloud client.
    void setTestIdProvider(std::function<QString()> provider) { m_testIdProvider = std::move(provider); }
    // Called with every drone id the vehicle reports, before droneIdReceived is emitted, so the
    // drone registry can make a registered drone the current one.
    void setDroneIdCheck(std::function<void(const QString &)> check) { m_droneIdCheck = std::move(check); }
    // Scales every timer interval; tests shorten them, the station keeps 1.
    void setTimeScale(double scale);
    bool artefactUploadRunning() const;
    bool keyPollRunning() const;
    int keyPollInterval() const;
    bool logDownloadRunning() const;
    // Percent (0 to 100) of the flight log downloaded so far.
    int logFileDownloadProgress() const { return m_logProgress; }

    // isFirstRequest 1 starts the download of the named flight log (at most 99 bytes of the name
    // are sent); any other value asks again for the chunk expected next.
    void requestLogFileByName(const QString &name, int isFirstRequest);
    // Command 8: the downloaded log is stored; the vehicle answers with its signature (command 25).
    void sendLogfileDownloadDone();
    // Asks for chunk chunkIndex of the vehicle's signature of its on-board log fileId (1 to 65535);
    // other ids send nothing.
    void requestLogSignatureChunk(int fileId, qint64 chunkIndex);

public slots:
    void requestPublicKey();
    // isStartOfFile: 1 starts with filePath, 0 sends the next chunk, 2 resends the current one.
    void sendPAToRpas(QString filePath = QString(), int isStartOfFile = 0);
    void sendPATimeOut();
    void handleCommandAck(mavlink_message_t message);
    // Bytes of the artefact sent so far over its size; 0 while no upload has a size.
    float updatePAUploadValue();
    // The vehicle's 227 messages; here its verdict on an artefact (type 2).
    // The vehicle's 227 messages: its public key (type 0) and its verdict on an artefact (type 2).
    void parseKey(mavlink_message_t message);
    // The vehicle's 228 replies.
    void parseCommand(mavlink_message_t commandData);
    // Asks for the drone id and the firmware checksums each time the link opens.
    void actionOnEveryConnect(QString data);
    // Start polling for the vehicle's public key: every 10000 ms for a key pair that exists,
    // every 25000 ms after a key generation was started.
    void getGeneratedKeyLoop(QString data = QString());
    void handleRestartAfterKeyGenaration(QString data = QString());
    void downloadLogfileTimeout();

    // NPNT command 10/2: asks for the vehicle's signature of its on-board log fileId, from the
    // given chunk on (0 starts afresh); a fileId of 0 or less sends nothing.
    Q_INVOKABLE void requestLogSignature(int fileId, int chunkIndex);
    // The same request under the name the log page calls.
    Q_INVOKABLE void requestLogFile(int fileId, int chunk) { requestLogSignature(fileId, chunk); }

    // The firmware digest (32 bytes, key type 4) and signature (256 bytes, key type 3, two halves)
    // for the vehicle's firmware check. The firmware loader hands its bytes in: this folder sits
    // below it. A digest or signature of another length is refused and nothing is sent.
    bool sendFirmwareHash(const QByteArray &digest);
    bool sendFirmwareSignature(const QByteArray &signature);

signals:
    void droneIdReceived(QString droneId);
    // "PA accepted by RPAS" or "Permission Artifacts not accepted by RPAS".
    void paUploadStatus(QString text);
    // One notification entry ("NPNT" type) per command sent, for the flight notifications.
    void npntNotification(QString text);
    // The vehicle's signature of log fileID; "Failed to calculate signature" with -1 on failure.
    void sinatureReceived(QString dataBuffer, int fileID);
    void publicKeyReceived(QString keyData);
    // "1" when the vehicle holds a key pair.
    void isPubKepresentReceived(QString numbre);
    void reConnectAfterKeyGenaration(QString text);
    // The stored flight log now carries the vehicle's signature; fileName is its path.
    void logFileDownloaded(QString fileName);
    // Percent of the flight log downloaded, for the cloud client's progress value.
    void logFileDownloadProgressChanged(int percent);

private:
    void sendCommand(uint8_t command, uint8_t subcommand, uint64_t param1, uint64_t param2, uint64_t param3,
                     const QByteArray &data, const char *notification, uint8_t flag = 0);
    void sendKey(uint8_t type, uint8_t index, uint16_t total, const QByteArray &data, uint8_t componentId);
    void sendArtefactChunk();
    int scaled(int ms) const;
    void startKeyPoll(int intervalMs);
    void handlePublicKeyChunk(const mavlink_npnt_key_transfer_t &key);
    void handleLogChunk(const mavlink_npnt_command_transfer_t &reply);
    void handleLogEnd(const mavlink_npnt_command_transfer_t &reply);
    void handleLogSignatureChunk(const mavlink_npnt_command_transfer_t &reply);
    void handleStoredLogSignature(const mavlink_npnt_command_transfer_t &reply);
    void storeFirmwareChecksums(const mavlink_npnt_command_transfer_t &reply);
    void completeLogDownload();
    void insertStoredLogSignature();
    void setLogProgress(int percent);

    QTimer *m_artefactTimer = nullptr;
    QTimer *m_keyPollTimer = nullptr;
    QFile m_artefactFile;
    QByteArray m_chunk = QByteArray(kChunkBytes, '\0');
    qint64 m_artefactSize = 0;
    qint64 m_artefactRead = 0;
    uint8_t m_chunkIndex = 0;
    double m_timeScale = 1.0;
    std::function<QString()> m_digestProvider;
    std::function<QString()> m_testIdProvider;
    std::function<void(const QString &)> m_droneIdCheck;

    QTimer *m_logTimer = nullptr;
    // Flight-log download.
    bool m_logRequested = false; // a download was started in this session
    QByteArray m_logBytes;
    qint64 m_logExpected = 0;
    qint64 m_logLastTaken = 0;
    qint64 m_logTotal = 0;
    uint8_t m_logRetries = kLogChunkRetries;
    int m_logProgress = 0;
    // The vehicle's signature of the stored log (command 25).
    QByteArray m_storedLogSignature;
    // Signature of an on-board log for the log page; apart from the download so both can run.
    bool m_signatureRunning = false;
    QByteArray m_signatureText;
    qint64 m_signatureExpected = 0;
    int m_logFileId = 0;
    // Public key assembly.
    QByteArray m_keyBuffer = QByteArray(kKeyChunks * kChunkBytes, '\0');
    unsigned m_keyChunksSeen = 0;
};

#endif // ZORV_COMMANDER_H
