// Permission artefacts signed at test time, loaded by the NPNT handler from a chosen file or a
// bundle archive; what reaches the fake vehicle (id, window, fence, the artefact file) is checked
// there.

#include "base/cloudrequest.h"
#include "artefactsigner.h"
#include "cloudfake.h"
#include "fakevehicle.h"
#include "linkfixture.h"
#include "testfiles.h"
#include "ziparchive.h"
#include "app/mainwindowglobalcontext.h"
#include "npnt/libnpnthandler.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/zorv_commander.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QtTest>

#include <cstring>

// Drives the permission handler end to end against a fake vehicle on a TCP link and a fake
// artefact server. Artefacts are signed during the run, handed over as a chosen file, a zip in the
// plan's folder or a server reply, and judged by the handler's status fields, its signals and the
// frames and requests that arrive. The handler is new in each case, but the vehicle, the mission
// data and the commander are shared, so init() resets them first. Absence is proved by ordering: a
// marker frame or marker request is sent last and must arrive with nothing unwanted before it.
Q_DECLARE_METATYPE(ZipEntrySpec)

namespace {

// The artefacts built here name this drone unless a case sets another uuid, so init() reports the
// same id for the connected drone and a case must change one side to get a mismatch.
const QString kDrone = QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555");

QList<QGeoCoordinate> toPlan(const QList<QPair<QString, QString>> &fence)
{
    return ArtefactSigner::coordinates(fence);
}

// The artefact's coordinates are read at float precision.
bool sameCoordinates(const QList<QGeoCoordinate> &a, const QList<QGeoCoordinate> &b)
{
    // The lists must match in length and order; the same polygon started from another vertex
    // counts as different.
    if (a.size() != b.size())
        return false;
    // A float near 77.2 has steps of 2^-17, about 0.0000076 degrees, so rounding moves a longitude
    // by at most about 0.0000038. The 0.00001 bound accepts that loss and still notices a shift of
    // a couple of metres.
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i].latitude() - b[i].latitude()) > 1e-5 || qAbs(a[i].longitude() - b[i].longitude()) > 1e-5)
            return false;
    return true;
}

bool isCommand(const FakeVehicle::Frame &f, int command)
{
    // The message id is tested first because the payload can be read as a command transfer only
    // when the frame is one; the short circuit keeps other frames from being decoded as the wrong
    // struct.
    return f.msgid == MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER && f.decode<mavlink_npnt_command_transfer_t>().command == command;
}

QList<mavlink_npnt_command_transfer_t> commandsOf(const FakeVehicle &v, int command)
{
    // Arrival order is kept, so first() is the earliest such command since the frames were last
    // cleared, and size() shows whether a command was repeated.
    QList<mavlink_npnt_command_transfer_t> out;
    for (const FakeVehicle::Frame &f : v.frames())
        if (isCommand(f, command))
            out.append(f.decode<mavlink_npnt_command_transfer_t>());
    return out;
}

// Returns the parameter names in arrival order. When `values` is given, one value is appended per
// name, so index i in both lists belongs to the same frame; the caller must pass an empty list for
// that to hold.
QStringList paramSets(const FakeVehicle &v, QList<float> *values = nullptr)
{
    QStringList names;
    for (const FakeVehicle::Frame &f : v.framesOf(MAVLINK_MSG_ID_PARAM_SET)) {
        const auto p = f.decode<mavlink_param_set_t>();
        // A param_id fills 16 bytes and has no terminating zero when the name uses them all, so
        // the length is bounded instead of trusting a terminator.
        names.append(QString::fromLatin1(p.param_id, int(strnlen(p.param_id, 16))));
        if (values)
            values->append(p.param_value);
    }
    return names;
}

// Reads the first eight data bytes as a little-endian number by walking from the highest byte
// down. With data[0] = 0x10, data[1] = 0x27 and zeros above, the last two rounds give 0x27 and
// then 0x2710, which is 10000 seconds.
qint64 secondsIn(const mavlink_npnt_command_transfer_t &c)
{
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | c.data[i];
    return qint64(v);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before every case and
// every data row. That order matters here: the link opened in initTestCase() serves the whole run,
// so the case that closes it has to stay at the end.
class TestLibNpntHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void bundle_data();
    void bundle();
    void droneIdDiffers_data();
    void droneIdDiffers();
    void chosenFile_data();
    void chosenFile();
    void fenceSentAgain_data();
    void fenceSentAgain();
    void differingCertificateKey();
    void hostileBundleEntries();
    void bundleAboveTheBound_data();
    void bundleAboveTheBound();
    void strictOnlyForChosenFiles();
    void missingUinIsReadAgain();
    void serverTestRun();
    void hostileTestIds_data();
    void hostileTestIds();
    void refusedReplies_data();
    void refusedReplies();
    void requestNotSent_data();
    void requestNotSent();
    void unreportedDroneIdIsSent();
    // Closes the link: the last one.
    void noVehicleLink();

private:
    // Builds a zip of four artefacts in which the numbers in `passing`, counted from 1, carry the
    // authority's signature.
    QByteArray serverBundle(const QList<int> &passing);
    // Must come before a handler request is made, since it sets the server address and writes the
    // drone key file that the generate request uploads.
    void pointAtServer(const CloudFake &fake);
    // Sends a report request for `marker` and waits for it: whatever the fake got before it was
    // sent before the marker.
    QList<HttpRequest> requestsBeforeMarker(CloudFake &fake, libNpntHandler &handler, const QString &marker);
    // The signing key and the embedded certificate are chosen separately, so a case can make a
    // signature whose certificate belongs to someone else. An empty result means that signing
    // failed.
    QByteArray artefact(const ArtefactFields &base, const char *signingKey = "authority", const char *certificateOf = "authority");
    // Ends with a slash, so callers append a bare file name.
    QString npntFolder() const { return m_plan + QStringLiteral("/NPNT/"); }
    // Returns true once the vehicle has received everything sent before the call. Checks that a
    // frame is absent need it first, because frames still on their way would otherwise go
    // unnoticed.
    bool barrier();

    // One fake vehicle records the frames of the whole run; init() clears the record between
    // cases.
    FakeVehicle m_vehicle;
    QString m_keys;
    QString m_plan;
    // Certificate bodies by key name, "authority" or "other", filled once in initTestCase().
    QHash<QString, QByteArray> m_certificates;
};

