/*
 * Obtains flight permission artefacts, checks them, and passes the permitted time window, the
 * fence and the artefact on to the vehicle. An artefact comes from a file the user chose or from a
 * downloaded bundle; its certificate key is checked first, then its content is loaded into one of
 * the kSlots handles. valid_PA_npnt_handle_num names the accepted slot, and the sending methods
 * read from it. Server replies meet in handleAPIResponse, which starts the follow-up request:
 * generate leads to bundle, verify to report. testId ties requests, replies and stored files
 * together.
 */
#include "npnt/libnpnthandler.h"

#include "base/boundedextract.h"
#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "base/savefile.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/planstructure.h"
#include "npnt/zorv_commander.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <ctime>

namespace {

// Names both the entries in the archive and the files on disk, so the two agree. Numbers start at
// 1: artefact 2 is permission_artifact_2.xml and is checked in slot 1.
QString bundleArtefactName(int n)
{
    return QStringLiteral("permission_artifact_%1.xml").arg(n);
}

QString textOf(const char *field)
{
    // A null field becomes an empty text, so messages can also be built from a handle whose
    // artefact failed to load.
    return field ? QString::fromLatin1(field) : QString();
}

QString formatTime(const tm &t)
{
    // The format fills 19 characters for a four-digit year, so the text and its terminator fit.
    char text[32] = {0};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return QString::fromLatin1(text);
}

qint64 localSeconds(const tm &t)
{
    // mktime rewrites the structure it is given, so it works on a copy. The fields are read as
    // local time, and -1 lets the C library decide whether daylight saving applies.
    tm copy = t;
    copy.tm_isdst = -1;
    return qint64(std::mktime(&copy));
}

// The four bundle artefacts of the archive, by number; every other entry is left alone. Empty when
// the archive does not open or an artefact in it is above the bound or damaged (`error` says why):
// a bundle is taken whole or not at all.
QMap<int, QByteArray> readBundleArtefacts(const QString &archive, QString *error)
{
    QMap<int, QByteArray> found;
    BoundedZipReader zip(archive, NpntFileStore::kArtefactArchiveBounds);
    if (!zip.open()) {
        *error = zip.errorString();
        return found;
    }
    for (int n = 1; n <= libNpntHandler::kSlots; ++n) {
        // An absent number is no error: an archive with artefacts 1 and 3 gives a map with just
        // those two keys.
        if (!zip.select(bundleArtefactName(n)))
            continue;
        QByteArray content;
        if (!zip.read(&content)) {
            *error = zip.errorString();
            return {};
        }
        found.insert(n, content);
    }
    // Finding none of the names sets an error too, because the caller only tests for an empty map
    // and then shows this text.
    if (found.isEmpty())
        *error = archive + QStringLiteral(" holds no permission artefact");
    return found;
}

std::function<QString()> &planFolderProvider()
{
    // Created on first use and returned by reference, so that setPlanFolderProvider can assign to
    // it.
    static std::function<QString()> provider;
    return provider;
}

QString currentPlanFolder()
{
    // With no provider set the folder is empty, which the methods that start a permission load
    // take as "no plan".
    return planFolderProvider() ? planFolderProvider()() : QString();
}

} // namespace

void libNpntHandler::setPlanFolderProvider(std::function<QString()> provider)
{
    planFolderProvider() = std::move(provider);
}

libNpntHandler::libNpntHandler(QObject *parent)
    : QObject(parent)
    , m_fileStore(NpntFileStore::getInstance())
    , m_commander(ZORV_COMMANDER::getInstance())
    , m_dataHelper(NPNT_Data_helper::getInstance())
{
    // The context is set up once and shared by the checks of all slots, so this has to come before
    // the first verification.
    npnt_init_context(&verify_context);
    // The vehicle endpoint reads the digest and test id of this, the one handler; its notification
    // entries go the way of the endpoint's own.
    m_commander->setArtefactDigestProvider([this] { return QString::fromLatin1(getArtefactDigestText()); });
    m_commander->setTestIdProvider([this] { return testId; });
    connect(this, &libNpntHandler::npntNotification, m_commander, &ZORV_COMMANDER::npntNotification);
}

libNpntHandler::~libNpntHandler()
{
    // The two lambdas hold a pointer to this object, so they are taken out of the commander before
    // the object is gone.
    m_commander->setArtefactDigestProvider({});
    m_commander->setTestIdProvider({});
    releaseKeys();
}

void libNpntHandler::releaseKeys()
{
    // EVP_PKEY_free accepts null, and clearing the pointer afterwards makes repeated calls
    // harmless.
    EVP_PKEY_free(cert_public_key);
    cert_public_key = nullptr;
}

const NpntHandle *libNpntHandler::validSlot() const
{
    // An index of -1 means no artefact has been accepted. The returned pointer refers to the slot
    // itself, so its content changes with the next check of that slot.
    if (valid_PA_npnt_handle_num < 0 || valid_PA_npnt_handle_num >= kSlots)
        return nullptr;
    return &r_npnt_handle[valid_PA_npnt_handle_num];
}

// ---------------------------------------------------------------- checks

