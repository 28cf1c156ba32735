// Reading the workspace back into the project and plan lists: counts, pruning of unsaved plans,
// old-form settings, searches, and the plan entries the project pages show.
#include "mission/selectplanbackend.h"
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "testfiles.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

ProjectStructure *ps() { return ProjectStructure::getInstance(); }
ProjectModelHelper *helper() { return ProjectModelHelper::getInstance(); }
SelectPlanBackend *plans() { return SelectPlanBackend::getInstance(); }

// Sorted, so that these comparisons do not depend on the order of the list shown; the order is
// checked separately through projectPathList().
QStringList names(const QList<QObject *> &list)
{
    QStringList out;
    for (QObject *o : list)
        out << o->property("name").toString();
    out.sort();
    return out;
}

// Returns the first entry with the name, or null when none has it.
QObject *entry(const QList<QObject *> &list, const QString &name)
{
    for (QObject *o : list) {
        if (o->property("name").toString() == name)
            return o;
    }
    return nullptr;
}

// A plan folder: `mission` is the content of Mission.json (null: no file), `done` its completion.
void makePlan(const QString &folder, const QByteArray &mission, bool done, const QString &date = "Mar 05, 2021  2:03 pm")
{
    QVERIFY(QDir().mkpath(folder));
    writeFileOrFail(folder + "/planConfiguration.json",
             QStringLiteral("{\"projectDetails\":[{\"planCompletedStatus\":%1,\"dateTime\":\"%2\"}]}")
                 .arg(done ? 1 : 0)
                 .arg(date)
                 .toUtf8());
    // Tests for null and not for empty: "" writes a Mission.json of zero bytes, as for plan A3,
    // while QByteArray() writes no file, as for A4. Loading prunes both kinds.
    if (!mission.isNull())
        writeFileOrFail(folder + "/Mission.json", mission);
}

void makeSettings(const QString &project, const QString &client, const QString &date)
{
    QVERIFY(QDir().mkpath(project));
    writeFileOrFail(project + "/GeneralProjectSettings.json",
             QStringLiteral("{\"projectDetails\":{\"clientName\":\"%1\",\"dateTime\":\"%2\",\"projectName\":\"x\"}}")
                 .arg(client, date)
                 .toUtf8());
}

// 750 s of climb at 1 m/s: an estimate of 12.5 minutes.
const QByteArray kTwelveAndAHalfMinutes = "{\"waypoints\":[{\"lat\":12,\"lon\":77,\"alt\":750,\"speed\":1}]}";
// A mission without waypoints still counts as saved, because the file has content. Its flight
// estimate is 0 minutes.
const QByteArray kSaved = "{\"waypoints\":[]}";

// Gives the row in the list as last loaded, or -1 if the project is not in it. Sorting and
// searching change the rows, so look the row up again after each of them.
int rowOf(const QString &project)
{
    return ps()->projectPathList().indexOf("VantrelWorkspace/" + project);
}

} // namespace

// The tests build a small workspace on disk, load it through ProjectStructure, and read the
// results from two shared lists: ProjectModelHelper for projects and SelectPlanBackend for plans.
// Projects have to be loaded first, since the plan loaders take a row of the current project list.
// Loading also deletes unsaved plan folders, so it changes the disk as well as the lists.
class TestProjectLoading : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void projectsCountedAndPruned();
    void plansOfAProject();
    void planEntryTexts();
    void unknownProjectAndRow();
    void oldFormAndMissingSettings();
    void searchProjects();
    void searchPlans();
    void teamProjects();
    void sortingReloads();
    void pruningKeepsUnreadableSyncMetadata();
    void pruningWithoutSyncMetadataWritesNone();
    void flightTimeFollowsTheMissionFile();
};

// Workspace: A (A1 saved and done, A2 saved and open, A3 never saved, A4 without Mission.json),
// B (an empty folder), C (settings only, no plans).
void TestProjectLoading::init()
{
    QDir("VantrelWorkspace").removeRecursively();
    // The sync metadata lies beside the workspace and not inside it, so removing the workspace
    // does not remove it. A leftover would break pruningWithoutSyncMetadataWritesNone().
    QFile::remove("localWorkspaceMetaData.json");
    QFile::remove("localWorkspaceMetaData.json.bad");
    QVERIFY(QDir().mkpath("VantrelWorkspace/B"));
    makeSettings("VantrelWorkspace/A", "Acme Farms", "Jan 05, 2021  10:00:00");
    makePlan("VantrelWorkspace/A/A1", kTwelveAndAHalfMinutes, true);
    makePlan("VantrelWorkspace/A/A2", kSaved, false);
    makePlan("VantrelWorkspace/A/A3", "", false);
    makePlan("VantrelWorkspace/A/A4", QByteArray(), true);
    makeSettings("VantrelWorkspace/C", "", "Dec 01, 2020  08:00:00");
    // The helper keeps its sort method between tests, and rows depend on it.
    helper()->setSortMethod(0);
}

