#ifndef PLANTYPE_H
#define PLANTYPE_H

#include <QObject>

// The kind of plan being edited, as the settings hold it, the plan files store it ("missionType")
// and every planning class branches on it. Registered for QML as "PlanType" in "PlanTypeLib".
namespace PlanType {
Q_NAMESPACE

enum Value : int {
    Waypoints = 0,
    Survey = 1,
    Spraying = 2,
    Vertical = 3,
    Kml = 4,
    Corridor = 5,
    Circular = 6,
    FromVehicle = 7,
};
Q_ENUM_NS(Value)

constexpr bool isKnown(int type)
{
    return type >= Waypoints && type <= FromVehicle;
}

// Plans whose mission points are kept by a pattern generator rather than the waypoint list.
constexpr bool isLanePattern(int type)
{
    return type == Survey || type == Spraying || type == Corridor;
}

} // namespace PlanType

#endif // PLANTYPE_H
