// The NPNT endpoint's log-signature request and firmware digest and signature messages, as the
// fake vehicle receives them.

#include "fakevehicle.h"
#include "linkfixture.h"
#include "npnt/zorv_commander.h"

#include <QtTest>

namespace {

ZORV_COMMANDER *commander() { return ZORV_COMMANDER::getInstance(); }

QByteArray counting(int n, int from)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((from + i) & 0xFF);
    return b;
}

} // namespace

class TestZorvCommander : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void logSignatureRequest();
    void firmwareHash();
    void firmwareSignature();
    void wrongLengthsAreRefused();

private:
    FakeVehicle m_vehicle;
};

void TestZorvCommander::initTestCase()
{
    m_vehicle.setParamAutoReply(false);
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
}

void TestZorvCommander::init()
{
    m_vehicle.clearFrames();
}

// File ids of 0 or less send nothing: the marker request after them is the first to arrive.
void TestZorvCommander::logSignatureRequest()
{
    commander()->requestLogFile(0, 0);
    commander()->requestLogFile(-4, 0);
    commander()->requestLogFile(300, 2);
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(at >= 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER), 1);
    const auto rq = m_vehicle.frame(at).decode<mavlink_npnt_command_transfer_t>();
    QCOMPARE(int(rq.command), 10);
    QCOMPARE(int(rq.subcommand), 2);
    QCOMPARE(int(rq.flag), 0);
    QCOMPARE(rq.param3, uint64_t(2));
    QCOMPARE(int(rq.data[0]), 300 & 0xFF);
    QCOMPARE(int(rq.data[1]), 300 >> 8);
    QCOMPARE(int(m_vehicle.frame(at).sysid), 255);
}

void TestZorvCommander::firmwareHash()
{
    const QByteArray digest = counting(32, 1);
    QVERIFY(commander()->sendFirmwareHash(digest));
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER);
    QVERIFY(at >= 0);
    const auto key = m_vehicle.frame(at).decode<mavlink_npnt_key_transfer_t>();
    QCOMPARE(int(key.type), 4);
    QCOMPARE(int(key.index), 0);
    QCOMPARE(int(key.total), 32);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data), 32), digest);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data) + 32, 250 - 32), QByteArray(250 - 32, '\0'));
}

void TestZorvCommander::firmwareSignature()
{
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
        QCOMPARE(int(key.total), 128);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data), 128), signature.mid(128 * half, 128));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(key.data) + 128, 122), QByteArray(122, '\0'));
    }
}

void TestZorvCommander::wrongLengthsAreRefused()
{
    QVERIFY(!commander()->sendFirmwareHash(counting(31, 0)));
    QVERIFY(!commander()->sendFirmwareSignature(counting(255, 0)));
    commander()->requestLogFile(1, 0); // marker
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER);
    QVERIFY(at >= 0);
    QCOMPARE(m_vehicle.count(MAVLINK_MSG_ID_NPNT_KEY_TRANSFER), 0);
}

QTEST_GUILESS_MAIN(TestZorvCommander)
#include "tst_zorvcommander.moc"
