/*
 * Supplies position sources whose fixes come from the test, either pushed by hand or replayed as
 * NMEA text. The factory builds the kind chosen beforehand and remembers what it built; sentence()
 * and fix() produce the text that the replaying source reads.
 */
#include "fakepositionsource.h"

#include <QBuffer>
#include <cmath>

FakePositionSource::FakePositionSource(QObject *parent)
    : QGeoPositionInfoSource(parent)
{
}

QGeoPositionInfo FakePositionSource::lastKnownPosition(bool) const
{
    return m_last;
}

QGeoPositionInfoSource::PositioningMethods FakePositionSource::supportedPositioningMethods() const
{
    return AllPositioningMethods;
}

int FakePositionSource::minimumUpdateInterval() const
{
    return 0;
}

QGeoPositionInfoSource::Error FakePositionSource::error() const
{
    return m_error;
}

void FakePositionSource::startUpdates()
{
    m_running = true;
}

void FakePositionSource::stopUpdates()
{
    m_running = false;
}

// Does nothing, so a single-update request brings neither a fix nor a timeout; fixes come from
// deliver() alone.
void FakePositionSource::requestUpdate(int)
{
}

void FakePositionSource::deliver(const QGeoCoordinate &coord)
{
    // Stored before the signal, so a slot that calls lastKnownPosition() gets this same fix. It is
    // sent whether or not updates are running.
    m_last = QGeoPositionInfo(coord, QDateTime::currentDateTimeUtc());
    emit positionUpdated(m_last);
}

void FakePositionSource::fail(Error error)
{
    m_error = error;
    // The qualified name is needed because the error() getter of this class hides the base class
    // signal.
    emit QGeoPositionInfoSource::error(error);
}

QGeoPositionInfoSource *FakePositionSourceFactory::createSource(QObject *parent)
{
    QGeoPositionInfoSource *source = nullptr;
    switch (m_kind) {
    case None:
        // Returns before the append below, so created() gets no entry for this kind.
        return nullptr;
    case Scripted:
        source = new FakePositionSource(parent);
        break;
    case Nmea: {
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // Owned by the source that reads it, so both go together.
        auto *buffer = new QBuffer(nmea);
        buffer->setData(m_nmea);
        buffer->open(QIODevice::ReadOnly);
        nmea->setDevice(buffer);
        source = nmea;
        break;
    }
    }
    m_created.append(source);
    return source;
}

QByteArray FakePositionSourceFactory::sentence(const QByteArray &body)
{
    // XOR of the body's bytes, written as two hex digits: "AB" gives 0x41 ^ 0x42 = 3, hence "*03".
    quint8 sum = 0;
    for (char c : body)
        sum ^= static_cast<quint8>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

namespace {
// ddmm.mmmm (or dddmm.mmmm) of NMEA.
QByteArray angle(double value, int degreeDigits)
{
    // The sign is dropped here and returns as the hemisphere letter in fix(). 8.25 with three
    // degree digits becomes "00815.0000".
    const double a = std::fabs(value);
    const int degrees = static_cast<int>(a);
    const double minutes = (a - degrees) * 60.0;
    return QByteArray::number(degrees).rightJustified(degreeDigits, '0')
           + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}
} // namespace

QByteArray FakePositionSourceFactory::fix(const QDateTime &utc, double lat, double lon, double alt)
{
    const QDateTime t = utc.toUTC();
    const QByteArray time = t.time().toString(QStringLiteral("hhmmss.zzz")).toLatin1();
    const QByteArray date = t.date().toString(QStringLiteral("ddMMyy")).toLatin1();
    const QByteArray latText = angle(lat, 2) + ',' + (lat < 0 ? "S" : "N");
    const QByteArray lonText = angle(lon, 3) + ',' + (lon < 0 ? "W" : "E");
    const QByteArray altText = std::isnan(alt) ? QByteArray() : QByteArray::number(alt, 'f', 1);
    return sentence("GPRMC," + time + ",A," + latText + ',' + lonText + ",0.0,0.0," + date + ",,,A")
           + sentence("GPGGA," + time + ',' + latText + ',' + lonText + ",1,08,0.9," + altText + ",M,0.0,M,,");
}
