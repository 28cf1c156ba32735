/*
 * Runs the platform's position source and keeps the latest fix for the rest of the station.
 * getGPSData() takes a source from the factory, wires its signals to this object and starts it;
 * positionUpdated() then stores each valid fix and announces it with receivedLoc. The getters and
 * addCordInList() read the stored values, not the source, so after stopUpdates() they go on giving
 * the last fix. A replacement factory has to be set before getGPSData() to affect the source
 * created there.
 */
#include "app/gpsupdate.h"

#include <QDebug>
#include <QGeoCoordinate>

#include "app/mainwindowglobalcontext.h"
#include "app/positionsourcefactory.h"

namespace {
GPSUpdate *s_instance = nullptr;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

GPSUpdate *GPSUpdate::getInstance()
{
    if (!s_instance)
        s_instance = new GPSUpdate();
    return s_instance;
}

GPSUpdate::GPSUpdate()
    : QObject(nullptr)
{
}

void GPSUpdate::setPositionSourceFactory(PositionSourceFactory *factory)
{
    m_factory = factory;
}

PositionSourceFactory *GPSUpdate::factory()
{
    // Built on the first call and kept; it serves only while no other factory is set.
    static DefaultPositionSourceFactory platform;
    return m_factory ? m_factory : &platform;
}

void GPSUpdate::getGPSData()
{
    // The new source is asked for before the old one is touched: if none comes back, a source
    // already running stays in use and the started flag keeps its value.
    QGeoPositionInfoSource *source = factory()->createSource(this);
    if (!source) {
        qDebug() << "GPSUpdate: no position source on this platform";
        return;
    }
    // A second start replaces the earlier source rather than leaving it running unseen.
    if (m_source) {
        QGeoPositionInfoSource *old = m_source;
        old->stopUpdates();
        // Disconnected before the deferred delete, so the old source can't deliver a fix or an
        // error here while it waits for the event loop.
        disconnect(old, nullptr, this, nullptr);
        old->deleteLater();
    }
    m_source = source;
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    // Both signals are connected before startUpdates(), so a report made during the start is not
    // missed.
    connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, &GPSUpdate::positionUpdated,
            Qt::UniqueConnection);
    connect(m_source, QOverload<QGeoPositionInfoSource::Error>::of(&QGeoPositionInfoSource::error), this,
            &GPSUpdate::sourceErrorReceived, Qt::UniqueConnection);
    m_source->setUpdateInterval(2000);
    m_source->startUpdates();
    setIsGPSUpdateStarted(true);
}

void GPSUpdate::stopUpdates()
{
    if (m_source)
        m_source->stopUpdates();
    setIsGPSUpdateStarted(false);
}

void GPSUpdate::positionUpdated(QGeoPositionInfo info)
{
    // An invalid report leaves the previous fix in place and emits nothing.
    if (!info.isValid())
        return;
    const QGeoCoordinate coord = info.coordinate();
    setGps_lat(coord.latitude());
    setGps_long(coord.longitude());
    setGps_alt(coord.altitude());
    qDebug() << "Current Latitude : " << m_gpsLat;
    qDebug() << "Current Longitude : " << m_gpsLong;
    // Emitted last, so a slot reads all three new values.
    emit receivedLoc();
}

void GPSUpdate::sourceErrorReceived(QGeoPositionInfoSource::Error positioningError)
{
    switch (positioningError) {
    case QGeoPositionInfoSource::AccessError:
        qDebug() << "Access error";
        break;
    // Only this error is passed on as signals; the other cases just log.
    case QGeoPositionInfoSource::ClosedError:
        qDebug() << "GPS connection closed";
        emit gpsSignalLost();
        emit turnOnGPS();
        break;
    case QGeoPositionInfoSource::NoError:
        qDebug() << "No error";
        break;
    default:
        qDebug() << "Unknown error";
        break;
    }
}

double GPSUpdate::getGps_lat()
{
    return m_gpsLat;
}

double GPSUpdate::getGps_long()
{
    return m_gpsLong;
}

bool GPSUpdate::getIsGPSUpdateStarted()
{
    return m_isGPSUpdateStarted;
}

double GPSUpdate::getGps_alt()
{
    return m_gpsAlt;
}

// The marker carries the altitude as text with six significant digits: 123.456 stays "123.456",
// while 1234567 becomes "1.23457e+06".
void GPSUpdate::addCordInList()
{
    const QGeoCoordinate coord(m_gpsLat, m_gpsLong);
    LiveTrackerMarker &markers = MainWindowGlobalContext::getInstance()->m_liveTrackerMarker;
    // As printf's %g with precision 6; a fix without altitude reads "nan".
    markers.addAsset(coord, QString::number(m_gpsAlt, 'g', 6), QStringLiteral("marker"));
    qDebug() << "list count :" << markers.getListCount();
    emit listDataChanged();
}

bool GPSUpdate::getIsDeviceLocationSelected()
{
    return m_isDeviceLocationSelected;
}

void GPSUpdate::setIsDeviceLocationSelected(bool newIsDeviceLocationSelected)
{
    m_isDeviceLocationSelected = newIsDeviceLocationSelected;
}

void GPSUpdate::setIsGPSUpdateStarted(bool started)
{
    m_isGPSUpdateStarted = started;
    qDebug() << "setIsGPSUpdateStarted : " << boolText(started);
}

void GPSUpdate::setGps_lat(double lat)
{
    m_gpsLat = lat;
}

void GPSUpdate::setGps_long(double lon)
{
    m_gpsLong = lon;
}

void GPSUpdate::setGps_alt(double alt)
{
    m_gpsAlt = alt;
}
