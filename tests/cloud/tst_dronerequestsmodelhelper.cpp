// The pilot's drone-service requests against the cloud fake: the request list and its twenty
// fields, the selection, the display helpers, and the start, stop and registration calls with
// their outcome texts and the stream values they hand to the camera.

#include "cloudfake.h"
#include "fakestreamtarget.h"
#include "messagecapture.h"

#include "base/logindatarecords.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "mission/selectplanbackend.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

// Runs one shared helper through HTTP exchanges with a local fake server and compares what it
// sends, stores, announces and logs. The account token, server address, teams and camera are wired
// once, while routes, recorded requests, camera and plan names are reset before every data row.
// The helper's own table, selection and flight id carry over between rows, so tests that depend on
// them first put them in a known state. The usual path is to install one route, make a call, wait
// for the droneRequestsStatus signal and then read the helper, the camera or the recorded request.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// Stored as the account's login record in initTestCase; requestForm then expects it in the
// Authorization header and nowhere in the log.
const QString kUserToken = QStringLiteral("user-access-51x");
const QString kRequests = QStringLiteral("/Talvora/Wingorder/pilot/requests");
// The trailing slash counts, because requestForm compares the whole decoded path.
const QString kStart = QStringLiteral("/Talvora/Wingorder/pilot/startRequest/");
const QString kEnd = QStringLiteral("/Talvora/Wingorder/pilot/endRequest/");
const QString kRegistration = QStringLiteral("/Talvora/drone/registration");
// Shared by startAnswer and the checks in startReply, so the same text is looked for at the camera
// and in the captured log.
const QString kStreamKey = QStringLiteral("sk-LIVE-93f1");

// One request whose every field holds "<key>-<row>".
QJsonObject fullRequest(int row)
{
    // Casting the counter to Field relies on the enumerators running from 0 to FieldCount - 1
    // without gaps.
    QJsonObject o;
    for (int f = 0; f < DroneRequestsmodelHelper::FieldCount; ++f) {
        const QString key = DroneRequestsmodelHelper::jsonKey(DroneRequestsmodelHelper::Field(f));
        // The value is built from the trimmed key, while the object keeps the key as it is. The
        // key " pilot" with its leading blank therefore holds "pilot-0" in row 0.
        o.insert(key, key.trimmed() + QLatin1Char('-') + QString::number(row));
    }
    return o;
}

QByteArray listBody(const QJsonArray &requests)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("requests"), requests}}).toJson(QJsonDocument::Compact);
}

// The row number ends up in each value, so a test can tell rows apart: rows(3) gives the ids
// "id-0", "id-1" and "id-2".
QByteArray rows(int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(fullRequest(i));
    return listBody(a);
}

// Gives the exact bytes expected of a request body. QJsonObject sorts its keys, so the order in
// which a test lists them does not matter, but the indentation does.
QByteArray indented(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The flight id is a QJsonValue rather than a string so that a row can also send one of the wrong
// type, such as the number 77.
QByteArray startAnswer(const QString &message, const QJsonValue &flightId)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("message"), message},
                                     {QStringLiteral("flightID"), flightId},
                                     {QStringLiteral("streamKey"), kStreamKey}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

// Qt Test calls the private slots in the order of their declaration and runs each test once per
// row of the slot with the same name plus "_data". The helper is a singleton, so what one test
// leaves in it is still there for the next.
class TestDroneRequestsmodelHelper : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void requestForm_data();
    void requestForm();
    void listReply_data();
    void listReply();
    void fieldsByIndex_data();
    void fieldsByIndex();
    void selection_data();
    void selection();
    void choiceLists();
    void dateAndTime_data();
    void dateAndTime();
    void flightStatus_data();
    void flightStatus();
    void startBody_data();
    void startBody();
    void startReply_data();
    void startReply();
    void stopReply_data();
    void stopReply();
    void registrationReply_data();
    void registrationReply();

private:
    QString fetch(const HttpReply &reply);
    // Runs the call and returns the one outcome text it led to, or a marker in angle brackets when
    // there was none or more than one.
    QString awaitStatus(const std::function<void()> &call);
    // The fake's only route from now on (a route added beside another would not be reached).
    void answer(const QByteArray &method, const QString &path, const HttpReply &reply);
    CloudFake m_cloud;
    // The helper is given this object's address and writes to it when a start succeeds, so it must
    // stay alive as long as starts are being made.
    FakeStreamTarget m_camera;
    // Points to the singleton set in initTestCase; the test does not own it.
    DroneRequestsmodelHelper *m_helper = nullptr;
};

