// The cloud request layer against the cloud fake: the request recipe, the dispatch of processor
// results by name, the QML properties and the calls of the NPNT side.

#include "cloudfake.h"
#include "messagecapture.h"
#include "app/vantrellogin.h"
#include "base/logindatarecords.h"
#include "base/secretstore.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "npnt/zorv_commander.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaProperty>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Makes HttpReply storable in a QVariant, which the data tables below need for their reply columns
// and for QFETCH.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// init() puts this value into the configuration before each test, the header checks rebuild
// "Bearer " plus it, and the debug output check searches for it. It is odd enough not to turn up
// in a log by chance.
const QString kToken = QStringLiteral("bearer-tok-91X");

// Every QString property and the int flags, to show that a call changed nothing.
QVariantMap snapshot(RestApiHelper *h)
{
    // Starting at propertyOffset() leaves out objectName, which belongs to QObject. A new QString
    // property is picked up without an edit here.
    QVariantMap m;
    const QMetaObject *mo = h->metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        m.insert(QString::fromLatin1(mo->property(i).name()), mo->property(i).read(h));
    // These three values have getters but are not among the properties walked above, so a new flag
    // of this kind must be added by hand or a change to it goes unnoticed.
    m.insert(QStringLiteral("addCustomer"), h->getAddCustomerStatus());
    m.insert(QStringLiteral("forgot"), h->getForgotPasswordStatusFlag());
    m.insert(QStringLiteral("ownership"), h->getCheckOwnershipFlag());
    return m;
}
} // namespace

// Qt Test runs the private slots in the order of declaration, and they all work on the same helper
// instance. What one test leaves in its properties and flags is still there for the next, so each
// test sets the start values it depends on, and startValues() has to stay ahead of the tests that
// write.
class TestRestApiHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void startValues();
    void singleton();
    void propertyWritesAlwaysNotify();
    void vehicleNoReadsNaWhileEmpty();
    void ownershipDispatch_data();
    void ownershipDispatch();
    void accountReplyDispatch_data();
    void accountReplyDispatch();
    void profileDispatchInOrder();
    void unknownNamesChangeNothing_data();
    void unknownNamesChangeNothing();
    void twoRequestsOneReplyEmitOnce();
    void registryRequests_data();
    void registryRequests();
    void registrationStatus_data();
    void registrationStatus();
    void terrainGenerationAndDownload();
    void failedGenerationFetchesNoOldLink();
    void terrainLinkLeavingTheServiceRefused();
    void npntSideCalls();
    void noTokenInDebugOutput();
    void loginWritersKeepEachOthersRecords();

private:
    // Feeds `reply` into a processor of the helper as its flow would: a request to the fake whose
    // finished() goes to the processor, the processor's dataReady to handleDataReady.
    template <typename P>
    void feed(P *processor, const HttpReply &reply);
    // Listens for the whole run. Its routes and recorded requests are dropped by init(), so
    // request counts in a test start from zero.
    CloudFake m_cloud;
    // Borrowed from getInstance() and not deleted here.
    RestApiHelper *m_helper = nullptr;
    // Grows over the whole run and is not reset by init(), so a path used by feed() does not come
    // back, even when one test calls feed() several times.
    int m_seq = 0;
};

// The order matters: the fake must be listening before its port is known, and the station settings
// must name that port before the helper is first created.
void TestRestApiHelper::initTestCase()
{
    // QSignalSpy can record the argument of QNetworkAccessManager::finished only if the pointer
    // type is registered. feed() spies on that signal.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("devServerHost"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("devServerPort"), m_cloud.port()},
                               {QStringLiteral("devServerTokenOverHttp"), true}});
    m_helper = RestApiHelper::getInstance();
}

// Runs before each test function and before each row of a data table. The helper's own state is
// not reset here. The token is set again because loginWritersKeepEachOthersRecords() replaces it.
void TestRestApiHelper::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    ServerConfiguration::getInstance()->setLoginToken(kToken);
}

