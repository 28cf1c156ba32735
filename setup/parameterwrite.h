#ifndef PARAMETERWRITE_H
#define PARAMETERWRITE_H

#include "link/readdatabase.h"

#include <QString>

// The setup pages' parameter write: PARAM_SET (type 0, to system 0 / component 0) through the one
// ParameterWriter, pending until the vehicle echoes it; the cache shows the value meanwhile.
void writeVehicleParameter(ReadDatabase &accessor, const QString &name, float value);

#endif // PARAMETERWRITE_H
