// The sign-in reply processor against the cloud fake: redirect and "authCode" logins, the token
// exchange it sends itself, and the OTP verify and send replies.

#include "cloudfake.h"
#include "messagecapture.h"
#include "cloud/loginprocessor.h"
#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Feeds HTTP replies from a local fake into the three reply slots of one sign-in processor and
// checks its signals, its own values and the shared session. A login reply either carries the
// token itself or a code, and for a code the processor sends a second request to /token before it
// announces the outcome. The processor, the server configuration and the user-email holder live
// for the whole run, so init writes known earlier values into the last two. A failed sign-in must
// leave those values alone. OTP replies have signals of their own, except that a redirect turns
// them into a sign-in.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// Two halves joined by a colon. The exchange sends the whole text base64-encoded, and the
// debug-output test also searches for the second half alone.
const QString kClientCredential = QStringLiteral("station-client:5d0c9a7e-1b2f-4e8a-9c3d-7f6e5a4b3c2d");
const QByteArray kToken = "tok-Aq9Zx7";
const QByteArray kSas = "sv=2023&sig=Secr3tSig";
// Repeats the token and the sas value of the constants above, so they must be changed together.
// The line break inside the raw string is plain white space to a JSON parser.
const QByteArray kTokenReply = R"({"username":"pilot@x.in","access_token":"tok-Aq9Zx7","expires":"3600",
                                   "sas_token":"sv=2023&sig=Secr3tSig","container":"box-17"})";
} // namespace

class TestLoginProcessor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void login_data();
    void login();
    void failedTokenKeepsEarlierSession();
    void otpVerify_data();
    void otpVerify();
    void otpSend_data();
    void otpSend();
    void redirectOnOtpRequestsEndsAsSignIn_data();
    void redirectOnOtpRequestsEndsAsSignIn();
    void noSecretInDebugOutput();

private:
    // Picks the processor slot that receives a reply: handleAPIResponse, handleAPIResponse1 or
    // handleAPIResponse2.
    enum Slot { Login, Verify, Send };
    // Sends one request to `path` answered by `reply` and routes it into the processor's slot.
    void deliver(Slot slot, const HttpReply &reply);
    CloudFake m_cloud;
    loginprocessor *m_processor = nullptr;
    // Not reset between tests, so a path is not used twice in one run.
    int m_seq = 0;
};

void TestLoginProcessor::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // The configuration reads its settings once, when it is first used.
    CloudFake::pointStationAt(m_cloud.port(), 0, {{QStringLiteral("serverCredentials"), kClientCredential}});
    // Made once the settings are in place, and shared by all tests, so its own values last from
    // one reply to the next.
    m_processor = new loginprocessor;
}

// Puts recognisable values into the shared session, so a test can tell a session left alone from
// one that was emptied or overwritten.
void TestLoginProcessor::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("earlier-token"));
    ServerConfiguration::getInstance()->setSasToken(QStringLiteral("earlier-sas"));
    ServerConfiguration::getInstance()->setContainer(QStringLiteral("earlier-box"));
    NPNT_Data_helper::getInstance()->setUserEmail(QStringLiteral("earlier@x.in"));
}

