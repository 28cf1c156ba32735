/*
 * Stores a file path and four unit texts in an SQLite file, in one table each, over a named
 * connection that lives as long as its object. The save methods open the database and probe the
 * table with a SELECT: success leads to an UPDATE, failure to CREATE and INSERT. The read methods
 * need a connection that is already open, and copy the first row into members. The getters return
 * those members, so they give stored values after a successful read.
 */
#include "app/generaldatabaseuser.h"

#include <QAtomicInt>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Shared by all objects. The atomic count gives them 0, 1, 2 and so on, because addDatabase with a
// name already in use would replace the earlier connection.
QAtomicInt s_connectionCounter;
}

GeneraldatabaseUser::GeneraldatabaseUser(QObject *parent)
    : QObject(parent)
{
    // A connection of its own, so that other databases of the program never take its statements.
    m_connectionName = QStringLiteral("GeneraldatabaseUser_%1").arg(s_connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
}

GeneraldatabaseUser::~GeneraldatabaseUser()
{
    {
        // The inner block ends the life of this handle before removeDatabase runs, as Qt requires
        // that no QSqlDatabase for the name is still in use. Passing false keeps the lookup from
        // opening the file just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void GeneraldatabaseUser::connectToDatabase()
{
    qDebug() << "Hello from cpp";
}

bool GeneraldatabaseUser::openDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // The file name takes effect at the next open(), so it is set first.
    db.setDatabaseName(m_databaseFileName);
    return db.open();
}

bool GeneraldatabaseUser::saveDatafilepath(QString filepath)
{
    if (!openDatabase())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT * from userData"))) {
        // Ends the SELECT, so that it is no longer active on the table while the UPDATE runs.
        query.finish();
        QSqlQuery update(db);
        // Without a WHERE clause the path goes into each row; this code inserts a row just once,
        // when it creates the table.
        update.prepare(QStringLiteral("UPDATE userData SET filepath=?"));
        update.addBindValue(filepath);
        return update.exec();
    }
    QSqlQuery create(db);
    // Real is a column affinity in SQLite, not a strict type: a path that does not look like a
    // number stays text.
    create.exec(QStringLiteral("CREATE TABLE userData(filepath Real)"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO userData(filepath) VALUES(?)"));
    insert.addBindValue(filepath);
    return insert.exec();
}

bool GeneraldatabaseUser::readDatafilepath(QString)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    // An empty table makes next() return false, and m_filePath then keeps its earlier value.
    if (query.exec(QStringLiteral("SELECT * from userData")) && query.next()) {
        m_filePath = query.value(0).toString();
        qDebug() << m_filePath;
        qDebug() << "hello";
        return true;
    }
    return false;
}

QString GeneraldatabaseUser::updateFilepath()
{
    return m_filePath;
}

bool GeneraldatabaseUser::saveDataCombo(QString distance, QString area, QString speed, QString temperature)
{
    if (!openDatabase())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT * from userDataNew"))) {
        query.finish();
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE userDataNew SET distance=?, area=?, speed=?, temperature=?"));
        // The values are bound by position, so these four calls must follow the order of the
        // question marks.
        update.addBindValue(distance);
        update.addBindValue(area);
        update.addBindValue(speed);
        update.addBindValue(temperature);
        if (update.exec()) {
            qDebug() << "db is open function";
            return true;
        }
        qDebug() << "query fails function";
        return false;
    }
    QSqlQuery create(db);
    create.exec(QStringLiteral("CREATE TABLE userDataNew(distance Real, area Real, speed Real, temperature Real)"));
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO userDataNew(distance, area, speed, temperature) VALUES(?, ?, ?, ?)"));
    insert.addBindValue(distance);
    insert.addBindValue(area);
    insert.addBindValue(speed);
    insert.addBindValue(temperature);
    if (insert.exec()) {
        qDebug() << "query done function";
        return true;
    }
    return false;
}

bool GeneraldatabaseUser::readDataCombo(QString, QString, QString, QString)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT * from userDataNew")) && query.next()) {
        // The indexes rely on the column order of the CREATE TABLE in saveDataCombo, since the
        // query selects *.
        m_distance = query.value(0).toString();
        m_area = query.value(1).toString();
        m_speed = query.value(2).toString();
        m_temperature = query.value(3).toString();
        qDebug() << m_distance;
        qDebug() << m_area;
        qDebug() << m_speed;
        qDebug() << m_temperature;
        return true;
    }
    return false;
}

QString GeneraldatabaseUser::updateArea()
{
    return m_area;
}

QString GeneraldatabaseUser::updateSpeed()
{
    return m_speed;
}

QString GeneraldatabaseUser::updateDistance()
{
    return m_distance;
}

QString GeneraldatabaseUser::updateTemperature()
{
    return m_temperature;
}
