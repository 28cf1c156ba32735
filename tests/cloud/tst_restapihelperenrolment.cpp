// The NPNT enrolment and the registration check of the request layer, run against the fake
// vehicle (drone id, key presence, public key, certificate) and the cloud fake's drone registry.

#include "cloudfake.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "npntframes.h"
#include "app/mainwindowglobalcontext.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"
#include "sync/flightnotifications.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

// Runs the enrolment and the registration check of RestApiHelper from start to end, with a fake
// vehicle answering the NPNT commands over a TCP link and a cloud fake answering the registry
// requests. A row sets the drone id and the answers of both peers, starts the process, and
// compares the states passed through, the requests, the signals or texts, and the certificate that
// reached the vehicle. Helper, commander and notification log are singletons shared by all rows,
// so cleanup() drains the traffic of one row before the next begins. Tests add their own routes
// ahead of defaultRoutes(), since the earlier route answers first.
Q_DECLARE_METATYPE(HttpReply)

namespace {
const QString kToken = QStringLiteral("enrol-token-5");
const QString kPilot = QStringLiteral("pilot@x.in");
// 433 bytes in all (27 + 380 + 26), so it does not fit one 250-byte key frame and the station has
// to join two.
const QByteArray kPublicKey = "-----BEGIN PUBLIC KEY-----\n" + QByteArray(380, 'K') + "\n-----END PUBLIC KEY-----\n";
// 336 characters (19 + 300 + 17), which again takes two key frames on the way to the vehicle.
const QString kCertificate = QStringLiteral("-----BEGIN PGP-----") + QString(300, QLatin1Char('C'))
                             + QStringLiteral("-----END PGP-----");
const QString kFailed500 = QStringLiteral("Drone registry request failed (status 500)");

// The message id is tested first, because decoding the payload of another message as a command
// would give a meaningless number.
bool isCommand(const FakeVehicle::Frame &f, int command)
{
    return f.msgid == MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER
           && f.decode<mavlink_npnt_command_transfer_t>().command == command;
}

HttpReply json(const QByteArray &body)
{
    return HttpReply::json(200, body);
}

// Status 1 stands for a mapped drone and 0 for an unmapped one. The uuid here differs from the one
// that /fmr/uuid hands out, so an assignment shows which of them was sent.
QByteArray droneRecord(int status, const QString &user = QString())
{
    return QJsonDocument(QJsonObject{{"status", status},
                                     {"drone", QJsonObject{{"username", user}, {"uuid", "u-old"}}}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

class TestRestApiHelperEnrolment : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // The registration check first: an enrolment left waiting shares the drone-record link and
    // would take the check's answers.
    void registration_data();
    void registration();
    void enrolment_data();
    void enrolment();
    void droneIdIgnoredAfterTheFirstStep();
    void restartDropsTheEarlierRunsLinks();

private:
    // Routes of the registry that answer well; a test's own routes of the same path, made
    // before, answer first.
    void defaultRoutes();
    // The vehicle's side of the NPNT exchange: its drone id, whether it holds keys and its key.
    void answerNpntCommands();
    // Records the state of the process each time the fake registry or vehicle receives something.
    void recordStates(std::function<int()> state);
    // Every request to the fake before the marker's has arrived, and every frame the station sent
    // before the marker command reached the vehicle.
    void barriers();
    // The certificate the vehicle received in key chunks (type 0).
    QString certificateAtVehicle() const;
    // "METHOD path", with the assigned user and UUID for a PUT and the key for a signing.
    QStringList registryRequests() const;
    // The texts of the NPNT flight notifications after the row's own marker note, each of the
    // connected drone's id.
    QStringList notesOfRow() const;

    CloudFake m_cloud;
    FakeVehicle m_vehicle;
    RestApiHelper *m_helper = nullptr;
    // While empty, the fake vehicle leaves requests for its id unanswered; this is its state when
    // the link is opened.
    QString m_droneId;
    // Sent to the station as the single byte of the key-presence answer.
    int m_keyPresent = 1;
    // Holds a state only when it differs from the one before, so it reads as the path taken and
    // not as a list of samples.
    QList<int> m_states;
    QStringList m_progress;
    // Connections that last for one row; cleanup() cuts them.
    QList<QMetaObject::Connection> m_links;
};

void TestRestApiHelperEnrolment::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    m_helper = RestApiHelper::getInstance();
    // 25 s and 10 s of key polling become 500 ms and 200 ms.
    ZORV_COMMANDER::getInstance()->setTimeScale(0.02);
    // The new-drone row expects this address as the user name in the UUID assignment.
    NPNT_Data_helper::getInstance()->setUserEmail(kPilot);
    // Installed before the link opens, so that no command from the station meets a vehicle without
    // a handler.
    answerNpntCommands();
    m_vehicle.setParamAutoReply(false);
    // The helper returns an error text, and an empty one means that the link is up.
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    // The station sends this command by itself after connecting. Seeing it proves that frames
    // travel from the station to the vehicle before the first row starts.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 14); }) >= 0);
}

void TestRestApiHelperEnrolment::init()
{
    ServerConfiguration::getInstance()->setLoginToken(kToken);
    m_cloud.clearRoutes();
    m_keyPresent = 1;
    // A marker note: a repeat of the last text within the second would be dropped otherwise.
    FlightNotifications::getInstance()->addFlightLogs(QString(), QString(), QStringLiteral("ROW"), QString(),
                                                      QString::fromLatin1(QTest::currentDataTag()));
    // The lists are emptied before the progress slot is connected, so each row starts from
    // nothing.
    m_states.clear();
    m_progress.clear();
    m_links << connect(m_helper, &RestApiHelper::npntNotificationPropertyChanged, this,
                       [this](const QString &text) { m_progress << text; });
}

void TestRestApiHelperEnrolment::cleanup()
{
    // Cut before the barriers, so that their traffic adds no states or progress texts.
    for (const auto &l : qAsConst(m_links))
        disconnect(l);
    m_links.clear();
    // Wait out what a row left under way, then start the next one from a clean record.
    barriers();
    // Comes after the barriers, which themselves leave a request and a command in the records.
    m_cloud.clearRequests();
    m_vehicle.clearFrames();
}

// Call it after the test's own routes. The last route serves barriers(), so a test that clears the
// routes midway has to add that one again.
void TestRestApiHelperEnrolment::defaultRoutes()
{
    m_cloud.route("PUT", QStringLiteral("/fmr/drones"), json(R"({"message":"ok"})"));
    m_cloud.route("GET", QStringLiteral("/fmr/uuid"), json(R"({"uuid":"uuid-77"})"));
    m_cloud.route("POST", QStringLiteral("/fmr/drones/signPubKey/{id}"),
                  json(QJsonDocument(QJsonObject{{"pgpCertificate", kCertificate}}).toJson()));
    m_cloud.route("GET", QStringLiteral("/Talvora/CheckDroneRegistration/*"), json(R"({"message":"marker"})"));
}

// Command 0 asks for the drone id, 4 whether keys are present, and 2 for the public key. The
// handler reads the members at the time of the call, so a row changes the answers just by setting
// them.
void TestRestApiHelperEnrolment::answerNpntCommands()
{
    m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [this](const FakeVehicle::Frame &f) {
        const auto c = f.decode<mavlink_npnt_command_transfer_t>();
        if (c.command == 0 && !m_droneId.isEmpty()) {
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(0, m_droneId.toUtf8()));
        } else if (c.command == 4) {
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(4, QByteArray(1, char(m_keyPresent))));
        } else if (c.command == 2) {
            // Cuts the key into pieces of 250 bytes: for 433 bytes, index 0 carries 250 and index
            // 1 the remaining 183, and the loop ends at 500.
            for (int i = 0; i * 250 < kPublicKey.size(); ++i) {
                mavlink_npnt_key_transfer_t k;
                // Clears the whole frame, so the space after a short last piece is sent as zeros
                // and not as stack contents.
                std::memset(&k, 0, sizeof k);
                k.type = 0;
                k.index = uint8_t(i);
                // The length of the whole key in bytes, not the number of frames; the receiver
                // needs it to cut the padding of the last one.
                k.total = uint16_t(kPublicKey.size());
                const QByteArray piece = kPublicKey.mid(i * 250, 250);
                std::memcpy(k.data, piece.constData(), size_t(piece.size()));
                m_vehicle.send(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k);
            }
        }
        return true;
    });
}

