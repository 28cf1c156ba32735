/*
 * Offers a list of log entries to QML, as rows with a single role or one by one through get().
 * Adding and removing bracket the list change with the row notifications that attached views rely
 * on, then emit countChanged.
 */
#include "logs/onboardlogmodel.h"

#include "logs/onboardlogentry.h"

#include <QQmlEngine>

OnboardLogModel::OnboardLogModel(QObject *parent) : QAbstractListModel(parent)
{
    // QML calls get() before, or without, the entry type's own registration.
    qRegisterMetaType<OnboardLogEntry *>("OnboardLogEntry*");
    qRegisterMetaType<OnboardLogModel *>("OnboardLogModel*");
}

OnboardLogModel::~OnboardLogModel()
{
    qDeleteAll(m_entries);
}

int OnboardLogModel::rowCount(const QModelIndex &) const
{
    return count();
}

QVariant OnboardLogModel::data(const QModelIndex &index, int role) const
{
    if (role != LogEntryRole || index.row() < 0 || index.row() >= count())
        return QVariant();
    return QVariant::fromValue(m_entries.at(index.row()));
}

QHash<int, QByteArray> OnboardLogModel::roleNames() const
{
    return {{LogEntryRole, "logEntry"}};
}

OnboardLogEntry *OnboardLogModel::get(int index) const
{
    return index >= 0 && index < count() ? m_entries.at(index) : nullptr;
}

void OnboardLogModel::addEntry(OnboardLogEntry *entry)
{
    // First and last new row are the same index: with three entries, row 3 is inserted.
    beginInsertRows(QModelIndex(), count(), count());
    // Without this the QML engine could take over a parentless entry returned by get() and
    // garbage-collect it while the list still points to it.
    QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
    m_entries.append(entry);
    endInsertRows();
    emit countChanged();
}

void OnboardLogModel::removeAll()
{
    if (m_entries.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    // Deletion waits for the event loop, so code still using an entry in the current event does
    // not lose it midway.
    while (!m_entries.isEmpty())
        m_entries.takeLast()->deleteLater();
    endRemoveRows();
    emit countChanged();
}
