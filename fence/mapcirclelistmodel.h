#ifndef MAPCIRCLELISTMODEL_H
#define MAPCIRCLELISTMODEL_H

#include "mission/waypointdata.h"

#include <QAbstractListModel>
#include <QList>

// Obstacle-avoidance circles (context property "mapCircleModel"); rows use four WaypointData fields.
class MapCircleListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        CircleLatitudeRole = Qt::UserRole + 1,
        CircleLongitudeRole,
        CircleRadiusRole,
        CircleIndexRole
    };

    explicit MapCircleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    QList<WaypointData> rows() const { return m_circleRows; }

signals:
    void mapCircleModelChanged();

private:
    QList<WaypointData> m_circleRows;
    QList<WaypointData> m_readRecords;
    int m_circleCounter = 0;
};

#endif // MAPCIRCLELISTMODEL_H
