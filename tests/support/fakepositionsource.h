#ifndef FAKEPOSITIONSOURCE_H
#define FAKEPOSITIONSOURCE_H

#include <QByteArray>
#include <QDateTime>
#include <QGeoPositionInfoSource>
#include <QList>
#include <QNmeaPositionInfoSource>
#include <QPointer>

#include "app/positionsourcefactory.h"

// A position source driven by the test: deliver() hands out a fix, fail() reports an error.
class FakePositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT
public:
    explicit FakePositionSource(QObject *parent = nullptr);

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

    bool isRunning() const { return m_running; }
    void deliver(const QGeoCoordinate &coord);
    void fail(Error error);

private:
    QGeoPositionInfo m_last;
    Error m_error = NoError;
    bool m_running = false;
};

// Position sources for tests: Qt's NMEA source replaying the configured sentences from a
// buffer (simulation mode), a FakePositionSource, or none, as on a platform without a service.
class FakePositionSourceFactory : public PositionSourceFactory
{
public:
    enum Kind { Nmea, Scripted, None };

    QGeoPositionInfoSource *createSource(QObject *parent) override;

    void setKind(Kind kind) { m_kind = kind; }
    void setSentences(const QByteArray &nmea) { m_nmea = nmea; }
    // Every source made so far, oldest first (null once destroyed).
    QList<QPointer<QGeoPositionInfoSource>> created() const { return m_created; }

    // "$" + body + "*" + checksum + CRLF.
    static QByteArray sentence(const QByteArray &body);
    // An RMC and a GGA sentence for one fix; a NaN altitude leaves the GGA altitude empty.
    static QByteArray fix(const QDateTime &utc, double lat, double lon, double alt);

private:
    Kind m_kind = Nmea;
    QByteArray m_nmea;
    QList<QPointer<QGeoPositionInfoSource>> m_created;
};

#endif // FAKEPOSITIONSOURCE_H
