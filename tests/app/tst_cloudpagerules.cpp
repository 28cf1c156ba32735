/*
 * Checks the texts, step names and paths that one shared rules object answers for the cloud pages.
 * Most tests are tables: a slot ending in _data supplies rows, and Qt Test runs the slot of the
 * same name once for each row, fetching the columns by name. In the message and error columns an
 * empty string means there is nothing to report. The workspace tests also work on real files below
 * the current directory, so they depend on what earlier tests left there and on the slots running
 * in declared order.
 */
#include "app/cloudpagerules.h"
#include "sync/synchdatahandler.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The texts the cloud pages answer with, by the operator's input and by the server's replies.
class TestCloudPageRules : public QObject
{
    Q_OBJECT

private slots:
    void signInFields_data();
    void signInFields();
    void signUpFields_data();
    void signUpFields();
    void droneFields_data();
    void droneFields();
    void otpField_data();
    void otpField();
    void signInFailure_data();
    void signInFailure();
    void signUpAndResetReplies_data();
    void signUpAndResetReplies();
    void droneRegistrationReply_data();
    void droneRegistrationReply();
    void requestFailures_data();
    void requestFailures();
    void droneRequestOutcome_data();
    void droneRequestOutcome();
    void exportFolder();
    // Has to stay ahead of logoutConfirmation, which fills VantrelWorkspace, because this test
    // begins by expecting no projects at all.
    void workspaceProjects();
    void accountSignInFailure_data();
    void accountSignInFailure();
    void syncStart_data();
    void syncStart();
    void syncOutcome_data();
    void syncOutcome();
    void planUploadProblem();
    void logoutConfirmation_data();
    void logoutConfirmation();
    void signInStepAfterLogin_data();
    void signInStepAfterLogin();
    void signInStepAfterAccountReply_data();
    void signInStepAfterAccountReply();
    void dialogPaths();
    void droneRequestPage_data();
    void droneRequestPage();

private:
    // Borrowed from the singleton and not deleted here, so all the tests of this class ask the
    // same object.
    CloudPageRules *rules = CloudPageRules::getInstance();
};

void TestCloudPageRules::signInFields_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    const QString mail = QStringLiteral("Enter a valid e-mail ID.");
    QTest::newRow("both fine") << "pilot@example.com" << "secret" << QString();
    QTest::newRow("blanks around the address") << "  pilot@example.com " << "secret" << QString();
    QTest::newRow("empty address") << "" << "secret" << mail;
    QTest::newRow("no domain") << "pilot@" << "secret" << mail;
    QTest::newRow("no at sign") << "pilot.example.com" << "secret" << mail;
    QTest::newRow("empty password") << "pilot@example.com" << "" << QStringLiteral("Enter your password.");
    // Both fields are wrong here; the address error must win over the one for the empty password.
    QTest::newRow("address checked first") << "x" << "" << mail;
}

void TestCloudPageRules::signInFields()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, error);
    QCOMPARE(rules->signInFieldError(email, password), error);
}

// Each row needs all five entries, as the test reads them by index up to fields[4]. A name of
// blanks counts as missing, and a missing field gives one common text instead of naming the field.
void TestCloudPageRules::signUpFields_data()
{
    QTest::addColumn<QStringList>("fields"); // first, last, e-mail, password, confirmation
    QTest::addColumn<QString>("error");
    const QString missing = QStringLiteral("Enter your first name, last name, e-mail ID and password.");
    QTest::newRow("complete") << QStringList{"Ana", "Ruiz", "ana@example.com", "pw1", "pw1"} << QString();
    QTest::newRow("blank first name") << QStringList{"  ", "Ruiz", "ana@example.com", "pw1", "pw1"} << missing;
    QTest::newRow("no last name") << QStringList{"Ana", "", "ana@example.com", "pw1", "pw1"} << missing;
    // Password and confirmation are both empty and therefore equal, so a comparison of the two
    // alone would let this row through.
    QTest::newRow("no password") << QStringList{"Ana", "Ruiz", "ana@example.com", "", ""} << missing;
    QTest::newRow("bad address") << QStringList{"Ana", "Ruiz", "ana@", "pw1", "pw1"}
                                 << QStringLiteral("Enter a valid e-mail ID.");
    QTest::newRow("confirmation differs") << QStringList{"Ana", "Ruiz", "ana@example.com", "pw1", "pw2"}
                                          << QStringLiteral("The two passwords do not match.");
}

