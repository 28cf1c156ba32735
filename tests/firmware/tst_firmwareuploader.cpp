// The maker's firmware download against a loopback firmware service (the status words as one
// table, the saved file, the request headers, every reply released), the firmware list and pick,
// file URLs, progress, and the firmware digest and signature as the fake vehicle receives them.

#include "base/cloudrequest.h"
#include "cloud/serverconfiguration.h"
#include "fakevehicle.h"
#include "firmware/firmwareuploader.h"
#include "linkfixture.h"
#include "localhttpserver.h"
#include "messagecapture.h"
#include "testfiles.h"
#include "ziparchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The last part is the firmware identifier that initTestCase writes to the settings. The two must
// agree, or the info request misses its route.
const QString kInfoPath = QStringLiteral("/Talvora/NPNT/Manufacturer/firmwares/firmware/v2/VT-0042");
// Has to appear in the info request's header, and must appear neither in the file request nor in
// the log.
const QString kToken = QStringLiteral("tok-5150-secret");
// The name a downloaded .apj is saved under, whatever it is called in its url:
// arducopter-4.5.7.apj and plane.apj both end up here.
const QString kApj = QStringLiteral("arducopter.apj");

// Byte i is i * 31 + seed modulo 256, so seed 9 starts 9, 40, 71. Different seeds differ in each
// byte, which shows at once when the signature of another file was sent. A shorter pattern is a
// prefix of a longer one with the same seed.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xFF);
    return bytes;
}

// 64 lower-case digits; the digest match row turns them to upper case to cover the other spelling.
QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Body of the info reply: the active firmware, which is fetched straight away, and the list the
// operator can pick from.
QByteArray info(const QJsonObject &active, const QJsonArray &firmwares = QJsonArray())
{
    return QJsonDocument(QJsonObject{{"activeFirmware", active}, {"firmwares", firmwares}}).toJson();
}

// One firmware element. With an empty sha the key is left out altogether, which stands for a
// service that gives no digest to check against.
QJsonObject firmware(const QString &url, const QString &build = QStringLiteral("Copter-4.5.7"),
                     const QString &sha = QString(), const QString &version = QStringLiteral("4.5.7"))
{
    QJsonObject o{{"url", url}, {"version", version}, {"build", build}, {"code_checksum", "c0de"},
                  {"data_checksum", "da7a"}};
    if (!sha.isEmpty())
        o.insert("sha256_signature", sha);
    return o;
}

// An ".apj" text with the signature entry at `signatureAt` (a line index below "{"), lines ended
// by `eol`; an empty signature text leaves the entry out.
QByteArray apjText(const QByteArray &signatureBase64, int signatureAt, const QByteArray &eol = "\n")
{
    // The summary line mentions firmware_signature inside its value. Code that looked for the bare
    // word would cut this line out and get a wrong digest.
    QList<QByteArray> lines{"    \"board_id\": 140,", "    \"magic\": \"APJFWv1\",",
                            "    \"image\": \"eNrtwTEBAAAAwqD1T20MH6AAAAAAAAAAAAAAAAAAAACAtwFvqAAB\",",
                            "    \"summary\": \"CubeOrange, firmware_signature below\","};
    // Index 0 puts the entry right below the opening brace, 3 between image and summary.
    // image_size is appended afterwards, so the signature is never the last entry and its trailing
    // comma stays valid JSON.
    if (!signatureBase64.isEmpty())
        lines.insert(signatureAt, "    \"firmware_signature\": \"" + signatureBase64 + "\",");
    lines.append("    \"image_size\": 1703936");
    QByteArray text = "{" + eol;
    for (const QByteArray &l : lines)
        text += l + eol;
    return text + "}" + eol;
}

// The test's own cut: every line of the text except the signature entry, byte for byte.
QByteArray withoutSignatureLine(const QByteArray &text)
{
    // Written apart from the uploader's own cutting, so that an error there is not repeated in the
    // expected digest.
    QByteArray out;
    int from = 0;
    while (from < text.size()) {
        int nl = text.indexOf('\n', from);
        // The line end belongs to the line, and with it the carriage return of a Windows file. A
        // last line without a line end reaches to the end of the text.
        nl = nl < 0 ? text.size() : nl + 1;
        const QByteArray line = text.mid(from, nl - from);
        // The four blanks and the opening quote tie the match to the key at the start of the line,
        // which keeps the summary line in.
        if (!line.startsWith("    \"firmware_signature\":"))
            out += line;
        from = nl;
    }
    return out;
}

// Copies the first n bytes of the key field out of the decoded message, as the local message is
// gone on return. n must not exceed the length of that field: the tests use 32 for the digest and
// 128 for half a signature.
QByteArray keyData(const FakeVehicle::Frame &frame, int n)
{
    const auto key = frame.decode<mavlink_npnt_key_transfer_t>();
    return QByteArray(reinterpret_cast<const char *>(key.data), n);
}

} // namespace

// QTest::addColumn and QFETCH pass the values through QVariant, which needs the type declared to
// Qt's meta-object system.
Q_DECLARE_METATYPE(HttpReply)

class TestFirmwareUploader : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the tests and their tables, and init and cleanup
    // around each row. The cloud fake and the link to the vehicle therefore live for the whole
    // run, while the uploader is a local of each test.
    void initTestCase();
    void init();
    void cleanup();
    void downloadStatusWords_data();
    void downloadStatusWords();
    void newerRequestsDropTheOlder();
    void firmwareListAndPick();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void fileUrlBecomesLocalPath_data();
    void fileUrlBecomesLocalPath();
    void progress();
    void digestAndSignatureAtTheVehicle_data();
    void digestAndSignatureAtTheVehicle();
    void signatureCheckRefused_data();
    void signatureCheckRefused();
    void firmwareFileCheckedWhenChosen_data();
    void firmwareFileCheckedWhenChosen();
    void statusLinesAndReadiness_data();
    void statusLinesAndReadiness();
    void verifySignature_data();
    void verifySignature();

private:
    // Runs until `replies` replies of the uploader's network manager have finished (each one's
    // handler has then run).
    bool waitForReplies(QSignalSpy &finished, int replies);
    // Without the trailing slash, so that a path starting with a slash can be appended as it is.
    QString base() const { return m_cloud.url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash); }

    // Its routes and recorded requests are cleared in init; the port stays the same for the run,
    // as the settings are written once.
    CloudFake m_cloud;
    // The far end of the one link opened in initTestCase. Its recorded frames are cleared in init,
    // which is why the tests can compare exact frame counts.
    FakeVehicle m_vehicle;
    // The directory the program started in, as an absolute path; the rows' own directories are
    // created below it.
    QString m_workDir;
};

