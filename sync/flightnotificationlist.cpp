#include "sync/flightnotificationlist.h"

#include <QDebug>

FlightNotificationList::FlightNotificationList(QObject *parent) : QAbstractListModel(parent) {}

FlightNotificationList *FlightNotificationList::getInstance()
{
    static FlightNotificationList *instance = new FlightNotificationList();
    return instance;
}

int FlightNotificationList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FlightNotificationList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const FlightNotificationRecord &r = m_rows.at(index.row());
    switch (role) {
    case LogDroneId: return r.getDroneId();
    case LogDroneName: return r.getDroneName();
    case LogTypeRole: return r.getType();
    case LogFlightId: return r.getFlightId();
    case LogTextRole: return r.getText();
    case DateTimeRole: return r.getDateTime();
    default: return QVariant();
    }
}

bool FlightNotificationList::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !value.isValid())
        return false;
    FlightNotificationRecord &r = m_rows[index.row()];
    const QString text = value.toString();
    switch (role) {
    case LogDroneId: r.setDroneId(text); break;
    case LogDroneName: r.setDroneName(text); break;
    case LogTypeRole: r.setType(text); break;
    case LogFlightId: r.setFlightId(text); break;
    case LogTextRole: r.setText(text); break;
    case DateTimeRole: r.setDateTime(text); break;
    default: return false;
    }
    qDebug() << "LogDroneId*********" << r.getDroneId();
    qDebug() << "LogDroneName*******" << r.getDroneName();
    qDebug() << "LogTypeRole********" << r.getType();
    qDebug() << "LogFlightId********" << r.getFlightId();
    qDebug() << "LogTextRole********" << r.getText();
    qDebug() << "DateTimeRole*******" << r.getDateTime();
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> FlightNotificationList::roleNames() const
{
    return {{LogDroneId, "logDroneId"},   {LogDroneName, "logDroneName"},
            {LogTypeRole, "logType"},     {LogFlightId, "logFlightId"},
            {LogTextRole, "logText"},     {DateTimeRole, "flightDateTime"}};
}

bool FlightNotificationList::addAsset(QString droneId, QString droneName, QString type, QString flightId,
                                      QString text, QString dateTime, QString name)
{
    Q_UNUSED(name)
    FlightNotificationRecord r;
    r.setDroneId(droneId);
    r.setDroneName(droneName);
    r.setType(type);
    r.setFlightId(flightId);
    r.setText(text);
    r.setDateTime(dateTime);
    beginInsertRows(QModelIndex(), 0, 0);
    m_rows.prepend(r);
    endInsertRows();
    return true;
}

void FlightNotificationList::clearListData()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QString FlightNotificationList::getFlightLogTypeFromList(int index) const
{
    if (index < 0 || index >= m_rows.size()) {
        qDebug() << "FlightNotificationList: row" << index << "out of range";
        return QString();
    }
    return m_rows.at(index).getType();
}
