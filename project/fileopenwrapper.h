#ifndef FILEOPENWRAPPER_H
#define FILEOPENWRAPPER_H

#include "fence/geofencedata.h"
#include "base/waypointdata.h"

#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// Reads a saved plan back from the JSON files of its plan folder: the path setters first, then the
// readers, which fill the members below and FileMissionOpen and restore the switches and lists
// that the plan's files decide elsewhere (camera, gimbal and delay switches, survey point kinds,
// survey polygon, obstacle polygons). Problems are debug and warning lines only.
class FileOpenWrapper : public QObject
{
    Q_OBJECT
public:
    explicit FileOpenWrapper(QObject *parent = nullptr);

    Q_INVOKABLE void readJsonFile();
    Q_INVOKABLE void readGeofenceJsonFile();
    Q_INVOKABLE void readObsGeofenceJsonFile();
    Q_INVOKABLE void readCorridorPlanJsonFile();
    Q_INVOKABLE void readPermissionArtifactListJsonFile();
    Q_INVOKABLE void readFileName(QString fileName);
    Q_INVOKABLE void readGeofenceFileName(QString fileName);
    Q_INVOKABLE void readObsGeofenceFileName(QString fileName);
    Q_INVOKABLE void readCorridorFileName(QString fileName);
    Q_INVOKABLE void readGeneralSettingsFile(QString fileName);
    Q_INVOKABLE void readPlanConfigFile(QString fileName);
    Q_INVOKABLE void readCorridorFile(QString fileName);
    Q_INVOKABLE void readPermissionArtifactListJsonFileName(QString fileName);
    // Opens an existing file with the desktop's handler; 1 when the file exists, else 0.
    Q_INVOKABLE int openFileInTextEditor(QString path);

    // A path from a QML file dialog: file URLs become local paths.
    static QString pathFromDialog(const QString &text);

    QString m_missionFilePath;
    QString m_geofenceFilePath;
    QString m_obsGeofenceFilePath;
    QString m_corridorFilePath;
    QString m_permissionArtifactListFilePath;
    QJsonArray m_missionItemArray;
    QJsonArray m_geofenceItemArray;
    QJsonArray m_obsGeofenceItemArray;
    QJsonObject m_generalSettingsObject;
    QJsonObject m_planConfigObject;
    QJsonObject m_corridorObject;
    QJsonObject m_geofenceObject;
    QJsonObject m_corridorPlanObject;
    QJsonObject m_missionObject;
    QJsonObject m_obsGeofenceObject;
    QList<WaypointData> m_missionItems;
    QList<WaypointData> m_corridorItems;
    QList<GeofenceData> m_geofenceItems;
    QList<GeofenceData> m_obsGeofenceItems;
    QList<QString> m_permissionArtifactIds;
    QList<QGeoCoordinate> m_coordinateList;
};

#endif // FILEOPENWRAPPER_H
