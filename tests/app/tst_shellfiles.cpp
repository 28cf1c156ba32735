// The application log "VantrelLogs.txt" and the login-data and password files.
#include "base/secretstore.h"
#include "app/vantrellogin.h"
#include "app/vantrellogs.h"
#include "cloud/serverconfiguration.h"
#include "filesizelimit.h"
#include "messagecapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include "testfiles.h"

#include <QtTest>


namespace {
// Each test calls the log or login singleton, then compares the files it leaves in the working
// directory with the expected bytes or JSON. Reading login data also hands tokens and container to
// ServerConfiguration, which is checked after the read. cleanup() deletes the files between tests,
// but the singletons live as long as the process, so records added by one test are written again
// by the next. Tests therefore count from the end of the list or from a size taken beforehand.
// MessageCapture shows that secrets stay out of the printed messages.
QJsonArray loginRecords()
{
    return QJsonDocument::fromJson(readFileBytes(VantrelLogin::loginDataFileName)).array();
}

// Wraps one record in the stored layout, an array whose elements each hold a "LoginData" object,
// so a test can plant a file without going through the singleton's list.
QByteArray record(const QString &type, const QString &text)
{
    QJsonObject r{{"Type", type}, {"TextLog", text}, {"Date and Time", "2025-01-01 10:00:00"}};
    return QJsonDocument(QJsonArray{QJsonObject{{"LoginData", r}}}).toJson();
}
} // namespace

class TestShellFiles : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    // VantrelLogs
    void logEntryFormat_data();
    void logEntryFormat();
    void logEntriesInCallOrder();
    void logUnwritableFileIsSkipped();

    // VantrelLogin
    void emptyLoginFileReadsAsNoRecords();
    void cloudLoginTokensAreProtectedAndRestored();
    void clearTokensOfEarlierInstallationAreRead();
    void tamperedTokenRestoresNothing();
    void untypedRecordWaitsForNextTypedRecord();
    void previousLoginCheck_data();
    void previousLoginCheck();
    void npntInitCompletedGivesSuccess();
    void changeLogIsCopied();
    void systemPassword();
    void failedRewriteKeepsStoredFiles();
};

// Qt Test runs this after each test function and after each data row, so a row that wants a
// missing file simply writes none.
void TestShellFiles::cleanup()
{
    for (const QString &name : {VantrelLogs::fileName, VantrelLogin::loginDataFileName, VantrelLogin::passwordFileName,
                                QStringLiteral("CHANGELOG.txt")}) {
        // logUnwritableFileIsSkipped() leaves a directory under the log's name. QFile::remove()
        // does not delete directories, and one left behind would make the next write to that name
        // fail.
        if (QFileInfo(name).isDir())
            QDir(name).removeRecursively();
        else
            QFile::remove(name);
    }
}

void TestShellFiles::logEntryFormat_data()
{
    // When false, the log does not exist before the call, so the row shows that adding an entry
    // also creates the file.
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("valueText");
    QTest::newRow("start-up empty file") << true << "Serial Port Status" << QVariant("Disconnected") << "Disconnected";
    QTest::newRow("missing file") << false << "Serial Port Status" << QVariant("Disconnected") << "Disconnected";
    QTest::newRow("number") << true << "Count" << QVariant(5) << "5";
    // A boolean is logged as the word QVariant gives for it, "true", and not as 1.
    QTest::newRow("boolean") << true << "Flag" << QVariant(true) << "true";
}

void TestShellFiles::logEntryFormat()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, tag);
    QFETCH(QVariant, value);
    QFETCH(QString, valueText);
    if (fileExists)
        QVERIFY(writeFileBytes(VantrelLogs::fileName, QByteArray()));
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(tag, value);
    const QString content = QString::fromLocal8Bit(readFileBytes(VantrelLogs::fileName));
    // The line break comes before the entry, not after it, so a "Count" entry of 5 reads
    // "\n2025-01-01 10:00:00 Count 5" with nothing behind it. Tag and value are escaped because
    // they are literal text, not pattern.
    const QRegularExpression re(QStringLiteral("^\\n\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ")
                                + QRegularExpression::escape(tag + QLatin1Char(' ') + valueText) + QLatin1Char('$'));
    QVERIFY2(re.match(content).hasMatch(), qPrintable(content));
    // Position 0 is the line break; the next 19 characters are exactly the length of "yyyy-MM-dd
    // hh:mm:ss". The pattern alone would accept a month 13, which fails the validity check.
    const QDateTime stamp = QDateTime::fromString(content.mid(1, 19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY(stamp.isValid());
    // The stamp is local time. Two minutes leave room for a slow machine but still expose a time
    // zone shift.
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120);
}

