// The dashboard as the operator sees it, through its presenter: the connectivity indicator follows
// a local server that goes away and comes back (probed on a timer and before a cloud request), the
// weather is asked for at the chosen city from a local weather service and shown in the chosen
// temperature unit, a failed request says why, the feature tour stays until it is finished, and the
// station's own position is found and opens the plan view over it.

#include "app/dashboardpresenter.h"
#include "app/generalsettingspresenter.h"
#include "app/gpsupdate.h"
#include "app/netconnectivity.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "base/cloudrequest.h"
#include "fakepositionsource.h"
#include "localhttpserver.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>

namespace {

QSettings store()
{
    return QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName());
}

// A one-call answer: current values and seven hourly entries an hour apart.
QByteArray weatherAnswer(double temp)
{
    QJsonArray hourly;
    const qint64 start = 1700000000 - 1700000000 % 3600;
    for (int i = 0; i < 8; ++i)
        hourly.append(QJsonObject{{"dt", double(start + i * 3600)},
                                  {"temp", 20.0 + i},
                                  {"pop", i == 0 ? 0.5 : 0.1},
                                  {"weather", QJsonArray{QJsonObject{{"main", i % 2 ? "Rain" : "Clouds"}}}}});
    const QJsonObject current{{"temp", temp}, {"humidity", 64}, {"wind_speed", 3.6},
                              {"weather", QJsonArray{QJsonObject{{"main", "Clouds"}}}}};
    return QJsonDocument(QJsonObject{{"current", current}, {"hourly", hourly}}).toJson(QJsonDocument::Compact);
}

int cityIndex(const DashboardPresenter &d, const QString &name)
{
    return d.cities().indexOf(name);
}

} // namespace

class TestDashboardPresenter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void connectivityFollowsTheServer();
    void cloudRequestProbesFirst();
    void weatherAtTheChosenCity();
    void weatherFailureSaysWhy_data();
    void weatherFailureSaysWhy();
    void tourStaysUntilFinished();
    void stationPosition();

private:
    LocalHttpServer m_probe;
    LocalHttpServer m_weather;
    FakePositionSourceFactory m_positions;
};

void TestDashboardPresenter::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QVERIFY(m_probe.listen());
    m_probe.setResponse(200, "<html>up</html>", "text/html");
    QVERIFY(m_weather.listen());
    auto s = store();
    s.setValue(QStringLiteral("NetConnectivity/probeUrl"), m_probe.url().toString());
    s.setValue(QStringLiteral("WeatherForcast/baseUrl"), m_weather.url().toString());
    s.sync();
    GPSUpdate::getInstance()->setPositionSourceFactory(&m_positions);
}

void TestDashboardPresenter::init()
{
    SettingsHandler::getInstance()->createDefaultGeneralSettingsData();
    SettingsHandler::getInstance()->readGeneralSettingsData();
    m_weather.clearRoutes();
    m_weather.clearRequests();
}

void TestDashboardPresenter::connectivityFollowsTheServer()
{
    DashboardPresenter dashboard;
    // The first probe runs from the event loop, then one every interval.
    QTRY_VERIFY(dashboard.networkAvailable());
    QCOMPARE(dashboard.networkText(), QStringLiteral("Internet connection"));
    NetConnectivity::getInstance()->startPeriodicProbe(200);
    const quint16 port = m_probe.port();

    // The server goes away: the indicator says so at the next probe, not only at the next start.
    m_probe.stopListening();
    QTRY_VERIFY_WITH_TIMEOUT(!dashboard.networkAvailable(), 5000);
    QCOMPARE(dashboard.networkText(), QStringLiteral("No internet connection"));

    // And comes back.
    QVERIFY(m_probe.listenAt(port));
    QTRY_VERIFY_WITH_TIMEOUT(dashboard.networkAvailable(), 5000);
    QCOMPARE(dashboard.networkText(), QStringLiteral("Internet connection"));
    NetConnectivity::getInstance()->startPeriodicProbe(NetConnectivity::kProbeIntervalMs);
}

