/*
 * Fetches a manufacturer's firmware and prepares its signature for checking by the vehicle. The
 * info request returns JSON whose active entry starts the file download; that file is compared
 * with its digest where one is given, then saved or unpacked under one fixed name. A local file
 * can be chosen instead. Both ways end in m_firmwareFilePath, which the signature methods read.
 * Progress is announced as fixed status words that downloadStatusText turns into text for the
 * page, and m_infoReply and m_fileReply mark the one request of each kind whose answer still
 * counts.
 */
#include "firmware/firmwareuploader.h"

#include "base/boundedextract.h"
#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "firmware/firmfiledecoder.h"
#include "firmware/firmuphlpr.h"
#include "base/savefile.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npntfilestore.h"
#include "npnt/zorv_commander.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

// A relative name, so it resolves against the working folder of the process. An archive has to
// yield a file of exactly this name to count as a successful download.
const QString FirmwareUploader::downloadedFirmwareName = QStringLiteral("arducopter.apj");

namespace {

// A firmware image is at most 16 MiB decoded; its ".apj" text around a third more. The bound
// leaves room and still stops an archive that would fill the disk.
constexpr ExtractBounds kFirmwareArchiveBounds{64 * 1024 * 1024, 256 * 1024 * 1024};

// The fixed length of m_signature: a shorter signature is followed by zero bytes and a longer one
// is cut.
const int kSignatureBytes = 256;
const int kDigestBytes = 32;
// Includes the four spaces of indentation and the opening quote, so a match begins at the start of
// the entry's text and removing it leaves no stray spaces. A file indented in another way is
// treated as having no signature.
const char kSignatureMarker[] = "    \"firmware_signature";

int statusOf(const QNetworkReply *reply)
{
    return CloudRequest::status(reply);
}

// Why a request failed, for the log: a time-out says so.
QString failureOf(const QNetworkReply *reply)
{
    return CloudRequest::timedOut(reply) ? CloudRequest::timedOutText : reply->errorString();
}

// Both tests are needed: a redirect that is not followed ends without a network error, yet its
// body is not the file asked for.
bool succeeded(const QNetworkReply *reply)
{
    const int status = statusOf(reply);
    return reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
}

// The result has 32 bytes in either case, zeros when OpenSSL reports a failure, so m_digest keeps
// its length.
QByteArray sha256(const QByteArray &data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), md, &length, EVP_sha256(), nullptr) != 1
        || length != kDigestBytes) {
        qWarning() << "FirmwareUploader: SHA-256 failed";
        return QByteArray(kDigestBytes, '\0');
    }
    return QByteArray(reinterpret_cast<const char *>(md), int(length));
}

// A "sha256_signature" the station can check the file against: 64 hex digits.
QString checkableSha256(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    // Lower case matches what QByteArray::toHex produces, which lets the download handler compare
    // plain strings. An empty result means there is no digest to check against.
    return hex.match(text).hasMatch() ? text.toLower() : QString();
}

// A url for the debug log: without its query and user part, which may hold a storage signature
// or a password.
QString forLog(const QString &url)
{
    return QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

} // namespace

// Both buffers get their full length at once, because a signature is later written over the
// existing bytes and not appended.
FirmwareUploader::FirmwareUploader(QObject *parent)
    : QObject(parent), m_signature(kSignatureBytes, '\0'),
      m_digest(kDigestBytes, '\0')
{
}

FirmwareUploader::~FirmwareUploader() = default;

FirmwareUploader *FirmwareUploader::getInstance()
{
    // Created at the first call and kept until the process ends, so pointers to it stay valid.
    static FirmwareUploader *instance = new FirmwareUploader();
    return instance;
}

QString FirmwareUploader::getFirmwareFilePath()
{
    return m_firmwareFilePath;
}

QString FirmwareUploader::getVersion()
{
    return m_current.version;
}