// Call it directly after starting the process: the first sample is taken at once, before the event
// loop can deliver an answer, and the slot relies on the list not being empty.
void TestRestApiHelperEnrolment::recordStates(std::function<int()> state)
{
    m_states << state();
    // Every step sends one request or command and waits for its answer, so the state seen when
    // the peer receives it is the state that step moved to.
    auto take = [this, state] {
        if (m_states.last() != state())
            m_states << state();
    };
    m_links << connect(&m_cloud, &CloudFake::requestReceived, this, take);
    m_links << connect(&m_vehicle, &FakeVehicle::frameReceived, this, take);
    // A third sampling point, for a state that is reached without a request or command of its own.
    m_links << connect(m_helper, &RestApiHelper::npntNotificationPropertyChanged, this, take);
}

// Sends a marker along each of the two routes, cloud and vehicle, and waits until it has come
// through. After that, a missing request or frame is really missing and not just late.
void TestRestApiHelperEnrolment::barriers()
{
    QSignalSpy marker(m_helper, &RestApiHelper::droneRegistrationStatus);
    m_helper->checkDroneRegistrationStatus(QStringLiteral("marker"), QStringLiteral("m"));
    QVERIFY(marker.wait(5000));
    // Taken before the marker is sent, so that an earlier command 14, such as the one after
    // connecting, cannot end the wait.
    const int from = m_vehicle.frameCount();
    ZORV_COMMANDER::getInstance()->requestFirmwareChecksums();
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 14); }, 5000, from) >= 0);
    // Delivers what is still queued in this thread, such as slots that the last frame set off.
    QCoreApplication::processEvents();
}

