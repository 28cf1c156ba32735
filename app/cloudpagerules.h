#ifndef CLOUDPAGERULES_H
#define CLOUDPAGERULES_H

#include <QObject>
#include <QString>
#include <QStringList>

// What the cloud pages decide: which fields stop a request, and which text answers a reply.
// Every result is the operator's text (empty when there is nothing to say).
class CloudPageRules : public QObject
{
    Q_OBJECT
public:
    static CloudPageRules *getInstance();

    // ---- Fields ----
    Q_INVOKABLE QString signInFieldError(const QString &email, const QString &password) const;
    Q_INVOKABLE QString signUpFieldError(const QString &firstName, const QString &lastName, const QString &email,
                                         const QString &password, const QString &confirmation) const;
    Q_INVOKABLE QString emailFieldError(const QString &email) const;
    Q_INVOKABLE QString otpFieldError(const QString &otp) const;
    Q_INVOKABLE QString droneFieldError(const QString &droneId, const QString &droneName) const;

    // ---- Replies ----
    // A refused or failed sign-in, by the HTTP status of its last reply (0: no reply).
    Q_INVOKABLE QString signInFailureMessage(int httpStatus) const;
    // The sign-up status flag of the request layer (1 created, 2 e-mail taken, 3 phone taken).
    Q_INVOKABLE QString signUpMessage(int statusFlag, int httpStatus) const;
    // The reset status flag (1 link sent, 2 e-mail not registered).
    Q_INVOKABLE QString forgotPasswordMessage(int statusFlag, int httpStatus) const;
    Q_INVOKABLE bool droneRegistrationSucceeded(int httpStatus, const QString &body) const;
    Q_INVOKABLE QString droneRegistrationMessage(int httpStatus, const QString &body) const;
    // The user-details (teams) request: not sent for lack of network, or answered with `httpStatus`.
    Q_INVOKABLE QString teamsNoNetworkMessage() const;
    Q_INVOKABLE QString teamsFailureMessage(int httpStatus) const;
    // The question before a team switch, naming the local projects whose plans or flight logs are
    // not yet uploaded.
    Q_INVOKABLE QString teamSwitchQuestion() const;
    // The outcome text of a drone-request call; empty for a received list.
    Q_INVOKABLE QString droneRequestMessage(const QString &outcome) const;
    // A workspace sync that ended without completing, by the status of its projectSync reply.
    Q_INVOKABLE QString syncFailureMessage(int httpStatus) const;
    // The upload of a plan to the cloud that was not answered 200 or 201.
    Q_INVOKABLE QString planUploadFailureMessage(int httpStatus) const;

    // ---- Notification export ----
    // The local folder of a folder dialog's URL ("file:///x" or a plain path); empty when it is none.
    Q_INVOKABLE QString localFolder(const QString &url) const;

    // The project folders of the workspace, sorted.
    Q_INVOKABLE QStringList workspaceProjects() const;

    // ---- Paths of file dialogs ----
    // The local path of a dialog's "file:" URL (decoded), or the text as typed.
    Q_INVOKABLE QString localPathFromUrl(const QString &text) const;
    // The "file:" URL of a local path, percent-encoded.
    Q_INVOKABLE QString fileUrlFromPath(const QString &path) const;

    // ---- Drone requests ----
    // The text for a drone-request outcome; a received list that is empty says there is none, a
    // failed call whose reply (`httpStatus`) timed out that the server did not answer.
    Q_INVOKABLE QString droneRequestMessage(const QString &outcome, int requestCount, int httpStatus = 0) const;
    // Whether the outcome is a failed call (a refused drone registration among them).
    Q_INVOKABLE bool droneRequestFailed(const QString &outcome) const;
    // Whether the call goes on after this outcome: a confirmed registration starts the request.
    Q_INVOKABLE bool droneRequestGoesOn(const QString &outcome) const;

private:
    explicit CloudPageRules(QObject *parent = nullptr);
    Q_DISABLE_COPY(CloudPageRules)

    static QString text(const char *id);
    static QString transportOrServer(int httpStatus);

public:
    // ---- Account, sync and plan pages ----
    // A sign-in of the account page that failed: no reply or a server fault says so, anything
    // else refused the credentials.
    Q_INVOKABLE QString accountSignInFailureMessage(int httpStatus) const;
    // Why a sync cannot start now; empty when it can.
    Q_INVOKABLE QString syncStartProblem(bool signedIn, bool running) const;
    // The text of a sync that stopped; empty for one the operator cancelled (the cancel said so).
    Q_INVOKABLE QString syncOutcomeMessage(bool completed, bool cancelled, int httpStatus) const;
    // Why the current plan cannot be put on the cloud; empty when it can.
    Q_INVOKABLE QString planUploadProblem(const QString &planDir) const;
    // The question the account page asks before a logout, which empties the workspace: it names
    // the plans the cloud does not hold as they are now.
    Q_INVOKABLE QString logoutConfirmation() const;

    // ---- Sign-in steps ----
    // The sign-in page's steps: "credentials", "signingIn", "sendingOtp", "otp" (waiting for the
    // operator's OTP), "verifying", "done". Each answers the step a reply leads to; empty when the
    // reply is not the one the step waits for.
    // A sign-in status update of the request layer; with NPNT a first accepted one means the OTP
    // is being sent, and the second that it was.
    Q_INVOKABLE QString signInStepAfterLogin(const QString &step, bool npnt, bool accepted) const;
    // A handled account reply, named by the request layer; its OTP status flag is 1 for an accepted OTP.
    Q_INVOKABLE QString signInStepAfterAccountReply(const QString &step, const QString &apiString,
                                                    int otpStatusFlag) const;
};

#endif // CLOUDPAGERULES_H
