/*
 * Keeps a list of drone id and name pairs in memory, backed by a binary file, and tracks which
 * drone is current. The file is loaded once at construction; lookups then use the list, and
 * addDroneIDToFile changes it and rewrites the whole file. A registration call parks its id and
 * name as pending, and the reply handler adds that pair once the server has accepted it. The drone
 * ids listed by the cloud are kept apart, in memory only, and replaced by each status reply.
 */
#include "cloud/dronedetailshelper.h"

#include "base/cloudrequest.h"
#include "base/savefile.h"
#include "cloud/apiprocessor.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"

#include <QDataStream>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

const QString DroneDetailsHelper::fileName = QStringLiteral("droneDetails.zorv");

DroneDetailsHelper *DroneDetailsHelper::getInstance()
{
    static DroneDetailsHelper *instance = new DroneDetailsHelper();
    return instance;
}

DroneDetailsHelper::DroneDetailsHelper()
    : QObject(nullptr), m_zorvCommander(ZORV_COMMANDER::getInstance())
{
    // After Unreadable the file may still hold good records that the empty list in memory lacks,
    // so writeStore() must not replace it.
    m_storeWritable = loadStore(fileName, &m_records) != LoadResult::Unreadable;
    setDroneNameProperty(m_currentDroneName);
}

DroneDetailsHelper::~DroneDetailsHelper() = default;

// ---- The file ----

QByteArray DroneDetailsHelper::encodeStore(const QList<DroneDetailsRecord> &records)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // The layout is the magic number, a record count, then an id and a name for each record.
    // loadStore() reads in the same order, so the two must change together.
    out << magic;
    out.setVersion(QDataStream::Qt_5_12);
    out << quint32(records.size());
    for (const DroneDetailsRecord &r : records)
        out << r.droneId << r.droneName;
    return data;
}

namespace {
bool keepAside(const QString &path)
{
    QString target = path + QStringLiteral(".bad");
    // Finds the first free name, so an earlier copy is not overwritten: with ".bad" and ".bad.1"
    // present, the file becomes ".bad.2".
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".bad.") + QString::number(n);
    if (!QFile::rename(path, target)) {
        qDebug() << "DroneDetailsHelper: cannot keep the damaged store aside as" << target;
        return false;
    }
    qDebug() << "DroneDetailsHelper: damaged store kept as" << target;
    return true;
}
} // namespace

DroneDetailsHelper::LoadResult DroneDetailsHelper::loadStore(const QString &path, QList<DroneDetailsRecord> *records)
{
    records->clear();
    QFile file(path);
    if (!file.exists()) {
        QString error;
        // The first 4 bytes are the magic number alone, without a count. loadStore() accepts that
        // as a store with no records.
        if (!saveFileAtomically(path, encodeStore({}).left(4), &error))
            qDebug() << "DroneDetailsHelper: cannot create" << path << error;
        return LoadResult::Created;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "DroneDetailsHelper: cannot read" << path << "- it is left as it is";
        return LoadResult::Unreadable;
    }
    const QByteArray content = file.readAll();
    file.close();

    QDataStream in(content);
    quint32 head = 0;
    in >> head;
    // An empty file fails here as well, because reading the number runs past the end.
    bool good = in.status() == QDataStream::Ok && head == magic;
    QList<DroneDetailsRecord> loaded;
    if (good && !in.atEnd()) {
        quint32 count = 0;
        in >> count;
        // The status is checked on each turn so that a damaged count ends the loop when the data
        // runs out, instead of driving billions of turns.
        for (quint32 i = 0; in.status() == QDataStream::Ok && i < count; ++i) {
            DroneDetailsRecord r;
            in >> r.droneId >> r.droneName;
            if (in.status() == QDataStream::Ok)
                loaded.append(r);
        }
        // All or nothing: if the count says 3 and the data ends inside the third record, the two
        // read before it are not handed out either, and the file is treated as damaged.
        good = in.status() == QDataStream::Ok;
    }
    if (good) {
        *records = loaded;
        return LoadResult::Loaded;
    }
    // The bytes may still hold records worth recovering by hand: move them out of the next
    // write's way before starting afresh.
    if (!content.isEmpty() && !keepAside(path))
        return LoadResult::Unreadable;
    QString error;
    if (!saveFileAtomically(path, encodeStore({}).left(4), &error))
        qDebug() << "DroneDetailsHelper: cannot reset" << path << error;
    return LoadResult::KeptAside;
}

