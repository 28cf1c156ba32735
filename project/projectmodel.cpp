/*
 * Only the constructor lives here; it stores its arguments unchecked and emits nothing, since no
 * listener can be connected to the object yet.
 */
#include "project/projectmodel.h"

ProjectModel::ProjectModel(const QString &name, const QString &clientName, const QString &projCreationDateTime,
                           const QString &icon, int completedFlights, int plannedFlights, QObject *parent)
    : QObject(parent),
      m_name(name),
      m_clientName(clientName),
      m_projCreationDateTime(projCreationDateTime),
      m_icon(icon),
      m_completedFlights(completedFlights),
      m_plannedFlights(plannedFlights)
{
}
