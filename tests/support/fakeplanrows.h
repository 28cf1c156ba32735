#ifndef FAKEPLANROWS_H
#define FAKEPLANROWS_H

#include "base/planrows.h"
#include "base/worldlimits.h"

#include <QList>

// Plan rows held in the test, installed for the lifetime of the object in place of the plan page's
// list: a lower folder reads and extends these instead. Appends follow the real rule (a position or
// altitude outside the world is refused) and are counted; clears are counted too.
class FakePlanRows : public PlanRows
{
public:
    FakePlanRows() : m_before(PlanRows::current()) { PlanRows::setCurrent(this); }
    ~FakePlanRows() override { PlanRows::setCurrent(m_before); }

    int count() const override { return m_rows.size(); }
    WaypointData row(int index) const override { return index >= 0 && index < m_rows.size() ? m_rows.at(index) : WaypointData(); }
    QList<WaypointData> rows() const override { return m_rows; }
    GeoLatLon position(int index) const override
    {
        const WaypointData r = row(index);
        return r.hasPosition() ? GeoLatLon{r.latitude(), r.longitude()} : GeoLatLon{};
    }
    bool append(const WaypointData &row) override
    {
        if (!WorldLimits::validPosition(row.latitude(), row.longitude())
            || !WorldLimits::validAltitudeMeters(row.altitudeMeters()))
            return false;
        m_rows.append(row);
        ++appended;
        return true;
    }
    void clear() override
    {
        m_rows.clear();
        ++cleared;
    }
    QList<QGeoCoordinate> flownPoints() const override
    {
        QList<QGeoCoordinate> points;
        for (const WaypointData &r : m_rows)
            points.append(r.position());
        return points;
    }

    // A row at the position, `altitudeMeters` high.
    static WaypointData at(double latitude, double longitude, double altitudeMeters = 30)
    {
        WaypointData r;
        r.setPosition(latitude, longitude);
        r.setAltitudeMeters(altitudeMeters, Units::Meters);
        return r;
    }

    int appended = 0;
    int cleared = 0;

private:
    PlanRows *m_before;
    QList<WaypointData> m_rows;
};

#endif // FAKEPLANROWS_H
