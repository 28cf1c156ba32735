/*
 * Answers look-ups by name over the link's index-keyed maps, using a side index from name to cache
 * indices that all accessors share. A name look-up first lets syncIndex() rebuild the side index
 * if the name map changed size, then checks each candidate against that map. The store functions
 * update the maps, the side index and trackedSize together, so their own additions cause no
 * rebuild. Values are cached as six-digit text, with the exact float beside it for exactValueAt().
 */
#include "link/readdatabase.h"
#include "link/parameterwriter.h"

#include "link/mavlinkadapter.h"
#include "link/myserialport.h"

#include <QHash>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace {

// name -> ascending cache indices carrying that name, so look-ups never walk the cache. Entries are
// checked against the name map on use (an index that another name took over is dropped lazily), and
// the whole index is rebuilt when the cache size differs from what this file last saw: the link
// empties the cache on every open, and a writer elsewhere may have added entries directly.
struct NameIndex
{
    QHash<QString, QVector<int>> byName;
    int trackedSize = 0;
    // index -> exact value; valid only while the value text at that index is its six-digit form.
    QHash<int, float> exact;
};

QString valueText(float value)
{
    // Rounds to six significant digits: 0.1234567 becomes "0.123457" and 1234567 becomes
    // "1.23457e+06". exactValueAt() compares against this form, so both sides must be formatted
    // here.
    return QString::number(static_cast<double>(value), 'g', 6);
}

NameIndex &nameIndex()
{
    static NameIndex index;
    return index;
}

const QMap<int, QString> &nameMap()
{
    return MySerialPort::getInstance()->m_paramNameMap;
}

void syncIndex()
{
    NameIndex &idx = nameIndex();
    const QMap<int, QString> &names = nameMap();
    if (names.size() == idx.trackedSize)
        return;
    idx.byName.clear();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        idx.byName[it.value()].append(it.key()); // map order keeps every list ascending
    idx.trackedSize = names.size();
    // A cache emptied (link open) and refilled must not inherit an old session's exact values.
    for (auto it = idx.exact.begin(); it != idx.exact.end();) {
        // An index that is still present keeps its exact value even if its text has changed;
        // exactValueAt() compares the two before using it.
        if (names.contains(it.key()))
            ++it;
        else
            it = idx.exact.erase(it);
    }
}

void addToIndex(const QString &name, int index)
{
    QVector<int> &list = nameIndex().byName[name];
    // Keeps the list sorted and free of duplicates: adding 3 to {1, 5} gives {1, 3, 5}, and adding
    // it again changes nothing. lowestIndexOf() relies on this order.
    auto pos = std::lower_bound(list.begin(), list.end(), index);
    if (pos == list.end() || *pos != index)
        list.insert(pos, index);
}

void removeFromIndex(const QString &name, int index)
{
    auto &byName = nameIndex().byName;
    auto it = byName.find(name);
    if (it == byName.end())
        return;
    it->removeOne(index);
    if (it->isEmpty())
        byName.erase(it);
}

} // namespace

ReadDatabase::ReadDatabase(QObject *parent) : QObject(parent) {}

void ReadDatabase::storeVehicleParameter(int index, const QString &name, const QString &typeText,
                                         const QString &countText, const QString &valueText)
{
    MySerialPort *link = MySerialPort::getInstance();
    // Has to run before the maps change: trackedSize is set to the new size below, which would
    // hide entries added or cleared elsewhere since the last look-up.
    syncIndex();
    auto old = link->m_paramNameMap.constFind(index);
    // When an index changes its name, the old name must lose it or its list would keep a stale
    // entry.
    if (old != link->m_paramNameMap.constEnd() && *old != name)
        removeFromIndex(*old, index);
    link->m_paramNameMap.insert(index, name);
    link->m_paramTypeMap.insert(index, typeText);
    link->m_paramCountMap.insert(index, countText);
    link->m_paramValueMap.insert(index, valueText);
    addToIndex(name, index);
    nameIndex().trackedSize = link->m_paramNameMap.size();
    // Only text is known here, so an exact value from an earlier store no longer applies.
    nameIndex().exact.remove(index);
}

void ReadDatabase::storeVehicleParameter(int index, const QString &name, const QString &typeText,
                                         const QString &countText, float exactValue)
{
    storeVehicleParameter(index, name, typeText, countText, valueText(exactValue));
    // Must follow the call above, which removes the exact value of this index.
    nameIndex().exact.insert(index, exactValue);
}

float ReadDatabase::exactValueAt(int index)
{
    const QString text = MySerialPort::getInstance()->m_paramValueMap.value(index);
    auto it = nameIndex().exact.constFind(index);
    // With 0.1234567 stored and the text still "0.123457", the exact number is returned. If
    // another writer has set the text to "0.5", the forms differ and 0.5 is returned. An index not
    // in the cache has empty text and gives 0.
    if (it != nameIndex().exact.constEnd() && valueText(*it) == text)
        return *it;
    return text.toFloat();
}

std::optional<float> ReadDatabase::cachedValue(const QString &name)
{
    const int index = lowestIndexOf(name);
    if (index < 0)
        return std::nullopt;
    // Converts the six-digit text, so a stored 1234567 reads as 1234570 here; exactValueAt() gives
    // the full number.
    return MySerialPort::getInstance()->m_paramValueMap.value(index).toFloat();
}

int ReadDatabase::cachedIntOrZero(const QString &name)
{
    return cachedTruncated(name).value_or(0);
}

std::optional<int> ReadDatabase::cachedTruncated(const QString &name)
{
    const std::optional<float> value = cachedValue(name);
    if (!value)
        return std::nullopt;
    // Converting a float outside the range of int is undefined in C++; 2.0e9 lies within the limit
    // of 2147483647. A value of -3.7 passes and becomes -3.
    if (!std::isfinite(*value) || std::fabs(*value) > 2.0e9f)
        return 0;
    return static_cast<int>(*value);
}

