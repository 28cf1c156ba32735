// The account flows of the cloud request layer against the cloud fake: each request as the server
// receives it, the outcome flags and signals of each reply, and the profile dispatch.

#include "cloudfake.h"
#include "messagecapture.h"
#include "cloud/restapihelper.h"
#include "cloud/serverconfiguration.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

// Sends the sign-in, OTP, sign-up, password-reset and profile calls of the RestApiHelper singleton
// to a listening CloudFake, then checks the requests that arrived and the flags and signals that
// the replies cause. Two data tables drive most of it: each row carries a Flow, a lambda that
// makes the calls, beside the values to expect. The helper lives as long as the process, so its
// flags and the remembered customer name pass from one test to the next, while init() resets the
// fake and the token alone. Tests that must show that nothing more happened send a last barrier
// request and count again.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// Among the request rows only the profile one expects this token; the others expect a fixed,
// configured or Basic credential or none, so a mixed-up credential shows as a mismatch.
const QString kToken = QStringLiteral("bearer-acct-55Q");
const QString kSignUpKey = QStringLiteral("11111111-2222-3333-4444-555555555555");
// The debug-output test searches the captured messages for this exact text, so it must not be part
// of anything that may rightly be logged. The same holds for the OTP below.
const QString kPassword = QStringLiteral("pw-Secret#42");
const QString kOtp = QStringLiteral("739104");

using Flow = std::function<void(RestApiHelper *)>;

// Builds the Authorization value to expect for a "user:password" pair. The caller supplies the
// colon, which makes an empty user possible: "a:b" gives "Basic YTpi", and a pair that starts with
// the colon has no user.
QByteArray basic(const QString &pair)
{
    return "Basic " + pair.toLocal8Bit().toBase64();
}
} // namespace

// A type must be declared to Qt's meta-type system before addColumn and QFETCH can carry it in a
// QVariant. The macro has to stand at global scope, hence its place after the unnamed namespace
// closes.
Q_DECLARE_METATYPE(Flow)

class TestRestApiHelperAccount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Must stay the first test. QtTest runs the slots in the order of declaration, and any
    // customer login before this one would leave a user name in the singleton.
    void otpBeforeCustomerLoginHasEmptyUser();
    void requestsAsSent_data();
    void requestsAsSent();
    void outcomes_data();
    void outcomes();
    void twoSignInsHandleEachOutcomeOnce();
    void twoProfileCallsOneDispatchPerReply();
    void noPasswordOrOtpInDebugOutput();
    void loginResponseLoadsMainWindowOnSuccessOnly();
    void npntSignInStartsCustomerLoginWithEmptyPassword();

private:
    CloudFake m_cloud;
    // Not owned: it points to the process-wide instance fetched in initTestCase().
    RestApiHelper *m_helper = nullptr;
};

void TestRestApiHelperAccount::initTestCase()
{
    // Lets the spies on QNetworkAccessManager::finished record the signal's reply argument.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // The client name holds a space and an ampersand on purpose of the query checks: it must
    // arrive as IAM%20Ostrel%26x. The port is known only once listen() has succeeded.
    CloudFake::pointStationAt(m_cloud.port(), 0,
                              {{QStringLiteral("clientName"), QStringLiteral("IAM Ostrel&x")},
                               {QStringLiteral("signUpClientKey"), kSignUpKey}});
    m_helper = RestApiHelper::getInstance();
}

// Runs before each test and again before each data row. Flags inside the helper are not reset
// here, which is why outcomes() first brings its flag to a known value.
void TestRestApiHelperAccount::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    ServerConfiguration::getInstance()->setLoginToken(kToken);
}

void TestRestApiHelperAccount::otpBeforeCustomerLoginHasEmptyUser()
{
    // Runs before any customer login: the Basic pair starts with the colon.
    m_helper->verifyOTP(kOtp);
    // No route is set for this path, because only the request as received is judged, whatever the
    // fake answers.
    QVERIFY(m_cloud.waitForRequests(1));
    QCOMPARE(m_cloud.requests().at(0).header("Authorization"), basic(QLatin1Char(':') + kOtp));
}

