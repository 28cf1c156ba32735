#include "base/planrows.h"

#include "base/installedinstance.h"

namespace {

// No plan page: no rows, and none are added.
class NoPlanRows : public PlanRows
{
public:
    int count() const override { return 0; }
    WaypointData row(int) const override { return {}; }
    QList<WaypointData> rows() const override { return {}; }
    GeoLatLon position(int) const override { return {}; }
    // False tells the caller the row was not stored, as for a refused position.
    bool append(const WaypointData &) override { return false; }
    void clear() override {}
    QList<QGeoCoordinate> flownPoints() const override { return {}; }
};

} // namespace

PlanRows *PlanRows::current()
{
    return InstalledInstance<PlanRows>::getOr<NoPlanRows>();
}

PlanRows *PlanRows::setCurrent(PlanRows *rows)
{
    return InstalledInstance<PlanRows>::set(rows);
}
