#include "setup/mapwrapper.h"

#include "link/myserialport.h"
#include "link/readdatabase.h"

#include <QDebug>
#include <QList>

namespace {

// What the index holds, as a list of at most one value (the maps hold one value a key).
QStringList valuesAt(const QMap<int, QString> &map, int index)
{
    const auto it = map.constFind(index);
    return it == map.constEnd() ? QStringList() : QStringList{it.value()};
}

} // namespace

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
    qDebug() << "PARAM_ID " << valuesAt(link->m_paramNameMap, index);
    qDebug() << "Value is " << valuesAt(link->m_paramValueMap, index);
    qDebug() << "Count is " << valuesAt(link->m_paramCountMap, index);
    qDebug() << "Type is " << valuesAt(link->m_paramTypeMap, index);
}
