// Workspace tree: projects and plans on disk, their settings files, refusals, deletion, paths,
// flight id, old-form settings and the map snapshot.
#include "app/styleglobalconsts.h"
#include "fakescreengeometrysource.h"
#include "mission/selectplanbackend.h"
#include "project/plansnapshot.h"
#include "project/projectstructure.h"
#include "sync/flightnotifications.h"
#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The singleton keeps its plan folder, flight id and settings date across tests. clean() empties
// just its project path list, so a test must set whatever other state it relies on.
ProjectStructure *ps() { return ProjectStructure::getInstance(); }

// Hidden entries count too, so a stray dot file fails a comparison. A folder that does not exist
// gives the same empty list as an empty one; where the difference matters, a test checks isDir()
// first.
QStringList entries(const QString &dir)
{
    QStringList list = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

// Every path below the folder, relative to it, so a refusal can be shown to leave it as it was.
QStringList tree(const QString &dir)
{
    // The System flag brings in dangling links as well, and links to folders are listed but not
    // entered, since the iterator is not told to follow them.
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A missing file, broken JSON or an array at the root all give an empty object here. Lookups then
// return their defaults, which is why some checks below pass -1 as the default.
QJsonObject object(const QString &path)
{
    return QJsonDocument::fromJson(readFileBytes(path)).object();
}

QStringList sortedKeys(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

// The braced, lower-case text of a version 4 UUID: the third group starts with the version digit 4
// and the fourth with 8, 9, a or b for the variant.
const QRegularExpression kFlightId(QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}$"));

} // namespace

// The tests work on real files below the current directory, addressed by relative paths, so they
// depend on that directory being writable and not changing during the run.
class TestProjectStructure : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order declared here, so this one has to stay ahead of the
    // tests that create plans: the plan folder they leave in the singleton is not reset.
    void planPathWithoutPlan();
    void init();
    void newProjectWritesItsFiles();
    void refusedProjectNames_data();
    void refusedProjectNames();
    void existingProjectIsRefused();
    void projectNeedsWorkspace();
    void planInExistingProject();
    void refusedPlansInExistingProject_data();
    void refusedPlansInExistingProject();
    void planFolderPath();
    void defaultProjects();
    void deletePlanAndProject();
    void deletionStaysInsideWorkspace_data();
    void deletionStaysInsideWorkspace();
    void deleteWorkspace();
    void flightIds();
    void planFilePaths_data();
    void planFilePaths();
    void checkVersion_data();
    void checkVersion();
    void oldProjectDate_data();
    void oldProjectDate();
    void snapshotSquare_data();
    void snapshotSquare();
    void snapshotFile();

private:
    // Declared outside the slots section, otherwise Qt Test would run it as a test of its own.
    void clean();
};

// Besides the workspace, some tests write into the current directory itself: the link target
// "outside", the metadata file, and a settings file used to show that ".." is not followed.
// Results are ignored because most of these are usually absent.
void TestProjectStructure::clean()
{
    QDir(QStringLiteral("VantrelWorkspace")).removeRecursively();
    QDir(QStringLiteral("outside")).removeRecursively();
    QFile::remove(QStringLiteral("localWorkspaceMetaData.json"));
    QFile::remove(QStringLiteral("GeneralProjectSettings.json"));
    ps()->clearProjectPathList();
}

// Runs first: nothing has set a plan folder yet.
void TestProjectStructure::planPathWithoutPlan()
{
    // The path is the plan folder plus "/Mission.json", so an empty folder leaves a path that
    // starts with the slash.
    QCOMPARE(ps()->getPlanPath(), QStringLiteral("/Mission.json"));
    QCOMPARE(ps()->getFlightId(), QString());
}

// Cleans before each test rather than after it, so files left by a failed test cannot affect the
// next one.
void TestProjectStructure::init()
{
    clean();
    ps()->createWorkspaceDirectory();
    QVERIFY(QFileInfo(QStringLiteral("VantrelWorkspace")).isDir());
}

void TestProjectStructure::newProjectWritesItsFiles()
{
    // The id may already be set by an earlier test, so the check further down is for a change and
    // not just for a value.
    const QString before = ps()->getFlightId();
    // The stored text has whole seconds, so a project made at 10:00:00.700 reads back as 10:00:00,
    // earlier than the moment the test started. The second of slack on either side absorbs that.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(ps()->createProjectDirectoryPlan(QStringLiteral("P"), QStringLiteral("A")), 1);
    const QDateTime end = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(entries("VantrelWorkspace"), QStringList({"P"}));
    QCOMPARE(entries("VantrelWorkspace/P"), QStringList({"A", "GeneralProjectSettings.json"}));
    // The expected names follow the sort order of entries(), where capitals come before small
    // letters; that is why planConfiguration.json is last.
    QCOMPARE(entries("VantrelWorkspace/P/A"),
             QStringList({"Assets", "Flight_Log", "Logs", "Mission.json", "NPNT", "planConfiguration.json"}));
    // The mission file exists from the start but holds no bytes, so it is not valid JSON until a
    // plan is saved.
    QCOMPARE(QFileInfo(QStringLiteral("VantrelWorkspace/P/A/Mission.json")).size(), qint64(0));

    const QJsonObject settings = object("VantrelWorkspace/P/GeneralProjectSettings.json");
    QCOMPARE(settings.keys(), QStringList({"projectDetails"}));
    const QJsonObject details = settings.value("projectDetails").toObject();
    QCOMPARE(sortedKeys(details),
             QStringList({"dateTime", "flightCompletedCount", "projectModified", "projectName", "softwareVerison"}));
    QCOMPARE(details.value("projectName").toString(), QStringLiteral("P"));
    QCOMPARE(details.value("softwareVerison").toString(), QStringLiteral("1.1"));
    // Checks that the count is a JSON number and not text. With -1 as the default a missing or
    // non-numeric value cannot pass for zero.
    QVERIFY(details.value("flightCompletedCount").isDouble());
    QCOMPARE(details.value("flightCompletedCount").toInt(-1), 0);
    QCOMPARE(details.value("projectModified").toString(), details.value("dateTime").toString());
    const QString date = details.value("dateTime").toString();
    // Month names depend on the language, so the text is parsed with the system locale. The two
    // spaces between date and time are part of the format.
    const QDateTime created = QLocale::system().toDateTime(date, QStringLiteral("MMM dd, yyyy  hh:mm:ss"));
    QVERIFY2(created.isValid(), qPrintable(date));
    QVERIFY2(created >= start && created <= end, qPrintable(date));

    const QJsonArray plans = object("VantrelWorkspace/P/A/planConfiguration.json").value("projectDetails").toArray();
    QCOMPARE(plans.size(), 1);
    const QJsonObject plan = plans.at(0).toObject();
    QCOMPARE(sortedKeys(plan), QStringList({"clientName", "dateTime", "planCompletedStatus", "planName", "projectName"}));
    // The plan file records the project with its workspace folder in front, whereas the project's
    // own settings file holds the bare name "P".
    QCOMPARE(plan.value("projectName").toString(), QStringLiteral("VantrelWorkspace/P"));
    QCOMPARE(plan.value("planName").toString(), QStringLiteral("A"));
    // An empty string also comes back for a missing key; the key list compared above is what shows
    // that clientName was written.
    QCOMPARE(plan.value("clientName").toString(), QString());
    QCOMPARE(plan.value("planCompletedStatus").toInt(-1), 0);
    const QString planDate = plan.value("dateTime").toString();
    QVERIFY2(planDate.contains(QStringLiteral(", ")) && planDate.contains(QStringLiteral("  ")), qPrintable(planDate));
    // This date has minutes but no seconds, unlike the project's. For a project made at 10:05:42
    // the plan reads 10:05, 42 seconds apart, so the comparison allows up to two minutes.
    const QDateTime planCreated = QLocale::system().toDateTime(planDate, QStringLiteral("MMM dd, yyyy  h:mm ap"));
    QVERIFY2(planCreated.isValid(), qPrintable(planDate));
    QVERIFY(qAbs(planCreated.secsTo(created)) < 120);

    // Creating a project also selects its plan: the backend then gives the full folder path as
    // plan name and the last part of it as plan.
    QCOMPARE(SelectPlanBackend::getInstance()->getPlanName(), QStringLiteral("VantrelWorkspace/P/A"));
    QCOMPARE(SelectPlanBackend::getInstance()->getPlan(), QStringLiteral("A"));
    QCOMPARE(ps()->getPlanDirectoryPath(), QStringLiteral("VantrelWorkspace/P/A"));
    QVERIFY(kFlightId.match(ps()->getFlightId()).hasMatch());
    QVERIFY(ps()->getFlightId() != before);

    // The plan's text log is named after the plan and its creation time, in its Logs folder.
    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", ps()->getFlightId(), "Armed");
    const QStringList logs = entries("VantrelWorkspace/P/A/Logs");
    QCOMPARE(logs.size(), 1);
    QVERIFY2(QRegularExpression("^A-\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.txt$").match(logs.first()).hasMatch(),
             qPrintable(logs.first()));
    // The notifications object is shared as well, so the path is emptied to keep later log lines
    // from being aimed at this plan's folder.
    FlightNotifications::getInstance()->setPlanLogFilePath(QString());
}

// The first rows are names that are empty or would act as a path; the later ones carry control
// characters. Both arguments are covered, because either of them becomes a folder name.
void TestProjectStructure::refusedProjectNames_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::newRow("empty project") << "" << "A";
    QTest::newRow("dot") << "." << "A";
    QTest::newRow("dot dot") << ".." << "A";
    // Points into the current directory, where a folder made by mistake would show up in the
    // listing the test compares.
    QTest::newRow("absolute") << QDir::currentPath() + "/outside" << "A";
    QTest::newRow("slash") << "a/b" << "A";
    QTest::newRow("backslash") << "a\\b" << "A";
    QTest::newRow("empty plan") << "P" << "";
    QTest::newRow("plan dot dot") << "P" << "..";
    QTest::newRow("plan with slash") << "P" << "x/y";
    QTest::newRow("project with newline") << "new\nline" << "A";
    QTest::newRow("project with tab") << "a\tb" << "A";
    QTest::newRow("project with escape") << "P\x1b[31m" << "A";
    QTest::newRow("project with delete") << "P\x7f" << "A";
    // Built from a QChar because a lone byte 0x85 in a narrow literal is not valid UTF-8 and would
    // not arrive as this character.
    QTest::newRow("project with C1 control") << QString("P") + QChar(0x85) << "A";
    QTest::newRow("plan with newline") << "P" << "A\nB";
    QTest::newRow("plan with carriage return") << "P" << "A\r";
    // Joined from parts because converting a plain C string stops at the first nul, which would
    // leave the harmless name "A".
    QTest::newRow("plan with nul") << "P" << QString("A") + QChar(0) + "B";
}

