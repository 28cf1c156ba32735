// The mission altitude store in "readOstrel.db", and the link making sure of its table when it opens.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/myserialport.h"
#include "link/altitudesetup.h"
#include "app/planviewpresenter.h"
#include "settingsunits.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Looks at the file through a connection of the test's own, as another program would.
QStringList tablesInFile()
{
    QStringList tables;
    {
        // The connection has a name of its own, so neither the default connection nor the store's
        // one is replaced by this look at the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db.setDatabaseName(QStringLiteral("readOstrel.db"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (q.next())
                tables << q.value(0).toString();
        }
        db.close();
    }
    // Qt wants every QSqlDatabase and QSqlQuery of a connection gone before it is removed. The
    // inner block ends their lives first; without it Qt would warn that the connection is still in
    // use.
    QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    return tables;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and linkOpenCreatesTable needs to be the
// first. The tests share one database file, so rows written by one are still there for the next.
class TestAltitudeSetup : public QObject
{
    Q_OBJECT
private slots:
    void linkOpenCreatesTable();
    void roundTrip();
    void readBeforeConnectRunsNothing();
    void otherConnectionsDoNotMoveIt();
    void statusReopensAfterDisconnect();
    void pageStoresInDisplayUnits_data();
    void pageStoresInDisplayUnits();
    void planViewStartsAtTheStoredAltitude();
};