void TestShellFiles::logEntriesInCallOrder()
{
    QVERIFY(writeFileBytes(VantrelLogs::fileName, QByteArray("earlier content")));
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(QStringLiteral("A"), QStringLiteral("first"));
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(QStringLiteral("B"), QStringLiteral("second"));
    const QStringList lines = QString::fromLocal8Bit(readFileBytes(VantrelLogs::fileName)).split(QLatin1Char('\n'));
    // The old content has no final line break. Since each entry brings its own in front, the two
    // entries start on fresh lines and the split gives three parts, not two with the first entry
    // glued to the old text.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("earlier content"));
    QVERIFY(lines.at(1).endsWith(QLatin1String(" A first")));
    QVERIFY(lines.at(2).endsWith(QLatin1String(" B second")));
}

void TestShellFiles::logUnwritableFileIsSkipped()
{
    // A directory in the log's place makes opening it for writing fail whatever the user's rights,
    // unlike a read-only file, which root could still write.
    QVERIFY(QDir().mkdir(VantrelLogs::fileName));
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(QStringLiteral("Serial Port Status"), QStringLiteral("x"));
    QVERIFY(QFileInfo(VantrelLogs::fileName).isDir());
}

void TestShellFiles::emptyLoginFileReadsAsNoRecords()
{
    QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, QByteArray()));
    {
        MessageCapture c;
        // Zero bytes are not a valid JSON document, so the parser reports an error. It must be
        // printed once and the read must end as "Fail".
        QCOMPARE(VantrelLogin::getInstance()->readVantrelLoginProcessLogs(), QStringLiteral("Fail"));
        QCOMPARE(c.messages().filter(QStringLiteral("Error loading JSON:")).size(), 1);
    }
    QVERIFY(!VantrelLogin::getInstance()->checkPreviousLoginCredentials(QStringLiteral("pilot@example.com")));
    QVERIFY(!VantrelLogin::getInstance()->getPreviousLoginFlag());
    // Reading and checking must leave the file as it was, here still empty.
    QCOMPARE(readFileBytes(VantrelLogin::loginDataFileName), QByteArray());
}

