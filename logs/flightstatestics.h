#ifndef FLIGHTSTATESTICS_H
#define FLIGHTSTATESTICS_H

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

// Per-plan figures read from a plan folder's files ("planConfiguration.json", "Mission.json",
// "MissionStatistics.json", "ResumeMission.json"), for the project and plan lists, and the figures
// of the flight in progress (altitude, covered distance, elapsed time). Every plan query reads its
// file afresh, except the flight-time estimate, which is kept per mission file while the file's
// size and modification time stay the same; a missing or unreadable file gives the empty value.
class FlightStatestics : public QObject
{
    Q_OBJECT
public:
    static FlightStatestics *getInstance();

    Q_INVOKABLE int getPlansCount(QString projectName);
    // Marks the plan flown: every record of its "planConfiguration.json" keeps its keys and gets
    // "planCompletedStatus" 1. A file that does not parse is left as it is.
    Q_INVOKABLE void updateCompletedPlanStatus(QString planName);
    Q_INVOKABLE QString getPlanCreationDateTime(QString planName);
    Q_INVOKABLE QString getMissionVehicleType(QString vehicleType);
    Q_INVOKABLE int isPlanCompleted(QString planName);
    Q_INVOKABLE int isAllProjectFilePresent(QString planName);
    // Great-circle distance in kilometres, in single precision as the flight figures always were.
    Q_INVOKABLE double calculateDistanceBetweenTwoGeoLocation(double sourceLatitude, double sourceLongitude,
                                                              double destinationLatitude,
                                                              double destinationLongitude);
    // The vehicle's relative altitude in the operator's distance unit.
    Q_INVOKABLE double getFlightCurrentAltitude();
    // Estimated flight time of the plan in minutes, three significant digits.
    Q_INVOKABLE double getFlightApproximateTime(QString planName);
    Q_INVOKABLE double getFlightTotalDistance() const { return m_flightTotalDistance; }
    Q_INVOKABLE double getCurrentFlightAltitude() const { return m_currentFlightAltitude; }
    Q_INVOKABLE double getCurrentFlightSpeed() const { return m_currentFlightSpeed; }
    // Metres (or feet) flown since the flight's first second (flightTime 1), in the display unit.
    Q_INVOKABLE double getFlightCoveredDistance(int flightTime);
    Q_INVOKABLE QString getMisssionType(QString planName);
    // Elapsed seconds as "hh:mm:ss", modulo a day.
    Q_INVOKABLE QString getFlightCoveredTime(double flightTime);
    // Path of the project's plan folder created last (the first folder when no date reads).
    Q_INVOKABLE QString getLatestPlanIcon(QString projectName);
    Q_INVOKABLE QString remarkStatusString(QString planName);
    // Seconds since flightTime (ms since the epoch), or the Unix time when flightTime is not positive.
    Q_INVOKABLE qlonglong getTimeStampSec(qlonglong flightTime);
    Q_INVOKABLE double getFlightCurrentAltitudeInM();

private:
    explicit FlightStatestics(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightStatestics)

    // Seconds to fly the mission file at `path`.
    double estimateFlightTime(const QString &path);

    // What one reading of a mission file gives, with the figures it leaves behind.
    struct MissionFigures
    {
        qint64 size = -1;
        QDateTime modified;
        // The file was already this old when read: a rewrite of the same size within the
        // filesystem's timestamp step cannot hide behind an unchanged time.
        bool settled = false;
        double seconds = 0.0;
        bool hasLeg = false;
        double lastLeg = 0.0;
        bool hasAltitude = false;
        double altitude = 0.0;
        bool hasSpeed = false;
        double speed = 0.0;
    };
    MissionFigures readMissionFigures(const QString &path);
    QHash<QString, MissionFigures> m_missionFigures;

    double m_approximateFlightTime = 0.0;
    double m_flightTotalDistance = 0.0;
    double m_currentFlightAltitude = 0.0;
    double m_currentFlightSpeed = 0.0;
    double m_coveredDistance = 0.0;
    double m_currentLatitude = 0.0;
    double m_currentLongitude = 0.0;
    double m_previousLatitude = 0.0;
    double m_previousLongitude = 0.0;
};

#endif // FLIGHTSTATESTICS_H
