// The NPNT endpoint's log-signature request and firmware digest and signature messages, as the
// fake vehicle receives them.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "mavframes.h"
#include "app/mainwindowglobalcontext.h"
#include "npnt/zorv_commander.h"

#include <QFile>
#include <QtTest>

#include <functional>

namespace {

// Each test works on the same instance, so a time scale or digest provider set in one place still
// holds in the tests that run later.
ZORV_COMMANDER *commander() { return ZORV_COMMANDER::getInstance(); }

// Gives n bytes that count up and wrap at 256, so each byte shows its position. counting(256, 7)
// runs from 7 to 255 and then from 0 to 6.
QByteArray counting(int n, int from)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((from + i) & 0xFF);
    return b;
}

using Action = std::function<void()>;

// Lowest byte first, built by shifting so that the host's own byte order plays no part. 1735290000
// is 0x676E6C90 and gives 90 6C 6E 67, then four zeros.
QByteArray littleEndian64(qint64 v)
{
    QByteArray b(8, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = char((quint64(v) >> (8 * i)) & 0xFF);
    return b;
}

// Copies the bytes out, so the result outlives the decoded message. The default takes the full 250
// bytes of a chunk, zero padding included; n must not go beyond that.
QByteArray keyData(const mavlink_npnt_key_transfer_t &k, int n = 250)
{
    return QByteArray(reinterpret_cast<const char *>(k.data), n);
}

// Matches on the message id alone, so file chunks and the digest both count.
bool isKey(const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; }

} // namespace

// Lets QtTest keep an Action in a data column. The macro must stand at global scope, outside the
// anonymous namespace.
Q_DECLARE_METATYPE(Action)

class TestZorvCommander : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs initTestCase once, init before each test and each data row, and the tests in the
    // order declared here. A slot ending in _data only fills the table for the test of the same
    // name.
    void initTestCase();
    void init();
    void logSignatureRequest();
    void firmwareHash();
    void firmwareSignature();
    void wrongLengthsAreRefused();
    void commandFrames_data();
    void commandFrames();
    void ownSequenceCounter();
    void certificateChunks_data();
    void certificateChunks();
    void artefactUpload_data();
    void artefactUpload();
    void unansweredChunkIsResent();
    void lateAcknowledgementSendsNothing();
    void verdict_data();
    void verdict();
    void otherSystemsAreIgnored();
    void keyFrameNeedsItsCrcExtra();

private:
    // One vehicle and one connection serve the whole run; only the recorded frames are dropped
    // between tests.
    FakeVehicle m_vehicle;
};

void TestZorvCommander::initTestCase()
{
    // The flag and the digest provider are in place before the link opens, because the connect
    // itself already sends NPNT commands.
    MainWindowGlobalContext::getInstance()->setNPNTFlagStatus(1);
    // A fixed text of 44 characters stands in for the digest of any file, so artefactUpload can
    // compare the closing frame with a known value.
    commander()->setArtefactDigestProvider([] { return QStringLiteral("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY="); });
    m_vehicle.setParamAutoReply(false);
    // The helper returns an error text, and an empty one means the link is up.
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    // The steps of the connect (drone id, then firmware checksums) are out before the first test.
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        // Command 14 is what requestFirmwareChecksums sends, the last of the connect steps.
        // Without this wait a late one could land in the first test, which expects exactly one
        // command frame.
        return f.msgid == MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER && f.decode<mavlink_npnt_command_transfer_t>().command == 14;
    }) >= 0);
}

void TestZorvCommander::init()
{
    // Counts and frame positions start at zero for each test and data row. Time scale and handlers
    // are not reset here, so a test that changes them has to put them back.
    m_vehicle.clearFrames();
}