// Prepares what the whole run shares: the keys, the plan folder and the vehicle link. A failed
// step here ends the run, since no case could give a meaningful result without them.
void TestLibNpntHandler::initTestCase()
{
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    ZORV_COMMANDER::getInstance();
    m_keys = QDir::currentPath() + QStringLiteral("/keys");
    QString error;
    // Two key pairs are made, but just "authority" is installed as the key to check signatures
    // against. A signature by "other" is therefore well formed and still has to be refused.
    for (const char *stem : {"authority", "other"}) {
        QVERIFY2(ArtefactSigner::makeKeyPair(m_keys, QLatin1String(stem), &error), qPrintable(error));
        const QByteArray body = ArtefactSigner::certificateBody(m_keys, QLatin1String(stem), &error);
        QVERIFY2(!body.isEmpty(), qPrintable(error));
        m_certificates.insert(QLatin1String(stem), body);
    }
    QVERIFY2(ArtefactSigner::installAuthorityKey(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
    m_plan = QDir::currentPath() + QStringLiteral("/plans/Field");
    QVERIFY(QDir().mkpath(m_plan));
    // The lambda reads m_plan from this test object at the time of the call, so the object has to
    // outlive every use of the provider.
    libNpntHandler::setPlanFolderProvider([this] { return m_plan; });
    m_vehicle.setParamAutoReply(false);
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    // Waiting for a first command from the application proves that the link carries frames before
    // a case depends on it.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 14); }) >= 0);
}

// Restores the shared state that cases change: some replace the drone id and one empties the
// mission points. The return point 28.6, 77.2 set here is what the fence checks expect as point 0
// of an upload.
void TestLibNpntHandler::init()
{
    NPNT_Data_helper::getInstance()->setMissionWayPointsList(toPlan(ArtefactSigner::defaultFence()));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(kDrone);
    NPNT_Data_helper::getInstance()->setGeofenceRTLLatitude(28.6);
    NPNT_Data_helper::getInstance()->setGeofenceRTLLongitude(77.2);
    // An upload left running by the test before would resend into this one: a start without a
    // file ends it.
    ZORV_COMMANDER::getInstance()->sendPAToRpas(QStringLiteral("no-such-file"), 1);
    // The barrier has to come before the clearing. In the other order, frames still travelling
    // from the previous case would land in the emptied record and be counted for the next one.
    QVERIFY(barrier());
    m_vehicle.clearFrames();
}

// Works on a copy of `base`, so a caller can build several artefacts from one set of fields. The
// certificate goes into the signature block while the key file named by `signingKey` does the
// signing; with both left at "authority" the two agree.
QByteArray TestLibNpntHandler::artefact(const ArtefactFields &base, const char *signingKey, const char *certificateOf)
{
    ArtefactFields fields = base;
    fields.extraInSignature = ArtefactSigner::keyInfo(m_certificates.value(QLatin1String(certificateOf)));
    QString error;
    const QByteArray xml = ArtefactSigner::build(fields, m_keys + QLatin1Char('/') + QLatin1String(signingKey) + QStringLiteral(".key"), &error);
    if (xml.isEmpty())
        qWarning("%s", qPrintable(error));
    return xml;
}

// Sends a harmless query and waits up to five seconds for it to show up at the vehicle. Because
// frames arrive in the order they were sent, its arrival means the earlier ones are recorded too.
bool TestLibNpntHandler::barrier()
{
    // The count is taken before the query goes out, so the search skips the queries of earlier
    // barriers; without it an old frame would satisfy the wait at once.
    const int from = m_vehicle.frameCount();
    ZORV_COMMANDER::getInstance()->requestIsPublicKeyPresent();
    return m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return isCommand(f, 4); }, 5000, from) >= 0;
}

// ---------------------------------------------------------------- bundles

void TestLibNpntHandler::bundle_data()
{
    // `passing` counts artefacts from 1, while `valid` is the handler's index from 0, or -1 for
    // none. The last passing artefact wins: with 2 and 3 passing the index is 2, which is artefact
    // 3.
    QTest::addColumn<QList<int>>("passing");
    QTest::addColumn<int>("valid");
    QTest::newRow("all four pass") << QList<int>{1, 2, 3, 4} << 3;
    QTest::newRow("2 and 3 pass") << QList<int>{2, 3} << 2;
    QTest::newRow("only the first") << QList<int>{1} << 0;
    QTest::newRow("none passes") << QList<int>{} << -1;
}

// Artefacts that do not pass are signed by another key, or name another drone.
void TestLibNpntHandler::bundle()
{
    QFETCH(QList<int>, passing);
    QFETCH(int, valid);
    QList<QPair<QByteArray, QByteArray>> entries;
    QList<QByteArray> files;
    for (int n = 1; n <= 4; ++n) {
        ArtefactFields fields;
        fields.permissionArtifactId = QStringLiteral("PA-%1").arg(n);
        fields.fence = ArtefactSigner::defaultFence();
        const bool pass = passing.contains(n);
        // Failing artefacts are split by parity so that both reasons for refusal occur. With just
        // artefact 1 passing, 2 and 4 are signed by the authority but name another drone, and 3
        // names the right drone but is signed by the other key.
        if (!pass && n % 2 == 0)
            fields.uuid = QStringLiteral("SOMEONE-ELSE");
        const QByteArray xml = artefact(fields, pass || n % 2 == 0 ? "authority" : "other");
        QVERIFY(!xml.isEmpty());
        files.append(xml);
        entries.append({QStringLiteral("permission_artifact_%1.xml").arg(n).toLatin1(), xml});
    }
    QVERIFY(QDir().mkpath(npntFolder()));
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("BUNDLE-9.zip"), CloudFake::makeZip(entries)));

    libNpntHandler handler;
    QSignalSpy message(&handler, &libNpntHandler::sendToMessageBox);
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("BUNDLE-9")), 0);
    QCOMPARE(handler.valid_PA_npnt_handle_num, valid);
    QCOMPARE(handler.testId, QString("BUNDLE-9"));
    // The flags are kept per artefact, so they also show those that passed but were not chosen;
    // with 2 and 3 passing they read 0, 1, 1, 0.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(handler.pa_valid_flags[n - 1], passing.contains(n) ? 1 : 0);
    // Loading the bundle has already verified the artefacts and sent the window and the fence;
    // this second step starts the upload of the chosen file. It returns 0 on success and 1 when
    // there is nothing to send.
    const int loaded = handler.loadPAToRPAS();
    QVERIFY(barrier());

    // The bundle id goes to the vehicle on this road, whatever passed.
    const auto ids = commandsOf(m_vehicle, 23);
    QCOMPARE(ids.size(), 1);
    // Building the byte array from a plain pointer stops at the first zero byte, which drops the
    // padding after the id in the fixed-size data field.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(ids.first().data)), QByteArray("BUNDLE-9"));
    if (valid < 0) {
        QCOMPARE(message.count(), 1);
        QCOMPARE(message.first().first().toString(), QString("Not Found Any Valid Permission. Please Get new Permissions"));
        QCOMPARE(loaded, 1);
        QVERIFY(commandsOf(m_vehicle, 13).isEmpty());
        QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
        QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER).isEmpty());
        return;
    }
    QCOMPARE(message.count(), 0);
    QCOMPARE(loaded, 0);
    QCOMPARE(handler.pa_parse_status, 10);
    const QDate today = QDate::currentDate();
    QCOMPARE(commandsOf(m_vehicle, 13).size(), 1);
    // The artefact's window runs from 10:00 to 12:00 today in local time. Both ends travel as
    // seconds since the epoch, the start in command 13 and the end in command 15.
    QCOMPARE(secondsIn(commandsOf(m_vehicle, 13).first()), QDateTime(today, QTime(10, 0)).toSecsSinceEpoch());
    QCOMPARE(secondsIn(commandsOf(m_vehicle, 15).first()), QDateTime(today, QTime(12, 0)).toSecsSinceEpoch());
    QList<float> values;
    QCOMPARE(paramSets(m_vehicle, &values),
             (QStringList{"FENCE_ENABLE", "FENCE_TYPE", "FENCE_ACTION", "FENCE_MARGIN", "FENCE_TOTAL"}));
    // The values line up with the names above. The last one, 5, is the return point plus the four
    // vertices of the default fence, and the same number of fence points must follow.
    QCOMPARE(values, (QList<float>{1, 4, 1, 1, 5}));
    const QList<FakeVehicle::Frame> points = m_vehicle.framesOf(MAVLINK_MSG_ID_FENCE_POINT);
    QCOMPARE(points.size(), 5);
    const auto first = points.first().decode<mavlink_fence_point_t>();
    // The message holds floats, so the expected values are float literals; compared with the
    // double 28.6 the check would fail on rounding alone.
    QCOMPARE(first.lat, 28.6f);
    QCOMPARE(first.lng, 77.2f);
    // The fence given to the shared data is the artefact's own, without the return point.
    QVERIFY(sameCoordinates(NPNT_Data_helper::getInstance()->getPAFenceCoordinateList(), toPlan(ArtefactSigner::defaultFence())));
    // The chosen artefact's file is what the upload starts with.
    const QList<FakeVehicle::Frame> keys = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QVERIFY(!keys.isEmpty());
    const auto chunk = keys.first().decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(chunk.type), 1);
    // The first chunk is compared with the artefact at the chosen index, as `files` was filled in
    // artefact order and is also counted from 0.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(chunk.data), 250), files.at(valid).left(250));
}

