/*
 * Serves a list of parameter rows to a view, with each field under its own role, and swaps the
 * whole list at once. setRows() resets the model, so views reread it through rowCount() and
 * data(); get() and indexOf() read the same list directly, by position and by name.
 */
#include "setup/parameterrowmodel.h"

ParameterRowModel::ParameterRowModel(QObject *parent) : QAbstractListModel(parent) {}

int ParameterRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ParameterRowModel::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index or a row past the end before at(), which requires a position
    // within the list.
    if (!hasIndex(index.row(), index.column(), index.parent()))
        return QVariant();
    const ParameterRow &row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.name;
    case ParamIndexRole: return row.index;
    case ValueRole: return row.value;
    case OptionsRole: return row.options;
    case RangeRole: return row.range;
    case DescriptionRole: return row.description;
    default: return QVariant();
    }
}

QHash<int, QByteArray> ParameterRowModel::roleNames() const
{
    return {{NameRole, "name"},       {ParamIndexRole, "paramIndex"}, {ValueRole, "value"},
            {OptionsRole, "options"}, {RangeRole, "range"},           {DescriptionRole, "description"}};
}

void ParameterRowModel::setRows(const QList<ParameterRow> &rows)
{
    // Compared before the assignment, since afterwards both sizes agree; a reset to equally many
    // rows emits no countChanged().
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariantMap ParameterRowModel::get(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const ParameterRow &r = m_rows.at(row);
    return {{QStringLiteral("name"), r.name},       {QStringLiteral("index"), r.index},
            {QStringLiteral("value"), r.value},     {QStringLiteral("options"), r.options},
            {QStringLiteral("range"), r.range},     {QStringLiteral("description"), r.description}};
}

int ParameterRowModel::indexOf(const QString &name) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return i;
    }
    return -1;
}
