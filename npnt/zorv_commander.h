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
    // Scales every timer interval; tests shorten them, the station keeps 1.
    void setTimeScale(double scale);
    bool artefactUploadRunning() const;

public slots:
    void requestPublicKey();
    // isStartOfFile: 1 starts with filePath, 0 sends the next chunk, 2 resends the current one.
    void sendPAToRpas(QString filePath = QString(), int isStartOfFile = 0);
    void sendPATimeOut();
    void handleCommandAck(mavlink_message_t message);
    // Bytes of the artefact sent so far over its size; 0 while no upload has a size.
    float updatePAUploadValue();
    // The vehicle's 227 messages; here its verdict on an artefact (type 2).
    void parseKey(mavlink_message_t message);
    void handleRestartAfterKeyGenaration();

    // NPNT command 10/2: asks for the vehicle's signature of its on-board log fileId, from the
    // given chunk on (0 starts afresh); a fileId of 0 or less sends nothing.
    Q_INVOKABLE void requestLogFile(int fileId, int chunk);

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

private:
    void sendCommand(uint8_t command, uint8_t subcommand, uint64_t param1, uint64_t param2, uint64_t param3,
                     const QByteArray &data, const char *notification);
    void sendKey(uint8_t type, uint8_t index, uint16_t total, const QByteArray &data, uint8_t componentId);
    void sendArtefactChunk();
    int scaled(int ms) const;

    QTimer *m_artefactTimer = nullptr;
    QTimer *m_keyPollTimer = nullptr;
    QFile m_artefactFile;
    QByteArray m_chunk = QByteArray(kChunkBytes, '\0');
    qint64 m_artefactSize = 0;
    qint64 m_artefactRead = 0;
    uint8_t m_chunkIndex = 0;
    double m_timeScale = 1.0;
    std::function<QString()> m_digestProvider;
};

#endif // ZORV_COMMANDER_H