// Stores the path without looking at the file; chooseFirmwareFile is the route that checks it
// first.
void FirmwareUploader::setFirmwareURL(QString firmwarePath)
{
    // A file URL from a file dialog ("file:///C:/fw/x.apj", "file:///home/u/x.apj") becomes its
    // local path; anything else is taken as a path already.
    if (firmwarePath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        m_firmwareFilePath = QUrl(firmwarePath).toLocalFile();
    else
        m_firmwareFilePath = firmwarePath;
}

// Empties just the titles shown. The JSON entries in m_firmwares stay, so getFirmwareURL can still
// resolve a title.
void FirmwareUploader::clear()
{
    m_availableFirmwareList.clear();
    emit availableFirmwareListChanged();
}

bool FirmwareUploader::isRemote(const QString &url)
{
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    const QUrl parsed(url);
    return parsed.isValid() && !parsed.host().isEmpty();
}

// A member that is absent or not a string becomes an empty string. An absent entry therefore gives
// empty fields throughout, which the callers notice by the empty url.
FirmwareUploader::FirmwareFields FirmwareUploader::fieldsOf(const QJsonObject &object)
{
    FirmwareFields f;
    f.url = object.value(QStringLiteral("url")).toString();
    f.version = object.value(QStringLiteral("version")).toString();
    f.build = object.value(QStringLiteral("build")).toString();
    f.codeChecksum = object.value(QStringLiteral("code_checksum")).toString();
    f.dataChecksum = object.value(QStringLiteral("data_checksum")).toString();
    f.sha256Signature = object.value(QStringLiteral("sha256_signature")).toString();
    return f;
}

void FirmwareUploader::logFields(const FirmwareFields &f)
{
    qDebug() << "url:" << forLog(f.url) << "version:" << f.version << "build:" << f.build << "code_checksum:"
             << f.codeChecksum << "data_checksum:" << f.dataChecksum << "sha256_signature:" << f.sha256Signature;
}

void FirmwareUploader::downloadLatestFirmwareInfo(QString boardType)
{
    // Nothing picked: the board plugged in.
    if (boardType.isEmpty())
        boardType = FirmUpHlpr::getInstance()->boardType();
    // The old results go before the first status is emitted, so a slot that reads the path or
    // version then does not see those of the previous board.
    m_boardType.clear();
    m_firmwareFilePath.clear();
    m_current = FirmwareFields();
    emit firmwareDownloadStatus(QStringLiteral("FirmwareInfoDownloading"));
    // This runs at every request. Without the unique connection a second request would add a
    // second link, and one signal would start the download twice.
    connect(this, &FirmwareUploader::downlodThisFile, this, &FirmwareUploader::downloadLatestFirmwareFile,
            Qt::UniqueConnection);
    m_boardType = boardType;

    ServerConfiguration *config = ServerConfiguration::getInstance();
    const QString url = config->getManufacturerFirmwareUrl(boardType);
    qDebug() << "FirmwareUploader: firmware info from" << url;
    QNetworkRequest request = config->cloudRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    // Only the latest request counts: an older one still under way is dropped.
    if (QNetworkReply *older = m_infoReply.data()) {
        // Cleared before the abort because abort() emits finished at once. The handler then sees
        // that the reply is no longer the current one and returns; otherwise it would report a
        // failure for a request that was merely replaced.
        m_infoReply.clear();
        older->abort();
    }
    QNetworkReply *reply = CloudRequest::manager()->get(request);
    m_infoReply = reply;
    // Passing this as the context drops the connection if the uploader is destroyed before the
    // reply finishes.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleFirmwareDownloadInfo(reply); });
}

void FirmwareUploader::handleFirmwareDownloadInfo(QNetworkReply *reply)
{
    if (!reply)
        return;
    // The reply is still emitting its signal here, so it may not be deleted directly.
    reply->deleteLater();
    if (reply != m_infoReply)
        return; // superseded by a newer request
    m_infoReply.clear();

    const QByteArray body = reply->readAll();
    const int status = statusOf(reply);
    // Only the size: the body's urls may carry a storage signature in their query.
    qDebug() << "handleFirmwareDownloadInfo Responce:" << body.size() << "bytes";
    qDebug() << "Status Code : " << status;
    if (status == 302)
        return;

    // An error or a non-2xx status is never a firmware, whatever its body says.
    QJsonObject root;
    // After a failure, or with a body that is no JSON object, root stays empty and the code runs
    // on: the current entry and the title list become empty and the failure status is emitted at
    // the end.
    if (succeeded(reply))
        root = QJsonDocument::fromJson(body).object();
    else
        qWarning() << "FirmwareUploader: firmware info request failed:" << status << failureOf(reply);

    m_current = fieldsOf(root.value(QStringLiteral("activeFirmware")).toObject());
    logFields(m_current);

    // The whole array is kept, since the title list holds just the build names and getFirmwareURL
    // needs the url and digest that belong to them.
    m_firmwares = root.value(QStringLiteral("firmwares")).toArray();
    m_availableFirmwareList.clear();
    for (const QJsonValue &element : qAsConst(m_firmwares)) {
        if (!element.isObject())
            continue;
        const FirmwareFields f = fieldsOf(element.toObject());
        logFields(f);
        // Elements that are no objects are skipped, so a position in this list can differ from the
        // one in m_firmwares. Look entries up by title, not by index.
        m_availableFirmwareList.append(f.build);
    }
    emit availableFirmwareListChanged();

    if (!m_current.url.isEmpty() && isRemote(m_current.url)) {
        downloadLatestFirmwareFile(m_current.url);
        emit firmwareDownloadStatus(QStringLiteral("FirmwareInfoReceived"));
    } else {
        if (!m_current.url.isEmpty())
            qWarning() << "FirmwareUploader: firmware url is not an http or https address:" << forLog(m_current.url);
        emit firmwareDownloadStatus(QStringLiteral("FailedToFetchFirmwareInfo"));
    }
}

// Besides returning the url, this makes the entry current, which sets the version shown and the
// digest used for the download. Call it before downloading that url, or the digest of another
// entry will not apply and the file goes unchecked. With duplicate titles the first wins; an
// unknown title returns an empty string and leaves the current entry alone.
QString FirmwareUploader::getFirmwareURL(QString firmwareTitle)
{
    for (const QJsonValue &element : qAsConst(m_firmwares)) {
        const QJsonObject object = element.toObject();
        if (object.value(QStringLiteral("build")).toString() != firmwareTitle)
            continue;
        m_current = fieldsOf(object);
        return m_current.url;
    }
    return QString();
}

// Clearing the path keeps the signature methods from working on an earlier file after a failed
// download.
void FirmwareUploader::failFileDownload(const QString &why)
{
    qWarning() << "FirmwareUploader:" << why;
    m_firmwareFilePath.clear();
    emit firmwareDownloadStatus(QStringLiteral("FirmwareFileNotFound"));
}

void FirmwareUploader::downloadLatestFirmwareFile(QString m_url)
{
    qDebug() << "FirmwareUploader: firmware file from" << forLog(m_url);
    // A firmware left by an earlier download must never pass for this one: the page flashes the
    // file by its fixed name.
    QFile::remove(downloadedFirmwareName);
    if (QNetworkReply *older = m_fileReply.data()) {
        // Cleared first for the same reason as in the info request: the aborted reply would
        // otherwise report FirmwareFileNotFound in the middle of its successor's download.
        m_fileReply.clear();
        older->abort();
    }
    if (!isRemote(m_url)) {
        failFileDownload(QStringLiteral("firmware file url is not an http or https address: ") + forLog(m_url));
        return;
    }
    emit firmwareDownloadStatus(QStringLiteral("FirmwareFileDownloading"));

    // The service's digest describes its own url; a file fetched from elsewhere is not checked.
    m_expectedSha256 = m_url == m_current.url ? checkableSha256(m_current.sha256Signature) : QString();
    if (m_expectedSha256.isEmpty())
        qDebug() << "FirmwareUploader: no SHA-256 for this file; it is not verified";

    // Built without ServerConfiguration, unlike the info request; the url comes from the service's
    // answer and can name a different host.
    QNetworkRequest request = CloudRequest::request(QUrl(m_url), QByteArray(), CloudRequest::Transfer);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = CloudRequest::manager()->get(request);
    m_fileReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &FirmwareUploader::downloadProgress);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { handleFirmwareDownloadFile(reply); });
}