void TestDashboardPresenter::cloudRequestProbesFirst()
{
    DashboardPresenter dashboard;
    QTRY_VERIFY(NetConnectivity::getInstance()->probeInterval() > 0);
    // No timer probe in this test's time.
    NetConnectivity::getInstance()->startPeriodicProbe(600000);
    QTRY_VERIFY(!NetConnectivity::getInstance()->probing());
    m_probe.clearRequests();
    // Every cloud request leaves through the one request path; the probe goes out with it.
    QNetworkReply *request =
        CloudRequest::manager()->get(CloudRequest::request(QUrl(QStringLiteral("http://127.0.0.1:1/cloud"))));
    QVERIFY(m_probe.waitForRequests(1, 3000));
    QCOMPARE(m_probe.requests().first().method, QByteArray("GET"));
    request->abort();
    request->deleteLater();
    // A probe on its way is not doubled.
    QTRY_VERIFY(!NetConnectivity::getInstance()->probing());
    NetConnectivity::getInstance()->probe();
    NetConnectivity::getInstance()->probe();
    QTRY_VERIFY(!NetConnectivity::getInstance()->probing());
    QCOMPARE(m_probe.requestCount(), 2);
    NetConnectivity::getInstance()->startPeriodicProbe(NetConnectivity::kProbeIntervalMs);
}

void TestDashboardPresenter::weatherAtTheChosenCity()
{
    m_weather.route("GET", QStringLiteral("/data/2.5/onecall"), HttpReply::json(200, weatherAnswer(31.5)));
    DashboardPresenter dashboard;
    // The operator searches by the first letters and picks the city.
    dashboard.searchCities(QStringLiteral("pu"));
    QTRY_COMPARE(dashboard.cities(), QStringList{QStringLiteral("Pune")});
    QVERIFY(dashboard.chooseCity(cityIndex(dashboard, QStringLiteral("Pune"))));
    QCOMPARE(dashboard.chosenCity(), QStringLiteral("Pune"));
    QCOMPARE(dashboard.weatherState(), int(DashboardPresenter::WeatherLoading));
    QTRY_COMPARE(dashboard.weatherState(), int(DashboardPresenter::WeatherShown));

    // Asked for at the city (no vehicle on the link), in metric units.
    const QUrlQuery query(QUrl(QString::fromLatin1(m_weather.requests().last().target)).query());
    QCOMPARE(query.queryItemValue("lat"), QStringLiteral("18.52"));
    QCOMPARE(query.queryItemValue("lon"), QStringLiteral("73.86"));
    QCOMPARE(query.queryItemValue("units"), QStringLiteral("metric"));
    QCOMPARE(dashboard.weatherTitle(), QStringLiteral("Weather Today at Pune"));
    QCOMPARE(dashboard.temperatureText(), QStringLiteral("31.5 °C"));
    QCOMPARE(dashboard.humidityText(), QStringLiteral("64 %"));
    QCOMPARE(dashboard.windText(), QStringLiteral("3.6 m/s"));
    QCOMPARE(dashboard.rainText(), QStringLiteral("50 %"));
    QCOMPARE(dashboard.weatherGroup(), QStringLiteral("Clouds"));
    const QVariantList hours = dashboard.hourly();
    QCOMPARE(hours.size(), 7);
    QCOMPARE(hours.at(6).toMap().value("temperature").toString(), QStringLiteral("26.0 °C"));
    QCOMPARE(hours.at(1).toMap().value("group").toString(), QStringLiteral("Rain"));

    // Fahrenheit chosen on the settings page: the current and the hourly figures follow.
    const int before = m_weather.requestCount();
    GeneralSettingsPresenter settings;
    QVERIFY(settings.setUnits(0, 1, 0, 1));
    QCOMPARE(dashboard.temperatureText(), QStringLiteral("88.7 °F"));
    QTRY_VERIFY(m_weather.requestCount() > before);
    QTRY_COMPARE(dashboard.weatherState(), int(DashboardPresenter::WeatherShown));
    QCOMPARE(dashboard.hourly().at(6).toMap().value("temperature").toString(), QStringLiteral("78.8 °F"));
    dashboard.searchCities(QString());
    QCOMPARE(dashboard.cities().size(), 20);
    QVERIFY(!dashboard.chooseCity(20));
}

void TestDashboardPresenter::weatherFailureSaysWhy_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << 401 << QByteArray("{\"cod\":401}") << "The weather service refused the request (HTTP 401).";
    QTest::newRow("server fault") << 503 << QByteArray("{}") << "The weather service refused the request (HTTP 503).";
    QTest::newRow("no current weather") << 200 << QByteArray("{\"hourly\":[]}") << "The weather service sent no current weather.";
    QTest::newRow("no answer") << 0 << QByteArray() << "The weather service cannot be reached.";
}

