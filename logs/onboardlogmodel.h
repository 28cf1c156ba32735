#ifndef ONBOARDLOGMODEL_H
#define ONBOARDLOGMODEL_H

#include <QAbstractListModel>
#include <QList>

class OnboardLogEntry;

// The vehicle's log list for the log page. The model holds its entries; QML never deletes them.
class OnboardLogModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum { LogEntryRole = Qt::UserRole + 1 };

    explicit OnboardLogModel(QObject *parent = nullptr);
    ~OnboardLogModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_entries.size()); }
    Q_INVOKABLE OnboardLogEntry *get(int index) const;

    void addEntry(OnboardLogEntry *entry);
    void removeAll();

signals:
    void countChanged();

private:
    QList<OnboardLogEntry *> m_entries;
};

#endif // ONBOARDLOGMODEL_H
