#ifndef PUBLISHEDOBJECTS_H
#define PUBLISHEDOBJECTS_H

#include <QObject>
#include <QQmlEngine>
#include <QSet>

#include <utility>

// Entries of the lists a model publishes to QML: created without a parent and owned here, never by
// the QML engine. An entry that no list holds any more is released later, so the views can reread
// their lists first.
class PublishedObjects
{
public:
    template <typename T, typename... Args>
    T *make(Args &&...args)
    {
        T *entry = new T(std::forward<Args>(args)...);
        QQmlEngine::setObjectOwnership(entry, QQmlEngine::CppOwnership);
        m_owned.insert(entry);
        return entry;
    }

    template <typename... Lists>
    void releaseUnlisted(const Lists &...lists)
    {
        QSet<QObject *> listed;
        (collect(listed, lists), ...);
        for (auto it = m_owned.begin(); it != m_owned.end();) {
            if (listed.contains(*it)) {
                ++it;
            } else {
                (*it)->deleteLater();
                it = m_owned.erase(it);
            }
        }
    }

private:
    template <typename List>
    static void collect(QSet<QObject *> &set, const List &list)
    {
        for (QObject *o : list)
            set.insert(o);
    }

    QSet<QObject *> m_owned;
};

#endif // PUBLISHEDOBJECTS_H
