/*
 * Decides what the cloud pages say and which sign-in step comes next. Field checks return the
 * first error, or an empty string when the input may be sent. Failure messages mostly try
 * transportOrServer() first, which covers timeouts, missing replies and server errors, and then
 * judge the remaining statuses by their own meaning. Texts come from LocalStrings by id, apart
 * from the timeout text of CloudRequest. The sign-in steps are plain strings that the caller
 * passes in and gets back, so no progress is stored here.
 */
#include "app/cloudpagerules.h"

#include "app/localstrings.h"
#include "app/loginvalidation.h"
#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "cloud/dronedetailshelper.h"
#include "sync/synchdatahandler.h"
#include "sync/unsentwork.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
const QString kWorkspace = QStringLiteral("VantrelWorkspace");

} // namespace

CloudPageRules *CloudPageRules::getInstance()
{
    static CloudPageRules *instance = new CloudPageRules();
    return instance;
}

CloudPageRules::CloudPageRules(QObject *parent)
    : QObject(parent)
{
}

QString CloudPageRules::text(const char *id)
{
    return LocalStrings::getInstance()->getLocalTextValue(QString::fromLatin1(id));
}

// The answer to a reply that never came, or came from a failing server; empty otherwise.
QString CloudPageRules::transportOrServer(int httpStatus)
{
    // Comes before the test for missing replies, so that a timeout keeps its own text even if its
    // marker lies in that range.
    if (httpStatus == CloudRequest::TimedOutStatus)
        return CloudRequest::timedOutText;
    if (httpStatus <= 0)
        return text("cloudUnreachable");
    if (httpStatus >= 500)
        return text("serverError");
    return QString();
}

// Blanks around the address are ignored for the check, but the trimmed address is not handed back.
QString CloudPageRules::emailFieldError(const QString &email) const
{
    if (!LoginValidation::getInstance()->isValid(email.trimmed()))
        return text("emailIdMessage");
    return QString();
}

QString CloudPageRules::signInFieldError(const QString &email, const QString &password) const
{
    const QString mail = emailFieldError(email);
    if (!mail.isEmpty())
        return mail;
    // Not trimmed, unlike the address: blanks can be part of a password.
    if (password.isEmpty())
        return text("passwordMessage");
    return QString();
}

// Missing fields are reported before a malformed address, and the confirmation is compared last,
// exactly and with its blanks.
QString CloudPageRules::signUpFieldError(const QString &firstName, const QString &lastName, const QString &email,
                                         const QString &password, const QString &confirmation) const
{
    if (firstName.trimmed().isEmpty() || lastName.trimmed().isEmpty() || email.trimmed().isEmpty()
        || password.isEmpty())
        return text("signUpFieldsMissing");
    const QString mail = emailFieldError(email);
    if (!mail.isEmpty())
        return mail;
    if (password != confirmation)
        return text("passwordMismatch");
    return QString();
}

QString CloudPageRules::otpFieldError(const QString &otp) const
{
    // Four to eight digits and nothing else once trimmed: " 0421 " passes, "421" and "42a1" do
    // not.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,8}$"));
    return digits.match(otp.trimmed()).hasMatch() ? QString() : text("otpFieldMessage");
}

QString CloudPageRules::droneFieldError(const QString &droneId, const QString &droneName) const
{
    if (droneId.trimmed().isEmpty())
        return text("emptyDroneID");
    if (droneName.trimmed().isEmpty())
        return text("enterDroneNameMsg");
    return QString();
}

QString CloudPageRules::signInFailureMessage(int httpStatus) const
{
    const QString reason = transportOrServer(httpStatus);
    if (!reason.isEmpty())
        return reason;
    // A redirect or a 200 without a token is the server's way of refusing the credentials too.
    if (httpStatus < 300 || httpStatus == 302 || httpStatus == 400 || httpStatus == 401 || httpStatus == 403)
        return text("invalidEmailIdPassword");
    // Statuses that say nothing about the credentials, such as 404, are shown by number.
    return text("signInFailedStatus").arg(httpStatus);
}

// The server's flag outranks the HTTP status. With flag 0, status 503 gives the server error text
// and 409 the refusal with its number.
QString CloudPageRules::signUpMessage(int statusFlag, int httpStatus) const
{
    switch (statusFlag) {
    case 1:
        return text("signUpDone");
    case 2:
        return text("emailAlreadyRegistered");
    case 3:
        return text("phoneAlreadyRegistered");
    default:
        break;
    }
    const QString reason = transportOrServer(httpStatus);
    return reason.isEmpty() ? text("signUpRefused").arg(httpStatus) : reason;
}