// File ids of 0 or less send nothing: the marker request after them is the first to arrive.
void TestZorvCommander::logSignatureRequest()
{
    commander()->requestLogFile(0, 0);
    commander()->requestLogFile(-4, 0);
    // 300 does not fit in one byte, so the request shows how the id is split.
    commander()->requestLogFile(300, 2);
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(at >= 0);
    // Frames arrive in the order sent, so a request for id 0 or -4 would already have been counted
    // by now.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER), 1);
    const auto rq = m_vehicle.frame(at).decode<mavlink_npnt_command_transfer_t>();
    QCOMPARE(int(rq.command), 10);
    QCOMPARE(int(rq.subcommand), 2);
    QCOMPARE(int(rq.flag), 0);
    QCOMPARE(rq.param3, uint64_t(2));
    // 300 is 0x012C: the low byte 44 goes first, then 1.
    QCOMPARE(int(rq.data[0]), 300 & 0xFF);
    QCOMPARE(int(rq.data[1]), 300 >> 8);
    QCOMPARE(int(m_vehicle.frame(at).sysid), 255);
}

void TestZorvCommander::firmwareHash()
{
    // Starts at 1 so that no digest byte is zero and the end of the digest stands out from the
    // padding.
    const QByteArray digest = counting(32, 1);
    QVERIFY(commander()->sendFirmwareHash(digest));
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QVERIFY(at >= 0);
    const auto key = m_vehicle.frame(at).decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(key.type), 4);
    QCOMPARE(int(key.index), 0);
    QCOMPARE(int(key.total), 32);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data), 32), digest);
    // The other 218 bytes of the data field must be zero, not leftovers from memory.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data) + 32, 250 - 32), QByteArray(250 - 32, '\0'));
}

void TestZorvCommander::firmwareSignature()
{
    // The first half starts at 7 and the second at 135, so swapped or repeated halves would fail
    // the comparison.
    const QByteArray signature = counting(256, 7);
    QVERIFY(commander()->sendFirmwareSignature(signature));
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER; },
                                    2));
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QCOMPARE(frames.size(), 2);
    for (int half = 0; half < 2; ++half) {
        const auto key = frames.at(half).decode<mavlink_npnt_key_transfer_t>();
        QCOMPARE(int(key.type), 3);
        QCOMPARE(int(key.index), half);
        // Here the total is the length of one half. Certificate chunks differ: theirs carries the
        // length of the whole text.
        QCOMPARE(int(key.total), 128);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data), 128), signature.mid(128 * half, 128));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data) + 128, 122), QByteArray(122, '\0'));
    }
}

void TestZorvCommander::wrongLengthsAreRefused()
{
    // Each input is one byte short. The call must return false and also send nothing, which the
    // marker below makes visible.
    QVERIFY(!commander()->sendFirmwareHash(counting(31, 0)));
    QVERIFY(!commander()->sendFirmwareSignature(counting(255, 0)));
    commander()->requestLogFile(1, 0); // marker
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(at >= 0);
    // The marker was sent last, so its arrival makes this zero a result and not just a wait that
    // ended too early.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER), 0);
}

void TestZorvCommander::commandFrames_data()
{
    // Each row holds a call that is made later, inside commandFrames. Sending while the table is
    // being filled would put the frame on the wire before init clears the record.
    QTest::addColumn<Action>("send");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("sub");
    QTest::addColumn<quint64>("p1");
    QTest::addColumn<quint64>("p2");
    QTest::addColumn<quint64>("p3");
    QTest::addColumn<QByteArray>("data");
    // The lambdas capture this by value because they run after this function has returned.
    const qint64 t = 1735290000;
    QTest::newRow("drone id") << Action([] { commander()->requestDroneId(); }) << 0 << 0 << quint64(0) << quint64(0) << quint64(0) << QByteArray();
    QTest::newRow("key generation") << Action([] { commander()->sendKeyGenerationCommand(); }) << 1 << 0 << quint64(0) << quint64(0) << quint64(0) << QByteArray();
    QTest::newRow("public key") << Action([] { commander()->requestPublicKey(); }) << 2 << 0 << quint64(0) << quint64(0) << quint64(0) << QByteArray();
    QTest::newRow("key presence") << Action([] { commander()->requestIsPublicKeyPresent(); }) << 4 << 0 << quint64(0) << quint64(0) << quint64(0) << QByteArray();
    // param1 is the number of data bytes, 8 for a 64-bit time, and the time itself travels in the
    // data field.
    QTest::newRow("flight start") << Action([t] { commander()->sendFlightStartTime(t); }) << 13 << 3 << quint64(8) << quint64(1) << quint64(0) << littleEndian64(t);
    // An hour after the start, so a mix-up of the two times would show in the data.
    QTest::newRow("flight end") << Action([t] { commander()->sendFlightEndTime(t + 3600); }) << 15 << 3 << quint64(8) << quint64(1) << quint64(0) << littleEndian64(t + 3600);
    QTest::newRow("firmware checksums") << Action([] { commander()->requestFirmwareChecksums(); }) << 14 << 2 << quint64(0) << quint64(64) << quint64(2) << QByteArray();
    QTest::newRow("artefact id") << Action([] { commander()->sendPermissionArtifactId(QStringLiteral("PA-0001")); }) << 23 << 3 << quint64(7) << quint64(1) << quint64(0) << QByteArray("PA-0001");
    const QString longId(300, QLatin1Char('x'));
    // The data field holds the first 100 of the 300 bytes, while param1 is 300 & 0xFF, which is
    // 44.
    QTest::newRow("artefact id of 300 bytes") << Action([longId] { commander()->sendPermissionArtifactId(longId); }) << 23 << 3 << quint64(44) << quint64(1) << quint64(0) << QByteArray(100, 'x');
}

