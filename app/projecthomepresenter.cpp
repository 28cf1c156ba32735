/*
 * Feeds the project page from listings held in shared singletons. A refresh reloads the project
 * listing, copies its entries into plain maps and signals the page; an open project's plans are
 * listed the same way. The open project is remembered by name, and its row is looked up again for
 * each use, because a row is only an index into the current path list. Outcomes meant for the user
 * go through answer(), which keeps the text, emits it and passes the result back.
 */
#include "app/projecthomepresenter.h"

#include "app/planopenrequests.h"
#include "base/pathname.h"
#include "logs/flightstatestics.h"
#include "mission/selectplanbackend.h"
#include "mission/selectplanmodel.h"
#include "project/projectmodel.h"
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "sync/flightnotifications.h"
#include "sync/readteams.h"
#include "sync/teamplanrights.h"
#include "sync/teamplans.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

// A plain join with no path cleaning: projectRow() compares the result as a string with the
// listing's own paths.
QString projectFolder(const QString &name)
{
    return ProjectStructure::workspaceRoot() + QLatin1Char('/') + name;
}

// The selected team's projects, by the team's exact name, each once, in the order of its plans.
QStringList teamProjects()
{
    // The list keeps the first appearance: plans of projects A, B, A give A, B.
    ReadTeams *teams = ReadTeams::getInstance();
    const QString team = teams->getTeamName();
    QStringList names;
    for (const TeamPlans *p : teams->plans()) {
        if (p->getTeamName() == team && !names.contains(p->getProjectName()))
            names.append(p->getProjectName());
    }
    return names;
}

// The listing's icon text ("File:" and a path, or the placeholder's name) as an image URL; empty
// for the placeholder, which the page draws itself.
QString iconUrl(const QString &icon)
{
    static const QString file = QStringLiteral("File:");
    if (!icon.startsWith(file))
        return QString();
    // A relative path is made absolute first, against the working directory, so the URL names one
    // definite file.
    return QUrl::fromLocalFile(QFileInfo(icon.mid(file.size())).absoluteFilePath()).toString();
}

// The listing keeps the open count as `completedFlights` and the flown one as `plannedFlights`.
QVariantMap projectRowOf(const ProjectModel *p)
{
    return QVariantMap{{QStringLiteral("name"), p->name()},
                       {QStringLiteral("client"), p->clientName()},
                       {QStringLiteral("created"), p->projCreationDateTime()},
                       {QStringLiteral("icon"), iconUrl(p->icon())},
                       {QStringLiteral("openPlans"), p->completedFlights()},
                       {QStringLiteral("flownPlans"), p->plannedFlights()},
                       {QStringLiteral("onStation"), QFileInfo(projectFolder(p->name())).isDir()},
                       {QStringLiteral("older"), ProjectHomePresenter::needsConversion(p->name())}};
}

QVariantList projectRows(const QList<QObject *> &entries)
{
    QVariantList rows;
    for (QObject *entry : entries) {
        // Entries of another type are skipped, so the rows can be fewer than the entries.
        if (const ProjectModel *p = qobject_cast<ProjectModel *>(entry))
            rows.append(projectRowOf(p));
    }
    return rows;
}

