/*
 * Checks how LocalStrings reads its text and theme tables, both the shipped ones and small JSON
 * files written to the working directory, and how theme values reach StyleGlobalConsts. Both
 * classes are singletons and a load replaces the table as a whole, so a test that loads its own
 * texts ends with readLocalStringFile to bring the shipped ones back. A check that fails midway
 * returns before that step, and the tests after it may then fail as well. The theme tests need no
 * such step, since each one loads the theme it looks at.
 */
#include "app/localstrings.h"
#include "app/styleglobalconsts.h"
#include "fakescreengeometrysource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestLocalStrings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs a slot ending in _data with the slot of the same name and runs the test once
    // for each row.
    void shippedTexts_data();
    void shippedTexts();
    void shippedTableHoldsEveryId();
    void unitPickerTextsAreTheStoredUnitNames();
    void lenientReading();
    void escapesAndNesting();
    void malformedTables_data();
    void malformedTables();
    void unparsableTableGivesEmptyTexts();
    void missingTableKeepsThePreviousOne();
    void themeTablesReachTheStyle_data();
    void themeTablesReachTheStyle();
    void themeDataLookups();
    void themeValKeepsItsValue();

private:
    void writeFile(const QString &name, const QByteArray &content);

    // A member, so that it lives through all the tests: the style code is given its address, not a
    // copy.
    FakeScreenGeometrySource m_screen{1920, 1080};
};

void TestLocalStrings::initTestCase()
{
    // Set before the first use of the style singleton. The guiless main creates no GUI
    // application, so there is no real screen to measure.
    StyleGlobalConsts::setScreenGeometrySource(&m_screen);
}

// The checks in here return only from this helper; after a failure the calling test still runs on.
// The file is closed, and so flushed, when the method returns, which must happen before the table
// is loaded.
void TestLocalStrings::writeFile(const QString &name, const QByteArray &content)
{
    QFile file(name);
    // Truncation matters because the malformed rows reuse one file name: the tail of a longer
    // earlier row would change what a shorter one tests.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QCOMPARE needs the same type on both sides, and write returns qint64.
    QCOMPARE(file.write(content), qint64(content.size()));
}

void TestLocalStrings::shippedTexts_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("version") << "versionNo" << "V 2.3";
    QTest::newRow("data folder title") << "gcs_title" << "Vantrel";
    QTest::newRow("copter") << "quadCopter" << "QuadCopter";
    QTest::newRow("plane") << "plane" << "Plane";
    QTest::newRow("quad-plane") << "quadPlane" << "QuadPlane";
    QTest::newRow("copter banner") << "arduCopter" << "ArduCopter";
    QTest::newRow("plane banner") << "arduPlane" << "ArduPlane";
    QTest::newRow("statistics label") << "vehicleType" << "Vehicle Type";
    // The leading blank belongs to the text; values are not trimmed.
    QTest::newRow("login-data log entry") << "initProcessCompleted" << " NPNT Init Process Is Completed.";
    QTest::newRow("parameter message") << "parameterMessage" << "Parameters are sent to device";
    // Ids written twice: the later entry wins.
    QTest::newRow("act twice") << "act" << "Activate";
    QTest::newRow("pilotName twice") << "pilotName" << "Pilot Name";
    QTest::newRow("meter twice") << "meter" << "Meters";
    // The id is in the table but its value is not a string, so it reads as empty, just like an
    // unknown id.
    QTest::newRow("numeric value") << "themeValue" << "";
    QTest::newRow("unknown id") << "noSuchTextId" << "";
    QTest::newRow("tab kept") << "missingBody" << "Missing body parameters.\t";
}

void TestLocalStrings::shippedTexts()
{
    QFETCH(QString, id);
    QFETCH(QString, text);
    const QString value = LocalStrings::getInstance()->getLocalTextValue(id);
    QCOMPARE(value, text);
    // A null and an empty QString compare equal, so the comparison above cannot tell them apart.
    // Rows that expect "" need this check to show that the result is empty but not null.
    QVERIFY(!value.isNull());
}

