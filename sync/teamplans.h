/*
 * Holds six plain texts about one plan of a team, filled by the constructor and changed later
 * through the setters. The setters only assign: they check nothing and emit no signal, so a holder
 * isn't told of a change. As a QObject it can't be copied; it is handed around by pointer and
 * deleted by its parent, if it has one.
 */
#ifndef TEAMPLANS_H
#define TEAMPLANS_H

#include <QObject>
#include <QString>

// One plan the user may use in one team, with the user's access text for it.
class TeamPlans : public QObject
{
    Q_OBJECT
public:
    // Six texts of the same type follow each other, so the compiler can't catch two swapped
    // arguments.
    TeamPlans(const QString &teamName, const QString &planId, const QString &planName, const QString &projectId,
              const QString &projectName, const QString &access, QObject *parent = nullptr);

    QString getTeamName() const { return m_teamName; }
    void setTeamName(const QString &teamName) { m_teamName = teamName; }
    QString getPlanId() const { return m_planId; }
    void setPlanId(const QString &planId) { m_planId = planId; }
    QString getPlanName() const { return m_planName; }
    void setPlanName(const QString &planName) { m_planName = planName; }
    QString getProjectId() const { return m_projectId; }
    void setProjectId(const QString &projectId) { m_projectId = projectId; }
    QString getProjectName() const { return m_projectName; }
    void setProjectName(const QString &projectName) { m_projectName = projectName; }
    QString getAccess() const { return m_access; }
    void setAccess(const QString &access) { m_access = access; }

private:
    QString m_teamName;
    QString m_planId;
    QString m_planName;
    QString m_projectId;
    QString m_projectName;
    QString m_access;
};

#endif // TEAMPLANS_H
