// The topic-based live tracker against the cloud fake: the session reply and the stream values it
// hands to the camera, the topic reply, the publish posts, the topic deletion, and the one reply
// slot that answers whatever finishes after the latest request.

#include "cloudfake.h"
#include "fakestreamtarget.h"
#include "messagecapture.h"

#include "cloud/dronedetailshelper.h"
#include "cloud/serverconfiguration.h"
#include "sync/livedronetracker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Lets a whole scripted reply sit in a QVariant, so the data tables can hold HttpReply columns and
// QFETCH can read them back.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kToken = QStringLiteral("login-token-TR4");
const QString kSession = QStringLiteral("/Talvora/Vantrel/createNewGCSSession");
const QString kAllData = QStringLiteral("/Talvora/Wingorder/pilot/flight/alldata");
// init() plants this topic and the message below before every test, so a reply that must change
// nothing is proven by finding both again.
const QString kEarlierTopic = QStringLiteral("earlier-topic");
const QString kEarlierMessage = QStringLiteral("earlier message");

// An empty argument goes out as an empty string, not as a missing key, so the rows with no topic,
// key or address test empty values.
QByteArray session(const QString &key, const QString &uri, const QString &topic)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("streamKey"), key},
                                     {QStringLiteral("stream_uri"), uri},
                                     {QStringLiteral("upstream_topic"), topic}})
        .toJson(QJsonDocument::Compact);
}

// The publish tests reuse this body as well, to show that its fields are ignored when a publish
// slot reads them.
QByteArray topicAnswer(const QString &topic, const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("newTopic"), topic}, {QStringLiteral("message"), message}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

// All tests share one tracker instance, so its topic, message and reply wiring carry over from one
// test to the next. init() puts a known topic and message back, and a test must not end with a
// reply still in flight. The topic is read from outside: currentTopic() makes the tracker delete
// it and takes the path that the fake received.
class TestLiveDroneTracker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void requestForms_data();
    void requestForms();
    void sessionReply_data();
    void sessionReply();
    void topicReply_data();
    void topicReply();
    void publishReply_data();
    void publishReply();
    void publishBeforeTopicReply();

private:
    // The topic the tracker would delete now, read at the fake.
    QString currentTopic();
    // Right after a DELETE: waits until its reply is handled (the fake answers 201 to both).
    void settle();
    // Returns the number of messages containing the text, also when the time runs out, so the
    // caller has to check the result.
    int waitForLog(MessageCapture &capture, const QString &text, int count);
    CloudFake m_cloud;
    FakeStreamTarget m_camera;
    LiveDroneTracker *m_tracker = nullptr;
};

void TestLiveDroneTracker::initTestCase()
{
    // Makes the pointer type known to the meta-object system by name, which signal recording and
    // queued delivery need.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    ServerConfiguration::getInstance()->setLoginToken(kToken);
    DroneDetailsHelper::getInstance()->setCurrentDroneID(QStringLiteral("DRONE-7"), QStringLiteral("Hawk"));
    m_tracker = LiveDroneTracker::getInstance();
    // The tracker gets the address of a member of this test object, so the camera has to outlive
    // every use the tracker makes of it.
    m_tracker->setStreamTarget(&m_camera);
}

void TestLiveDroneTracker::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // A known topic and message from an earlier topic reply.
    m_cloud.route("GET", QStringLiteral("/newTopic/*"), HttpReply::json(201, topicAnswer(kEarlierTopic, kEarlierMessage)));
    // The set-up reply is a 201 because that is the status which announces the topic; with a 200
    // the topic would be replaced silently and this wait would time out.
    QSignalSpy topic(m_tracker, &LiveDroneTracker::topicReceived);
    m_tracker->getTopicLocation(QStringLiteral("setup"));
    QVERIFY(topic.wait(5000));
    QCOMPARE(topic.at(0).at(0).toString(), kEarlierTopic);
    // The set-up request must not be counted by the waitForRequests(1) of a test, nor its route
    // answer a later topic request.
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // sessionReply() relies on this: it expects a set counter of 0 and the flight ID
    // "earlier-flight" when the camera is left alone.
    m_camera.preset();
}