void TestShellFiles::cloudLoginTokensAreProtectedAndRestored()
{
    const QString loginToken = QStringLiteral("eyJhbGciOi.LOGIN-TOKEN-123.sig");
    const QString sasToken = QStringLiteral("sv=2019&sig=SAS-TOKEN-456");
    VantrelLogin *login = VantrelLogin::getInstance();
    {
        MessageCapture c;
        // Three separate calls, each adding one record; their order decides the positions checked
        // further down.
        login->addVantrelLoginProcessLogs(QStringLiteral("Container"), QStringLiteral("box-7"));
        login->addVantrelLoginProcessLogs(QStringLiteral("LoginToken"), loginToken);
        login->addVantrelLoginProcessLogs(QStringLiteral("SasToken"), sasToken);
        // "TOKEN-" occurs in both clear tokens, so one search covers both. A null result means no
        // captured message contained it.
        QVERIFY(c.firstContaining(QStringLiteral("TOKEN-")).isNull());
    }

    const QByteArray file = readFileBytes(VantrelLogin::loginDataFileName);
    QVERIFY(!file.contains("LOGIN-TOKEN-123"));
    QVERIFY(!file.contains("SAS-TOKEN-456"));
    // Indented, keys in sorted order.
    QVERIFY(file.indexOf("\"Date and Time\"") < file.indexOf("\"TextLog\""));
    QVERIFY(file.indexOf("\"TextLog\"") < file.indexOf("\"Type\""));
    QVERIFY(file.contains("\n    "));

    // This run's list holds earlier records too; the last three are the cloud login's.
    const QJsonArray records = loginRecords();
    QVERIFY(records.size() >= 3);
    // Counts back from the end, starting at 1: rec(1) is the SasToken record, rec(2) the
    // LoginToken and rec(3) the Container.
    auto rec = [&](int fromEnd) { return records.at(records.size() - fromEnd).toObject().value("LoginData").toObject(); };
    QCOMPARE(rec(3).value("Type").toString(), QStringLiteral("Container"));
    QCOMPARE(rec(3).value("TextLog").toString(), QStringLiteral("box-7"));
    // Only the two tokens are protected; the container name above is stored as clear text.
    QVERIFY(SecretStore::isProtected(rec(2).value("TextLog").toString()));
    QVERIFY(SecretStore::isProtected(rec(1).value("TextLog").toString()));

    ServerConfiguration *config = ServerConfiguration::getInstance();
    // Emptied first, so that the values compared at the end can only have come from the file.
    config->setLoginToken(QString());
    config->setSasToken(QString());
    config->setContainer(QString());
    {
        MessageCapture c;
        // "Fail" does not mean that nothing was restored: the tokens and the container checked
        // below are set all the same. npntInitCompletedGivesSuccess() shows what turns the result
        // into "Success".
        QCOMPARE(login->readVantrelLoginProcessLogs(), QStringLiteral("Fail"));
        // Without any captured message the three checks that follow would pass without proving
        // anything.
        QVERIFY(!c.messages().isEmpty());
        QVERIFY(c.firstContaining(QStringLiteral("LOGIN-TOKEN-123")).isNull());
        QVERIFY(c.firstContaining(QStringLiteral("SAS-TOKEN-456")).isNull());
        // The protected form must not be printed either, hence the search for its prefix.
        QVERIFY(c.firstContaining(QStringLiteral("enc1:")).isNull());
    }
    QCOMPARE(config->getLoginToken(), loginToken);
    QCOMPARE(config->getSasToken(), sasToken);
    QCOMPARE(config->getContainer(), QStringLiteral("box-7"));
}

void TestShellFiles::clearTokensOfEarlierInstallationAreRead()
{
    // These records carry no "Date and Time" and no "enc1:" prefix; the reader has to accept both
    // omissions and take the text as it stands.
    QJsonArray a;
    a.append(QJsonObject{{"LoginData", QJsonObject{{"Type", "LoginToken"}, {"TextLog", "old-clear-token"}}}});
    a.append(QJsonObject{{"LoginData", QJsonObject{{"Type", "SasToken"}, {"TextLog", "old-clear-sas"}}}});
    a.append(QJsonObject{{"LoginData", QJsonObject{{"Type", "LoginToken"}, {"TextLog", "newer-clear-token"}}}});
    QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, QJsonDocument(a).toJson()));
    VantrelLogin::getInstance()->readVantrelLoginProcessLogs();
    // A later record of the same type wins.
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QStringLiteral("newer-clear-token"));
    QCOMPARE(ServerConfiguration::getInstance()->getSasToken(), QStringLiteral("old-clear-sas"));
}

void TestShellFiles::tamperedTokenRestoresNothing()
{
    const QString good = SecretStore::protect(QStringLiteral("REAL-TOKEN-999"));
    // The first five characters are the prefix "enc1:"; what follows is Base64.
    QByteArray raw = QByteArray::fromBase64(good.mid(5).toLatin1());
    // One flipped bit, encoded again afterwards, keeps the text valid Base64. The rejection must
    // therefore come from the content and not from a decoding error.
    raw[13] = raw[13] ^ 0x20;
    QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, record(QStringLiteral("LoginToken"), QStringLiteral("enc1:") + raw.toBase64())));
    // A value set beforehand tells the two outcomes apart: the failed restore must replace
    // "before" with an empty token, not leave it standing.
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("before"));
    {
        MessageCapture c;
        VantrelLogin::getInstance()->readVantrelLoginProcessLogs();
        QVERIFY(c.firstContaining(QStringLiteral("REAL-TOKEN-999")).isNull());
        QVERIFY(!c.firstContaining(QStringLiteral("SecretStore:")).isNull());
    }
    QCOMPARE(ServerConfiguration::getInstance()->getLoginToken(), QString());
}

