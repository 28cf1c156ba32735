/*
 * Passes each setter through one compare-and-store helper, so a change signal goes out only when
 * the stored value differs.
 */
#include "app/dataobject.h"

namespace {
// Exact comparison on purpose: for floats a NaN always counts as a change.
template <typename T>
bool changeValue(T &field, const T &value)
{
    // Setting 5 over 5 ends here without a signal; a NaN set twice signals twice.
    if (field == value)
        return false;
    // Stored before the setter emits, so a slot that reads the property back already sees the new
    // value.
    field = value;
    return true;
}
} // namespace

DataObject::DataObject(QObject *parent)
    : QObject(parent)
{
}

void DataObject::setName(QString name)
{
    if (changeValue(m_name, name))
        emit nameChanged(m_name);
}

void DataObject::setValue(int value)
{
    if (changeValue(m_value, value))
        emit valueChanged(m_value);
}

void DataObject::setIndex(int index)
{
    if (changeValue(m_index, index))
        emit indexChanged(m_index);
}

void DataObject::setAltitude(float altitude)
{
    if (changeValue(m_altitude, altitude))
        emit altitudeChanged(m_altitude);
}

void DataObject::setLatitude(float latitude)
{
    if (changeValue(m_latitude, latitude))
        emit latitudeChanged(m_latitude);
}

void DataObject::setLongitude(float longitude)
{
    if (changeValue(m_longitude, longitude))
        emit longitudeChanged(m_longitude);
}
