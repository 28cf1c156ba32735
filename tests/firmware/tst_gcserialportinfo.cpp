// Board identification: the shipped board table, look-ups by USB ids, the port list and the
// table reader's refusals.

#include "fakeserialportprovider.h"
#include "firmware/gcserialportinfo.h"
#include "testfiles.h"

#include <QAtomicInt>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// A negative vid or pid leaves the matching "has" flag unset, so -1 stands for a port that reports
// no such id, while 0 would count as a real id. An empty location keeps whatever systemLocation
// the fake provider's port() filled in.
SerialPortDescription usbPort(const QString &name, int vid, int pid, const QString &serial = QString(),
                              const QString &location = QString())
{
    SerialPortDescription p = FakeSerialPortProvider::port(name, QStringLiteral("USB device"), serial);
    if (!location.isEmpty())
        p.systemLocation = location;
    if (vid >= 0) {
        p.hasVendorIdentifier = true;
        p.vendorIdentifier = quint16(vid);
    }
    if (pid >= 0) {
        p.hasProductIdentifier = true;
        p.productIdentifier = quint16(pid);
    }
    return p;
}

// Rows are pasted into the array as they come, so the caller supplies the commas and can slip in a
// malformed row. The two fallback arrays are present but empty because the reader refuses a file
// that lacks either key.
QByteArray table(const QByteArray &fileType, int version, const QByteArray &rows)
{
    return "{ \"fileType\": \"" + fileType + "\", \"version\": " + QByteArray::number(version)
           + ", \"boardInfo\": [" + rows + "], \"boardDescriptionFallback\": [], \"boardManufacturerFallback\": [] }";
}

const QByteArray kRowA = R"({"vendorID": 1, "productID": 2, "boardClass": "Pixhawk", "name": "A"})";
const QByteArray kRowB = R"({"vendorID": 3, "productID": 0, "boardClass": "Pixhawk", "name": "B"})";

} // namespace

using Ports = QList<SerialPortDescription>;
// Needed so that a port list can travel through a test data column and QFETCH. The macro has to
// stay at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Ports)

class TestGCSerialPortInfo : public QObject
{
    Q_OBJECT

private slots:
    // First, so that these two threads are the ones that load the table.
    void twoThreadsLoadTheTableAtOnce();
    void shippedTableStopsAtTheFirstOtherClass();
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name without the
    // suffix once for each row it added.
    void lookup_data();
    void lookup();
    void nullPortIsNoBoard();
    void availablePorts_data();
    void availablePorts();
    void tableRefusals_data();
    void tableRefusals();

private:
    // availablePorts() takes no argument, so a test feeds it by setting the ports of this object
    // before the call.
    FakeSerialPortProvider m_provider;
};

// Two threads make 200 look-ups each against a table that nothing has loaded yet. A look-up that
// saw a half-filled table would leave a count below 200, and rows loaded twice into one list would
// give 46 instead of 23.
void TestGCSerialPortInfo::twoThreadsLoadTheTableAtOnce()
{
    QAtomicInt go(0);
    QAtomicInt matches[2] = {QAtomicInt(0), QAtomicInt(0)};
    const GCSerialPortInfo v5(usbPort("ttyACM0", 9900, 50));
    auto work = [&](int slot) {
        // Both threads spin here until the flag is set, which brings their first look-ups close
        // together. Without it the first thread could finish loading before the second one starts.
        while (go.loadAcquire() == 0) {
        }
        for (int i = 0; i < 200; ++i) {
            // Type and name are reset on every pass, so a result left over from an earlier look-up
            // cannot be counted as a match.
            GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypeUnknown;
            QString name;
            // Relaxed order is enough for the counter: each thread writes its own slot, and the
            // main thread reads it only after wait() has seen that thread finish.
            if (v5.lookupBoard(type, name) && type == GCSerialPortInfo::BoardTypePixhawk && name == "PX4 FMU V5")
                matches[slot].fetchAndAddRelaxed(1);
        }
    };
    std::unique_ptr<QThread> a(QThread::create(work, 0));
    std::unique_ptr<QThread> b(QThread::create(work, 1));
    a->start();
    b->start();
    go.storeRelease(1);
    QVERIFY(a->wait(10000));
    QVERIFY(b->wait(10000));
    QCOMPARE(matches[0].loadAcquire(), 200);
    QCOMPARE(matches[1].loadAcquire(), 200);
    QCOMPARE(GCSerialPortInfo::boardTable().size(), 23);
}

