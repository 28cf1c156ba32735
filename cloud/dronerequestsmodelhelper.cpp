/*
 * Exchanges a pilot's service requests with the cloud and keeps the fetched list as parallel
 * columns of text, where one row index picks the same request in every column. Cloud calls go out
 * through send(), which is told which member receives the reply; that handler parses it with
 * readReply(), updates the state and emits signals. The calls build on one another: fetching the
 * list drops the selection, selecting a row stores its id, and start and stop send that id. A
 * start for a given drone is first parked in m_pendingStart, and the handler of the registration
 * reply either carries it out or drops it.
 */
#include "cloud/dronerequestsmodelhelper.h"

#include "base/cloudrequest.h"
#include "base/streamtarget.h"
#include "cloud/apiprocessor.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "mission/selectplanbackend.h"
#include "cloud/accountservices.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace {
// Beyond this a minutes figure is no flight time; it also keeps the conversion to whole numbers defined.
constexpr double kMaxMinutes = 1e12;
const QString kStreamKey = QStringLiteral("streamKey");
} // namespace

DroneRequestsmodelHelper *DroneRequestsmodelHelper::getInstance()
{
    // Created on the first call and without a parent; nothing here deletes it, so callers can keep
    // the pointer.
    static DroneRequestsmodelHelper *instance = new DroneRequestsmodelHelper();
    return instance;
}

DroneRequestsmodelHelper::DroneRequestsmodelHelper(QObject *parent) : QObject(parent) {}

QString DroneRequestsmodelHelper::jsonKey(Field field)
{
    // The enum value is the index into this array, so the order must match Field: Lat is 6 and
    // gives "lat", Lon is 7 and gives "long". A text left out would still compile, shift the later
    // keys and leave the last one empty.
    static const std::array<QString, FieldCount> keys = {
        QStringLiteral("id"), QStringLiteral("requester"), QStringLiteral(" pilot"), QStringLiteral("flight_id"),
        QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("lat"), QStringLiteral("long"),
        QStringLiteral("address"), QStringLiteral("request_created_time"), QStringLiteral("request_accepted_time"),
        QStringLiteral("request_completed_time"), QStringLiteral("invoice_id"), QStringLiteral("slot"),
        QStringLiteral("first_name"), QStringLiteral("last_name"), QStringLiteral("phone"), QStringLiteral("country"),
        QStringLiteral("state"), QStringLiteral("username")};
    return field >= 0 && field < FieldCount ? keys[field] : QString();
}

// ---- The table ----

