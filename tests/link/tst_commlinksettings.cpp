// Link settings: the serial port list and details for the link pages, the picked serial
// parameters, and the link's stored settings in the group "CommLinkSettings".

#include "app/qmlregistry.h"
#include "fakeserialportprovider.h"
#include "link/commlinksettings.h"
#include "link/myserialport.h"
#include "ptypair.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using Ports = QList<SerialPortDescription>;
// Qt Test passes data columns through the metatype system, so a list of ports has to be declared
// there before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Ports)

class TestCommLinkSettings : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay first. Qt Test runs the slots in the order declared, and this one expects that
    // no link settings are stored yet, while serialOpenUsesPickedSettingsAndStoresThem stores
    // them.
    void linkStartsWithDefaults();
    void portList_data();
    void portList();
    void portDetails_data();
    void portDetails();
    void connectSerialPortStoresChoice();
    void dtrValue();
    void creatableObjectsAreIndependent();
    void qmlSharesTheSingletonAndCreatesOwnObjects();
    void serialOpenUsesPickedSettingsAndStoresThem();

private:
    // Its port list is what the settings objects report. The list stays as it is from one test to
    // the next, so a test that depends on the ports sets them itself.
    FakeSerialPortProvider m_provider;
};

void TestCommLinkSettings::linkStartsWithDefaults()
{
    QVERIFY(QSettings().childGroups().indexOf(QStringLiteral("CommLinkSettings")) < 0);
    MySerialPort *link = MySerialPort::getInstance();
    QCOMPARE(link->getInterFace(), 0);
    QCOMPARE(link->getHostAddr(), QStringLiteral("127.0.0.1"));
    QCOMPARE(link->getHostPort(), 14550);
    // Loading writes nothing.
    QVERIFY(QSettings().childGroups().indexOf(QStringLiteral("CommLinkSettings")) < 0);
}

void TestCommLinkSettings::portList_data()
{
    QTest::addColumn<Ports>("ports");
    QTest::addColumn<QStringList>("listed");
    using P = FakeSerialPortProvider;
    // A port is listed by its name, followed by its description in brackets when it has one. The
    // last row uses an order that is not alphabetical, so a sorted list would fail.
    QTest::newRow("none") << Ports{} << QStringList{};
    QTest::newRow("with description") << Ports{P::port("COM3", "USB Serial")} << QStringList{"COM3 (USB Serial)"};
    QTest::newRow("without description") << Ports{P::port("ttyS0")} << QStringList{"ttyS0"};
    QTest::newRow("in reported order")
        << Ports{P::port("ttyUSB1", "CP2102"), P::port("ttyS0"), P::port("ttyACM0", "PX4 FMU v5")}
        << QStringList{"ttyUSB1 (CP2102)", "ttyS0", "ttyACM0 (PX4 FMU v5)"};
}

void TestCommLinkSettings::portList()
{
    QFETCH(Ports, ports);
    QFETCH(QStringList, listed);
    m_provider.ports = ports;
    QCOMPARE(CommLinkSettings::getInstance()->getSerialPort(), listed);
}

// The rows fix how the detailed port is picked: a match by name or by device path wins, otherwise
// the last port reported is taken, and an empty listing leaves the earlier details alone.
void TestCommLinkSettings::portDetails_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<Ports>("ports");
    QTest::addColumn<QString>("expectedPort");
    using P = FakeSerialPortProvider;
    // The serial numbers all differ, so details taken from the wrong port show up even if the name
    // were right.
    const Ports three{P::port("ttyUSB0", "CP2102", "A1"), P::port("ttyACM0", "PX4 FMU", "B2"),
                      P::port("ttyS0", QString(), "C3")};
    QTest::newRow("nothing chosen: last reported") << QString() << three << "ttyS0";
    QTest::newRow("chosen by name") << "ttyACM0" << three << "ttyACM0";
    QTest::newRow("chosen by device path") << "/dev/ttyUSB0" << three << "ttyUSB0";
    QTest::newRow("chosen port not reported: last reported") << "pts/7" << three << "ttyS0";
    QTest::newRow("no ports: previous contents stay") << QString() << Ports{} << "previous";
}

