/*
 * Serves rows from three parallel lists, one list per role, and grows them one row at a time
 * through appendNode.
 */
#include "sync/nodemodel.h"

NodeModel::NodeModel(QObject *parent) : QAbstractListModel(parent) {}

int NodeModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return m_nodes.size();
}

QVariant NodeModel::data(const QModelIndex &index, int role) const
{
    // The size of m_nodes stands for all three lists, because appendNode adds to each of them
    // before the insertion ends.
    if (!index.isValid() || index.row() >= m_nodes.size())
        return QVariant();
    switch (role) {
    case NodeDataRole:
        return m_nodes.at(index.row());
    case AngleDataRole:
        return m_angles.at(index.row());
    case IndexDataRole:
        return m_indices.at(index.row());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> NodeModel::roleNames() const
{
    return {{NodeDataRole, "nodeData"}, {AngleDataRole, "angleData"}, {IndexDataRole, "indexData"}};
}

void NodeModel::appendNode(const QVariant &node, int angle, int index)
{
    const int row = m_nodes.size();
    beginInsertRows(QModelIndex(), row, row);
    // All three appends belong between the begin and end calls, so that views never see a row with
    // a part missing.
    m_nodes.append(node);
    m_angles.append(angle);
    m_indices.append(index);
    endInsertRows();
}
