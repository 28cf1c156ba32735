/*
 * Passes a setup page's write straight to the caller's accessor, unscaled.
 */
#include "setup/parameterwrite.h"

void writeVehicleParameter(ReadDatabase &accessor, const QString &name, float value)
{
    accessor.writeParameter(name, value);
}
