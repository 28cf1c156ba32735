#ifndef PLANTYPESETTINGS_H
#define PLANTYPESETTINGS_H

#include <QString>

// Where the plan keeps its type (base/plantype.h) and its vehicle type in the settings; nothing is
// kept until the station installs its own.
class PlanTypeSettings
{
public:
    virtual ~PlanTypeSettings() = default;

    // The installed one, or the defaults below.
    static PlanTypeSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanTypeSettings *setCurrent(PlanTypeSettings *installed);

    virtual void setMissionPlanType(int planType) { Q_UNUSED(planType) }
    virtual void setVehicleTypeFromMissionStat(QString vehicleType) { Q_UNUSED(vehicleType) }
};

#endif // PLANTYPESETTINGS_H
