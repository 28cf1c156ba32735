/*
 * Gathers the answers of several shared objects into values the page can bind to. The constructor
 * connects to the network probe, the weather service, the city list and the position source; each
 * answer updates members and then emits the change signal of its area. A request such as
 * refreshWeather() therefore sets a waiting state and passes the question on, and the result comes
 * back through those connections. The getters for the weather figures read straight from
 * WeatherForcast, so they look at m_hasWeather first and give a placeholder or nothing until an
 * answer has come.
 */
#include "app/dashboardpresenter.h"

#include "app/flyviewpresenter.h"
#include "app/gpsupdate.h"
#include "app/localstrings.h"
#include "app/netconnectivity.h"
#include "app/settingshandler.h"
#include "app/weatherdb.h"
#include "app/weatherforcast.h"
#include "link/uiupdater.h"

#include <QDebug>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace {

// The city picker lists at most this many names (the list is searched by prefix).
constexpr int kShownCities = 200;

QString text(const char *id)
{
    return LocalStrings::getInstance()->getLocalTextValue(QLatin1String(id));
}

QString oneDecimal(double value)
{
    // Fixed notation with a point as separator in every locale: 21.46 becomes 21.5 and 7 becomes
    // 7.0.
    return QString::number(value, 'f', 1);
}

} // namespace

DashboardPresenter::DashboardPresenter(QObject *parent) : QObject(parent)
{
    // Zero means that the tour has not been finished yet; finishTour() stores 1.
    m_tourPending = SettingsHandler::getInstance()->getSoftwareInitialSetupFlag() == 0;

    // Probed from the event loop: the first probe waits for its answer, which a page being built
    // must not do.
    QPointer<DashboardPresenter> self(this);
    QTimer::singleShot(0, this, [self] {
        NetConnectivity *net = NetConnectivity::getInstance();
        // Tested only after getInstance() has returned, so a presenter destroyed while that call
        // ran is left alone.
        if (!self)
            return;
        connect(net, &NetConnectivity::networkAvailableChanged, self, [self](bool available) {
            self->m_networkAvailable = available;
            emit self->networkChanged();
        });
        if (!net->probeInterval())
            net->startPeriodicProbe();
        // The connection above reports later changes only, so the present answer is read once
        // here; m_networkReady then lets checkNetwork() send probes of its own.
        self->m_networkAvailable = net->getNetworkAvailableFlag();
        self->m_networkReady = true;
        emit self->networkChanged();
    });

    WeatherForcast *weather = WeatherForcast::getInstance();
    connect(weather, &WeatherForcast::sendWeatherData, this, [this] {
        m_weatherState = WeatherShown;
        m_hasWeather = true;
        m_weatherMessage.clear();
        emit weatherChanged();
    });
    connect(weather, &WeatherForcast::weatherNotReceived, this, [this](const QString &reason) {
        m_weatherState = WeatherFailed;
        m_weatherMessage = reason;
        emit weatherChanged();
    });
    WeatherDB *cityList = WeatherDB::getInstance();
    connect(cityList, &WeatherDB::listDataChanged, this, [this] {
        // The front part of the full list keeps its numbering, so a row shown here has the same
        // index in WeatherDB, which chooseCity() relies on.
        m_cities = WeatherDB::getInstance()->getCityList().mid(0, kShownCities);
        emit citiesChanged();
    });
    m_cities = cityList->getCityList().mid(0, kShownCities);
    // The hourly figures are converted when they arrive: a new unit asks again.
    connect(SettingsHandler::getInstance(), &SettingsHandler::unitsChanged, this, [this] {
        // Before the first answer there is nothing to convert, so the page just reads its texts
        // again.
        if (m_hasWeather)
            refreshWeather();
        emit weatherChanged();
    });

    GPSUpdate *gps = GPSUpdate::getInstance();
    // Connected for the presenter's whole life, so a position that arrives without
    // findStationLocation() also moves the state to LocationFound.
    connect(gps, &GPSUpdate::receivedLoc, this, [this] {
        GPSUpdate *g = GPSUpdate::getInstance();
        setLocation(LocationFound, FlyViewPresenter::positionTextOf(g->getGps_lat(), g->getGps_long()));
    });
    connect(gps, &GPSUpdate::gpsSignalLost, this, [this] { setLocation(LocationLost, text("gpsLostMessage")); });
    connect(gps, &GPSUpdate::turnOnGPS, this, [this] {
        setLocation(LocationLost, m_locationText + QLatin1Char(' ') + tr("Switch the position service on."));
    });
}

