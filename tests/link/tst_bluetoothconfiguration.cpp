// Bluetooth device discovery: scan lifecycle, de-duplication, selection, index checks.

#include "fakebluetooth.h"
#include "link/bluetoothconfiguration.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Each test gets a new fake backend, while the configuration is a singleton that carries its
// device list and selection from one test to the next. Tests therefore start a scan or set a
// selection before they rely on either.
class TestBluetoothConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void scanStartsGeneralUnlimitedInquiry();
    void restartReusesAgentAndEmptiesLists();
    void finishedScanReleasesAgent();
    void stopScan();
    void stoppedAgentCannotEndNextScan();
    void scanEndingInsideStartIsOver();
    void discoveredDevicesAreListedOnce_data();
    void discoveredDevicesAreListedOnce();
    void selectionByNameTakesFirstRecord();
    void selectionByIndex_data();
    void selectionByIndex();
    void deviceNameAtIsBoundsChecked_data();
    void deviceNameAtIsBoundsChecked();
    void adapterAvailabilityComesFromBackend();
    void qtAgentWithoutAdapterEndsTheScan();

private:
    void discoverAll(const QStringList &names, const QStringList &addresses);

    BluetoothConfiguration *m_config = nullptr;
    FakeBluetoothBackend *m_backend = nullptr;
};

// With a new backend agentsCreated() starts over, so the tests can compare it with plain numbers.
void TestBluetoothConfiguration::init()
{
    m_backend = new FakeBluetoothBackend;
    m_config = BluetoothConfiguration::getInstance();
}

// The order matters: stopScan lets go of a running agent, the posted deletion then destroys it,
// and only after that does the backend that made it go away.
void TestBluetoothConfiguration::cleanup()
{
    m_config->stopScan();
    // A deleteLater waits for the event loop, which does not run between these calls. Sending the
    // deferred deletions by hand makes them happen here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_backend;
    m_backend = nullptr;
}

// Names and addresses belong together by index, so the address list must be at least as long as
// the name list. The scan is left running, with the agent still able to report more.
void TestBluetoothConfiguration::discoverAll(const QStringList &names, const QStringList &addresses)
{
    m_config->startScan();
    FakeDiscoveryAgent *agent = m_backend->lastAgent();
    QVERIFY(agent);
    for (int i = 0; i < names.size(); ++i)
        agent->discover(names.at(i), addresses.at(i));
}

void TestBluetoothConfiguration::scanStartsGeneralUnlimitedInquiry()
{
    QSignalSpy scanning(m_config, &BluetoothConfiguration::scanningChanged);
    QVERIFY(!m_config->isScanning());
    m_config->startScan();
    FakeDiscoveryAgent *agent = m_backend->lastAgent();
    QVERIFY(agent);
    // The agent is a child of the configuration, which thereby owns it.
    QCOMPARE(agent->parent(), m_config);
    QCOMPARE(agent->starts(), 1);
    QCOMPARE(agent->inquiryType(), QBluetoothDeviceDiscoveryAgent::GeneralUnlimitedInquiry);
    QVERIFY(m_config->isScanning());
    // The same state has to be readable under the property name that QML uses.
    QVERIFY(m_config->property("scanning").toBool());
    QCOMPARE(scanning.count(), 1);
}

// Starting again during a scan stops and restarts the same agent. The state never leaves scanning,
// so scanningChanged stays silent, while emptying the list is announced once.
void TestBluetoothConfiguration::restartReusesAgentAndEmptiesLists()
{
    discoverAll({"HC-05"}, {"00:11:22:33:44:55"});
    QCOMPARE(m_config->getNameList(), QStringList{"HC-05"});
    FakeDiscoveryAgent *agent = m_backend->lastAgent();

    // The spies are attached after the first scan, so they count only what the restart emits.
    QSignalSpy scanning(m_config, &BluetoothConfiguration::scanningChanged);
    QSignalSpy names(m_config, &BluetoothConfiguration::nameListChanged);
    m_config->startScan();
    QCOMPARE(m_backend->agentsCreated(), 1);
    QCOMPARE(m_backend->lastAgent(), agent);
    QCOMPARE(agent->stops(), 1);
    QCOMPARE(agent->starts(), 2);
    QCOMPARE(scanning.count(), 0);
    QCOMPARE(names.count(), 1);
    QVERIFY(m_config->getNameList().isEmpty());
    // The old device record went with the list: the same device is listed again.
    agent->discover("HC-05", "00:11:22:33:44:55");
    QCOMPARE(m_config->getNameList(), QStringList{"HC-05"});
}

