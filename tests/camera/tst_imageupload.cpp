// Image upload against the cloud fake: the project and plan lists, the collection request, the
// batch of upload threads (never more than ten at once, one result per row), cancel, and the
// multipart request of one image with its progress.

#include "camera/imagehelper.h"
#include "camera/imageupload.h"
#include "camera/imageuploadservices.h"
#include "camera/threadimpl.h"
#include "base/cloudrequest.h"
#include "cloudfake.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets a reply be a column of the test tables. The macro has to stand outside any namespace and
// before the first use of the type with QVariant.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// The leading blank is part of the value handed over. The cases compare the received header with
// the trimmed text, because blanks around a header value do not belong to it in HTTP.
const QByteArray kAuthorization = " Bearer UPLOAD-T0KEN";

// Two base addresses allow the image uploads to go to a closed port while the collection request
// is still answered. init() makes both the same again before each test.
class FakeServices : public ImageUploadServices
{
public:
    QString base;       // list and collection requests
    QString uploadBase; // image uploads
    QString projectsUrl() override { return base + QStringLiteral("/projects/"); }
    QString plansUrl(const QString &projectName) override
    {
        // Names go into the path in percent form: "Farm 1" becomes "Farm%201", which is the raw
        // path that projectList() expects. Without this a slash in a name would split the path.
        return base + QStringLiteral("/plans/") + QString::fromLatin1(QUrl::toPercentEncoding(projectName));
    }
    QString addImageCollectionUrl() override { return base + QStringLiteral("/addImageCollection"); }
    QString imageUploadUrl(const QString &collectionId) override
    {
        return uploadBase + QStringLiteral("/image/upload/") + QString::fromLatin1(QUrl::toPercentEncoding(collectionId));
    }
    QByteArray authorization() override { return kAuthorization; }
};

QStringList rowStatuses(ImageUpload *upload)
{
    QStringList out;
    // The rows come as plain QObject pointers, and the cast is unchecked: it relies on every row
    // being an ImageHelper.
    for (QObject *row : upload->getImageDataList())
        out << static_cast<ImageHelper *>(row)->getStatus();
    return out;
}

QStringList rowNames(ImageUpload *upload)
{
    QStringList out;
    for (QObject *row : upload->getImageDataList())
        out << static_cast<ImageHelper *>(row)->getName();
    return out;
}

QStringList repeated(int n, const QString &text)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << text;
    return out;
}

// Replies of the cloud request path not yet handled and released.
int repliesInFlight()
{
    // Qt makes a network manager the parent of its replies, so counting the direct children gives
    // the replies that still exist. The count covers this one manager only and not the upload
    // threads.
    return CloudRequest::manager()->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly).size();
}
} // namespace

class TestImageUpload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void projectList_data();
    void projectList();
    void planList_data();
    void planList();
    void collection_data();
    void collection();
    void startUpload_data();
    void startUpload();
    void folderResults_data();
    void folderResults();
    void emptyFolderFinishesAtOnce();
    void batchRunsAtMostTenAndEveryRowGetsItsResult();
    void cancelMidBatch();
    void newFolderMidBatchDropsTheOldBatch();
    void largeImageProgress();

private:
    void makeImages(const QStringList &names, const QByteArray &content = QByteArray());
    // Lists the folder and asks for the collection "c-7"; the uploads start on its reply.
    void startBatch();
    // A request sent after the code under test's, answered by the fake: what that code would
    // have sent before it has arrived.
    void barrier();

    CloudFake m_cloud;
    // Installed by pointer in initTestCase(), so it has to live as long as requests can be made;
    // as a member it lasts for all tests.
    FakeServices m_services;
    QTemporaryDir m_dir;
    QString m_images;
    // The shared instance, not owned here. Its lists, counters and running batch carry over from
    // one test to the next, which is why cleanup() has to leave it idle.
    ImageUpload *m_upload = nullptr;
};

