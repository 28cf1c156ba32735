// Account operations of the request layer: the two sign-in forms, the customer login that sends a
// one-time password, its verification, sign-up, password reset and the profile read. Passwords and
// OTPs are only ever put into the request; nothing here logs them.

#include "cloud/restapihelper.h"

#include "cloud/serverconfiguration.h"
#include "npnt/npnt_data_helper.h"

#include <QDebug>
#include <QNetworkReply>

namespace {
// Every request built in this file passes this content type to send(), the body-less GET ones
// included.
const QByteArray kJson = QByteArrayLiteral("application/json");

// The hook lives in a function-local static, so it is built on first use and whoever asks for it
// gets the same object by reference, for writing as for reading. It starts empty, and calling an
// empty std::function throws, so callers test it first.
std::function<int()> &npntFlagHook()
{
    static std::function<int()> hook;
    return hook;
}

std::function<void(const QUrl &)> &loadQmlHook()
{
    static std::function<void(const QUrl &)> hook;
    return hook;
}

// Begins with "?", so it must directly follow a URL that has no query yet; further parameters join
// with "&". Encoding keeps the name one single value: "A B&C" becomes "?clientName=A%20B%26C",
// where a raw "&" would end the value after "A B".
QString clientNameQuery(ServerConfiguration *config)
{
    return QStringLiteral("?clientName=") + QString::fromLatin1(QUrl::toPercentEncoding(config->getClientName()));
}
} // namespace

// Replaces both hooks at once for the whole program. Passing an empty function takes a hook out
// again: its callers then skip the step that needs it.
void RestApiHelper::setShellHooks(const std::function<int()> &npntFlag,
                                  const std::function<void(const QUrl &)> &loadQml)
{
    npntFlagHook() = npntFlag;
    loadQmlHook() = loadQml;
}

// ---- Sign-in ----

void RestApiHelper::sendLogin(const QString &userName, const QString &password, const QByteArray &authorization)
{
    // Stored before the reply is known, so a refused sign-in leaves its name here too. The
    // enrolment reads the address back from this helper when it assigns a new UUID.
    m_npntDataHelper->setUserEmail(userName);
    const QString url = m_serverConfig->getLoginUrl() + clientNameQuery(m_serverConfig)
                        + QStringLiteral("&responseType=code");
    const QVariantMap body{{QStringLiteral("password"), password}, {QStringLiteral("username"), userName}};
    // The processor outlives the request, so its links do too. Without this removal a second
    // sign-in would run the handler twice for one reply.
    disconnect(&m_loginProcessor, &loginprocessor::dataReady, this, nullptr);
    connect(&m_loginProcessor, &loginprocessor::dataReady, this, &RestApiHelper::handleGetUserResponse);
    // The shared manager keeps HTTP Strict Transport Security on for every cloud request.
    send(Verb::Post, url, kJson, authorization, jsonBody(body), &m_loginProcessor, &loginprocessor::handleAPIResponse);
}

// Differs from the vanilla sign-in only in the empty authorization; URL, body and reply handling
// are shared.
void RestApiHelper::getNPNTUserLogin(QString userName, QString password)
{
    sendLogin(userName, password, QByteArray());
}

void RestApiHelper::getVanillaUserLogin(QString userName, QString password)
{
    sendLogin(userName, password, m_serverConfig->authorizationHeader(m_serverConfig->getLoginClientKey()));
}

// A status other than "success" or "failed" leaves the flag as it was, and loginsStatusUpdate then
// repeats that earlier result with the current HTTP status.
void RestApiHelper::handleGetUserResponse(QString status)
{
    if (status == QLatin1String("success")) {
        m_customerStatusFlag = 1;
        const auto &npntFlag = npntFlagHook();
        // In the NPNT build the sign-in is only the first half: the same user goes on to the OTP
        // request, whose reply sets m_customerStatusFlag again and emits loginsStatusUpdate a
        // second time.
        if (npntFlag && npntFlag() == 1)
            getCustomerLogin(m_loginProcessor.getUserName(), QString());
    } else if (status == QLatin1String("failed")) {
        m_customerStatusFlag = 0;
        emit showIncorrectLoginMessageBox();
    }
    emit loginsStatusUpdate(m_customerStatusFlag != 0, m_loginProcessor.getStatusCode());
}

// Acts on "success" only. The window is opened through the installed hook; with none installed
// just the log line is written.
void RestApiHelper::handleLoginResponse(QString status)
{
    if (status != QLatin1String("success"))
        return;
    qDebug() << "Close login screen and open main windows";
    const auto &loadQml = loadQmlHook();
    if (loadQml)
        loadQml(QUrl(QStringLiteral("qrc:/main.qml")));
}

// ---- Customer login and OTP ----

