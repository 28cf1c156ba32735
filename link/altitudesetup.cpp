#include "link/altitudesetup.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

const QString AltitudeSetup::connectionName = QStringLiteral("readOstrel.db");

AltitudeSetup::AltitudeSetup(QObject *parent) : QObject(parent) {}

void AltitudeSetup::connectToDatabase()
{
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
    if (!query.exec(QStringLiteral("SELECT * FROM MissionAltitude ORDER BY ID DESC LIMIT 1"))) {
        qDebug() << query.lastError().text();
        return;
    }
    if (query.next()) {
        m_missionAltitude = query.value(1).toInt();
        qDebug() << " Mission Altitude:" << m_missionAltitude;
    }
}

void AltitudeSetup::insertMissionAltitude(int altitude)
{
    if (!m_db.isOpen())
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO MissionAltitude (MissionALT)VALUES (:MissionALT)"));
    query.bindValue(QStringLiteral(":MissionALT"), altitude);
    if (query.exec())
        qDebug() << "Record Inserted!";
    else
        qDebug() << query.lastError().text();
}

int AltitudeSetup::getstatusOfAltitude()
{
    if (!m_db.isValid())
        return 0;
    return (m_db.isOpen() || m_db.open()) ? 1 : 0;
}

void AltitudeSetup::dissConnectDatabase()
{
    if (!m_db.isValid())
        return;
    if (m_db.isOpen() || m_db.open())
        m_db.close();
}
