#ifndef OBSTACLEPOLYGON_H
#define OBSTACLEPOLYGON_H

#include "fence/obstaclepolygonhelper.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Obstacle polygons being drawn and the finished obstacles (context property "ObstaclePolygon").
class ObstaclePolygon : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        PolygonLatitudeRole = Qt::UserRole + 1,
        PolygonLongitudeRole,
        PolygonAltitudeRole,
        PolygonIndexRole,
        PolygonRadiusRole
    };

    explicit ObstaclePolygon(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    QList<ObstaclePolygonHelper> rows() const { return m_polygonList; }

private:
    QList<ObstaclePolygonHelper> m_polygonList;
    int m_vertexCounter = 0;
    QList<QList<QGeoCoordinate>> m_obstacleList;
};

#endif // OBSTACLEPOLYGON_H
