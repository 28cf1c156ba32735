/*
 * Exercises SecretStore from protecting a text to reading it back, then its key file, and last
 * VantrelLogin, which stores its token and password through it. A protected value is "enc1:"
 * followed by base64; unprotect() hands back text without such a prefix unchanged and gives an
 * empty string for what it cannot open. The key is found through XDG_CONFIG_HOME, so the cases
 * that need another key point this variable at a temporary folder. They must set it back, or later
 * cases would use the wrong key.
 */
#include "base/secretstore.h"
#include "app/vantrellogin.h"
#include "messagecapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void freshNonceEachTime();
    void clearTextFromEarlierInstallation();
    void tamperedValueIsRefusedQuietly_data();
    void tamperedValueIsRefusedQuietly();
    void keyFileIsPrivateAndPersistent();
    void otherUsersKeyCannotRead();
    void keyFileRepair_data();
    void keyFileRepair();
    void protectedLookingValues_data();
    void protectedLookingValues();
    void keyThatCannotBeWrittenStoresNothing();

private:
    // Holds the key shared by the cases that do not switch folders; it is removed together with
    // the test object.
    QTemporaryDir m_config;
};

void TestSecretStore::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Must come before the first protect(), which would otherwise use or create a key in the real
    // user's configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSecretStore::roundTrip_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("empty") << QString();
    QTest::newRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload.sig");
    QTest::newRow("unicode") << QStringLiteral("pässwörd ✈ 飞");
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    // Text that happens to start with the prefix is protected like any other, and unprotect()
    // takes off just the one layer that was added.
    QTest::newRow("looks protected") << QStringLiteral("enc1:not really");
}

void TestSecretStore::roundTrip()
{
    QFETCH(QString, clear);
    const QString stored = SecretStore::protect(clear);
    QVERIFY(SecretStore::isProtected(stored));
    QVERIFY(stored.startsWith(QLatin1String("enc1:")));
    // An empty string is contained in every string, and a very short one could turn up in base64
    // by chance, so the check is kept to longer values.
    if (clear.size() > 3)
        QVERIFY(!stored.contains(clear));
    QCOMPARE(SecretStore::unprotect(stored), clear);
}

// Protecting the same text twice must give different results, so equal secrets cannot be
// recognised by comparing what is stored.
void TestSecretStore::freshNonceEachTime()
{
    const QString a = SecretStore::protect(QStringLiteral("same"));
    const QString b = SecretStore::protect(QStringLiteral("same"));
    QVERIFY(a != b);
    QCOMPARE(SecretStore::unprotect(a), SecretStore::unprotect(b));
}

// Values stored without protection must stay readable, so they pass through as they are instead of
// being refused.
void TestSecretStore::clearTextFromEarlierInstallation()
{
    QVERIFY(!SecretStore::isProtected(QStringLiteral("plainToken")));
    QCOMPARE(SecretStore::unprotect(QStringLiteral("plainToken")), QStringLiteral("plainToken"));
    QCOMPARE(SecretStore::unprotect(QString()), QString());
}

void TestSecretStore::tamperedValueIsRefusedQuietly_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("flipped ciphertext byte") << 0;
    QTest::newRow("flipped tag byte") << 1;
    QTest::newRow("truncated") << 2;
    QTest::newRow("not base64") << 3;
}

// Damages a good value in one of four ways and expects an empty result plus a message that reveals
// neither the stored text nor the secret.
void TestSecretStore::tamperedValueIsRefusedQuietly()
{
    QFETCH(int, mode);
    const QString secret = QStringLiteral("topSecretTokenValue");
    const QString stored = SecretStore::protect(secret);
    // The five characters of "enc1:" are skipped, so the bytes themselves can be changed and
    // encoded again.
    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    QString bad;
    switch (mode) {
    // A single changed bit is enough: the value must be refused as a whole, not come back with one
    // wrong character.
    case 0: raw[14] = raw[14] ^ 0x01; bad = QStringLiteral("enc1:") + raw.toBase64(); break;
    case 1: raw[raw.size() - 1] = raw[raw.size() - 1] ^ 0x80; bad = QStringLiteral("enc1:") + raw.toBase64(); break;
    case 2: bad = QStringLiteral("enc1:") + raw.left(20).toBase64(); break;
    default: bad = QStringLiteral("enc1:@@@###"); break;
    }
    // Capturing starts after protect(), so the messages checked below come from unprotect() alone.
    MessageCapture capture;
    const QString out = SecretStore::unprotect(bad);
    QVERIFY(out.isEmpty());
    QVERIFY(!capture.messages().isEmpty());
    for (const QString &m : capture.messages()) {
        // Looks for the first 12 characters after the prefix, enough to notice a message that
        // quotes the stored value.
        QVERIFY2(!m.contains(bad.mid(5, 12)), qPrintable(m));
        QVERIFY(!m.contains(secret));
    }
}