// ---------------------------------------------------------------- chosen files

void TestLibNpntHandler::droneIdDiffers_data()
{
    QTest::addColumn<QString>("droneId");
    QTest::newRow("another drone") << "B9999999-0000-1111-2222-333344445555";
    QTest::newRow("none reported") << "NA";
}

// The artefact is signed correctly and names kDrone, while the connected drone reports something
// else or "NA". Both rows must be refused with the same text, which quotes the artefact's id and
// not the connected one, and nothing may reach the vehicle.
void TestLibNpntHandler::droneIdDiffers()
{
    QFETCH(QString, droneId);
    NPNT_Data_helper::getInstance()->setDroneIdProperty(droneId);
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    QFile f(QStringLiteral("chosen.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(artefact(fields));
    f.close();
    libNpntHandler handler;
    QSignalSpy status(&handler, &libNpntHandler::paUploadStatus);
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    QCOMPARE(handler.readPermissionArtifactsFromXmlFile(QDir::current().absoluteFilePath(QStringLiteral("chosen.xml"))), -1);
    QVERIFY(barrier());
    QCOMPARE(handler.pa_parse_status, 5);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().first().toString(), "Failed To verify Permission Artifacts<br>Invalid Drone Id : " + kDrone);
    QCOMPARE(notes.count(), 1);
    QCOMPARE(notes.first().first().toString(), QString("Permission Artifact PA-0001 Drone ID Invalid"));
    QVERIFY(commandsOf(m_vehicle, 23).isEmpty());
    QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
    QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER).isEmpty());
}

void TestLibNpntHandler::chosenFile_data()
{
    // In the second row the chosen file already is the destination of the handler's copy, so
    // copying must leave it whole.
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("file URL") << false;
    QTest::newRow("already in the plan's folder") << true;
}

void TestLibNpntHandler::chosenFile()
{
    QFETCH(bool, inPlace);
    ArtefactFields fields;
    fields.permissionArtifactId = QStringLiteral("PA-CHOSEN");
    fields.fence = ArtefactSigner::defaultFence();
    const QByteArray xml = artefact(fields);
    QVERIFY(QDir().mkpath(npntFolder()));
    const QString source = inPlace ? npntFolder() + QStringLiteral("pa.xml") : QDir::current().absoluteFilePath(QStringLiteral("pa.xml"));
    // A copy left by the other row would let the check below pass without any copying. The removal
    // has to stay ahead of the write, because in the in-place row both paths name the same file.
    QFile::remove(npntFolder() + QStringLiteral("pa.xml"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    libNpntHandler handler;
    // The path is given as a file URL here and as a plain absolute path in other cases; the
    // handler has to take both forms.
    QCOMPARE(handler.readPermissionArtifactsFromXmlFile(QUrl::fromLocalFile(source).toString()), 0);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER) >= 0);
    QVERIFY(barrier());
    QCOMPARE(handler.pa_parse_status, 10);
    QCOMPARE(handler.testId, QString("PA-CHOSEN"));
    QFile copy(npntFolder() + QStringLiteral("pa.xml"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), xml);
    // A chosen file has no bundle id, so the artefact's own id takes its place as the test id and
    // in command 23. value(0) yields an empty entry if no such command came, which fails the
    // comparison instead of reading past the list.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(commandsOf(m_vehicle, 23).value(0).data)), QByteArray("PA-CHOSEN"));
    QCOMPARE(paramSets(m_vehicle).last(), QString("FENCE_TOTAL"));
    const auto chunk = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER).first().decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(chunk.data), 250), xml.left(250));
    // `total` is the size of the whole file in bytes, while one chunk carries at most part of it.
    QCOMPARE(int(chunk.total), xml.size());
}

void TestLibNpntHandler::fenceSentAgain_data()
{
    QTest::addColumn<bool>("chosenFile");
    QTest::newRow("bundle") << false;
    QTest::newRow("chosen file") << true;
}

