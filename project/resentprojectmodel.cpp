/*
 * Passes the six properties on to ProjectModel and logs three of them; it adds no state and no
 * behaviour beyond that debug output.
 */
#include "project/resentprojectmodel.h"

#include <QDebug>

ResentProjectModel::ResentProjectModel(const QString &name, const QString &clientName,
                                       const QString &projCreationDateTime, const QString &icon,
                                       int completedFlights, int plannedFlights, QObject *parent)
    : ProjectModel(name, clientName, projCreationDateTime, icon, completedFlights, plannedFlights, parent)
{
    qDebug() << icon;
    qDebug() << name;
    qDebug() << clientName;
}
