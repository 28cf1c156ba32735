// A flight the fly view sees (the fake vehicle arms, streams, disarms) is tracked live: the topic and
// the registration are asked, the live data reach the fake messaging socket, the flight's CSV logs
// are written and closed, and the end is reported; signed out it is logged offline only. The distance
// the fly view counts over a replayed flight reaches the telemetry log and the end report.

#include "app/flyviewpresenter.h"
#include "app/compositionroot.h"
#include "app/settingshandler.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "testfiles.h"
#include "fakevehicle.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "logs/flightlogs.h"
#include "logs/flightlogsanalysis.h"
#include "linkfixture.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "sync/livetracker.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>
#include <algorithm>

Q_DECLARE_METATYPE(HttpReply)

namespace {

constexpr uint8_t kDisarmed = 81;
constexpr uint8_t kArmed = 209;
constexpr uint32_t kLoiter = 5;
const QString kPlanDir = QStringLiteral("VantrelWorkspace/Proj/Plan7");
const QString kLogDir = kPlanDir + QStringLiteral("/Flight_Log");
const QString kSession = QStringLiteral("/Talvora/Vantrel/createNewGCSSession");
const QString kStart = QStringLiteral("/Talvora/Morvane/requestFlightID");
const QString kEnd = QStringLiteral("/Talvora/Morvane/endFlight");

QStringList logFiles()
{
    QStringList names = QDir(kLogDir).entryList(QDir::Files);
    names.sort();
    return names;
}

} // namespace

class TestFlyViewTracking : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // First: a station that never signed in, as a new user's.
    void signedOutFlightIsLoggedOffline();
    void flightSeenByTheViewIsTracked();
    void disarmBeforeTheRegistrationEndsThatFlight();
    void coveredDistanceReachesTheFlightRecords();

private:
    void sendPosition(int n);
    // A fix at the position; true once the station holds it.
    bool flyTo(const QGeoCoordinate &at);

    CloudFake m_cloud;
    CloudFakeWebSocket m_ws;
    FakeVehicle m_vehicle;
    MySerialPort *m_link = nullptr;
};

void TestFlyViewTracking::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    QVERIFY(m_ws.listen());
    CloudFake::pointStationAt(m_cloud.port(), m_ws.port());
    TeamModeHelper::getInstance()->addNewTeam("5", "Gamma", "false", "x.png");
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Gamma"));
    QVERIFY(QDir().mkpath(kPlanDir));
    SelectPlanBackend::getInstance()->setPlanName(kPlanDir);
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("DRONE-7"));
    LiveTracker *tracker = LiveTracker::getInstance();
    tracker->setFlightFigures([] { return 321.5; }, [] { return 0; });
    tracker->setIntervals(100, 200);

    m_link = MySerialPort::getInstance();
    m_vehicle.setHeartbeat({MAV_TYPE_QUADROTOR, MAV_AUTOPILOT_ARDUPILOTMEGA, kDisarmed, kLoiter, 3, 3});
    const QString failure = openTcpLink(m_link, m_vehicle, 200);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_VERIFY(m_link->hasVehicleHeartbeat());
}

void TestFlyViewTracking::init()
{
    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.setHolding(false);
    m_ws.clear();
    QDir(kLogDir).removeRecursively();
    HandleMavlinkResponse::getInstance()->clearErrorMessage();
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("VIEW-TOKEN"));
}

void TestFlyViewTracking::cleanup()
{
    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
}

void TestFlyViewTracking::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    m_link->stopReconnectTimer();
    m_link->closeSerialPort(0);
    m_vehicle.stop();
}

void TestFlyViewTracking::sendPosition(int n)
{
    mavlink_gps_raw_int_t gps{};
    gps.lat = 125000000 + n;
    gps.lon = 772500000 + n;
    gps.fix_type = 3;
    gps.satellites_visible = 11;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
}

bool TestFlyViewTracking::flyTo(const QGeoCoordinate &at)
{
    mavlink_gps_raw_int_t gps{};
    gps.lat = int32_t(std::lround(at.latitude() * 1e7));
    gps.lon = int32_t(std::lround(at.longitude() * 1e7));
    gps.fix_type = 3;
    gps.satellites_visible = 11;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    return QTest::qWaitFor([&] { return UIUpdater::getInstance()->getGPSLatitudeValue() == gps.lat * 1e-7
                                        && UIUpdater::getInstance()->getGPSLongitudeValue() == gps.lon * 1e-7; },
                           3000);
}

