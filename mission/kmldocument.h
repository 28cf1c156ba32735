#ifndef KMLDOCUMENT_H
#define KMLDOCUMENT_H

#include "fence/geofencedata.h"
#include "base/waypointdata.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QGeoCoordinate>
#include <QList>
#include <QString>

// Writes a mission or a fence as a KML 2.2 file and reads the first path or polygon of a KML
// file (a closed LineString, as globe programs export field boundaries, counts as a polygon). Mission placemarks carry seven values per tuple (longitude, latitude, altitude, speed,
// roll, pitch, yaw), so a plan exported here comes back with its speeds and gimbal angles.
class KmlDocument
{
public:
    KmlDocument();

    // Both writers return whether the file was written; an empty list writes nothing.
    bool saveMissionToFile(QList<WaypointData> items, QString path);
    bool saveFenceToFile(QList<GeofenceData> vertices, QString path);

    static QDomDocument loadDomFromFile(QString path);
    bool readPathFromFile(QString path, QList<QGeoCoordinate> &coordinates);
    bool readPolygonFromFile(QString path, QList<QGeoCoordinate> &coordinates);

    // The inner boundaries of the polygon the last readPolygonFromFile read, as closed rings
    // (first point repeated), in file order; empty when it read a closed LineString.
    QList<QList<QGeoCoordinate>> polygonHoles() const { return m_polygonHoles; }
    // Holes of the polygon the last readPathFromFile took as a path; a path has no holes.
    int pathHolesLeftOut() const { return m_pathHolesLeftOut; }

    bool isLineStringLoaded() const { return m_lineStringLoaded; }
    bool isPolygonLoaded() const { return m_polygonLoaded; }

    // Text forms of the written files.
    static QString formatKmlColour(const QColor &colour, double opacity);
    static QString formatPointTuple(double latitude, double longitude, double altitude);
    static QString formatWaypointTuple(double latitude, double longitude, double altitude, const QString &speed,
                                       const QString &pitch, const QString &roll, const QString &yaw);
    // Tuples of a "coordinates" text: longitude, latitude and, when given, altitude.
    static QList<QList<double>> parseCoordinateText(const QString &text);
    // Reverses a ring that runs counter-clockwise (north up, east right), so rings come out clockwise.
    static void orientRingClockwise(QList<QGeoCoordinate> &ring);

private:
    QDomElement appendTextChild(QDomElement parent, const QString &tag, const QString &text);
    void appendLookAtElement(QDomElement parent, double latitude, double longitude, double altitude,
                             const QString &speed, const QString &pitch, const QString &roll, const QString &yaw);
    void appendStyles();
    void startDocument(QDomElement *kml);
    bool writeDocument(const QDomElement &kml, const QString &path);

    QDomDocument m_document;
    QDomElement m_root;
    bool m_lineStringLoaded = false;
    bool m_polygonLoaded = false;
    QList<QList<QGeoCoordinate>> m_polygonHoles;
    int m_pathHolesLeftOut = 0;
};

#endif // KMLDOCUMENT_H
