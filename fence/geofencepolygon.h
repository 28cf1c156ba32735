#ifndef GEOFENCEPOLYGON_H
#define GEOFENCEPOLYGON_H

#include "fence/geofencedata.h"

#include <QAbstractListModel>
#include <QList>

// Fence vertices (context property "Geofence").
class GeoFencePolygon : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        FenceLatitudeRole = Qt::UserRole + 1,
        FenceLongitudeRole,
        FenceAltitudeRole,
        FenceIndexRole,
        FenceSpeedRole
    };

    explicit GeoFencePolygon(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    QList<GeofenceData> rows() const { return m_geofenceList; }

private:
    QList<GeofenceData> m_geofenceList;
    int m_fenceCounter = 0;
};

#endif // GEOFENCEPOLYGON_H