// Joins the type 0 frames in order of arrival. The result is empty when none came, and shorter
// than the certificate when the transfer stopped early, so a comparison with the full text fails
// in both cases.
QString TestRestApiHelperEnrolment::certificateAtVehicle() const
{
    QByteArray text;
    for (const FakeVehicle::Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER)) {
        const auto k = f.decode<mavlink_npnt_key_transfer_t>();
        if (k.type != 0)
            continue;
        // Appends the full 250 bytes even from the last frame. For 336 characters the text grows
        // to 250 and then 500, and is cut back to 336 below.
        text += QByteArray(reinterpret_cast<const char *>(k.data), 250);
        if (text.size() >= k.total) {
            text.truncate(k.total);
            break;
        }
    }
    return QString::fromLatin1(text);
}

// Turns each recorded request into one line of text, so that a row can state its expectation as a
// plain list and a mismatch is readable.
QStringList TestRestApiHelperEnrolment::registryRequests() const
{
    QStringList out;
    for (const HttpRequest &r : m_cloud.requests()) {
        const QString path = r.decodedPath();
        // Leaves out the marker requests of barriers().
        if (path.startsWith(QLatin1String("/Talvora/")))
            continue;
        QString line = QString::fromLatin1(r.method) + QLatin1Char(' ') + path;
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        if (r.method == "PUT")
            line += QLatin1Char(' ') + body.value("droneID").toString() + QLatin1Char('|')
                    + body.value("username").toString() + QLatin1Char('|') + body.value("uuid").toString();
        // Tells whether the station put the pieces of the key together correctly without printing
        // the key itself.
        if (path.startsWith(QLatin1String("/fmr/drones/signPubKey/")))
            line += QLatin1String(body.value("publicKey").toString() == QString::fromLatin1(kPublicKey) ? " key"
                                                                                                        : " other");
        // Adds a remark only when the token is wrong or absent, so the expected lists need not
        // mention it and still fail on it.
        if (r.header("Authorization") != ("Bearer " + kToken).toLocal8Bit())
            line += QLatin1String(" without the token");
        out << line;
    }
    // Requests of one step go out together and may arrive in either order.
    out.sort();
    return out;
}