void TestFirmwareUploader::initTestCase()
{
    // Comes before the first request, because cleanup checks after each row that there were no
    // hits.
    NetworkTripwire::install();
    // Listening comes first, since the port written to the settings below is known only then.
    QVERIFY(m_cloud.listen());
    // The firmware service at the loopback fake, before the configuration is first built.
    QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
    s.beginGroup(ServerConfiguration::settingsGroup);
    s.setValue(QStringLiteral("manufacturerScheme"), QStringLiteral("http://"));
    s.setValue(QStringLiteral("manufacturerHost"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("manufacturerPort"), m_cloud.port());
    s.setValue(QStringLiteral("firmwareIdentifier"), QStringLiteral("VT-0042"));
    s.endGroup();
    s.sync();
    // The configuration is a single shared object, so the token set here goes with the info
    // requests of every uploader created later.
    ServerConfiguration::getInstance()->setLoginToken(kToken);

    m_vehicle.setParamAutoReply(false);
    // openTcpLink answers with a text that is empty on success. Without the link the vehicle would
    // receive no frames and the signature tests could only time out.
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    m_workDir = QDir::currentPath();
}

void TestFirmwareUploader::init()
{
    // Each row in an empty working directory of its own.
    static int row = 0;
    // The counter is static and runs on across the test functions, so no two rows of a run share a
    // directory.
    const QString dir = m_workDir + QStringLiteral("/row%1").arg(++row);
    QVERIFY(QDir().mkpath(dir));
    // The working directory belongs to the whole process: the uploader's relative file names and
    // those of the test both lead here.
    QVERIFY(QDir::setCurrent(dir));
    m_cloud.clearRoutes();
    m_cloud.clearRequests();
    // Frames of an earlier row would otherwise count towards the three the next one waits for.
    m_vehicle.clearFrames();
}

void TestFirmwareUploader::cleanup()
{
    // Done before the check, because a failing QCOMPARE returns at once and would leave the
    // process in the row's directory.
    QDir::setCurrent(m_workDir);
    QCOMPARE(NetworkTripwire::hits(), QStringList());
}

// Up to 100 waits of 100 ms, about 10 seconds; a wait ends early when a reply finishes. The count
// is cumulative for the spy, so a later call in the same test names the total and not the
// increase. The final comparison is for equality: one reply too many fails as well.
bool TestFirmwareUploader::waitForReplies(QSignalSpy &finished, int replies)
{
    for (int i = 0; i < 100 && finished.count() < replies; ++i)
        finished.wait(100);
    return finished.count() == replies;
}

// Each row gives the info reply, the file reply and the files already there, and expects the exact
// sequence of status words and the exact content of the directory afterwards.
void TestFirmwareUploader::downloadStatusWords_data()
{
    QTest::addColumn<int>("infoStatus");
    QTest::addColumn<QByteArray>("infoBody");
    QTest::addColumn<QString>("filePath"); // route of the firmware file, empty when none
    QTest::addColumn<HttpReply>("fileReply");
    QTest::addColumn<QStringList>("before"); // files in the working directory beforehand
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("savedApj"); // "arducopter.apj" afterwards; empty: no such file
    QTest::addColumn<QStringList>("after");   // every file of the working directory afterwards

    const QString b = base();
    const QByteArray apj = apjText("c2lnbmF0dXJl", 1);
    // The file word comes before the info word because the uploader starts the file request while
    // it handles the info reply and reports the info as received after that. The test compares the
    // order too.
    const QStringList ok{"FirmwareInfoDownloading", "FirmwareFileDownloading", "FirmwareInfoReceived",
                         "FirmwareDownloadFinished"};
    const QStringList notFound{"FirmwareInfoDownloading", "FirmwareFileDownloading", "FirmwareInfoReceived",
                               "FirmwareFileNotFound"};
    // No file request is made on this path, so the test waits for one reply instead of two.
    const QStringList failed{"FirmwareInfoDownloading", "FailedToFetchFirmwareInfo"};
    const QStringList stale{kApj};
    // Kept percent-encoded for the route and the url. The recorded requests are looked up by the
    // decoded path, with a blank in the directory name.
    const QString apjPath = QStringLiteral("/files/Copter%20Orange/arducopter-4.5.7.apj");
    const QString apjUrl = b + apjPath;

    // The url names arducopter-4.5.7.apj, the saved file is arducopter.apj.
    QTest::newRow("apj url") << 200 << info(firmware(apjUrl)) << apjPath << HttpReply::text(200, apj)
                             << QStringList() << ok << apj << QStringList{kApj};
    QTest::newRow("stale file replaced") << 200 << info(firmware(apjUrl)) << apjPath << HttpReply::text(200, apj)
                                         << stale << ok << apj << QStringList{kApj};
    // The redirect carries a usable body, and still nothing of it counts: no further word, no file
    // request, and the file from before stays.
    QTest::newRow("302") << 302 << info(firmware(apjUrl)) << apjPath << HttpReply::text(200, apj) << stale
                         << QStringList{"FirmwareInfoDownloading"} << QByteArray("old arducopter.apj") << stale;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>upstream down</html>") << QString() << HttpReply()
                              << QStringList() << failed << QByteArray() << QStringList();
    QTest::newRow("empty url") << 200 << info(firmware(QString())) << QString() << HttpReply() << QStringList()
                               << failed << QByteArray() << QStringList();
    // The name ends in .apj and the url is valid, but a service must not be able to make the
    // station read a local file.
    QTest::newRow("local file url") << 200 << info(firmware(QStringLiteral("file:///etc/hostname.apj")))
                                    << QString() << HttpReply() << QStringList() << failed << QByteArray()
                                    << QStringList();
    // The body and the file route are both good, so a file request here would succeed; the error
    // status alone has to stop it.
    QTest::newRow("info 500 with a url") << 500 << info(firmware(apjUrl)) << apjPath << HttpReply::text(200, apj)
                                         << QStringList() << failed << QByteArray() << QStringList();

    // Entries come out under their bare file names, whatever directories the archive gives.
    // README.txt and the entry with the climbing path must not appear anywhere in the directory
    // afterwards.
    const QByteArray zip = CloudFake::makeZip({{"build/CubeOrange/bin/arducopter.apj", apj},
                                               {"build/CubeOrange/bin/arducopter.bin", "bin"},
                                               {"README.txt", "read me"}, {"../../settings.json", "{}"}});
    // The archive itself stays beside the unpacked apj and bin.
    QTest::newRow("zip with apj") << 200 << info(firmware(b + "/files/copter.zip")) << "/files/copter.zip"
                                  << HttpReply::text(200, zip) << QStringList() << ok << apj
                                  << QStringList{kApj, "arducopter.bin", "copter.zip"};
    const QByteArray zipNoApj = CloudFake::makeZip({{"px4/arducopter.px4", "px4"}});
    // Unpacking works, but without an .apj there is nothing to flash. The stale one has to go, or
    // it could be taken for the new download.
    QTest::newRow("zip without apj, stale file") << 200 << info(firmware(b + "/files/copter.zip"))
                                                 << "/files/copter.zip" << HttpReply::text(200, zipNoApj) << stale
                                                 << notFound << QByteArray()
                                                 << QStringList{"arducopter.px4", "copter.zip"};
    // An archive entry above the bound, or one that does not come out whole, fails the download,
    // and the firmware unpacked before it is not left to be flashed.
    const QByteArray zipBomb = makeZipArchive({{"bin/arducopter.apj", apj}, bombEntry("bin/arducopter.bin")});
    QTest::newRow("zip bomb") << 200 << info(firmware(b + "/files/copter.zip")) << "/files/copter.zip"
                              << HttpReply::text(200, zipBomb) << stale << notFound << QByteArray()
                              << QStringList{"copter.zip"};
    // Declares ten bytes fewer than the entry holds, so what comes out does not agree with the
    // archive's own record.
    ZipEntrySpec cut{"bin/arducopter.apj", apj};
    cut.declaredSize = apj.size() - 10;
    QTest::newRow("zip entry cut short") << 200 << info(firmware(b + "/files/copter.zip")) << "/files/copter.zip"
                                         << HttpReply::text(200, makeZipArchive({cut})) << stale << notFound
                                         << QByteArray() << QStringList{"copter.zip"};
    // A file that is not an .apj is saved under its own name over the old one, but the download
    // still ends as not found, and the stale .apj is removed.
    QTest::newRow("other name, stale files") << 200 << info(firmware(b + "/files/arducopter.px4"))
                                             << "/files/arducopter.px4" << HttpReply::text(200, "px4 image")
                                             << QStringList{kApj, "arducopter.px4"} << notFound << QByteArray()
                                             << QStringList{"arducopter.px4"};
    // The error page is not saved, even though its text contains .apj, and the old firmware is
    // removed all the same.
    QTest::newRow("404, stale file") << 200 << info(firmware(apjUrl)) << apjPath
                                     << HttpReply::text(404, "not here .apj") << stale << notFound << QByteArray()
                                     << QStringList();
    // The connection ends before the announced body is complete; the part that did arrive must not
    // be kept as firmware.
    QTest::newRow("connection lost mid body")
        << 200 << info(firmware(apjUrl)) << apjPath << HttpReply::close(HttpReply::CloseMidBody, 200, apj + apj)
        << stale << notFound << QByteArray() << QStringList();
    // The digest is given in upper case, so the comparison has to ignore case.
    QTest::newRow("digest match") << 200 << info(firmware(apjUrl, "Copter", sha256Hex(apj).toUpper())) << apjPath
                                  << HttpReply::text(200, apj) << QStringList() << ok << apj << QStringList{kApj};
    // A well-formed digest of other content: the text with one blank added. The finished download
    // is thrown away, and the stale file with it.
    QTest::newRow("digest mismatch, stale file")
        << 200 << info(firmware(apjUrl, "Copter", sha256Hex(apj + " "))) << apjPath << HttpReply::text(200, apj)
        << stale << notFound << QByteArray() << QStringList();
    // The digest covers what was downloaded, which is the archive and not the .apj inside it. It
    // is checked before unpacking: neither the archive nor any of its entries is left.
    QTest::newRow("zip digest mismatch") << 200 << info(firmware(b + "/files/copter.zip", "Copter", sha256Hex(apj)))
                                         << "/files/copter.zip" << HttpReply::text(200, zip) << QStringList()
                                         << notFound << QByteArray() << QStringList();
    // Not 64 hex digits: no digest the file could be checked against.
    QTest::newRow("digest not hex") << 200 << info(firmware(apjUrl, "Copter", sha256Hex(apj).left(63) + "g"))
                                    << apjPath << HttpReply::text(200, apj) << QStringList() << ok << apj
                                    << QStringList{kApj};
}

// Drives one download from the info request to the last status word. It then checks the words, the
// files on disk, the uploader's own state and what the service received.
void TestFirmwareUploader::downloadStatusWords()
{
    QFETCH(int, infoStatus);
    QFETCH(QByteArray, infoBody);
    QFETCH(QString, filePath);
    QFETCH(HttpReply, fileReply);
    QFETCH(QStringList, before);
    QFETCH(QStringList, words);
    QFETCH(QByteArray, savedApj);
    QFETCH(QStringList, after);

    // The content is "old " and the name, so a file left alone, as in the 302 row, can be told
    // from a new one.
    for (const QString &name : before)
        QVERIFY(writeFileBytes(name, "old " + name.toUtf8()));
    HttpReply infoReply = HttpReply::json(infoStatus, infoBody);
    m_cloud.route("GET", kInfoPath, infoReply);
    if (!filePath.isEmpty())
        m_cloud.route("GET", filePath, fileReply);

    FirmwareUploader uploader;
    // The requests go on the cloud request path of this thread.
    QNetworkAccessManager *network = CloudRequest::manager();
    QVERIFY(network);
    // The spies and the log capture are in place before the request goes out, so the first word,
    // sent as the request starts, is caught as well.
    QSignalSpy status(&uploader, &FirmwareUploader::firmwareDownloadStatus);
    QSignalSpy listChanged(&uploader, &FirmwareUploader::availableFirmwareListChanged);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    MessageCapture log;

    uploader.downloadLatestFirmwareInfo(QStringLiteral("CubeOrange"));
    // The expected words decide how many replies there will be: info and file, or just the info.
    const bool fileFetched = words.contains(QStringLiteral("FirmwareFileDownloading"));
    QVERIFY(waitForReplies(finished, fileFetched ? 2 : 1));

    QStringList got;
    // The const view keeps the loop from detaching the spy's list and copying it.
    for (const QList<QVariant> &s : qAsConst(status))
        got << s.at(0).toString();
    QCOMPARE(got, words);
    // Each info reply other than the redirect sets the list anew, even one that is an error or not
    // JSON.
    QCOMPARE(listChanged.count(), infoStatus == 302 ? 0 : 1);
    // A missing file reads as empty, which is how the table says that there must be none.
    QCOMPARE(readFileBytes(kApj), savedApj);
    // The path is set only by a finished download. After a failure it stays empty, so that nothing
    // can be flashed from it.
    QCOMPARE(uploader.getFirmwareFilePath(), got.last() == QLatin1String("FirmwareDownloadFinished") ? kApj : QString());
    // The last word says the file may be flashed exactly when it was saved.
    QCOMPARE(FirmwareUploader::downloadStatusReady(got.last()), uploader.getFirmwareFilePath() == kApj);
    // entryList has an order of its own; the plain sort gives the one the table is written in.
    QStringList files = QDir().entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, after);
    if (infoStatus == 302 || infoStatus == 500)
        QCOMPARE(uploader.getVersion(), QString()); // nothing taken from a redirect or an error

    // Exactly one info request, with the login token as a Bearer header.
    const QList<HttpRequest> infoRequests = m_cloud.requestsTo(kInfoPath);
    QCOMPARE(infoRequests.size(), 1);
    QCOMPARE(infoRequests.first().header("Authorization"), "Bearer " + kToken.toUtf8());
    QCOMPARE(infoRequests.first().header("Content-Type"), QByteArray("application/json"));
    // Rows without a file route have no path to look up. For the others the path is decoded first,
    // so %20 becomes a blank.
    const QList<HttpRequest> fileRequests =
        filePath.isEmpty() ? QList<HttpRequest>() : m_cloud.requestsTo(QUrl::fromPercentEncoding(filePath.toUtf8()));
    QCOMPARE(fileRequests.size(), fileFetched ? 1 : 0);
    // The file address comes out of the reply and may lie on another host, so the login token must
    // not travel with this request.
    if (fileFetched)
        QCOMPARE(fileRequests.first().header("Authorization"), QByteArray());
    // The capture has run since before the request; the token must not have been written to the
    // log along the way.
    QVERIFY(log.firstContaining(kToken).isNull());
    // Replies are children of the network manager until they are deleted. deleteLater takes effect
    // in the event loop, hence the retrying check; one reply left over would stay for as long as
    // the manager lives.
    QTRY_VERIFY(network->findChildren<QNetworkReply *>().isEmpty());
}