// A template because each processor class has its own dataReady signal and handleAPIResponse slot.
// When it returns normally, the reply has been parsed and dispatched, so callers can check the
// helper at once. A failed QVERIFY in here marks the test as failed but leaves only this function,
// so the caller goes on.
template <typename P>
void TestRestApiHelper::feed(P *processor, const HttpReply &reply)
{
    // A path of its own per reply: a route keeps its last reply for later requests.
    const QString path = QStringLiteral("/reply/") + QString::number(++m_seq);
    m_cloud.route("GET", path, reply);
    // Removes the links from this signal to the helper first, so exactly one remains after the
    // connect. Without it a second feed() of the same processor would run handleDataReady twice
    // for one reply. The new link stays in place after the return.
    disconnect(processor, &P::dataReady, m_helper, nullptr);
    connect(processor, &P::dataReady, m_helper, &RestApiHelper::handleDataReady);
    // A manager per call keeps finished() tied to this one request. It is a child of the test
    // object and lives until that is destroyed.
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, processor, &P::handleAPIResponse);
    // Connected after the processor's slot. Slots run in the order of connection, so once the spy
    // has seen finished(), the processor has already handled the reply.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    manager->get(QNetworkRequest(m_cloud.url(path)));
    QVERIFY(finished.wait(5000));
}

void TestRestApiHelper::startValues()
{
    // Runs first: nothing has touched the singleton yet.
    QCOMPARE(m_helper->getDownloadProgressVal(), 0.0001f);
    QCOMPARE(m_helper->getDownloadCancel(), false);
    QCOMPARE(m_helper->getLogfiledownloadProgresss(), 0);
    // The stored number is still empty here, and the getter shows an empty number as "NA".
    QCOMPARE(m_helper->getVehicleNo(), QStringLiteral("NA"));
    QCOMPARE(m_helper->getUserInfoDroneCount(), QString());
}

void TestRestApiHelper::singleton()
{
    QCOMPARE(RestApiHelper::getInstance(), m_helper);
    // With no parent, no QObject tree deletes the instance behind the callers' backs.
    QVERIFY(m_helper->parent() == nullptr);
    QVERIFY(!m_helper->isRunning());
}

// Goes through the meta object, so it holds for each property without naming them. The setters
// must emit even when the value stays the same: writing "v1" twice has to give two signals, each
// carrying the value.
void TestRestApiHelper::propertyWritesAlwaysNotify()
{
    const QMetaObject *mo = m_helper->metaObject();
    // Adding or removing a property means changing this number. It also keeps the loop from
    // passing over an empty range.
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), 16);
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        QVERIFY2(p.hasNotifySignal() && p.isWritable(), p.name());
        // The string form of the QSignalSpy constructor expects what the SIGNAL() macro produces,
        // which is the signature with a leading "2".
        QSignalSpy spy(m_helper, QByteArray("2") + p.notifySignal().methodSignature());
        QVERIFY(p.write(m_helper, QStringLiteral("v1")));
        QVERIFY(p.write(m_helper, QStringLiteral("v1")));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("v1"));
        QCOMPARE(p.read(m_helper).toString(), QStringLiteral("v1"));
        // Puts the property back to empty, so that "v1" does not leak into later tests.
        p.write(m_helper, QString());
    }
    // The property and its notify signal have unrelated names. profileDispatchInOrder() listens to
    // the organization through this signal.
    QCOMPARE(mo->property(mo->indexOfProperty("userOrgnization")).notifySignal().name(),
             QByteArray("userCompanyNameChanged"));
}

void TestRestApiHelper::vehicleNoReadsNaWhileEmpty()
{
    m_helper->setVehicleNo(QStringLiteral("KA-9"));
    QCOMPARE(m_helper->getVehicleNo(), QStringLiteral("KA-9"));
    // Created after the first write, so it counts only the clearing. That must be announced too,
    // although the getter then shows "NA" and not the empty text that was stored.
    QSignalSpy changed(m_helper, &RestApiHelper::vehicleNoChanged);
    m_helper->setVehicleNo(QString());
    QCOMPARE(m_helper->getVehicleNo(), QStringLiteral("NA"));
    QCOMPARE(changed.count(), 1);
}

