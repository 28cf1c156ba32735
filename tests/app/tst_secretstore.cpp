/*
 * Checks that secrets survive being protected and read back, and that damaged values or a foreign
 * key give an empty result. The tests share one temporary configuration folder, chosen through
 * XDG_CONFIG_HOME before the first call, and the key file is created below it. Two tests point
 * that variable at another folder for a while and then set it back, because the later tests expect
 * the shared one.
 */
#include "app/secretstore.h"
#include "messagecapture.h"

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

private:
    // Lives as long as the test object; the folder and the key in it are removed when it is
    // destroyed.
    QTemporaryDir m_config;
};

void TestSecretStore::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Must precede the first use of SecretStore, or the tests would work on the key of the user
    // who runs them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TestSecretStore::roundTrip_data()
{
    QTest::addColumn<QString>("clear");
    QTest::newRow("empty") << QString();
    QTest::newRow("token") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload.sig");
    QTest::newRow("unicode") << QStringLiteral("pässwörd ✈ 飞");
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    // Clear text that happens to start with the marker must still be protected and come back
    // unchanged, not be taken for a stored value.
    QTest::newRow("looks protected") << QStringLiteral("enc1:not really");
}

void TestSecretStore::roundTrip()
{
    QFETCH(QString, clear);
    const QString stored = SecretStore::protect(clear);
    QVERIFY(SecretStore::isProtected(stored));
    QVERIFY(stored.startsWith(QLatin1String("enc1:")));
    // Leaves out the empty row, since every string contains the empty string.
    if (clear.size() > 3)
        QVERIFY(!stored.contains(clear));
    QCOMPARE(SecretStore::unprotect(stored), clear);
}

void TestSecretStore::freshNonceEachTime()
{
    const QString a = SecretStore::protect(QStringLiteral("same"));
    const QString b = SecretStore::protect(QStringLiteral("same"));
    // Equal inputs must give different stored values, so that nobody can tell from the stored text
    // that two secrets are the same.
    QVERIFY(a != b);
    QCOMPARE(SecretStore::unprotect(a), SecretStore::unprotect(b));
}

void TestSecretStore::clearTextFromEarlierInstallation()
{
    QVERIFY(!SecretStore::isProtected(QStringLiteral("plainToken")));
    // A value without the "enc1:" marker is returned as it is, which keeps settings saved in clear
    // text readable.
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

void TestSecretStore::tamperedValueIsRefusedQuietly()
{
    QFETCH(int, mode);
    const QString secret = QStringLiteral("topSecretTokenValue");
    const QString stored = SecretStore::protect(secret);
    // Skips the five characters of "enc1:" to reach the raw bytes, which the cases below alter and
    // encode again.
    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    QString bad;
    switch (mode) {
    case 0: raw[14] = raw[14] ^ 0x01; bad = QStringLiteral("enc1:") + raw.toBase64(); break;
    case 1: raw[raw.size() - 1] = raw[raw.size() - 1] ^ 0x80; bad = QStringLiteral("enc1:") + raw.toBase64(); break;
    case 2: bad = QStringLiteral("enc1:") + raw.left(20).toBase64(); break;
    default: bad = QStringLiteral("enc1:@@@###"); break;
    }
    // Starts after protect(), so only messages from reading the damaged value are examined.
    MessageCapture capture;
    const QString out = SecretStore::unprotect(bad);
    QVERIFY(out.isEmpty());
    QVERIFY(!capture.messages().isEmpty());
    for (const QString &m : capture.messages()) {
        // The refusal must be logged, but without quoting the input. The probe is up to 12
        // characters after the marker; for the last row that is "@@@###".
        QVERIFY2(!m.contains(bad.mid(5, 12)), qPrintable(m));
        QVERIFY(!m.contains(secret));
    }
}

void TestSecretStore::keyFileIsPrivateAndPersistent()
{
    // Called for its side effect: the first use creates the key file, so this test also works when
    // run alone.
    SecretStore::protect(QStringLiteral("x"));
    const QString path = SecretStore::keyFilePath();
    QVERIFY2(path.startsWith(m_config.path()), qPrintable(path));
    QFileInfo fi(path);
    QVERIFY(fi.exists());
    QCOMPARE(fi.size(), qint64(32));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 means read and write for
    // the owner only.
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray key = f.readAll();
    SecretStore::protect(QStringLiteral("y"));
    f.seek(0);
    QCOMPARE(f.readAll(), key);
}

void TestSecretStore::otherUsersKeyCannotRead()
{
    const QString stored = SecretStore::protect(QStringLiteral("mine"));
    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    // Under the other folder the key that protected the value is not there, so reading gives an
    // empty string. Switching back makes the value readable again, which shows that the key
    // follows the variable at each call.
    QVERIFY(SecretStore::unprotect(stored).isEmpty());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCOMPARE(SecretStore::unprotect(stored), QStringLiteral("mine"));
}

void TestSecretStore::keyFileRepair_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sameKey");
    // Five bytes are no usable key, so a new one must replace them. The next row has the right
    // length of 32, so its bytes must stay and only its permissions be tightened.
    QTest::newRow("damaged key") << QByteArray("short") << 0600 << false;
    QTest::newRow("key readable by others") << QByteArray(32, 'k') << 0644 << true;
}

void TestSecretStore::keyFileRepair()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, sameKey);
    QTemporaryDir other;
    QVERIFY(QDir().mkpath(other.path() + QStringLiteral("/zorv")));
    const QString keyPath = other.path() + QStringLiteral("/zorv/secret.key");
    {
        QFile f(keyPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Sets the mode explicitly, because the mode of a newly created file depends on the umask.
    QVERIFY(::chmod(QFile::encodeName(keyPath).constData(), mode_t(mode)) == 0);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    // This first use under the other folder triggers the repair; the checks below look at the file
    // it leaves behind.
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
    // The temporary file, named after the key file with ".new." and the process id, must not be
    // left over.
    QVERIFY(!QFile::exists(keyPath + QStringLiteral(".new.") + QString::number(QCoreApplication::applicationPid())));
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