// Each upload sends the return point once, then the artefact's vertices, whichever road made the
// artefact valid and however often it is sent; the plan view gets the vertices alone.
void TestLibNpntHandler::fenceSentAgain()
{
    QFETCH(bool, chosenFile);
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    const QByteArray xml = artefact(fields);
    QVERIFY(!xml.isEmpty());
    QVERIFY(QDir().mkpath(npntFolder()));
    libNpntHandler handler;
    if (chosenFile) {
        QVERIFY(writeFileBytes(QStringLiteral("again.xml"), xml));
        QCOMPARE(handler.readPermissionArtifactsFromXmlFile(QDir::current().absoluteFilePath(QStringLiteral("again.xml"))), 0);
    } else {
        QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("AGAIN.zip"),
                               CloudFake::makeZip({{QByteArrayLiteral("permission_artifact_1.xml"), xml}})));
        QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("AGAIN")), 0);
    }
    // Loading has already sent the fence once on either road, so these two calls make three
    // uploads in all.
    handler.sendGeoFenceToRPAS(libNpntHandler::GEOFENCE_UPLOAD_AGAIN);
    handler.sendGeoFenceToRPAS(libNpntHandler::GEOFENCE_UPLOAD_AGAIN);
    QVERIFY(barrier());

    const QList<QGeoCoordinate> vertices = toPlan(ArtefactSigner::defaultFence());
    // Four vertices and the return point make 5 points per upload, hence 15 fence point frames for
    // the three uploads.
    const int total = vertices.size() + 1;
    QList<float> values;
    const QStringList names = paramSets(m_vehicle, &values);
    QList<float> totals;
    // Names and values are parallel lists, so the totals are picked by index. A return point added
    // again on each upload would show here as 5, 6, 7 instead of 5, 5, 5.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i) == QLatin1String("FENCE_TOTAL"))
            totals.append(values.at(i));
    QCOMPARE(totals, (QList<float>{float(total), float(total), float(total)}));
    const QList<FakeVehicle::Frame> points = m_vehicle.framesOf(MAVLINK_MSG_ID_FENCE_POINT);
    QCOMPARE(points.size(), 3 * total);
    for (int upload = 0; upload < 3; ++upload) {
        QList<QGeoCoordinate> sent;
        for (int i = 0; i < total; ++i) {
            // The frames form one flat list; point 3 of the third upload is at 2 * 5 + 3 = 13. The
            // index in the message starts again at 0 for every upload.
            const auto p = points.at(upload * total + i).decode<mavlink_fence_point_t>();
            QCOMPARE(int(p.idx), i);
            QCOMPARE(int(p.count), total);
            sent.append(QGeoCoordinate(double(p.lat), double(p.lng)));
        }
        QVERIFY2(sameCoordinates(sent.mid(0, 1), {QGeoCoordinate(28.6, 77.2)}), qPrintable(QString::number(upload)));
        QVERIFY2(sameCoordinates(sent.mid(1), vertices), qPrintable(QString::number(upload)));
    }
    // The shared list is checked after the repeated uploads, because adding the return point for
    // sending must not leak into what the plan view draws.
    QVERIFY(sameCoordinates(NPNT_Data_helper::getInstance()->getPAFenceCoordinateList(), vertices));
}

// The artefact is signed by the authority, but its certificate carries another key.
void TestLibNpntHandler::differingCertificateKey()
{
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    QFile f(QStringLiteral("foreign.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The signature itself would verify with the installed key; the mismatch lies solely in the
    // certificate, so this case fails if the two keys are not compared.
    f.write(artefact(fields, "authority", "other"));
    f.close();
    libNpntHandler handler;
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    QCOMPARE(handler.readPermissionArtifactsFromXmlFile(QDir::current().absoluteFilePath(QStringLiteral("foreign.xml"))), -1);
    QVERIFY(barrier());
    QCOMPARE(handler.pa_parse_status, 5);
    // Unlike a wrong drone id, which ends in the same status 5, this refusal raises no
    // notification.
    QCOMPARE(notes.count(), 0);
    QVERIFY(commandsOf(m_vehicle, 23).isEmpty());
    QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER).isEmpty());
}

// Only the four artefact names at the archive's top are taken; nothing leaves the folder.
void TestLibNpntHandler::hostileBundleEntries()
{
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    const QByteArray xml = artefact(fields);
    QVERIFY(QDir().mkpath(npntFolder()));
    // From the plan's NPNT folder, "../../evil.xml" would resolve to a file beside the plan
    // folder, which is the place checked below. The nested artefact is a valid one, so it must be
    // passed over because of its path and not its content.
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("HOSTILE.zip"),
                           CloudFake::makeZip({{QByteArrayLiteral("../../evil.xml"), QByteArray("evil")},
                                               {QByteArrayLiteral("sub/permission_artifact_2.xml"), xml},
                                               {QByteArrayLiteral("permission_artifact_1.xml"), xml}})));
    libNpntHandler handler;
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("HOSTILE")), 0);
    QCOMPARE(handler.valid_PA_npnt_handle_num, 0);
    QVERIFY(!QFileInfo::exists(m_plan + QStringLiteral("/../evil.xml")));
    QVERIFY(!QFileInfo::exists(npntFolder() + QStringLiteral("sub")));
    QVERIFY(!QFileInfo::exists(npntFolder() + QStringLiteral("permission_artifact_2.xml")));

    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("EMPTY.zip"), CloudFake::makeZip({{QByteArrayLiteral("../x.xml"), xml}})));
    // An archive without a usable entry fails as an extraction, yet its id was a plain name and so
    // it has become the test id. The refused id further down must leave that value as it is.
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("EMPTY")), -1);
    QCOMPARE(handler.pa_parse_status, 14);
    // An id that is not a plain name is not taken.
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("../HOSTILE")), -1);
    QCOMPARE(handler.testId, QString("EMPTY"));
}

// Both rows put a bad entry in second place. One declares more than the bound; the other declares
// 100 bytes but holds 5000, so its real size comes to light during unpacking.
void TestLibNpntHandler::bundleAboveTheBound_data()
{
    QTest::addColumn<ZipEntrySpec>("second");
    QTest::addColumn<QString>("reason");
    QTest::newRow("declares 3 GiB") << bombEntry("permission_artifact_2.xml") << "above the";
    ZipEntrySpec cut{"permission_artifact_2.xml", QByteArray(5000, '<')};
    cut.declaredSize = 100;
    QTest::newRow("declares less than it holds") << cut << "does not come out whole";
}