// Only the text "1" counts as owned. Any other reply in the table gives flag 0 and leaves the
// vehicle number alone.
void TestRestApiHelper::ownershipDispatch_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("vehicleNo");
    QTest::newRow("owned") << HttpReply::json(200, R"({"ownership":"1","drone":{"vehicle_number":"KA-01-7"}})") << 1
                           << "KA-01-7";
    // The reply carries a vehicle number, to show that it is ignored when the ownership is "0".
    QTest::newRow("not owned") << HttpReply::json(200, R"({"ownership":"0","drone":{"vehicle_number":"X"}})") << 0
                               << "NA";
    // A JSON number is not converted to text, so 1 without quotes ends as not owned.
    QTest::newRow("number 1") << HttpReply::json(200, R"({"ownership":1})") << 0 << "NA";
    QTest::newRow("server error") << HttpReply::json(500, "oops") << 0 << "NA";
}

void TestRestApiHelper::ownershipDispatch()
{
    QFETCH(HttpReply, reply);
    QFETCH(int, flag);
    QFETCH(QString, vehicleNo);
    // Clears the number left by the previous row, such as KA-01-7 after "owned". It is done before
    // the spies exist, so this emission is not counted.
    m_helper->setVehicleNo(QString());
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"), reply);
    QSignalSpy status(m_helper, &RestApiHelper::droneOwnershpCheckStatus);
    QSignalSpy vehicle(m_helper, &RestApiHelper::vehicleNoChanged);
    QSignalSpy box(m_helper, &RestApiHelper::showDroneOwershipMessageBox);
    m_helper->checkOwnerShip(QStringLiteral("DR 1/2"));
    m_helper->checkOwnerShip(QStringLiteral("DR 1/2"));
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 2, 5000);
    // Each reply dispatched once, though the request was sent twice.
    QCOMPARE(status.at(0).at(0).toInt(), flag);
    QCOMPARE(m_helper->getCheckOwnershipFlag(), flag);
    QCOMPARE(m_helper->getVehicleNo(), vehicleNo);
    // Two requests with flag 1 set the vehicle number twice and show no box. With flag 0 it is the
    // reverse: two boxes and no change of the number.
    QCOMPARE(vehicle.count(), flag == 1 ? 2 : 0);
    QCOMPARE(box.count(), flag == 1 ? 0 : 2);

    const QList<HttpRequest> sent = m_cloud.requestsTo(QStringLiteral("/checkOwnership/"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).method, QByteArray("GET"));
    // The ID holds a space and a slash. It comes back whole from a single path segment, so the
    // slash must have been escaped in the request; a bare one would have split the ID in two.
    QCOMPARE(sent.at(0).captures, QStringList{QStringLiteral("DR 1/2")});
    QCOMPARE(sent.at(0).header("Authorization"), ("Bearer " + kToken).toLocal8Bit());
    QCOMPARE(sent.at(0).header("Content-Type"), QByteArray("application/json"));
}

// The status is chosen by comparing the whole message, case included: "OK" gives 1 for a sign-up
// but "ok" gives 0. Sign-up and reset have separate sets of messages, so "OK" means nothing to a
// reset and also gives 0.
void TestRestApiHelper::accountReplyDispatch_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::newRow("sign-up OK") << true << "OK" << 1;
    QTest::newRow("sign-up email taken") << true << "There is another account in the system with this email address" << 2;
    QTest::newRow("sign-up phone taken") << true << "There is another account in the system with this phone number" << 3;
    QTest::newRow("sign-up other") << true << "ok" << 0;
    QTest::newRow("sign-up none") << true << QString() << 0;
    QTest::newRow("reset sent") << false << "Password reset link has been sent" << 1;
    QTest::newRow("reset unknown") << false << "The given email address is not registered in the system" << 2;
    QTest::newRow("reset other") << false << "OK" << 0;
}

