/*
 * Feeds PARAM_VALUE frames into the link's receive path and checks what comes out: four maps keyed
 * by parameter index, a progress value, completion signals and lookups by name. The helpers build
 * a frame and pass it to readData() on the shared link, and the tests then read the maps, the
 * signal spies and the adapter's download flag. Link and adapter are singletons, so state outlives
 * a test. init() clears the maps and the download flag but leaves the progress value alone, which
 * is why the progress tests call refreshParameters() before their first value.
 */
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "mavframes.h"
#include "link/readdatabase.h"

#include <QSignalSpy>
#include <QtTest>
#include <cstring>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Takes the id as raw bytes rather than a string, so a test can send NULs, control bytes or a full
// 16 characters without a terminator.
mavlink_param_value_t record(const QByteArray &idBytes, float value, uint8_t type, uint16_t count, uint16_t index)
{
    mavlink_param_value_t p;
    // Ids shorter than 16 bytes rely on this for their NUL padding; without it, leftover stack
    // bytes would travel as part of the name.
    std::memset(&p, 0, sizeof p);
    // The cap matches the 16-byte param_id field, so a longer id is cut instead of running over
    // the fields behind it.
    std::memcpy(p.param_id, idBytes.constData(), qMin(idBytes.size(), 16));
    p.param_value = value;
    p.param_type = type;
    p.param_count = count;
    p.param_index = index;
    return p;
}

void feed(const QByteArray &idBytes, float value, uint8_t type, uint16_t count, uint16_t index,
          const MavFrames::Options &opt = MavFrames::Options())
{
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_PARAM_VALUE, record(idBytes, value, type, count, index), opt));
}

// The number of arguments picks the overload: four come here with the type fixed at 9, five or six
// go to the raw-byte version above. A string literal could convert to either first parameter, so
// dropping or adding an argument silently switches the path.
void feed(const QString &name, float value, uint16_t count, uint16_t index)
{
    link()->readData(MavFrames::paramValue(name, value, 9, count, index));
}

// Each map holds exactly the keys given.
void checkKeys(const QList<int> &keys)
{
    // A failing QCOMPARE returns from this helper only. The failure is recorded, but the calling
    // test function carries on with its next line.
    QCOMPARE(link()->m_paramNameMap.keys(), keys);
    QCOMPARE(link()->m_paramValueMap.keys(), keys);
    QCOMPARE(link()->m_paramCountMap.keys(), keys);
    QCOMPARE(link()->m_paramTypeMap.keys(), keys);
}

} // namespace

class TestParamStream : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void nameCleaning_data();
    void nameCleaning();
    void storedTexts_data();
    void storedTexts();
    void sameIndexIsReplaced();
    void onlyTheAutopilotIsStored_data();
    void onlyTheAutopilotIsStored();
    void downloadProgressAndCompletion();
    void completionOrder();
    void oddIndicesDuringDownload();
    void outsideDownloadProgressStays();
    void paramSetIsDropped();
    void lookupAfterDownload();
};

// Qt Test calls this before each test function and again before each data row, so rows do not see
// one another's parameters.
void TestParamStream::init()
{
    link()->m_paramNameMap.clear();
    link()->m_paramValueMap.clear();
    link()->m_paramCountMap.clear();
    link()->m_paramTypeMap.clear();
    // Some tests end in the middle of a download, such as the foreign-sender rows of
    // onlyTheAutopilotIsStored(). With the flag left set, values fed by the next test would count
    // towards that old download.
    MavlinkAdapter::getInstance()->setParamDownloadFlag(false);
}