void TestDroneRequestsmodelHelper::initTestCase()
{
    // Makes the pointer type known to the meta-object system at run time, which Qt needs to copy
    // it as a signal argument, for example in a queued connection.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // The streaming host given here comes back in startReply as the host part of the camera's base
    // URL, so the two texts must be changed together.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("streamingHost"), QStringLiteral("stream.test")}});
    // The drone requests send the account's user token, not the configuration's login token.
    QCOMPARE(LoginDataRecords::getInstance()->append(QStringLiteral("LoginToken"), kUserToken),
             LoginDataRecords::Recorded);
    // Has to follow the append above: the handler takes up the stored token here, and the next
    // line confirms it before any request is made.
    TalvoraAccountHandler::getInstance()->checkUserData();
    QCOMPARE(TalvoraAccountHandler::getInstance()->getAccessToken(), kUserToken);
    // Deliberately different from the user token, so a request that used this one would fail the
    // Authorization comparison in requestForm.
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("other-login-token"));
    // "Beta Two" is added before "Beta" so that a lookup by prefix, or one that took the first
    // team, would give id 7 instead of the 3 that startBody expects.
    TeamModeHelper::getInstance()->addNewTeam("7", "Beta Two", "false", "x.png");
    TeamModeHelper::getInstance()->addNewTeam("3", "Beta", "false", "x.png");
    m_helper = DroneRequestsmodelHelper::getInstance();
    m_helper->setStreamTarget(&m_camera);
}

// Qt Test runs this before every data row, not just once per test. It brings back the team name
// that startBody changes and forgets the requests and camera values of the row before.
void TestDroneRequestsmodelHelper::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_camera.preset();
    ReadTeams::getInstance()->setTeamName(QStringLiteral("Beta"));
    SelectPlanBackend::getInstance()->setProjectName(QStringLiteral("Farm North"));
    SelectPlanBackend::getInstance()->setPlan(QStringLiteral("Spray 1"));
}

// Replaces the routes but keeps the recorded requests, so a test that reads requests by position
// after an earlier exchange calls clearRequests() itself.
void TestDroneRequestsmodelHelper::answer(const QByteArray &method, const QString &path, const HttpReply &reply)
{
    m_cloud.clearRoutes();
    m_cloud.route(method, path, reply);
}

QString TestDroneRequestsmodelHelper::awaitStatus(const std::function<void()> &call)
{
    // The spy has to exist before the call, or an early signal would be missed by the count below.
    QSignalSpy status(m_helper, &DroneRequestsmodelHelper::droneRequestsStatus);
    call();
    // wait() needs a signal that arrives after it has started, so this works for calls whose
    // outcome comes with the reply, not for one announced inside the call itself.
    if (!status.wait(5000))
        return QStringLiteral("<no outcome>");
    // The markers start with "<", which none of the outcome texts do, so a caller comparing
    // against a real outcome fails with a readable reason.
    return status.count() == 1 ? status.at(0).at(0).toString() : QStringLiteral("<several outcomes>");
}

// Fetches the list with the fake answering `reply`; the outcome text.
QString TestDroneRequestsmodelHelper::fetch(const HttpReply &reply)
{
    answer("GET", kRequests, reply);
    // The selection is reset by this call as well, so tests choose a row after fetching, not
    // before.
    return awaitStatus([this] { m_helper->getRequestList(); });
}

void TestDroneRequestsmodelHelper::requestForm_data()
{
    // The first column only picks the branch in requestForm; the other two are what the fake must
    // have received.
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("list") << "list" << QByteArray("GET") << kRequests;
    QTest::newRow("start") << "start" << QByteArray("POST") << kStart;
    QTest::newRow("stop") << "stop" << QByteArray("POST") << kEnd;
    QTest::newRow("registration") << "registration" << QByteArray("POST") << kRegistration;
}

void TestDroneRequestsmodelHelper::requestForm()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Every call gets an answer that announces an outcome, so none is left in flight.
    answer("*", path, HttpReply::json(409, R"({"message":"x"})"));
    // Capturing starts before the call so that anything logged while the request is built is
    // searched for the token too.
    MessageCapture capture;
    const QString outcome = awaitStatus([&] {
        if (call == QLatin1String("list"))
            m_helper->getRequestList();
        else if (call == QLatin1String("start"))
            m_helper->startRequest(false, QStringLiteral("D1"));
        else if (call == QLatin1String("stop"))
            m_helper->stopRequest();
        else
            m_helper->getDroneRegistrationStatus(QStringLiteral("D1"), QStringLiteral("Hawk"));
    });
    // Which outcome arrives does not matter here, only that there is exactly one. A 409 with a
    // message suits the registration call, which announces nothing for some other replies, such as
    // a 401.
    QVERIFY2(!outcome.startsWith(QLatin1Char('<')), qPrintable(outcome));
    // Exactly one request per call, so a hidden repeat or an extra lookup would fail here.
    QCOMPARE(m_cloud.requestCount(), 1);
    const HttpRequest r = m_cloud.requests().at(0);
    QCOMPARE(r.method, method);
    QCOMPARE(r.decodedPath(), path);
    QCOMPARE(r.query, QByteArray());
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    // Both sides are trimmed so that blanks at the ends of the header or of the configured prefix
    // do not decide the result.
    QCOMPARE(r.header("Authorization").trimmed(),
             (ServerConfiguration::getInstance()->getAuthType() + kUserToken).toLocal8Bit().trimmed());
    // A null result means that no captured message contained the token.
    QVERIFY(capture.firstContaining(kUserToken).isNull());
}

