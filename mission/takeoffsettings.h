#ifndef TAKEOFFSETTINGS_H
#define TAKEOFFSETTINGS_H

#include <QGeoCoordinate>

// The plan's take-off point and altitude (display distance unit) in the settings; none, and nothing
// kept, until the station installs its own.
class TakeOffSettings
{
public:
    virtual ~TakeOffSettings() = default;

    // The installed one, or the defaults below.
    static TakeOffSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static TakeOffSettings *setCurrent(TakeOffSettings *installed);

    virtual double getTakeOffAltitude() { return 0.0; }
    virtual void setTakeOffAltitude(double alt) { Q_UNUSED(alt) }
    virtual QGeoCoordinate getTakeOffCoord() { return QGeoCoordinate(); }
    virtual void setTakeOffCoord(QGeoCoordinate takeOffCoord) { Q_UNUSED(takeOffCoord) }
};

#endif // TAKEOFFSETTINGS_H
