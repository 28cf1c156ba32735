/*
 * Turns old plan files, top-level arrays of one-key records, into JSON objects that hold one named
 * list. Each converter passes its path through readOldForm, picks the fields out of every record
 * with copyFields, and hands the new root object to write. The converters share one instance and
 * its scratch members m_root and m_list, so they must not run at the same time.
 * convertMissionStatisticsFile also leaves the plan type in m_planType, which convertMissionFile
 * reads afterwards to choose its fields. A file that is not in the old form counts as success.
 */
#include "project/oldtonewplanconversion.h"

#include "base/clampedint.h"
#include "base/plantype.h"
#include "base/savefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// NonZero: true when the value read as an integer is not 0.
enum class Kind { Number, Integer, Truncated, Flag, NonZero, Text };

// Old values are read by their kind; a missing value or one of another kind gives the default.
QJsonValue readAs(const QJsonValue &v, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return v.toDouble();
    // Only a whole number within plus or minus the largest int is kept; everything else becomes 0
    // and is not rounded. 12.0 gives 12, while 12.5 and 3000000000 both give 0. The range test
    // also keeps the cast defined.
    case Kind::Integer: {
        const double d = v.toDouble();
        return v.isDouble() && std::floor(d) == d && std::fabs(d) <= std::numeric_limits<int>::max()
                   ? static_cast<int>(d)
                   : 0;
    }
    // Here the value goes to clampedInt without the whole-number test, so the two integer kinds
    // are not interchangeable. A missing value arrives as 0.0.
    case Kind::Truncated: {
        return clampedInt(v.toDouble());
    }
    // Only a JSON boolean counts here: a stored number 1 gives false. Flags that were saved as
    // numbers need NonZero instead.
    case Kind::Flag:
        return v.toBool(false);
    // The test follows the Integer rule first, so -1 gives true, but 0.5 has already become 0 and
    // gives false, as does a JSON true. The result is a JSON boolean.
    case Kind::NonZero:
        return readAs(v, Kind::Integer).toInt() != 0;
    case Kind::Text:
        return v.toString();
    }
    // The switch covers each Kind, so this line serves only a value outside the enum and would
    // store a JSON null.
    return QJsonValue();
}

// One renaming rule: the key to look up in the old record, the key to write, and how to read the
// value. Both names must be Latin-1 literals, because copyFields wraps the pointers without
// copying the text.
struct Field {
    const char *oldName;
    const char *newName;
    Kind kind;
};

// Adds to an object that may already hold other keys, so several calls can build up one record. A
// key that is already there is overwritten, even by a default when the old record lacks the value.
void copyFields(const QJsonObject &from, QJsonObject *to, std::initializer_list<Field> fields)
{
    // Every listed new key is inserted whether or not the old one exists, so readers of the new
    // form find a complete record.
    for (const Field &f : fields)
        to->insert(QLatin1String(f.newName), readAs(from.value(QLatin1String(f.oldName)), f.kind));
}