// Sends a real DELETE and a publish, so it emits topicReceived twice and replaces the routes.
// Tests call it last, after checking their own signal counts.
QString TestLiveDroneTracker::currentTopic()
{
    // Routes of the calling test have to go first: publishReply() may have left a 500 for the
    // publish path, and then settle() would never count its second 201.
    m_cloud.clearRoutes();
    m_cloud.route("DELETE", QStringLiteral("/topics/*"), HttpReply::json(201, "{}"));
    m_cloud.route("POST", kAllData, HttpReply::json(201, "{}"));
    QSignalSpy settled(m_tracker, &LiveDroneTracker::topicReceived);
    // Only requests made from here on may be searched, or a DELETE sent earlier could be taken for
    // this one.
    m_cloud.clearRequests();
    m_tracker->deleteTopicLocation();
    settle();
    // The DELETE and the publish are both answered 201 and each announces once, hence two. A
    // failed check inside settle() returns only from settle(), so the count is tested again here.
    if (settled.count() != 2)
        return QStringLiteral("<not settled>");
    for (const HttpRequest &r : m_cloud.requests()) {
        // The raw path is returned with its percent-encoding, so a topic "t/1" shows up as
        // /topics/t%2F1 and an empty topic as /topics/ alone.
        if (r.method == "DELETE")
            return QString::fromLatin1(r.path);
    }
    // Neither marker starts with a slash, so it can't equal an expected path and shows up in the
    // failure text.
    return QStringLiteral("<no DELETE>");
}

void TestLiveDroneTracker::settle()
{
    // The DELETE's reply has no slot of its own, so it would reach whichever slot the next request
    // wires. A publish at once gives it the publish slot, which changes nothing; once the slot has
    // seen both replies, nothing is left in flight for the next test.
    QSignalSpy handled(m_tracker, &LiveDroneTracker::topicReceived);
    const int before = handled.count();
    // Has to follow the DELETE without a return to the event loop, so that the publish slot is
    // wired before the DELETE's reply can be read.
    m_tracker->publishFlightLog(QStringLiteral("{}"));
    // Only a 201 makes the publish slot emit, so the caller must have routed both DELETE and the
    // publish path to 201 beforehand.
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), before + 2, 5000);
}

int TestLiveDroneTracker::waitForLog(MessageCapture &capture, const QString &text, int count)
{
    // Counts messages, not occurrences, and starts from the whole list at each poll, so nothing is
    // counted twice.
    const auto seen = [&] {
        int n = 0;
        for (const QString &m : capture.messages())
            n += m.contains(text) ? 1 : 0;
        return n;
    };
    (void)QTest::qWaitFor([&] { return seen() >= count; }, 5000);
    // Counted once more after the wait: the result can be below the wanted number after a timeout,
    // or above it if more lines came in. Callers that compare for equality rely on both.
    return seen();
}

void TestLiveDroneTracker::requestForms_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("handledBy"); // the log line of the slot that reads the reply
    // Bodies are compared byte for byte, so the indented JSON layout is part of what is expected.
    // The drone ID is the one set in initTestCase().
    QTest::newRow("session") << "session" << QByteArray("POST") << kSession.toLatin1()
                             << QJsonDocument(QJsonObject{{QStringLiteral("droneID"), QStringLiteral("DRONE-7")}})
                                    .toJson(QJsonDocument::Indented)
                             << "session reply";
    // The topic name is one path segment, whatever it holds.
    QTest::newRow("topic") << "topic" << QByteArray("GET") << QByteArray("/newTopic/drone%207%2Fx%3Fa") << QByteArray()
                           << "topic reply";
    // The path holds the topic planted by init(). The reply is read by the publish slot because
    // settle() publishes right after the DELETE.
    QTest::newRow("delete") << "delete" << QByteArray("DELETE") << QByteArray("/topics/earlier-topic") << QByteArray()
                            << "publish reply";
    // The two bytes c3 a9 are one accented letter in UTF-8; they must arrive unchanged after the
    // trip through QString.
    QTest::newRow("location") << "location" << QByteArray("POST") << kAllData.toLatin1()
                              << QByteArray("{\"lat\": 12.5, \"note\": \"caf\xc3\xa9\"}") << "publish reply";
    // The text goes out as it is, without being parsed, so a body that isn't JSON has to arrive
    // unaltered.
    QTest::newRow("flight log") << "log" << QByteArray("POST") << kAllData.toLatin1() << QByteArray("not json at all")
                                << "publish reply";
}

