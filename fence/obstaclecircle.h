#ifndef OBSTACLECIRCLE_H
#define OBSTACLECIRCLE_H

#include "fence/obstaclecirclehelper.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Circular obstacles drawn on the planning map (context property "ObstacleCircle"). Separate
// from the obstacle-avoidance circles, whose model publishes "circleRadius" as role 259.
class ObstacleCircle : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        CircleLatitudeRole = Qt::UserRole + 1,
        CircleLongitudeRole,
        CircleAltitudeRole,
        CircleIndexRole,
        CircleRadiusRole
    };

    explicit ObstacleCircle(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // `name` tags the caller; it never selects a row.
    Q_INVOKABLE bool addCircleAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name);
    // The home circle (index "0"), only while nothing has been added since the last clear.
    Q_INVOKABLE bool addCircleHomeAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name);
    Q_INVOKABLE void refreshCircleListModel(int index, QGeoCoordinate coord, QString altitude, QString radius,
                                            QString name);
    Q_INVOKABLE void clearCircleData();
    Q_INVOKABLE bool removeCircleAssetAtIndex(int index);
    Q_INVOKABLE QList<QGeoCoordinate> ListItemtoQGeocordinateList(QList<ObstacleCircleHelper> cordinateList);
    Q_INVOKABLE int getCircleListCount();

    QList<ObstacleCircleHelper> rows() const { return m_circleList; }

signals:
    void circleModelDataChanged();

private:
    ObstacleCircleHelper makeRow(const QGeoCoordinate &coord, const QString &altitude, const QString &radius,
                                 const QString &index) const;
    void appendRow(const ObstacleCircleHelper &row);

    // Raised by every addition, reset by a clear, never lowered by removals.
    int m_circleCounter = 0;
    QList<ObstacleCircleHelper> m_circleList;
};

#endif // OBSTACLECIRCLE_H
