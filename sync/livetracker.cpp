/*
 * Follows one flight from its registration to its end, sending live messages over a socket and
 * writing two CSV logs beside the plan. flight_start() picks a log id, asks the cloud for a flight
 * id when signed in, then creates the files; flight_end() adds the footers and reports the totals.
 * Between them two timers and the vehicle's status texts drive the messages, each wrapped by
 * envelope(). getTopicLocation() has to finish before startSendingLiveData(), because the socket
 * address and the messages use m_topic. The logs do not depend on the socket, so a signed-out
 * flight with a plan is still recorded.
 */
#include "sync/livetracker.h"

#include "base/cloudrequest.h"
#include "cloud/apiprocessor.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "link/handlemavlinkresponse.h"
#include "link/uiupdater.h"
#include "logs/flightstatestics.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "project/projectstructure.h"
#include "survey/surveypatterncreator.h"
#include "sync/echoclient.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUuid>

namespace {
// Six significant digits, not six decimals: 123.456789 gives "123.457" and 1234567 gives
// "1.23457e+06". Coordinates are formatted separately because this would cut them too short.
QString general(double v)
{
    return QString::number(v, 'g', 6);
}

QString nowSeconds()
{
    return QString::number(QDateTime::currentSecsSinceEpoch());
}
} // namespace

LiveTracker *LiveTracker::getInstance()
{
    static LiveTracker *instance = new LiveTracker();
    return instance;
}

LiveTracker::LiveTracker(QObject *parent) : QObject(parent)
{
    // Single-shot timers are started again by their slots after the work is done, so a slow send
    // delays the next tick and ticks never overlap.
    m_teledataTimer.setSingleShot(true);
    m_keepaliveTimer.setSingleShot(true);
    connect(&m_teledataTimer, &QTimer::timeout, this, &LiveTracker::teledataTimerSlot);
    connect(&m_keepaliveTimer, &QTimer::timeout, this, &LiveTracker::keepaliveTimerSlot);
}

// Either callback may be empty; the callers test for that and use 0 instead.
void LiveTracker::setFlightFigures(std::function<double()> coveredDistance, std::function<int()> missionPlanType)
{
    m_coveredDistance = std::move(coveredDistance);
    m_missionPlanType = std::move(missionPlanType);
}

void LiveTracker::setIntervals(int telemetryMs, int keepAliveMs)
{
    // Zero or a negative value becomes 1 ms, since a QTimer of 0 would fire on every pass of the
    // event loop. A running timer takes the new value when its slot next starts it.
    m_telemetryMs = qMax(1, telemetryMs);
    m_keepAliveMs = qMax(1, keepAliveMs);
}

bool LiveTracker::signedIn() const
{
    return TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus();
}

QString LiveTracker::get_DroneID()
{
    return NPNT_Data_helper::getInstance()->getDroneIdProperty();
}

QString LiveTracker::teamId()
{
    return TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
}

QString LiveTracker::morvaneId()
{
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(ServerConfiguration::settingsGroup);
    // Read afresh for each message, so a changed setting shows in the next one; without a stored
    // value the fixed id is used.
    return s.value(QStringLiteral("morvaneID"), QStringLiteral("6d8b0f4e-a2c5-47e1-9d36-0e7b4a9c1f82")).toString();
}

QString LiveTracker::flightLogType(const QString &text)
{
    // The order decides and case matters: "PreArm: ERROR in compass" is WARN, while "error" in
    // lower case is INFO.
    if (text.contains(QLatin1String("PreArm")))
        return QStringLiteral("WARN");
    if (text.contains(QLatin1String("ERROR")))
        return QStringLiteral("ERROR");
    return QStringLiteral("INFO");
}