// A second info request while the first is under way: only the second's reply counts, and the
// dropped reply is released too.
void TestFirmwareUploader::newerRequestsDropTheOlder()
{
    const QString b = base();
    const QByteArray apj = apjText("c2ln", 1);
    m_cloud.route("GET", kInfoPath, HttpReply::json(200, info(firmware(b + "/f/arducopter.apj"))));
    m_cloud.route("GET", "/f/arducopter.apj", HttpReply::text(200, apj));
    // With the replies held, the first request is certain to be still under way when the second
    // one starts.
    m_cloud.setHolding(true);
    FirmwareUploader uploader;
    // The requests go on the cloud request path of this thread.
    QNetworkAccessManager *network = CloudRequest::manager();
    QSignalSpy status(&uploader, &FirmwareUploader::firmwareDownloadStatus);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);

    uploader.downloadLatestFirmwareInfo(QStringLiteral("CubeOrange"));
    // The first request must have reached the service before it is dropped, or the count of two
    // below could not be relied on.
    QVERIFY(m_cloud.waitForRequests(1));
    uploader.downloadLatestFirmwareInfo(QStringLiteral("CubeOrange"));
    QVERIFY(m_cloud.waitForRequests(2));
    // Holding ends before the release: the file request that follows the info reply would
    // otherwise be parked in turn and the test would time out.
    m_cloud.setHolding(false);
    m_cloud.releaseHeld();
    QVERIFY(waitForReplies(finished, 3)); // the aborted one, the second info, the file
    QStringList got;
    for (const QList<QVariant> &s : qAsConst(status))
        got << s.at(0).toString();
    // The info word comes twice, once for each call, but the rest of the sequence comes once. A
    // dropped reply that was still handled would add a failure or a second file request.
    QCOMPARE(got, (QStringList{"FirmwareInfoDownloading", "FirmwareInfoDownloading", "FirmwareFileDownloading",
                               "FirmwareInfoReceived", "FirmwareDownloadFinished"}));
    QCOMPARE(m_cloud.requestsTo("/f/arducopter.apj").size(), 1);
    QCOMPARE(readFileBytes(kApj), apj);
    QTRY_VERIFY(network->findChildren<QNetworkReply *>().isEmpty());
}

