#include "mission/selectplanbackend.h"

#include <QDebug>

SelectPlanBackend::SelectPlanBackend(QObject *parent) : QObject(parent) {}

SelectPlanBackend *SelectPlanBackend::getInstance()
{
    static SelectPlanBackend *instance = new SelectPlanBackend();
    return instance;
}

void SelectPlanBackend::setPlanName(QString planName)
{
    m_planName = planName;
}

QString SelectPlanBackend::getPlanName()
{
    qDebug() << "m_planName" << m_planName;
    return m_planName;
}

void SelectPlanBackend::setPlan(QString plan)
{
    m_plan = plan;
}