// Returns once the processor's slot has run for this reply. A token exchange started by that slot
// is still open then, so a caller that expects one has to wait for dataReady itself.
void TestLoginProcessor::deliver(Slot slot, const HttpReply &reply)
{
    // A path of its own per reply: a route keeps its last reply for later requests.
    const QString path = QStringLiteral("/first/") + QString::number(++m_seq);
    m_cloud.route("POST", path, reply);
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    if (slot == Login)
        connect(manager, &QNetworkAccessManager::finished, m_processor, &loginprocessor::handleAPIResponse);
    else if (slot == Verify)
        connect(manager, &QNetworkAccessManager::finished, m_processor, &loginprocessor::handleAPIResponse1);
    else
        connect(manager, &QNetworkAccessManager::finished, m_processor, &loginprocessor::handleAPIResponse2);
    // Connected after the processor's slot. Direct connections run in the order they were made, so
    // the slot has finished when this spy records the signal.
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    QNetworkRequest request(m_cloud.url(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    manager->post(request, QByteArray("{}"));
    // On a timeout this leaves only the helper: the test is marked as failed, but the caller goes
    // on with its next line.
    QVERIFY(finished.wait(5000));
}

// Each row pairs a login reply with the reply waiting at /token. The second is given even where no
// exchange is expected, so a stray one would be answered and counted. A null code, not merely an
// empty one, marks those rows.
void TestLoginProcessor::login_data()
{
    QTest::addColumn<HttpReply>("loginReply");
    QTest::addColumn<HttpReply>("tokenReply");
    QTest::addColumn<QString>("code");    // the one token request's code; null when none is sent
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("userName");

    const HttpReply token = HttpReply::json(200, kTokenReply);
    QTest::newRow("redirect")
        << HttpReply::text(302, "Found. Redirecting to https://app.example/callback?code=XYZ") << token << "XYZ"
        << "success" << "pilot@x.in";
    // The code is the "code" parameter alone, wherever it stands among the redirect's parameters.
    QTest::newRow("redirect with a further parameter")
        << HttpReply::text(302, "Redirecting to https://app.example/cb?code=XYZ&state=9") << token << "XYZ"
        << "success" << "pilot@x.in";
    // With the code last, it ends at the end of the text instead of at an ampersand.
    QTest::newRow("redirect, code after the state")
        << HttpReply::text(302, "Redirecting to https://app.example/cb?state=9&code=XYZ") << token << "XYZ"
        << "success" << "pilot@x.in";
    // The separator is written as an HTML entity and the link is closed by a quote, yet the code
    // must still come out as XYZ.
    QTest::newRow("redirect page, escaped ampersand")
        << HttpReply::text(302, R"(<a href="https://app.example/cb?code=XYZ&amp;state=9">Found</a>)") << token
        << "XYZ" << "success" << "pilot@x.in";
    QTest::newRow("authCode") << HttpReply::json(200, R"({"authCode":"A-77"})") << token << "A-77" << "success"
                              << "pilot@x.in";
    // The login itself is good, so one exchange is sent with A-77; its 401 then makes the whole
    // attempt fail.
    QTest::newRow("authCode, token refused")
        << HttpReply::json(200, R"({"authCode":"A-77"})") << HttpReply::json(401, R"({"error":"invalid_grant"})")
        << "A-77" << "failed" << "";
    // Cuts the opening brace off the token reply and puts a new start with an empty authCode
    // before it. The empty code must not start an exchange, and the token keys beside it complete
    // the sign-in directly.
    QTest::newRow("empty authCode beside token keys")
        << HttpReply::json(200, QByteArray(R"({"authCode":"",)") + kTokenReply.mid(1)) << token << QString()
        << "success" << "pilot@x.in";
    // A token is enough for success. The user name and the stored email then become empty instead
    // of keeping earlier values.
    QTest::newRow("token without user name")
        << HttpReply::json(200, R"({"access_token":"tok-Aq9Zx7","sas_token":"s","container":"c"})") << token
        << QString() << "success" << "";
    QTest::newRow("302 with empty body") << HttpReply::text(302, "") << token << QString() << "failed" << "";
    QTest::newRow("302 without a code") << HttpReply::text(302, "Moved elsewhere") << token << QString() << "failed"
                                        << "";
    // Equals signs alone do not make a code; a missing parameter must end as a failure.
    QTest::newRow("302 with a single piece") << HttpReply::text(302, "===only===") << token << QString() << "failed"
                                             << "";
    QTest::newRow("refused login") << HttpReply::json(403, R"({"message":"bad password"})") << token << QString()
                                   << "failed" << "";
    // The body is complete and would sign in with a 200, so the status has to be checked before
    // the keys are used.
    QTest::newRow("token body on an error status") << HttpReply::json(500, kTokenReply) << token << QString()
                                                   << "failed" << "";
    QTest::newRow("authCode on an error status") << HttpReply::json(401, R"({"authCode":"A-77"})") << token
                                                 << QString() << "failed" << "";
    // The status is 200 but the connection breaks within the body, so the transfer error has to
    // decide.
    QTest::newRow("token reply cut off") << HttpReply::close(HttpReply::CloseMidBody, 200, kTokenReply) << token
                                         << QString() << "failed" << "";
}

// Runs one sign-in to its end and checks the single outcome, the token request if there is one,
// and the session. Replies with no exchange have announced their result before deliver returns;
// the others need a second round trip.
void TestLoginProcessor::login()
{
    QFETCH(HttpReply, loginReply);
    QFETCH(HttpReply, tokenReply);
    QFETCH(QString, code);
    QFETCH(QString, outcome);
    QFETCH(QString, userName);

    m_cloud.route("GET", QStringLiteral("/token"), tokenReply);
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    QSignalSpy verify(m_processor, &loginprocessor::otpVerifys);
    QSignalSpy sent(m_processor, &loginprocessor::customerData);
    deliver(Login, loginReply);
    // Waits for a new signal, so it must be skipped where the outcome has already come: it would
    // then run into its timeout.
    if (!code.isNull())
        QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), outcome);
    // A sign-in must not set off the OTP signals, whose listeners expect other answers.
    QCOMPARE(verify.count() + sent.count(), 0);

    const QList<HttpRequest> tokens = m_cloud.requestsTo(QStringLiteral("/token"));
    if (code.isNull()) {
        QCOMPARE(tokens.size(), 0);
    } else {
        QCOMPARE(tokens.size(), 1);
        QCOMPARE(tokens.at(0).method, QByteArray("GET"));
        QCOMPARE(tokens.at(0).queryValue(QStringLiteral("code")), code);
        // The code is the one parameter of the exchange: nothing of the redirect rides along.
        QCOMPARE(tokens.at(0).query, "code=" + code.toUtf8());
        // Basic authentication: the scheme name followed by the base64 form of the credential.
        QCOMPARE(tokens.at(0).header("Authorization"), "Basic " + kClientCredential.toLocal8Bit().toBase64());
        QCOMPARE(tokens.at(0).header("Content-Type"), QByteArray("application/json"));
    }
    ServerConfiguration *config = ServerConfiguration::getInstance();
    // Success has to reach three places: the processor, the server configuration and the email
    // holder.
    if (outcome == QLatin1String("success")) {
        QCOMPARE(m_processor->getUserName(), userName);
        QCOMPARE(config->getLoginToken(), QString::fromLatin1(kToken));
        QCOMPARE(NPNT_Data_helper::getInstance()->getUserEmail(), userName);
    } else {
        // Still the values from init, so a failed attempt neither clears nor replaces the session.
        QCOMPARE(config->getLoginToken(), QStringLiteral("earlier-token"));
        QCOMPARE(config->getSasToken(), QStringLiteral("earlier-sas"));
        QCOMPARE(NPNT_Data_helper::getInstance()->getUserEmail(), QStringLiteral("earlier@x.in"));
    }
}

// Signs in with a full token reply, then delivers one that has a user name but no token. The
// second attempt fails and changes the processor's fields, while the configuration keeps the
// token, sas value and container of the first.
void TestLoginProcessor::failedTokenKeepsEarlierSession()
{
    deliver(Login, HttpReply::json(200, kTokenReply));
    ServerConfiguration *config = ServerConfiguration::getInstance();
    QCOMPARE(config->getSasToken(), QString::fromLatin1(kSas));
    QCOMPARE(config->getContainer(), QStringLiteral("box-17"));
    QCOMPARE(m_processor->getExpires(), QStringLiteral("3600"));

    // Created after the first sign-in, so the count of 1 below belongs to the second reply alone.
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    deliver(Login, HttpReply::json(200, R"({"username":"other@x.in","expires":7200})"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("failed"));
    // The processor's own values are replaced, the session in use is not.
    QCOMPARE(m_processor->getAccessToken(), QString());
    // The reply carries expires as the number 7200, and a number is read as empty text; the text
    // "3600" before it was kept.
    QCOMPARE(m_processor->getExpires(), QString());
    QCOMPARE(m_processor->getUserName(), QStringLiteral("other@x.in"));
    QCOMPARE(config->getLoginToken(), QString::fromLatin1(kToken));
    QCOMPARE(config->getSasToken(), QString::fromLatin1(kSas));
    QCOMPARE(config->getContainer(), QStringLiteral("box-17"));
}

// Success needs a JSON number that is whole and not zero, which is why -3 passes while 0, 0.5, the
// text "1" and true do not.
void TestLoginProcessor::otpVerify_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("1") << HttpReply::json(200, R"({"verification":1})") << "success";
    QTest::newRow("-3") << HttpReply::json(200, R"({"verification":-3})") << "success";
    QTest::newRow("0") << HttpReply::json(200, R"({"verification":0})") << "failed";
    QTest::newRow("text 1") << HttpReply::json(200, R"({"verification":"1"})") << "failed";
    QTest::newRow("true") << HttpReply::json(200, R"({"verification":true})") << "failed";
    QTest::newRow("fraction") << HttpReply::json(200, R"({"verification":0.5})") << "failed";
    QTest::newRow("missing") << HttpReply::json(200, R"({"status":"ok"})") << "failed";
    // An error status is never success, whatever the body says.
    QTest::newRow("400 with 1") << HttpReply::json(400, R"({"verification":1})") << "failed";
    // A status of 200 is not enough when the connection closes before the body.
    QTest::newRow("closed") << HttpReply::close(HttpReply::CloseAfterHeaders, 200) << "failed";
}

// The answer comes once, before deliver returns, and neither a sign-in signal nor a token request
// may go with it.
void TestLoginProcessor::otpVerify()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    QSignalSpy verify(m_processor, &loginprocessor::otpVerifys);
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    deliver(Verify, reply);
    QCOMPARE(verify.count(), 1);
    QCOMPARE(verify.at(0).at(0).toString(), outcome);
    QCOMPARE(done.count(), 0);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/token")).size(), 0);
}