void TestRestApiHelper::accountReplyDispatch()
{
    QFETCH(bool, signUp);
    QFETCH(QString, message);
    QFETCH(int, status);
    // A null message stands for a reply without the key, sent as an empty object. isNull() keeps
    // that apart from a message that is present but empty.
    const QByteArray body = message.isNull() ? QByteArray("{}")
                                             : QJsonDocument(QJsonObject{{"message", message}}).toJson();
    // Start from the opposite of the expected value, so a missed dispatch shows.
    if (signUp) {
        // In the row "sign-up other" the status goes 1, then 3, then 0. A last reply that was not
        // dispatched would leave the 3 standing.
        feed(&m_helper->m_addCustomerProcessor, HttpReply::json(200, R"({"message":"OK"})"));
        feed(&m_helper->m_addCustomerProcessor, HttpReply::json(200, R"({"message":"There is another account in the system with this phone number"})"));
        feed(&m_helper->m_addCustomerProcessor, HttpReply::json(200, body));
        QCOMPARE(m_helper->getAddCustomerStatus(), status);
    } else {
        // The status is 2 before the reply under test arrives, so "reset sent" has to move it to 1
        // and "reset other" to 0.
        feed(&m_helper->m_forgotPasswordProcessor, HttpReply::json(200, R"({"message":"The given email address is not registered in the system"})"));
        feed(&m_helper->m_forgotPasswordProcessor, HttpReply::json(200, body));
        QCOMPARE(m_helper->getForgotPasswordStatusFlag(), status);
    }
}

void TestRestApiHelper::profileDispatchInOrder()
{
    QStringList order;
    // The lambdas write to the local list by reference, while their context object, the test,
    // lives on. The connections are therefore collected and cut before the function ends;
    // otherwise a later profile change would write to a dead list.
    QList<QMetaObject::Connection> links;
    links << connect(m_helper, &RestApiHelper::userFirstNameChanged, this, [&](QString v) { order << "first:" + v; });
    links << connect(m_helper, &RestApiHelper::userLastNameChanged, this, [&](QString v) { order << "last:" + v; });
    links << connect(m_helper, &RestApiHelper::userEmailIdChanged, this, [&](QString v) { order << "email:" + v; });
    links << connect(m_helper, &RestApiHelper::userPhoneNoChanged, this, [&](QString v) { order << "phone:" + v; });
    links << connect(m_helper, &RestApiHelper::userCompanyNameChanged, this, [&](QString v) { order << "org:" + v; });
    // The email address is taken from "username". The reply has no phone number, and the phone
    // signal is still expected in its place, with an empty value, so that an old number does not
    // stay on show.
    feed(&m_helper->m_userProfileProcessor,
         HttpReply::json(200, R"({"user":{"username":"a@b.in","first_name":"Asha","last_name":"Rao","organization_name":"Kestrel"}})"));
    for (const auto &l : links)
        disconnect(l);
    QCOMPARE(order, (QStringList{"first:Asha", "last:Rao", "email:a@b.in", "phone:", "org:Kestrel"}));
    QCOMPARE(m_helper->getUserOrgnization(), QStringLiteral("Kestrel"));
    QCOMPARE(m_helper->getUserPhoneNo(), QString());
}

// handleDataReady must match names exactly: a different first letter or one extra character is
// enough to miss. Several rows look like processor names and must still lead to no action.
void TestRestApiHelper::unknownNamesChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("other case") << "GetUUIDProcessor";
    QTest::newRow("prefix") << "getUUIDProcessorX";
    QTest::newRow("changePasswordProcessor") << "changePasswordProcessor";
    QTest::newRow("downloadTerrainProcessor") << "downloadTerrainProcessor";
    QTest::newRow("login outcome") << "success";
    QTest::newRow("signed key") << "getPublickKeySignedProcessor";
}

