// The cloud reply processors, each fed real replies from the cloud fake.

#include "base/cloudrequest.h"
#include "cloudfake.h"
#include "cloud/addcustomerprocessor.h"
#include "cloud/assignnewuuidprocessor.h"
#include "cloud/changepasswordprocessor.h"
#include "cloud/checkownershipprocessor.h"
#include "cloud/downloadterrainprocessor.h"
#include "cloud/forgotpasswordprocessor.h"
#include "cloud/generateterrainprocessor.h"
#include "cloud/getdronedataprocessor.h"
#include "cloud/getpublickkeysignedprocessor.h"
#include "cloud/getuserdataprocessor.h"
#include "cloud/getuuidprocessor.h"
#include "cloud/uploadlogfileprocessor.h"
#include "cloud/userprofileprocessor.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

// Runs one table of replies through thirteen processor classes and compares the values each one
// stores and the name it announces through dataReady. A map of small function sets hides the class
// differences, so one test body makes a processor, feeds it a reply and reads it back by key. The
// rows fix the differences between the classes: how strictly a member's type is taken, what a 302
// or a lost connection leaves behind, and which name is sent. Separate tests cover what builds up
// over several replies, the terrain file on disk, and the lifetime of the reply and the shared
// network manager.
Q_DECLARE_METATYPE(HttpReply)

