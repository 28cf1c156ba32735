// The registration check of an NPNT station: started by the drone id the vehicle reports after the
// link opens, run against the fake vehicle and the cloud fake's drone registry, its outcome kept
// for the enrolment page.

#include "app/mainwindowglobalcontext.h"
#include "app/npntregistrationcheck.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "cloudfake.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "npntframes.h"
#include "npnt/zorv_commander.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>


// QTest keeps table values in a QVariant, so a column of this type needs the declaration.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kToken = QStringLiteral("check-token-8");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

// One vehicle, one cloud fake and the application's singletons serve all the rows. Each row
// therefore sets the NPNT flag, token, routes and drone id anew, and then reconnects, because the
// id arriving over a new link is what starts the check.
class TestNpntRegistrationCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWhenTheDroneIdIsKnown_data();
    void startsWhenTheDroneIdIsKnown();
    void checkNowNeedsTheVehicle();

private:
    // Opens the link afresh; the station asks the vehicle for its drone id on every open.
    bool reconnect();
    // Every request to the fake before the marker's has arrived.
    void barrier();
    QStringList registryRequests() const;

    CloudFake m_cloud;
    FakeVehicle m_vehicle;
    // The id the vehicle answers with; while it is empty, the request for it gets no answer.
    QString m_droneId;
    // Id answers given since the row began, which shows that the station has asked.
    int m_idAnswers = 0;
};

void TestNpntRegistrationCheck::initTestCase()
{
    // A signal carrying this pointer can be recorded by a QSignalSpy, or cross a queued
    // connection, only when the type is registered.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    // The command service answers the link first, as at start-up.
    ZORV_COMMANDER::getInstance();
    // Qt calls slots in the order they were connected, so installing the check after the command
    // service exists keeps it behind that service's own connections.
    NpntRegistrationCheck::getInstance()->install();
    m_vehicle.setParamAutoReply(false);
    // Command 0 is answered with the drone id, command 4 with a single zero byte, and others get
    // no reply. The id is read from m_droneId when the request comes, so a row changes the answer
    // without a new handler.
    m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [this](const FakeVehicle::Frame &f) {
        const auto c = f.decode<mavlink_npnt_command_transfer_t>();
        if (c.command == 0 && !m_droneId.isEmpty()) {
            ++m_idAnswers;
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(0, m_droneId.toUtf8()));
        } else if (c.command == 4) {
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(4, QByteArray(1, '\0')));
        }
        return true;
    });
    QVERIFY(m_vehicle.listenTcp());
}

void TestNpntRegistrationCheck::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
}

// Both ends are dropped before the new connection is opened, so the station sees a fresh link
// rather than a continued one. openTcpLink() returns an empty text on success; otherwise the text
// is logged and the result is false.
bool TestNpntRegistrationCheck::reconnect()
{
    MySerialPort *link = MySerialPort::getInstance();
    m_vehicle.stopHeartbeat();
    if (link->isSerialPortOpen())
        link->closeSerialPort(0);
    m_vehicle.disconnectLink();
    const QString failure = openTcpLink(link, m_vehicle, 200);
    if (!failure.isEmpty())
        qWarning() << failure;
    return failure.isEmpty();
}

// The marker goes out after the requests under test, so once it is answered they can be counted. A
// QVERIFY in a helper returns only from the helper: after a time-out the test is marked failed,
// but the caller runs on.
void TestNpntRegistrationCheck::barrier()
{
    QSignalSpy marker(RestApiHelper::getInstance(), &RestApiHelper::droneRegistrationStatus);
    RestApiHelper::getInstance()->checkDroneRegistrationStatus(QStringLiteral("marker"), QStringLiteral("m"));
    QVERIFY(marker.wait(5000));
    QCoreApplication::processEvents();
}

// Gives each request as method and path, such as "GET /fmr/drones/CK-1". One whose Authorization
// header does not carry the token gets " without the token" added, so comparing the list checks
// the sign-in as well. Paths under /Talvora/, where the barrier's marker goes, are left out.
QStringList TestNpntRegistrationCheck::registryRequests() const
{
    QStringList out;
    for (const HttpRequest &r : m_cloud.requests()) {
        if (r.decodedPath().startsWith(QLatin1String("/Talvora/")))
            continue;
        out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.decodedPath()
                   + (r.header("Authorization") == ("Bearer " + kToken).toLocal8Bit() ? QString() : " without the token");
    }
    // Sorting makes the result independent of arrival order; the expected lists are written
    // sorted, /checkOwnership before /fmr.
    out.sort();
    return out;
}

