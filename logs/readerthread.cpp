/*
 * Fetches parameter records from an SQLite file and keeps the latest one in fields for the
 * getters. The look-ups run in the calling thread, not in run(), which just logs the open flag.
 * Each first makes sure that the connection is open, then binds its key and copies the columns.
 * Both fill the same fields, so a second look-up overwrites the result of the first.
 */
#include "logs/readerthread.h"

#include <QAtomicInteger>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Qt keeps connections in a process-wide registry by name, so each instance needs a different one:
// "ReaderThread-0", then "ReaderThread-1". The atomic counter keeps names distinct when instances
// are made in several threads.
QString newConnectionName()
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("ReaderThread-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

ReaderThread::ReaderThread(QObject *) : QThread(nullptr), m_connectionName(newConnectionName())
{
    connectToDatabase();
}

ReaderThread::~ReaderThread()
{
    // Destroying a QThread that still runs aborts the program, so the end of run() is awaited
    // first.
    if (isRunning())
        wait();
    if (QSqlDatabase::contains(m_connectionName)) {
        // The handle is a temporary that is gone after this statement; one still alive at
        // removeDatabase would make Qt warn that the connection is in use. The false argument
        // avoids opening a closed connection just to close it.
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void ReaderThread::run()
{
    // The connection belongs to the thread that made it; only the flag is read here.
    qDebug() << "ReaderThread: database open" << bool(m_open.loadAcquire());
}

void ReaderThread::connectToDatabase()
{
    // A retry reuses the registered connection, since addDatabase with a known name would replace
    // it.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(QStringLiteral("readVantrel4.db"));
    db.setConnectOptions(QStringLiteral("-DTHREADSAFE=2"));
    if (db.open()) {
        m_open.storeRelease(1);
        qDebug() << "Connected to Database.";
    } else {
        m_open.storeRelease(0);
        qDebug() << "Failed to connect database";
    }
}

bool ReaderThread::ensureOpen()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        connectToDatabase();
    // Asks again because connectToDatabase reports no result; false means that the retry failed
    // too.
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void ReaderThread::readFromDatabase(QString param_ID)
{
    if (!ensureOpen())
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT PARAM_ID, PARAM_INDEX, PARAM_VALUE, PARAM_COUNT, PARAM_TYPE FROM Parameters "
                                 "WHERE PARAM_ID = ? ORDER BY PARAM_ID, Timestamp DESC LIMIT 1"));
    query.addBindValue(param_ID);
    // A failed query or an unknown name leaves the fields of the previous look-up in place.
    if (!query.exec() || !query.next())
        return;
    m_paramId = query.value(0).toString();
    m_paramIndex = query.value(1).toInt();
    m_paramValue = query.value(2).toFloat();
    m_paramCount = query.value(3).toInt();
    m_paramType = query.value(4).toInt();
}

void ReaderThread::readSerialPortFromDatabase(QString PARAM_INDEX)
{
    qDebug() << "Reading connected";
    if (!ensureOpen())
        return;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("SELECT PARAM_ID, PARAM_INDEX, PARAM_VALUE, PARAM_COUNT, PARAM_TYPE FROM Parameters "
                                 "WHERE PARAM_INDEX = ?"));
    query.addBindValue(PARAM_INDEX);
    if (!query.exec())
        return;
    // Each row replaces the one before: after three rows the fields hold the third.
    while (query.next()) {
        m_paramId = query.value(0).toString();
        m_paramIndex = query.value(1).toInt();
        m_paramValue = query.value(2).toFloat();
        m_paramCount = query.value(3).toInt();
        m_paramType = query.value(4).toInt();
        qDebug() << m_paramId << "ParamId";
        qDebug() << m_paramIndex << "index";
        qDebug() << m_paramValue << "value";
        qDebug() << m_paramCount << "count";
        qDebug() << m_paramType << "type";
    }
}