// The key must be 32 bytes, lie in the test's own folder and be open to its owner only.
void TestSecretStore::keyFileIsPrivateAndPersistent()
{
    // Makes sure a key exists, so this case does not depend on the ones before it.
    SecretStore::protect(QStringLiteral("x"));
    const QString path = SecretStore::keyFilePath();
    QVERIFY2(path.startsWith(m_config.path()), qPrintable(path));
    QFileInfo fi(path);
    QVERIFY(fi.exists());
    QCOMPARE(fi.size(), qint64(32));
    struct stat st;
    // The mode is read with stat() so that all nine permission bits are compared exactly.
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    SecretStore::protect(QStringLiteral("y"));
    f.seek(0);
    QCOMPARE(f.readAll(), key);
}

// The new folder stands for another user with no key of their own. Reading the value there must
// fail, and switching back must show that the first key is still intact.
void TestSecretStore::otherUsersKeyCannotRead()
{
    const QString stored = SecretStore::protect(QStringLiteral("mine"));
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    QVERIFY(SecretStore::unprotect(stored).isEmpty());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCOMPARE(SecretStore::unprotect(stored), QStringLiteral("mine"));
}

void TestSecretStore::keyFileRepair_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sameKey");
    // Five bytes cannot be a 32-byte key, so a new one must take their place.
    QTest::newRow("damaged key") << QByteArray("short") << 0600 << false;
    // The length is right, so the key itself must be kept, or everything protected with it would
    // be lost; only its permissions are tightened.
    QTest::newRow("key readable by others") << QByteArray(32, 'k') << 0644 << true;
}

