/*
 * Offers city names and the coordinates of the chosen city from an SQLite file in the
 * application's resources. SQLite cannot open a Qt resource path, so the file is copied to disk
 * once, and each operation opens the copy read-only through a short-lived connection.
 * readCityList() has to run first, as it fills the full list that an empty search brings back.
 * setData() takes an index into the list currently shown, full or filtered, so an index is good
 * only until that list changes.
 */
#include "app/weatherdb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>

namespace {
// Kept outside getInstance() so that releaseWorkingCopy() can test for the instance without
// creating it.
WeatherDB *s_instance = nullptr;
const QString kConnection = QStringLiteral("connection");

// The connection "connection" for one operation: added on entry, removed when the operation ends.
class OperationConnection
{
public:
    // Only one may exist at a time: the name is fixed, and addDatabase() with a name already in
    // use replaces the earlier connection.
    explicit OperationConnection(const QString &fileName)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        // Connect options take effect only when they are set before open().
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_db.setDatabaseName(fileName);
        // An empty name is workingCopy()'s sign of failure and counts as not open, without asking
        // the driver.
        m_open = !fileName.isEmpty() && m_db.open();
    }
    ~OperationConnection()
    {
        if (m_db.isOpen())
            m_db.close();
        // The member must let go of the connection before removeDatabase(), or Qt warns that it is
        // still in use. Queries have to be gone too; the methods below declare them after the
        // connection, so they are destroyed first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
    }
    // A copy would remove the same named connection a second time.
    OperationConnection(const OperationConnection &) = delete;
    OperationConnection &operator=(const OperationConnection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase &db() { return m_db; }

    // Logs the outcome of opening and of the table check the way every operation does.
    bool readyWithCities()
    {
        if (!m_open) {
            qDebug() << "Error opening database";
            return false;
        }
        qDebug() << "Opened successfully" << m_db.databaseName();
        if (!m_db.tables().contains(QStringLiteral("cities"))) {
            qDebug() << "Table doesn't exist" << m_db.lastError().text();
            return false;
        }
        qDebug() << "table exists";
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
} // namespace

WeatherDB *WeatherDB::getInstance()
{
    if (!s_instance)
        s_instance = new WeatherDB();
    return s_instance;
}

WeatherDB::WeatherDB()
    : QObject(nullptr)
{
}

// Deletes only the file; the instance keeps its lists and the chosen city. The static form is what
// qAddPostRoutine() needs.
void WeatherDB::releaseWorkingCopy()
{
    if (s_instance) {
        delete s_instance->m_workingCopy; // removes the file
        s_instance->m_workingCopy = nullptr;
    }
}

QString WeatherDB::workingCopy()
{
    if (m_workingCopy)
        return m_workingCopy->fileName();

    // Qt adds a random suffix to this template, and as the name is relative, the copy lies in the
    // working directory.
    auto *copy = new QTemporaryFile(QStringLiteral("test.sqlite"));
    bool copied = false;
    if (copy->open()) {
        qDebug() << "temporary" << copy->fileName();
        QFile resource(resourcePath());
        // A short write counts as a failure, so a truncated database is not used.
        if (resource.open(QIODevice::ReadOnly))
            copied = copy->write(resource.readAll()) == resource.size();
        // Closing flushes the data for SQLite; the file itself stays until the QTemporaryFile
        // object is deleted.
        copy->close();
    }
    if (!copied) {
        // Try again on the next operation rather than keep a broken copy.
        qDebug() << "WeatherDB: city resource could not be copied";
        delete copy;
        return QString();
    }
    m_workingCopy = copy;
    // The singleton is never destroyed; the copy is removed when the application object goes.
    qAddPostRoutine(&WeatherDB::releaseWorkingCopy);
    return m_workingCopy->fileName();
}

void WeatherDB::readCityList()
{
    // Cleared before the database is opened, so after a failure the shown list is empty while
    // m_allCities keeps its last content.
    m_cityList.clear();
    OperationConnection conn(workingCopy());
    if (!conn.readyWithCities())
        return;
    QSqlQuery query(conn.db());
    query.prepare(QStringLiteral("SELECT cityName FROM cities;"));
    if (!query.exec()) {
        qDebug() << "Error occurred querying.";
        qDebug() << "error=" << query.lastError().text();
        return;
    }
    while (query.next())
        m_cityList.append(query.value(0).toString());
    m_allCities = m_cityList;
}

QStringList WeatherDB::getCityList()
{
    qDebug() << "list count=" << m_cityList.size();
    return m_cityList;
}

double WeatherDB::getLat()
{
    return m_lat;
}

double WeatherDB::getLongd()
{
    return m_longd;
}

// Chooses a city by its place in the shown list and looks up its coordinates by name. An index out
// of range keeps the former name and looks that up again.
void WeatherDB::setData(int index)
{
    OperationConnection conn(workingCopy());
    qDebug() << "index=" << index;
    if (!m_cityList.isEmpty() && index >= 0 && index < m_cityList.size())
        m_cityName = m_cityList.at(index);
    else
        qDebug() << "WeatherDB: index out of range" << index;
    qDebug() << "city=" << m_cityName;

    // These zeros remain when no row is found or the query fails; WeatherForcast takes them as no
    // position and uses its fallback city.
    double latitude = 0.0;
    double longitude = 0.0;
    if (conn.readyWithCities()) {
        QSqlQuery query(conn.db());
        query.prepare(QStringLiteral("SELECT latitude, longitude FROM cities WHERE cityName=?"));
        // Bound rather than pasted into the text, so a name with an apostrophe needs no escaping.
        query.addBindValue(m_cityName);
        qDebug() << "weather DB city=" << index << m_cityName;
        if (query.exec()) {
            // Names repeat; the last row in table order wins.
            while (query.next()) {
                latitude = query.value(0).toDouble();
                longitude = query.value(1).toDouble();
            }
        } else {
            qDebug() << "Error occurred querying.";
            qDebug() << "error=" << query.lastError().text();
        }
    }
    setLat(latitude);
    setLongd(longitude);
}

// Filters the shown list by the start of the name. Empty text restores the full list without
// touching the database; when the database fails, the shown list stays and no signal is sent.
void WeatherDB::loadSearchedCities(QString text)
{
    m_searchResults.clear();
    if (text.isEmpty()) {
        m_cityList = m_allCities;
        qDebug() << "text data: " << text << m_allCities.size();
        emit listDataChanged();
        return;
    }
    OperationConnection conn(workingCopy());
    if (!conn.readyWithCities())
        return;
    QSqlQuery query(conn.db());
    query.prepare(QStringLiteral("SELECT cityName FROM cities WHERE cityName LIKE ? COLLATE NOCASE;"));
    // "pu" becomes "pu%" and finds "Pune", as LIKE in SQLite ignores the case of ASCII letters.
    query.addBindValue(text + QLatin1Char('%'));
    if (!query.exec()) {
        qDebug() << "Error occurred querying.";
        qDebug() << "error=" << query.lastError().text();
        return;
    }
    while (query.next()) {
        const QString name = query.value(0).toString();
        qDebug("city = %s.", qUtf8Printable(name));
        addSearchResult(name);
    }
    showSearchResults();
}

QString WeatherDB::getCityName()
{
    return m_cityName;
}

void WeatherDB::setLat(double lat)
{
    m_lat = lat;
    qDebug() << "latitude=" << lat;
}

void WeatherDB::setLongd(double longd)
{
    m_longd = longd;
    qDebug() << "longitude=" << longd;
}

// Replaces the shown list but not m_allCities, so the full list can still be restored. Without a
// match the list becomes empty and the signal is sent all the same.
void WeatherDB::showSearchResults()
{
    qDebug() << "searched data list count=" << m_searchResults.size();
    m_cityList = m_searchResults;
    qDebug() << "list contents changed" << m_cityList.size();
    emit listDataChanged();
}

void WeatherDB::addSearchResult(const QString &name)
{
    m_searchResults.append(name);
}
