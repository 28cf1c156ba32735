// The parameter editor: metadata rows and value checks from a small metadata file, search, export and
// the paced file upload against the fake vehicle.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "paramcache.h"
#include "link/vehicletypemanager.h"
#include "mavframes.h"
#include "setup/advancesetting.h"
#include "link/readdatabase.h"
#include "testfiles.h"

#include <QDir>
#include <cmath>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The link is one shared instance for the whole run, so a connection opened by one test is still
// there for the next. Tests that need a certain state bring it about themselves, through
// openLink() or closeSerialPort().
MySerialPort *link() { return MySerialPort::getInstance(); }

void clearCache() { clearParameterCache(); }

// Hands a PARAM_VALUE frame straight to the link's read path, with no socket in between, so a list
// can be built without a connection. The frame is processed before the call returns: the tests
// read the result on the next line without waiting. count is the total the vehicle announces,
// index the place of this value in it.
void vehicleSends(const QString &name, float value, uint16_t count, uint16_t index)
{
    link()->readData(MavFrames::paramValue(name, value, 9, count, index));
}

// The type is shared state as well and stays until it is set again. An empty text is allowed and
// stands for a vehicle whose type is not known yet.
void setVehicleType(const QString &type)
{
    VehicleTypeManager::getInstance()->setVehicleTypeFromMissionStat(type);
}

// Each entry serves a certain row of the tests, so changing one breaks expectations further down.
// RNG appears twice in QuadCopter to show that the first entry counts, and QuadPlane appears twice
// to show that the second element is not read. ONE has a single option, BADRANGE half a range,
// FREE neither range nor options. The comma in the RNG description proves that fields are not
// split at commas.
const char kMetaData[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Params>
  <QuadCopter>
    <RNG><DisplayName>Ranged</DisplayName><Description>Limit, in metres, of something</Description><Range>0.000 0.400</Range><User>Advanced</User></RNG>
    <ENA><Description>Switch</Description><Values>0:Disabled,1:Enabled</Values></ENA>
    <ONE><Values>0:Off</Values></ONE>
    <FREE><Description>Anything goes</Description><Bitmask>0:A,1:B</Bitmask></FREE>
    <BADRANGE><Range>5</Range></BADRANGE>
    <RNG><Range>100 200</Range></RNG>
  </QuadCopter>
  <QuadPlane>
    <RNG><Range>10 20</Range></RNG>
  </QuadPlane>
  <QuadPlane>
    <ENA><Values>0:No,1:Yes</Values></ENA>
  </QuadPlane>
</Params>
)";

// The path is absolute, so the source does not depend on how AdvanceSetting resolves relative
// names. Setting the source also drops the metadata types parsed before and sets the parse counter
// back to 0.
QString useFixtureMetaData()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("meta.xml"));
    writeFileOrFail(path, kMetaData);
    AdvanceSetting::setMetaDataSource(path);
    return path;
}

// Returns the writes in order of arrival. The vehicle's log lives on between tests, so a caller
// that counts the result clears the frames before it starts.
QList<mavlink_param_set_t> paramSets(const FakeVehicle &vehicle)
{
    QList<mavlink_param_set_t> sets;
    for (const FakeVehicle::Frame &f : vehicle.framesOf(MAVLINK_MSG_ID_PARAM_SET))
        sets.append(f.decode<mavlink_param_set_t>());
    return sets;
}

// A param_id of 16 characters, such as SERIAL1_PROTOCOL, fills the field and leaves no room for a
// terminating zero. That is why the field size is passed along as the limit.
QString nameOf(const mavlink_param_set_t &set)
{
    return MavFrames::fixedText(set.param_id, int(sizeof set.param_id));
}

// The PARAM_SETs the vehicle received before a marker write sent after them: an upload ends
// before its last write has crossed the link.
QList<mavlink_param_set_t> paramSetsBeforeBarrier(FakeVehicle &vehicle)
{
    // The marker takes the same link as the upload's writes and is sent after them, so once it has
    // arrived, so have they.
    MavlinkAdapter::getInstance()->sendMavlinkMessage(QStringLiteral("ZZ_BARRIER"), 0.0f, 0);
    const bool arrived = vehicle.waitForFrames(
        [](const FakeVehicle::Frame &f) {
            return f.msgid == MAVLINK_MSG_ID_PARAM_SET && nameOf(f.decode<mavlink_param_set_t>()) == "ZZ_BARRIER";
        },
        1);
    QList<mavlink_param_set_t> sets;
    // Without the marker the log may be incomplete. The empty list makes the caller's size check
    // fail instead of comparing half an upload.
    if (!arrived)
        return sets;
    // Stops at the first marker in the log. A marker left over from an earlier data row would end
    // the loop too soon and also satisfy the wait above, so callers clear the frames before the
    // upload.
    for (const mavlink_param_set_t &set : paramSets(vehicle)) {
        if (nameOf(set) == "ZZ_BARRIER")
            break;
        sets.append(set);
    }
    return sets;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the row's content. Qt Test frees the text with delete[], which is
// why it has to come from qstrdup. The four texts go in with one arg() call, so a percent sign
// with a digit inside a description is not taken for a placeholder.
template <> inline char *toString(const ParameterRow &row)
{
    return qstrdup(qPrintable(QStringLiteral("{%1, %2, %3, %4, %5, %6}")
                                  .arg(row.name).arg(row.index).arg(row.value, row.options, row.range, row.description)));
}
} // namespace QTest

