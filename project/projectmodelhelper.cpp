#include "project/projectmodelhelper.h"

#include "project/projectstructure.h"
#include "project/resentprojectmodel.h"

#include <QDebug>

#include <algorithm>

ProjectModelHelper::ProjectModelHelper(QObject *parent) : QObject(parent) {}

ProjectModelHelper *ProjectModelHelper::getInstance()
{
    static ProjectModelHelper *instance = new ProjectModelHelper();
    return instance;
}

void ProjectModelHelper::releaseUnlisted()
{
    m_entries.releaseUnlisted(m_loadedList, m_searchedList, m_dataList, m_gridDataList);
}

void ProjectModelHelper::setSoftwareFlightStatus(int completed, int active, double minuts, int warnings)
{
    m_completed = completed;
    m_active = active;
    m_minutes = minuts;
    m_warnings = warnings;
    qDebug() << "m_minutes from ProjectModelHelper ::  " << m_minutes << m_active;
    emit completedPropertyChanged();
    emit activePropertyChanged();
    emit hoursPropertyChanged();
    emit warningPropertyChanged();
}

QString ProjectModelHelper::hours() const
{
    const long long whole = static_cast<long long>(m_minutes);
    const long long h = static_cast<long long>(m_minutes / 60);
    const long long m = whole % 60;
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

void ProjectModelHelper::addProjectsIntoList(QString name, QString clientName, QString projCreationDateTime,
                                             QString icon, int completed, int planned)
{
    m_loadedList.append(
        m_entries.make<ProjectModel>(name, clientName, projCreationDateTime, icon, planned, completed));
}

void ProjectModelHelper::addNewProject()
{
    // Plain text order of the date texts, as the list has always been sorted.
    if (m_sortMethod == 0) {
        std::stable_sort(m_loadedList.begin(), m_loadedList.end(), [](ProjectModel *a, ProjectModel *b) {
            return a->projCreationDateTime() > b->projCreationDateTime();
        });
    } else if (m_sortMethod == 1) {
        std::stable_sort(m_loadedList.begin(), m_loadedList.end(), [](ProjectModel *a, ProjectModel *b) {
            return a->projCreationDateTime() < b->projCreationDateTime();
        });
    }
    ProjectStructure *structure = ProjectStructure::getInstance();
    for (ProjectModel *e : qAsConst(m_loadedList)) {
        m_dataList.append(m_entries.make<ProjectModel>(e->name(), e->clientName(), e->projCreationDateTime(),
                                                       e->icon(), e->plannedFlights(), e->completedFlights()));
        structure->appendProjectPath(ProjectStructure::workspaceRoot() + QLatin1Char('/') + e->name());
    }
    emit dataListPropertyChanged();
    releaseUnlisted();
}

void ProjectModelHelper::addRecentProjectIntoList()
{
    m_gridDataList.clear();
    for (int i = 0; i < m_loadedList.size() && i < 5; ++i) {
        ProjectModel *e = m_loadedList.at(i);
        m_gridDataList.append(m_entries.make<ResentProjectModel>(e->name(), e->clientName(),
                                                                 e->projCreationDateTime(), e->icon(),
                                                                 e->plannedFlights(), e->completedFlights()));
    }
    emit gridDataListPropertyChanged();
    releaseUnlisted();
}

void ProjectModelHelper::addSearchedProjectIntoList(QString name, QString clientName, QString projCreationDateTime,
                                                    QString icon, int completed, int planned)
{
    m_searchedList.append(
        m_entries.make<ProjectModel>(name, clientName, projCreationDateTime, icon, planned, completed));
}

void ProjectModelHelper::updateProjectModel()
{
    QList<QObject *> searched;
    for (ProjectModel *e : qAsConst(m_searchedList))
        searched.append(e);
    if (m_dataList != searched)
        m_dataList = searched;
    emit dataListPropertyChanged();
    releaseUnlisted();
}

void ProjectModelHelper::clearProjectList()
{
    m_dataList.clear();
    emit dataListPropertyChanged();
    releaseUnlisted();
}

// Kept for the pages that call it: the list is sorted when addNewProject publishes it.
void ProjectModelHelper::sortListItems() {}

int ProjectModelHelper::getProjectListCount()
{
    return m_dataList.size();
}

void ProjectModelHelper::clearLoadedList()
{
    m_loadedList.clear();
}

void ProjectModelHelper::clearSearchedList()
{
    m_searchedList.clear();
}