void TestRestApiHelper::unknownNamesChangeNothing()
{
    QFETCH(QString, name);
    // Processors hold values that would change the state if a branch took them.
    feed(&m_helper->m_getUUIDProcessor, HttpReply::json(200, R"({"uuid":"fresh-uuid"})"));
    // Has to follow feed(), whose dispatch writes "fresh-uuid" into the same property. If a name
    // wrongly reached the UUID branch, the text would go back from "kept" to "fresh-uuid".
    m_helper->setUuidText(QStringLiteral("kept"));
    const QVariantMap before = snapshot(m_helper);
    QSignalSpy uuid(m_helper, &RestApiHelper::m_uuid_textChanged);
    QSignalSpy status(m_helper, &RestApiHelper::droneOwnershpCheckStatus);
    QSignalSpy start(m_helper, &RestApiHelper::downloadStart);
    // Read after feed(), which itself sends a request to the fake.
    const int requests = m_cloud.requestCount();
    m_helper->handleDataReady(name);
    QCOMPARE(snapshot(m_helper), before);
    // Counts cannot be negative, so a sum of zero means that none of the three signals was
    // emitted. The snapshot alone would miss a signal sent with an unchanged value.
    QCOMPARE(uuid.count() + status.count() + start.count(), 0);
    QCOMPARE(m_cloud.requestCount(), requests);
}

void TestRestApiHelper::twoRequestsOneReplyEmitOnce()
{
    // One request is answered, the other never is.
    m_cloud.route("GET", QStringLiteral("/fmr/drones/ownedBy/{user}"), HttpReply::json(200, R"({"ownedDronesCount":4,"drones":[]})"));
    // Replies given to the same route are used in turn: the first request gets the count, the
    // second is held open.
    m_cloud.route("GET", QStringLiteral("/fmr/drones/ownedBy/{user}"), HttpReply::hold());
    m_cloud.route("GET", QStringLiteral("/Talvora/CheckDroneRegistration/*"), HttpReply::json(200, R"({"message":"marker"})"));
    QSignalSpy count(m_helper, &RestApiHelper::getUserInfoDroneCountChanged);
    m_helper->getUserData(QStringLiteral("pilot@x.in"));
    m_helper->getUserData(QStringLiteral("pilot@x.in"));
    QVERIFY(m_cloud.waitForRequests(2));
    QTRY_COMPARE_WITH_TIMEOUT(count.count(), 1, 5000);
    // Barrier: a later request's answer has arrived, and still only one emission.
    QSignalSpy marker(m_helper, &RestApiHelper::droneRegistrationStatus);
    // Waiting a fixed time would prove little about a signal that must not come. This full round
    // trip gives a stray second emission the chance to show up first.
    m_helper->checkDroneRegistrationStatus(QStringLiteral("D1"), QStringLiteral("N"));
    QVERIFY(marker.wait(5000));
    QCOMPARE(count.count(), 1);
    // The count is a number in the JSON and reaches the signal and the property as text.
    QCOMPARE(count.at(0).at(0).toString(), QStringLiteral("4"));
    QCOMPARE(m_helper->getUserInfoDroneCount(), QStringLiteral("4"));
}

// The bodies are compared byte for byte with Qt's indented JSON: keys in alphabetical order, four
// spaces of indent and a final newline. A new field or compact output changes the expected text.
void TestRestApiHelper::registryRequests_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("new UUID") << "uuid" << QByteArray("GET") << "/fmr/uuid" << QByteArray();
    QTest::newRow("drone data") << "data" << QByteArray("GET") << "/fmr/drones/D-7" << QByteArray();
    QTest::newRow("assign") << "assign" << QByteArray("PUT") << "/fmr/drones"
                            << QByteArray("{\n    \"droneID\": \"D-7\",\n    \"username\": \"p@x.in\",\n    \"uuid\": \"u-1\"\n}\n");
    QTest::newRow("sign key") << "sign" << QByteArray("POST") << "/fmr/drones/signPubKey/D-7"
                              << QByteArray("{\n    \"publicKey\": \"-----KEY-----\"\n}\n");
}