// The tests share the link, the parameter cache, the vehicle type and the metadata source, all of
// which outlive a single test. init() resets the last three; the link and the fake vehicle keep
// their state, so each test sets up what it needs of them.
class TestAdvanceSetting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valueCheck_data();
    void valueCheck();
    void rows();
    void metaDataParsedOncePerVehicleType();
    void parseErrorKeepsWhatWasRead();
    void search();
    void singleWriteUsesListPosition();
    void shippedMetaDataCoversSetupParameters_data();
    void shippedMetaDataCoversSetupParameters();
    void uploadNotStarted_data();
    void uploadNotStarted();
    void uploadFile_data();
    void uploadFile();
    void uploadLineRules_data();
    void uploadLineRules();
    void uploadPacedByEchoes();
    void uploadPacedByTimerWithoutEchoes();
    void cancelStopsUpload();
    void linkLossStopsUpload();
    void exportWritesExactValuesThatUploadBack();
    void exportWithoutFolderFails();
    void rowModel();
    void localFilePath_data();
    void localFilePath();
    void valueText_data();
    void valueText();

private:
    void openLink();

    // One vehicle serves all tests, so its frame log and its parameters carry over. A test either
    // calls clearFrames() or notes frameCount() before it sends, and sets the parameters it relies
    // on.
    FakeVehicle m_vehicle;
};

// Qt Test calls this before each test function and before each data row, so a type or source set
// in one row does not reach the next.
void TestAdvanceSetting::init()
{
    useFixtureMetaData();
    setVehicleType(QStringLiteral("QuadCopter"));
    clearCache();
}

void TestAdvanceSetting::openLink()
{
    // Reuses a connection left by an earlier test. In that case neither the vehicle's parameters
    // nor the cache are touched here.
    if (link()->isSerialPortOpen())
        return;
    // A vehicle without parameters has none to report while the link comes up, so the list of the
    // test is not mixed with them. The cache is cleared once more after connecting for the same
    // reason.
    m_vehicle.setParameters({});
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    clearCache();
}

void TestAdvanceSetting::valueCheck_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    // The bounds belong to the range and are compared as numbers: "0.4" equals the "0.400" of the
    // metadata.
    QTest::newRow("range upper bound") << "QuadCopter" << "RNG" << "0.4" << true;
    QTest::newRow("range lower bound") << "QuadCopter" << "RNG" << "0" << true;
    QTest::newRow("range above") << "QuadCopter" << "RNG" << "0.41" << false;
    QTest::newRow("range below") << "QuadCopter" << "RNG" << "-0.01" << false;
    QTest::newRow("range not a number") << "QuadCopter" << "RNG" << "abc" << false;
    QTest::newRow("values option") << "QuadCopter" << "ENA" << "1" << true;
    // Options are compared by number, so "1.0" matches the key of "1:Enabled" although the texts
    // differ.
    QTest::newRow("values option as decimal") << "QuadCopter" << "ENA" << "1.0" << true;
    QTest::newRow("values not an option") << "QuadCopter" << "ENA" << "2" << false;
    // toFloat of a word is 0, which must not pass as the option 0.
    QTest::newRow("values not a number") << "QuadCopter" << "ENA" << "on" << false;
    // A list with one option does not count as a list of choices, so even its own key 0 is
    // refused.
    QTest::newRow("single option") << "QuadCopter" << "ONE" << "0" << false;
    // The Bitmask entry takes no part in the check. With neither Range nor Values there is nothing
    // to violate, and -12345 passes.
    QTest::newRow("neither range nor values") << "QuadCopter" << "FREE" << "-12345" << true;
    // "5" gives no pair of minimum and maximum, and a range that cannot be read refuses the value
    // rather than letting it through.
    QTest::newRow("range with one part") << "QuadCopter" << "BADRANGE" << "5" << false;
    QTest::newRow("no metadata") << "QuadCopter" << "UNKNOWN" << "1" << false;
    // 150 lies within the second RNG entry, 100 to 200, but the first one, 0.000 to 0.400,
    // decides.
    QTest::newRow("first entry of a name") << "QuadCopter" << "RNG" << "150" << false;
    QTest::newRow("other vehicle type") << "QuadPlane" << "RNG" << "15" << true;
    // ENA stands only in the second QuadPlane element, so for this type it has no metadata and is
    // refused like an unknown name.
    QTest::newRow("only the first element of a type") << "QuadPlane" << "ENA" << "1" << false;
    QTest::newRow("type without element") << "Plane" << "RNG" << "0.1" << false;
    // FREE accepts any number once its metadata is found, so the refusal here comes from the
    // missing type alone.
    QTest::newRow("type not known yet") << "" << "FREE" << "1" << false;
}

void TestAdvanceSetting::valueCheck()
{
    QFETCH(QString, vehicleType);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    setVehicleType(vehicleType);
    AdvanceSetting editor;
    // Constructing an editor parses nothing. dataList() loads the metadata of the current vehicle
    // type, even with an empty parameter cache as here, and has to run before the check.
    editor.dataList();
    QCOMPARE(editor.validateParamValue(name, value), accepted);
}