void TestZorvCommander::commandFrames()
{
    QFETCH(Action, send);
    QFETCH(int, command);
    QFETCH(int, sub);
    QFETCH(quint64, p1);
    QFETCH(quint64, p2);
    QFETCH(quint64, p3);
    QFETCH(QByteArray, data);
    send();
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(at >= 0);
    const FakeVehicle::Frame &f = m_vehicle.frame(at);
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), 190);
    const auto c = f.decode<mavlink_npnt_command_transfer_t>();
    QCOMPARE(int(c.command), command);
    QCOMPARE(int(c.subcommand), sub);
    QCOMPARE(int(c.flag), 0);
    QCOMPARE(quint64(c.param1), p1);
    QCOMPARE(quint64(c.param2), p2);
    QCOMPARE(quint64(c.param3), p3);
    // Decoding puts back the zeros dropped on the wire, so the comparison covers all 100 bytes. A
    // row's data must not be longer than that.
    QByteArray full = data;
    full.append(QByteArray(100 - data.size(), '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(c.data), 100), full);
    // MAVLink 2 drops the trailing zeros: a command with no data never travels at full length.
    if (data.isEmpty())
        QVERIFY(int(f.msg.len) < 27);
}

void TestZorvCommander::ownSequenceCounter()
{
    commander()->requestDroneId();
    commander()->requestFirmwareChecksums();
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER; }, 2));
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    // The sequence number is one byte, so the cast lets 255 be followed by 0. A gap would mean
    // that some other message had drawn from the same counter in between.
    QCOMPARE(uint8_t(frames.at(1).msg.seq), uint8_t(frames.at(0).msg.seq + 1));
}

void TestZorvCommander::certificateChunks_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("chunks");
    // The count is length / 250 + 1, so an exact multiple gets a further chunk holding only zeros:
    // 500 gives 3, 251 gives 2 and 10 gives 1.
    QTest::newRow("500 bytes") << 500 << 3;
    QTest::newRow("251 bytes") << 251 << 2;
    QTest::newRow("10 bytes") << 10 << 1;
}

void TestZorvCommander::certificateChunks()
{
    QFETCH(int, length);
    QFETCH(int, chunks);
    QByteArray text;
    // 26 does not divide 250, so the chunks begin with different letters: A, then Q at 250 and G
    // at 500. Chunks out of order would not join up to the text.
    for (int i = 0; i < length; ++i)
        text.append(char('A' + i % 26));
    commander()->sendPGPCertificateToRpas(QString::fromLatin1(text));
    QVERIFY(m_vehicle.waitForFrames(isKey, chunks));
    const QList<FakeVehicle::Frame> frames = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QByteArray joined;
    for (int i = 0; i < frames.size(); ++i) {
        // Certificate chunks come from component 9, whereas the commands and the artefact chunks
        // come from 190.
        QCOMPARE(int(frames.at(i).compid), 9);
        const auto k = frames.at(i).decode<mavlink_npnt_key_transfer_t>();
        QCOMPARE(int(k.type), 0);
        QCOMPARE(int(k.index), i);
        QCOMPARE(int(k.total), length);
        joined += keyData(k);
    }
    QCOMPARE(frames.size(), chunks);
    QCOMPARE(joined.left(length), text);
    // Whatever follows the text is padding: 250 zeros for 500 bytes, 249 for 251 and 240 for 10.
    QCOMPARE(joined.mid(length), QByteArray(chunks * 250 - length, '\0'));
}

