/*
 * Drives the settings store through a real JSON file in the working directory: a case writes,
 * removes or reuses the file, calls the SettingsHandler singleton, then compares getters or raw
 * file bytes. The document is an array of one-key objects, and an entry's position in it counts as
 * much as its key. Reading loads the file into a cache and into memory, so saved pilot data shows
 * in the getters after the next read. The handler, its cache, the file and the team list outlive a
 * single case, so the order of the slots is part of the setup.
 */
#include "app/settingshandler.h"
#include "sync/readteams.h"
#include "filesizelimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>


namespace {

// A relative name, so it resolves against the current working directory. The handler has to run in
// that same directory for both sides to see one file.
const QString kFile = QStringLiteral("generalSettings.json");

// Compared byte for byte with what the handler writes, so key order, the four-space indent and the
// final newline all count. Positions run from 0 to 5: general settings, theme, team, disconnect
// time, setup flag, version. Adding or moving a default means changing this text and the positions
// used in the cases below.
const QByteArray kDefaultFile =
    "[\n"
    "    {\n"
    "        \"generalSettings\": {\n"
    "            \"Area\": \"Square Meters\",\n"
    "            \"Distance\": \"Meters\",\n"
    "            \"PilotEmailID\": \"support@vantrel.example\",\n"
    "            \"PilotId\": \"Zorv-Pilot-A1\",\n"
    "            \"PilotName\": \"Zorv-Pilot\",\n"
    "            \"Speed\": \"Meters/Seconds\",\n"
    "            \"Temperature\": \"Celsius\",\n"
    "            \"VantrelPassword\": \"5bf379a5aa88face09162e730a0a9a47\"\n"
    "        }\n"
    "    },\n"
    "    {\n"
    "        \"themeValue\": 1\n"
    "    },\n"
    "    {\n"
    "        \"defaultTeam\": \"\"\n"
    "    },\n"
    "    {\n"
    "        \"disconnectTime\": 5000\n"
    "    },\n"
    "    {\n"
    "        \"initialSetupFlag\": 0\n"
    "    },\n"
    "    {\n"
    "        \"versionNumber\": \"V 2.3\"\n"
    "    }\n"
    "]\n";

// A missing file and an empty one both give an empty array. Where the difference matters, the
// cases ask QFile::exists() instead.
QByteArray readFile()
{
    QFile file(kFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Truncating keeps the tail of a longer earlier row out of the new content. The QFile closes when
// the function returns, so the bytes are flushed before the handler opens the file.
void writeFile(const QByteArray &content)
{
    QFile file(kFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// Broken JSON or a top-level object comes back as an empty array, which is why callers check the
// size before they index into it.
QJsonArray fileArray()
{
    return QJsonDocument::fromJson(readFile()).array();
}

// A stored file that differs from the defaults everywhere.
QByteArray customisedFile(const QString &version)
{
    // The digest is the one the "abc" row of passwordDigest_data() expects. Being different from
    // the shipped digest, it shows whether a value came from this file or from the defaults.
    QJsonObject values{{"Distance", "Feets"}, {"Area", "Acres"}, {"Speed", "Knots"},
                       {"Temperature", "Fahrenheit"},
                       {"VantrelPassword", "9098b617171e5464c43a69093fed6963"},
                       {"PilotName", "Asha"}, {"PilotId", "A-7"}, {"PilotEmailID", "asha@example.org"}};
    // Same order as the default file, because the writers address entries by position. Only the
    // version is a parameter, so a row can decide whether it matches "V 2.3".
    QJsonArray array{QJsonObject{{"generalSettings", values}}, QJsonObject{{"themeValue", 0}},
                     QJsonObject{{"defaultTeam", "Ops"}}, QJsonObject{{"disconnectTime", 9}},
                     QJsonObject{{"initialSetupFlag", 1}}, QJsonObject{{"versionNumber", version}}};
    return QJsonDocument(array).toJson();
}

} // namespace

// Qt Test runs the slots in the order they are declared here. The first two rely on that; the
// later ones write their own starting file or recreate the defaults before they look at results.
class TestSettingsHandler : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay first: it needs the first getInstance() call of the process, the one that finds
    // no file and writes the defaults.
    void defaultFileOnFirstStart();
    // Runs before anything fills the cached document.
    void fallbacksWithoutFile();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two names must be changed together.
    void versionReset_data();
    void versionReset();
    void unusableFile_data();
    void unusableFile();
    void readAndPositionZeroWriters();
    void singleKeyWriters();
    void writersLeaveShortOrBrokenFilesAlone_data();
    void writersLeaveShortOrBrokenFilesAlone();
    void pilotGettersNeedMoreThanOneCachedElement();
    void emptyStoredDigestGivesTheDefault();
    void passwordDigest_data();
    void passwordDigest();
    void defaultDigestComesFromTheSetting();
    void failedWriteKeepsTheFile();
};

void TestSettingsHandler::defaultFileOnFirstStart()
{
    // The working directory must start without a settings file. One left from an earlier run stops
    // the case here, before the handler could hide it.
    QVERIFY(!QFile::exists(kFile));
    SettingsHandler *settings = SettingsHandler::getInstance();
    QCOMPARE(readFile(), kDefaultFile);
    QCOMPARE(settings->getSoftwareVersionFlag(), QStringLiteral("V 2.3"));
    // The file just written carries the current version, so the check reports no reset and the
    // bytes stay as they were.
    QVERIFY(!settings->resetIfVersionChanged());
    QCOMPARE(readFile(), kDefaultFile);
}

void TestSettingsHandler::versionReset_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("reset");

    QTest::newRow("same version") << customisedFile("V 2.3") << false;
    QTest::newRow("older version") << customisedFile("V 2.2") << true;
    // The version is compared exactly: a different case or a trailing blank counts as another
    // version and brings back the defaults.
    QTest::newRow("other case") << customisedFile("v 2.3") << true;
    QTest::newRow("trailing blank") << customisedFile("V 2.3 ") << true;
    // Dropping the last element removes the version entry at position 5. The remaining five are
    // intact, yet without a version the whole file is replaced.
    QJsonArray five = QJsonDocument::fromJson(customisedFile("V 2.3")).array();
    five.removeLast();
    QTest::newRow("five elements") << QJsonDocument(five).toJson() << true;
    QTest::newRow("unreadable") << QByteArray("[{\"generalSettings\"") << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestSettingsHandler::versionReset()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, reset);
    writeFile(content);
    SettingsHandler *settings = SettingsHandler::getInstance();
    QCOMPARE(settings->resetIfVersionChanged(), reset);
    // When the version matches, the exact bytes must survive; a rewrite with equal values but
    // another layout would fail too.
    QCOMPARE(readFile(), reset ? kDefaultFile : content);

    // Values are loaded from whichever file is now on disk. For "V 2.2" that is the default file,
    // so the distance index is 0 for "Meters"; for "V 2.3" the stored "Feets" gives 1.
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getHashPassword(), reset ? QStringLiteral("5bf379a5aa88face09162e730a0a9a47")
                                                : QStringLiteral("9098b617171e5464c43a69093fed6963"));
    QCOMPARE(settings->getPilotName(), reset ? QStringLiteral("Zorv-Pilot") : QStringLiteral("Asha"));
    QCOMPARE(settings->getDistanceUnit(), reset ? 0 : 1);
}