namespace {

// How the test drives one processor class: make it, hand it a reply, read its stored values.
struct Kind {
    // Hands over a new object that the caller must delete; replies puts it into a unique_ptr.
    std::function<QObject *()> make;
    std::function<void(QObject *, QNetworkReply *)> handle;
    // Keys the stored values by short names, which the rows must repeat exactly.
    std::function<QVariantMap(QObject *)> values;
};

// Turns the handler of one class into a plain function, so all of them fit the same member. The
// cast is unchecked, so the object must come from the make function of the same entry.
template <typename P>
void handleWith(QObject *o, QNetworkReply *r)
{
    static_cast<P *>(o)->handleAPIResponse(r);
}

// Builds the table anew on each call. The keys are the text the rows give as their kind; an
// unknown key yields an entry with empty functions, which replies checks before it calls one.
QMap<QString, Kind> kinds()
{
    QMap<QString, Kind> k;
    k["GetDroneDataProcessor"] = {[] { return new GetDroneDataProcessor; }, &handleWith<GetDroneDataProcessor>,
                                  [](QObject *o) {
                                      auto *p = static_cast<GetDroneDataProcessor *>(o);
                                      return QVariantMap{{"status", p->getStatus()},
                                                         {"droneID", p->getDroneID()},
                                                         {"uuid", p->getUuid()},
                                                         {"userName", p->getUserName()},
                                                         {"http", p->getStatusCode()}};
                                  }};
    k["CheckOwnerShipProcessor"] = {[] { return new CheckOwnerShipProcessor; }, &handleWith<CheckOwnerShipProcessor>,
                                    [](QObject *o) {
                                        auto *p = static_cast<CheckOwnerShipProcessor *>(o);
                                        return QVariantMap{{"ownership", p->getOwnership()},
                                                           {"vehicle", p->getVehicleNumber()},
                                                           {"name", p->getDroneName()},
                                                           {"http", p->getStatusCode()}};
                                    }};
    k["GetUserDataProcessor"] = {[] { return new GetUserDataProcessor; }, &handleWith<GetUserDataProcessor>,
                                 [](QObject *o) {
                                     auto *p = static_cast<GetUserDataProcessor *>(o);
                                     // Exposes only the count, so rows with drone entries show
                                     // that these do no harm, not how they are stored.
                                     return QVariantMap{{"count", p->getOwnedDronesCount()}, {"http", p->getStatusCode()}};
                                 }};
    k["GetUUIDProcessor"] = {[] { return new GetUUIDProcessor; }, &handleWith<GetUUIDProcessor>, [](QObject *o) {
                                 auto *p = static_cast<GetUUIDProcessor *>(o);
                                 return QVariantMap{{"uuid", p->getUuid()}, {"http", p->getStatusCode()}};
                             }};
    k["GetPublickKeySignedProcessor"] = {[] { return new GetPublickKeySignedProcessor; },
                                         &handleWith<GetPublickKeySignedProcessor>, [](QObject *o) {
                                             auto *p = static_cast<GetPublickKeySignedProcessor *>(o);
                                             return QVariantMap{{"pgp", p->getPgpCertificate()},
                                                                {"http", p->getStatusCode()}};
                                         }};
    k["addCustomerProcessor"] = {[] { return new addCustomerProcessor; }, &handleWith<addCustomerProcessor>,
                                 [](QObject *o) {
                                     auto *p = static_cast<addCustomerProcessor *>(o);
                                     return QVariantMap{{"message", p->getMessage()}, {"http", p->getStatusCode()}};
                                 }};
    k["ForgotPasswordProcessor"] = {[] { return new ForgotPasswordProcessor; }, &handleWith<ForgotPasswordProcessor>,
                                    [](QObject *o) {
                                        auto *p = static_cast<ForgotPasswordProcessor *>(o);
                                        return QVariantMap{{"message", p->getMessage()}, {"http", p->getStatusCode()}};
                                    }};
    k["UserProfileProcessor"] = {[] { return new UserProfileProcessor; }, &handleWith<UserProfileProcessor>,
                                 [](QObject *o) {
                                     auto *p = static_cast<UserProfileProcessor *>(o);
                                     // This class is read through its public members, apart from
                                     // the status code.
                                     return QVariantMap{{"first", p->m_firstName},   {"last", p->m_lastName},
                                                        {"phone", p->m_phoneNo},     {"email", p->m_emailId},
                                                        {"company", p->m_companyName}, {"http", p->getStatusCode()}};
                                 }};
    k["AssignNewUUIDProcessor"] = {[] { return new AssignNewUUIDProcessor; }, &handleWith<AssignNewUUIDProcessor>,
                                   [](QObject *o) {
                                       auto *p = static_cast<AssignNewUUIDProcessor *>(o);
                                       return QVariantMap{{"uuid", p->getUuid()},
                                                          {"droneId", p->getDroneId()},
                                                          {"username", p->getUsername()},
                                                          {"http", p->getStatusCode()}};
                                   }};
    k["GenerateTerrainProcessor"] = {[] { return new GenerateTerrainProcessor; }, &handleWith<GenerateTerrainProcessor>,
                                     [](QObject *o) {
                                         auto *p = static_cast<GenerateTerrainProcessor *>(o);
                                         // The link and the flag are read separately, because an
                                         // old link can remain while the flag is already false.
                                         return QVariantMap{{"link", p->getLink()},
                                                            {"received", p->isLinkReceived()},
                                                            {"http", p->getStatusCode()}};
                                     }};
    k["ChangePasswordProcessor"] = {[] { return new ChangePasswordProcessor; }, &handleWith<ChangePasswordProcessor>,
                                    [](QObject *o) {
                                        auto *p = static_cast<ChangePasswordProcessor *>(o);
                                        return QVariantMap{{"change", p->getChangeStatus()}, {"http", p->getStatusCode()}};
                                    }};
    // Only the status can be read back here. What the processor writes to disk is checked in
    // terrainFileReplies.
    k["DownloadTerrainProcessor"] = {[] { return new DownloadTerrainProcessor; }, &handleWith<DownloadTerrainProcessor>,
                                     [](QObject *o) {
                                         return QVariantMap{
                                             {"http", static_cast<DownloadTerrainProcessor *>(o)->getStatusCode()}};
                                     }};
    k["uploadLogFileProcessor"] = {[] { return new uploadLogFileProcessor; }, &handleWith<uploadLogFileProcessor>,
                                   [](QObject *o) {
                                       return QVariantMap{
                                           {"http", static_cast<uploadLogFileProcessor *>(o)->getStatusCode()}};
                                   }};
    return k;
}

// Stands for no signal at all. An empty string cannot do that, since some processors do emit the
// signal with an empty name.
const char *kNoSignal = "<none>";

} // namespace

class TestReplyProcessors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void replies_data();
    void replies();
    void terrainLinkOnlyWhileLastReplyWas200();
    void terrainFileReplies();
    void managerAndReplyReleased();