// Works like signUpMessage(), with the flag first and then the transport, but the last resort
// names no status.
QString CloudPageRules::forgotPasswordMessage(int statusFlag, int httpStatus) const
{
    switch (statusFlag) {
    case 1:
        return text("passResetSent");
    case 2:
        return text("emailNotRegistered");
    default:
        break;
    }
    const QString reason = transportOrServer(httpStatus);
    return reason.isEmpty() ? text("passResetNotSent") : reason;
}

bool CloudPageRules::droneRegistrationSucceeded(int httpStatus, const QString &body) const
{
    return DroneDetailsHelper::registrationSucceeded(httpStatus, body);
}

// The order matters, as body and status can both carry a reason. The ownership text is recognised
// under any status that is not a success, and a limit named in the body is reported before the
// general text for 500 and above.
QString CloudPageRules::droneRegistrationMessage(int httpStatus, const QString &body) const
{
    if (droneRegistrationSucceeded(httpStatus, body))
        return text("droneRegDone");
    if (body.contains(QLatin1String("Drone ownership check failed")))
        return text("droneOwnCheckFail");
    if (httpStatus <= 0)
        return transportOrServer(httpStatus);
    if (httpStatus == 401)
        return text("droneRegInvalidToken");
    if (body.contains(QLatin1String("limit"), Qt::CaseInsensitive)) {
        // Both words may stand anywhere, in either case: "Maximum limit reached" gives the maximum
        // text, "Account limit reached" the account one.
        return body.contains(QLatin1String("max"), Qt::CaseInsensitive) ? text("droneRegMaxLimit")
                                                                          : text("droneRegAccountLimit");
    }
    if (httpStatus >= 500)
        return text("droneRegInternal");
    return text("droneRegError");
}

QString CloudPageRules::teamsNoNetworkMessage() const
{
    return text("teamsNoNetwork");
}

QString CloudPageRules::teamSwitchQuestion() const
{
    return UnsentWork::teamSwitchQuestion(text("teamSwitchWarning"));
}

QString CloudPageRules::teamsFailureMessage(int httpStatus) const
{
    const QString reason = transportOrServer(httpStatus);
    if (!reason.isEmpty())
        return reason;
    if (httpStatus == 401 || httpStatus == 403)
        return text("invalidToken");
    return text("unableToFetchUserDetails");
}

// Outcomes are compared by their exact spelling. A received list needs no message and gives an
// empty string, while an outcome not named here reads as a failed request.
QString CloudPageRules::droneRequestMessage(const QString &outcome) const
{
    if (outcome == QLatin1String("ReceivedDroneRequestList"))
        return QString();
    if (outcome == QLatin1String("FailedToGetDroneRequestList"))
        return text("droneRequestListFailed");
    if (outcome == QLatin1String("SuccessStartRequest"))
        return text("requestStarted");
    if (outcome == QLatin1String("FailedToStartRequest"))
        return text("requestStartFailed");
    if (outcome == QLatin1String("SuccessStopRequest"))
        return text("requestStopped");
    if (outcome == QLatin1String("FailedToStopRequest"))
        return text("requestStopFailed");
    // The registration status asked for before a start.
    if (outcome == QLatin1String("DroneHasBeenRegistered"))
        return text("droneRegisteredStarting");
    if (outcome == QLatin1String("DroneRegistrationError"))
        return text("droneRegistrationError");
    if (outcome == QLatin1String("DroneIsNotRegistered"))
        return text("droneNotRegistered");
    if (outcome == QLatin1String("DroneNotFound"))
        return text("droneNotFound");
    if (outcome == QLatin1String("DroneRegistrationMaxLimit"))
        return text("droneRegistrationMaxLimit");
    if (outcome == QLatin1String("DroneRegistrationNotConfirmed"))
        return text("droneRegistrationNotConfirmed");
    return text("requestFailed");
}

// The same ladder as teamsFailureMessage() and planUploadFailureMessage(): transport first, then
// 401 and 403 as an invalid token, then the method's own text.
QString CloudPageRules::syncFailureMessage(int httpStatus) const
{
    const QString reason = transportOrServer(httpStatus);
    if (!reason.isEmpty())
        return reason;
    if (httpStatus == 401 || httpStatus == 403)
        return text("invalidToken");
    return text("cannotSync");
}

QString CloudPageRules::planUploadFailureMessage(int httpStatus) const
{
    const QString reason = transportOrServer(httpStatus);
    if (!reason.isEmpty())
        return reason;
    if (httpStatus == 401 || httpStatus == 403)
        return text("invalidToken");
    return text("planUploadFailed").arg(httpStatus);
}

QString CloudPageRules::localFolder(const QString &url) const
{
    const QString t = url.trimmed();
    if (t.isEmpty())
        return QString();
    // A URL of any other scheme names no local folder.
    const QUrl parsed(t);
    if (!parsed.isLocalFile() && !parsed.scheme().isEmpty())
        return QString();
    // Cleaning makes different spellings of a folder equal: "/data//a/../b" becomes "/data/b".
    return QDir::cleanPath(localPathFromUrlText(t));
}

