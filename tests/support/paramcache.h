#ifndef PARAMCACHE_H
#define PARAMCACHE_H

#include "link/myserialport.h"
#include "mavframes.h"
#include "link/parameterwriter.h"

// Empties the link's parameter cache and drops the writes still waiting for their echo, as a new
// connection does.
inline void clearParameterCache()
{
    ParameterWriter::getInstance()->abandonAll(QStringLiteral("cache cleared"));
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
