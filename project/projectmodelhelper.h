#ifndef PROJECTMODELHELPER_H
#define PROJECTMODELHELPER_H

#include "base/publishedobjects.h"
#include "project/projectmodel.h"

#include <QList>
#include <QObject>
#include <QString>

// The home page's project lists and figures: every project (`dataList`), the first five as the
// recent grid (`gridDataList`), search results in place of the list, and the completed, active,
// warning and flight-time figures. A row of `dataList` is also a row of ProjectStructure's
// project path list, which addNewProject refills in the same order.
class ProjectModelHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> dataList READ dataList NOTIFY dataListPropertyChanged)
    Q_PROPERTY(QList<QObject *> gridDataList READ gridDataList NOTIFY gridDataListPropertyChanged)
    Q_PROPERTY(int completed READ completed NOTIFY completedPropertyChanged)
    Q_PROPERTY(int active READ active NOTIFY activePropertyChanged)
    Q_PROPERTY(QString hours READ hours NOTIFY hoursPropertyChanged)
    Q_PROPERTY(int warnings READ warnings NOTIFY warningPropertyChanged)
public:
    static ProjectModelHelper *getInstance();

    Q_INVOKABLE void setSoftwareFlightStatus(int completed, int active, double minuts, int warnings);
    Q_INVOKABLE void addNewProject();
    Q_INVOKABLE void addSearchedProjectIntoList(QString name, QString clientName, QString projCreationDateTime,
                                                QString icon, int completed, int planned);
    Q_INVOKABLE void addRecentProjectIntoList();
    Q_INVOKABLE void clearProjectList();
    Q_INVOKABLE void sortListItems();
    Q_INVOKABLE void updateProjectModel();
    Q_INVOKABLE void addProjectsIntoList(QString name, QString clientName, QString projCreationDateTime,
                                         QString icon, int completed, int planned);
    Q_INVOKABLE int getProjectListCount();

    QList<QObject *> dataList() const { return m_dataList; }
    QList<QObject *> gridDataList() const { return m_gridDataList; }
    int completed() const { return m_completed; }
    int active() const { return m_active; }
    int warnings() const { return m_warnings; }
    // Flight time as "hh:mm" from the stored minutes (at least two digits each).
    QString hours() const;

    // Used by the project loaders.
    QList<ProjectModel *> loadedList() const { return m_loadedList; }
    void clearLoadedList();
    void clearSearchedList();
    void setSortMethod(int method) { m_sortMethod = method; }
    int sortMethod() const { return m_sortMethod; }

signals:
    void completedPropertyChanged();
    void dataListPropertyChanged();
    void gridDataListPropertyChanged();
    void activePropertyChanged();
    void hoursPropertyChanged();
    void warningPropertyChanged();

private:
    explicit ProjectModelHelper(QObject *parent = nullptr);
    Q_DISABLE_COPY(ProjectModelHelper)

    void releaseUnlisted();

    QList<ProjectModel *> m_loadedList;
    QList<QObject *> m_dataList;
    QList<ProjectModel *> m_searchedList;
    QList<QObject *> m_gridDataList;
    PublishedObjects m_entries;
    int m_completed = 0;
    int m_active = 0;
    int m_warnings = 0;
    double m_minutes = 0.0;
    int m_sortMethod = 0;
};

#endif // PROJECTMODELHELPER_H
