#ifndef COORDINATETEXT_H
#define COORDINATETEXT_H

#include <QGeoCoordinate>
#include <QString>

// Text rows keep a position as degrees in fixed notation with 15 decimals (12.5 is
// "12.500000000000000").
inline QString coordinateText(double degrees)
{
    return QString::number(degrees, 'f', 15);
}

// Any record with text latitude and longitude setters.
template <typename Record>
void setPositionTexts(Record &row, double latitude, double longitude)
{
    row.setLatitude(coordinateText(latitude));
    row.setLongitude(coordinateText(longitude));
}

template <typename Record>
void setPositionTexts(Record &row, const QGeoCoordinate &coord)
{
    setPositionTexts(row, coord.latitude(), coord.longitude());
}

#endif // COORDINATETEXT_H
