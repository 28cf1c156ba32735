#ifndef SURVEYFIXTURE_H
#define SURVEYFIXTURE_H

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

// Small helpers for the survey tests: unit choices through the settings file, and fields laid
// out in metres around a centre.
namespace SurveyFixture {

inline void useUnits(const QString &distance, const QString &area = QStringLiteral("Square Meters"),
                     const QString &speed = QStringLiteral("Meters/Seconds"))
{
    const QJsonObject values{{"Distance", distance}, {"Area", area}, {"Speed", speed},
                             {"Temperature", "Celsius"}, {"VantrelPassword", ""},
                             {"PilotName", ""}, {"PilotId", ""}, {"PilotEmailID", ""}};
    QJsonArray array = SettingsHandler::defaultGeneralSettingsDocument();
    array.replace(0, QJsonObject{{"generalSettings", values}});
    QFile file(SettingsHandler::generalSettingsFileName());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(array).toJson());
    file.close();
    SettingsHandler::getInstance()->readGeneralSettingsData();
}

// The point `north` metres north and `east` metres east of `centre` (two great-circle moves).
inline QGeoCoordinate offset(const QGeoCoordinate &centre, double north, double east)
{
    const GeoLatLon c = MissionHelper::latLon(centre);
    const GeoLatLon n = MissionHelper::destination(c, north, 0);
    return MissionHelper::coordinate(MissionHelper::destination(n, east, 90));
}

// Axis-aligned rectangle of the given size centred on `centre`, corners SW, NW, NE, SE.
inline QList<QGeoCoordinate> rectangle(const QGeoCoordinate &centre, double widthEast, double heightNorth)
{
    return {offset(centre, -heightNorth / 2, -widthEast / 2), offset(centre, heightNorth / 2, -widthEast / 2),
            offset(centre, heightNorth / 2, widthEast / 2), offset(centre, -heightNorth / 2, widthEast / 2)};
}

inline double distance(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return MissionHelper::distance(MissionHelper::latLon(a), MissionHelper::latLon(b));
}

// Replaces the rows of the shared "Geofence" model (the survey fence) with `vertices`.
inline void setFence(const QList<QGeoCoordinate> &vertices)
{
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    fence.clearGeoFenceRows();
    for (const QGeoCoordinate &v : vertices)
        fence.addGeoFenceAsset(v, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("fence"));
}

} // namespace SurveyFixture

#endif // SURVEYFIXTURE_H