void TestCommLinkSettings::portDetails()
{
    QFETCH(QString, chosen);
    QFETCH(Ports, ports);
    QFETCH(QString, expectedPort);
    // A local object keeps the pick and the details out of the shared one that other tests use.
    CommLinkSettings settings;
    // Earlier contents, from an earlier listing.
    m_provider.ports = {FakeSerialPortProvider::port("previous", "Old", "P0")};
    settings.getSerialPort();
    // The choice is made while just the earlier port is listed. The second getSerialPort below
    // then has to apply it to the new list: "/dev/ttyUSB0" finds ttyUSB0, while "pts/7" finds
    // nothing and ends at ttyS0, the last one.
    settings.connectSerialPort(chosen, 57600, 8, 0, 0);

    m_provider.ports = ports;
    settings.getSerialPort();
    const CommLinkSettings::PortDetails details = settings.getPortDetails();
    // Starts as the earlier port and is replaced when the new list holds the expected name. With
    // an empty list the loop does nothing and the earlier port remains the expected one.
    SerialPortDescription expected = FakeSerialPortProvider::port("previous", "Old", "P0");
    for (const SerialPortDescription &p : qAsConst(ports)) {
        if (p.portName == expectedPort)
            expected = p;
    }
    QCOMPARE(details.portName, expectedPort);
    QCOMPARE(details.serialNumber, expected.serialNumber);
    QCOMPARE(details.description, expected.description);
    QCOMPARE(details.manufacturer, expected.manufacturer);
    QCOMPARE(details.systemLocation, expected.systemLocation);
    QCOMPARE(details.standardBaudRates, expected.standardBaudRates);
}

// connectSerialPort takes name, baud rate, data bits, parity and flow control, in that order, and
// no stop bits. The values 7, 2 and 1 differ from each other, so swapped parameters would be
// noticed, and the stop bits stay at their initial 0.
void TestCommLinkSettings::connectSerialPortStoresChoice()
{
    CommLinkSettings settings;
    const CommLinkSettings::SerialSettings before = settings.getSerialSettings();
    QVERIFY(before.portName.isEmpty());
    QCOMPARE(before.baudRate, 0);
    QCOMPARE(before.stopBits, 0);

    m_provider.ports = {FakeSerialPortProvider::port("ttyUSB0", "CP2102", "A1"),
                        FakeSerialPortProvider::port("ttyACM0", "PX4", "B2")};
    settings.connectSerialPort(QStringLiteral("ttyUSB0"), 115200, 7, 2, 1);
    const CommLinkSettings::SerialSettings picked = settings.getSerialSettings();
    QCOMPARE(picked.portName, QStringLiteral("ttyUSB0"));
    QCOMPARE(picked.baudRate, 115200);
    QCOMPARE(picked.dataBits, 7);
    QCOMPARE(picked.parity, 2);
    QCOMPARE(picked.flowControl, 1);
    QCOMPARE(picked.stopBits, 0);
    // The details were refreshed by the call itself (NPNT is off).
    QCOMPARE(settings.getPortDetails().serialNumber, QStringLiteral("A1"));
}

void TestCommLinkSettings::dtrValue()
{
    CommLinkSettings settings;
    QCOMPARE(settings.getDTRBitValue(), 0);
    settings.setDTRBitValue(1);
    QCOMPARE(settings.getDTRBitValue(), 1);
    settings.setDTRBitValue(0);
    QCOMPARE(settings.getDTRBitValue(), 0);
}

void TestCommLinkSettings::creatableObjectsAreIndependent()
{
    CommLinkSettings *shared = CommLinkSettings::getInstance();
    QCOMPARE(CommLinkSettings::getInstance(), shared);
    QVERIFY(!shared->parent());
    CommLinkSettings own;
    QVERIFY(&own != shared);
    m_provider.ports = {};
    own.connectSerialPort(QStringLiteral("ttyOwn"), 9600, 8, 0, 0);
    own.setDTRBitValue(1);
    // The test asks only that the name is not the local object's, so it does not depend on what
    // the shared object may have picked earlier.
    QVERIFY(shared->getSerialSettings().portName != QStringLiteral("ttyOwn"));
    QCOMPARE(shared->getDTRBitValue(), 0);
}