int libNpntHandler::checkCertificateKey()
{
    // Returns 0 only if the certificate inside the artefact carries the same public key as the
    // authority's key file, and -1 for every failure. The path comes from the file store, so
    // setPermissionArtifactFileName has to be called first. On success cert_public_key holds the
    // extracted key until releaseKeys.
    qDebug() << "--------------Extracting Pub key and certificate-----------";
    const QByteArray path = QFile::encodeName(m_fileStore->getPermissionArtifactPath());
    uint32_t length = 0;
    char *buffer = readFileToBuffer(path.constData(), &length);
    if (!buffer || length == 0) {
        // This branch also takes a buffer of length 0, which still has to be freed; free does
        // nothing with null.
        std::free(buffer);
        qDebug() << "Unable to load the xml file into buffer";
        return -1;
    }
    // QByteArray makes its own copy, so the C buffer can be freed at once.
    const QByteArray xml(buffer, int(length));
    std::free(buffer);

    QXmlStreamReader reader(xml);
    bool found = false;
    QString certificate;
    // Stops at the first X509Certificate element. name() leaves out the namespace prefix, so a
    // prefixed element matches too, and malformed XML ends the loop because atEnd() turns true on
    // an error.
    while (!reader.atEnd() && !found) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("X509Certificate")) {
            found = true;
            certificate = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    if (!found) {
        qDebug() << "Failed to extract certificate node";
        return -1;
    }
    // Removes up to five trailing line break characters, a "\r\n" counting as two; the PEM frame
    // below brings its own line breaks.
    for (int i = 0; i < 5 && (certificate.endsWith(QLatin1Char('\r')) || certificate.endsWith(QLatin1Char('\n'))); ++i)
        certificate.chop(1);
    if (certificate.isEmpty()) {
        qDebug() << "Failed to extract certificate data";
        return -1;
    }
    // The element holds bare base64, while the PEM reader needs the begin and end lines around it.
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\n" + certificate.toLatin1() + "\n-----END CERTIFICATE-----\n";
    // The memory BIO reads from pem without copying it, so pem has to live until the certificate
    // is parsed. BIO_free accepts null, which covers a BIO that could not be created.
    BIO *bio = BIO_new_mem_buf(pem.constData(), pem.size());
    X509 *x509 = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!x509) {
        qDebug() << "Failed to load the certificate into memory";
        return -1;
    }
    // The key of the previous check is freed before its pointer is overwritten, or it would leak.
    releaseKeys();
    // X509_get_pubkey returns a reference of its own, so the key stays usable after the
    // certificate is freed.
    cert_public_key = X509_get_pubkey(x509);
    X509_free(x509);
    if (!cert_public_key) {
        qDebug() << "Failed to load the public key from certificate";
        return -1;
    }

    QFile keyFile(m_fileStore->getDgcaPublicKeyPath());
    if (!keyFile.open(QIODevice::ReadOnly)) {
        qDebug() << "DGC Public key file not opened";
        return -1;
    }
    const QByteArray keyText = keyFile.readAll();
    BIO *keyBio = BIO_new_mem_buf(keyText.constData(), keyText.size());
    EVP_PKEY *authority = keyBio ? PEM_read_bio_PUBKEY(keyBio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(keyBio);
    if (!authority) {
        qDebug() << "DGC Public key file not opened";
        return -1;
    }
    // EVP_PKEY_eq gives 1 for equal keys, 0 for different ones and a negative value if they cannot
    // be compared, so anything but 1 counts as a mismatch.
    const bool same = EVP_PKEY_eq(authority, cert_public_key) == 1;
    EVP_PKEY_free(authority);
    if (!same) {
        qDebug() << "The certificate's public key is not the authority's key";
        return -1;
    }
    return 0;
}