void LiveTracker::getTopicLocation(QString data)
{
    Q_UNUSED(data)
    if (!signedIn()) {
        // A flight flown signed out has no messaging topic, whatever an earlier one had.
        m_topic.clear();
        // Emitted inside the call when signed out, but only after the reply when signed in, so
        // listeners must be connected before calling.
        emit topicRecd();
        return;
    }
    // Drops the previous flight's id; until a start reply brings a new one, envelope() uses the
    // project's flight id.
    m_flightId.clear();
    ServerConfiguration *config = ServerConfiguration::getInstance();
    QNetworkRequest request = config->cloudRequest(config->getCreateNewGcsSessionUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QJsonObject body{{QStringLiteral("droneID"), get_DroneID()}};
    CloudRequest::deliver(CloudRequest::manager()->post(request, QJsonDocument(body).toJson(QJsonDocument::Indented)),
                          this, &LiveTracker::handleGetTopicResponse);
}

void LiveTracker::handleGetTopicResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    // A body that is not JSON parses to an empty object, so it ends as an empty topic, as does a
    // value that is not a string.
    const QJsonValue topic = QJsonDocument::fromJson(body).object().value(QStringLiteral("upstream_topic"));
    m_topic = topic.isString() ? topic.toString() : QString();
    // The session reply carries the stream key: the topic is all the log shows of it.
    qDebug() << "api responce=" << body.size() << "bytes, status" << CloudRequest::status(reply) << "topic" << m_topic;
    // Emitted for failed replies too, so whoever waits for the topic can go on without one.
    emit topicRecd();
}

void LiveTracker::sendGet(const QString &url, void (LiveTracker::*slot)(QNetworkReply *))
{
    QNetworkRequest request = ServerConfiguration::getInstance()->cloudRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this, slot);
}

void LiveTracker::newLogFileId()
{
    // This id names both CSV files and appears in their footer, so it must be set before
    // setLogs(). Lowering the footer flag lets the new files receive theirs.
    m_logFileId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_footerFlag = false;
}

void LiveTracker::emitFlightReady()
{
    if (m_offlineLogFlag == 0) {
        emit offlineLog();
        m_offlineLogFlag = 1;
        emit flightIdRecd();
    }
    // flight_end() does nothing until this is set; both the signed-out start and any start reply,
    // good or bad, get here.
    m_flightStarted = true;
}

void LiveTracker::flight_start()
{
    // Each flight is judged on its own reply: a signed-out flight after a registered one is offline.
    m_flightStartStatus = 0;
    // Signed out, the whole start completes within this call. Signed in, the files and signals
    // wait for get_flightStartRes().
    if (!signedIn()) {
        newLogFileId();
        setLogs();
        emitFlightReady();
        return;
    }
    QString project = ProjectStructure::getInstance()->getProjectName();
    // The cloud gets bare names: project "VantrelWorkspace/Farm" becomes "Farm", and of a plan
    // path only the part after the last slash is sent.
    project.remove(QStringLiteral("VantrelWorkspace/"));
    const QString plan = SelectPlanBackend::getInstance()->getPlanName().section(QLatin1Char('/'), -1);
    const QString team = teamId();
    qDebug() << "teamId" << team;
    const QString url =
        ServerConfiguration::getInstance()->getRequestFlightIdUrl(project, plan, get_DroneID(), team);
    // Chosen before the request goes out because the reply handler names the files with it.
    newLogFileId();
    sendGet(url, &LiveTracker::get_flightStartRes);
}

void LiveTracker::get_flightStartRes(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    // A reply cut short is not a registration, whatever status its headers carried.
    m_flightStartStatus = APIProcessor::completedHttpStatus(reply);
    qDebug() << "flight start api responce=" << body.size() << "bytes" << m_flightStartStatus;
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    qDebug() << "res:" << o.value(QStringLiteral("message")).toString();
    const QJsonValue id = o.value(QStringLiteral("flightID"));
    // Stays empty when the reply brings no id, which makes envelope() fall back to the project's.
    m_flightId = id.isString() ? id.toString() : QString();
    qDebug() << "Received flight ID : " << m_flightId;
    // Has to follow the status above, which decides whether the file names get the offline prefix.
    setLogs();
    emitFlightReady();
}

void LiveTracker::get_flightEndRes(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    // Only logged: flight_end() has already closed the flight locally, so a failed report changes
    // nothing here.
    qDebug() << "flight end api responce=" << body.size() << "bytes, status" << CloudRequest::status(reply);
}

