#ifndef READDATABASE_H
#define READDATABASE_H

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// One parameter as the accessor hands it out.
struct valueFromDB
{
    QString paramId;
    int paramCount = 0;
    int paramIndex = 0;
    float paramValue = 0.0f;
    int paramType = 0;
};
Q_DECLARE_METATYPE(valueFromDB)

// Accessor over the link's parameter cache: look-ups by name or index, listing, and the station-side
// store of a value just written to the vehicle. It keeps only the result of its own last operation.
class ReadDatabase : public QObject
{
    Q_OBJECT
public:
    explicit ReadDatabase(QObject *parent = nullptr);

    Q_INVOKABLE void readFromDatabase(QString param_ID);
    valueFromDB readFromDatabaseSt(QString param_ID);
    Q_INVOKABLE void readSerialPortFromDatabase(int index);
    QList<valueFromDB> readAllParametersFromDatabase();
    Q_INVOKABLE void updateValueInDatabase(QString param_ID, float param_value);
    // The parameter write of the setup controllers, through the one ParameterWriter: PARAM_SET
    // (type 0), the value pending in the station's copy until the vehicle echoes it.
    void writeParameter(const QString &name, float value);

    Q_INVOKABLE QString getParamId() const { return m_paramId; }
    Q_INVOKABLE int getParamCount() const { return m_paramCount; }
    Q_INVOKABLE int getParamIndex() const { return m_paramIndex; }
    Q_INVOKABLE float getParamValue() const { return m_paramValue; }
    Q_INVOKABLE int getParamType() const { return m_paramType; }

    // The one write path of the vehicle's PARAM_VALUE stream into the link's parameter cache; it keeps
    // the name index in step with the four maps.
    // The value's exact number is kept beside its six-digit text (see exactValueAt).
    static void storeVehicleParameter(int index, const QString &name, const QString &typeText,
                                      const QString &countText, const QString &valueText);
    static void storeVehicleParameter(int index, const QString &name, const QString &typeText,
                                      const QString &countText, float exactValue);
    // The exact 32-bit value stored at an index: the number the vehicle reported or the station
    // wrote, while the cache's text still describes it; otherwise the text converted.
    static float exactValueAt(int index);
    // The value of a name that is in the cache, or nothing: unlike the look-ups above, a miss never
    // yields the previous look-up's value.
    static std::optional<float> cachedValue(const QString &name);
    // The same, with a name that is not in the cache reading as 0.
    static float cachedValueOrZero(const QString &name) { return cachedValue(name).value_or(0.0f); }
    // The same truncated toward zero; a value no int can hold (NaN, huge) reads as 0.
    static int cachedIntOrZero(const QString &name);
    // A cached value truncated toward zero (a value no int can hold reads as 0); nothing when the
    // vehicle never reported the name.
    static std::optional<int> cachedTruncated(const QString &name);
    // A cached value that is a whole number, as an int; nothing for a missing or fractional value.
    static std::optional<int> cachedWhole(const QString &name);
    // The value a page shows in a field: six significant digits (what a 32-bit float holds), empty
    // when the vehicle never reported the name.
    Q_INVOKABLE static QString cachedValueText(const QString &name);
    // The position a page list shows for a parameter whose value is the position itself: -1 (no
    // entry) for a missing value or one the list of `count` entries has no entry for.
    Q_INVOKABLE static int cachedChoice(const QString &name, int count);
    // Lowest cache index holding exactly this name, or -1; never scans the cache.
    static int lowestIndexOf(const QString &name);
    // All cache indices holding exactly this name, ascending.
    static QList<int> indicesOf(const QString &name);

private:
    void loadIndex(int index, bool intoRecord);

    valueFromDB m_record;
    QString m_paramId;
    int m_paramCount = 0;
    int m_paramIndex = 0;
    float m_paramValue = 0.0f;
    int m_paramType = 0;
};

#endif // READDATABASE_H