void TestRestApiHelper::registryRequests()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // Takes any method and any path under /fmr/, so a wrong request is still answered and
    // recorded, and then fails in the comparisons below with its actual values.
    m_cloud.route("*", QStringLiteral("/fmr/*"), HttpReply::json(200, R"({"uuid":"new-uuid-3"})"));
    QSignalSpy uuid(m_helper, &RestApiHelper::m_uuid_textChanged);
    if (call == QLatin1String("uuid"))
        m_helper->getNewUUID();
    else if (call == QLatin1String("data"))
        m_helper->getDroneData(QStringLiteral("D-7"));
    else if (call == QLatin1String("assign"))
        m_helper->assignedUUID(QStringLiteral("D-7"), QStringLiteral("p@x.in"), QStringLiteral("u-1"));
    else
        m_helper->getSignedCert(QStringLiteral("-----KEY-----"), QStringLiteral("D-7"));
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo(QStringLiteral("/fmr/")).size(), 1, 5000);
    const HttpRequest r = m_cloud.requestsTo(QStringLiteral("/fmr/")).at(0);
    QCOMPARE(r.method, method);
    QCOMPARE(r.decodedPath(), path);
    QCOMPARE(r.body, body);
    QCOMPARE(r.header("Authorization"), ("Bearer " + kToken).toLocal8Bit());
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // Only this call has its answer checked, on the way through the processor into the property.
    // For the others the request itself is the subject.
    if (call == QLatin1String("uuid")) {
        QTRY_COMPARE_WITH_TIMEOUT(uuid.count(), 1, 5000);
        QCOMPARE(m_helper->getUuidText(), QStringLiteral("new-uuid-3"));
    }
}

// The message is passed on whatever the HTTP status is, as the 404 row shows. A reply of the wrong
// shape, or a connection that closes early, must still give one signal, with empty text, so that a
// listener is not left waiting.
void TestRestApiHelper::registrationStatus_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("registered") << HttpReply::json(200, R"({"message":"Drone is registered"})") << "Drone is registered";
    QTest::newRow("404 text") << HttpReply::json(404, R"({"message":"Not found"})") << "Not found";
    QTest::newRow("not an object") << HttpReply::json(200, R"(["Drone is registered"])") << "";
    QTest::newRow("message not text") << HttpReply::json(200, R"({"message":7})") << "";
    QTest::newRow("closed") << HttpReply::close(HttpReply::CloseAfterHeaders) << "";
}

void TestRestApiHelper::registrationStatus()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, message);
    m_cloud.route("GET", QStringLiteral("/Talvora/CheckDroneRegistration/{id}/{name}"), reply);
    QSignalSpy status(m_helper, &RestApiHelper::droneRegistrationStatus);
    m_helper->checkDroneRegistrationStatus(QStringLiteral("D-7"), QStringLiteral("Hawk One"));
    QVERIFY(status.wait(5000));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), message);
    // value(0) gives a default request when none was recorded, so the comparisons fail instead of
    // the list access going out of range.
    const HttpRequest r = m_cloud.requestsTo(QStringLiteral("/Talvora/CheckDroneRegistration/")).value(0);
    QCOMPARE(r.captures, (QStringList{"D-7", "Hawk One"}));
    QCOMPARE(r.header("Authorization"), ("Bearer " + kToken).toLocal8Bit());
}

