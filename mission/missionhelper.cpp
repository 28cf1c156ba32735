/*
 * Lets QML and holders of QGeoCoordinate use the Geodesy functions: each call turns its
 * coordinates into GeoLatLon, runs the inherited function and, where the result is a point, turns
 * it back into a QGeoCoordinate.
 */
#include "mission/missionhelper.h"

MissionHelper::MissionHelper(QObject *parent)
    : QObject(parent)
{
}

MissionHelper *MissionHelper::getInstance()
{
    // Built on the first call, with no parent; the private constructor keeps outside code from
    // making another.
    static MissionHelper *instance = new MissionHelper();
    return instance;
}

double MissionHelper::calcHeadingBetweenTwoGeocoordinates(const QGeoCoordinate &from, const QGeoCoordinate &to)
{
    return bearing(latLon(from), latLon(to));
}

double MissionHelper::calcDistanceBetweenTwoWaypoint(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return distance(latLon(a), latLon(b));
}

QGeoCoordinate MissionHelper::calcDestinationGeocoordFromHeading(const QGeoCoordinate &sourceCoord,
                                                                 double distanceToTravel, double bearingAngle)
{
    return coordinate(destination(latLon(sourceCoord), distanceToTravel, bearingAngle));
}

QGeoCoordinate MissionHelper::calcMidpointGeocoordinate(const QGeoCoordinate &source,
                                                        const QGeoCoordinate &destination)
{
    return coordinate(midpoint(latLon(source), latLon(destination)));
}