void TestLocalStrings::shippedTableHoldsEveryId()
{
    // Parsed here with Qt's own reader, so the count describes the file itself and does not depend
    // on LocalStrings.
    QFile file(QStringLiteral(":/localFiles/LocalStrings.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject table =
        QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("StringData")).toObject();
    // The fly view appended eight GPS fix texts after the original ids; the plan view and the
    // vehicle setup their drawer titles; the cloud pages their 87 texts; the logout question its
    // two lines on unsynced plans; the drone requests seven for the registration asked before a
    // start.
    QCOMPARE(table.size(), 1132 + 8 + 2 + 87 + 2 + 7);
    QCOMPARE(LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("droneRegError")),
             QStringLiteral("Drone is not registered, an error has occured."));
    QCOMPARE(LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("navbarPlanViewTitle")),
             QStringLiteral("Plan View"));
    QCOMPARE(LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("navbarVehicleSetupTitle")),
             QStringLiteral("Vehicle Setup"));
    QCOMPARE(LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("fixRtkFixed")),
             QStringLiteral("RTK fixed"));
    // Blanks and slashes in ids are significant: tidying "bat " to "bat" would make it a different
    // key.
    QVERIFY(table.contains(QStringLiteral("   ")));
    QVERIFY(table.contains(QStringLiteral("bat ")));
    QVERIFY(table.contains(QStringLiteral("speedInM/S")));
    // The backslash before a blank reads as the blank.
    const QString beforeRC = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("beforeRCCal"));
    QVERIFY(!beforeRC.contains(QLatin1Char('\\')));
    QVERIFY(beforeRC.contains(QLatin1String(", make")));
}

void TestLocalStrings::unitPickerTextsAreTheStoredUnitNames()
{
    // The general settings page saves these texts as the stored unit names.
    const QStringList ids = {"meter", "feets", "sqrfeet", "sqrMeter", "sqrKm", "Hec", "acr",
                             "sqrMile", "mpers", "feetpersec", "milesperhour", "kmperhour",
                             "knots", "celsi", "fahr"};
    // Paired with the ids by position, so both lists must stay equally long and in the same order.
    // The spellings count as they stand, because changing a text changes the name that gets
    // stored.
    const QStringList names = {"Meters", "Feets", "Square Feet", "Square Meters",
                               "Square Kilometers", "Hecteres", "Acres", "Square Miles",
                               "Meters/Seconds", "Feet/Seconds", "Miles/Hour", "Kilometers/Hour",
                               "Knots", "Celsius", "Fahrenheit"};
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(LocalStrings::getInstance()->getLocalTextValue(ids.at(i)), names.at(i));
}

void TestLocalStrings::lenientReading()
{
    // After C++ unescaping the file holds a raw tab byte inside a string, which strict JSON
    // forbids, and the sequences backslash-blank and backslash-q, which JSON does not define.
    QByteArray content = "{\"StringData\": {\n"
                         "  \"tab\": \"ends with a tab\t\",\n"
                         "  \"escape\": \"a\\ b\\qc\",\n"
                         "  \"twice\": \"first\",\n"
                         "  \"number\": 7,\n"
                         "  \"twice\": \"second\"\n"
                         "}}";
    writeFile(QStringLiteral("lenient.json"), content);
    LocalStrings *strings = LocalStrings::getInstance();
    strings->loadLocalStringFile(QStringLiteral("lenient.json"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("tab")), QStringLiteral("ends with a tab\t"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("escape")), QStringLiteral("a bqc"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("twice")), QStringLiteral("second"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("number")), QString(""));
    // A shipped id is gone, which shows that loading replaces the table and does not merge into
    // it.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("versionNo")), QString(""));

    strings->readLocalStringFile();
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("versionNo")), QStringLiteral("V 2.3"));
}

void TestLocalStrings::escapesAndNesting()
{
    // The member before StringData holds every kind of JSON value, nested ones too, so the reader
    // has to step over it correctly to reach the texts. The doubled backslashes leave one in the
    // file, where LocalStrings decodes the escape instead of the C++ compiler.
    QByteArray content = "{\"other\": [1, -2.5e3, true, false, null, {\"x\": []}],"
                         " \"StringData\": {"
                         "\"quote\": \"say \\\"hi\\\"\", "
                         "\"slashes\": \"a\\/b\\\\c\", "
                         "\"controls\": \"1\\n2\\t3\", "
                         "\"bmp\": \"caf\\u00e9 \\u20AC\", "
                         "\"pair\": \"\\ud83d\\ude00\", "
                         "\"lone\": \"\\ud83dx\", "
                         "\"utf8\": \"\xc3\xa9t\xc3\xa9\"}}";
    writeFile(QStringLiteral("escapes.json"), content);
    LocalStrings *strings = LocalStrings::getInstance();
    strings->loadLocalStringFile(QStringLiteral("escapes.json"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("quote")), QStringLiteral("say \"hi\""));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("slashes")), QStringLiteral("a/b\\c"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("controls")), QStringLiteral("1\n2\t3"));
    // The two escapes use hex digits in lower and upper case (00e9 and 20AC); both must be
    // accepted.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("bmp")), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    // Two escapes make one character: d83d and de00 are a surrogate pair for U+1F600, which is F0
    // 9F 98 80 in UTF-8.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("pair")), QString::fromUtf8("\xf0\x9f\x98\x80"));
    // A high surrogate with no partner becomes U+FFFD (EF BF BD in UTF-8), and the x after it must
    // not be swallowed.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("lone")), QString::fromUtf8("\xef\xbf\xbdx"));
    // In these C++ literals a hex escape runs on as long as hex digits follow. The t ends it here;
    // a letter from a to f in that place would be taken into the byte.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("utf8")), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    strings->readLocalStringFile();
}