void TestSettingsHandler::fallbacksWithoutFile()
{
    QFile::remove(kFile);
    SettingsHandler *settings = SettingsHandler::getInstance();
    QSignalSpy selected(ReadTeams::getInstance(), &ReadTeams::teamSelected);
    // A non-empty name is planted first, so that the empty team name found later is seen to have
    // replaced something.
    ReadTeams::getInstance()->setTeamName(QStringLiteral("previous"));

    settings->readGeneralSettingsData();
    // These names differ from the ones in the default file ("Zorv_ASD" against "Zorv-Pilot"),
    // which proves that the values come from the no-file fallback and not from a default document.
    QCOMPARE(settings->getPilotName(), QStringLiteral("Zorv_ASD"));
    QCOMPARE(settings->getPilotId(), QStringLiteral("Zorv_RST"));
    QCOMPARE(settings->getPilotEmailId(), SettingsHandler::fallbackPilotEmail());
    QCOMPARE(settings->getHashPassword(), QStringLiteral("5bf379a5aa88face09162e730a0a9a47"));
    QCOMPARE(settings->getUnitDistance(), QStringLiteral("m"));
    QCOMPARE(settings->getUnitArea(), QStringLiteral("Sq. m"));
    QCOMPARE(settings->getUnitSpeed(), QStringLiteral("m/s"));
    QCOMPARE(settings->getUnitTemperature(), QStringLiteral("C"));
    QCOMPARE(settings->getSoftwareInitialSetupFlag(), 0);
    QCOMPARE(settings->getSoftwareVersionFlag(), QStringLiteral("0"));

    // The empty team name still reaches the team list.
    const QString team = settings->getCurrentTeamName();
    // The getter has a side effect, passing the name on to the team list, so it is called once and
    // its result kept. The two signals counted below are the planted "previous" and this empty
    // name.
    QVERIFY(team.isEmpty());
    QCOMPARE(ReadTeams::getInstance()->getTeamName(), QString());
    QCOMPARE(selected.count(), 2);

    // The text must match exactly, leading blank included, and the case fails if the message never
    // arrives.
    QTest::ignoreMessage(QtDebugMsg, " general settings file not exits");
    settings->saveCurrentTeamName(QStringLiteral("A"));
    settings->setSoftwareInitialSetupFlag(1);
    settings->setSoftwareVersionFlag(QStringLiteral("V 9"));
    // Writers of a single key change an existing document; they do not create one.
    QVERIFY(!QFile::exists(kFile));

    // Without a file the version reader gives "0", so start-up writes the defaults.
    QVERIFY(settings->resetIfVersionChanged());
    QCOMPARE(readFile(), kDefaultFile);
}

