// The project home as its page calls it: the figures, the recent projects, search, order and the
// open-versus-flown filter over a small workspace; deletion as the team allows; a project of an
// older station converted and its plan opened and flown to the vehicle; the flight id and notice
// log of a reopened plan where notices and logs read them; the map image of a saved plan.

#include "app/compositionroot.h"
#include "app/planopenrequests.h"
#include "app/planviewpresenter.h"
#include "app/projecthomepresenter.h"
#include "app/styleglobalconsts.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "cloudfake.h"
#include "fakescreengeometrysource.h"
#include "faketeamsenvironment.h"
#include "filesizelimit.h"
#include "link/operatornotices.h"
#include "logs/flightcontext.h"
#include "planviewfixture.h"
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "settingsunits.h"
#include "sync/flightnotificationlist.h"
#include "sync/flightnotifications.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"
#include "sync/teamplanrights.h"
#include "sync/teamuserprofile.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>


Q_DECLARE_METATYPE(HttpReply)

namespace {

const QString kRoot = QStringLiteral("VantrelWorkspace/");

QByteArray json(const QJsonValue &v)
{
    return v.isArray() ? QJsonDocument(v.toArray()).toJson() : QJsonDocument(v.toObject()).toJson();
}

void makeProject(const QString &name, const QString &client, const QString &date)
{
    QVERIFY(writeFileMakingFolders(kRoot + name + "/GeneralProjectSettings.json",
                                   json(QJsonObject{{"projectDetails", QJsonObject{{"clientName", client},
                                                                                   {"dateTime", date},
                                                                                   {"projectName", name}}}})));
}

// A saved waypoint plan of three points; flown or still open.
void makePlan(const QString &project, const QString &plan, bool flown)
{
    const QString folder = kRoot + project + "/" + plan;
    QJsonArray points;
    for (int i = 0; i < 3; ++i)
        points.append(QJsonObject{{"lat", kLat + i * 0.001}, {"lon", kLon}, {"alt", 30}, {"speed", 5}});
    QVERIFY(writeFileMakingFolders(folder + "/Mission.json", json(QJsonObject{{"waypoints", points}})));
    QVERIFY(writeFileBytes(folder + "/planConfiguration.json",
                           json(QJsonObject{{"projectDetails",
                                             QJsonArray{QJsonObject{{"planCompletedStatus", flown ? 1 : 0},
                                                                    {"dateTime", "Mar 05, 2021  2:03 pm"},
                                                                    {"planName", plan},
                                                                    {"projectName", kRoot + project}}}}})));
}

QStringList names(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value("name").toString();
    return out;
}

QVariantMap rowOf(const QVariantList &rows, const QString &name)
{
    for (const QVariant &r : rows) {
        if (r.toMap().value("name").toString() == name)
            return r.toMap();
    }
    return {};
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> files(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, readFileBytes(path));
    }
    return out;
}

// A project saved by an older station, in the old form: project "Farm" with the waypoint plan
// "W" of three points, as one-key records in top-level arrays.
const double kOldLat[] = {47.3971, 47.3981, 47.3991};
const double kOldAlt[] = {0, 42.5, 37.25};
void makeOldProject()
{
    const QString project = kRoot + "Farm";
    QVERIFY(writeFileMakingFolders(project + "/GeneralProjectSettings.json",
                                   json(QJsonArray{QJsonObject{
                                       {"ProjectDetails", QJsonObject{{"Client_Name", "Acme"},
                                                                      {"Date and Time", "Feb 02, 2020  09:30:00"},
                                                                      {"FlightCompletedCount", "3"},
                                                                      {"Project_Name", "Farm"}}}}})));
    QJsonArray mission;
    for (int i = 0; i < 3; ++i)
        mission.append(QJsonObject{{"waypoints", QJsonObject{{"MSG x", kOldLat[i]},
                                                             {"Msg y", kLon},
                                                             {"Altitude", kOldAlt[i]},
                                                             {"Speed", 6},
                                                             {"Coord Type", 0},
                                                             {"GimbleStatus", 0}}}});
    QVERIFY(writeFileMakingFolders(project + "/W/Mission.json", json(mission)));
    QVERIFY(writeFileBytes(project + "/W/MissionStatistics.json",
                           json(QJsonArray{QJsonObject{
                               {"MissionStatistics", QJsonObject{{"Mission_Type", 0},
                                                                 {"Vehicle_Type", "QuadCopter"},
                                                                 {"Mission_Default_Altitude", 40},
                                                                 {"Mission_Default_Speed", 6},
                                                                 {"Mission_Home_Latitude", kOldLat[0]},
                                                                 {"Mission_Home_Longitude", kLon},
                                                                 {"TakeOff_Altitude", 10}}}}})));
    // The second record of the old plan configuration holds no plan details.
    QVERIFY(writeFileBytes(project + "/W/planConfiguration.json",
                           json(QJsonArray{QJsonObject{{"ProjectDetails", QJsonObject{{"Project_Name", "Farm"},
                                                                                      {"Plan_Name", "W"},
                                                                                      {"Date and Time", "Feb 02, 2020  09:31:00"},
                                                                                      {"PlanCompletedStatus", 1}}}},
                                           QJsonObject{{"ProjectDetails", QJsonObject{}}}})));
}