void TestProjectLoading::projectsCountedAndPruned()
{
    ps()->loadProjects();
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/A/A3"));
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/A/A4"));
    QVERIFY(QFileInfo::exists("VantrelWorkspace/A/A1"));
    QVERIFY(QFileInfo::exists("VantrelWorkspace/B")); // not listed, not removed

    // C is listed on the strength of its settings file alone, though it has no plans.
    QCOMPARE(names(helper()->dataList()), QStringList({"A", "C"}));
    QCOMPARE(names(helper()->gridDataList()), QStringList({"A", "C"}));
    QObject *a = entry(helper()->dataList(), "A");
    QVERIFY(a);
    // A1 is the completed flight and A2 the planned one. The pruned A4 was marked as completed
    // too, but it must not be counted.
    QCOMPARE(a->property("completedFlights").toInt(), 1);
    QCOMPARE(a->property("plannedFlights").toInt(), 1);
    QCOMPARE(a->property("clientName").toString(), QStringLiteral("Acme Farms"));
    QCOMPARE(a->property("projCreationDateTime").toString(), QStringLiteral("Jan 05, 2021  10:00:00"));
    QCOMPARE(a->property("icon").toString(), QStringLiteral("assets/map_placeholder.png"));
    QObject *c = entry(helper()->dataList(), "C");
    QCOMPARE(c->property("completedFlights").toInt(), 0);
    QCOMPARE(c->property("plannedFlights").toInt(), 0);

    QCOMPARE(ps()->getOverALLFlightsStatus(), 1);
    // The time comes from A1 alone: 750 s / 60 is 12.5 minutes. A2 is still open.
    QCOMPARE(ps()->getCompletedFlightsMinutes(), 12.5);
    QCOMPARE(ps()->getActiveProjectCount(), 2);
    // Greatest date text first ("Jan" above "Feb"), the path list in the order of the published list.
    QCOMPARE(ps()->projectPathList(), QStringList({"VantrelWorkspace/A", "VantrelWorkspace/C"}));
    QCOMPARE(helper()->dataList().at(0)->property("name").toString(), QStringLiteral("A"));

    // A snapshot of the latest plan becomes the project's picture.
    QVERIFY(QDir().mkpath("VantrelWorkspace/A/A2/Assets"));
    // Moves A2 to March 6, one day after A1, so that A2 is the latest plan and its picture is the
    // one chosen.
    writeFileOrFail("VantrelWorkspace/A/A2/planConfiguration.json",
             "{\"projectDetails\":[{\"planCompletedStatus\":0,\"dateTime\":\"Mar 06, 2021  2:03 pm\"}]}");
    writeFileOrFail("VantrelWorkspace/A/A2/Assets/planMap.png", "png");
    ps()->loadProjects();
    QCOMPARE(entry(helper()->dataList(), "A")->property("icon").toString(),
             QStringLiteral("File:VantrelWorkspace/A/A2/Assets/planMap.png"));
    QCOMPARE(ps()->getCompletedFlightsMinutes(), 12.5); // not summed across loads
}

// Three loaders fill the same plan list: loadPlans() with the open plans, loadCompletedPlans()
// with the finished ones, and loadAllPlans() with both. Each replaces what the previous one left
// there.
void TestProjectLoading::plansOfAProject()
{
    ps()->loadProjects();
    const int a = rowOf("A");
    QVERIFY(a >= 0);

    ps()->loadPlans(a);
    QCOMPARE(names(plans()->dataList()), QStringList({"A2"}));
    QCOMPARE(ps()->getCompletedFlightCount(), 1);
    QCOMPARE(ps()->getPlannedFlightCount(), 1);
    QCOMPARE(ps()->getProjectIndex(), a);
    QCOMPARE(ps()->getProjectName(), QStringLiteral("A"));

    ps()->loadAllPlans(a);
    QCOMPARE(names(plans()->dataList()), QStringList({"A1", "A2"}));
    // After loadAllPlans() the project name is the path with the workspace folder, after
    // loadPlans() the bare name. Code that reads it depends on which of the two ran last.
    QCOMPARE(ps()->getProjectName(), QStringLiteral("VantrelWorkspace/A"));

    ps()->loadCompletedPlans(a);
    QCOMPARE(names(plans()->dataList()), QStringList({"A1"}));

    // The overload taking a name finds the row itself and sets the project index to it.
    ps()->loadPlans(QStringLiteral("A"));
    QCOMPARE(names(plans()->dataList()), QStringList({"A2"}));
    QCOMPARE(ps()->getProjectIndex(), a);
}