void TestDroneRequestsmodelHelper::listReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    // The number of rows in the table after the reply, which is independent of the outcome: a 500
    // that carries two rows is announced as failed and still leaves those two in the table.
    QTest::addColumn<int>("rows");

    const QString ok = QStringLiteral("ReceivedDroneRequestList");
    const QString failed = QStringLiteral("FailedToGetDroneRequestList");
    QTest::newRow("empty array") << HttpReply::json(200, listBody({})) << ok << 0;
    // The key is "request" without the final s. A successful status with no usable list counts as
    // an empty list, not as a failure.
    QTest::newRow("no requests key") << HttpReply::json(200, R"({"request":[{"id":"x"}]})") << ok << 0;
    QTest::newRow("requests not an array") << HttpReply::json(200, R"({"requests":{"id":"x"}})") << ok << 0;
    QTest::newRow("not json") << HttpReply::text(200, "<html>busy</html>") << ok << 0;
    QTest::newRow("three rows 200") << HttpReply::json(200, rows(3)) << ok << 3;
    QTest::newRow("one row 201") << HttpReply::json(201, rows(1)) << ok << 1;
    // An error never reads as the pilot having no requests.
    QTest::newRow("empty array 500") << HttpReply::json(500, listBody({})) << failed << 0;
    QTest::newRow("error body 401") << HttpReply::json(401, R"({"message":"Unauthorized"})") << failed << 0;
    // The two rows come from the error body itself; the five that listReply loaded earlier are
    // replaced.
    QTest::newRow("rows 500 stay") << HttpReply::json(500, rows(2)) << failed << 2;
    QTest::newRow("rows 302 stay") << HttpReply::json(302, rows(2)) << failed << 2;
    // The status is 200, but the broken connection makes it a failure, and the five earlier rows
    // are dropped because no list arrived.
    QTest::newRow("cut after headers") << HttpReply::close(HttpReply::CloseAfterHeaders, 200, rows(2)) << failed << 0;
    // Half a JSON document does not parse, so not even the first row is taken from it.
    QTest::newRow("cut mid body") << HttpReply::close(HttpReply::CloseMidBody, 200, rows(2)) << failed << 0;
}

void TestDroneRequestsmodelHelper::listReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    // This local hides the function of the same name, which is why the call below is written
    // ::rows(5).
    QFETCH(int, rows);
    // A table of five earlier rows, and a selection the fetch must clear at once.
    QCOMPARE(fetch(HttpReply::json(200, ::rows(5))), QStringLiteral("ReceivedDroneRequestList"));
    m_helper->setCurrentDroneRequestIDIndex(1);
    QCOMPARE(m_helper->getCurrentDroneRequestID(), QStringLiteral("id-1"));

    answer("GET", kRequests, reply);
    // Both spies are created after the first fetch, so its signals are not counted.
    QSignalSpy changed(m_helper, &DroneRequestsmodelHelper::dataListPropertyChanged);
    QSignalSpy status(m_helper, &DroneRequestsmodelHelper::droneRequestsStatus);
    m_helper->getRequestList();
    // Read before the event loop runs again, which shows that the selection is dropped when the
    // request is sent and not when the reply arrives.
    QCOMPARE(m_helper->getCurrentDroneRequestIDIndex(), -1);
    QCOMPARE(m_helper->getCurrentDroneRequestID(), QString());
    QCOMPARE(m_helper->rowCount(), 5); // kept until the reply
    QVERIFY(status.wait(5000));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), outcome);
    // Two change signals per fetch, whether it succeeds or fails. The count starts before the
    // request is sent, so it covers the sending as well as the reply.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(m_helper->rowCount(), rows);
    // The titles must come out in the order the server sent them; with no rows the list is empty.
    QStringList titles;
    for (int i = 0; i < rows; ++i)
        titles << QStringLiteral("title-%1").arg(i);
    QCOMPARE(m_helper->getDataList().toStringList(), titles);
    // The property is read as well as the getter, since a view bound to "dataList" goes through
    // the property.
    QCOMPARE(m_helper->property("dataList").toStringList(), titles);
}