// Follows the whole chain: the POST to /generate returns a link, the helper announces
// downloadStart, fetches the archive, stores it under Terrain with the link's file name and then
// emits downloadDone.
void TestRestApiHelper::terrainGenerationAndDownload()
{
    const QByteArray zip = CloudFake::makeZip({{"N12E077.DAT", "terrain-bytes"}});
    m_cloud.serveTerrain(zip, QStringLiteral("/terrain/area_5.zip"));
    // An archive left by an earlier run would let the content check pass without a download.
    QFile::remove(QStringLiteral("Terrain/area_5.zip"));
    QSignalSpy start(m_helper, &RestApiHelper::downloadStart);
    QSignalSpy done(m_helper, &RestApiHelper::downloadDone);
    m_helper->generateTerrainData(12.3456789f, 77.5f, 500);
    QVERIFY(done.wait(5000));
    QCOMPARE(start.count(), 1);
    QCOMPARE(m_helper->getDownloadProgressVal(), 100.0f);
    const HttpRequest generate = m_cloud.requestsTo(QStringLiteral("/generate")).value(0);
    QCOMPARE(generate.method, QByteArray("POST"));
    // Coordinates are sent with six significant digits, so 12.3456789 becomes 12.3457, while 77.5
    // gets no padding.
    QCOMPARE(generate.body, QByteArray("lat=12.3457&long=77.5&radius=500"));
    QCOMPARE(generate.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(generate.header("Authorization"), ("Bearer " + kToken).toLocal8Bit());
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/terrain/area_5.zip")).size(), 1);
    QFile file(QStringLiteral("Terrain/area_5.zip"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), zip);
}

void TestRestApiHelper::failedGenerationFetchesNoOldLink()
{
    m_cloud.serveTerrain(CloudFake::makeZip({{"a.DAT", "x"}}), QStringLiteral("/terrain/old.zip"));
    QSignalSpy done(m_helper, &RestApiHelper::downloadDone);
    // This first round succeeds and leaves a usable link behind. Waiting for downloadDone matters,
    // because otherwise its archive request could arrive after the clearing and be counted against
    // the second round.
    m_helper->generateTerrainData(1, 2, 3);
    QVERIFY(done.wait(5000));

    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.route("POST", QStringLiteral("/generate"), HttpReply::text(503, "busy"));
    // Listens to the processor and not to the helper, because a failed generation gives no
    // downloadStart or downloadDone to wait for. dataReady is expected for the 503 as well.
    QSignalSpy announced(&m_helper->m_generateTerrainProcessor, &GenerateTerrainProcessor::dataReady);
    QSignalSpy start(m_helper, &RestApiHelper::downloadStart);
    m_helper->generateTerrainData(1, 2, 3);
    // The dispatch runs inside the announcement: once it is seen, a download would have started.
    QVERIFY(announced.wait(5000));
    QCOMPARE(start.count(), 0);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/terrain/")).size(), 0);
}

void TestRestApiHelper::terrainLinkLeavingTheServiceRefused()
{
    m_cloud.route("POST", QStringLiteral("/generate"), HttpReply::text(200, "@127.0.0.2:9/terrain/x.zip"));
    QSignalSpy announced(&m_helper->m_generateTerrainProcessor, &GenerateTerrainProcessor::dataReady);
    QSignalSpy start(m_helper, &RestApiHelper::downloadStart);
    m_helper->generateTerrainData(1, 2, 3);
    QVERIFY(announced.wait(5000));
    QCOMPARE(start.count(), 0);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/terrain/")).size(), 0);
    // The fake records only what reaches its own port, so the check above cannot see a request
    // that went to another host.
    QVERIFY(NetworkTripwire::hits().isEmpty());
}

void TestRestApiHelper::npntSideCalls()
{
    QSignalSpy upload(m_helper, &RestApiHelper::paUploadStatus);
    m_helper->emitPaUploadStatus(QStringLiteral("PA accepted by RPAS"));
    QCOMPARE(upload.count(), 1);
    QCOMPARE(upload.at(0).at(0).toString(), QStringLiteral("PA accepted by RPAS"));
    // The outcomes of the artefact check and of the vehicle exchange reach the pages the same way.
    emit m_helper->libnpntHandler.paUploadStatus(QStringLiteral("Failed To verify Permission Artifacts"));
    // This signal and the one above come from two different objects and must both be forwarded to
    // the helper's paUploadStatus. The counts are read without running an event loop, so the
    // forwarding has to happen within the emit.
    emit ZORV_COMMANDER::getInstance()->paUploadStatus(QStringLiteral("Flight log could not be saved"));
    QCOMPARE(upload.count(), 3);
    QCOMPARE(upload.at(1).at(0).toString(), QStringLiteral("Failed To verify Permission Artifacts"));
    QCOMPARE(upload.at(2).at(0).toString(), QStringLiteral("Flight log could not be saved"));

    m_helper->setLogFileDownloadProgress(42);
    QCOMPARE(m_helper->getLogfiledownloadProgresss(), 42);
    // Values above 100 are cut to 100, so 250 reads back as 100 while 42 is kept.
    m_helper->setLogFileDownloadProgress(250);
    QCOMPARE(m_helper->getLogfiledownloadProgresss(), 100);

    QSignalSpy box(m_helper, &RestApiHelper::showErrorMessageBox);
    emit m_helper->libnpntHandler.sendToMessageBox(QStringLiteral("Drone ID not found"));
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.at(0).at(0).toString(), QStringLiteral("Drone ID not found"));

    // No artefact has been verified, so there is none to send.
    QCOMPARE(m_helper->sendValidatedPAToRPAS(), 1);
}