// An empty authorization column expects no value for that header, and an empty query column
// expects no query at all.
void TestRestApiHelperAccount::requestsAsSent_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("body"); // JSON, compared as an object; empty: no body

    const QByteArray login = R"({"password":"pw-Secret#42","username":"pilot@example.org"})";
    // Expected in its escaped form: a bare ampersand inside the name would end the parameter and
    // begin a new one.
    const QByteArray clientQuery = "clientName=IAM%20Ostrel%26x";
    QTest::newRow("vanilla sign-in")
        << Flow([](RestApiHelper *h) { h->getVanillaUserLogin(QStringLiteral("pilot@example.org"), kPassword); })
        << QByteArray("POST") << QByteArray("/login") << clientQuery + "&responseType=code"
        << QByteArray("Bearer 0c6d2b9a-84e1-4f37-a5d0-6b92e8c1f4a7") << login;
    QTest::newRow("NPNT sign-in, no Authorization")
        << Flow([](RestApiHelper *h) { h->getNPNTUserLogin(QStringLiteral("pilot@example.org"), kPassword); })
        << QByteArray("POST") << QByteArray("/login") << clientQuery + "&responseType=code" << QByteArray()
        << login;
    // Shares the JSON body of the two sign-ins, but its query has no responseType and its
    // credential is a Basic pair.
    QTest::newRow("customer login sends the OTP")
        << Flow([](RestApiHelper *h) { h->getCustomerLogin(QStringLiteral("pilot@example.org"), kPassword); })
        << QByteArray("POST") << QByteArray("/sendOTP") << clientQuery << basic(QStringLiteral("Kestrin:wv5q1837"))
        << login;
    QTest::newRow("OTP verification")
        << Flow([](RestApiHelper *h) {
               // The customer login is there to supply the user name that verifyOTP puts before
               // the colon. The two calls follow each other without a wait, so the name is
               // expected to be in place before any reply to the login.
               h->getCustomerLogin(QStringLiteral("cust@example.org"), QString());
               h->verifyOTP(kOtp);
           })
        << QByteArray("GET") << QByteArray("/verifyOTP") << clientQuery
        << basic(QStringLiteral("cust@example.org:") + kOtp) << QByteArray();
    // None of the six arguments is an address, yet the body must carry one, so the hyphen is
    // expected whatever the caller passes.
    QTest::newRow("sign-up, configured key, address always a hyphen")
        << Flow([](RestApiHelper *h) {
               h->setSignUpData(QStringLiteral("Ana"), QStringLiteral("Ruiz"), QStringLiteral("ana@example.org"),
                                kPassword, QStringLiteral("pilot"), QStringLiteral("Skyworks"));
           })
        << QByteArray("POST") << QByteArray("/signup") << QByteArray() << ("Bearer " + kSignUpKey).toLatin1()
        << QByteArray(R"({"companyName":"Skyworks","registrationType":"pilot","user":{"address":"-",)"
                      R"("email":"ana@example.org","first_name":"Ana","last_name":"Ruiz","password":"pw-Secret#42"}})");
    QTest::newRow("password reset")
        << Flow([](RestApiHelper *h) { h->setForgotPasswordData(QStringLiteral("ana@example.org")); })
        << QByteArray("POST") << QByteArray("/requestPasswordResetLink") << QByteArray()
        << QByteArray("Bearer 4a0e7c15-d3b8-4962-8e1f-a5c3907b2d6e") << QByteArray(R"({"email":"ana@example.org"})");
    // Expects the token that init() stored, and neither query nor body.
    QTest::newRow("profile, token form")
        << Flow([](RestApiHelper *h) { h->getUserProfileData(); }) << QByteArray("GET") << QByteArray("/me")
        << QByteArray() << ("Bearer " + kToken).toLatin1() << QByteArray();
}