void TestParamStream::nameCleaning_data()
{
    // The rows together give the rule: letters, digits, hyphen and underscore stay, and other
    // bytes are dropped one by one. A NUL is dropped like the rest and does not end the name, so
    // "ABC\0DE" becomes "ABCDE".
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("16 chars, no terminator") << QByteArray("ABCDEFGHIJKLMNOP") << "ABCDEFGHIJKLMNOP";
    // The explicit length is needed because the constructor would otherwise stop at the NUL and
    // the row would only test "ABC".
    QTest::newRow("NUL inside") << QByteArray("ABC\0DE", 6) << "ABCDE";
    QTest::newRow("blank dropped") << QByteArray("RC1 M") << "RC1M";
    QTest::newRow("full stop and slash") << QByteArray("A.B/C") << "ABC";
    QTest::newRow("hyphen and underscore kept") << QByteArray("Q_M-1_x") << "Q_M-1_x";
    // The literal is split because a hex escape swallows all hex digits that follow it: "\x01A"
    // and "\xffB" would each be read as one escape. The pieces add up to 7 bytes, of which only A
    // and B remain.
    QTest::newRow("control and high bytes") << QByteArray("\x01" "A\x7f\x80\xff" "B\t", 7) << "AB";
    QTest::newRow("nothing allowed") << QByteArray(". /\x01", 4) << "";
    QTest::newRow("all zero") << QByteArray(16, '\0') << "";
    // The Z is the last byte of the field, behind the NUL padding, and still joins the name.
    QTest::newRow("after trailing NULs") << QByteArray("WP\0\0\0\0\0\0\0\0\0\0\0\0\0Z", 16) << "WPZ";
}

void TestParamStream::nameCleaning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    feed(bytes, 2.5f, 9, 100, 7);
    QCOMPARE(link()->m_paramNameMap.value(7, "<none>"), name);
    // No download is running here, as init() cleared the flag, and the value is announced all the
    // same.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).toString(), name);
    QCOMPARE(updated.at(0).at(1).toFloat(), 2.5f);
    checkKeys({7});
}

void TestParamStream::storedTexts_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("valueText");
    // The expected texts have six significant digits, as with the %g format. Exponent form starts
    // at 1e6 and below 1e-4: 100000 stays plain, 1000000 becomes "1e+06" and 0.00001 becomes
    // "1e-05".
    QTest::newRow("0.1") << 0.1f << 9 << 1500 << "0.1";
    QTest::newRow("pi") << 3.14159274f << 9 << 1500 << "3.14159";
    QTest::newRow("1e6") << 1000000.0f << 6 << 65535 << "1e+06";
    QTest::newRow("1e5") << 100000.0f << 6 << 3 << "100000";
    QTest::newRow("1e-5") << 0.00001f << 9 << 1 << "1e-05";
    // A fractional value with type 4 is not rounded, and a count of 0 is stored as text like any
    // other count.
    QTest::newRow("negative") << -12.5f << 4 << 0 << "-12.5";
    QTest::newRow("int8 type") << 1.0f << 2 << 10 << "1";
}

void TestParamStream::storedTexts()
{
    QFETCH(float, value);
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QString, valueText);
    feed(QByteArray("SOME_PARAM"), value, uint8_t(type), uint16_t(count), 3);
    QCOMPARE(link()->m_paramValueMap.value(3), valueText);
    QCOMPARE(link()->m_paramTypeMap.value(3), QString::number(type));
    QCOMPARE(link()->m_paramCountMap.value(3), QString::number(count));
    // init() does not reset this flag, so it may still be 1 from an earlier row.
    // outsideDownloadProgressStays() sets it to 0 first and so shows that a value raises it.
    QCOMPARE(link()->getSerialPortParamFlag(), 1);
}

void TestParamStream::sameIndexIsReplaced()
{
    // The index is the key, not the name: the second record at index 4 replaces name, value and
    // count together, leaving one entry.
    feed("FIRST", 1.0f, 10, 4);
    feed("SECOND", 2.0f, 11, 4);
    checkKeys({4});
    QCOMPARE(link()->m_paramNameMap.value(4), QString("SECOND"));
    QCOMPARE(link()->m_paramValueMap.value(4), QString("2"));
    QCOMPARE(link()->m_paramCountMap.value(4), QString("11"));
    // The old name no longer resolves; the new one does.
    ReadDatabase db;
    // The result -1 means that no stored parameter has this name.
    QCOMPARE(ReadDatabase::lowestIndexOf("FIRST"), -1);
    db.readFromDatabase("SECOND");
    QCOMPARE(db.getParamValue(), 2.0f);
}