void TestRestApiHelper::noTokenInDebugOutput()
{
    // Must exist before the request is made, since only messages logged from here on are searched.
    MessageCapture capture;
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"), HttpReply::json(200, R"({"ownership":"1"})"));
    QSignalSpy status(m_helper, &RestApiHelper::droneOwnershpCheckStatus);
    m_helper->checkOwnerShip(QStringLiteral("D-7"));
    QVERIFY(status.wait(5000));
    // Shows that the capture does see the log line of this request. Without it, the missing token
    // below could just mean that nothing was captured.
    QVERIFY(!capture.firstContaining(QStringLiteral("/checkOwnership/D-7")).isNull());
    QVERIFY(capture.firstContaining(kToken).isNull());
}

// Two writers, the login object and the helper, add to the same file in turn. Each must keep what
// is already there: a writer that saved only its own list would drop the other's records or the
// one from the earlier run.
void TestRestApiHelper::loginWritersKeepEachOthersRecords()
{
    // A record of an earlier run, in the file before any writer of this run starts.
    QFile earlier(LoginDataRecords::fileName);
    // WriteOnly truncates, so the file starts with exactly this one record.
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(R"([{"LoginData":{"Type":"TalvoraEmail","TextLog":"pilot@x.in","Date and Time":"2025-01-01 00:00:00"}}])");
    earlier.close();

    ServerConfiguration *config = ServerConfiguration::getInstance();
    config->setContainer(QStringLiteral("box-3"));
    config->setLoginToken(QStringLiteral("SESSION-TOKEN-77"));
    config->setSasToken(QStringLiteral("sig=SAS-SECRET-88"));
    MessageCapture capture;
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("Login Status"), QStringLiteral("Vanilla"));
    // Adds three records in one call, taken from the configuration set above: the container, the
    // login token and the SAS token.
    m_helper->addTokenIntoLoginFile();
    VantrelLogin::getInstance()->addVantrelLoginProcessLogs(QStringLiteral("NPNT INIT PROCESS"), QStringLiteral("done"));

    QFile file(LoginDataRecords::fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    const QJsonArray records = QJsonDocument::fromJson(content).array();
    QStringList types;
    QStringList texts;
    for (const QJsonValue &r : records) {
        types << LoginDataRecords::typeOf(r);
        texts << LoginDataRecords::textOf(r);
    }
    // One earlier record, one from the login object, three from the helper and one more from the
    // login object make six, in the order of writing.
    QCOMPARE(types, (QStringList{"TalvoraEmail", "Login Status", "Container", "LoginToken", "SasToken", "NPNT INIT PROCESS"}));
    QCOMPARE(texts, (QStringList{"pilot@x.in", "Vanilla", "box-3", "SESSION-TOKEN-77", "sig=SAS-SECRET-88", "done"}));
    // Index 3 is the login token. The stored text is in protected form, while textOf() above
    // returned the plain value, so reading back goes through the helper functions and not through
    // the raw JSON.
    QVERIFY(SecretStore::isProtected(records.at(3).toObject().value("LoginData").toObject().value("TextLog").toString()));
    QVERIFY(!content.contains("SESSION-TOKEN-77"));
    QVERIFY(!content.contains("SAS-SECRET-88"));
    // The mask keeps only the group and other bits, so the file may be readable and writable by
    // its owner alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(capture.firstContaining(QStringLiteral("SESSION-TOKEN-77")).isNull());
    QVERIFY(capture.firstContaining(QStringLiteral("SAS-SECRET-88")).isNull());
}

// Supplies main() with an application object, whose event loop the waits in these tests need. The
// moc output is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestRestApiHelper)
#include "tst_restapihelper.moc"