// Plants a key file with the given content and mode, lets protect() and unprotect() work with it,
// then looks at what is on disk.
void TestSecretStore::keyFileRepair()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, sameKey);
    QTemporaryDir other;
    QVERIFY(QDir().mkpath(other.path() + QStringLiteral("/zorv")));
    const QString keyPath = other.path() + QStringLiteral("/zorv/secret.key");
    {
        // The block closes the file, so the content is written out before SecretStore reads it.
        QFile f(keyPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The mode is set explicitly because the one a new file gets depends on the process's umask.
    QVERIFY(::chmod(QFile::encodeName(keyPath).constData(), mode_t(mode)) == 0);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    const QString stored = SecretStore::protect(QStringLiteral("value"));
    QCOMPARE(SecretStore::unprotect(stored), QStringLiteral("value"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));

    QFile f(keyPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    QCOMPARE(key.size(), 32);
    QCOMPARE(key == content, sameKey);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(keyPath).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // The temporary name carries the process id; nothing under that name may remain once the key
    // is in place.
    QVERIFY(!QFile::exists(keyPath + QStringLiteral(".new.") + QString::number(QCoreApplication::applicationPid())));
}

void TestSecretStore::protectedLookingValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("clearText");
    // A body that is valid for the current key, so the rows that join it to a changed prefix are
    // refused because of the prefix and not because of damaged data.
    const QString body = SecretStore::protect(QStringLiteral("a-real-token")).mid(5);
    QTest::newRow("damaged version") << QStringLiteral("encA:") + body << false;
    QTest::newRow("unknown version") << QStringLiteral("enc2:") + body << false;
    QTest::newRow("longer version") << QStringLiteral("enc10:") + body << false;
    QTest::newRow("version with a damaged byte") << QStringLiteral("enc1x:") + body << false;
    // The prefix in other letter case must not be taken for clear text, or the protected text
    // would be handed out as if it were the token.
    QTest::newRow("upper-case prefix") << QStringLiteral("ENC1:") + body << false;
    QTest::newRow("capital E") << QStringLiteral("Enc1:abc") << false;
    QTest::newRow("four-letter version") << QStringLiteral("encABCD:") + body << false;
    QTest::newRow("long version") << QStringLiteral("encryptedlater:x") << false;
    // This is valid base64 for 30 bytes, so the refusal cannot come from the decoding.
    QTest::newRow("known version, body not ours") << QStringLiteral("enc1:") + QStringLiteral("A").repeated(40) << false;
    QTest::newRow("no version") << QStringLiteral("enc:abc") << true;
    QTest::newRow("blank before the prefix") << QStringLiteral(" enc1:") + body << true;
    QTest::newRow("word, no colon") << QStringLiteral("encyclopedia") << true;
    // Differs from the "long version" row by a hyphen, which also moves the colon from index 14 to
    // 15; this one comes back as typed.
    QTest::newRow("colon far away") << QStringLiteral("encrypted-later:x") << true;
}

// Separates text that merely begins with similar letters, which is returned unchanged, from values
// that look protected but cannot be read. The latter give an empty string and a message, so they
// are not used as a token by mistake.
void TestSecretStore::protectedLookingValues()
{
    QFETCH(QString, stored);
    QFETCH(bool, clearText);
    MessageCapture capture;
    const QString out = SecretStore::unprotect(stored);
    if (clearText) {
        QCOMPARE(out, stored);
        return;
    }
    QVERIFY2(out.isEmpty(), qPrintable(out));
    QVERIFY(!capture.firstContaining(QStringLiteral("SecretStore:")).isNull());
    for (const QString &m : capture.messages())
        QVERIFY2(!m.contains(stored.mid(5, 12)), qPrintable(m));
}

// Blocks the creation of the key, checks that nothing is stored in clear text instead, then
// removes the obstacle and repeats the login call.
void TestSecretStore::keyThatCannotBeWrittenStoresNothing()
{
    // A fresh user folder where the key's temporary file cannot be created (a folder holds its name).
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString keyDir = other.path() + QStringLiteral("/zorv");
    // Has to match the temporary name SecretStore uses, process id included. A folder of that name
    // cannot be opened for writing, even by root, whom permission bits would not stop.
    const QString blocker = keyDir + QStringLiteral("/secret.key.new.") + QString::number(QCoreApplication::applicationPid());
    QVERIFY(QDir().mkpath(blocker));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    // Restores the variable on every way out, including the early return of a failed check.
    auto restore = qScopeGuard([this] { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path())); });

    {
        MessageCapture capture;
        // An empty result means failure without doubt, since even a protected empty text starts
        // with "enc1:".
        QCOMPARE(SecretStore::protect(QStringLiteral("token-xyz")), QString());
        QVERIFY(!capture.firstContaining(QStringLiteral("SecretStore: cannot create the key file")).isNull());
    }
    QVERIFY(!QFile::exists(keyDir + QStringLiteral("/secret.key")));

    // The store calls fail like a failed write: the files keep what they held.
    VantrelLogin *login = VantrelLogin::getInstance();
    const QByteArray loginBefore("[\n]\n");
    const QByteArray passwordBefore("[{\"Vantrel\": {\"Password\": \"old\"}}]\n");
    // Both files get known contents first, so any rewrite by the calls below would show.
    for (const auto &file : {qMakePair(VantrelLogin::loginDataFileName, loginBefore),
                             qMakePair(VantrelLogin::passwordFileName, passwordBefore)}) {
        QFile f(file.first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file.second);
    }
    {
        // Covers both calls, so the messages must name what failed without containing the token or
        // the password.
        MessageCapture capture;
        login->addVantrelLoginProcessLogs(QStringLiteral("LoginToken"), QStringLiteral("token-xyz"));
        login->storeSystemPassword(QStringLiteral("pw-xyz"));
        QVERIFY(!capture.firstContaining(QStringLiteral("VantrelLogin: cannot protect the \"LoginToken\" record")).isNull());
        QVERIFY(!capture.firstContaining(QStringLiteral("VantrelLogin: cannot protect the password")).isNull());
        QVERIFY(capture.firstContaining(QStringLiteral("token-xyz")).isNull());
        QVERIFY(capture.firstContaining(QStringLiteral("pw-xyz")).isNull());
    }
    // A file that cannot be opened reads as empty, which differs from the planted contents and so
    // fails the comparisons.
    auto readAll = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(readAll(VantrelLogin::loginDataFileName), loginBefore);
    QCOMPARE(readAll(VantrelLogin::passwordFileName), passwordBefore);

    // Once the key can be written, the same call stores the token protected.
    QVERIFY(QDir(blocker).removeRecursively());
    login->addVantrelLoginProcessLogs(QStringLiteral("LoginToken"), QStringLiteral("token-xyz"));
    const QByteArray after = readAll(VantrelLogin::loginDataFileName);
    QVERIFY(after.contains("enc1:"));
    QVERIFY(!after.contains("token-xyz"));
    const QJsonArray records = QJsonDocument::fromJson(after).array();
    // The file began as an empty array, so a single record shows that the failed attempt added
    // none.
    QCOMPARE(records.size(), 1);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
