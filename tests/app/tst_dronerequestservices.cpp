// The station's wiring of the drone requests and the topic tracker: their stream values reach the
// camera controller, and a dropped vehicle link deletes the tracker's topic on the server, once.
#include "cloudfake.h"
#include "fakevehicle.h"
#include "stationframes.h"

#include "app/compositionroot.h"
#include "camera/cameragimblecontroller.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "cloud/serverconfiguration.h"
#include "link/commlinksettings.h"
#include "link/myserialport.h"
#include "sync/livedronetracker.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Compact form leaves no line breaks or indentation in the body.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

// The cases share one fake cloud and the process-wide station singletons, so whatever a case
// leaves behind is seen by the next one unless init() resets it.
class TestDroneRequestServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startedRequestConfiguresTheCamera();
    void sessionConfiguresTheCamera();
    void linkDropDeletesTheTopicOnce();

private:
    void takeTopic(const QString &topic);
    CloudFake m_cloud;
    CameraGimbleController *m_camera = nullptr;
};

void TestDroneRequestServices::initTestCase()
{
    // Registered at run time so the reply pointer can be carried as an argument of queued signals
    // and recorded by a signal spy.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("streamingHost"), QStringLiteral("stream.test")}});
    // Joined twice, as a restarted shell would: the link is still watched once.
    CompositionRoot::joinDroneRequests();
    CompositionRoot::joinDroneRequests();
    m_camera = CameraGimbleController::getInstance();
}

// Runs before each case. The camera gets recognisable old values, so a later comparison can't pass
// on leftovers from another case, and a value that must stay untouched can be checked as well.
void TestDroneRequestServices::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_camera->setDroneVideoStreamUri(QStringLiteral("rtmp://earlier/"));
    m_camera->setDroneVideoStreamKey(QStringLiteral("earlier-key"));
    m_camera->setFlightId(QStringLiteral("earlier-flight"));
}

// Gives the tracker a topic to hold: whatever drone is asked about, the fake cloud answers 201
// with the given name. The checks return from this helper only, so after a failure here the
// calling case still runs on.
void TestDroneRequestServices::takeTopic(const QString &topic)
{
    m_cloud.route("GET", QStringLiteral("/newTopic/*"),
                  HttpReply::json(201, json({{QStringLiteral("newTopic"), topic}, {QStringLiteral("message"), "ok"}})));
    // The spy is in place before the request goes out, so the signal can't slip by unrecorded.
    QSignalSpy received(LiveDroneTracker::getInstance(), &LiveDroneTracker::topicReceived);
    LiveDroneTracker::getInstance()->getTopicLocation(QStringLiteral("DRONE-1"));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.at(0).at(0).toString(), topic);
}

void TestDroneRequestServices::startedRequestConfiguresTheCamera()
{
    m_cloud.route("POST", QStringLiteral("/Talvora/Wingorder/pilot/startRequest/"),
                  HttpReply::json(201, json({{QStringLiteral("message"), "OK"},
                                             {QStringLiteral("flightID"), "FL-31"},
                                             {QStringLiteral("streamKey"), "sk-start-31"}})));
    DroneRequestsmodelHelper *requests = DroneRequestsmodelHelper::getInstance();
    QSignalSpy status(requests, &DroneRequestsmodelHelper::droneRequestsStatus);
    requests->startRequest(false, QStringLiteral("DRONE-1"));
    QVERIFY(status.wait(5000));
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("SuccessStartRequest"));
    QCOMPARE(m_camera->getDroneVideoStreamUri(), QStringLiteral("rtmp://stream.test/LiveApp/"));
    QCOMPARE(m_camera->getDroneVideoStreamKey(), QStringLiteral("sk-start-31"));
    QCOMPARE(m_camera->getFlightId(), QStringLiteral("FL-31"));
}