void TestLiveDroneTracker::requestForms()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, handledBy);
    MessageCapture capture;
    if (call == QLatin1String("session"))
        m_tracker->getNewSession();
    else if (call == QLatin1String("topic"))
        m_tracker->getTopicLocation(QStringLiteral("drone 7/x?a"));
    else if (call == QLatin1String("delete")) {
        // settle() waits for two 201 replies, so this row needs both routes; the other rows only
        // wait for a log line from the handling slot.
        m_cloud.route("DELETE", QStringLiteral("/topics/*"), HttpReply::json(201, "{}"));
        m_cloud.route("POST", kAllData, HttpReply::json(201, "{}"));
        m_tracker->deleteTopicLocation();
        settle();
    } else if (call == QLatin1String("location"))
        m_tracker->publishLocation(QString::fromUtf8(body));
    else
        m_tracker->publishFlightLog(QString::fromUtf8(body));
    QVERIFY(m_cloud.waitForRequests(1));
    // The delete row also holds the publish that settles it.
    const QList<HttpRequest> sent = m_cloud.requests();
    // Searched by method, because the delete row may hold a POST beside its DELETE, while the
    // other rows send a single request.
    const auto it = std::find_if(sent.cbegin(), sent.cend(), [&](const HttpRequest &q) { return q.method == method; });
    QVERIFY(it != sent.cend());
    const HttpRequest r = *it;
    QCOMPARE(r.path, path);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // Type and token are joined with nothing between them, so a blank there has to be part of
    // getAuthType(). Blanks at the ends are ignored on both sides.
    QCOMPARE(r.header("Authorization").trimmed(),
             (ServerConfiguration::getInstance()->getAuthType() + kToken).toLocal8Bit().trimmed());
    // Handled before the next test sends anything.
    QVERIFY(waitForLog(capture, handledBy, 1) >= 1);
}

void TestLiveDroneTracker::sessionReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("topic");   // the current topic afterwards
    QTest::addColumn<QString>("baseUrl"); // empty: the camera keeps its values
    QTest::addColumn<QString>("key");

    // Status 200 and 201 both count as success, even with an empty body. Any other row, including
    // a connection cut after a 200 header, fails and must leave topic and camera as they were.
    const QString ok = QStringLiteral("ReceivedNewSession");
    const QString failed = QStringLiteral("FailedToGetNewSession");
    // Each pair of braces is cut out of the address: "{}Live{}App" becomes "LiveApp".
    QTest::newRow("200 full, braces removed")
        << HttpReply::json(200, session("sk-S1", "rtmp://live.example/{}Live{}App/", "up-1")) << ok << "up-1"
        << "rtmp://live.example/LiveApp/" << "sk-S1";
    QTest::newRow("200 empty body") << HttpReply::json(200, "") << ok << kEarlierTopic << "" << "";
    // An empty topic in the reply doesn't overwrite the known one, yet the address and key still
    // reach the camera. The row also shows that rtmps is accepted.
    QTest::newRow("201 no topic, a key") << HttpReply::json(201, session("sk-S2", "rtmps://s.example/app/", ""))
                                         << ok << kEarlierTopic << "rtmps://s.example/app/" << "sk-S2";
    // Topic and camera are handled separately: without a key the camera isn't touched, but "up-2"
    // is still taken as the topic.
    QTest::newRow("200 topic, no key") << HttpReply::json(200, session("", "rtmp://s.example/app/", "up-2")) << ok
                                       << "up-2" << "" << "";
    // The body is complete and valid, so only the status can be the reason for ignoring it.
    QTest::newRow("302") << HttpReply::json(302, session("sk-S3", "rtmp://s.example/a/", "up-3")) << failed
                         << kEarlierTopic << "" << "";
    QTest::newRow("500") << HttpReply::json(500, session("sk-S4", "rtmp://s.example/a/", "up-4")) << failed
                         << kEarlierTopic << "" << "";
    QTest::newRow("cut mid body") << HttpReply::close(HttpReply::CloseMidBody, 200, session("sk-S5", "rtmp://a/", "up-5"))
                                  << failed << kEarlierTopic << "" << "";
    // The streaming tool is only ever pointed at an RTMP server.
    QTest::newRow("200 file path as address") << HttpReply::json(200, session("sk-S6", "/home/pilot/.profile", "up-6"))
                                              << ok << "up-6" << "" << "";
    QTest::newRow("200 no address") << HttpReply::json(200, session("sk-S7", "", "up-7")) << ok << "up-7" << "" << "";
}

