/*
 * Holds the five texts between reading an old settings file and writing the new one. The values
 * are stored as given, with no check and no signal. A conversion sets all five before it reads
 * them back, which matters because the shared instance keeps its values from one project to the
 * next.
 */
#ifndef PROJECTVERSIONCONVERSION_H
#define PROJECTVERSIONCONVERSION_H

#include <QObject>
#include <QString>

// The five project texts that a conversion carries from an old project settings file into the
// new one.
class ProjectVersionConversion : public QObject
{
    Q_OBJECT
public:
    explicit ProjectVersionConversion(QObject *parent = nullptr);
    static ProjectVersionConversion *getInstance();

    // Like the other getters, this returns a reference to the member, so a later set changes what
    // the caller sees; copy it to keep a value.
    Q_INVOKABLE const QString &getDateTime() const { return m_dateTime; }
    Q_INVOKABLE void setDateTime(QString newDateTime) { m_dateTime = newDateTime; }
    Q_INVOKABLE const QString &getFlightCompletedCount() const { return m_flightCompletedCount; }
    Q_INVOKABLE void setFlightCompletedCount(QString newFlightCompletedCount)
    {
        m_flightCompletedCount = newFlightCompletedCount;
    }
    Q_INVOKABLE const QString &getProjectModified() const { return m_projectModified; }
    Q_INVOKABLE void setProjectModified(QString newProjectModified) { m_projectModified = newProjectModified; }
    Q_INVOKABLE const QString &getProjectName() const { return m_projectName; }
    Q_INVOKABLE void setProjectName(QString newProjectName) { m_projectName = newProjectName; }
    Q_INVOKABLE const QString &getSoftwareVerison() const { return m_softwareVerison; }
    Q_INVOKABLE void setSoftwareVerison(QString newSoftwareVerison) { m_softwareVerison = newSoftwareVerison; }

private:
    QString m_dateTime;
    QString m_flightCompletedCount;
    QString m_projectModified;
    QString m_projectName;
    QString m_softwareVerison;
};

#endif // PROJECTVERSIONCONVERSION_H
