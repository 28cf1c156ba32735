// Qt Quick Test runner of the fly UI pages: the program's own QML registrations and context
// properties, plus test doubles reachable from QML: "fakeVehicle" (a vehicle over TCP, UDP or a
// pty), "linkProbe" (serial ports, Bluetooth devices and what the link settings recorded),
// "spoken" (what the speech output would have said), "homeFiles" (files left in the test home),
// "workFiles" (fixture files in the working directory), "stationFlags" (the build switches,
// such as the NPNT path), "stationPosition" (the computer's position service) and "screenProbe"
// (the window's picture).

#include "app/audiomodule.h"
#include "app/mainwindowglobalcontext.h"
#include "app/qmlregistry.h"
#include "app/speechengine.h"
#include "cloudfake.h"
#include "qmlfixtures.h"
#include "fakebluetooth.h"
#include "fakeserialportprovider.h"
#include "fakespeechengine.h"
#include "link/commlinksettings.h"
#include "telemetryscript.h"
#include "testfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtQuickTest>

class SpokenTexts : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QStringList texts() const { return engine ? engine->spoken : QStringList(); }
    Q_INVOKABLE void clear()
    {
        if (engine)
            engine->spoken.clear();
    }
    // The fake stays Ready, so every announcement is said at once.
    QPointer<FakeSpeechEngine> engine;
};

class LinkProbe : public QObject
{
    Q_OBJECT
public:
    // Ports the computer reports: names[i] with descriptions[i] (may be empty).
    Q_INVOKABLE void setSerialPorts(const QStringList &names, const QStringList &descriptions)
    {
        m_ports.ports.clear();
        for (int i = 0; i < names.size(); ++i)
            m_ports.ports.append(FakeSerialPortProvider::port(names.at(i), descriptions.value(i)));
    }

    // The serial settings the link will copy at its next serial open.
    Q_INVOKABLE QVariantMap serialSettings() const
    {
        const CommLinkSettings::SerialSettings s = CommLinkSettings::getInstance()->getSerialSettings();
        return {{QStringLiteral("portName"), s.portName}, {QStringLiteral("baudRate"), s.baudRate},
                {QStringLiteral("dataBits"), s.dataBits}, {QStringLiteral("parity"), s.parity},
                {QStringLiteral("flowControl"), s.flowControl}};
    }

    // The newest row the connection page recorded in "gcs31.db"; empty when there is none.
    Q_INVOKABLE QVariantMap lastRecordedSerialSettings() const
    {
        QVariantMap row;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qmlpagesProbe"));
            db.setDatabaseName(QStringLiteral("gcs31.db"));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("SELECT COM_Port, Baud_Rate, Data_Bits, Parity, Stop_Bits, Flow_Control "
                                              "FROM Settings ORDER BY ID DESC LIMIT 1"))
                    && query.next()) {
                    row = {{QStringLiteral("port"), query.value(0)}, {QStringLiteral("baudRate"), query.value(1)},
                           {QStringLiteral("dataBits"), query.value(2)}, {QStringLiteral("parity"), query.value(3)},
                           {QStringLiteral("stopBits"), query.value(4)}, {QStringLiteral("flowControl"), query.value(5)}};
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("qmlpagesProbe"));
        return row;
    }

    // ---- Bluetooth: the device side of a scan and of a connection ----
    Q_INVOKABLE bool discover(const QString &name, const QString &address)
    {
        FakeDiscoveryAgent *agent = m_bluetooth.lastAgent();
        if (!agent || !agent->running())
            return false;
        agent->discover(name, address);
        return true;
    }
    Q_INVOKABLE void finishScan()
    {
        if (FakeDiscoveryAgent *agent = m_bluetooth.lastAgent())
            agent->finish();
    }
    Q_INVOKABLE int connectionAttempts() const { return m_bluetooth.socketsCreated(); }
    Q_INVOKABLE QString connectionAddress() const
    {
        FakeBluetoothSocket *socket = m_bluetooth.lastSocket();
        return socket ? socket->address().toString() : QString();
    }
    Q_INVOKABLE bool acceptConnection()
    {
        FakeBluetoothSocket *socket = m_bluetooth.lastSocket();
        if (!socket)
            return false;
        socket->accept();
        return true;
    }
    Q_INVOKABLE bool refuseConnection(const QString &text)
    {
        FakeBluetoothSocket *socket = m_bluetooth.lastSocket();
        if (!socket)
            return false;
        socket->refuse(QBluetoothSocket::HostNotFoundError, text);
        return true;
    }

private:
    FakeSerialPortProvider m_ports;
    FakeBluetoothBackend m_bluetooth;
};

// The test home's files a page leaves behind.
class HomeFiles : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool removeDownloads() { return QDir(QDir::homePath() + QStringLiteral("/Downloads")).removeRecursively(); }
    Q_INVOKABLE bool exists(const QString &path) const { return QFileInfo::exists(path); }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
        // Every fly view of the run, also those the pages create themselves, draws its map with
        // a plugin that never goes to the network; the cloud and firmware-catalogue requests go
        // to a closed loopback port.
        QSettings settings;
        CloudFake::keepStationOffline(settings);
        NetworkTripwire::install();
        useFakeSpeech(&m_spoken.engine);
        AudioModule::getInstance()->turnAudioOnOff(true);
        m_probe = new LinkProbe;
        QmlRegistry::registerTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlRegistry::publishContextProperties(engine->rootContext());
        engine->rootContext()->setContextProperty(QStringLiteral("fakeVehicle"), &m_vehicle);
        engine->rootContext()->setContextProperty(QStringLiteral("linkProbe"), m_probe);
        engine->rootContext()->setContextProperty(QStringLiteral("spoken"), &m_spoken);
        engine->rootContext()->setContextProperty(QStringLiteral("homeFiles"), &m_homeFiles);
        engine->rootContext()->setContextProperty(QStringLiteral("stationFlags"), &m_flags);
        engine->rootContext()->setContextProperty(QStringLiteral("workFiles"), &m_workFiles);
        if (!m_position)
            m_position = new StationPosition;
        engine->rootContext()->setContextProperty(QStringLiteral("stationPosition"), m_position);
        engine->rootContext()->setContextProperty(QStringLiteral("screenProbe"), &m_screen);
    }

    void cleanupTestCase()
    {
        m_vehicle.stop();
    }

private:
    TelemetryScript m_vehicle;
    SpokenTexts m_spoken;
    HomeFiles m_homeFiles;
    StationFlags m_flags;
    WorkFiles m_workFiles;
    ScreenProbe m_screen;
    // Created once the application exists; the backends it installs stay for the whole run.
    LinkProbe *m_probe = nullptr;
    StationPosition *m_position = nullptr;
};

// The flight-log charts draw through Qt Charts, which needs the widgets application.
int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qmlpages", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "tst_qmlpages.moc"
