// Live streaming of the camera controller: the stream-key request against the cloud fake, and the
// video tool's start, stop, restart and end with a script standing in for the tool.
#include "cloudfake.h"
#include "messagecapture.h"
#include "streamtool.h"

#include "camera/cameragimblecontroller.h"
#include "camera/streamingcontext.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

// Lets addColumn and QFETCH carry an HttpReply inside a QVariant.
Q_DECLARE_METATYPE(HttpReply)

namespace {
// Ends in a slash because the tool's address is plain concatenation, kUri + kKey;
// argumentsReachTheTool compares against exactly that text.
const QString kUri = QStringLiteral("rtmp://127.0.0.1/LiveApp/");
// An unusual text, so finding it in a log message or in the command file can only mean that the
// key itself got there.
const QString kKey = QStringLiteral("k3y-5ecret-991");

// Gives the controller the address and the authorization value for its key request, so that the
// request goes to the cloud fake.
class FakeStreamingContext : public StreamingContext
{
public:
    QString base;
    // Encodes the name as a single path segment: "drone 7" becomes "drone%207", and a slash in a
    // name would not open a new segment.
    QString streamKeyUrl(const QString &name) override
    {
        return base + QStringLiteral("/getStreamKey/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
    }
    QByteArray authorization() override { return QByteArrayLiteral(" Bearer T0KEN"); }
};

// The tool's whole argument list, compared element by element and in order. A device name with
// blanks or quotes stays one element and needs no quoting. Tests address two places by number, the
// input format at 1 and the device at 5, so an argument added before "-i" shifts both.
QStringList expectedArguments(const QString &device, const QString &url)
{
    return QStringList{"-f", "dshow", "-rtbufsize", "100M", "-i", device, "-pix_fmt", "yuv420p",
                       "-deinterlace", "-vf", "scale=640:360", "-vsync", "1", "-threads", "0", "-vcodec",
                       "h264", "-x264-params", "keyint=24:scenecut=0", "-r", "24", "-g", "60",
                       "-sc_threshold", "0", "-b:v", "1024k", "-bufsize", "8M", "-maxrate", "1280k",
                       "-preset", "medium", "-profile:v", "baseline", "-level:v", "4.0", "-acodec", "aac",
                       "-b:a", "128k", "-ac", "2", "-ar", "48000", "-af",
                       "aresample=async=1:min_hard_comp=0.100000:first_pts=0", "-vbsf", "h264_mp4toannexb",
                       "-f", "flv", url};
}

// Works through Linux's /proc. An ended child keeps its entry there until its parent has collected
// it, so false means that the process is both finished and collected.
bool processAlive(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}
} // namespace

// One controller serves the whole class, so its key, its tool settings and a running process would
// carry over from test to test; init and cleanup reset them.
class TestCameraStreaming : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void streamKeyReply_data();
    void streamKeyReply();
    void redirectStoresSilently();
    void argumentsReachTheTool_data();
    void argumentsReachTheTool();
    void startWithoutKeyStartsNothing();
    void stopRestartAndEnd();
    void missingToolEndsStreaming();

private:
    CloudFake m_cloud;
    FakeStreamingContext m_context;
    // Declared after the cloud and the context, so it is destroyed before both.
    CameraGimbleController m_camera;
    StreamTool m_tool{QStringLiteral("tool")};
};

void TestCameraStreaming::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    // The port is read only after listen has succeeded, so the base is built here and not in the
    // class.
    m_context.base = QStringLiteral("http://127.0.0.1:%1").arg(m_cloud.port());
    StreamingContext::setCurrent(&m_context);
    QVERIFY(m_tool.write());
}