private:
    // Sends one GET that `reply` answers (or one to a closed port) and hands it to the processor;
    // returns the names it announced.
    QStringList feed(QObject *processor, const Kind &kind, const HttpReply &reply, bool closed = false);
    CloudFake m_cloud;
    // Goes on counting through the whole run, so each feed gets a fresh path even after the routes
    // are cleared.
    int m_seq = 0;
};

// The station's settings are not redirected here: the tests build each address from the fake
// itself.
void TestReplyProcessors::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
}

void TestReplyProcessors::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
}

// Sends the request, lets the processor's handler run and returns the names announced meanwhile,
// in order; an empty list means it stayed silent. Only signals emitted before the handler returns
// are collected. The handler refers to the caller's kind, which therefore has to live until this
// returns.
QStringList TestReplyProcessors::feed(QObject *processor, const Kind &kind, const HttpReply &reply, bool closed)
{
    // A path of its own per reply: a route keeps its last reply for later requests.
    const QString path = QStringLiteral("/reply/") + QString::number(++m_seq);
    m_cloud.route("GET", path, reply);
    QUrl url = m_cloud.url(path);
    // Nothing listens on that port, so the connection fails and no HTTP status arrives. The route
    // set above is then not used.
    if (closed)
        url.setPort(CloudFake::closedPort());
    QStringList names;
    // The signal is named as text because only a QObject pointer is at hand, and each processor
    // class brings its own dataReady.
    QSignalSpy announced(processor, SIGNAL(dataReady(QString)));
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    // The processor is the context object, so the connection ends with it, although the manager
    // stays until the test object goes.
    connect(manager, &QNetworkAccessManager::finished, processor, [&kind, processor](QNetworkReply *r) { kind.handle(processor, r); });
    // Connected after the processor: when it fires, the processor's slot has run, so anything it
    // would announce has been announced.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    manager->get(QNetworkRequest(url));
    // Returns a name that no row expects, so a timeout shows up as a failed comparison and not as
    // silence.
    if (!finished.wait(5000))
        return {QStringLiteral("<timeout>")};
    for (const QList<QVariant> &args : announced)
        names << args.at(0).toString();
    return names;
}

