#ifndef PARAMETERROWMODEL_H
#define PARAMETERROWMODEL_H

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantMap>

// One row of the parameter editor: the parameter as the vehicle reported it and its documentation
// for the current vehicle type (empty texts where the metadata has none).
struct ParameterRow
{
    QString name;
    int index = 0; // the parameter's position in the editor's list of cached parameters
    QString value; // six significant digits, what a 32-bit float holds
    QString options; // "value:label", one per line
    QString range; // "Min <low> - Max <high>"
    QString description;

    bool operator==(const ParameterRow &other) const
    {
        return name == other.name && index == other.index && value == other.value && options == other.options
               && range == other.range && description == other.description;
    }
};

// The editor's rows for the page's list: roles name, paramIndex, value, options, range and
// description.
class ParameterRowModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, ParamIndexRole, ValueRole, OptionsRole, RangeRole, DescriptionRole };

    explicit ParameterRowModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<ParameterRow> &rows() const { return m_rows; }
    void setRows(const QList<ParameterRow> &rows);
    // The row's fields by role name (the index as "index"); empty for a row outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // The first row of that parameter, -1 when none.
    Q_INVOKABLE int indexOf(const QString &name) const;

signals:
    void countChanged();

private:
    QList<ParameterRow> m_rows;
};

#endif // PARAMETERROWMODEL_H
