// The cloud pages in a whole station inside this process, on an X server of its own, against a
// cloud that accepts each request and never answers it (time-outs shortened for the run). Through
// the pages' own controls: the sign-in, the workspace sync and the image upload each say that the
// server did not answer, the image upload offers Cancel while its images go up, and a cancelled
// batch says so. A screenshot of each page is kept under testoutput/cloudsilent.

#include "base/cloudrequest.h"
#include "cloudfake.h"
#include "cloud/talvoraaccounthandler.h"
#include "inprocessstation.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

namespace {

QByteArray g_noDisplay;
const QString kAnswer = CloudRequest::timedOutText;
const int kTimeoutMs = 1500;

} // namespace

class CloudSilentE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void signInSaysTheServerDidNotAnswer();
    void syncSaysTheServerDidNotAnswer();
    void imageUploadSaysTheServerDidNotAnswer();
    void imageUploadCanBeCancelled();
    void cleanupTestCase();

private:
    bool waitForText(const QString &name, const QString &expected, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return m_station.textOf(name) == expected; }, timeoutMs);
    }
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }
    // Opens the image upload page afresh and starts a batch of the two images.
    bool startImageUpload();

    InProcessStation m_station;
    CloudFake m_cloud;
    QString m_outputDir;
};

void CloudSilentE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/cloudsilent");
    QVERIFY(QDir().mkpath(m_outputDir));
    QVERIFY(m_cloud.listen());
    m_cloud.route("GET", QStringLiteral("/probe"), HttpReply::text(200, "up"));
    // Everything else of the cloud accepts and goes silent until a step answers it.
    m_cloud.setSilent(true);
    CloudFake::pointStationAt(m_cloud.port());
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.setValue(QStringLiteral("NetConnectivity/probeUrl"), m_cloud.url(QStringLiteral("/probe")).toString());
    s.sync();
    CloudRequest::setTimeouts(kTimeoutMs, kTimeoutMs);
    QVERIFY(writeFileMakingFolders(QStringLiteral("images/a.jpg"), QByteArray(20000, 'a')));
    QVERIFY(writeFileMakingFolders(QStringLiteral("images/b.jpg"), QByteArray(20000, 'b')));

    QVERIFY2(m_station.start(false), qPrintable(m_station.why()));
}

void CloudSilentE2E::signInSaysTheServerDidNotAnswer()
{
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("loginButton"))));
    QVERIFY(m_station.waitForItem(QStringLiteral("loginPage")));
    QQuickItem *stack = m_station.item(QStringLiteral("rootStackView"));
    QVERIFY(QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 3000));
    QTest::qWait(100);
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("loginEmailField")), QStringLiteral("pilot@example.com")));
    QVERIFY(m_station.typeInto(m_station.waitForItem(QStringLiteral("loginPasswordField")), QStringLiteral("right")));
    QVERIFY(m_station.click(m_station.waitForItem(QStringLiteral("signInButton"))));
    // The sign-in waits, its button off, until the time-out answers.
    QTRY_VERIFY(!m_station.visibleItem(QStringLiteral("signInButton"))->isEnabled());
    QVERIFY2(waitForText(QStringLiteral("loginMessage"), kAnswer, kTimeoutMs + 5000),
             qPrintable(m_station.textOf(QStringLiteral("loginMessage"))));
    // The page is back at its fields, ready for another try.
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("signInButton"))->isEnabled());
    shot(QStringLiteral("01-sign-in-no-answer"));

    // The cloud answers now: the same button signs in.
    m_cloud.route("POST", QStringLiteral("/login"), HttpReply::json(200, R"({"authCode":"code-s"})"));
    m_cloud.route("GET", QStringLiteral("/token"),
                  HttpReply::json(200, R"({"access_token":"tok-s","username":"pilot@example.com",)"
                                       R"("sas_token":"sv=2015-02-21&sig=s","container":"box","expires":"3600"})"));
    m_cloud.route("GET", QStringLiteral("/Talvora/user/viewerMinutes"), HttpReply::json(200, R"({"quota":60,"used":0})"));
    m_cloud.route("GET", QStringLiteral("/Talvora/VantrelEnterprise/getAllUserDetails"),
                  HttpReply::json(200, R"({"profile":{"user_id":"u-1","user_name":"pilot"},"teams":[]})"));
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("signInButton"))));
    QVERIFY2(QTest::qWaitFor([this] { return m_station.mainWindow() != nullptr; }, 10000), "the main window opens");
    QVERIFY(m_station.waitForItem(QStringLiteral("navMenuButton")));
    m_station.mainWindow()->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_station.mainWindow()));
    QVERIFY(TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus());
}

