/*
 * Takes the WeatherDB singleton through reading its city list, prefix searches and choosing a
 * city, and checks the displayed list, the chosen name and its coordinates. An index given to
 * setData() counts in the list displayed at that moment, so the tests set that list with
 * loadSearchedCities() first. State carries over from test to test: the first one needs an
 * instance that has not read its list, and a later one expects the city its predecessor chose.
 */
#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "app/weatherdb.h"

// The city resource is built by tools/citydb/make_citydb.py; these are its names in table order.
static const QStringList kAllCities = {
    "Mumbai", "Pune", "Nasik", "Nashik Road", "Nagpur", "Aurangabad", "Bengaluru", "Mysuru",
    "New Delhi", "Nasirabad", "Jaipur", "Patna", "Aurangabad", "Nashville", "Memphis", "Nassau",
    "Karachi", "Nasirabad", "Munich", "Nuremberg"};

// Looks in the current directory of the process. The trailing wildcard also catches a side file or
// a second copy whose name merely begins with test.sqlite.
static QStringList workingCopies()
{
    return QDir::current().entryList({QStringLiteral("test.sqlite*")}, QDir::Files);
}

// The tests share the singleton and run in declaration order.
class TestWeatherDB : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay first, because the singleton offers these tests no way back to an unread list.
    // Choosing index 0 of an empty list must leave the name empty and both coordinates zero.
    void nothingChosenBeforeTheListIsRead()
    {
        WeatherDB *db = WeatherDB::getInstance();
        QVERIFY(db->getCityList().isEmpty());
        db->setData(0);
        QCOMPARE(db->getCityName(), QString());
        QCOMPARE(db->getLat(), 0.0);
        QCOMPARE(db->getLongd(), 0.0);
    }

    // The list is complete when the call returns and no signal announces it; listDataChanged
    // belongs to searches.
    void readCityListLoadsEveryNameInTableOrder()
    {
        WeatherDB *db = WeatherDB::getInstance();
        QSignalSpy changed(db, &WeatherDB::listDataChanged);
        db->readCityList();
        QCOMPARE(db->getCityList(), kAllCities);
        QCOMPARE(changed.count(), 0);
    }

    // Each search signals once, even the first one here, which leaves the full list as it was.
    // Three searches therefore give a count of three.
    void emptySearchRestoresTheFullList()
    {
        WeatherDB *db = WeatherDB::getInstance();
        QSignalSpy changed(db, &WeatherDB::listDataChanged);
        db->loadSearchedCities(QString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(db->getCityList(), kAllCities);

        db->loadSearchedCities(QStringLiteral("Mu"));
        QCOMPARE(db->getCityList(), QStringList({"Mumbai", "Munich"}));
        db->loadSearchedCities(QString());
        QCOMPARE(db->getCityList(), kAllCities);
        QCOMPARE(changed.count(), 3);
    }

    void prefixSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Matches keep table order, and Nasirabad appears twice because it has two rows and
        // duplicates are not merged.
        const QStringList nas = {"Nasik", "Nashik Road", "Nasirabad", "Nashville", "Nassau", "Nasirabad"};
        QTest::newRow("lower case") << "nas" << nas;
        QTest::newRow("upper case") << "NAS" << nas;
        QTest::newRow("mixed case") << "nAs" << nas;
        QTest::newRow("longer prefix") << "nashi" << QStringList({"Nashik Road"});
        QTest::newRow("whole name") << "Nasik" << QStringList({"Nasik"});
        QTest::newRow("not at the start") << "sik" << QStringList();
        QTest::newRow("nothing found") << "zzz" << QStringList();
        // The underscore stands for any single character, so N_s finds the same names as nas.
        QTest::newRow("wildcard of LIKE") << "N_s" << nas;
        QTest::newRow("quote in text") << "Nas' OR '1'='1" << QStringList();
    }

    void prefixSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        WeatherDB *db = WeatherDB::getInstance();
        QSignalSpy changed(db, &WeatherDB::listDataChanged);
        db->loadSearchedCities(text);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(db->getCityList(), expected);
    }

    // Index 0 is Nasik in the filtered list, though Mumbai is first in the table. Nassau adds a
    // negative longitude.
    void setDataLooksUpTheChosenCity()
    {
        WeatherDB *db = WeatherDB::getInstance();
        db->loadSearchedCities(QStringLiteral("nas"));
        db->setData(0);
        QCOMPARE(db->getCityName(), QStringLiteral("Nasik"));
        QCOMPARE(db->getLat(), 19.98);
        QCOMPARE(db->getLongd(), 73.8);

        db->loadSearchedCities(QStringLiteral("Nassau"));
        db->setData(0);
        QCOMPARE(db->getCityName(), QStringLiteral("Nassau"));
        QCOMPARE(db->getLat(), 25.05);
        QCOMPARE(db->getLongd(), -77.35);
    }

    // The index is 5, the first Aurangabad, but the lookup goes by name and ends with the
    // coordinates of the later row at 12.
    void repeatedNameTakesTheLastRow()
    {
        WeatherDB *db = WeatherDB::getInstance();
        db->loadSearchedCities(QString());
        db->setData(kAllCities.indexOf(QStringLiteral("Aurangabad")));
        QCOMPARE(db->getCityName(), QStringLiteral("Aurangabad"));
        QCOMPARE(db->getLat(), 24.75);
        QCOMPARE(db->getLongd(), 84.37);
    }

    void indexOutsideTheListKeepsTheNameAndLooksItUpAgain_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the end") << kAllCities.size();
        QTest::newRow("far out") << 100000;
    }

    // Latitude 1.0 and longitude 2.0 are markers: had setData() returned early on a bad index,
    // they would still be there. The table values coming back show that the kept name was looked
    // up again.
    void indexOutsideTheListKeepsTheNameAndLooksItUpAgain()
    {
        QFETCH(int, index);
        WeatherDB *db = WeatherDB::getInstance();
        db->loadSearchedCities(QString());
        db->setData(kAllCities.indexOf(QStringLiteral("Nasik")));
        db->setLat(1.0);
        db->setLongd(2.0);
        db->setData(index);
        QCOMPARE(db->getCityName(), QStringLiteral("Nasik"));
        QCOMPARE(db->getLat(), 19.98);
        QCOMPARE(db->getLongd(), 73.8);
    }

    // A search changes only the displayed list. Pune stays chosen, and the next test relies on
    // that.
    void laterSearchKeepsTheChoice()
    {
        WeatherDB *db = WeatherDB::getInstance();
        db->loadSearchedCities(QStringLiteral("pune"));
        db->setData(0);
        QCOMPARE(db->getCityName(), QStringLiteral("Pune"));
        db->loadSearchedCities(QStringLiteral("nag"));
        QCOMPARE(db->getCityList(), QStringList({"Nagpur"}));
        QCOMPARE(db->getCityName(), QStringLiteral("Pune"));
        QCOMPARE(db->getLat(), 18.52);
        QCOMPARE(db->getLongd(), 73.86);
    }

    void emptyDisplayedListLeavesTheNameAndFindsNothingNew()
    {
        WeatherDB *db = WeatherDB::getInstance();
        db->loadSearchedCities(QStringLiteral("zzz"));
        QVERIFY(db->getCityList().isEmpty());
        db->setData(0);
        QCOMPARE(db->getCityName(), QStringLiteral("Pune"));
        QCOMPARE(db->getLat(), 18.52);
    }

    // Earlier tests have already caused the one copy. Reading, searching and choosing again must
    // leave the same set of file names.
    void resourceIsCopiedOncePerProcess()
    {
        WeatherDB *db = WeatherDB::getInstance();
        const QStringList before = workingCopies();
        QCOMPARE(before.size(), 1);
        db->readCityList();
        db->loadSearchedCities(QStringLiteral("m"));
        db->setData(0);
        QCOMPARE(workingCopies(), before);
        // The copy is a faithful image of the resource.
        QFile copy(before.first());
        QFile resource(WeatherDB::resourcePath());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), resource.readAll());
    }
};

QTEST_GUILESS_MAIN(TestWeatherDB)
#include "tst_weatherdb.moc"
