#ifndef RALLYPOINTMODULE_H
#define RALLYPOINTMODULE_H

#include "fence/rallypointdata.h"

#include <QAbstractListModel>
#include <QList>

// Rally points (context property "RallyPoint"); a row's position is its sequence number on upload.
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

    QList<RallyPointData> rows() const { return m_rallyList; }

signals:
    void rallyPointModelDataChanged();

private:
    QList<RallyPointData> m_rallyList;
    int m_rallyCounter = 0;
};

#endif // RALLYPOINTMODULE_H