// Follows the list from the info reply through two picks to clear. The finished and status spies
// run on, so the expected number of replies grows from 2 to 3 to 4.
void TestFirmwareUploader::firmwareListAndPick()
{
    const QString b = base();
    const QByteArray planeImage = apjText("cGxhbmU=", 2);
    // The 7 is no object and must be skipped without losing the rover entry behind it. The copter
    // element has no digest, the plane one matches its file, and the rover one belongs to other
    // content.
    const QJsonArray list{firmware(b + "/f/copter.apj", "Copter-4.5.7"),
                          firmware(b + "/f/plane.apj", "Plane-4.4", sha256Hex(planeImage), "4.4.0"), 7,
                          firmware(b + "/f/rover.apj", "Rover-4.2", sha256Hex("other"), "4.2.1")};
    // The active firmware has no url, so the call ends with a failure word. The list must be
    // filled nevertheless, because the operator can still pick from it.
    m_cloud.route("GET", kInfoPath, HttpReply::json(200, info(firmware(QString(), "none"), list)));
    m_cloud.route("GET", "/f/plane.apj", HttpReply::text(200, planeImage));
    m_cloud.route("GET", "/f/rover.apj", HttpReply::text(200, planeImage));

    FirmwareUploader uploader;
    // The requests go on the cloud request path of this thread.
    QNetworkAccessManager *network = CloudRequest::manager();
    QSignalSpy status(&uploader, &FirmwareUploader::firmwareDownloadStatus);
    QSignalSpy listChanged(&uploader, &FirmwareUploader::availableFirmwareListChanged);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    uploader.downloadLatestFirmwareInfo(QStringLiteral("CubeOrange"));
    uploader.downloadLatestFirmwareInfo(QStringLiteral("CubeOrange")); // the file signal stays connected once
    // Two replies: the one aborted by the second call and the second call's own.
    QVERIFY(waitForReplies(finished, 2));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("FailedToFetchFirmwareInfo"));
    QCOMPARE(uploader.availableFirmwareList(), (QStringList{"Copter-4.5.7", "Plane-4.4", "Rover-4.2"}));
    QCOMPARE(uploader.property("availableFirmwareList").toStringList(), uploader.availableFirmwareList());
    // The dropped reply did not touch the list.
    QCOMPARE(listChanged.count(), 1);

    // The lookup goes by the build name and also makes the found element the current one: its
    // version, and the digest used for the download below, are taken over here.
    QCOMPARE(uploader.getFirmwareURL(QStringLiteral("Plane-4.4")), b + "/f/plane.apj");
    QCOMPARE(uploader.getVersion(), QStringLiteral("4.4.0"));
    // The start of a name is no match. The answer is empty, and the version from the last
    // successful lookup stays as it was.
    QCOMPARE(uploader.getFirmwareURL(QStringLiteral("Plane")), QString());
    QCOMPARE(uploader.getVersion(), QStringLiteral("4.4.0"));

    // The picked element's digest is the one the file must match.
    status.clear();
    // The uploader listens to its own signal and starts the download from it. It has to be
    // connected once, although the info was requested twice.
    emit uploader.downlodThisFile(b + "/f/plane.apj");
    QVERIFY(waitForReplies(finished, 3));
    // Two words, requested and finished. A signal connected twice would have started two downloads
    // and given more.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(1).at(0).toString(), QStringLiteral("FirmwareDownloadFinished"));
    QCOMPARE(readFileBytes(kApj), planeImage);
    // Picking the rover makes its digest the current one. The route serves the plane image, so the
    // check has to fail and take away the file saved by the previous pick.
    QCOMPARE(uploader.getFirmwareURL(QStringLiteral("Rover-4.2")), b + "/f/rover.apj");
    emit uploader.downlodThisFile(b + "/f/rover.apj");
    QVERIFY(waitForReplies(finished, 4));
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("FirmwareFileNotFound"));
    QVERIFY(!QFileInfo::exists(kApj));
    // One request for each of the two picks.
    QCOMPARE(m_cloud.requestsTo("/f/").size(), 2);

    uploader.clear();
    QCOMPARE(uploader.availableFirmwareList(), QStringList());
    // Emptying the list is reported too, so that a view bound to it follows.
    QCOMPARE(listChanged.count(), 2);
}

