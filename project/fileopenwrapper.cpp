/*
 * Turns the JSON files of a saved plan into the rows and polygons that the planning pages and the
 * survey code work with. For the mission, corridor plan, fence, obstacles and permission list it
 * takes two steps: a readXxxFileName call stores the cleaned path, and the matching
 * readXxxJsonFile call then parses that file, so the name has to come first. The general settings,
 * plan configuration and corridor files are read straight from the given path and kept as JSON
 * objects. Results are held in members and, for the plan data, also handed to shared objects such
 * as FileMissionOpen, SurveyPatternController and the obstacle polygon. A mission or corridor file
 * that does not parse leaves the earlier data in place, while the fence and obstacle readers clear
 * theirs first.
 */
#include "project/fileopenwrapper.h"

#include "base/clampedint.h"
#include "base/jsonfile.h"
#include "base/planactionsettings.h"
#include "base/plandefaults.h"
#include "base/plantype.h"
#include "base/stationunits.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "fence/obstaclepolygon.h"
#include "fence/planmodels.h"
#include "mission/filemissionopen.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The whole file; a missing one reads as no bytes, and so does one too large to be a plan, which
// is refused before it is parsed.
QByteArray readPlanBytes(const QString &path)
{
    // A missing file reports size 0 and so passes the limit; the open then fails and readAll
    // returns no bytes.
    QFile file(path);
    if (file.size() > WorldLimits::kMaxPlanFileBytes) {
        qWarning() << "FileOpenWrapper: file too large to be a plan" << path << file.size();
        return QByteArray();
    }
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    return file.readAll();
}

// Reads the file and parses it; false with the warning when it does not parse.
bool parseFile(const QString &path, QJsonDocument *doc)
{
    *doc = parseJsonDocument(readPlanBytes(path));
    // The target document is overwritten even when parsing fails, which is why the callers parse
    // into a local one and copy its object out on success.
    return !doc->isNull();
}

// The file holds metres and metres per second; the rows show them in the operator's units. False
// for an altitude outside the world: the row is left out rather than flown at 0.
bool setAltitudeAndSpeed(WaypointData *row, double altitudeMetres, double speedMetresPerSecond)
{
    // Kept as stored; the display texts are made from them. A speed out of range leaves the row
    // at the plan's speed.
    row->setSpeedMps(speedMetresPerSecond, Units::speedUnitOf(StationUnits::current()->getSpeedUnit()));
    if (row->setAltitudeMeters(altitudeMetres, Units::distanceUnitOf(StationUnits::current()->getDistanceUnit())))
        return true;
    qWarning() << "FileOpenWrapper: point with altitude" << altitudeMetres << "outside the world left out";
    return false;
}

// A value of the file for a row setter that checks it; a refused one is said and left unset.
void setChecked(WaypointData &row, bool (WaypointData::*set)(double), const QJsonObject &item, const char *key)
{
    // A key that is absent reads as 0 and is offered to the setter just like a stored 0.
    const QJsonValue value = item.value(QLatin1String(key));
    if (!(row.*set)(value.toDouble()))
        qWarning() << "FileOpenWrapper: out of range, left unset:" << key << value;
}

QString fixed(double value, int decimals)
{
    // The 'f' format avoids exponents, so a tiny coordinate is still written as plain decimals;
    // 12.5 with 6 decimals becomes 12.500000.
    return QString::number(value, 'f', decimals);
}

} // namespace

FileOpenWrapper::FileOpenWrapper(QObject *parent) : QObject(parent) {}