// Runs the row's flow and compares the request as the fake recorded it. No reply is awaited, so
// nothing about outcomes is checked here.
void TestRestApiHelperAccount::requestsAsSent()
{
    QFETCH(Flow, flow);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, body);

    flow(m_helper);
    QVERIFY(m_cloud.waitForRequests(1));
    // Picked by path because a flow may send more than one request; the OTP row sends a customer
    // login as well.
    const QList<HttpRequest> to = m_cloud.requestsTo(QString::fromLatin1(path));
    QVERIFY(!to.isEmpty());
    const HttpRequest r = to.last();
    QCOMPARE(r.method, method);
    QCOMPARE(r.path, path);
    QCOMPARE(r.query, query);
    QCOMPARE(r.header("Authorization"), authorization);
    // Expected on the GET rows too, although they have no body.
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    if (body.isEmpty()) {
        QCOMPARE(r.body, QByteArray());
    } else {
        // Comparing objects first makes a wrong key or value fail here, so that a failure of the
        // byte comparison after it points to the layout.
        QCOMPARE(QJsonDocument::fromJson(r.body).object(), QJsonDocument::fromJson(body).object());
        // Indented, keys sorted.
        QCOMPARE(r.body, QJsonDocument::fromJson(body).toJson(QJsonDocument::Indented));
    }
}

// In each row `before` differs from `expected`. Keep it so in new rows: with equal values the wait
// for the flag in outcomes() would pass at once, before the reply had been handled.
void TestRestApiHelperAccount::outcomes_data()
{
    QTest::addColumn<Flow>("flow");
    // Method and path with one space between them; outcomes() splits the text there to set the
    // route.
    QTest::addColumn<QString>("route");
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("flag");   // which getter
    QTest::addColumn<int>("before");     // flag value set up before the reply
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("statusSignals"); // loginsStatusUpdate count
    // Read only when statusSignals is above 0, so the false in the sign-up, reset and OTP
    // verification rows has no meaning.
    QTest::addColumn<bool>("statusValue");
    QTest::addColumn<int>("incorrectLogin");
    QTest::addColumn<int>("incorrectOtp");

    const Flow signIn = [](RestApiHelper *h) { h->getVanillaUserLogin(QStringLiteral("p@example.org"), kPassword); };
    const Flow customer = [](RestApiHelper *h) { h->getCustomerLogin(QStringLiteral("p@example.org"), kPassword); };
    const Flow otp = [](RestApiHelper *h) { h->verifyOTP(kOtp); };
    // This and `reset` are plain lambdas, so the rows wrap them in Flow(...). The type streamed
    // into a row must be the column's type, and a lambda's own type is not.
    auto signUp = [](RestApiHelper *h) {
        h->setSignUpData(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a@b.c"), kPassword,
                         QStringLiteral("t"), QStringLiteral("C"));
    };
    auto reset = [](RestApiHelper *h) { h->setForgotPasswordData(QStringLiteral("a@b.c")); };

    QTest::newRow("sign-in accepted") << signIn << "POST /login"
        << HttpReply::json(200, R"({"username":"p@example.org","access_token":"t1","sas_token":"s","container":"c"})")
        << "customer" << 0 << 1 << 1 << true << 0 << 0;
    QTest::newRow("sign-in rejected") << signIn << "POST /login" << HttpReply::json(401, R"({"error":"bad"})")
        << "customer" << 1 << 0 << 1 << false << 1 << 0;
    // A body that is no JSON must end like a rejection, with the flag at 0, one message box and
    // the reply's status 500 in the signal.
    QTest::newRow("sign-in, non-JSON body") << signIn << "POST /login" << HttpReply::text(500, "<html>oops</html>")
        << "customer" << 1 << 0 << 1 << false << 1 << 0;
    // The key has three s, and the setup reply in outcomes() spells it the same way. That one
    // carries the value "x" and must also raise the flag, so the wording of the value does not
    // decide.
    QTest::newRow("OTP sent") << customer << "POST /sendOTP" << HttpReply::json(200, R"({"messsage":"OTP sent"})")
        << "customer" << 0 << 1 << 1 << true << 0 << 0;
    QTest::newRow("OTP not sent") << customer << "POST /sendOTP" << HttpReply::json(400, R"({})")
        << "customer" << 1 << 0 << 1 << false << 1 << 0;
    QTest::newRow("OTP accepted") << otp << "GET /verifyOTP" << HttpReply::json(200, R"({"verification":1})")
        << "otp" << 0 << 1 << 0 << false << 0 << 0;
    // Both verification rows answer with status 200, so the outcome must come from the
    // verification value in the body.
    QTest::newRow("OTP rejected") << otp << "GET /verifyOTP" << HttpReply::json(200, R"({"verification":0})")
        << "otp" << 1 << 0 << 0 << false << 0 << 1;
    QTest::newRow("sign-up OK") << Flow(signUp) << "POST /signup" << HttpReply::json(200, R"({"message":"OK"})")
        << "addCustomer" << 0 << 1 << 0 << false << 0 << 0;
    // Values 2 and 3 tell the two refusals apart. Both come with status 409, so only the message
    // text can separate this row from the next.
    QTest::newRow("sign-up e-mail taken") << Flow(signUp) << "POST /signup"
        << HttpReply::json(409, R"({"message":"There is another account in the system with this email address"})")
        << "addCustomer" << 0 << 2 << 0 << false << 0 << 0;
    QTest::newRow("sign-up phone taken") << Flow(signUp) << "POST /signup"
        << HttpReply::json(409, R"({"message":"There is another account in the system with this phone number"})")
        << "addCustomer" << 0 << 3 << 0 << false << 0 << 0;
    // Starts at 1 and must drop to 0, which shows that an unknown answer clears an earlier success
    // and does not leave it standing.
    QTest::newRow("sign-up other text") << Flow(signUp) << "POST /signup"
        << HttpReply::text(500, "ok") << "addCustomer" << 1 << 0 << 0 << false << 0 << 0;
    QTest::newRow("reset sent") << Flow(reset) << "POST /requestPasswordResetLink"
        << HttpReply::json(200, R"({"message":"Password reset link has been sent"})")
        << "forgot" << 0 << 1 << 0 << false << 0 << 0;
    QTest::newRow("reset unknown e-mail") << Flow(reset) << "POST /requestPasswordResetLink"
        << HttpReply::json(404, R"({"message":"The given email address is not registered in the system"})")
        << "forgot" << 0 << 2 << 0 << false << 0 << 0;
    // Differs from the accepted text by its final full stop alone and must still give 0 despite
    // status 200: the whole text has to match.
    QTest::newRow("reset other text") << Flow(reset) << "POST /requestPasswordResetLink"
        << HttpReply::json(200, R"({"message":"Password reset link has been sent."})")
        << "forgot" << 1 << 0 << 0 << false << 0 << 0;
}

