/*
 * Holds the display data of one project as Qt properties, so that QML can read it by name. The
 * object is a plain store: the constructor fills all six values, the getters return copies of the
 * texts, and the setters replace a value without comparing or checking it.
 */
#ifndef PROJECTMODEL_H
#define PROJECTMODEL_H

#include <QObject>
#include <QString>

// One project entry of the home page's project list and search results. Writing a property only
// stores the value; the lists are rebuilt as a whole and announced by ProjectModelHelper.
class ProjectModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString clientName READ clientName WRITE setClientName NOTIFY clientNameChanged)
    Q_PROPERTY(QString projCreationDateTime READ projCreationDateTime WRITE setProjCreationDateTime NOTIFY
                   clientNameChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(int completedFlights READ completedFlights WRITE setCompletedFlights NOTIFY completedFlightsChanged)
    Q_PROPERTY(int plannedFlights READ plannedFlights WRITE setPlannedFlights NOTIFY plannedFlightsChanged)
public:
    // Without a parent the object belongs to no QObject tree, so whoever creates it has to see to
    // its deletion.
    ProjectModel(const QString &name, const QString &clientName, const QString &projCreationDateTime,
                 const QString &icon, int completedFlights, int plannedFlights, QObject *parent = nullptr);

    QString name() const { return m_name; }
    // Like the other setters, this emits no signal, so a QML binding does not update until its
    // list is announced again.
    void setName(const QString &v) { m_name = v; }
    QString clientName() const { return m_clientName; }
    void setClientName(const QString &v) { m_clientName = v; }
    QString projCreationDateTime() const { return m_projCreationDateTime; }
    void setProjCreationDateTime(const QString &v) { m_projCreationDateTime = v; }
    QString icon() const { return m_icon; }
    void setIcon(const QString &v) { m_icon = v; }
    int completedFlights() const { return m_completedFlights; }
    void setCompletedFlights(int v) { m_completedFlights = v; }
    int plannedFlights() const { return m_plannedFlights; }
    void setPlannedFlights(int v) { m_plannedFlights = v; }

signals:
    // The signals exist for the NOTIFY entries of the properties; nothing in this class emits
    // them.
    void nameChanged();
    void clientNameChanged();
    void projCreationDateTimeChanged();
    void iconChanged();
    void completedFlightsChanged();
    void plannedFlightsChanged();

private:
    QString m_name;
    QString m_clientName;
    QString m_projCreationDateTime;
    QString m_icon;
    int m_completedFlights = 0;
    int m_plannedFlights = 0;
};

#endif // PROJECTMODEL_H