QStringList TestRestApiHelperEnrolment::notesOfRow() const
{
    QFile file(QStringLiteral("FlightNotifications.json"));
    // Returned as a note so that the comparison in the caller fails with a readable reason.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no notification file")};
    const QJsonArray all = QJsonDocument::fromJson(file.readAll()).array();
    QStringList out;
    for (const QJsonValue &v : all) {
        const QJsonObject note = v.toObject().value("Notifications").toObject();
        // The file gathers the notes of all rows. Starting afresh at each marker leaves the notes
        // after the last one, which init() wrote for this row.
        if (note.value("Type").toString() == QLatin1String("ROW")) {
            out.clear();
        } else if (note.value("Type").toString() == QLatin1String("NPNT")) {
            QString text = note.value("TextLog").toString();
            // These additions make a wrong id or a missing drone name visible in the text. The
            // rows expect "(no name)" on the first note only.
            if (note.value("DroneId").toString() != m_droneId)
                text += QStringLiteral(" (other drone)");
            if (note.value("DroneName").toString() == QLatin1String("Not Available"))
                text += QStringLiteral(" (no name)");
            out << text;
        }
    }
    return out;
}

// ---------------------------------------------------------------- enrolment

void TestRestApiHelperEnrolment::enrolment_data()
{
    QTest::addColumn<QString>("droneId");
    // Answers to successive reads of the drone record, in this order.
    QTest::addColumn<QList<HttpReply>>("records");
    QTest::addColumn<HttpReply>("signing");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("progress");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("certificate");

    // The underscore is needed because `signed` is a C++ keyword.
    const HttpReply signed_ = json(QJsonDocument(QJsonObject{{"pgpCertificate", kCertificate}}).toJson());
    // A mapped drone skips states 3 and 4, so no UUID is fetched. The record is read twice, once
    // to check the mapping and once more before the keys are made.
    QTest::newRow("mapped drone")
        << "DR-MAP" << QList<HttpReply>{json(droneRecord(1, "owner@x.in"))} << signed_ << QList<int>{0, 1, 6, 7, 8, 9}
        << QStringList{"GET /fmr/drones/DR-MAP", "GET /fmr/drones/DR-MAP", "POST /fmr/drones/signPubKey/DR-MAP key",
                       "PUT /fmr/drones DR-MAP||"}
        << QStringList{"Started Init process", "Got Drone ID", "Checking Is Drone Mappeed To User",
                       "Request sent to start key genaration, Please wait for while.",
                       "Request sent to get PGP certificate", "Received PGP certificate, init process completed!"}
        << QStringList{"Got Drone ID (no name)", "Drone id already mmapped to user :owner@x.in",
                       "Request sent to start key genaration, Please wait for while",
                       "Request sent to get PGP certificate", "Received PGP certificate, init process completed!"}
        << true;
    // The first record says unmapped and the second mapped, as if the assignment between the two
    // reads had taken effect. That takes the run through states 3 and 4 before it joins the path
    // of a mapped drone.
    QTest::newRow("new drone")
        << "DR-NEW" << QList<HttpReply>{json(droneRecord(0)), json(droneRecord(1, kPilot))} << signed_
        << QList<int>{0, 1, 3, 4, 6, 7, 8, 9}
        << QStringList{"GET /fmr/drones/DR-NEW", "GET /fmr/drones/DR-NEW", "GET /fmr/uuid",
                       "POST /fmr/drones/signPubKey/DR-NEW key", "PUT /fmr/drones DR-NEW|pilot@x.in|uuid-77",
                       "PUT /fmr/drones DR-NEW||"}
        << QStringList{"Started Init process", "Got Drone ID", "Checking Is Drone Mappeed To User",
                       "New Drone, Get new UUID", "Assigned new UUID to drone",
                       "Request sent to start key genaration, Please wait for while.",
                       "Request sent to get PGP certificate", "Received PGP certificate, init process completed!"}
        << QStringList{"Got Drone ID (no name)", "Drone was not mapped, so got new UUID", "Sent request for new UUID",
                       "Assigned new UUID to drone", "Request sent to start key genaration, Please wait for while",
                       "Request sent to get PGP certificate", "Received PGP certificate, init process completed!"}
        << true;
    // The body is a valid record of an unmapped drone. Only the status 500 can stop the run in
    // state 1 and keep it from asking for a UUID.
    QTest::newRow("drone record fails")
        << "DR-ERR" << QList<HttpReply>{HttpReply::json(500, droneRecord(0))} << signed_ << QList<int>{0, 1}
        << QStringList{"GET /fmr/drones/DR-ERR", "PUT /fmr/drones DR-ERR||"}
        << QStringList{"Started Init process", "Got Drone ID", kFailed500} << QStringList{"Got Drone ID (no name)"}
        << false;
    // The error reply does contain a certificate field, whose text must not reach the vehicle.
    QTest::newRow("signing fails")
        << "DR-SIG" << QList<HttpReply>{json(droneRecord(1, "owner@x.in"))}
        << HttpReply::json(500, R"({"pgpCertificate":"not a certificate"})") << QList<int>{0, 1, 6, 7, 8}
        << QStringList{"GET /fmr/drones/DR-SIG", "GET /fmr/drones/DR-SIG", "POST /fmr/drones/signPubKey/DR-SIG key",
                       "PUT /fmr/drones DR-SIG||"}
        << QStringList{"Started Init process", "Got Drone ID", "Checking Is Drone Mappeed To User",
                       "Request sent to start key genaration, Please wait for while.",
                       "Request sent to get PGP certificate", kFailed500}
        << QStringList{"Got Drone ID (no name)", "Drone id already mmapped to user :owner@x.in",
                       "Request sent to start key genaration, Please wait for while",
                       "Request sent to get PGP certificate"}
        << false;
    // Status 200 is not enough: without the certificate field the run must stop in state 8 and
    // report a failure, which then names status 200.
    QTest::newRow("signing without a certificate")
        << "DR-NOC" << QList<HttpReply>{json(droneRecord(1, "owner@x.in"))} << json(R"({"message":"ok"})")
        << QList<int>{0, 1, 6, 7, 8}
        << QStringList{"GET /fmr/drones/DR-NOC", "GET /fmr/drones/DR-NOC", "POST /fmr/drones/signPubKey/DR-NOC key",
                       "PUT /fmr/drones DR-NOC||"}
        << QStringList{"Started Init process", "Got Drone ID", "Checking Is Drone Mappeed To User",
                       "Request sent to start key genaration, Please wait for while.",
                       "Request sent to get PGP certificate", "Drone registry request failed (status 200)"}
        << QStringList{"Got Drone ID (no name)", "Drone id already mmapped to user :owner@x.in",
                       "Request sent to start key genaration, Please wait for while",
                       "Request sent to get PGP certificate"}
        << false;
}

