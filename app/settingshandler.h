#ifndef SETTINGSHANDLER_H
#define SETTINGSHANDLER_H

#include "app/generalcalculation.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QVariant>

// Keeper of "generalSettings.json", the display units and their conversions, and the
// run-time working values that screens and classes share.
class SettingsHandler : public QObject
{
    Q_OBJECT
public:
    enum UnitSettings { DISTANCE = 0, AREA = 1, SPEED = 2, TEMPERATURE = 3 };
    Q_ENUM(UnitSettings)

    enum UnitParameters {
        DISTANCE_METERS = 0,
        DISTANCE_FEETS = 1,
        SPEED_FEET_PER_SECONDS = 2,
        SPEED_METER_PER_SECONDS = 3,
        SPEED_MILES_PER_HOUR = 4,
        SPEED_KILOMETERS_PER_HOUR = 5,
        SPEED_KNOTS = 6
    };
    Q_ENUM(UnitParameters)

    static SettingsHandler *getInstance();
    ~SettingsHandler() override;

    // Positions of the six elements of the general settings file.
    enum GeneralSettingsPosition {
        PositionGeneralSettings = 0,
        PositionThemeValue = 1,
        PositionDefaultTeam = 2,
        PositionDisconnectTime = 3,
        PositionInitialSetupFlag = 4,
        PositionVersionNumber = 5
    };

    static QString generalSettingsFileName();
    // Built-in digest of the station password; the value in use comes from defaultPasswordDigest().
    static QString builtInPasswordDigest();
    // Default digest: the per-user setting "SettingsHandler/defaultPasswordDigest" (organisation
    // "zorv"), falling back to the built-in value when unset or malformed.
    static QString defaultPasswordDigest();
    static QString defaultPilotEmail();
    static QString fallbackPilotEmail();

    // Shared file access for the classes that own one element each (theme value, link time-out).
    // Reads the whole array (empty when missing or unreadable).
    static QJsonArray readGeneralSettingsDocument();
    // Sets `key` of the object at `position` and rewrites the file atomically. Leaves the file
    // untouched and returns false when it is missing, too short or cannot be written.
    static bool writeGeneralSettingsValue(int position, const QString &key, const QJsonValue &value);
    // The six-element default document.
    static QJsonArray defaultGeneralSettingsDocument();

    // ---- General settings file ----
    Q_INVOKABLE void createDefaultGeneralSettingsData();
    // Start-up check: rewrites the defaults when the stored version text differs from the
    // build's "versionNo" text; true when it did.
    bool resetIfVersionChanged();
    Q_INVOKABLE void readGeneralSettingsData();
    Q_INVOKABLE void saveGeneralSettingsData(QString distance, QString area, QString speed,
                                             QString temperature, QString password,
                                             QString pilotName, QString pilotId,
                                             QString pilotEmailId);
    Q_INVOKABLE void saveSystemPasswordData(QString distance, QString area, QString speed,
                                            QString temperature, QString password,
                                            QString pilotName, QString pilotId,
                                            QString pilotEmailId);
    Q_INVOKABLE QString systemPasswordEncryption(const QString &systemPassword);
    Q_INVOKABLE QString getHashPassword();
    Q_INVOKABLE void saveHashPassword(QString);
    Q_INVOKABLE QString getPilotName();
    Q_INVOKABLE QString getPilotId();
    Q_INVOKABLE QString getPilotEmailId();
    Q_INVOKABLE QString getCurrentTeamName();
    Q_INVOKABLE void saveCurrentTeamName(QString teamName);
    Q_INVOKABLE int getSoftwareInitialSetupFlag();
    Q_INVOKABLE void setSoftwareInitialSetupFlag(int initialSetupFlag);
    Q_INVOKABLE QString getSoftwareVersionFlag();
    Q_INVOKABLE void setSoftwareVersionFlag(QString softwareVersion);