// The reader stops at the first row whose class it refuses and keeps the rows before it. In the
// shipped table that row is a PX4 Flow one, so 23 Pixhawk rows remain and Hex/ProfiCNC is the
// last.
void TestGCSerialPortInfo::shippedTableStopsAtTheFirstOtherClass()
{
    const QList<GCSerialPortInfo::BoardTableEntry> &rows = GCSerialPortInfo::boardTable();
    QCOMPARE(rows.size(), 23);
    QCOMPARE(rows.first().name, QStringLiteral("PX4 FMU V1"));
    QCOMPARE(rows.last().name, QStringLiteral("Hex/ProfiCNC"));
    QCOMPARE(rows.last().vendorId, 11694);
    QCOMPARE(rows.last().productId, 0);
    for (const GCSerialPortInfo::BoardTableEntry &row : rows)
        QCOMPARE(row.boardType, GCSerialPortInfo::BoardTypePixhawk);

    // Reading into a separate list shows that the refusal text and the kept rows arrive together:
    // a non-empty return does not mean an empty list.
    QList<GCSerialPortInfo::BoardTableEntry> again;
    QCOMPARE(GCSerialPortInfo::readBoardTable(GCSerialPortInfo::kBoardTableResource, again),
             QStringLiteral("Bad board class PX4 Flow"));
    QCOMPARE(again.size(), 23);
}

void TestGCSerialPortInfo::lookup_data()
{
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");
    QTest::newRow("FMU V5") << 9900 << 50 << true << "PX4 FMU V5";
    QTest::newRow("row 5 before row 12") << 9900 << 22 << true << "PX4 FMU V2";
    // Product 75 also fits the Holybro row, which takes any product of vendor 12642, as 99 in the
    // next case shows. The specific row has to come earlier in the table, because the first match
    // wins.
    QTest::newRow("Durandal before Holybro") << 12642 << 75 << true << "PX4 DurandalV1";
    QTest::newRow("Holybro any product") << 12642 << 99 << true << "Holybro";
    // The Hex/ProfiCNC row has product id 0, which matches any product of vendor 11694, here
    // product 1.
    QTest::newRow("Hex any product") << 11694 << 1 << true << "Hex/ProfiCNC";
    QTest::newRow("ChibiOS on STM ids") << 1155 << 22336 << true << "ArduPilot ChibiOS";
    QTest::newRow("row 6") << 9900 << 4097 << true << "PX4 FMU compatible board";
    // This pair and the SiK radio one belong to rows past the point where reading stops, so they
    // are not found although vendor 9900 has other boards in the table.
    QTest::newRow("PX4 Flow cut off") << 9900 << 21 << false << QString();
    QTest::newRow("SiK radio cut off") << 1027 << 24597 << false << QString();
    QTest::newRow("unknown product of a known vendor") << 9900 << 999 << false << QString();
    QTest::newRow("no ids") << -1 << -1 << false << QString();
}

void TestGCSerialPortInfo::lookup()
{
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(bool, found);
    QFETCH(QString, name);
    // A description that a fallback pattern would match plays no part.
    SerialPortDescription port = usbPort("ttyACM0", vid, pid);
    port.description = QStringLiteral("PX4 FMU v5.x");
    port.manufacturer = QStringLiteral("ArduPilot");
    const GCSerialPortInfo info(port);
    GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypePixhawk;
    QString gotName;
    QCOMPARE(info.lookupBoard(type, gotName), found);
    // isFlashable() has to agree with the look-up in both directions: true for a known board,
    // false for a miss.
    QCOMPARE(info.isFlashable(), found);
    if (found) {
        QCOMPARE(type, GCSerialPortInfo::BoardTypePixhawk);
        QCOMPARE(gotName, name);
    }
}