void TestShellFiles::untypedRecordWaitsForNextTypedRecord()
{
    VantrelLogin *login = VantrelLogin::getInstance();
    // cleanup() has removed the file, so a typed record is written first. The file then holds the
    // whole list, and its size is the base for the counts below.
    login->addVantrelLoginProcessLogs(QStringLiteral("Seed"), QStringLiteral("seed"));
    const QByteArray before = readFileBytes(VantrelLogin::loginDataFileName);
    const int count = loginRecords().size();
    login->addVantrelLoginProcessLogs(QString(), QStringLiteral("untyped text"));
    // A record without a type is kept in memory only; the file stays byte for byte the same.
    QCOMPARE(readFileBytes(VantrelLogin::loginDataFileName), before);
    login->addVantrelLoginProcessLogs(QStringLiteral("Typed"), QStringLiteral("typed text"));
    const QJsonArray records = loginRecords();
    // The next typed record writes both. With 4 records before, the file now has 6: the untyped
    // one at index 4 and the typed one at index 5, in call order.
    QCOMPARE(records.size(), count + 2);
    QCOMPARE(records.at(count).toObject().value("LoginData").toObject().value("TextLog").toString(),
             QStringLiteral("untyped text"));
    QCOMPARE(records.at(count + 1).toObject().value("LoginData").toObject().value("Type").toString(),
             QStringLiteral("Typed"));
}

void TestShellFiles::previousLoginCheck_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("expected");
    QTest::newRow("match any type") << record("Pilot", "pilot@example.com") << "pilot@example.com" << true;
    QTest::newRow("case differs") << record("Pilot", "pilot@example.com") << "Pilot@example.com" << false;
    QTest::newRow("no match") << record("Pilot", "pilot@example.com") << "other@example.com" << false;
    // A missing "LoginData" reads as an empty object and its text as an empty string, which equals
    // the empty id, so the check succeeds.
    QTest::newRow("element without LoginData") << QByteArray("[{\"x\":1}]") << "" << true;
    // Empty content stands for no file at all, because the test writes one only when there is
    // something to write.
    QTest::newRow("missing file") << QByteArray() << "pilot@example.com" << false;
}

void TestShellFiles::previousLoginCheck()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, id);
    QFETCH(bool, expected);
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, content));
    VantrelLogin *login = VantrelLogin::getInstance();
    QCOMPARE(login->checkPreviousLoginCredentials(id), expected);
    // The flag repeats the latest check. As the singleton is shared between rows, a row expecting
    // false also shows that an earlier true was cleared.
    QCOMPARE(login->getPreviousLoginFlag(), expected);
}

void TestShellFiles::npntInitCompletedGivesSuccess()
{
    // The text decides, not the type: "Anything" is enough as long as the text begins with the
    // space. The second record has the fitting type but lacks that space and gives "Fail".
    QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, record("Anything", " NPNT Init Process Is Completed.")));
    QCOMPARE(VantrelLogin::getInstance()->readVantrelLoginProcessLogs(), QStringLiteral("Success"));
    QVERIFY(writeFileBytes(VantrelLogin::loginDataFileName, record("NPNT INIT PROCESS", "NPNT Init Process Is Completed.")));
    QCOMPARE(VantrelLogin::getInstance()->readVantrelLoginProcessLogs(), QStringLiteral("Fail"));
}