QJsonArray notices()
{
    return QJsonDocument::fromJson(readFileBytes("FlightNotifications.json")).array();
}

QString lastNoticeFlightId()
{
    return notices().last().toObject().value("Notifications").toObject().value("FlightId").toString();
}

QStringList planLogs(const QString &planFolder)
{
    return QDir(planFolder + "/Logs").entryList(QDir::Files);
}

} // namespace

class TestProjectHome : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listedSearchedSortedAndFiltered_data();
    void listedSearchedSortedAndFiltered();
    void figuresOfTheWorkspace();
    void deletionAsTheTeamAllows_data();
    void deletionAsTheTeamAllows();
    void oldProjectConvertedOpenedAndFlown_data();
    void oldProjectConvertedOpenedAndFlown();
    void declinedOrFailedConversionKeepsTheOldFiles();
    void homeHandsThePlanToThePlanView();
    void reopenedPlanFliesUnderItsOwnFlightId();
    void savedPlanLeavesItsMapImage();

private:
    void useTeam(const QString &access, bool manager);
    // Three projects: Alpha (client Acme, Jan 2021: A1 open, A2 flown), Bravo (no client,
    // Mar 2020: B1, B2 flown, B3 open), Charlie (client Bravo Farms, Feb 2021: C1 open).
    void threeProjects();

    CloudFake m_cloud;
    FakeTeamsEnvironment m_teamsEnvironment;
    FakeScreenGeometrySource m_screen{1000, 700};
    FakeVehicle m_vehicle;
};

void TestProjectHome::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    ReadTeams::getInstance()->setEnvironment(&m_teamsEnvironment);
    StyleGlobalConsts::setScreenGeometrySource(&m_screen);
    CompositionRoot::joinLogs();
}