// A bundle is taken whole or not at all: an artefact above the bound (or damaged) fails the
// extraction with its reason, no artefact of the bundle is stored and nothing reaches the vehicle.
void TestLibNpntHandler::bundleAboveTheBound()
{
    QFETCH(ZipEntrySpec, second);
    QFETCH(QString, reason);
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    QVERIFY(QDir().mkpath(npntFolder()));
    // Earlier cases unpack into the same folder. Their files are removed so that the empty listing
    // at the end speaks for this bundle alone.
    for (int n = 1; n <= 4; ++n)
        QFile::remove(npntFolder() + QStringLiteral("permission_artifact_%1.xml").arg(n));
    // The first entry is a good artefact placed ahead of the bad one, so a handler that stored
    // entries as it went would leave it behind.
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("BOMB.zip"),
                           makeZipArchive({{"permission_artifact_1.xml", artefact(fields)}, second})));
    libNpntHandler handler;
    QSignalSpy status(&handler, &libNpntHandler::paUploadStatus);
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("BOMB")), -1);
    QVERIFY(barrier());
    QCOMPARE(handler.pa_parse_status, 14);
    QCOMPARE(status.count(), 1);
    const QString text = status.first().first().toString();
    // The message is a fixed opening followed by the reason from the extraction, which differs per
    // row and is therefore matched by a fragment.
    QVERIFY2(text.startsWith(QLatin1String("The permission bundle could not be extracted: ")), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(QDir(npntFolder()).entryList({QStringLiteral("permission_artifact_*")}, QDir::Files), QStringList());
    QVERIFY(commandsOf(m_vehicle, 23).isEmpty());
    QVERIFY(m_vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET).isEmpty());
}

// A malformed operator id fails a chosen file, checked strictly, and not a bundle artefact.
void TestLibNpntHandler::strictOnlyForChosenFiles()
{
    ArtefactFields fields;
    fields.operatorId = QStringLiteral("OP-BAD");
    fields.fence = ArtefactSigner::defaultFence();
    const QByteArray xml = artefact(fields);
    QFile f(QStringLiteral("loose.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    libNpntHandler handler;
    QSignalSpy status(&handler, &libNpntHandler::paUploadStatus);
    QCOMPARE(handler.readPermissionArtifactsFromXmlFile(QDir::current().absoluteFilePath(QStringLiteral("loose.xml"))), -1);
    // value(0) on both levels gives an empty result when no signal came, so a missing signal is
    // reported as a failed comparison instead of an out-of-range access.
    QCOMPARE(status.value(0).value(0).toString(), QString("Failed To verify Permission Artifacts<br>Invalid Operator Id : OP-BAD"));
    // The very same bytes go in by the bundle road, so the different outcome can come only from
    // how strictly each road checks.
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("LOOSE.zip"), CloudFake::makeZip({{QByteArrayLiteral("permission_artifact_1.xml"), xml}})));
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("LOOSE")), 0);
    QCOMPARE(handler.valid_PA_npnt_handle_num, 0);
    QCOMPARE(handler.pa_parse_status, 8);
}

// A valid bundle artefact without a UIN is verified ten times more, each with its entry.
void TestLibNpntHandler::missingUinIsReadAgain()
{
    ArtefactFields fields;
    fields.withUin = false;
    fields.fence = ArtefactSigner::defaultFence();
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("NOUIN.zip"), CloudFake::makeZip({{QByteArrayLiteral("permission_artifact_1.xml"), artefact(fields)}})));
    libNpntHandler handler;
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("NOUIN")), 0);
    QCOMPARE(handler.valid_PA_npnt_handle_num, 0);
    // One notification for the first verification and ten for the repeats make 11. The artefact
    // stays valid throughout, since the missing UIN is not a reason to refuse it.
    QCOMPARE(notes.count(), 11);
    QCOMPARE(notes.last().first().toString(), QString("Permission Artifact PA-0001 Is Verfied"));
    // The window still goes out once.
    QVERIFY(barrier());
    QCOMPARE(commandsOf(m_vehicle, 13).size(), 1);
}

// The bundle is loaded while the link is still up, so the artefact is valid and the later failure
// is due to the link alone. loadPAToRPAS() must then return 1, leave the status at the 8 reached
// by loading, and not leave an upload running.
void TestLibNpntHandler::noVehicleLink()
{
    ArtefactFields fields;
    fields.fence = ArtefactSigner::defaultFence();
    QVERIFY(QDir().mkpath(npntFolder()));
    QVERIFY(writeFileBytes(npntFolder() + QStringLiteral("OFFLINE.zip"), CloudFake::makeZip({{QByteArrayLiteral("permission_artifact_1.xml"), artefact(fields)}})));
    libNpntHandler handler;
    QCOMPARE(handler.loadDownloadedPABundle(QStringLiteral("OFFLINE")), 0);
    QCOMPARE(handler.valid_PA_npnt_handle_num, 0);
    MySerialPort::getInstance()->closeSerialPort(0);
    QCOMPARE(handler.loadPAToRPAS(), 1);
    QCOMPARE(handler.pa_parse_status, 8);
    QVERIFY(!ZORV_COMMANDER::getInstance()->artefactUploadRunning());
}

// ---------------------------------------------------------------- artefact server

namespace {

// The handler uploads the key file as it stands, so the bytes are compared with the part the
// server receives and need not form a usable key.
const QByteArray kDroneKey = "-----BEGIN PUBLIC KEY-----\nDRONEKEY\n-----END PUBLIC KEY-----\n";

// On a failed open the check marks the case as failed but returns from this helper only; the
// caller carries on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// A missing file reads as empty, which lets a caller poll with QTRY_COMPARE until the handler has
// written it.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one form part must look like. An empty contentType is expected of plain text fields, and
// the two file parts name their type.
struct ExpectedPart {
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// The checks return from this function, not from the calling case, so a mismatch is recorded as a
// failure while the caller goes on to its next part.
void comparePart(const MultipartPart &part, const ExpectedPart &want)
{
    QCOMPARE(part.header("Content-Disposition"), want.disposition);
    QCOMPARE(part.header("Content-Type"), want.contentType);
    QCOMPARE(part.body, want.body);
}

// Covers the text fields, which have a space after the semicolon. The file parts are written
// without it, so their dispositions are spelled out where they are expected.
QByteArray textDisposition(const QByteArray &name)
{
    return "form-data; name=\"" + name + "\"";
}

// The replies of the cloud request path not yet handled and released (only the handler sends here).
int repliesInFlight()
{
    // A reply is a child of its manager until it is deleted. Zero therefore means both that each
    // reply has finished and that the handler has released it.
    return CloudRequest::manager()->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly).size();
}

} // namespace

