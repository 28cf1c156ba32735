// The cloud pages in a whole station inside this process, on an X server of its own, against the
// runnable cloud fake serving a scenario (tests/e2e/cloud_e2e_scenario.json) and a second one as
// the blob storage. Through the pages' own controls: a refused and then an accepted sign-in on
// the welcome window, a team chosen, its project synced down from the storage, a drone
// registered, the notifications filtered, the account and the drone requests shown. A
// screenshot of each page is kept under testoutput/cloud.

#include "cloudfake.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "inprocessstation.h"
#include "sync/flightnotifications.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

namespace {

// The reason why no display can be used, empty when there is one. main() passes it to
// prepareDisplay(), and initTestCase() skips the run when it holds text.
QByteArray g_noDisplay;
// Used for the stored file names, for the expected page text and for the plan added before logout,
// so these cannot drift apart.
const QString kProject = QStringLiteral("RiverSurvey");
// Put into the blob storage by the set-up and compared byte for byte with the file the sync
// writes.
const QByteArray kMission = R"({"fileType":"Plan","mission":{"items":[]}})";

} // namespace

// The slots form one continuous session and run in the order they are declared, each building on
// the state the one before it left: the sign-in gives the main window, the team choice gives the
// synced project, and the logout needs both. A slot moved or run alone lacks that state. The
// station lives in this process, while the two fakes are child processes that stay up from
// initTestCase() to cleanupTestCase().
class CloudE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signsInThroughThePage();
    void choosesATeamAndSyncsItsProjectDown();
    void registersADrone();
    void opensTheNotifications();
    void showsTheAccountAndTheDroneRequests();
    // Signs out: the last one.
    void logoutNamesTheUnsyncedPlan();
    void cleanupTestCase();

private:
    // Starts the cloud fake program on `scenario`; its base URL, or empty.
    QUrl startFake(QProcess &process, const QString &scenario);
    // Polls for an exact match while the event loop keeps running, so replies and page updates can
    // arrive meanwhile. A false result means the time ran out.
    bool waitForText(const QString &name, const QString &expected, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return m_station.textOf(name) == expected; }, timeoutMs);
    }
    // Accepts the question on screen. The pause between finding the button and clicking it gives
    // the dialog time to settle.
    bool confirmDialog()
    {
        QQuickItem *yes = m_station.waitForItem(QStringLiteral("yesButton"));
        QTest::qWait(300);
        return m_station.click(yes);
    }
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }

    InProcessStation m_station;
    // Answers the station's API calls; m_blobs holds the files that the sync downloads. Both are
    // members because they must outlive the set-up that starts them.
    QProcess m_api;
    QProcess m_blobs;
    QString m_outputDir;
};

QUrl CloudE2E::startFake(QProcess &process, const QString &scenario)
{
    // Keeps error output out of the channel read below, so that a warning cannot be taken for the
    // address line.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The log is named after the scenario, for example "blobs.json.log", so the two fakes do not
    // write into one file.
    process.start(QStringLiteral(CLOUDFAKE_PROGRAM), {scenario, QStringLiteral("--log"), scenario + QStringLiteral(".log")});
    if (!process.waitForStarted(5000) || !QTest::qWaitFor([&] { return process.canReadLine(); }, 5000))
        return QUrl();
    // A line that is not JSON, or has no "http" entry, ends as an empty URL. Its port() is -1,
    // which the callers catch with their check for a port above 0.
    return QUrl(QJsonDocument::fromJson(process.readLine()).object().value(QStringLiteral("http")).toString());
}

