#ifndef OBSTACLECIRCLE_H
#define OBSTACLECIRCLE_H

#include "fence/obstaclecirclehelper.h"

#include <QAbstractListModel>
#include <QList>

// Obstacle circles (context property "ObstacleCircle").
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

    QList<ObstacleCircleHelper> rows() const { return m_circleList; }

signals:
    void circleModelDataChanged();

private:
    QList<ObstacleCircleHelper> m_circleList;
    int m_circleCounter = 0;
};

#endif // OBSTACLECIRCLE_H
