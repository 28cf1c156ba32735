#ifndef PLANHOME_H
#define PLANHOME_H

// The plan's home in degrees as the settings hold it; 0, 0 until the station installs its own.
class PlanHome
{
public:
    virtual ~PlanHome() = default;

    // The installed one, or the defaults below.
    static PlanHome *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanHome *setCurrent(PlanHome *installed);

    virtual double getHomeLatitude() { return 0.0; }
    virtual double getHomeLongitude() { return 0.0; }
};

#endif // PLANHOME_H
