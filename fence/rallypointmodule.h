#ifndef RALLYPOINTMODULE_H
#define RALLYPOINTMODULE_H

#include "fence/rallypointdata.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Rally points (context property "RallyPoint"); a row's position is its sequence number on upload.
// The plan folder keeps them in "RallyPointData.json".
class RallyPointModule : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        RallyLatitudeRole = Qt::UserRole + 1,
        RallyLongitudeRole,
        RallyAltitudeRole,
        RallyIndexRole,
        RallySpeedRole
    };

    explicit RallyPointModule(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // `name` tags the caller ("RPCoord", ...); it never selects a row.
    Q_INVOKABLE bool addRallyPointAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name);
    Q_INVOKABLE QList<RallyPointData> getRallyPointListData();
    // Empties the station's list only; the vehicle's is cleared by MavRally::clearRallyMission.
    Q_INVOKABLE void clearRallyPoint();
    Q_INVOKABLE void removeRallyPointAtIndex(int index);
    Q_INVOKABLE void refreshRallyPointModule(QGeoCoordinate coord, QString altitude, int index, QString name);
    Q_INVOKABLE int getRallyCount();
    // False when the file could not be written (the old file is kept).
    Q_INVOKABLE bool saveRallyPoint(QString m_filePath);
    Q_INVOKABLE void readRallyPointJsonFile(QString m_filePath);

    QList<RallyPointData> rows() const { return m_rallyList; }

signals:
    void rallyPointModelDataChanged();

private:
    QList<RallyPointData> m_rallyList;
    // Raised by every addition, lowered by every removal request (hit or miss), reset by a clear.
    int m_rallyCounter = 0;
};

#endif // RALLYPOINTMODULE_H