void TestDroneRequestsmodelHelper::fieldsByIndex_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("key");
    // These are method names looked up at run time, so a renamed getter shows up as a failing row
    // and not as a build error.
    const char *getters[] = {"getid", "getrequester", "getpilot", "getflight_id", "gettitle", "getdescription",
                             "getlat", "getlon", "getaddress", "getrequest_created_time",
                             "getrequest_accepted_time", "getrequest_completed_time", "getinvoice_id", "getslot",
                             "getfirst_name", "getlast_name", "getphone", "getcountry", "getstate", "getusername"};
    // One index reads both arrays, so the keys must keep the order and length of the getters.
    // Names do not always match: "getlon" reads "long", and the pilot's key begins with a blank.
    const char *keys[] = {"id", "requester", " pilot", "flight_id", "title", "description", "lat", "long",
                          "address", "request_created_time", "request_accepted_time", "request_completed_time",
                          "invoice_id", "slot", "first_name", "last_name", "phone", "country", "state", "username"};
    static_assert(sizeof(getters) / sizeof(getters[0]) == DroneRequestsmodelHelper::FieldCount, "twenty getters");
    for (int f = 0; f < DroneRequestsmodelHelper::FieldCount; ++f)
        QTest::newRow(getters[f]) << QString::fromLatin1(getters[f]) << QString::fromLatin1(keys[f]);
}

void TestDroneRequestsmodelHelper::fieldsByIndex()
{
    QFETCH(QString, getter);
    QFETCH(QString, key);
    // Row 0 full; row 1 with the field mistyped (a number), the pilot under "pilot" without the
    // blank; row 2 not an object.
    QJsonObject mistyped = fullRequest(1);
    // A getter must give an empty string for the number 42, not the text "42".
    mistyped.insert(key, 42);
    // For the pilot, the number is taken out again and a valid string is put under the key without
    // the blank. The getter must still return nothing, which shows that only the key with the
    // blank is read.
    if (key == QLatin1String(" pilot")) {
        mistyped.remove(key);
        mistyped.insert(QStringLiteral("pilot"), QStringLiteral("pilot-1"));
    }
    // The string in third place still counts as a row, so the positions of the other rows do not
    // shift; its getters just return empty text.
    const QJsonArray list{fullRequest(0), mistyped, QStringLiteral("not a request")};
    QCOMPARE(fetch(HttpReply::json(200, listBody(list))), QStringLiteral("ReceivedDroneRequestList"));
    QCOMPARE(m_helper->rowCount(), 3);

    const QByteArray name = getter.toLatin1();
    // Calls the getter by name, which works only for slots and invokable methods. The two markers
    // keep a missing getter apart from one that really returned an empty string.
    auto at = [&](int index) {
        QString out = QStringLiteral("<not called>");
        const bool called = QMetaObject::invokeMethod(m_helper, name.constData(), Q_RETURN_ARG(QString, out),
                                                      Q_ARG(int, index));
        return called ? out : QStringLiteral("<no such getter>");
    };
    QCOMPARE(at(0), key.trimmed() + QStringLiteral("-0"));
    QCOMPARE(at(1), QString());
    QCOMPARE(at(2), QString());
    QCOMPARE(at(-1), QString());
    QCOMPARE(at(3), QString());
    // The extreme values catch a range check that does arithmetic on the index and overflows.
    QCOMPARE(at(std::numeric_limits<int>::min()), QString());
    QCOMPARE(at(std::numeric_limits<int>::max()), QString());
}

void TestDroneRequestsmodelHelper::selection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("id");
    QTest::newRow("first") << 0 << "id-0";
    QTest::newRow("last") << 2 << "id-2";
    // With three rows the last valid index is 2, so 3 is the first one past the end.
    QTest::newRow("row count") << 3 << "";
    QTest::newRow("beyond") << 5 << "";
    QTest::newRow("none") << -1 << "";
    QTest::newRow("negative") << -7 << "";
}

