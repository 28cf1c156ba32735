/*
 * Keeps a single pending request to open a plan: request stores it, replacing any not yet taken,
 * and take hands it over once.
 */
#include "app/planopenrequests.h"

PlanOpenRequests::PlanOpenRequests(QObject *parent) : QObject(parent) {}

PlanOpenRequests *PlanOpenRequests::getInstance()
{
    static PlanOpenRequests *instance = new PlanOpenRequests();
    return instance;
}

void PlanOpenRequests::request(const QString &project, const QString &plan)
{
    m_project = project;
    m_plan = plan;
    // Emitted after storing, so a directly connected slot can already take it.
    emit requested();
}

bool PlanOpenRequests::take(QString *project, QString *plan)
{
    if (m_plan.isEmpty())
        return false;
    *project = m_project;
    *plan = m_plan;
    m_project.clear();
    m_plan.clear();
    return true;
}