// Both names have to be checked before anything is created. With project "P" and plan ".." the
// project name alone is fine, yet no folder "P" may remain, so the tree must be empty and not
// merely lack the plan.
void TestProjectStructure::refusedProjectNames()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    const QStringList cwdBefore = entries(".");
    QCOMPARE(ps()->createProjectDirectoryPlan(project, plan), 0);
    QCOMPARE(tree("VantrelWorkspace"), QStringList());
    QCOMPARE(entries("."), cwdBefore);
}

// The second call asks for a new plan "B", yet the existing project name alone decides the
// refusal. Comparing the tree and the settings bytes shows that nothing was added or rewritten.
void TestProjectStructure::existingProjectIsRefused()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    const QByteArray settings = readFileBytes("VantrelWorkspace/P/GeneralProjectSettings.json");
    const QStringList files = tree("VantrelWorkspace");
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "B"), 0);
    QCOMPARE(tree("VantrelWorkspace"), files);
    QCOMPARE(readFileBytes("VantrelWorkspace/P/GeneralProjectSettings.json"), settings);
}

// Creating a project does not create the workspace on the way: without that folder the call
// returns 0 and leaves the current directory as it was.
void TestProjectStructure::projectNeedsWorkspace()
{
    QDir("VantrelWorkspace").removeRecursively();
    const QStringList cwdBefore = entries(".");
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 0);
    QCOMPARE(entries("."), cwdBefore);
}