// Works in three stages: a setup call brings the flag to `before`, the row's flow must then move
// it to `expected`, and after a barrier the signals are counted.
void TestRestApiHelperAccount::outcomes()
{
    QFETCH(Flow, flow);
    QFETCH(QString, route);
    QFETCH(HttpReply, reply);
    QFETCH(QString, flag);
    QFETCH(int, before);
    QFETCH(int, expected);
    QFETCH(int, statusSignals);
    QFETCH(bool, statusValue);
    QFETCH(int, incorrectLogin);
    QFETCH(int, incorrectOtp);

    // Chooses the getter by the row's name for the flag; a name that matches none of the three
    // falls through to the password-reset flag. The returns must share one type, since the
    // lambda's return type is deduced.
    auto read = [this, flag]() {
        if (flag == QLatin1String("customer"))
            return m_helper->getCustomerStatusFlag();
        if (flag == QLatin1String("otp"))
            return m_helper->getOtpStatusFlag();
        if (flag == QLatin1String("addCustomer"))
            return m_helper->getAddCustomerStatus();
        return m_helper->getForgotPasswordStatusFlag();
    };

    // Bring the flag to `before` so a change to `expected` is the reply's doing.
    const QStringList parts = route.split(QLatin1Char(' '));
    // Skipped when an earlier row already left the singleton's flag at the wanted value.
    if (read() != before) {
        HttpReply setup;
        if (flag == QLatin1String("customer"))
            setup = before ? HttpReply::json(200, R"({"messsage":"x"})") : HttpReply::json(400, "{}");
        else if (flag == QLatin1String("otp"))
            setup = HttpReply::json(200, before ? R"({"verification":1})" : R"({"verification":0})");
        else
            setup = HttpReply::json(200, before ? R"({"message":"OK"})" : "{}");
        // Used by the customer branch only. The OTP, sign-up and reset flows are expected to emit
        // no loginsStatusUpdate, so their branches poll the flag instead.
        QSignalSpy done(m_helper, &RestApiHelper::loginsStatusUpdate);
        if (flag == QLatin1String("customer")) {
            m_cloud.route("POST", QStringLiteral("/sendOTP"), setup);
            m_helper->getCustomerLogin(QStringLiteral("p@example.org"), QString());
            // Waiting for the signal and not for the flag puts the setup's own loginsStatusUpdate
            // behind us before the counting spies below exist.
            QVERIFY(done.wait(5000));
        } else if (flag == QLatin1String("otp")) {
            m_cloud.route("GET", QStringLiteral("/verifyOTP"), setup);
            m_helper->verifyOTP(kOtp);
            QTRY_COMPARE(read(), before);
        } else if (flag == QLatin1String("addCustomer")) {
            m_cloud.route("POST", QStringLiteral("/signup"), setup);
            m_helper->setSignUpData(QString(), QString(), QString(), QString(), QString(), QString());
            QTRY_COMPARE(read(), before);
        } else {
            m_cloud.route("POST", QStringLiteral("/requestPasswordResetLink"),
                          HttpReply::json(200, before ? R"({"message":"Password reset link has been sent"})" : "{}"));
            m_helper->setForgotPasswordData(QString());
            QTRY_COMPARE(read(), before);
        }
        // Without this the setup's route could answer the row's call, and the setup's request
        // would satisfy the wait for one request below.
        m_cloud.clearRoutes();
        m_cloud.clearRequests();
    }
    QCOMPARE(read(), before);

    m_cloud.route(parts.at(0).toLatin1(), parts.at(1), reply);
    // Created after the setup, so the counts cover the row's own reply and nothing earlier.
    QSignalSpy status(m_helper, &RestApiHelper::loginsStatusUpdate);
    QSignalSpy wrongLogin(m_helper, &RestApiHelper::showIncorrectLoginMessageBox);
    QSignalSpy wrongOtp(m_helper, &RestApiHelper::showIncorrectOTPMessageBox);
    flow(m_helper);
    QVERIFY(m_cloud.waitForRequests(1));
    // The flag stood at another value until now, so reaching this one proves that the reply was
    // handled.
    QTRY_COMPARE(read(), expected);
    // Barrier: a later request's reply comes after anything the first one still caused.
    m_cloud.route("GET", QStringLiteral("/barrier"), HttpReply::json(200, "{}"));
    // The test object owns this manager, so one from each row stays alive until the end of the
    // run.
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    QSignalSpy barrier(manager, &QNetworkAccessManager::finished);
    manager->get(QNetworkRequest(m_cloud.url(QStringLiteral("/barrier"))));
    QVERIFY(barrier.wait(5000));
    QCOMPARE(status.count(), statusSignals);
    if (statusSignals > 0) {
        // The signal carries success and HTTP status: the rejected sign-in must report false and
        // 401.
        QCOMPARE(status.last().at(0).toBool(), statusValue);
        QCOMPARE(status.last().at(1).toInt(), reply.status);
    }
    QCOMPARE(wrongLogin.count(), incorrectLogin);
    QCOMPARE(wrongOtp.count(), incorrectOtp);
}