// None of these is an http or https address with a host. The one without a scheme looks like a
// host but parses as a relative path, and the last has the right scheme and an empty host.
void TestFirmwareUploader::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file url") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("qrc") << QStringLiteral("qrc:/localFiles/manifest.json.gz");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/arducopter.apj");
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.1/arducopter.apj");
    QTest::newRow("empty") << QString();
    QTest::newRow("no host") << QStringLiteral("http:///arducopter.apj");
}

// A refused address is answered within the call itself: the status is compared without running the
// event loop. A second, good download then shows that nothing was sent for the first.
void TestFirmwareUploader::onlyWebAddressesAreFetched()
{
    QFETCH(QString, url);
    // Firmware from before; a refused address removes it just as a failed download does.
    QVERIFY(writeFileBytes(kApj, "old"));
    m_cloud.route("GET", "/marker/arducopter.apj", HttpReply::text(200, "marker"));
    FirmwareUploader uploader;
    QSignalSpy status(&uploader, &FirmwareUploader::firmwareDownloadStatus);
    uploader.downloadLatestFirmwareFile(url);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).toString(), QStringLiteral("FirmwareFileNotFound"));
    QVERIFY(!QFileInfo::exists(kApj));
    QCOMPARE(uploader.getFirmwareFilePath(), QString());
    // Barrier: the marker download is the first request the service sees.
    uploader.downloadLatestFirmwareFile(base() + "/marker/arducopter.apj");
    // One word from the refused address and two from the marker download.
    QTRY_COMPARE(status.count(), 3);
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("FirmwareDownloadFinished"));
    // Had the refused address caused a request to the service, it would have arrived ahead of the
    // marker.
    QCOMPARE(m_cloud.requestCount(), 1);
    QCOMPARE(m_cloud.requests().first().path, QByteArray("/marker/arducopter.apj"));
}

void TestFirmwareUploader::fileUrlBecomesLocalPath_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // A drive letter means something only where there are drives.
#ifdef Q_OS_WIN
    const QString drivePath = QStringLiteral("C:/Firmware/arducopter.apj");
#else
    const QString drivePath = QStringLiteral("/C:/Firmware/arducopter.apj");
#endif
    QTest::newRow("drive path") << QStringLiteral("file:///C:/Firmware/arducopter.apj") << drivePath;
    QTest::newRow("unix path") << QStringLiteral("file:///home/op/fw/copter.apj")
                               << QStringLiteral("/home/op/fw/copter.apj");
    // Percent encoding is undone, so %20 becomes the blank of the real directory name.
    QTest::newRow("encoded blank") << QStringLiteral("file:///home/op/fw%20v2/copter.apj")
                                   << QStringLiteral("/home/op/fw v2/copter.apj");
    // Just the prefix at the start is taken off; replacing the text wherever it occurs would
    // damage this file name.
    QTest::newRow("file:/// inside the name") << QStringLiteral("file:///home/op/file:///x.apj")
                                              << QStringLiteral("/home/op/file:///x.apj");
    // A plain path passes through unchanged, which lets callers give either form.
    QTest::newRow("plain path") << QStringLiteral("/srv/fw/copter.apj") << QStringLiteral("/srv/fw/copter.apj");
}

void TestFirmwareUploader::fileUrlBecomesLocalPath()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    FirmwareUploader uploader;
    uploader.setFirmwareURL(given);
    QCOMPARE(uploader.getFirmwareFilePath(), stored);
}