void TestImageUpload::initTestCase()
{
    QVERIFY(m_cloud.listen());
    m_services.base = m_cloud.url(QStringLiteral("/api")).toString();
    ImageUploadServices::setCurrent(&m_services);
    m_upload = ImageUpload::getInstance();
    QVERIFY(m_dir.isValid());
}

void TestImageUpload::init()
{
    // Puts the fake back to its defaults, since tests change routes, holding and the stored part
    // size. Clearing the routes also drops the marker route, so it is added again for barrier().
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    m_cloud.setHolding(false);
    m_cloud.setPartStoreLimit(-1);
    m_cloud.route("*", QStringLiteral("/marker"), HttpReply::text(200, "ok"));
    m_services.uploadBase = m_services.base;
    // The counter gives every test, and every row of a table, an empty folder of its own inside
    // the temporary directory.
    static int n = 0;
    m_images = m_dir.filePath(QStringLiteral("images%1").arg(++n));
    QVERIFY(QDir().mkpath(m_images));
}

void TestImageUpload::cleanup()
{
    // Holding is switched off before the held replies are released, so that a request arriving
    // afterwards is answered and does not keep a thread waiting.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    // Leaves no batch running into the next test.
    if (m_upload->getIsImageUploading()) {
        m_upload->cancelThread();
        QTRY_VERIFY(!m_upload->getIsImageUploading());
    }
    // A cancelled batch is over before its threads have ended. Waiting for the threads as well
    // keeps their late requests and results out of the next test.
    QTRY_COMPARE(m_upload->runningUploads(), 0);
}

// Without content each file holds its own name, so a received part shows which file it came from.
// A failed write marks the test as failed but leaves only this helper, not the calling test.
void TestImageUpload::makeImages(const QStringList &names, const QByteArray &content)
{
    for (const QString &name : names)
        QVERIFY(writeFileBytes(m_images + QLatin1Char('/') + name, content.isEmpty() ? name.toUtf8() : content));
}

void TestImageUpload::startBatch()
{
    m_cloud.route("POST", QStringLiteral("/api/addImageCollection"),
                  HttpReply::json(200, R"({"collection":{"id":"c-7","collection_name":"set"}})"));
    // The folder comes first because its images must be known when the collection reply arrives.
    // Both calls return without waiting for the uploads, so callers have to wait for
    // uploadFinished.
    m_upload->setFolderPath(m_images);
    m_upload->callCreateCollectionID(QStringLiteral("Farm"), QStringLiteral("North"), QStringLiteral("set"));
}

void TestImageUpload::barrier()
{
    // Compares with the count from before, so it can be used more than once in a test.
    const int before = m_cloud.requestsTo(QStringLiteral("/marker")).size();
    // A manager of its own keeps the marker's reply out of repliesInFlight(), which looks at the
    // shared manager.
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(m_cloud.url(QStringLiteral("/marker"))));
    QTRY_VERIFY(reply->isFinished());
    delete reply;
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/marker")).size(), before + 1);
}

void TestImageUpload::projectList_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("empty");
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("planPath"); // raw path of the plan request, empty when none

    // A list with entries leads at once to a plan request for its first project, here "Farm 1";
    // the second project causes none.
    QTest::newRow("two projects") << HttpReply::json(200, R"({"projects":[{"project_name":"Farm 1"},{"project_name":"Mine"}]})")
                                  << QStringList{"Farm 1", "Mine"} << 0 << 1 << QStringLiteral("/api/plans/Farm%201");
    QTest::newRow("no projects") << HttpReply::json(200, R"({"projects":[]})") << QStringList() << 1 << 0 << QString();
    // A body that is no JSON is treated like an empty list and signalled as such. The error
    // statuses below emit neither signal, even when their body holds a usable project list.
    QTest::newRow("not json") << HttpReply::text(200, "<html>") << QStringList() << 1 << 0 << QString();
    QTest::newRow("server error") << HttpReply::json(500, R"({"projects":[{"project_name":"X"}]})") << QStringList()
                                  << 0 << 0 << QString();
    QTest::newRow("forbidden") << HttpReply::json(403, "{}") << QStringList() << 0 << 0 << QString();
}