void CloudE2E::initTestCase()
{
    // A skip in initTestCase() makes Qt Test leave out the test slots as well, so none of them
    // runs without a display.
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/cloud");
    QVERIFY(QDir().mkpath(m_outputDir));

    // The storage holds the team's project.
    const QString container = QStringLiteral("teambox");
    // Gives "VantrelWorkspace/RiverSurvey/Plan1/". The same relative path is expected in the
    // working directory after the sync.
    const QString plan = QStringLiteral("VantrelWorkspace/") + kProject + QStringLiteral("/Plan1/");
    QJsonObject blobs{{plan + QStringLiteral("Mission.json"), QString::fromUtf8(kMission)},
                      {plan + QStringLiteral("planConfiguration.json"), QStringLiteral("{\"planName\":\"Plan1\"}")}};
    {
        // The block ends the QFile's life, which closes and flushes it before the fake is started
        // on it.
        QFile f(QStringLiteral("blobs.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"blobContainer", container}, {"blobs", blobs}}).toJson());
    }
    // The storage has to start first: its port is known only now, and the sync reply written next
    // carries it in every link.
    const QUrl blobBase = startFake(m_blobs, QStringLiteral("blobs.json"));
    QVERIFY2(blobBase.isValid() && blobBase.port() > 0, "the blob storage fake starts");

    // The sync reply lists the project's files for download from that storage.
    QJsonArray down;
    for (auto it = blobs.begin(); it != blobs.end(); ++it) {
        // The port fills %1; the two-argument arg() then fills %2 and %3 in one pass, so a percent
        // sign in a name is not taken for another marker. For the mission the link ends in
        // "/teambox/VantrelWorkspace/RiverSurvey/Plan1/Mission.json".
        down.append(QJsonObject{{"cloud_link", QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(blobBase.port()).arg(container, it.key())},
                                {"modified", QStringLiteral("Sun, 20 December 2026 09:30:00 GMT")},
                                {"deleted", 0}});
    }
    {
        QFile f(QStringLiteral("syncreply.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The storage id is the same container name that the links carry. The empty "upSync" and
        // "toDelete" lists leave downloads as the only work in this reply.
        f.write(QJsonDocument(QJsonObject{{"storage_details", QJsonArray{QJsonObject{{"id", container}, {"st", "sv=2015-02-21&sig=e2e"}}}},
                                          {"upSync", QJsonArray()},
                                          {"downSync", down},
                                          {"toDelete", QJsonArray()}})
                    .toJson());
    }
    QFile source(QStringLiteral(CLOUD_E2E_SCENARIO));
    QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
    QByteArray scenario = source.readAll();
    // The scenario refers to the reply just written through a placeholder. The absolute path makes
    // it independent of the directory it is resolved against.
    scenario.replace("@SYNCREPLY@", QFileInfo(QStringLiteral("syncreply.json")).absoluteFilePath().toUtf8());
    {
        QFile f(QStringLiteral("scenario.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(scenario);
    }
    const QUrl api = startFake(m_api, QStringLiteral("scenario.json"));
    QVERIFY2(api.isValid() && api.port() > 0, "the cloud fake starts");

    // The station's configuration has to lead to the fakes before the station starts. The blob
    // scheme is set to plain http because the storage fake serves no TLS address here.
    CloudFake::pointStationAt(api.port(), 0, {{SynchDataHandler::blobSchemeKey, QStringLiteral("http://")}});
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    // resolved() keeps the fake's host and port and replaces the path with "/probe".
    s.setValue(QStringLiteral("NetConnectivity/probeUrl"), api.resolved(QUrl(QStringLiteral("/probe"))).toString());
    // Writes the settings out now, ahead of the station's start.
    s.sync();

    // The station has to be up and its start window settled before the next slot clicks in it.
    QVERIFY2(m_station.start(false), qPrintable(m_station.why()));
    QVERIFY(m_station.settleStartWindow());
}

// Visits sign-up and password reset first, then tries three sign-ins: with empty fields, with a
// refused password and with an accepted one. It must end signed in with the main window open,
// because the later slots work through that window's drawer.
void CloudE2E::signsInThroughThePage()
{
    shot(QStringLiteral("01-welcome"));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("loginButton"))));
    QVERIFY2(m_station.waitForItem(QStringLiteral("loginPage")),
             qPrintable(QStringLiteral("stack depth %1").arg(m_station.item(QStringLiteral("rootStackView"))->property("depth").toInt())));
    // Clicks land once the page stands.
    QQuickItem *stack = m_station.item(QStringLiteral("rootStackView"));
    // The stack's "busy" property is true while a page transition runs. The same wait follows the
    // later page changes, since an item that is still moving could be missed by a click.
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QTest::qWait(100);

    // The sign-up and password-reset pages answer, then lead back.
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signUpLink"))));
    QVERIFY(m_station.waitForItem(QStringLiteral("signUpPage")));
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("signUpFirstName")), QStringLiteral("Ana")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("signUpLastName")), QStringLiteral("Ruiz")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("signUpEmail")), QStringLiteral("ana@example.com")));
    // The two passwords differ on purpose, so the form stops at its own message and no account is
    // needed in the scenario.
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("signUpPassword")), QStringLiteral("one")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("signUpConfirm")), QStringLiteral("two")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signUpButton"))));
    QVERIFY(waitForText(QStringLiteral("signUpMessage"), QStringLiteral("The two passwords do not match.")));
    shot(QStringLiteral("02a-sign-up"));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signUpBackButton"))));
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("forgotPasswordLink"))));
    QVERIFY(m_station.waitForItem(QStringLiteral("forgotPasswordPage")));
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("forgotEmailField")), QStringLiteral("pilot@example.com")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("sendResetLinkButton"))));
    QVERIFY2(waitForText(QStringLiteral("forgotMessage"), QStringLiteral("A password reset link has been sent.")),
             qPrintable(m_station.textOf(QStringLiteral("forgotMessage"))));
    shot(QStringLiteral("02b-password-reset"));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("forgotBackButton"))));
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QVERIFY(m_station.waitForItem(QStringLiteral("loginPage")));

    // Nothing typed: the page says what is missing.
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signInButton"))));
    QVERIFY(waitForText(QStringLiteral("loginMessage"), QStringLiteral("Enter a valid e-mail ID.")));

    // The scenario refuses the first password.
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("loginEmailField")), QStringLiteral("pilot@example.com")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("loginPasswordField")), QStringLiteral("wrong")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signInButton"))));
    QVERIFY2(waitForText(QStringLiteral("loginMessage"), QStringLiteral("Invalid e-mail ID or password.")),
             qPrintable(m_station.textOf(QStringLiteral("loginMessage"))));
    shot(QStringLiteral("02c-login-refused"));

    // Only the password is typed again; the e-mail address is still in its field from the refused
    // attempt.
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("loginPasswordField")), QStringLiteral("right")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signInButton"))));
    // There is no main window until a sign-in is accepted, so its appearance is the first sign of
    // success.
    QVERIFY2(QTest::qWaitFor([this] { return m_station.mainWindow() != nullptr; }, 10000), "the main window opens");
    QVERIFY(m_station.waitForItem(QStringLiteral("navMenuButton")));
    m_station.mainWindow()->requestActivate();
    // Activation is granted by the window system some time after the request, and the slots that
    // follow type into this window.
    QVERIFY(QTest::qWaitForWindowActive(m_station.mainWindow()));
    QVERIFY(TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus());
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QStringLiteral("tok-e2e"));
    // The teams were read with the new token; none was chosen for the operator.
    QTRY_COMPARE_WITH_TIMEOUT(ReadTeams::getInstance()->get_TeamsList(),
                              (QStringList{QStringLiteral("Field Team"), QStringLiteral("Survey Team")}), 10000);
    // The name has to be empty here, so that the team shown after the next slot can only come from
    // the choice made there.
    QCOMPARE(ReadTeams::getInstance()->getTeamName(), QString());
    shot(QStringLiteral("03-main-window"));
}