void TestCloudPageRules::signUpFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, error);
    QCOMPARE(rules->signUpFieldError(fields[0], fields[1], fields[2], fields[3], fields[4]), error);
}

void TestCloudPageRules::droneFields_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("both") << "D-17" << "Alpha" << QString();
    // An ID made of a blank is treated like an empty one.
    QTest::newRow("no id") << " " << "Alpha" << QStringLiteral("Drone ID is empty.");
    QTest::newRow("no name") << "D-17" << "" << QStringLiteral("Enter the drone name.");
}

void TestCloudPageRules::droneFields()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, error);
    QCOMPARE(rules->droneFieldError(id, name), error);
}

// Four and six digits pass while three and nine fail, so the length is bounded on both sides. A
// single letter among six characters is enough for a refusal.
void TestCloudPageRules::otpField_data()
{
    QTest::addColumn<QString>("otp");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("six digits") << "123456" << true;
    QTest::newRow("four digits") << "1234" << true;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("nine digits") << "123456789" << false;
    QTest::newRow("letters") << "12a456" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCloudPageRules::otpField()
{
    QFETCH(QString, otp);
    QFETCH(bool, accepted);
    // Compares acceptance alone, so the wording of the OTP error can change without touching this
    // table.
    QCOMPARE(rules->otpFieldError(otp).isEmpty(), accepted);
}

// The status is an HTTP status except for two values: 0 when no reply came and -1 when the server
// did not answer in time. The two have different texts, so they must not be merged into one
// failure value.
void TestCloudPageRules::signInFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("Invalid e-mail ID or password.");
    QTest::newRow("no reply") << 0 << QStringLiteral(
        "The cloud server cannot be reached. Check the connection and try again.");
    QTest::newRow("no answer in time") << -1 << QStringLiteral("The server did not answer.");
    // A 200 reaches this method when the reply carried no token, so even a success status has to
    // give the refusal text.
    QTest::newRow("token reply without token") << 200 << refused;
    QTest::newRow("unauthorised") << 401 << refused;
    QTest::newRow("bad request") << 400 << refused;
    QTest::newRow("forbidden") << 403 << refused;
    QTest::newRow("server fault") << 503 << QStringLiteral("Server error. Please try again later.");
    // A status outside the named cases appears in the text itself, here 404, which lets the
    // operator report it.
    QTest::newRow("other status") << 404 << QStringLiteral("Sign-in failed: the server answered 404.");
}

void TestCloudPageRules::signInFailure()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QCOMPARE(rules->signInFailureMessage(status), message);
}

// The flag is read first and its meaning depends on the request: 2 is a taken e-mail for a sign-up
// but an unregistered one for a reset. With flag 0 the reply was not recognised, and the status
// chooses the text.
void TestCloudPageRules::signUpAndResetReplies_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString unreachable =
        QStringLiteral("The cloud server cannot be reached. Check the connection and try again.");
    QTest::newRow("created") << true << 1 << 200
                             << QStringLiteral("Your account has been created. Log in with your e-mail ID and password.");
    QTest::newRow("e-mail taken") << true << 2 << 409 << QStringLiteral("This e-mail is already registered.");
    QTest::newRow("phone taken") << true << 3 << 409 << QStringLiteral("This phone number is already registered.");
    // Flag 0 with 422 is neither a missing server nor a server fault, so the general sign-up text
    // carries the number.
    QTest::newRow("sign-up, unknown message") << true << 0 << 422
                                              << QStringLiteral("The account could not be created: the server answered 422.");
    QTest::newRow("sign-up, no server") << true << 0 << 0 << unreachable;
    QTest::newRow("sign-up, server fault") << true << 0 << 500 << QStringLiteral("Server error. Please try again later.");
    QTest::newRow("link sent") << false << 1 << 200 << QStringLiteral("A password reset link has been sent.");
    QTest::newRow("not registered") << false << 2 << 404 << QStringLiteral("This e-mail is not registered.");
    // A 200 with flag 0 is still a failure: the status alone must not be taken as proof that the
    // link was sent.
    QTest::newRow("reset, unknown message") << false << 0 << 200
                                            << QStringLiteral("The password reset link could not be sent.");
    QTest::newRow("reset, no server") << false << 0 << 0 << unreachable;
}