void TestParamStream::onlyTheAutopilotIsStored_data()
{
    QTest::addColumn<int>("sysid");
    QTest::addColumn<int>("compid");
    QTest::addColumn<bool>("stored");
    // Both ids must match: system 1 alone is not enough, as the camera and gimbal rows show, and
    // neither is component 1 of another system.
    QTest::newRow("autopilot") << 1 << 1 << true;
    QTest::newRow("camera of the vehicle") << 1 << 100 << false;
    QTest::newRow("gimbal") << 1 << 154 << false;
    QTest::newRow("other system") << 2 << 1 << false;
}

void TestParamStream::onlyTheAutopilotIsStored()
{
    QFETCH(int, sysid);
    QFETCH(int, compid);
    QFETCH(bool, stored);
    // Plants a value at the index that the second frame also uses, so a foreign frame that got
    // through would visibly overwrite it.
    feed("AUTOPILOT_P", 5.0f, 20, 0);
    MavFrames::Options opt;
    opt.sysid = uint8_t(sysid);
    opt.compid = uint8_t(compid);
    // Created after the planted value, so only the frame under test is counted.
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    MavlinkAdapter::getInstance()->refreshParameters();
    // Count 1 with index 0 is a whole list in one frame. If accepted it ends the download at once,
    // which is why the flag is expected to be the opposite of stored.
    feed(QByteArray("CAM_P"), 9.0f, 9, 1, 0, opt);
    QCOMPARE(link()->m_paramNameMap.value(0), stored ? QString("CAM_P") : QString("AUTOPILOT_P"));
    QCOMPARE(updated.count(), stored ? 1 : 0);
    // A foreign one-value list does not complete the autopilot's download.
    QCOMPARE(MavlinkAdapter::getInstance()->getParamDownloadFlag(), !stored);
}

void TestParamStream::downloadProgressAndCompletion()
{
    QSignalSpy done(link(), &MySerialPort::paramDownloadSuccessfully);
    // Completion also has to make the vehicle type manager emit its signal, once per finished
    // download.
    QSignalSpy typeChanged(VehicleTypeManager::getInstance(), &VehicleTypeManager::vehicleTypeChanged);
    MavlinkAdapter::getInstance()->refreshParameters();
    QVERIFY(MavlinkAdapter::getInstance()->getParamDownloadFlag());

    // The progress is the share stored, whatever the order.
    feed("P0", 0.0f, 4, 0);
    // One of four places is filled, 1/4 = 0.25, which a float holds exactly.
    QCOMPARE(link()->updateProgressBarValue(), 0.25f);
    feed("P2", 2.0f, 4, 2);
    QCOMPARE(link()->updateProgressBarValue(), 0.5f);
    // The last index with index 1 still missing completes nothing.
    feed("P3", 3.0f, 4, 3);
    // Three of four places are filled. Completion depends on having all places, not on seeing the
    // highest index.
    QCOMPARE(link()->updateProgressBarValue(), 0.75f);
    QCOMPARE(done.count(), 0);
    QVERIFY(MavlinkAdapter::getInstance()->getParamDownloadFlag());
    // A repeated value does not count twice.
    feed("P3", 3.0f, 4, 3);
    QCOMPARE(link()->updateProgressBarValue(), 0.75f);
    // The missing value completes it.
    feed("P1", 1.0f, 4, 1);
    QCOMPARE(link()->updateProgressBarValue(), 1.0f);
    QCOMPARE(done.count(), 1);
    QCOMPARE(typeChanged.count(), 1);
    QVERIFY(!MavlinkAdapter::getInstance()->getParamDownloadFlag());
    QVERIFY(!MavlinkAdapter::getInstance()->parameterDownload()->isRunning());

    // Late values are stored and announced; nothing completes again.
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    feed("P1", 1.0f, 4, 1);
    feed("P3", 3.0f, 4, 3);
    QCOMPARE(updated.count(), 2);
    QCOMPARE(link()->updateProgressBarValue(), 1.0f);
    QCOMPARE(done.count(), 1);
    checkKeys({0, 1, 2, 3});

    // A new request counts from nothing, even with the cache still full.
    MavlinkAdapter::getInstance()->refreshParameters();
    feed("P3", 3.0f, 4, 3);
    QCOMPARE(done.count(), 1);
    QCOMPARE(link()->updateProgressBarValue(), 0.25f);
    // P3 is already in, so P0 to P2 fill the other three places and complete the list a second
    // time.
    for (int i = 0; i < 3; ++i)
        feed(QStringLiteral("P%1").arg(i), float(i), 4, uint16_t(i));
    QCOMPARE(done.count(), 2);
    QCOMPARE(typeChanged.count(), 2);

    // A one-parameter list completes at once.
    MavlinkAdapter::getInstance()->refreshParameters();
    feed("ONLY", 1.0f, 1, 0);
    QCOMPARE(done.count(), 3);
    QVERIFY(!MavlinkAdapter::getInstance()->getParamDownloadFlag());
}

