/*
 * Sends STATUSTEXT frames through the link and checks the effects of their text: the published
 * signal, the flight-end flag and command count, the breach notices written to a JSON file, and
 * the firmware kind. Texts reach readData() as whole frames, and the results are read back from
 * signal spies, singletons and the file. Breach notices are written only while armed through
 * setFligthtStart(1), and each kind is used up by its first notice. init() removes the file and
 * disarms before each test and row.
 */
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mavframes.h"
#include "npnt/npnt_data_helper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Takes bytes and sender ids directly, for fields with inner NULs or no terminator and for frames
// from other systems. send() below covers ordinary texts.
void sendRaw(const QByteArray &textBytes, uint8_t severity = 6, uint8_t sysid = 1, uint8_t compid = 1)
{
    mavlink_statustext_t st;
    std::memset(&st, 0, sizeof st);
    st.severity = severity;
    // The text field holds 50 bytes; a text of that length fills it and leaves no room for a
    // terminator.
    std::memcpy(st.text, textBytes.constData(), qMin(textBytes.size(), 50));
    MavFrames::Options opt;
    opt.sysid = sysid;
    opt.compid = compid;
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_STATUSTEXT, st, opt));
}

void send(const QString &text) { link()->readData(MavFrames::statusText(6, text)); }

// Flattens each notice to "Type|DroneId|FlightId|TextLog" so that whole lists can be compared. A
// missing file gives an empty list, and so does content that is not valid JSON.
QStringList notices()
{
    // A relative path, so the file is looked for in the test's working directory, the same place
    // init() removes it from.
    QFile f(QStringLiteral("FlightNotifications.json"));
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array()) {
        const QJsonObject n = v.toObject().value("Notifications").toObject();
        out << n.value("Type").toString() + "|" + n.value("DroneId").toString() + "|" + n.value("FlightId").toString()
                   + "|" + n.value("TextLog").toString();
    }
    return out;
}

} // namespace

class TestStatusText : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textFromField_data();
    void textFromField();
    void everySeverityIsPublishedAsInfo();
    void flightEndAndCommandCount_data();
    void flightEndAndCommandCount();
    void breachNoticesArmedAndRearmed();
    void breachLookalikesAreNoBreach_data();
    void breachLookalikesAreNoBreach();
    void firmwareBanner_data();
    void firmwareBanner();
    void otherSystemIsIgnored();
};

void TestStatusText::init()
{
    QFile::remove(QStringLiteral("FlightNotifications.json"));
    // Disarms the breach notices, which would otherwise stay armed from a test that ended without
    // using them up.
    link()->setFligthtStart(0);
    MavlinkAdapter::getInstance()->setFlightEndFlag(0);
}

void TestStatusText::textFromField_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("text");
    const QByteArray fifty(50, 'x');
    QByteArray zeroInside = fifty;
    zeroInside[10] = '\0';
    QTest::newRow("all zero") << QByteArray(50, '\0') << QString();
    QTest::newRow("50 chars, no terminator") << fifty << QString(fifty);
    QTest::newRow("49 chars") << QByteArray(49, 'y') << QString(49, 'y');
    // With the last byte zero, the text ends at the first NUL and "def" is lost.
    QTest::newRow("terminated early") << QByteArray("abc\0def", 7) << "abc";
    // With the 50th byte set, the field counts as unterminated and all 50 characters are taken,
    // the NUL at position 10 included. The explicit length in fromLatin1 keeps that NUL in the
    // expected text.
    QTest::newRow("50th byte set, zero before") << zeroInside << QString::fromLatin1(zeroInside.constData(), 50);
}

void TestStatusText::textFromField()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, text);
    QSignalSpy published(link(), &MySerialPort::mavlinkStatusText);
    sendRaw(field);
    QCOMPARE(published.count(), 1);
    QCOMPARE(published.at(0).at(1).toString(), text);
    QCOMPARE(published.at(0).at(1).toString().size(), text.size());
    QVERIFY(notices().isEmpty());
}

void TestStatusText::everySeverityIsPublishedAsInfo()
{
    QSignalSpy published(link(), &MySerialPort::mavlinkStatusText);
    // Covers both ends of the usual range and 200, which lies outside it; the received severity
    // has no influence on the published 6.
    for (uint8_t sev : {0, 3, 7, 200})
        sendRaw("PreArm: Gyros inconsistent", sev);
    QCOMPARE(published.count(), 4);
    for (const QList<QVariant> &args : published)
        QCOMPARE(args.at(0).toInt(), 6);
}

void TestStatusText::flightEndAndCommandCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flightEnd");
    QTest::addColumn<int>("commandCount"); // -1: left as it was
    QTest::newRow("Land") << "Mode change to Land" << 1 << -1;
    QTest::newRow("Landing") << "Landing complete" << 1 << -1;
    // A number without "#" leaves the command count alone, while "RTL" anywhere in the text marks
    // the flight end.
    QTest::newRow("RTL") << "Mission: 4 RTL" << 1 << -1;
    QTest::newRow("lower case") << "land and rtl" << 0 << -1;
    QTest::newRow("command number") << "Mission: 3 WP #12" << 0 << 12;
    // A "#" without a number after it still overwrites the count, with 0.
    QTest::newRow("not a number after #") << "Reached #x" << 0 << 0;
    QTest::newRow("last # wins") << "a #3 b #7" << 0 << 7;
}

void TestStatusText::flightEndAndCommandCount()
{
    QFETCH(QString, text);
    QFETCH(int, flightEnd);
    QFETCH(int, commandCount);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    // Starts from 99, a value no row sends, so a count left alone can be told from one set to 0.
    adapter->setLatestCommandCount("#99");
    send(text);
    QCOMPARE(adapter->getFlightEndFlag(), flightEnd);
    QCOMPARE(adapter->getLatestCommandCount(), commandCount < 0 ? 99 : commandCount);
}

