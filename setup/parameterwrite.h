#ifndef PARAMETERWRITE_H
#define PARAMETERWRITE_H

#include "setup/readdatabase.h"

#include <QString>

// The setup pages' parameter write: one PARAM_SET (type 0, to system 0 / component 0) and the same value
// in the station's cache through the writer's own accessor, so a page reading it back sees the new value
// before the vehicle echoes it. Nothing is awaited or repeated.
void writeVehicleParameter(ReadDatabase &accessor, const QString &name, float value);

#endif // PARAMETERWRITE_H
