#include "setup/mapwrapper.h"

#include "link/myserialport.h"
#include "setup/readdatabase.h"

#include <QDebug>
#include <QList>

MapWrapper::MapWrapper(QObject *parent) : QObject(parent) {}

void MapWrapper::readRecordFromMap(QString name)
{
    const MySerialPort *link = MySerialPort::getInstance();
    const QList<int> indices = ReadDatabase::indicesOf(name);
    qDebug() << "Key index is " << indices;
    if (indices.isEmpty()) {
        // Nothing stored under that name: the per-index lines have nothing to show.
        qDebug() << "key index is is" << "none";
        return;
    }
    const int index = indices.first();
    qDebug() << "key index is is" << index;
    qDebug() << "PARAM_ID " << link->m_paramNameMap.values(index);
    qDebug() << "Value is " << link->m_paramValueMap.values(index);
    qDebug() << "Count is " << link->m_paramCountMap.values(index);
    qDebug() << "Type is " << link->m_paramTypeMap.values(index);
}