QStringList planFolderNames(const QString &project)
{
    // Each real subfolder counts as one plan; files and links do not. A missing folder gives an
    // empty list, just like a project without plans, so both deletion methods check that the
    // folder exists before they call this.
    return QDir(projectFolder(project)).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

ProjectHomePresenter::ProjectHomePresenter(QObject *parent) : QObject(parent)
{
    // Starts from the helper's sort method; a value that is neither of the two date orders becomes
    // AsStored. Nothing is loaded here, so the lists stay empty until refresh().
    m_sortMethod = ProjectModelHelper::getInstance()->sortMethod();
    if (m_sortMethod != NewestFirst && m_sortMethod != OldestFirst)
        m_sortMethod = AsStored;
}

// Returns ok unchanged so that a caller can report and return in one statement. The text is stored
// before the signal, so a slot that reads the message finds the one just emitted.
bool ProjectHomePresenter::answer(bool ok, const QString &text)
{
    m_message = text;
    qDebug() << "ProjectHomePresenter:" << text;
    emit answered(ok, text);
    return ok;
}

// These four figures are not cached here but read from the helper on each call; figuresChanged()
// tells the page to read them again.
int ProjectHomePresenter::flownPlans() const { return ProjectModelHelper::getInstance()->completed(); }
int ProjectHomePresenter::projectCount() const { return ProjectModelHelper::getInstance()->active(); }
QString ProjectHomePresenter::flightTime() const { return ProjectModelHelper::getInstance()->hours(); }
int ProjectHomePresenter::warnings() const { return ProjectModelHelper::getInstance()->warnings(); }

void ProjectHomePresenter::refresh()
{
    ProjectStructure *structure = ProjectStructure::getInstance();
    if (TeamPlanRights::teamMode())
        structure->loadTeamsProject(teamProjects());
    else
        structure->loadProjects();
    publishProjects();
}

void ProjectHomePresenter::publishProjects()
{
    ProjectStructure *structure = ProjectStructure::getInstance();
    ProjectModelHelper *helper = ProjectModelHelper::getInstance();
    // The figures are those of the whole listing, before a search narrows it. The warnings are
    // counted in the store: listing them would empty the notification page's list.
    helper->setSoftwareFlightStatus(structure->getOverALLFlightsStatus(), structure->getActiveProjectCount(),
                                    structure->getCompletedFlightsMinutes(),
                                    FlightNotifications::getInstance()->storedWarningsCount());
    // Also taken before the search, so that a search without a match does not make the workspace
    // look empty.
    m_workspaceEmpty = structure->getActiveProjectCount() == 0;
    if (!m_searchText.isEmpty())
        structure->loadSearchedProjects(m_searchText);
    // Read after the search, so the rows reflect the narrowed listing.
    m_projects = projectRows(helper->dataList());
    m_recentProjects = projectRows(helper->gridDataList());
    emit figuresChanged();
    emit projectsChanged();
    // The listing may have changed under the open project. If it is no longer listed it is closed;
    // otherwise its plans and counts are read again.
    if (!m_project.isEmpty()) {
        if (projectRow(m_project) < 0)
            closeProject();
        else
            listPlans();
    }
}

void ProjectHomePresenter::setSearchText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_searchText)
        return;
    // Compared and kept trimmed, so adding a space at either end starts no new search.
    m_searchText = trimmed;
    // An empty text is passed on too, because the listing still holds the result of the last
    // search. Figures and recent projects are left as they are.
    ProjectStructure::getInstance()->loadSearchedProjects(m_searchText);
    m_projects = projectRows(ProjectModelHelper::getInstance()->dataList());
    emit projectsChanged();
}

void ProjectHomePresenter::setSortMethod(int method)
{
    if (method != NewestFirst && method != OldestFirst && method != AsStored)
        return;
    // Choosing the current method again is not skipped; it reloads or republishes the listing.
    m_sortMethod = method;
    if (TeamPlanRights::teamMode()) {
        // The method has to be in the helper before the team's projects are reloaded. Outside team
        // mode the structure takes it, and the listing is published without a full refresh().
        ProjectModelHelper::getInstance()->setSortMethod(method);
        refresh();
        return;
    }
    ProjectStructure::getInstance()->setSortingMethod(method);
    publishProjects();
}

// Returns -1 for a name that is not safe as a path part or not in the listing. The row goes stale
// when the listing changes, so look it up right before use.
int ProjectHomePresenter::projectRow(const QString &name) const
{
    if (!isSafePathName(name))
        return -1;
    return ProjectStructure::getInstance()->projectPathList().indexOf(projectFolder(name));
}

QString ProjectHomePresenter::conversionQuestion()
{
    return QStringLiteral("This is the older project! Do you want to convert it to new project version?");
}