// Statistics fields that only some plan types carry; bit t of `types` stands for plan type t.
struct TypedField {
    const char *oldName;
    const char *newName;
    Kind kind;
    // A row applies when the bit of the current plan type is set: type(1) | type(5) is 2 + 32 =
    // 34, which matches types 1 and 5 and no other.
    unsigned types;
};
constexpr unsigned type(int t) { return 1u << t; }
// An old name may stand in several rows: Camera_Type becomes cameraType for types 1 and 5 but
// sprayingType for type 2. The mask 0x7f in the last row has bits 0 to 6 set, and it is the only
// row with bits 3 and 4. Old names must match the saved files letter for letter, including odd
// spellings such as Camera_Focal_Lenght.
const TypedField kTypedStatistics[] = {
    {"ROI_waypoint_latitude", "ROIwaypointlatitude", Kind::Number, type(0)},
    {"ROI_waypoint_longitude", "ROIwaypointlongitude", Kind::Number, type(0)},
    {"Camera_Type", "cameraType", Kind::Number, type(1) | type(5)},
    {"Camera_Type", "sprayingType", Kind::Number, type(2)},
    {"Camera_Sensor_Height", "cameraSensorHeight", Kind::Number, type(1) | type(5)},
    {"Camera_Sensor_Width", "cameraSensorWidth", Kind::Number, type(1) | type(5)},
    {"Camera_Focal_Lenght", "cameraFocalLength", Kind::Number, type(1) | type(5)},
    {"Image_Front_Overlap", "imageFrontOverlap", Kind::Number, type(1) | type(5)},
    {"Image_Side_Overlap", "imageSideOverlap", Kind::Number, type(1) | type(5)},
    {"Image_Count", "imageCount", Kind::Number, type(1) | type(5)},
    {"Turnaround_Distance", "turnaroundDistance", Kind::Number, type(1) | type(2) | type(5)},
    {"Turnaround_Angle", "turnaroundAngle", Kind::Number, type(1) | type(2)},
    {"Survey_Area", "surveyArea", Kind::Number, type(1)},
    {"Survey_Altitude", "surveyAltitude", Kind::Number, type(1)},
    {"Speed", "speed", Kind::Number, type(1) | type(2) | type(5)},
    {"SurveyCamTriggerFlag", "surveyCamTriggerFlag", Kind::Integer, type(1) | type(2) | type(5)},
    {"SurveyCamTriggerDist", "surveyCamTriggerDist", Kind::Number, type(1) | type(2) | type(5)},
    {"ImageFootprintHeight", "imageFootprintHeight", Kind::Number, type(1) | type(2)},
    {"ImageFootprintWidth", "imageFootprintWidth", Kind::Number, type(1) | type(2)},
    {"CrossGridEnable", "crossGridEnable", Kind::Integer, type(1) | type(2)},
    {"Spraying_Trigger", "sprayingTrigger", Kind::Number, type(2)},
    {"Spraying_Spacing", "sprayingSpacing", Kind::Number, type(2)},
    {"Spraying_Speed", "sprayingSpeed", Kind::Number, type(2)},
    {"Spraying_Pump_Rate", "sprayingPumpRate", Kind::Number, type(2)},
    {"Spraying_Area", "sprayingArea", Kind::Number, type(2)},
    {"Spraying_Spot", "sprayingSpot", Kind::Number, type(2)},
    {"Spraying_Altitude", "sprayingAltitude", Kind::Number, type(2)},
    {"Optimize_Spraying", "optimizeSpraying", Kind::Flag, type(2)},
    {"HeadingLockStatus", "headingLockStatus", Kind::Flag, type(2)},
    {"SprayLockHeading", "sprayLockHeading", Kind::Integer, type(2)},
    {"Corridor_Altitude", "corridorAltitude", Kind::Number, type(5)},
    {"Corridor_Width", "corridorWidth", Kind::Number, type(5)},
    {"Circle_Radius", "circleRadius", Kind::Number, type(6)},
    {"Circle_Coord_Count", "circleCoordCount", Kind::Integer, type(6)},
    {"Circle_Direction", "circleDirection", Kind::NonZero, type(6)},
    {"Circle_Angle", "circleAngle", Kind::Number, type(6)},
    {"Circle_Center_Coord_Lat", "circleCenterCoordLat", Kind::Number, type(6)},
    {"Circle_Center_Coord_Lng", "circleCenterCoordLng", Kind::Number, type(6)},
    {"Resize_Icon_Coord_Lat", "resizeIconCoordLat", Kind::Number, type(6)},
    {"Resize_Icon_Coord_Lng", "resizeIconCoordLng", Kind::Number, type(6)},
    {"Circular_Mission_Edit_Flag", "circularMissionEditFlag", Kind::Integer, type(6)},
    {"ROI_Enable", "roiEnable", Kind::Flag, type(6)},
    {"TotalPlanDistance", "totalPlanDistance", Kind::Number, 0x7f},
};

// Current means any JSON that parses and is not an array. Unreadable covers broken JSON, an empty
// file and a file that cannot be opened.
enum class Form { Missing, Unreadable, Current, Old };