// createPlan1() takes the project as a path with the workspace folder in front, while
// createProjectDirectoryPlan() takes the bare project name.
void TestProjectStructure::planInExistingProject()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    const QString projectFlight = ps()->getFlightId();
    QCOMPARE(ps()->createPlan1("VantrelWorkspace/P", "B"), 1);
    QVERIFY(ps()->getFlightId() != projectFlight);
    QVERIFY(kFlightId.match(ps()->getFlightId()).hasMatch());
    QCOMPARE(entries("VantrelWorkspace/P/B"),
             QStringList({"Assets", "Flight_Log", "Logs", "Mission.json", "NPNT", "planConfiguration.json"}));
    const QJsonObject plan =
        object("VantrelWorkspace/P/B/planConfiguration.json").value("projectDetails").toArray().at(0).toObject();
    // Unlike the plan made together with its project, this one has no clientName key at all.
    QCOMPARE(sortedKeys(plan), QStringList({"dateTime", "planCompletedStatus", "planName", "projectName"}));
    QCOMPARE(plan.value("projectName").toString(), QStringLiteral("VantrelWorkspace/P"));
    // Here planName holds the full folder path, where createProjectDirectoryPlan() writes just the
    // last part, "A". Code that reads plan files meets both forms.
    QCOMPARE(plan.value("planName").toString(), QStringLiteral("VantrelWorkspace/P/B"));
    QCOMPARE(SelectPlanBackend::getInstance()->getPlanName(), QStringLiteral("VantrelWorkspace/P/B"));
    QCOMPARE(SelectPlanBackend::getInstance()->getPlan(), QStringLiteral("B"));

    // A refused duplicate must not touch the current flight id, or the flight in progress would
    // change its id without a new plan.
    const QString flight = ps()->getFlightId();
    QCOMPARE(ps()->createPlan1("VantrelWorkspace/P", "B"), 0);
    QCOMPARE(ps()->getFlightId(), flight);
}