void TestZorvCommander::artefactUpload_data()
{
    QTest::addColumn<int>("size");
    // The sizes cover one exactly full chunk, one byte more, a round four chunks, and a file large
    // enough to wrap both the index and the total.
    QTest::newRow("250 bytes") << 250;
    QTest::newRow("251 bytes") << 251;
    QTest::newRow("1000 bytes") << 1000;
    QTest::newRow("70000 bytes") << 70000;
}

// The fake vehicle acknowledges every artefact chunk; the whole file arrives, then the digest.
void TestZorvCommander::artefactUpload()
{
    QFETCH(int, size);
    QByteArray file;
    // The pattern repeats every 256 bytes, not every 250, so neighbouring chunks differ and a swap
    // or repeat shows in the joined file.
    for (int i = 0; i < size; ++i)
        file.append(char((i * 31 + 7) & 0xFF));
    QFile f(QStringLiteral("artefact.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    // Closing flushes the content to disk before the commander reads the file by name.
    f.close();
    QList<float> progress;
    const int handler = m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, [this, &progress](const FakeVehicle::Frame &fr) {
        const auto k = fr.decode<mavlink_npnt_key_transfer_t>();
        // Only type 1, the file chunks, is acknowledged. Each acknowledgement releases the next
        // chunk; the digest, type 2, needs none here.
        if (k.type == 1) {
            progress.append(commander()->updatePAUploadValue());
            const mavlink_npnt_command_ack_transfer_t ack{227, 1, 0};
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, ack);
        }
        return false;
    });
    commander()->sendPAToRpas(QStringLiteral("artefact.xml"), 1);
    // Rounds up without a further chunk on exact multiples, unlike the certificate: 250 gives 1
    // and 251 gives 2.
    const int chunks = (size + 249) / 250;
    // The digest follows the last acknowledged chunk, so it marks the end of the upload. The long
    // limit leaves room for the 280 round trips of the 70000-byte file.
    const int digestAt = m_vehicle.waitForFrame([](const FakeVehicle::Frame &fr) {
        return fr.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER && fr.decode<mavlink_npnt_key_transfer_t>().type == 2;
    }, 30000);
    // The handler refers to the local progress list, so it has to go before any check that could
    // leave this function early.
    m_vehicle.removeHandler(handler);
    QVERIFY(digestAt >= 0);
    const QList<FakeVehicle::Frame> keys = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QCOMPARE(keys.size(), chunks + 1);
    QByteArray joined;
    for (int i = 0; i < chunks; ++i) {
        const auto k = keys.at(i).decode<mavlink_npnt_key_transfer_t>();
        QCOMPARE(int(keys.at(i).compid), 190);
        QCOMPARE(int(k.type), 1);
        // The index is one byte and wraps: in the 70000-byte file the last chunk, number 279,
        // carries 23.
        QCOMPARE(int(k.index), i % 256);
        // The total is kept to 16 bits, so 70000 is sent as 4464.
        QCOMPARE(int(k.total), size % 65536);
        joined += keyData(k);
    }
    QCOMPARE(joined.left(size), file);
    QCOMPARE(joined.mid(size), QByteArray(chunks * 250 - size, '\0'));
    const auto digest = keys.last().decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(keys.last().compid), 9);
    QCOMPARE(int(digest.total), 44);
    QCOMPARE(keyData(digest, 44), QByteArray("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWY="));
    QCOMPARE(commander()->updatePAUploadValue(), 1.0f);
    QVERIFY(!commander()->artefactUploadRunning());
    // Progress already includes the chunk just sent: when chunk 1 arrives, 500 of 1000 bytes
    // count.
    if (size == 1000)
        QCOMPARE(progress.value(1), 0.5f); // after chunk 1
}

