#ifndef STATIONUNITS_H
#define STATIONUNITS_H

// The display units the operator chose, as base/units.h numbers them; read by the link, plan,
// survey, fence and project folders. Until the station installs its own, metres, m/s and m².
class StationUnits
{
public:
    virtual ~StationUnits() = default;

    // The installed one, or the defaults below.
    static StationUnits *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static StationUnits *setCurrent(StationUnits *installed);

    virtual int getDistanceUnit() { return 0; }
    virtual int getSpeedUnit() { return 0; }
    virtual int getAreaUnit() { return 0; }
    // Re-reads the indexes from the unit names stored in the settings.
    virtual void updateUnits() {}
};

#endif // STATIONUNITS_H