QStringList CloudPageRules::workspaceProjects() const
{
    // The workspace is looked up relative to the working directory. Linked folders are left out,
    // and a missing workspace gives an empty list.
    QStringList names = QDir(kWorkspace).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString CloudPageRules::accountSignInFailureMessage(int httpStatus) const
{
    // Without a usable answer the credentials were not judged, so the shared wording applies; any
    // other status is reported as an invalid login.
    if (httpStatus <= 0 || httpStatus >= 500)
        return signInFailureMessage(httpStatus);
    return text("accountInvalidLogin");
}

QString CloudPageRules::logoutConfirmation() const
{
    const QStringList plans = SynchDataHandler::getInstance()->unsyncedPlans();
    if (plans.isEmpty())
        return text("accLogoutMsg");
    // The dialog stays on the screen: past a dozen names the rest is counted.
    constexpr int kNamed = 12;
    QStringList lines = plans.mid(0, kNamed);
    // With 15 unsynced plans, 12 are named, one more line counts the other 3, and the heading
    // below still gives 15.
    if (plans.size() > kNamed)
        lines.append(text("accLogoutMore").arg(plans.size() - kNamed));
    return text("accLogoutUnsynced").arg(plans.size()) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))
        + QStringLiteral("\n\n") + text("accLogoutMsg");
}

QString CloudPageRules::syncStartProblem(bool signedIn, bool running) const
{
    if (!signedIn)
        return text("loginWarn");
    if (running)
        return text("syncInProgress");
    return QString();
}

// Completion outranks a cancel that came too late. A cancelled run gives an empty text, as the
// operator ended it.
QString CloudPageRules::syncOutcomeMessage(bool completed, bool cancelled, int httpStatus) const
{
    if (completed)
        return text("syncDone");
    if (cancelled)
        return QString();
    return syncFailureMessage(httpStatus);
}

QString CloudPageRules::planUploadProblem(const QString &planDir) const
{
    if (planDir.isEmpty())
        return text("noPlanOpen");
    return QString();
}

// Next step after a login reply. A refusal leads back to "credentials", and without npnt an
// accepted login is "done". With npnt the login is answered twice: "signingIn" leads to
// "sendingOtp", and the next accepted reply to "otp". A reply during any other step gives an empty
// string, so it names no new step.
QString CloudPageRules::signInStepAfterLogin(const QString &step, bool npnt, bool accepted) const
{
    const bool signingIn = step == QLatin1String("signingIn");
    if (!signingIn && step != QLatin1String("sendingOtp"))
        return QString();
    if (!accepted)
        return QStringLiteral("credentials");
    if (!npnt)
        return QStringLiteral("done");
    return signingIn ? QStringLiteral("sendingOtp") : QStringLiteral("otp");
}

// Takes notice only of an "otp" reply while the step is "verifying". Flag 1 ends the sign-in; any
// other flag returns to "otp", where the code can be entered again.
QString CloudPageRules::signInStepAfterAccountReply(const QString &step, const QString &apiString,
                                                    int otpStatusFlag) const
{
    if (apiString != QLatin1String("otp") || step != QLatin1String("verifying"))
        return QString();
    return otpStatusFlag == 1 ? QStringLiteral("done") : QStringLiteral("otp");
}

QString CloudPageRules::localPathFromUrl(const QString &text) const
{
    return localPathFromUrlText(text);
}

QString CloudPageRules::fileUrlFromPath(const QString &path) const
{
    return fileUrlText(path);
}

// Adds what the outcome alone cannot tell: an empty request list gets its own text, and a failure
// caused by a timeout says so. Everything else goes to the overload above.
QString CloudPageRules::droneRequestMessage(const QString &outcome, int requestCount, int httpStatus) const
{
    if (outcome == QLatin1String("ReceivedDroneRequestList") && requestCount == 0)
        return text("noDroneRequests");
    if (droneRequestFailed(outcome) && httpStatus == CloudRequest::TimedOutStatus)
        return CloudRequest::timedOutText;
    return droneRequestMessage(outcome);
}

// Judged by prefix, so a new outcome beginning with "Failed" or "Drone" counts as a failure until
// droneRequestGoesOn() lets it through.
bool CloudPageRules::droneRequestFailed(const QString &outcome) const
{
    return outcome.startsWith(QLatin1String("Failed"))
        || (outcome.startsWith(QLatin1String("Drone")) && !droneRequestGoesOn(outcome));
}

// A registered drone is an interim result: its message announces the start that follows, so it
// must not be treated as an end.
bool CloudPageRules::droneRequestGoesOn(const QString &outcome) const
{
    return outcome == QLatin1String("DroneHasBeenRegistered");
}