// An agent that has finished is given up, unlike one restarted in the middle of a scan. Its
// deletion is deferred because the finish is handled inside the agent's own signal, and destroying
// a sender there would break the code still running in it.
void TestBluetoothConfiguration::finishedScanReleasesAgent()
{
    discoverAll({"HC-05"}, {"00:11:22:33:44:55"});
    // QPointer turns null once the object is destroyed, so it can be asked safely before and after
    // the deletion.
    QPointer<FakeDiscoveryAgent> agent = m_backend->lastAgent();
    QSignalSpy scanning(m_config, &BluetoothConfiguration::scanningChanged);
    agent->finish();
    QCOMPARE(scanning.count(), 1);
    QVERIFY(!m_config->isScanning());
    QVERIFY(agent); // deleted later, not inside its own signal
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(agent.isNull());
    // The list outlives the scan; a new scan makes a new agent.
    QCOMPARE(m_config->getNameList(), QStringList{"HC-05"});
    m_config->startScan();
    QCOMPARE(m_backend->agentsCreated(), 2);
    QVERIFY(m_config->getNameList().isEmpty());
}

void TestBluetoothConfiguration::stopScan()
{
    QSignalSpy scanning(m_config, &BluetoothConfiguration::scanningChanged);
    m_config->stopScan(); // idle: nothing
    QCOMPARE(scanning.count(), 0);

    m_config->startScan();
    QPointer<FakeDiscoveryAgent> agent = m_backend->lastAgent();
    m_config->stopScan();
    QCOMPARE(agent->stops(), 1);
    QVERIFY(!m_config->isScanning());
    // One change came from the start and one from the stop.
    QCOMPARE(scanning.count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(agent.isNull());
}

// Stopping gives up the first agent, so the next scan makes a second. A stale agent's reports must
// neither add devices to the new list nor end the new scan.
void TestBluetoothConfiguration::stoppedAgentCannotEndNextScan()
{
    m_config->startScan();
    FakeDiscoveryAgent *first = m_backend->lastAgent();
    m_config->stopScan();
    m_config->startScan();
    FakeDiscoveryAgent *second = m_backend->lastAgent();
    // No deferred deletion has run yet, so both agents exist: the addresses cannot coincide and
    // the first may still be made to signal.
    QVERIFY(first != second);
    // Late notifications of the stopped agent, before its deletion ran.
    first->discover("Stale", "00:00:00:00:00:01");
    first->finish();
    QVERIFY(m_config->isScanning());
    QVERIFY(m_config->getNameList().isEmpty());
    second->discover("HC-05", "00:11:22:33:44:55");
    QCOMPARE(m_config->getNameList(), QStringList{"HC-05"});
}

// The finish arrives before startScan has returned. The scan must then count as over, with one
// change to scanning and one back, and must not be marked as running afterwards.
void TestBluetoothConfiguration::scanEndingInsideStartIsOver()
{
    m_backend->agentFinishesOnStart = true;
    QSignalSpy scanning(m_config, &BluetoothConfiguration::scanningChanged);
    m_config->startScan();
    QVERIFY(!m_config->isScanning());
    QCOMPARE(scanning.count(), 2);
    QPointer<FakeDiscoveryAgent> agent = m_backend->lastAgent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(agent.isNull());
    // And the next scan starts from scratch.
    m_backend->agentFinishesOnStart = false;
    m_config->startScan();
    QVERIFY(m_config->isScanning());
    QCOMPARE(m_backend->agentsCreated(), 2);
}

// A device is the same only if both name and address match. The names and addresses of a row are
// paired by index, and listed is the list expected at the end.
void TestBluetoothConfiguration::discoveredDevicesAreListedOnce_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("same device twice")
        << QStringList{"HC-05", "HC-05"} << QStringList{"00:11:22:33:44:55", "00:11:22:33:44:55"}
        << QStringList{"HC-05"};
    QTest::newRow("same name, two addresses")
        << QStringList{"HC-05", "HC-05"} << QStringList{"00:11:22:33:44:55", "00:11:22:33:44:66"}
        << QStringList{"HC-05", "HC-05"};
    // One address under a second name is a new entry, so the address alone does not identify a
    // record.
    QTest::newRow("two names, one address")
        << QStringList{"HC-05", "Radio"} << QStringList{"00:11:22:33:44:55", "00:11:22:33:44:55"}
        << QStringList{"HC-05", "Radio"};
    QTest::newRow("nameless device ignored")
        << QStringList{"", "Radio"} << QStringList{"00:11:22:33:44:55", "00:11:22:33:44:66"}
        << QStringList{"Radio"};
    // The third and fifth reports repeat B and A with their addresses. They neither add an entry
    // nor move the first one.
    QTest::newRow("discovery order kept, repeats dropped")
        << QStringList{"B", "A", "B", "C", "A"}
        << QStringList{"00:00:00:00:00:02", "00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03",
                       "00:00:00:00:00:01"}
        << QStringList{"B", "A", "C"};
}