void TestRestApiHelperEnrolment::enrolment()
{
    QFETCH(QString, droneId);
    QFETCH(QList<HttpReply>, records);
    QFETCH(HttpReply, signing);
    QFETCH(QList<int>, states);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, progress);
    QFETCH(QStringList, notes);
    QFETCH(bool, certificate);
    // Registered in the row's order, so the first read of the record gets the first entry.
    for (const HttpReply &r : records)
        m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), r);
    m_cloud.route("POST", QStringLiteral("/fmr/drones/signPubKey/{id}"), signing);
    defaultRoutes();
    m_droneId = droneId;
    // The preceding clean-up has done this already; repeated here, it ties the comparisons below
    // to this run alone.
    m_cloud.clearRequests();
    m_vehicle.clearFrames();

    QSignalSpy box(m_helper, &RestApiHelper::showNPNTInitProcessStartMessageBox);
    // The state is recorded directly after the start, which is why each expected list begins with
    // 0.
    m_helper->startInitProcess();
    recordStates([this] { return m_helper->getInitProcessState(); });
    // Waits for the expected number of texts. A surplus one would still arrive during the barriers
    // and fail the full comparison below.
    QTRY_COMPARE_WITH_TIMEOUT(m_progress.size(), progress.size(), 10000);
    barriers();

    QCOMPARE(box.count(), 1);
    QCOMPARE(m_progress, progress);
    QCOMPARE(notesOfRow(), notes);
    QStringList seen;
    for (int st : qAsConst(m_states))
        seen << QString::number(st);
    // Prints the states seen, because a bare list comparison would not show the path that was
    // taken.
    QVERIFY2(m_states == states, qPrintable(QStringLiteral("states seen: ") + seen.join(',')));
    QCOMPARE(m_helper->getInitProcessState(), states.last());
    QCOMPARE(registryRequests(), requests);
    QCOMPARE(m_helper->getDroneIdProperty(), droneId);
    QCOMPARE(NPNT_Data_helper::getInstance()->getDroneIdProperty(), droneId);
    QCOMPARE(certificateAtVehicle(), certificate ? kCertificate : QString());
    // The key generation is asked for exactly when the drone record after mapping arrived.
    const bool keyGeneration = states.contains(RestApiHelper::E_GET_PGP_CERT_USING_PUB_KEY);
    // A timeout of 0 looks at the frames already received. That is enough here, since the barriers
    // have brought in everything sent before them.
    QCOMPARE(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 1); }, 0) >= 0,
             keyGeneration);
}

