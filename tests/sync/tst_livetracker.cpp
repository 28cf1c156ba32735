// Live tracking of a flight: the flight registration against the file names, the messages on the
// messaging socket, their cadence, the reconnect after a lost socket, and the flight's CSV logs.

#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "testfiles.h"
#include "link/handlemavlinkresponse.h"
#include "link/uiupdater.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "project/projectstructure.h"
#include "sync/echoclient.h"
#include "sync/livetracker.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QScopeGuard>
#include <QtTest>

// Needed for the HttpReply column of flightStart_data(), which stores each scripted reply in a
// QVariant.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// A relative path, so the workspace is created below the directory the test runs in. Its last
// segment, "Plan1", is what the flight registration sends as planName.
const QString kPlanDir = QStringLiteral("VantrelWorkspace/Proj/Plan1");
const QString kLogDir = kPlanDir + QStringLiteral("/Flight_Log");
const QString kStart = QStringLiteral("/Talvora/Morvane/requestFlightID");
const QString kEnd = QStringLiteral("/Talvora/Morvane/endFlight");
const QString kSession = QStringLiteral("/Talvora/Vantrel/createNewGCSSession");

} // namespace

// The tests share one tracker and the other application-wide instances, so init() and cleanup()
// bring login, token, log flag, files and timers back to a known state. startFlight() covers
// registration and file set-up; startStreaming() adds the topic and the socket on top. Plan, team,
// drone and intervals are set once, and a test that changes them must restore them itself.
class TestLiveTracker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void flightStart_data();
    void flightStart();
    void noPlanNoFiles();
    void registeredThenSignedOut();
    void csvLogs();
    void liveMessages();
    void hostileTopicAndToken_data();
    void hostileTopicAndToken();
    void cadence();
    void reconnectAfterClose();
    void flightEndReport();

private:
    void startFlight();
    void startStreaming();
    CloudFake m_cloud;
    CloudFakeWebSocket m_ws;
    LiveTracker *m_tracker = nullptr;
};

void TestLiveTracker::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    QVERIFY(m_ws.listen());
    // The extra setting is the ID that liveMessages() expects in every socket message.
    CloudFake::pointStationAt(m_cloud.port(), m_ws.port(),
                              {{QStringLiteral("morvaneID"), QStringLiteral("11111111-2222-3333-4444-555555555555")}});
    // Requests carry the team's ID, not its name: the team "Beta" is stored with ID 3 and then
    // selected by name, which is why teamId is expected to be 3.
    TeamModeHelper::getInstance()->addNewTeam("3", "Beta", "false", "x.png");
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Beta"));
    QVERIFY(QDir().mkpath(kPlanDir));
    SelectPlanBackend::getInstance()->setPlanName(kPlanDir);
    // Differs from every ID the fake hands out, so it would be noticed if it turned up where the
    // server's flight ID is expected.
    ProjectStructure::getInstance()->setFlightId(QStringLiteral("project-flight-id"));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("DRONE-42"));
    m_tracker = LiveTracker::getInstance();
    // A fixed distance with four decimals makes the rounding visible: 1234.5678 must appear as
    // 1234.57 in the CSV rows and in the end report.
    m_tracker->setFlightFigures([] { return 1234.5678; }, [] { return 0; });
    // Short periods, telemetry first and keep-alive second, so that the tests see many ticks in a
    // short time.
    m_tracker->setIntervals(50, 100);
}

void TestLiveTracker::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // Handshakes and messages of an earlier test would spoil the counts, such as the single
    // handshake expected in liveMessages().
    m_ws.clear();
    // Any log folder found later was therefore created by the running test.
    QDir(kLogDir).removeRecursively();
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("SOCKET-TOKEN"));
    // A flag that is still set holds back the flight signals, and startFlight() would then wait in
    // vain.
    m_tracker->setOfflineLogFlag(0);
}

// Runs after a failed test too, so timers and an open flight can't leak into the next one. Ending
// a flight that a test has already ended does nothing more.
void TestLiveTracker::cleanup()
{
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    m_tracker->stopSendingLiveData();
    m_tracker->flight_end();
}

void TestLiveTracker::startFlight()
{
    QSignalSpy ready(m_tracker, &LiveTracker::flightIdRecd);
    m_tracker->flight_start();
    // The signal can come during flight_start() itself, for example when signed out and no reply
    // is awaited. wait() only sees later signals, so it must be skipped then or it would time out.
    if (ready.isEmpty())
        QVERIFY(ready.wait(5000));
}

