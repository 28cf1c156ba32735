#ifndef ASSETLISTMODEL_H
#define ASSETLISTMODEL_H

#include <QAbstractListModel>
#include <QColor>
#include <QGeoCoordinate>
#include <QList>
#include <QMetaType>
#include <QString>

class NodeModel;
class QQmlContext;

// What moves an asset: where to, its angle there and the index that came with the move.
struct Data {
    QGeoCoordinate coordinate;
    int angle = 0;
    int index = 0;
};
Q_DECLARE_METATYPE(Data)

// One named asset on the map with the trail of its earlier positions.
class AssetRecord
{
public:
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QGeoCoordinate coordinate() const { return m_coordinate; }
    // The position left behind joins the history; an invalid one never does.
    void setCoordinate(const QGeoCoordinate &coordinate);
    QList<QGeoCoordinate> history() const { return m_history; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    int angle() const { return m_angle; }
    void setAngle(int angle) { m_angle = angle; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

private:
    QString m_name;
    QGeoCoordinate m_coordinate;
    QList<QGeoCoordinate> m_history;
    QColor m_color;
    int m_angle = 0;
    int m_index = 0;
};

// Named moving assets on a map. Each move leaves a node in the companion NodeModel.
class AssetListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        NameDataRole = Qt::UserRole + 1,
        AssetDataRole,
        HistoryDataRole,
        AngleDataRole,
        ColorDataRole,
        IndexDataRole
    };

    explicit AssetListModel(QObject *parent = nullptr);

    // Publishes this model under `assetsName` and its node model under `nodesName`.
    void setContextProperties(const QString &assetsName, const QString &nodesName, QQmlContext *context);
    NodeModel *nodeModel() const { return m_nodeModel; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE bool createAsset(QGeoCoordinate coord, QColor color, QString name);
    Q_INVOKABLE bool addAsset(QGeoCoordinate coord, int angle, QString name, int ind);

private:
    bool hasRow(const QModelIndex &index) const;

    QList<AssetRecord> m_assets;
    NodeModel *m_nodeModel;
};

#endif // ASSETLISTMODEL_H