void TestImageUpload::projectList()
{
    QFETCH(HttpReply, reply);
    QFETCH(QStringList, names);
    QFETCH(int, empty);
    QFETCH(int, received);
    QFETCH(QString, planPath);
    m_cloud.route("GET", QStringLiteral("/api/projects/*"), reply);
    m_cloud.route("GET", QStringLiteral("/api/plans/*"), HttpReply::json(200, R"({"plans":[]})"));
    QSignalSpy emptySpy(m_upload, &ImageUpload::emptyProjectList);
    QSignalSpy receivedSpy(m_upload, &ImageUpload::receivedProjectList);

    m_upload->callGetProjectListAPI();
    QVERIFY(m_cloud.waitForRequests(1));
    const HttpRequest request = m_cloud.requests().first();
    QCOMPARE(request.header("Authorization"), kAuthorization.trimmed());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // Both replies are handled once their managers are released.
    QTRY_COMPARE(repliesInFlight(), 0);
    QCOMPARE(m_upload->getProjectList(), names);
    QCOMPARE(emptySpy.count(), empty);
    QCOMPARE(receivedSpy.count(), received);
    // The plan request is sent in reaction to the first reply. The round trip makes "no plan
    // request" a real result and not one that is merely early.
    barrier();
    const QList<HttpRequest> plans = m_cloud.requestsTo(QStringLiteral("/api/plans/"));
    QCOMPARE(plans.size(), planPath.isEmpty() ? 0 : 1);
    if (!planPath.isEmpty())
        QCOMPARE(QString::fromLatin1(plans.first().path), planPath);
}

void TestImageUpload::planList_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("received");

    QTest::newRow("two plans") << HttpReply::json(200, R"({"plans":[{"plan_name":"North"},{"plan_name":"South"}]})")
                               << QStringList{"North", "South"} << 1;
    // An empty plan list is still announced as received, unlike an empty project list, which has
    // its own signal.
    QTest::newRow("no plans") << HttpReply::json(200, R"({"plans":[]})") << QStringList() << 1;
    QTest::newRow("server error") << HttpReply::json(500, R"({"plans":[{"plan_name":"North"}]})") << QStringList() << 0;
}

void TestImageUpload::planList()
{
    QFETCH(HttpReply, reply);
    QFETCH(QStringList, names);
    QFETCH(int, received);
    // An earlier reply's names must not survive a failed one.
    m_cloud.route("GET", QStringLiteral("/api/plans/*"), HttpReply::json(200, R"({"plans":[{"plan_name":"Old"}]})"));
    m_upload->callgetPlanListAPI(QStringLiteral("Farm"));
    // The old name has to be in place before the second request. Otherwise the empty list expected
    // after a server error would prove nothing.
    QTRY_COMPARE(m_upload->getPlanList(), QStringList{"Old"});
    QTRY_COMPARE(repliesInFlight(), 0);

    // Takes the first route away, so that the second request can only get the reply under test.
    m_cloud.clearRoutes();
    m_cloud.route("GET", QStringLiteral("/api/plans/*"), reply);
    QSignalSpy receivedSpy(m_upload, &ImageUpload::receivedPlanList);
    m_upload->callgetPlanListAPI(QStringLiteral("Farm"));
    QTRY_COMPARE(repliesInFlight(), 0);
    // After a server error the list is empty and no signal has come: the failed request still
    // drops the earlier names.
    QCOMPARE(m_upload->getPlanList(), names);
    QCOMPARE(receivedSpy.count(), received);
}