void TestAdvanceSetting::rows()
{
    vehicleSends("RNG", 0.25f, 5, 0);
    vehicleSends("ENA", 1.0f, 5, 1);
    // Has more digits than the list shows: the row text keeps six significant ones, so 1234567
    // appears as 1.23457e+06. The export further down writes it in full.
    vehicleSends("UNKNOWN", 1234567.0f, 5, 2);
    vehicleSends("FREE", -3.5f, 5, 3);
    vehicleSends("ENA", 0.0f, 5, 4); // a second index of the same name
    AdvanceSetting editor;
    QCOMPARE(editor.dataList(), 5);
    // The last row carries index 1, not the 4 it was sent with: a repeated name takes the index of
    // its first arrival but keeps its own value, 0 instead of 1. The range is shown with the
    // metadata's own digits, and the commas between options become line breaks.
    QCOMPARE(editor.allRows(), QList<ParameterRow>({
        {"RNG", 0, "0.25", "", "Min 0.000 - Max 0.400", "Limit, in metres, of something"},
        {"ENA", 1, "1", "0:Disabled\n1:Enabled", "", "Switch"},
        // No metadata: nothing of the row before it is carried over.
        {"UNKNOWN", 2, "1.23457e+06", "", "", ""},
        {"FREE", 3, "-3.5", "", "", "Anything goes"},
        {"ENA", 1, "0", "0:Disabled\n1:Enabled", "", "Switch"},
    }));
    // The page lists them all until a search.
    QCOMPARE(editor.rows()->rows(), editor.allRows());
    // Takes the position in the list, not the parameter's index; the two differ as soon as a name
    // repeats, as in the last row.
    QCOMPARE(editor.getParamId(3), QString("FREE"));
    QCOMPARE(editor.getValue(0), 0.25f);
    // Positions outside the list read as nothing.
    QCOMPARE(editor.getParamId(5), QString());
    QCOMPARE(editor.getParamId(-1), QString());
    QCOMPARE(editor.getValue(99), 0.0f);
}

void TestAdvanceSetting::metaDataParsedOncePerVehicleType()
{
    vehicleSends("RNG", 0.25f, 1, 0);
    AdvanceSetting editor;
    // Earlier tests have parsed metadata already. The count is 0 because init() has just set the
    // source again.
    QCOMPARE(AdvanceSetting::metaDataParseCount(), 0);
    editor.dataList();
    editor.dataList();
    AdvanceSetting().dataList(); // the parsed types are shared by every editor
    // Three calls on two editors have cost one parse, since the result is kept per vehicle type
    // and not per editor.
    QCOMPARE(AdvanceSetting::metaDataParseCount(), 1);
    setVehicleType(QStringLiteral("QuadPlane"));
    editor.dataList();
    // The first QuadPlane element gives RNG a range but no description, so nothing of the
    // QuadCopter text may remain in the row.
    QCOMPARE(editor.allRows().value(0), (ParameterRow{"RNG", 0, "0.25", "", "Min 10 - Max 20", ""}));
    setVehicleType(QStringLiteral("QuadCopter"));
    editor.dataList();
    QCOMPARE(editor.allRows().value(0),
             (ParameterRow{"RNG", 0, "0.25", "", "Min 0.000 - Max 0.400", "Limit, in metres, of something"}));
    // One parse for QuadCopter and one for QuadPlane. Going back to QuadCopter used the types
    // already kept.
    QCOMPARE(AdvanceSetting::metaDataParseCount(), 2);
}

void TestAdvanceSetting::parseErrorKeepsWhatWasRead()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("broken.xml"));
    // The text breaks off inside the Range of RNG, after ENA has been closed. ENA is therefore
    // complete and usable, while RNG refuses "1" although the range was meant to start there.
    writeFileOrFail(path, "<Params><QuadCopter><ENA><Values>0:A,1:B</Values></ENA><RNG><Range>1 2</Ra");
    AdvanceSetting::setMetaDataSource(path);
    AdvanceSetting editor;
    editor.dataList();
    QVERIFY(editor.validateParamValue("ENA", "1"));
    QVERIFY(!editor.validateParamValue("RNG", "1"));

    // A missing source keeps the metadata already loaded.
    AdvanceSetting::setMetaDataSource(QDir::current().absoluteFilePath(QStringLiteral("absent.xml")));
    editor.dataList();
    QVERIFY(editor.validateParamValue("ENA", "1"));
    // The first editor still holds what it loaded before the source went missing. A new one has
    // nothing to fall back on, because setting the source dropped the shared types.
    AdvanceSetting fresh;
    fresh.dataList();
    QVERIFY(!fresh.validateParamValue("ENA", "1"));
}

void TestAdvanceSetting::search()
{
    vehicleSends("RNG", 0.25f, 3, 0);
    vehicleSends("ENA", 1.0f, 3, 1);
    vehicleSends("XRNGX", 2.0f, 3, 2);
    AdvanceSetting editor;
    editor.dataList();
    const QList<ParameterRow> all = editor.allRows();
    // The match ignores case and may sit anywhere in the name: "rng" finds RNG and XRNGX, rows 0
    // and 2 of the full list.
    QCOMPARE(editor.loadParameters("rng"), 2);
    QCOMPARE(editor.rows()->rows(), QList<ParameterRow>({all.at(0), all.at(2)}));
    // A parameter that arrived after the list was built is not searched.
    vehicleSends("RNG_NEW", 1.0f, 4, 3);
    // Still 2, not 3: the search works on the rows of the last dataList() call, not on the cache,
    // which by now holds RNG_NEW.
    QCOMPARE(editor.loadParameters("RnG"), 2);
    // An empty text brings back the full list, whereas a text without a match leaves the page with
    // no rows at all.
    QCOMPARE(editor.loadParameters(""), 3);
    QCOMPARE(editor.rows()->rows(), all);
    QCOMPARE(editor.loadParameters("nothing"), 0);
    QCOMPARE(editor.rows()->rows(), QList<ParameterRow>());
}