void TestLocalStrings::malformedTables_data()
{
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("empty file") << QByteArray();
    // The input ends inside a value, so the reader has to stop at the end of the data while
    // looking for the closing quote.
    QTest::newRow("unterminated string") << QByteArray("{\"StringData\": {\"a\": \"b");
    QTest::newRow("missing colon") << QByteArray("{\"StringData\" {}}");
    // The first pair is complete before the error, so this row also shows that texts read up to
    // that point are dropped.
    QTest::newRow("missing comma") << QByteArray("{\"StringData\": {\"a\": \"1\" \"b\": \"2\"}}");
    QTest::newRow("garbage after the object") << QByteArray("{\"StringData\": {}} x");
    // G is not a hex digit, so the four-digit escape is broken at its third place.
    QTest::newRow("bad unicode escape") << QByteArray("{\"StringData\": {\"a\": \"\\u12G4\"}}");
    // JSON wants at least one digit after the decimal point.
    QTest::newRow("bad number") << QByteArray("{\"StringData\": {\"a\": 1.}}");
    QTest::newRow("bare word") << QByteArray("{\"StringData\": {\"a\": nope}}");
    // Valid JSON by itself, but a table has to start with an object or an array.
    QTest::newRow("not a container") << QByteArray("\"text\"");
    // The brackets balance, so nesting depth is the only ground for refusing this one. A reader
    // that calls itself for each level needs such a limit to keep its stack from running out.
    QTest::newRow("too deep") << QByteArray(2000, '[') + QByteArray(2000, ']');
}

void TestLocalStrings::malformedTables()
{
    QFETCH(QByteArray, content);
    writeFile(QStringLiteral("malformed.json"), content);
    LocalStrings *strings = LocalStrings::getInstance();
    // Announced before the load because Qt Test matches messages as they come. The test also fails
    // if the warning never appears, so this checks that the error is reported and that the message
    // ends in a numeric position.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON: .* @ \\d+$"));
    strings->loadLocalStringFile(QStringLiteral("malformed.json"));
    // A file that exists but cannot be parsed leaves no texts, not even the earlier ones. A
    // missing file behaves differently, see missingTableKeepsThePreviousOne.
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("versionNo")), QString(""));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("a")), QString(""));
    // Restored within each row, so that the next one starts from a full table and can show that it
    // is emptied.
    strings->readLocalStringFile();
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("versionNo")), QStringLiteral("V 2.3"));
}

void TestLocalStrings::unparsableTableGivesEmptyTexts()
{
    // Cut off right after the colon: the key has been read but has no value yet.
    writeFile(QStringLiteral("broken.json"), "{\"StringData\": {\"versionNo\": ");
    LocalStrings *strings = LocalStrings::getInstance();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON: .* @ \\d+$"));
    strings->loadLocalStringFile(QStringLiteral("broken.json"));
    const QString value = strings->getLocalTextValue(QStringLiteral("versionNo"));
    QVERIFY(value.isEmpty());
    // Even with an empty table the lookup returns an empty text and not a null one.
    QVERIFY(!value.isNull());
    strings->readLocalStringFile();
}

void TestLocalStrings::missingTableKeepsThePreviousOne()
{
    LocalStrings *strings = LocalStrings::getInstance();
    // A file that cannot be opened leaves the current table in use, so the shipped version text is
    // still found.
    strings->loadLocalStringFile(QStringLiteral("does-not-exist.json"));
    QCOMPARE(strings->getLocalTextValue(QStringLiteral("versionNo")), QStringLiteral("V 2.3"));
    // Loads a known theme first, so the colour checked below can only come from the table that was
    // there before the failed load.
    strings->readVelkaGCSThemeFile();
    strings->loadThemeFile(QStringLiteral("does-not-exist.json"));
    QCOMPARE(strings->getThemeData(QString(), QStringLiteral("themeColor")), QStringLiteral("#F7941D"));
}