void TestStatusText::breachNoticesArmedAndRearmed()
{
    // The notice text carries this position with 15 decimals, so 12.5 becomes 12.500000000000000.
    UIUpdater::getInstance()->setGPSRawValues(12.5, -7.25, 0, 0, 0, 0, 0);
    NPNT_Data_helper::getInstance()->setDroneIdProperty("P00001ABC");
    const QString fence = "NPNT|P00001ABC||Fence Breach, RTL triggered Lat:12.500000000000000 Long:-7.250000000000000";
    const QString time = "NPNT|P00001ABC||Time Breach, RTL triggered Lat:12.500000000000000 Long:-7.250000000000000";

    // Not armed: nothing.
    send("NPNT Fence breach");
    send("NPNT Time breach");
    QVERIFY(notices().isEmpty());

    // One call arms both kinds of notice, fence and time.
    link()->setFligthtStart(1);
    send("NPNT Fence breach");
    QCOMPARE(notices(), QStringList({fence}));
    send("NPNT Fence breach"); // disarmed by the first
    QCOMPARE(notices(), QStringList({fence}));
    // The time notice has its own flag, still armed.
    UIUpdater::getInstance()->setGPSRawValues(-1.0, 2.0, 0, 0, 0, 0, 0);
    send("NPNT Time breach");
    const QString time2 = "NPNT|P00001ABC||Time Breach, RTL triggered Lat:-1.000000000000000 Long:2.000000000000000";
    QCOMPARE(notices(), QStringList({fence, time2}));
    // The time notice is used up as well, so the list stays at two.
    send("NPNT Time breach");
    QCOMPARE(notices().size(), 2);

    // Re-armed.
    UIUpdater::getInstance()->setGPSRawValues(12.5, -7.25, 0, 0, 0, 0, 0);
    link()->setFligthtStart(1);
    send("NPNT Time breach");
    QCOMPARE(notices(), QStringList({fence, time2, time}));
    // Disarmed by a flight end.
    link()->setFligthtStart(0);
    // The fence notice was re-armed above and not used since, so its absence here comes from
    // setFligthtStart(0).
    send("NPNT Fence breach");
    QCOMPARE(notices().size(), 3);
}

void TestStatusText::breachLookalikesAreNoBreach_data()
{
    QTest::addColumn<QString>("text");
    // The breach texts must match exactly, in case, spacing and length. A near miss is still
    // published as an ordinary text.
    QTest::newRow("lower case") << "npnt fence breach";
    QTest::newRow("trailing blank") << "NPNT Fence breach ";
    QTest::newRow("more words") << "NPNT Time breach detected";
    QTest::newRow("double blank") << "NPNT  Time breach";
}

void TestStatusText::breachLookalikesAreNoBreach()
{
    QFETCH(QString, text);
    link()->setFligthtStart(1);
    QSignalSpy published(link(), &MySerialPort::mavlinkStatusText);
    send(text);
    QCOMPARE(published.count(), 1);
    QVERIFY(notices().isEmpty());
    // The real texts still find their notices armed.
    send("NPNT Fence breach");
    send("NPNT Time breach");
    QCOMPARE(notices().size(), 2);
}

void TestStatusText::firmwareBanner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kind"); // expected firmware kind after the text, from an empty start
    QTest::newRow("copter banner") << "ArduCopter V4.3.7 (8a4e6f2a)" << "ArduCopter";
    QTest::newRow("plane banner") << "ArduPlane V4.4.0 (1b2c3d4e)" << "ArduPlane";
    QTest::newRow("lower case") << "ardupilot arducopter" << "";
    // The kind's name appears inside the text, but the text begins with the board's name, so the
    // kind must not change.
    QTest::newRow("board text with Ardu") << "CubeOrange ArduCopter 1 2" << "";
    QTest::newRow("Ardu, unknown kind") << "ArduSub V4" << "";
}

void TestStatusText::firmwareBanner()
{
    QFETCH(QString, text);
    QFETCH(QString, kind);
    VehicleTypeManager *vtm = VehicleTypeManager::getInstance();
    // Reset the kind through a banner of the other kind, then check what the text changes.
    const QString other = kind == "ArduPlane" ? "ArduCopter V1" : "ArduPlane V1";
    // The kind is kept between rows. For rows that expect no change this sets the plane kind
    // first, so wrongly accepting the ArduCopter text would show.
    send(other);
    const QString before = vtm->getFirmwareKind();
    send(text);
    QCOMPARE(vtm->getFirmwareKind(), kind.isEmpty() ? before : kind);
}

void TestStatusText::otherSystemIsIgnored()
{
    // Armed first, so that a foreign breach text would write a notice if it were let through.
    link()->setFligthtStart(1);
    QSignalSpy published(link(), &MySerialPort::mavlinkStatusText);
    QSignalSpy id(link(), &MySerialPort::droneIdPropertyChanged);
    sendRaw("NPNT Fence breach", 6, 2, 1);
    sendRaw("CubeOrange 1 2 3", 6, 7, 1);
    QCOMPARE(published.count(), 0);
    QCOMPARE(id.count(), 0);
    QVERIFY(notices().isEmpty());
    // Any component of system 1 is heard.
    sendRaw("NPNT Fence breach", 6, 1, 100);
    QCOMPARE(published.count(), 1);
    QCOMPARE(notices().size(), 1);
}

QTEST_GUILESS_MAIN(TestStatusText)
#include "tst_statustext.moc"