void CloudSilentE2E::syncSaysTheServerDidNotAnswer()
{
    QVERIFY(m_station.openFromDrawer(QStringLiteral("navDrawerCloudSyncText"), QStringLiteral("syncComp")));
    QQuickItem *syncNow = m_station.waitForItem(QStringLiteral("syncNowButton"));
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("syncNowButton"))->isEnabled());
    QVERIFY(m_station.click(syncNow));
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("syncCancelButton"))->isEnabled());
    QVERIFY2(waitForText(QStringLiteral("syncMessage"), kAnswer, kTimeoutMs + 5000),
             qPrintable(m_station.textOf(QStringLiteral("syncMessage"))));
    QVERIFY(m_station.visibleItem(QStringLiteral("syncNowButton"))->isEnabled());
    QVERIFY(!m_station.visibleItem(QStringLiteral("syncCancelButton"))->isEnabled());
    QVERIFY(!QFileInfo::exists(QStringLiteral("serverWorkspaceMetaData.json")));
    shot(QStringLiteral("02-sync-no-answer"));
}

bool CloudSilentE2E::startImageUpload()
{
    if (!m_station.openFromDrawer(QStringLiteral("imguplod"), QStringLiteral("imageUploadPage")))
        return false;
    QQuickItem *projects = m_station.waitForItem(QStringLiteral("uploadProjectBox"));
    if (!projects || !QTest::qWaitFor([projects] { return projects->property("count").toInt() == 1; }, 5000))
        return false;
    QQuickItem *plans = m_station.visibleItem(QStringLiteral("uploadPlanBox"));
    if (!plans || !QTest::qWaitFor([plans] { return plans->property("count").toInt() == 1; }, 5000))
        return false;
    return m_station.typeInto(m_station.visibleItem(QStringLiteral("uploadSetNameField")), QStringLiteral("Morning set"))
           && m_station.typeInto(m_station.visibleItem(QStringLiteral("uploadFolderField")),
                                 QDir::current().absoluteFilePath(QStringLiteral("images")))
           && m_station.click(m_station.visibleItem(QStringLiteral("uploadStartButton")));
}

void CloudSilentE2E::imageUploadSaysTheServerDidNotAnswer()
{
    m_cloud.route("GET", QStringLiteral("/Talvora/Pelmora/projects/*"),
                  HttpReply::json(200, R"({"projects":[{"project_name":"Farm"}]})"));
    m_cloud.route("GET", QStringLiteral("/Talvora/Pelmora/plans/*"), HttpReply::json(200, R"({"plans":[{"plan_name":"North"}]})"));
    // The image set is asked for and never answered.
    QVERIFY(startImageUpload());
    QVERIFY2(waitForText(QStringLiteral("uploadMessage"), kAnswer, kTimeoutMs + 5000),
             qPrintable(m_station.textOf(QStringLiteral("uploadMessage"))));
    QVERIFY(m_station.visibleItem(QStringLiteral("uploadStartButton"))->isEnabled());
    shot(QStringLiteral("03-image-set-no-answer"));

    // The set is made; the images go up and are never answered.
    m_cloud.route("POST", QStringLiteral("/Talvora/Pelmora/addImageCollection"),
                  HttpReply::json(200, R"({"collection":{"id":"col-1"}})"));
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("uploadStartButton"))));
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("uploadCancelButton"))->isEnabled());
    shot(QStringLiteral("04-images-uploading"));
    const QString summary = QStringLiteral("0 of 2 images uploaded, 2 failed. ") + kAnswer;
    QVERIFY2(waitForText(QStringLiteral("uploadMessage"), summary, kTimeoutMs + 5000),
             qPrintable(m_station.textOf(QStringLiteral("uploadMessage"))));
    QVERIFY(!m_station.visibleItem(QStringLiteral("uploadCancelButton"))->isEnabled());
    QCOMPARE(m_station.textOf(QStringLiteral("uploadCounts")), QStringLiteral("2 / 2"));
    shot(QStringLiteral("05-images-no-answer"));
}

void CloudSilentE2E::imageUploadCanBeCancelled()
{
    // Time enough to press Cancel before the uploads time out.
    CloudRequest::setTimeouts(kTimeoutMs, 20000);
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("uploadStartButton"))));
    QQuickItem *cancel = m_station.visibleItem(QStringLiteral("uploadCancelButton"));
    QTRY_VERIFY(cancel->isEnabled());
    QVERIFY(m_station.click(cancel));
    QVERIFY2(waitForText(QStringLiteral("uploadMessage"), QStringLiteral("Upload cancelled: 0 of 2 images uploaded."), 5000),
             qPrintable(m_station.textOf(QStringLiteral("uploadMessage"))));
    QVERIFY(m_station.visibleItem(QStringLiteral("uploadStartButton"))->isEnabled());
    shot(QStringLiteral("06-images-cancelled"));
    CloudRequest::setTimeouts(kTimeoutMs, kTimeoutMs);
}

void CloudSilentE2E::cleanupTestCase()
{
    m_cloud.dropConnections();
    // Nothing of the run left the machine.
    QCOMPARE(NetworkTripwire::hits(), QStringList());
}

int main(int argc, char *argv[])
{
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    CloudSilentE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloudsilent_e2e.moc"
