// The home page's project lists: sorting, the recent grid, search results, plan counts as shown,
// the flight-time text and the release of entries that left every list.
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "project/resentprojectmodel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The helper is a process-wide singleton, so lists, sort method and figures left by one test are
// still there in the next; init() puts them back.
ProjectModelHelper *helper() { return ProjectModelHelper::getInstance(); }

// Reads the name through the property system because the published lists hold plain QObject
// pointers. An object without that property would give an empty string, which then fails the
// comparison.
QStringList names(const QList<QObject *> &list)
{
    QStringList out;
    for (QObject *o : list)
        out << o->property("name").toString();
    return out;
}

// Objects passed to deleteLater() are destroyed when a DeferredDelete event is delivered, and no
// event loop runs inside a test function. The null receiver delivers those events for each waiting
// object.
void dropDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Qt Test calls init() before each test function and before each data row, so a row starts from
// empty lists.
class TestProjectModelHelper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void sortedByDate_data();
    void sortedByDate();
    void recentGridHoldsFirstFive();
    void planCountsAsShown();
    void searchResultsReplaceTheList();
    void hours_data();
    void hours();
    void figures();
    void entriesReleasedWhenUnlisted();
};

void TestProjectModelHelper::init()
{
    // sortedByDate() ends on its row with method 7, so the sort method has to be set back as well
    // as the lists.
    helper()->setSortMethod(0);
    helper()->clearLoadedList();
    helper()->clearSearchedList();
    helper()->clearProjectList();
    ProjectStructure::getInstance()->clearProjectPathList();
    // Destroys entries released by the clears now, so none of them lives on into the test that
    // follows.
    dropDeferredDeletes();
}

void TestProjectModelHelper::sortedByDate_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("order");
    // By the time the text stands for: "Mar 01, 2020" comes after "Jan 05, 2021", though its text
    // is the greater; a text that reads as no time follows, in text order.
    QTest::newRow("newest first") << 0 << QStringList({"Jan2021", "March2020", "Apr2019", "Zebra", "Older"});
    QTest::newRow("oldest first") << 1 << QStringList({"Apr2019", "March2020", "Jan2021", "Older", "Zebra"});
    // Neither 0 nor 1 sorts: the expected order is the order in which sortedByDate() adds the
    // projects.
    QTest::newRow("load order") << 7 << QStringList({"Jan2021", "Zebra", "March2020", "Older", "Apr2019"});
}

// Two of the five texts, "zebra" and "2018-01-01", do not read as times. They stay behind the
// dated ones in both directions, but swap with each other: "zebra" is the greater text, so it
// leads under method 0 and trails under method 1.
void TestProjectModelHelper::sortedByDate()
{
    QFETCH(int, method);
    QFETCH(QStringList, order);
    helper()->setSortMethod(method);
    helper()->addProjectsIntoList("Jan2021", "", "Jan 05, 2021  10:00:00", "i", 0, 0);
    helper()->addProjectsIntoList("Zebra", "", "zebra", "i", 0, 0);
    helper()->addProjectsIntoList("March2020", "", "Mar 01, 2020  09:00:00", "i", 0, 0);
    helper()->addProjectsIntoList("Older", "", "2018-01-01", "i", 0, 0);
    helper()->addProjectsIntoList("Apr2019", "", "Apr 10, 2019  09:00:00", "i", 0, 0);
    // Created after the five loads, so the single signal counted belongs to addNewProject() alone.
    QSignalSpy published(helper(), &ProjectModelHelper::dataListPropertyChanged);
    helper()->addNewProject();
    QCOMPARE(published.count(), 1);
    QCOMPARE(names(helper()->dataList()), order);
    // A row of the published list is a row of the path list the loaders and deletion use.
    QStringList paths;
    for (const QString &n : order)
        paths << "VantrelWorkspace/" + n;
    QCOMPARE(ProjectStructure::getInstance()->projectPathList(), paths);
    QCOMPARE(helper()->getProjectListCount(), 5);
}

void TestProjectModelHelper::recentGridHoldsFirstFive()
{
    // The day is padded to two digits, giving "Jan 01, 2021" to "Jan 08, 2021", so P8 is the
    // newest and P1 the oldest.
    for (int i = 1; i <= 8; ++i)
        helper()->addProjectsIntoList(QString("P%1").arg(i), "", QString("Jan %1, 2021").arg(i, 2, 10, QChar('0')),
                                      "i", 0, 0);
    helper()->addNewProject();
    QSignalSpy grid(helper(), &ProjectModelHelper::gridDataListPropertyChanged);
    helper()->addRecentProjectIntoList();
    // One signal per rebuild, not one per tile, and the full list keeps its eight entries.
    QCOMPARE(grid.count(), 1);
    QCOMPARE(helper()->dataList().size(), 8);
    QCOMPARE(names(helper()->gridDataList()), QStringList({"P8", "P7", "P6", "P5", "P4"}));
    for (QObject *o : helper()->gridDataList())
        QVERIFY(qobject_cast<ResentProjectModel *>(o));
    // Rebuilt, not appended to.
    helper()->addRecentProjectIntoList();
    QCOMPARE(helper()->gridDataList().size(), 5);
}

