#ifndef MYLISTMODEL_H
#define MYLISTMODEL_H

#include "mission/waypointdata.h"

#include <QAbstractListModel>
#include <QList>

// The mission waypoint list (context property "Lists"). Rows are WaypointData in plan order.
class MyListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        LatitudeRole = Qt::UserRole + 1,
        LongitudeRole,
        AltitudeRole,
        IndexDataRole,
        FlightSpeedRole,
        GimbalPitchRole,
        GimbalYawRole,
        GimbalRollRole,
        CameraActionRole,
        CoordTypeRole
    };

    explicit MyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE int getListCount();
    Q_INVOKABLE double getLatitudeFromList(int listIndex);
    Q_INVOKABLE double getLongitudeFromList(int listIndex);
    Q_INVOKABLE void clearDataMarkers();

    QList<WaypointData> rows() const { return m_rows; }

signals:
    void geopathChanged();
    void modelDataChanged();

private:
    bool inRange(int listIndex) const;

    QList<WaypointData> m_rows;
    int m_rowCounter = 0;
};

#endif // MYLISTMODEL_H