// The file's top-level array when it is in the old form.
Form readOldForm(const QString &path, QJsonArray *array, bool warnOnParseFailure = true)
{
    QFile file(path);
    if (!file.exists())
        return Form::Missing;
    // When the file does not open, the bytes stay empty. Empty input parses to a null document, so
    // that case ends as Unreadable without a branch of its own.
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        if (warnOnParseFailure)
            qWarning() << "Error loading JSON:" << error.errorString() << error.offset;
        return Form::Unreadable;
    }
    // The array is filled only on the way to Old; with any other result the caller's array keeps
    // what it held.
    if (!doc.isArray())
        return Form::Current;
    *array = doc.array();
    // An empty array is Old as well. The fence and obstacle converters stop at it, while the
    // others go on and write their file with an empty list or default values.
    return Form::Old;
}

// The one place where converted data reaches the disk. Its result becomes the converter's own
// result, so false here is what tells a caller that the file is still in the old form.
bool write(const QString &path, const QJsonObject &root)
{
    QString error;
    if (saveFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        return true;
    qWarning() << "OldToNewPlanConversion: old file kept," << path << "not written:" << error;
    return false;
}

// Unwraps one element: from {"geofence": {"geofence X": 12.5}} and the key geofence it returns the
// inner object. An element that is no object, or has another key, gives an empty object, which
// copyFields then turns into defaults.
QJsonObject record(const QJsonValue &element, const char *key)
{
    return element.toObject().value(QLatin1String(key)).toObject();
}

// One new record per old one-key record, with the listed fields.
QJsonArray convertRecords(const QJsonArray &old, const char *key, std::initializer_list<Field> fields)
{
    // The output has as many records as the input, in the same order. A malformed element becomes
    // a record of defaults and is not dropped, so the positions of the points after it do not
    // shift.
    QJsonArray out;
    for (const QJsonValue &element : old) {
        QJsonObject converted;
        copyFields(record(element, key), &converted, fields);
        out.append(converted);
    }
    return out;
}

} // namespace

OldToNewPlanConversion::OldToNewPlanConversion(QObject *parent) : QObject(parent) {}

OldToNewPlanConversion *OldToNewPlanConversion::getInstance()
{
    // Created on the first call and never deleted. As the constructor is private, all callers
    // share this object and with it the plan type of the last statistics file.
    static OldToNewPlanConversion *instance = new OldToNewPlanConversion();
    return instance;
}

// Shared by both fence files, which differ only in name. X is stored as latitude and Y as
// longitude, so the axes must not be exchanged here.
bool OldToNewPlanConversion::convertFenceFile(const QString &path)
{
    QJsonArray old;
    if (readOldForm(path, &old) != Form::Old || old.isEmpty())
        return true;
    // The members still hold the last conversion's data. Without this reset, a list under another
    // key, such as waypoints, would be saved into the fence file too.
    m_root = QJsonObject();
    m_list = convertRecords(old, "geofence",
                            {{"geofence X", "lat", Kind::Number},
                             {"geofence Y", "lon", Kind::Number},
                             {"geofence Z", "alt", Kind::Number}});
    for (const QJsonValue &v : qAsConst(m_list))
        qDebug() << "Coordinate" << v["lat"].toDouble() << v["lon"].toDouble() << v["alt"].toDouble();
    m_root.insert(QStringLiteral("geofence"), m_list);
    return write(path, m_root);
}

bool OldToNewPlanConversion::convertDGCAFenceFile(QString planPath)
{
    return convertFenceFile(planPath + QStringLiteral("/DGCAfence.json"));
}

bool OldToNewPlanConversion::convertGeofenceFile(QString planPath)
{
    return convertFenceFile(planPath + QStringLiteral("/Geofence.json"));
}