void LiveTracker::setLogs()
{
    qDebug() << "fileNameUUID:" << m_logFileId;
    const QString plan = SelectPlanBackend::getInstance()->getPlanName();
    // An absolute plan path is refused as well. The empty file names are the mark by which the
    // header and append code skip writing.
    if (plan.isEmpty() || QDir::isAbsolutePath(plan)) {
        // Without a plan there is no folder: "/Flight_Log" would land at the file-system root.
        m_teleDataCsv.setFileName(QString());
        m_flightDataCsv.setFileName(QString());
        return;
    }
    // The plan path is relative, so it resolves against the working directory. mkdir() creates
    // just the last level; if the plan's own folder is missing, the files cannot be opened and
    // their lines are dropped.
    const QString folder = plan + QStringLiteral("/Flight_Log");
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    // Only 201 counts as registered: it gives "teledata_" plus the id, while 200, or the 0 of a
    // signed-out start, gives "offline_teledata_" plus the id.
    const QString prefix = m_flightStartStatus == 201 ? QString() : QStringLiteral("offline_");
    m_teleDataCsv.setFileName(folder + QLatin1Char('/') + prefix + QStringLiteral("teledata_") + m_logFileId
                              + QStringLiteral(".csv"));
    m_flightDataCsv.setFileName(folder + QLatin1Char('/') + prefix + QStringLiteral("flightdata_") + m_logFileId
                                + QStringLiteral(".csv"));
    setCsvFileHeader();
}

void LiveTracker::setCsvFileHeader()
{
    // ReadWrite creates the file but does not empty an existing one; the header lands on the first
    // line because each flight's new id makes a new file.
    if (!m_teleDataCsv.fileName().isEmpty() && m_teleDataCsv.open(QIODevice::ReadWrite)) {
        m_teleDataCsv.write("alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n");
        m_teleDataCsv.close();
    }
    // The flag stays up until flight_end(), so calling this again during a flight keeps the first
    // start time.
    if (!m_startTimeFlag) {
        m_startTime = nowSeconds();
        m_startTimeFlag = true;
        // The end is this flight's last line, never the one of the flight before.
        m_endTime.clear();
    }
    if (!m_flightDataCsv.fileName().isEmpty() && m_flightDataCsv.open(QIODevice::ReadWrite)) {
        m_flightDataCsv.write("timestamp,type,message,\n");
        m_flightDataCsv.close();
    }
}