void TestDroneRequestsmodelHelper::selection()
{
    QFETCH(int, index);
    QFETCH(QString, id);
    QCOMPARE(fetch(HttpReply::json(200, rows(3))), QStringLiteral("ReceivedDroneRequestList"));
    // Selecting row 1 first gives the helper an id to lose. If an index out of range were simply
    // ignored, "id-1" would remain and the row would fail.
    m_helper->setCurrentDroneRequestIDIndex(1);
    m_helper->setCurrentDroneRequestIDIndex(index);
    // The index is kept just as it was given, even 5 or -7; only the id becomes empty when no such
    // row exists.
    QCOMPARE(m_helper->getCurrentDroneRequestIDIndex(), index);
    QCOMPARE(m_helper->getCurrentDroneRequestID(), id);
    // Emptying the table leaves the selection as it was.
    m_helper->clearRequestList();
    QCOMPARE(m_helper->getCurrentDroneRequestIDIndex(), index);
    // The id outlives the table it came from: after selecting row 2 it is still "id-2" although
    // there are no rows left.
    QCOMPARE(m_helper->getCurrentDroneRequestID(), id);
}

void TestDroneRequestsmodelHelper::choiceLists()
{
    QCOMPARE(fetch(HttpReply::json(200, listBody({}))), QStringLiteral("ReceivedDroneRequestList"));
    // "None" comes first even in an empty list, so a position in the choice lists is one more than
    // the table row: entry 1 is row 0.
    QCOMPARE(m_helper->getDroneRequestIDList().toStringList(), QStringList{QStringLiteral("None")});
    QCOMPARE(m_helper->getDroneRequestTitleList().toStringList(), QStringList{QStringLiteral("None")});
    QCOMPARE(fetch(HttpReply::json(200, rows(2))), QStringLiteral("ReceivedDroneRequestList"));
    QCOMPARE(m_helper->getDroneRequestIDList().toStringList(),
             (QStringList{QStringLiteral("None"), QStringLiteral("id-0"), QStringLiteral("id-1")}));
    QCOMPARE(m_helper->getDroneRequestTitleList().toStringList(),
             (QStringList{QStringLiteral("None"), QStringLiteral("title-0"), QStringLiteral("title-1")}));
    m_helper->clearRequestList();
    QCOMPARE(m_helper->rowCount(), 0);
    // Index 0 is out of range once the table is empty and gives empty text.
    QCOMPARE(m_helper->gettitle(0), QString());
}

void TestDroneRequestsmodelHelper::dateAndTime_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // The stamp is divided at the "T", and the time ends at the first dot, so ".123Z" is dropped.
    QTest::newRow("server stamp") << "2024-03-05T10:22:33.123Z" << "2024-03-05" << "10:22:33";
    // Without a dot there is nothing to cut at, so the "Z" stays in the time.
    QTest::newRow("no fraction") << "2024-03-05T10:22:33Z" << "2024-03-05" << "10:22:33Z";
    QTest::newRow("empty") << "" << "NA" << "NA";
    QTest::newRow("date only") << "2024-03-05" << "2024-03-05" << "NA";
    // "NA" stands for a missing "T", not for a missing time: with the "T" present and nothing
    // after it, the time is empty.
    QTest::newRow("nothing behind T") << "2024-03-05T" << "2024-03-05" << "";
    QTest::newRow("nothing before T") << "T08:00:00.5" << "" << "08:00:00";
    QTest::newRow("lower-case t") << "2024-03-05t10:22" << "2024-03-05t10:22" << "NA";
    // Only the first two parts count: "a" lies before the first "T", and "b" lies between it and
    // the dot.
    QTest::newRow("two T") << "aTb.cTd" << "a" << "b";
}

void TestDroneRequestsmodelHelper::dateAndTime()
{
    QFETCH(QString, stamp);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QCOMPARE(m_helper->getDate(stamp), date);
    QCOMPARE(m_helper->getTime(stamp), time);
}

void TestDroneRequestsmodelHelper::flightStatus_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("hours");
    // The fraction is cut off, not rounded: 125.9 becomes 125 minutes, which is 2 hours and 5
    // minutes.
    QTest::newRow("125.9") << 125.9 << "02:05";
    // Rounding would turn this into 01:00.
    QTest::newRow("59.99") << 59.99 << "00:59";
    QTest::newRow("60") << 60.0 << "01:00";
    QTest::newRow("0") << 0.0 << "00:00";
    // Two digits are the least width of the hours, not the most: 6000 / 60 = 100 is written in
    // full.
    QTest::newRow("100 hours") << 6000.0 << "100:00";
    QTest::newRow("nan") << std::nan("") << "00:00";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "00:00";
    // Finite, but far beyond any integer type, so it has to be caught before the conversion, just
    // like the two rows above.
    QTest::newRow("beyond range") << 1e300 << "00:00";
}