QString FileOpenWrapper::pathFromDialog(const QString &text)
{
    // "file:///C:/..." keeps its drive letter behind a slash, as the plan pages have always
    // received it; other file URLs (percent-encoded blanks and all) become local paths.
    static const QRegularExpression driveUrl(QStringLiteral("^file:///[A-Za-z]:"));
    if (text.startsWith(QLatin1String("file:")) && !driveUrl.match(text).hasMatch()) {
        const QUrl url(text);
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    QString path = text;
    path.remove(QStringLiteral("file://"));
    return path;
}

void FileOpenWrapper::readFileName(QString fileName)
{
    // Only the path is stored; the file is opened when readJsonFile is called, so a wrong name
    // shows up there.
    m_missionFilePath = pathFromDialog(fileName);
    qDebug() << "From readFileName file is " << m_missionFilePath;
}

void FileOpenWrapper::readGeofenceFileName(QString fileName)
{
    m_geofenceFilePath = pathFromDialog(fileName);
    qDebug() << "file is :" << m_geofenceFilePath;
}

void FileOpenWrapper::readObsGeofenceFileName(QString fileName)
{
    m_obsGeofenceFilePath = pathFromDialog(fileName);
    qDebug() << "file is :" << m_obsGeofenceFilePath;
}

void FileOpenWrapper::readCorridorFileName(QString fileName)
{
    m_corridorFilePath = pathFromDialog(fileName);
    qDebug() << "readCorridorFileName file is :" << m_corridorFilePath;
}

void FileOpenWrapper::readPermissionArtifactListJsonFileName(QString fileName)
{
    m_permissionArtifactListFilePath = pathFromDialog(fileName);
    qDebug() << "file is :" << m_permissionArtifactListFilePath;
}

void FileOpenWrapper::readGeneralSettingsFile(QString fileName)
{
    qDebug() << "general settings file is :" << fileName;
    QJsonDocument doc;
    // The path is used as given, without the clean-up for dialog URLs. If the file does not parse,
    // the settings read earlier stay in force.
    if (parseFile(fileName, &doc))
        m_generalSettingsObject = doc.object();
}

void FileOpenWrapper::readPlanConfigFile(QString fileName)
{
    qDebug() << "plan config file is :" << fileName;
    QJsonDocument doc;
    if (parseFile(fileName, &doc)) {
        m_planConfigObject = doc.object();
        qDebug() << "The PlanCon Obj : " << m_planConfigObject;
    }
}

void FileOpenWrapper::readCorridorFile(QString fileName)
{
    qDebug() << "corridor file is :" << fileName;
    // A missing corridor file is a quiet return, without the parse attempt and its warning, and
    // the object read before it stays.
    if (!QFileInfo::exists(fileName))
        return;
    QJsonDocument doc;
    if (parseFile(fileName, &doc))
        m_corridorObject = doc.object();
}

void FileOpenWrapper::readJsonFile()
{
    qDebug() << "file name is " << m_missionFilePath;
    QJsonDocument doc;
    // Returning before the lists are cleared keeps the current mission when the chosen file is
    // missing, too large or not JSON.
    if (!parseFile(m_missionFilePath, &doc))
        return;
    m_missionObject = doc.object();
    m_missionItems.clear();
    // This list runs parallel to m_missionItems: entry i is the coordinate type of row i. Both are
    // appended together at the end of the loop, so a point that is left out is missing from both.
    QList<int> pointKinds;

    const QJsonArray waypoints = m_missionObject.value(QStringLiteral("waypoints")).toArray();
    for (const QJsonValue &value : waypoints) {
        const QJsonObject item = value.toObject();
        m_missionItemArray.append(item);
        WaypointData row;
        const int cameraAction = item.value(QStringLiteral("cameraAction")).toInt();
        const int gimbalStatus = item.value(QStringLiteral("gimbalStatus")).toInt();
        const int coordType = item.value(QStringLiteral("coordType")).toInt();
        const int delayStatus = clampedInt(item.value(QStringLiteral("delayStatus")).toDouble());
        // The camera, gimbal and delay switches are settings of the whole plan, so a single
        // waypoint that uses one turns it on. They are set before the altitude check and therefore
        // count even when the point itself is left out.
        if (cameraAction == 1)
            PlanActionSettings::current()->setCameraAction(1);
        if (gimbalStatus == 1) {
            PlanActionSettings::current()->setGimbalAction(1);
            // The angles are read only for a gimbal status of 1; otherwise the row keeps them
            // unset instead of taking stored numbers that are not in use. The hover time below
            // follows the same rule.
            setChecked(row, &WaypointData::setGimbalPitchDegrees, item, "gimbalPitch");
            setChecked(row, &WaypointData::setGimbalYawDegrees, item, "gimbalYaw");
            setChecked(row, &WaypointData::setGimbalRollDegrees, item, "gimbalRoll");
        }
        if (delayStatus == 1) {
            PlanActionSettings::current()->setDoDelayAction(1);
            setChecked(row, &WaypointData::setHoverSeconds, item, "delaySeconds");
        }
        row.setPosition(item.value(QStringLiteral("lat")).toDouble(), item.value(QStringLiteral("lon")).toDouble());
        // The loop goes on with the next point when the altitude is refused, so one bad waypoint
        // does not cost the rest of the mission.
        if (!setAltitudeAndSpeed(&row, item.value(QStringLiteral("alt")).toDouble(),
                                 item.value(QStringLiteral("speed")).toDouble()))
            continue;
        row.setCoordType(QString::number(coordType));
        // The row's own camera action, so that only the rows stored with a photo take one.
        row.setCameraAction(WaypointData::cameraActionOf(cameraAction));
        m_missionItems.append(row);
        pointKinds.append(coordType);
    }
    // The types and the rows are handed over after the loop, so the shared objects get whole lists
    // and not half-filled ones.
    SurveyPatternCreator::getInstance()->setCoordTypeList(pointKinds);
    FileMissionOpen::getInstance()->m_missionItems = m_missionItems;
}

void FileOpenWrapper::readCorridorPlanJsonFile()
{
    // For other plan types the call does nothing and leaves both the corridor rows and the shared
    // list as they are.
    if (PlanDefaults::current()->getMissionPlanType() != PlanType::Corridor)
        return;
    QJsonDocument doc;
    if (!parseFile(m_corridorFilePath, &doc))
        return;
    m_corridorPlanObject = doc.object();
    // The old rows are cleared after the parse has succeeded, as in readJsonFile. Points with a
    // refused altitude are left out here too.
    m_corridorItems.clear();
    const QJsonArray waypoints = m_corridorPlanObject.value(QStringLiteral("waypoints")).toArray();
    for (const QJsonValue &value : waypoints) {
        const QJsonObject item = value.toObject();
        WaypointData row;
        row.setPosition(item.value(QStringLiteral("lat")).toDouble(), item.value(QStringLiteral("lon")).toDouble());
        if (setAltitudeAndSpeed(&row, item.value(QStringLiteral("alt")).toDouble(),
                                item.value(QStringLiteral("speed")).toDouble()))
            m_corridorItems.append(row);
    }
    FileMissionOpen::getInstance()->m_corridorItems = m_corridorItems;
}

void FileOpenWrapper::readGeofenceJsonFile()
{
    // If the chosen fence file does not exist, the one named DGCAfence.json in its place is tried.
    // The member itself is changed, so later reads use the new name as well. A path without
    // "Geofence.json" in it stays the same.
    if (!QFileInfo::exists(m_geofenceFilePath))
        m_geofenceFilePath.replace(QStringLiteral("Geofence.json"), QStringLiteral("DGCAfence.json"));
    const QByteArray bytes = readPlanBytes(m_geofenceFilePath);

    SurveyPatternController *survey = SurveyPatternController::getInstance();
    // The fence rows and the survey polygon are emptied before parsing, so a file that cannot be
    // read does not leave the previous plan's polygon in the survey.
    m_geofenceItems.clear();
    survey->setOffsetPolygonList(QList<QGeoCoordinate>());

    const QJsonDocument doc = parseJsonDocument(bytes);
    if (doc.isNull()) {
        return;
    }
    m_geofenceObject = doc.object();
    const int planType = PlanDefaults::current()->getMissionPlanType();
    // Lane patterns use the fence as the outline of their survey. For other plan types the polygon
    // stays empty, and that empty list is what the controller gets at the end.
    const bool surveyPolygon = PlanType::isLanePattern(planType);
    QList<QGeoCoordinate> polygon;
    const QJsonArray vertices = m_geofenceObject.value(QStringLiteral("geofence")).toArray();
    for (const QJsonValue &value : vertices) {
        const QJsonObject item = value.toObject();
        m_geofenceItemArray.append(item);
        const double lat = item.value(QStringLiteral("lat")).toDouble();
        const double lon = item.value(QStringLiteral("lon")).toDouble();
        GeofenceData vertex;
        // The row holds its values as text, with 15 decimals for the position and 6 for the
        // altitude. The survey polygon takes the numbers themselves, so it does not depend on this
        // rounding.
        vertex.setLatitude(fixed(lat, 15));
        vertex.setLongitude(fixed(lon, 15));
        vertex.setAltitude(fixed(item.value(QStringLiteral("alt")).toDouble(), 6));
        m_geofenceItems.append(vertex);
        if (surveyPolygon)
            polygon.append(QGeoCoordinate(lat, lon));
    }
    survey->setOffsetPolygonList(polygon);
    FileMissionOpen::getInstance()->m_geofenceVertices = m_geofenceItems;
}

void FileOpenWrapper::readObsGeofenceJsonFile()
{
    const QByteArray bytes = readPlanBytes(m_obsGeofenceFilePath);

    ObstaclePolygon &obstacles = PlanModels::current()->obstaclePolygon();
    // As with the fence, the obstacles of the earlier plan are removed before parsing, so they do
    // not stay on when the new file cannot be read.
    obstacles.setObstacleList(QList<QList<QGeoCoordinate>>());
    m_obsGeofenceItems.clear();

    const QJsonDocument doc = parseJsonDocument(bytes);
    if (doc.isNull()) {
        return;
    }
    m_obsGeofenceObject = doc.object();
    QList<QList<QGeoCoordinate>> rings;
    const QJsonArray polygons = m_obsGeofenceObject.value(QStringLiteral("polygons")).toArray();
    for (const QJsonValue &polygon : polygons) {
        QList<QGeoCoordinate> ring;
        // A vertex without an altitude gets 0, since a missing number reads as 0.
        for (const QJsonValue &value : polygon.toObject().value(QStringLiteral("vertices")).toArray()) {
            const QJsonObject v = value.toObject();
            ring.append(QGeoCoordinate(v.value(QStringLiteral("lat")).toDouble(),
                                       v.value(QStringLiteral("lon")).toDouble(),
                                       v.value(QStringLiteral("alt")).toDouble()));
        }
        // A polygon without vertices still adds an empty ring, so ring i stays the i-th polygon of
        // the file.
        rings.append(ring);
    }
    obstacles.setObstacleList(rings);
}

void FileOpenWrapper::readPermissionArtifactListJsonFile()
{
    qDebug() << "file name is : " << m_permissionArtifactListFilePath;
    QJsonDocument doc;
    // The ids read earlier stay when the file does not parse. A file that parses but holds no
    // array on its top level empties the list.
    if (!parseFile(m_permissionArtifactListFilePath, &doc))
        return;
    m_permissionArtifactIds.clear();
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject entry = value.toObject();
        // The artefact code stores the id as "PAId" inside "PermissionArtifactsData".
        const QJsonValue stored = entry.value(QStringLiteral("PermissionArtifactsData")).toObject().value(QStringLiteral("PAId"));
        // The nested id is taken when it is a string, and the outer "ID" otherwise. With neither,
        // an empty text is added, so the list keeps the same length and order as the array in the
        // file.
        m_permissionArtifactIds.append(stored.isString() ? stored.toString()
                                                         : entry.value(QStringLiteral("ID")).toString());
    }
}

int FileOpenWrapper::openFileInTextEditor(QString path)
{
    if (!QFileInfo::exists(path))
        return 0;
    // The path is made absolute because a relative one would give a URL without a full location.
    // The 1 returned below means that the file exists and was passed to the desktop, not that an
    // editor has opened it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return 1;
}