// Guards against handlers that pile up with repeated calls. If both calls left a handler on a
// shared signal, two replies would give four status updates where two are right.
void TestRestApiHelperAccount::twoSignInsHandleEachOutcomeOnce()
{
    m_cloud.route("POST", QStringLiteral("/login"), HttpReply::json(401, "{}"));
    QSignalSpy status(m_helper, &RestApiHelper::loginsStatusUpdate);
    m_helper->getVanillaUserLogin(QStringLiteral("a@b.c"), kPassword);
    m_helper->getVanillaUserLogin(QStringLiteral("a@b.c"), kPassword);
    QVERIFY(m_cloud.waitForRequests(2));
    QTRY_COMPARE(status.count(), 2);
    // The count passes through 2 on its way to any higher number, so the wait above proves too
    // little alone; the barrier gives a surplus signal time to arrive before the second
    // comparison.
    m_cloud.route("GET", QStringLiteral("/barrier"), HttpReply::json(200, "{}"));
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    QSignalSpy barrier(manager, &QNetworkAccessManager::finished);
    manager->get(QNetworkRequest(m_cloud.url(QStringLiteral("/barrier"))));
    QVERIFY(barrier.wait(5000));
    QCOMPARE(status.count(), 2);
}

void TestRestApiHelperAccount::twoProfileCallsOneDispatchPerReply()
{
    m_cloud.route("GET", QStringLiteral("/me"),
                  HttpReply::json(200, R"({"user":{"username":"ana@example.org","first_name":"Ana",)"
                                       R"("last_name":"Ruiz","phone":"+34 600","organization_name":"Skyworks"}})"));
    QList<QString> order;
    // Makes a slot that ignores the new value and notes only which signal fired, so that the order
    // of the signals can be compared.
    const auto track = [&order](const char *name) { return [&order, name](QString) { order.append(QLatin1String(name)); }; };
    QMetaObject::Connection c[5] = {
        connect(m_helper, &RestApiHelper::userFirstNameChanged, this, track("first")),
        connect(m_helper, &RestApiHelper::userLastNameChanged, this, track("last")),
        connect(m_helper, &RestApiHelper::userEmailIdChanged, this, track("email")),
        connect(m_helper, &RestApiHelper::userPhoneNoChanged, this, track("phone")),
        connect(m_helper, &RestApiHelper::userCompanyNameChanged, this, track("org")),
    };
    // Holding the replies keeps both calls open together, so whatever each call connects is in
    // place when the first reply comes.
    m_cloud.setHolding(true);
    m_helper->getUserProfileData();
    m_helper->getUserProfileData();
    QVERIFY(m_cloud.waitForRequests(2));
    // Switched off before the release so that the barrier request further down is answered and not
    // held as well.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    // Two replies with five signals each; a dispatch per call and per reply would give 20.
    QTRY_COMPARE(order.size(), 10);
    m_cloud.route("GET", QStringLiteral("/barrier"), HttpReply::json(200, "{}"));
    QNetworkAccessManager *manager = new QNetworkAccessManager(this);
    QSignalSpy barrier(manager, &QNetworkAccessManager::finished);
    manager->get(QNetworkRequest(m_cloud.url(QStringLiteral("/barrier"))));
    QVERIFY(barrier.wait(5000));
    // The slots refer to the local list while their context object lives on, so they must be cut
    // before the function returns.
    for (auto &connection : c)
        disconnect(connection);
    const QStringList once{QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("email"),
                           QStringLiteral("phone"), QStringLiteral("org")};
    // Also rules out interleaving: the five signals of one reply must be complete before those of
    // the next begin.
    QCOMPARE(QStringList(order), once + once);
    QCOMPARE(m_helper->getUserFirstName(), QStringLiteral("Ana"));
    QCOMPARE(m_helper->getUserLastName(), QStringLiteral("Ruiz"));
    // Comes from the username field, as the reply has no e-mail field of its own.
    QCOMPARE(m_helper->getUserEmailId(), QStringLiteral("ana@example.org"));
    QCOMPARE(m_helper->getUserPhoneNo(), QStringLiteral("+34 600"));
    QCOMPARE(m_helper->getUserOrgnization(), QStringLiteral("Skyworks"));
}

