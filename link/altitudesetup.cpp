/*
 * Appends mission altitudes in whole metres to a SQLite table and reads the newest one back.
 * storeMissionAltitude runs the full path: parse, convert, check the range, connect, create the
 * table, insert and read back. When the steps are called singly, connectToDatabase has to come
 * first, since reading and inserting do nothing without an open connection. An insert alone does
 * not change the altitude the getters report; a read does.
 */
#include "link/altitudesetup.h"

#include "base/stationunits.h"
#include "base/units.h"
#include "base/worldlimits.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

const QString AltitudeSetup::connectionName = QStringLiteral("readOstrel.db");

AltitudeSetup::AltitudeSetup(QObject *parent) : QObject(parent) {}

void AltitudeSetup::connectToDatabase()
{
    // Adding a connection under a name already in use would replace the one other instances hold,
    // so an existing one is fetched instead, without opening it yet.
    if (QSqlDatabase::contains(connectionName))
        m_db = QSqlDatabase::database(connectionName, false);
    else
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    if (!m_db.isOpen()) {
        m_db.setDatabaseName(QStringLiteral("readOstrel.db"));
        m_db.setConnectOptions(QStringLiteral("-DTHREADSAFE=2"));
    }
    if (m_db.isOpen() || m_db.open())
        qDebug() << "Connected to Database.";
    else
        qDebug() << "Failed to connect database";
}

void AltitudeSetup::createMissionAltitudeTable()
{
    if (!m_db.isValid() || !(m_db.isOpen() || m_db.open()))
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("CREATE TABLE IF NOT EXISTS MissionAltitude ( ID INTEGER PRIMARY KEY AUTOINCREMENT "
                                 "NOT NULL UNIQUE,MissionALT INTEGER)"));
    if (query.exec())
        qDebug() << "MissionAltitude Table created!";
    else
        qDebug() << query.lastError().text();
}

void AltitudeSetup::readMissionAltitudeFromDatabase()
{
    if (!m_db.isOpen())
        return;
    QSqlQuery query(m_db);
    // The ids only rise, so the highest one marks the row inserted last.
    if (!query.exec(QStringLiteral("SELECT * FROM MissionAltitude ORDER BY ID DESC LIMIT 1"))) {
        qDebug() << query.lastError().text();
        return;
    }
    if (query.next()) {
        // Column 0 is the ID and column 1 the altitude. With an empty table this is skipped and
        // the earlier values stay.
        m_missionAltitude = query.value(1).toInt();
        m_hasMissionAltitude = true;
        qDebug() << " Mission Altitude:" << m_missionAltitude;
    }
}

void AltitudeSetup::insertMissionAltitude(int altitude)
{
    // The result is dropped, so a failed insert shows only in the log.
    insertRow(altitude);
}

bool AltitudeSetup::insertRow(int altitude)
{
    if (!m_db.isOpen())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO MissionAltitude (MissionALT)VALUES (:MissionALT)"));
    query.bindValue(QStringLiteral(":MissionALT"), altitude);
    if (query.exec()) {
        qDebug() << "Record Inserted!";
        return true;
    }
    qDebug() << query.lastError().text();
    return false;
}

double AltitudeSetup::missionAltitudeInDisplayUnit() const
{
    return Units::metersToDistance(m_missionAltitude, StationUnits::current()->getDistanceUnit());
}

QString AltitudeSetup::storeMissionAltitude(const QString &typed)
{
    const int unit = StationUnits::current()->getDistanceUnit();
    bool ok = false;
    // Parsed with a decimal point whatever the system locale: "120.5" is accepted, "120,5" is not.
    // A failed parse yields 0 and is caught through ok below.
    const double value = typed.trimmed().toDouble(&ok);
    const double meters = Units::distanceToMeters(value, unit);
    // At least a metre: the table keeps whole metres, and 0 would be no altitude.
    if (!ok || !std::isfinite(meters) || meters < 1.0 || meters > WorldLimits::kMaxAltitudeMeters) {
        // The limits are shown in the operator's unit, the upper one rounded down so that the
        // message does not name a figure above the limit.
        return QStringLiteral("Please enter a mission altitude from %1 to %2.")
            .arg(Units::metersToDistance(1.0, unit), 0, 'g', 3)
            .arg(std::floor(Units::metersToDistance(WorldLimits::kMaxAltitudeMeters, unit)));
    }
    connectToDatabase();
    createMissionAltitudeTable();
    // Rounds to the nearest metre, halves upward: 120.4 is stored as 120 and 120.5 as 121.
    if (!insertRow(int(std::lround(meters))))
        return QStringLiteral("The mission altitude could not be stored in readOstrel.db.");
    readMissionAltitudeFromDatabase();
    return QString();
}

// Answers 0 until connectToDatabase has run on this instance; after that, asking also reopens a
// closed connection.
int AltitudeSetup::getstatusOfAltitude()
{
    if (!m_db.isValid())
        return 0;
    return (m_db.isOpen() || m_db.open()) ? 1 : 0;
}

// Closes the connection all instances share, so reads and inserts of the others also do nothing
// until it is opened again.
void AltitudeSetup::dissConnectDatabase()
{
    if (!m_db.isValid())
        return;
    if (m_db.isOpen() || m_db.open())
        m_db.close();
}