// A default-constructed info fails the look-up and still overwrites the caller's type, from
// Pixhawk to Unknown.
void TestGCSerialPortInfo::nullPortIsNoBoard()
{
    const GCSerialPortInfo null;
    QVERIFY(null.isNull());
    GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypePixhawk;
    QString name = QStringLiteral("kept");
    QVERIFY(!null.lookupBoard(type, name));
    QCOMPARE(type, GCSerialPortInfo::BoardTypeUnknown);
    QVERIFY(!null.isFlashable());
}

// A port counts as a duplicate only when vendor id, product id and serial number all match an
// earlier listed port, and the serial is neither empty nor "0". The first of the duplicates stays.
void TestGCSerialPortInfo::availablePorts_data()
{
    QTest::addColumn<Ports>("ports");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("same device twice") << Ports{usbPort("ttyACM0", 9900, 50, "ABC"), usbPort("ttyACM1", 9900, 50, "ABC")}
                                       << QStringList{"ttyACM0"};
    QTest::newRow("serial 0 both listed") << Ports{usbPort("ttyACM0", 9900, 50, "0"), usbPort("ttyACM1", 9900, 50, "0")}
                                          << QStringList{"ttyACM0", "ttyACM1"};
    QTest::newRow("empty serial both listed")
        << Ports{usbPort("ttyACM0", 9900, 50), usbPort("ttyACM1", 9900, 50)} << QStringList{"ttyACM0", "ttyACM1"};
    QTest::newRow("same serial, other product")
        << Ports{usbPort("ttyACM0", 9900, 50, "ABC"), usbPort("ttyACM1", 9900, 17, "ABC")}
        << QStringList{"ttyACM0", "ttyACM1"};
    // Equal vendor and serial are not enough here: without a product id the two ports are not
    // treated as one device.
    QTest::newRow("no product id kept")
        << Ports{usbPort("ttyS0", 9900, -1, "ABC"), usbPort("ttyS1", 9900, -1, "ABC")} << QStringList{"ttyS0", "ttyS1"};
    // Ports a to e are dropped by their system location. Port f has the same ids and serial as a
    // but is still listed, so a dropped port must not be remembered as already seen.
    QTest::newRow("system ports dropped")
        << Ports{usbPort("a", 9900, 50, "1", "/dev/tty.usbmodem1"), usbPort("b", 1, 1, "", "/dev/tty.Bluetooth-Incoming-Port"),
                 usbPort("c", 1, 1, "", "/dev/tty.usbserial-A"), usbPort("d", 1, 1, "", "/dev/tty.MALS"),
                 usbPort("e", 1, 1, "", "/dev/tty.SOC"), usbPort("f", 9900, 50, "1", "/dev/cu.usbmodem1")}
        << QStringList{"f"};
    QTest::newRow("case-sensitive system names")
        << Ports{usbPort("g", 1, 1, "", "/dev/tty.USBMODEM1")} << QStringList{"g"};
    // Ports without ids stay in the list, and the result follows the provider's order rather than
    // the names.
    QTest::newRow("order kept") << Ports{usbPort("z", -1, -1), usbPort("a", 9900, 50, "X"), usbPort("m", -1, -1)}
                                << QStringList{"z", "a", "m"};
    QTest::newRow("none") << Ports{} << QStringList{};
}

void TestGCSerialPortInfo::availablePorts()
{
    QFETCH(Ports, ports);
    QFETCH(QStringList, listed);
    m_provider.ports = ports;
    QStringList names;
    const QList<GCSerialPortInfo> infos = GCSerialPortInfo::availablePorts();
    for (const GCSerialPortInfo &info : infos)
        names.append(info.portName());
    QCOMPARE(names, listed);
    if (!infos.isEmpty()) {
        SerialPortDescription first;
        // The source port is found by name, since the first listed port need not be the first
        // given: in the system ports case it is f, the sixth.
        for (const SerialPortDescription &p : qAsConst(ports)) {
            if (p.portName == infos.first().portName()) {
                first = p;
                break;
            }
        }
        QCOMPARE(infos.first().description(), first.description);
        QCOMPARE(infos.first().manufacturer(), first.manufacturer);
        QCOMPARE(infos.first().systemLocation(), first.systemLocation);
        QCOMPARE(infos.first().serialNumber(), first.serialNumber);
        QCOMPARE(infos.first().hasVendorIdentifier(), first.hasVendorIdentifier);
        QCOMPARE(infos.first().productIdentifier(), first.productIdentifier);
    }
}