void TestCloudPageRules::signUpAndResetReplies()
{
    QFETCH(bool, signUp);
    QFETCH(int, flag);
    QFETCH(int, status);
    QFETCH(QString, message);
    QCOMPARE(signUp ? rules->signUpMessage(flag, status) : rules->forgotPasswordMessage(flag, status), message);
}

// Status and body are judged together, because a refusal can come under a success status and one
// status, 403, stands for several refusals that the body alone tells apart.
void TestCloudPageRules::droneRegistrationReply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("Drone has been registered.");
    QTest::newRow("created") << 201 << "{\"message\":\"ok\"}" << true << done;
    // An empty body under 200 counts as registered, so success must not depend on a message being
    // present.
    QTest::newRow("ok") << 200 << "" << true << done;
    // The ownership text outranks the 200; going by the status alone would report this drone as
    // registered.
    QTest::newRow("ownership refused under 200") << 200 << "{\"message\":\"Drone ownership check failed\"}" << false
                                                 << QStringLiteral("Drone ownership check failed.");
    QTest::newRow("ownership refused") << 403 << "{\"message\":\"Drone ownership check failed\"}" << false
                                       << QStringLiteral("Drone ownership check failed.");
    QTest::newRow("token") << 401 << "{}" << false << QStringLiteral("Invalid access token. Please login again.");
    // Apart from letter case, this body contains the text of the account limit row below. A match
    // that ignores case has to look for the longer "max drone limit reached" first, or both rows
    // would get the account's message.
    QTest::newRow("max limit") << 403 << "{\"message\":\"max drone limit reached\"}" << false
                               << QStringLiteral("You have reached max drone limits, unregister any drone from your "
                                                 "Talvora account and try again.");
    QTest::newRow("account limit") << 403 << "{\"message\":\"Drone limit reached\"}" << false
                                   << QStringLiteral("Your account's drone limit reached.");
    QTest::newRow("server fault") << 500 << "oops" << false << QStringLiteral("Drone is not registered, internal error.");
    QTest::newRow("other refusal") << 400 << "{}" << false
                                   << QStringLiteral("Drone is not registered, an error has occured.");
    QTest::newRow("no reply") << 0 << "" << false
                              << QStringLiteral("The cloud server cannot be reached. Check the connection and try again.");
}

void TestCloudPageRules::droneRegistrationReply()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, registered);
    QFETCH(QString, message);
    // The same status and body go to both methods, which keeps the yes-or-no result and the text
    // shown in agreement.
    QCOMPARE(rules->droneRegistrationSucceeded(status, body), registered);
    QCOMPARE(rules->droneRegistrationMessage(status, body), message);
}