void DroneDetailsHelper::writeStore()
{
    if (!m_storeWritable) {
        qDebug() << "DroneDetailsHelper: the store could not be read, so it is not overwritten";
        return;
    }
    QString error;
    if (!saveFileAtomically(fileName, encodeStore(m_records), &error))
        qDebug() << "DroneDetailsHelper: cannot write" << fileName << error << "- the old file is kept";
}

// ---- Records and the current drone ----

void DroneDetailsHelper::setDroneNameProperty(QString value)
{
    m_droneNameProperty = value;
    // Emitted on each call, even when the name is unchanged.
    emit droneNamePropertyChanged(value);
}

int DroneDetailsHelper::getCurrentDroneRegisteredStatus()
{
    const QString reported = NPNT_Data_helper::getInstance()->getDroneIdProperty();
    // "NA" stands in when no id is reported. If no record matches, this id stays current and the
    // name becomes "NA".
    m_currentDroneId = reported.isEmpty() ? QStringLiteral("NA") : reported;
    for (const DroneDetailsRecord &r : qAsConst(m_records)) {
        if (r.droneId == m_currentDroneId) {
            setCurrentDroneID(r.droneId, r.droneName);
            return 1;
        }
    }
    m_currentDroneName = QStringLiteral("NA");
    return 0;
}

// Looking up an id also makes the matching record the current drone. A record without a name does
// not count as registered, but the walk goes on past it, so a later record with the same id and a
// name still gives 1.
int DroneDetailsHelper::getDroneRegisteredStatus(QString m_droneID)
{
    // A copy: setCurrentDroneID does not touch the list, but the walk must not depend on that.
    const QList<DroneDetailsRecord> records = m_records;
    for (const DroneDetailsRecord &r : records) {
        if (r.droneId == m_droneID) {
            setCurrentDroneID(r.droneId, r.droneName);
            if (!r.droneName.isEmpty())
                return 1;
        }
    }
    return 0;
}

int DroneDetailsHelper::getDroneNameRegisteredStatus(QString m_droneName) const
{
    for (const DroneDetailsRecord &r : m_records) {
        if (r.droneName == m_droneName)
            return 1;
    }
    return 0;
}

QStringList DroneDetailsHelper::readDronesIDsFromFile() const
{
    // Same order and length as readDroneNamesFromFile(), so an index taken from one list fits the
    // other while the records are unchanged.
    QStringList ids;
    for (const DroneDetailsRecord &r : m_records)
        ids.append(r.droneId);
    return ids;
}

QStringList DroneDetailsHelper::readDroneNamesFromFile() const
{
    QStringList names;
    for (const DroneDetailsRecord &r : m_records)
        names.append(r.droneName);
    return names;
}

QStringList DroneDetailsHelper::uniqueDroneNames() const
{
    // Names keep the order of their first appearance: "x", "", "y", "x" gives "x", "y".
    QStringList names;
    for (const DroneDetailsRecord &r : m_records) {
        if (!r.droneName.isEmpty() && !names.contains(r.droneName))
            names.append(r.droneName);
    }
    return names;
}

void DroneDetailsHelper::addDroneIDToFile(QString m_droneID, QString droneName)
{
    // This lookup makes a record it finds current under its old name, which is why the current
    // drone is set again at the end with the new one.
    if (getDroneRegisteredStatus(m_droneID) == 1)
        replaceDroneName(m_droneID, droneName);
    else
        m_records.append({m_droneID, droneName});
    writeStore();
    setDroneNameProperty(droneName);
    setCurrentDroneID(m_droneID, droneName);
}

void DroneDetailsHelper::setCurrentDroneID(QString droneId, QString droneName)
{
    m_currentDroneId = droneId;
    m_currentDroneName = droneName;
}