void FirmwareUploader::downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // Qt reports a total of -1 when the server gives no length, so the bar then stays where it is
    // instead of showing a negative value. With a known total, 5 MB of 20 MB sets it to 0.25.
    if (bytesTotal <= 0 || !m_progressBar)
        return;
    m_progressBar->setProperty("value", float(bytesReceived) / float(bytesTotal));
}

void FirmwareUploader::handleFirmwareDownloadFile(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != m_fileReply)
        return; // superseded by a newer download
    m_fileReply.clear();

    const QUrl url = reply->url();
    const int status = statusOf(reply);
    qDebug() << url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    qDebug() << "Libnpnt request status code " << status;
    // Removed once more now that the answer is here, since the existence test at the end takes any
    // file of this name for the one just fetched.
    QFile::remove(downloadedFirmwareName);

    // The path is decoded before it is split, so an encoded slash separates too, and the query is
    // not part of it: ".../fw%2Fx.zip?k=1" gives "x.zip".
    const QString name = url.path(QUrl::FullyDecoded).section(QLatin1Char('/'), -1);
    qDebug() << "Firmware file name : " << name;
    if (!succeeded(reply)) {
        failFileDownload(QStringLiteral("firmware download failed: %1 %2").arg(status).arg(failureOf(reply)));
        return;
    }
    // An archive is saved under this name, which the server determines, so it is checked before it
    // is used as a path.
    if (!isSafePathName(name)) {
        failFileDownload(QStringLiteral("firmware file name refused: ") + name);
        return;
    }
    const QByteArray body = reply->readAll();
    // Compared before anything is written, so a file with the wrong digest does not reach the
    // disk.
    if (!m_expectedSha256.isEmpty()) {
        const QString got = QString::fromLatin1(sha256(body).toHex());
        if (got != m_expectedSha256) {
            failFileDownload(QStringLiteral("firmware file does not match its SHA-256 (got %1)").arg(got));
            return;
        }
    }

    QString error;
    // Tested before ".apj", so a name with both, such as "x.apj.zip", is unpacked and not saved as
    // a firmware.
    if (name.contains(QLatin1String(".zip"))) {
        if (!saveFileAtomically(name, body, &error)) {
            qWarning() << "FirmwareUploader: could not save" << name << error;
        } else if (!NpntFileStore::extractZipFlat(name, {QStringLiteral(".apj"), QStringLiteral(".px4"),
                                                          QStringLiteral(".ihx"), QStringLiteral(".bin")},
                                                  kFirmwareArchiveBounds, &error)) {
            // A firmware cut short must not be flashed: what the archive gave is not used.
            QFile::remove(downloadedFirmwareName);
            failFileDownload(QStringLiteral("firmware archive not extracted: ") + error);
            return;
        }
    } else if (name.contains(QLatin1String(".apj"))) {
        // The name in the URL no longer matters here: the body is stored under the fixed name the
        // page flashes.
        if (!saveFileAtomically(downloadedFirmwareName, body, &error))
            qWarning() << "FirmwareUploader: could not save" << downloadedFirmwareName << error;
    } else {
        qDebug() << "FirmwareUploader: not a firmware archive or .apj file; nothing saved";
    }

    // Catches the cases that were just logged above: a file that could not be saved, an archive
    // without this entry, and a name of another type. Each leaves no file here because the old one
    // was removed first.
    if (!QFileInfo::exists(downloadedFirmwareName)) {
        failFileDownload(QStringLiteral("no ") + downloadedFirmwareName + QStringLiteral(" from ") + name);
        return;
    }
    m_firmwareFilePath = downloadedFirmwareName;
    emit firmwareDownloadStatus(QStringLiteral("FirmwareDownloadFinished"));
}