void TestParamStream::completionOrder()
{
    // Pins the order that listeners depend on: the value is stored, the completion signal and the
    // type signal go out with the flag still set, the flag is cleared, and only then is the last
    // value announced.
    QStringList order;
    // The lambdas hold references to locals while the singletons live on. Using ctx as the
    // receiver ends the connections when it is destroyed, and since it is declared after order it
    // goes first.
    auto ctx = std::make_unique<QObject>();
    connect(link(), &MySerialPort::paramDownloadSuccessfully, ctx.get(), [&] {
        order << QStringLiteral("done flag=%1 value=%2")
                     .arg(MavlinkAdapter::getInstance()->getParamDownloadFlag())
                     .arg(link()->m_paramValueMap.value(1));
    });
    connect(VehicleTypeManager::getInstance(), &VehicleTypeManager::vehicleTypeChanged, ctx.get(), [&] {
        order << QStringLiteral("type flag=%1").arg(MavlinkAdapter::getInstance()->getParamDownloadFlag());
    });
    MavlinkAdapter::getInstance()->refreshParameters();
    feed("FIRST", 1.0f, 2, 0);
    // Connected after the first value so that only the announcement of the completing value is
    // recorded.
    connect(link(), &MySerialPort::paramUpdated, ctx.get(), [&](QString name, float) {
        order << QStringLiteral("updated %1 flag=%2 progress=%3")
                     .arg(name)
                     .arg(MavlinkAdapter::getInstance()->getParamDownloadFlag())
                     .arg(link()->updateProgressBarValue());
    });
    feed("LAST", 7.0f, 2, 1);
    QCOMPARE(order, QStringList({"done flag=1 value=7", "type flag=1", "updated LAST flag=0 progress=1"}));
}

void TestParamStream::oddIndicesDuringDownload()
{
    QSignalSpy done(link(), &MySerialPort::paramDownloadSuccessfully);
    MavlinkAdapter::getInstance()->refreshParameters();
    // An index outside the list is kept in the cache but fills no place of the list.
    feed("FAR", 1.0f, 10, 65535);
    // Index 65535 lies beyond a list of 10, so none of its places is filled and the share is 0/10.
    QCOMPARE(link()->updateProgressBarValue(), 0.0f);
    QCOMPARE(done.count(), 0);
    QVERIFY(MavlinkAdapter::getInstance()->getParamDownloadFlag());
    QCOMPARE(link()->m_paramNameMap.value(65535), QString("FAR"));
    QCOMPARE(MavlinkAdapter::getInstance()->parameterDownload()->storedCount(), 0);

    // A count of 0 has no list: the progress keeps its value.
    feed("A", 1.0f, 10, 4);
    QCOMPARE(link()->updateProgressBarValue(), 0.1f);
    feed("ZERO", 1.0f, 0, 0);
    QCOMPARE(link()->updateProgressBarValue(), 0.1f);
    QCOMPARE(done.count(), 0);
    QVERIFY(MavlinkAdapter::getInstance()->getParamDownloadFlag());

    // A list whose count changes starts over: the old count's values belong to another list.
    feed("B", 1.0f, 2, 0);
    // The count drops from 10 to 2, so the value at index 4 no longer counts and B alone gives
    // 1/2.
    QCOMPARE(link()->updateProgressBarValue(), 0.5f);
    feed("C", 1.0f, 2, 1);
    QCOMPARE(done.count(), 1);
}