// Artefacts outside `passing` fail by signature alone; all four name the connected drone.
QByteArray TestLibNpntHandler::serverBundle(const QList<int> &passing)
{
    QList<QPair<QByteArray, QByteArray>> entries;
    for (int n = 1; n <= 4; ++n) {
        ArtefactFields fields;
        fields.permissionArtifactId = QStringLiteral("PA-%1").arg(n);
        fields.fence = ArtefactSigner::defaultFence();
        const QByteArray xml = artefact(fields, passing.contains(n) ? "authority" : "other");
        entries.append({QStringLiteral("permission_artifact_%1.xml").arg(n).toLatin1(), xml});
    }
    return CloudFake::makeZip(entries);
}

// Stores the fake server's address and port in the application's settings, and writes the key file
// relative to the working directory. The file is written on every call, so a case that removes it
// does not affect the ones after it.
void TestLibNpntHandler::pointAtServer(const CloudFake &fake)
{
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    settings.setValue(QStringLiteral("NPNT/server_host"), QStringLiteral("127.0.0.1:%1").arg(fake.port()));
    QDir().mkpath(QStringLiteral("NPNT"));
    writeFile(QStringLiteral("NPNT/dronePubliceKey.pem"), kDroneKey);
}

// Uses a report request as the marker, which changes handler.testId for good; check the id before
// calling. If the fake got a generate request and then the marker, the result holds the generate
// request alone. An empty list also comes back when the marker did not arrive or was not last.
QList<HttpRequest> TestLibNpntHandler::requestsBeforeMarker(CloudFake &fake, libNpntHandler &handler, const QString &marker)
{
    const int before = fake.requestCount();
    handler.testId = marker;
    handler.downloadReportPDF(QString());
    if (!fake.waitForRequests(before + 1))
        return {};
    QList<HttpRequest> got = fake.requests();
    if (got.last().path != "/api/report/" + marker.toUtf8())
        return {};
    got.removeLast();
    return got;
}

void TestLibNpntHandler::serverTestRun()
{
    CloudFake fake;
    QVERIFY(fake.listen());
    pointAtServer(fake);
    // Artefacts 1 and 4 pass, which leads to index 3 below and to the flags 1, 0, 0, 1 in the
    // verify request.
    const QByteArray zip = serverBundle({1, 4});
    QVERIFY(!zip.isEmpty());
    fake.serveNpnt(QStringLiteral("T42"), zip, true, "%PDF-1.4 the report");
    // The list is removed first, so its reappearance shows that this run wrote it.
    QFile::remove(m_plan + QStringLiteral("/PermissionArtifactList.json"));

    libNpntHandler handler;
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    QCOMPARE(handler.requestPermissionArtifact(), 0);
    // The return value 0 says just that the request was started. The bundle is requested from the
    // handling of the generate reply, so two requests must have arrived before their content is
    // examined.
    QVERIFY(fake.waitForRequests(2));
    // The bundle goes to the fence upload at the vehicle.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_FENCE_POINT; }, 10000) >= 0);
    QTRY_VERIFY(QFile::exists(m_plan + QStringLiteral("/PermissionArtifactList.json")));

    const QList<HttpRequest> first = fake.requests();
    QCOMPARE(first.at(0).method, QByteArray("POST"));
    QCOMPARE(first.at(0).path, QByteArray("/api/generate"));
    QVERIFY(first.at(0).header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QList<MultipartPart> gen = first.at(0).parts;
    QCOMPARE(gen.size(), 4);
    const QByteArray area = NPNT_Data_helper::getCoordinateListText(toPlan(ArtefactSigner::defaultFence())).toLocal8Bit();
    const QList<ExpectedPart> wantGen{
        {textDisposition("formEmail"), QByteArray(), NPNT_Data_helper::getInstance()->getUserEmail().toLocal8Bit()},
        {textDisposition("formDroneID"), QByteArray(), kDrone.toLocal8Bit()},
        {textDisposition("formTestArea"), QByteArray(), area},
        {"form-data;name=\"formDronePublicKey\"; filename=\"NPNT/dronePubliceKey.pem\"", "application/x-x509-ca-cert", kDroneKey}};
    // Parts are compared by position, so the order of the form fields is part of what is checked.
    for (int i = 0; i < gen.size(); ++i)
        comparePart(gen.at(i), wantGen.at(i));
    QCOMPARE(first.at(1).method, QByteArray("GET"));
    QCOMPARE(first.at(1).path, QByteArray("/api/bundle/T42"));

    QCOMPARE(handler.testId, QString("T42"));
    QCOMPARE(readFile(npntFolder() + QStringLiteral("T42.zip")), zip);
    QCOMPARE(handler.valid_PA_npnt_handle_num, 3);
    QCOMPARE(handler.pa_parse_status, 8);
    QVERIFY(readFile(m_plan + QStringLiteral("/PermissionArtifactList.json")).contains("T42"));
    QVERIFY(barrier());
    const auto ids = commandsOf(m_vehicle, 23);
    QCOMPARE(ids.size(), 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(ids.first().data)), QByteArray("T42"));

    // The flight log: asked of the vehicle by the test's name, uploaded once stored.
    NpntFileStore::getInstance()->setRawLogFileName(QStringLiteral("T42_log"));
    const QString logPath = NpntFileStore::getInstance()->getRawLogPath();
    const QByteArray log = "{\"flightLog\":{\"entries\":[1,2,3]}}";
    writeFile(logPath, log);
    // "T42" already went out as the bundle id, so the search starts at the current count to find
    // the log request itself.
    const int from = m_vehicle.frameCount();
    handler.requestDroneLogFile(QString());
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.msgid == MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER
            && QByteArray(reinterpret_cast<const char *>(f.decode<mavlink_npnt_command_transfer_t>().data)) == "T42";
    }, 5000, from) >= 0);
    // The signal is raised by hand to stand for a finished download. Its argument is not a usable
    // path, which proves that the handler takes the log from the file store.
    emit ZORV_COMMANDER::getInstance()->logFileDownloaded(QStringLiteral("ignored"));
    // Four requests: generate, bundle, verify and the report, which the handler asks for by itself
    // once the verification succeeded.
    QVERIFY(fake.waitForRequests(4));
    const HttpRequest verify = fake.requests().at(2);
    QCOMPARE(verify.method, QByteArray("POST"));
    QCOMPARE(verify.path, QByteArray("/api/verify"));
    const QList<ExpectedPart> wantVerify{
        {textDisposition("formEmail"), QByteArray(), NPNT_Data_helper::getInstance()->getUserEmail().toLocal8Bit()},
        {textDisposition("formTestID"), QByteArray(), "T42"},
        {textDisposition("s1"), QByteArray(), "1"},
        {textDisposition("s2"), QByteArray(), "0"},
        {textDisposition("s3"), QByteArray(), "0"},
        {textDisposition("s4"), QByteArray(), "1"},
        {"form-data;name=\"s5\"; filename=\"" + QFile::encodeName(logPath) + "\"", "application/json", log}};
    QCOMPARE(verify.parts.size(), wantVerify.size());
    for (int i = 0; i < wantVerify.size(); ++i)
        comparePart(verify.parts.at(i), wantVerify.at(i));
    QCOMPARE(fake.requests().at(3).path, QByteArray("/api/report/T42"));
    QTRY_COMPARE(readFile(npntFolder() + QStringLiteral("T42.pdf")), QByteArray("%PDF-1.4 the report"));
    QCOMPARE(handler.pa_parse_status, 11);
    QVERIFY(handler.log_upload_success);
    QTRY_VERIFY(!notes.isEmpty());
    QCOMPARE(notes.last().first().toString(), QString("Logfile Uploaded Successfully"));
    // One log request arms one upload, however often it is asked.
    handler.requestDroneLogFile(QString());
    handler.requestDroneLogFile(QString());
    // Waiting for zero first makes the count after the signal belong to the new upload alone.
    QTRY_COMPARE(repliesInFlight(), 0);
    emit ZORV_COMMANDER::getInstance()->logFileDownloaded(QStringLiteral("ignored"));
    // The upload goes out at once, one request.
    QCOMPARE(repliesInFlight(), 1);
    QVERIFY(fake.waitForRequests(6)); // the upload and its report
    QCOMPARE(fake.requests().at(4).path, QByteArray("/api/verify"));
    QTRY_COMPARE(repliesInFlight(), 0);
    // The exact count is checked after the last reply was released, when a second upload would
    // have shown itself.
    QCOMPARE(fake.requestCount(), 6);
    disconnect(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::logFileDownloaded, &handler, nullptr);
}