int libNpntHandler::verifyPermissionArtifact(bool strict)
{
    // The callers choose the slot through npnt_handle_num before this runs; the value is -1 while
    // no slot is chosen.
    if (npnt_handle_num < 0 || npnt_handle_num >= kSlots)
        return -1;
    NpntHandle &handle = r_npnt_handle[npnt_handle_num];
    const QByteArray path = QFile::encodeName(m_fileStore->getPermissionArtifactPath());
    uint32_t length = 0;
    char *raw = readFileToBuffer(path.constData(), &length);
    uint16_t textLength = 0;
    // A file that cannot be read is not refused here: it is encoded as zero bytes, and the steps
    // below decide the result.
    char *text = base64Encode(reinterpret_cast<const unsigned char *>(raw ? raw : ""), raw ? length : 0, &textLength);
    std::free(raw);
    if (!text) {
        qDebug() << "Unable mavlink_msg_mission_request_sendto convert the PA raw data to base64";
        return -1;
    }
    // Slots are used again for later artefacts, so the handle is reset before it is filled.
    // strictChecks is written after the reset, so that the reset cannot undo it.
    npnt_reset_handle(&verify_context, &handle);
    handle.strictChecks = strict ? 1 : 0;
    int code = npnt_load_artifact(&verify_context, &handle, text, textLength, true);
    std::free(text);
    qDebug() << "ret from load_artifact" << code;
    // An artefact that loads without error is still refused unless it names the drone whose id the
    // data helper holds.
    if (code == 0 && m_dataHelper->getDroneIdProperty() != textOf(handle.UUID))
        code = NPNT_BAD_UUID;

    // These first values are the wording for a code that the switch does not list. The switch
    // chooses only text; the code itself is returned unchanged.
    const char *line = "Failed To verify artifact";
    const char *suffix = " Authentication failed";
    bool lineBreakAfter = false;
    switch (code) {
    case 0: line = "********Permission Artefact Is Untouched and Authenticated*********"; suffix = " Is Verfied"; break;
    case -1: line = "Invalid Artefact (Not As Per Guideline)"; suffix = " Format Invalid"; break;
    case -8: line = "Permission Artifact Digest Invalid"; suffix = " Digest Invalid"; lineBreakAfter = true; break;
    case -10: line = "Permission Artefact Filed to validate Bad Geofence"; suffix = " Bad Geofence"; break;
    case -13: line = "Permission Artifact Time Invalid"; suffix = " Time Invalid"; lineBreakAfter = true; break;
    case -14: line = "Permission Artifact Drone ID Invalid"; suffix = " Drone ID Invalid"; lineBreakAfter = true; break;
    case -15: line = "Permission Artifact Operator ID Invalid"; suffix = " Operator ID Invalid"; lineBreakAfter = true; break;
    case -16: line = "Permission Artifact UIN Invalid"; suffix = " UIN Invalid"; lineBreakAfter = true; break;
    default: break;
    }
    qDebug().noquote() << QStringLiteral("\n") + QString::fromLatin1(line) + (lineBreakAfter ? QStringLiteral("\n") : QString());
    // 4 stands for an accepted artefact and 5 for a refused one. Later steps overwrite it, such as
    // sendPAFlightWindow with 8.
    pa_parse_status = code == 0 ? 4 : 5;
    emit npntNotification(QStringLiteral("Permission Artifact ") + textOf(handle.permissionArtifactId) + QString::fromLatin1(suffix));
    return code;
}

// Checks a single named file in slot 0 with the strict checks on. The name goes to the file store
// first, because both check steps take their path from there. Returns 0 for an accepted artefact,
// otherwise the error code.
int libNpntHandler::verifyArtifactFile(QString fileName)
{
    qDebug().noquote() << "\n\nGoing to verify  " + fileName;
    m_fileStore->setPermissionArtifactFileName(fileName);
    npnt_handle_num = 0;
    // The key comparison comes first, so an artefact with another key is never loaded into the
    // slot.
    if (checkCertificateKey() != 0) {
        pa_parse_status = 5;
        qDebug() << "Failed to extract Public Key from demo XML!\n";
        return -1;
    }
    const int result = verifyPermissionArtifact(true);
    qDebug() << " result of load_artifact : " << result;
    // The codes from -16 to 0 named in this class pass through the 16-bit cast unchanged.
    return int(int16_t(result));
}

// The counterpart of verifyArtifactFile for artefact n of an unpacked bundle: the file name is
// derived from n, slot n - 1 is filled, and the strict checks are off. A number outside 1 to
// kSlots gives -1 and touches no slot.
int libNpntHandler::verifyBundleArtifact(int n)
{
    if (n < 1 || n > kSlots)
        return -1;
    qDebug().noquote() << "\n\nGoing to verify  " + bundleArtefactName(n);
    m_fileStore->setPermissionArtifactFileName(bundleArtefactName(n));
    npnt_handle_num = n - 1;
    if (checkCertificateKey() != 0) {
        pa_parse_status = 5;
        qDebug() << "Failed to extract Public Key from demo XML!\n";
        return -1;
    }
    const int result = verifyPermissionArtifact(false);
    qDebug() << " result of load_artifact : " << result;
    return int(int16_t(result));
}

// ---------------------------------------------------------------- choosing and sending

int libNpntHandler::selectValidPermissionArtifact()
{
    // Earlier results are cleared first, so a bundle without a valid artefact leaves no slot
    // chosen.
    npnt_handle_num = -1;
    valid_PA_npnt_handle_num = -1;
    pa_verified = false;
    // sendRequest later reports these flags to the server with the flight log.
    for (int &flag : pa_valid_flags)
        flag = 0;
    // Every artefact is tried, and the last valid one wins: if 1 and 3 pass, slot 2 is chosen,
    // while the flags at positions 0 and 2 are both set.
    for (int n = 1; n <= kSlots; ++n) {
        if (verifyBundleArtifact(n) == 0) {
            qDebug().noquote() << QStringLiteral("PA %1 is Authenticated and Valid").arg(n);
            valid_PA_npnt_handle_num = n - 1;
            pa_valid_flags[n - 1] = 1;
        }
    }
    if (valid_PA_npnt_handle_num == -1) {
        emit sendToMessageBox(QStringLiteral("Not Found Any Valid Permission. Please Get new Permissions"));
        return 1;
    }
    // The UIN has been seen missing on a first read; the artefact is read again for it.
    for (int i = 0; i < 10; ++i) {
        // The pointer is fetched anew on each pass, because checking the artefact again refills
        // the slot. Once the UIN is present the remaining passes do nothing, and after ten passes
        // the flow goes on without it.
        const char *uin = r_npnt_handle[valid_PA_npnt_handle_num].params.uinNo;
        if (!uin || !*uin)
            verifyBundleArtifact(valid_PA_npnt_handle_num + 1);
    }
    qDebug().noquote() << "\nValid PA number " << valid_PA_npnt_handle_num + 1 << "\n";
    pa_verified = true;
    NpntHandle &valid = r_npnt_handle[valid_PA_npnt_handle_num];
    // Only the time window goes to the vehicle here; uploading the fence is left to the callers,
    // which do it through sendGeoFenceToRPAS.
    sendPAFlightWindow(valid);
    m_dataHelper->setPAFenceCoordinateList(valid.fenceCoordinates);
    return 0;
}