// Splits the file into the signature, written to m_signature, and the remaining text, which is
// returned for hashing because a signature cannot cover itself. Judge the outcome by *read and not
// by the returned bytes: an unreadable signature still returns the stripped text. The value starts
// at NoFile and moves on as each stage succeeds.
QByteArray FirmwareUploader::stripFirmwareSignature(SignatureRead *read)
{
    *read = SignatureRead::NoFile;
    if (m_firmwareFilePath.isEmpty() || !QFileInfo::exists(m_firmwareFilePath))
        return QByteArray();
    uint32_t length = 0;
    // The buffer is released with free(), not delete, on every way out of the function.
    std::unique_ptr<char, decltype(&std::free)> buffer(
        readFileToBuffer(QFile::encodeName(m_firmwareFilePath).constData(), &length), &std::free);
    if (!buffer)
        return QByteArray();
    *read = SignatureRead::NoSignature;
    // Built with an explicit length, so a zero byte in the file does not cut the text short.
    const QByteArray text(buffer.get(), int(length));

    const int start = text.indexOf(kSignatureMarker);
    // The entry ends at its comma and the line break after it ("\n", or "\r\n" in a file saved
    // on Windows).
    int comma = -1;
    int end = -1;
    // Looks for the first comma that a line break follows. For an entry at 100 reading four
    // spaces, "firmware_signature": "QUJD", the comma is at 132, so end is 134 with "\n" and 135
    // with "\r\n". Without a marker the loop starts at -1 and does not run.
    for (int at = start < 0 ? -1 : text.indexOf(',', start); at >= 0; at = text.indexOf(',', at + 1)) {
        if (text.mid(at + 1, 1) == "\n") {
            comma = at;
            end = at + 2;
            break;
        }
        if (text.mid(at + 1, 2) == "\r\n") {
            comma = at;
            end = at + 3;
            break;
        }
    }
    qDebug() << "FirmwareUploader: signature line start" << start << "end" << end << "length"
             << (start >= 0 && end >= 0 ? end - start : -1);
    if (start < 0 || end < 0)
        return QByteArray();

    // Takes the comma along, which guarantees that the cut at the comma two lines below finds one.
    const QByteArray line = text.mid(start, comma - start + 1);
    // Base64 text contains neither a colon nor a comma, so both can serve as borders. In the
    // example, removing quotes and spaces leaves QUJD.
    QByteArray encoded = line.mid(line.indexOf(':') + 1);
    encoded = encoded.left(encoded.indexOf(','));
    encoded.replace('"', QByteArray()).replace(' ', QByteArray());
    qDebug() << "FirmwareUploader: firmware signature" << encoded;
    // The decoder is given the length as a 16-bit number; 65536 characters would wrap round to 0.
    if (encoded.size() > 0xFFFF) {
        qWarning() << "FirmwareUploader: firmware signature text of" << encoded.size() << "characters not decoded";
        *read = SignatureRead::Unreadable;
    } else {
        uint16_t decodedLength = 0;
        std::unique_ptr<unsigned char, decltype(&std::free)> decoded(
            base64Decode(encoded.constData(), uint16_t(encoded.size()), &decodedLength), &std::free);
        if (!decoded || decodedLength == 0) {
            qWarning() << "FirmwareUploader: firmware signature is not base64";
            *read = SignatureRead::Unreadable;
        } else {
            *read = SignatureRead::Read;
            if (decodedLength > kSignatureBytes)
                qWarning() << "FirmwareUploader: firmware signature of" << decodedLength << "bytes cut to"
                           << kSignatureBytes;
            // Takes and replaces the same number of bytes, so the buffer stays at 256. QUJD
            // decodes to the three bytes ABC, which fill positions 0 to 2 while the other 253 keep
            // the zeros set beforehand.
            const int n = qMin(int(decodedLength), kSignatureBytes);
            m_signature.replace(0, n, reinterpret_cast<const char *>(decoded.get()), n);
        }
    }
    // Joins what precedes the entry with what follows its line break, so the whole line disappears
    // and no empty one is left to change the digest.
    return text.left(start) + text.mid(end);
}