// Switches from no team to "Survey Team" and follows the sync this sets off. Both directions are
// checked: the team's files arrive, and a local project outside the team disappears.
void CloudE2E::choosesATeamAndSyncsItsProjectDown()
{
    // A project of the workspace that belongs to no team of the operator's choice.
    QVERIFY(QDir().mkpath(QStringLiteral("VantrelWorkspace/LocalOnly/PlanA")));
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navDrawerTeamstext"), QStringLiteral("teamsPopup")));
    // Rows count from 0, so row 1 is "Survey Team", the second name in the list checked after the
    // sign-in.
    QQuickItem *row = m_station.waitForItem(QStringLiteral("teamRow_1"));
    QVERIFY(row);
    shot(QStringLiteral("04-teams"));
    QVERIFY(m_station.click(row));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("selectTeamButton"))));
    shot(QStringLiteral("05-team-switch-question"));
    QVERIFY(confirmDialog());

    // The selection starts the sync on the sync page; the project comes down from the storage.
    QVERIFY(m_station.waitForItem(QStringLiteral("syncComp")));
    // Allows 20 seconds instead of the usual 10, since the sync reply and the file downloads all
    // have to finish. On a timeout the failure shows the last message on the page.
    QVERIFY2(waitForText(QStringLiteral("syncMessage"), QStringLiteral("Sync completed."), 20000),
             qPrintable(m_station.textOf(QStringLiteral("syncMessage"))));
    QCOMPARE(ReadTeams::getInstance()->getTeamName(), QStringLiteral("Survey Team"));
    const QString mission = QStringLiteral("VantrelWorkspace/") + kProject + QStringLiteral("/Plan1/Mission.json");
    QFile file(mission);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(mission));
    // Equal bytes show that the file went from the storage to the matching workspace path
    // unchanged. The container name is not part of the local path.
    QCOMPARE(file.readAll(), kMission);
    QVERIFY2(!QFileInfo::exists(QStringLiteral("VantrelWorkspace/LocalOnly")), "the other team's projects are gone");
    // An exact match, so a project left over from before the switch would fail here too.
    QCOMPARE(m_station.textOf(QStringLiteral("syncProjectList")), kProject);
    QCOMPARE(m_station.textOf(QStringLiteral("syncTeamText")), QStringLiteral("Current team: Survey Team"));
    // With the sync over, a new one can be started and there is nothing left to cancel.
    QVERIFY(m_station.visibleItem(QStringLiteral("syncNowButton"))->isEnabled());
    QVERIFY(!m_station.visibleItem(QStringLiteral("syncCancelButton"))->isEnabled());
    shot(QStringLiteral("06-sync-done"));
}

