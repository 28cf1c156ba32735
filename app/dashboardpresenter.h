#ifndef DASHBOARDPRESENTER_H
#define DASHBOARDPRESENTER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What the dashboard (the main window's home page) shows and how it answers: the feature tour of a
// first start, today's weather at the vehicle or at the chosen city, whether the internet can be
// reached, and the station's own position. The page binds to the properties and calls the members.
class DashboardPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool tourPending READ tourPending NOTIFY tourChanged)
    Q_PROPERTY(QVariantList tourSteps READ tourSteps CONSTANT)
    Q_PROPERTY(bool networkAvailable READ networkAvailable NOTIFY networkChanged)
    Q_PROPERTY(QString networkText READ networkText NOTIFY networkChanged)
    Q_PROPERTY(QStringList cities READ cities NOTIFY citiesChanged)
    Q_PROPERTY(QString chosenCity READ chosenCity NOTIFY weatherChanged)
    Q_PROPERTY(int weatherState READ weatherState NOTIFY weatherChanged)
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherTitle READ weatherTitle NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherMessage READ weatherMessage NOTIFY weatherChanged)
    Q_PROPERTY(QString weatherGroup READ weatherGroup NOTIFY weatherChanged)
    Q_PROPERTY(QString temperatureText READ temperatureText NOTIFY weatherChanged)
    Q_PROPERTY(QString humidityText READ humidityText NOTIFY weatherChanged)
    Q_PROPERTY(QString windText READ windText NOTIFY weatherChanged)
    Q_PROPERTY(QString rainText READ rainText NOTIFY weatherChanged)
    // Seven hours: {time, temperature, group}.
    Q_PROPERTY(QVariantList hourly READ hourly NOTIFY weatherChanged)
    Q_PROPERTY(int locationState READ locationState NOTIFY locationChanged)
    Q_PROPERTY(QString locationText READ locationText NOTIFY locationChanged)
    Q_PROPERTY(bool stationLocationForPlans READ stationLocationForPlans NOTIFY locationChanged)

public:
    // What the last request came to; the values of the last answer stay shown through the others.
    enum WeatherState { WeatherNone, WeatherLoading, WeatherShown, WeatherFailed };
    Q_ENUM(WeatherState)
    enum LocationState { LocationIdle, LocationSearching, LocationFound, LocationLost, LocationUnavailable };
    Q_ENUM(LocationState)

    explicit DashboardPresenter(QObject *parent = nullptr);
    ~DashboardPresenter() override;

    // ---- Feature tour ----
    // Shown until the operator finishes it once (the general settings' initial-setup flag).
    bool tourPending() const { return m_tourPending; }
    QVariantList tourSteps() const;
    Q_INVOKABLE void finishTour();
    Q_INVOKABLE void showTourAgain();

    // ---- Connectivity ----
    bool networkAvailable() const;
    QString networkText() const;
    // A probe now, without waiting (the page's refresh).
    Q_INVOKABLE void checkNetwork();

    // ---- Weather ----
    QStringList cities() const { return m_cities; }
    Q_INVOKABLE void searchCities(const QString &text);
    // Index into `cities`: that city's weather is shown whenever no vehicle position is known.
    Q_INVOKABLE bool chooseCity(int index);
    QString chosenCity() const;
    // At the vehicle's last position, else at the chosen city.
    Q_INVOKABLE void refreshWeather();
    int weatherState() const { return m_weatherState; }
    bool hasWeather() const { return m_hasWeather; }
    QString weatherTitle() const;
    QString weatherMessage() const { return m_weatherMessage; }
    QString weatherGroup() const;
    QString temperatureText() const;
    QString humidityText() const;
    QString windText() const;
    QString rainText() const;
    QVariantList hourly() const;

    // ---- Station position ----
    Q_INVOKABLE void findStationLocation();
    Q_INVOKABLE void stopStationLocation();
    // The plan view opens over the station's position from now on.
    Q_INVOKABLE bool useStationLocationForPlans();
    int locationState() const { return m_locationState; }
    QString locationText() const { return m_locationText; }
    bool stationLocationForPlans() const;

signals:
    void tourChanged();
    void networkChanged();
    void citiesChanged();
    void weatherChanged();
    void locationChanged();

private:
    void setLocation(LocationState state, const QString &text);

    bool m_tourPending = false;
    // The probe's last answer; the getter never probes (the first probe waits for its answer).
    bool m_networkAvailable = false;
    bool m_networkReady = false;
    QStringList m_cities;
    int m_weatherState = WeatherNone;
    // Weather arrived once: shown (and kept through a later failure) from then on.
    bool m_hasWeather = false;
    QString m_weatherMessage;
    int m_locationState = LocationIdle;
    QString m_locationText;
};

#endif // DASHBOARDPRESENTER_H
