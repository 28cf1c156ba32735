#ifndef FIRMWAREUPLOADER_H
#define FIRMWAREUPLOADER_H

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;

// The maker's firmware: asks the firmware service which build is current for this installation,
// downloads it into the working directory as "arducopter.apj", and before flashing hands the
// firmware's SHA-256 (of the file without its signature line) and its signature to the vehicle,
// which checks them and answers on its own.
class FirmwareUploader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList availableFirmwareList READ availableFirmwareList NOTIFY availableFirmwareListChanged)
    Q_PROPERTY(QQuickItem *progressBar READ progressBar WRITE setProgressBar)

public:
    explicit FirmwareUploader(QObject *parent = nullptr);
    ~FirmwareUploader() override;
    static FirmwareUploader *getInstance();

    QStringList availableFirmwareList() const { return m_availableFirmwareList; }
    QQuickItem *progressBar() const { return m_progressBar; }
    void setProgressBar(QQuickItem *item) { m_progressBar = item; }

    // The status log line of a download status word; empty for a word without one.
    Q_INVOKABLE static QString downloadStatusText(const QString &msg);
    // Whether the maker's firmware is saved and may be flashed once this word has come: any
    // word but the last one of a good download means one under way or failed.
    Q_INVOKABLE static bool downloadStatusReady(const QString &msg);
    // Hands the firmware's digest and signature to the vehicle when there is a link and a
    // firmware; the status log line that says what happened.
    Q_INVOKABLE QString verifySignature(bool linkOpen);
    // The operator chose a firmware file (a path or a file URL): it becomes the file to check and
    // flash when it holds a firmware image; empty then, otherwise why it was refused.
    Q_INVOKABLE QString chooseFirmwareFile(QString firmwarePath);

    // Where a downloaded firmware is saved (and the page flashes it from).
    static const QString downloadedFirmwareName;

signals:
    void firmwareDownloadStatus(QString msg);
    // Emitting it with a URL starts a file download (connected once the first info request is made).
    void downlodThisFile(QString msg);
    void availableFirmwareListChanged();

public slots:
    void testFirmwareUploader();
    QString getFirmwareFilePath();
    // An empty board type stands for the board plugged in.
    void downloadLatestFirmwareInfo(QString boardType);
    QString getFirmwareURL(QString firmwareTitle);
    void setFirmwareURL(QString firmwarePath);
    void downloadLatestFirmwareFile(QString m_url);
    void clear();
    QString getVersion();
    void handleFirmwareDownloadInfo(QNetworkReply *reply);
    void handleFirmwareDownloadFile(QNetworkReply *reply);
    void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);

private:
    struct FirmwareFields {
        QString url, version, build, codeChecksum, dataChecksum, sha256Signature;
    };
    static FirmwareFields fieldsOf(const QJsonObject &object);
    static void logFields(const FirmwareFields &fields);
    static bool isRemote(const QString &url);

    // The stripped copy of the firmware file (the text without its signature line), or an empty
    // array when there is no file or no signature line; fills m_signature from that line and says
    // in `read` what was found.
    enum class SignatureRead { NoFile, NoSignature, Unreadable, Read };
    QByteArray stripFirmwareSignature(SignatureRead *read);
    void hashStrippedFirmware(const QByteArray &stripped);
    // Reads signature and digest of the firmware file; empty when both are ready to send, else why not.
    QString prepareSignatureCheck();
    void sendSignatureCheck();
    void failFileDownload(const QString &why);

    QPointer<QNetworkReply> m_infoReply;
    QPointer<QNetworkReply> m_fileReply;
    // The SHA-256 (lower-case hex) the file being downloaded must have; empty: not checked.
    QString m_expectedSha256;

    QString m_boardType;
    QString m_firmwareFilePath;
    FirmwareFields m_current;
    QByteArray m_signature; // 256 bytes
    QByteArray m_digest;    // 32 bytes
    QJsonArray m_firmwares;
    QStringList m_availableFirmwareList;
    // The page owns the item; a destroyed item simply stops receiving progress.
    QPointer<QQuickItem> m_progressBar;
};

#endif // FIRMWAREUPLOADER_H
