#ifndef LISTPROVIDER_H
#define LISTPROVIDER_H

#include <QList>
#include <QObject>

typedef QList<QObject *> ObjectsList;

// Holder of a list of data items; the list does not own them.
class ListProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ObjectsList data READ data WRITE setData NOTIFY dataChanged)
public:
    explicit ListProvider(QObject *parent = nullptr);

    ObjectsList data() const { return m_data; }
    void appendObject(QObject *object);

public slots:
    void setData(ObjectsList data);

signals:
    void dataChanged(ObjectsList data);

private:
    ObjectsList m_data;
};

#endif // LISTPROVIDER_H