// Each row gives a class, a reply, whether to use a closed port, the stored values to check and
// the announced name. The values may be a selection: keys left out are not compared. In the rows
// for JSON processors a 302 still stores its values but emits nothing, so a listener does not
// learn of the change.
void TestReplyProcessors::replies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("announced");

    const QByteArray drone = R"({"status":1,"drone":{"uuid":"u-1","droneID":"D-7","username":"pilot@x.in"}})";
    QTest::newRow("drone data: record")
        << "GetDroneDataProcessor" << HttpReply::json(200, drone) << false
        << QVariantMap{{"status", 1}, {"droneID", "D-7"}, {"uuid", "u-1"}, {"userName", "pilot@x.in"}, {"http", 200}}
        << "";
    // The status must be a number: the text "1" counts as 0, while the uuid beside it is still
    // taken.
    QTest::newRow("drone data: status as text")
        << "GetDroneDataProcessor" << HttpReply::json(200, R"({"status":"1","drone":{"uuid":"u-1"}})") << false
        << QVariantMap{{"status", 0}, {"uuid", "u-1"}, {"droneID", ""}, {"http", 200}} << "";
    // A fraction is not cut down to 1; it counts as no status at all.
    QTest::newRow("drone data: fractional status")
        << "GetDroneDataProcessor" << HttpReply::json(200, R"({"status":1.5})") << false
        << QVariantMap{{"status", 0}} << "";
    // An error status neither stops the parsing nor the signal, so a listener has to look at the
    // HTTP status as well.
    QTest::newRow("drone data: 404 parsed like 200")
        << "GetDroneDataProcessor" << HttpReply::json(404, drone) << false
        << QVariantMap{{"status", 1}, {"droneID", "D-7"}, {"http", 404}} << "";
    QTest::newRow("drone data: 302 stores, announces nothing")
        << "GetDroneDataProcessor" << HttpReply::json(302, drone) << false
        << QVariantMap{{"status", 1}, {"uuid", "u-1"}, {"http", 302}} << kNoSignal;
    // A lost connection is announced too, with empty values and HTTP status 0; a listener that
    // reads only the name would take it for an answer.
    QTest::newRow("drone data: closed connection")
        << "GetDroneDataProcessor" << HttpReply::json(200, drone) << true
        << QVariantMap{{"status", 0}, {"uuid", ""}, {"userName", ""}, {"http", 0}} << "";
    QTest::newRow("drone data: not JSON")
        << "GetDroneDataProcessor" << HttpReply::text(200, "<html>down</html>") << false
        << QVariantMap{{"status", 0}, {"droneID", ""}} << "";
    // A member of the wrong shape empties the drone's fields only; the status beside it is still
    // read.
    QTest::newRow("drone data: drone not an object")
        << "GetDroneDataProcessor" << HttpReply::json(200, R"({"status":1,"drone":"D-7"})") << false
        << QVariantMap{{"status", 1}, {"droneID", ""}} << "";

    // Here the flag has to be text, the reverse of the drone data status above.
    QTest::newRow("ownership: text 1")
        << "CheckOwnerShipProcessor"
        << HttpReply::json(200, R"({"ownership":"1","drone":{"vehicle_number":"KA-01","drone_name":"Hawk"}})") << false
        << QVariantMap{{"ownership", 1}, {"vehicle", "KA-01"}, {"name", "Hawk"}, {"http", 200}}
        << "checkOwnershipProcessor";
    // The same value as a JSON number is read as 0, so a change of type on the server would turn
    // owners into strangers.
    QTest::newRow("ownership: number 1 is not owned")
        << "CheckOwnerShipProcessor" << HttpReply::json(200, R"({"ownership":1})") << false
        << QVariantMap{{"ownership", 0}} << "checkOwnershipProcessor";
    // Text that is not a decimal number falls back to 0, the same value as not owned.
    QTest::newRow("ownership: not decimal")
        << "CheckOwnerShipProcessor" << HttpReply::json(200, R"({"ownership":"yes"})") << false
        << QVariantMap{{"ownership", 0}} << "checkOwnershipProcessor";
    QTest::newRow("ownership: 302")
        << "CheckOwnerShipProcessor" << HttpReply::json(302, R"({"ownership":"1"})") << false
        << QVariantMap{{"ownership", 1}, {"http", 302}} << kNoSignal;
    QTest::newRow("ownership: closed")
        << "CheckOwnerShipProcessor" << HttpReply::json(200, "{}") << true
        << QVariantMap{{"ownership", 0}, {"vehicle", ""}, {"http", 0}} << "checkOwnershipProcessor";

    // The count comes from its own member, not from the list: 3 is kept although the list is
    // empty.
    QTest::newRow("user data: count, no drones")
        << "GetUserDataProcessor" << HttpReply::json(200, R"({"ownedDronesCount":3,"drones":[]})") << false
        << QVariantMap{{"count", 3}, {"http", 200}} << "getUserDataProcessor";
    // An object, a number and a null stand in one list, so a loop that takes each entry for an
    // object must cope with the other two. The count stays 2 with three entries present.
    QTest::newRow("user data: entries of every shape")
        << "GetUserDataProcessor"
        << HttpReply::json(200, R"({"ownedDronesCount":2,"drones":[{"uuid":"a","droneid":"b","username":"c"},7,null]})")
        << false << QVariantMap{{"count", 2}} << "getUserDataProcessor";
    QTest::newRow("user data: count as text")
        << "GetUserDataProcessor" << HttpReply::json(200, R"({"ownedDronesCount":"3"})") << false
        << QVariantMap{{"count", 0}} << "getUserDataProcessor";
    // Far beyond the range of an int; the result is 0, not a clamped or wrapped number.
    QTest::newRow("user data: huge count")
        << "GetUserDataProcessor" << HttpReply::json(200, R"({"ownedDronesCount":1e300})") << false
        << QVariantMap{{"count", 0}} << "getUserDataProcessor";
    QTest::newRow("user data: 302")
        << "GetUserDataProcessor" << HttpReply::json(302, R"({"ownedDronesCount":3})") << false
        << QVariantMap{{"count", 3}} << kNoSignal;

    QTest::newRow("uuid: 200")
        << "GetUUIDProcessor" << HttpReply::json(200, R"({"uuid":"0c8e-11"})") << false
        << QVariantMap{{"uuid", "0c8e-11"}, {"http", 200}} << "getUUIDProcessor";
    // The signal says that the attempt is over, not that a uuid arrived. The empty value and the
    // status 0 tell the difference.
    QTest::newRow("uuid: closed still announces")
        << "GetUUIDProcessor" << HttpReply::json(200, R"({"uuid":"x"})") << true
        << QVariantMap{{"uuid", ""}, {"http", 0}} << "getUUIDProcessor";
    QTest::newRow("uuid: 302")
        << "GetUUIDProcessor" << HttpReply::json(302, R"({"uuid":"x"})") << false
        << QVariantMap{{"uuid", "x"}} << kNoSignal;

    QTest::newRow("signed key: 200")
        << "GetPublickKeySignedProcessor" << HttpReply::json(200, R"({"pgpCertificate":"-----BEGIN PGP-----"})")
        << false << QVariantMap{{"pgp", "-----BEGIN PGP-----"}} << "getPublickKeySignedProcessor";
    // The error is announced under the same name as a success, with an empty certificate as the
    // sign.
    QTest::newRow("signed key: 500 without it")
        << "GetPublickKeySignedProcessor" << HttpReply::json(500, R"({"error":"x"})") << false
        << QVariantMap{{"pgp", ""}, {"http", 500}} << "getPublickKeySignedProcessor";

    QTest::newRow("sign-up: OK")
        << "addCustomerProcessor" << HttpReply::json(200, R"({"message":"OK"})") << false
        << QVariantMap{{"message", "OK"}} << "addCustomerProcessor";
    // The bare word is not JSON, so it must not pass for the message "OK" of the row above.
    QTest::newRow("sign-up: not JSON")
        << "addCustomerProcessor" << HttpReply::text(200, "OK") << false << QVariantMap{{"message", ""}}
        << "addCustomerProcessor";
    QTest::newRow("sign-up: 302")
        << "addCustomerProcessor" << HttpReply::json(302, R"({"message":"OK"})") << false
        << QVariantMap{{"message", "OK"}} << kNoSignal;
    // The text that comes with an error status is kept, so the reason for the refusal can be read
    // from the processor.
    QTest::newRow("reset: 400 message")
        << "ForgotPasswordProcessor"
        << HttpReply::json(400, R"({"message":"The given email address is not registered in the system"})") << false
        << QVariantMap{{"message", "The given email address is not registered in the system"}, {"http", 400}}
        << "forgotPasswordProcessor";
    QTest::newRow("reset: closed")
        << "ForgotPasswordProcessor" << HttpReply::json(200, "{}") << true
        << QVariantMap{{"message", ""}, {"http", 0}} << "forgotPasswordProcessor";

    // All the profile members sit inside "user". The user name is stored as the email and the
    // organization name as the company.
    const QByteArray profile = R"({"user":{"username":"a@b.in","first_name":"Asha","last_name":"Rao",
                                   "phone":"+91 900","organization_name":"Kestrel"}})";
    QTest::newRow("profile: full")
        << "UserProfileProcessor" << HttpReply::json(200, profile) << false
        << QVariantMap{{"email", "a@b.in"}, {"first", "Asha"}, {"last", "Rao"}, {"phone", "+91 900"},
                       {"company", "Kestrel"}}
        << "userProfileProcessor";
    // A user name outside "user" is not picked up, and all five fields end up empty.
    QTest::newRow("profile: no user")
        << "UserProfileProcessor" << HttpReply::json(200, R"({"username":"a@b.in"})") << false
        << QVariantMap{{"email", ""}, {"first", ""}, {"last", ""}, {"phone", ""}, {"company", ""}}
        << "userProfileProcessor";
    // A numeric phone is read as empty text and does not disturb the email next to it.
    QTest::newRow("profile: no phone")
        << "UserProfileProcessor" << HttpReply::json(200, R"({"user":{"username":"a@b.in","phone":12}})") << false
        << QVariantMap{{"email", "a@b.in"}, {"phone", ""}} << "userProfileProcessor";
    QTest::newRow("profile: 302")
        << "UserProfileProcessor" << HttpReply::json(302, profile) << false << QVariantMap{{"first", "Asha"}}
        << kNoSignal;

    // The signal is emitted, but with an empty name, so a listener that tells processors apart by
    // name cannot recognise this one.
    QTest::newRow("assign: announces an empty name")
        << "AssignNewUUIDProcessor" << HttpReply::json(200, R"({"uuid":"u9","droneID":"D1","username":"p"})")
        << false << QVariantMap{{"uuid", "u9"}, {"droneId", "D1"}, {"username", "p"}} << "";
    QTest::newRow("assign: 302")
        << "AssignNewUUIDProcessor" << HttpReply::json(302, "{}") << false << QVariantMap{{"http", 302}} << kNoSignal;

    // The body is plain text and its final newline is dropped, giving "abc".
    QTest::newRow("terrain: link")
        << "GenerateTerrainProcessor" << HttpReply::text(200, "abc\n") << false
        << QVariantMap{{"link", "abc"}, {"received", true}} << "generateTerrainProcessor";
    // Only the newline is removed: "abc\r\n" becomes four characters, with the carriage return
    // last.
    QTest::newRow("terrain: carriage return stays")
        << "GenerateTerrainProcessor" << HttpReply::text(200, "abc\r\n") << false
        << QVariantMap{{"link", "abc\r"}, {"received", true}} << "generateTerrainProcessor";
    // The body of an error is not taken as a link, but the end of the attempt is still announced.
    QTest::newRow("terrain: 500")
        << "GenerateTerrainProcessor" << HttpReply::text(500, "abc") << false
        << QVariantMap{{"link", ""}, {"received", false}, {"http", 500}} << "generateTerrainProcessor";
    // Unlike the JSON processors, this one stores no link from a 302, and it stays silent as they
    // do.
    QTest::newRow("terrain: 302")
        << "GenerateTerrainProcessor" << HttpReply::text(302, "abc") << false
        << QVariantMap{{"link", ""}, {"received", false}} << kNoSignal;

    // The change status becomes 1 for exactly this body; the next row shows how little may differ.
    QTest::newRow("password change: exact success")
        << "ChangePasswordProcessor" << HttpReply::json(200, R"({"status_code":0})") << false
        << QVariantMap{{"change", 1}} << "changePasswordProcessor";
    // The same JSON with one blank more gives 0, so the body is matched as text and not parsed. A
    // server that formats its output differently would make each change look failed.
    QTest::newRow("password change: blank after colon")
        << "ChangePasswordProcessor" << HttpReply::json(200, R"({"status_code": 0})") << false
        << QVariantMap{{"change", 0}} << "changePasswordProcessor";
    // The 302 does not prevent the match: the change status is 1, though no signal tells of it.
    QTest::newRow("password change: 302")
        << "ChangePasswordProcessor" << HttpReply::json(302, R"({"status_code":0})") << false
        << QVariantMap{{"change", 1}} << kNoSignal;

    // Like the assign processor, this one emits the signal with an empty name.
    QTest::newRow("log upload: announces an empty name")
        << "uploadLogFileProcessor" << HttpReply::json(200, "{}") << false << QVariantMap{{"http", 200}} << "";
    QTest::newRow("log upload: 302")
        << "uploadLogFileProcessor" << HttpReply::json(302, "{}") << false << QVariantMap{{"http", 302}} << kNoSignal;
}

