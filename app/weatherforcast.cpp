/*
 * Fetches current and hourly weather from the OpenWeather service and holds it for the weather
 * page. getWeatherData() settles the position, sendRequest() builds the URL and returns at once,
 * and handleAPIResponse() later stores the answer and emits sendWeatherData(). On a failure it
 * emits weatherNotReceived() instead and leaves the stored values alone. The getters return what
 * the last good answer left, so they are best read after sendWeatherData().
 */
#include "app/weatherforcast.h"

#include "base/clampedint.h"
#include "base/cloudrequest.h"
#include "base/units.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include "app/settingshandler.h"
#include "app/weatherdb.h"

namespace {
// Held here so that the clean-up routine in the constructor can reach the instance.
WeatherForcast *s_instance = nullptr;

// Name and coordinates belong together and must be changed together. The coordinates are text
// because they go into the query as they are.
const QString kFallbackCity = QStringLiteral("Nasik");
const QString kFallbackLat = QStringLiteral("19.98");
const QString kFallbackLon = QStringLiteral("73.8");

// As printf's %g with precision 6: 18.52043 -> 18.5204.
QString coordinateText(double value)
{
    return QString::number(value, 'g', 6);
}

// Commas are exempt from the encoding, so "minutely,daily" is sent as written, while a blank
// becomes %20.
QByteArray queryPair(const char *key, const QString &value)
{
    return QByteArray(key) + '=' + QUrl::toPercentEncoding(value, QByteArrayLiteral(","));
}
} // namespace

WeatherForcast *WeatherForcast::getInstance()
{
    if (!s_instance)
        s_instance = new WeatherForcast();
    return s_instance;
}

WeatherForcast::WeatherForcast()
    : QObject(nullptr)
    , m_manager(new QNetworkAccessManager(this))
{
    // Replies arrive through this one signal of the manager, so sendRequest() does not have to
    // keep them.
    connect(m_manager, &QNetworkAccessManager::finished, this, &WeatherForcast::handleAPIResponse,
            Qt::UniqueConnection);
    // The singleton outlives the application object; its manager (and the transfer thread it runs)
    // goes with the application, not at process exit.
    qAddPostRoutine([] {
        if (s_instance) {
            // The pointer is cleared after the deletion because the instance lives on, and
            // sendRequest() tests it before use.
            delete s_instance->m_manager;
            s_instance->m_manager = nullptr;
        }
    });
    // Also creates the WeatherDB, so the city list is loaded by the time this object is ready.
    WeatherDB::getInstance()->readCityList();
}

QString WeatherForcast::defaultBaseUrl()
{
    return QStringLiteral("https://api.openweathermap.org");
}

QString WeatherForcast::defaultApiKey()
{
    return QStringLiteral("d2c7a940be3f51a86c0e4b7d9f2a1c63");
}

// Read from the settings for each request, so a changed address takes effect with the next one.
QUrl WeatherForcast::baseUrl()
{
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    return QUrl(settings.value(QStringLiteral("WeatherForcast/baseUrl"), defaultBaseUrl()).toString());
}

QString WeatherForcast::apiKey()
{
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    return settings.value(QStringLiteral("WeatherForcast/apiKey"), defaultApiKey()).toString();
}

bool WeatherForcast::fahrenheitChosen()
{
    return SettingsHandler::getInstance()->getTemperatureUnit() == Units::Fahrenheit;
}