DashboardPresenter::~DashboardPresenter()
{
    // Ends a search whose answer nobody waits for any more; in the other states the shared
    // GPSUpdate is left as it is.
    if (m_locationState == LocationSearching)
        stopStationLocation();
}

// ---------------------------------------------------------------------------------------------
// Feature tour

QVariantList DashboardPresenter::tourSteps() const
{
    const auto step = [](const QString &title, const QString &body) {
        return QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("text"), body}};
    };
    return {
        step(text("navbarSerialPortTitle"),
             tr("Open the menu (top left) and choose the connection page to link the station to the vehicle "
                "over serial, TCP, UDP or Bluetooth.")),
        step(text("navbarFLyViewTitle"),
             tr("The fly view shows the vehicle on the map with its instruments, arms it, changes its mode and "
                "sends it home.")),
        step(text("navbarPlanViewTitle"),
             tr("The plan view lays out waypoints, surveys, corridors, fences and rally points and uploads them.")),
        step(text("navbarVehicleSetupTitle"),
             tr("The vehicle setup calibrates the sensors and sets the vehicle's parameters.")),
        step(text("navbarGenSettingsTitle"),
             tr("The general settings hold the units, the pilot, the station password, the theme, speech and "
                "the telemetry time-out.")),
    };
}

void DashboardPresenter::finishTour()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setSoftwareInitialSetupFlag(1);
    // Only a flag the file kept keeps the tour away at the next start.
    if (settings->getSoftwareInitialSetupFlag() != 1)
        qWarning() << "DashboardPresenter: the finished tour could not be recorded in"
                   << SettingsHandler::generalSettingsFileName();
    // Closed for this run even when the flag could not be stored.
    m_tourPending = false;
    emit tourChanged();
}

void DashboardPresenter::showTourAgain()
{
    // Only the member changes: a flag already stored as 1 stays, so a restart does not open the
    // tour again.
    m_tourPending = true;
    emit tourChanged();
}

// ---------------------------------------------------------------------------------------------
// Connectivity

bool DashboardPresenter::networkAvailable() const
{
    return m_networkAvailable;
}

QString DashboardPresenter::networkText() const
{
    return networkAvailable() ? tr("Internet connection") : tr("No internet connection");
}

void DashboardPresenter::checkNetwork()
{
    // Before the first probe has run, that one answers.
    if (m_networkReady)
        NetConnectivity::getInstance()->probe();
}

// ---------------------------------------------------------------------------------------------
// Weather

void DashboardPresenter::searchCities(const QString &text)
{
    // Blanks around the input are cut, since the names are searched by prefix and a leading blank
    // would spoil the match. The new list arrives through listDataChanged.
    WeatherDB::getInstance()->loadSearchedCities(text.trimmed());
}

bool DashboardPresenter::chooseCity(int index)
{
    WeatherDB *cityList = WeatherDB::getInstance();
    // Limited by the shorter of list and picker: with 50 names the last valid index is 49, with
    // 1000 names it is 199, because later names were not shown.
    if (index < 0 || index >= qMin(cityList->getCityList().size(), kShownCities)) {
        qDebug() << "DashboardPresenter: no city at" << index;
        return false;
    }
    cityList->setData(index);
    emit weatherChanged();
    refreshWeather();
    return true;
}

QString DashboardPresenter::chosenCity() const
{
    return WeatherDB::getInstance()->getCityName();
}

void DashboardPresenter::refreshWeather()
{
    const UIUpdater *vehicle = UIUpdater::getInstance();
    double latitude = vehicle->getGPSLatitudeValue();
    double longitude = vehicle->getGPSLongitudeValue();
    // A position the vehicle cannot be at is no position: the city is used then.
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        latitude = longitude = 0.0;
    // Set before the request goes out, so that an answer given from within getWeatherData() is not
    // overwritten by the loading state.
    m_weatherState = WeatherLoading;
    m_weatherMessage = tr("Asking for the weather...");
    emit weatherChanged();
    // A request to the outside: the indicator looks again too.
    checkNetwork();
    WeatherForcast::getInstance()->getWeatherData(latitude, longitude);
}

QString DashboardPresenter::weatherTitle() const
{
    // The city the last request by city used.
    return QStringLiteral("Weather Today at ") + WeatherForcast::getInstance()->getCurrentCity();
}

QString DashboardPresenter::weatherGroup() const
{
    return m_hasWeather ? WeatherForcast::getInstance()->getMain() : QString();
}