void FirmwareUploader::hashStrippedFirmware(const QByteArray &stripped)
{
    m_digest = sha256(stripped);
}

// The words must match those emitted by the download methods letter for letter. An unknown word
// gives an empty string, so a new status needs a branch here to become visible.
QString FirmwareUploader::downloadStatusText(const QString &msg)
{
    if (msg == QLatin1String("FirmwareInfoDownloading"))
        return QStringLiteral("<br>• Downloading firmware info from server.");
    if (msg == QLatin1String("FirmwareInfoReceived"))
        return QStringLiteral("<br>• Firmware information received.");
    if (msg == QLatin1String("FailedToFetchFirmwareInfo"))
        return QStringLiteral("<br>• Failed to download firmware info");
    if (msg == QLatin1String("FirmwareFileDownloading"))
        return QStringLiteral("<br>• Downloading firmware file.");
    if (msg == QLatin1String("FirmwareFileNotFound"))
        return QStringLiteral("<br>• Firmware file not found.");
    if (msg == QLatin1String("FirmwareDownloadFinished"))
        return QStringLiteral("<br>• Firmware parsing completede.");
    return QString();
}

// FirmwareDownloadFinished is emitted after the file was found on disk and its path was set, so
// this is the first status at which it can be used.
bool FirmwareUploader::downloadStatusReady(const QString &msg)
{
    return msg == QLatin1String("FirmwareDownloadFinished");
}