void TestProjectHome::init()
{
    resetPlanView();
    QDir(kRoot).removeRecursively();
    QDir().mkdir("VantrelWorkspace");
    QFile::remove("FlightNotifications.json");
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

void TestProjectHome::cleanup()
{
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(false);
    ProjectModelHelper::getInstance()->setSortMethod(0);
    QString project, plan;
    PlanOpenRequests::getInstance()->take(&project, &plan);
}

void TestProjectHome::threeProjects()
{
    makeProject("Alpha", "Acme", "Jan 05, 2021  10:00:00");
    makePlan("Alpha", "A1", false);
    makePlan("Alpha", "A2", true);
    makeProject("Bravo", "", "Mar 01, 2020  09:00:00");
    makePlan("Bravo", "B1", true);
    makePlan("Bravo", "B2", true);
    makePlan("Bravo", "B3", false);
    makeProject("Charlie", "Bravo Farms", "Feb 10, 2021  08:00:00");
    makePlan("Charlie", "C1", false);
    // A plan folder never saved is no plan and goes at the first listing.
    QVERIFY(QDir().mkpath(kRoot + "Charlie/Unsaved"));
}

// Signed in with team "Crew" selected, whose plans of "Alpha" carry `access`.
void TestProjectHome::useTeam(const QString &access, bool manager)
{
    auto plan = [&](const QString &name) {
        return QJsonObject{{"plan_id", name + "-id"}, {"plan_name", name}, {"project_id", "alpha-id"},
                           {"project_name", "Alpha"}, {"access", access}};
    };
    const QJsonObject team{{"team_id", "7"}, {"team_name", "Crew"}, {"isManager", manager ? "true" : "false"},
                           {"plans", QJsonArray{plan("A1"), plan("A2")}}};
    m_cloud.clearRoutes();
    m_cloud.route("GET", "/Talvora/VantrelEnterprise/getAllUserDetails",
                  HttpReply::json(200, json(QJsonObject{{"profile", QJsonObject{{"user_id", "u-1"}}},
                                                        {"teams", QJsonArray{team}}})));
    TalvoraAccountHandler::getInstance()->setTalvoraLoginStatus(true);
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("TEAM-TOKEN"));
    ReadTeams *teams = ReadTeams::getInstance();
    teams->setIsInitialSetup(1);
    TeamUserProfile::getInstance()->setUserId("pending");
    teams->callApi();
    QVERIFY(QTest::qWaitFor([] { return TeamUserProfile::getInstance()->getUserId() == "u-1"; }, 5000));
    teams->setTeamName(QStringLiteral("Crew"));
    teams->updateTeamName();
    QVERIFY(TeamPlanRights::teamMode());
}

void TestProjectHome::listedSearchedSortedAndFiltered_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("plans");

    const int all = ProjectHomePresenter::AllPlans;
    const int open = ProjectHomePresenter::OpenPlans;
    const int flown = ProjectHomePresenter::FlownPlans;
    const int newest = ProjectHomePresenter::NewestFirst;
    const int oldest = ProjectHomePresenter::OldestFirst;
    // By time, not by the date's text: "Mar 01, 2020" is the oldest.
    QTest::newRow("newest first") << newest << "" << QStringList{"Charlie", "Alpha", "Bravo"} << "Bravo" << all
                                  << QStringList{"B1", "B2", "B3"};
    QTest::newRow("oldest first") << oldest << "" << QStringList{"Bravo", "Alpha", "Charlie"} << "Bravo" << open
                                  << QStringList{"B3"};
    QTest::newRow("flown only") << newest << "" << QStringList{"Charlie", "Alpha", "Bravo"} << "Bravo" << flown
                                << QStringList{"B1", "B2"};
    // A name or a client name holds the text, in any case.
    QTest::newRow("by name or client") << newest << "bRaVo" << QStringList{"Charlie", "Bravo"} << "Charlie" << all
                                       << QStringList{"C1"};
    QTest::newRow("by client only") << oldest << "acme" << QStringList{"Alpha"} << "Alpha" << flown
                                    << QStringList{"A2"};
    QTest::newRow("nothing found") << newest << "zzz" << QStringList{} << "" << all << QStringList{};
}

void TestProjectHome::listedSearchedSortedAndFiltered()
{
    QFETCH(int, sort);
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    QFETCH(QString, project);
    QFETCH(int, filter);
    QFETCH(QStringList, plans);
    threeProjects();

    ProjectHomePresenter home;
    home.refresh();
    home.setSortMethod(sort);
    home.setSearchText(search);
    QCOMPARE(names(home.projects()), listed);
    QCOMPARE(home.workspaceEmpty(), false);
    // The recent projects are the first of the whole listing, whatever the search.
    QCOMPARE(names(home.recentProjects()).size(), 3);
    QCOMPARE(names(home.recentProjects()).first(), sort == ProjectHomePresenter::NewestFirst ? "Charlie" : "Bravo");
    QVERIFY(!QFileInfo::exists(kRoot + "Charlie/Unsaved"));

    if (project.isEmpty()) {
        QCOMPARE(home.openProject("Alpha"), int(ProjectHomePresenter::ProjectNotOpened));
        return;
    }
    const QVariantMap row = rowOf(home.projects(), project);
    QCOMPARE(home.openProject(project), int(ProjectHomePresenter::ProjectOpened));
    home.setPlanFilter(filter);
    QStringList shown = names(home.plans());
    shown.sort();
    QCOMPARE(shown, plans);
    // The counts are the project's whole, whatever the filter, and the rows say the same.
    const int flown = project == "Bravo" ? 2 : project == "Alpha" ? 1 : 0;
    QCOMPARE(home.openPlanCount(), 1);
    QCOMPARE(home.flownPlanCount(), flown);
    QCOMPARE(row.value("openPlans").toInt(), 1);
    QCOMPARE(row.value("flownPlans").toInt(), flown);
    const QStringList openPlans{"A1", "B3", "C1"};
    for (const QVariant &p : home.plans())
        QCOMPARE(p.toMap().value("flown").toBool(), !openPlans.contains(p.toMap().value("name").toString()));
}