// Ids that would be unfit as a file name or a URL segment: they climb, split the path, are empty
// or contain a line break. The id names both the bundle file on disk and the request path, so each
// must be refused whole.
void TestLibNpntHandler::hostileTestIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << QStringLiteral("../x");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("slash") << QStringLiteral("a/b");
    QTest::newRow("backslash") << QStringLiteral("a\\b");
    QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
    QTest::newRow("line break") << QStringLiteral("a\nb");
}

void TestLibNpntHandler::hostileTestIds()
{
    QFETCH(QString, id);
    CloudFake fake;
    QVERIFY(fake.listen());
    pointAtServer(fake);
    fake.serveNpnt(id, serverBundle({1}), true, "%PDF");

    QDir().mkpath(npntFolder());
    const QStringList files = QDir(npntFolder()).entryList();
    // Offered by the generate reply: not taken, no bundle asked for.
    libNpntHandler handler;
    handler.testId = QStringLiteral("EARLIER");
    QVERIFY(handler.requestPermissionArtifact() == 0);
    // Shows that a request is really outstanding; without this the wait for zero below could pass
    // before anything had been sent.
    QVERIFY(repliesInFlight() > 0);
    // Each reply goes once it was handled.
    QTRY_COMPARE(repliesInFlight(), 0);
    QCOMPARE(handler.testId, QString("EARLIER"));
    QList<HttpRequest> before = requestsBeforeMarker(fake, handler, QStringLiteral("MARK1"));
    // The generate request alone came before the marker, so the id in its reply led to no bundle
    // request.
    QCOMPARE(before.size(), 1);
    QCOMPARE(before.first().path, QByteArray("/api/generate"));

    // Standing in the handler (set from elsewhere): no report, no upload, no log request.
    handler.testId = id;
    QVERIFY(!handler.sendRequest(libNpntHandler::REQUEST_REPORT, {id}));
    QVERIFY(!handler.sendRequest(libNpntHandler::REQUEST_BUNDLE, {id}));
    QVERIFY(!handler.sendRequest(libNpntHandler::REQUEST_VERIFY, {QStringLiteral("a@b.c"), id}));
    handler.downloadReportPDF(QString());
    handler.handleDownloadedLogFile(QString());
    const int from = m_vehicle.frameCount();
    handler.requestDroneLogFile(QString());
    QVERIFY(barrier());
    // A log request names its file; the retries of an earlier download carry no name.
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        const FakeVehicle::Frame f = m_vehicle.frames().at(i);
        QVERIFY(!(isCommand(f, 10) && f.decode<mavlink_npnt_command_transfer_t>().data[0] != 0));
    }
    before = requestsBeforeMarker(fake, handler, QStringLiteral("MARK2"));
    // The two are the generate request and the first marker; the six calls above added none.
    QCOMPARE(before.size(), 2);
    QTRY_COMPARE(repliesInFlight(), 0);
    QCOMPARE(QDir(npntFolder()).entryList(), files);
}

// Each row replaces one server reply. Several carry a body that would be accepted with status 200,
// such as a test id with 500 or 302 and a success with 500, so the HTTP status has to be judged
// before the body.
void TestLibNpntHandler::refusedReplies_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("generate 500") << QByteArray("POST") << QStringLiteral("/api/generate") << 500 << QByteArray("{\"testId\":\"T42\"}");
    QTest::newRow("generate 302") << QByteArray("POST") << QStringLiteral("/api/generate") << 302 << QByteArray("{\"testId\":\"T42\"}");
    QTest::newRow("bundle 404") << QByteArray("GET") << QStringLiteral("/api/bundle/T42") << 404 << QByteArray("missing");
    QTest::newRow("bundle not a zip") << QByteArray("GET") << QStringLiteral("/api/bundle/T42") << 200 << QByteArray("not a zip");
    QTest::newRow("verify 500 saying success") << QByteArray("POST") << QStringLiteral("/api/verify") << 500 << QByteArray("{\"success\":true}");
    QTest::newRow("verify no success") << QByteArray("POST") << QStringLiteral("/api/verify") << 200 << QByteArray("{}");
    QTest::newRow("verify not json") << QByteArray("POST") << QStringLiteral("/api/verify") << 200 << QByteArray("[true]");
    QTest::newRow("verify false") << QByteArray("POST") << QStringLiteral("/api/verify") << 200 << QByteArray("{\"success\":false}");
    QTest::newRow("report 500") << QByteArray("GET") << QStringLiteral("/api/report/T42") << 500 << QByteArray("error page");
}

