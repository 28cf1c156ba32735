/*
 * Copies the constructor's six texts into the members as given and passes the parent to QObject.
 */
#include "sync/teamplans.h"

TeamPlans::TeamPlans(const QString &teamName, const QString &planId, const QString &planName,
                     const QString &projectId, const QString &projectName, const QString &access, QObject *parent)
    : QObject(parent)
    , m_teamName(teamName)
    , m_planId(planId)
    , m_planName(planName)
    , m_projectId(projectId)
    , m_projectName(projectName)
    , m_access(access)
{
}
