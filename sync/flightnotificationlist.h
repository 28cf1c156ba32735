#ifndef FLIGHTNOTIFICATIONLIST_H
#define FLIGHTNOTIFICATIONLIST_H

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One flight notification as six texts.
class FlightNotificationRecord
{
public:
    QString getDroneId() const { return m_droneId; }
    void setDroneId(const QString &v) { m_droneId = v; }
    QString getDroneName() const { return m_droneName; }
    void setDroneName(const QString &v) { m_droneName = v; }
    QString getType() const { return m_type; }
    void setType(const QString &v) { m_type = v; }
    QString getFlightId() const { return m_flightId; }
    void setFlightId(const QString &v) { m_flightId = v; }
    QString getText() const { return m_text; }
    void setText(const QString &v) { m_text = v; }
    QString getDateTime() const { return m_dateTime; }
    void setDateTime(const QString &v) { m_dateTime = v; }

private:
    QString m_droneId;
    QString m_droneName;
    QString m_type;
    QString m_flightId;
    QString m_text;
    QString m_dateTime;
};

// List model behind the notifications page; every new row goes to the top.
class FlightNotificationList : public QAbstractListModel
{
    Q_OBJECT
public:
    enum MyRoles {
        LogDroneId = 0,
        LogDroneName = 1,
        LogTypeRole = Qt::UserRole + 1,
        LogFlightId,
        LogTextRole,
        DateTimeRole
    };
    Q_ENUM(MyRoles)

    explicit FlightNotificationList(QObject *parent = nullptr);
    static FlightNotificationList *getInstance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE bool addAsset(QString droneId, QString droneName, QString type, QString flightId,
                              QString text, QString dateTime, QString name);
    Q_INVOKABLE void clearListData();
    Q_INVOKABLE QString getFlightLogTypeFromList(int index) const;

private:
    QList<FlightNotificationRecord> m_rows;
};

#endif // FLIGHTNOTIFICATIONLIST_H
