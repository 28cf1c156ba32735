#ifndef MISSIONHELPER_H
#define MISSIONHELPER_H

#include <QGeoCoordinate>
#include <QObject>

#include "base/geodesy.h"

// The geodesy of the planning code: the static functions of Geodesy, and as invokable members the
// same functions for QML and for callers holding QGeoCoordinates.
class MissionHelper : public QObject, public Geodesy
{
    Q_OBJECT
public:
    static MissionHelper *getInstance();

    // Initial bearing from `from` to `to`, degrees clockwise from true north in [0, 360].
    Q_INVOKABLE double calcHeadingBetweenTwoGeocoordinates(const QGeoCoordinate &from, const QGeoCoordinate &to);
    // Great-circle (haversine) distance in metres.
    Q_INVOKABLE double calcDistanceBetweenTwoWaypoint(const QGeoCoordinate &a, const QGeoCoordinate &b);
    // The point `distanceToTravel` metres from `sourceCoord` along `bearingAngle` degrees.
    // The longitude is not wrapped: crossing the antimeridian gives a longitude beyond +-180.
    Q_INVOKABLE QGeoCoordinate calcDestinationGeocoordFromHeading(const QGeoCoordinate &sourceCoord,
                                                                  double distanceToTravel, double bearingAngle);
    // Great-circle midpoint, longitude not wrapped.
    Q_INVOKABLE QGeoCoordinate calcMidpointGeocoordinate(const QGeoCoordinate &source,
                                                         const QGeoCoordinate &destination);

private:
    explicit MissionHelper(QObject *parent = nullptr);
    Q_DISABLE_COPY(MissionHelper)
};

#endif // MISSIONHELPER_H
