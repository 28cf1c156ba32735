/*
 * Checks the login singleton: which mail addresses and times of day it accepts, and how it keeps a
 * user name and password between runs. The stored login lives in one settings store that the tests
 * also open directly, to look at the raw values or to plant their own. The store is wiped before
 * each test and data row, but the singleton and its fields live on through the whole run, so a
 * test loads before it reads the fields. Setting writes to the store only, and loading is what
 * fills the fields.
 */
#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "app/loginvalidation.h"
#include "base/secretstore.h"
#include "app/settingshandler.h"
#include "messagecapture.h"

namespace {
// QSettings can be neither copied nor moved, so returning it by value relies on the guaranteed
// copy elision of C++17.
QSettings credentialsStore()
{
    return QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName());
}
} // namespace

class TestLoginValidation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A QSettings made without arguments takes its place from the organisation and application
        // names, so with this name set it opens the same store as credentialsStore().
        QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    }

    // Qt Test runs this before every test function and again before every data row, so no row sees
    // a login stored by the one before it.
    void init()
    {
        QSettings s(QStringLiteral("zorv"), QCoreApplication::applicationName());
        // Removing a group's name removes the keys below it too, here both the user name and the
        // password.
        s.remove(QStringLiteral("Credentials"));
        s.sync();
    }

    // The rows fix the edges of the accepted form: the part after the last dot needs at least two
    // characters and no digit, and an underscore may lead where a dot or a percent sign may not.
    // Blanks around an otherwise good address make it invalid, so the input is not trimmed.
    void mailCheck_data()
    {
        QTest::addColumn<QString>("mail");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two letters after the dot") << "pilot@example.in" << true;
        QTest::newRow("one letter after the dot") << "pilot@example.c" << false;
        QTest::newRow("upper case") << "PILOT@EXAMPLE.COM" << true;
        QTest::newRow("mixed case") << "Pilot.Name@Example.Org" << true;
        QTest::newRow("plus and sub-domain") << "pilot+tag@mail.example.co.uk" << true;
        QTest::newRow("leading underscore") << "_pilot@example.in" << true;
        QTest::newRow("blank at the end") << "pilot@example.in " << false;
        QTest::newRow("blank at the start") << " pilot@example.in" << false;
        QTest::newRow("leading dot") << ".pilot@example.in" << false;
        QTest::newRow("leading percent") << "%pilot@example.in" << false;
        QTest::newRow("trailing dot") << "pilot@example.in." << false;
        QTest::newRow("no domain dot") << "pilot@example" << false;
        QTest::newRow("two at signs") << "pilot@@example.in" << false;
        QTest::newRow("no at sign") << "pilot.example.in" << false;
        QTest::newRow("two addresses") << "a@example.in b@example.in" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("digits in the top level") << "pilot@example.i1" << false;
    }

    void mailCheck()
    {
        QFETCH(QString, mail);
        QFETCH(bool, valid);
        SettingsHandler *settings = SettingsHandler::getInstance();
        const QString previous = QStringLiteral("previous@keep.in");
        settings->setDGCAPilotEmialId(previous);
        QCOMPARE(LoginValidation::getInstance()->isValid(mail), valid);
        // Only a valid address becomes the DGCA pilot e-mail.
        QCOMPARE(settings->getDGCAPilotEmialId(), valid ? mail : previous);
    }

    // The form is HH:mm:ss with two digits in each part. Hours 19, 24 and 29 are there because a
    // check of each digit on its own, 0-2 and then 0-9, would wrongly let 24 and 29 through.
    void timeCheck_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("valid");
        QTest::newRow("last second of the day") << "23:59:59" << true;
        QTest::newRow("midnight") << "00:00:00" << true;
        QTest::newRow("noon") << "12:00:00" << true;
        QTest::newRow("hour 19") << "19:30:05" << true;
        QTest::newRow("hour 24") << "24:00:00" << false;
        QTest::newRow("hour 29") << "29:00:00" << false;
        QTest::newRow("one-digit hour") << "7:05:00" << false;
        QTest::newRow("minute 60") << "12:60:00" << false;
        QTest::newRow("second 60") << "12:30:60" << false;
        QTest::newRow("no seconds") << "12:30" << false;
        QTest::newRow("trailing text") << "12:30:00x" << false;
        QTest::newRow("leading blank") << " 12:30:00" << false;
        QTest::newRow("empty") << "" << false;
    }

    void timeCheck()
    {
        QFETCH(QString, time);
        QFETCH(bool, valid);
        QCOMPARE(LoginValidation::getInstance()->isTimeValid(time), valid);
    }

    void nothingStoredLoadsEmpty()
    {
        LoginValidation *login = LoginValidation::getInstance();
        login->loadLoginCredentials();
        QCOMPARE(login->getUserName(), QString());
        QCOMPARE(login->getPassword(), QString());
    }

    // The rows hold text that quoting, escaping or an 8-bit encoding could damage on its way to
    // the file and back, and a password of no length.
    void credentialsSurviveARestart_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "pilot@example.in" << "s3cret-Pass";
        QTest::newRow("quotes and blanks") << "o'brien@example.in" << "a \"quoted\" pass; 'x'";
        QTest::newRow("non-latin") << "пилот" << "пароль-密码";
        QTest::newRow("empty password") << "pilot" << "";
    }

    // The restart is played by loading again in the same process. As setting leaves the fields
    // alone, the values compared at the end can only have come through the store.
    void credentialsSurviveARestart()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        LoginValidation *login = LoginValidation::getInstance();
        login->setLoginCredentials(user, password);

        // Written to disk, the password never as clear text.
        QString fileName;
        {
            QSettings store = credentialsStore();
            // Brings the file up to date, as its bytes are read directly further down.
            store.sync();
            fileName = store.fileName();
            const QString raw = store.value(QStringLiteral("Credentials/password")).toString();
            // This holds for the empty password as well: it is stored in protected form, so the
            // raw value differs from the empty text.
            QVERIFY(SecretStore::isProtected(raw));
            QVERIFY(raw != password);
            QCOMPARE(store.value(QStringLiteral("Credentials/username")).toString(), user);
        }
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        // Every byte array contains the empty one, so this search would fail for the row without a
        // password.
        if (!password.isEmpty()) {
            QVERIFY(!onDisk.contains(password.toUtf8()));
        }

        login->loadLoginCredentials();
        QCOMPARE(login->getUserName(), user);
        QCOMPARE(login->getPassword(), password);
    }

    // The getters return what the last load read: after the second login is set they still give
    // "first" and "one", and only the next load turns them into "second" and "two".
    void settingDoesNotChangeTheFields()
    {
        LoginValidation *login = LoginValidation::getInstance();
        login->setLoginCredentials(QStringLiteral("first"), QStringLiteral("one"));
        login->loadLoginCredentials();
        login->setLoginCredentials(QStringLiteral("second"), QStringLiteral("two"));
        QCOMPARE(login->getUserName(), QStringLiteral("first"));
        QCOMPARE(login->getPassword(), QStringLiteral("one"));
        login->loadLoginCredentials();
        QCOMPARE(login->getUserName(), QStringLiteral("second"));
        QCOMPARE(login->getPassword(), QStringLiteral("two"));
    }

    // The password is planted without going through SecretStore, so loading has to hand back a
    // value that is not in protected form unchanged.
    void clearTextFromAnEarlierInstallationIsRead()
    {
        {
            QSettings store = credentialsStore();
            store.setValue(QStringLiteral("Credentials/username"), QStringLiteral("old-user"));
            store.setValue(QStringLiteral("Credentials/password"), QStringLiteral("old clear pass"));
            store.sync();
        }
        LoginValidation *login = LoginValidation::getInstance();
        login->loadLoginCredentials();
        QCOMPARE(login->getUserName(), QStringLiteral("old-user"));
        QCOMPARE(login->getPassword(), QStringLiteral("old clear pass"));
    }

    void passwordNeverReachesTheDebugOutput()
    {
        const QString password = QStringLiteral("Unmistakable-Passw0rd");
        LoginValidation *login = LoginValidation::getInstance();
        QStringList lines;
        {
            MessageCapture capture;
            login->setLoginCredentials(QStringLiteral("pilot"), password);
            login->loadLoginCredentials();
            QVERIFY2(capture.firstContaining(password).isNull(), qPrintable(capture.firstContaining(password)));
            // Copied out here because the capture ends with this block.
            lines = capture.messages();
        }
        QCOMPARE(login->getPassword(), password);
        // Proves that the capture did receive output; with nothing captured, the search for the
        // password would pass without showing anything.
        QVERIFY(lines.contains(QStringLiteral("in LoginValidations loadLoginCredentials")));
    }

    // Makes protecting the password fail by moving the key's folder, then checks that the failure
    // is reported and that neither half of the stored login was replaced.
    void failedProtectionKeepsTheRememberedLogin()
    {
        LoginValidation *login = LoginValidation::getInstance();
        login->setLoginCredentials(QStringLiteral("pilot"), QStringLiteral("first-pass"));
        QSettings before = credentialsStore();
        before.sync(); // the settings file's place is fixed before the key's folder moves below

        // A fresh key folder where the key's temporary file cannot be created (a folder holds its name).
        QTemporaryDir other;
        QVERIFY(other.isValid());
        // For process 4711 the name ends in "/zorv/secret.key.new.4711". The process number is
        // part of it, so it has to be built at run time.
        const QString blocker = other.path() + QStringLiteral("/zorv/secret.key.new.")
                                + QString::number(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(blocker));
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        // Asked separately because qgetenv gives an empty array both for an unset variable and for
        // one set to nothing, and the two are restored differently.
        const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
        // A failed check returns from the function at once; the guard then puts the variable back,
        // so later tests do not run with the moved folder.
        auto restore = qScopeGuard([&] {
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", config);
            else
                qunsetenv("XDG_CONFIG_HOME");
        });

        QSignalSpy told(login, &LoginValidation::credentialsNotStored);
        {
            MessageCapture capture;
            login->setLoginCredentials(QStringLiteral("someone-else"), QStringLiteral("second-pass"));
            QVERIFY(capture.firstContaining(QStringLiteral("second-pass")).isNull());
        }
        QCOMPARE(told.count(), 1);
        // The signal's first argument is a text about the failure; it must say something, yet not
        // give away the password.
        QVERIFY(!told.at(0).at(0).toString().isEmpty());
        QVERIFY(!told.at(0).at(0).toString().contains(QStringLiteral("second-pass")));

        // Back under the working key: the login remembered before is whole.
        restore.dismiss();
        // Restored by hand because the load below already needs the old folder, while the guard
        // would act only at the end of the function. It was dismissed so that it does not act
        // again.
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", config);
        else
            qunsetenv("XDG_CONFIG_HOME");
        login->loadLoginCredentials();
        QCOMPARE(login->getUserName(), QStringLiteral("pilot"));
        QCOMPARE(login->getPassword(), QStringLiteral("first-pass"));
    }

    // The setter does not compare with the old value: false set over false brings the count to 1,
    // true through the property to 2, and true over true to 3.
    void passwordStateEmitsOnEveryCall()
    {
        LoginValidation *login = LoginValidation::getInstance();
        QSignalSpy spy(login, &LoginValidation::passwordStateChange);
        QCOMPARE(login->property("passwordState").toBool(), false);
        login->setPasswordState(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(login->setProperty("passwordState", true));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        QCOMPARE(login->property("passwordState").toBool(), true);
        login->setPasswordState(true);
        QCOMPARE(spy.count(), 3);
        // Leaves the shared singleton in the state that the first check of this test expects.
        login->setPasswordState(false);
        QCOMPARE(login->getPasswordState(), false);
    }
};

// Runs with a QCoreApplication and no GUI. The application name is not set here, so it defaults to
// the program's own name, which also names the settings store.
QTEST_GUILESS_MAIN(TestLoginValidation)
#include "tst_loginvalidation.moc"
