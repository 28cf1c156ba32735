// Reading the workspace back: project and plan lists, their counters and searches.
#include "base/buildfeatures.h"
#include "base/jsonfile.h"
#include "project/projectstructure.h"

#include "base/pathname.h"
#include "link/myserialport.h"
#include "logs/flightstatestics.h"
#include "mission/selectplanbackend.h"
#include "project/projectmodelhelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Plan (or project) folders: folders only, no links, in the order the listing gives.
QStringList subFolders(const QString &path)
{
    // Leaving links out also keeps them away from the callers that delete folders.
    const QStringList names =
        QDir(path).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList out;
    for (const QString &name : names)
        out << path + QLatin1Char('/') + name;
    return out;
}

// A false answer has consequences: countProjectPlans and listPlans delete the folder it is given
// for.
bool isSavedPlan(const QString &planFolder)
{
    return FlightStatestics::getInstance()->isAllProjectFilePresent(planFolder) != 0;
}

bool isDonePlan(const QString &planFolder)
{
    return FlightStatestics::getInstance()->isPlanCompleted(planFolder) != 0;
}

} // namespace

// Counts the finished and open plans of one project and, on the way, deletes plan folders that are
// not completely saved. The two counts describe this project alone, so listProjects must read them
// before its next call.
void ProjectStructure::countProjectPlans(const QString &projectPath)
{
    // Only the counts restart here. m_completedMinutes runs on across projects and is reset by
    // listProjects.
    m_doneCount = 0;
    m_openCount = 0;
    for (const QString &plan : subFolders(projectPath)) {
        if (!isSavedPlan(plan)) {
            deletPlan(plan);
        } else if (isDonePlan(plan)) {
            ++m_doneCount;
            const double minutes = FlightStatestics::getInstance()->getFlightApproximateTime(plan);
            // An estimate of zero or less adds nothing, so it cannot pull the total down.
            if (minutes > 0.0)
                m_completedMinutes += minutes;
        } else {
            ++m_openCount;
        }
    }
}

// Reads the new form, an object holding projectDetails. A missing file leaves both texts as they
// were, which is why listProjects clears them first. A settings file with an array at its root has
// no such object, so both texts turn empty.
void ProjectStructure::readProjectGeneralSettingsFile(QString generalSettingsFileName)
{
    QFile file(generalSettingsFileName + QStringLiteral("/GeneralProjectSettings.json"));
    if (!file.exists())
        return;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    file.close();
    const QJsonDocument doc = parseJsonDocument(bytes);
    const QJsonObject details = doc.object().value(QStringLiteral("projectDetails")).toObject();
    m_settingsClientName = details.value(QStringLiteral("clientName")).toString();
    m_settingsDateTime = details.value(QStringLiteral("dateTime")).toString();
}

// Rebuilds the project list and the totals over all projects from the given folders. It is not a
// pure read, since countProjectPlans deletes incomplete plan folders in each of them. With
// readOldForm set, a project without a date gets a second reading in the old form.
void ProjectStructure::listProjects(const QStringList &projectFolders, bool readOldForm)
{
    ProjectModelHelper *helper = ProjectModelHelper::getInstance();
    helper->clearProjectList();
    helper->clearLoadedList();
    // Both totals are summed over the loop below, so without this reset a reload would add to the
    // previous ones.
    m_overallDoneCount = 0;
    m_completedMinutes = 0.0;
    m_projectPathList.clear();

    const QString prefix = workspaceRoot() + QLatin1Char('/');
    for (const QString &folder : projectFolders) {
        countProjectPlans(folder);
        m_overallDoneCount += m_doneCount;
        const QString latest = FlightStatestics::getInstance()->getLatestPlanIcon(folder);
        // Each project's texts are its own: a project without a settings file shows none.
        m_settingsClientName.clear();
        m_settingsDateTime.clear();
        readProjectGeneralSettingsFile(folder);
        // An empty date stands for "not readable in the new form": the file is missing, has
        // another root or holds no date.
        if (readOldForm && m_settingsDateTime.isEmpty()) {
            readOldProjectGeneralSettingsFile(folder);
            qDebug() << "Loading Old Date" << folder;
        }
        QString name = folder;
        // Leaves the project's name: the folder "/w/P1" under the workspace "/w" is listed as
        // "P1".
        name.remove(prefix);
        const QString picture = latest + QStringLiteral("/Assets/planMap.png");
        // The empty check matters because without a latest plan the picture path would begin at
        // the file system's root.
        const QString icon = !latest.isEmpty() && QFileInfo::exists(picture) ? QStringLiteral("File:") + picture
                                                                             : QStringLiteral("assets/map_placeholder.png");
        helper->addProjectsIntoList(name, m_settingsClientName, m_settingsDateTime, icon, m_openCount, m_doneCount);
    }
    helper->addNewProject();
    helper->addRecentProjectIntoList();
}

