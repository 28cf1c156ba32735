#ifndef LANDINGSETTINGS_H
#define LANDINGSETTINGS_H

#include <QGeoCoordinate>

// A plane plan's landing in the settings: the approach altitude (display distance unit), the
// touch-down point and the approach point; none, and nothing kept, until the station installs its
// own.
class LandingSettings
{
public:
    virtual ~LandingSettings() = default;

    // The installed one, or the defaults below.
    static LandingSettings *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static LandingSettings *setCurrent(LandingSettings *installed);

    virtual double getLandAltitude() { return 0.0; }
    virtual void setLandAltitude(double alt) { Q_UNUSED(alt) }
    virtual QGeoCoordinate getLandCoord() { return QGeoCoordinate(); }
    virtual void setLandCoord(QGeoCoordinate landCoord) { Q_UNUSED(landCoord) }
    virtual QGeoCoordinate getLandAltCoord() { return QGeoCoordinate(); }
    virtual void setLandAltCoord(QGeoCoordinate landAltCoord) { Q_UNUSED(landAltCoord) }
};

#endif // LANDINGSETTINGS_H
