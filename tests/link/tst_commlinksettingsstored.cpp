// The link's stored settings, present before the link is first used: they are loaded once, and a
// serial open with no port picked in CommLinkSettings opens the stored port.

#include "link/myserialport.h"
#include "ptypair.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

// Stores a complete set of link settings, makes the first call for the link singleton, and checks
// that a serial open then uses and keeps those values. The values have to be stored before that
// first call, because the settings are loaded once in the life of the process. For that reason the
// class holds a single test and has a program of its own.
class TestCommLinkSettingsStored : public QObject
{
    Q_OBJECT

private slots:
    void storedSettingsAreLoadedAndUsed();
};

void TestCommLinkSettingsStored::storedSettingsAreLoadedAndUsed()
{
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    {
        // The block ends this object, and with it any pending writes, before the link reads the
        // settings.
        QSettings settings;
        settings.beginGroup(QStringLiteral("CommLinkSettings"));
        settings.setValue("interface", 0);
        settings.setValue("parity", 0);
        settings.setValue("baudRate", 115200u);
        settings.setValue("dataBits", 8);
        settings.setValue("flowControl", 0);
        settings.setValue("stopBits", 1);
        settings.setValue("name", pty.slavePath());
        settings.setValue("hostAddress", QStringLiteral("localhost"));
        settings.setValue("hostPort", 14600u);
    }

    MySerialPort *link = MySerialPort::getInstance();
    QCOMPARE(link->getInterFace(), 0);
    QCOMPARE(link->getHostAddr(), QStringLiteral("localhost"));
    QCOMPARE(link->getHostPort(), 14600);

    QSignalSpy opened(link, &MySerialPort::showMessageBoxToConnectSerialPort);
    QSignalSpy failed(link, &MySerialPort::showMessageBoxUnableToConnectSeralPort);
    link->openSerialPort();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(opened.count(), 1);
    QVERIFY(link->isLinkOpen());

    QSettings stored;
    stored.beginGroup(QStringLiteral("CommLinkSettings"));
    QCOMPARE(stored.value("name").toString(), pty.slavePath());
    QCOMPARE(stored.value("baudRate").toUInt(), 115200u);
    QCOMPARE(stored.value("hostAddress").toString(), QStringLiteral("localhost"));
    QCOMPARE(stored.value("hostPort").toUInt(), 14600u);
    link->closeSerialPort(0);
}

QTEST_GUILESS_MAIN(TestCommLinkSettingsStored)
#include "tst_commlinksettingsstored.moc"