// Sends the start and then the end of the permitted window as seconds, taking the artefact's times
// as local time, and logs the main fields of the handle on the way.
void libNpntHandler::sendPAFlightWindow(NpntHandle &handle)
{
    qDebug() << "r_npnt_handle->fence.maxAltitude : " << QString::number(double(handle.fence.maxAltitude), 'g', 8);
    qDebug() << "r_npnt_handle->fence.nverts : " << handle.fence.nverts;
    if (handle.params.uinNo)
        qDebug() << "r_npnt_handle->params.uinNo : " << handle.params.uinNo;
    if (handle.params.adcNumber)
        qDebug() << "r_npnt_handle->params.adcNumber: " << handle.params.adcNumber;
    qDebug() << "r_npnt_handle->params.flightStartTime : " << formatTime(handle.params.flightStartTime);
    m_commander->sendFlightStartTime(localSeconds(handle.params.flightStartTime));
    qDebug() << "r_npnt_handle->params.flightEndTime : " << formatTime(handle.params.flightEndTime);
    m_commander->sendFlightEndTime(localSeconds(handle.params.flightEndTime));
    pa_parse_status = 8;
}

void libNpntHandler::sendGeoFenceToRPAS(libNpntHandler::GEOFENCE_STATE state)
{
    // Without an accepted slot there is no fence to send, so valid_PA_npnt_handle_num has to be
    // set before this call.
    if (valid_PA_npnt_handle_num < 0 || valid_PA_npnt_handle_num >= kSlots)
        return;
    const NpntHandle &valid = r_npnt_handle[valid_PA_npnt_handle_num];
    qDebug() << "sending geofence to ardupilot " << valid.fenceCoordinates.size();
    // The return point comes from the data helper, not from the artefact.
    const double rtlLat = m_dataHelper->getGeofenceRTLLatitude();
    const double rtlLon = m_dataHelper->getGeofenceRTLLongitude();
    qDebug().noquote() << "GEofence RTL cord Lat " + QString::number(rtlLat, 'g', 6) + ", Long" + QString::number(rtlLon, 'g', 6);
    if (state != GEOFENCE_UPLOAD && state != GEOFENCE_UPLOAD_AGAIN)
        return;
    // Fence indexes are 8-bit: a fence that does not fit is not half sent.
    if (valid.fenceCoordinates.size() + 1 > MavlinkAdapter::kMaxFencePoints) {
        // The size test adds 1 because the return point takes a fence index as well.
        qWarning() << "libNpntHandler: fence of" << valid.fenceCoordinates.size() << "points not sent";
        return;
    }
    // The slot keeps the artefact's own vertices: the return point is added to what is sent only,
    // so a second upload sends the same fence as the first.
    const QList<QGeoCoordinate> vertices = valid.fenceCoordinates;
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_ENABLE"), 1, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_TYPE"), 4, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_ACTION"), 1, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_MARGIN"), 1, 2);
    // FENCE_TOTAL (the return point counted), then every point and its fetch.
    adapter->writeGeoFence(vertices, rtlLat, rtlLon);
}