void TestAdvanceSetting::singleWriteUsesListPosition()
{
    openLink();
    vehicleSends("RNG", 0.25f, 2, 0);
    vehicleSends("ENA", 0.0f, 2, 1);
    AdvanceSetting editor;
    editor.dataList();
    // The log holds traffic of earlier tests and of the connection. Only frames from this position
    // on belong to the writes below.
    const int from = m_vehicle.frameCount();
    editor.updateValue(1, "1");
    editor.updateValue(7, "1"); // outside the list: nothing is sent
    editor.updateValue(0, "fast"); // not a number: nothing is sent rather than 0
    editor.updateValue(0, "");
    MavlinkAdapter::getInstance()->refreshParameters(); // barrier
    // The list request is sent after the writes on the same link. Once the vehicle has it, a
    // PARAM_SET that was wrongly sent would already be in the log, so the count below can be
    // trusted to show it.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, 5000, from) >= 0);
    QList<mavlink_param_set_t> sets;
    for (int i = from; i < m_vehicle.frameCount(); ++i) {
        if (m_vehicle.frame(i).msgid == MAVLINK_MSG_ID_PARAM_SET)
            sets.append(m_vehicle.frame(i).decode<mavlink_param_set_t>());
    }
    QCOMPARE(sets.size(), 1);
    QCOMPARE(nameOf(sets.at(0)), QString("ENA"));
    QCOMPARE(sets.at(0).param_value, 1.0f);
    QCOMPARE(int(sets.at(0).param_type), 0);
    // The cache shows the new value before any echo; the rows keep the old one until rebuilt.
    QCOMPARE(ReadDatabase::cachedValue("ENA").value_or(-1), 1.0f);
    QCOMPARE(editor.getValue(1), 0.0f);
}

void TestAdvanceSetting::shippedMetaDataCoversSetupParameters_data()
{
    QTest::addColumn<QString>("vehicleType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("rejected");
    // An empty last column means that no refused value is tried for this parameter.
    QTest::newRow("arming mask") << "QuadCopter" << "ARMING_CHECK" << "8191" << "";
    QTest::newRow("compass use") << "QuadCopter" << "COMPASS_USE2" << "1" << "2";
    QTest::newRow("compass offset") << "QuadCopter" << "COMPASS_OFS3_Z" << "-120" << "900";
    QTest::newRow("accelerometer offset") << "QuadCopter" << "INS_ACCOFFS_Y" << "0.2" << "9";
    QTest::newRow("rc map") << "QuadCopter" << "RCMAP_THROTTLE" << "3" << "17";
    QTest::newRow("rc trim") << "QuadCopter" << "RC16_TRIM" << "1500" << "3000";
    QTest::newRow("battery action") << "QuadCopter" << "BATT_FS_LOW_ACT" << "2" << "9";
    QTest::newRow("throttle failsafe") << "QuadCopter" << "FS_THR_VALUE" << "975" << "800";
    QTest::newRow("sprayer") << "QuadCopter" << "SPRAY_PUMP_RATE" << "50" << "101";
    QTest::newRow("parachute") << "QuadCopter" << "CHUTE_TYPE" << "10" << "4";
    QTest::newRow("quad-plane escs") << "QuadPlane" << "Q_ESC_CAL" << "1" << "5";
    QTest::newRow("quad-plane compass") << "QuadPlane" << "COMPASS_USE" << "0" << "3";
    QTest::newRow("rover") << "ArduRover" << "FS_GCS_ENABLE" << "1" << "9";
    QTest::newRow("sub") << "ArduSub" << "COMPASS_USE" << "1" << "7";
    QTest::newRow("tracker") << "ArduTracker" << "INS_ACCOFFS_X" << "1" << "4";
}

void TestAdvanceSetting::shippedMetaDataCoversSetupParameters()
{
    QFETCH(QString, vehicleType);
    QFETCH(QString, name);
    QFETCH(QString, accepted);
    QFETCH(QString, rejected);
    // Replaces the fixture that init() has set with the metadata built into the program. The next
    // init() puts the fixture back.
    AdvanceSetting::setMetaDataSource(QStringLiteral(":/localFiles/ParameterMetaDataBackup.xml"));
    setVehicleType(vehicleType);
    // A row exists only for a parameter the vehicle has sent, so one value is fed in to get at the
    // description. The value itself is not checked.
    vehicleSends(name, 1.0f, 1, 0);
    AdvanceSetting editor;
    editor.dataList();
    // value(0) gives an empty row when the list is empty, so the name comparison below fails
    // instead of reading past the end.
    const ParameterRow row = editor.allRows().value(0);
    QCOMPARE(row.name, name);
    QVERIFY2(!row.description.isEmpty(), qPrintable(row.name));
    QVERIFY(editor.validateParamValue(name, accepted));
    if (!rejected.isEmpty())
        QVERIFY(!editor.validateParamValue(name, rejected));
}

void TestAdvanceSetting::uploadNotStarted_data()
{
    QTest::addColumn<bool>("linkOpen");
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("why");
    // A missing file and a closed link leave the status at UploadRequested, while a file that was
    // found but refused for its content ends at UploadIdle.
    QTest::newRow("no file") << true << QByteArray() << int(AdvanceSetting::UploadRequested)
                             << "There is no parameter file at ";
    QTest::newRow("link closed") << false << QByteArray("ARMING_CHECK,1\n") << int(AdvanceSetting::UploadRequested)
                                 << "The vehicle is not connected.";
    // Each line fails for its own reason: a comment, no comma, no name, a value that is no number,
    // and a parameter that is not written from a file.
    QTest::newRow("nothing usable") << true << QByteArray("# only a comment,1\nno comma\n,5\nBAD,word\nFENCE_RADIUS,300\n")
                                    << int(AdvanceSetting::UploadIdle) << "The file holds no parameter to upload.";
    // Valid lines all the way: only the size refuses it.
    QByteArray large;
    // Each round adds 15 bytes, so the loop ends between 1 and 15 bytes above the limit, just
    // enough to be refused.
    while (large.size() <= AdvanceSetting::kMaxParamFileBytes)
        large += "ARMING_CHECK,1\n";
    QTest::newRow("larger than a parameter file") << true << large << int(AdvanceSetting::UploadIdle)
                                                  << "The file is larger than a parameter file can be";
}

void TestAdvanceSetting::uploadNotStarted()
{
    QFETCH(bool, linkOpen);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, why);
    // An earlier test may have left the shared link open, and the "link closed" row depends on it
    // being down.
    if (linkOpen)
        openLink();
    else if (link()->isSerialPortOpen())
        link()->closeSerialPort(0);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("upload.param"));
    // The rows share one file name, so a file of an earlier row would otherwise be found by a row
    // that wants none.
    QFile::remove(path);
    if (!content.isEmpty())
        writeFileOrFail(path, content);
    AdvanceSetting editor;
    QSignalSpy changed(&editor, &AdvanceSetting::paramStatusChanged);
    const int from = m_vehicle.frameCount();
    // The path begins with a slash itself, so the URL has four of them and must still lead to the
    // file. The refusal is complete when the call returns: status, signal count and error text are
    // checked without running the event loop.
    editor.uploadParamToDevice(QStringLiteral("file:///") + path);
    QCOMPARE(editor.getParamStatus(), status);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(editor.getProgress(), 0);
    QVERIFY2(editor.uploadError().startsWith(why), qPrintable(editor.uploadError()));
    if (!linkOpen)
        return;
    // Nothing follows: no timer step, no PARAM_SET before the barrier.
    QTest::qWait(400);
    // Asks for the list after the wait, so a late PARAM_SET would stand before this request in the
    // log.
    MavlinkAdapter::getInstance()->refreshParameters();
    const int barrier = m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST, 5000, from);
    QVERIFY(barrier >= 0);
    for (int i = from; i < barrier; ++i)
        QVERIFY(m_vehicle.frame(i).msgid != MAVLINK_MSG_ID_PARAM_SET);
    QCOMPARE(editor.getParamStatus(), status);
}