QString DroneRequestsmodelHelper::field(Field which, int index) const
{
    // Just the row is range-checked, not the column, so callers must pass a real column and not
    // FieldCount. A row of -1, the value for no selection, yields an empty string.
    const QStringList &list = m_fields[which];
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

QVariant DroneRequestsmodelHelper::getDataList() const
{
    qDebug() << "String list : " << m_fields[Title];
    return QVariant::fromValue(m_fields[Title]);
}

void DroneRequestsmodelHelper::clearRequestList()
{
    // The columns are emptied together because rowCount() looks at the Id column alone and the
    // getters rely on equal lengths. The selected index and request id are left as they are.
    for (QStringList &list : m_fields)
        list.clear();
    emit dataListPropertyChanged();
}

void DroneRequestsmodelHelper::addNewRequestItem(QString pid, QString prequester, QString ppilot, QString pflight_id,
                                                 QString ptitle, QString pdescription, QString plat, QString plon,
                                                 QString paddress, QString prequest_created_time,
                                                 QString prequest_accepted_time, QString prequest_completed_time,
                                                 QString pinvoice_id, QString pslot, QString first_name,
                                                 QString last_name, QString phone, QString country, QString state,
                                                 QString username)
{
    // Pointers to the by-value parameters, good until this method returns. Their order must follow
    // Field, since position f goes to column f; two swapped entries would compile and put texts
    // under the wrong getter.
    const std::array<const QString *, FieldCount> values = {
        &pid, &prequester, &ppilot, &pflight_id, &ptitle, &pdescription, &plat, &plon, &paddress,
        &prequest_created_time, &prequest_accepted_time, &prequest_completed_time, &pinvoice_id, &pslot,
        &first_name, &last_name, &phone, &country, &state, &username};
    for (int f = 0; f < FieldCount; ++f)
        m_fields[f].append(*values[f]);
}

// Puts "None" in front of the entries, so table row 0 sits at position 1 of the result and an
// empty table still gives one entry. setCurrentDroneRequestIDIndex() takes table rows, so a
// position from this list must be lowered by one first; "None" then becomes -1, which selects
// nothing.
static QStringList noneThen(const QStringList &entries, const char *title)
{
    qDebug() << title;
    QStringList out{QStringLiteral("None")};
    for (const QString &entry : entries) {
        qDebug() << "-->>>>>> " << entry;
        out << entry;
    }
    return out;
}

QVariant DroneRequestsmodelHelper::getDroneRequestIDList() const
{
    return QVariant::fromValue(noneThen(m_fields[Id], "-->>>>>> getDroneRequestIDList "));
}

QVariant DroneRequestsmodelHelper::getDroneRequestTitleList() const
{
    return QVariant::fromValue(noneThen(m_fields[Title], "-->>>>>> getDroneRequestTitleList "));
}

// ---- Selection ----

void DroneRequestsmodelHelper::setCurrentDroneRequestIDIndex(int pId)
{
    m_currentRequestIndex = pId;
    // The id is copied out of the table, so it outlives a later clearRequestList(). An index
    // outside the table is still stored as given, but the id becomes empty.
    m_currentDroneRequestID = field(Id, pId);
    qDebug() << "----> setCurrentDroneRequestIDIndex() currentDroneRequestID-" << pId << " preqID:"
             << m_currentDroneRequestID;
}

int DroneRequestsmodelHelper::getCurrentDroneRequestIDIndex() const
{
    qDebug() << "----> getCurrentDroneRequestIDIndex() currentDroneRequestID-" << m_currentRequestIndex;
    return m_currentRequestIndex;
}

// ---- Display helpers ----

QString DroneRequestsmodelHelper::getDate(QString str) const
{
    if (str.isEmpty())
        return QStringLiteral("NA");
    // A text without a "T" comes back whole, as split() then returns it as its single part.
    return str.split(QLatin1Char('T')).first();
}

QString DroneRequestsmodelHelper::getTime(QString str) const
{
    const QStringList parts = str.split(QLatin1Char('T'));
    // Without a "T" there is no time part to show.
    if (str.isEmpty() || parts.size() < 2)
        return QStringLiteral("NA");
    // Cuts at the first dot and converts no time zone: "T10:20:30.500Z" gives "10:20:30", while
    // "T10:20:30Z" has no dot and keeps its "Z".
    return parts.at(1).split(QLatin1Char('.')).first();
}

void DroneRequestsmodelHelper::setSoftwareFlightStatus(int completed, int active, double minuts, int warnings)
{
    m_completed = completed;
    m_active = active;
    if (std::isfinite(minuts) && std::fabs(minuts) <= kMaxMinutes) {
        m_minutes = minuts;
    } else {
        qDebug() << "DroneRequestsmodelHelper: flight minutes out of range, read as 0";
        m_minutes = 0.0;
    }
    m_warnings = warnings;
    // The signals go out after all four values are stored, so a listener to the first one already
    // reads a consistent set. They are sent even when nothing changed.
    emit completedPropertyChanged();
    emit activePropertyChanged();
    emit hoursPropertyChanged();
    emit warningPropertyChanged();
}

// Both parts are cut, not rounded: 135.9 minutes gives 135 / 60 = 2 hours and 135 % 60 = 15
// minutes, shown as "02:15". Two digits is a minimum width, so 6000 minutes shows as "100:00".
QString DroneRequestsmodelHelper::getHours() const
{
    const qint64 hours = qint64(m_minutes / 60.0);
    const qint64 minutes = qint64(m_minutes) % 60;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

// ---- Requests ----

void DroneRequestsmodelHelper::send(const QString &url, const QJsonObject *body,
                                    void (DroneRequestsmodelHelper::*slot)(QNetworkReply *))
{
    const QUrl target(url);
    qDebug() << "targateUlr : " << target;
    // The drone service takes the account's own token.
    const QString token = TalvoraAccountHandler::getInstance()->getAccessToken();
    // The authorization header is built anew for each call, so a token that changed since the last
    // call is picked up.
    QNetworkRequest request =
        CloudRequest::request(target, ServerConfiguration::getInstance()->authorizationHeader(token));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkAccessManager *manager = CloudRequest::manager();
    if (!body) {
        CloudRequest::deliver(manager->get(request), this, slot);
        return;
    }
    // The body is turned into bytes before this method returns, which is why callers can pass the
    // address of a local object.
    const QByteArray data = QJsonDocument(*body).toJson(QJsonDocument::Indented);
    qDebug().noquote() << "DroneRequestsmodelHelper: request body of" << data.size() << "bytes";
    CloudRequest::deliver(manager->post(request, data), this, slot);
}

QJsonObject DroneRequestsmodelHelper::readReply(QNetworkReply *reply, int *status)
{
    // Reading drains the reply, so a second readAll() would find nothing. Handlers must take their
    // values from the returned object; the reply itself still serves for the status check.
    const QByteArray body = reply->readAll();
    *status = APIProcessor::httpStatus(reply);
    // Stored for failed replies too, and before the handlers emit droneRequestsStatus, so a
    // directly connected listener can ask getLastReplyStatus() about the outcome it is being told
    // of.
    m_lastReplyStatus = *status;
    const QJsonObject object = APIProcessor::replyObject(body);
    // Replies carry personal data and stream keys: the size and the server's message only.
    qDebug().noquote() << "DroneRequestsmodelHelper: reply" << *status << "of" << body.size() << "bytes, message"
                       << APIProcessor::jsonText(object.value(QStringLiteral("message")));
    return object;
}

void DroneRequestsmodelHelper::getRequestList()
{
    // Row numbers refer to the list about to be replaced, so the selection goes first. The old
    // rows stay readable until the reply arrives, but the request id is empty from here on and a
    // row must be selected again before a start.
    setCurrentDroneRequestIDIndex(-1);
    send(TalvoraAccountHandler::getInstance()->getPilotRequestsUrl(), nullptr,
         &DroneRequestsmodelHelper::handlegetRequestListResponse);
}

void DroneRequestsmodelHelper::handlegetRequestListResponse(QNetworkReply *reply)
{
    int status = 0;
    // A missing "requests" key, or one that holds no array, gives an empty array, so the loop
    // below simply adds no rows.
    const QJsonArray requests = readReply(reply, &status).value(QStringLiteral("requests")).toArray();
    // Done for failed replies as well: after an error the table is empty and does not show the
    // previous list.
    clearRequestList();
    for (const QJsonValue &element : requests) {
        // An element that is not an object turns into an empty one and still takes up a row, which
        // keeps table rows in step with the server's array.
        const QJsonObject request = element.toObject();
        // The fields are personal data (names, phone numbers, addresses): none goes to the log.
        std::array<QString, FieldCount> v;
        for (int f = 0; f < FieldCount; ++f)
            v[f] = APIProcessor::jsonText(request.value(jsonKey(Field(f))));
        addNewRequestItem(v[Id], v[Requester], v[Pilot], v[FlightId], v[Title], v[Description], v[Lat], v[Lon],
                          v[Address], v[RequestCreatedTime], v[RequestAcceptedTime], v[RequestCompletedTime],
                          v[InvoiceId], v[Slot], v[FirstName], v[LastName], v[Phone], v[Country], v[State],
                          v[Username]);
    }
    // The second change signal for this reply; clearRequestList() sent the first with the table
    // empty. Adding rows is silent, so this one tells views about the filled table, ahead of the
    // status message.
    emit dataListPropertyChanged();
    // An empty list from an error reply or a failed transfer is no list: only a good status says
    // the pilot has no requests.
    emit droneRequestsStatus(APIProcessor::isGoodReply(reply) ? QStringLiteral("ReceivedDroneRequestList")
                                               : QStringLiteral("FailedToGetDroneRequestList"));
}

void DroneRequestsmodelHelper::startRequest(bool continueRequest, QString droneId)
{
    // Cleared before sending, so a failed start leaves no flight id from an earlier flight behind.
    m_currentFlightId.clear();
    SelectPlanBackend *plan = SelectPlanBackend::getInstance();
    // The request id is the selection at this moment, not an argument, so a row must have been
    // selected beforehand.
    const QJsonObject body{
        {QStringLiteral("requestID"), m_currentDroneRequestID},
        {QStringLiteral("droneID"), droneId},
        {QStringLiteral("continuePreviousIfPresent"), continueRequest},
        {QStringLiteral("teamID"), AccountServices::current()->currentTeamId()},
        {QStringLiteral("project_name"), plan->getProjectName()},
        {QStringLiteral("plan_name"), plan->getPlan()},
    };
    send(TalvoraAccountHandler::getInstance()->getStartRequestUrl(), &body,
         &DroneRequestsmodelHelper::handlegetStartRequestResponse);
}

void DroneRequestsmodelHelper::handlegetStartRequestResponse(QNetworkReply *reply)
{
    int status = 0;
    const QJsonObject object = readReply(reply, &status);
    const bool ok = APIProcessor::jsonText(object.value(QStringLiteral("message"))) == QLatin1String("OK");
    // Only a good status with the server's "OK" starts a flight; the values of any other reply
    // are not taken, so the pilot is never shown an earlier flight's key as the new one.
    if (!APIProcessor::isGoodReply(reply) || !ok) {
        emit droneRequestsStatus(QStringLiteral("FailedToStartRequest"));
        return;
    }
    // The flight id and the stream values are set before setStarted() and the status signal, so
    // listeners to either can already use them.
    m_currentFlightId = APIProcessor::jsonText(object.value(QStringLiteral("flightID")));
    // A plain pointer that this class does not delete; its owner must pass null to
    // setStreamTarget() before destroying the target.
    if (m_streamTarget) {
        m_streamTarget->setStreamingBaseUrl(ServerConfiguration::getInstance()->getStreamingBaseUrl());
        m_streamTarget->setStreamKey(APIProcessor::jsonText(object.value(kStreamKey)));
        m_streamTarget->setFlightId(m_currentFlightId);
    } else {
        qDebug() << "DroneRequestsmodelHelper: no stream target, the stream key is not handed on";
    }
    setStarted(true);
    emit droneRequestsStatus(QStringLiteral("SuccessStartRequest"));
}

void DroneRequestsmodelHelper::setStarted(bool started)
{
    // startedChanged marks real changes only. A second successful start without a stop between
    // emits droneRequestsStatus again but not this signal.
    if (m_started == started)
        return;
    m_started = started;
    emit startedChanged();
}

void DroneRequestsmodelHelper::stopRequest()
{
    // The flight id comes from the last accepted start reply, while the request id is whatever is
    // selected when stop is called.
    const QJsonObject body{{QStringLiteral("flightID"), m_currentFlightId},
                           {QStringLiteral("requestID"), m_currentDroneRequestID}};
    send(TalvoraAccountHandler::getInstance()->getEndRequestUrl(), &body,
         &DroneRequestsmodelHelper::handlegetStopRequestResponse);
}

void DroneRequestsmodelHelper::handlegetStopRequestResponse(QNetworkReply *reply)
{
    int status = 0;
    readReply(reply, &status);
    // The status alone decides here; unlike a start, no "OK" message is required. After a failed
    // stop the started flag and flight id are kept, so stopRequest() can be called again.
    const bool stopped = APIProcessor::isGoodReply(reply);
    if (stopped)
        setStarted(false);
    emit droneRequestsStatus(stopped ? QStringLiteral("SuccessStopRequest") : QStringLiteral("FailedToStopRequest"));
}

void DroneRequestsmodelHelper::getDroneRegistrationStatus(QString droneId, QString droneName)
{
    const QJsonObject body{{QStringLiteral("droneID"), droneId}, {QStringLiteral("droneName"), droneName}};
    send(TalvoraAccountHandler::getInstance()->getDroneRegistrationUrl(), &body,
         &DroneRequestsmodelHelper::handlegetgetDroneRegistrationStatusResponse);
}

void DroneRequestsmodelHelper::handlegetgetDroneRegistrationStatusResponse(QNetworkReply *reply)
{
    int status = 0;
    const QJsonObject object = readReply(reply, &status);
    qDebug().noquote() << "Status code : " + QString::number(status);
    // True when the key holds non-empty text. A missing key and an empty message are treated
    // alike, so the status code alone does not settle an outcome.
    const auto has = [&object](const char *key) {
        return !APIProcessor::jsonText(object.value(QLatin1String(key))).isEmpty();
    };
    // Stays empty when the status is not listed or the expected text is absent. For example, 404
    // with "message" means not registered, 404 with just "error" means not found, and 404 with
    // neither leaves it empty.
    QString outcome;
    // A 409 counts as registered just like a 200, so a waiting start goes ahead on both.
    if (status == 200 || status == 409) {
        if (has("message"))
            outcome = QStringLiteral("DroneHasBeenRegistered");
    } else if (status == 500) {
        if (has("message"))
            outcome = QStringLiteral("DroneRegistrationError");
    } else if (status == 404) {
        if (has("message"))
            outcome = QStringLiteral("DroneIsNotRegistered");
        else if (has("error"))
            outcome = QStringLiteral("DroneNotFound");
    } else if (status == 403) {
        if (has("messages"))
            outcome = QStringLiteral("DroneRegistrationMaxLimit");
    }
    // Taken and reset before any signal goes out. A listener may call startRequestForDrone() from
    // within the signal, and a later reset would wipe the start it has just parked; it also keeps
    // one parked start from being used twice.
    const PendingStart pending = m_pendingStart;
    m_pendingStart = PendingStart();
    if (pending.waiting && outcome.isEmpty())
        outcome = QStringLiteral("DroneRegistrationNotConfirmed");
    // A check made without a waiting start stays silent when the reply matches no known case.
    if (!outcome.isEmpty())
        emit droneRequestsStatus(outcome);
    // Uses the copy, as the member is already reset. With a 409 and a message, the listener hears
    // "DroneHasBeenRegistered" first and the start is sent afterwards.
    if (pending.waiting && outcome == QLatin1String("DroneHasBeenRegistered"))
        startRequest(pending.continueRequest, pending.droneId);
}

void DroneRequestsmodelHelper::startRequestForDrone(bool continueRequest, QString droneId)
{
    // The name the drone was registered under on this station.
    const DroneDetailsHelper *drones = DroneDetailsHelper::getInstance();
    // Relies on both lists having the same row order. A drone not in the store gives -1 and is
    // still asked about, with an empty name.
    const int row = drones->readDronesIDsFromFile().indexOf(droneId);
    const QString name = row < 0 ? QString() : drones->readDroneNamesFromFile().value(row);
    // There is room for one waiting start: a second call before the reply replaces the first. It
    // is filled in before the check is sent so that the reply handler finds it.
    m_pendingStart.waiting = true;
    m_pendingStart.continueRequest = continueRequest;
    m_pendingStart.droneId = droneId;
    getDroneRegistrationStatus(droneId, name);
}