void TestLiveDroneTracker::sessionReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, topic);
    QFETCH(QString, baseUrl);
    QFETCH(QString, key);
    m_cloud.route("POST", kSession, reply);
    MessageCapture capture;
    QSignalSpy response(m_tracker, &LiveDroneTracker::getNewSessionResponse);
    m_tracker->getNewSession();
    QVERIFY(response.wait(5000));
    QCOMPARE(response.count(), 1);
    QCOMPARE(response.at(0).at(0).toString(), outcome);
    // No address in the table means that the camera must not have been set at all, not that it was
    // set to empty values.
    if (baseUrl.isEmpty()) {
        QCOMPARE(m_camera.sets, 0);
    } else {
        QCOMPARE(m_camera.baseUrl, baseUrl);
        QCOMPARE(m_camera.streamKey, key);
    }
    QCOMPARE(m_camera.flightId, QStringLiteral("earlier-flight"));
    QCOMPARE(currentTopic(), QStringLiteral("/topics/") + topic);
    // Every key in the table starts with "sk-S", so this one search proves that no stream key
    // reached the log.
    for (const QString &m : capture.messages())
        QVERIFY2(!m.contains(QStringLiteral("sk-S")), qPrintable(m));
}

// The topic and message are replaced whatever the status, and only a 201 announces the topic.
// Missing or mistyped fields count as empty and overwrite the earlier values too.
void TestLiveDroneTracker::topicReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QString>("deletePath");
    QTest::addColumn<QString>("message");
    // The slash in "t/1" must be encoded as %2F, or the topic would become two path segments.
    QTest::newRow("201") << HttpReply::json(201, topicAnswer("t/1", "allowed")) << true << "/topics/t%2F1" << "allowed";
    QTest::newRow("200 replaces silently") << HttpReply::json(200, topicAnswer("t-2", "allowed")) << false
                                           << "/topics/t-2" << "allowed";
    QTest::newRow("403 replaces silently") << HttpReply::json(403, topicAnswer("", "not allowed")) << false
                                           << "/topics/" << "not allowed";
    QTest::newRow("201 empty body") << HttpReply::json(201, "") << true << "/topics/" << "";
    QTest::newRow("201 mistyped") << HttpReply::json(201, R"({"newTopic":5,"message":true})") << true << "/topics/"
                                  << "";
}

void TestLiveDroneTracker::topicReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, announced);
    QFETCH(QString, deletePath);
    QFETCH(QString, message);
    m_cloud.route("GET", QStringLiteral("/newTopic/*"), reply);
    QSignalSpy topic(m_tracker, &LiveDroneTracker::topicReceived);
    m_tracker->getTopicLocation(QStringLiteral("DRONE-7"));
    // Every row changes the message, which marks the reply as handled.
    QTRY_COMPARE_WITH_TIMEOUT(m_tracker->getLiveTrackingAllowedStatus(), message, 5000);
    // Checked before currentTopic(), whose two replies would add to this same spy.
    QCOMPARE(topic.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(QStringLiteral("/topics/") + QString::fromLatin1(QUrl::toPercentEncoding(topic.at(0).at(0).toString())),
                 deletePath);
    QCOMPARE(currentTopic(), deletePath);
}