void TestAdvanceSetting::uploadFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("unix line ends") << QByteArray("\n");
    QTest::newRow("windows line ends") << QByteArray("\r\n");
}

void TestAdvanceSetting::uploadFile()
{
    QFETCH(QByteArray, lineEnd);
    openLink();
    // The vehicle does know "RTL ALT", so it is the name rule of the upload, not a missing
    // parameter, that keeps the line from having an effect.
    m_vehicle.setParameters({{"ARMING_CHECK", 0.0f}, {"RTL ALT", 0.0f}});
    // Of the five lines only the first is written. The comment, FENCE_RADIUS and the line without
    // a comma are passed over silently; the name with a blank is the only one counted as skipped.
    // The last line has no line end, so it also covers the end of the file.
    const QByteArray content = QByteArray("ARMING_CHECK,1") + lineEnd + "# RTL_ALT,1500" + lineEnd + "FENCE_RADIUS,300"
                               + lineEnd + "RTL ALT,1500" + lineEnd + "no comma here";
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("five.param"));
    writeFileOrFail(path, content);
    m_vehicle.clearFrames();
    AdvanceSetting editor;
    QSignalSpy changed(&editor, &AdvanceSetting::paramStatusChanged);
    // As the file dialog hands it over.
    editor.uploadParamToDevice(QUrl::fromLocalFile(path).toString());
    QCOMPARE(editor.getParamStatus(), int(AdvanceSetting::Uploading));
    QVERIFY(QTest::qWaitFor([&] { return editor.getParamStatus() == AdvanceSetting::UploadFinished; }, 5000));
    // One change to Uploading and one to UploadFinished. The spy exists before the upload starts
    // and so sees both.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(editor.getProgress(), 100);
    QCOMPARE(editor.skippedLines(), 1); // the name with a blank
    const QList<mavlink_param_set_t> sets = paramSetsBeforeBarrier(m_vehicle);
    QCOMPARE(sets.size(), 1);
    QCOMPARE(nameOf(sets.at(0)), QString("ARMING_CHECK"));
    QCOMPARE(sets.at(0).param_value, 1.0f);
    QCOMPARE(int(sets.at(0).param_type), 0);
}

