#ifndef MYLISTMODEL_H
#define MYLISTMODEL_H

#include "base/waypointdata.h"
#include "mission/kmldocument.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QString>

// The mission waypoint list (context property "Lists"). Rows are WaypointData in plan order; the
// first row of a hand-planned mission is the home row.
class MyListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        LatitudeRole = Qt::UserRole + 1,
        LongitudeRole,
        AltitudeRole,
        IndexDataRole,
        FlightSpeedRole,
        GimbalPitchRole,
        GimbalYawRole,
        GimbalRollRole,
        CameraActionRole,
        CoordTypeRole
    };

    explicit MyListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores the text without dataChanged; the altitude and speed roles leave the metric copies.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // ---- Adding rows (`name` is the caller's label and is not stored) ----
    Q_INVOKABLE bool addAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                              QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                              QString coordType, QString cameraAction);
    // Adds the home row (index "0") only to an empty list whose row counter is 0.
    Q_INVOKABLE bool addHomeAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                  QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                                  QString coordType, QString cameraAction);
    // Before any row: adds an empty home row at `coord` and returns false; afterwards as addAsset.
    Q_INVOKABLE bool addSurveyPatternAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                           QString gimbalPitch, QString gimbalYaw, QString gimbalRoll,
                                           QString hoverTime, QString coordType, QString cameraAction);
    // Row count when there are rows; else adds the home row and the path's home point, returns 1.
    Q_INVOKABLE int checkMylistIsEmpty(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                       QString gimbalPitch, QString gimbalYaw, QString gimbalRoll,
                                       QString hoverTime, QString coordType, QString cameraAction);
    Q_INVOKABLE void addMidPathCoordIntoListAtIndex(QGeoCoordinate coord, QString altitude, int index);
    Q_INVOKABLE void refreshListModel(int index, QGeoCoordinate coord, QString altitude, QString speed,
                                      QString name, QString gimbalPitch, QString gimbalYaw, QString gimbalRoll,
                                      QString hoverTime, QString coordType, QString cameraAction);

    // ---- Removing rows ----
    Q_INVOKABLE void removeAssetAtIndex(int index);
    // The operator's explicit clear: empties the list and tells the vehicle to clear its mission.
    // Generators and plan loading use clearDataMarkers, so a plan edit never wipes a flying mission.
    Q_INVOKABLE void clearData();
    // Empties the list; nothing is sent.
    Q_INVOKABLE void clearDataMarkers();

    // Every row's altitude and speed texts in the station's display units now (after a unit change);
    // what flies stays.
    void showInDisplayUnits();

    // ---- Typed rows: values in SI, shown in the display units ----
    // Appends a row numbered after the last; false, and nothing added, for a position or altitude
    // outside the world.
    bool appendRow(const WaypointData &row);
    // The home row (index "0"), only to an empty list whose row counter is 0 (true when one is there).
    bool appendHomeRow(const WaypointData &row);
    // Inserts a row before `index` (the end when it is the row count).
    bool insertRowAt(int index, const WaypointData &row);
    // Moves a row, keeping its values.
    bool setRowPosition(int index, const QGeoCoordinate &coord);

    // ---- Editing rows by index: false, and nothing changes, out of range or for a value the row
    // refuses (see WaypointData) ----
    bool setRowAltitudeMeters(int listIndex, double meters);
    bool setRowSpeedMps(int listIndex, double metersPerSecond);
    // The row flies at the plan's speed.
    bool clearRowSpeed(int listIndex);
    bool setRowGimbalPitchDegrees(int listIndex, double degrees);
    bool setRowGimbalYawDegrees(int listIndex, double degrees);
    bool setRowGimbalRollDegrees(int listIndex, double degrees);
    bool setRowHoverSeconds(int listIndex, double seconds);
    bool setRowCameraAction(int listIndex, WaypointData::CameraAction action);
    Q_INVOKABLE void setNewAltitudeToSurveyPlan(QString newAltitude);

    // ---- Reading rows by index (out of range: 0) ----
    Q_INVOKABLE int getListCount();
    Q_INVOKABLE double getLatitudeFromList(int listIndex);
    Q_INVOKABLE double getLongitudeFromList(int listIndex);
    Q_INVOKABLE double getAltitudeFromList(int listIndex);
    Q_INVOKABLE float getSpeedFromList(int listIndex);
    Q_INVOKABLE float getDoConditionalDelayFromList(int listIndex);
    Q_INVOKABLE float getGimbalRollFromList(int listIndex);
    Q_INVOKABLE float getGimbalPitchFromList(int listIndex);
    Q_INVOKABLE float getGimbalYawFromList(int listIndex);
    Q_INVOKABLE float getCameraActionFromList(int listIndex);
    Q_INVOKABLE float getCoordTypeFromList(int listIndex);

    Q_INVOKABLE void setListmodelToUpdatedValue(int listUpdate);
    Q_INVOKABLE int getListmodelToUpdatedValue();

    // ---- Measuring ----
    // Refreshes the direction arrows of a waypoint plan and returns the total plan distance in the
    // display distance unit.
    Q_INVOKABLE double printGeoCoordinates();
    // The total plan distance in metres.
    Q_INVOKABLE double getTotalPlanDistance();
    // Distance along the rows in the display unit; also refreshes the circular distance and time.
    Q_INVOKABLE double calcTotalPathDistance();
    Q_INVOKABLE double calcDistanceBetweenPreviousToCurrentCoord(double sourceLatitude, double sourceLongitude,
                                                                 double destinationLatitude,
                                                                 double destinationLongitude);
    Q_INVOKABLE void calcCircularMissionTime();

    // ---- Handing the plan over (to the vehicle, to the NPNT permission check) ----
    // Hands the plan's mission to the link's upload: 1 when it went, 0 (nothing sent) for an empty
    // list, and 0 with the waypoint message for a generated plan without points.
    Q_INVOKABLE int waypointUpload();
    // Empties the list and asks the vehicle for its mission; the items arrive one by one.
    Q_INVOKABLE void waypointDownload();
    Q_INVOKABLE void addDownloadedAssets();
    // Fraction of the running upload once the vehicle asked for item `n` (0 when nothing is built).
    Q_INVOKABLE double updatePlanUplaodProgressvalue(int n);
    // The rows that make the mission of the current plan type: generated plans (survey, spraying,
    // corridor, circular) are rebuilt into the upload list from their generator's points with the
    // default altitude and speed; the other types go as the waypoint rows stand.
    QList<WaypointData> missionUploadRows();
    // The positions of those rows, in flying order, without building the rows.
    QList<QGeoCoordinate> missionPoints() const;
    // Gives the NPNT code the plan's coordinates and its return point; 0 and the waypoint message
    // when there is no plan (or no first point to return to), nothing is sent to the vehicle.
    Q_INVOKABLE int npntUpdateWaypointUpload();
    QList<WaypointData> uploadList() const { return m_uploadList; }

    // ---- Plan files ----
    // Writes "Mission.json" at the path; the plan's "ResumeMission.json" goes once it is written.
    Q_INVOKABLE bool saveFile(QString m_FilePath, int cameraAction);
    // Writes "Corridor.json" for a corridor plan; for any other plan type removes the file.
    Q_INVOKABLE bool saveCorridorFile(QString m_FilePath);
    // Loads the mission items of the opened plan into the list (metres and m/s shown in the display units).
    Q_INVOKABLE void addOpenAssest();
    Q_INVOKABLE QString getFlightAltitudeFromFile() { return m_flightAltitudeFromFile; }
    Q_INVOKABLE double getFlightSpeedFromFile() { return m_flightSpeedFromFile; }
    Q_INVOKABLE QString getCountOfWaypoints();
    Q_INVOKABLE double getFirstWaypointLatitude();
    Q_INVOKABLE double getFirstWaypointLongitude();
    Q_INVOKABLE QString getFirstWaypointLocation() { return QString(); }
    // A QML file URL as a local path.
    Q_INVOKABLE QString getJSONFile(QString jsonFile);
    QList<WaypointData> openedPlanList() const { return m_openedPlanList; }

    // ---- KML ----
    Q_INVOKABLE bool loadKMLFile(QString kmlFile);
    Q_INVOKABLE bool loadKMLFenceFile(QString kmlFile);
    Q_INVOKABLE void isContainsKmlPolygon();
    Q_INVOKABLE void loadKMLWaypointsOnMap(double speed);
    // Writes the rows as KML; isFileCreated() then tells whether the file was written.
    Q_INVOKABLE bool saveKMLFile(QString kmlPath);
    Q_INVOKABLE double getKmlAltitude() { return m_kmlAltitude.toDouble(); }
    Q_INVOKABLE double getFirstKmlLatitude();
    Q_INVOKABLE double getFirstKmlLongitude();
    Q_INVOKABLE double getFirstKmlFenceLatitude();
    Q_INVOKABLE double getFirstKmlFenceLongitude();
    Q_INVOKABLE QList<QGeoCoordinate> getFenceKMLOnMap() { return m_kmlFenceList; }
    Q_INVOKABLE void clearKmlList() { m_kmlPathList.clear(); }
    Q_INVOKABLE void clearKmlFenceList() { m_kmlFenceList.clear(); }
    Q_INVOKABLE bool isFileLoaded() { return m_kmlPathLoaded; }
    // Clears the KML-path-loaded flag.
    Q_INVOKABLE void setFileLoadedFlag() { m_kmlPathLoaded = false; }
    Q_INVOKABLE bool isFileCreated() { return m_kmlSaved; }
    QList<QGeoCoordinate> kmlPathList() const { return m_kmlPathList; }
    // Inner boundaries of the last KML polygon read as a fence (closed rings), and the number
    // of them the last KML path left out.
    QList<QList<QGeoCoordinate>> kmlFenceHoles() const { return m_kmlDocument.polygonHoles(); }
    int kmlPathHolesLeftOut() const { return m_kmlDocument.pathHolesLeftOut(); }

    QList<WaypointData> rows() const { return m_rows; }
    int rowCounter() const { return m_rowCounter; }