// Each case gives the file content, the text readBoardTable() returns (empty on success) and the
// names of the rows it still hands over. Faults at file level leave no rows, while a bad row keeps
// those before it.
void TestGCSerialPortInfo::tableRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("good") << table("USBBoardInfo", 1, kRowA + "," + kRowB) << QString() << QStringList{"A", "B"};
    QTest::newRow("other file type") << table("BoardInfo", 1, kRowA)
                                     << "Incorrect file type key expected:USBBoardInfo actual:BoardInfo" << QStringList{};
    QTest::newRow("version 2") << table("USBBoardInfo", 2, kRowA)
                               << "File version 2 is newer than current supported version 1" << QStringList{};
    QTest::newRow("version 0") << table("USBBoardInfo", 0, kRowA) << "File version 0 is no longer supported"
                               << QStringList{};
    // The fallback arrays are missing too, yet only fileType is reported, so the file header is
    // checked before the other required keys.
    QTest::newRow("no fileType") << QByteArray(R"({"version": 1, "boardInfo": []})")
                                 << "The following required keys are missing: fileType" << QStringList{};
    QTest::newRow("fallback arrays missing")
        << QByteArray(R"({"fileType": "USBBoardInfo", "version": 1, "boardInfo": []})")
        << "The following required keys are missing: boardDescriptionFallback, boardManufacturerFallback"
        << QStringList{};
    QTest::newRow("boardInfo not an array")
        << QByteArray(R"({"fileType": "USBBoardInfo", "version": 1, "boardInfo": {}, "boardDescriptionFallback": [],
                          "boardManufacturerFallback": []})")
        << "Incorrect value type - key:type:expected boardInfo:Object:Array" << QStringList{};
    // Row A is kept, and the good row B is never reached because reading ends at the faulty row
    // between them.
    QTest::newRow("row without name")
        << table("USBBoardInfo", 1, kRowA + R"(, {"vendorID": 5, "productID": 6, "boardClass": "Pixhawk"}, )" + kRowB)
        << "The following required keys are missing: name" << QStringList{"A"};
    QTest::newRow("row not an object") << table("USBBoardInfo", 1, kRowA + ", 7, " + kRowB)
                                       << "Entry in boardInfo array is not object" << QStringList{"A"};
    // JSON numbers are reported as Double, so the quoted "1" gives vendorID:String:Double. The
    // fault is in the first row, so nothing is kept.
    QTest::newRow("vendor id as text")
        << table("USBBoardInfo", 1, R"({"vendorID": "1", "productID": 2, "boardClass": "Pixhawk", "name": "A"})")
        << "Incorrect value type - key:type:expected vendorID:String:Double" << QStringList{};
    QTest::newRow("class is case-sensitive")
        << table("USBBoardInfo", 1, kRowA + R"(, {"vendorID": 5, "productID": 6, "boardClass": "pixhawk", "name": "C"})")
        << "Bad board class pixhawk" << QStringList{"A"};
    // The expected text ends in ": " because the JSON parser's own message follows, and that
    // wording is not pinned down.
    QTest::newRow("not JSON") << QByteArray("[1, 2") << "Unable to parse board info json: " << QStringList{};
}

void TestGCSerialPortInfo::tableRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, failure);
    QFETCH(QStringList, names);
    QVERIFY(writeFileBytes("boards.json", content));
    QList<GCSerialPortInfo::BoardTableEntry> rows;
    const QString got = GCSerialPortInfo::readBoardTable("boards.json", rows);
    // For an expectation ending in ": " the prefix must match and something must follow it. Other
    // cases, including the empty text for success, are compared in full.
    if (failure.endsWith(": "))
        QVERIFY2(got.startsWith(failure) && got.size() > failure.size(), qPrintable(got));
    else
        QCOMPARE(got, failure);
    QStringList gotNames;
    for (const GCSerialPortInfo::BoardTableEntry &row : rows)
        gotNames.append(row.name);
    QCOMPARE(gotNames, names);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGCSerialPortInfo)
#include "tst_gcserialportinfo.moc"