// Only the first step reads a drone id: a vehicle that reports its id again changes nothing later.
void TestRestApiHelperEnrolment::droneIdIgnoredAfterTheFirstStep()
{
    // An unmapped record leads the run to ask for a UUID, and holding that answer parks it in a
    // state after the first step.
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), json(droneRecord(0)));
    m_cloud.route("GET", QStringLiteral("/fmr/uuid"), HttpReply::hold());
    defaultRoutes();
    m_droneId = QStringLiteral("DR-ONE");
    m_helper->startInitProcess();
    QTRY_COMPARE_WITH_TIMEOUT(m_helper->getInitProcessState(), int(RestApiHelper::E_GET_NEW_UUID), 5000);
    // The state can change before the request has reached the server. Waiting for the arrival
    // keeps it from turning up after the records are cleared.
    QTRY_COMPARE_WITH_TIMEOUT(m_cloud.requestsTo(QStringLiteral("/fmr/uuid")).size(), 1, 5000);
    // The first step's assignment goes out beside its drone-record read and may reach the server
    // after the UUID request: it belongs to the run so far.
    QTRY_VERIFY_WITH_TIMEOUT(registryRequests().contains(QStringLiteral("PUT /fmr/drones DR-ONE||")), 5000);
    m_cloud.clearRequests();
    // Shows that the station has read the second id. Without that, the unchanged state would prove
    // nothing.
    QSignalSpy ids(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::droneIdReceived);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(0, "DR-TWO"));
    QVERIFY(ids.wait(5000));
    barriers();
    QCOMPARE(m_helper->getInitProcessState(), int(RestApiHelper::E_GET_NEW_UUID));
    QCOMPARE(m_helper->getDroneIdProperty(), QStringLiteral("DR-ONE"));
    // An id taken over by mistake would start the first step's requests again and show up here.
    QCOMPARE(registryRequests(), QStringList());
    // The held request stays unanswered: a dropped connection would have it sent again later.
}