bool OldToNewPlanConversion::convertObsGeofenceFile(QString planPath)
{
    const QString path = planPath + QStringLiteral("/ObsGeofence.json");
    QJsonArray old;
    if (readOldForm(path, &old) != Form::Old || old.isEmpty())
        return true;
    m_root = QJsonObject();
    m_list = convertRecords(old, "obsgeofence",
                            {{"obsgeofence X", "lat", Kind::Number},
                             {"obsgeofence Y", "lon", Kind::Number},
                             {"obsgeofence Z", "alt", Kind::Number}});
    // The old form kept one obstacle polygon as a flat list of points.
    m_root.insert(QStringLiteral("polygons"), QJsonArray{QJsonObject{{QStringLiteral("vertices"), m_list}}});
    return write(path, m_root);
}

bool OldToNewPlanConversion::convertRallyPointFile(QString planPath)
{
    const QString path = planPath + QStringLiteral("/RallyPointData.json");
    QJsonArray old;
    // The false argument silences the parse warning, so an unparsable rally point file is passed
    // over quietly. An empty array is not stopped here and is rewritten as an object with an empty
    // rallyPoint list.
    if (readOldForm(path, &old, false) != Form::Old)
        return true;
    m_root = QJsonObject();
    m_list = convertRecords(old, "RallyPoint",
                            {{"RPLatitude", "rallyLat", Kind::Number},
                             {"RPLongitude", "rallyLon", Kind::Number},
                             {"RPAltitude", "rallyAlt", Kind::Number}});
    m_root.insert(QStringLiteral("rallyPoint"), m_list);
    return write(path, m_root);
}

// Serves both the mission and the corridor file; the fields argument decides how much of each old
// waypoint is carried over.
bool OldToNewPlanConversion::convertWaypointFile(const QString &path, WaypointFields fields)
{
    QJsonArray old;
    const Form form = readOldForm(path, &old);
    // A missing file is reported but does not end the method: the array stays empty and a new file
    // with an empty waypoints list is written. An unreadable or already converted file does end
    // it.
    if (form == Form::Missing)
        qWarning() << "Error loading JSON:" << path << "missing";
    else if (form != Form::Old)
        return true;
    m_root = QJsonObject();
    m_list = QJsonArray();
    for (const QJsonValue &element : qAsConst(old)) {
        const QJsonObject w = record(element, "waypoints");
        QJsonObject item;
        // These four values are common to all waypoint kinds. JSON keys are case sensitive, so the
        // mixed forms MSG x and Msg y have to stay as they are.
        copyFields(w, &item, {{"MSG x", "lat", Kind::Number},
                              {"Msg y", "lon", Kind::Number},
                              {"Altitude", "alt", Kind::Number},
                              {"Speed", "speed", Kind::Number}});
        // The field sets build on each other: Corridor stops at the four values above, Survey adds
        // the coordinate type, and Full adds that and the block below.
        if (fields != WaypointFields::Corridor)
            copyFields(w, &item, {{"Coord Type", "coordType", Kind::Integer}});
        if (fields == WaypointFields::Full)
            copyFields(w, &item, {{"Camera", "camera", Kind::Number},
                                  {"CameraAction", "cameraAction", Kind::Number},
                                  {"DelaySeconds", "delaySeconds", Kind::Number},
                                  {"DelayStatus", "delayStatus", Kind::Number},
                                  {"GimblePitch", "gimbalPitch", Kind::Number},
                                  {"GimbleRoll", "gimbalRoll", Kind::Number},
                                  {"GimbleStatus", "gimbalStatus", Kind::Number},
                                  {"GimbleYaw", "gimbalYaw", Kind::Number}});
        m_list.append(item);
    }
    m_root.insert(QStringLiteral("waypoints"), m_list);
    return write(path, m_root);
}

bool OldToNewPlanConversion::convertMissionFile(QString planPath)
{
    // Survey and spraying points carry no camera, delay or gimbal settings of their own.
    const bool generated = m_planType == PlanType::Survey || m_planType == PlanType::Spraying;
    // m_planType comes from the last convertMissionStatisticsFile call on the shared instance.
    // Converting another folder's statistics in between would select the fields by that other
    // plan's type.
    return convertWaypointFile(planPath + QStringLiteral("/Mission.json"),
                               generated ? WaypointFields::Survey : WaypointFields::Full);
}