void TestProjectLoading::planEntryTexts()
{
    writeFileOrFail("VantrelWorkspace/A/A2/Mission.json", kTwelveAndAHalfMinutes);
    // Mission type 2 is shown as "Spraying", and the vehicle type is passed on as written.
    writeFileOrFail("VantrelWorkspace/A/A2/MissionStatistics.json",
             "{\"missionStatistics\":[{\"missionType\":2,\"vehicleType\":\"Plane\"}]}");
    // With this file in the plan folder the entry's remark status is "Yes", even though the object
    // in it is empty.
    writeFileOrFail("VantrelWorkspace/A/A2/ResumeMission.json", "{}");
    ps()->loadProjects();
    ps()->loadPlans(rowOf("A"));
    QCOMPARE(plans()->dataList().size(), 1);
    QObject *p = plans()->dataList().at(0);
    QCOMPARE(p->property("name").toString(), QStringLiteral("A2"));
    QCOMPARE(p->property("updateTime").toString(), QStringLiteral("Mar 05, 2021  2:03 pm"));
    QCOMPARE(p->property("duration").toString(), QStringLiteral("12.5 Minutes Approx"));
    QCOMPARE(p->property("vehicleType").toString(), QStringLiteral("Plane"));
    QCOMPARE(p->property("filePath").toString(), QStringLiteral("VantrelWorkspace/A/A2"));
    QCOMPARE(p->property("planType").toString(), QStringLiteral("Spraying"));
    QCOMPARE(p->property("remarkStatus").toString(), QStringLiteral("Yes"));
}