void TestLoginProcessor::otpSend_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("outcome");
    // The key is spelled with three s, and the processor looks for exactly that. Changing the
    // spelling here or there alone turns success into failure.
    QTest::newRow("sent") << HttpReply::json(200, R"({"messsage":"OTP sent to +91 90"})") << "success";
    // The usual spelling is not accepted as a substitute, even with the same text under it.
    QTest::newRow("two s") << HttpReply::json(200, R"({"message":"OTP sent to +91 90"})") << "failed";
    // The key must hold text that is not empty; its presence alone does not count.
    QTest::newRow("empty") << HttpReply::json(200, R"({"messsage":""})") << "failed";
    QTest::newRow("number") << HttpReply::json(200, R"({"messsage":1})") << "failed";
    QTest::newRow("not JSON") << HttpReply::text(200, "messsage=sent") << "failed";
    QTest::newRow("error status") << HttpReply::json(500, R"({"messsage":"OTP sent to +91 90"})") << "failed";
}

void TestLoginProcessor::otpSend()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, outcome);
    QSignalSpy sent(m_processor, &loginprocessor::customerData);
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    deliver(Send, reply);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), outcome);
    QCOMPARE(done.count(), 0);
}

void TestLoginProcessor::redirectOnOtpRequestsEndsAsSignIn_data()
{
    // The enum travels as an int, which the test data system knows without registration, and is
    // cast back before deliver.
    QTest::addColumn<int>("slot");
    QTest::newRow("verify") << int(Verify);
    QTest::newRow("send") << int(Send);
}