void TestZorvCommander::unansweredChunkIsResent()
{
    commander()->setTimeScale(0.05); // 2000 ms becomes 100 ms
    QFile f(QStringLiteral("artefact2.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 600 bytes make chunks of 250, 250 and 100, so one is still left to send when chunk 1 is out.
    f.write(QByteArray(600, 'q'));
    f.close();
    commander()->sendPAToRpas(QStringLiteral("artefact2.xml"), 1);
    // With no acknowledgement, three frames mean the first send and two repeats, all of chunk 0.
    QVERIFY(m_vehicle.waitForFrames(isKey, 3));
    const QList<FakeVehicle::Frame> keys = m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    for (const FakeVehicle::Frame &k : keys) {
        QCOMPARE(int(k.decode<mavlink_npnt_key_transfer_t>().index), 0);
        QCOMPARE(keyData(k.decode<mavlink_npnt_key_transfer_t>()), QByteArray(250, 'q'));
    }
    // A late acknowledgement moves the upload on to chunk 1.
    m_vehicle.clearFrames();
    const mavlink_npnt_command_ack_transfer_t ack{227, 1, 0};
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, ack);
    // Looks for index 1 and does not just take the next frame, since a repeat of chunk 0 may still
    // be on its way after the clear.
    const int at = m_vehicle.waitForFrame([](const FakeVehicle::Frame &fr) {
        return fr.msgid == MAVLINK_MSG_ID_NPNT_KEY_TRANSFER && fr.decode<mavlink_npnt_key_transfer_t>().index == 1;
    });
    QVERIFY(at >= 0);
    QCOMPARE(commander()->updatePAUploadValue(), 500.0f / 600.0f);
    // A refusal (result 0) does not move it on; the verdict ends it.
    const mavlink_npnt_command_ack_transfer_t refused{227, 0, 0};
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, refused);
    mavlink_npnt_key_transfer_t verdict;
    std::memset(&verdict, 0, sizeof verdict);
    // From the vehicle, type 2 carries the verdict in the first data byte. Sent to the vehicle,
    // the same type carries the digest.
    verdict.type = 2;
    verdict.data[0] = 5;
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, verdict);
    QTRY_VERIFY(!commander()->artefactUploadRunning());
    // Repeats of chunk 1 are allowed here, but an index of 2 would mean the refusal had been taken
    // as an acceptance.
    for (const FakeVehicle::Frame &k : m_vehicle.framesOf(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER))
        QVERIFY(k.decode<mavlink_npnt_key_transfer_t>().index <= 1);
    // The commander outlives this test, so the normal timing goes back for the ones that follow.
    commander()->setTimeScale(1.0);
}

void TestZorvCommander::lateAcknowledgementSendsNothing()
{
    QFile f(QStringLiteral("artefact3.xml"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 100 bytes fit in one chunk, so a single acknowledgement completes the file.
    f.write(QByteArray(100, 'z'));
    f.close();
    commander()->sendPAToRpas(QStringLiteral("artefact3.xml"), 1);
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER) >= 0);
    const mavlink_npnt_command_ack_transfer_t ack{227, 1, 0};
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, ack); // ends the file: the digest follows
    QVERIFY(m_vehicle.waitForFrames(isKey, 2));
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, ack); // after the end: nothing
    // Barrier: the vehicle's own marker round trip, then our marker command.
    m_vehicle.sendStatusText(6, QStringLiteral("marker"));
    QSignalSpy text(MySerialPort::getInstance(), &MySerialPort::mavlinkStatusText);
    QVERIFY(text.wait(5000));
    commander()->requestDroneId();
    const int marker = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(marker >= 0);
    // Still the one chunk and its digest. Anything the extra acknowledgement had set off would
    // have been sent ahead of the marker command.
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER), 2);
}

void TestZorvCommander::verdict_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("accepted") << 4 << "PA accepted by RPAS";
    QTest::newRow("refused") << 3 << "Permission Artifacts not accepted by RPAS";
    // Only 4 is listed as acceptance; 3 and 0 both lead to the refusal text.
    QTest::newRow("zero") << 0 << "Permission Artifacts not accepted by RPAS";
}