QString ProjectHomePresenter::convertedText()
{
    return QStringLiteral("Your Project is successfully converted to new one!");
}

QString ProjectHomePresenter::incompatibleText()
{
    return QStringLiteral("This Project is not compatible to your software version so will not be able to open it!");
}

bool ProjectHomePresenter::needsConversion(const QString &project)
{
    // Only a version result of 1 means convertible; other results let the project open directly.
    // The name is checked first, so an unsafe one never reaches the version check.
    return isSafePathName(project) && ProjectStructure::getInstance()->checkVersion(project) == 1;
}

// Fills text on every path, so it must not be null. It emits nothing and leaves the reporting to
// the caller.
bool ProjectHomePresenter::convertOldProject(const QString &project, QString *text)
{
    if (!needsConversion(project)) {
        *text = tr("Project \"%1\" is no project of an older station.").arg(project);
        return false;
    }
    if (ProjectStructure::getInstance()->covertOldtoNew(project) != 1) {
        // The settings keep their old form until every plan file is written, so it is offered again.
        *text = tr("Project \"%1\" could not be converted: a file could not be written. Its old files are kept, "
                   "and the conversion is offered again when it is opened.")
                    .arg(project);
        return false;
    }
    *text = convertedText();
    return true;
}

int ProjectHomePresenter::openProject(const QString &name)
{
    if (projectRow(name) < 0) {
        answer(false, tr("There is no project \"%1\" in the list.").arg(name));
        return ProjectNotOpened;
    }
    // Returns without an answer and leaves the previously open project in place, since the user
    // still has to decide: convertProject() or conversionDeclined() carries on from here.
    if (needsConversion(name))
        return ConversionNeeded;
    m_project = name;
    // A filter chosen for the previous project would hide plans of this one.
    m_planFilter = AllPlans;
    listPlans();
    answer(true, tr("Project \"%1\" opened.").arg(name));
    return ProjectOpened;
}

// The plan filter is kept; openProject() resets it.
void ProjectHomePresenter::closeProject()
{
    m_project.clear();
    m_plans.clear();
    m_openPlanCount = 0;
    m_flownPlanCount = 0;
    emit plansChanged();
}

bool ProjectHomePresenter::convertProject(const QString &name)
{
    QString text;
    if (!convertOldProject(name, &text))
        return answer(false, text);
    // Reload before opening, so that the project's row no longer carries its old "older" mark. On
    // success two answers go out, first that of openProject() and then the conversion text, which
    // stays as the message.
    refresh();
    if (openProject(name) != ProjectOpened)
        return false;
    return answer(true, text);
}

void ProjectHomePresenter::conversionDeclined(const QString &name)
{
    if (m_project == name)
        closeProject();
    answer(false, incompatibleText());
}

void ProjectHomePresenter::setPlanFilter(int filter)
{
    if (filter != AllPlans && filter != OpenPlans && filter != FlownPlans)
        return;
    m_planFilter = filter;
    if (m_project.isEmpty()) {
        // With no project there is nothing to list, but the page still has to learn of the new
        // filter.
        emit plansChanged();
        return;
    }
    listPlans();
}

void ProjectHomePresenter::listPlans()
{
    ProjectStructure *structure = ProjectStructure::getInstance();
    const int row = projectRow(m_project);
    // Every plan first: the counts of open and flown plans are the project's whole.
    structure->loadAllPlans(row);
    // Here "planned" is open and "completed" is flown, the reverse of the names in the project
    // listing. With 3 open and 2 flown plans under FlownPlans, the counts stay 3 and 2 while the
    // rows below are only the 2 flown ones.
    m_openPlanCount = structure->getPlannedFlightCount();
    m_flownPlanCount = structure->getCompletedFlightCount();
    // Replaces the full list just loaded; AllPlans needs no second load.
    if (m_planFilter == OpenPlans)
        structure->loadPlans(row);
    else if (m_planFilter == FlownPlans)
        structure->loadCompletedPlans(row);
    m_plans.clear();
    for (QObject *entry : SelectPlanBackend::getInstance()->dataList()) {
        if (const SelectPlanModel *plan = qobject_cast<SelectPlanModel *>(entry))
            m_plans.append(planRow(plan));
    }
    emit plansChanged();
}