void TestDroneRequestsmodelHelper::flightStatus()
{
    QFETCH(double, minutes);
    QFETCH(QString, hours);
    QStringList order;
    // The lambdas hold a reference to the local list while the helper outlives this function. The
    // connections are therefore removed before the first comparison, because a failing QCOMPARE
    // returns at once.
    QList<QMetaObject::Connection> links{
        connect(m_helper, &DroneRequestsmodelHelper::completedPropertyChanged, this, [&] { order << "completed"; }),
        connect(m_helper, &DroneRequestsmodelHelper::activePropertyChanged, this, [&] { order << "active"; }),
        connect(m_helper, &DroneRequestsmodelHelper::hoursPropertyChanged, this, [&] { order << "hours"; }),
        connect(m_helper, &DroneRequestsmodelHelper::warningPropertyChanged, this, [&] { order << "warnings"; })};
    // The arguments are completed, active, minutes and warnings. Three of them are the same in
    // every row, so the order check below also shows that each signal is sent even when its value
    // has not changed.
    m_helper->setSoftwareFlightStatus(4, 2, minutes, 9);
    for (const auto &l : links)
        disconnect(l);
    QCOMPARE(order, (QStringList{"completed", "active", "hours", "warnings"}));
    QCOMPARE(m_helper->property("hours").toString(), hours);
    QCOMPARE(m_helper->property("completed").toInt(), 4);
    QCOMPARE(m_helper->property("active").toInt(), 2);
    QCOMPARE(m_helper->property("warnings").toInt(), 9);
}

void TestDroneRequestsmodelHelper::startBody_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("continuePrevious");
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<QString>("teamId");
    // With no selection the request id is still sent, as an empty string, and is not left out of
    // the body.
    QTest::newRow("nothing selected, continue") << -1 << true << "Beta" << "" << "3";
    QTest::newRow("row 1, fresh") << 1 << false << "Beta" << "id-1" << "3";
    // A team name that is not in the list gives an empty team id, and the start is sent all the
    // same.
    QTest::newRow("unknown team") << 0 << false << "Nobody" << "id-0" << "";
}

void TestDroneRequestsmodelHelper::startBody()
{
    QFETCH(int, selected);
    QFETCH(bool, continuePrevious);
    QFETCH(QString, team);
    QFETCH(QString, requestId);
    QFETCH(QString, teamId);
    QCOMPARE(fetch(HttpReply::json(200, rows(2))), QStringLiteral("ReceivedDroneRequestList"));
    m_helper->setCurrentDroneRequestIDIndex(selected);
    // Set before the start because the team id in the body is looked up from this name; init()
    // puts "Beta" back for the next row.
    ReadTeams::getInstance()->setTeamName(team);
    // Drops the list request made by the fetch, so that position 0 below is the start request.
    m_cloud.clearRequests();
    QSignalSpy outcome(m_helper, &DroneRequestsmodelHelper::droneRequestsStatus);
    m_helper->startRequest(continuePrevious, QStringLiteral("DRN/07"));
    QVERIFY(m_cloud.waitForRequests(1));
    // The reply is taken before the next row, which would otherwise read it as its own.
    QVERIFY(!outcome.isEmpty() || outcome.wait(5000));
    const QJsonObject expected{{QStringLiteral("continuePreviousIfPresent"), continuePrevious},
                               {QStringLiteral("droneID"), QStringLiteral("DRN/07")},
                               {QStringLiteral("plan_name"), QStringLiteral("Spray 1")},
                               {QStringLiteral("project_name"), QStringLiteral("Farm North")},
                               {QStringLiteral("requestID"), requestId},
                               {QStringLiteral("teamID"), teamId}};
    // Indented, keys sorted, the flag a JSON boolean.
    QCOMPARE(m_cloud.requests().at(0).body, indented(expected));
}

