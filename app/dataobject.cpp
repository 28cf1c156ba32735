#include "app/dataobject.h"

DataObject::DataObject(QObject *parent)
    : QObject(parent)
{
}

void DataObject::setName(QString name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}

void DataObject::setValue(int value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void DataObject::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged(m_index);
}

// Exact float comparison on purpose: a NaN always counts as a change.
void DataObject::setAltitude(float altitude)
{
    if (m_altitude == altitude)
        return;
    m_altitude = altitude;
    emit altitudeChanged(m_altitude);
}

void DataObject::setLatitude(float latitude)
{
    if (m_latitude == latitude)
        return;
    m_latitude = latitude;
    emit latitudeChanged(m_latitude);
}

void DataObject::setLongitude(float longitude)
{
    if (m_longitude == longitude)
        return;
    m_longitude = longitude;
    emit longitudeChanged(m_longitude);
}