void TestSettingsHandler::unusableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("parseError");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("garbage") << QByteArray("not json") << true;
    // Valid JSON of the wrong shape: the parser has nothing to report, so no warning is expected,
    // but there is still no array to read from.
    QTest::newRow("object instead of array") << QByteArray("{\"versionNumber\": \"V 2.3\"}") << false;
    // Six elements, so the length is right, but none is an object and every key lookup comes back
    // empty.
    QTest::newRow("array of numbers") << QByteArray("[1, 2, 3, 4, 5, 6]") << false;
}

void TestSettingsHandler::unusableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, parseError);
    writeFile(content);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Has to be set up before the read that logs. The pattern leaves the error text open and
    // requires an offset in digits at the end.
    if (parseError)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON: .* @ \\d+$"));
    settings->readGeneralSettingsData();
    // An unusable file is treated differently from a missing one: names and version are empty
    // here, not "Zorv_ASD" and "0". Only the digest still falls back to the shipped value.
    QVERIFY(settings->getPilotName().isEmpty());
    QVERIFY(settings->getPilotId().isEmpty());
    QCOMPARE(settings->getHashPassword(), QStringLiteral("5bf379a5aa88face09162e730a0a9a47"));
    QVERIFY(settings->getSoftwareVersionFlag().isEmpty());
    QCOMPARE(settings->getSoftwareInitialSetupFlag(), 0);
    QVERIFY(settings->getCurrentTeamName().isEmpty());
}