QString DashboardPresenter::temperatureText() const
{
    if (!m_hasWeather)
        return QStringLiteral("-");
    return oneDecimal(WeatherForcast::getInstance()->getTemp()) + QStringLiteral(" °")
           + SettingsHandler::getInstance()->getUnitTemperature();
}

QString DashboardPresenter::humidityText() const
{
    return m_hasWeather ? QString::number(WeatherForcast::getInstance()->getHumidity()) + QStringLiteral(" %")
                                          : QStringLiteral("-");
}

QString DashboardPresenter::windText() const
{
    return m_hasWeather ? oneDecimal(WeatherForcast::getInstance()->getWindSpeed()) + QStringLiteral(" m/s")
                                          : QStringLiteral("-");
}

QString DashboardPresenter::rainText() const
{
    return m_hasWeather ? QString::number(WeatherForcast::getInstance()->getCloudliness()) + QStringLiteral(" %")
                                          : QStringLiteral("-");
}

QVariantList DashboardPresenter::hourly() const
{
    QVariantList hours;
    // An empty list, not seven blank entries, until the first answer.
    if (!m_hasWeather)
        return hours;
    WeatherForcast *w = WeatherForcast::getInstance();
    // The three arrays run in parallel: element i of each describes the same hour, so another hour
    // needs an entry in all of them and a higher loop limit.
    const double temperatures[] = {w->gett1(), w->gett2(), w->gett3(), w->gett4(), w->gett5(), w->gett6(), w->gett7()};
    const QString groups[] = {w->getm1(), w->getm2(), w->getm3(), w->getm4(), w->getm5(), w->getm6(), w->getm7()};
    const QString times[] = {w->getd1(), w->getd2(), w->getd3(), w->getd4(), w->getd5(), w->getd6(), w->getd7()};
    const QString unit = QStringLiteral(" °") + SettingsHandler::getInstance()->getUnitTemperature();
    for (int i = 0; i < 7; ++i)
        hours.append(QVariantMap{{QStringLiteral("time"), times[i]},
                                 {QStringLiteral("temperature"), oneDecimal(temperatures[i]) + unit},
                                 {QStringLiteral("group"), groups[i]}});
    return hours;
}

// ---------------------------------------------------------------------------------------------
// Station position

void DashboardPresenter::setLocation(LocationState state, const QString &text)
{
    // Both are written before the one signal, so a binding cannot read a new state with the old
    // text.
    m_locationState = state;
    m_locationText = text;
    emit locationChanged();
}

void DashboardPresenter::findStationLocation()
{
    GPSUpdate *gps = GPSUpdate::getInstance();
    gps->getGPSData();
    QGeoPositionInfoSource *source = gps->currentSource();
    // getGPSData() is asked first and judged afterwards: without a source, or with updates not
    // started, there is nothing to wait for and the search ends here.
    if (!source || !gps->getIsGPSUpdateStarted()) {
        setLocation(LocationUnavailable, tr("This computer has no position service."));
        return;
    }
    connect(source, QOverload<QGeoPositionInfoSource::Error>::of(&QGeoPositionInfoSource::error), this,
            [this](QGeoPositionInfoSource::Error error) {
                // Other errors leave the state alone; only a refused access changes it.
                if (error == QGeoPositionInfoSource::AccessError)
                    setLocation(LocationUnavailable, tr("The position service refused the station access."));
            },
            Qt::UniqueConnection);
    setLocation(LocationSearching, tr("Looking for the station's position..."));
}

void DashboardPresenter::stopStationLocation()
{
    GPSUpdate *gps = GPSUpdate::getInstance();
    if (gps->getIsGPSUpdateStarted())
        gps->stopUpdates();
    // Updates stop in any state, but only an open search is reset: a position already found stays
    // on show and can still be used for the plans.
    if (m_locationState == LocationSearching)
        setLocation(LocationIdle, QString());
}

bool DashboardPresenter::useStationLocationForPlans()
{
    // A position that was found and then lost does not count; the page gets false and GPSUpdate
    // stays untouched.
    if (m_locationState != LocationFound)
        return false;
    GPSUpdate *gps = GPSUpdate::getInstance();
    gps->setIsDeviceLocationSelected(true);
    gps->addCordInList();
    // The state has not changed, but stationLocationForPlans is read live from GPSUpdate and
    // shares this signal.
    emit locationChanged();
    return true;
}

bool DashboardPresenter::stationLocationForPlans() const
{
    return GPSUpdate::getInstance()->getIsDeviceLocationSelected();
}