// Runs first: the working directory has no store yet.
void TestAltitudeSetup::linkOpenCreatesTable()
{
    // A file left in the working directory by an earlier run fails here, so the table found below
    // can only come from opening the link.
    QVERIFY(!QFile::exists(QStringLiteral("readOstrel.db")));
    FakeVehicle vehicle;
    vehicle.setParamAutoReply(false);
    const QString error = openTcpLink(MySerialPort::getInstance(), vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(tablesInFile().contains(QStringLiteral("MissionAltitude")));
    MySerialPort::getInstance()->closeSerialPort(0);
}

// The newest row wins: after 30 and then 45 a read gives 45. The getter returns what the instance
// last read, so a row written by another instance shows only after a new read.
void TestAltitudeSetup::roundTrip()
{
    AltitudeSetup store;
    store.connectToDatabase();
    store.createMissionAltitudeTable();
    QVERIFY(QFile::exists(QStringLiteral("readOstrel.db")));
    {
        // The store's own connection is looked up by name, which works because connectToDatabase
        // has registered it. The block ends the query before the store reads.
        QSqlQuery clear(QSqlDatabase::database(AltitudeSetup::connectionName));
        QVERIFY(clear.exec(QStringLiteral("DELETE FROM MissionAltitude")));
    }
    // Empty table: the value from before the read stays.
    store.readMissionAltitudeFromDatabase();
    QCOMPARE(store.getMissionAltitude(), 0);
    store.insertMissionAltitude(30);
    store.insertMissionAltitude(45);
    store.readMissionAltitudeFromDatabase();
    QCOMPARE(store.getMissionAltitude(), 45);
    // The table made again keeps its rows; another page's instance reads the same latest row.
    store.createMissionAltitudeTable();
    AltitudeSetup page;
    page.connectToDatabase();
    page.readMissionAltitudeFromDatabase();
    QCOMPARE(page.getMissionAltitude(), 45);
    // The insert takes a negative number as it is. The range of 1 to 10000 metres belongs to
    // storeMissionAltitude, tested further down.
    page.insertMissionAltitude(-12);
    store.readMissionAltitudeFromDatabase();
    QCOMPARE(store.getMissionAltitude(), -12);
}

// The table already holds 77 when the fresh instance reads, so the 0 it still reports shows that
// no query ran. Being connected counts per instance: the connection opened by the writer does not
// help the fresh one.
void TestAltitudeSetup::readBeforeConnectRunsNothing()
{
    AltitudeSetup writer;
    writer.connectToDatabase();
    writer.createMissionAltitudeTable();
    writer.insertMissionAltitude(77);

    AltitudeSetup fresh;
    fresh.readMissionAltitudeFromDatabase();
    fresh.insertMissionAltitude(99);
    QCOMPARE(fresh.getMissionAltitude(), 0);
    // An instance that never connected reports 0, while one that was connected and then closed
    // reopens and reports 1, as statusReopensAfterDisconnect shows.
    QCOMPARE(fresh.getstatusOfAltitude(), 0);
    fresh.connectToDatabase();
    fresh.readMissionAltitudeFromDatabase();
    QCOMPARE(fresh.getMissionAltitude(), 77); // the insert before connecting wrote nothing
}

// The second file has a table of the same name holding 1. A store that worked on the default
// connection would read that 1 instead of its own 55.
void TestAltitudeSetup::otherConnectionsDoNotMoveIt()
{
    AltitudeSetup store;
    store.connectToDatabase();
    store.createMissionAltitudeTable();
    store.insertMissionAltitude(55);
    // Another SQLite user registering its file on the default connection afterwards.
    {
        // Without a name argument addDatabase registers the default connection.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        other.setDatabaseName(QStringLiteral("other.db"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS MissionAltitude (ID INTEGER PRIMARY KEY, MissionALT INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO MissionAltitude (MissionALT) VALUES (1)")));
    }
    store.readMissionAltitudeFromDatabase();
    QCOMPARE(store.getMissionAltitude(), 55);
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

// Asking for the status is not a plain getter: on a closed connection it opens the file again, so
// the read after it works.
void TestAltitudeSetup::statusReopensAfterDisconnect()
{
    AltitudeSetup store;
    store.connectToDatabase();
    QCOMPARE(store.getstatusOfAltitude(), 1);
    store.dissConnectDatabase();
    // The false argument keeps the lookup from opening the connection, which it does by default
    // and which would spoil the check.
    QVERIFY(!QSqlDatabase::database(AltitudeSetup::connectionName, false).isOpen());
    store.insertMissionAltitude(5); // closed: nothing
    QCOMPARE(store.getstatusOfAltitude(), 1);
    store.readMissionAltitudeFromDatabase();
    QVERIFY(store.getMissionAltitude() != 5);
}

void TestAltitudeSetup::pageStoresInDisplayUnits_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("storedMeters"); // -1: refused
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("answer");
    const QString metres = "Please enter a mission altitude from 1 to 10000.";
    // The limits are 1 and 10000 metres in feet: 1 / 0.3048 is about 3.28 and 10000 / 0.3048 about
    // 32808.4.
    const QString feet = "Please enter a mission altitude from 3.28 to 32808.";
    QTest::newRow("metres") << "Meters" << "45" << 45 << 45.0 << QString();
    // Spaces around the number are accepted, and 45.6 is rounded to 46, which is also what the
    // page shows afterwards.
    QTest::newRow("metres, whole metres kept") << "Meters" << " 45.6 " << 46 << 46.0 << QString();
    // 100 ft are 30.48 m, stored as 30, so the page then shows about 98.43 ft and not the 100
    // typed.
    QTest::newRow("feet") << "Feets" << "100" << 30 << 30 / 0.3048 << QString();
    // 32808 ft are about 9999.88 m, which rounds to the upper limit of 10000.
    QTest::newRow("feet, highest") << "Feets" << "32808" << 10000 << 10000 / 0.3048 << QString();
    // 3 ft are 0.9144 m. That would round to 1, yet it is refused, so the range applies to the
    // value before rounding.
    QTest::newRow("feet, under a metre") << "Feets" << "3" << -1 << 0.0 << feet;
    QTest::newRow("metres, zero") << "Meters" << "0" << -1 << 0.0 << metres;
    QTest::newRow("metres, above the world") << "Meters" << "10001" << -1 << 0.0 << metres;
    QTest::newRow("metres, not a number") << "Meters" << "high" << -1 << 0.0 << metres;
    QTest::newRow("metres, empty") << "Meters" << "" << -1 << 0.0 << metres;
}

void TestAltitudeSetup::pageStoresInDisplayUnits()
{
    QFETCH(QString, distance);
    QFETCH(QString, typed);
    QFETCH(int, storedMeters);
    QFETCH(double, shown);
    QFETCH(QString, answer);
    // The units are shared settings and have to be set before storing, because the typed text is
    // read in the current distance unit.
    useDisplayUnits(distance, QStringLiteral("Meters/Seconds"));
    AltitudeSetup page;
    page.connectToDatabase();
    page.createMissionAltitudeTable();
    // A known row of 7 goes in first. Refused input must leave it as the newest row, and no
    // accepted case stores a 7.
    page.insertMissionAltitude(7);
    QCOMPARE(page.storeMissionAltitude(typed), answer);
    // What the file holds, read as another page would.
    AltitudeSetup other;
    other.connectToDatabase();
    other.readMissionAltitudeFromDatabase();
    QVERIFY(other.hasMissionAltitude());
    QCOMPARE(other.getMissionAltitude(), storedMeters < 0 ? 7 : storedMeters);
    // Refused rows carry 0.0 only to fill the column, so the shown value is compared for accepted
    // ones alone.
    if (storedMeters >= 0)
        QVERIFY(qAbs(page.missionAltitudeInDisplayUnit() - shown) < 1e-9);
}

void TestAltitudeSetup::planViewStartsAtTheStoredAltitude()
{
    useDisplayUnits(QStringLiteral("Feets"), QStringLiteral("Meters/Seconds"));
    AltitudeSetup page;
    QCOMPARE(page.storeMissionAltitude(QStringLiteral("100")), QString());
    // The plan view of a fresh start: no flight altitude chosen yet.
    SettingsHandler::getInstance()->setFlightAltitude(0);
    PlanViewPresenter plan;
    // 100 ft are stored as 30 m, and 30 / 0.3048 with six digits gives "98.4252".
    QCOMPARE(plan.defaultAltitude(), QString::number(30 / 0.3048, 'g', 6));
    // The page shows six digits of feet: what flies is within a micrometre of the 30 m stored.
    QVERIFY(qAbs(SettingsHandler::getInstance()->getFlightAltitudeMeters() - 30.0) < 1e-5);
    // Once chosen, the plan's altitude stays for later plan views of the run.
    plan.setDefaultAltitude(QStringLiteral("200"));
    // A second presenter takes the chosen 200 from the shared settings and does not go back to the
    // stored 30 m.
    QCOMPARE(PlanViewPresenter().defaultAltitude(), QStringLiteral("200"));
}

QTEST_MAIN(TestAltitudeSetup)
#include "tst_altitudesetup.moc"