void TestProjectHome::figuresOfTheWorkspace()
{
    threeProjects();
    QJsonArray records;
    for (const char *type : {"Warnings", "Flight", "Warnings", "NPNT", "Warnings"})
        records.append(QJsonObject{{"Notifications", QJsonObject{{"Type", type}, {"TextLog", "x"}}}});
    QVERIFY(writeFileBytes("FlightNotifications.json", json(records)));

    // The notification page's list stays as it was, and no trace of the store is written.
    FlightNotifications::getInstance()->readFlightLogs();
    QFile::remove("logfile.txt");
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 5);

    ProjectHomePresenter home;
    QSignalSpy figures(&home, &ProjectHomePresenter::figuresChanged);
    home.refresh();
    QVERIFY(figures.count() > 0);
    QCOMPARE(home.flownPlans(), 3);
    QCOMPARE(home.projectCount(), 3);
    QCOMPARE(home.warnings(), 3);
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 5);
    QVERIFY(!QFileInfo::exists("logfile.txt"));
    // Three flown plans of three legs of 111 m at 5 m/s make a little over a minute.
    QVERIFY2(QRegularExpression("^00:0[1-9]$").match(home.flightTime()).hasMatch(), qPrintable(home.flightTime()));
    // A search narrows the list, not the figures.
    home.setSearchText("Alpha");
    home.refresh();
    QCOMPARE(home.projectCount(), 3);
    QCOMPARE(names(home.projects()), QStringList{"Alpha"});

    QDir(kRoot).removeRecursively();
    QDir().mkdir("VantrelWorkspace");
    home.setSearchText(QString());
    home.refresh();
    QVERIFY(home.workspaceEmpty());
    QCOMPARE(home.projectCount(), 0);
    QCOMPARE(home.flownPlans(), 0);
}

void TestProjectHome::deletionAsTheTeamAllows_data()
{
    QTest::addColumn<bool>("teamMode");
    QTest::addColumn<QString>("access");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("own workspace") << false << "" << false << true;
    QTest::newRow("team may delete") << true << "VIEW,EDIT,DELETE" << false << true;
    QTest::newRow("team may only edit") << true << "VIEW,EDIT" << false << false;
    QTest::newRow("team's manager") << true << "VIEW" << true << true;
}