// Runs before each data row too, so every row begins with no routes, no recorded requests, a tool
// that exits at once, and a stored key and address.
void TestCameraStreaming::init()
{
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // The run and pid logs are counted from zero by the tests; entries from an earlier test would
    // spoil the sizes and the indices.
    QFile::remove(QStringLiteral("tool/runs.txt"));
    QFile::remove(QStringLiteral("tool/pids.txt"));
    QVERIFY(m_tool.setHold(false));
    // Undoes the v4l2 input and the missing program that some tests leave set.
    m_camera.setStreamingTool(m_tool.program(), QStringLiteral("dshow"));
    m_camera.setDroneVideoStreamUri(kUri);
    m_camera.setDroneVideoStreamKey(kKey);
}

// Runs after a failed check as well, so a tool still held by an aborted test is released and
// stopped before the next one starts.
void TestCameraStreaming::cleanup()
{
    QVERIFY(m_tool.setHold(false));
    m_camera.stopFFMPEGStreaming();
}

// The status column is the text the signal carries; key and uri are what the controller holds
// afterwards. As init stores kKey and kUri, an empty expectation shows that the reply has
// overwritten the old values.
void TestCameraStreaming::streamKeyReply_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("uri");
    const QByteArray body = R"({"stream_key":"K-77","stream_uri":"rtmp://s.example/LiveApp/{}"})";
    QTest::newRow("201") << HttpReply::json(201, body) << "sucess" << "K-77" << "rtmp://s.example/LiveApp/";
    // Status text and body are handled apart: with 200 the text is "failed", yet key and address
    // are still taken over.
    QTest::newRow("200 is a failure") << HttpReply::json(200, body) << "failed" << "K-77" << "rtmp://s.example/LiveApp/";
    QTest::newRow("500 empty body") << HttpReply::text(500, "") << "failed" << "" << "";
    // The code alone decides the text: 201 gives "sucess" even when the body cannot be parsed and
    // both values end up empty.
    QTest::newRow("201 not json") << HttpReply::text(201, "<html>") << "sucess" << "" << "";
    // A number is not converted to text, so the key becomes empty. Each "{}" is cut from the
    // address, not just the last: "a{}b{}" gives "ab".
    QTest::newRow("key not a string") << HttpReply::json(201, R"({"stream_key":12,"stream_uri":"a{}b{}"})")
                                      << "sucess" << "" << "ab";
    QTest::newRow("connection dropped") << HttpReply::close(HttpReply::CloseAfterHeaders, 201) << "failed" << "" << "";
}

