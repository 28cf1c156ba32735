#include "setup/parameterwrite.h"

#include "link/mavlinkadapter.h"

void writeVehicleParameter(ReadDatabase &accessor, const QString &name, float value)
{
    MavlinkAdapter::getInstance()->sendMavlinkMessage(name, value, 0);
    accessor.updateValueInDatabase(name, value);
}