// Checks the fraction written to the progress item, the cases without a usable total, a real
// download and an item that disappears.
void TestFirmwareUploader::progress()
{
    FirmwareUploader uploader;
    uploader.downloadProgress(5, 10); // no item: nothing to do
    auto item = std::make_unique<QQuickItem>();
    // Set by property name, the way a QML page does it; the uploader does not take ownership of
    // the item.
    uploader.setProperty("progressBar", QVariant::fromValue(item.get()));
    QCOMPARE(uploader.progressBar(), item.get());
    // Qt reports -1 when the length of a download is unknown, and 0 would mean a division by zero.
    // In both cases the item must not be touched: the property named value does not even exist
    // yet.
    uploader.downloadProgress(5, 0);
    uploader.downloadProgress(5, -1);
    QVERIFY(!item->property("value").isValid());
    // 50 of 200 gives 0.25. The item declares no such property, so it is created as a dynamic one
    // with this first write.
    uploader.downloadProgress(50, 200);
    QCOMPARE(item->property("value").toFloat(), 0.25f);

    // A real download ends at the whole.
    const QByteArray image = pattern(300 * 1024, 3);
    m_cloud.route("GET", "/big/arducopter.apj", HttpReply::text(200, image));
    QSignalSpy status(&uploader, &FirmwareUploader::firmwareDownloadStatus);
    uploader.downloadLatestFirmwareFile(base() + "/big/arducopter.apj");
    // The requested word and the final one; by then the last progress report has put the bar at 1.
    QTRY_COMPARE(status.count(), 2);
    QCOMPARE(status.last().at(0).toString(), QStringLiteral("FirmwareDownloadFinished"));
    QCOMPARE(item->property("value").toFloat(), 1.0f);
    QCOMPARE(readFileBytes(kApj), image);

    // The page's item may go away first.
    item.reset();
    // The uploader's pointer turns null when the item is destroyed from outside, so a late
    // progress report finds no item and does nothing.
    QVERIFY(!uploader.progressBar());
    uploader.downloadProgress(1, 2);
}

// Each row gives a signed file and the two things the vehicle must receive for it: the digest of
// the text without its signature line, and the signature as exactly 256 bytes.
void TestFirmwareUploader::digestAndSignatureAtTheVehicle_data()
{
    QTest::addColumn<QByteArray>("text"); // the firmware file; "missing" for none
    QTest::addColumn<bool>("viaFileUrl");
    QTest::addColumn<bool>("signedRunFirst"); // a signed file is checked first, in the same uploader
    QTest::addColumn<QByteArray>("stripped"); // what the digest covers
    QTest::addColumn<QByteArray>("signature"); // the 256 bytes sent

    const QByteArray sig = pattern(256, 9);
    const QByteArray b64 = sig.toBase64();
    QByteArray text = apjText(b64, 0);
    QTest::newRow("signature first") << text << false << false << withoutSignatureLine(text) << sig;
    text = apjText(b64, 3);
    QTest::newRow("signature in the middle") << text << false << false << withoutSignatureLine(text) << sig;
    QTest::newRow("through a file url") << text << true << false << withoutSignatureLine(text) << sig;
    // The expected digest keeps the carriage returns of the remaining lines. Reading the file in
    // text mode or normalising its line ends would change the digest.
    text = apjText(b64, 2, "\r\n");
    QTest::newRow("windows line ends") << text << false << false << withoutSignatureLine(text) << sig;
    // Of 300 bytes the first 256 are sent; with the same seed these equal a pattern of 256.
    text = apjText(pattern(300, 4).toBase64(), 1);
    QTest::newRow("long signature cut") << text << false << false << withoutSignatureLine(text) << pattern(256, 4);
    // 100 bytes are filled up with 156 zero bytes to the full 256.
    text = apjText(pattern(100, 5).toBase64(), 1);
    QTest::newRow("short signature") << text << false << false << withoutSignatureLine(text)
                                     << pattern(100, 5) + QByteArray(156, '\0');
    // A second check after a signed file sends this file's values, nothing of the first.
    text = apjText(pattern(256, 6).toBase64(), 2);
    QTest::newRow("after a signed file") << text << false << true << withoutSignatureLine(text) << pattern(256, 6);
}

// Has the vehicle record the frames of one check and compares them field by field with the row's
// digest and signature.
void TestFirmwareUploader::digestAndSignatureAtTheVehicle()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, viaFileUrl);
    QFETCH(bool, signedRunFirst);
    QFETCH(QByteArray, stripped);
    QFETCH(QByteArray, signature);

    // Digest and signature travel in the same kind of message, so this one filter catches both;
    // the type field tells them apart.
    const auto isKey = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; };
    FirmwareUploader uploader;
    if (signedRunFirst) {
        QVERIFY(writeFileBytes(QStringLiteral("signed.apj"), apjText(pattern(256, 1).toBase64(), 0)));
        uploader.setFirmwareURL(QStringLiteral("signed.apj"));
        uploader.testFirmwareUploader();
        QVERIFY(m_vehicle.waitForFrames(isKey, 3));
        // Frame 0 is the digest, so frame 1 holds the first half of the signature. This makes sure
        // that the first file's signature really was loaded before the second file is chosen.
        QCOMPARE(keyData(m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER).at(1), 128), pattern(128, 1));
        // The frames of the first run must not count towards the three expected for the second.
        m_vehicle.clearFrames();
    }
    // The directory has a blank in its name, so the row with a file url also covers the decoding
    // of %20.
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("fw dir/CubeOrange.apj"));
    QVERIFY(QDir().mkpath(QStringLiteral("fw dir")));
    if (text != "missing")
        QVERIFY(writeFileBytes(path, text));
    uploader.setFirmwareURL(viaFileUrl ? QUrl::fromLocalFile(path).toString() : path);
    QCOMPARE(uploader.getFirmwareFilePath(), path);

    uploader.testFirmwareUploader();
    QVERIFY(m_vehicle.waitForFrames(isKey, 3));
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    // One digest frame followed by two signature frames, in that order; the indexes below depend
    // on it.
    QCOMPARE(frames.size(), 3);
    const auto hash = frames.at(0).decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(hash.type), 4);
    QCOMPARE(int(hash.total), 32);
    // The digest is sent as its 32 raw bytes and not as hex text.
    QCOMPARE(keyData(frames.at(0), 32), QCryptographicHash::hash(stripped, QCryptographicHash::Sha256));
    // The signature does not fit into one message. It goes out as two halves of 128 bytes with
    // index 0 and 1: bytes 0 to 127 and bytes 128 to 255.
    for (int half = 0; half < 2; ++half) {
        const auto key = frames.at(1 + half).decode<mavlink_npnt_key_transfer_t>();
        QCOMPARE(int(key.type), 3);
        QCOMPARE(int(key.index), half);
        QCOMPARE(keyData(frames.at(1 + half), 128), signature.mid(128 * half, 128));
    }
    // The firmware file is left as it was, and no copy stays behind.
    if (text != "missing")
        QCOMPARE(readFileBytes(path), text);
    // Shows that the signature line was not cut out by way of a second file in the firmware's
    // directory.
    QCOMPARE(QDir(QStringLiteral("fw dir")).entryList(QDir::Files),
             text == "missing" ? QStringList() : QStringList{QStringLiteral("CubeOrange.apj")});
}

