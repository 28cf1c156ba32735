/*
 * Keeps a list of object pointers, filled at first with ten sample items, and sends the whole list
 * out after each change.
 */
#include "app/listprovider.h"

#include "app/dataobject.h"

#include <QMetaType>

ListProvider::ListProvider(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ObjectsList>("ObjectsList");
    for (int i = 0; i < 10; ++i) {
        auto *item = new DataObject();
        item->setName(QStringLiteral("Object #%1").arg(i));
        item->setValue(i * i);
        // The size before the append is the item's own position: item 3 gets value 9 and index 3.
        item->setIndex(m_data.size());
        m_data.append(item);
    }
    emit dataChanged(m_data);
}

void ListProvider::setData(ObjectsList data)
{
    if (m_data == data)
        return;
    m_data = data;
    emit dataChanged(m_data);
}

void ListProvider::appendObject(QObject *object)
{
    m_data.append(object);
    emit dataChanged(m_data);
}