void TestShellFiles::changeLogIsCopied()
{
    // The stale file makes the copy harder: QFile::copy() refuses to overwrite an existing target,
    // so the old one has to give way to the resource.
    QVERIFY(writeFileBytes(QStringLiteral("CHANGELOG.txt"), QByteArray("stale")));
    QCOMPARE(VantrelLogin::getInstance()->readVantrelLoginProcessLogs(), QStringLiteral("Fail")); // no login file
    QFile resource(QStringLiteral(":assets/CHANGELOG"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(readFileBytes(QStringLiteral("CHANGELOG.txt")), resource.readAll());
}

void TestShellFiles::systemPassword()
{
    VantrelLogin *login = VantrelLogin::getInstance();
    QCOMPARE(login->readSystemPassword(), QString());
    {
        MessageCapture c;
        login->storeSystemPassword(QStringLiteral("FirstPass#1"));
        login->storeSystemPassword(QStringLiteral("SecondPass#2"));
        // The first stored password wins, the opposite of the login tokens, where the later record
        // does.
        QCOMPARE(login->readSystemPassword(), QStringLiteral("FirstPass#1"));
        // This message proves that storing was captured, which gives the two searches for the
        // passwords their meaning.
        QVERIFY(!c.firstContaining(QStringLiteral("storeSystemPassword")).isNull());
        QVERIFY(c.firstContaining(QStringLiteral("FirstPass")).isNull());
        QVERIFY(c.firstContaining(QStringLiteral("SecondPass")).isNull());
    }
    const QByteArray file = readFileBytes(VantrelLogin::passwordFileName);
    QVERIFY(!file.contains("FirstPass"));
    QVERIFY(!file.contains("SecondPass"));
    const QJsonArray entries = QJsonDocument::fromJson(file).array();
    // Storing appends: the second password is in the file although reading never returns it.
    QCOMPARE(entries.size(), 2);
    QVERIFY(SecretStore::isProtected(entries.at(0).toObject().value("Vantrel").toObject().value("Password").toString()));

    // A clear password from an earlier installation still reads.
    QVERIFY(writeFileBytes(VantrelLogin::passwordFileName,
                           QJsonDocument(QJsonArray{QJsonObject{{"Vantrel", QJsonObject{{"Password", "legacy"}}}}}).toJson()));
    QCOMPARE(login->readSystemPassword(), QStringLiteral("legacy"));
}

void TestShellFiles::failedRewriteKeepsStoredFiles()
{
    VantrelLogin *login = VantrelLogin::getInstance();
    login->addVantrelLoginProcessLogs(QStringLiteral("Container"), QStringLiteral("stored-container"));
    login->storeSystemPassword(QStringLiteral("StoredPass#1"));
    const QByteArray loginBefore = readFileBytes(VantrelLogin::loginDataFileName);
    const QByteArray passwordBefore = readFileBytes(VantrelLogin::passwordFileName);
    // Both files must be well above the 16 bytes allowed later, or a rewrite cut short could go
    // unnoticed.
    QVERIFY(loginBefore.size() > 64);
    QVERIFY(passwordBefore.size() > 64);
    // Compared later with what is read now and not with a literal, so the test does not depend on
    // which entry comes first.
    const QString passwordRead = login->readSystemPassword();
    QVERIFY(!passwordRead.isEmpty());

    // Files may not grow beyond a few bytes: the rewrites come out short.
    FileSizeLimit limit(16);
    // Checked on its own, so a limit that did not take effect is not mistaken for a failed
    // rewrite.
    QVERIFY(limit.active());
    login->addVantrelLoginProcessLogs(QStringLiteral("Note"), QStringLiteral("blocked"));
    login->storeSystemPassword(QStringLiteral("BlockedPass#2"));
    // Lifted before the checks so that everything after this point can write files normally again.
    limit.lift();

    QCOMPARE(readFileBytes(VantrelLogin::loginDataFileName), loginBefore);
    QCOMPARE(readFileBytes(VantrelLogin::passwordFileName), passwordBefore);
    QCOMPARE(login->readSystemPassword(), passwordRead);
    const QStringList leftovers = QDir().entryList({"Vantrel*.json*"}, QDir::Files | QDir::Hidden);
    // The pattern also matches names with something added after ".json", and hidden files are
    // listed too. Two means just the login and password files; a temporary file left by the failed
    // rewrite would make three.
    QCOMPARE(leftovers.size(), 2);
}

QTEST_GUILESS_MAIN(TestShellFiles)
#include "tst_shellfiles.moc"