void TestProjectLoading::unknownProjectAndRow()
{
    ps()->loadProjects();
    ps()->loadPlans(rowOf("A"));
    QCOMPARE(plans()->dataList().size(), 1);
    // An unknown name sets the index to -1 but keeps the plans on display, whereas an unknown row,
    // tried below, empties the list.
    ps()->loadPlans(QStringLiteral("Nope"));
    QCOMPARE(ps()->getProjectIndex(), -1);
    QCOMPARE(plans()->dataList().size(), 1); // left as it was

    // Taken after loading, when pruning is already done, so any later difference would come from
    // the calls with a bad row.
    const QStringList before = QDir("VantrelWorkspace").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Two projects are loaded, A and C, so the valid rows are 0 and 1, and 2 is the first one past
    // the end.
    for (int row : {-1, 2, 99}) {
        ps()->loadPlans(row);
        QVERIFY(plans()->dataList().isEmpty());
        ps()->loadAllPlans(row);
        QVERIFY(plans()->dataList().isEmpty());
        ps()->loadCompletedPlans(row);
        QVERIFY(plans()->dataList().isEmpty());
    }
    QCOMPARE(QDir("VantrelWorkspace").entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
}

// An old-form settings file gives the old date and no client; a project without settings file
// does not inherit the texts of the project read before it.
void TestProjectLoading::oldFormAndMissingSettings()
{
    QVERIFY(QDir("VantrelWorkspace/C").removeRecursively());
    QVERIFY(QDir().mkpath("VantrelWorkspace/Old"));
    writeFileOrFail("VantrelWorkspace/Old/GeneralProjectSettings.json",
             "[{\"ProjectDetails\":{\"Client_Name\":\"Z\",\"Date and Time\":\"Dec 24, 2019  11:11:11\"}}]");
    makePlan("VantrelWorkspace/Old/P", kSaved, false);
    // The saved plan gives this project something to be listed for; an empty folder such as B is
    // left out of the list.
    makePlan("VantrelWorkspace/NoSettings/P", kSaved, false);
    ps()->loadProjects();
    QObject *old = entry(helper()->dataList(), "Old");
    QVERIFY(old);
    QCOMPARE(old->property("projCreationDateTime").toString(), QStringLiteral("Dec 24, 2019  11:11:11"));
    // The old form does hold a client, "Z" under Client_Name, but only the date is taken over from
    // it.
    QCOMPARE(old->property("clientName").toString(), QString());
    QObject *none = entry(helper()->dataList(), "NoSettings");
    QVERIFY(none);
    QCOMPARE(none->property("clientName").toString(), QString());
    QCOMPARE(none->property("projCreationDateTime").toString(), QString());
}

void TestProjectLoading::searchProjects()
{
    ps()->loadProjects();
    // Matches the client "Acme Farms" regardless of case. The project name A does not contain the
    // text, so the hit comes from the client.
    ps()->loadSearchedProjects(QStringLiteral("acme"));
    QCOMPARE(names(helper()->dataList()), QStringList({"A"}));
    // The path list shrinks together with the list shown. If it did not, row 0 of a search result
    // could open a different project.
    QCOMPARE(ps()->projectPathList(), QStringList({"VantrelWorkspace/A"}));
    // A row of the search result opens that project.
    ps()->loadPlans(0);
    QCOMPARE(names(plans()->dataList()), QStringList({"A2"}));

    ps()->loadSearchedProjects(QStringLiteral("zzz"));
    QVERIFY(helper()->dataList().isEmpty());
    QCOMPARE(ps()->getActiveProjectCount(), 0);

    // An empty search text brings all projects back, in contrast to the plan search, where it
    // changes nothing.
    ps()->loadSearchedProjects(QString());
    QCOMPARE(names(helper()->dataList()), QStringList({"A", "C"}));
    QCOMPARE(ps()->projectPathList(), QStringList({"VantrelWorkspace/A", "VantrelWorkspace/C"}));
}

void TestProjectLoading::searchPlans()
{
    makePlan("VantrelWorkspace/A/Orchard", kSaved, false);
    ps()->loadProjects();
    ps()->loadAllPlans(rowOf("A"));
    QCOMPARE(plans()->dataList().size(), 3);

    // Part of a name is enough, and case does not matter.
    ps()->loadSearchedPlans(QStringLiteral("orch"));
    QCOMPARE(names(plans()->dataList()), QStringList({"Orchard"}));
    ps()->loadSearchedPlans(QString()); // the list shown stays
    QCOMPARE(names(plans()->dataList()), QStringList({"Orchard"}));

    ps()->loadSearchedPlans(QStringLiteral("nothing"));
    QVERIFY(plans()->dataList().isEmpty());
    // The search works on the plans currently listed and not on the disk. The previous search left
    // none, so even "a", which occurs in all three names, finds nothing.
    ps()->loadSearchedPlans(QStringLiteral("a"));
    QVERIFY(plans()->dataList().isEmpty()); // nothing left to search until the plans are loaded again
    ps()->loadAllPlans(rowOf("A"));
    ps()->loadSearchedPlans(QStringLiteral("a"));
    QCOMPARE(names(plans()->dataList()), QStringList({"A1", "A2", "Orchard"}));
}

// Names from the team list that would climb out of the workspace are not listed, and nothing
// outside the workspace is pruned.
void TestProjectLoading::teamProjects()
{
    // This folder has no Mission.json and would be pruned as an unsaved plan if "../outside" were
    // accepted as a project.
    QVERIFY(QDir().mkpath("outside/unsaved"));
    writeFileOrFail("outside/unsaved/planConfiguration.json", "{}");
    // Lies directly in the workspace, so it would be pruned as an unsaved plan if the workspace
    // itself were taken for a project.
    QVERIFY(QDir().mkpath("VantrelWorkspace/unsavedPlan"));
    // Only A and Missing are kept. Missing has no folder but is still listed, while names that
    // leave the workspace or contain a line break or tab are dropped.
    ps()->loadTeamsProject({"A", "..", "../outside", "/tmp", "Missing", "new\nline", "tab\tname"});
    QCOMPARE(names(helper()->dataList()), QStringList({"A", "Missing"}));
    QVERIFY(QFileInfo::exists("outside/unsaved/planConfiguration.json"));
    QVERIFY(QFileInfo::exists("VantrelWorkspace/unsavedPlan"));
    QVERIFY(QFileInfo::exists("VantrelWorkspace/B"));
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/A/A3"));
    QCOMPARE(ps()->getOverALLFlightsStatus(), 1);
}

// There is no call to loadProjects() here: setting the method has to reload the list by itself.
// Method 1 puts C, dated Dec 01, 2020, before A, dated Jan 05, 2021, and method 0 reverses that.
void TestProjectLoading::sortingReloads()
{
    ps()->setSortingMethod(1);
    QCOMPARE(ps()->projectPathList(), QStringList({"VantrelWorkspace/C", "VantrelWorkspace/A"}));
    ps()->setSortingMethod(0);
    QCOMPARE(ps()->projectPathList(), QStringList({"VantrelWorkspace/A", "VantrelWorkspace/C"}));
}

// The unsaved plan A3 is pruned at load; its sync entry cannot be marked in a file that does not parse.
void TestProjectLoading::pruningKeepsUnreadableSyncMetadata()
{
    // The text breaks off after a comma inside the array, so it cannot be parsed.
    const QByteArray broken = "{\"metadata\":[{\"path\":\"./VantrelWorkspace/A/A1/Mission.json\",";
    writeFileOrFail("localWorkspaceMetaData.json", broken);
    ps()->loadProjects();
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/A/A3"));
    // The unreadable content is kept byte for byte under a second name, and a new file with an
    // empty metadata list takes its place. Pruning itself goes ahead regardless.
    QFile kept("localWorkspaceMetaData.json.bad");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), broken);
    QFile fresh("localWorkspaceMetaData.json");
    QVERIFY(fresh.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(fresh.readAll()).object(), QJsonObject({{"metadata", QJsonArray()}}));
}