void TestBluetoothConfiguration::discoveredDevicesAreListedOnce()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, listed);
    m_config->startScan();
    // The spy comes after startScan, so the signal for emptying the old list is not counted.
    QSignalSpy changed(m_config, &BluetoothConfiguration::nameListChanged);
    FakeDiscoveryAgent *agent = m_backend->lastAgent();
    agent->discover(QBluetoothDeviceInfo()); // an invalid record is never listed
    for (int i = 0; i < names.size(); ++i)
        agent->discover(names.at(i), addresses.at(i));
    QCOMPARE(m_config->getNameList(), listed);
    QCOMPARE(m_config->property("nameList").toStringList(), listed);
    // There is one signal for each entry added, so repeats, nameless devices and the invalid
    // record pass silently.
    QCOMPARE(changed.count(), listed.size());
}

// Selecting by name sets the name and the address of the first record with that name. Of the two
// HC-05 devices the one ending in 55 is taken, the one ending in 66 is not.
void TestBluetoothConfiguration::selectionByNameTakesFirstRecord()
{
    discoverAll({"Radio", "HC-05", "HC-05"}, {"00:00:00:00:00:09", "00:11:22:33:44:55", "00:11:22:33:44:66"});
    QStringList order;
    QObject scope; // the connections end with this function
    // Both handlers write to one list, because the order between two signals is what counts here
    // and separate spies would not show it.
    connect(m_config, &BluetoothConfiguration::devNameChanged, &scope, [&] { order << "devName"; });
    connect(m_config, &BluetoothConfiguration::addressChanged, &scope, [&] { order << "address"; });

    m_config->setDevName(QStringLiteral("HC-05"));
    QCOMPARE(m_config->getDevName(), QStringLiteral("HC-05"));
    QCOMPARE(m_config->getAddress(), QStringLiteral("00:11:22:33:44:55"));
    // The new name is announced before the address.
    QCOMPARE(order, (QStringList{"devName", "address"}));

    // Unknown name: nothing changes, nothing is announced.
    order.clear();
    m_config->setDevName(QStringLiteral("Nobody"));
    QCOMPARE(m_config->getDevName(), QStringLiteral("HC-05"));
    QCOMPARE(m_config->getAddress(), QStringLiteral("00:11:22:33:44:55"));
    QVERIFY(order.isEmpty());

    // Through the property, as QML writes it.
    QVERIFY(m_config->setProperty("devName", QStringLiteral("Radio")));
    QCOMPARE(m_config->getAddress(), QStringLiteral("00:00:00:00:00:09"));
    QCOMPARE(m_config->property("address").toString(), QStringLiteral("00:00:00:00:00:09"));
}