void LiveTracker::appendText(QFile &file, const QString &text)
{
    // The file is opened and closed for every line, so finished lines are already handed to the
    // system if the application stops. An empty name or a failed open drops the line silently.
    if (file.fileName().isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(text.toLocal8Bit());
    file.close();
}

void LiveTracker::startSendingLiveData()
{
    qDebug() << "startSendingLiveData()";
    // Holds messages back until socConnected arrives; CSV lines are written from the first tick.
    m_socketOpen = false;
    ServerConfiguration *config = ServerConfiguration::getInstance();
    const QString token = config->getAuthorizationValue();
    // Without a token or a topic there is no socket; the flight's CSV lines are written all the same.
    const bool in = signedIn() && !(token.isEmpty() && m_topic.isEmpty());
    if (in)
        EchoClient::getInstance()->openWebSocket(config->getLiveTrackingSocketUrl(m_topic, token));
    // The stored handle prevents a second connection when this is called twice without a stop;
    // otherwise each status text would be logged twice.
    if (!m_statusTextConnection)
        m_statusTextConnection = connect(HandleMavlinkResponse::getInstance(), &HandleMavlinkResponse::preArmError,
                                         this, &LiveTracker::sendFlightLog);
    if (in && !m_socketConnection)
        m_socketConnection =
            connect(EchoClient::getInstance(), &EchoClient::socConnected, this, &LiveTracker::socketOpened);
    m_teledataTimer.start(m_telemetryMs);
    m_keepaliveTimer.start(m_keepAliveMs);
}

void LiveTracker::stopSendingLiveData()
{
    disconnect(m_socketConnection);
    disconnect(m_statusTextConnection);
    // Empty handles let the next startSendingLiveData() connect again.
    m_socketConnection = {};
    m_statusTextConnection = {};
    m_teledataTimer.stop();
    m_keepaliveTimer.stop();
    EchoClient::getInstance()->close_socket();
}

void LiveTracker::socketOpened()
{
    m_socketOpen = true;
    qDebug() << "socketOpened()";
}

void LiveTracker::teledataTimerSlot()
{
    m_teledataTimer.stop();
    sendTelemetry();
    m_teledataTimer.start(m_telemetryMs);
}

void LiveTracker::keepaliveTimerSlot()
{
    m_keepaliveTimer.stop();
    sendKeepAlive();
    m_keepaliveTimer.start(m_keepAliveMs);
}

QJsonObject LiveTracker::envelope(const QString &key, const QJsonObject &data) const
{
    // The id from the start reply wins; the project's fills in when registration gave none.
    const QString flightId = m_flightId.isEmpty() ? ProjectStructure::getInstance()->getFlightId() : m_flightId;
    // Each message gets its own id and send time, and its payload sits two levels down, under
    // "message" and then "data".
    return QJsonObject{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("key"), key},
        {QStringLiteral("timestamp"), nowSeconds()},
        {QStringLiteral("morvaneID"), morvaneId()},
        {QStringLiteral("droneID"), NPNT_Data_helper::getInstance()->getDroneIdProperty()},
        {QStringLiteral("flightID"), flightId},
        {QStringLiteral("topic"), m_topic},
        {QStringLiteral("message"), QJsonObject{{QStringLiteral("data"), data}}},
    };
}

void LiveTracker::send(const QJsonObject &message)
{
    EchoClient::getInstance()->sendDataOnSoc(
        QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Indented)));
}

void LiveTracker::sendKeepAlive()
{
    // Sign-in is checked on each tick, so signing out during a flight stops the keep-alives
    // although the socket is open.
    if (m_socketOpen && signedIn())
        send(envelope(QStringLiteral("AS_KEEP_ALIVE"), QJsonObject{{QStringLiteral("busy"), 0}}));
}

void LiveTracker::sendTelemetry()
{
    if (m_socketOpen) {
        const UIUpdater *ui = UIUpdater::getInstance();
        // Values travel as strings, not JSON numbers. Fifteen decimals keep the position: with
        // general(), 12.971599 would shrink to "12.9716".
        const QJsonObject data{
            {QStringLiteral("lat"), QString::number(ui->getGPSLatitudeValue(), 'f', 15)},
            {QStringLiteral("lon"), QString::number(ui->getGPSLongitudeValue(), 'f', 15)},
            {QStringLiteral("alt"), general(FlightStatestics::getInstance()->getFlightCurrentAltitudeInM())},
            {QStringLiteral("rol"), general(ui->getRollValue())},
            {QStringLiteral("pit"), general(ui->getPitchValue())},
            {QStringLiteral("yaw"), general(ui->getYawValue())},
            {QStringLiteral("vel"), general(ui->getVFRGroundSpeedValue())},
            {QStringLiteral("bat"), general(ui->getSystemBatteryVoltage())},
            {QStringLiteral("sat"), QString::number(ui->getGPSSatelliteVisibleValue())},
            {QStringLiteral("mod"), QString::number(ui->getCustomModeValue())},
            {QStringLiteral("dir"), QString::number(ui->getVFRHeadingValue())},
        };
        send(envelope(QStringLiteral("AS_TELE_DATA"), data));
    }
    writeTelemetryCsvLine();
}

void LiveTracker::sendFlightLog(QString text)
{
    if (m_socketOpen && signedIn())
        send(envelope(QStringLiteral("AS_FLIGHT_LOG"),
                      QJsonObject{{QStringLiteral("type"), flightLogType(text)}, {QStringLiteral("message"), text}}));
    // Written with or without a socket. The sent message keeps the text as it came, while the CSV
    // copy has its separators replaced.
    writeFlightLogCsvLine(text);
}