void TestProjectHome::deletionAsTheTeamAllows()
{
    QFETCH(bool, teamMode);
    QFETCH(QString, access);
    QFETCH(bool, manager);
    QFETCH(bool, deleted);
    threeProjects();
    if (teamMode)
        useTeam(access, manager);

    ProjectHomePresenter home;
    home.refresh();
    // In team mode the home lists the team's projects.
    const QStringList listed = teamMode ? QStringList{"Alpha"} : QStringList{"Charlie", "Alpha", "Bravo"};
    QCOMPARE(names(home.projects()), listed);
    QVERIFY(home.openProject("Alpha") == ProjectHomePresenter::ProjectOpened);
    QCOMPARE(home.mayDeleteProject("Alpha"), deleted);
    const QMap<QString, QByteArray> before = files(kRoot + "Alpha");

    QCOMPARE(home.deleteProject("Alpha"), deleted);
    QCOMPARE(QFileInfo::exists(kRoot + "Alpha"), !deleted);
    // The team still holds the project until the next sync: it is listed as not on this station,
    // with nothing to delete.
    if (teamMode) {
        QCOMPARE(rowOf(home.projects(), "Alpha").value("onStation").toBool(), !deleted);
        QCOMPARE(home.mayDeleteProject("Alpha"), false);
    } else
        QVERIFY(!names(home.projects()).contains("Alpha"));
    if (deleted) {
        QCOMPARE(home.project(), QString());
        QVERIFY(home.plans().isEmpty());
        QVERIFY2(home.message().contains("deleted"), qPrintable(home.message()));
    } else {
        QCOMPARE(files(kRoot + "Alpha"), before);
        QCOMPARE(home.message(), QStringLiteral("Project \"Alpha\" was not deleted. Team \"Crew\" does not let you "
                                                "delete plan \"A1\"."));
    }
    // The other projects stay as they were.
    QVERIFY(QFileInfo::exists(kRoot + "Bravo/B1/Mission.json"));
    QVERIFY(QFileInfo::exists(kRoot + "Charlie/C1/Mission.json"));
    QVERIFY(!home.deleteProject("Nope"));
    QVERIFY(!home.deleteProject(".."));
}

void TestProjectHome::oldProjectConvertedOpenedAndFlown_data()
{
    QTest::addColumn<QString>("distanceUnit");
    QTest::newRow("metres") << "Meters";
    QTest::newRow("feet") << "Feets";
}

void TestProjectHome::oldProjectConvertedOpenedAndFlown()
{
    QFETCH(QString, distanceUnit);
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    useDisplayUnits(distanceUnit, QStringLiteral("Meters/Seconds"));
    makeOldProject();
    PlanViewPresenter view;
    QVERIFY(view.addWaypoint(kLat, kLon));

    // Listed, and offered for conversion instead of answering that the plan holds no waypoints.
    QVERIFY(names(view.projectList()).contains("Farm"));
    QVERIFY(view.projectNeedsConversion("Farm"));
    view.openPlan("Farm", "W");
    QCOMPARE(view.message(), ProjectHomePresenter::incompatibleText());
    QCOMPARE(view.waypointCount(), 1); // the plan on the map stays

    QVERIFY(view.convertProject("Farm"));
    QCOMPARE(view.message(), QStringLiteral("Your Project is successfully converted to new one!"));
    QVERIFY(!view.projectNeedsConversion("Farm"));
    view.openPlan("Farm", "W");
    QCOMPARE(view.message(), QStringLiteral("Waypoint plan \"W\" opened."));
    QCOMPARE(view.waypointCount(), 3);
    // Its notices have a log of their own, in a folder the older station did not make.
    OperatorNotices::current()->warningNotice(QStringLiteral("Converted plan flying"));
    const QStringList logs = planLogs(kRoot + "Farm/W");
    QCOMPARE(logs.size(), 1);
    QVERIFY(readFileBytes(kRoot + "Farm/W/Logs/" + logs.first()).contains("Converted plan flying"));

    const QList<mavlink_mission_item_int_t> mission = uploadPlan(view, m_vehicle);
    QVERIFY2(!mission.isEmpty(), qPrintable(view.message()));
    // The old points reach the vehicle in their order, at their height in metres whatever the
    // display unit (the items after the home item and the take-off).
    QList<mavlink_mission_item_int_t> waypoints;
    for (const mavlink_mission_item_int_t &item : mission) {
        if (item.seq > 0 && item.command == MAV_CMD_NAV_WAYPOINT)
            waypoints.append(item);
    }
    QCOMPARE(waypoints.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(waypoints.at(i).x, qRound(kOldLat[i] * 1e7));
        QCOMPARE(waypoints.at(i).y, qRound(kLon * 1e7));
        QCOMPARE(double(waypoints.at(i).z), kOldAlt[i]);
        QCOMPARE(waypoints.at(i).frame, uint8_t(MAV_FRAME_GLOBAL_RELATIVE_ALT));
    }
}