void TestRestApiHelperAccount::noPasswordOrOtpInDebugOutput()
{
    // Must exist before the calls, since the request side may log as well as the reply side.
    MessageCapture capture;
    m_cloud.route("POST", QStringLiteral("/login"), HttpReply::json(401, "{}"));
    m_cloud.route("POST", QStringLiteral("/signup"), HttpReply::json(200, R"({"message":"OK"})"));
    m_cloud.route("GET", QStringLiteral("/verifyOTP"), HttpReply::json(200, R"({"verification":1})"));
    QSignalSpy status(m_helper, &RestApiHelper::loginsStatusUpdate);
    m_helper->getVanillaUserLogin(QStringLiteral("a@b.c"), kPassword);
    m_helper->getNPNTUserLogin(QStringLiteral("a@b.c"), kPassword);
    m_helper->setSignUpData(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a@b.c"), kPassword,
                            QStringLiteral("t"), QStringLiteral("C"));
    m_helper->verifyOTP(kOtp);
    QVERIFY(m_cloud.waitForRequests(4));
    // Two updates, one from each sign-in; the sign-up and the OTP check add none.
    QTRY_COMPARE(status.count(), 2);
    QTRY_COMPARE(m_helper->getOtpStatusFlag(), 1);
    QTRY_COMPARE(m_helper->getAddCustomerStatus(), 1);
    // An empty capture would let the searches below pass without proving anything.
    QVERIFY(!capture.messages().isEmpty());
    QVERIFY(capture.firstContaining(kPassword).isNull());
    QVERIFY(capture.firstContaining(kOtp).isNull());
    QVERIFY(capture.firstContaining(QString::fromLatin1((QStringLiteral(":") + kOtp).toLocal8Bit().toBase64())).isNull());
}

