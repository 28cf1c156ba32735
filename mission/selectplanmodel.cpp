/*
 * Copies the seven given texts into a plan entry; the altitude is not among the arguments and
 * stays 0.0 until setAltitude is called.
 */
#include "mission/selectplanmodel.h"

SelectPlanModel::SelectPlanModel(const QString &name, const QString &updateTime, const QString &duration,
                                 const QString &vehicleType, const QString &filePath, const QString &planType,
                                 const QString &remarkStatus, QObject *parent)
    : QObject(parent),
      m_name(name),
      m_updateTime(updateTime),
      m_duration(duration),
      m_filePath(filePath),
      m_planType(planType),
      m_vehicleType(vehicleType),
      m_remarkStatus(remarkStatus)
{
}