// Two non-zero coordinates are used as given. If just one is zero, the fallback city is used; if
// both are zero, the city chosen in WeatherDB is used, or the fallback when that has no position.
// Zero thus stands for "not set" throughout.
void WeatherForcast::getWeatherData(double lattitude, double longitude)
{
    QString lat = kFallbackLat;
    QString lon = kFallbackLon;
    bool fallback = false;
    if (lattitude != 0.0 && longitude != 0.0) {
        lat = coordinateText(lattitude);
        lon = coordinateText(longitude);
    } else if (lattitude != 0.0 || longitude != 0.0) {
        fallback = true;
    } else {
        WeatherDB *cities = WeatherDB::getInstance();
        // Provisional: the fallback below replaces this name when the city has no coordinates.
        m_currentCity = cities->getCityName();
        const double cityLat = cities->getLat();
        const double cityLon = cities->getLongd();
        if (cityLat != 0.0 && cityLon != 0.0) {
            lat = coordinateText(cityLat);
            lon = coordinateText(cityLon);
        } else {
            fallback = true;
        }
    }
    // Name and position are replaced together, so the city shown is the one the weather belongs
    // to.
    if (fallback) {
        m_currentCity = kFallbackCity;
        lat = kFallbackLat;
        lon = kFallbackLon;
    }
    sendRequest(lat, lon);
}

void WeatherForcast::sendRequest(const QString &lat, const QString &lon)
{
    QUrl url = baseUrl();
    // A base address may have a path of its own: "/proxy/" is cut to "/proxy" before requestPath()
    // is appended.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + requestPath());
    // "metric" is what makes the stored temperatures Celsius; the Fahrenheit conversions in this
    // class rely on it.
    const QByteArray query = queryPair("lat", lat) + '&' + queryPair("lon", lon) + '&'
                             + queryPair("units", QStringLiteral("metric")) + '&'
                             + queryPair("exclude", QStringLiteral("minutely,daily")) + '&'
                             + queryPair("appid", apiKey());
    // The pairs are already percent-encoded, so StrictMode is used, which does not try to repair
    // them as the tolerant mode does.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Not the maker's cloud, but a weather service that went silent must not hold the request.
    request.setTransferTimeout(CloudRequest::timeoutMs(CloudRequest::Api));
    // The URL carries the key, so only the position is logged.
    qDebug() << "WeatherForcast: requesting weather at" << lat << lon;
    // The manager is gone once the application object has been destroyed; the request is then
    // dropped without a signal.
    if (m_manager)
        m_manager->get(request);
}

void WeatherForcast::handleAPIResponse(QNetworkReply *reply)
{
    // Deferred because the reply is still being handled in its manager's signal; placed first, it
    // covers each return below.
    reply->deleteLater();
    // errorString() repeats the URL, and with it the key: log only the codes.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transfer that broke off after a good status line brought no weather either.
    if (reply->error() != QNetworkReply::NoError && (status == 0 || (status >= 200 && status <= 299))) {
        qDebug() << "WeatherForcast: request failed, error" << int(reply->error());
        emit weatherNotReceived(tr("The weather service cannot be reached."));
        return;
    }
    // Qt reports a status such as 404 as a network error too. The test above lets it through so
    // that it is told here as a refusal with its code, not as an unreachable service.
    if (status < 200 || status > 299) {
        qDebug() << "WeatherForcast: request failed, status" << status;
        emit weatherNotReceived(tr("The weather service refused the request (HTTP %1).").arg(status));
        return;
    }
    // Text that is not valid JSON ends up as an empty object here and is caught by the test for
    // "current".
    const QJsonObject root = QJsonDocument::fromJson(reply->readAll()).object();
    if (!root.value(QStringLiteral("current")).isObject()) {
        qDebug() << "WeatherForcast: answer without current weather, values kept";
        emit weatherNotReceived(tr("The weather service sent no current weather."));
        return;
    }

    const QJsonObject current = root.value(QStringLiteral("current")).toObject();
    // Storing starts only after the checks above, so a rejected answer cannot leave a mix of old
    // and new values. A field missing from an accepted answer reads as 0 or as empty text.
    m_temp = current.value(QStringLiteral("temp")).toDouble();
    m_humidity = current.value(QStringLiteral("humidity")).toInt();
    m_windSpeed = current.value(QStringLiteral("wind_speed")).toDouble();
    m_main = current.value(QStringLiteral("weather")).toArray().at(0).toObject()
                 .value(QStringLiteral("main")).toString();

    const QJsonArray hourly = root.value(QStringLiteral("hourly")).toArray();
    // Truncated: a "pop" of 0.57 gives 56, as 0.57 * 100 lies just below 57.
    m_cloudliness = clampedInt(hourly.at(0).toObject().value(QStringLiteral("pop")).toDouble() * 100);

    // Asked once, so the hourly temperatures of one answer share a unit. They are converted now,
    // whereas getTemp() converts at each read.
    const bool fahrenheit = fahrenheitChosen();
    for (int i = 0; i < kSlots; ++i) {
        // at() beyond the end of the list gives an undefined value, so a short list leads to
        // default values, not to a crash.
        const QJsonObject hour = hourly.at(i).toObject();
        double t = hour.value(QStringLiteral("temp")).toDouble();
        if (fahrenheit)
            t = Units::celsiusToFahrenheitByNineFifths(t);
        m_t[i] = t;
        // JSON numbers are held as doubles; going through text without decimals gives a 64-bit
        // count of seconds.
        const qint64 seconds =
            QString::number(hour.value(QStringLiteral("dt")).toDouble(), 'f', 0).toLongLong();
        const QDateTime when = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
        // The C locale keeps the label the same in any system language: 15:00 local time becomes
        // "3pm".
        m_d[i] = QLocale::c().toString(when, QStringLiteral("ha"));
        m_m[i] = hour.value(QStringLiteral("weather")).toArray().at(0).toObject()
                     .value(QStringLiteral("main")).toString();
    }
    // Sent last, so receivers find the current values and the hourly ones already updated.
    emit sendWeatherData();
}

