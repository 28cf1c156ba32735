/*
 * Opens an SQLite file through one named connection, makes sure its table exists and adds one row
 * per call. The constructor does the set-up and the slot only inserts, so an object whose open
 * failed can still be called but stores nothing while the connection stays closed. Errors are
 * logged, not returned.
 */
#include "link/serialportsettings.h"
#include "link/linklogging.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

const QString SerialPortSettings::connectionName = QStringLiteral("gcs31.db");

SerialPortSettings::SerialPortSettings(QObject *parent) : QObject(parent)
{
    // A connection of its own, so other SQLite users of the program never change which file it is.
    if (QSqlDatabase::contains(connectionName)) {
        // The false keeps database() from opening the connection itself, so a failure to open goes
        // through the logged path below.
        m_db = QSqlDatabase::database(connectionName, false);
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        // A relative name: the file is looked up in the process's working directory.
        m_db.setDatabaseName(QStringLiteral("gcs31.db"));
    }
    if (!m_db.isOpen()) {
        if (!m_db.open()) {
            qCDebug(lcLink) << "Failed to connect database" << m_db.lastError().text();
            return;
        }
    }
    qCDebug(lcLink) << "Connected to Database.";

    QSqlQuery query(m_db);
    if (query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE,"
            "COM_Port VARCHAR(50), Baud_Rate INTEGER, Data_Bits INTEGER,Parity VARCHAR(50), "
            "Stop_Bits INTEGER, Flow_Control VARCHAR(50))")))
        qCDebug(lcLink) << "Settings Table created!";
    else
        qCDebug(lcLink) << query.lastError().text();
}

void SerialPortSettings::readSettings(QString comPortName, int baudRate, QString dataBits,
                                      QString parity, QString stopBits, QString flowControl)
{
    if (!m_db.isOpen())
        return;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
        "INSERT INTO Settings (COM_Port, Baud_Rate, Data_Bits, Parity, Stop_Bits, Flow_Control) "
        "VALUES (:COM_Port, :Baud_Rate, :Data_Bits, :Parity, :Stop_Bits, :Flow_Control)"));
    // Values are bound by position, so these calls must follow the order of the placeholders
    // above.
    query.addBindValue(comPortName);
    query.addBindValue(baudRate);
    query.addBindValue(dataBits);
    query.addBindValue(parity);
    query.addBindValue(stopBits);
    query.addBindValue(flowControl);
    if (query.exec())
        qCDebug(lcLink) << "Record Inserted!";
    else
        qCDebug(lcLink) << query.lastError().text();
}
