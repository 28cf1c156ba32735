#ifndef PARAMCACHE_H
#define PARAMCACHE_H

#include "link/myserialport.h"
#include "mavframes.h"

// Empties the link's parameter cache, as opening the link does.
inline void clearParameterCache()
{
    MySerialPort *link = MySerialPort::getInstance();
    link->m_paramNameMap.clear();
    link->m_paramValueMap.clear();
    link->m_paramCountMap.clear();
    link->m_paramTypeMap.clear();
}

// One PARAM_VALUE from the vehicle through the station's receive dispatcher.
inline void receiveParameter(const QString &name, float value, uint16_t count, uint16_t index, uint8_t type = 9)
{
    MySerialPort::getInstance()->readData(MavFrames::paramValue(name, value, type, count, index));
}

#endif // PARAMCACHE_H
