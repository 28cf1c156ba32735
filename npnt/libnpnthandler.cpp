#include "npnt/libnpnthandler.h"

#include "base/pathname.h"
#include "base/savefile.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/zorv_commander.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <quazip.h>
#include <quazipfile.h>

#include <cstdlib>
#include <ctime>

namespace {

QString bundleArtefactName(int n)
{
    return QStringLiteral("permission_artifact_%1.xml").arg(n);
}

QString textOf(const char *field)
{
    return field ? QString::fromLatin1(field) : QString();
}

QString formatTime(const tm &t)
{
    char text[32] = {0};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return QString::fromLatin1(text);
}

qint64 localSeconds(const tm &t)
{
    tm copy = t;
    copy.tm_isdst = -1;
    return qint64(std::mktime(&copy));
}

// The four bundle artefacts of the archive, by number; every other entry is left alone.
QMap<int, QByteArray> readBundleArtefacts(const QString &archive)
{
    QMap<int, QByteArray> found;
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return found;
    for (int n = 1; n <= libNpntHandler::kSlots; ++n) {
        if (!zip.setCurrentFile(bundleArtefactName(n), QuaZip::csSensitive))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            continue;
        found.insert(n, entry.readAll());
        entry.close();
    }
    zip.close();
    return found;
}

std::function<QString()> &planFolderProvider()
{
    static std::function<QString()> provider;
    return provider;
}

QString currentPlanFolder()
{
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
    npnt_init_context(&verify_context);
    // The vehicle endpoint reads the digest and test id of this, the one handler; its notification
    // entries go the way of the endpoint's own.
    m_commander->setArtefactDigestProvider([this] { return QString::fromLatin1(getArtefactDigestText()); });
    m_commander->setTestIdProvider([this] { return testId; });
    connect(this, &libNpntHandler::npntNotification, m_commander, &ZORV_COMMANDER::npntNotification);
}

libNpntHandler::~libNpntHandler()
{
    m_commander->setArtefactDigestProvider({});
    m_commander->setTestIdProvider({});
    releaseKeys();
}

void libNpntHandler::releaseKeys()
{
    EVP_PKEY_free(cert_public_key);
    cert_public_key = nullptr;
}

const NpntHandle *libNpntHandler::validSlot() const
{
    if (valid_PA_npnt_handle_num < 0 || valid_PA_npnt_handle_num >= kSlots)
        return nullptr;
    return &r_npnt_handle[valid_PA_npnt_handle_num];
}

// ---------------------------------------------------------------- checks

int libNpntHandler::checkCertificateKey()
{
    qDebug() << "--------------Extracting Pub key and certificate-----------";
    const QByteArray path = QFile::encodeName(m_fileStore->getPermissionArtifactPath());
    uint32_t length = 0;
    char *buffer = readFileToBuffer(path.constData(), &length);
    if (!buffer || length == 0) {
        std::free(buffer);
        qDebug() << "Unable to load the xml file into buffer";
        return -1;
    }
    const QByteArray xml(buffer, int(length));
    std::free(buffer);

    QXmlStreamReader reader(xml);
    bool found = false;
    QString certificate;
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
    for (int i = 0; i < 5 && (certificate.endsWith(QLatin1Char('\r')) || certificate.endsWith(QLatin1Char('\n'))); ++i)
        certificate.chop(1);
    if (certificate.isEmpty()) {
        qDebug() << "Failed to extract certificate data";
        return -1;
    }
    const QByteArray pem = "-----BEGIN CERTIFICATE-----\n" + certificate.toLatin1() + "\n-----END CERTIFICATE-----\n";
    BIO *bio = BIO_new_mem_buf(pem.constData(), pem.size());
    X509 *x509 = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!x509) {
        qDebug() << "Failed to load the certificate into memory";
        return -1;
    }
    releaseKeys();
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
    if (npnt_handle_num < 0 || npnt_handle_num >= kSlots)
        return -1;
    NpntHandle &handle = r_npnt_handle[npnt_handle_num];
    const QByteArray path = QFile::encodeName(m_fileStore->getPermissionArtifactPath());
    uint32_t length = 0;
    char *raw = readFileToBuffer(path.constData(), &length);
    uint16_t textLength = 0;
    char *text = base64Encode(reinterpret_cast<const unsigned char *>(raw ? raw : ""), raw ? length : 0, &textLength);
    std::free(raw);
    if (!text) {
        qDebug() << "Unable mavlink_msg_mission_request_sendto convert the PA raw data to base64";
        return -1;
    }
    npnt_reset_handle(&verify_context, &handle);
    handle.strictChecks = strict ? 1 : 0;
    int code = npnt_load_artifact(&verify_context, &handle, text, textLength, true);
    std::free(text);
    qDebug() << "ret from load_artifact" << code;
    if (code == 0 && m_dataHelper->getDroneIdProperty() != textOf(handle.UUID))
        code = NPNT_BAD_UUID;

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
    pa_parse_status = code == 0 ? 4 : 5;
    emit npntNotification(QStringLiteral("Permission Artifact ") + textOf(handle.permissionArtifactId) + QString::fromLatin1(suffix));
    return code;
}