void TestImageUpload::collection_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<int>("uploads");
    QTest::addColumn<int>("duplicate");
    QTest::addColumn<int>("failed");

    // Each row expects exactly one outcome: uploads, the duplicate signal or the failure signal.
    // Status 409 alone means a duplicate name.
    QTest::newRow("created") << HttpReply::json(200, R"({"collection":{"id":"c-7"}})") << 2 << 0 << 0;
    QTest::newRow("duplicate name") << HttpReply::json(409, "{}") << 0 << 1 << 0;
    QTest::newRow("server error") << HttpReply::json(500, "{}") << 0 << 0 << 1;
    // Status 200 is not enough. Without a usable id there is nothing to upload to, so this counts
    // as a failure.
    QTest::newRow("empty id") << HttpReply::json(200, R"({"collection":{"id":""}})") << 0 << 0 << 1;
    QTest::newRow("not json") << HttpReply::text(200, "ok") << 0 << 0 << 1;
}

void TestImageUpload::collection()
{
    QFETCH(HttpReply, reply);
    QFETCH(int, uploads);
    QFETCH(int, duplicate);
    QFETCH(int, failed);
    makeImages({"a.jpg", "b.jpg"});
    m_cloud.route("POST", QStringLiteral("/api/addImageCollection"), reply);
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::json(200, "{}"));
    QSignalSpy duplicateSpy(m_upload, &ImageUpload::duplicateCollectionName);
    QSignalSpy failedSpy(m_upload, &ImageUpload::collectionFailed);
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);

    m_upload->setFolderPath(m_images);
    // The quotes in the set name must arrive escaped. A body put together from plain text would
    // not parse, and the object comparison below would fail.
    m_upload->callCreateCollectionID(QStringLiteral("Farm 1"), QStringLiteral("North"), QStringLiteral("Set \"A\""));
    QTRY_COMPARE(repliesInFlight(), 0);

    const HttpRequest request = m_cloud.requestsTo(QStringLiteral("/api/addImageCollection")).value(0);
    QCOMPARE(request.header("Authorization"), kAuthorization.trimmed());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body, (QJsonObject{{"collection_name", "Set \"A\""}, {"plan_name", "North"}, {"project_name", "Farm 1"}}));
    QCOMPARE(duplicateSpy.count(), duplicate);
    QCOMPARE(failedSpy.count(), failed);
    // An error text is set for a duplicate name as well as for a failure, and it is empty after a
    // success.
    QCOMPARE(m_upload->getCollectionError().isEmpty(), failed + duplicate == 0);
    // The status is the one received, so for the empty id and for the body that is no JSON it is
    // 200 in spite of the failure.
    if (failed)
        QCOMPARE(m_upload->getCollectionStatus(), reply.status);

    if (uploads) {
        QTRY_COMPARE(finishedSpy.count(), 1);
        const QList<HttpRequest> sent = m_cloud.requestsTo(QStringLiteral("/api/image/upload/"));
        QCOMPARE(sent.size(), uploads);
        for (const HttpRequest &r : sent)
            QCOMPARE(r.captures, QStringList{"c-7"});
    } else {
        // Nothing was started: no row, no thread, no upload request.
        QVERIFY(!m_upload->getIsImageUploading());
        QCOMPARE(m_upload->runningUploads(), 0);
        // The list must be empty although the folder holds two images: choosing a folder alone
        // gives no rows.
        QVERIFY(m_upload->getImageDataList().isEmpty());
        barrier();
        QCOMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), 0);
        QCOMPARE(finishedSpy.count(), 0);
    }
}

void TestImageUpload::startUpload_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("setName");
    // The text that startUpload() returns at once; empty means that the upload was accepted.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("sentName"); // the set asked for; empty: nothing asked

    const QString none = QStringLiteral("The folder holds no images (*.jpg, *.jpeg, *.png).");
    QTest::newRow("images, name trimmed") << QStringList{"a.jpg", "b.png"} << "  Set A " << "" << "Set A";
    QTest::newRow("one image") << QStringList{"c.jpeg"} << "Set" << "" << "Set";
    QTest::newRow("no images") << QStringList{"readme.txt"} << "Set" << none << "";
    QTest::newRow("empty folder") << QStringList() << "Set" << none << "";
    // "missing" is a marker for the test and not a file name: it makes startUpload() get a path
    // that does not exist. The answer is the same as for a folder without images.
    QTest::newRow("no such folder") << QStringList{"missing"} << "Set" << none << "";
}

