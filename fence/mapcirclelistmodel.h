#ifndef MAPCIRCLELISTMODEL_H
#define MAPCIRCLELISTMODEL_H

#include "base/waypointdata.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Obstacle-avoidance circles of the plan (context property "mapCircleModel"), at most three
// additions between clears; kept in "ObstacleAvoidanceData.json". Rows use four WaypointData fields:
// latitude, longitude, radius (metres) and index.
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

    static constexpr int kMaxCircles = 3;

    explicit MapCircleListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // False once three circles were accepted since the last clear (removals do not free a place),
    // and for a radius outside 0 to 10 km.
    Q_INVOKABLE bool addMapCircleListModel(QGeoCoordinate coord, double radiusMeters);
    Q_INVOKABLE void clearMapCircleModel();
    Q_INVOKABLE bool removeMapCircleAtIndex(int index);
    // False when the file could not be written (the old file is kept).
    Q_INVOKABLE bool saveObstacleAVData(QString m_FilePath);
    Q_INVOKABLE void readObstacleAVDataFile(QString m_FilePath);
    Q_INVOKABLE void openObstacleAVDataOnMap();

    QList<WaypointData> rows() const { return m_circleRows; }
    // The circles of the last file read, all of them (the model shows at most three).
    QList<WaypointData> readRecords() const { return m_readRecords; }

signals:
    void mapCircleModelChanged();

private:
    QList<WaypointData> m_circleRows;
    QList<WaypointData> m_readRecords;
    int m_circleCounter = 0;
};

#endif // MAPCIRCLELISTMODEL_H
