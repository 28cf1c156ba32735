#ifndef MAPWRAPPER_H
#define MAPWRAPPER_H

#include <QObject>
#include <QString>

// Diagnostic QML type over the link's parameter cache: dumps what the cache holds for a name.
class MapWrapper : public QObject
{
    Q_OBJECT
public:
    explicit MapWrapper(QObject *parent = nullptr);

    Q_INVOKABLE void readRecordFromMap(QString name);
    Q_INVOKABLE QString getParamId() const { return m_paramId; }
    Q_INVOKABLE int getParamCount() const { return m_paramCount; }
    Q_INVOKABLE float getParamValue() const { return m_paramValue; }
    Q_INVOKABLE int getParamIndex() const { return m_paramIndex; }
    Q_INVOKABLE int getParamType() const { return m_paramType; }

private:
    QString m_paramId;
    int m_paramCount = 0;
    int m_paramIndex = 0;
    float m_paramValue = 0.0f;
    int m_paramType = 0;
};

#endif // MAPWRAPPER_H