// Pruning has nothing to mark when there is no metadata file, and it must not create one.
void TestProjectLoading::pruningWithoutSyncMetadataWritesNone()
{
    ps()->loadProjects();
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/A/A3"));
    QVERIFY(!QFileInfo::exists("localWorkspaceMetaData.json"));
    QVERIFY(!QFileInfo::exists("localWorkspaceMetaData.json.bad"));
}

// The list keeps each plan's estimate while its mission file is unchanged, and reads a changed
// file afresh, even one of the same size.
void TestProjectLoading::flightTimeFollowsTheMissionFile()
{
    // Does a full reload each time, as the project page would. A2 is the only open plan of A, so
    // it is entry 0. If the list is empty, value(0) is null and the result an empty text, which
    // fails the comparison without a crash.
    const auto duration = [] {
        ps()->loadProjects();
        ps()->loadPlans(rowOf("A"));
        return plans()->dataList().value(0) ? plans()->dataList().at(0)->property("duration").toString() : QString();
    };
    const QString mission = "VantrelWorkspace/A/A2/Mission.json";
    writeFileOrFail(mission, kTwelveAndAHalfMinutes);
    QCOMPARE(duration(), QStringLiteral("12.5 Minutes Approx"));
    // The mission file has not changed since the first call, so the kept estimate must give the
    // same text.
    QCOMPARE(duration(), QStringLiteral("12.5 Minutes Approx"));

    QByteArray quarter = kTwelveAndAHalfMinutes;
    // Replaces three digits with three digits, so the file size stays the same and only the
    // modification time can reveal the change. 375 s is 6.25 minutes.
    quarter.replace("\"alt\":750", "\"alt\":375");
    QCOMPARE(quarter.size(), kTwelveAndAHalfMinutes.size());
    const QDateTime before = QFileInfo(mission).lastModified();
    writeFileOrFail(mission, quarter);
    {
        QFile f(mission);
        // ReadWrite keeps the content, where WriteOnly alone would cut the file to nothing. The
        // file has to be open for setFileTime(), and the block closes it before the next load.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The rewrite may follow the first one so closely that both get the same time stamp, so
        // the time is moved two seconds ahead.
        QVERIFY(f.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime));
    }
    QCOMPARE(duration(), QStringLiteral("6.25 Minutes Approx"));

    // Here the size changes as well: 1500 s of climb is 25 minutes.
    writeFileOrFail(mission, "{\"waypoints\":[{\"lat\":12,\"lon\":77,\"alt\":1500,\"speed\":1}]}");
    QCOMPARE(duration(), QStringLiteral("25 Minutes Approx"));
    // Removing the file and writing it anew must not bring back the old estimate; without
    // waypoints it is 0.
    QFile::remove(mission);
    writeFileOrFail(mission, kSaved);
    QCOMPARE(duration(), QStringLiteral("0 Minutes Approx"));
}

QTEST_GUILESS_MAIN(TestProjectLoading)
#include "tst_projectloading.moc"
