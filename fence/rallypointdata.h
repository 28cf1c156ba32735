#ifndef RALLYPOINTDATA_H
#define RALLYPOINTDATA_H

#include "fence/geofencedata.h"

// One rally point: the same five text fields as a fence vertex, kept as its own type.
class RallyPointData : public GeofenceData
{
};

Q_DECLARE_METATYPE(RallyPointData)

#endif // RALLYPOINTDATA_H