// Three requests share one table. Token errors, a missing reply and a timeout read the same
// wherever they are listed, while the fallback text differs by request: 404 for teams, 400 for a
// plan upload and 200 for a sync each give their own.
void TestCloudPageRules::requestFailures_data()
{
    QTest::addColumn<int>("kind"); // 0 teams, 1 plan upload, 2 sync
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("teams, expired token") << 0 << 401 << QStringLiteral("Invalid token. Please log in again.");
    QTest::newRow("teams, no reply") << 0 << 0
                                     << QStringLiteral("The cloud server cannot be reached. Check the connection and try again.");
    QTest::newRow("teams, not found") << 0 << 404 << QStringLiteral("Unable to fetch user details.");
    QTest::newRow("plan, server fault") << 1 << 502 << QStringLiteral("Server error. Please try again later.");
    QTest::newRow("plan, refused") << 1 << 400
                                   << QStringLiteral("The plan could not be put on the cloud: the server answered 400.");
    // 403 is reported as a token problem just like 401, so a plan upload refused this way asks for
    // a new login and does not show the number.
    QTest::newRow("plan, token") << 1 << 403 << QStringLiteral("Invalid token. Please log in again.");
    QTest::newRow("sync, token") << 2 << 401 << QStringLiteral("Invalid token. Please log in again.");
    QTest::newRow("sync, no reply") << 2 << 0
                                    << QStringLiteral("The cloud server cannot be reached. Check the connection and try again.");
    // A sync can fail under 200 when the reply cannot be used, so 200 needs a failure text here.
    QTest::newRow("sync, unusable reply") << 2 << 200 << QStringLiteral("Cannot sync right now.");
    QTest::newRow("teams, no answer in time") << 0 << -1 << QStringLiteral("The server did not answer.");
    QTest::newRow("plan, no answer in time") << 1 << -1 << QStringLiteral("The server did not answer.");
    QTest::newRow("sync, no answer in time") << 2 << -1 << QStringLiteral("The server did not answer.");
}

void TestCloudPageRules::requestFailures()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    // Kinds 0 and 1 are matched and whatever else falls to the sync, so a fourth kind in the table
    // needs its own branch here.
    const QString answer = kind == 0   ? rules->teamsFailureMessage(status)
                           : kind == 1 ? rules->planUploadFailureMessage(status)
                                       : rules->syncFailureMessage(status);
    QCOMPARE(answer, message);
}

// The outcome names are matched as text, and an unknown one falls back to "The request failed." A
// received list gives no text when no count is passed; droneRequestPage_data covers the calls with
// a count.
void TestCloudPageRules::droneRequestOutcome_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("list") << "ReceivedDroneRequestList" << QString();
    QTest::newRow("list failed") << "FailedToGetDroneRequestList"
                                 << QStringLiteral("The drone requests could not be loaded.");
    QTest::newRow("started") << "SuccessStartRequest" << QStringLiteral("The request has started.");
    QTest::newRow("start failed") << "FailedToStartRequest" << QStringLiteral("The request could not be started.");
    QTest::newRow("stopped") << "SuccessStopRequest" << QStringLiteral("The request has stopped.");
    QTest::newRow("stop failed") << "FailedToStopRequest" << QStringLiteral("The request could not be stopped.");
    QTest::newRow("unknown") << "Whatever" << QStringLiteral("The request failed.");
}

void TestCloudPageRules::droneRequestOutcome()
{
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    QCOMPARE(rules->droneRequestMessage(outcome), message);
}

void TestCloudPageRules::exportFolder()
{
    QVERIFY(QDir().mkpath(QStringLiteral("exports/one")));
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("exports/one"));
    // The folder comes in as a file URL and must come out as a plain absolute path.
    QCOMPARE(rules->localFolder(QUrl::fromLocalFile(folder).toString()), folder);
    // A plain path is accepted as well, and its trailing slash is dropped so that both forms give
    // the same folder.
    QCOMPARE(rules->localFolder(folder + QLatin1Char('/')), folder);
    // An address that is not a local file gives an empty result, the same as empty input, so a
    // caller can test for one value.
    QCOMPARE(rules->localFolder(QStringLiteral("https://example.com/x")), QString());
    QCOMPARE(rules->localFolder(QString()), QString());
    // Covers two steps at once: "a b/.." is folded away, and the "#" stays part of the name
    // instead of starting a URL fragment. The folder x#y is not created here, so the result does
    // not depend on its existence.
    QCOMPARE(rules->localFolder(QUrl::fromLocalFile(folder + QStringLiteral("/a b/../x#y")).toString()),
             folder + QStringLiteral("/x#y"));
}

