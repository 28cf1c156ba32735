#ifndef PLANHOMESETTINGS_H
#define PLANHOMESETTINGS_H

#include <QtGlobal>

// The plan's home with its altitude and the region of interest, in degrees and metres, as the plan
// sets them in the settings; 0 and nothing kept until the station installs its own.
class PlanHomeSettings
{
public:
    virtual ~PlanHomeSettings() = default;

    // The installed one, or the defaults below.
    static PlanHomeSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanHomeSettings *setCurrent(PlanHomeSettings *installed);

    virtual double getHomeAltitude() { return 0.0; }
    virtual void setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude)
    {
        Q_UNUSED(homeLatitude)
        Q_UNUSED(homeLongitude)
        Q_UNUSED(altitude)
    }
    virtual void setROILatitude(double roiLatitude) { Q_UNUSED(roiLatitude) }
    virtual void setROILongitude(double roiLongitude) { Q_UNUSED(roiLongitude) }
};

#endif // PLANHOMESETTINGS_H