QVariantMap ProjectHomePresenter::planRow(const SelectPlanModel *plan)
{
    return QVariantMap{
        {QStringLiteral("name"), plan->getName()},
        {QStringLiteral("created"), plan->getUpdateTime()},
        {QStringLiteral("duration"), plan->getDuration()},
        {QStringLiteral("planType"), plan->getPlanType()},
        {QStringLiteral("vehicleType"), plan->getVehicleType()},
        {QStringLiteral("flown"), FlightStatestics::getInstance()->isPlanCompleted(plan->getFilePath()) != 0},
        {QStringLiteral("resumable"), plan->getRemarkStatus() == QLatin1String("Yes")}};
}

bool ProjectHomePresenter::mayDeleteProject(const QString &name) const
{
    // A team project not synchronised yet has nothing on this station to delete.
    if (!isSafePathName(name) || !QFileInfo(projectFolder(name)).isDir())
        return false;
    if (!TeamPlanRights::teamMode())
        return true;
    // In team mode deleting a project deletes its plans, so the right is needed for every one:
    // with plans A and B, a refusal for B alone gives false. Without plans the right is asked for
    // the project itself.
    const QStringList plans = planFolderNames(name);
    if (plans.isEmpty())
        return TeamPlanRights::allows(TeamPlanRights::Delete, name, QString());
    for (const QString &plan : plans) {
        if (!TeamPlanRights::allows(TeamPlanRights::Delete, name, plan))
            return false;
    }
    return true;
}

// Repeats the checks of mayDeleteProject() so that each refusal can give its reason. All of them
// come before the deletion, so a refusal for the last plan still leaves the whole project in
// place.
bool ProjectHomePresenter::deleteProject(const QString &name)
{
    const int row = projectRow(name);
    if (row < 0)
        return answer(false, tr("There is no project \"%1\" in the list.").arg(name));
    if (!QFileInfo(projectFolder(name)).isDir())
        return answer(false, tr("Project \"%1\" is not on this station yet.").arg(name));
    const QStringList plans = planFolderNames(name);
    for (const QString &plan : plans) {
        const QString refusal = TeamPlanRights::refusal(TeamPlanRights::Delete, name, plan);
        if (!refusal.isEmpty())
            return answer(false, tr("Project \"%1\" was not deleted. %2").arg(name, refusal));
    }
    if (plans.isEmpty() && !TeamPlanRights::allows(TeamPlanRights::Delete, name, QString()))
        return answer(false, tr("Project \"%1\" was not deleted: the team does not let you delete it.").arg(name));
    ProjectStructure::getInstance()->deletProject(row);
    // Success is judged by whether the folder is gone from disk. The project is closed before the
    // refresh even if something remains, so that its plans are not listed again.
    const bool gone = !QFileInfo::exists(projectFolder(name));
    if (m_project == name)
        closeProject();
    refresh();
    if (!gone)
        return answer(false, tr("Project \"%1\" could not be deleted completely.").arg(name));
    return answer(true, tr("Project \"%1\" deleted with its plans.").arg(name));
}

bool ProjectHomePresenter::openPlan(const QString &plan)
{
    // Only plans in the current rows count, so one hidden by the filter is not accepted.
    bool listed = false;
    for (const QVariant &row : qAsConst(m_plans))
        listed = listed || row.toMap().value(QStringLiteral("name")).toString() == plan;
    if (m_project.isEmpty() || !listed)
        return answer(false, tr("Pick a plan of the open project."));
    // True means that the request was handed over, not that the plan has been loaded.
    PlanOpenRequests::getInstance()->request(m_project, plan);
    return answer(true, tr("Opening plan \"%1\" in the plan view.").arg(plan));
}