void TestRestApiHelperAccount::loginResponseLoadsMainWindowOnSuccessOnly()
{
    QList<QUrl> loaded;
    // The second hook stands in for loading the window and records the URL instead.
    RestApiHelper::setShellHooks([] { return 0; }, [&loaded](const QUrl &url) { loaded.append(url); });
    m_helper->handleLoginResponse(QStringLiteral("failed"));
    m_helper->handleLoginResponse(QStringLiteral("Success"));
    // Covers both calls above: "Success" with a capital must not load the window, so the
    // comparison is case-sensitive.
    QVERIFY(loaded.isEmpty());
    m_helper->handleLoginResponse(QStringLiteral("success"));
    QCOMPARE(loaded, QList<QUrl>{QUrl(QStringLiteral("qrc:/main.qml"))});
    // The hooks are static and one refers to the local list, so they must be gone before it is.
    RestApiHelper::setShellHooks({}, {});
}

// With the first hook returning 1, an accepted NPNT sign-in must start the customer login by
// itself. The test makes just the one call and expects two requests and two status updates.
void TestRestApiHelperAccount::npntSignInStartsCustomerLoginWithEmptyPassword()
{
    RestApiHelper::setShellHooks([] { return 1; }, {});
    // The name in the reply differs from the typed one, so the OTP request shows which of the two
    // was used.
    m_cloud.route("POST", QStringLiteral("/login"),
                  HttpReply::json(200, R"({"username":"npnt@example.org","access_token":"t9","sas_token":"s",)"
                                       R"("container":"c"})"));
    m_cloud.route("POST", QStringLiteral("/sendOTP"), HttpReply::json(200, R"({"messsage":"OTP sent"})"));
    QSignalSpy status(m_helper, &RestApiHelper::loginsStatusUpdate);
    m_helper->getNPNTUserLogin(QStringLiteral("typed@example.org"), kPassword);
    QTRY_COMPARE(status.count(), 2);
    // Cleared ahead of the comparisons, because a failing one leaves the function at once and
    // would carry the hook into later tests.
    RestApiHelper::setShellHooks({}, {});
    const QList<HttpRequest> otp = m_cloud.requestsTo(QStringLiteral("/sendOTP"));
    QCOMPARE(otp.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(otp.at(0).body).object(),
             QJsonObject({{QStringLiteral("password"), QString()},
                          {QStringLiteral("username"), QStringLiteral("npnt@example.org")}}));
    QVERIFY(status.at(0).at(0).toBool());
    QVERIFY(status.at(1).at(0).toBool());
    // The OTP step now belongs to the signed-in user.
    m_cloud.clearRequests();
    m_helper->verifyOTP(kOtp);
    QVERIFY(m_cloud.waitForRequests(1));
    QCOMPARE(m_cloud.requests().at(0).header("Authorization"), basic(QStringLiteral("npnt@example.org:") + kOtp));
}

QTEST_GUILESS_MAIN(TestRestApiHelperAccount)
#include "tst_restapihelperaccount.moc"