// Copies the chosen file into the plan's NPNT folder, checks it there, and sends fence, id, time
// window and file to the vehicle only if it is accepted. Returns 0 on acceptance and -1 otherwise.
// paUploadStatus is emitted only for a failed check, not for a missing plan or an unusable path.
int libNpntHandler::readPermissionArtifactsFromXmlFile(QString xmlFilePath)
{
    // requestDroneLogFile reads this flag: for an artefact loaded from a file it does not set up
    // the upload of the log.
    pa_from_xml_file = true;
    const QString plan = currentPlanFolder();
    // Without a plan the folder would be "/NPNT/" at the root of the file system.
    if (plan.isEmpty())
        return -1;
    m_fileStore->setNpntFolder(plan);
    const QString folder = NpntFileStore::ensureFolder(m_fileStore->getNpntFolder());
    const QString path = xmlFilePath.startsWith(QLatin1String("file:")) ? QUrl(xmlFilePath).toLocalFile() : xmlFilePath;
    const QFileInfo chosen(path);
    if (path.isEmpty() || !chosen.isFile())
        return -1;
    const QString fileName = chosen.fileName();
    if (!isSafePathName(fileName))
        return -1;
    const QString destination = folder + fileName;
    const QFileInfo target(destination);
    // The user may pick the file that already lies in the folder. Comparing canonical paths, with
    // links resolved, keeps the removal below from deleting the very file that was chosen.
    if (!target.exists() || target.canonicalFilePath() != chosen.canonicalFilePath()) {
        // QFile::copy does not overwrite, so a different file of the same name has to go first.
        QFile::remove(destination);
        if (!QFile::copy(path, destination)) {
            qWarning() << "libNpntHandler: cannot copy the artefact to" << destination;
            return -1;
        }
    }
    qDebug() << "Artifact file downloaded ";
    // Slot 0 is overwritten by this check.
    pa_verified = false;
    const int result = verifyArtifactFile(fileName);
    qDebug() << "authenticateAndLoadPA : " << result;
    NpntHandle &slot0 = r_npnt_handle[0];
    if (result == 0) {
        // Set before the fence upload, which returns without sending while no slot is chosen.
        valid_PA_npnt_handle_num = 0;
        pa_verified = true;
        sendGeoFenceToRPAS(GEOFENCE_UPLOAD);
        // Here the id is the artefact's own, while for a bundle it is the id under which the
        // server offered it.
        testId = textOf(slot0.permissionArtifactId);
        m_commander->sendPermissionArtifactId(testId);
        qDebug().noquote() << "\nValid PA number " << 1 << "\n";
        sendPAFlightWindow(slot0);
        m_commander->sendPAToRpas(folder + fileName, 1);
        m_dataHelper->setPAFenceCoordinateList(slot0.fenceCoordinates);
        // Comes last because sendPAFlightWindow has just set the status to 8.
        pa_parse_status = 10;
        return 0;
    }
    const QString head = QStringLiteral("Failed To verify Permission Artifacts");
    QString text = head;
    switch (result) {
    case -16: text = head + QStringLiteral("<br>Invalid UIN : ") + textOf(slot0.params.uinNo); break;
    case -15: text = head + QStringLiteral("<br>Invalid Operator Id : ") + textOf(slot0.operatorId); break;
    case -14: text = head + QStringLiteral("<br>Invalid Drone Id : ") + textOf(slot0.UUID); break;
    case -13: text = head + QStringLiteral("<br>Invalid Time"); break;
    case -10: text = head + QStringLiteral("<br>Invalid Geo fence"); break;
    // Both a failed key check and a -1 from the artefact check end up here.
    case -1:
        text = head + QStringLiteral("<br>Somethng wrong with signature");
        pa_parse_status = 5;
        break;
    default: break;
    }
    emit paUploadStatus(text);
    return -1;
}

// Unpacks and checks a bundle that already lies in the plan's folder as "<paId>.zip". A result of
// 0 means that the bundle was unpacked and examined; if none of its artefacts is valid,
// selectValidPermissionArtifact tells the user through sendToMessageBox.
int libNpntHandler::loadDownloadedPABundle(QString paId)
{
    // The id names the archive: one plain file name only.
    if (!isSafePathName(paId)) {
        qWarning() << "libNpntHandler: bundle id refused" << paId;
        return -1;
    }
    const QString plan = currentPlanFolder();
    if (plan.isEmpty())
        return -1;
    pa_from_xml_file = false;
    testId = paId;
    m_fileStore->setNpntFolder(plan);
    const QString folder = NpntFileStore::ensureFolder(m_fileStore->getNpntFolder());
    if (!storeBundleArtefacts(folder, folder + testId + QStringLiteral(".zip"))) {
        // handleBundleReply uses the same 14 for a bundle that could not be stored or unpacked.
        pa_parse_status = 14;
        return -1;
    }
    m_commander->sendPermissionArtifactId(testId);
    qDebug() << "Artifact file downloaded ";
    const int result = selectValidPermissionArtifact();
    qDebug() << "authenticateAndLoadPA : " << result;
    if (result == 0)
        sendGeoFenceToRPAS(GEOFENCE_UPLOAD);
    return 0;
}

int libNpntHandler::loadPAToRPAS()
{
    // Needs an open serial link and an accepted slot; without either, nothing is sent and the
    // result is 1.
    if (!MySerialPort::getInstance()->isSerialPortOpen() || !validSlot())
        return 1;
    pa_parse_status = 10;
    // Slots count from 0 and file names from 1, so slot 2 sends permission_artifact_3.xml.
    m_commander->sendPAToRpas(NpntFileStore::ensureFolder(m_fileStore->getNpntFolder())
                                  + bundleArtefactName(valid_PA_npnt_handle_num + 1),
                              1);
    return 0;
}