// A run left waiting for its assignment leaves a link behind; the first step of a new run sends
// an assignment too, whose answer must not be taken for the drone record.
void TestRestApiHelperEnrolment::restartDropsTheEarlierRunsLinks()
{
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), json(droneRecord(0)));
    // Both assignments of the run (the first step's and the new UUID's) stay unanswered.
    m_cloud.route("PUT", QStringLiteral("/fmr/drones"), HttpReply::hold());
    // One route for each of the two assignments; a single one would leave the second to the
    // default route, whose answer would move the run on.
    m_cloud.route("PUT", QStringLiteral("/fmr/drones"), HttpReply::hold());
    defaultRoutes();
    m_droneId = QStringLiteral("DR-RST");
    m_helper->startInitProcess();
    // The run now waits for an answer that does not come, so its connection for that answer is
    // still in place when the second run starts.
    QTRY_COMPARE_WITH_TIMEOUT(m_helper->getInitProcessState(), int(RestApiHelper::E_ASSIGNE_NEW_UUID), 5000);

    // Second run: the drone record is held, so only the assignment answers while in step 1.
    m_cloud.clearRoutes();
    m_cloud.route("PUT", QStringLiteral("/fmr/drones"), json(R"({"message":"ok"})"));
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), HttpReply::hold());
    // Clearing the routes removed the marker's answer too, and barriers() waits for it.
    m_cloud.route("GET", QStringLiteral("/Talvora/CheckDroneRegistration/*"), json(R"({"message":"marker"})"));
    m_cloud.clearRequests();
    // Watches the processor of the assignment answer directly, to know that the answer was handled
    // and not merely sent.
    QSignalSpy assigned(&m_helper->m_assignNewUUIDProcessor, &AssignNewUUIDProcessor::dataReady);
    m_helper->startInitProcess();
    QTRY_COMPARE_WITH_TIMEOUT(m_helper->getInitProcessState(), int(RestApiHelper::E_IS_DRONEID_MAPPED), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(assigned.count() >= 1, 5000);
    barriers();
    // Still in the first waiting step: the assignment's answer reached the processor, but must not
    // have moved the new run.
    QCOMPARE(m_helper->getInitProcessState(), int(RestApiHelper::E_IS_DRONEID_MAPPED));
    // Taking the answer for a drone record would have led to a request for a new UUID.
    QVERIFY(m_cloud.requestsTo(QStringLiteral("/fmr/uuid")).isEmpty());
}

// ---------------------------------------------------------------- registration check

void TestRestApiHelperEnrolment::registration_data()
{
    QTest::addColumn<QString>("droneId");
    QTest::addColumn<QString>("listedAs");      // a name the local list holds the drone under
    QTest::addColumn<int>("recordStatus");
    QTest::addColumn<QByteArray>("ownership");
    QTest::addColumn<int>("keyPresent");
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("requests");

    // The drone name in here is expected as the current drone's name once the registration has
    // succeeded.
    const QByteArray owned = R"({"ownership":"1","drone":{"drone_name":"Kite","vehicle_number":"KA-1"}})";
    // A drone found in the local list ends the check in state 0, without any registry request.
    QTest::newRow("listed locally") << "RG-LOC" << "Falcon" << 1 << owned << 1 << QList<int>{0} << "already"
                                    << QStringList();
    // Ownership is refused in state 2, so the vehicle is not asked about its keys although it
    // holds some.
    QTest::newRow("not owned") << "RG-NOT" << "" << 1 << QByteArray(R"({"ownership":"0"})") << 1
                               << QList<int>{0, 1, 2} << "ownershipFailed"
                               << QStringList{"GET /checkOwnership/RG-NOT", "GET /fmr/drones/RG-NOT"};
    // Needs all three: ownership, a mapped record and keys in the vehicle. The next two rows each
    // take away one of the last two and must stop in state 3.
    QTest::newRow("enrolled with keys") << "RG-KEY" << "" << 1 << owned << 1 << QList<int>{0, 1, 2, 3, 5, 6, 7}
                                        << "registered"
                                        << QStringList{"GET /checkOwnership/RG-KEY", "GET /fmr/drones/RG-KEY",
                                                       "POST /fmr/drones/signPubKey/RG-KEY key"};
    QTest::newRow("keys but not enrolled") << "RG-UNE" << "" << 0 << owned << 1 << QList<int>{0, 1, 2, 3}
                                           << "needRegister"
                                           << QStringList{"GET /checkOwnership/RG-UNE", "GET /fmr/drones/RG-UNE"};
    QTest::newRow("enrolled without keys") << "RG-NOK" << "" << 1 << owned << 0 << QList<int>{0, 1, 2, 3}
                                           << "needRegister"
                                           << QStringList{"GET /checkOwnership/RG-NOK", "GET /fmr/drones/RG-NOK"};
    // A record without a name does not count as registered.
    QTest::newRow("listed without a name") << "RG-NON" << "" << 1 << owned << 1 << QList<int>{0, 1, 2, 3, 5, 6, 7}
                                           << "registered"
                                           << QStringList{"GET /checkOwnership/RG-NON", "GET /fmr/drones/RG-NON",
                                                          "POST /fmr/drones/signPubKey/RG-NON key"};
}

