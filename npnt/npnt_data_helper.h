#ifndef NPNT_DATA_HELPER_H
#define NPNT_DATA_HELPER_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// NPNT values shared across the station: the drone id the vehicle reported, the signed-in user's
// e-mail, the return point, the plan's coordinates and the permitted fence.
class NPNT_Data_helper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString droneIdProperty READ getDroneIdProperty WRITE setDroneIdProperty NOTIFY droneIdPropertyChanged)
public:
    explicit NPNT_Data_helper(QObject *parent = nullptr);
    static NPNT_Data_helper *getInstance();

    QString getDroneIdProperty() const { return m_droneId; }
    // Emits droneIdPropertyChanged on every call, also when the id is unchanged.
    void setDroneIdProperty(QString droneId);

    // The plan's return point.
    Q_INVOKABLE void setGeofenceRTLLatitude(double geofenceLatitude) { m_rtlLatitude = geofenceLatitude; }
    Q_INVOKABLE void setGeofenceRTLLongitude(double geofenceLongitude) { m_rtlLongitude = geofenceLongitude; }
    Q_INVOKABLE double getGeofenceRTLLatitude() const { return m_rtlLatitude; }
    Q_INVOKABLE double getGeofenceRTLLongitude() const { return m_rtlLongitude; }

    // The signed-in user's e-mail, sent with artefact-server requests; a placeholder until login.
    QString getUserEmail() const { return m_userEmail; }
    void setUserEmail(const QString &email) { m_userEmail = email; }
    int getMissionWayPointsCount() const { return m_missionWayPointsList.size(); }
    // "[[lon,lat],...]" with 15 decimals, longitude first.
    static QString getCoordinateListText(const QList<QGeoCoordinate> &list);
    // Vertices of the fence of the applied permission artefact; empty until one is applied.
    QList<QGeoCoordinate> getPAFenceCoordinateList() const { return m_paFenceCoordinateList; }
    void setPAFenceCoordinateList(const QList<QGeoCoordinate> &list) { m_paFenceCoordinateList = list; }

    // The plan's coordinates (mission or fence) that the permission check compares with the
    // permitted fence.
    QList<QGeoCoordinate> getMissionWayPointsList() const { return m_missionWayPointsList; }
    void setMissionWayPointsList(const QList<QGeoCoordinate> &list) { m_missionWayPointsList = list; }

signals:
    void droneIdPropertyChanged(QString droneId);

private:
    QString m_droneId = QStringLiteral("NA");
    QString m_userEmail;
    double m_rtlLatitude = 0;
    double m_rtlLongitude = 0;
    QList<QGeoCoordinate> m_paFenceCoordinateList;
    QList<QGeoCoordinate> m_missionWayPointsList;
};

#endif // NPNT_DATA_HELPER_H