void TestCloudPageRules::workspaceProjects()
{
    // Without a workspace folder the answer is an empty list, not an error. This must run before
    // the folders below are made.
    QCOMPARE(rules->workspaceProjects(), QStringList());
    // beta is made before Alpha, so the expected order shows sorting by name and not by creation.
    // The nested plan1 must not be listed, since projects are the direct subfolders.
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/beta/plan1")));
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/Alpha")));
    // A plain file beside the projects checks that files are left out of the list.
    QFile stray(QStringLiteral("VantrelWorkspace/notes.txt"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    QCOMPARE(rules->workspaceProjects(), (QStringList{"Alpha", "beta"}));
}

// Each row starts from the plans P/A, P/B and Q/C, and then says what happened since the sync. A
// plan is to be named if its files differ from the sync's record, or if the server asked for a
// file whose upload is not acknowledged.
void TestCloudPageRules::logoutConfirmation_data()
{
    QTest::addColumn<bool>("synced");         // the workspace as it was at the last sync's end
    QTest::addColumn<QVariantMap>("after");   // files written since: path below the workspace -> content
    QTest::addColumn<QString>("uploadAsked"); // a file the last projectSync reply asked to upload
    QTest::addColumn<bool>("acknowledged");   // and the upload acknowledgement holds it
    QTest::addColumn<QStringList>("named");   // the lines naming plans

    QTest::newRow("all synced") << true << QVariantMap() << QString() << false << QStringList();
    QTest::newRow("a plan changed") << true << QVariantMap{{"P/B/Mission.json", "changed"}} << QString() << false
                                    << QStringList{"P/B"};
    QTest::newRow("a new file in a plan") << true << QVariantMap{{"P/A/Geofence.json", "{}"}} << QString() << false
                                          << QStringList{"P/A"};
    QTest::newRow("a new plan") << true << QVariantMap{{"Q/D/Mission.json", "new"}} << QString() << false
                                << QStringList{"Q/D"};
    QTest::newRow("never synced") << false << QVariantMap() << QString() << false
                                  << QStringList{"P/A", "P/B", "Q/C"};
    // Neither file may cause a warning: the settings file lies in the project folder P and not
    // inside a plan, and the offline log is inside Q/C but does not count as a change to it.
    QTest::newRow("project settings and offline logs")
        << true << QVariantMap{{"P/GeneralProjectSettings.json", "x"}, {"Q/C/Flight_Log/offline_teledata_1.csv", "x"}}
        << QString() << false << QStringList();
    // Nothing on disk differs from the record here; the open upload request alone makes Q/C count
    // as not held by the cloud.
    QTest::newRow("upload asked, not acknowledged") << true << QVariantMap() << "Q/C/Mission.json" << false
                                                    << QStringList{"Q/C"};
    QTest::newRow("upload acknowledged") << true << QVariantMap() << "Q/C/Mission.json" << true << QStringList();
    QVariantMap many;
    // Two padded digits, "01" to "11", make the order of the text match the order of the numbers,
    // which the expected list relies on.
    for (int i = 1; i <= 11; ++i)
        many.insert(QStringLiteral("R/%1/Mission.json").arg(i, 2, 10, QLatin1Char('0')), "new");
    // Three base plans and eleven new ones make 14. The first twelve are named, P/A to R/09, and
    // R/10 and R/11 are summed up as "and 2 more".
    QTest::newRow("more than a dozen") << false << many << QString() << false
                                       << QStringList{"P/A", "P/B", "Q/C", "R/01", "R/02", "R/03", "R/04", "R/05",
                                                      "R/06", "R/07", "R/08", "R/09", "and 2 more"};
}

// The account page's logout question, which the workspace's removal follows, names every plan
// the cloud does not hold as it is now, by what the sync's own files say.
void TestCloudPageRules::logoutConfirmation()
{
    QFETCH(bool, synced);
    QFETCH(QVariantMap, after);
    QFETCH(QString, uploadAsked);
    QFETCH(bool, acknowledged);
    QFETCH(QStringList, named);
    const QString ws = QStringLiteral("VantrelWorkspace/");
    // Rows share the working directory, so the workspace of the previous row must go first, or its
    // extra plans would be named again. Removing a folder that does not exist also succeeds.
    QVERIFY(QDir(QStringLiteral("VantrelWorkspace")).removeRecursively());
    SynchDataHandler *sync = SynchDataHandler::getInstance();
    // The sync's records outlive a row too; the "never synced" row needs them gone to have all
    // three plans named.
    sync->clearMetaFiles();
    // Each file holds its own plan's name, so the three differ in content and in checksum.
    for (const char *plan : {"P/A", "P/B", "Q/C"})
        QVERIFY(writeFileMakingFolders(ws + QLatin1String(plan) + QStringLiteral("/Mission.json"), plan));
    QVERIFY(writeFileBytes(ws + QStringLiteral("P/GeneralProjectSettings.json"), "{}"));
    // The record is taken after the base files and before the later ones. Taken any later, it
    // would include the changes and no plan would be named for them.
    if (synced)
        QCOMPARE(sync->updateMetaData(), 1);
    // These writes stand for the operator's work after the sync: a key either overwrites a
    // recorded file, as P/B/Mission.json, or adds a new one.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        QVERIFY(writeFileMakingFolders(ws + it.key(), it.value().toByteArray()));
    if (!uploadAsked.isEmpty()) {
        // The checksum is taken from the file as it is on disk now, so the entry describes the
        // present content and not an older one.
        const QString checksum = QString::fromLatin1(
            QCryptographicHash::hash(readFileBytes(ws + uploadAsked), QCryptographicHash::Md5).toHex());
        // Paths in the sync's files start with "./" and include the workspace folder, for example
        // "./VantrelWorkspace/Q/C/Mission.json".
        const QJsonObject entry{{"path", "./" + ws + uploadAsked}, {"checksum", checksum}};
        QVERIFY(writeFileBytes(QStringLiteral("serverWorkspaceMetaData.json"),
                               QJsonDocument(QJsonObject{{"upSync", QJsonArray{entry}}}).toJson()));
        // The acknowledgement repeats the same entry, path and checksum alike, which settles the
        // request and leaves no plan to name.
        if (acknowledged)
            QVERIFY(writeFileBytes(QStringLiteral("uploadAckFileList.json"),
                                   QJsonDocument(QJsonObject{{"uploaded", QJsonArray{entry}}}).toJson()));
    }
    const QString question = QStringLiteral("Do you want to log out?");
    // With no plan named the question stands alone. Otherwise the count is that of the plans and
    // not of the lines: the long row has 13 lines, the last being "and 2 more", so its total of 14
    // is given directly.
    const QString expected = named.isEmpty()
        ? question
        : QStringLiteral("Logging out removes the workspace from this station. %1 plan(s) have changes the cloud "
                         "does not hold and will be lost:\n")
                  .arg(named.last().startsWith(QLatin1String("and ")) ? 14 : named.size())
              + named.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + question;
    QCOMPARE(rules->logoutConfirmation(), expected);
}

// Statuses from 500 up are server faults, and 499 marks the last one below that limit. Redirects,
// refusals and a 200 without a token all read as invalid credentials, unlike signInFailureMessage,
// which shows a status such as 404 by number.
void TestCloudPageRules::accountSignInFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString invalid = QStringLiteral("Invalid username or password.");
    QTest::newRow("no reply") << 0 << QStringLiteral(
        "The cloud server cannot be reached. Check the connection and try again.");
    QTest::newRow("server fault") << 500 << QStringLiteral("Server error. Please try again later.");
    QTest::newRow("gateway fault") << 504 << QStringLiteral("Server error. Please try again later.");
    QTest::newRow("unauthorised") << 401 << invalid;
    QTest::newRow("redirect without code") << 302 << invalid;
    QTest::newRow("token reply without token") << 200 << invalid;
    QTest::newRow("last client status") << 499 << invalid;
}

void TestCloudPageRules::accountSignInFailure()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QCOMPARE(rules->accountSignInFailureMessage(status), message);
}