// Three devices are listed, so 0 to 2 are valid. For the other rows the address stays empty and is
// not compared; the selection from before must remain.
void TestBluetoothConfiguration::selectionByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("announced");

    QTest::newRow("first") << 0 << "00:00:00:00:00:09" << true;
    QTest::newRow("second") << 1 << "00:11:22:33:44:55" << true;
    // A repeated name resolves to its first record.
    QTest::newRow("third, same name as second") << 2 << "00:11:22:33:44:55" << true;
    QTest::newRow("minus one") << -1 << "" << false;
    QTest::newRow("one past the end") << 3 << "" << false;
}

// An index is turned into the name at that place and then follows the selection by name. Index 2
// therefore gives the record at index 1, whose name is the same.
void TestBluetoothConfiguration::selectionByIndex()
{
    QFETCH(int, index);
    QFETCH(QString, address);
    QFETCH(bool, announced);
    discoverAll({"Radio", "HC-05", "HC-05"}, {"00:00:00:00:00:09", "00:11:22:33:44:55", "00:11:22:33:44:66"});
    // Start from no selection: the singleton keeps it between rows.
    m_config->setDevName(QStringLiteral("Radio"));
    const QString before = m_config->getAddress();
    QSignalSpy changed(m_config, &BluetoothConfiguration::addressChanged);
    // By name, as QML reaches the overload that takes an index.
    QVERIFY(QMetaObject::invokeMethod(m_config, "setDevName", Q_ARG(int, index)));
    // Index 0 picks Radio, which is already selected, and is still announced once.
    QCOMPARE(changed.count(), announced ? 1 : 0);
    QCOMPARE(m_config->getAddress(), announced ? address : before);
}

// The list has two entries, and an index below 0 or from 2 upwards gives an empty name instead of
// reading past the list.
void TestBluetoothConfiguration::deviceNameAtIsBoundsChecked_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("-1") << -1 << "";
    QTest::newRow("0") << 0 << "Radio";
    QTest::newRow("last") << 1 << "HC-05";
    QTest::newRow("length") << 2 << "";
    QTest::newRow("far out") << 1000 << "";
}

void TestBluetoothConfiguration::deviceNameAtIsBoundsChecked()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    discoverAll({"Radio", "HC-05"}, {"00:00:00:00:00:09", "00:11:22:33:44:55"});
    QCOMPARE(m_config->getDeviceNameAt(index), name);
}

// The flag changes between two calls and the answer follows it, so the result is asked for anew
// and not remembered.
void TestBluetoothConfiguration::adapterAvailabilityComesFromBackend()
{
    m_backend->adapterAvailable = false;
    QVERIFY(!m_config->isBluetoothAvailable());
    m_backend->adapterAvailable = true;
    QVERIFY(m_config->isBluetoothAvailable());
}

// Qt Bluetooth reports an error and never finishes when it cannot scan; the scan must end anyway.
void TestBluetoothConfiguration::qtAgentWithoutAdapterEndsTheScan()
{
    // Without the fake the configuration works with Qt's own agent. The pointer is cleared because
    // cleanup also runs after a skip and deletes it.
    delete m_backend;
    m_backend = nullptr;
    if (QtBluetoothBackend().isAdapterAvailable())
        QSKIP("this computer has a Bluetooth adapter");
    m_config->startScan();
    // The wait runs the event loop, through which Qt may deliver its error, and gives up after ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_config->isScanning(), 10000);
    m_backend = new FakeBluetoothBackend; // for cleanup
}

QTEST_GUILESS_MAIN(TestBluetoothConfiguration)
#include "tst_bluetoothconfiguration.moc"