void TestProjectStructure::refusedPlansInExistingProject_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::newRow("plan dot dot") << "VantrelWorkspace/P" << "..";
    QTest::newRow("plan with slash") << "VantrelWorkspace/P" << "x/y";
    QTest::newRow("empty plan") << "VantrelWorkspace/P" << "";
    // This path leads to the current directory, so an accepted call would put "B" next to the
    // workspace; the listing of that directory would show it.
    QTest::newRow("project outside") << "VantrelWorkspace/.." << "B";
    QTest::newRow("workspace itself") << "VantrelWorkspace" << "B";
    QTest::newRow("project missing") << "VantrelWorkspace/Missing" << "B";
    QTest::newRow("plan with newline") << "VantrelWorkspace/P" << "B\nC";
    QTest::newRow("plan with escape") << "VantrelWorkspace/P" << "B\x1b";
    // Resolved, this path is the existing project P, and it is still refused: the rule looks at
    // the path as written, not just at where it ends up. The row after it shows the same for a
    // single dot.
    QTest::newRow("project path climbing back in") << "VantrelWorkspace/P/../P" << "B";
    QTest::newRow("project path with a dot") << "VantrelWorkspace/./P" << "B";
}

// Project P is really there, so rows that name it are refused because of the plan name or the form
// of the path, and not because the project is missing.
void TestProjectStructure::refusedPlansInExistingProject()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    const QStringList files = tree("VantrelWorkspace");
    const QStringList cwdBefore = entries(".");
    QCOMPARE(ps()->createPlan1(project, plan), 0);
    QCOMPARE(tree("VantrelWorkspace"), files);
    QCOMPARE(entries("."), cwdBefore);
}

void TestProjectStructure::planFolderPath()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    const QString flight = ps()->getFlightId();
    // createPlan() gets one path and splits it itself: the last part becomes the plan name "C" and
    // the rest the project. It returns nothing and, unlike createPlan1(), keeps the current flight
    // id.
    ps()->createPlan("VantrelWorkspace/P/C");
    QCOMPARE(ps()->getFlightId(), flight);
    QCOMPARE(ps()->getPlanDirectoryPath(), QStringLiteral("VantrelWorkspace/P/C"));
    const QJsonObject plan =
        object("VantrelWorkspace/P/C/planConfiguration.json").value("projectDetails").toArray().at(0).toObject();
    QCOMPARE(plan.value("planName").toString(), QStringLiteral("C"));
    QCOMPARE(plan.value("projectName").toString(), QStringLiteral("VantrelWorkspace/P"));

    // An existing plan is left alone, and a folder outside the workspace is never made.
    writeFileOrFail("VantrelWorkspace/P/C/Mission.json", "{\"waypoints\":[]}");
    ps()->createPlan("VantrelWorkspace/P/C");
    QCOMPARE(readFileBytes("VantrelWorkspace/P/C/Mission.json"), QByteArray("{\"waypoints\":[]}"));
    const QStringList cwdBefore = entries(".");
    // Two ways out of the workspace, one climbing with ".." and one absolute. Both would leave a
    // folder "escaped" in the current directory.
    ps()->createPlan("VantrelWorkspace/../escaped");
    ps()->createPlan(QDir::currentPath() + "/escaped");
    QCOMPARE(entries("."), cwdBefore);

    // A path that climbs back in is refused rather than recorded as the plan "K1/../K2", and a
    // control character anywhere in it refuses it too.
    QVERIFY(QDir().mkpath("VantrelWorkspace/P/K1"));
    const QStringList files = tree("VantrelWorkspace");
    ps()->createPlan("VantrelWorkspace/P/K1/../K2");
    ps()->createPlan("VantrelWorkspace/P/./K3");
    ps()->createPlan("VantrelWorkspace/P/K\n4");
    // The control character sits in a part that the following ".." cancels. Simplified first, the
    // path would read VantrelWorkspace/P/K5 and look acceptable, so the check has to see the text
    // as it was passed.
    ps()->createPlan("VantrelWorkspace/P\x1b/../P/K5");
    QCOMPARE(tree("VantrelWorkspace"), files);
}