void TestZorvCommander::verdict()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // The spy must exist before the frame goes out, or the signal could be missed.
    QSignalSpy status(commander(), &ZORV_COMMANDER::paUploadStatus);
    mavlink_npnt_key_transfer_t key;
    std::memset(&key, 0, sizeof key);
    key.type = 2;
    key.data[0] = uint8_t(code);
    m_vehicle.send(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, key);
    QVERIFY(status.wait(5000));
    QCOMPARE(status.first().first().toString(), text);
}

// 227, 228 and 229 count only from the vehicle (system 1): another system's come before a
// marker from system 1 and are the ones missing.
void TestZorvCommander::otherSystemsAreIgnored()
{
    QSignalSpy commands(MySerialPort::getInstance(), &MySerialPort::mavlinkCommandTransfer);
    QSignalSpy keys(MySerialPort::getInstance(), &MySerialPort::mavlinkKeyReceive);
    QSignalSpy acks(MySerialPort::getInstance(), &MySerialPort::mavlinkCommandAckTransfer);
    mavlink_npnt_command_transfer_t c;
    std::memset(&c, 0, sizeof c);
    mavlink_npnt_key_transfer_t k;
    std::memset(&k, 0, sizeof k);
    k.type = 2;
    const mavlink_npnt_command_ack_transfer_t a{227, 1, 0};
    MavFrames::Options other;
    other.sysid = 2;
    // All three frames go out in one write ahead of the marker, so by the time the marker is
    // reported they have been read.
    m_vehicle.sendRaw(MavFrames::frame(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, c, other)
                      + MavFrames::frame(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k, other)
                      + MavFrames::frame(MAVLINK_MSG_ID_NPNT_COMMAND_ACK_TRANSFER, a, other));
    c.command = 99; // the marker
    m_vehicle.sendRaw(MavFrames::frame(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, c));
    QVERIFY(commands.wait(5000));
    QCOMPARE(commands.count(), 1);
    // A command let through from system 2 would have been first in the list, with command 0 and
    // not 99.
    QCOMPARE(int(commands.first().first().value<mavlink_message_t>().sysid), 1);
    QCOMPARE(keys.count(), 0);
    QCOMPARE(acks.count(), 0);
}

// The CRC extra of 227 is 0 and still enters the checksum: a frame checked without it is dropped.
void TestZorvCommander::keyFrameNeedsItsCrcExtra()
{
    QSignalSpy keys(MySerialPort::getInstance(), &MySerialPort::mavlinkKeyReceive);
    mavlink_npnt_key_transfer_t k;
    std::memset(&k, 0, sizeof k);
    k.type = 2;
    k.data[0] = 4;
    mavlink_message_t withoutExtra = MavFrames::message(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k);
    // The checksum over header and payload alone, with no extra byte accumulated.
    uint16_t crc = crc_calculate(reinterpret_cast<const uint8_t *>(&withoutExtra.len), MAVLINK_CORE_HEADER_LEN);
    crc_accumulate_buf(&crc, _MAV_PAYLOAD(&withoutExtra), withoutExtra.len);
    withoutExtra.checksum = crc;
    QByteArray bad = MavFrames::toBytes(withoutExtra);
    // The checksum sits right after the header and the payload. The length used is the one on the
    // wire, with trailing zeros already dropped.
    const int crcAt = MAVLINK_NUM_HEADER_BYTES + withoutExtra.len;
    // MAVLink sends the checksum low byte first.
    bad[crcAt] = char(crc & 0xFF);
    bad[crcAt + 1] = char(crc >> 8);
    m_vehicle.sendRaw(bad);
    k.data[0] = 3; // the good frame after it tells them apart
    m_vehicle.sendRaw(MavFrames::frame(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER, k));
    QVERIFY(keys.wait(5000));
    QCOMPARE(keys.count(), 1);
    mavlink_npnt_key_transfer_t got;
    const mavlink_message_t msg = keys.first().first().value<mavlink_message_t>();
    mavlink_msg_npnt_key_transfer_decode(&msg, &got);
    // 3 belongs to the good frame; a 4 here would mean the bad one had been accepted.
    QCOMPARE(int(got.data[0]), 3);
}

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestZorvCommander)
#include "tst_zorvcommander.moc"
