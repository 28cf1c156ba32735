/*
 * Checks the station's parameter cache, a set of maps keyed by parameter index that the link owns,
 * through the accessor that reads and writes it. Frames are built in memory and handed straight to
 * the link's readData(), so no port or vehicle is needed; the accessor, or a direct insert into
 * the maps, is then compared with what the cache holds. Look-ups by name, by index and as a full
 * listing differ in what they leave in the accessor after a hit or a miss, and much of the code
 * pins down those differences. The cache outlives a test, so it is cleared before each one.
 */
#include "link/myserialport.h"
#include "paramcache.h"
#include "mavframes.h"
#include "messagecapture.h"
#include "setup/mapwrapper.h"
#include "link/readdatabase.h"

#include <QtTest>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

void clearCache() { clearParameterCache(); }

// Takes the same way into the cache as a frame from a real link. Sending to an index already in
// use replaces that entry, name included, which several tests rely on. The default type 9 is also
// the one the accessor gives a name it adds itself.
void vehicleSends(const QString &name, float value, uint16_t count, uint16_t index, uint8_t type = 9)
{
    link()->readData(MavFrames::paramValue(name, value, type, count, index));
}

// The vehicle's list: indices 0..n-1 named P0.. with value i + 0.5, or the given indices only.
void fillCache(const QList<int> &indices, int count)
{
    // `count` is the announced list size, not the number of entries sent: {0, 1, 3, 4} with 5
    // leaves index 2 missing.
    for (int i : indices)
        vehicleSends(QStringLiteral("P%1").arg(i), float(i) + 0.5f, uint16_t(count), uint16_t(i));
}

} // namespace

class TestReadDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init() { clearCache(); }
    void lookupByName();
    void missKeepsPreviousResult();
    void duplicateNamesUseLowestIndex();
    void storeRoundsToSixDigits_data();
    void storeRoundsToSixDigits();
    void storeAppendsNewNameAfterHighestKey_data();
    void storeAppendsNewNameAfterHighestKey();
    void lookupByIndex();
    void listingWithGap();
    void listingSetsIndex();
    void entriesWrittenElsewhereAreFound();
    void mapWrapperDump();
    void exactValueBesideText();
};

void TestReadDatabase::lookupByName()
{
    fillCache({0, 1, 2}, 3);
    // Replaces P1 at index 1, with another type, so type and value must come from the newer frame.
    vehicleSends("INT_P", 7.0f, 3, 1, 6);
    ReadDatabase db;
    db.readFromDatabase("INT_P");
    QCOMPARE(db.getParamId(), QString("INT_P"));
    QCOMPARE(db.getParamValue(), 7.0f);
    QCOMPARE(db.getParamCount(), 3);
    QCOMPARE(db.getParamType(), 6);
    QCOMPARE(db.getParamIndex(), 0); // look-ups by name never write the index
    const valueFromDB rec = db.readFromDatabaseSt("P2");
    QCOMPARE(rec.paramId, QString("P2"));
    QCOMPARE(rec.paramValue, 2.5f);
    QCOMPARE(rec.paramIndex, 0);
    // Names are compared exactly.
    ReadDatabase other;
    other.readFromDatabase("p2");
    QCOMPARE(other.getParamId(), QString());
}

void TestReadDatabase::missKeepsPreviousResult()
{
    fillCache({0, 1}, 2);
    ReadDatabase db;
    db.readFromDatabase("P1");
    // A miss returns the record of the last hit, here P1 with 1.5. A caller has to compare paramId
    // with the name it asked for to notice it.
    const valueFromDB miss = db.readFromDatabaseSt("NOT_THERE");
    QCOMPARE(miss.paramId, QString("P1"));
    QCOMPARE(db.getParamValue(), 1.5f);
    // Without an earlier hit there is nothing to keep, so the same miss gives an empty name and
    // zeros.
    ReadDatabase fresh;
    const valueFromDB empty = fresh.readFromDatabaseSt("NOT_THERE");
    QCOMPARE(empty.paramId, QString());
    QCOMPARE(empty.paramValue, 0.0f);
    QCOMPARE(fresh.getParamCount(), 0);
}