bool OldToNewPlanConversion::convertCorridorFile(QString planPath)
{
    // Also called from convertMissionStatisticsFile for corridor plans. A second call for the same
    // folder finds an object at the top level and returns true without writing.
    return convertWaypointFile(planPath + QStringLiteral("/Corridor.json"), WaypointFields::Corridor);
}

bool OldToNewPlanConversion::convertPlanConfigurationFile(QString planPath)
{
    const QString path = planPath + QStringLiteral("/planConfiguration.json");
    QJsonArray old;
    const Form form = readOldForm(path, &old);
    // Unlike a missing waypoint file, a missing configuration is only reported: the next test then
    // returns, and no file is created.
    if (form == Form::Missing)
        qWarning() << "Error loading JSON:" << path << "missing";
    if (form != Form::Old)
        return true;
    // The empty texts make sure that the three keys exist even when the old array has no record to
    // read.
    QJsonObject details;
    details.insert(QStringLiteral("projectName"), QString());
    details.insert(QStringLiteral("planName"), QString());
    details.insert(QStringLiteral("dateTime"), QString());
    for (int i = 0; i < old.size(); ++i) {
        // The second record of the old form holds no plan details.
        if (i == 1)
            continue;
        // All records write into the same object, so the last one read wins. With three records, 0
        // and 2 are read and the texts of 2 remain; a text that record 2 lacks is stored as empty.
        copyFields(record(old.at(i), "ProjectDetails"), &details,
                   {{"Project_Name", "projectName", Kind::Text},
                    {"Plan_Name", "planName", Kind::Text},
                    {"Date and Time", "dateTime", Kind::Text}});
    }
    details.insert(QStringLiteral("planCompletedStatus"), 0);
    m_root = QJsonObject();
    // The new form keeps the details as a list with a single element.
    m_list = QJsonArray{details};
    m_root.insert(QStringLiteral("projectDetails"), m_list);
    return write(path, m_root);
}