std::optional<int> ReadDatabase::cachedWhole(const QString &name)
{
    const std::optional<float> value = cachedValue(name);
    // The test for a missing value comes first because the others dereference it. 3.0 gives 3,
    // while 2.5 and anything beyond 1e9 in size give nothing.
    if (!value || !std::isfinite(*value) || std::fabs(*value) > 1e9f || *value != std::trunc(*value))
        return std::nullopt;
    return int(*value);
}

QString ReadDatabase::cachedValueText(const QString &name)
{
    const std::optional<float> value = cachedValue(name);
    // Parsing and formatting again gives one form whatever text was stored: "3.000" shows as "3".
    return value ? valueText(*value) : QString();
}

int ReadDatabase::cachedChoice(const QString &name, int count)
{
    const std::optional<int> value = cachedWhole(name);
    // With a count of 4, a value of 3 gives 3, while 4, -1 and 2.5 all give -1.
    return value && *value >= 0 && *value < count ? *value : -1;
}

void ReadDatabase::writeParameter(const QString &name, float value)
{
    ParameterWriter::getInstance()->write(name, value);
}

int ReadDatabase::lowestIndexOf(const QString &name)
{
    syncIndex();
    auto &byName = nameIndex().byName;
    auto it = byName.find(name);
    if (it == byName.end())
        return -1;
    const QMap<int, QString> &names = nameMap();
    QVector<int> &list = *it;
    while (!list.isEmpty()) {
        const int candidate = list.first();
        auto found = names.constFind(candidate);
        if (found != names.constEnd() && *found == name)
            return candidate;
        // The list is ascending, so the first confirmed candidate is the lowest. For {2, 7} with
        // index 2 now carrying another name, 2 is dropped for good and 7 is returned.
        list.removeFirst();
    }
    byName.erase(it);
    return -1;
}

QList<int> ReadDatabase::indicesOf(const QString &name)
{
    QList<int> result;
    syncIndex();
    auto &byName = nameIndex().byName;
    auto it = byName.find(name);
    if (it == byName.end())
        return result;
    const QMap<int, QString> &names = nameMap();
    QVector<int> &list = *it;
    for (int i = 0; i < list.size();) {
        auto found = names.constFind(list.at(i));
        if (found != names.constEnd() && *found == name) {
            result.append(list.at(i));
            ++i;
        } else {
            // The next element moves into position i, so i must not advance.
            list.remove(i);
        }
    }
    if (list.isEmpty())
        byName.erase(it);
    return result;
}

void ReadDatabase::loadIndex(int index, bool intoRecord)
{
    // An absent index raises no error: value() yields empty text, which converts to 0. The
    // parameter index is not set here, and without intoRecord the record keeps its earlier
    // contents.
    const MySerialPort *link = MySerialPort::getInstance();
    m_paramId = link->m_paramNameMap.value(index);
    m_paramCount = link->m_paramCountMap.value(index).toInt();
    m_paramType = link->m_paramTypeMap.value(index).toInt();
    m_paramValue = link->m_paramValueMap.value(index).toFloat();
    if (intoRecord) {
        m_record.paramId = m_paramId;
        m_record.paramCount = m_paramCount;
        m_record.paramType = m_paramType;
        m_record.paramValue = m_paramValue;
    }
}

void ReadDatabase::readFromDatabase(QString param_ID)
{
    const int index = lowestIndexOf(param_ID);
    // A miss changes nothing, so the getters and the record still show the previous look-up.
    if (index < 0)
        return;
    loadIndex(index, true);
}

valueFromDB ReadDatabase::readFromDatabaseSt(QString param_ID)
{
    readFromDatabase(param_ID);
    return m_record;
}

void ReadDatabase::readSerialPortFromDatabase(int index)
{
    loadIndex(index, false);
}

QList<valueFromDB> ReadDatabase::readAllParametersFromDatabase()
{
    QList<valueFromDB> result;
    const MySerialPort *link = MySerialPort::getInstance();
    for (int i = 0; i < link->m_paramNameMap.size(); ++i) {
        loadIndex(i, true);
        // Rows carry the lowest index of their name: a name held at 3 and 9 gives two rows, both
        // with paramIndex 3.
        const int first = lowestIndexOf(m_paramId);
        m_paramIndex = first < 0 ? 0 : first;
        m_record.paramIndex = m_paramIndex;
        result.append(m_record);
    }
    return result;
}

void ReadDatabase::updateValueInDatabase(QString param_ID, float param_value)
{
    MySerialPort *link = MySerialPort::getInstance();
    const QString text = valueText(param_value);
    // This look-up also syncs the side index, which the insertion below depends on when it sets
    // trackedSize.
    const int index = lowestIndexOf(param_ID);
    if (index >= 0) {
        link->m_paramValueMap.insert(index, text);
        nameIndex().exact.insert(index, param_value);
        return;
    }
    // A new name goes after the highest key: the vehicle's indices may leave gaps, and an entry
    // counted by size alone could land on (and overwrite) an existing parameter.
    const int n = link->m_paramNameMap.isEmpty() ? 0 : link->m_paramNameMap.lastKey() + 1;
    // With keys 0, 1 and 5 the new entry gets index 6. No count is stored for it, so loadIndex()
    // reads its count as 0.
    link->m_paramNameMap.insert(n, param_ID);
    link->m_paramTypeMap.insert(n, QStringLiteral("9"));
    link->m_paramValueMap.insert(n, text);
    addToIndex(param_ID, n);
    nameIndex().trackedSize = link->m_paramNameMap.size();
    nameIndex().exact.insert(n, param_value);
}