// Only a 201 counts as registered and gives file names without the offline_ prefix. The code is
// the HTTP status, or 0 when no complete reply came or no request was made.
void TestLiveTracker::flightStart_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("flightId");
    QTest::addColumn<int>("code");

    QTest::newRow("201 with id") << true << HttpReply::json(201, R"({"flightID":"F-77","message":"ok"})")
                                 << QString() << "F-77" << 201;
    // The status alone decides: a 201 without an ID still gives names without the prefix, and the
    // flight ID stays empty.
    QTest::newRow("201 without id") << true << HttpReply::json(201, R"({"message":"ok"})") << QString()
                                    << QString() << 201;
    // The opposite case: the ID of a 200 reply is kept, but the files are still named as offline
    // ones.
    QTest::newRow("200 with id") << true << HttpReply::json(200, R"({"flightID":"F-78"})") << "offline_"
                                 << "F-78" << 200;
    QTest::newRow("500") << true << HttpReply::json(500, R"({"message":"down"})") << "offline_" << QString()
                         << 500;
    QTest::newRow("connection dropped") << true << HttpReply::close(HttpReply::CloseMidBody, 201, R"({"flightID":"F-80"})")
                                        << "offline_" << QString() << 0;
    // The route would answer with an ID, so an empty ID and a code of 0 show that it was never
    // asked.
    QTest::newRow("signed out") << false << HttpReply::json(201, R"({"flightID":"F-79"})") << "offline_"
                                << QString() << 0;
}

void TestLiveTracker::flightStart()
{
    QFETCH(bool, signedIn);
    QFETCH(HttpReply, reply);
    QFETCH(QString, prefix);
    QFETCH(QString, flightId);
    QFETCH(int, code);
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(signedIn);
    m_cloud.route("GET", kStart, reply);

    QSignalSpy offline(m_tracker, &LiveTracker::offlineLog);
    startFlight();
    // startFlight() returns on flightIdRecd, and by then offlineLog must have been emitted exactly
    // once.
    QCOMPARE(offline.count(), 1);
    QCOMPARE(m_tracker->getResCode(), code);
    // An empty plan path in front of "/Flight_Log" would point at the root of the file system;
    // this shows that no folder was made there.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/Flight_Log")));
    QCOMPARE(m_tracker->getFlighId(), flightId);
    // Qt itself sends a GET once more when the connection breaks off before the answer is whole.
    const int sent = m_cloud.requestsTo(kStart).size();
    if (reply.mode == HttpReply::CloseMidBody)
        QVERIFY2(sent == 1 || sent == 2, qPrintable(QString::number(sent)));
    else
        QCOMPARE(sent, signedIn ? 1 : 0);
    if (signedIn) {
        const HttpRequest r = m_cloud.requestsTo(kStart).first();
        // Only the last segment of the plan path is sent, not the folders above it.
        QCOMPARE(r.queryValue("planName"), QStringLiteral("Plan1"));
        QCOMPARE(r.queryValue("droneID"), QStringLiteral("DRONE-42"));
        QCOMPARE(r.queryValue("teamId"), QStringLiteral("3"));
    }

    const QString tele = m_tracker->teleDataCsvPath();
    const QString events = m_tracker->flightDataCsvPath();
    // The log folder is escaped because it is a path inside a pattern. Signed out, a matching path
    // is the folder, then offline_teledata_, then a lower-case UUID without braces, then .csv.
    const QRegularExpression name(QStringLiteral("^%1/%2(teledata|flightdata)_[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-"
                                                 "[0-9a-f]{4}-[0-9a-f]{12}\\.csv$")
                                      .arg(QRegularExpression::escape(kLogDir), prefix));
    QVERIFY2(name.match(tele).hasMatch(), qPrintable(tele));
    QVERIFY2(name.match(events).hasMatch(), qPrintable(events));
    // A UUID has hyphens but no underscores, so the part after the last underscore is the UUID
    // with its extension, with or without the prefix. Both files of a flight must share it.
    QCOMPARE(QFileInfo(tele).fileName().section('_', -1), QFileInfo(events).fileName().section('_', -1));
    QVERIFY(QFile::exists(tele));
    QVERIFY(QFile::exists(events));

    // The flag holds the signals back until the caller resets it; the new files prove the set-up ran.
    m_tracker->flight_start();
    // No signal can be waited for here, so the changed file name is the sign that the second start
    // has finished; only then does the unchanged count mean anything.
    QTRY_VERIFY_WITH_TIMEOUT(m_tracker->teleDataCsvPath() != tele, 5000);
    QCOMPARE(offline.count(), 1);
}

