#ifndef PLANUNITLABELS_H
#define PLANUNITLABELS_H

#include <QString>

// The unit labels shown beside the plan's values, read again with the general settings; the unit
// indexes are StationUnits' and the conversions base/units.h. Empty until the station installs its
// own.
class PlanUnitLabels
{
public:
    virtual ~PlanUnitLabels() = default;

    // The installed one, or the defaults below.
    static PlanUnitLabels *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static PlanUnitLabels *setCurrent(PlanUnitLabels *installed);

    virtual void readGeneralSettingsData() {}
    virtual QString getUnitDistance() { return QString(); }
    virtual QString getUnitSpeed() { return QString(); }
};

#endif // PLANUNITLABELS_H
