#ifndef GEOFENCEPOLYGON_H
#define GEOFENCEPOLYGON_H

#include "fence/geofencedata.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Fence vertices (context property "Geofence"): the polygon the operator draws, kept as an open
// ring of text rows. The survey, corridor and drag code rebuild it; the plan checks test waypoints
// and rally points against it with the even-odd rule.
class GeoFencePolygon : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        FenceLatitudeRole = Qt::UserRole + 1,
        FenceLongitudeRole,
        FenceAltitudeRole,
        FenceIndexRole,
        FenceSpeedRole
    };

    explicit GeoFencePolygon(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // `name` tags the caller ("surveyItem", "geofenceCoord", ...); it never selects a row.
    Q_INVOKABLE bool addGeoFenceAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name);
    // The home vertex (index "0"), only while nothing has been added since the last clear.
    Q_INVOKABLE bool addGeoFenceHomeAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name);
    Q_INVOKABLE int checkFencelistIsEmpty(QGeoCoordinate coord, QString altitude, QString speed);
    Q_INVOKABLE void addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate coord, int index);
    Q_INVOKABLE void refreshFenceListModel(int index, QGeoCoordinate coord, QString altitude, QString speed,
                                           QString name);
    Q_INVOKABLE bool removeGeofenceAssetAtIndex(int index);
    // The operator's clear: empties the rows and asks the vehicle to drop its fence.
    Q_INVOKABLE void clearGeoFenceData();
    // Empties the rows only; generators and the plan drag rebuild the fence without touching the
    // vehicle's (it may be flying the old one).
    void clearGeoFenceRows();

    Q_INVOKABLE int getGeoFenceListCount();
    Q_INVOKABLE QList<GeofenceData> getGeoFenceListData();
    Q_INVOKABLE double getFenceLatitudeFromList(int listIndex);
    Q_INVOKABLE double getFenceLongitudeFromList(int listIndex);
    Q_INVOKABLE double getFenceAltitudeFromList(int listIndex);
    Q_INVOKABLE float getFenceSpeedFromList(int listIndex);
    Q_INVOKABLE QList<QGeoCoordinate> MyListItemtoQGeocordinateList(QList<GeofenceData> cordinateList);

    // Appends the vertices of a stored closed ring (its last entry repeats the first and is
    // skipped); a ring of fewer than two entries adds nothing. The rows are not cleared first.
    void addStoredFence(const QList<GeofenceData> &storedRing);
    // Older plan screens still call it; the stored fence is loaded by addGeofenceIntoAssest.
    Q_INVOKABLE void addfenceIntoAssest() {}

    // Plan files: "Geofence.json" (the drawn fence, closed), "DGCAfence.json" (the polygon that
    // bounds the plan) and "ObsGeofence.json" (the obstacle rings). False when the file could not
    // be written (the old file is kept).
    Q_INVOKABLE bool saveGeofenceData(QString m_FilePath);
    Q_INVOKABLE bool saveDGCAFence(QString m_FilePath);
    Q_INVOKABLE bool saveObsPolygonGeofenceData(QString m_FilePath);
    // Hands the fence to the vehicle with its return point: 1 when sent; 0, with
    // showGeofenceErrorMessage, when there is nothing sound to send.
    Q_INVOKABLE int npntUpdateGeofenceWaypointUpload();

    // Loads the stored fence the plan-file reader left (a closed ring).
    Q_INVOKABLE void addGeofenceIntoAssest(const QList<GeofenceData> &vertices);
    // Extends the drawn obstacle outline with the stored obstacle fence the reader left.
    Q_INVOKABLE void addObsGeofenceIntoAssest(const QList<GeofenceData> &vertices);

    Q_INVOKABLE bool checkLatLongInsideFence(double lat, double lng);
    // The waypoints of the plan inside the fence (plan types 0, 3, 4, 6; other types pass).
    Q_INVOKABLE bool pointInsidePolygon(int unused);
    Q_INVOKABLE bool checkRallyPointIsInsidePolygon();
    // The first waypoint row (any plan type) or rally point outside the fence, -1 when all lie
    // inside; with no fence vertex every row lies outside and no rally point does.
    int firstPlanRowOutside() const;
    int firstRallyPointOutside() const;

    QList<GeofenceData> rows() const { return m_geofenceList; }

signals:
    void showGeofenceErrorMessage();
    void fenceModelDataChanged();

private:
    bool inRange(int listIndex, const char *caller) const;
    GeofenceData makeRow(const QGeoCoordinate &coord, const QString &index, const QString &altitude,
                         const QString &speed) const;
    void appendRow(const GeofenceData &row);
    // The working copy becomes the rows followed by a copy of the first (nothing without rows).
    void buildClosedDrawnFence();
    bool writeFenceFile(const QString &path);
    // The first row of the plan, else the vehicle's home; false when neither is known.
    bool returnPoint(double *latitude, double *longitude) const;

    QList<GeofenceData> m_geofenceList;
    // Scratch list: each containment test, save and upload refills it from the rows.
    QList<GeofenceData> m_workingList;
    QList<GeofenceData> m_loadedFence;
    QList<GeofenceData> m_loadedObstacleFence;
    int m_fenceCounter = 0;
};

#endif // GEOFENCEPOLYGON_H