void TestDroneRequestsmodelHelper::startReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    // Empty both when the start failed and when the reply's flight id was not a string.
    QTest::addColumn<QString>("flightId"); // the current flight id after the reply
    QTest::addColumn<bool>("camera");      // the camera got the new stream values

    const QString success = QStringLiteral("SuccessStartRequest");
    const QString failed = QStringLiteral("FailedToStartRequest");
    QTest::newRow("201 OK") << HttpReply::json(201, startAnswer("OK", "FL-201")) << success << "FL-201" << true;
    QTest::newRow("200 OK") << HttpReply::json(200, startAnswer("OK", "FL-200")) << success << "FL-200" << true;
    // A flight id of the wrong type does not spoil the start: the camera still gets the URL and
    // key, together with an empty flight id.
    QTest::newRow("200 OK, flight id a number") << HttpReply::json(200, startAnswer("OK", 77)) << success << "" << true;
    // Any other reply takes nothing, so the pilot is never shown the earlier key as the new one.
    QTest::newRow("500 OK") << HttpReply::json(500, startAnswer("OK", "FL-500")) << failed << "" << false;
    QTest::newRow("302 OK") << HttpReply::json(302, startAnswer("OK", "FL-302")) << failed << "" << false;
    QTest::newRow("200 lower-case ok") << HttpReply::json(200, startAnswer("ok", "FL-a")) << failed << "" << false;
    QTest::newRow("200 refused") << HttpReply::json(200, startAnswer("Request not assigned", "FL-b")) << failed << ""
                                 << false;
    QTest::newRow("200 not json") << HttpReply::text(200, "OK") << failed << "" << false;
    // The body is not JSON but contains the key, so this row fails if an unreadable reply is
    // written to the log as it stands.
    QTest::newRow("200 key in plain text") << HttpReply::text(200, "OK streamKey=" + kStreamKey.toLatin1()) << failed
                                           << "" << false;
    QTest::newRow("cut mid body") << HttpReply::close(HttpReply::CloseMidBody, 200, startAnswer("OK", "FL-c"))
                                  << failed << "" << false;
}

void TestDroneRequestsmodelHelper::startReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    QFETCH(QString, flightId);
    QFETCH(bool, camera);
    // An earlier started flight: its id must be cleared when the new start is sent.
    answer("POST", kStart, HttpReply::json(201, startAnswer("OK", "FL-earlier")));
    QCOMPARE(awaitStatus([this] { m_helper->startRequest(false, QStringLiteral("D1")); }),
             QStringLiteral("SuccessStartRequest"));
    QCOMPARE(m_helper->getCurrentFlightId(), QStringLiteral("FL-earlier"));
    // Forgets what the earlier start handed over, so the camera checks below see only the second
    // start.
    m_camera.preset();

    MessageCapture capture;
    answer("POST", kStart, reply);
    QSignalSpy status(m_helper, &DroneRequestsmodelHelper::droneRequestsStatus);
    m_helper->startRequest(true, QStringLiteral("D1"));
    // Read before the reply can be handled, so the old flight id must already be gone once the
    // request is sent.
    QCOMPARE(m_helper->getCurrentFlightId(), QString());
    QVERIFY(status.wait(5000));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), outcome);
    QCOMPARE(m_helper->getCurrentFlightId(), flightId);
    if (camera) {
        QCOMPARE(m_camera.baseUrl, QStringLiteral("rtmp://stream.test/LiveApp/"));
        QCOMPARE(m_camera.streamKey, kStreamKey);
        QCOMPARE(m_camera.flightId, flightId);
    } else {
        // After a failed start the camera must not be touched at all: no call is counted, and the
        // key is the one preset() put there.
        QCOMPARE(m_camera.sets, 0);
        QCOMPARE(m_camera.streamKey, QStringLiteral("earlier-key"));
    }
    QVERIFY2(capture.firstContaining(kStreamKey).isNull(), qPrintable(capture.firstContaining(kStreamKey)));
}

void TestDroneRequestsmodelHelper::stopReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    const QString success = QStringLiteral("SuccessStopRequest");
    const QString failed = QStringLiteral("FailedToStopRequest");
    QTest::newRow("200") << HttpReply::json(200, R"({"message":"saved"})") << success;
    // The body plays no part in a stop: plain text with a 201 is a success, while a "message" of
    // "OK" with a 404 is not.
    QTest::newRow("201 any body") << HttpReply::text(201, "whatever") << success;
    // Only 200 and 201 count as success in these rows, so a 204 is announced as a failure.
    QTest::newRow("204") << HttpReply::text(204, "") << failed;
    QTest::newRow("302") << HttpReply::json(302, R"({"message":"OK"})") << failed;
    QTest::newRow("404") << HttpReply::json(404, R"({"message":"OK"})") << failed;
    QTest::newRow("500") << HttpReply::json(500, "{}") << failed;
    QTest::newRow("cut after headers") << HttpReply::close(HttpReply::CloseAfterHeaders, 200, "{}") << failed;
}