// Saves twice: first with only an id, which the page refuses, then with the name added. The id is
// typed once and has to survive the refusal.
void CloudE2E::registersADrone()
{
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navDrawerDroneDetailsText"), QStringLiteral("droneDetailsPage")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("droneIdField")), QStringLiteral("VT-0001")));
    // Without a name the page asks for one.
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("saveDroneButton"))));
    QVERIFY(waitForText(QStringLiteral("droneMessage"), QStringLiteral("Enter the drone name.")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("droneNameField")), QStringLiteral("Falcon")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("saveDroneButton"))));
    QVERIFY2(waitForText(QStringLiteral("droneMessage"), QStringLiteral("Drone has been registered.")),
             qPrintable(m_station.textOf(QStringLiteral("droneMessage"))));
    // Rows count from 0, so this is the first entry of the drone list, and it has to appear
    // without the page being reopened.
    QVERIFY(m_station.waitForItem(QStringLiteral("droneRow_0")));
    shot(QStringLiteral("07-drone-registered"));
}

void CloudE2E::opensTheNotifications()
{
    // What the station records as things happen, for the drone just registered and another.
    FlightNotifications *notes = FlightNotifications::getInstance();
    // The entries go straight into the shared FlightNotifications object, before the page is
    // opened. Two belong to VT-0001, one of them a warning, and one to VT-0002; the counts 3, 2
    // and 1 below follow from that.
    notes->addFlightLogs(QStringLiteral("VT-0001"), QStringLiteral("Falcon"), QStringLiteral("Flight"),
                         QStringLiteral("F-1"), QStringLiteral("Plan uploaded to the vehicle"));
    notes->addFlightLogs(QStringLiteral("VT-0001"), QStringLiteral("Falcon"), QStringLiteral("Warnings"),
                         QStringLiteral("F-1"), QStringLiteral("PreArm: Battery below minimum arming voltage"));
    notes->addFlightLogs(QStringLiteral("VT-0002"), QStringLiteral("Heron"), QStringLiteral("Flight"),
                         QStringLiteral("F-2"), QStringLiteral("Link connected"));
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navbarNotificationTitle"), QStringLiteral("notificationPage")));
    QQuickItem *list = m_station.waitForItem(QStringLiteral("notificationList"));
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), 3);
    shot(QStringLiteral("08-notifications"));

    // The registered drone, then its warnings only.
    QQuickItem *page = m_station.visibleItem(QStringLiteral("notificationPage"));
    QQuickItem *drones = m_station.visibleItem(QStringLiteral("notificationDroneFilter"));
    QVERIFY(page && drones);
    // Setting currentIndex from code does not emit the combo box's activated signal, so the page's
    // applyFilters is called by hand. Index 1 leaves the two entries of VT-0001.
    drones->setProperty("currentIndex", 1);
    QMetaObject::invokeMethod(page, "applyFilters");
    QTRY_COMPARE(list->property("count").toInt(), 2);
    QQuickItem *types = m_station.visibleItem(QStringLiteral("notificationTypeFilter"));
    QVERIFY(types && types->isEnabled());
    // The type filter works on top of the drone filter: of the two entries left, only the battery
    // warning remains.
    types->setProperty("currentIndex", 2);
    QMetaObject::invokeMethod(page, "applyFilters");
    QTRY_COMPARE(list->property("count").toInt(), 1);
    shot(QStringLiteral("09-notifications-filtered"));

    // The export into a folder of the operator's choice (the folder dialog's answer).
    QVERIFY(QDir().mkpath(QStringLiteral("export")));
    QMetaObject::invokeMethod(page, "exportTo", Q_ARG(QVariant, QUrl::fromLocalFile(QDir::current().absoluteFilePath(
                                                                     QStringLiteral("export"))).toString()));
    QVERIFY(waitForText(QStringLiteral("notificationMessage"), QStringLiteral("File downloaded successfully.")));
    QVERIFY(QFileInfo::exists(QStringLiteral("export/FlightNotifications.json")));
    shot(QStringLiteral("10-notifications-exported"));
}