void TestLibNpntHandler::refusedReplies()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    CloudFake fake;
    QVERIFY(fake.listen());
    pointAtServer(fake);
    HttpReply reply = HttpReply::json(status, body);
    // The redirect names a target, so a client that followed it would make a second request and
    // break the count below.
    if (status == 302)
        reply.headers.append(qMakePair(QByteArray("Location"), QByteArray("/elsewhere")));
    fake.serveNpnt(QStringLiteral("T42"), serverBundle({1}), true, "%PDF");
    // Set after the fake's own routes, so it wins over them.
    fake.route(method, route, [reply](const HttpRequest &) { return reply; });
    // The folder is emptied so that the files checked at the end could only come from this row.
    QDir(npntFolder()).removeRecursively();
    QDir().mkpath(npntFolder());

    libNpntHandler handler;
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    handler.testId = QStringLiteral("EARLIER");
    // Verify and report are started directly with a known id. The bundle rows start with generate,
    // whose normal reply makes the handler ask for the bundle.
    const bool verify = route == QLatin1String("/api/verify");
    if (verify) {
        handler.testId = QStringLiteral("T42");
        QVERIFY(handler.sendRequest(libNpntHandler::REQUEST_VERIFY, {QStringLiteral("a@b.c"), QStringLiteral("T42")}));
    } else if (route.startsWith(QLatin1String("/api/report/"))) {
        handler.testId = QStringLiteral("T42");
        handler.downloadReportPDF(QString());
    } else {
        handler.requestPermissionArtifact();
    }
    QVERIFY(repliesInFlight() > 0);
    // A bundle row sees two requests, generate and bundle; the others stop after the one that was
    // refused.
    const int expected = route.startsWith(QLatin1String("/api/bundle/")) ? 2 : 1;
    // Each reply goes once it was handled (the bundle's request is made by the generate reply).
    QTRY_COMPARE(repliesInFlight(), 0);
    QCOMPARE(fake.requestCount(), expected);
    // Verify ends in 12 whatever the cause. Elsewhere an HTTP failure gives 7, so a bundle
    // answered with 404 ends in 7, while one answered with 200 but not a zip ends in 14.
    QCOMPARE(handler.pa_parse_status, status == 200 ? (verify ? 12 : 14) : (verify ? 12 : 7));
    if (verify) {
        QVERIFY(!handler.log_upload_success);
        QCOMPARE(notes.count(), 1);
        QCOMPARE(notes.first().first().toString(), QString("Failed to Logfile Uploaded"));
    }
    // Has to be checked before the marker request, which overwrites the test id.
    if (route == QLatin1String("/api/generate"))
        QCOMPARE(handler.testId, QString("EARLIER"));
    // Nothing follows a refused reply; no report is stored from one.
    const QList<HttpRequest> before = requestsBeforeMarker(fake, handler, QStringLiteral("MARK"));
    QCOMPARE(before.size(), expected);
    QVERIFY(!QFile::exists(npntFolder() + QStringLiteral("T42.pdf")));
    QVERIFY(!QFile::exists(npntFolder() + QStringLiteral("permission_artifact_1.xml")));
    // Every reply is released once handled (the marker's included).
    QTRY_COMPARE(repliesInFlight(), 0);
}

// Every row takes away one thing the generate request needs and leaves the others in place, so the
// status and the note can be traced to that one. A status of 0 means that the handler left the
// field as the case set it.
void TestLibNpntHandler::requestNotSent_data()
{
    QTest::addColumn<QString>("drone");
    QTest::addColumn<bool>("points");
    QTest::addColumn<bool>("key");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("no drone id") << QString() << true << true << 3 << QStringLiteral("Drone ID not loaded. Please Reconnect Drone") << false;
    QTest::newRow("no plan points") << kDrone << false << true << 0
                                    << QStringLiteral("Mission Is Not Planed Yet !!Please Plan a Mission In Plan view") << true;
    QTest::newRow("no key file") << kDrone << true << false << 13 << QString() << false;
}

void TestLibNpntHandler::requestNotSent()
{
    QFETCH(QString, drone);
    QFETCH(bool, points);
    QFETCH(bool, key);
    QFETCH(int, status);
    QFETCH(QString, note);
    QFETCH(bool, messageBox);
    CloudFake fake;
    QVERIFY(fake.listen());
    pointAtServer(fake);
    fake.serveNpnt(QStringLiteral("T42"), serverBundle({1}), true, "%PDF");
    // The removal follows pointAtServer(), which would otherwise write the file back.
    if (!key)
        QVERIFY(QFile::remove(QStringLiteral("NPNT/dronePubliceKey.pem")));
    NPNT_Data_helper::getInstance()->setDroneIdProperty(drone);
    if (!points)
        NPNT_Data_helper::getInstance()->setMissionWayPointsList({});

    libNpntHandler handler;
    // A known start value makes it visible when the handler does not touch the status, as in the
    // row without plan points.
    handler.pa_parse_status = 0;
    QSignalSpy notes(&handler, &libNpntHandler::npntNotification);
    QSignalSpy box(&handler, &libNpntHandler::sendToMessageBox);
    // The call returns 0 here as well, so the return value does not tell whether a request went
    // out; the status, the signals and the server's record do.
    QCOMPARE(handler.requestPermissionArtifact(), 0);
    QCOMPARE(handler.pa_parse_status, status);
    QCOMPARE(notes.count(), note.isEmpty() ? 0 : 1);
    if (!note.isEmpty())
        QCOMPARE(notes.first().first().toString(), note);
    QCOMPARE(box.count(), messageBox ? 1 : 0);
    if (messageBox)
        QCOMPARE(box.first().first().toString(), note);
    QVERIFY(requestsBeforeMarker(fake, handler, QStringLiteral("MARK")).isEmpty());
    // The empty list above could also mean that the marker was lost. One request, with the
    // marker's path, rules that out.
    QCOMPARE(fake.requestCount(), 1);
    QCOMPARE(fake.requests().first().path, QByteArray("/api/report/MARK"));
}

// An empty id stops the request, as a row of the case before shows, but "NA" counts as an id and
// goes to the server unchanged.
void TestLibNpntHandler::unreportedDroneIdIsSent()
{
    CloudFake fake;
    QVERIFY(fake.listen());
    pointAtServer(fake);
    fake.serveNpnt(QStringLiteral("T7"), serverBundle({1}), true, "%PDF");
    NPNT_Data_helper::getInstance()->setDroneIdProperty(QStringLiteral("NA"));
    libNpntHandler handler;
    handler.requestPermissionArtifact();
    QVERIFY(fake.waitForRequests(1));
    const QList<MultipartPart> parts = fake.requests().first().parts;
    QCOMPARE(parts.size(), 4);
    comparePart(parts.at(1), {textDisposition("formDroneID"), QByteArray(), "NA"});
    // The generate reply sets off further requests; waiting until the replies are released keeps
    // them from running on into the next case.
    QTRY_COMPARE(repliesInFlight(), 0);
}

// Supplies a main() with a QCoreApplication, whose event loop the sockets, timers and signals
// need, and without a GUI. The .moc include below is required because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(TestLibNpntHandler)
#include "tst_libnpnthandler.moc"