// One line of a file between a first and a last marker: the PARAM_SETs the vehicle receives
// between the markers are what that line wrote.
void TestAdvanceSetting::uploadLineRules_data()
{
    // skipped is 1 for a line that looks like a parameter but is refused, and 0 for one that is
    // written or passed over on purpose.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name"); // empty: nothing is written
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("skipped");
    // P_A has no metadata. The single check refuses such names, but an upload writes them, since a
    // file may hold parameters the metadata does not describe.
    QTest::newRow("plain") << QByteArray("P_A,2.5") << "P_A" << 2.5f << 0;
    QTest::newRow("nan") << QByteArray("P_A,nan") << "" << 0.0f << 1;
    QTest::newRow("infinity") << QByteArray("P_A,inf") << "" << 0.0f << 1;
    QTest::newRow("minus infinity") << QByteArray("P_A,-inf") << "" << 0.0f << 1;
    // The largest float is about 3.4e38, so 1e39 is a valid number as text but would become
    // infinity on the link.
    QTest::newRow("above float range") << QByteArray("P_A,1e39") << "" << 0.0f << 1;
    QTest::newRow("far above float range") << QByteArray("ARMING_CHECK,1e308") << "" << 0.0f << 1;
    // Too small for a float, it would arrive as 0. The line is refused rather than writing a value
    // the file does not contain.
    QTest::newRow("underflows to zero") << QByteArray("P_A,1e-50") << "" << 0.0f << 1;
    QTest::newRow("largest float") << QByteArray("P_A,3.4e38") << "P_A" << 3.4e38f << 0;
    QTest::newRow("word") << QByteArray("P_A,fast") << "" << 0.0f << 1;
    QTest::newRow("empty value") << QByteArray("P_A,") << "" << 0.0f << 1;
    // Blanks are tolerated around the value but not in or after the name, as the rows further down
    // show.
    QTest::newRow("blanks around the value") << QByteArray("P_A, 3 ") << "P_A" << 3.0f << 0;
    QTest::newRow("third field") << QByteArray("P_A,4,9") << "P_A" << 4.0f << 0;
    QTest::newRow("16 characters") << QByteArray("SERIAL1_PROTOCOL,5") << "SERIAL1_PROTOCOL" << 5.0f << 0;
    // Cut to 16 characters on the link, it would set SERIAL1_PROTOCOL.
    QTest::newRow("17 characters") << QByteArray("SERIAL1_PROTOCOLX,5") << "" << 0.0f << 1;
    QTest::newRow("blank in the name") << QByteArray("RTL ALT,1500") << "" << 0.0f << 1;
    QTest::newRow("blank after the name") << QByteArray("P_A ,1") << "" << 0.0f << 1;
    QTest::newRow("control bytes") << QByteArray("P\x01\x1b_A,1") << "" << 0.0f << 1;
    QTest::newRow("bytes that are no UTF-8") << QByteArray("P_\xff\xfe\x80,1") << "" << 0.0f << 1;
    QTest::newRow("letter outside the alphabet") << QByteArray("P_\xc3\x84,1") << "" << 0.0f << 1;
    QTest::newRow("no name") << QByteArray(",1") << "" << 0.0f << 1;
    QTest::newRow("long line") << QByteArray(5000, 'A') + ",1" << "" << 0.0f << 1;
    QTest::newRow("long value") << "P_A,1" + QByteArray(5000, '0') << "" << 0.0f << 1;
    QTest::newRow("windows line end") << QByteArray("P_A,6\r") << "P_A" << 6.0f << 0;
    QTest::newRow("within the metadata range") << QByteArray("RNG,0.4") << "RNG" << 0.4f << 0;
    // Above the 0.400 of the fixture. Where a name does have a range, the upload keeps to it.
    QTest::newRow("outside the metadata range") << QByteArray("RNG,0.5") << "" << 0.0f << 1;
    QTest::newRow("comment") << QByteArray("# P_A,1") << "" << 0.0f << 0;
    QTest::newRow("never written by a file") << QByteArray("FENCE_RADIUS,300") << "" << 0.0f << 0;
}

void TestAdvanceSetting::uploadLineRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(float, value);
    QFETCH(int, skipped);
    openLink();
    // P_FIRST and P_LAST frame the line under test. SERIAL1_PROTOCOL starts at 1, so the 5 of a
    // name cut to 16 characters would show in the vehicle's own values.
    m_vehicle.setParameters({{"P_FIRST", 0.0f}, {"P_A", 0.0f}, {"SERIAL1_PROTOCOL", 1.0f}, {"ARMING_CHECK", 0.0f},
                             {"RNG", 0.0f}, {"P_LAST", 0.0f}});
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("line.param"));
    // A byte-order mark before the first name, as Windows editors write it, is no part of it.
    writeFileOrFail(path, "\xef\xbb\xbfP_FIRST,1\r\n" + line + "\nP_LAST,7\n");
    m_vehicle.clearFrames();
    AdvanceSetting editor;
    editor.dataList(); // the fixture's metadata for the range row
    // The short timer carries the upload on even where no echo comes back.
    editor.setUploadInterval(20);
    editor.uploadParamToDevice(path);
    QVERIFY(QTest::qWaitFor([&] { return editor.getParamStatus() == AdvanceSetting::UploadFinished; }, 5000));
    const QList<mavlink_param_set_t> sets = paramSetsBeforeBarrier(m_vehicle);
    // Has to hold before first(), last() and mid() are used; on failure QVERIFY leaves the test
    // here.
    QVERIFY(sets.size() >= 2);
    QCOMPARE(nameOf(sets.first()), QString("P_FIRST"));
    QCOMPARE(nameOf(sets.last()), QString("P_LAST"));
    QCOMPARE(sets.last().param_value, 7.0f);
    // Drops the two markers: three writes leave one in between, two leave none.
    const QList<mavlink_param_set_t> between = sets.mid(1, sets.size() - 2);
    if (name.isEmpty()) {
        QCOMPARE(between.size(), 0);
    } else {
        QCOMPARE(between.size(), 1);
        QCOMPARE(nameOf(between.at(0)), name);
        QCOMPARE(between.at(0).param_value, value);
        QVERIFY(std::isfinite(between.at(0).param_value));
    }
    QCOMPARE(editor.skippedLines(), skipped);
    QCOMPARE(editor.skippedNote().isEmpty(), skipped == 0);
    QCOMPARE(editor.getProgress(), 100);
    // The vehicle's own parameters: only the named one changed.
    for (const FakeVehicle::Param &p : m_vehicle.parameters()) {
        // Skipped for the 16-character row, the one that is meant to change this parameter.
        if (p.name == "SERIAL1_PROTOCOL" && name != p.name)
            QCOMPARE(p.value, 1.0f);
        // No row writes ARMING_CHECK, so it must stay 0 throughout; P_A must stay 0 unless the row
        // names it.
        if (p.name == "ARMING_CHECK" || (p.name == "P_A" && name != p.name))
            QCOMPARE(p.value, 0.0f);
    }
}

