#ifndef PLANDEFAULTS_H
#define PLANDEFAULTS_H

#include <QString>

// The plan being edited as the settings hold it: its type (base/plantype.h), the default altitude
// (display distance unit) and speed (display speed unit, and in m/s) and the vehicle type chosen on
// the plan page. Until the station installs its own, a waypoint plan at 0 m and 0 m/s.
class PlanDefaults
{
public:
    virtual ~PlanDefaults() = default;

    // The installed one, or the defaults below.
    static PlanDefaults *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanDefaults *setCurrent(PlanDefaults *installed);

    virtual int getMissionPlanType() { return 0; }
    virtual double getFlightAltitude() { return 0.0; }
    virtual double getFlightSpeed() { return 0.0; }
    virtual double getSpeedInMPS() { return 0.0; }
    virtual QString getVehicleTypeSetFromUI() { return QString(); }
};

#endif // PLANDEFAULTS_H