// Each default project gets one plan, "Plan1", and its settings file, in the same layout as a
// project made by hand.
void TestProjectStructure::defaultProjects()
{
    ps()->createDefaultProjectsInDirectory();
    QCOMPARE(entries("VantrelWorkspace"), QStringList({"Test-Project1", "Test-Project2"}));
    for (const char *p : {"VantrelWorkspace/Test-Project1", "VantrelWorkspace/Test-Project2"})
        QCOMPARE(entries(p), QStringList({"GeneralProjectSettings.json", "Plan1"}));
}

// Follows the files on disk and the metadata together: a removed plan or project keeps its
// metadata entries, and these are marked as deleted.
void TestProjectStructure::deletePlanAndProject()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    QCOMPARE(ps()->createPlan1("VantrelWorkspace/P", "B"), 1);
    QCOMPARE(ps()->createProjectDirectoryPlan("Q", "A"), 1);
    // The recorded paths begin with "./" while the paths handed to the deletion do not, so
    // matching has to treat both as the same place.
    writeFileOrFail("localWorkspaceMetaData.json",
             "{\"metadata\":[{\"path\":\"./VantrelWorkspace/P/A/Mission.json\",\"deleted\":0},"
             "{\"path\":\"./VantrelWorkspace/P/B/Mission.json\",\"deleted\":0},"
             "{\"path\":\"./VantrelWorkspace/P/GeneralProjectSettings.json\",\"deleted\":0},"
             "{\"path\":\"./VantrelWorkspace/Q/A/Mission.json\",\"deleted\":0}],\"team_id\":\"t1\"}");

    ps()->deletPlan("VantrelWorkspace/P/A");
    QCOMPARE(entries("VantrelWorkspace/P"), QStringList({"B", "GeneralProjectSettings.json"}));
    // Reads the file again on each call, so the numbers are what was saved, in the order of the
    // four entries written above.
    auto deleted = [] {
        QList<int> out;
        for (const QJsonValue &v : object("localWorkspaceMetaData.json").value("metadata").toArray())
            out << v.toObject().value("deleted").toInt();
        return out;
    };
    // Removing plan A marks its own mission file and neither its sibling B nor the project's
    // settings.
    QCOMPARE(deleted(), QList<int>({1, 0, 0, 0}));

    // deletProject() takes a row of the path list, not a name. The order is the reverse of the
    // alphabetical one, so row 1 is P; mixing up the two orders would remove Q.
    ps()->appendProjectPath("VantrelWorkspace/Q");
    ps()->appendProjectPath("VantrelWorkspace/P");
    // The list has rows 0 and 1, so -1 and 2 lie just outside at either end and must do nothing.
    ps()->deletProject(-1);
    ps()->deletProject(2);
    QCOMPARE(entries("VantrelWorkspace"), QStringList({"P", "Q"}));
    ps()->deletProject(1);
    QCOMPARE(entries("VantrelWorkspace"), QStringList({"Q"}));
    // Removing the project marks what lay below its folder, B's mission file and the settings; A's
    // entry was marked already and stays 1, and Q's stays 0.
    QCOMPARE(deleted(), QList<int>({1, 1, 1, 0}));
    // The file is rewritten to set the marks, and keys that play no part in the deletion have to
    // survive that.
    QCOMPARE(object("localWorkspaceMetaData.json").value("team_id").toString(), QStringLiteral("t1"));
}

// Each row reads "kind:path", where the kind picks deletPlan() or deletProject(). ABS stands for
// the current directory and is filled in by the test.
void TestProjectStructure::deletionStaysInsideWorkspace_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("plan dot dot") << "plan:VantrelWorkspace/..";
    QTest::newRow("plan workspace") << "plan:VantrelWorkspace";
    QTest::newRow("plan relative up") << "plan:..";
    QTest::newRow("plan dot") << "plan:.";
    QTest::newRow("plan absolute outside") << "plan:ABS/outside";
    QTest::newRow("plan through link") << "plan:VantrelWorkspace/P/link";
    QTest::newRow("project listed as dot dot") << "project:VantrelWorkspace/..";
    QTest::newRow("project holding a link") << "project:VantrelWorkspace/P";
}