void TestReadDatabase::duplicateNamesUseLowestIndex()
{
    // Sent in the order 8, 2, 5, so that neither the first nor the last arrival is the lowest
    // index.
    vehicleSends("DUP", 9.0f, 10, 8);
    vehicleSends("DUP", 3.0f, 10, 2);
    vehicleSends("DUP", 5.0f, 10, 5);
    ReadDatabase db;
    db.readFromDatabase("DUP");
    QCOMPARE(db.getParamValue(), 3.0f);
    // Writes go to the same entry that reads use: index 2 becomes 4, while 5 and 8 keep their
    // values.
    db.updateValueInDatabase("DUP", 4.0f);
    QCOMPARE(link()->m_paramValueMap.value(2), QString("4"));
    QCOMPARE(link()->m_paramValueMap.value(5), QString("5"));
    QCOMPARE(link()->m_paramValueMap.value(8), QString("9"));
    QCOMPARE(ReadDatabase::indicesOf("DUP"), QList<int>({2, 5, 8}));
    // Index 2 taken over by another name: the next one carrying the name is used.
    vehicleSends("OTHER", 1.0f, 10, 2);
    db.readFromDatabase("DUP");
    QCOMPARE(db.getParamValue(), 5.0f);
    QCOMPARE(ReadDatabase::indicesOf("DUP"), QList<int>({5, 8}));
}

void TestReadDatabase::storeRoundsToSixDigits_data()
{
    QTest::addColumn<float>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("readBack");
    // The cache holds values as text with six significant digits, so a read returns the rounded
    // number and not the one written.
    QTest::newRow("seven digits") << 1.2345678f << "1.23457" << 1.23457f;
    QTest::newRow("0.1") << 0.1f << "0.1" << 0.1f;
    // Above six digits the text turns to exponent form; 1234567 comes back as 1234570, off by 3.
    QTest::newRow("large") << 1234567.0f << "1.23457e+06" << 1234570.0f;
    // Leading zeros do not count as digits, so small values keep six significant ones.
    QTest::newRow("negative small") << -0.000123456789f << "-0.000123457" << -0.000123457f;
}

void TestReadDatabase::storeRoundsToSixDigits()
{
    QFETCH(float, written);
    QFETCH(QString, text);
    QFETCH(float, readBack);
    fillCache({0}, 1);
    ReadDatabase db;
    db.updateValueInDatabase("P0", written);
    QCOMPARE(link()->m_paramValueMap.value(0), text);
    db.readFromDatabase("P0");
    QCOMPARE(db.getParamValue(), readBack);
    // A store changes the value only; type and count stay as the vehicle sent them.
    QCOMPARE(db.getParamType(), 9);
    QCOMPARE(db.getParamCount(), 1);
}

void TestReadDatabase::storeAppendsNewNameAfterHighestKey_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<int>("newIndex");
    QTest::newRow("empty cache") << QList<int>() << 0;
    QTest::newRow("gap-free") << QList<int>({0, 1, 2, 3}) << 4;
    // Three entries, but the highest key is 3, so the new name goes to 4. Taking the number of
    // entries as the index would overwrite P3.
    QTest::newRow("gap below the top") << QList<int>({0, 1, 3}) << 4;
    // The announced count of 50 plays no part either: the highest key, 40, gives 41.
    QTest::newRow("sparse") << QList<int>({5, 40}) << 41;
}

void TestReadDatabase::storeAppendsNewNameAfterHighestKey()
{
    QFETCH(QList<int>, present);
    QFETCH(int, newIndex);
    fillCache(present, 50);
    ReadDatabase db;
    db.updateValueInDatabase("NEW_P", 2.25f);
    QCOMPARE(link()->m_paramNameMap.size(), present.size() + 1);
    QCOMPARE(link()->m_paramNameMap.value(newIndex), QString("NEW_P"));
    QCOMPARE(link()->m_paramTypeMap.value(newIndex), QString("9"));
    QCOMPARE(link()->m_paramValueMap.value(newIndex), QString("2.25"));
    // The vehicle never sent this parameter, so it gets no count, and the look-up below reports 0
    // for it.
    QVERIFY(!link()->m_paramCountMap.contains(newIndex));
    for (int i : present)
        QCOMPARE(link()->m_paramNameMap.value(i), QStringLiteral("P%1").arg(i));
    db.readFromDatabase("NEW_P");
    QCOMPARE(db.getParamValue(), 2.25f);
    QCOMPARE(db.getParamCount(), 0);
    QCOMPARE(db.getParamType(), 9);
    // A second store of the same name changes that entry only.
    db.updateValueInDatabase("NEW_P", 3.0f);
    QCOMPARE(link()->m_paramNameMap.size(), present.size() + 1);
    QCOMPARE(link()->m_paramValueMap.value(newIndex), QString("3"));
}