// A 302 on either OTP request is handled like one on a login: its code is exchanged at /token and
// the outcome comes through dataReady, with the OTP signals silent. Code that waits only for an
// OTP signal would not hear of it.
void TestLoginProcessor::redirectOnOtpRequestsEndsAsSignIn()
{
    QFETCH(int, slot);
    m_cloud.route("GET", QStringLiteral("/token"), HttpReply::json(200, kTokenReply));
    QSignalSpy verify(m_processor, &loginprocessor::otpVerifys);
    QSignalSpy sent(m_processor, &loginprocessor::customerData);
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    deliver(Slot(slot), HttpReply::text(302, "see /cb?code=OTP-CODE-5"));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("success"));
    QCOMPARE(verify.count() + sent.count(), 0);
    const QList<HttpRequest> tokens = m_cloud.requestsTo(QStringLiteral("/token"));
    QCOMPARE(tokens.size(), 1);
    QCOMPARE(tokens.at(0).queryValue(QStringLiteral("code")), QStringLiteral("OTP-CODE-5"));

    // A redirect without a code ends the attempt instead of waiting for ever.
    deliver(Slot(slot), HttpReply::text(302, ""));
    // No wait is needed, as without a code there is no exchange and the failure is announced
    // inside deliver.
    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(1).at(0).toString(), QStringLiteral("failed"));
}

// Runs both ways of obtaining a code, each followed by a token exchange, so the codes, the token,
// the sas value and the client credential all pass through the processor while messages are
// captured.
void TestLoginProcessor::noSecretInDebugOutput()
{
    MessageCapture capture;
    m_cloud.route("GET", QStringLiteral("/token"), HttpReply::json(200, kTokenReply));
    QSignalSpy done(m_processor, &loginprocessor::dataReady);
    deliver(Login, HttpReply::text(302, "Redirecting to /cb?code=C0DE-SECRET"));
    // The exchange must end before the next login starts, so that each outcome belongs to its own
    // attempt.
    QVERIFY(done.wait(5000));
    deliver(Login, HttpReply::json(200, R"({"authCode":"AUTH-SECRET"})"));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 2);
    // Without any captured message the search below would pass with nothing to look at.
    QVERIFY(!capture.messages().isEmpty());
    // The credential is searched for in its encoded form, as the header carries it, and by the
    // part after its first colon.
    for (const QString &secret : {QStringLiteral("C0DE-SECRET"), QStringLiteral("AUTH-SECRET"),
                                  QString::fromLatin1(kToken), QStringLiteral("Secr3tSig"),
                                  QString::fromLatin1(kClientCredential.toLocal8Bit().toBase64()),
                                  kClientCredential.section(QLatin1Char(':'), 1)})
        QVERIFY2(capture.firstContaining(secret).isNull(), qPrintable(capture.firstContaining(secret)));
}

QTEST_MAIN(TestLoginProcessor)
#include "tst_loginprocessor.moc"
