// The project page's plan list: publication order, searches and the current project.
#include "mission/selectplanbackend.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Exercises the plan list in its two stages: addPlanIntoList() collects entries, and addNewPlan()
// sorts them and publishes them to dataList(). Search results are kept apart and take the place of
// the published entries when one is added. The remaining tests cover how a given path is cut down
// to a project name, a plan name and the folder whose settings name the client. The backend is a
// singleton, so both lists are cleared before each test.
SelectPlanBackend *plans() { return SelectPlanBackend::getInstance(); }

// Reads entries through the Qt property system. A misspelt or missing property gives an empty
// string here, not an error.
QStringList names(const QList<QObject *> &list)
{
    QStringList out;
    for (QObject *o : list)
        out << o->property("name").toString();
    return out;
}

void add(const QString &name, const QString &time)
{
    plans()->addPlanIntoList(name, time, "1 Minutes Approx", "QuadCopter", "VantrelWorkspace/P/" + name, "Waypoint",
                             "No");
}

// The call that publishes. Its arguments add no entry of their own: four collected plans come out
// as exactly four.
void publish()
{
    plans()->addNewPlan("tempStr", "", "", "", "", "", "");
}
} // namespace

class TestSelectPlanBackend : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newestFirst();
    void publishingTwiceRepeatsEntries();
    void searchSurvivesClear();
    void entryFields();
    void projectName_data();
    void projectName();
    void currentProjectPlanName();
    void clientName();
};

// Two calls are needed because clearPlanList() leaves the collected search results in place.
void TestSelectPlanBackend::init()
{
    plans()->clearPlanList();
    plans()->clearSearchedList();
}

// Creation times order the list by time, not by text ("Mar" sorts before "Nov" as text, and
// "10:05 am" after "9:00 pm"); unreadable times go last.
void TestSelectPlanBackend::newestFirst()
{
    add("march", "Mar 05, 2021  2:03 pm");
    add("broken", "yesterday");
    add("november", "Nov 20, 2020  9:00 pm");
    add("marchMorning", "Mar 05, 2021  10:05 am");
    // Built after the adds, so the count of 1 belongs to publish() alone.
    QSignalSpy published(plans(), &SelectPlanBackend::dataListPropertyChanged);
    QVERIFY(plans()->dataList().isEmpty()); // collected, not yet published
    publish();
    QCOMPARE(published.count(), 1);
    QCOMPARE(names(plans()->dataList()), QStringList({"march", "marchMorning", "november", "broken"}));
}

// Publishing appends the collected entries and does not use them up, so one plan published twice
// is listed twice. clearPlanList() is what empties the published list.
void TestSelectPlanBackend::publishingTwiceRepeatsEntries()
{
    add("a", "Mar 05, 2021  2:03 pm");
    publish();
    publish();
    QCOMPARE(names(plans()->dataList()), QStringList({"a", "a"}));
}

void TestSelectPlanBackend::searchSurvivesClear()
{
    add("a", "Mar 05, 2021  2:03 pm");
    publish();
    plans()->addSearchedPlanIntoList("found", "", "", "", "", "", "");
    // The first search result pushes the published "a" out of the list.
    QCOMPARE(names(plans()->dataList()), QStringList({"found"}));
    plans()->clearPlanList();
    QVERIFY(plans()->dataList().isEmpty());
    QVERIFY(plans()->planList().isEmpty());
    plans()->addSearchedPlanIntoList("second", "", "", "", "", "", "");
    // "found" returns with "second" because the clear emptied only what was shown, not the search
    // results behind it.
    QCOMPARE(names(plans()->dataList()), QStringList({"found", "second"}));
}

void TestSelectPlanBackend::entryFields()
{
    // A different letter for each argument exposes any swap. "t" is no readable time, yet it is
    // kept as given.
    plans()->addPlanIntoList("n", "t", "d", "v", "f", "p", "r");
    publish();
    QObject *e = plans()->dataList().at(0);
    QCOMPARE(e->property("updateTime").toString(), QStringLiteral("t"));
    QCOMPARE(e->property("duration").toString(), QStringLiteral("d"));
    QCOMPARE(e->property("vehicleType").toString(), QStringLiteral("v"));
    QCOMPARE(e->property("filePath").toString(), QStringLiteral("f"));
    QCOMPARE(e->property("planType").toString(), QStringLiteral("p"));
    QCOMPARE(e->property("remarkStatus").toString(), QStringLiteral("r"));
    // No argument supplies an altitude, so it stays at 0.
    QCOMPARE(e->property("altitude").toDouble(), 0.0);
}

// The last part of the path is dropped: "a/b/c" becomes "a/b". A name of one part is kept whole,
// and a leading slash survives.
void TestSelectPlanBackend::projectName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("three parts") << "a/b/c" << "a/b";
    QTest::newRow("one part") << "a" << "a";
    QTest::newRow("leading slash") << "/a/b" << "/a";
}

void TestSelectPlanBackend::projectName()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    plans()->setProjectName(given);
    QCOMPARE(plans()->getProjectName(), stored);
}

// Only the leading workspace folder is removed; project and plan stay joined by the slash.
void TestSelectPlanBackend::currentProjectPlanName()
{
    plans()->setPlanName("VantrelWorkspace/p/q");
    QCOMPARE(plans()->getCurrentProjectPlanName(), QStringLiteral("p/q"));
}

void TestSelectPlanBackend::clientName()
{
    QVERIFY(QDir().mkpath("VantrelWorkspace/P"));
    QFile f("VantrelWorkspace/P/GeneralProjectSettings.json");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"projectDetails\":{\"clientName\":\"Acme\"}}");
    // Closing flushes the text to disk before the backend reads the file.
    f.close();
    // setProjectName() drops the final "A", which leaves the P folder where the settings were just
    // written.
    plans()->setProjectName("VantrelWorkspace/P/A");
    QCOMPARE(plans()->getClientName(), QStringLiteral("Acme"));
    // Here "Missing" is dropped, so the lookup falls on the workspace folder itself, where this
    // test writes no settings; the result is an empty name.
    plans()->setProjectName("VantrelWorkspace/Missing");
    QCOMPARE(plans()->getClientName(), QString());
}

QTEST_GUILESS_MAIN(TestSelectPlanBackend)
#include "tst_selectplanbackend.moc"