// Covers the two writers that replace the entry at position 0, and the gap between what is on disk
// and what the getters return.
void TestSettingsHandler::readAndPositionZeroWriters()
{
    writeFile(customisedFile("V 2.3"));
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getPilotName(), QStringLiteral("Asha"));
    QCOMPARE(settings->getPilotId(), QStringLiteral("A-7"));
    QCOMPARE(settings->getPilotEmailId(), QStringLiteral("asha@example.org"));
    QCOMPARE(settings->getUnitDistance(), QStringLiteral("fts"));
    // Two families of getters are mixed here: getAUnit() and getTUnit() give the long stored name,
    // while getUnitDistance() and getUnitSpeed() give the short label.
    QCOMPARE(settings->getAUnit(), QStringLiteral("Acres"));
    QCOMPARE(settings->getUnitSpeed(), QStringLiteral("kn"));
    QCOMPARE(settings->getTUnit(), QStringLiteral("Fahrenheit"));

    // The fifth argument goes into the password field unchanged, since this method expects a
    // finished digest. saveSystemPasswordData() takes a plain password in the same place and
    // hashes it.
    settings->saveGeneralSettingsData("Meters", "Hecteres", "Miles/Hour", "Celsius", "kept as is",
                                      "Ravi", "R-1", "ravi@example.org");
    QJsonArray array = fileArray();
    QCOMPARE(array.size(), 6);
    const QJsonObject values = array.at(0).toObject().value("generalSettings").toObject();
    QCOMPARE(values.value("VantrelPassword").toString(), QStringLiteral("kept as is"));
    QCOMPARE(values.value("Area").toString(), QStringLiteral("Hecteres"));
    QCOMPARE(values.value("PilotName").toString(), QStringLiteral("Ravi"));
    // Eight keys in the inner object and one in the outer: the entry is replaced as a whole, with
    // no key lost and none left over.
    QCOMPARE(values.size(), 8);
    QCOMPARE(array.at(0).toObject().size(), 1);
    // The other positions are untouched.
    QCOMPARE(array.at(2).toObject().value("defaultTeam").toString(), QStringLiteral("Ops"));
    QCOMPARE(array.at(3).toObject().value("disconnectTime").toInt(), 9);

    // Memory follows only at the next read.
    QCOMPARE(settings->getPilotName(), QStringLiteral("Asha"));
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getPilotName(), QStringLiteral("Ravi"));
    QCOMPARE(settings->getUnitArea(), QStringLiteral("Hect."));

    // An empty password is hashed like any other, giving the MD5 of zero bytes. The stored digest
    // is therefore not empty, and the default digest does not step in.
    settings->saveSystemPasswordData("Meters", "Hecteres", "Miles/Hour", "Celsius", "",
                                     "Ravi", "R-1", "ravi@example.org");
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getHashPassword(), QStringLiteral("d47674ac2c7e54972b55dccb0338e717"));
}

void TestSettingsHandler::singleKeyWriters()
{
    writeFile(kDefaultFile);
    SettingsHandler *settings = SettingsHandler::getInstance();
    QSignalSpy selected(ReadTeams::getInstance(), &ReadTeams::teamSelected);

    QTest::ignoreMessage(QtDebugMsg, "Added value to json");
    settings->saveCurrentTeamName(QStringLiteral("Survey East"));
    settings->setSoftwareInitialSetupFlag(3);
    settings->setSoftwareVersionFlag(QStringLiteral("V 2.4"));

    const QJsonArray array = fileArray();
    QCOMPARE(array.size(), 6);
    // Whole objects are compared, so a stray second key in the entry would fail as well as a wrong
    // value.
    QCOMPARE(array.at(2).toObject(), QJsonObject({{"defaultTeam", "Survey East"}}));
    QCOMPARE(array.at(4).toObject(), QJsonObject({{"initialSetupFlag", 3}}));
    QCOMPARE(array.at(5).toObject(), QJsonObject({{"versionNumber", "V 2.4"}}));
    const QJsonArray defaults = QJsonDocument::fromJson(kDefaultFile).array();
    // Positions 0, 1 and 3 belong to other settings and must equal the defaults after three writes
    // to their neighbours.
    for (int position : {0, 1, 3})
        QCOMPARE(array.at(position), defaults.at(position));

    QCOMPARE(settings->getCurrentTeamName(), QStringLiteral("Survey East"));
    QCOMPARE(ReadTeams::getInstance()->getTeamName(), QStringLiteral("Survey East"));
    // Saving the name and reading it back must together notify listeners exactly once.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(settings->getSoftwareInitialSetupFlag(), 3);
    QCOMPARE(settings->getSoftwareVersionFlag(), QStringLiteral("V 2.4"));

    // The shared helper for the theme and link time-out owners writes integers as integers.
    QVERIFY(SettingsHandler::writeGeneralSettingsValue(SettingsHandler::PositionDisconnectTime,
                                                       "disconnectTime", 7));
    // Checked on the raw text, because a parsed 7 and 7.0 would look the same. The newline right
    // after the digit shows that nothing follows it.
    QVERIFY(readFile().contains("\"disconnectTime\": 7\n"));
}