// Only reads what the sign-in left behind, then opens the first drone request. The session stays
// signed in for the logout that follows.
void CloudE2E::showsTheAccountAndTheDroneRequests()
{
    QVERIFY(m_station.openFromDrawer(QStringLiteral("talvoraAccount"), QStringLiteral("talvoraCloudLogin")));
    QVERIFY(waitForText(QStringLiteral("accountStatusValue"), QStringLiteral("Signed in")));
    QVERIFY(waitForText(QStringLiteral("accountEmailValue"), QStringLiteral("pilot@example.com")));
    QVERIFY(waitForText(QStringLiteral("accountViewerMinutesValue"), QStringLiteral("75")));
    QCOMPARE(m_station.visibleItem(QStringLiteral("accountUserField"))->property("text").toString(),
             QStringLiteral("pilot@example.com"));
    shot(QStringLiteral("11-account"));

    QVERIFY(m_station.openFromDrawer(QStringLiteral("navDrawerDroneRequestText"), QStringLiteral("droneRequestPage")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("openRequestButton_0"))));
    QVERIFY(m_station.waitForItem(QStringLiteral("requestDetails")));
    QVERIFY(m_station.visibleItem(QStringLiteral("startRequestButton"))->isEnabled());
    shot(QStringLiteral("12-drone-requests"));
}

// Checks that the logout question tells synced plans from unsynced ones. Plan1 came from the
// storage and must not be named; Plan2 is written here, after the sync, and must be the only one
// counted.
void CloudE2E::logoutNamesTheUnsyncedPlan()
{
    // The synced project is as it came down; a plan made since has not gone up.
    const QString fresh = QStringLiteral("VantrelWorkspace/") + kProject + QStringLiteral("/Plan2/Mission.json");
    QVERIFY(QDir().mkpath(QFileInfo(fresh).absolutePath()));
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kMission);
    file.close();

    QVERIFY(m_station.openFromDrawer(QStringLiteral("talvoraAccount"), QStringLiteral("talvoraCloudLogin")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("logoutButton"))));
    QVERIFY(m_station.waitForItem(QStringLiteral("dialogMessage")));
    QTest::qWait(300);
    const QString question = m_station.textOf(QStringLiteral("dialogMessage"));
    // The newlines on both sides demand a line of its own, so a longer name such as "Plan20" would
    // not pass for "Plan2".
    QVERIFY2(question.contains(QLatin1Char('\n') + kProject + QStringLiteral("/Plan2\n")), qPrintable(question));
    QVERIFY2(!question.contains(kProject + QStringLiteral("/Plan1")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("1 plan(s)")), qPrintable(question));
    shot(QStringLiteral("13-logout-question"));
    QVERIFY(confirmDialog());
    QVERIFY(waitForText(QStringLiteral("accountStatusValue"), QStringLiteral("Not signed in")));
    // Accepting the question also removes the plan that never went up, which is why the question
    // has to name it.
    QVERIFY(!QFileInfo::exists(fresh));
    shot(QStringLiteral("14-logged-out"));
}

void CloudE2E::cleanupTestCase()
{
    for (QProcess *p : {&m_api, &m_blobs}) {
        // Qt Test calls this slot after a skipped or failed set-up too, when a fake may never have
        // started; such a process, or one that has already ended, is left alone.
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    // Nothing of the run left the machine.
    QCOMPARE(NetworkTripwire::hits(), QStringList());
}

int main(int argc, char *argv[])
{
    // The display has to be prepared before QApplication is constructed, because the constructor
    // connects to it.
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    CloudE2E test;
    // The result is the number of failed tests, so the process exits with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloud_e2e.moc"