void TestNpntRegistrationCheck::startsWhenTheDroneIdIsKnown_data()
{
    QTest::addColumn<QString>("droneId");
    QTest::addColumn<bool>("npntStation");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<HttpReply>("record");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("requests");

    const HttpReply known = HttpReply::json(200, json({{"status", 1}}));
    QTest::newRow("not owned") << "CK-1" << true << true << known << int(NpntRegistrationCheck::NotOwned)
                               << "Drone ownership check failed."
                               << QStringList{"GET /checkOwnership/CK-1", "GET /fmr/drones/CK-1"};
    // The body is the same as for a known drone, so the 500 alone makes the check fail, and
    // ownership is then not asked for.
    QTest::newRow("registry fails") << "CK-2" << true << true << HttpReply::json(500, json({{"status", 1}}))
                                    << int(NpntRegistrationCheck::Failed)
                                    << "Drone registry request failed (status 500)"
                                    << QStringList{"GET /fmr/drones/CK-2"};
    QTest::newRow("not signed in") << "CK-3" << true << false << known << int(NpntRegistrationCheck::NotSignedIn)
                                   << "Sign in to the cloud account to check the drone's registration."
                                   << QStringList();
    // The text column is not compared for this row; it passes when no outcome change is signalled
    // and no registry request is made.
    QTest::newRow("station without the NPNT path") << "CK-4" << false << true << known
                                                   << int(NpntRegistrationCheck::NotChecked) << "" << QStringList();
}

void TestNpntRegistrationCheck::startsWhenTheDroneIdIsKnown()
{
    QFETCH(QString, droneId);
    QFETCH(bool, npntStation);
    QFETCH(bool, signedIn);
    QFETCH(HttpReply, record);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(QStringList, requests);
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(npntStation ? 1 : 0);
    ServerConfiguration::getInstance()->setLoginToken(signedIn ? kToken : QString());
    m_cloud.clearRoutes();
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), record);
    // Ownership is "0" in every row, so a check that gets past the registry record ends as
    // NotOwned.
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"), HttpReply::json(200, json({{"ownership", "0"}})));
    m_cloud.route("GET", QStringLiteral("/Talvora/CheckDroneRegistration/*"), HttpReply::json(200, "{\"message\":\"m\"}"));
    m_cloud.clearRequests();
    NpntRegistrationCheck *check = NpntRegistrationCheck::getInstance();
    QSignalSpy changed(check, &NpntRegistrationCheck::outcomeChanged);
    // Must be set before reconnecting, since the handler answers the station's request from it.
    m_droneId = droneId;
    m_idAnswers = 0;

    QVERIFY(reconnect());
    // The vehicle answers the station's request at connect (and the check's own, when it runs).
    QTRY_VERIFY_WITH_TIMEOUT(m_idAnswers >= 1, 5000);
    // Only outcomes that depend on the cloud's answers need this wait. The other two send no
    // registry request and are judged after the barrier.
    if (outcome != NpntRegistrationCheck::NotChecked && outcome != NpntRegistrationCheck::NotSignedIn)
        QTRY_COMPARE_WITH_TIMEOUT(check->outcome(), outcome, 10000);
    // A later id of the same connection (the enrolment asks too) starts nothing more.
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(0, droneId.toUtf8()));
    QSignalSpy ids(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::droneIdReceived);
    // The repeated id has to pass through the command service before the barrier, so that a second
    // check, if one were started, would show up as extra requests.
    QVERIFY(ids.wait(5000));
    barrier();

    if (outcome == NpntRegistrationCheck::NotChecked) {
        // The check is a singleton and may still hold the previous row's outcome, so the test
        // looks for the absence of a change rather than for a value.
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(check->outcome(), outcome);
        QCOMPARE(check->outcomeText(), text);
    }
    QCOMPARE(registryRequests(), requests);
}

void TestNpntRegistrationCheck::checkNowNeedsTheVehicle()
{
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    ServerConfiguration::getInstance()->setLoginToken(kToken);
    // The flag and the token are in order, so the closed link is the one thing that can stop the
    // check.
    m_vehicle.stopHeartbeat();
    MySerialPort::getInstance()->closeSerialPort(0);
    m_cloud.clearRequests();
    NpntRegistrationCheck *check = NpntRegistrationCheck::getInstance();
    // The refusal is immediate: the outcome and its text are compared without running the event
    // loop in between.
    QVERIFY(!check->checkNow());
    QCOMPARE(check->outcome(), int(NpntRegistrationCheck::NoVehicle));
    QCOMPARE(check->outcomeText(), QStringLiteral("Connect the vehicle to check its registration."));
    barrier();
    QCOMPARE(registryRequests(), QStringList());
}

QTEST_GUILESS_MAIN(TestNpntRegistrationCheck)
#include "tst_npntregistrationcheck.moc"