void TestReadDatabase::lookupByIndex()
{
    fillCache({0, 1, 2}, 3);
    ReadDatabase db;
    db.readFromDatabase("P2");
    db.readSerialPortFromDatabase(1);
    QCOMPARE(db.getParamId(), QString("P1"));
    QCOMPARE(db.getParamValue(), 1.5f);
    QCOMPARE(db.getParamCount(), 3);
    // One below the range, one just past the end and one beyond 16 bits. Unlike a miss by name, a
    // miss by index clears the getters and does not leave the P1 values standing.
    for (int bad : {-1, 3, 70000}) {
        db.readSerialPortFromDatabase(bad);
        QCOMPARE(db.getParamId(), QString());
        QCOMPARE(db.getParamValue(), 0.0f);
        QCOMPARE(db.getParamCount(), 0);
        QCOMPARE(db.getParamType(), 0);
    }
    // The record still holds the last look-up by name.
    QCOMPARE(db.readFromDatabaseSt("MISSING").paramId, QString("P2"));
}

void TestReadDatabase::listingWithGap()
{
    // Indices 0..4 with 2 missing: four entries, so positions 0..3 are listed.
    fillCache({0, 1, 3, 4}, 5);
    ReadDatabase db;
    const QList<valueFromDB> all = db.readAllParametersFromDatabase();
    QCOMPARE(all.size(), 4);
    QCOMPARE(all.at(0).paramId, QString("P0"));
    QCOMPARE(all.at(1).paramIndex, 1);
    // The gap is listed as an empty record and not skipped, so each position still matches its
    // index and P3 stays at 3.
    QCOMPARE(all.at(2).paramId, QString());
    QCOMPARE(all.at(2).paramValue, 0.0f);
    QCOMPARE(all.at(2).paramCount, 0);
    QCOMPARE(all.at(3).paramId, QString("P3"));
    QCOMPARE(all.at(3).paramIndex, 3);
    QCOMPARE(all.at(3).paramValue, 3.5f);
    QCOMPARE(all.at(3).paramCount, 5);
    // The listing leaves the last index it set on the accessor.
    QCOMPARE(db.getParamIndex(), 3);

    clearCache();
    QVERIFY(db.readAllParametersFromDatabase().isEmpty());
}

void TestReadDatabase::listingSetsIndex()
{
    fillCache({0, 1, 2}, 3);
    vehicleSends("P0", 8.0f, 3, 2); // index 2 now carries the name of index 0
    ReadDatabase db;
    const QList<valueFromDB> all = db.readAllParametersFromDatabase();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(2).paramId, QString("P0"));
    // paramIndex is the lowest index carrying the name, not the position: entry 2 is a second P0,
    // so it reports index 0 while its value, 8, is that of entry 2.
    QCOMPARE(all.at(2).paramIndex, 0);
    QCOMPARE(all.at(2).paramValue, 8.0f);
    QCOMPARE(db.getParamIndex(), 0);
    // readFromDatabaseSt carries the index the listing left.
    QCOMPARE(db.readFromDatabaseSt("P1").paramIndex, 0);
    ReadDatabase fresh;
    fresh.readFromDatabase("P1");
    fresh.readFromDatabase("P0");
    QCOMPARE(fresh.getParamIndex(), 0);
}

