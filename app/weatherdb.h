#ifndef WEATHERDB_H
#define WEATHERDB_H

#include <QObject>
#include <QString>
#include <QStringList>

class QSqlDatabase;
class QTemporaryFile;

// The city list for the weather page: prefix search over the names of the city resource and
// the chosen city with its coordinates (kept in memory only).
class WeatherDB : public QObject
{
    Q_OBJECT
public:
    static WeatherDB *getInstance();

    Q_INVOKABLE void readCityList();
    Q_INVOKABLE QStringList getCityList();
    Q_INVOKABLE double getLat();
    Q_INVOKABLE double getLongd();
    Q_INVOKABLE void setData(int index);
    Q_INVOKABLE void loadSearchedCities(QString text);
    Q_INVOKABLE QString getCityName();

    void setLat(double lat);
    void setLongd(double longd);
    void showSearchResults();
    void addSearchResult(const QString &name);

    static QString resourcePath() { return QStringLiteral(":/localFiles/data.sqlite"); }

signals:
    void listDataChanged();

private:
    WeatherDB();
    // Copies the resource into a temporary file the first time it is needed; later calls reuse it.
    QString workingCopy();
    static void releaseWorkingCopy();

    QStringList m_cityList;
    QStringList m_searchResults;
    QStringList m_allCities;
    QString m_cityName;
    double m_lat = 0.0;
    double m_longd = 0.0;
    QTemporaryFile *m_workingCopy = nullptr;
};

#endif // WEATHERDB_H