void TestLiveTracker::noPlanNoFiles()
{
    // Without a selected plan nothing is created outside the workspace and no line is written.
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    SelectPlanBackend::getInstance()->setPlanName(QString());
    // Restores the plan even when a check returns early, since the other tests need it and init()
    // doesn't set it.
    auto restore = qScopeGuard([] { SelectPlanBackend::getInstance()->setPlanName(kPlanDir); });
    // The flight signal has to come without a plan too, or this helper would fail.
    startFlight();
    QVERIFY(m_tracker->teleDataCsvPath().isEmpty());
    QVERIFY(m_tracker->flightDataCsvPath().isEmpty());
    // Logging and ending must both cope with empty file paths.
    m_tracker->sendFlightLog(QStringLiteral("Armed"));
    m_tracker->flight_end();
    QVERIFY(!QDir(kLogDir).exists());
    // A relative folder of this name would appear if the plan path were dropped and the rest still
    // used.
    QVERIFY(!QDir(QStringLiteral("Flight_Log")).exists());
}

// The 201 of the first flight must not carry over: once signed out, the next flight has to be
// named as an offline one.
void TestLiveTracker::registeredThenSignedOut()
{
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-1"})"));
    startFlight();
    QVERIFY(!QFileInfo(m_tracker->teleDataCsvPath()).fileName().startsWith("offline_"));
    m_tracker->flight_end();

    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    // The first flight left the flag set, and startFlight() needs its signal again.
    m_tracker->setOfflineLogFlag(0);
    startFlight();
    QVERIFY2(QFileInfo(m_tracker->teleDataCsvPath()).fileName().startsWith("offline_teledata_"),
             qPrintable(m_tracker->teleDataCsvPath()));
    QVERIFY(QFileInfo(m_tracker->flightDataCsvPath()).fileName().startsWith("offline_flightdata_"));
}

void TestLiveTracker::csvLogs()
{
    // Signed out with a stored token: no socket, but the timers and the files run.
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    UIUpdater *ui = UIUpdater::getInstance();
    // Latitude 12.5, longitude 77.25 and 9 satellites are looked up again in the CSV rows below.
    ui->setGPSRawValues(12.5, 77.25, 900.0, 0, 9, 0, 1.0);
    // The fourth value, 4, is the one expected in the mod column.
    ui->setHeartbeatValues(2, 3, 0, 4, 0, 3);
    startFlight();
    const QString tele = m_tracker->teleDataCsvPath();
    const QString events = m_tracker->flightDataCsvPath();
    // The UUID from the file name; signed out there is no server ID, and the footer must show this
    // one as the FlightId.
    const QString id = QFileInfo(tele).completeBaseName().section('_', -1);

    m_tracker->startSendingLiveData();
    // The three messages give one event of each type; the first also has a comma and the word
    // ERROR in it.
    emit HandleMavlinkResponse::getInstance()->preArmError(QStringLiteral("PreArm: GPS, ERROR low sats"));
    emit HandleMavlinkResponse::getInstance()->preArmError(QStringLiteral("Battery ERROR"));
    emit HandleMavlinkResponse::getInstance()->preArmError(QStringLiteral("Armed"));
    // The header and at least three telemetry rows.
    QTRY_VERIFY_WITH_TIMEOUT(readFileLines(tele).size() >= 4, 5000);
    m_tracker->flight_end();
    m_tracker->stopSendingLiveData();
    m_tracker->flight_end(); // no second footer

    const QStringList t = readFileLines(tele);
    QCOMPARE(t.first(), QStringLiteral("alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp"));
    QCOMPARE(t.filter(QStringLiteral("DroneId:,")).size(), 1);
    const int footerAt = t.indexOf(QStringLiteral("DroneId:,DRONE-42"));
    // The header is at index 0, so an index above 1 means that at least one telemetry row precedes
    // the footer; otherwise the loop below would check nothing.
    QVERIFY(footerAt > 1);
    for (int i = 1; i < footerAt; ++i) {
        const QStringList v = t.at(i).split(',');
        QCOMPARE(v.size(), 13);
        // Coordinates are written with 15 decimals.
        QCOMPARE(v.at(3), QStringLiteral("12.500000000000000"));
        QCOMPARE(v.at(4), QStringLiteral("77.250000000000000"));
        QCOMPARE(v.at(5), QStringLiteral("4"));
        QCOMPARE(v.at(8), QStringLiteral("9"));
        // The distance from the fixed figures, rounded to two decimals.
        QCOMPARE(v.at(11), QStringLiteral("1234.57"));
    }
    QCOMPARE(t.at(footerAt + 1), QStringLiteral("FlightId:,") + id);
    QVERIFY(t.at(footerAt + 2).startsWith(QStringLiteral("StartTime:,")));
    QVERIFY(t.at(footerAt + 3).startsWith(QStringLiteral("EndTime:,")));
    // Equal times are allowed, since this flight is short enough to start and end within one unit
    // of the timestamp.
    QVERIFY(t.at(footerAt + 3).section(',', 1).toLongLong() >= t.at(footerAt + 2).section(',', 1).toLongLong());

    const QStringList e = readFileLines(events);
    // One header, three events and the four footer lines make eight; a second footer would make
    // twelve.
    QCOMPARE(e.size(), 1 + 3 + 4);
    QCOMPARE(e.at(0), QStringLiteral("timestamp,type,message,"));
    // The comma becomes a blank so that the message stays in one column, which leaves two blanks
    // after GPS. The PreArm text makes it a WARN although it also contains ERROR. The comparison
    // starts after the first comma because the timestamp varies.
    QCOMPARE(e.at(1).section(',', 1), QStringLiteral("WARN,PreArm: GPS  ERROR low sats"));
    QCOMPARE(e.at(2).section(',', 1), QStringLiteral("ERROR,Battery ERROR"));
    QCOMPARE(e.at(3).section(',', 1), QStringLiteral("INFO,Armed"));
    // Both files end with the same four footer lines, so the end time is the same in each.
    QCOMPARE(e.mid(4), t.mid(footerAt, 4));
    QCOMPARE(m_ws.handshakeUrls().size(), 0);
}