// A link inside the workspace to a folder outside it, and names that climb out: nothing outside
// the workspace is ever removed.
void TestProjectStructure::deletionStaysInsideWorkspace()
{
    QFETCH(QString, how);
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    QVERIFY(QDir().mkdir("outside"));
    writeFileOrFail("outside/keep.txt", "keep");
    // The link is given an absolute target, because a relative one would be resolved from the
    // folder that holds the link and not from the current directory.
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("outside"), "VantrelWorkspace/P/link"));
    // Written before the listing is taken, so a deletion that updates this file does not change
    // the names being compared.
    writeFileOrFail("localWorkspaceMetaData.json", "{}");
    const QStringList cwdBefore = entries(".");

    // Takes everything after the first colon, so further colons in a path stay part of it.
    QString target = how.section(':', 1);
    target.replace("ABS", QDir::currentPath());
    if (how.startsWith("plan:")) {
        ps()->deletPlan(target);
    } else {
        // init() has emptied the path list, so the appended path is row 0.
        ps()->appendProjectPath(target);
        ps()->deletProject(0);
    }
    // Removing a project that holds a link may take the link away but must not go through it to
    // the files behind.
    QCOMPARE(readFileBytes("outside/keep.txt"), QByteArray("keep"));
    QCOMPARE(entries("."), cwdBefore);
}

// The call has to end with an empty, real workspace folder from three starting points: one with
// projects in it, none at all, and a link.
void TestProjectStructure::deleteWorkspace()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    ps()->deleteProjectDirectory();
    // Needed before the next check, because entries() gives an empty list for a missing folder
    // too.
    QVERIFY(QFileInfo("VantrelWorkspace").isDir());
    QCOMPARE(entries("VantrelWorkspace"), QStringList());

    QVERIFY(QDir("VantrelWorkspace").removeRecursively());
    ps()->deleteProjectDirectory();
    QVERIFY(QFileInfo("VantrelWorkspace").isDir());
    QCOMPARE(entries("VantrelWorkspace"), QStringList());

    // A workspace that is a link to another folder is replaced by an empty folder; the other
    // folder keeps its files.
    QVERIFY(QDir("VantrelWorkspace").removeRecursively());
    QVERIFY(QDir().mkdir("outside"));
    writeFileOrFail("outside/keep.txt", "keep");
    QVERIFY(QFile::link(QDir::current().absoluteFilePath("outside"), "VantrelWorkspace"));
    ps()->deleteProjectDirectory();
    QVERIFY(QFileInfo("VantrelWorkspace").isDir());
    // isDir() follows links and would be true for the old link as well, so the link itself has to
    // be ruled out.
    QVERIFY(!QFileInfo("VantrelWorkspace").isSymLink());
    QCOMPARE(entries("VantrelWorkspace"), QStringList());
    QCOMPARE(readFileBytes("outside/keep.txt"), QByteArray("keep"));
}

// getFlightIdForExistingPlan() makes a new id on each call and hands it back without storing it.
// Five calls give five different ids, and the one set at the start is still current.
void TestProjectStructure::flightIds()
{
    ps()->setFlightId("{11111111-2222-4333-8444-555555555555}");
    QSet<QString> seen;
    for (int i = 0; i < 5; ++i) {
        const QString id = ps()->getFlightIdForExistingPlan();
        QVERIFY(kFlightId.match(id).hasMatch());
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 5);
    QCOMPARE(ps()->getFlightId(), QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
}

// The getters are named as text because they are called by name; a row pairs each with the file it
// must point to in the plan folder.
void TestProjectStructure::planFilePaths_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("file");
    QTest::newRow("mission") << "getPlanPath" << "Mission.json";
    QTest::newRow("fence") << "getGeofencePath" << "Geofence.json";
    QTest::newRow("obstacle fence") << "getObsGeofencePath" << "ObsGeofence.json";
    QTest::newRow("corridor") << "getCorridorPath" << "Corridor.json";
    QTest::newRow("survey fence") << "getDGCSfencePath" << "DGCAfence.json";
    QTest::newRow("permission artefacts") << "getPermissionArtifactListFilePath" << "PermissionArtifactList.json";
    QTest::newRow("statistics") << "getMissionStatisticsPath" << "MissionStatistics.json";
    QTest::newRow("obstacle avoidance") << "getObstacleAVFilePath" << "ObstacleAvoidanceData.json";
    QTest::newRow("rally points") << "getRallyPointPath" << "RallyPointData.json";
}