// Lists the workspace's own projects, trying the old settings form too. Folders with nothing in
// them are left out; as hidden entries are not asked for, a folder holding just those counts as
// empty.
void ProjectStructure::loadProjects()
{
    QStringList folders;
    for (const QString &folder : subFolders(workspaceRoot())) {
        if (!QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
            folders << folder;
    }
    listProjects(folders, true);
}

// Lists the named projects instead of what the workspace holds. A name whose folder does not exist
// still gets an entry, with both counts at 0.
void ProjectStructure::loadTeamsProject(QStringList text)
{
    QStringList folders;
    for (const QString &name : qAsConst(text)) {
        // Team project names come from the server and become folders that are pruned.
        if (!isSafePathName(name)) {
            qDebug() << "ProjectStructure: team project name refused" << name;
            continue;
        }
        folders << workspaceRoot() + QLatin1Char('/') + name;
    }
    listProjects(folders, false);
}

// The method is set before the reload so that the new list is built under it. The reload reads the
// whole workspace, so it also replaces a list made by loadTeamsProject.
void ProjectStructure::setSortingMethod(int value)
{
    ProjectModelHelper::getInstance()->setSortMethod(value);
    loadProjects();
}

// Gathers the texts of one plan from its folder and appends them to the plan list. The duration
// keeps six significant digits, so 12.5 reads "12.5 Minutes Approx".
void ProjectStructure::addPlanEntry(const QString &projectPath, const QString &planFolder)
{
    FlightStatestics *stats = FlightStatestics::getInstance();
    QString name = planFolder;
    name.remove(projectPath + QLatin1Char('/'));
    SelectPlanBackend::getInstance()->addPlanIntoList(
        name, stats->getPlanCreationDateTime(planFolder),
        QString::number(stats->getFlightApproximateTime(planFolder), 'g', 6) + QStringLiteral(" Minutes Approx"),
        stats->getMissionVehicleType(planFolder), planFolder, stats->getMisssionType(planFolder),
        stats->remarkStatusString(planFolder));
}

// Fills the plan list in one of three ways. Done lists finished plans and neither deletes folders
// nor touches the counters. Open and All both delete incomplete folders and count finished and
// open plans; Open lists the open ones, All lists both. The index refers to m_projectPathList, so
// the project list has to be filled first.
void ProjectStructure::listPlans(int projectIndex, PlanListing listing)
{
    SelectPlanBackend *plans = SelectPlanBackend::getInstance();
    m_projectIndex = projectIndex;
    plans->clearPlanList();
    if (projectIndex < 0 || projectIndex >= m_projectPathList.size()) {
        qDebug() << "ProjectStructure: no project at index" << projectIndex;
        // A Done listing leaves the counters alone on this path as well, just as it does for a
        // valid index.
        if (listing != PlanListing::Done) {
            m_completedPlanCount = 0;
            m_openPlanCount = 0;
        }
        return;
    }
    const QString project = m_projectPathList.at(projectIndex);
    if (listing == PlanListing::Done) {
        for (const QString &plan : subFolders(project)) {
            if (isDonePlan(plan))
                addPlanEntry(project, plan);
        }
    } else {
        // Starts as the full path and is then shortened; for an Open listing "/w/P1" becomes "P1".
        m_projectName = project;
        if (listing == PlanListing::Open) {
            m_projectName.remove(workspaceRoot() + QLatin1Char('/'));
        } else if (BuildFeatures::current()->getAndroidFlagStatus() != 0) {
            // Only the Android build keeps its workspace under the documents folder.
            m_projectName.remove(MySerialPort::getInstance()->getAndroidFolderPath() + QLatin1Char('/')
                                 + workspaceRoot() + QLatin1Char('/'));
        }
        m_completedPlanCount = 0;
        m_openPlanCount = 0;
        for (const QString &plan : subFolders(project)) {
            // Tested before isDonePlan, so an incomplete folder is removed without being counted
            // or listed.
            if (!isSavedPlan(plan)) {
                deletPlan(plan);
            } else if (isDonePlan(plan)) {
                ++m_completedPlanCount;
                if (listing == PlanListing::All)
                    addPlanEntry(project, plan);
            } else {
                ++m_openPlanCount;
                addPlanEntry(project, plan);
            }
        }
    }
    const QString unused = QStringLiteral("tempStr");
    // One more entry closes the list, with the same filler in all seven texts. An index out of
    // range returns earlier, so the list then stays empty.
    plans->addNewPlan(unused, unused, unused, unused, unused, unused, unused);
}

void ProjectStructure::loadPlans(int projectIndex)
{
    listPlans(projectIndex, PlanListing::Open);
}

// Despite its name the argument is a project's name, looked up by its full path. An unknown name
// sets the index to -1 and returns with the plan list unchanged, whereas an invalid number passed
// to the other overload empties it.
void ProjectStructure::loadPlans(QString projectIndex)
{
    const int index = m_projectPathList.indexOf(workspaceRoot() + QLatin1Char('/') + projectIndex);
    if (index < 0) {
        m_projectIndex = -1;
        return;
    }
    listPlans(index, PlanListing::Open);
}

void ProjectStructure::loadAllPlans(int projectIndex)
{
    listPlans(projectIndex, PlanListing::All);
}

void ProjectStructure::loadCompletedPlans(int projectIndex)
{
    listPlans(projectIndex, PlanListing::Done);
}

// Searches the plans already listed, by name and ignoring case, without reading the disk. Earlier
// hits are cleared before the empty check, so clearing the search text also removes them.
void ProjectStructure::loadSearchedPlans(QString text)
{
    SelectPlanBackend *plans = SelectPlanBackend::getInstance();
    plans->clearSearchedList();
    if (text.isEmpty())
        return;
    bool matched = false;
    for (const SelectPlanModel *p : plans->planList()) {
        if (!p->getName().contains(text, Qt::CaseInsensitive))
            continue;
        matched = true;
        plans->addSearchedPlanIntoList(p->getName(), p->getUpdateTime(), p->getDuration(), p->getVehicleType(),
                                       p->getFilePath(), p->getPlanType(), p->getRemarkStatus());
    }
    if (!matched)
        plans->clearPlanList();
}

// Searches name and client name in the helper's loaded list, which listProjects fills and this
// method does not clear, so each search starts from the full set and not from the last result.
void ProjectStructure::loadSearchedProjects(QString text)
{
    qDebug() << "search for project=" << text;
    ProjectModelHelper *helper = ProjectModelHelper::getInstance();
    helper->clearProjectList();
    helper->clearSearchedList();
    m_projectPathList.clear();
    if (text.isEmpty()) {
        helper->addNewProject();
        return;
    }
    for (const ProjectModel *e : helper->loadedList()) {
        if (e->name().contains(text, Qt::CaseInsensitive) || e->clientName().contains(text, Qt::CaseInsensitive)) {
            helper->addSearchedProjectIntoList(e->name(), e->clientName(), e->projCreationDateTime(), e->icon(),
                                               e->completedFlights(), e->plannedFlights());
            // The paths are collected in the order of the hits because listPlans later picks a
            // project by its position in this list.
            m_projectPathList.append(workspaceRoot() + QLatin1Char('/') + e->name());
        }
        helper->updateProjectModel();
    }
}