void TestDashboardPresenter::weatherFailureSaysWhy()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    if (status == 0)
        m_weather.route("GET", QStringLiteral("/data/2.5/onecall"), HttpReply::close(HttpReply::CloseAfterHeaders, 0));
    else
        m_weather.route("GET", QStringLiteral("/data/2.5/onecall"), HttpReply::json(status, body));
    DashboardPresenter dashboard;
    dashboard.refreshWeather();
    QTRY_COMPARE(dashboard.weatherState(), int(DashboardPresenter::WeatherFailed));
    QCOMPARE(dashboard.weatherMessage(), message);
    // Nothing arrived before: nothing is shown.
    QCOMPARE(dashboard.temperatureText(), QStringLiteral("-"));
    QVERIFY(dashboard.hourly().isEmpty());
}

void TestDashboardPresenter::tourStaysUntilFinished()
{
    {
        DashboardPresenter first;
        QVERIFY(first.tourPending());
        QCOMPARE(first.tourSteps().size(), 5);
        QVERIFY(!first.tourSteps().first().toMap().value("text").toString().isEmpty());
    }
    {
        // Not finished: the next start shows it again.
        DashboardPresenter second;
        QVERIFY(second.tourPending());
        QSignalSpy changed(&second, &DashboardPresenter::tourChanged);
        second.finishTour();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!second.tourPending());
    }
    QCOMPARE(QJsonDocument::fromJson(readFileBytes(SettingsHandler::generalSettingsFileName()))
                 .array().at(4).toObject().value("initialSetupFlag").toInt(),
             1);
    DashboardPresenter later;
    QVERIFY(!later.tourPending());
    later.showTourAgain();
    QVERIFY(later.tourPending());
}

void TestDashboardPresenter::stationPosition()
{
    GPSUpdate::getInstance()->setIsDeviceLocationSelected(false);
    DashboardPresenter dashboard;
    // A computer without a position service says so.
    m_positions.setKind(FakePositionSourceFactory::None);
    dashboard.findStationLocation();
    QCOMPARE(dashboard.locationState(), int(DashboardPresenter::LocationUnavailable));
    QCOMPARE(dashboard.locationText(), QStringLiteral("This computer has no position service."));
    QVERIFY(!dashboard.useStationLocationForPlans());

    m_positions.setKind(FakePositionSourceFactory::Scripted);
    dashboard.findStationLocation();
    QCOMPARE(dashboard.locationState(), int(DashboardPresenter::LocationSearching));
    auto *source = qobject_cast<FakePositionSource *>(m_positions.created().last().data());
    QVERIFY(source && source->isRunning());
    source->deliver(QGeoCoordinate(18.52043, 73.856743, 560));
    QCOMPARE(dashboard.locationState(), int(DashboardPresenter::LocationFound));
    QCOMPARE(dashboard.locationText(), QStringLiteral("18.520430° N, 73.856743° E"));

    // Chosen for the plans: the plan view opens over the station.
    const QVariantMap before = PlanViewPresenter().mapCenter(47.0, 8.0);
    QCOMPARE(before.value("latitude").toDouble(), 47.0);
    QVERIFY(dashboard.useStationLocationForPlans());
    QVERIFY(dashboard.stationLocationForPlans());
    const QVariantMap centre = PlanViewPresenter().mapCenter(47.0, 8.0);
    QCOMPARE(centre.value("latitude").toDouble(), 18.52043);
    QCOMPARE(centre.value("longitude").toDouble(), 73.856743);

    // The position service goes: the page asks for it to be switched on.
    source->fail(QGeoPositionInfoSource::ClosedError);
    QCOMPARE(dashboard.locationState(), int(DashboardPresenter::LocationLost));
    QVERIFY2(dashboard.locationText().startsWith(QStringLiteral("GPS signal lost.")), qPrintable(dashboard.locationText()));
    dashboard.stopStationLocation();
    QVERIFY(!GPSUpdate::getInstance()->getIsGPSUpdateStarted());
    GPSUpdate::getInstance()->setIsDeviceLocationSelected(false);
}

QTEST_MAIN(TestDashboardPresenter)
#include "tst_dashboardpresenter.moc"