void TestFlyViewTracking::flightSeenByTheViewIsTracked()
{
    m_cloud.route("POST", kSession, HttpReply::json(200, R"({"upstream_topic":"topic-view"})"));
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-21"})"));
    m_cloud.route("GET", kEnd, HttpReply::json(200, R"({"message":"ended"})"));
    FlyViewPresenter presenter;
    sendPosition(1);

    // Arming begins the flight: topic, registration, then the live data on the socket.
    QVERIFY(showVehicleState(m_vehicle, kArmed));
    QVERIFY(m_ws.waitForClients(1));
    QCOMPARE(m_cloud.requests().size(), 2);
    QCOMPARE(m_cloud.requests().at(0).decodedPath(), kSession);
    QCOMPARE(m_cloud.requests().at(1).decodedPath(), kStart);
    QCOMPARE(m_cloud.requests().at(1).queryValue("planName"), QStringLiteral("Plan7"));
    QCOMPARE(m_cloud.requests().at(1).queryValue("teamId"), QStringLiteral("5"));
    QCOMPARE(m_ws.handshakeUrls().size(), 1);
    QVERIFY(m_ws.handshakeUrls().first().toString(QUrl::FullyEncoded).endsWith("?topics=topic-view?token=VIEW-TOKEN"));
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    QVERIFY2(std::any_of(log.cbegin(), log.cend(),
                         [](const QString &e) { return e.startsWith("Flight registered for live tracking_"); }),
             qPrintable(log.join('\n')));

    // Telemetry of the vehicle, and its status texts, go out with the cloud's flight id.
    sendPosition(2);
    m_vehicle.sendStatusText(4, "PreArm: Compass not calibrated");
    QTRY_VERIFY_WITH_TIMEOUT(!CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_FLIGHT_LOG").isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<QJsonObject> tele = CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_TELE_DATA");
            return !tele.isEmpty()
                   && qAbs(tele.last().value("message").toObject().value("data").toObject().value("lat").toString().toDouble()
                           - 12.5000002) < 1e-9;
        }(),
        5000);
    for (const QJsonObject &m : CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_TELE_DATA"))
        QCOMPARE(m.value("flightID").toString(), QStringLiteral("F-21"));
    const QJsonObject flightLog = CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_FLIGHT_LOG").first();
    QCOMPARE(flightLog.value("message").toObject().value("data").toObject(),
             QJsonObject({{"type", "WARN"}, {"message", "PreArm: Compass not calibrated"}}));

    // Disarming ends it: footer, end report, socket closed.
    const QStringList files = logFiles();
    QCOMPARE(files.size(), 2);
    QVERIFY2(files.at(0).startsWith("flightdata_") && files.at(1).startsWith("teledata_"), qPrintable(files.join(',')));
    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    QVERIFY(m_cloud.waitForRequests(3));
    const QList<HttpRequest> ends = m_cloud.requestsTo(kEnd);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().queryValue("flightID"), QStringLiteral("F-21"));
    QCOMPARE(ends.first().queryValue("distance_covered"), QStringLiteral("321.5"));
    QTRY_COMPARE_WITH_TIMEOUT(m_ws.clientCount(), 0, 5000);

    const QStringList tele = readFileLines(kLogDir + '/' + files.at(1));
    QCOMPARE(tele.first(), QStringLiteral("alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp"));
    const int footer = tele.indexOf(QStringLiteral("DroneId:,DRONE-7"));
    QVERIFY2(footer >= 2, qPrintable(tele.join('\n')));
    QCOMPARE(footer, tele.size() - 4);
    QVERIFY(qAbs(tele.at(footer - 1).section(',', 3, 3).toDouble() - 12.5000002) < 1e-9);
    QCOMPARE(tele.at(footer + 1), QStringLiteral("FlightId:,") + files.at(1).section('_', 1).chopped(4));
    const QStringList events = readFileLines(kLogDir + '/' + files.at(0));
    QCOMPARE(events.at(1).section(',', 1), QStringLiteral("WARN,PreArm: Compass not calibrated"));

    // Streaming stopped with the flight: a status text handled and three telemetry periods later,
    // neither file has grown.
    QElapsedTimer periods;
    periods.start();
    m_vehicle.sendStatusText(6, "after the flight");
    QTRY_COMPARE(HandleMavlinkResponse::getInstance()->getErrorMessage(), QStringLiteral("after the flight"));
    QTest::qWait(qMax<int>(0, 300 - int(periods.elapsed())));
    QCOMPARE(readFileLines(kLogDir + '/' + files.at(1)), tele);
    QCOMPARE(readFileLines(kLogDir + '/' + files.at(0)), events);
}