// Returns an empty string on success and otherwise the text to show. A refused file leaves the
// earlier choice in place, since the path is set in the last step.
QString FirmwareUploader::chooseFirmwareFile(QString firmwarePath)
{
    const QString path = firmwarePath.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                             ? QUrl(firmwarePath).toLocalFile()
                             : firmwarePath;
    if (path.trimmed().isEmpty())
        return QStringLiteral("Choose a firmware file (*.apj) first.");
    // An empty answer means the decoder accepts the file; any other text is its reason for
    // refusing.
    const QString why = FirmFileDecoder::checkFile(path);
    if (!why.isEmpty()) {
        qDebug().noquote() << "FirmwareUploader: refused" << path << "-" << why;
        return QFileInfo(path).fileName() + QStringLiteral(" is no firmware this station can flash: ") + why;
    }
    // Passes on the original argument, because setFirmwareURL does the same conversion from a file
    // URL.
    setFirmwareURL(firmwarePath);
    return QString();
}

// Fills m_signature and m_digest for sendSignatureCheck, or returns the reason why it could not.
// On failure the digest is still that of an earlier file, so send only after an empty result.
QString FirmwareUploader::prepareSignatureCheck()
{
    // Done before each read, so that a signature shorter than the last one is not followed by
    // leftover bytes of it.
    m_signature.fill('\0', kSignatureBytes);
    SignatureRead read = SignatureRead::NoFile;
    const QByteArray stripped = stripFirmwareSignature(&read);
    switch (read) {
    case SignatureRead::NoFile:
        return QStringLiteral("the file cannot be read");
    case SignatureRead::NoSignature:
        return QStringLiteral("the file carries no firmware signature");
    case SignatureRead::Unreadable:
        return QStringLiteral("the file's firmware signature is not readable");
    case SignatureRead::Read:
        break;
    }
    hashStrippedFirmware(stripped);
    return QString();
}

// Sends whatever the two buffers hold, the digest first, without checking them.
// prepareSignatureCheck must have succeeded just before.
void FirmwareUploader::sendSignatureCheck()
{
    ZORV_COMMANDER *commander = ZORV_COMMANDER::getInstance();
    commander->sendFirmwareHash(m_digest);
    commander->sendFirmwareSignature(m_signature);
}

// The link and the path are tested before the file is read, so each missing condition gets its own
// hint. The final text says that the data was sent, not that the signature is valid: the vehicle's
// verdict is not awaited here.
QString FirmwareUploader::verifySignature(bool linkOpen)
{
    const QString file = m_firmwareFilePath;
    if (!linkOpen)
        return QStringLiteral("<br>• Connect the vehicle to verify the firmware signature.");
    if (file.isEmpty())
        return QStringLiteral("<br>• Choose or download a firmware first.");
    const QString why = prepareSignatureCheck();
    if (!why.isEmpty())
        return QStringLiteral("<br>• Not sent to the vehicle: ") + why + QStringLiteral(" (") + file + QStringLiteral(").");
    sendSignatureCheck();
    return QStringLiteral("<br>• Firmware digest and signature of ") + file
           + QStringLiteral(" sent to the vehicle for checking.");
}

// Does the same preparation and sending as verifySignature, but without the link test, and reports
// to the debug log instead of returning text.
void FirmwareUploader::testFirmwareUploader()
{
    // Without a signature there is nothing for the vehicle to check: a digest of nothing and a
    // zero signature would only fail there, or worse, look like a check.
    const QString why = prepareSignatureCheck();
    if (!why.isEmpty()) {
        qDebug().noquote() << "FirmwareUploader: nothing sent for" << m_firmwareFilePath << "-" << why;
        return;
    }
    sendSignatureCheck();
}
