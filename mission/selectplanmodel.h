/*
 * Wraps the values of one plan in a QObject so that pages can bind to them by property name. The
 * constructor fills the texts, SelectPlanBackend reads them back through the getters to sort
 * entries and to make the copies it publishes, and no value is checked on the way in.
 */
#ifndef SELECTPLANMODEL_H
#define SELECTPLANMODEL_H

#include <QObject>
#include <QString>

// One plan entry of a project's plan list, shown by the project pages' delegates. Writing a
// property only stores the value; the list is republished as a whole.
class SelectPlanModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString updateTime READ getUpdateTime WRITE setUpdateTime NOTIFY updateTimeChanged)
    Q_PROPERTY(QString duration READ getDuration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double altitude READ getAltitude WRITE setAltitude NOTIFY altitudeChanged)
    Q_PROPERTY(QString filePath READ getFilePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(QString planType READ getPlanType WRITE setPlanType NOTIFY planTypeChanged)
    Q_PROPERTY(QString vehicleType READ getVehicleType WRITE setVehicleType NOTIFY vehicleTypeChanged)
    Q_PROPERTY(QString remarkStatus READ getRemarkStatus WRITE setRemarkStatus NOTIFY remarkStatusChanged)
public:
    // The seven texts have the same type, so two swapped arguments still compile. The order is
    // that of SelectPlanBackend::addPlanIntoList; vehicleType comes before filePath here, unlike
    // in the fields.
    SelectPlanModel(const QString &name, const QString &updateTime, const QString &duration,
                    const QString &vehicleType, const QString &filePath, const QString &planType,
                    const QString &remarkStatus, QObject *parent = nullptr);

    QString getName() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    // SelectPlanBackend::addNewPlan parses this text as its sort key; a text in another format
    // puts the entry behind the readable ones.
    QString getUpdateTime() const { return m_updateTime; }
    void setUpdateTime(const QString &v) { m_updateTime = v; }
    QString getDuration() const { return m_duration; }
    void setDuration(const QString &v) { m_duration = v; }
    double getAltitude() const { return m_altitude; }
    void setAltitude(double v) { m_altitude = v; }
    QString getFilePath() const { return m_filePath; }
    void setFilePath(const QString &v) { m_filePath = v; }
    QString getPlanType() const { return m_planType; }
    void setPlanType(const QString &v) { m_planType = v; }
    QString getVehicleType() const { return m_vehicleType; }
    void setVehicleType(const QString &v) { m_vehicleType = v; }
    QString getRemarkStatus() const { return m_remarkStatus; }
    void setRemarkStatus(const QString &v) { m_remarkStatus = v; }

signals:
    // No setter here emits these signals. They give each property its notifier, without which QML
    // warns about bindings to it.
    void nameChanged();
    void updateTimeChanged();
    void durationChanged();
    void altitudeChanged();
    void filePathChanged();
    void planTypeChanged();
    void vehicleTypeChanged();
    void remarkStatusChanged();

private:
    QString m_name;
    QString m_updateTime;
    QString m_duration;
    // Copies made by SelectPlanBackend::addNewPlan also start at 0.0, as the constructor takes no
    // altitude.
    double m_altitude = 0.0;
    QString m_filePath;
    QString m_planType;
    QString m_vehicleType;
    QString m_remarkStatus;
};

#endif // SELECTPLANMODEL_H