void TestLocalStrings::themeTablesReachTheStyle_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<QStringList>("texts");
    // Order: drop shadow horizontal offset, vertical offset, radius, samples.
    QTest::addColumn<QList<int>>("numbers");

    // Order: drop shadow, theme, primary bg, secondary bg, transparent, solid button text,
    // primary text, secondary text, disabled field, rect 1, rect 2, assets.
    QTest::newRow("light")
        << false
        << QStringList{"#EDEEF3", "#48B0E5", "#FFFFFF", "#FFFFFF", "transparent", "#FFFFFF",
                       "#3C3C3C", "#666666", "#ECEAEA", "#EAEAEA", "#FFFFFF", "/assets/GCSDarkTheme/"}
        << QList<int>{3, 5, 10, 10};
    // The two rows cover for each other. Both backgrounds are #FFFFFF in the light theme, so only
    // this row would show them swapped (#171717 and #232323); the shadow offsets are equal here,
    // so only the light row, with 3 and 5, would show those swapped.
    QTest::newRow("second")
        << true
        << QStringList{"#171717", "#F7941D", "#171717", "#232323", "transparent", "#FFFFFF",
                       "#D5D5D5", "#909090", "transparent", "#666666", "#3C3C3C", "/assets/VelkaGCSTheme/"}
        << QList<int>{2, 2, 10, 10};
}

void TestLocalStrings::themeTablesReachTheStyle()
{
    QFETCH(bool, second);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, numbers);
    LocalStrings *strings = LocalStrings::getInstance();
    if (second)
        strings->readVelkaGCSThemeFile();
    else
        strings->readGCSThemeFile();
    // Reading a theme file fills the table in LocalStrings; this call hands the values on to the
    // style singleton, which is read below.
    strings->setThemeData(QString());

    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    const QStringList actual = {style->getDropshadowColor(), style->getThemeColor(),
                                style->getBackgroundPrimaryColor(), style->getBackgroundSecondaryColor(),
                                style->getTransparentColor(), style->getSolidButtonTextColor(),
                                style->getTextPrimaryColor(), style->getTextSecondaryColor(),
                                style->getTextFieldDisable(), style->getRectBG1(), style->getRectBG2(),
                                style->getThemeAssetPath()};
    // Compared as whole lists, so a failure names the index of the first difference, which leads
    // back to the order given in the data method.
    QCOMPARE(actual, texts);
    const QList<int> actualNumbers = {style->getDropshadowHorizontalOffset(),
                                      style->getDropshadowVerticalOffset(),
                                      style->getDropshadowRadius(), style->getDropshadowSamples()};
    QCOMPARE(actualNumbers, numbers);
}

void TestLocalStrings::themeDataLookups()
{
    LocalStrings *strings = LocalStrings::getInstance();

    // A theme whose numbers are not numbers and that lacks keys.
    writeFile(QStringLiteral("partial.json"),
              "[{\"GCSTheme\": {\"themeColor\": \"#123456\", \"dropshadowRadius\": \"ten\","
              " \"dropshadowSamples\": \"\"}}]");
    strings->loadThemeFile(QStringLiteral("partial.json"));
    // The first argument does not select a theme: nothing in the file is called "ignored", yet the
    // colour is found.
    QCOMPARE(strings->getThemeData(QStringLiteral("ignored"), QStringLiteral("themeColor")),
             QStringLiteral("#123456"));
    // An empty value in the file reads as null, the same as a missing key. Text lookups differ
    // here: they give an empty string that is not null.
    QVERIFY(strings->getThemeData(QString(), QStringLiteral("dropshadowSamples")).isNull());
    QVERIFY(strings->getThemeData(QString(), QStringLiteral("rectBG1")).isNull());
    strings->setThemeData(QString());
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    QCOMPARE(style->getThemeColor(), QStringLiteral("#123456"));
    // "ten" does not convert to a number and gives 0, and so does the empty samples value. Both
    // shipped themes have 10 in these fields, so an old value left in place would be noticed.
    QCOMPARE(style->getDropshadowRadius(), 0);
    QCOMPARE(style->getDropshadowSamples(), 0);
    // A key the theme lacks still overwrites the style's value with null; the colour of the theme
    // applied before does not shine through.
    QVERIFY(style->getRectBG1().isNull());

    // A theme file that is an object, not an array, empties the table.
    writeFile(QStringLiteral("object.json"), "{\"GCSTheme\": {\"themeColor\": \"#000000\"}}");
    strings->loadThemeFile(QStringLiteral("object.json"));
    // Null rules out both #000000 from this file and #123456 from the one before.
    QVERIFY(strings->getThemeData(QString(), QStringLiteral("themeColor")).isNull());
}

void TestLocalStrings::themeValKeepsItsValue()
{
    LocalStrings *strings = LocalStrings::getInstance();
    // The starting value is 1, which holds only as long as no earlier test calls setThemeVal. This
    // test leaves 0 behind, so it has to stay after any test that relies on the default.
    QCOMPARE(strings->getThemeVal(), 1);
    strings->setThemeVal(0);
    QCOMPARE(strings->getThemeVal(), 0);
}

QTEST_GUILESS_MAIN(TestLocalStrings)
#include "tst_localstrings.moc"