// Verify Signature on a file that gives the vehicle nothing to check says why and sends nothing
// (not the digest of nothing and a zero signature). The barrier: a good check sent afterwards is
// the first the vehicle sees.
void TestFirmwareUploader::signatureCheckRefused_data()
{
    QTest::addColumn<QByteArray>("text"); // the firmware file; "missing" for none
    QTest::addColumn<QString>("why");
    // An empty signature makes apjText leave the line out; the index given with it has no effect.
    QTest::newRow("no signature line") << apjText(QByteArray(), 0) << "the file carries no firmware signature";
    // The star is not part of the base64 alphabet, so decoding has to reject the text and not skip
    // the character.
    QTest::newRow("signature not base64") << apjText("not*base64", 1) << "the file's firmware signature is not readable";
    // Nothing but padding: it has the look of base64 but decodes to no bytes, which must not be
    // sent as a signature made of zeros.
    QTest::newRow("signature of nothing") << apjText("====", 1) << "the file's firmware signature is not readable";
    QTest::newRow("file gone") << QByteArray("missing") << "the file cannot be read";
}

// Checks a signed file, then the refused one through both calls, then a good one, and looks at
// what arrived after the first.
void TestFirmwareUploader::signatureCheckRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    const auto isKey = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; };
    FirmwareUploader uploader;
    // A signed file checked before: its signature must not be sent for the next file.
    QVERIFY(writeFileBytes(QStringLiteral("signed.apj"), apjText(pattern(256, 1).toBase64(), 0)));
    uploader.setFirmwareURL(QStringLiteral("signed.apj"));
    // Compares a part of the line, which is enough to tell the sent answer from a refusal.
    QVERIFY(uploader.verifySignature(true).contains(QStringLiteral(" sent to the vehicle for checking.")));
    QVERIFY(m_vehicle.waitForFrames(isKey, 3));
    m_vehicle.clearFrames();

    // In the missing row nothing is written, and the row's directory started out empty, so the
    // file cannot exist.
    if (text != "missing")
        QVERIFY(writeFileBytes(QStringLiteral("CubeOrange.apj"), text));
    uploader.setFirmwareURL(QStringLiteral("CubeOrange.apj"));
    QCOMPARE(uploader.verifySignature(true),
             QString::fromUtf8("<br>• Not sent to the vehicle: %1 (CubeOrange.apj).").arg(why));
    // The direct call must refuse as well, not just verifySignature, which wraps the answer for
    // the operator.
    uploader.testFirmwareUploader();

    // Seed 8 against seed 1 of the earlier file, so the frames show whose signature they carry.
    const QByteArray good = apjText(pattern(256, 8).toBase64(), 2);
    QVERIFY(writeFileBytes(QStringLiteral("good.apj"), good));
    uploader.setFirmwareURL(QStringLiteral("good.apj"));
    uploader.testFirmwareUploader();
    QVERIFY(m_vehicle.waitForFrames(isKey, 3));
    const QList<FakeVehicle::Frame> sent = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    // The link keeps the order. Frames sent for the refused file would have come before these and
    // would have changed the count or the first digest.
    QCOMPARE(sent.size(), 3);
    QCOMPARE(keyData(sent.at(0), 32), QCryptographicHash::hash(withoutSignatureLine(good), QCryptographicHash::Sha256));
    QCOMPARE(keyData(sent.at(1), 128), pattern(256, 8).left(128));
}

// A firmware file is checked when the operator chooses it: one the station cannot flash is refused
// then, with the reason, and does not become the file to verify or flash.
void TestFirmwareUploader::firmwareFileCheckedWhenChosen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text"); // "missing" for no file
    QTest::addColumn<QString>("why");     // empty: accepted

    // 1001 bytes, the value the size messages in the table refer to.
    QByteArray image(1001, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 17 + 5) & 0xFF);
    // The stream without qCompress's four-byte length prefix, in base64, as a firmware file holds
    // it.
    const QString packed = QString::fromLatin1(qCompress(image).mid(4).toBase64());
    // Starts from a valid file and lays the extra keys over it. insert replaces an existing key,
    // so a row can spoil a single value and leave the rest good.
    const auto apj = [&](const QJsonObject &extra) {
        QJsonObject o{{"board_id", 9}, {"image_size", image.size()}, {"image", packed}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return QJsonDocument(o).toJson();
    };
    QTest::newRow("good apj") << "copter.apj" << apj({}) << "";
    QTest::newRow("good px4") << "copter.px4" << apj({}) << "";
    // A .bin is taken as the raw image, without JSON around it; the same bytes would be refused
    // under .apj.
    QTest::newRow("binary image") << "copter.bin" << image << "";
    // 60 characters end in the middle of the object, so the JSON parser fails before any key is
    // looked at.
    QTest::newRow("apj cut short") << "copter.apj" << apj({}).left(60) << "Supplied file is not a valid JSON document";
    QTest::newRow("apj without image") << "copter.apj" << QByteArray(R"({"board_id": 9, "image_size": 1001})")
                                       << "Firmware file missing required key: The following required keys are missing: image";
    // Decodes as base64 but is no zlib data, so unpacking gives an image of length 0.
    QTest::newRow("image not packed") << "copter.apj" << apj({{"image", "bm90IHppcA=="}})
                                      << "Firmware Image has 0 length image";
    // The file unpacks, but its 1001 bytes do not agree with the 2000 it states.
    QTest::newRow("image of another size") << "copter.apj" << apj({{"image_size", 2000}})
                                           << "Extracted image size 2000 does not match with stored size: Expected(2000) Actual(1001)";
    // The key is there but holds a string where a number is required; the message names both
    // types.
    QTest::newRow("board id as text") << "copter.apj" << apj({{"board_id", "9"}}) << "Firmware file has invalid key: Incorrect value type - key:type:expected board_id:String:Double";
    QTest::newRow("empty binary") << "copter.bin" << QByteArray("") << "copter.bin is empty";
    // Refused because of its extension, with no look at the content.
    QTest::newRow("other kind") << "copter.zip" << QByteArray("PK") << "Unsupported file format";
    QTest::newRow("no such file") << "copter.apj" << QByteArray("missing") << "Unable to open firmware file";
}