bool OldToNewPlanConversion::convertMissionStatisticsFile(QString planPath)
{
    const QString path = planPath + QStringLiteral("/MissionStatistics.json");
    // Reset first, so that a missing or unreadable file leaves type 0 and not the type of the
    // folder converted before.
    m_planType = 0;
    QJsonArray old;
    const Form form = readOldForm(path, &old);
    if (form == Form::Current) {
        // Converted before (a run that stopped half way): its plan type still decides the mission.
        QFile file(path);
        // Each step of this chain gives an empty value when the expected part is absent, so a file
        // of another shape ends in toInt with 0.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            m_planType = QJsonDocument::fromJson(file.readAll())
                             .object()
                             .value(QStringLiteral("missionStatistics"))
                             .toArray()
                             .at(0)
                             .toObject()
                             .value(QStringLiteral("missionType"))
                             .toInt();
        return true;
    }
    if (form != Form::Old)
        return true;

    // Only the first record is used. For an empty array, at(0) gives an undefined value, and every
    // field then takes its default.
    const QJsonObject s = record(old.at(0), "MissionStatistics");
    // Starts as true so that plans without a corridor file do not report a failure.
    bool corridorWritten = true;
    QJsonObject out;
    // Fields that every plan type carries. Spellings such as takeOffLatitue and
    // verticalRularScaleMaxValue are part of the saved form, and changing one here would make it a
    // different key.
    copyFields(s, &out, {{"Mission_Default_Altitude", "missionDefaultAltitude", Kind::Number},
                         {"Mission_Default_Speed", "missionDefaultSpeed", Kind::Number},
                         {"Mission_Home_Latitude", "missionHomeLatitude", Kind::Number},
                         {"Mission_Home_Longitude", "missionHomeLongitude", Kind::Number},
                         {"Mission_Home_Altitude", "missionHomeAltitude", Kind::Number},
                         {"Vertical_Mission", "verticalMission", Kind::Truncated},
                         {"Vertical_RularScaleMaxValue", "verticalRularScaleMaxValue", Kind::Number},
                         {"SurveyCoordCount", "surveyCoordCount", Kind::Integer},
                         {"WP_Radius", "wpRadius", Kind::Integer},
                         {"Vehicle_Type", "vehicleType", Kind::Text},
                         {"Plane_Min_Speed", "planeMinSpeed", Kind::Number},
                         {"Plane_Max_Speed", "planeMaxSpeed", Kind::Number},
                         {"TakeOff_Altitude", "takeOffAltitude", Kind::Number},
                         {"Land_Altitude", "landAltitude", Kind::Number},
                         {"TakeOff_Latitue", "takeOffLatitue", Kind::Number},
                         {"TakeOff_Longitude", "takeOffLongitude", Kind::Number},
                         {"Land_Latitue", "landLatitue", Kind::Number},
                         {"Land_Longitude", "landLongitude", Kind::Number},
                         {"LandAlt_Latitue", "landAltLatitue", Kind::Number},
                         {"LandAlt_Longitude", "landAltLongitude", Kind::Number}});
    // The member keeps the type as read, even for a KML plan whose file gets the waypoint type.
    // The table loop below therefore still selects by the original type.
    m_planType = readAs(s.value(QStringLiteral("Mission_Type")), Kind::Integer).toInt();
    // KML plans are flown as waypoint plans.
    out.insert(QStringLiteral("missionType"), m_planType == PlanType::Kml ? PlanType::Waypoints : m_planType);

    // The corridor is converted while the statistics file is still old. If the statistics cannot
    // be written, the next run comes through here again and passes over a corridor that is already
    // converted.
    if (m_planType == PlanType::Corridor)
        corridorWritten = convertCorridorFile(planPath);
    // These branches only log; the type-specific fields are chosen by the loop below.
    switch (m_planType) {
    case PlanType::Survey: qDebug() << "Inside...1"; break;
    case PlanType::Spraying: qDebug() << "Inside...2"; break;
    case PlanType::Corridor: qDebug() << "From MissionStatistics Save Mission data "; break;
    case PlanType::Circular: qDebug() << "From MissionStatistics Save Circular Mission data "; break;
    default: break;
    }
    for (const TypedField &f : kTypedStatistics) {
        // The range test must come before the shift, since shifting by a negative or too large
        // count is undefined in C++. For type 5 the bit is 32, so a row with mask 34 is copied and
        // one with mask 4 is skipped.
        if (m_planType >= PlanType::Waypoints && m_planType <= PlanType::Circular && (f.types & (1u << m_planType)))
            out.insert(QLatin1String(f.newName), readAs(s.value(QLatin1String(f.oldName)), f.kind));
    }

    m_root = QJsonObject();
    m_list = QJsonArray{out};
    m_root.insert(QStringLiteral("missionStatistics"), m_list);
    // write stands first, so the statistics are saved even when the corridor failed; the result is
    // true only if both succeeded.
    return write(path, m_root) && corridorWritten;
}

bool OldToNewPlanConversion::convertResumeMissionFile(QString planPath)
{
    qDebug() << "inside resumeMission";
    const QString path = planPath + QStringLiteral("/ResumeMission.json");
    QJsonArray old;
    if (readOldForm(path, &old) != Form::Old)
        return true;
    m_root = QJsonObject();
    m_list = QJsonArray();
    for (const QJsonValue &element : qAsConst(old)) {
        const QJsonObject c = record(element, "ResumeMissionCmd");
        QJsonObject item;
        // The keys stay the same in this file; only the nesting and the number types change. These
        // ten values are stored as integers, and the seven parameters below keep their fractions.
        for (const char *name : {"autoContinue", "channel", "componentId", "current", "frameType", "missionCommand",
                                 "missionType", "systemID", "targetComponent", "vehicleId"})
            item.insert(QLatin1String(name), readAs(c.value(QLatin1String(name)), Kind::Truncated));
        for (const char *name : {"param1", "param2", "param3", "param4", "param5", "param6", "param7"})
            item.insert(QLatin1String(name), readAs(c.value(QLatin1String(name)), Kind::Number));
        m_list.append(item);
    }
    m_root.insert(QStringLiteral("ResumeMissionCmd"), m_list);
    return write(path, m_root);
}
