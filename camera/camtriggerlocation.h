#ifndef CAMTRIGGERLOCATION_H
#define CAMTRIGGERLOCATION_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// Recorder of where the camera fired during a survey-like flight, saved as the plan folder's
// "Location.json" at the end of the flight for the geotagging. While the flag is false, the next
// recorded shot first empties the record; a survey take-off clears it to start a fresh flight.
class CamTriggerLocation : public QObject
{
    Q_OBJECT
public:
    static CamTriggerLocation *getInstance();

    // One shot at the vehicle's last GPS position and relative altitude; survey, corridor and
    // circular plans only.
    Q_INVOKABLE void setCameraTriggDistCoord();
    // Writes the record to `path`; survey and corridor plans only (a circular plan never writes).
    Q_INVOKABLE void saveCamTriggCoordInJson(QString path);

    // The record as it stands, for the save and its checks.
    int shotCount() const { return m_positions.size(); }
    QGeoCoordinate positionAt(int index) const { return m_positions.value(index); }
    double altitudeAt(int index) const { return m_altitudes.value(index); }
    qint64 timestampAt(int index) const { return m_timestamps.value(index); }

    bool m_CameraTriggCoordFlag = false;

private:
    explicit CamTriggerLocation(QObject *parent = nullptr);
    Q_DISABLE_COPY(CamTriggerLocation)

    // Kept the same length: entry i of each is the i-th shot.
    QList<QGeoCoordinate> m_positions;
    QList<double> m_altitudes;
    QList<qint64> m_timestamps;
};

#endif // CAMTRIGGERLOCATION_H