// Called as the pages call them, through the meta-object system.
void TestProjectStructure::planFilePaths()
{
    QFETCH(QString, getter);
    QFETCH(QString, file);
    SelectPlanBackend::getInstance()->setPlanName("VantrelWorkspace/P/A");
    // Choosing the plan in the backend is enough to set the folder the getters use. That folder
    // does not exist here, which shows that they build a path without looking at the disk.
    QString path;
    // The call is false if the method is not known to the meta-object system or returns another
    // type, so a getter the pages can no longer reach fails here even though it still compiles.
    QVERIFY(QMetaObject::invokeMethod(ps(), getter.toLatin1().constData(), Q_RETURN_ARG(QString, path)));
    QCOMPARE(path, "VantrelWorkspace/P/A/" + file);
}

// An array at the root, even an empty one, means the old form and gives 1; an object, text that
// does not parse or no file gives 0. The separate "present" column is needed because an empty file
// and a missing file both have empty content.
void TestProjectStructure::checkVersion_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("old");
    QTest::newRow("no settings file") << "P" << QByteArray() << false << 0;
    QTest::newRow("new form") << "P" << QByteArray("{\"projectDetails\":{}}") << true << 0;
    QTest::newRow("empty file") << "P" << QByteArray() << true << 0;
    QTest::newRow("not json") << "P" << QByteArray("[{\"a\":") << true << 0;
    QTest::newRow("empty array") << "P" << QByteArray("[]") << true << 1;
    QTest::newRow("old form") << "P" << QByteArray("[{\"ProjectDetails\":{\"Project_Name\":\"P\"}}]") << true << 1;
    // A slash at the end of the project name must lead to the same settings file.
    QTest::newRow("trailing slash") << "P/" << QByteArray("[]") << true << 1;
    // The file that ".." leads to holds an old-form array, so following it would give 1; the
    // expected 0 shows that it was not read.
    QTest::newRow("climbing out") << ".." << QByteArray("[]") << true << 0;
}

void TestProjectStructure::checkVersion()
{
    QFETCH(QString, project);
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(int, old);
    QVERIFY(QDir().mkpath("VantrelWorkspace/P"));
    if (present) {
        writeFileOrFail("VantrelWorkspace/P/GeneralProjectSettings.json", content);
        writeFileOrFail("GeneralProjectSettings.json", content); // what ".." would reach
    }
    QCOMPARE(ps()->checkVersion(project), old);
}

// Of several elements the last one supplies the date, and it has to be a text: a number, an empty
// array, a new-form object or broken JSON gives an empty date.
void TestProjectStructure::oldProjectDate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("date");
    QTest::newRow("last element counts")
        << QByteArray("[{\"ProjectDetails\":{\"Date and Time\":\"Jan 01, 2020  10:00:00\"}},"
                      "{\"ProjectDetails\":{\"Date and Time\":\"Feb 02, 2021  11:00:00\",\"Client_Name\":\"C\"}}]")
        << "Feb 02, 2021  11:00:00";
    QTest::newRow("number date") << QByteArray("[{\"ProjectDetails\":{\"Date and Time\":20200101}}]") << "";
    QTest::newRow("empty array") << QByteArray("[]") << "";
    QTest::newRow("new form") << QByteArray("{\"projectDetails\":{\"dateTime\":\"Mar 03, 2022  09:00:00\"}}") << "";
    QTest::newRow("not json") << QByteArray("[") << "";
}

void TestProjectStructure::oldProjectDate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, date);
    QVERIFY(QDir().mkpath("VantrelWorkspace/P"));
    QVERIFY(QDir().mkpath("VantrelWorkspace/Old"));
    // Loads a known text first. Without it, an empty result in the later rows could simply be the
    // initial value rather than the outcome of reading the file.
    writeFileOrFail("VantrelWorkspace/Old/GeneralProjectSettings.json",
             "[{\"ProjectDetails\":{\"Date and Time\":\"before\"}}]");
    ps()->readOldProjectGeneralSettingsFile("VantrelWorkspace/Old");
    QCOMPARE(ps()->getSettingsDateTime(), QStringLiteral("before"));
    // No settings file: the text read before stays.
    ps()->readOldProjectGeneralSettingsFile("VantrelWorkspace/P");
    QCOMPARE(ps()->getSettingsDateTime(), QStringLiteral("before"));

    writeFileOrFail("VantrelWorkspace/P/GeneralProjectSettings.json", content);
    // A file that exists but holds no usable date empties the text, while a missing file left it
    // alone above.
    ps()->readOldProjectGeneralSettingsFile("VantrelWorkspace/P");
    QCOMPARE(ps()->getSettingsDateTime(), date);
}