// Signed out, as on a station that never signed in: no token, no topic. Each flight still gets
// its telemetry lines offline, and a start and an end of its own, which the flight log list and
// its analysis show.
void TestFlyViewTracking::signedOutFlightIsLoggedOffline()
{
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    ServerConfiguration::getInstance()->setLoginToken(QString());
    FlyViewPresenter presenter;
    QStringList seen;
    for (int flight = 1; flight <= 2; ++flight) {
        sendPosition(4 + flight);
        const qint64 armedAt = QDateTime::currentSecsSinceEpoch();
        QVERIFY(showVehicleState(m_vehicle, kArmed));
        QTRY_COMPARE(logFiles().size(), 2 * flight);
        QStringList files = logFiles();
        for (const QString &name : seen)
            files.removeOne(name);
        QCOMPARE(files.size(), 2);
        QVERIFY2(files.at(0).startsWith("offline_flightdata_") && files.at(1).startsWith("offline_teledata_"),
                 qPrintable(files.join(',')));
        seen << files;
        const QString telePath = kLogDir + '/' + files.at(1);
        // Header and two telemetry lines.
        QTRY_VERIFY_WITH_TIMEOUT(readFileLines(telePath).size() >= 3, 5000);
        const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
        QVERIFY(std::any_of(log.cbegin(), log.cend(), [](const QString &e) { return e.startsWith("Flight logged offline_"); }));
        QVERIFY(showVehicleState(m_vehicle, kDisarmed));
        QTRY_VERIFY(readFileLines(telePath).contains(QStringLiteral("DroneId:,DRONE-7")));
        const qint64 disarmedAt = QDateTime::currentSecsSinceEpoch();

        const QStringList tele = readFileLines(telePath);
        const int footer = tele.indexOf(QStringLiteral("DroneId:,DRONE-7"));
        QVERIFY(footer >= 3);
        QVERIFY(qAbs(tele.at(1).section(',', 3, 3).toDouble() - (12.5 + (4 + flight) * 1e-7)) < 1e-9);
        const qint64 start = tele.at(footer + 2).section(',', 1).toLongLong();
        const qint64 end = tele.at(footer + 3).section(',', 1).toLongLong();
        const qint64 firstLine = tele.at(1).section(',', 12, 12).toLongLong();
        const qint64 lastLine = tele.at(footer - 1).section(',', 12, 12).toLongLong();
        QVERIFY2(armedAt <= start && start <= firstLine && firstLine <= lastLine && lastLine <= end && end <= disarmedAt,
                 qPrintable(QStringLiteral("armed %1, start %2, lines %3..%4, end %5, disarmed %6")
                                .arg(armedAt).arg(start).arg(firstLine).arg(lastLine).arg(end).arg(disarmedAt)));

        // The flight log list and its analysis date it by its own lines.
        FlightLogs *list = FlightLogs::getInstance();
        const QStringList entries = list->logsList();
        const int row = entries.indexOf(QRegularExpression(QStringLiteral(".*,") + QRegularExpression::escape(telePath) + '$'));
        QVERIFY2(row >= 0, qPrintable(entries.join('\n')));
        list->setFileIndex(row);
        FlightLogsAnalysis *analysis = FlightLogsAnalysis::getInstance();
        analysis->parseFile();
        QVERIFY(analysis->getCount() >= 2);
        const QStringList day = FlightLogs::textDateTokens(QString::number(start));
        QCOMPARE(analysis->getDate(), day.value(2) + ' ' + day.value(1) + ' ' + day.value(4));
        QVERIFY(!analysis->getDate().endsWith(QStringLiteral("1970")));
    }

    // Nothing went to the cloud: a request made now is the first one the fake sees.
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    LiveTracker::getInstance()->getTopicLocation(QString());
    QVERIFY(m_cloud.waitForRequests(1));
    QCOMPARE(m_cloud.requests().size(), 1);
    QCOMPARE(m_cloud.requests().first().decodedPath(), kSession);
    QCOMPARE(m_ws.handshakeUrls().size(), 0);
}

void TestFlyViewTracking::disarmBeforeTheRegistrationEndsThatFlight()
{
    m_cloud.route("POST", kSession, HttpReply::json(200, R"({"upstream_topic":"topic-late"})"));
    m_cloud.route("GET", kEnd, HttpReply::json(200, R"({"message":"ended"})"));
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-22"})"));
    // Each request waits until released: the registration comes back after the disarm.
    m_cloud.setHolding(true);
    FlyViewPresenter presenter;
    QVERIFY(showVehicleState(m_vehicle, kArmed));
    QVERIFY(m_cloud.waitForRequests(1));
    m_cloud.releaseHeld();
    QVERIFY(m_cloud.waitForRequests(2));
    QCOMPARE(m_cloud.requests().at(1).decodedPath(), kStart);
    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();

    QVERIFY(m_cloud.waitForRequests(3));
    QCOMPARE(m_cloud.requestsTo(kEnd).size(), 1);
    QCOMPARE(m_cloud.requestsTo(kEnd).first().queryValue("flightID"), QStringLiteral("F-22"));
    QTRY_COMPARE(logFiles().size(), 2);
    const QString telePath = kLogDir + '/' + logFiles().at(1);
    QTRY_VERIFY(readFileLines(telePath).contains(QStringLiteral("DroneId:,DRONE-7")));

    // The ended flight streamed nothing: the next flight's socket is the first the server sees.
    QVERIFY(showVehicleState(m_vehicle, kArmed));
    QVERIFY(m_ws.waitForClients(1));
    QCOMPARE(m_ws.handshakeUrls().size(), 1);
    QCOMPARE(m_cloud.requestsTo(kStart).size(), 2);
    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    QTRY_COMPARE(m_cloud.requestsTo(kEnd).size(), 2);
}