void TestParamStream::outsideDownloadProgressStays()
{
    MavlinkAdapter::getInstance()->refreshParameters();
    feed("X", 1.0f, 8, 1);
    QCOMPARE(link()->updateProgressBarValue(), 0.125f);
    // Ends the download without completing it: the progress stays at 1/8 = 0.125 and no success
    // signal follows.
    MavlinkAdapter::getInstance()->setParamDownloadFlag(false);
    // Put to 0 so that the check below proves the next value raises it again.
    link()->setSerialPortParamFlag(0);
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    QSignalSpy done(link(), &MySerialPort::paramDownloadSuccessfully);
    // Would be the second of eight places during a download. Outside one it is stored and
    // announced, but the progress does not move to 0.25.
    feed("Y", 1.0f, 8, 7);
    QCOMPARE(link()->updateProgressBarValue(), 0.125f);
    QCOMPARE(link()->getSerialPortParamFlag(), 1);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(done.count(), 0);
}

void TestParamStream::paramSetIsDropped()
{
    feed("KEEP", 4.0f, 3, 0);
    mavlink_param_set_t set;
    std::memset(&set, 0, sizeof set);
    // The same name as the cached parameter, so a PARAM_SET handled like a PARAM_VALUE would show
    // as 99 instead of 4.
    std::memcpy(set.param_id, "KEEP", 4);
    set.param_value = 99.0f;
    QSignalSpy updated(link(), &MySerialPort::paramUpdated);
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_PARAM_SET, set));
    QCOMPARE(updated.count(), 0);
    QCOMPARE(link()->m_paramValueMap.value(0), QString("4"));
    checkKeys({0});
}

void TestParamStream::lookupAfterDownload()
{
    // A whole download arriving in one chunk, plus a duplicate name at a higher index.
    QByteArray chunk;
    // Each value is a quarter of its index, so PARAM_7 holds 1.75. The count is 51 because the
    // duplicate sent at index 50 takes the last place and completes the list.
    for (int i = 0; i < 50; ++i)
        chunk += MavFrames::paramValue(QStringLiteral("PARAM_%1").arg(i), float(i) / 4, 9, 51, uint16_t(i));
    chunk += MavFrames::paramValue(QStringLiteral("PARAM_7"), 123.0f, 9, 51, 50);
    MavlinkAdapter::getInstance()->refreshParameters();
    link()->readData(chunk);
    QVERIFY(!MavlinkAdapter::getInstance()->getParamDownloadFlag());
    ReadDatabase db;
    // Two entries now carry this name, index 7 with 1.75 and index 50 with 123; the lookup must
    // give the lower index.
    db.readFromDatabase("PARAM_7");
    QCOMPARE(db.getParamValue(), 1.75f);
    QCOMPARE(db.getParamCount(), 51);
    QCOMPARE(db.getParamType(), 9);
    QCOMPARE(ReadDatabase::lowestIndexOf("PARAM_7"), 7);
    QCOMPARE(ReadDatabase::lowestIndexOf("PARAM_49"), 49);
    QCOMPARE(ReadDatabase::lowestIndexOf("PARAM_51"), -1);

    // The link empties the cache on open: nothing stale is found afterwards.
    init();
    QCOMPARE(ReadDatabase::lowestIndexOf("PARAM_7"), -1);
    // Index 3 lies outside a list of count 1 but is cached and found by name, as no check against
    // the count keeps it out.
    feed("PARAM_7", 2.0f, 1, 3);
    QCOMPARE(ReadDatabase::lowestIndexOf("PARAM_7"), 3);
}

QTEST_GUILESS_MAIN(TestParamStream)
#include "tst_paramstream.moc"