// The order matters: the socket address carries the topic, and the messages carry the flight ID,
// so both must have arrived before sending starts.
void TestLiveTracker::startStreaming()
{
    m_cloud.route("POST", kSession, HttpReply::json(200, R"({"upstream_topic":"topic-9"})"));
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-5"})"));
    QSignalSpy topic(m_tracker, &LiveTracker::topicRecd);
    m_tracker->getTopicLocation(QString());
    QVERIFY(topic.wait(5000));
    QCOMPARE(m_tracker->get_currentTopic(), QStringLiteral("topic-9"));
    startFlight();
    m_tracker->startSendingLiveData();
    QVERIFY(m_ws.waitForClients(1));
}

void TestLiveTracker::liveMessages()
{
    // These values have an exact binary form, so their text is exact too: 0.125, -0.5 and 3
    // without stray digits.
    UIUpdater::getInstance()->setAttitudeValues(0.125f, -0.5f, 3.0f, 0, 0, 0);
    UIUpdater::getInstance()->setHeartbeatValues(2, 3, 0, 16, 0, 3);
    startStreaming();
    const QList<QUrl> urls = m_ws.handshakeUrls();
    QCOMPARE(urls.size(), 1);
    // Everything after the third slash, which leaves out the scheme, host and changing port. The
    // parameters are separated by question marks, not by ampersands.
    QCOMPARE(urls.first().toString(QUrl::FullyEncoded).section('/', 3),
             QStringLiteral("?server=prod?type=sender?topics=topic-9?token=SOCKET-TOKEN"));

    // Keep-alives have the longer period, so telemetry should be there as well once the first one
    // arrives; the loop checks that it is.
    QTRY_VERIFY_WITH_TIMEOUT(CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_KEEP_ALIVE").size() >= 1, 5000);
    emit HandleMavlinkResponse::getInstance()->preArmError(QStringLiteral("PreArm: a, b"));
    QTRY_VERIFY_WITH_TIMEOUT(CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_FLIGHT_LOG").size() == 1, 5000);

    const QStringList all = m_ws.messages();
    QSet<QString> ids;
    for (const QString &key : QStringList{"AS_KEEP_ALIVE", "AS_TELE_DATA", "AS_FLIGHT_LOG"}) {
        const QList<QJsonObject> list = CloudFakeWebSocket::messagesOfKind(all, key);
        QVERIFY2(!list.isEmpty(), qPrintable(key));
        const QJsonObject m = list.first();
        // Text that isn't a UUID parses to the null UUID and so fails the round trip, as do braces
        // or upper-case letters.
        QVERIFY(QUuid::fromString(m.value("id").toString()).toString(QUuid::WithoutBraces) == m.value("id").toString());
        ids.insert(m.value("id").toString());
        QVERIFY(m.value("timestamp").isString());
        // The timestamp is in seconds and sent as text; 30 seconds leave room for a slow run.
        QVERIFY(qAbs(m.value("timestamp").toString().toLongLong() - QDateTime::currentSecsSinceEpoch()) < 30);
        QCOMPARE(m.value("morvaneID").toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
        QCOMPARE(m.value("droneID").toString(), QStringLiteral("DRONE-42"));
        QCOMPARE(m.value("flightID").toString(), QStringLiteral("F-5"));
        QCOMPARE(m.value("topic").toString(), QStringLiteral("topic-9"));
        const QJsonObject data = m.value("message").toObject().value("data").toObject();
        if (key == QLatin1String("AS_KEEP_ALIVE")) {
            QCOMPARE(data, QJsonObject({{"busy", 0}}));
        } else if (key == QLatin1String("AS_FLIGHT_LOG")) {
            // The comma stays in the socket message; only the CSV line replaces it.
            QCOMPARE(data, QJsonObject({{"type", "WARN"}, {"message", "PreArm: a, b"}}));
        } else {
            // The thirteen CSV columns without coveredDist and timestamp leave eleven.
            QCOMPARE(data.keys().size(), 11);
            QCOMPARE(data.value("rol").toString(), QStringLiteral("0.125"));
            QCOMPARE(data.value("pit").toString(), QStringLiteral("-0.5"));
            QCOMPARE(data.value("yaw").toString(), QStringLiteral("3"));
            QCOMPARE(data.value("mod").toString(), QStringLiteral("16"));
            // Every telemetry value travels as a string, numbers included.
            for (const QString &k : data.keys())
                QVERIFY2(data.value(k).isString(), qPrintable(k));
        }
    }
    // Three kinds of message with three different IDs: the ID belongs to the message, not to the
    // flight.
    QCOMPARE(ids.size(), 3);
}

void TestLiveTracker::hostileTopicAndToken_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("token");
    // Put in unencoded, this topic would add a second token parameter, and its hash would turn the
    // rest of the address into a fragment.
    QTest::newRow("topic with question mark, equals and hash") << "T1?token=EVIL#" << "SOCKET-TOKEN";
    QTest::newRow("topic with ampersand and blank") << "a&b c" << "SOCKET-TOKEN";
    // Contains a plus and a percent sign, which come back wrong if the token is left unencoded or
    // is encoded twice.
    QTest::newRow("token with reserved characters") << "topic-9" << "t/k+=?&%#x";
}

// The server's topic and the token are values of their own parameters, whatever they hold.
void TestLiveTracker::hostileTopicAndToken()
{
    QFETCH(QString, topic);
    QFETCH(QString, token);
    ServerConfiguration::getInstance()->setLoginToken(token);
    m_cloud.route("POST", kSession, HttpReply::json(200, QJsonDocument(QJsonObject{{"upstream_topic", topic}}).toJson()));
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-6"})"));
    QSignalSpy received(m_tracker, &LiveTracker::topicRecd);
    m_tracker->getTopicLocation(QString());
    QVERIFY(received.wait(5000));
    // The tracker keeps the topic as received; encoding concerns only the socket address.
    QCOMPARE(m_tracker->get_currentTopic(), topic);
    startFlight();
    m_tracker->startSendingLiveData();
    QVERIFY(m_ws.waitForClients(1));

    const QUrl url = m_ws.handshakeUrls().value(0);
    QVERIFY(!url.hasFragment());
    // The server reads "?"-separated parameters: server, type, the topic and the token, each once.
    const QStringList parts = url.query(QUrl::FullyEncoded).split(QLatin1Char('?'));
    // An unencoded question mark in a value would raise the count: "T1?token=EVIL#" would split
    // into two parts.
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("server=prod"));
    QCOMPARE(parts.at(1), QStringLiteral("type=sender"));
    // Decoded only after the split, so that an encoded question mark inside the value isn't taken
    // for a separator.
    QCOMPARE(QUrl::fromPercentEncoding(parts.at(2).toUtf8()), QStringLiteral("topics=") + topic);
    QCOMPARE(QUrl::fromPercentEncoding(parts.at(3).toUtf8()), QStringLiteral("token=") + token);
}

