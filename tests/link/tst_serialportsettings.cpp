// Serial parameter rows in "gcs31.db": the table, inserted rows, bound values, the shared
// connection, and an inert object when the file cannot be opened.

#include "link/serialportsettings.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// One stored line as the test reads it back. storedRows() fills it by position, so the fields must
// stand in the order of its SELECT list. The columns kept as QVariant are compared after toInt(),
// which accepts a number stored either as text or as an integer.
struct Row
{
    QString comPort;
    QVariant baudRate;
    QVariant dataBits;
    QString parity;
    QVariant stopBits;
    QString flowControl;
};

// Reads the file on a connection of the test's own.
QList<Row> storedRows()
{
    QList<Row> rows;
    {
        // The connection has a name of its own, so neither the program's shared connection nor the
        // default one is replaced. The inner block ends the life of the handle and the query
        // before removeDatabase(), which must not run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(QStringLiteral("gcs31.db"));
        // A file that does not open, or a SELECT that fails, gives an empty list and no test
        // failure here; callers notice it by the row count.
        if (db.open()) {
            QSqlQuery q(db);
            // The tests find new rows by position, counting on from the old number of rows, so the
            // order must be fixed by ID.
            q.exec(QStringLiteral("SELECT COM_Port, Baud_Rate, Data_Bits, Parity, Stop_Bits, Flow_Control "
                                  "FROM Settings ORDER BY ID"));
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1), q.value(2), q.value(3).toString(), q.value(4),
                             q.value(5).toString()});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return rows;
}