void TestImageUpload::startUpload()
{
    QFETCH(QStringList, files);
    QFETCH(QString, setName);
    QFETCH(QString, problem);
    QFETCH(QString, sentName);
    QString folder = m_images;
    if (files == QStringList{"missing"})
        folder += QStringLiteral("/missing");
    else
        makeImages(files);
    m_cloud.route("POST", QStringLiteral("/api/addImageCollection"), HttpReply::json(200, R"({"collection":{"id":"c-7"}})"));
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::json(200, "{}"));
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);

    QCOMPARE(m_upload->startUpload(QStringLiteral("Farm 1"), QStringLiteral("North"), setName, folder), problem);
    // The images are counted before the call returns, while the collection request is still open.
    // The first row gives 2 here, and a refused start gives 0.
    QCOMPARE(m_upload->getTotalImages(), problem.isEmpty() ? int(files.size()) : 0);
    // The folder is remembered even when the start is refused.
    QCOMPARE(m_upload->getCurrPath(), folder);
    if (sentName.isEmpty()) {
        // Shows that a refused start sends nothing, neither now nor a little later.
        barrier();
        QCOMPARE(m_cloud.requestsTo(QStringLiteral("/api/addImageCollection")).size(), 0);
        QVERIFY(!m_upload->getIsImageUploading());
        QCOMPARE(finishedSpy.count(), 0);
        return;
    }
    QCOMPARE(m_upload->getCurrentProjName(), QStringLiteral("Farm 1"));
    QCOMPARE(m_upload->getCurrentPlanName(), QStringLiteral("North"));
    QCOMPARE(m_upload->getCurrentCollName(), sentName);
    QTRY_COMPARE(finishedSpy.count(), 1);
    const QList<HttpRequest> asked = m_cloud.requestsTo(QStringLiteral("/api/addImageCollection"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(asked.first().body).object(),
             (QJsonObject{{"collection_name", sentName}, {"plan_name", "North"}, {"project_name", "Farm 1"}}));
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), files.size());
    QCOMPARE(m_upload->failedCount(), 0);
}

void TestImageUpload::folderResults_data()
{
    QTest::addColumn<int>("status"); // 0: the upload server is unreachable
    QTest::addColumn<QString>("rowStatus");

    QTest::newRow("200 uploaded") << 200 << QStringLiteral("uploaded.png");
    // Only status 200 counts as uploaded; other statuses of the 2xx range do not.
    QTest::newRow("201 is a failure") << 201 << QStringLiteral("uploadFailed.png");
    QTest::newRow("403") << 403 << QStringLiteral("uploadFailed.png");
    QTest::newRow("500") << 500 << QStringLiteral("uploadFailed.png");
    QTest::newRow("unreachable") << 0 << QStringLiteral("uploadFailed.png");
}