// Makes the processor a row names, feeds it the one reply, then compares the announcements and the
// chosen stored values. Each row gets a new object, so no value can come from an earlier reply.
void TestReplyProcessors::replies()
{
    QFETCH(QString, kind);
    QFETCH(HttpReply, reply);
    QFETCH(bool, closed);
    QFETCH(QVariantMap, values);
    QFETCH(QString, announced);

    const Kind k = kinds().value(kind);
    // Stops at a misspelt kind, whose empty function would otherwise throw when called.
    QVERIFY(k.make);
    std::unique_ptr<QObject> processor(k.make());
    const QStringList names = feed(processor.get(), k, reply, closed);
    if (announced == QLatin1String(kNoSignal))
        QCOMPARE(names, QStringList());
    else
        QCOMPARE(names, QStringList{announced});
    const QVariantMap stored = k.values(processor.get());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Reports a key the class does not offer by its name, before the comparison would show it
        // as a mere wrong value.
        QVERIFY2(stored.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(stored.value(it.key()), it.value());
    }
}

// Sends four replies to one processor: 200, 503, 200 and 302. The flag goes true, false, true,
// false with them, while the link from the last 200 outlives a failure. Code that uses the link
// must therefore ask isLinkReceived first.
void TestReplyProcessors::terrainLinkOnlyWhileLastReplyWas200()
{
    const Kind k = kinds().value(QStringLiteral("GenerateTerrainProcessor"));
    GenerateTerrainProcessor processor;
    QCOMPARE(feed(&processor, k, HttpReply::text(200, "/terrain/a.zip\n")), QStringList{"generateTerrainProcessor"});
    QVERIFY(processor.isLinkReceived());
    QCOMPARE(feed(&processor, k, HttpReply::text(503, "busy")), QStringList{"generateTerrainProcessor"});
    QVERIFY(!processor.isLinkReceived());
    // The 503 took back the flag but left the earlier link in place.
    QCOMPARE(processor.getLink(), QStringLiteral("/terrain/a.zip"));
    QCOMPARE(feed(&processor, k, HttpReply::text(200, "/terrain/b.zip")), QStringList{"generateTerrainProcessor"});
    QVERIFY(processor.isLinkReceived());
    QCOMPARE(feed(&processor, k, HttpReply::text(302, "x")), QStringList());
    QVERIFY(!processor.isLinkReceived());
}