void TestCloudPageRules::syncStart_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("problem");
    const QString signIn = QStringLiteral("Please log in first.");
    QTest::newRow("ready") << true << false << QString();
    QTest::newRow("already running") << true << true << QStringLiteral("A sync is already running.");
    QTest::newRow("signed out") << false << false << signIn;
    // When both problems hold, the login comes first, so the operator is not told of a running
    // sync while signed out.
    QTest::newRow("signed out outranks running") << false << true << signIn;
}

void TestCloudPageRules::syncStart()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, running);
    QFETCH(QString, problem);
    QCOMPARE(rules->syncStartProblem(signedIn, running), problem);
}

// The order of precedence is completed, then cancelled, then the status. The failure texts for the
// status are the same as those expected of syncFailureMessage.
void TestCloudPageRules::syncOutcome_data()
{
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString done = QStringLiteral("Sync completed.");
    QTest::newRow("completed") << true << false << 200 << done;
    // A sync that completed before the cancel arrived still says so.
    QTest::newRow("completed, cancel late") << true << true << 200 << done;
    // A status of 0 would otherwise read as an unreachable server; completion has to be looked at
    // before it.
    QTest::newRow("completed, status unread") << true << false << 0 << done;
    QTest::newRow("cancelled") << false << true << 0 << QString();
    // A cancel silences the fault too, so the 500 gives no text once the sync was cancelled.
    QTest::newRow("cancelled after a fault") << false << true << 500 << QString();
    QTest::newRow("failed, no reply") << false << false << 0
                                      << QStringLiteral("The cloud server cannot be reached. Check the connection and try again.");
    QTest::newRow("failed, token") << false << false << 403 << QStringLiteral("Invalid token. Please log in again.");
    QTest::newRow("failed, server") << false << false << 502 << QStringLiteral("Server error. Please try again later.");
    QTest::newRow("failed, unusable reply") << false << false << 200 << QStringLiteral("Cannot sync right now.");
}

