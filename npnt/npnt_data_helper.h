#ifndef NPNT_DATA_HELPER_H
#define NPNT_DATA_HELPER_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// NPNT shared data; here the drone id by which the station knows the connected vehicle.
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
    void setGeofenceRTLLatitude(double latitude) { m_rtlLatitude = latitude; }
    void setGeofenceRTLLongitude(double longitude) { m_rtlLongitude = longitude; }
    double getGeofenceRTLLatitude() const { return m_rtlLatitude; }
    double getGeofenceRTLLongitude() const { return m_rtlLongitude; }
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
    double m_rtlLatitude = 0;
    double m_rtlLongitude = 0;
    QList<QGeoCoordinate> m_paFenceCoordinateList;
    QList<QGeoCoordinate> m_missionWayPointsList;
};

#endif // NPNT_DATA_HELPER_H