void TestImageUpload::folderResults()
{
    QFETCH(int, status);
    QFETCH(QString, rowStatus);
    // Suffixes count in either case and the text file does not, so three of the four files are
    // images.
    makeImages({"a.jpg", "b.PNG", "notes.txt", "c.JPEG"});
    QVERIFY(QDir(m_images).mkdir(QStringLiteral("sub.jpg"))); // a folder, not an image
    // Only the upload address is changed. The collection request still goes to the fake, without
    // which the uploads would never start.
    if (status == 0)
        m_services.uploadBase = QStringLiteral("http://127.0.0.1:%1").arg(CloudFake::closedPort());
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::json(status, "{}"));
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);

    startBatch();
    QTRY_COMPARE(finishedSpy.count(), 1);
    QCOMPARE(m_upload->getTotalImages(), 3);
    // Sorted because the order of the rows is not what this test checks.
    QStringList names = rowNames(m_upload);
    names.sort();
    QCOMPARE(names, (QStringList{"a.jpg", "b.PNG", "c.JPEG"}));
    QCOMPARE(rowStatuses(m_upload), repeated(3, rowStatus));
    QCOMPARE(m_upload->failedCount(), rowStatus == ImageUpload::uploadFailedIcon() ? 3 : 0);
    // This counts images with a result, not successes: it reaches 3 even when all three failed,
    // and 3 of 3 gives the progress 1.0. Failures have to be read from failedCount().
    QCOMPARE(m_upload->getUploadedImages(), 3);
    QCOMPARE(m_upload->getProgressCount(), 1.0);
    QVERIFY(!m_upload->getIsImageUploading());

    if (status == 0)
        return;
    const QList<HttpRequest> sent = m_cloud.requestsTo(QStringLiteral("/api/image/upload/"));
    QCOMPARE(sent.size(), 3);
    // A set, because the threads run at the same time and their requests can arrive in any order.
    QSet<QByteArray> files;
    for (const HttpRequest &r : sent) {
        QCOMPARE(r.header("Authorization"), kAuthorization.trimmed());
        QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(r.parts.size(), 1);
        const MultipartPart &part = r.parts.first();
        // The exact form of the part is checked: its disposition has a file name but no field
        // name, and its own type repeats "multipart/form-data". A change to either alters what the
        // server receives.
        QCOMPARE(part.header("Content-Disposition"), "form-data; filename=\"" + part.fileName() + '"');
        QCOMPARE(part.header("Content-Type"), QByteArray("multipart/form-data"));
        QCOMPARE(part.body, part.fileName()); // each file holds its own name
        files.insert(part.fileName());
    }
    QCOMPARE(files, (QSet<QByteArray>{"a.jpg", "b.PNG", "c.JPEG"}));
}

void TestImageUpload::emptyFolderFinishesAtOnce()
{
    makeImages({"readme.txt"});
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);
    startBatch();
    // Even a batch without images must end with the signal, or whoever waits for it would wait
    // forever. startUpload() refuses such a folder earlier, but this path does not go through it.
    QTRY_COMPARE(finishedSpy.count(), 1);
    QCOMPARE(m_upload->getTotalImages(), 0);
    QVERIFY(!m_upload->getIsImageUploading());
    barrier();
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), 0);
}