// Chooses the file through a url, as a file dialog gives it, and checks both the answer and which
// path the uploader holds afterwards.
void TestFirmwareUploader::firmwareFileCheckedWhenChosen()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, why);
    QVERIFY(QDir().mkpath(QStringLiteral("chosen")));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("chosen/") + name);
    QFile::remove(path);
    if (text != "missing")
        QVERIFY(writeFileBytes(path, text));
    FirmwareUploader uploader;
    // Stands for an earlier choice. It need not exist, as setFirmwareURL does not check the file;
    // a refusal must leave this path in place.
    uploader.setFirmwareURL(QStringLiteral("earlier.apj"));
    const QString answer = uploader.chooseFirmwareFile(QUrl::fromLocalFile(path).toString());
    if (why.isEmpty()) {
        QCOMPARE(answer, QString());
        QCOMPARE(uploader.getFirmwareFilePath(), path);
    } else {
        // The answer begins with the bare file name, without its directory, and the reason follows
        // somewhere behind it.
        QVERIFY2(answer.startsWith(name + QStringLiteral(" is no firmware this station can flash: ")) && answer.contains(why),
                 qPrintable(answer));
        QCOMPARE(uploader.getFirmwareFilePath(), QStringLiteral("earlier.apj"));
    }
    // The check writes nothing beside the file.
    QCOMPARE(QDir(QStringLiteral("chosen")).entryList(QDir::Files),
             text == "missing" ? QStringList() : QStringList{name});
}

// FirmwareDownloadFinished is the one word that makes the firmware ready. An unknown or empty word
// gives an empty line and is not ready, so a word added later cannot release a file by accident.
void TestFirmwareUploader::statusLinesAndReadiness_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ready");
    QTest::newRow("info requested") << "FirmwareInfoDownloading"
                                    << QString::fromUtf8("<br>• Downloading firmware info from server.") << false;
    QTest::newRow("info received") << "FirmwareInfoReceived" << QString::fromUtf8("<br>• Firmware information received.")
                                   << false;
    QTest::newRow("no info") << "FailedToFetchFirmwareInfo" << QString::fromUtf8("<br>• Failed to download firmware info")
                             << false;
    QTest::newRow("file requested") << "FirmwareFileDownloading" << QString::fromUtf8("<br>• Downloading firmware file.")
                                    << false;
    QTest::newRow("no file") << "FirmwareFileNotFound" << QString::fromUtf8("<br>• Firmware file not found.") << false;
    QTest::newRow("file saved") << "FirmwareDownloadFinished" << QString::fromUtf8("<br>• Firmware parsing completede.")
                                << true;
    QTest::newRow("unknown word") << "FirmwareSomethingElse" << QString() << false;
    QTest::newRow("empty word") << "" << QString() << false;
}

void TestFirmwareUploader::statusLinesAndReadiness()
{
    QFETCH(QString, word);
    QFETCH(QString, line);
    QFETCH(bool, ready);
    // Both functions are static and depend on the word alone, so no uploader is needed.
    QCOMPARE(FirmwareUploader::downloadStatusText(word), line);
    QCOMPARE(FirmwareUploader::downloadStatusReady(word), ready);
}

// The link is checked before the file: with both lacking, the operator is told to connect the
// vehicle first. The frames column counts what the call itself may send.
void TestFirmwareUploader::verifySignature_data()
{
    QTest::addColumn<bool>("linkOpen");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("frames");
    QTest::newRow("no link") << false << true
                             << QString::fromUtf8("<br>• Connect the vehicle to verify the firmware signature.") << 0;
    QTest::newRow("no link, no file") << false << false
                                      << QString::fromUtf8("<br>• Connect the vehicle to verify the firmware signature.")
                                      << 0;
    QTest::newRow("no file") << true << false << QString::fromUtf8("<br>• Choose or download a firmware first.") << 0;
    QTest::newRow("sent") << true << true
                          << QString::fromUtf8("<br>• Firmware digest and signature of %1 sent to the vehicle for checking.")
                                 .arg(QStringLiteral("CubeOrange.apj"))
                          << 3;
}

// Calls verifySignature once and then sends a known check as a barrier, so that sending nothing
// can be shown without waiting for a timeout.
void TestFirmwareUploader::verifySignature()
{
    QFETCH(bool, linkOpen);
    QFETCH(bool, withFile);
    QFETCH(QString, line);
    QFETCH(int, frames);
    const auto isKey = [](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; };
    const QByteArray text = apjText(pattern(256, 2).toBase64(), 1);
    // Written even for the rows without a file, since the barrier check needs it; those rows just
    // do not tell the uploader about it.
    QVERIFY(writeFileBytes(QStringLiteral("CubeOrange.apj"), text));
    FirmwareUploader uploader;
    if (withFile)
        uploader.setFirmwareURL(QStringLiteral("CubeOrange.apj"));
    QCOMPARE(uploader.verifySignature(linkOpen), line);

    // The barrier: a check sent afterwards; whatever the call above sent arrived before it.
    uploader.setFirmwareURL(QStringLiteral("CubeOrange.apj"));
    uploader.testFirmwareUploader();
    // Three frames belong to the barrier, so a refused call gives 3 in total and a sent one 6.
    QVERIFY(m_vehicle.waitForFrames(isKey, frames + 3));
    const QList<FakeVehicle::Frame> sent = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QCOMPARE(sent.size(), frames + 3);
    // Both checks use the same file, so the first frame is its digest whether it comes from the
    // call or from the barrier.
    QCOMPARE(keyData(sent.at(0), 32), QCryptographicHash::hash(withoutSignatureLine(text), QCryptographicHash::Sha256));
    if (frames > 0)
        QCOMPARE(keyData(sent.at(1), 128), pattern(256, 2).left(128));
}

QTEST_MAIN(TestFirmwareUploader)
#include "tst_firmwareuploader.moc"