    // ---- Units ----
    Q_INVOKABLE void updateUnits();
    Q_INVOKABLE int getDistanceUnit() const;
    Q_INVOKABLE int getAreaUnit() const;
    Q_INVOKABLE int getSpeedUnit() const;
    Q_INVOKABLE int getTemperatureUnit() const;
    Q_INVOKABLE QString getUnitDistance();
    Q_INVOKABLE QString getUnitArea();
    Q_INVOKABLE QString getUnitSpeed();
    Q_INVOKABLE QString getUnitTemperature();
    Q_INVOKABLE QString getDUnit();
    Q_INVOKABLE QString getAUnit();
    Q_INVOKABLE QString getSUnit();
    Q_INVOKABLE QString getTUnit();
    Q_INVOKABLE void setDUnit(QString unit);
    Q_INVOKABLE void setAUnit(QString unit);
    Q_INVOKABLE void setSUnit(QString unit);
    Q_INVOKABLE void setTUnit(QString unit);

    // ---- Conversions ----
    Q_INVOKABLE double metersToFeet(double meters);
    Q_INVOKABLE double feetToMeters(QVariant feet);
    Q_INVOKABLE double squareMetersToSquareKilometers(QVariant squareMeters);
    Q_INVOKABLE double squareKilometersToSquareMeters(QVariant squareKilometers);
    Q_INVOKABLE double squareMetersToHectares(QVariant squareMeters);
    Q_INVOKABLE double hectaresToSquareMeters(QVariant hectares);
    Q_INVOKABLE double squareMetersToSquareFeet(QVariant squareMeters);
    Q_INVOKABLE static double squareFeetToSquareMeters(QVariant squareFeet);
    Q_INVOKABLE static double squareMetersToAcres(QVariant squareMeters);
    Q_INVOKABLE static double acresToSquareMeters(QVariant acres);
    Q_INVOKABLE static double squareMetersToSquareMiles(QVariant squareMeters);
    Q_INVOKABLE static double squareMilesToSquareMeters(QVariant squareMiles);
    Q_INVOKABLE static double meterPerSecondToFeetPerSecond(QVariant meterPerSecond);
    Q_INVOKABLE static double feetPerSecondToMeterPerSecond(QVariant feetPerSecond);
    Q_INVOKABLE static double metersPerSecondToMilesPerHour(QVariant metersPerSecond);
    Q_INVOKABLE static double milesPerHourToMetersPerSecond(QVariant milesPerHour);
    Q_INVOKABLE static double metersPerSecondToKilometersPerHour(QVariant metersPerSecond);
    Q_INVOKABLE static double kilometersPerHourToMetersPerSecond(QVariant kilometersPerHour);
    Q_INVOKABLE static double metersPerSecondToKnots(QVariant metersPerSecond);
    Q_INVOKABLE static double knotsToMetersPerSecond(QVariant knots);
    Q_INVOKABLE static double celsiusToFarenheit(QVariant celsius);
    Q_INVOKABLE static double farenheitToCelsius(QVariant farenheit);

    Q_INVOKABLE double convertMetersIntoFeets(QString unitStr, double val);
    // A speed in metres per second in the chosen speed unit, with its decimals (the convertMPSInto…
    // conversions round to whole numbers).
    Q_INVOKABLE double speedInChosenUnit(double metersPerSecond);
    Q_INVOKABLE double convertFeetsIntoMeters(double val);
    // The one conversion between the display units and SI (metres, m/s), by the current units.
    Q_INVOKABLE double distanceInMeters(double displayValue) const;
    Q_INVOKABLE double metersInDisplayUnit(double meters) const;
    Q_INVOKABLE double speedInMetersPerSecond(double displayValue) const;
    Q_INVOKABLE double metersPerSecondInDisplayUnit(double metersPerSecond) const;
    Q_INVOKABLE int convertMPSIntoFPS(double val);
    Q_INVOKABLE int convertMPSIntoMPH(double val);
    Q_INVOKABLE int convertMPSIntoKMPH(double val);
    Q_INVOKABLE int convertMPSIntoKnots(double val);

    Q_INVOKABLE double setFromUserDistance(double meter);
    Q_INVOKABLE double setFromUserArea(double squaremeter);
    Q_INVOKABLE double setFromUserSpeed(double meterpersecond);
    Q_INVOKABLE double setFromUserTemperature(double celsius);
    void setConversionInputs(const ConversionInputs &inputs);

    // ---- Working values ----
    Q_INVOKABLE bool isAndroid();