void TestDroneRequestServices::sessionConfiguresTheCamera()
{
    m_cloud.route("POST", QStringLiteral("/Talvora/Vantrel/createNewGCSSession"),
                  HttpReply::json(200, json({{QStringLiteral("streamKey"), "sk-session-4"},
                                             {QStringLiteral("stream_uri"), "rtmp://media.test/{}live/"},
                                             {QStringLiteral("upstream_topic"), "up-4"}})));
    LiveDroneTracker *tracker = LiveDroneTracker::getInstance();
    QSignalSpy response(tracker, &LiveDroneTracker::getNewSessionResponse);
    tracker->getNewSession();
    QVERIFY(response.wait(5000));
    QCOMPARE(response.at(0).at(0).toString(), QStringLiteral("ReceivedNewSession"));
    QCOMPARE(m_camera->getDroneVideoStreamUri(), QStringLiteral("rtmp://media.test/live/"));
    QCOMPARE(m_camera->getDroneVideoStreamKey(), QStringLiteral("sk-session-4"));
    // The session carries no flight.
    QCOMPARE(m_camera->getFlightId(), QStringLiteral("earlier-flight"));
}

void TestDroneRequestServices::linkDropDeletesTheTopicOnce()
{
    // The slash and the space are deliberate: the name has to travel as a single path segment, so
    // live/T 9 is expected as live%2FT%209.
    takeTopic(QStringLiteral("live/T 9"));
    FakeVehicle vehicle;
    vehicle.setCommandAutoReply(false);
    vehicle.setParamAutoReply(false);
    QVERIFY2(vehicle.openPty(), qPrintable(vehicle.errorString()));
    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_SERIAL);
    CommLinkSettings::getInstance()->connectSerialPort(vehicle.ptyPath(), 57600, 8, 0, 0);
    link->openSerialPort();
    QVERIFY(link->isSerialPortOpen());
    vehicle.startHeartbeat(300);
    // A station heartbeat arriving at the vehicle's end shows that the port really carries
    // traffic, so what is dropped below is a working link.
    QVERIFY(vehicle.waitForFrame(isStationHeartbeat, 3000) >= 0);
    QTRY_VERIFY(link->isSerialPortOpen());

    // Forgets the GET made by takeTopic, which would otherwise satisfy the wait below and turn up
    // among the collected requests.
    m_cloud.clearRequests();
    QSignalSpy dropped(link, &MySerialPort::showMessageBoxSerialPortDisconnected);
    vehicle.stopHeartbeat();
    vehicle.disconnectLink(); // the radio is pulled
    QVERIFY(dropped.wait(6000));
    // Holds the marker back until the drop has caused at least one request.
    QVERIFY(m_cloud.waitForRequests(1));
    // A marker request after the drop: every DELETE the drop caused was sent before it, so all
    // of them have arrived once the marker has.
    m_cloud.route("GET", QStringLiteral("/newTopic/*"), HttpReply::json(200, "{}"));
    LiveDroneTracker::getInstance()->getTopicLocation(QStringLiteral("marker"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_cloud.requestsTo(QStringLiteral("/newTopic/marker")).isEmpty(), 5000);
    QList<QByteArray> deletes;
    // Collects everything except the marker, whatever its method, so an unexpected GET or POST
    // fails the comparison too.
    for (const HttpRequest &r : m_cloud.requests()) {
        if (!r.path.startsWith("/newTopic/marker"))
            deletes << r.method + ' ' + r.path;
    }
    // The whole list is compared, so a second identical DELETE fails. That is what a link watched
    // twice after the double join in initTestCase would produce.
    QCOMPARE(deletes, QList<QByteArray>{"DELETE /topics/live%2FT%209"});
    link->closeSerialPort(0);
}

// Runs on a QCoreApplication: there is an event loop for the sockets and timers, but no display is
// needed.
QTEST_GUILESS_MAIN(TestDroneRequestServices)
#include "tst_dronerequestservices.moc"