// Bodies are appended to terr1.DAT, reply after reply, so the expected content is all three joined
// together.
void TestReplyProcessors::terrainFileReplies()
{
    const Kind k = kinds().value(QStringLiteral("DownloadTerrainProcessor"));
    // A file left by an earlier run would otherwise stand in front of the new content.
    QFile::remove(QStringLiteral("terr1.DAT"));
    DownloadTerrainProcessor processor;
    // The explicit length of 9 keeps the zero byte and the three letters after it; without it the
    // text would end at "first". This shows that the body is handled as binary data.
    QCOMPARE(feed(&processor, k, HttpReply::text(200, QByteArray("first\0one", 9))),
             QStringList{"downloadTerrainProcessor"});
    // The 302 is not announced, yet its body is written: "second" turns up in the file below.
    QCOMPARE(feed(&processor, k, HttpReply::text(302, "second")), QStringList());
    QCOMPARE(feed(&processor, k, HttpReply::text(200, "third")), QStringList{"downloadTerrainProcessor"});
    QFile file(QStringLiteral("terr1.DAT"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // 9 bytes from the first reply, 6 from the second and 5 from the third make the 20 given here.
    QCOMPARE(file.readAll(), QByteArray("first\0onesecondthird", 20));
}

// Goes through CloudRequest instead of the feed helper, since the point is who deletes what. The
// reply must be gone after its handler has run, while the manager must survive for later requests.
void TestReplyProcessors::managerAndReplyReleased()
{
    m_cloud.route("GET", QStringLiteral("/reply"), HttpReply::json(302, "{}"));
    GetUUIDProcessor processor;
    QNetworkAccessManager *manager = CloudRequest::manager();
    // A QPointer turns null when its object is destroyed, so both lifetimes can be watched without
    // touching freed memory.
    QPointer<QNetworkAccessManager> managerAlive(manager);
    QPointer<QNetworkReply> replyAlive(CloudRequest::deliver(
        manager->get(CloudRequest::request(m_cloud.url(QStringLiteral("/reply")))), &processor,
        &GetUUIDProcessor::handleAPIResponse));
    // A 302 is not announced by this processor, so the stored status serves as the sign that its
    // handler has run.
    QTRY_VERIFY_WITH_TIMEOUT(processor.getStatusCode() == 302, 5000);
    // The reply goes once its slot has run; the manager is the thread's, shared by every request.
    QTRY_VERIFY(replyAlive.isNull());
    QVERIFY(!managerAlive.isNull());
    QCOMPARE(CloudRequest::manager(), manager);
}

QTEST_MAIN(TestReplyProcessors)
#include "tst_replyprocessors.moc"