void TestAdvanceSetting::uploadPacedByEchoes()
{
    openLink();
    QList<FakeVehicle::Param> params;
    QByteArray content;
    for (int i = 0; i < 12; ++i) {
        params.append({QStringLiteral("P%1").arg(i), 0.0f});
        // The values are 1, 11, 21 and so on up to 111, all different, so a value paired with the
        // wrong name or a lost step is noticed.
        content += QStringLiteral("P%1,%2\n").arg(i).arg(i * 10 + 1).toUtf8();
    }
    m_vehicle.setParameters(params);
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("echo.param"));
    writeFileOrFail(path, content);
    m_vehicle.clearFrames();
    AdvanceSetting editor;
    // The timer alone would need an hour for this file: only the vehicle's echoes can finish it.
    editor.setUploadInterval(3600 * 1000);
    editor.uploadParamToDevice(path);
    // Every step waits for a PARAM_VALUE: an unrelated one starts the first write.
    vehicleSends("OTHER", 0.0f, 1, 0);
    QVERIFY(QTest::qWaitFor([&] { return editor.getParamStatus() == AdvanceSetting::UploadFinished; }, 10000));
    const QList<mavlink_param_set_t> sets = paramSets(m_vehicle);
    QCOMPARE(sets.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(nameOf(sets.at(i)), QStringLiteral("P%1").arg(i));
        QCOMPARE(sets.at(i).param_value, float(i * 10 + 1));
    }
    QCOMPARE(m_vehicle.parameters().at(11).value, 111.0f);
}

void TestAdvanceSetting::uploadPacedByTimerWithoutEchoes()
{
    openLink();
    m_vehicle.setParameters({}); // unknown names are not answered
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("silent.param"));
    writeFileOrFail(path, "A_ONE,1\nA_TWO,2\nA_THREE,3\n");
    m_vehicle.clearFrames();
    AdvanceSetting editor;
    editor.setUploadInterval(50);
    editor.uploadParamToDevice(path);
    QVERIFY(QTest::qWaitFor([&] { return editor.getParamStatus() == AdvanceSetting::UploadFinished; }, 5000));
    // The status turns to finished before the last write has crossed the link, so the three frames
    // are waited for before they are counted.
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_PARAM_SET; }, 3));
    const QList<mavlink_param_set_t> sets = paramSets(m_vehicle);
    QCOMPARE(sets.size(), 3);
    QCOMPARE(nameOf(sets.at(2)), QString("A_THREE"));
    QCOMPARE(editor.getProgress(), 100);
}