// The four artefacts of the archive into the folder; only "permission_artifact_<n>.xml" entries are
// taken, so nothing else of a downloaded archive lands on disk.
bool libNpntHandler::storeBundleArtefacts(const QString &folder, const QString &archive)
{
    QString error;
    // The artefacts are read into memory before any file in the folder is touched, so a damaged
    // archive leaves the earlier files as they were.
    const QMap<int, QByteArray> artefacts = readBundleArtefacts(archive, &error);
    if (artefacts.isEmpty()) {
        qWarning() << "libNpntHandler: bundle not extracted:" << error;
        emit paUploadStatus(QStringLiteral("The permission bundle could not be extracted: ") + error);
        return false;
    }
    // The artefacts of an earlier bundle must not stand in for missing ones of this one.
    for (int n = 1; n <= kSlots; ++n)
        QFile::remove(folder + bundleArtefactName(n));
    for (auto it = artefacts.cbegin(); it != artefacts.cend(); ++it) {
        if (!saveFileAtomically(folder + bundleArtefactName(it.key()), it.value(), &error)) {
            qWarning() << "libNpntHandler: cannot store" << bundleArtefactName(it.key()) << error;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- artefact server

namespace {

// These paths both build the request URLs and identify the replies in handleAPIResponse, so the
// two sides have to share them. The ones ending in a slash are completed with a test id.
const QString kGenerateApi = QStringLiteral("/api/generate");
const QString kBundleApi = QStringLiteral("/api/bundle/");
const QString kVerifyApi = QStringLiteral("/api/verify");
const QString kReportApi = QStringLiteral("/api/report/");

// A file name inside a header value: a quote or a line break would end the value early.
QByteArray headerFileName(const QString &path)
{
    QByteArray name = QFile::encodeName(path);
    // a"b.xml becomes a_b.xml. Only the header text changes; the file is still opened under its
    // real name.
    for (char &c : name)
        if (c == '"' || c == '\r' || c == '\n' || c == '\\')
            c = '_';
    return name;
}

// The name goes into the header as it is, so it has to be a plain field name.
QHttpPart textPart(const QByteArray &name, const QByteArray &body)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + name + "\"");
    part.setBody(body);
    return part;
}

bool filePart(QHttpMultiPart *multi, const QByteArray &name, const QString &path, const QByteArray &type, bool mustOpen)
{
    // The multipart object owns the file, which keeps it open while the upload reads from it and
    // deletes it afterwards.
    auto *file = new QFile(path, multi);
    // With mustOpen false, a file that cannot be opened still gives a part with its headers but no
    // body. With mustOpen true nothing is appended, and the caller disposes of the multipart
    // object.
    if (!file->open(QIODevice::ReadOnly) && mustOpen)
        return false;
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data;name=\"" + name + "\"; filename=\"" + headerFileName(path) + "\"");
    part.setHeader(QNetworkRequest::ContentTypeHeader, type);
    if (file->isOpen())
        part.setBodyDevice(file);
    multi->append(part);
    return true;
}

} // namespace

// Builds the start of each request URL from the settings, or returns an empty text if the host
// setting is more than a host; sendRequest then sends nothing.
QString libNpntHandler::serverBase()
{
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    QString scheme = settings.value(QStringLiteral("NPNT/server_scheme"), QStringLiteral("http://")).toString();
    if (scheme != QLatin1String("https://"))
        scheme = QStringLiteral("http://");
    const QString host = settings.value(QStringLiteral("NPNT/server_host"), QStringLiteral("127.0.0.1")).toString().trimmed();
    // A port after the host is accepted, while even a trailing slash counts as a path and gives an
    // empty result.
    const QUrl base(scheme + host);
    // A host only: no user, path, query or fragment may ride in with the setting.
    if (host.isEmpty() || !base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty()
        || !base.path().isEmpty() || base.hasQuery() || base.hasFragment())
        return QString();
    return scheme + host;
}

// Starts the chain that ends with a checked bundle, provided there is a plan folder, a drone id
// and at least one waypoint. The result is 0 in every case; what went wrong is told through the
// signals and pa_parse_status.
int libNpntHandler::requestPermissionArtifact()
{
    pa_from_xml_file = false;
    const QString plan = currentPlanFolder();
    // Without a plan the folder would be "/NPNT/" at the root of the file system.
    if (plan.isEmpty()) {
        emit npntNotification(QStringLiteral("Mission Is Not Planed Yet !!Please Plan a Mission In Plan view"));
        emit sendToMessageBox(QStringLiteral("Mission Is Not Planed Yet !!Please Plan a Mission In Plan view"));
        return 0;
    }
    m_fileStore->setNpntFolder(plan);
    // The order of email, drone id and then coordinates is the one sendRequest expects for
    // REQUEST_GENERATE.
    QStringList args{m_dataHelper->getUserEmail(), m_dataHelper->getDroneIdProperty()};
    if (args.at(1).isEmpty()) {
        pa_parse_status = 3;
        emit npntNotification(QStringLiteral("Drone ID not loaded. Please Reconnect Drone"));
        return 0;
    }
    if (m_dataHelper->getMissionWayPointsCount() < 1) {
        const QString text = QStringLiteral("Mission Is Not Planed Yet !!Please Plan a Mission In Plan view");
        emit npntNotification(text);
        emit sendToMessageBox(text);
        return 0;
    }
    args.append(NPNT_Data_helper::getCoordinateListText(m_dataHelper->getMissionWayPointsList()));
    qDebug() << "--Sending Request To DGCA for getting PA--";
    qDebug() << "User Name : " << args.at(0);
    qDebug() << "Drone ID  : " << args.at(1);
    qDebug() << "Cordinates: " << args.at(2);
    sendRequest(REQUEST_GENERATE, args);
    return 0;
}