    Q_INVOKABLE void setFlightSpeed(double speed);
    // The plan speed known in m/s (a plan file): kept exactly, shown in the display unit.
    void setFlightSpeedMetersPerSecond(double metersPerSecond);
    Q_INVOKABLE double getFlightSpeed();
    Q_INVOKABLE double getSpeedInMPS();
    Q_INVOKABLE double getSpeedInFPS();
    Q_INVOKABLE double getSpeedInMPH();
    Q_INVOKABLE double getSpeedInKMPH();
    Q_INVOKABLE double getSpeedInKnots();

    Q_INVOKABLE void setFlightAltitude(double altitude);
    // The flight altitude known in metres (a plan file): kept exactly, shown in the display unit.
    void setFlightAltitudeMeters(double meters);
    Q_INVOKABLE double getFlightAltitude();
    // What flies: the flight altitude in metres, current after every setter and unit change.
    Q_INVOKABLE double getFlightAltitudeMeters() const { return m_flightAltitudeMeters; }
    Q_INVOKABLE double getAltitudeInMeters();
    Q_INVOKABLE double getAltitudeInFeets();

    Q_INVOKABLE void setCameraAction(int value);
    bool getCameraAction();
    Q_INVOKABLE void setGimbalAction(int value);
    bool getGimbalAction();
    Q_INVOKABLE void setDoDelayAction(int value);
    bool getDoDelayAction();

    Q_INVOKABLE void setDGCAPilotEmialId(QString emailId);
    Q_INVOKABLE QString getDGCAPilotEmialId();
    Q_INVOKABLE void setCameraTriggAtDistance(int distance);
    Q_INVOKABLE int getCameraTriggAtDistance();
    Q_INVOKABLE void setMissionPlanType(int planType);
    Q_INVOKABLE int getMissionPlanType();
    Q_INVOKABLE void setMapZoomLevel(int zoomLevel);
    Q_INVOKABLE int getMapZoomLevel();
    Q_INVOKABLE void setLoadKML(int loadKML);
    Q_INVOKABLE int getLoadKML();
    Q_INVOKABLE void setLoadKMLFence(int loadKMLVal);
    Q_INVOKABLE int getLoadKMLFence();
    Q_INVOKABLE void setSurveyCameraType(int cameraType);
    Q_INVOKABLE int getSurveyCameraType();
    Q_INVOKABLE void setManualRebootFlag(int flag);
    Q_INVOKABLE int getManualRebootFlag();

    Q_INVOKABLE void setHomeLatitude(double homeLatitude);
    Q_INVOKABLE void setHomeLongitude(double homeLongitude);
    Q_INVOKABLE void setHomeAltitude(double altitude);
    Q_INVOKABLE void setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude);
    Q_INVOKABLE double getHomeLatitude();
    Q_INVOKABLE double getHomeLongitude();
    Q_INVOKABLE double getHomeAltitude();
    Q_INVOKABLE QGeoCoordinate vehicleLatLong();

    Q_INVOKABLE void setROILatitude(double roiLatitude);
    Q_INVOKABLE void setROILongitude(double roiLongitude);
    Q_INVOKABLE double getROILatitude();
    Q_INVOKABLE double getROILongitude();

    Q_INVOKABLE void setCoveredDistance(double dist);
    Q_INVOKABLE double getCoveredDistance();

    Q_INVOKABLE void setPlaneFlightMinSpeed(double speed);
    Q_INVOKABLE void setPlaneFlightMaxSpeed(double speed);
    Q_INVOKABLE double getPlaneFlightMinSpeed();
    Q_INVOKABLE double getPlaneFlightMaxSpeed();

    Q_INVOKABLE void setVehicleTypeFromUI(int index);
    Q_INVOKABLE void setVehicleTypeFromMissionStat(QString vehicleType);
    Q_INVOKABLE QString getVehicleTypeSetFromUI();

    Q_INVOKABLE void setTakeOffAltitude(double alt);
    Q_INVOKABLE double getTakeOffAltitude();
    Q_INVOKABLE void setLandAltitude(double alt);
    Q_INVOKABLE double getLandAltitude();
    Q_INVOKABLE void setTakeOffCoord(QGeoCoordinate takeOffCoord);
    Q_INVOKABLE QGeoCoordinate getTakeOffCoord();
    Q_INVOKABLE void setLandCoord(QGeoCoordinate landCoord);
    Q_INVOKABLE QGeoCoordinate getLandCoord();
    Q_INVOKABLE void setLandAltCoord(QGeoCoordinate landAltCoord);
    Q_INVOKABLE QGeoCoordinate getLandAltCoord();

    // ---- Camera catalogue ----
    Q_INVOKABLE QJsonArray readCameraConfigData();
    // The same reader over any file (the resource in the station).
    QJsonArray readCameraConfigFile(const QString &path);