void TestAdvanceSetting::cancelStopsUpload()
{
    openLink();
    m_vehicle.setParameters({});
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("cancel.param"));
    writeFileOrFail(path, "C_ONE,1\nC_TWO,2\nC_THREE,3\n");
    m_vehicle.clearFrames();
    AdvanceSetting editor;
    // With the timer an hour away, only an incoming PARAM_VALUE can move the upload on, which lets
    // the test decide when each step happens.
    editor.setUploadInterval(3600 * 1000);
    editor.uploadParamToDevice(path);
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    vehicleSends("OTHER", 0.0f, 1, 0); // sends C_ONE
    // Makes sure that C_ONE has left before the cancel; otherwise the count of 1 at the end would
    // prove nothing.
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET) >= 0);
    // Created after the upload has started, so it counts the cancel alone. A cancel sets
    // UploadFinished without sending the signal.
    QSignalSpy changed(&editor, &AdvanceSetting::paramStatusChanged);
    editor.cancelParamProcess();
    QCOMPARE(editor.getParamStatus(), int(AdvanceSetting::UploadFinished));
    // A PARAM_VALUE after the cancel would have sent C_TWO.
    vehicleSends("OTHER", 0.0f, 1, 0);
    // Both values sent by hand have been processed. Without this check the test would also pass if
    // the second one had been lost on the way.
    QCOMPARE(updated.count(), 2);
    MavlinkAdapter::getInstance()->refreshParameters();
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_REQUEST_LIST) >= 0);
    QCOMPARE(paramSets(m_vehicle).size(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestAdvanceSetting::linkLossStopsUpload()
{
    openLink();
    m_vehicle.setParameters({});
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("loss.param"));
    writeFileOrFail(path, "L_ONE,1\nL_TWO,2\n");
    AdvanceSetting editor;
    editor.setUploadInterval(3600 * 1000);
    editor.uploadParamToDevice(path);
    // Created once the upload is running, so the change to Uploading is not counted and the single
    // change expected below is the one caused by the loss.
    QSignalSpy changed(&editor, &AdvanceSetting::paramStatusChanged);
    link()->closeSerialPort(0);
    // With the link closed and the timer an hour away no step would follow by itself, so the step
    // is called directly. Name and value are placeholders. The link stays closed afterwards, and
    // openLink() connects again for the next test.
    editor.paramSendImidiet(QString(), 0.0f);
    // Never reported as uploaded.
    QCOMPARE(editor.getParamStatus(), int(AdvanceSetting::UploadRequested));
    QCOMPARE(changed.count(), 1);
}

void TestAdvanceSetting::exportWritesExactValuesThatUploadBack()
{
    openLink();
    QVERIFY(QDir().mkpath(QDir::homePath() + "/Downloads"));
    // These values tell exact text from rounded text: six digits would turn 1234567 into
    // 1.23457e+06 and 1.2345678 into 1.23457.
    const QList<FakeVehicle::Param> params = {
        {"E_INT", 1234567.0f, 6}, {"E_TENTH", 0.1f}, {"E_FINE", 1.2345678f}, {"E_NEG", -0.000123456789f},
        {"E_BIG", 16777216.0f, 6}};
    // Fills the station's cache only; the vehicle gets the same parameters later, before the
    // upload. The export needs no dataList() call, as it does not depend on the rows of the
    // editor.
    for (int i = 0; i < params.size(); ++i)
        vehicleSends(params.at(i).name, params.at(i).value, uint16_t(params.size()), uint16_t(i));
    AdvanceSetting editor;
    QVERIFY(editor.exportParameters());
    QCOMPARE(editor.getSavedFilePath(), QDir::homePath() + "/Downloads");
    QFile file(editor.getSavedFilePath() + "/ParamFile.param");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Each value has the fewest digits that read back as the same float, without an exponent:
    // -0.000123456789 becomes -0.00012345679. The lines keep the order in which the vehicle sent
    // them.
    QCOMPARE(written, QByteArray("E_INT,1234567\nE_TENTH,0.1\nE_FINE,1.2345678\nE_NEG,-0.00012345679\nE_BIG,16777216\n"));

    // The file uploads back exactly the values the vehicle holds.
    m_vehicle.setParameters(params);
    m_vehicle.clearFrames();
    editor.uploadParamToDevice(file.fileName());
    QVERIFY(QTest::qWaitFor([&] { return editor.getParamStatus() == AdvanceSetting::UploadFinished; }, 10000));
    const QList<mavlink_param_set_t> sets = paramSets(m_vehicle);
    QCOMPARE(sets.size(), params.size());
    for (int i = 0; i < params.size(); ++i) {
        QCOMPARE(nameOf(sets.at(i)), params.at(i).name);
        QCOMPARE(sets.at(i).param_value, params.at(i).value);
    }
    // Values the station wrote itself are exported exactly as well.
    ReadDatabase().updateValueInDatabase("E_FINE", 7.654321f);
    QVERIFY(editor.exportParameters());
    // Opened anew to read the second export from its beginning.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("E_FINE,7.654321\n"));
}

void TestAdvanceSetting::exportWithoutFolderFails()
{
    // Removes the whole folder with its content, including what the export test has left there.
    // The export must fail without it and must not create it.
    QDir(QDir::homePath() + "/Downloads").removeRecursively();
    vehicleSends("E_INT", 1.0f, 1, 0);
    AdvanceSetting editor;
    QVERIFY(!editor.exportParameters());
    QVERIFY(!QFileInfo::exists(QDir::homePath() + "/Downloads"));
}

void TestAdvanceSetting::rowModel()
{
    vehicleSends("RNG", 0.25f, 2, 0);
    vehicleSends("ENA", 1.0f, 2, 1);
    AdvanceSetting editor;
    // Created before the list is built, so it sees the one change from 0 to 2 rows.
    QSignalSpy counted(editor.rows(), &ParameterRowModel::countChanged);
    editor.dataList();
    ParameterRowModel *model = editor.rows();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->count(), 2);
    QCOMPARE(counted.count(), 1);
    const QHash<int, QByteArray> roles = model->roleNames();
    // Looks roles up by the names that QML uses. A name the model lacks gives -1, so the
    // comparison fails instead of reading some other role.
    const auto role = [&](const char *name) { return roles.key(name, -1); };
    const QModelIndex first = model->index(0);
    // A description keeps its own commas.
    QCOMPARE(model->data(first, role("name")).toString(), QString("RNG"));
    QCOMPARE(model->data(first, role("paramIndex")).toInt(), 0);
    QCOMPARE(model->data(first, role("value")).toString(), QString("0.25"));
    QCOMPARE(model->data(first, role("range")).toString(), QString("Min 0.000 - Max 0.400"));
    QCOMPARE(model->data(first, role("description")).toString(), QString("Limit, in metres, of something"));
    QCOMPARE(model->data(model->index(1), role("options")).toString(), QString("0:Disabled\n1:Enabled"));
    QVERIFY(!model->data(model->index(2), role("name")).isValid());
    // The map calls the parameter's index "index", while the role is "paramIndex": inside a QML
    // delegate, index already means the row number.
    QCOMPARE(model->get(1), (QVariantMap{{"name", "ENA"}, {"index", 1}, {"value", "1"},
                                         {"options", "0:Disabled\n1:Enabled"}, {"range", ""},
                                         {"description", "Switch"}}));
    QCOMPARE(model->get(2), QVariantMap());
    QCOMPARE(model->get(-1), QVariantMap());
    QCOMPARE(model->indexOf("ENA"), 1);
    QCOMPARE(model->indexOf("NONE"), -1);
    // A search resets the rows the page shows.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QCOMPARE(editor.loadParameters("ena"), 1);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->get(0).value("name").toString(), QString("ENA"));
    // The search took the list from 2 rows to 1, which is the second change after the first fill.
    QCOMPARE(counted.count(), 2);
}

void TestAdvanceSetting::localFilePath_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    // The upload strips "file:///", which on this system would leave a relative path.
    QTest::newRow("file url") << "file:///tmp/my params.param" << "/tmp/my params.param";
    // Both spellings of the blank, plain and %20, must lead to the same file.
    QTest::newRow("encoded file url") << "file:///tmp/my%20params.param" << "/tmp/my params.param";
    QTest::newRow("plain path") << "/tmp/a.param" << "/tmp/a.param";
    QTest::newRow("relative path") << "a.param" << "a.param";
}

void TestAdvanceSetting::localFilePath()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QCOMPARE(AdvanceSetting::localFilePath(given), path);
}

void TestAdvanceSetting::valueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("integer") << "3" << true;
    QTest::newRow("negative decimal with blanks") << " -0.25 " << true;
    QTest::newRow("exponent") << "1.5e3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("word") << "fast" << false;
    // The whole text has to be a number; a leading number followed by something else is not cut
    // short and accepted.
    QTest::newRow("number then word") << "3 m" << false;
    QTest::newRow("infinity") << "inf" << false;
    QTest::newRow("not a number") << "nan" << false;
    QTest::newRow("above float range") << "1e39" << false;
    // The number is not zero but would become zero as a float, so it is refused. The next row is
    // zero by its own digits and passes, which means the check cannot simply refuse results of 0.
    QTest::newRow("underflows to zero") << "1e-50" << false;
    QTest::newRow("zero in exponent form") << "0e-50" << true;
}

void TestAdvanceSetting::valueText()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(AdvanceSetting::isValueText(text), accepted);
}

// Runs the test slots in the order of their declaration, each with init() before it, on the one
// link and vehicle they share.
QTEST_MAIN(TestAdvanceSetting)
#include "tst_advancesetting.moc"