// The loader hands (open count, done count); the list, the grid and the search results all show
// completedFlights = open plans and plannedFlights = done plans.
void TestProjectModelHelper::planCountsAsShown()
{
    // The two counts differ on purpose: with equal numbers a swap between open and done would pass
    // unnoticed.
    helper()->addProjectsIntoList("P", "Client", "d", "i", 1, 2);
    helper()->addNewProject();
    helper()->addRecentProjectIntoList();
    QObject *listed = helper()->dataList().at(0);
    QObject *tile = helper()->gridDataList().at(0);
    for (QObject *o : {listed, tile}) {
        QCOMPARE(o->property("completedFlights").toInt(), 1);
        QCOMPARE(o->property("plannedFlights").toInt(), 2);
        QCOMPARE(o->property("clientName").toString(), QStringLiteral("Client"));
        QCOMPARE(o->property("projCreationDateTime").toString(), QStringLiteral("d"));
        QCOMPARE(o->property("icon").toString(), QStringLiteral("i"));
    }
    // Feeds a loaded entry's own getters back in as a search result, so the pair 1 and 2 has to
    // survive the round trip without changing places.
    const ProjectModel *loaded = helper()->loadedList().at(0);
    helper()->addSearchedProjectIntoList(loaded->name(), loaded->clientName(), loaded->projCreationDateTime(),
                                         loaded->icon(), loaded->completedFlights(), loaded->plannedFlights());
    helper()->updateProjectModel();
    QCOMPARE(helper()->dataList().at(0)->property("completedFlights").toInt(), 1);
    QCOMPARE(helper()->dataList().at(0)->property("plannedFlights").toInt(), 2);
}

void TestProjectModelHelper::searchResultsReplaceTheList()
{
    helper()->addProjectsIntoList("A", "", "d", "i", 0, 0);
    helper()->addProjectsIntoList("B", "", "d", "i", 0, 0);
    helper()->addNewProject();
    QCOMPARE(helper()->getProjectListCount(), 2);

    QSignalSpy published(helper(), &ProjectModelHelper::dataListPropertyChanged);
    // Publishing an empty result replaces the two entries shown before, and the project count
    // follows the published list rather than the loaded one.
    helper()->updateProjectModel(); // a search without results
    QCOMPARE(published.count(), 1);
    QCOMPARE(helper()->getProjectListCount(), 0);

    helper()->addSearchedProjectIntoList("B", "", "d", "i", 0, 0);
    helper()->updateProjectModel();
    helper()->updateProjectModel(); // already published: announced again all the same
    QCOMPARE(published.count(), 3);
    QCOMPARE(names(helper()->dataList()), QStringList({"B"}));

    // Clearing announces itself too: one signal for the empty search, two for the repeated result
    // and one here make four.
    helper()->clearProjectList();
    QCOMPARE(published.count(), 4);
    QCOMPARE(helper()->getProjectListCount(), 0);
}

// Minutes are cut to whole minutes, not rounded: 125.7 becomes 125, which is 2 hours and 5
// minutes, and 59.99 stays at 59 instead of turning into "01:00". Hours do not wrap at a day and
// may take three digits, as 6000 / 60 = 100 shows.
void TestProjectModelHelper::hours_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("125.7") << 125.7 << "02:05";
    QTest::newRow("zero") << 0.0 << "00:00";
    QTest::newRow("6000") << 6000.0 << "100:00";
    QTest::newRow("59.99") << 59.99 << "00:59";
    QTest::newRow("61") << 61.0 << "01:01";
}

void TestProjectModelHelper::hours()
{
    QFETCH(double, minutes);
    QFETCH(QString, text);
    helper()->setSoftwareFlightStatus(0, 0, minutes, 0);
    QCOMPARE(helper()->property("hours").toString(), text);
}

void TestProjectModelHelper::figures()
{
    QStringList order;
    ProjectModelHelper *h = helper();
    // The lambdas capture the local order list by reference, while the helper and the test object
    // outlive this function. The connections are kept so they can be cut before that list goes
    // away.
    QList<QMetaObject::Connection> c;
    c << connect(h, &ProjectModelHelper::completedPropertyChanged, this, [&] { order << "completed"; });
    c << connect(h, &ProjectModelHelper::activePropertyChanged, this, [&] { order << "active"; });
    c << connect(h, &ProjectModelHelper::hoursPropertyChanged, this, [&] { order << "hours"; });
    c << connect(h, &ProjectModelHelper::warningPropertyChanged, this, [&] { order << "warnings"; });
    h->setSoftwareFlightStatus(3, 4, 90.0, 5);
    for (const QMetaObject::Connection &one : c)
        disconnect(one);
    // Fixes the order of the four signals as well as the fact that each is sent once per call.
    QCOMPARE(order, QStringList({"completed", "active", "hours", "warnings"}));
    QCOMPARE(h->property("completed").toInt(), 3);
    QCOMPARE(h->property("active").toInt(), 4);
    QCOMPARE(h->property("warnings").toInt(), 5);
    QCOMPARE(h->property("hours").toString(), QStringLiteral("01:30"));
}

// The published and the loaded entry are separate objects, so clearing one list must not destroy
// the other's. QPointer turns null when its object is destroyed, which makes the release visible.
void TestProjectModelHelper::entriesReleasedWhenUnlisted()
{
    helper()->addProjectsIntoList("A", "", "d", "i", 0, 0);
    helper()->addNewProject();
    QPointer<QObject> published = helper()->dataList().at(0);
    QPointer<ProjectModel> loaded = helper()->loadedList().at(0);
    helper()->clearProjectList();
    dropDeferredDeletes();
    QVERIFY(published.isNull());
    QVERIFY(!loaded.isNull()); // still in the loaded list

    // With the loaded list emptied as well nothing lists the entry any longer, and after the flush
    // it has to be gone.
    helper()->clearLoadedList();
    helper()->clearProjectList();
    dropDeferredDeletes();
    QVERIFY(loaded.isNull());
}

// Runs with a core application only, since these tests handle objects and text but no windows.
QTEST_GUILESS_MAIN(TestProjectModelHelper)
#include "tst_projectmodelhelper.moc"