// Checks the arguments, builds the request for the type and sends it. The arguments are email,
// drone id and coordinates for generate, email and test id for verify, and just the test id for
// bundle and report. False means that nothing was sent; true only that the request is under way,
// as its outcome arrives in handleAPIResponse.
bool libNpntHandler::sendRequest(int type, QStringList args)
{
    // Relies on REQUEST_GENERATE being the lowest and REQUEST_REPORT the highest request type; a
    // new type has to lie between them.
    if (type < REQUEST_GENERATE || type > REQUEST_REPORT || args.isEmpty())
        return false;
    // The ids that end a path are plain names, or nothing goes out.
    if ((type == REQUEST_BUNDLE || type == REQUEST_REPORT) && !isSafePathName(args.at(0))) {
        qWarning() << "libNpntHandler: test id refused" << args.at(0);
        return false;
    }
    if (type == REQUEST_VERIFY && (args.size() < 2 || !isSafePathName(args.at(1)))) {
        qWarning() << "libNpntHandler: no usable test id for the log upload";
        return false;
    }
    if (type == REQUEST_GENERATE && args.size() < 3)
        return false;
    const QString base = serverBase();
    if (base.isEmpty()) {
        qWarning() << "libNpntHandler: the artefact server setting is not a host";
        return false;
    }

    QHttpMultiPart *multi = nullptr;
    QUrl url;
    if (type == REQUEST_GENERATE) {
        multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multi->append(textPart("formEmail", args.at(0).toLocal8Bit()));
        multi->append(textPart("formDroneID", args.at(1).toLocal8Bit()));
        multi->append(textPart("formTestArea", args.at(2).toLocal8Bit()));
        if (!filePart(multi, "formDronePublicKey", m_fileStore->getDronePublicKeyPath(),
                      "application/x-x509-ca-cert", true)) {
            // No reply owns the multipart object yet, so it is deleted here, and the file object
            // inside it goes with it.
            delete multi;
            pa_parse_status = 13;
            return false;
        }
        url = QUrl(base + kGenerateApi);
    } else if (type == REQUEST_VERIFY) {
        multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        multi->append(textPart("formEmail", args.at(0).toLocal8Bit()));
        multi->append(textPart("formTestID", args.at(1).toLocal8Bit()));
        for (int i = 0; i < kSlots; ++i)
            multi->append(textPart("s" + QByteArray::number(i + 1), QString::number(pa_valid_flags[i]).toUtf8()));
        // The log is optional here: without the file the part goes out with an empty body.
        filePart(multi, "s5", m_fileStore->getRawLogPath(), "application/json", false);
        url = QUrl(base + kVerifyApi);
    } else {
        // Encoding keeps the id a single path segment: "a b" is sent as "a%20b".
        const QString id = QString::fromUtf8(QUrl::toPercentEncoding(args.at(0)));
        url = QUrl(base + (type == REQUEST_BUNDLE ? kBundleApi : kReportApi) + id);
    }

    QNetworkAccessManager *manager = CloudRequest::manager();
    // The bundle and report are downloads; the artefact request and the log upload API calls.
    const QNetworkRequest request =
        CloudRequest::request(url, QByteArray(), multi ? CloudRequest::Api : CloudRequest::Transfer);
    QNetworkReply *reply = nullptr;
    if (multi) {
        if (type == REQUEST_GENERATE)
            qDebug() << "Target URL " << url;
        reply = manager->post(request, multi);
        // post() does not take ownership, and the parts have to exist until the upload ends; as a
        // child of the reply they are deleted together with it.
        multi->setParent(reply);
        qDebug() << (type == REQUEST_GENERATE ? "------Get App ID Request Send Success fully------"
                                              : "------Send Drone Log Req Success fully------");
    } else {
        reply = manager->get(request);
        // Only the GET requests, bundle and report, log their download progress.
        connect(reply, &QNetworkReply::downloadProgress, this, &libNpntHandler::downloadProgress);
    }
    CloudRequest::deliver(reply, this, &libNpntHandler::handleAPIResponse);
    return true;
}