void TestReadDatabase::entriesWrittenElsewhereAreFound()
{
    fillCache({0, 1}, 2);
    ReadDatabase db;
    db.readFromDatabase("P1");
    // A writer that bypasses the accessor (tests, set-up code) must not make look-ups go stale.
    link()->m_paramNameMap.insert(9, "DIRECT");
    // Name and value are set without type or count, and that is enough for a look-up by name.
    link()->m_paramValueMap.insert(9, "42");
    db.readFromDatabase("DIRECT");
    QCOMPARE(db.getParamValue(), 42.0f);
    clearCache();
    db.readFromDatabase("P1");
    QCOMPARE(db.getParamValue(), 42.0f); // miss: unchanged
    // -1 stands for a name the cache does not hold; 0 is a valid index.
    QCOMPARE(ReadDatabase::lowestIndexOf("P1"), -1);
}

void TestReadDatabase::mapWrapperDump()
{
    fillCache({0, 1}, 2);
    vehicleSends("P1", 6.0f, 2, 4);
    MapWrapper wrapper;
    QStringList captured;
    {
        MessageCapture capture;
        wrapper.readRecordFromMap("P1");
        wrapper.readRecordFromMap("NOPE");
        // Copied out before the capture's scope ends, because the checks follow outside it.
        captured = capture.messages();
    }
    // Both calls together: P1 lists its keys 1 and 4 and then dumps the lowest one, index 1 with
    // 1.5 rather than the 6 at index 4. NOPE begins at message 6 with an empty key list.
    QCOMPARE(captured.size(), 8);
    QVERIFY(captured.at(0).startsWith("Key index is ") && captured.at(0).endsWith("(1, 4)"));
    QVERIFY(captured.at(1).startsWith("key index is is") && captured.at(1).endsWith("1"));
    QVERIFY(captured.at(2).startsWith("PARAM_ID ") && captured.at(2).endsWith("(\"P1\")"));
    QVERIFY(captured.at(3).startsWith("Value is ") && captured.at(3).endsWith("(\"1.5\")"));
    QVERIFY(captured.at(4).startsWith("Count is ") && captured.at(4).endsWith("(\"2\")"));
    QVERIFY(captured.at(5).startsWith("Type is ") && captured.at(5).endsWith("(\"9\")"));
    QVERIFY(captured.at(6).endsWith("()"));
    // The last call was a miss, and the getters hold nothing of P1 after it.
    QCOMPARE(wrapper.getParamId(), QString());
    QCOMPARE(wrapper.getParamValue(), 0.0f);
    QCOMPARE(wrapper.getParamIndex(), 0);
}

void TestReadDatabase::exactValueBesideText()
{
    vehicleSends("FINE", 1.2345678f, 2, 0);
    // The float is kept as received beside the rounded text: exactValueAt() gives 1.2345678 where
    // cachedValue() gives 1.23457.
    QCOMPARE(ReadDatabase::exactValueAt(0), 1.2345678f);
    QCOMPARE(ReadDatabase::cachedValue("FINE").value_or(-1), 1.23457f);
    QVERIFY(!ReadDatabase::cachedValue("ABSENT").has_value());
    ReadDatabase db;
    db.updateValueInDatabase("FINE", 7.654321f);
    // A store through the accessor has to renew the exact number along with the text, or the old
    // 1.2345678 would come back.
    QCOMPARE(ReadDatabase::exactValueAt(0), 7.654321f);
    db.updateValueInDatabase("NEW_ONE", 0.3333333f);
    // Only index 0 is filled, so the new name lands at 1.
    QCOMPARE(ReadDatabase::exactValueAt(1), 0.3333333f);
    // A text written by other means wins over a stale number.
    link()->m_paramValueMap.insert(0, "2");
    QCOMPARE(ReadDatabase::exactValueAt(0), 2.0f);
    // An emptied and refilled cache does not inherit numbers of the previous session.
    vehicleSends("FINE", 1.2345678f, 2, 0);
    clearCache();
    // Same index, name and text as before the clearing. The old 1.2345678 would still fit this
    // text, so comparing texts alone could not tell that it belongs to the previous session.
    ReadDatabase::storeVehicleParameter(0, "FINE", "9", "1", "1.23457");
    QCOMPARE(ReadDatabase::exactValueAt(0), 1.23457f);
    // An index with no entry reads as 0, so the number alone does not show whether a parameter is
    // there.
    QCOMPARE(ReadDatabase::exactValueAt(5), 0.0f);
}

// Runs without a GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestReadDatabase)
#include "tst_readdatabase.moc"
