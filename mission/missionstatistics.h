#ifndef MISSIONSTATISTICS_H
#define MISSIONSTATISTICS_H

#include <QJsonObject>
#include <QObject>
#include <QString>

// Parameters and statistics of the plan beside its waypoint rows, kept in the plan folder's
// "MissionStatistics.json": written when the plan is saved, read back (and pushed into the settings
// and the generators) when a saved plan is opened.
class MissionStatistics : public QObject
{
    Q_OBJECT
public:
    static MissionStatistics *getInstance();

    Q_INVOKABLE bool saveMissionStatistics(QString m_FilePath);
    // Reads the plan type, defaults, home and the survey or spraying values; converts no units
    // except the flight altitude it pushes.
    Q_INVOKABLE void readMissionStatistics();
    // Reads every key of the plan type and pushes it; without the file, takes the defaults from the
    // first waypoint of "Mission.json". The argument is not used.
    Q_INVOKABLE void readMissionStatistics(QString unused);

    Q_INVOKABLE double getCameraSensorHeight() { return m_cameraSensorHeight; }
    Q_INVOKABLE double getCameraSensorWidth() { return m_cameraSensorWidth; }
    Q_INVOKABLE double getCameraType() { return m_cameraType; }
    Q_INVOKABLE double getCameraFocalLength() { return m_cameraFocalLength; }
    Q_INVOKABLE double getImageFrontOverlap() { return m_imageFrontOverlap; }
    Q_INVOKABLE double getImageSideOverlap() { return m_imageSideOverlap; }
    Q_INVOKABLE double getMissionSpeed() { return m_missionSpeed; }
    Q_INVOKABLE int getMissionType() { return m_missionType; }
    Q_INVOKABLE double getSurveyImageCount() { return m_surveyImageCount; }
    Q_INVOKABLE void setSurveyImageCount(double count) { m_surveyImageCount = count; }
    Q_INVOKABLE double getSurveyAltitude() { return m_surveyAltitude; }
    Q_INVOKABLE double getSurveyArea() { return m_surveyArea; }
    // For planes the overshoot and lead-in value at `index` (0 to 3), handed to the survey
    // generator as well; for other vehicles the turnaround distance.
    Q_INVOKABLE double getTurnaroundDistance(int index);
    Q_INVOKABLE double getTurnaroundAngle() { return m_turnaroundAngle; }
    Q_INVOKABLE double getSprayingPumpRate() { return m_sprayingPumpRate; }
    Q_INVOKABLE double getSprayingPumpSpeed() { return m_sprayingPumpSpeed; }
    Q_INVOKABLE void setMissionStatistics();
    Q_INVOKABLE void setEditPlanFlag(int flag) { m_editPlanFlag = flag; }
    Q_INVOKABLE int getEditPlanFlag() { return m_editPlanFlag; }
    Q_INVOKABLE void setSurvayCoordCount(int count) { m_surveyCoordCount = count; }
    Q_INVOKABLE int getSurvayCoordCount() { return m_surveyCoordCount; }
    Q_INVOKABLE void setSurveyCamTriggDist(double distance) { m_surveyCamTriggDist = distance; }
    Q_INVOKABLE double getSurveyCamTriggDist() { return m_surveyCamTriggDist; }
    Q_INVOKABLE void setSurveyCamTriggFlag(int flag) { m_surveyCamTriggFlag = flag; }
    Q_INVOKABLE int getSurveyCamTriggFlag() { return m_surveyCamTriggFlag; }
    Q_INVOKABLE double getCorridorWidth() { return m_corridorWidth; }
    Q_INVOKABLE double getMissionHomeLatitude() { return m_homeLatitude; }
    Q_INVOKABLE double getMissionHomeLongitude() { return m_homeLongitude; }
    Q_INVOKABLE double getCircularMissionRadius() { return m_circularRadius; }
    Q_INVOKABLE double getCircularMissionfirstPointAngle() { return m_circularFirstPointAngle; }
    Q_INVOKABLE double getCirularMissionHomeLat() { return m_circularCentreLatitude; }
    Q_INVOKABLE double getCirularMissionHomeLng() { return m_circularCentreLongitude; }
    Q_INVOKABLE bool getCirularMissionDirection() { return m_circularDirection; }
    Q_INVOKABLE double getImageFootprintHeight() { return m_imageFootprintHeight; }
    Q_INVOKABLE double getImageFootprintWidth() { return m_imageFootprintWidth; }
    Q_INVOKABLE bool getSprayingType() { return m_sprayingType; }
    Q_INVOKABLE bool getSprayningHeadingLock() { return m_sprayingHeadingLock; }
    // The turnaround distance read, in the display unit, whatever the vehicle type.
    double storedTurnaroundDistance() const { return m_turnaroundDistance; }
    Q_INVOKABLE double getOvershootTopDistance() { return m_overshootLeadIn[0]; }
    Q_INVOKABLE double getOvershootBottomDistance() { return m_overshootLeadIn[1]; }
    Q_INVOKABLE double getLeadInTopDistance() { return m_overshootLeadIn[2]; }
    Q_INVOKABLE double getLeadInBottomDistance() { return m_overshootLeadIn[3]; }
    Q_INVOKABLE double getFlightGSD() { return m_flightGSD; }
    Q_INVOKABLE double getCameraImageWidth() { return m_cameraImageWidth; }
    Q_INVOKABLE double getCameraImageHeight() { return m_cameraImageHeight; }