void TestCloudPageRules::syncOutcome()
{
    QFETCH(bool, completed);
    QFETCH(bool, cancelled);
    QFETCH(int, status);
    QFETCH(QString, message);
    QCOMPARE(rules->syncOutcomeMessage(completed, cancelled, status), message);
}

void TestCloudPageRules::planUploadProblem()
{
    QCOMPARE(rules->planUploadProblem(QString()), QStringLiteral("Open a plan in the plan view first."));
    // These tests do not create this plan folder, so a path that is not empty is enough to pass;
    // the rule does not ask for the folder itself.
    QCOMPARE(rules->planUploadProblem(QStringLiteral("VantrelWorkspace/Field/Plan1")), QString());
}

// The answer is the next step of the sign-in, and an empty one means stay where you are. Without
// npnt an accepted login ends in "done"; with it the path is signingIn, sendingOtp, otp, so the
// same "accepted" leads on differently by step.
void TestCloudPageRules::signInStepAfterLogin_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("npnt");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("next");
    QTest::newRow("accepted") << "signingIn" << false << true << "done";
    QTest::newRow("refused") << "signingIn" << false << false << "credentials";
    QTest::newRow("npnt, password accepted") << "signingIn" << true << true << "sendingOtp";
    QTest::newRow("npnt, password refused") << "signingIn" << true << false << "credentials";
    QTest::newRow("npnt, OTP sent") << "sendingOtp" << true << true << "otp";
    // If the OTP could not be sent, the sign-in returns to the credentials, not to the OTP field,
    // since there is no code to type.
    QTest::newRow("npnt, OTP not sent") << "sendingOtp" << true << false << "credentials";
    // Updates that come while no sign-in waits for one change nothing.
    QTest::newRow("before any sign-in") << "credentials" << false << true << "";
    QTest::newRow("refusal before any sign-in") << "credentials" << true << false << "";
    QTest::newRow("while the OTP is typed") << "otp" << true << true << "";
    QTest::newRow("while the OTP is checked") << "verifying" << true << false << "";
    QTest::newRow("after the sign-in") << "done" << false << true << "";
}

void TestCloudPageRules::signInStepAfterLogin()
{
    QFETCH(QString, step);
    QFETCH(bool, npnt);
    QFETCH(bool, accepted);
    QFETCH(QString, next);
    QCOMPARE(rules->signInStepAfterLogin(step, npnt, accepted), next);
}