void TestLiveDroneTracker::publishReply_data()
{
    QTest::addColumn<bool>("flightLog");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("announced");
    // Both publish calls share one path and one reply slot, so they get the same three rows.
    for (const bool log : {false, true}) {
        const char *what = log ? "flight log" : "location";
        QTest::addRow("%s 201", what) << log << 201 << true;
        QTest::addRow("%s 200", what) << log << 200 << false;
        QTest::addRow("%s 500", what) << log << 500 << false;
    }
}

void TestLiveDroneTracker::publishReply()
{
    QFETCH(bool, flightLog);
    QFETCH(int, status);
    QFETCH(bool, announced);
    // The body names another topic and message on purpose: if the publish slot read them, the
    // checks at the end would see "other".
    m_cloud.route("POST", kAllData, HttpReply::json(status, topicAnswer("other", "other")));
    MessageCapture capture;
    QSignalSpy topic(m_tracker, &LiveDroneTracker::topicReceived);
    if (flightLog)
        m_tracker->publishFlightLog(QStringLiteral("{\"log\":\"armed\"}"));
    else
        m_tracker->publishLocation(QStringLiteral("{\"lat\":1}"));
    QCOMPARE(waitForLog(capture, QStringLiteral("publish reply"), 1), 1);
    QCOMPARE(topic.count(), announced ? 1 : 0);
    // The announced topic is the one the tracker already knows, not the one in the reply.
    if (announced)
        QCOMPARE(topic.at(0).at(0).toString(), kEarlierTopic);
    // A publish reply never changes the topic or the message.
    QCOMPARE(m_tracker->getLiveTrackingAllowedStatus(), kEarlierMessage);
    QCOMPARE(currentTopic(), QStringLiteral("/topics/") + kEarlierTopic);
}

// Shows what the single reply slot means: a publish sent while a topic request is open takes over
// that request's reply, so the new topic is lost.
void TestLiveDroneTracker::publishBeforeTopicReply()
{
    m_cloud.route("GET", QStringLiteral("/newTopic/*"), HttpReply::json(201, topicAnswer("newer-topic", "newer")));
    // The publish gets a 500 so that it can't announce anything; the one signal expected below can
    // then only come from the topic request's 201.
    m_cloud.route("POST", kAllData, HttpReply::json(500, "{}"));
    m_cloud.setHolding(true);
    m_tracker->getTopicLocation(QStringLiteral("DRONE-7"));
    // Waiting until the first request is held fixes the order, so the publish surely rewires the
    // slot while the topic reply is open.
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.heldCount(), 1, 5000);
    m_tracker->publishLocation(QStringLiteral("{\"lat\":2}"));
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.heldCount(), 2, 5000);

    MessageCapture capture;
    QSignalSpy topic(m_tracker, &LiveDroneTracker::topicReceived);
    // Holding is switched off as well as released, since currentTopic() below needs its own
    // requests answered.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    // Both replies reach the publish slot: the topic reply's 201 announces the earlier topic.
    QCOMPARE(waitForLog(capture, QStringLiteral("publish reply"), 2), 2);
    // No line from the topic slot proves that the reply didn't reach both slots.
    QVERIFY(capture.firstContaining(QStringLiteral("topic reply")).isNull());
    QCOMPARE(topic.count(), 1);
    QCOMPARE(topic.at(0).at(0).toString(), kEarlierTopic);
    QCOMPARE(m_tracker->getLiveTrackingAllowedStatus(), kEarlierMessage);
    QCOMPARE(currentTopic(), QStringLiteral("/topics/") + kEarlierTopic);
}

// Runs on a QCoreApplication without a GUI. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLiveDroneTracker)
#include "tst_livedronetracker.moc"