    // A take-off or land altitude of a stored entry in the distance unit `shownUnit`. The entry keeps
    // them as the settings showed them, in the unit its "distanceUnit" names; an entry without that
    // key (written before it was recorded) or with a unit not known is read as shown now.
    static double storedDistance(const QJsonObject &entry, const char *key, int shownUnit);

    // Set from a saved plan's statistics when it is read back.
    void setImageFootprint(double height, double width)
    {
        m_imageFootprintHeight = height;
        m_imageFootprintWidth = width;
    }

    // What the cloud project upload sends: the entry of the last path read (or the fallback's
    // object) and the top-level object of the last file read.
    QJsonObject m_statisticsObject;
    QJsonObject m_statisticsFileObject;

private:
    explicit MissionStatistics(QObject *parent = nullptr);
    Q_DISABLE_COPY(MissionStatistics)

    static QString statisticsPath();
    // The entry of the file, or an empty object (with the parse warning) when it does not parse.
    QJsonObject readEntry(const QString &path);
    void readSurveyKeys(const QJsonObject &entry, bool pathReader);
    void readSprayingKeys(const QJsonObject &entry, bool pathReader);
    void readCorridorKeys(const QJsonObject &entry);
    void readCircularKeys(const QJsonObject &entry);
    void readMissionFileFallback();

    int m_editPlanFlag = 0;
    int m_verticalPlanFlag = 0;
    int m_surveyCoordCount = 0;
    double m_surveyCamTriggDist = 0;
    int m_surveyCamTriggFlag = 0;
    double m_verticalScaleMax = 0;
    double m_corridorWidth = 0;
    double m_roiLatitude = 0;
    double m_roiLongitude = 0;
    int m_crossGridFlag = 0;
    double m_imageFootprintHeight = 0;
    double m_imageFootprintWidth = 0;
    double m_planeMinSpeed = 0;
    double m_planeMaxSpeed = 0;
    double m_takeOffAltitude = 0;
    double m_landAltitude = 0;
    QString m_vehicleType;
    double m_wpRadius = 0;
    bool m_sprayingType = false;
    bool m_sprayingHeadingLock = false;
    int m_sprayLockHeading = 0;
    QString m_startingPoint;
    double m_cameraSensorHeight = 0;
    double m_cameraSensorWidth = 0;
    double m_cameraType = 0;
    double m_cameraFocalLength = 0;
    double m_imageFrontOverlap = 0;
    double m_imageSideOverlap = 0;
    double m_surveyImageCount = 0;
    double m_missionSpeed = 0;
    double m_surveyAltitude = 0;
    double m_surveyArea = 0;
    double m_turnaroundDistance = 0;
    double m_turnaroundAngle = 0;
    double m_defaultMissionAltitude = 0;
    double m_defaultMissionAltitudeMeters = 0;
    double m_defaultMissionSpeed = 0;
    double m_sprayingPumpRate = 0;
    double m_sprayingPumpSpeed = 0;
    double m_homeLatitude = 0;
    double m_homeLongitude = 0;
    double m_homeAltitude = 0;
    double m_flightGSD = 0;
    double m_cameraImageWidth = 0;
    double m_cameraImageHeight = 0;
    int m_missionType = 0;
    double m_circularRadius = 0;
    double m_circularCentreLatitude = 0;
    double m_circularCentreLongitude = 0;
    double m_circularFirstPointAngle = 0;
    double m_resizeHandleLatitude = 0;
    double m_resizeHandleLongitude = 0;
    bool m_circularDirection = false;
    int m_circlePointCount = 0;
    int m_circularEditFlag = 0;
    bool m_roiEnabled = false;
    // Overshoot top, overshoot bottom, lead-in top, lead-in bottom.
    double m_overshootLeadIn[4] = {0, 0, 0, 0};
};

#endif // MISSIONSTATISTICS_H