// The square starts at 20% of the width and 10% of the height, and its side is 40% of the width.
// Fractions are dropped: for 1366x768 that is 273.2, 76.8 and 546.4, giving 273, 76 and 546.
void TestProjectStructure::snapshotSquare_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("square");
    QTest::newRow("1000x700") << 1000 << 700 << QRect(200, 70, 400, 400);
    QTest::newRow("1366x768 truncated") << 1366 << 768 << QRect(273, 76, 546, 546);
    QTest::newRow("1919x1079 truncated") << 1919 << 1079 << QRect(383, 107, 767, 767);
}

void TestProjectStructure::snapshotSquare()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, square);
    QCOMPARE(planSnapshotRect(width, height), square);

    // Each pixel of the frame encodes its own position, so the crop shows where it was taken.
    QImage frame(width, height, QImage::Format_RGB32);
    // Red and green hold the position within a 256-pixel tile and blue holds the tile, its column
    // times 16 plus its row. Pixel (1149, 873) becomes red 125, green 105 and blue 4 * 16 + 3 =
    // 67. With fewer than 16 rows of tiles in these frames, no two pixels get the same colour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    const QImage crop = cropPlanSnapshot(frame, width, height);
    QCOMPARE(crop.size(), square.size());
    // The first corner fixes the offset and the last one the extent. QRect::bottomRight() is the
    // last pixel inside the rectangle, which matches width - 1 and height - 1 of the crop.
    QCOMPARE(crop.pixel(0, 0), frame.pixel(square.topLeft()));
    QCOMPARE(crop.pixel(crop.width() - 1, crop.height() - 1), frame.pixel(square.bottomRight()));
}

void TestProjectStructure::snapshotFile()
{
    QCOMPARE(ps()->createProjectDirectoryPlan("P", "A"), 1);
    // The crop is worked out from the screen size, so a fixed 1000x700 screen makes it (200, 70,
    // 400, 400) on whatever machine runs the test.
    FakeScreenGeometrySource screen(1000, 700);
    StyleGlobalConsts::setScreenGeometrySource(&screen);
    // Blue fills exactly the expected square on a white frame, so a crop shifted by a single pixel
    // would bring white into one of the two corners checked below.
    QImage frame(1000, 700, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter(&frame).fillRect(QRect(200, 70, 400, 400), Qt::blue);

    // The picture goes into the plan's Assets folder, which creating the project has already made.
    QVERIFY(ps()->savePlanSnapshot("VantrelWorkspace/P/A", frame));
    QImage saved;
    QVERIFY(saved.load("VantrelWorkspace/P/A/Assets/planMap.png", "PNG"));
    QCOMPARE(saved.size(), QSize(400, 400));
    QCOMPARE(QColor(saved.pixel(0, 0)), QColor(Qt::blue));
    QCOMPARE(QColor(saved.pixel(399, 399)), QColor(Qt::blue));

    // Without its Assets folder, or outside the workspace, nothing is written.
    QVERIFY(QDir("VantrelWorkspace/P/A/Assets").removeRecursively());
    // The missing folder is not made on the way: the call reports failure and Assets stays absent.
    QVERIFY(!ps()->savePlanSnapshot("VantrelWorkspace/P/A", frame));
    QVERIFY(!QFileInfo::exists("VantrelWorkspace/P/A/Assets"));
    // The Assets folder is there this time, so the refusal can only come from the plan lying
    // outside the workspace.
    QVERIFY(QDir().mkpath("outside/Assets"));
    QVERIFY(!ps()->savePlanSnapshot("outside", frame));
    QCOMPARE(entries("outside/Assets"), QStringList());
    // Takes the mission file's path rather than the plan folder. Without a window there is nothing
    // to grab, and the call just has to return.
    ps()->takePlanSnapshot("VantrelWorkspace/P/A/Mission.json", nullptr);
    // The screen source is a local object, so the pointer to it has to be dropped before this
    // function ends.
    StyleGlobalConsts::setScreenGeometrySource(nullptr);
}

// Creates a GUI application where that module is linked, which Qt's window and screen classes
// need; a core application would not be enough for them.
QTEST_MAIN(TestProjectStructure)
#include "tst_projectstructure.moc"
