#ifndef GPSUPDATE_H
#define GPSUPDATE_H

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QObject>

class PositionSourceFactory;

// The station's own position from the platform's position service, and its marker on the map.
class GPSUpdate : public QObject
{
    Q_OBJECT
public:
    static GPSUpdate *getInstance();

    // Replaces where position sources come from; null restores the platform's default.
    // The factory is not owned.
    void setPositionSourceFactory(PositionSourceFactory *factory);
    QGeoPositionInfoSource *currentSource() const { return m_source; }

signals:
    void gpsSignalLost();
    void turnOnGPS();
    void receivedLoc();
    void listDataChanged();

public slots:
    void positionUpdated(QGeoPositionInfo info);
    void sourceErrorReceived(QGeoPositionInfoSource::Error positioningError);

public:
    Q_INVOKABLE void getGPSData();
    Q_INVOKABLE void stopUpdates();
    Q_INVOKABLE double getGps_lat();
    Q_INVOKABLE double getGps_long();
    Q_INVOKABLE bool getIsGPSUpdateStarted();
    Q_INVOKABLE double getGps_alt();
    Q_INVOKABLE void addCordInList();
    Q_INVOKABLE bool getIsDeviceLocationSelected();
    Q_INVOKABLE void setIsDeviceLocationSelected(bool newIsDeviceLocationSelected);

    void setIsGPSUpdateStarted(bool started);
    void setGps_lat(double lat);
    void setGps_long(double lon);
    void setGps_alt(double alt);

private:
    GPSUpdate();
    PositionSourceFactory *factory();

    double m_gpsLat = 0.0;
    double m_gpsLong = 0.0;
    double m_gpsAlt = 0.0;
    bool m_isGPSUpdateStarted = false;
    bool m_isDeviceLocationSelected = false;
    QGeoPositionInfoSource *m_source = nullptr;
    PositionSourceFactory *m_factory = nullptr;
};

#endif // GPSUPDATE_H