int libNpntHandler::verifyArtifactFile(QString fileName)
{
    qDebug().noquote() << "\n\nGoing to verify  " + fileName;
    m_fileStore->setPermissionArtifactFileName(fileName);
    npnt_handle_num = 0;
    if (checkCertificateKey() != 0) {
        pa_parse_status = 5;
        qDebug() << "Failed to extract Public Key from demo XML!\n";
        return -1;
    }
    const int result = verifyPermissionArtifact(true);
    qDebug() << " result of load_artifact : " << result;
    return int(int16_t(result));
}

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
    npnt_handle_num = -1;
    valid_PA_npnt_handle_num = -1;
    for (int &flag : pa_valid_flags)
        flag = 0;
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
        const char *uin = r_npnt_handle[valid_PA_npnt_handle_num].params.uinNo;
        if (!uin || !*uin)
            verifyBundleArtifact(valid_PA_npnt_handle_num + 1);
    }
    qDebug().noquote() << "\nValid PA number " << valid_PA_npnt_handle_num + 1 << "\n";
    NpntHandle &valid = r_npnt_handle[valid_PA_npnt_handle_num];
    sendPAFlightWindow(valid);
    m_dataHelper->setPAFenceCoordinateList(valid.fenceCoordinates);
    return 0;
}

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
    if (valid_PA_npnt_handle_num < 0 || valid_PA_npnt_handle_num >= kSlots)
        return;
    NpntHandle &valid = r_npnt_handle[valid_PA_npnt_handle_num];
    qDebug() << "sending geofence to ardupilot " << valid.fenceCoordinates.size();
    const double rtlLat = m_dataHelper->getGeofenceRTLLatitude();
    const double rtlLon = m_dataHelper->getGeofenceRTLLongitude();
    qDebug().noquote() << "GEofence RTL cord Lat " + QString::number(rtlLat, 'g', 6) + ", Long" + QString::number(rtlLon, 'g', 6);
    if (state != GEOFENCE_UPLOAD && state != GEOFENCE_UPLOAD_AGAIN)
        return;
    // Fence indexes are 8-bit: a fence that does not fit is not half sent.
    if (valid.fenceCoordinates.size() + 1 > MavlinkAdapter::kMaxFencePoints) {
        qWarning() << "libNpntHandler: fence of" << valid.fenceCoordinates.size() << "points not sent";
        return;
    }
    const QList<QGeoCoordinate> vertices = valid.fenceCoordinates;
    QGeoCoordinate returnPoint;
    returnPoint.setLatitude(rtlLat);
    returnPoint.setLongitude(rtlLon);
    valid.fenceCoordinates.prepend(returnPoint);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_ENABLE"), 1, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_TYPE"), 4, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_ACTION"), 1, 2);
    adapter->sendMavlinkMessage(QStringLiteral("FENCE_MARGIN"), 1, 2);
    // FENCE_TOTAL (the return point counted), then every point and its fetch.
    adapter->writeGeoFence(vertices, rtlLat, rtlLon);
}

int libNpntHandler::readPermissionArtifactsFromXmlFile(QString xmlFilePath)
{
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
    if (!target.exists() || target.canonicalFilePath() != chosen.canonicalFilePath()) {
        QFile::remove(destination);
        if (!QFile::copy(path, destination)) {
            qWarning() << "libNpntHandler: cannot copy the artefact to" << destination;
            return -1;
        }
    }
    qDebug() << "Artifact file downloaded ";
    const int result = verifyArtifactFile(fileName);
    qDebug() << "authenticateAndLoadPA : " << result;
    NpntHandle &slot0 = r_npnt_handle[0];
    if (result == 0) {
        valid_PA_npnt_handle_num = 0;
        sendGeoFenceToRPAS(GEOFENCE_UPLOAD);
        testId = textOf(slot0.permissionArtifactId);
        m_commander->sendPermissionArtifactId(testId);
        qDebug().noquote() << "\nValid PA number " << 1 << "\n";
        sendPAFlightWindow(slot0);
        m_commander->sendPAToRpas(folder + fileName, 1);
        m_dataHelper->setPAFenceCoordinateList(slot0.fenceCoordinates);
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
    case -1:
        text = head + QStringLiteral("<br>Somethng wrong with signature");
        pa_parse_status = 5;
        break;
    default: break;
    }
    emit paUploadStatus(text);
    return -1;
}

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
    const QMap<int, QByteArray> artefacts = readBundleArtefacts(folder + testId + QStringLiteral(".zip"));
    if (artefacts.isEmpty()) {
        pa_parse_status = 14;
        return -1;
    }
    // The artefacts of an earlier bundle must not stand in for missing ones of this one.
    for (int n = 1; n <= kSlots; ++n)
        QFile::remove(folder + bundleArtefactName(n));
    for (auto it = artefacts.cbegin(); it != artefacts.cend(); ++it) {
        QString error;
        if (!saveFileAtomically(folder + bundleArtefactName(it.key()), it.value(), &error)) {
            qWarning() << "libNpntHandler: cannot store" << bundleArtefactName(it.key()) << error;
            pa_parse_status = 14;
            return -1;
        }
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
    if (!MySerialPort::getInstance()->isSerialPortOpen() || !validSlot())
        return 1;
    pa_parse_status = 10;
    m_commander->sendPAToRpas(NpntFileStore::ensureFolder(m_fileStore->getNpntFolder())
                                  + bundleArtefactName(valid_PA_npnt_handle_num + 1),
                              1);
    return 0;
}

void libNpntHandler::requestPermissionArtifact() {}

void libNpntHandler::requestDroneLogFile(const QString &) {}

void libNpntHandler::downloadReportPDF(const QString &) {}