void TestRestApiHelperEnrolment::registration()
{
    QFETCH(QString, droneId);
    QFETCH(QString, listedAs);
    QFETCH(int, recordStatus);
    QFETCH(QByteArray, ownership);
    QFETCH(int, keyPresent);
    QFETCH(QList<int>, states);
    QFETCH(QString, outcome);
    QFETCH(QStringList, requests);
    DroneDetailsHelper *drones = DroneDetailsHelper::getInstance();
    // The row without a name has the same empty text as the unlisted rows, so its tag is what
    // tells that the drone must still be entered in the list.
    if (!listedAs.isEmpty() || QByteArray(QTest::currentDataTag()) == "listed without a name")
        drones->addDroneIDToFile(droneId, listedAs);
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), json(droneRecord(recordStatus, kPilot)));
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"), json(ownership));
    defaultRoutes();
    // Replaces the 1 set by init(); the vehicle's handler reads it when the question comes.
    m_keyPresent = keyPresent;
    m_droneId = droneId;
    m_cloud.clearRequests();
    m_vehicle.clearFrames();

    QSignalSpy already(m_helper, &RestApiHelper::droneAlreadyRegister);
    QSignalSpy ownershipFailed(m_helper, &RestApiHelper::droneOwnershipCheckFailed);
    QSignalSpy needRegister(m_helper, &RestApiHelper::droneNeedToRegister);
    m_helper->startCheckDroneRegistrartion();
    recordStates([this] { return m_helper->getDroneRegistrartion(); });
    // The three signals are the possible ends of a check. Their sum must reach 1, and the
    // comparisons below show which one it was and that no other came.
    QTRY_COMPARE_WITH_TIMEOUT(already.count() + ownershipFailed.count() + needRegister.count(), 1, 10000);
    barriers();

    QStringList seen;
    for (int st : qAsConst(m_states))
        seen << QString::number(st);
    QVERIFY2(m_states == states, qPrintable(QStringLiteral("states seen: ") + seen.join(',')));
    QCOMPARE(m_helper->getDroneRegistrartion(), states.last());
    // A registration completed during the check ends with the same signal as a drone found in the
    // local list; the requests and states tell the two apart.
    QCOMPARE(already.count(), outcome == "already" || outcome == "registered" ? 1 : 0);
    QCOMPARE(ownershipFailed.count(), outcome == "ownershipFailed" ? 1 : 0);
    QCOMPARE(needRegister.count(), outcome == "needRegister" ? 1 : 0);
    QCOMPARE(registryRequests(), requests);
    // Only rows that got past the ownership step have more than three states: the refused one has
    // 3 and the locally listed one 1, so both expect 0.
    QCOMPARE(m_helper->getCheckOwnershipFlag(), states.size() > 3 ? 1 : 0);
    QCOMPARE(m_helper->getDroneIdProperty(), droneId);
    // The vehicle is asked about its keys only for an owned drone, and polled for the key only on
    // the key path.
    QCOMPARE(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 4); }, 0) >= 0,
             states.contains(RestApiHelper::E_DRP_IS_DRONE_HAVE_KEYS));
    QCOMPARE(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 2); }, 0) >= 0,
             outcome == "registered");
    QCOMPARE(certificateAtVehicle(), outcome == "registered" ? kCertificate : QString());
    if (outcome == "registered") {
        // Success must also be written to the local list, under the name from the ownership reply.
        QCOMPARE(drones->getDroneRegisteredStatus(droneId), 1);
        QCOMPARE(drones->getCurrentDroneName(), QStringLiteral("Kite"));
    } else if (listedAs.isEmpty()) {
        // An unsuccessful check must not enter the drone in the list. The locally listed row is
        // left out, since it was entered beforehand.
        QCOMPARE(drones->getDroneRegisteredStatus(droneId), 0);
    }
}

QTEST_MAIN(TestRestApiHelperEnrolment)
#include "tst_restapihelperenrolment.moc"