void TestSettingsHandler::writersLeaveShortOrBrokenFilesAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("parseError");

    // With two elements only positions 0 and 1 exist, so the team (2), the flag (4) and the
    // version (5) all lie beyond the end.
    QJsonArray two = QJsonDocument::fromJson(kDefaultFile).array();
    while (two.size() > 2)
        two.removeLast();
    const QByteArray twoElements = QJsonDocument(two).toJson();
    QTest::newRow("team into two elements") << twoElements << 0 << false;
    QTest::newRow("flag into two elements") << twoElements << 1 << false;
    QTest::newRow("version into two elements") << twoElements << 2 << false;
    // Even position 0 is out of range in an empty array, so the units have no entry to replace.
    QTest::newRow("units into an empty array") << QByteArray("[]") << 3 << false;
    QTest::newRow("password into a broken file") << QByteArray("[{\"gen") << 4 << true;
    QTest::newRow("units into an object") << QByteArray("{\"a\": 1}") << 3 << false;
    QTest::newRow("version into a broken file") << QByteArray("[{\"gen") << 2 << true;
}

void TestSettingsHandler::writersLeaveShortOrBrokenFilesAlone()
{
    QFETCH(QByteArray, content);
    QFETCH(int, writer);
    QFETCH(bool, parseError);
    writeFile(content);
    SettingsHandler *settings = SettingsHandler::getInstance();
    if (parseError)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON:"));
    // The numbers are those of the "writer" column: 0 team, 1 setup flag, 2 version, 3 units, and
    // 4, the default branch, password.
    switch (writer) {
    case 0: settings->saveCurrentTeamName("T"); break;
    case 1: settings->setSoftwareInitialSetupFlag(1); break;
    case 2: settings->setSoftwareVersionFlag("V 1"); break;
    case 3: settings->saveGeneralSettingsData("Meters", "Acres", "Knots", "Celsius", "d", "n", "i", "e"); break;
    default: settings->saveSystemPasswordData("Meters", "Acres", "Knots", "Celsius", "p", "n", "i", "e"); break;
    }
    // The file is neither padded with missing entries nor reformatted nor emptied; the writer
    // gives up before touching it.
    QCOMPARE(readFile(), content);
}

// Looks at where the pilot getters take their values when the cache and the values in memory
// disagree. The cache is filled by reading and is not refreshed when the defaults are written.
void TestSettingsHandler::pilotGettersNeedMoreThanOneCachedElement()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    // One element only: the cache cannot refresh the values in memory.
    writeFile(QJsonDocument(QJsonArray{QJsonDocument::fromJson(customisedFile("V 2.3")).array().at(0)}).toJson());
    settings->readGeneralSettingsData();
    // Puts the defaults into memory and on disk, while the cache keeps its single element. With so
    // short a cache the getters answer from memory.
    settings->createDefaultGeneralSettingsData();
    QCOMPARE(settings->getPilotName(), QStringLiteral("Zorv-Pilot"));
    QCOMPARE(settings->getPilotId(), QStringLiteral("Zorv-Pilot-A1"));

    // Six elements: the cached values win over those in memory.
    writeFile(customisedFile("V 2.3"));
    settings->readGeneralSettingsData();
    // Now the cache holds the full customised document. The file already has the defaults, but the
    // getters go on returning "Asha" until the next read.
    settings->createDefaultGeneralSettingsData();
    QCOMPARE(readFile(), kDefaultFile);
    QCOMPARE(settings->getPilotName(), QStringLiteral("Asha"));
    QCOMPARE(settings->getPilotEmailId(), QStringLiteral("asha@example.org"));
}

void TestSettingsHandler::emptyStoredDigestGivesTheDefault()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    writeFile(kDefaultFile);
    // The digest is stored as given, here as an empty string. This is the opposite of saving an
    // empty password, which stores a real digest.
    settings->saveGeneralSettingsData("Meters", "Acres", "Knots", "Celsius", "", "n", "i", "e");
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getHashPassword(), QStringLiteral("5bf379a5aa88face09162e730a0a9a47"));
    // Saving a digest this way leaves the answer of getHashPassword() unchanged.
    settings->saveHashPassword(QStringLiteral("ignored"));
    QCOMPARE(settings->getHashPassword(), QStringLiteral("5bf379a5aa88face09162e730a0a9a47"));
}