void RestApiHelper::getCustomerLogin(QString userName, QString password)
{
    // verifyOTP builds its credentials from this name, so a customer login has to come before the
    // OTP is verified.
    m_customerUserName = userName;
    m_npntDataHelper->setUserEmail(userName);
    const QString url = m_serverConfig->getSendOtpUrl() + clientNameQuery(m_serverConfig);
    const QVariantMap body{{QStringLiteral("password"), password}, {QStringLiteral("username"), userName}};
    // One processor serves three kinds of reply, each with its own signal: dataReady for the
    // sign-in, customerData here, otpVerifys for the OTP. Clearing one leaves the links of the
    // other two alone.
    disconnect(&m_loginProcessor, &loginprocessor::customerData, this, nullptr);
    connect(&m_loginProcessor, &loginprocessor::customerData, this, &RestApiHelper::handleCustomerResponse);
    // The header carries the server credentials; the user's own name and password travel in the
    // body.
    const QByteArray authorization = ServerConfiguration::basicAuthorization(m_serverConfig->getServerCredentials());
    send(Verb::Post, url, kJson, authorization, jsonBody(body), &m_loginProcessor,
         &loginprocessor::handleAPIResponse2);
}

void RestApiHelper::handleCustomerResponse(QString status)
{
    if (status == QLatin1String("success")) {
        m_customerStatusFlag = 1;
    } else if (status == QLatin1String("failed")) {
        m_customerStatusFlag = 0;
        emit showIncorrectLoginMessageBox();
    }
    emit loginsStatusUpdate(m_customerStatusFlag != 0, m_loginProcessor.getStatusCode());
}

void RestApiHelper::verifyOTP(QString otp)
{
    const QString url = m_serverConfig->getVerifyOtpUrl() + clientNameQuery(m_serverConfig);
    disconnect(&m_loginProcessor, &loginprocessor::otpVerifys, this, nullptr);
    connect(&m_loginProcessor, &loginprocessor::otpVerifys, this, &RestApiHelper::handleOtpResponse);
    // The OTP takes the place of the password in the Basic pair: user "ann" with OTP "1234" is
    // passed on as "ann:1234". The URL and the empty body hold neither.
    send(Verb::Get, url, kJson, ServerConfiguration::basicAuthorization(m_customerUserName + QLatin1Char(':') + otp),
         QByteArray(), &m_loginProcessor, &loginprocessor::handleAPIResponse1);
}

// Unlike the login handlers, an unknown status ends here without any signal. In the other two
// cases the flag is set before accountReplyHandled, because the page reads it on that signal.
void RestApiHelper::handleOtpResponse(QString status)
{
    if (status == QLatin1String("success")) {
        m_otpStatusFlag = 1;
    } else if (status == QLatin1String("failed")) {
        m_otpStatusFlag = 0;
        emit showIncorrectOTPMessageBox();
    } else {
        return;
    }
    emit accountReplyHandled(QStringLiteral("otp"));
}

// ---- Sign-up, password reset, profile ----

void RestApiHelper::setSignUpData(QString firstName, QString lastName, QString emailId, QString password,
                                  QString userType, QString companyName)
{
    // The server requires an address; the station does not ask for one.
    const QVariantMap user{{QStringLiteral("address"), QStringLiteral("-")},
                           {QStringLiteral("email"), emailId},
                           {QStringLiteral("first_name"), firstName},
                           {QStringLiteral("last_name"), lastName},
                           {QStringLiteral("password"), password}};
    // The personal fields sit in a nested "user" object, while company and registration type stay
    // at the top level.
    const QVariantMap body{{QStringLiteral("companyName"), companyName},
                           {QStringLiteral("registrationType"), userType},
                           {QStringLiteral("user"), user}};
    // Sign-up, password reset and profile share handleDataReady as their slot, which tells them
    // apart by the text the signal carries.
    disconnect(&m_addCustomerProcessor, &addCustomerProcessor::dataReady, this, nullptr);
    connect(&m_addCustomerProcessor, &addCustomerProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    send(Verb::Post, m_serverConfig->getSignupUrl(), kJson,
         m_serverConfig->authorizationHeader(m_serverConfig->getSignUpClientKey()), jsonBody(body),
         &m_addCustomerProcessor, &addCustomerProcessor::handleAPIResponse);
}

// Authorized by a client key of its own, so no session has to exist.
void RestApiHelper::setForgotPasswordData(QString emailId)
{
    disconnect(&m_forgotPasswordProcessor, &ForgotPasswordProcessor::dataReady, this, nullptr);
    connect(&m_forgotPasswordProcessor, &ForgotPasswordProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    send(Verb::Post, m_serverConfig->getPasswordResetUrl(), kJson,
         m_serverConfig->authorizationHeader(m_serverConfig->getPasswordResetClientKey()),
         jsonBody({{QStringLiteral("email"), emailId}}), &m_forgotPasswordProcessor,
         &ForgotPasswordProcessor::handleAPIResponse);
}

void RestApiHelper::getUserProfileData()
{
    const QString url = m_serverConfig->getMeUrl();
    // No client key is passed here, unlike in the sign-up and password-reset requests.
    const QByteArray authorization = m_serverConfig->authorizationHeader();
    logRequest(url, authorization);
    disconnect(&m_userProfileProcessor, &UserProfileProcessor::dataReady, this, nullptr);
    connect(&m_userProfileProcessor, &UserProfileProcessor::dataReady, this, &RestApiHelper::handleDataReady);
    send(Verb::Get, url, kJson, authorization, QByteArray(), &m_userProfileProcessor,
         &UserProfileProcessor::handleAPIResponse);
}