void TestDroneRequestsmodelHelper::stopReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    QCOMPARE(fetch(HttpReply::json(200, rows(3))), QStringLiteral("ReceivedDroneRequestList"));
    // Row 2 supplies the "id-2" and the start below supplies the "FL-9" that the stop must send.
    // The selection comes after the fetch, which would clear it.
    m_helper->setCurrentDroneRequestIDIndex(2);
    answer("POST", kStart, HttpReply::json(200, startAnswer("OK", "FL-9")));
    QCOMPARE(awaitStatus([this] { m_helper->startRequest(false, QStringLiteral("D1")); }),
             QStringLiteral("SuccessStartRequest"));

    answer("POST", kEnd, reply);
    m_cloud.clearRequests();
    QCOMPARE(awaitStatus([this] { m_helper->stopRequest(); }), outcome);
    // A stop clears nothing: a second one sends the same body.
    QCOMPARE(awaitStatus([this] { m_helper->stopRequest(); }), outcome);
    // Filtered by path, so only the two stops are looked at.
    const QList<HttpRequest> sent = m_cloud.requestsTo(kEnd);
    QCOMPARE(sent.size(), 2);
    const QByteArray expected = indented(QJsonObject{{QStringLiteral("flightID"), QStringLiteral("FL-9")},
                                                     {QStringLiteral("requestID"), QStringLiteral("id-2")}});
    QCOMPARE(sent.at(0).body, expected);
    QCOMPARE(sent.at(1).body, expected);
}

void TestDroneRequestsmodelHelper::registrationReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome"); // empty: nothing is announced

    // The status chooses the group of outcomes and the body's text fields choose within it. An
    // absent field, an empty one and one that is not a string all count as missing.
    QTest::newRow("200 message") << HttpReply::json(200, R"({"message":"registered"})") << "DroneHasBeenRegistered";
    QTest::newRow("409 message") << HttpReply::json(409, R"({"message":"exists"})") << "DroneHasBeenRegistered";
    QTest::newRow("200 no message") << HttpReply::json(200, "{}") << "";
    QTest::newRow("200 empty message") << HttpReply::json(200, R"({"message":""})") << "";
    QTest::newRow("200 message a number") << HttpReply::json(200, R"({"message":1})") << "";
    QTest::newRow("500 message") << HttpReply::json(500, R"({"message":"boom"})") << "DroneRegistrationError";
    QTest::newRow("500 no message") << HttpReply::json(500, R"({"error":"boom"})") << "";
    // When both fields are filled, the message wins over the error.
    QTest::newRow("404 message and error") << HttpReply::json(404, R"({"message":"m","error":"e"})")
                                           << "DroneIsNotRegistered";
    // The empty message counts as absent, so the error decides.
    QTest::newRow("404 error only") << HttpReply::json(404, R"({"message":"","error":"e"})") << "DroneNotFound";
    QTest::newRow("404 neither") << HttpReply::json(404, "{}") << "";
    // For a 403 the key is "messages" in the plural; the next row shows that the singular
    // announces nothing.
    QTest::newRow("403 messages") << HttpReply::json(403, R"({"messages":"limit"})") << "DroneRegistrationMaxLimit";
    QTest::newRow("403 message only") << HttpReply::json(403, R"({"message":"limit"})") << "";
    QTest::newRow("401") << HttpReply::json(401, R"({"message":"Unauthorized"})") << "";
    QTest::newRow("302") << HttpReply::json(302, R"({"message":"moved"})") << "";
}

void TestDroneRequestsmodelHelper::registrationReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    answer("POST", kRegistration, reply);
    QSignalSpy status(m_helper, &DroneRequestsmodelHelper::droneRequestsStatus);
    MessageCapture capture;
    // The quotation marks in the name check that the body is escaped as JSON; pasted in raw, they
    // would break it.
    m_helper->getDroneRegistrationStatus(QStringLiteral("DRN-5"), QStringLiteral("Hawk \"Eye\""));
    QVERIFY(m_cloud.waitForRequests(1));
    QCOMPARE(m_cloud.requests().at(0).body,
             indented(QJsonObject{{QStringLiteral("droneID"), QStringLiteral("DRN-5")},
                                  {QStringLiteral("droneName"), QStringLiteral("Hawk \"Eye\"")}}));
    // The reply slot's status line marks the reply as handled; any outcome is emitted by then.
    QTRY_VERIFY_WITH_TIMEOUT(!capture.firstContaining(QStringLiteral("Status code : ")).isNull(), 5000);
    QCOMPARE(capture.firstContaining(QStringLiteral("Status code : ")),
             QStringLiteral("Status code : %1").arg(reply.status));
    // awaitStatus cannot be used in this test, because several replies announce nothing and it
    // would wait out its full time. Here the log line shows that the reply has been handled, so a
    // count of 0 means silence and not a late signal.
    if (outcome.isEmpty()) {
        QCOMPARE(status.count(), 0);
    } else {
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toString(), outcome);
    }
}

// Builds a main() with a QCoreApplication, which supplies the event loop that the network calls
// and spies need without requiring a display.
QTEST_GUILESS_MAIN(TestDroneRequestsmodelHelper)
#include "tst_dronerequestsmodelhelper.moc"