void TestProjectHome::declinedOrFailedConversionKeepsTheOldFiles()
{
    makeOldProject();
    const QMap<QString, QByteArray> old = files(kRoot + "Farm");
    ProjectHomePresenter home;
    home.refresh();
    QCOMPARE(rowOf(home.projects(), "Farm").value("created").toString(), QStringLiteral("Feb 02, 2020  09:30:00"));
    QCOMPARE(home.openProject("Farm"), int(ProjectHomePresenter::ConversionNeeded));
    QCOMPARE(home.conversionQuestionText(),
             QStringLiteral("This is the older project! Do you want to convert it to new project version?"));
    QVERIFY(rowOf(home.projects(), "Farm").value("older").toBool());
    QVERIFY(home.plans().isEmpty());

    home.conversionDeclined("Farm");
    QCOMPARE(home.message(), QStringLiteral("This Project is not compatible to your software version so will not be "
                                            "able to open it!"));
    QCOMPARE(home.project(), QString());
    QCOMPARE(files(kRoot + "Farm"), old);

    // No file may grow beyond a few dozen bytes: the rewrites fail and the old files stay.
    FileSizeLimit limit(64);
    QVERIFY(limit.active());
    const bool converted = home.convertProject("Farm");
    limit.lift();
    QVERIFY(!converted);
    QVERIFY2(home.message().contains("Its old files are kept"), qPrintable(home.message()));
    QCOMPARE(readFileBytes(kRoot + "Farm/GeneralProjectSettings.json"), old.value(kRoot + "Farm/GeneralProjectSettings.json"));
    QCOMPARE(readFileBytes(kRoot + "Farm/W/Mission.json"), old.value(kRoot + "Farm/W/Mission.json"));
    QCOMPARE(home.openProject("Farm"), int(ProjectHomePresenter::ConversionNeeded));

    // Accepted with room to write: converted and opened with its plan.
    QVERIFY(home.convertProject("Farm"));
    QCOMPARE(home.message(), QStringLiteral("Your Project is successfully converted to new one!"));
    QCOMPARE(home.project(), QStringLiteral("Farm"));
    QCOMPARE(names(home.plans()), QStringList{"W"});
    QVERIFY(!rowOf(home.projects(), "Farm").value("older").toBool());
    QCOMPARE(home.openProject("Farm"), int(ProjectHomePresenter::ProjectOpened));
}

void TestProjectHome::homeHandsThePlanToThePlanView()
{
    threeProjects();
    ProjectHomePresenter home;
    home.refresh();
    QVERIFY(!home.openPlan("A1")); // no project open
    QCOMPARE(home.openProject("Alpha"), int(ProjectHomePresenter::ProjectOpened));
    QVERIFY(!home.openPlan("B1")); // not a plan of Alpha

    // A plan view that exists hears of the request at once.
    {
        PlanViewPresenter view;
        QSignalSpy requested(&view, &PlanViewPresenter::openRequested);
        QVERIFY(home.openPlan("A1"));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("Alpha"));
        QCOMPARE(requested.at(0).at(1).toString(), QStringLiteral("A1"));
        QVERIFY(!PlanOpenRequests::getInstance()->pending());
    }
    // One made afterwards (the page is created when first shown) takes it once it is set up.
    QVERIFY(home.openPlan("A2"));
    PlanViewPresenter later;
    QSignalSpy requested(&later, &PlanViewPresenter::openRequested);
    QVERIFY(requested.wait(1000));
    QCOMPARE(requested.at(0).at(1).toString(), QStringLiteral("A2"));
    later.openPlan(requested.at(0).at(0).toString(), requested.at(0).at(1).toString());
    QCOMPARE(later.currentPlan(), QStringLiteral("A2"));
    QCOMPARE(later.waypointCount(), 3);
}