void TestCameraStreaming::streamKeyReply()
{
    QFETCH(HttpReply, reply);
    QFETCH(QString, status);
    QFETCH(QString, key);
    QFETCH(QString, uri);
    m_cloud.route("GET", QStringLiteral("/getStreamKey/{id}"), reply);
    // Connected before the request goes out, so the reply's signal cannot be missed.
    QSignalSpy received(&m_camera, &CameraGimbleController::streamKeyReceived);
    m_camera.getStreamingKey(QStringLiteral("drone 7"));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), status);
    QCOMPARE(m_camera.getDroneVideoStreamKey(), key);
    QCOMPARE(m_camera.getDroneVideoStreamUri(), uri);
    // Qt itself sends a GET once more when the connection breaks off before the answer is whole.
    if (reply.mode == HttpReply::Answer)
        QCOMPARE(m_cloud.requestCount(), 1);
    else
        QVERIFY2(m_cloud.requestCount() == 1 || m_cloud.requestCount() == 2, qPrintable(QString::number(m_cloud.requestCount())));
    // Index 0 exists because the checks above demand at least one request.
    const HttpRequest request = m_cloud.requests().at(0);
    QCOMPARE(request.path, QByteArray("/getStreamKey/drone%207"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer T0KEN")); // the fake trims values
}

// A 302 reply has its key and address stored like the others, but the signal is not emitted for
// it.
void TestCameraStreaming::redirectStoresSilently()
{
    m_cloud.route("GET", QStringLiteral("/getStreamKey/a"),
                  HttpReply::json(302, R"({"stream_key":"R-1","stream_uri":"rtmp://r/{}"})"));
    m_cloud.route("GET", QStringLiteral("/getStreamKey/b"),
                  HttpReply::json(201, R"({"stream_key":"B-2","stream_uri":"rtmp://b/"})"));
    QSignalSpy received(&m_camera, &CameraGimbleController::streamKeyReceived);
    m_camera.getStreamingKey(QStringLiteral("a"));
    // With no signal to wait for, the stored key is polled until it changes from kKey to "R-1".
    QTRY_COMPARE_WITH_TIMEOUT(m_camera.getDroneVideoStreamKey(), QStringLiteral("R-1"), 5000);
    QCOMPARE(m_camera.getDroneVideoStreamUri(), QStringLiteral("rtmp://r/"));
    // Barrier: the next reply's signal is the only one.
    m_camera.getStreamingKey(QStringLiteral("b"));
    QVERIFY(received.wait(5000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("sucess"));
    QCOMPARE(m_camera.getDroneVideoStreamKey(), QStringLiteral("B-2"));
}

// The camera column is what the caller passes and device is what the tool must see: dshow puts
// "video=" in front, v4l2 hands the path on unchanged.
void TestCameraStreaming::argumentsReachTheTool_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("device");
    QTest::newRow("dshow blanks") << "dshow" << "USB Video Cam 2" << "video=USB Video Cam 2";
    // Quotes, semicolon and blanks must arrive as plain text in one argument; a shell or a split
    // command line would break them up.
    QTest::newRow("dshow quotes") << "dshow" << "Cam \"A\"; rm -rf x" << "video=Cam \"A\"; rm -rf x";
    QTest::newRow("v4l2") << "v4l2" << "/dev/video0" << "/dev/video0";
}

void TestCameraStreaming::argumentsReachTheTool()
{
    QFETCH(QString, input);
    QFETCH(QString, camera);
    QFETCH(QString, device);
    m_camera.setStreamingTool(m_tool.program(), input);
    // A file left by an earlier row could satisfy the checks below.
    QFile::remove(QStringLiteral("CameraFileURL.txt"));
    // Created before the start, so the messages logged during it are captured.
    MessageCapture capture;
    QSignalSpy stopped(&m_camera, &CameraGimbleController::streamingStopped);
    QCOMPARE(m_camera.startFFMPEGStreaming(camera), 0);
    QVERIFY(stopped.wait(5000)); // the tool exits at once
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    const QList<QStringList> runs = m_tool.runs();
    QCOMPARE(runs.size(), 1);
    // expectedArguments always holds "dshow" at index 1, so the row's own input format replaces
    // it.
    QStringList expected = expectedArguments(device, kUri + kKey);
    expected[1] = input;
    QCOMPARE(runs.at(0), expected);

    QFile file(QStringLiteral("CameraFileURL.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(file.readAll());
    // The file gets the address without the key, while the tool's last argument was kUri + kKey.
    QVERIFY2(line.endsWith(QLatin1Char(' ') + kUri), qPrintable(line));
    // Here the device stands in double quotes, unlike in the argument list, and quotes within the
    // name are kept as they are.
    QVERIFY(line.contains(QStringLiteral(" -i \"%1\" ").arg(device)));
    QVERIFY(line.contains(QStringLiteral(" -vf \"scale=640:360\" ")));
    QVERIFY(line.contains(QStringLiteral("baseline  -level:v 4.0")));
    QVERIFY(!line.contains(kKey));
    QVERIFY(!line.contains(QLatin1Char('\n')));
    for (const QString &m : capture.messages())
        QVERIFY2(!m.contains(kKey), qPrintable(m));
    // Proves that the capture was at work; with no messages at all, the loop above would pass
    // without testing anything.
    QVERIFY(!capture.firstContaining(QStringLiteral("Steram url : ")).isNull());
}

void TestCameraStreaming::startWithoutKeyStartsNothing()
{
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    m_camera.setDroneVideoStreamKey(QString());
    // Covers both starts below, so an end announced for the one without a key would raise the
    // count.
    QSignalSpy stopped(&m_camera, &CameraGimbleController::streamingStopped);
    MessageCapture capture;
    // The return value is 0 here as well as for a start that works, so only the running state and
    // the log tell the two apart.
    QCOMPARE(m_camera.startFFMPEGStreaming(QStringLiteral("cam")), 0);
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    QVERIFY(!capture.firstContaining(QStringLiteral("Stream key not present")).isNull());
    // Barrier: a start with a key is the first and only run.
    m_camera.setDroneVideoStreamKey(kKey);
    m_camera.startFFMPEGStreaming(QStringLiteral("second"));
    QVERIFY(stopped.wait(5000));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(m_tool.runs().size(), 1);
    QCOMPARE(m_tool.runs().at(0).at(5), QStringLiteral("video=second"));
}

// Three runs but two announcements: one for the explicit stop of "one", none when "three" replaces
// "two", and one when "three" ends by itself.
void TestCameraStreaming::stopRestartAndEnd()
{
    QVERIFY(m_tool.setHold(true));
    QSignalSpy stopped(&m_camera, &CameraGimbleController::streamingStopped);
    m_camera.startFFMPEGStreaming(QStringLiteral("one"));
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 1);
    // The running state is set at once, but the pid appears only after the script has written it,
    // so it is polled before at(0) is read.
    QTRY_COMPARE_WITH_TIMEOUT(m_tool.pids().size(), 1, 5000);

    // Stopping a running stream ends the process and announces it once.
    m_camera.stopFFMPEGStreaming();
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    QCOMPARE(stopped.count(), 1);
    // Checked with no wait in between, so stopFFMPEGStreaming must not return before the process
    // is gone.
    QVERIFY(!processAlive(m_tool.pids().at(0)));

    // A start while streaming replaces the process: never two, and no end announced.
    m_camera.startFFMPEGStreaming(QStringLiteral("two"));
    QTRY_COMPARE_WITH_TIMEOUT(m_tool.pids().size(), 2, 5000);
    m_camera.startFFMPEGStreaming(QStringLiteral("three"));
    QTRY_COMPARE_WITH_TIMEOUT(m_tool.pids().size(), 3, 5000);
    // Pids are listed in order of start: index 1 is "two", index 2 is "three".
    QVERIFY(!processAlive(m_tool.pids().at(1)));
    QVERIFY(processAlive(m_tool.pids().at(2)));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 1);

    // The tool ending on its own ends streaming, announced once.
    QVERIFY(m_tool.setHold(false));
    // wait needs a new emission, so the announcement of the earlier stop does not satisfy it.
    QVERIFY(stopped.wait(5000));
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    // Barrier: a stop while idle announces nothing more.
    m_camera.stopFFMPEGStreaming();
    // Gives a late or queued signal time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(stopped.count(), 2);
    QCOMPARE(m_tool.runs().size(), 3);
    QCOMPARE(m_tool.runs().at(2).at(5), QStringLiteral("video=three"));
}

void TestCameraStreaming::missingToolEndsStreaming()
{
    // A full path, so the start cannot find some other program through the search path.
    m_camera.setStreamingTool(QDir::currentPath() + QStringLiteral("/no-such-tool"), QStringLiteral("dshow"));
    QSignalSpy stopped(&m_camera, &CameraGimbleController::streamingStopped);
    m_camera.startFFMPEGStreaming(QStringLiteral("cam"));
    // Polls the count because the failure may be announced within the start call itself, and a
    // wait begun afterwards would miss it.
    QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 5000);
    QCOMPARE(m_camera.isFFMPEGStreamingRunning(), 0);
    // A start with the tool back works again.
    m_camera.setStreamingTool(m_tool.program(), QStringLiteral("dshow"));
    m_camera.startFFMPEGStreaming(QStringLiteral("cam"));
    QVERIFY(stopped.wait(5000));
    // One end for the failed start and one for the normal exit of the tool.
    QCOMPARE(stopped.count(), 2);
}

// Gives the event loop that network and processes need, without a display.
QTEST_GUILESS_MAIN(TestCameraStreaming)
#include "tst_camerastreaming.moc"
