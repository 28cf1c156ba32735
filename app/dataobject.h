/*
 * Holds a name, two integers and a position as Qt properties, each with a setter that signals a
 * change and passes the new value along.
 */
#ifndef DATAOBJECT_H
#define DATAOBJECT_H

#include <QObject>
#include <QString>

// A data item with change notifications.
class DataObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(float altitude READ altitude WRITE setAltitude)
    Q_PROPERTY(float latitude READ latitude WRITE setLatitude)
    Q_PROPERTY(float longitude READ longitude WRITE setLongitude)
public:
    explicit DataObject(QObject *parent = nullptr);

    QString name() const { return m_name; }
    int value() const { return m_value; }
    int index() const { return m_index; }
    float altitude() const { return m_altitude; }
    float latitude() const { return m_latitude; }
    float longitude() const { return m_longitude; }

public slots:
    // The setters are slots with the same argument types as the signals, so one object's
    // valueChanged can be connected directly to another's setValue; the check for equal values
    // stops two objects linked both ways from signalling each other forever.
    void setName(QString name);
    void setValue(int value);
    void setIndex(int index);
    void setAltitude(float altitude);
    void setLatitude(float latitude);
    void setLongitude(float longitude);

signals:
    void nameChanged(QString name);
    void valueChanged(int value);
    void indexChanged(int index);
    void altitudeChanged(float altitude);
    void latitudeChanged(float latitude);
    void longitudeChanged(float longitude);

private:
    QString m_name;
    // Numbers start at zero, so setting zero on a new object emits nothing.
    int m_value = 0;
    int m_index = 0;
    float m_altitude = 0;
    float m_latitude = 0;
    float m_longitude = 0;
};

#endif // DATAOBJECT_H
