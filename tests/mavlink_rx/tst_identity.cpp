/*
 * Sends STATUSTEXT frames into MySerialPort and checks the drone id it builds from a text that
 * names a board. The same id must reach three singletons: the link, NPNT_Data_helper and
 * ZORV_COMMANDER. Their state lasts between tests, so droneIdFromBanner() plants a marker value
 * before each text. The last test goes the other way and reads the id request from a TCP
 * connection to a FakeVehicle.
 */
#include "fakevehicle.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "mavframes.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Copies at most 50 bytes, the size of the text field. Shorter texts end in zeros; one of exactly
// 50 bytes has no terminator.
void sendRaw(const QByteArray &textBytes)
{
    mavlink_statustext_t st;
    std::memset(&st, 0, sizeof st);
    st.severity = 6;
    std::memcpy(st.text, textBytes.constData(), qMin(textBytes.size(), 50));
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_STATUSTEXT, st));
}

const QByteArray kLongWord = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; // 36 characters

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT
private slots:
    void droneIdFromBanner_data();
    void droneIdFromBanner();
    void sameBannerTwiceAnnouncesTwice();
    void boardTextSkipsFirmwareKind();
    void droneIdRequestOnTheWire();
};

// An ordinary board text needs at least four pieces between single blanks; the id is then "P00001"
// plus words two to four. With fewer pieces an empty id is still delivered. A text containing
// DESKTOP gives "P0000SIM_DESK_" plus the whole text, and one that names no board changes nothing.
void TestIdentity::droneIdFromBanner_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("board");   // the text names a board
    QTest::addColumn<QString>("droneId");

    QTest::newRow("board and three words") << QByteArray("CubeOrange 00450029 3138510D 34383930") << true
                                           << "P00001004500293138510D34383930";
    QTest::newRow("fifth and later words unused") << QByteArray("fmuv3 A B C D E") << true << "P00001ABC";
    // Two blanks make three pieces, one too few.
    QTest::newRow("two words") << QByteArray("CubeOrange A B") << true << "";
    QTest::newRow("board alone") << QByteArray("Pixhawk4") << true << "";
    // Board names match inside words, so an ordinary message can produce an id too.
    QTest::newRow("obal inside Global") << QByteArray("Global position ok now") << true << "P00001positionoknow";
    QTest::newRow("edge inside a word") << QByteArray("knowledge x y z") << true << "P00001xyz";
    QTest::newRow("name later in the text") << QByteArray("ChibiOS: 12ab MatekH743 x") << true << "P0000112abMatekH743x";
    QTest::newRow("other letter case") << QByteArray("cubeorange 1 2 3") << false << "";
    QTest::newRow("no board") << QByteArray("PreArm: Compass not calibrated") << false << "";
    QTest::newRow("desktop simulator") << QByteArray("DESKTOP-7QX SITL a b") << true
                                       << "P0000SIM_DESK_DESKTOP-7QX SITL a b";
    // DESKTOP wins over the board name, and the piece count does not matter here.
    QTest::newRow("board and desktop") << QByteArray("CubeBlack on DESKTOP") << true
                                       << "P0000SIM_DESK_CubeBlack on DESKTOP";
    // 8 + 42 bytes fill the field, so reading must stop at 50 without a terminator.
    QTest::newRow("desktop, full 50 bytes") << QByteArray("DESKTOP ") + QByteArray(42, 'q') << true
                                            << "P0000SIM_DESK_DESKTOP " + QString(42, 'q');
    // Blank handling: the piece count comes from single blanks, the words from any white space.
    QTest::newRow("double blank, words missing") << QByteArray("fmuv3  A B") << true << "P00001AB";
    // Three blanks make four pieces, the last one empty, so the count is met although only two
    // words follow the name.
    QTest::newRow("trailing blank") << QByteArray("fmuv3 A B ") << true << "P00001AB";
    // The tab is not counted, which leaves three pieces despite four words.
    QTest::newRow("tab joins a piece") << QByteArray("fmuv3\tA B C") << true << "";
    // Four pieces but five words; the words used are A, B and C.
    QTest::newRow("tab separates words") << QByteArray("fmuv3 A\tB C D") << true << "P00001ABC";
    QTest::newRow("leading blank") << QByteArray(" fmuv3 A B") << true << "P00001AB";
    // Words longer than a word buffer are cut to 29 characters.
    QTest::newRow("long word") << QByteArray("fmuv3 ") + kLongWord + " B C" << true
                               << "P00001" + QString::fromLatin1(kLongWord.left(29)) + "BC";
    // The 42-character first word is cut, but its tail must not spill over into the second word.
    QTest::newRow("long board name word") << QByteArray("navio2") + kLongWord + " x y z" << true << "P00001xyz";
}