void TestSettingsHandler::passwordDigest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");

    QTest::newRow("empty") << "" << "d47674ac2c7e54972b55dccb0338e717";
    QTest::newRow("abc") << "abc" << "9098b617171e5464c43a69093fed6963";
    QTest::newRow("mixed") << "Vantrel@123" << "9423ae53dd051343eead4cad2e8f5503";
    // One character but two bytes in UTF-8, C3 A9. Hashing its single Latin-1 byte would give
    // another digest, so this row pins the encoding.
    QTest::newRow("utf-8 bytes") << QString::fromUtf8("\xc3\xa9") << "66ddcd97cfdeabb2f6fb8a999b4bc76f";
}

void TestSettingsHandler::passwordDigest()
{
    QFETCH(QString, password);
    QFETCH(QString, digest);
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The digest is checked twice, first straight from the hashing method and then after a trip
    // through the file, so a mismatch shows which half is at fault.
    QCOMPARE(settings->systemPasswordEncryption(password), digest);

    writeFile(kDefaultFile);
    settings->saveSystemPasswordData("Meters", "Square Meters", "Meters/Seconds", "Celsius",
                                     password, "n", "i", "e");
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getHashPassword(), digest);
}

void TestSettingsHandler::defaultDigestComesFromTheSetting()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    const QString key = QStringLiteral("SettingsHandler/defaultPasswordDigest");
    {
        // The inner scope matters: QSettings writes its changes out when destroyed, so the value
        // is stored before the handler looks it up. Organisation and application name select the
        // store and must agree with the handler's.
        QSettings stored(QStringLiteral("zorv"), QCoreApplication::applicationName());
        stored.setValue(key, QStringLiteral("0123456789abcdef0123456789abcdef"));
    }
    settings->createDefaultGeneralSettingsData();
    settings->readGeneralSettingsData();
    QCOMPARE(settings->getHashPassword(), QStringLiteral("0123456789abcdef0123456789abcdef"));
    QVERIFY(readFile().contains("0123456789abcdef0123456789abcdef"));

    // A malformed value would lock the operator out; the shipped digest is used instead.
    {
        QSettings stored(QStringLiteral("zorv"), QCoreApplication::applicationName());
        stored.setValue(key, QStringLiteral("not-a-digest"));
    }
    settings->createDefaultGeneralSettingsData();
    // Comparing the complete file shows that the malformed text was not copied into it.
    QCOMPARE(readFile(), kDefaultFile);
    {
        // QSettings outlives the process, so the key is removed here; otherwise later cases and
        // later runs would get a different default digest.
        QSettings stored(QStringLiteral("zorv"), QCoreApplication::applicationName());
        stored.remove(key);
    }
}

void TestSettingsHandler::failedWriteKeepsTheFile()
{
    // Version "V 2.2" and customised values make the content unlike anything the three writes
    // below would produce.
    const QByteArray stored = customisedFile("V 2.2");
    writeFile(stored);
    SettingsHandler *settings = SettingsHandler::getInstance();

    // Files may not grow beyond a few bytes: every rewrite fails.
    FileSizeLimit limit(16);
    // Without an active limit the writes would succeed and the case would say nothing about
    // failure.
    QVERIFY(limit.active());

    settings->createDefaultGeneralSettingsData();
    // The content is captured while the limit holds and compared after it is lifted, so that a
    // failed comparison does not end the case early with the limit in force.
    const QByteArray afterReset = readFile();
    QTest::ignoreMessage(QtDebugMsg, "Unable to open file");
    settings->saveCurrentTeamName(QStringLiteral("Blocked"));
    const QByteArray afterTeam = readFile();
    settings->saveGeneralSettingsData("Meters", "Acres", "Knots", "Celsius", "d", "n", "i", "e");
    const QByteArray afterUnits = readFile();

    limit.lift();

    QCOMPARE(afterReset, stored);
    QCOMPARE(afterTeam, stored);
    QCOMPARE(afterUnits, stored);
    // The trailing star and the Hidden filter also catch temporary files created beside the
    // target. A failed write must leave exactly one file behind.
    const QStringList leftovers = QDir().entryList({"generalSettings.json*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(leftovers, QStringList{kFile});
}

// Uses QCoreApplication, so the case needs no display, and it provides the application name used
// for QSettings.
QTEST_GUILESS_MAIN(TestSettingsHandler)
#include "tst_settingshandler.moc"
