#ifndef SELECTPLANBACKEND_H
#define SELECTPLANBACKEND_H

#include "base/publishedobjects.h"
#include "mission/selectplanmodel.h"

#include <QList>
#include <QObject>
#include <QString>

// Process-wide record of the plan being worked on and holder of the plan list that the project
// pages show. Its plan path is the folder of the current plan inside the workspace; plan files are
// named by appending "/<file>" to it. Empty until a plan is set.
class SelectPlanBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> dataList READ dataList NOTIFY dataListPropertyChanged)
public:
    static SelectPlanBackend *getInstance();

    QList<QObject *> dataList();

    Q_INVOKABLE void addPlanIntoList(QString name, QString updateTime, QString duration, QString vehicleType,
                                     QString filePath, QString planType, QString remarkStatus);
    // Publishes the collected plan list, newest first; the arguments are not used.
    Q_INVOKABLE void addNewPlan(QString name, QString updateTime, QString duration, QString vehicleType,
                                QString filePath, QString planType, QString remarkStatus);
    Q_INVOKABLE void addSearchedPlanIntoList(QString name, QString updateTime, QString duration,
                                             QString vehicleType, QString filePath, QString planType,
                                             QString remarkStatus);
    Q_INVOKABLE void clearPlanList();

    Q_INVOKABLE void setPlanName(QString planName);
    Q_INVOKABLE QString getPlanName();
    Q_INVOKABLE QString getCurrentProjectPlanName();
    // The selected plan's name (no path).
    Q_INVOKABLE void setPlan(QString plan);
    Q_INVOKABLE QString getPlan() const { return m_plan; }
    Q_INVOKABLE void setProjectName(QString projectName);
    Q_INVOKABLE QString getProjectName() const { return m_projectName; }
    Q_INVOKABLE QString getClientName();
    Q_INVOKABLE void setPlanStatus(int planStatusFlag) { m_planStatus = planStatusFlag; }
    Q_INVOKABLE int getPlanStatus() const { return m_planStatus; }
    Q_INVOKABLE void setnewProjectFlag(int newProjectFlag) { m_newProjectFlag = newProjectFlag; }
    Q_INVOKABLE int getNewProjectFlag() const { return m_newProjectFlag; }
    // Nothing reads a plan type from here; kept for the pages that bind to it.
    Q_INVOKABLE QString getPlanType() const { return QString(); }

    // The plan search reads the collected list and fills the searched list.
    QList<SelectPlanModel *> planList() const { return m_planList; }
    void clearSearchedList() { m_searchedList.clear(); }

signals:
    void dataListPropertyChanged();

private:
    explicit SelectPlanBackend(QObject *parent = nullptr);
    Q_DISABLE_COPY(SelectPlanBackend)

    void releaseUnlisted();

    QList<QObject *> m_published;
    QList<QObject *> m_searchedList;
    QList<SelectPlanModel *> m_planList;
    PublishedObjects m_entries;
    QString m_planName;
    QString m_plan;
    QString m_projectName;
    int m_planStatus = 0;
    int m_newProjectFlag = 0;
};

#endif // SELECTPLANBACKEND_H
