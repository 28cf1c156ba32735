/*
 * Exercises the store that keeps one file path and four unit choices in "login.sqlite", through
 * its saves, its reads and its getters. Each test starts without the file, lets the class write,
 * then compares what the getters return and, in several tests, the raw rows fetched over a
 * separate connection. Order matters: a read works only on an object whose own save has already
 * opened the connection, and the getters are checked after a read has loaded them.
 */
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "app/generaldatabaseuser.h"

// Reads "login.sqlite" behind the class's back, on a connection of the test's own.
static QList<QVariantList> rowsOf(const QString &table, const QString &file = QStringLiteral("login.sqlite"))
{
    // The list stays empty for an unopenable file, a failed query and an empty table alike.
    QList<QVariantList> rows;
    {
        // The handle and the query live in an inner block because Qt wants every copy gone before
        // removeDatabase(); otherwise it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspector"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // A table name cannot be bound as a value, so it is joined into the statement. Pass
            // literals only.
            if (q.exec(QStringLiteral("SELECT * FROM ") + table)) {
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    rows << row;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspector"));
    return rows;
}

class TestGeneraldatabaseUser : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // QtTest calls init() before each test function and again before each data row, so no row
        // sees what another stored.
        QFile::remove(QStringLiteral("login.sqlite"));
        QFile::remove(QStringLiteral("other.sqlite"));
    }

    void pathRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("readBack");
        // An apostrophe would end an SQL string literal, so this passes only if the path is
        // handled as data.
        QTest::newRow("apostrophe") << QStringLiteral("C:/Users/pilot's files/plan.json")
                                    << QStringLiteral("C:/Users/pilot's files/plan.json");
        // The later rowsOf() check also shows that the table outlived this text.
        QTest::newRow("statement text") << QStringLiteral("x'); DROP TABLE userData; --")
                                        << QStringLiteral("x'); DROP TABLE userData; --");
        QTest::newRow("non-latin") << QStringLiteral("/home/пилот/план \"1\".json")
                                   << QStringLiteral("/home/пилот/план \"1\".json");
        // The column is declared REAL, so a numeric text comes back in its shortest numeric form.
        QTest::newRow("numeric text") << QStringLiteral("12.50") << QStringLiteral("12.5");
    }

    void pathRoundTrip()
    {
        QFETCH(QString, path);
        QFETCH(QString, readBack);
        {
            // init() removed the file, so this first save has to create the file, the table and
            // its single row.
            GeneraldatabaseUser db;
            QVERIFY(db.saveDatafilepath(path));
            QVERIFY(db.readDatafilepath(QString()));
            QCOMPARE(db.updateFilepath(), readBack);
        }
        // Survives the object: a new one reads it once its own save has opened the file.
        const auto rows = rowsOf(QStringLiteral("userData"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first().toString(), readBack);
    }

    void secondSaveUpdatesTheOneRow()
    {
        // The second save must replace the value: two saves leave one row holding "second", not
        // two rows.
        GeneraldatabaseUser db;
        QVERIFY(db.saveDatafilepath(QStringLiteral("first")));
        QVERIFY(db.saveDatafilepath(QStringLiteral("second")));
        const auto rows = rowsOf(QStringLiteral("userData"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first().toString(), QStringLiteral("second"));
        // The argument has no influence on the result: "ignored" goes in and "second" comes out.
        QVERIFY(db.readDatafilepath(QStringLiteral("ignored")));
        QCOMPARE(db.updateFilepath(), QStringLiteral("second"));
    }

    void emptyTableSaveSucceedsButStoresNothing()
    {
        {
            // Prepares a table that exists but has no row. The save then returns true although
            // nothing is stored, so only a following read tells whether a path is there.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prep"));
            raw.setDatabaseName(QStringLiteral("login.sqlite"));
            QVERIFY(raw.open());
            QSqlQuery q(raw);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE userData(filepath Real)")));
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prep"));

        GeneraldatabaseUser db;
        QVERIFY(db.saveDatafilepath(QStringLiteral("lost")));
        QVERIFY(rowsOf(QStringLiteral("userData")).isEmpty());
        QVERIFY(!db.readDatafilepath(QString()));
        QCOMPARE(db.updateFilepath(), QString());
    }

    void readingNeedsAnOpenConnection()
    {
        {
            GeneraldatabaseUser writer;
            QVERIFY(writer.saveDatafilepath(QStringLiteral("stored")));
            QVERIFY(writer.saveDataCombo(QStringLiteral("Meters"), QStringLiteral("Acres"),
                                         QStringLiteral("mps"), QStringLiteral("Celsius")));
        }
        GeneraldatabaseUser reader;
        // The file already holds both rows, yet a fresh object cannot read them, and its getters
        // stay empty.
        QVERIFY(!reader.readDatafilepath(QString()));
        QVERIFY(!reader.readDataCombo(QString(), QString(), QString(), QString()));
        QCOMPARE(reader.updateFilepath(), QString());
        QCOMPARE(reader.updateDistance(), QString());

        // The path save opens the connection; the unit row written earlier is then readable.
        QVERIFY(reader.saveDatafilepath(QStringLiteral("again")));
        QVERIFY(reader.readDataCombo(QString(), QString(), QString(), QString()));
        QCOMPARE(reader.updateDistance(), QStringLiteral("Meters"));
        QCOMPARE(reader.updateArea(), QStringLiteral("Acres"));
    }

    void unitRoundTrip()
    {
        GeneraldatabaseUser db;
        // Four different values, so a mix-up between columns would show. Numeric text is
        // normalised, "12.50" to "12.5", while "5" and the words come back unchanged.
        QVERIFY(db.saveDataCombo(QStringLiteral("12.50"), QStringLiteral("Meters"), QStringLiteral("5"),
                                 QStringLiteral("Celsius")));
        QVERIFY(db.readDataCombo(QString(), QString(), QString(), QString()));
        QCOMPARE(db.updateDistance(), QStringLiteral("12.5"));
        QCOMPARE(db.updateArea(), QStringLiteral("Meters"));
        QCOMPARE(db.updateSpeed(), QStringLiteral("5"));
        QCOMPARE(db.updateTemperature(), QStringLiteral("Celsius"));

        QVERIFY(db.saveDataCombo(QStringLiteral("Feet"), QStringLiteral("Hect's"), QStringLiteral("knots"),
                                 QStringLiteral("Fahrenheit")));
        QVERIFY(db.readDataCombo(QString(), QString(), QString(), QString()));
        QCOMPARE(db.updateDistance(), QStringLiteral("Feet"));
        QCOMPARE(db.updateArea(), QStringLiteral("Hect's"));
        QCOMPARE(db.updateSpeed(), QStringLiteral("knots"));
        QCOMPARE(db.updateTemperature(), QStringLiteral("Fahrenheit"));
        QCOMPARE(rowsOf(QStringLiteral("userDataNew")).size(), 1);
    }

    void otherConnectionsDoNotInterfere()
    {
        // Another database on the toolkit's default connection, holding a table of the same name.
        {
            // Without a connection name, addDatabase() uses Qt's default connection, the one a
            // query without an explicit database would fall back to.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
            other.setDatabaseName(QStringLiteral("other.sqlite"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE userData(filepath TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO userData VALUES('elsewhere')")));
        }

        GeneraldatabaseUser first;
        GeneraldatabaseUser second;
        // Qt replaces a connection when its name is added again, so two live objects need
        // different names.
        QVERIFY(first.connectionName() != second.connectionName());
        QVERIFY(first.saveDatafilepath(QStringLiteral("from first")));
        QVERIFY(second.saveDatafilepath(QStringLiteral("from second")));
        // The value comes from the shared file and not from what this object last saved, hence
        // "from second".
        QVERIFY(first.readDatafilepath(QString()));
        QCOMPARE(first.updateFilepath(), QStringLiteral("from second"));

        QCOMPARE(rowsOf(QStringLiteral("userData")).size(), 1);
        const auto others = rowsOf(QStringLiteral("userData"), QStringLiteral("other.sqlite"));
        QCOMPARE(others.size(), 1);
        QCOMPARE(others.first().first().toString(), QStringLiteral("elsewhere"));

        {
            // database() returns another handle to the same connection, so it too must go out of
            // scope before the removal below.
            QSqlDatabase other = QSqlDatabase::database();
            other.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    void unopenableFileFails()
    {
        // A directory in place of the file cannot be opened as a database.
        QVERIFY(QDir().mkdir(QStringLiteral("login.sqlite")));
        GeneraldatabaseUser db;
        QVERIFY(!db.saveDatafilepath(QStringLiteral("x")));
        QVERIFY(!db.saveDataCombo(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")));
        // init() removes files, not directories, so this one is taken away here. rmdir() also
        // succeeds only on an empty directory.
        QVERIFY(QDir().rmdir(QStringLiteral("login.sqlite")));
    }
};

// A core application is enough here: the SQL drivers are plugins and need one, but no window
// system.
QTEST_GUILESS_MAIN(TestGeneraldatabaseUser)
#include "tst_generaldatabaseuser.moc"
