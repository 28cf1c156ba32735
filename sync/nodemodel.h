#ifndef NODEMODEL_H
#define NODEMODEL_H

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

// The nodes that moving assets leave behind: where an asset was, its angle there and the index
// that came with the move. Rows are added only by the asset model that owns it.
class NodeModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { NodeDataRole = 356, AngleDataRole = 357, IndexDataRole = 358 };

    explicit NodeModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class AssetListModel;
    void appendNode(const QVariant &node, int angle, int index);

    // Parallel lists, always of equal length.
    QList<QVariant> m_nodes;
    QList<int> m_angles;
    QList<int> m_indices;
};

#endif // NODEMODEL_H