signals:
    void geopathChanged();
    void modelDataChanged();
    void showWaypointMessageBox();
    void waypointUploadSignal();
    void polygonFenceNotFound();

private:
    bool inRange(int listIndex) const;
    WaypointData buildRow(const QGeoCoordinate &coord, const QString &altitude, const QString &speed,
                          const QString &index, const QString &gimbalPitch, const QString &gimbalYaw,
                          const QString &gimbalRoll, const QString &hoverTime, const QString &coordType,
                          const QString &cameraAction) const;
    void insertAtEnd(const WaypointData &row);
    // A point in the world: latitude and longitude in range, altitude (display unit) within it.
    bool acceptable(const QGeoCoordinate &coord, const QString &altitude) const;
    bool acceptableAltitude(const QString &altitude) const;
    bool acceptableRow(const WaypointData &row) const;
    // `item` numbered `index`, its altitude and speed shown in the display units.
    WaypointData shownRow(const WaypointData &item, const QString &index) const;
    // The leg sum of the flight statistics, in metres.
    static double pathMeters(const QList<QGeoCoordinate> &points);
    // A row of a generated plan: the point with the default altitude and speed, or with those of
    // `like` (a circle flies the altitude it was generated at).
    WaypointData generatedRow(const QGeoCoordinate &point, const QString &coordType = QString(),
                              const WaypointData *like = nullptr) const;
    void rebuildUploadList(const QList<QGeoCoordinate> &points, const QList<int> *kinds,
                           const WaypointData *like = nullptr);
    static QList<QGeoCoordinate> coordinatesOf(const QList<WaypointData> &rows);
    static QString fileUrlToPath(QString url);

    QList<WaypointData> m_rows;
    int m_rowCounter = 0;
    QList<WaypointData> m_uploadList;
    QList<WaypointData> m_openedPlanList;
    double m_pathDistance = 0;
    double m_pathDistanceMeters = 0;
    double m_uploadProgress = 0;
    int m_listUpdatedValue = 0;

    QString m_flightAltitudeFromFile;
    double m_flightSpeedFromFile = 0;

    QList<QGeoCoordinate> m_kmlPathList;
    QList<QGeoCoordinate> m_kmlFenceList;
    bool m_kmlPathLoaded = false;
    bool m_kmlSaved = false;
    QString m_kmlAltitude;
    KmlDocument m_kmlDocument;
};

#endif // MYLISTMODEL_H
