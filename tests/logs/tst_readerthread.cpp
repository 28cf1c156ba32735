// The telemetry database reader on a small SQLite file: newest record by name, records by index,
// its own connection, and no move off the creating thread.

#include "logs/readerthread.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// The slots run in declaration order, so initTestCase fills the SQLite file once before either
// test reads it. The tests give the reader no path, so the file name and the table columns used
// here have to match what it opens.
class TestReaderThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lookUps();
    void ownConnectionAndThread();
};

void TestReaderThread::initTestCase()
{
    // The rows go in through a separate connection named "fill", so the default connection stays
    // unregistered, which ownConnectionAndThread checks.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName("readVantrel4.db");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE Parameters (PARAM_ID varchar(50), PARAM_INDEX INTEGER, PARAM_VALUE Float, "
                   "PARAM_COUNT INTEGER, PARAM_TYPE INTEGER, Timestamp DATETIME NOT NULL DEFAULT "
                   "(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')))"));
    QVERIFY(q.exec("INSERT INTO Parameters VALUES ('RTL_ALT', 3, 1500, 900, 9, '2024-01-01 10:00:00.000')"));
    // Same name and index as the row before but one day newer, so a lookup by name has to return
    // 2500 and not 1500.
    QVERIFY(q.exec("INSERT INTO Parameters VALUES ('RTL_ALT', 3, 2500, 900, 9, '2024-01-02 10:00:00.000')"));
    QVERIFY(q.exec("INSERT INTO Parameters VALUES ('WPNAV_SPEED', 7, 500, 900, 4, '2024-01-03 10:00:00.000')"));
    // This shares index 7 with the row above, which is why the lookup by index checks only the
    // WPNAV_ prefix.
    QVERIFY(q.exec("INSERT INTO Parameters VALUES ('WPNAV_ACCEL', 7, 250, 901, 2, '2024-01-04 10:00:00.000')"));
    db.close();
}

void TestReaderThread::lookUps()
{
    ReaderThread reader;
    reader.readFromDatabase("RTL_ALT");
    QCOMPARE(reader.getParamId(), QStringLiteral("RTL_ALT"));
    QCOMPARE(reader.getParamIndex(), 3);
    QCOMPARE(reader.getParamValue(), 2500.0f);
    QCOMPARE(reader.getParamCount(), 900);
    QCOMPARE(reader.getParamType(), 9);

    // An injected name is only a value: it matches nothing and changes nothing.
    reader.readFromDatabase("x' OR '1'='1");
    // Pasted into the query text, the condition would hold for every row and could bring back
    // another value, such as 250. The unchanged 2500 also shows that a lookup without a match
    // keeps the previous result.
    QCOMPARE(reader.getParamValue(), 2500.0f);

    reader.readSerialPortFromDatabase("7");
    QCOMPARE(reader.getParamIndex(), 7);
    QVERIFY(reader.getParamId().startsWith("WPNAV_"));
    QCOMPARE(reader.updateProgressBarValue(), 0.0001f);
}

void TestReaderThread::ownConnectionAndThread()
{
    const QThread::Priority before = QThread::currentThread()->priority();
    {
        ReaderThread a;
        ReaderThread b;
        QVERIFY(a.connectionName() != b.connectionName());
        QVERIFY(!QSqlDatabase::contains(QSqlDatabase::defaultConnection));
        QCOMPARE(a.thread(), QThread::currentThread());
        a.start();
        // The wait succeeds only if the started thread finishes within five seconds; b then reads
        // through its own connection after a has run.
        QVERIFY(a.wait(5000));
        b.readFromDatabase("WPNAV_SPEED");
        QCOMPARE(b.getParamValue(), 500.0f);
    }
    QCOMPARE(QThread::currentThread()->priority(), before);
    // Both readers were destroyed at the end of the block above, so by now no connection with
    // "ReaderThread" in its name may remain registered.
    QVERIFY(!QSqlDatabase::connectionNames().filter("ReaderThread").size());
}

QTEST_GUILESS_MAIN(TestReaderThread)
#include "tst_readerthread.moc"