void TestLiveTracker::cadence()
{
    startStreaming();
    // In 1200 ms the ideal is about 24 telemetry messages and 12 keep-alives. The lower limits of
    // 8 and 4 are a third of that, to allow for a slow machine.
    QTest::qWait(1200);
    const QStringList all = m_ws.messages();
    const int tele = CloudFakeWebSocket::messagesOfKind(all, "AS_TELE_DATA").size();
    const int keep = CloudFakeWebSocket::messagesOfKind(all, "AS_KEEP_ALIVE").size();
    // 50 ms and 100 ms periods counted from the end of each tick: about twice as many telemetry.
    QVERIFY2(keep >= 4 && tele >= 8, qPrintable(QStringLiteral("%1 %2").arg(tele).arg(keep)));
    // The ratio may lie between about 1.5 and 3. With 5 keep-alives, integer division allows 7 to
    // 15 telemetry messages.
    QVERIFY2(tele >= keep * 3 / 2 && tele <= keep * 3, qPrintable(QStringLiteral("%1 %2").arg(tele).arg(keep)));
}

void TestLiveTracker::reconnectAfterClose()
{
    // A send while the socket is still opening restarts the opening: leave the handshake room.
    m_tracker->setIntervals(250, 500);
    // init() doesn't set the intervals, so the short ones have to be restored here, also after a
    // failed check.
    auto restore = qScopeGuard([this] { m_tracker->setIntervals(50, 100); });
    startStreaming();
    // Telemetry at the fake proves that the first socket was really open before it is closed.
    QTRY_VERIFY_WITH_TIMEOUT(!CloudFakeWebSocket::messagesOfKind(m_ws.messages(), "AS_TELE_DATA").isEmpty(), 5000);
    m_ws.closeAll();
    // The test calls nothing on the tracker after the close, so the second handshake comes from
    // its own timers.
    QTRY_VERIFY_WITH_TIMEOUT(m_ws.handshakeUrls().size() >= 2, 5000);
    // The reconnect must use the same address, with the same topic and token.
    for (const QUrl &url : m_ws.handshakeUrls())
        QCOMPARE(url, m_ws.handshakeUrls().at(0));
    // Counted after the second handshake, when the first socket is already closed, so any growth
    // comes over a new one.
    const int before = m_ws.messages().size();
    QTRY_VERIFY_WITH_TIMEOUT(m_ws.messages().size() > before, 5000);
}

