// The receive side on its own: linked with the link and base folders only (no shell, so no
// composition root), it hands what the vehicle reports to the test's fakes: a breach or the
// board's name in a STATUSTEXT to the NPNT hooks (as the build features allow), a mode change to
// the operator notices, HOME_POSITION and RC_CHANNELS to the vehicle reports and RC calibration.

#include "fakelinkservices.h"
#include "fakestationsettings.h"

#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"

#include <QtTest>

#include <cstring>

namespace {

MySerialPort *link()
{
    return MySerialPort::getInstance();
}

// Packed on a channel the station's own links do not use, so its sequence tables stay untouched.
constexpr uint8_t kTestChannel = MAVLINK_COMM_NUM_BUFFERS - 1;

QByteArray bytes(const mavlink_message_t &message)
{
    uint8_t buffer[MAVLINK_MAX_PACKET_LEN];
    const uint16_t length = mavlink_msg_to_send_buffer(buffer, &message);
    return QByteArray(reinterpret_cast<const char *>(buffer), length);
}

void sendText(const QString &text)
{
    mavlink_message_t message;
    const QByteArray latin = text.toLatin1().left(MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN);
    char field[MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN] = {};
    std::memcpy(field, latin.constData(), size_t(latin.size()));
    mavlink_msg_statustext_pack_chan(1, 1, kTestChannel, &message, MAV_SEVERITY_INFO, field, 0, 0);
    link()->readData(bytes(message));
}

} // namespace

class TestReceiveSeamsAlone : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void statusTextToTheNpntHooks_data();
    void statusTextToTheNpntHooks();
    void modeChangeSpokenToTheOperator();
    void homeAndRcChannelsHandedUp();

private:
    FakeBuildFeatures m_features;
    FakeVehicleReports m_reports;
    FakeRcCalibrationFeed m_rc;
};

void TestReceiveSeamsAlone::initTestCase()
{
    // Made now, as the station does: it listens to the link's texts from then on.
    HandleMavlinkResponse::getInstance();
    UIUpdater::getInstance()->setGPSRawValues(12.5, -7.25, 0, 0, 0, 0, 0);
}

void TestReceiveSeamsAlone::init()
{
    link()->setFligthtStart(0);
    m_features.npnt = 0;
}

void TestReceiveSeamsAlone::statusTextToTheNpntHooks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("npnt");
    QTest::addColumn<bool>("flying");
    QTest::addColumn<QStringList>("breaches");
    QTest::addColumn<QStringList>("droneIds");
    const QString fence = "Fence Breach, RTL triggered Lat:12.500000000000000 Long:-7.250000000000000";
    QTest::newRow("fence breach in flight") << "NPNT Fence breach" << 0 << true << QStringList{fence} << QStringList{};
    QTest::newRow("fence breach on the ground") << "NPNT Fence breach" << 0 << false << QStringList{} << QStringList{};
    QTest::newRow("board named") << "DESKTOP build" << 0 << false << QStringList{}
                                 << QStringList{"P0000SIM_DESK_DESKTOP build"};
    // An NPNT build takes the drone id from the artefact exchange, not from the banner.
    QTest::newRow("board named, NPNT build") << "DESKTOP build" << 1 << false << QStringList{} << QStringList{};
}

void TestReceiveSeamsAlone::statusTextToTheNpntHooks()
{
    QFETCH(QString, text);
    QFETCH(int, npnt);
    QFETCH(bool, flying);
    QFETCH(QStringList, breaches);
    QFETCH(QStringList, droneIds);
    FakeNpntHooks hooks;
    m_features.npnt = npnt;
    link()->setFligthtStart(flying ? 1 : 0);
    sendText(text);
    // A marker after it: whatever the text hands up has been handed by then.
    FakeOperatorNotices notices;
    sendText(QStringLiteral("Mode change to LOITER"));
    QCOMPARE(notices.spoken, QStringList{QStringLiteral("Mode change to LOITER")});
    QCOMPARE(hooks.breaches, breaches);
    QCOMPARE(hooks.droneIds, droneIds);
}

void TestReceiveSeamsAlone::modeChangeSpokenToTheOperator()
{
    FakeOperatorNotices notices;
    sendText(QStringLiteral("Mode change to RTL"));
    sendText(QStringLiteral("Throttle failsafe on"));
    QCOMPARE(notices.spoken, (QStringList{"Mode change to RTL", "Throttle failsafe on"}));
    QCOMPARE(notices.interrupting, (QList<bool>{true, true}));
}

void TestReceiveSeamsAlone::homeAndRcChannelsHandedUp()
{
    mavlink_home_position_t home;
    std::memset(&home, 0, sizeof home);
    home.latitude = 123456789;
    home.longitude = -72500000;
    home.altitude = 42500;
    mavlink_message_t message;
    mavlink_msg_home_position_encode_chan(1, 1, kTestChannel, &message, &home);
    link()->readData(bytes(message));
    QCOMPARE(m_reports.homes.size(), 1);
    QCOMPARE(m_reports.homes.first().latitude(), 12.3456789);
    QCOMPARE(m_reports.homes.first().longitude(), -7.25);
    QCOMPARE(m_reports.homes.first().altitude(), 42.5);

    mavlink_rc_channels_t rc;
    std::memset(&rc, 0, sizeof rc);
    rc.chancount = 8;
    rc.chan1_raw = 1100;
    rc.chan8_raw = 1900;
    rc.chan18_raw = 1500;
    mavlink_msg_rc_channels_encode_chan(1, 1, kTestChannel, &message, &rc);
    link()->readData(bytes(message));
    QCOMPARE(m_rc.received.size(), 1);
    QCOMPARE(m_rc.counted.size(), 1);
    QCOMPARE(m_rc.received.first().at(0), uint16_t(1100));
    QCOMPARE(m_rc.received.first().at(7), uint16_t(1900));
    QCOMPARE(m_rc.counted.first().at(17), uint16_t(1500));
}

QTEST_GUILESS_MAIN(TestReceiveSeamsAlone)
#include "tst_receiveseams_alone.moc"
