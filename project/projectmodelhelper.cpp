/*
 * Builds the project lists that the pages show, along with a few flight totals. Projects are first
 * collected in m_loadedList or m_searchedList; addNewProject, addRecentProjectIntoList and
 * updateProjectModel then publish them in m_dataList or m_gridDataList and emit the change.
 * Publishing ends with releaseUnlisted, after the signal, so that entries are given up only once
 * listeners have heard of the new list.
 */
#include "project/projectmodelhelper.h"

#include "project/projectstructure.h"
#include "project/resentprojectmodel.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

// The creation time of a project's date text; invalid for a text in another form.
QDateTime creationTime(const QString &text)
{
    // The two spaces before the hour are part of the format. English month names are tried first,
    // then those of the system's language, so texts saved under either can be sorted.
    const QString format = QStringLiteral("MMM dd, yyyy  hh:mm:ss");
    const QDateTime c = QLocale::c().toDateTime(text, format);
    return c.isValid() ? c : QLocale::system().toDateTime(text, format);
}

} // namespace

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
    // All four values are stored before the first signal, so a listener that reads several
    // properties never sees a mix of old and new.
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
    // Fractions of a minute are dropped: 125.7 gives 02:05. The width of 2 is a minimum, so 6000
    // minutes give 100:00.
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
    // With any other sort method the list keeps the order in which it was loaded.
    if (m_sortMethod == 0 || m_sortMethod == 1) {
        // Projects carry their creation time as "MMM dd, yyyy  hh:mm:ss", whose text order is not
        // the order in time (March before January): they are ordered by the parsed time, newest
        // (0) or oldest (1) first; a text that reads as no time follows them, in text order.
        const bool newestFirst = m_sortMethod == 0;
        // Each text is parsed once here, because the comparison below runs many times per entry.
        QHash<const ProjectModel *, QDateTime> times;
        for (const ProjectModel *e : qAsConst(m_loadedList))
            times.insert(e, creationTime(e->projCreationDateTime()));
        std::stable_sort(m_loadedList.begin(), m_loadedList.end(), [&](ProjectModel *a, ProjectModel *b) {
            const QDateTime ta = times.value(a);
            const QDateTime tb = times.value(b);
            if (ta.isValid() != tb.isValid())
                return ta.isValid();
            if (ta.isValid() && ta != tb)
                return newestFirst ? ta > tb : ta < tb;
            return newestFirst ? a->projCreationDateTime() > b->projCreationDateTime()
                               : a->projCreationDateTime() < b->projCreationDateTime();
        });
    }
    ProjectStructure *structure = ProjectStructure::getInstance();
    // The entries are copied and appended to m_dataList, which is not cleared first. A second call
    // without clearProjectList would show each project twice.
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
    // Takes at most the first five loaded entries in their present order, so they are the newest
    // only if addNewProject has sorted the list that way before.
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
    // The published list shares its objects with m_searchedList instead of copying them. The
    // signal follows even when nothing changed.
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
    // Counts what is published, which after updateProjectModel is the number of search results.
    return m_dataList.size();
}

void ProjectModelHelper::clearLoadedList()
{
    // Only the pointers are dropped, and without a signal, as this list is not shown itself. The
    // entries wait for the next call that ends in releaseUnlisted.
    m_loadedList.clear();
}

void ProjectModelHelper::clearSearchedList()
{
    m_searchedList.clear();
}