// Two QML modules offer the same type name: CommLinkSettingsLib gives the C++ singleton and
// CommLinkSettingLib, one letter shorter, creates a new object for each use. The import aliases
// Shared and Own keep them apart.
void TestCommLinkSettings::qmlSharesTheSingletonAndCreatesOwnObjects()
{
    QmlRegistry::registerTypes();
    // Set before the component is created, because its bindings read the value then. The shared
    // object gives 1 and a fresh one gives 0, so a mix-up of the two modules would show.
    CommLinkSettings::getInstance()->setDTRBitValue(1);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import CommLinkSettingsLib 1.0 as Shared\n"
                      "import CommLinkSettingLib 1.0 as Own\n"
                      "QtObject {\n"
                      "  property var shared: Shared.CommLinkSettings\n"
                      "  property int sharedDtr: Shared.CommLinkSettings.getDTRBitValue()\n"
                      "  property var a: Own.CommLinkSettings {}\n"
                      "  property var b: Own.CommLinkSettings {}\n"
                      "  property int ownDtr: a.getDTRBitValue()\n"
                      "}",
                      QUrl());
    // Declared after the engine and the component, so the root object is destroyed before them.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("shared").value<QObject *>(), CommLinkSettings::getInstance());
    QCOMPARE(root->property("sharedDtr").toInt(), 1);
    QObject *a = root->property("a").value<QObject *>();
    QObject *b = root->property("b").value<QObject *>();
    QVERIFY(a && b && a != b);
    QVERIFY(a != CommLinkSettings::getInstance());
    QCOMPARE(root->property("ownDtr").toInt(), 0);
    // Puts the singleton back to its initial value for the tests that follow.
    CommLinkSettings::getInstance()->setDTRBitValue(0);
}

void TestCommLinkSettings::serialOpenUsesPickedSettingsAndStoresThem()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    // The description takes the terminal's path as both name and location, so the pick matches it
    // and the open reaches a real device. It sits between two ports with other serial numbers, so
    // taking the first or the last one listed would give OTHER or LAST.
    SerialPortDescription device = FakeSerialPortProvider::port(QStringLiteral("ttyUSB9"), "Telemetry radio", "5A1B");
    device.portName = pty.slavePath();
    device.systemLocation = pty.slavePath();
    m_provider.ports = {FakeSerialPortProvider::port("ttyS0", QString(), "OTHER"), device,
                        FakeSerialPortProvider::port("ttyS1", QString(), "LAST")};

    MySerialPort *link = MySerialPort::getInstance();
    link->setInterFace(INTERFACE_SERIAL);
    // The pick goes to the shared object and comes before the open, since openSerialPort is given
    // no port.
    CommLinkSettings::getInstance()->connectSerialPort(pty.slavePath(), 57600, 8, 0, 0);
    QSignalSpy opened(link, &MySerialPort::showMessageBoxToConnectSerialPort);
    link->openSerialPort();
    QCOMPARE(opened.count(), 1);
    QVERIFY(link->isLinkOpen());
    // The drone id is the serial number of the port opened, not of the last one listed.
    QCOMPARE(link->getDroneIdProperty(), QStringLiteral("5A1B"));

    QSettings stored;
    stored.beginGroup(QStringLiteral("CommLinkSettings"));
    QCOMPARE(stored.value("interface").toInt(), 0);
    QCOMPARE(stored.value("name").toString(), pty.slavePath());
    QCOMPARE(stored.value("baudRate").toUInt(), 57600u);
    QCOMPARE(stored.value("dataBits").toInt(), 8);
    QCOMPARE(stored.value("parity").toInt(), 0);
    QCOMPARE(stored.value("flowControl").toInt(), 0);
    // Nothing picks stop bits: the stored one stop bit stays.
    QCOMPARE(stored.value("stopBits").toInt(), 1);
    QCOMPARE(stored.value("hostAddress").toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(stored.value("hostPort").toUInt(), 14550u);
    // The link is a singleton and outlives this test, so it is closed while the pseudo-terminal
    // still exists.
    link->closeSerialPort(0);
    QVERIFY(!link->isLinkOpen());
}

QTEST_GUILESS_MAIN(TestCommLinkSettings)
#include "tst_commlinksettings.moc"
