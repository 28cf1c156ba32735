#ifndef WEATHERFORCAST_H
#define WEATHERFORCAST_H

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Current weather and a seven-hour forecast from the one-call weather service, kept for the
// dashboard's weather popup.
class WeatherForcast : public QObject
{
    Q_OBJECT
public:
    static WeatherForcast *getInstance();

    Q_INVOKABLE void getWeatherData(double lattitude, double longitude);
    Q_INVOKABLE double getTemp();
    Q_INVOKABLE double getWindSpeed();
    Q_INVOKABLE int getHumidity();
    Q_INVOKABLE int getCloudliness();
    Q_INVOKABLE QString getMain();
    Q_INVOKABLE QString getCurrentCity();
    Q_INVOKABLE double gett1();
    Q_INVOKABLE double gett2();
    Q_INVOKABLE double gett3();
    Q_INVOKABLE double gett4();
    Q_INVOKABLE double gett5();
    Q_INVOKABLE double gett6();
    Q_INVOKABLE double gett7();
    Q_INVOKABLE QString getm1();
    Q_INVOKABLE QString getm2();
    Q_INVOKABLE QString getm3();
    Q_INVOKABLE QString getm4();
    Q_INVOKABLE QString getm5();
    Q_INVOKABLE QString getm6();
    Q_INVOKABLE QString getm7();
    Q_INVOKABLE QString getd1();
    Q_INVOKABLE QString getd2();
    Q_INVOKABLE QString getd3();
    Q_INVOKABLE QString getd4();
    Q_INVOKABLE QString getd5();
    Q_INVOKABLE QString getd6();
    Q_INVOKABLE QString getd7();

    // Service location and key: per-user settings "WeatherForcast/baseUrl" and
    // "WeatherForcast/apiKey" (organisation "zorv"), defaulting to the values below.
    static QString defaultBaseUrl();
    static QString defaultApiKey();
    static QUrl baseUrl();
    static QString apiKey();
    static QString requestPath() { return QStringLiteral("/data/2.5/onecall"); }

    // The one manager that carries every request (tests watch its replies).
    QNetworkAccessManager *networkAccessManager() const { return m_manager; }

signals:
    void sendWeatherData();
    // A request that brought no weather; the values stay. The text is for the operator.
    void weatherNotReceived(const QString &reason);

public slots:
    void handleAPIResponse(QNetworkReply *reply);

private:
    WeatherForcast();
    void sendRequest(const QString &lat, const QString &lon);
    static bool fahrenheitChosen();

    static constexpr int kSlots = 7;

    QNetworkAccessManager *m_manager = nullptr;
    double m_temp = 0.0;
    double m_windSpeed = 0.0;
    int m_humidity = 0;
    int m_cloudliness = 0;
    QString m_main;
    QString m_currentCity;
    double m_t[kSlots] = {};
    QString m_m[kSlots];
    QString m_d[kSlots];
};

#endif // WEATHERFORCAST_H
