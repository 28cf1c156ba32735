#ifndef TEXTROLETABLE_H
#define TEXTROLETABLE_H

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <initializer_list>

// Role table of a list model whose rows are records of text fields: maps each published role
// (numbered from Qt::UserRole + 1) to its name and to the record's getter and setter, and
// answers the model's data/setData/roleNames from it. A role without a getter is published
// by name only and reads as an invalid value.
template <typename Record>
class TextRoleTable
{
public:
    struct Role {
        int role;
        const char *name;
        QString (Record::*get)() const;
        void (Record::*set)(const QString &);
    };

    TextRoleTable(std::initializer_list<Role> roles)
        : m_roles(roles)
    {
    }

    QHash<int, QByteArray> roleNames() const
    {
        QHash<int, QByteArray> names;
        for (const Role &r : m_roles)
            names.insert(r.role, QByteArray(r.name));
        return names;
    }

    QVariant data(const QAbstractItemModel *model, const QList<Record> &rows, const QModelIndex &index,
                  int role) const
    {
        if (!model->hasIndex(index.row(), index.column(), index.parent()) || index.row() >= rows.size())
            return QVariant();
        const Role *r = find(role);
        if (!r || !r->get)
            return QVariant();
        return QVariant((rows.at(index.row()).*(r->get))());
    }

    // `notify`: emit dataChanged for the one index and role (the models differ in this).
    bool setData(QAbstractItemModel *model, QList<Record> &rows, const QModelIndex &index, const QVariant &value,
                 int role, bool notify) const
    {
        if (!model->hasIndex(index.row(), index.column(), index.parent()) || index.row() >= rows.size()
            || !value.isValid())
            return false;
        const Role *r = find(role);
        if (!r || !r->set)
            return false;
        (rows[index.row()].*(r->set))(value.toString());
        if (notify)
            emit model->dataChanged(index, index, QVector<int>{role});
        return true;
    }

private:
    const Role *find(int role) const
    {
        for (const Role &r : m_roles) {
            if (r.role == role)
                return &r;
        }
        return nullptr;
    }

    QVector<Role> m_roles;
};

#endif // TEXTROLETABLE_H