void TestFlyViewTracking::coveredDistanceReachesTheFlightRecords()
{
    // The flight records read the station's own figures, as start-up joins them.
    CompositionRoot::joinLogs();
    m_cloud.route("POST", kSession, HttpReply::json(200, R"({"upstream_topic":"topic-dist"})"));
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-31"})"));
    m_cloud.route("GET", kEnd, HttpReply::json(200, R"({"message":"ended"})"));
    FlyViewPresenter presenter;
    presenter.setActive(true);
    const QGeoCoordinate start(12.5, 77.25);
    QVERIFY(flyTo(start.atDistanceAndAzimuth(300, 90)));

    // Armed where it stands: the leg flown to get there before is not this flight's.
    QVERIFY(flyTo(start));
    QVERIFY(showVehicleState(m_vehicle, kArmed));
    QVERIFY(m_ws.waitForClients(1));
    QCOMPARE(SettingsHandler::getInstance()->getCoveredDistance(), 0.0);

    // A replayed flight: 25 m north, 40 m east, a metre of GPS jitter and back, 30 m south-west.
    // The vehicle reports 1e-7 degrees; the legs are measured between what it reports.
    const auto reported = [](const QGeoCoordinate &c) {
        return QGeoCoordinate(std::lround(c.latitude() * 1e7) * 1e-7, std::lround(c.longitude() * 1e7) * 1e-7);
    };
    const QGeoCoordinate a = reported(start.atDistanceAndAzimuth(25, 0));
    const QGeoCoordinate b = reported(a.atDistanceAndAzimuth(40, 90));
    const QGeoCoordinate jitter = reported(b.atDistanceAndAzimuth(1, 180));
    const QGeoCoordinate c = reported(b.atDistanceAndAzimuth(30, 225));
    for (const QGeoCoordinate &at : {a, b, jitter, b, c}) {
        QVERIFY(flyTo(at));
        // A telemetry line or two at each point.
        QTest::qWait(250);
    }
    const double expected = reported(start).distanceTo(a) + a.distanceTo(b) + b.distanceTo(c);
    QTRY_VERIFY(qAbs(SettingsHandler::getInstance()->getCoveredDistance() - expected) < 1e-6);
    QTRY_COMPARE(presenter.coveredDistanceText(), QString::number(expected, 'f', 1) + QStringLiteral(" m"));

    QVERIFY(showVehicleState(m_vehicle, kDisarmed));
    QTRY_COMPARE(m_cloud.requestsTo(kEnd).size(), 1);
    QVERIFY(qAbs(m_cloud.requestsTo(kEnd).first().queryValue("distance_covered").toDouble() - expected) < 0.01);

    // The telemetry log: the distance grows with the flight and ends at what was flown.
    QTRY_COMPARE(logFiles().size(), 2);
    const QString telePath = kLogDir + '/' + logFiles().at(1);
    QTRY_VERIFY(readFileLines(telePath).contains(QStringLiteral("DroneId:,DRONE-7")));
    const QStringList tele = readFileLines(telePath);
    const int footer = tele.indexOf(QStringLiteral("DroneId:,DRONE-7"));
    QVERIFY2(footer > 5, qPrintable(tele.join('\n')));
    double previous = -1;
    for (int i = 1; i < footer; ++i) {
        const double covered = tele.at(i).section(',', 11, 11).toDouble();
        QVERIFY2(covered >= previous, qPrintable(tele.at(i)));
        previous = covered;
    }
    QVERIFY2(qAbs(previous - expected) < 0.01, qPrintable(tele.at(footer - 1)));
    QVERIFY(previous > 90);

    LiveTracker::getInstance()->setFlightFigures([] { return 321.5; }, [] { return 0; });
}

QTEST_MAIN(TestFlyViewTracking)
#include "tst_flyviewtracking.moc"