signals:
    // A unit index changed (updateUnits): every page that shows a unit label or a value shows it anew.
    void unitsChanged();

private:
    explicit SettingsHandler(QObject *parent = nullptr);
    Q_DISABLE_COPY(SettingsHandler)

    void setPositionZeroValues(const QString &pilotName, const QString &pilotId,
                               const QString &pilotEmailId);
    void setPositionZeroDefaults();
    void setPositionZeroFallbacks();
    bool writeDefaultDocument();
    void writePositionZero(const QString &distance, const QString &area, const QString &speed,
                           const QString &temperature, const QString &digest,
                           const QString &pilotName, const QString &pilotId,
                           const QString &pilotEmailId);
    QJsonValue readSingleKey(int position, const QString &key);
    QString cachedPositionZeroValue(const QString &key) const;
    void applyDistanceIndex();
    void applyAreaIndex();
    void applySpeedIndex();
    void applyTemperatureIndex();
    void refreshSpeedCopies();

    // Position 0 in memory.
    QString m_distanceUnitName;
    QString m_areaUnitName;
    QString m_speedUnitName;
    QString m_temperatureUnitName;
    QString m_passwordDigest;
    QString m_pilotName;
    QString m_pilotId;
    QString m_pilotEmailId;
    QJsonArray m_cachedDocument;
    int m_initialSetupFlag = 0;
    QString m_versionText;
    QString m_currentTeam;

    // Unit state.
    int m_distanceIndex = 0;
    int m_areaIndex = 1;
    int m_speedIndex = 0;
    int m_temperatureIndex = 0;
    QString m_distanceLabel;
    QString m_areaLabel;
    QString m_speedLabel;
    QString m_temperatureLabel;
    QString m_distanceLongName;
    QString m_areaLongName;
    QString m_speedLongName;
    QString m_temperatureLongName;
    UnitSettings m_unitKind = DISTANCE;
    UnitParameters m_distanceParameter = DISTANCE_METERS;
    UnitParameters m_speedParameter = SPEED_METER_PER_SECONDS;

    ConversionInputs m_conversion;

    // Working values.
    double m_flightSpeed = 0.0;
    double m_speedInMPS = 0.0;
    double m_speedInFPS = 0.0;
    double m_speedInMPH = 0.0;
    double m_speedInKMPH = 0.0;
    double m_speedInKnots = 0.0;
    double m_flightAltitude = 0.0;
    double m_flightAltitudeMeters = 0.0;
    double m_altitudeInMeters = 0.0;
    double m_altitudeInFeets = 0.0;
    bool m_cameraAction = false;
    bool m_gimbalAction = false;
    bool m_doDelayAction = false;
    QString m_dgcaPilotEmailId;
    int m_cameraTriggAtDistance = 0;
    int m_missionPlanType = 0;
    int m_mapZoomLevel = 17;
    int m_loadKML = 0;
    int m_loadKMLFence = 0;
    int m_surveyCameraType = 0;
    int m_manualRebootFlag = 0;
    double m_homeLatitude = 0.0;
    double m_homeLongitude = 0.0;
    double m_homeAltitude = 0.0;
    double m_roiLatitude = 0.0;
    double m_roiLongitude = 0.0;
    double m_coveredDistance = 0.0;
    double m_planeFlightMinSpeed = 0.0;
    double m_planeFlightMaxSpeed = 0.0;
    QString m_vehicleType;
    double m_takeOffAltitude = 0.0;
    double m_landAltitude = 0.0;
    QGeoCoordinate m_takeOffCoord;
    QGeoCoordinate m_landCoord;
    QGeoCoordinate m_landAltCoord;
};

#endif // SETTINGSHANDLER_H
