#include "sync/assetlistmodel.h"

#include "sync/nodemodel.h"

#include <QDebug>
#include <QQmlContext>
#include <QVariantList>

void AssetRecord::setCoordinate(const QGeoCoordinate &coordinate)
{
    if (m_coordinate.isValid())
        m_history.append(m_coordinate);
    m_coordinate = coordinate;
}

AssetListModel::AssetListModel(QObject *parent) : QAbstractListModel(parent), m_nodeModel(new NodeModel(this))
{
    qRegisterMetaType<Data>("Data");
}

void AssetListModel::setContextProperties(const QString &assetsName, const QString &nodesName, QQmlContext *context)
{
    if (!context)
        return;
    context->setContextProperty(assetsName, this);
    context->setContextProperty(nodesName, m_nodeModel);
}

bool AssetListModel::hasRow(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && index.row() < m_assets.size();
}

int AssetListModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_assets.size();
}

QVariant AssetListModel::data(const QModelIndex &index, int role) const
{
    if (!hasRow(index))
        return QVariant();
    const AssetRecord &asset = m_assets.at(index.row());
    switch (role) {
    case NameDataRole:
        return asset.name();
    case AssetDataRole:
        return QVariant::fromValue(asset.coordinate());
    case HistoryDataRole: {
        QVariantList trail;
        for (const QGeoCoordinate &c : asset.history())
            trail.append(QVariant::fromValue(c));
        trail.append(QVariant::fromValue(asset.coordinate()));
        return trail;
    }
    case AngleDataRole:
        return asset.angle();
    case ColorDataRole:
        return asset.color();
    case IndexDataRole:
        // Nothing moves an asset's own index: created assets show 0.
        return asset.index();
    default:
        return QVariant();
    }
}

bool AssetListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!hasRow(index) || role != AssetDataRole)
        return false;
    // A value that is no Data moves the asset to an invalid coordinate with angle 0.
    const Data move = value.value<Data>();
    AssetRecord &asset = m_assets[index.row()];
    asset.setCoordinate(move.coordinate);
    asset.setAngle(move.angle);
    emit dataChanged(index, index, {AssetDataRole});
    return true;
}

QHash<int, QByteArray> AssetListModel::roleNames() const
{
    return {{NameDataRole, "nameData"},   {AssetDataRole, "assetData"}, {HistoryDataRole, "historyData"},
            {AngleDataRole, "angleData"}, {ColorDataRole, "colorData"}, {IndexDataRole, "indexData"}};
}

bool AssetListModel::createAsset(QGeoCoordinate coord, QColor color, QString name)
{
    AssetRecord asset;
    asset.setName(name);
    asset.setCoordinate(coord);
    asset.setColor(color);
    const int row = m_assets.size();
    beginInsertRows(QModelIndex(), row, row);
    m_assets.append(asset);
    endInsertRows();
    return true;
}

bool AssetListModel::addAsset(QGeoCoordinate coord, int angle, QString name, int ind)
{
    int row = -1;
    for (int i = 0; i < m_assets.size() && row < 0; ++i) {
        if (m_assets.at(i).name() == name)
            row = i;
    }
    if (row < 0)
        return false;
    const QModelIndex at = index(row);
    const QVariant left = data(at, AssetDataRole);
    const int leftAngle = data(at, AngleDataRole).toInt();
    qDebug() << "------------index recv" << ind;
    const bool moved = setData(at, QVariant::fromValue(Data{coord, angle, ind}), AssetDataRole);
    if (moved) {
        m_nodeModel->appendNode(left, leftAngle, ind);
        qDebug() << "------------index recv" << ind;
    }
    return moved;
}