void TestLiveTracker::flightEndReport()
{
    m_cloud.route("GET", kStart, HttpReply::json(201, R"({"flightID":"F-9"})"));
    m_cloud.route("GET", kEnd, HttpReply::json(200, R"({"message":"ended"})"));
    startFlight();
    m_tracker->flight_end();
    // The registration and the end report; the report is sent without anything else to wait for.
    QVERIFY(m_cloud.waitForRequests(2));
    const QList<HttpRequest> ends = m_cloud.requestsTo(kEnd);
    QCOMPARE(ends.size(), 1);
    // The ID is the one that the server gave at registration.
    QCOMPARE(ends.first().queryValue("flightID"), QStringLiteral("F-9"));
    QCOMPARE(ends.first().queryValue("teamId"), QStringLiteral("3"));
    QCOMPARE(ends.first().queryValue("distance_covered"), QStringLiteral("1234.57"));
    QCOMPARE(ends.first().queryValue("area_covered"), QString());
    // A second end is ignored; a marker request proves nothing else went out before it.
    m_tracker->flight_end();
    m_tracker->getTopicLocation(QString());
    // Registration, end report and marker make three. If the second end had sent a report, it
    // would have gone out before the marker and the marker wouldn't be the third request.
    QVERIFY(m_cloud.waitForRequests(3));
    QCOMPARE(m_cloud.requests().last().decodedPath(), kSession);
    QCOMPARE(m_cloud.requestsTo(kEnd).size(), 1);
}

// Creates the application object that timers, sockets and signals need, then runs the private
// slots. The moc include has to follow because the Q_OBJECT class is defined here.
QTEST_MAIN(TestLiveTracker)
#include "tst_livetracker.moc"