void LiveTracker::writeTelemetryCsvLine()
{
    const UIUpdater *ui = UIUpdater::getInstance();
    const double covered = m_coveredDistance ? m_coveredDistance() : 0.0;
    const QString stamp = nowSeconds();
    // The order must match the header line in setCsvFileHeader(), column for column; a new value
    // needs its name at the same place there.
    const QStringList values{
        general(FlightStatestics::getInstance()->getFlightCurrentAltitudeInM()),
        general(ui->getSystemBatteryVoltage()),
        QString::number(ui->getVFRHeadingValue()),
        QString::number(ui->getGPSLatitudeValue(), 'f', 15),
        QString::number(ui->getGPSLongitudeValue(), 'f', 15),
        QString::number(ui->getCustomModeValue()),
        general(ui->getPitchValue()),
        general(ui->getRollValue()),
        QString::number(ui->getGPSSatelliteVisibleValue()),
        general(ui->getVFRGroundSpeedValue()),
        general(ui->getYawValue()),
        general(covered),
        stamp,
    };
    // The latest line of either CSV sets the end time, even when no file is there to take it.
    m_endTime = stamp;
    appendText(m_teleDataCsv, values.join(QLatin1Char(',')) + QLatin1Char('\n'));
}

void LiveTracker::writeFlightLogCsvLine(const QString &text)
{
    const QString stamp = nowSeconds();
    const QString type = flightLogType(text);
    m_endTime = stamp;
    QString message = text;
    // Fields are not quoted, so a comma in the text would start a new column: "GPS 1, no fix"
    // becomes "GPS 1  no fix", with two spaces.
    message.replace(QLatin1Char(','), QLatin1Char(' '));
    // A line break inside a status text would split the record.
    message.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    appendText(m_flightDataCsv, stamp + QLatin1Char(',') + type + QLatin1Char(',') + message + QLatin1Char('\n'));
}

void LiveTracker::flight_end()
{
    // Makes a repeated call, or one without a started flight, harmless: the flag is lowered at the
    // end of this method.
    if (!m_flightStarted)
        return;
    qDebug() << "Flight_end";
    const QString team = teamId();
    qDebug() << "teamId" << team;
    const QString distance = general(m_coveredDistance ? m_coveredDistance() : 0.0);
    // Stays empty for plan types other than 1 and 2, including the 0 used when no callback is set.
    QString area;
    const int planType = m_missionPlanType ? m_missionPlanType() : 0;
    if (planType == 1)
        area = general(SurveyPatternCreator::getInstance()->calcSurveyPolygonArea());
    else if (planType == 2)
        area = general(SurveyPatternCreator::getInstance()->calcSprayingArea());
    const QString url = ServerConfiguration::getInstance()->getEndFlightUrl(m_flightId, team, distance, area);

    // Lets the next flight's header take a new start time.
    m_startTimeFlag = false;
    // No line was logged, or the clock was set back during the flight: an empty end, or 990
    // against a start of 1000, is replaced by the present time.
    if (m_endTime.isEmpty() || m_endTime.toLongLong() < m_startTime.toLongLong())
        m_endTime = nowSeconds();
    // Rows of label and value. FlightId here is m_logFileId, the id in the file names, whereas the
    // end request carries the server's m_flightId.
    const QString footer = QStringLiteral("DroneId:,") + get_DroneID() + QStringLiteral("\nFlightId:,") + m_logFileId
                           + QStringLiteral("\nStartTime:,") + m_startTime + QStringLiteral("\nEndTime:,")
                           + m_endTime + QLatin1Char('\n');
    qDebug() << "ID:" << footer;
    // One footer per pair of files; newLogFileId() lowers the flag for the next pair.
    if (!m_footerFlag) {
        appendText(m_teleDataCsv, footer);
        appendText(m_flightDataCsv, footer);
        m_footerFlag = true;
        qDebug() << "DroneIdflag:" << m_footerFlag;
    }
    // Signed out, the flight ends with the footers alone and the URL built above goes unused.
    if (signedIn())
        sendGet(url, &LiveTracker::get_flightEndRes);
    m_flightStarted = false;
}