void TestImageUpload::batchRunsAtMostTenAndEveryRowGetsItsResult()
{
    const int total = 25;
    QStringList names;
    for (int i = 0; i < total; ++i)
        names << QStringLiteral("img%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    makeImages(names);
    // Every third image is refused.
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), [](const HttpRequest &r) {
        // Takes the number out of the name: "img07.jpg" gives 7, which is accepted. From 0 to 24,
        // nine numbers are divisible by 3 and get status 500.
        const int n = r.parts.value(0).fileName().mid(3, 2).toInt();
        return HttpReply::json(n % 3 == 0 ? 500 : 200, "{}");
    });
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);
    int released = 0;
    int maxOutstanding = 0;
    auto uploads = [this] { return m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(); };
    QMetaObject::Connection watch = connect(&m_cloud, &CloudFake::requestReceived, this, [&] {
        // Outstanding uploads are those that have arrived minus those already answered. Looking at
        // each arrival catches a short peak that a check between the rounds would miss.
        maxOutstanding = qMax(maxOutstanding, uploads() - released);
    });

    // From here on the fake keeps back every answer, including the one to the collection request.
    // That one has to be released by hand before the first upload can start.
    m_cloud.setHolding(true);
    startBatch();
    QTRY_COMPARE(m_cloud.heldCount(), 1); // the collection request
    m_cloud.releaseHeld();
    QTRY_COMPARE(m_upload->runningUploads(), 10);
    // The rounds hold 10, 10 and 5 requests. The last one expects qMin(10, 25 - 20) = 5, so no
    // round can wait for requests that will not come.
    while (released < total) {
        QTRY_COMPARE(m_cloud.heldCount(), qMin(10, total - released));
        // Added before the release. Afterwards the held requests are gone from the count, and the
        // uploads that follow would be measured against a number that is too low.
        released += m_cloud.heldCount();
        m_cloud.releaseHeld();
    }
    QTRY_COMPARE(finishedSpy.count(), 1);
    // The lambda refers to local variables, so the connection must not outlive this function.
    disconnect(watch);
    QCOMPARE(maxOutstanding, 10);
    QCOMPARE(uploads(), total);
    QCOMPARE(m_upload->getUploadedImages(), total);
    QVERIFY(!m_upload->getIsImageUploading());

    QStringList expected;
    QStringList got;
    for (QObject *row : m_upload->getImageDataList()) {
        auto *r = static_cast<ImageHelper *>(row);
        // The expected result comes from the row's own name and not from its position. Results
        // that reach the wrong row are noticed this way, whatever order the threads finish in.
        const int n = r->getName().mid(3, 2).toInt();
        expected << (n % 3 == 0 ? QStringLiteral("uploadFailed.png") : QStringLiteral("uploaded.png"));
        got << r->getStatus();
    }
    QCOMPARE(got, expected);
    QCOMPARE(m_upload->failedCount(), int(expected.count(QStringLiteral("uploadFailed.png"))));
    QSet<QByteArray> files;
    for (const HttpRequest &r : m_cloud.requestsTo(QStringLiteral("/api/image/upload/")))
        files.insert(r.parts.value(0).fileName());
    // 25 different names in 25 requests: no image was left out and none was sent twice.
    QCOMPARE(files.size(), total);
    QCOMPARE(finishedSpy.count(), 1);
}

void TestImageUpload::cancelMidBatch()
{
    QStringList names;
    for (int i = 0; i < 25; ++i)
        names << QStringLiteral("img%1.jpg").arg(i);
    makeImages(names);
    // The uploads get no answer, so exactly ten stay open and the other fifteen images wait for
    // their turn.
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::hold());
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);

    startBatch();
    QTRY_COMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), 10);
    QVERIFY(m_upload->getIsImageUploading());
    m_upload->cancelThread();
    QTRY_COMPARE(finishedSpy.count(), 1);
    QVERIFY(!m_upload->getIsImageUploading());
    // The fifteen images that were never sent are marked as failed too, so no row is left without
    // a result.
    QCOMPARE(rowStatuses(m_upload), repeated(25, QStringLiteral("uploadFailed.png")));
    QCOMPARE(m_upload->failedCount(), 25);
    // The batch ends before its threads do, so they need a wait of their own.
    QTRY_COMPARE(m_upload->runningUploads(), 0);

    m_upload->cancelThread(); // nothing left to cancel
    barrier();
    // Still the first ten: the threads that ended did not let waiting images move up, and the
    // second cancel neither sent nor signalled anything.
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), 10);
    QCOMPARE(finishedSpy.count(), 1);
}