void TestProjectHome::reopenedPlanFliesUnderItsOwnFlightId()
{
    PlanViewPresenter view;
    QVERIFY(view.addWaypoint(kLat, kLon));
    QVERIFY(view.addWaypoint(kLat + kDLat, kLon));
    view.savePlan("Field", "North");
    view.savePlan("Field", "South");
    const QString created = ProjectStructure::getInstance()->getFlightId();
    QVERIFY(!created.isEmpty());

    QStringList ids{created};
    for (const QString plan : {"North", "North", "South"}) {
        const QString folder = kRoot + "Field/" + plan;
        view.openPlan("Field", plan);
        QCOMPARE(view.currentPlan(), plan);
        const QString id = ProjectStructure::getInstance()->getFlightId();
        QVERIFY2(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\}$").match(id).hasMatch(),
                 qPrintable(id));
        QVERIFY2(!ids.contains(id), "a reopened plan flies under a flight id of its own");
        ids << id;
        // The flight logs and the live tracking read the same id.
        QCOMPARE(FlightContext::current()->flightId(), id);
        QCOMPARE(ProjectStructure::getInstance()->getProjectName(), QStringLiteral("Field"));

        // A warning of the vehicle is kept with this flight's id, in the store and in this plan's log.
        OperatorNotices::current()->warningNotice(QStringLiteral("Low battery %1").arg(ids.size()));
        QCOMPARE(lastNoticeFlightId(), id);
        QString log;
        for (const QString &name : planLogs(folder))
            log += QString::fromUtf8(readFileBytes(folder + "/Logs/" + name));
        QVERIFY2(log.contains("Flight Id :" + id), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("Low battery %1").arg(ids.size())));
    }
    // South's warning went to South's log only.
    QString north;
    for (const QString &name : planLogs(kRoot + "Field/North"))
        north += QString::fromUtf8(readFileBytes(kRoot + "Field/North/Logs/" + name));
    QVERIFY(north.contains("Low battery 3"));
    QVERIFY(!north.contains("Low battery 4"));

    // A refused open changes nothing.
    const QString before = ProjectStructure::getInstance()->getFlightId();
    view.openPlan("Field", "Nowhere");
    QCOMPARE(ProjectStructure::getInstance()->getFlightId(), before);
}

void TestProjectHome::savedPlanLeavesItsMapImage()
{
    // A window of the desktop's size showing a map-coloured field with a marker where the image's
    // corner lies (200, 70 of 1000 x 700).
    QQuickWindow window;
    window.setColor(QColor("#336633"));
    window.resize(m_screen.desktopGeometry().size());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nRectangle { x: 200; y: 70; width: 10; height: 10; color: \"#ff0000\" }",
                      QUrl());
    QQuickItem *marker = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(marker, qPrintable(component.errorString()));
    marker->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);

    PlanViewPresenter view;
    QSignalSpy saved(&view, &PlanViewPresenter::planSaved);
    QVERIFY(!view.takePlanSnapshot(&window)); // nothing stored yet
    QVERIFY(view.addWaypoint(kLat, kLon));
    QVERIFY(view.addWaypoint(kLat + kDLat, kLon));
    view.savePlan("Field", "North");
    QCOMPARE(saved.count(), 1);
    // What the page does on planSaved.
    QVERIFY(view.takePlanSnapshot(&window));

    const QString image = kRoot + "Field/North/Assets/planMap.png";
    const QImage picture(image);
    QVERIFY2(!picture.isNull(), qPrintable(image));
    QCOMPARE(picture.size(), QSize(400, 400));
    QCOMPARE(picture.pixelColor(200, 200).name(), QStringLiteral("#336633"));
    QCOMPARE(picture.pixelColor(5, 5).name(), QStringLiteral("#ff0000"));
    QCOMPARE(picture.pixelColor(12, 5).name(), QStringLiteral("#336633"));

    // The home shows it on the project's tile.
    ProjectHomePresenter home;
    home.refresh();
    const QString icon = rowOf(home.recentProjects(), "Field").value("icon").toString();
    QCOMPARE(QUrl(icon).toLocalFile(), QFileInfo(image).absoluteFilePath());
    // A plan saved under a refused name is no stored plan: no image.
    view.savePlan("Field", "a/b");
    QCOMPARE(saved.count(), 1);
}

QTEST_MAIN(TestProjectHome)
#include "tst_projecthome.moc"