// m_temp stays in Celsius and is converted for each call, so a changed unit shows at the next
// read: 20 becomes 68.
double WeatherForcast::getTemp()
{
    return fahrenheitChosen() ? Units::celsiusToFahrenheitByNineFifths(m_temp) : m_temp;
}

// In metres per second, the service's metric unit, whatever temperature unit is chosen.
double WeatherForcast::getWindSpeed() { return m_windSpeed; }
int WeatherForcast::getHumidity() { return m_humidity; }
// A percentage made from the "pop" value of the first hourly entry, not from a cloud value.
int WeatherForcast::getCloudliness() { return m_cloudliness; }
QString WeatherForcast::getMain() { return m_main; }
QString WeatherForcast::getCurrentCity() { return m_currentCity; }

// The getters count from 1 and the slots from 0, so gett1(), getm1() and getd1() all describe the
// first hourly entry.
double WeatherForcast::gett1() { return m_t[0]; }
double WeatherForcast::gett2() { return m_t[1]; }
double WeatherForcast::gett3() { return m_t[2]; }
double WeatherForcast::gett4() { return m_t[3]; }
double WeatherForcast::gett5() { return m_t[4]; }
double WeatherForcast::gett6() { return m_t[5]; }
double WeatherForcast::gett7() { return m_t[6]; }

// The "main" condition text of the hour; empty when the answer had none.
QString WeatherForcast::getm1() { return m_m[0]; }
QString WeatherForcast::getm2() { return m_m[1]; }
QString WeatherForcast::getm3() { return m_m[2]; }
QString WeatherForcast::getm4() { return m_m[3]; }
QString WeatherForcast::getm5() { return m_m[4]; }
QString WeatherForcast::getm6() { return m_m[5]; }
QString WeatherForcast::getm7() { return m_m[6]; }

// The hour labels in the station's local time, formatted when the answer arrived.
QString WeatherForcast::getd1() { return m_d[0]; }
QString WeatherForcast::getd2() { return m_d[1]; }
QString WeatherForcast::getd3() { return m_d[2]; }
QString WeatherForcast::getd4() { return m_d[3]; }
QString WeatherForcast::getd5() { return m_d[4]; }
QString WeatherForcast::getd6() { return m_d[5]; }
QString WeatherForcast::getd7() { return m_d[6]; }