void TestIdentity::droneIdFromBanner()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, board);
    QFETCH(QString, droneId);

    // Differs from any expected id, so "left alone" can be told from "set to empty".
    const QString marker = QStringLiteral("unchanged-%1").arg(QTest::currentDataTag());
    // Set before the spies exist, so these changes are not counted.
    link()->setDroneIdProperty(marker);
    NPNT_Data_helper::getInstance()->setDroneIdProperty(marker);
    QSignalSpy linkChanged(link(), &MySerialPort::droneIdPropertyChanged);
    QSignalSpy npntChanged(NPNT_Data_helper::getInstance(), &NPNT_Data_helper::droneIdPropertyChanged);
    QSignalSpy received(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::droneIdReceived);

    sendRaw(text);

    const int deliveries = board ? 1 : 0;
    QCOMPARE(linkChanged.count(), deliveries);
    QCOMPARE(npntChanged.count(), deliveries);
    QCOMPARE(received.count(), deliveries);
    // Without a board the marker must survive in both stores.
    const QString expected = board ? droneId : marker;
    QCOMPARE(link()->getDroneIdProperty(), expected);
    QCOMPARE(NPNT_Data_helper::getInstance()->getDroneIdProperty(), expected);
    if (board)
        QCOMPARE(received.at(0).at(0).toString(), droneId);
}

// The change signals fire for each banner, even when the id stays the same.
void TestIdentity::sameBannerTwiceAnnouncesTwice()
{
    QSignalSpy linkChanged(link(), &MySerialPort::droneIdPropertyChanged);
    QSignalSpy npntChanged(NPNT_Data_helper::getInstance(), &NPNT_Data_helper::droneIdPropertyChanged);
    QSignalSpy received(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::droneIdReceived);
    sendRaw("CubeOrange 1 2 3");
    sendRaw("CubeOrange 1 2 3");
    QCOMPARE(linkChanged.count(), 2);
    QCOMPARE(npntChanged.count(), 2);
    QCOMPARE(received.count(), 2);
    QCOMPARE(received.at(1).at(0).toString(), QString("P00001123"));
}

void TestIdentity::boardTextSkipsFirmwareKind()
{
    VehicleTypeManager *vtm = VehicleTypeManager::getInstance();
    sendRaw("ArduPlane V4.4.0");
    const QString plane = vtm->getFirmwareKind();
    // Without this check the comparison below could pass on two empty strings.
    QVERIFY(!plane.isEmpty());
    // Names both another firmware and a board: the board part is handled and the firmware kind
    // stays as it was. Words two to four are V4.3, CubeOrange and 1.
    sendRaw("ArduCopter V4.3 CubeOrange 1 2");
    QCOMPARE(vtm->getFirmwareKind(), plane);
    QCOMPARE(link()->getDroneIdProperty(), QString("P00001V4.3CubeOrange1"));
}

void TestIdentity::droneIdRequestOnTheWire()
{
    FakeVehicle vehicle;
    // The vehicle must listen first, because its port is needed to set up the link.
    QVERIFY(vehicle.listenTcp());
    link()->setInterFace(INTERFACE_TCP);
    link()->setHostAddr("127.0.0.1");
    link()->setHostPort(vehicle.tcpPort());
    link()->openSerialPort();
    QVERIFY(vehicle.waitForTcpClient());
    // Counted before the request, so the search starts after the frames that arrived on
    // connecting.
    const int from = vehicle.frameCount();
    ZORV_COMMANDER::getInstance()->requestDroneId();
    const int at = vehicle.waitForMessage(228, 5000, from);
    QVERIFY(at >= 0);
    const FakeVehicle::Frame f = vehicle.frame(at);
    // The request must go out as system 255, component 190.
    QCOMPARE(int(f.sysid), 255);
    QCOMPARE(int(f.compid), 190);
    QCOMPARE(f.version, 2);
    // Command 0 with every field zero: MAVLink 2 keeps a single payload byte.
    QCOMPARE(int(f.msg.len), 1);
    QCOMPARE(int(_MAV_PAYLOAD(&f.msg)[0]), 0);
    link()->closeSerialPort(0);
    vehicle.stop();
}

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
