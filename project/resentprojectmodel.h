#ifndef RESENTPROJECTMODEL_H
#define RESENTPROJECTMODEL_H

#include "project/projectmodel.h"

// One tile of the home page's recent-projects grid: the same six properties as a list entry.
class ResentProjectModel : public ProjectModel
{
    Q_OBJECT
public:
    ResentProjectModel(const QString &name, const QString &clientName, const QString &projCreationDateTime,
                       const QString &icon, int completedFlights, int plannedFlights, QObject *parent = nullptr);
};

#endif // RESENTPROJECTMODEL_H