void TestImageUpload::newFolderMidBatchDropsTheOldBatch()
{
    makeImages({"old1.jpg", "old2.jpg", "old3.jpg"});
    // Old images are never answered and new ones at once, so the first batch is certain to be open
    // when the second one starts.
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), [](const HttpRequest &r) {
        return r.parts.value(0).fileName().startsWith("old") ? HttpReply::hold() : HttpReply::json(200, "{}");
    });
    startBatch();
    QTRY_COMPARE(m_cloud.requestsTo(QStringLiteral("/api/image/upload/")).size(), 3);

    // startBatch() reads this member, so changing it points the next batch at the new folder.
    m_images += QStringLiteral("/next");
    QVERIFY(QDir().mkpath(m_images));
    makeImages({"new1.jpg", "new2.jpg"});
    QSignalSpy finishedSpy(m_upload, &ImageUpload::uploadFinished);
    startBatch();
    QTRY_COMPARE(finishedSpy.count(), 1);
    // Waits for the old threads too. Only then have their late failures had the chance to reach
    // the counters checked below.
    QTRY_COMPARE(m_upload->runningUploads(), 0);
    // The old uploads' failures were not counted into the new batch.
    QCOMPARE(m_upload->getUploadedImages(), 2);
    QCOMPARE(m_upload->getTotalImages(), 2);
    QCOMPARE(rowStatuses(m_upload), repeated(2, QStringLiteral("uploaded.png")));
    // The spy was made after the first batch had started, so a count of one also shows that the
    // dropped batch gave no finish signal of its own.
    QCOMPARE(finishedSpy.count(), 1);
}

void TestImageUpload::largeImageProgress()
{
    const qint64 size = 5 * 1024 * 1024;
    QByteArray content(int(size), Qt::Uninitialized);
    // The pattern runs through all 256 byte values before it repeats, because 31 is odd. Missing
    // or shifted bytes therefore show in the comparison of the content.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31);
    const QString path = m_images + QStringLiteral("/big.jpg");
    QVERIFY(writeFileBytes(path, content));
    // The fake keeps only the first 1024 bytes of the part but still counts its full size, so both
    // can be checked without storing the whole image twice.
    m_cloud.setPartStoreLimit(1024);
    m_cloud.route("POST", QStringLiteral("/api/image/upload/{id}"), HttpReply::json(200, "{}"));

    // Runs one upload thread directly, without the batch. The id 4 has no meaning here except that
    // it must come back unchanged with each signal.
    threadImpl worker(4, path, QUrl(m_services.imageUploadUrl(QStringLiteral("c-9"))), kAuthorization);
    QList<int> percents;
    QStringList results;
    // Queued, because the signals come from the upload while the lists are local to this thread.
    // The lambdas run only when this thread handles events, so the lists need no lock.
    connect(&worker, &threadImpl::uploadProgressChanged, this, [&](int id, int percent) {
        QCOMPARE(id, 4);
        percents << percent;
    }, Qt::QueuedConnection);
    connect(&worker, &threadImpl::uploadResult, this, [&](int id, const QString &result, int) {
        QCOMPARE(id, 4);
        results << result;
    }, Qt::QueuedConnection);
    worker.start();
    // The fake reads only between naps, as a slow link would; the sender then reports progress
    // while the image is still on its way.
    for (int i = 0; i < 40 && results.isEmpty(); ++i) {
        // Sleeping stops the event loop and with it the fake, which runs in this thread. The loop
        // ends with the result or after 40 naps, about 4.8 seconds; the wait below takes over from
        // there.
        QThread::msleep(120);
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE(results, QStringList{"Uploaded"});
    // The result signal comes before the thread has ended, and destroying a QThread that still
    // runs aborts the program.
    QVERIFY(worker.wait(5000));
    QCOMPARE(worker.getFileUploadProgress(), 100);

    QVERIFY(!percents.isEmpty());
    QCOMPARE(percents.last(), 100);
    QVERIFY2(std::is_sorted(percents.begin(), percents.end()), "progress never goes back");
    // At least one value strictly between 0 and 100 is needed; a sender that reports only its
    // start and its end would fail here.
    QVERIFY2(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 0 && p < 100; }),
             qPrintable(QStringLiteral("progress during the upload: ") + QString::number(percents.size())));
    const HttpRequest request = m_cloud.requestsTo(QStringLiteral("/api/image/upload/c-9")).value(0);
    QCOMPARE(request.parts.size(), 1);
    QCOMPARE(request.parts.first().size, size);
    QCOMPARE(request.parts.first().body, content.left(1024));
}

QTEST_GUILESS_MAIN(TestImageUpload)
#include "tst_imageupload.moc"