// Handles the replies to all four requests and tells them apart by the path of their URL. Generate
// and bundle replies are taken up only with status 200, while a verify reply is evaluated with any
// status, so that a failed upload is announced too.
void libNpntHandler::handleAPIResponse(QNetworkReply *reply)
{
    if (!reply)
        return;
    // The decoded path can be compared with the plain testId, whose escapes were added in
    // sendRequest.
    const QString path = reply->url().path(QUrl::FullyDecoded);
    qDebug() << reply->url();
    const QByteArray body = reply->readAll();
    int status = CloudRequest::status(reply);
    // A body cut off (by the time-out or a dropped connection) keeps the 200 of its headers.
    if (status == 200 && reply->error() != QNetworkReply::NoError)
        status = 0;
    qDebug() << "Libnpnt request status code " << status;
    if (status == CloudRequest::TimedOutStatus)
        emit sendToMessageBox(CloudRequest::timedOutText);
    // Without a usable id, the bundle and report paths are not compared at all.
    const bool hasTest = isSafePathName(testId);

    if (status == 200) {
        if (path == kGenerateApi) {
            qDebug() << body;
            const QJsonDocument document = QJsonDocument::fromJson(body);
            const QString offered = document.isObject() ? document.object().value(QStringLiteral("testId")).toString() : QString();
            if (isSafePathName(offered)) {
                // Stored before the bundle is requested, because the bundle reply is recognised by
                // this id.
                testId = offered;
                sendRequest(REQUEST_BUNDLE, {testId});
            } else {
                qWarning() << "libNpntHandler: the generate reply offers no usable test id";
            }
        } else if (hasTest && path == kBundleApi + testId) {
            // If testId has changed since the request, the path no longer matches and the late
            // bundle is ignored.
            handleBundleReply(body);
        }
    } else {
        // For a failed log upload the verify branch below replaces this 7 with 12.
        pa_parse_status = 7;
    }

    if (path == kVerifyApi) {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        // A body that is not a JSON object, or whose success value is missing or not a boolean,
        // counts as a failed upload.
        log_upload_success = document.isObject() && document.object().value(QStringLiteral("success")).toBool(false);
        // A refused status is no accepted upload, whatever its body says.
        if (status != 200)
            log_upload_success = false;
        if (log_upload_success) {
            pa_parse_status = 11;
            qDebug() << "Log Upload Sucess";
            emit npntNotification(QStringLiteral("Logfile Uploaded Successfully"));
            // An accepted log leads straight on to the report for the same test.
            sendRequest(REQUEST_REPORT, {testId});
        } else {
            pa_parse_status = 12;
            qDebug() << "Log Upload Failed";
            emit npntNotification(QStringLiteral("Failed to Logfile Uploaded"));
        }
        qDebug() << body;
    } else if (hasTest && path == kReportApi + testId) {
        // An error page is no report.
        if (status == 200) {
            const QString file = NpntFileStore::ensureFolder(m_fileStore->getNpntFolder()) + testId + QStringLiteral(".pdf");
            QString error;
            if (saveFileAtomically(file, body, &error))
                qDebug() << "Test Report Download Success";
            else
                qWarning() << "libNpntHandler: cannot store the report" << error;
        }
    }
    qDebug() << QString::number(status);
    qDebug() << "handleAPIResponse";
}

// Stores the downloaded archive, unpacks and checks it, sends the accepted permission to the
// vehicle and records it in the plan. The archive stays in the folder as "<testId>.zip", where
// loadDownloadedPABundle can open it again by its id.
void libNpntHandler::handleBundleReply(const QByteArray &body)
{
    const QString folder = NpntFileStore::ensureFolder(m_fileStore->getNpntFolder());
    const QString archive = folder + testId + QStringLiteral(".zip");
    QString error;
    if (!saveFileAtomically(archive, body, &error)) {
        qWarning() << "libNpntHandler: cannot store the bundle" << error;
        pa_parse_status = 14;
        return;
    }
    pa_parse_status = 2;
    if (!storeBundleArtefacts(folder, archive)) {
        pa_parse_status = 14;
        return;
    }
    qDebug() << "Artifact file downloaded ";
    if (selectValidPermissionArtifact() == 0) {
        m_commander->sendPermissionArtifactId(testId);
        sendGeoFenceToRPAS(GEOFENCE_UPLOAD);
    }
    // The plan gets an entry only if an artefact was accepted, with the test id and the end of its
    // permitted flight time.
    if (const NpntHandle *valid = validSlot()) {
        if (!Planstructure::getInstance()->addPAToPlan(currentPlanFolder(), testId, valid->params.flightEndTime))
            emit paUploadStatus(QStringLiteral("The plan's permission list could not be written"));
    }
    qDebug() << "valid_PA_npnt_handle_num : " << valid_PA_npnt_handle_num;
    releaseKeys();
}

// Asks the vehicle for the log named by testId; the argument is not used. For a permission from
// the server, the finished download then triggers the upload in handleDownloadedLogFile.
void libNpntHandler::requestDroneLogFile(const QString &)
{
    if (!isSafePathName(testId)) {
        qWarning() << "libNpntHandler: no test to fetch a log for";
        return;
    }
    m_commander->requestLogFileByName(testId, 1);
    if (!pa_from_xml_file) {
        // Removing the earlier connection first means that repeated requests still lead to one
        // upload per downloaded log.
        disconnect(m_commander, &ZORV_COMMANDER::logFileDownloaded, this, nullptr);
        connect(m_commander, &ZORV_COMMANDER::logFileDownloaded, this, &libNpntHandler::handleDownloadedLogFile,
                Qt::UniqueConnection);
    }
}

void libNpntHandler::handleDownloadedLogFile(QString)
{
    // sendRequest takes the log itself from the file store's raw log path, so the file has to be
    // there by now.
    sendRequest(REQUEST_VERIFY, {m_dataHelper->getUserEmail(), testId});
}

void libNpntHandler::downloadReportPDF(const QString &)
{
    // The report is always that of the current testId; sendRequest refuses an id that is not a
    // plain name.
    sendRequest(REQUEST_REPORT, {testId});
}

void libNpntHandler::downloadProgress(qlonglong recieved, qlonglong total)
{
    // Qt reports a total of -1 while the size of the download is unknown.
    qDebug() << recieved << total;
}