// Column names in table order, read from the schema and not from a query, so that an empty table
// still gives them. A missing table gives an empty list.
QStringList columnsOfSettings()
{
    QStringList columns;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema"));
        db.setDatabaseName(QStringLiteral("gcs31.db"));
        if (db.open()) {
            const QSqlRecord record = db.record(QStringLiteral("Settings"));
            for (int i = 0; i < record.count(); ++i)
                columns << record.fieldName(i);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema"));
    return columns;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them work on the same file in
// the working directory. The first needs the shared connection unopened and the second needs a
// table without rows; the later ones find rows left by earlier tests and therefore count from what
// they found.
class TestSerialPortSettings : public QObject
{
    Q_OBJECT

private slots:
    void unopenableFileLeavesObjectInert();
    void constructorCreatesTable();
    void everyCallAddsARow();
    void valuesAreStoredAsGiven_data();
    void valuesAreStoredAsGiven();
    void sharedConnectionSurvivesOtherDatabases();
};

// Runs first: the shared connection has not opened yet.
void TestSerialPortSettings::unopenableFileLeavesObjectInert()
{
    // A directory that bears the file's name makes the open fail. mkdir() also returns false when
    // the name is already taken, so a database left by an earlier run stops the test here.
    QVERIFY(QDir().mkdir(QStringLiteral("gcs31.db")));
    {
        SerialPortSettings settings;
        settings.readSettings(QStringLiteral("COM1"), 9600, "8", "0", "1", "0");
        // The false argument asks for the connection without opening it; the default would try to
        // open it and so disturb the state being checked.
        QVERIFY(!QSqlDatabase::database(SerialPortSettings::connectionName, false).isOpen());
    }
    // The name must be free again, because the next test expects a regular file to be created
    // there.
    QVERIFY(QDir().rmdir(QStringLiteral("gcs31.db")));
    QVERIFY(!QFile::exists(QStringLiteral("gcs31.db")));
}

void TestSerialPortSettings::constructorCreatesTable()
{
    SerialPortSettings settings;
    QVERIFY(QFile::exists(QStringLiteral("gcs31.db")));
    QCOMPARE(columnsOfSettings(),
             (QStringList{"ID", "COM_Port", "Baud_Rate", "Data_Bits", "Parity", "Stop_Bits", "Flow_Control"}));
    // The readSettings() call of the test before has left no row behind, and creating the table
    // adds none.
    QVERIFY(storedRows().isEmpty());
    // A second object finds the table in place.
    SerialPortSettings again;
    QCOMPARE(columnsOfSettings().size(), 7);
}

void TestSerialPortSettings::everyCallAddsARow()
{
    const int before = storedRows().size();
    SerialPortSettings settings;
    settings.readSettings(QStringLiteral("COM3"), 57600, "8", "0", "1", "0");
    // The same values a second time, on purpose: a call adds a row even when an equal one exists,
    // so three calls give before + 3.
    settings.readSettings(QStringLiteral("COM3"), 57600, "8", "0", "1", "0");
    settings.readSettings(QStringLiteral("COM4"), 115200, "7", "2", "2", "1");
    const QList<Row> rows = storedRows();
    QCOMPARE(rows.size(), before + 3);
    QCOMPARE(rows.at(before).comPort, QStringLiteral("COM3"));
    QCOMPARE(rows.at(before + 1).comPort, QStringLiteral("COM3"));
    QCOMPARE(rows.at(before + 2).comPort, QStringLiteral("COM4"));
    QCOMPARE(rows.at(before + 2).baudRate.toInt(), 115200);
    QCOMPARE(rows.at(before + 2).dataBits.toInt(), 7);
    QCOMPARE(rows.at(before + 2).parity, QStringLiteral("2"));
    QCOMPARE(rows.at(before + 2).stopBits.toInt(), 2);
    QCOMPARE(rows.at(before + 2).flowControl, QStringLiteral("1"));
}

void TestSerialPortSettings::valuesAreStoredAsGiven_data()
{
    QTest::addColumn<QString>("comPort");
    QTest::addColumn<QString>("parity");
    QTest::newRow("plain") << "/dev/ttyUSB0" << "0";
    // Texts from the link pages reach the statement only as bound values.
    QTest::newRow("quote") << "COM'5" << "Even's";
    // Both texts hold quotes or statement ends. They must come back character for character, and
    // the column count checked at the end of the test shows that the table is still there.
    QTest::newRow("statement text") << "x'); DROP TABLE Settings; --" << "0); DELETE FROM Settings; --";
    // These look like a named and a positional placeholder. Neither may be replaced by another
    // bound value, such as the 9600 given for the baud rate.
    QTest::newRow("placeholder text") << ":Baud_Rate" << "?";
    QTest::newRow("empty") << "" << "";
}

void TestSerialPortSettings::valuesAreStoredAsGiven()
{
    QFETCH(QString, comPort);
    QFETCH(QString, parity);
    const int before = storedRows().size();
    SerialPortSettings settings;
    settings.readSettings(comPort, 9600, "8", parity, "1", "0");
    const QList<Row> rows = storedRows();
    QCOMPARE(rows.size(), before + 1);
    QCOMPARE(rows.last().comPort, comPort);
    QCOMPARE(rows.last().parity, parity);
    QCOMPARE(rows.last().baudRate.toInt(), 9600);
    QCOMPARE(columnsOfSettings().size(), 7);
}

void TestSerialPortSettings::sharedConnectionSurvivesOtherDatabases()
{
    const int before = storedRows().size();
    { SerialPortSettings first; first.readSettings(QStringLiteral("A"), 9600, "8", "0", "1", "0"); }
    // Another part of the program opens its own SQLite file, also as the default connection.
    {
        // Without a name argument this becomes the application's default connection, which code
        // that relied on the default would then pick up by mistake.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        other.setDatabaseName(QStringLiteral("other.sqlite"));
        QVERIFY(other.open());
        // The table has the same name but a single column x, so an insert that landed in this file
        // could not store row B. The query is a temporary and is gone before the connection is
        // closed and removed.
        QSqlQuery(other).exec(QStringLiteral("CREATE TABLE Settings (x TEXT)"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    { SerialPortSettings second; second.readSettings(QStringLiteral("B"), 9600, "8", "0", "1", "0"); }
    const QList<Row> rows = storedRows();
    // Both rows are in the first file: the object made after the other database was removed still
    // writes through the shared connection.
    QCOMPARE(rows.size(), before + 2);
    QCOMPARE(rows.at(before).comPort, QStringLiteral("A"));
    QCOMPARE(rows.at(before + 1).comPort, QStringLiteral("B"));
}

QTEST_GUILESS_MAIN(TestSerialPortSettings)
#include "tst_serialportsettings.moc"