// The step changes only when it is "verifying" and the reply is the one named "otp". Flag 1 then
// finishes the sign-in, and the other flags listed, 0 and 2, lead back to typing the code.
void TestCloudPageRules::signInStepAfterAccountReply_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("apiString");
    QTest::addColumn<int>("otpFlag");
    QTest::addColumn<QString>("next");
    QTest::newRow("OTP accepted") << "verifying" << "otp" << 1 << "done";
    QTest::newRow("OTP refused") << "verifying" << "otp" << 0 << "otp";
    QTest::newRow("OTP flag unknown") << "verifying" << "otp" << 2 << "otp";
    // The flag is 1 here as well, but it belongs to another request; without the check of the name
    // a sign-up reply would complete the sign-in.
    QTest::newRow("another reply while verifying") << "verifying" << "signup" << 1 << "";
    QTest::newRow("OTP reply while typing") << "otp" << "otp" << 1 << "";
    QTest::newRow("OTP reply before any sign-in") << "credentials" << "otp" << 1 << "";
}

void TestCloudPageRules::signInStepAfterAccountReply()
{
    QFETCH(QString, step);
    QFETCH(QString, apiString);
    QFETCH(int, otpFlag);
    QFETCH(QString, next);
    QCOMPARE(rules->signInStepAfterAccountReply(step, apiString, otpFlag), next);
}

void TestCloudPageRules::dialogPaths()
{
    // "%20" and "%23" are decoded to a blank and "#", and the scheme is removed.
    QCOMPARE(rules->localPathFromUrl(QStringLiteral("file:///op/fw%20dir/a%23b.apj")), QStringLiteral("/op/fw dir/a#b.apj"));
    // A typed path without a scheme passes through, losing just the blanks around it.
    QCOMPARE(rules->localPathFromUrl(QStringLiteral(" /op/typed ")), QStringLiteral("/op/typed"));
    // The reverse of the first check, with the same file: "#" has to be encoded, or the rest of
    // the name would be read as a URL fragment.
    QCOMPARE(rules->fileUrlFromPath(QStringLiteral("/op/fw dir/a#b.apj")), QStringLiteral("file:///op/fw%20dir/a%23b.apj"));
}

// The count matters for a received list: 0 gives "No drone request." and 3 gives no text. A failed
// list or a started request keeps its own message even with a count of 0.
void TestCloudPageRules::droneRequestPage_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failed");
    QTest::newRow("empty list") << "ReceivedDroneRequestList" << 0 << QStringLiteral("No drone request.") << false;
    QTest::newRow("list") << "ReceivedDroneRequestList" << 3 << QString() << false;
    QTest::newRow("list failed, none listed") << "FailedToGetDroneRequestList" << 0
                                              << QStringLiteral("The drone requests could not be loaded.") << true;
    QTest::newRow("started") << "SuccessStartRequest" << 0 << QStringLiteral("The request has started.") << false;
    QTest::newRow("start failed") << "FailedToStartRequest" << 2 << QStringLiteral("The request could not be started.")
                                  << true;
    QTest::newRow("stopped") << "SuccessStopRequest" << 2 << QStringLiteral("The request has stopped.") << false;
    QTest::newRow("stop failed") << "FailedToStopRequest" << 2 << QStringLiteral("The request could not be stopped.")
                                 << true;
    // The name contains "Failed" but does not begin with it, so it is not marked as failed,
    // although its text is the fallback for unknown outcomes.
    QTest::newRow("failed inside, not first") << "NotFailed" << 1 << QStringLiteral("The request failed.") << false;
}

void TestCloudPageRules::droneRequestPage()
{
    QFETCH(QString, outcome);
    QFETCH(int, count);
    QFETCH(QString, message);
    QFETCH(bool, failed);
    QCOMPARE(rules->droneRequestMessage(outcome, count), message);
    QCOMPARE(rules->droneRequestFailed(outcome), failed);
}

// Runs the tests with a core application and no GUI, so the rules must work without a window
// system.
QTEST_GUILESS_MAIN(TestCloudPageRules)

#include "tst_cloudpagerules.moc"