void DroneDetailsHelper::setCurrentDroneID(QString m_droneId)
{
    // The current name is left as it was; use the overload with two arguments to change both.
    m_currentDroneId = m_droneId;
}

void DroneDetailsHelper::replaceDroneName(QString droneId, QString droneName)
{
    for (DroneDetailsRecord &r : m_records) {
        // No early exit, as the list may hold several records with one id, and all of them get the
        // new name.
        if (r.droneId == droneId)
            r = {droneId, droneName};
    }
}

bool DroneDetailsHelper::getDroneIDStatus() const
{
    // False until a status reply has filled the cloud list, and again after one that failed.
    return m_cloudDroneIds.contains(NPNT_Data_helper::getInstance()->getDroneIdProperty());
}

// ---- Cloud ----

void DroneDetailsHelper::registerdrone()
{
    RestApiHelper::getInstance()->checkDroneRegistrationStatus(m_currentDroneId, m_currentDroneName);
}

void DroneDetailsHelper::registerdroneProcess(QString droneId, QString droneName)
{
    RestApiHelper::getInstance()->checkDroneRegistrationStatus(droneId, droneName);
}

namespace {
// Shared by the POST that registers a drone and the GET that lists them; both go to the same URL
// and differ in the method and the body.
QNetworkRequest registrationRequest()
{
    ServerConfiguration *config = ServerConfiguration::getInstance();
    QNetworkRequest request = config->cloudRequest(config->getDroneRegistrationUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}
} // namespace

bool DroneDetailsHelper::registrationSucceeded(int httpStatus, const QString &body)
{
    // The status alone does not decide: a 200 whose body contains this text is a refusal.
    return (httpStatus == 200 || httpStatus == 201) && !body.contains(QLatin1String("Drone ownership check failed"));
}

void DroneDetailsHelper::callDroneRegAPI(QString droneID, QString DroneName)
{
    // Parked for handle_droneRegRes(), which saves this pair and does not look for an id or a name
    // in the reply.
    m_pendingId = droneID;
    m_pendingName = DroneName;
    const QJsonObject body{{QStringLiteral("droneID"), droneID}, {QStringLiteral("droneName"), DroneName}};
    CloudRequest::deliver(
        CloudRequest::manager()->post(registrationRequest(), QJsonDocument(body).toJson(QJsonDocument::Indented)), this,
        &DroneDetailsHelper::handle_droneRegRes);
}

void DroneDetailsHelper::callGetDroneRegStatus()
{
    CloudRequest::deliver(CloudRequest::manager()->get(registrationRequest()), this,
                          &DroneDetailsHelper::handle_droneStatusRes);
}

void DroneDetailsHelper::handle_droneRegRes(QNetworkReply *reply)
{
    m_responseText = QString::fromUtf8(reply->readAll());
    m_responseCode = APIProcessor::httpStatus(reply);
    qDebug() << "DroneDetailsHelper: registration reply" << m_responseCode;
    // The record is saved before the signal, so listeners to resReceived() can already look it up.
    // A refusal is signalled too; the stored code and text tell the two apart.
    if (registrationSucceeded(m_responseCode, m_responseText))
        addDroneIDToFile(m_pendingId, m_pendingName);
    emit resReceived();
}

void DroneDetailsHelper::handle_droneStatusRes(QNetworkReply *reply)
{
    // Cleared before the reply is judged, so a failed request leaves an empty list rather than an
    // outdated one.
    m_cloudDroneIds.clear();
    const QByteArray body = reply->readAll();
    const int status = APIProcessor::httpStatus(reply);
    // An error reply lists nothing, whatever its body holds.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299) {
        const QJsonArray drones = APIProcessor::replyObject(body).value(QStringLiteral("drones")).toArray();
        for (const QJsonValue &drone : drones)
            m_cloudDroneIds.append(APIProcessor::jsonText(drone.toObject().value(QStringLiteral("drone_id"))));
    } else {
        qDebug() << "DroneDetailsHelper: drone list refused, status" << status;
    }
    // Sent after failures as well, so a listener is not left waiting.
    emit getDroneStatus();
}
