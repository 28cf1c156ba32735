/*
 * Writes the figures of the current plan to a JSON file and, on loading, hands them back to the
 * settings, the vehicle and the plan generators. Saving gathers live values into one flat entry:
 * the common keys first, then those of the plan type. Loading fills the members from that entry
 * and then passes them on; setMissionStatistics passes the kept members on again, so it needs a
 * load before it. The members outlive a load, and a key group that the loaded type does not read
 * keeps its earlier values. The flight altitude is stored in metres and the mission speed in m/s.
 */
#include "mission/missionstatistics.h"

#include "base/jsonfile.h"
#include "base/plantype.h"
#include "base/savefile.h"
#include "base/stationcontext.h"
#include "base/units.h"
#include "link/vehicletypemanager.h"
#include "mission/generatecircularmission.h"
#include "mission/missionservices.h"
#include "mission/planlists.h"
#include "mission/plansettings.h"
#include "mission/regionofinterest.h"
#include "mission/selectplanbackend.h"
#include "mission/verticalplangeneration.h"
#include "survey/corridorsurveyplan.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The position in this array is the side index used by the survey creator and by
// m_overshootLeadIn: 0 is the top overshoot, 3 the bottom lead-in. Another order would swap the
// sides of plans already saved.
const char *const kOvershootLeadInKeys[4] = {"OvershootTop", "OvershootBottom", "LeadInTop", "LeadInBottom"};

// Asks for the settings at each call instead of keeping a pointer. A source must have been
// installed with PlanSettings::setSource first, as current() calls it unconditionally.
PlanSettings *settings()
{
    return PlanSettings::current();
}

StationContext *station()
{
    return StationContext::current();
}

bool feet()
{
    return station()->getDistanceUnit() == Units::Feet;
}

// A missing key, or one of another JSON type, reads as 0, "" or false.
double number(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Qt's integer reading: a number that is not whole reads as 0 as well.
int integer(const QJsonObject &o, const char *key)
{
    // So 2.5 gives 0 here but 2.5 through number(): use this only for keys that hold counts, types
    // or flags.
    return o.value(QLatin1String(key)).toInt();
}

// A position that was not set is stored as null and stays unset when read.
QGeoCoordinate position(const QJsonObject &o, const char *latitudeKey, const char *longitudeKey)
{
    // An unset coordinate has NaN for latitude and longitude, and JSON writes NaN as null; that is
    // what is recognised here. A missing key is undefined, not null, so it goes on to number() and
    // counts as 0.
    const QJsonValue lat = o.value(QLatin1String(latitudeKey));
    const QJsonValue lon = o.value(QLatin1String(longitudeKey));
    if (lat.isNull() && lon.isNull())
        return QGeoCoordinate();
    return QGeoCoordinate(number(o, latitudeKey), number(o, longitudeKey));
}

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool boolean(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toBool();
}

// Both kinds have an overshoot and a lead-in on each end of the lanes instead of one turnaround
// distance. The comparison is exact and case-sensitive, so an empty or unknown type counts as no
// plane.
bool isPlane(const QString &vehicleType)
{
    return vehicleType == QLatin1String("Plane") || vehicleType == QLatin1String("QuadPlane");
}

QJsonObject parseObject(const QString &path, bool *parsed)
{
    // A file that cannot be opened leaves the bytes empty, so it takes the same way through the
    // parser as an empty file.
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    // A document whose root is an array still counts as parsed, but its object is empty; callers
    // must cope with missing keys even when the flag is true.
    const QJsonDocument doc = parseJsonDocument(bytes);
    *parsed = !doc.isNull();
    return doc.object();
}

} // namespace

MissionStatistics::MissionStatistics(QObject *parent)
    : QObject(parent)
{
}

// Created on the first call and without a parent; the values kept by a load are shared by all
// callers of this object.
MissionStatistics *MissionStatistics::getInstance()
{
    static MissionStatistics *instance = new MissionStatistics();
    return instance;
}

// Built from the plan name at each call, so both readers follow the plan selected at that moment.
// Saving does not use it: there the caller gives the path.
QString MissionStatistics::statisticsPath()
{
    return SelectPlanBackend::getInstance()->getPlanName() + QStringLiteral("/MissionStatistics.json");
}

// ---------------------------------------------------------------------------
// Writing

bool MissionStatistics::saveMissionStatistics(QString m_FilePath)
{
    // Collects everything first and writes once at the end. The keys and their units are a
    // contract with the readers below: a renamed key would read as 0, empty or false, and older
    // plans would lose the value.
    PlanSettings *s = settings();
    SurveyPatternCreator *survey = SurveyPatternCreator::getInstance();
    VerticalPlanGeneration *vertical = VerticalPlanGeneration::getInstance();
    // Used for survey and spraying plans only; a corridor has its own distance and stores that
    // one.
    const double turnaround = survey->getTurnAroundDistance();
    // Read once, so that the stored type and the branch taken below cannot differ.
    const int type = station()->getMissionPlanType();

    QJsonObject e;
    // The SI copy the plan flies: the display value converted back would not be the stored one.
    e.insert("missionDefaultAltitude", s->getFlightAltitudeMeters());
    e.insert("missionDefaultSpeed", station()->getSpeedInMPS());
    e.insert("missionHomeLatitude", station()->getHomeLatitude());
    e.insert("missionHomeLongitude", station()->getHomeLongitude());
    e.insert("missionHomeAltitude", s->getHomeAltitude());
    e.insert("verticalMission", vertical->getVerticalPlanFlag());
    e.insert("verticalRularScaleMaxValue", vertical->getMaximumScaleAltitudeInMeters());
    // A placeholder for the types without survey waypoints. Inserting a key again replaces its
    // value, so the survey and spraying branches put their real count here.
    e.insert("surveyCoordCount", 0);
    e.insert("missionType", type);
    e.insert("wpRadius", VehicleTypeManager::getInstance()->getWPRadius());
    // The same source decides below whether the overshoot and lead-in keys are written, and the
    // reader looks at this stored text to know whether to expect them.
    e.insert("vehicleType", station()->getVehicleTypeSetFromUI());
    e.insert("planeMinSpeed", s->getPlaneFlightMinSpeed());
    e.insert("planeMaxSpeed", s->getPlaneFlightMaxSpeed());
    e.insert("takeOffAltitude", s->getTakeOffAltitude());
    e.insert("landAltitude", s->getLandAltitude());
    // Names the unit in which storedDistance() later reads wpRadius, takeOffAltitude and
    // landAltitude. With any other unit value the key is left out, and the reader then takes those
    // three numbers unconverted. The check also keeps the index within the name table.
    const int distanceUnit = station()->getDistanceUnit();
    if (distanceUnit == Units::Meters || distanceUnit == Units::Feet)
        e.insert("distanceUnit", QLatin1String(Units::kDistanceUnitNames[distanceUnit]));
    const QGeoCoordinate takeOff = s->getTakeOffCoord();
    const QGeoCoordinate land = s->getLandCoord();
    const QGeoCoordinate landAlt = s->getLandAltCoord();
    // The latitude and longitude of an unset point are NaN, which ends up as null in the file;
    // position() turns that back into an unset point. The key's spelling must match the one the
    // reader asks for.
    e.insert("takeOffLatitue", takeOff.latitude());
    e.insert("takeOffLongitude", takeOff.longitude());
    e.insert("landLatitue", land.latitude());
    e.insert("landLongitude", land.longitude());
    e.insert("landAltLatitue", landAlt.latitude());
    e.insert("landAltLongitude", landAlt.longitude());

    MyListModel &list = PlanLists::shared().listModel;
    if (type == PlanType::Waypoints) {
        e.insert("totalPlanDistance", list.getTotalPlanDistance());
        e.insert("ROIwaypointlatitude", RegionOfInterest::getInstance()->getROILatitude());
        e.insert("ROIwaypointlongitude", RegionOfInterest::getInstance()->getROILongitude());
    } else if (type == PlanType::Vertical) {
        // A vertical plan has no legs to add up, so its scale maximum in metres stands as its
        // distance.
        e.insert("totalPlanDistance", vertical->getMaximumScaleAltitudeInMeters());
    } else if (type == PlanType::Kml) {
        // A saved KML plan reads back as a waypoint plan.
        e.insert("missionType", PlanType::Waypoints);
        e.insert("totalPlanDistance", list.getTotalPlanDistance());
    } else if (type == PlanType::Survey) {
        e.insert("cameraType", s->getSurveyCameraType());
        e.insert("cameraSensorHeight", survey->getSensorHeight());
        e.insert("cameraSensorWidth", survey->getSensorWidth());
        e.insert("cameraImageWidth", survey->getImageWidth());
        e.insert("cameraImageHeight", survey->getImageHeight());
        e.insert("startingPoint", survey->getEntryPointString());
        e.insert("cameraFocalLength", survey->getSensorFocalLength());
        e.insert("imageFrontOverlap", survey->getImageFrontOverLap());
        e.insert("imageSideOverlap", survey->getImageSideOverLap());
        e.insert("imageCount", survey->getImageCount());
        e.insert("turnaroundDistance", turnaround);
        e.insert("turnaroundAngle", survey->getTurnAroundAngle());
        e.insert("surveyArea", survey->getSurveyArea());
        e.insert("flightGSD", survey->getFlightGSD());
        e.insert("speed", station()->getSpeedInMPS());
        e.insert("surveyAltitude", survey->getSurveyAltitude());
        e.insert("surveyCoordCount", survey->getSurveyWaypointsCount());
        e.insert("surveyCamTriggerFlag", s->getCameraTriggAtDistance());
        // The trigger distance is the footprint height: with a footprint 20 m high, both this key
        // and imageFootprintHeight hold 20.
        e.insert("surveyCamTriggerDist", survey->getImageFootprintHeight());
        e.insert("totalPlanDistance", survey->getTotalPlanDistanceInMeters());
        e.insert("imageFootprintHeight", survey->getImageFootprintHeight());
        e.insert("imageFootprintWidth", survey->getImageFootprintWidth());
        e.insert("crossGridEnable", CrossGridSurvey::getInstance()->getCrossGridSurveyFlag());
        // Other vehicles get no such keys; for them turnaroundDistance alone describes the lane
        // ends.
        if (isPlane(station()->getVehicleTypeSetFromUI())) {
            for (int i = 0; i < 4; ++i)
                e.insert(QLatin1String(kOvershootLeadInKeys[i]), survey->getSurveyOvershootLeadIn(i));
        }
    } else if (type == PlanType::Spraying) {
        // Until the shell installs its own services, the pump speed and rate come out as 0 and the
        // optimised flag as false.
        MissionServices *spraying = MissionServices::current();
        SurveyPatternController *controller = SurveyPatternController::getInstance();
        e.insert("sprayingType", s->getSurveyCameraType());
        // Spraying runs on the survey generator, so its figures go under other names: the
        // footprint height is the trigger distance, the width the lane spacing and the image count
        // the number of spots. readSprayingKeys() undoes this naming.
        e.insert("sprayingTrigger", survey->getImageFootprintHeight());
        e.insert("sprayingSpacing", survey->getImageFootprintWidth());
        e.insert("sprayingSpeed", spraying->sprayingPumpSpeed());
        e.insert("sprayingPumpRate", spraying->sprayingPumpRate());
        e.insert("sprayingArea", survey->getSurveyArea());
        e.insert("sprayingSpot", survey->getImageCount());
        e.insert("turnaroundDistance", turnaround);
        e.insert("turnaroundAngle", survey->getTurnAroundAngle());
        e.insert("speed", station()->getSpeedInMPS());
        e.insert("sprayingAltitude", survey->getSurveyAltitude());
        e.insert("surveyCoordCount", survey->getSurveyWaypointsCount());
        e.insert("surveyCamTriggerFlag", s->getCameraTriggAtDistance());
        e.insert("surveyCamTriggerDist", survey->getImageFootprintHeight());
        e.insert("totalPlanDistance", survey->getTotalPlanDistanceInMeters());
        e.insert("crossGridEnable", CrossGridSurvey::getInstance()->getCrossGridSurveyFlag());
        e.insert("imageFootprintHeight", survey->getImageFootprintHeight());
        e.insert("imageFootprintWidth", survey->getImageFootprintWidth());
        e.insert("optimizeSpraying", spraying->sprayingOptimised());
        e.insert("headingLockStatus", controller->getSprayingHeadingStatus());
        e.insert("sprayLockHeading", controller->getSprayingHeading());
    } else if (type == PlanType::Corridor) {
        CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
        e.insert("cameraType", s->getSurveyCameraType());
        e.insert("cameraSensorHeight", corridor->getCorridorPlanCameraSensorHeight());
        e.insert("cameraSensorWidth", corridor->getCorridorPlanCameraSensorWidth());
        e.insert("cameraFocalLength", corridor->getCorridorPlanCameraFocalLength());
        e.insert("imageFrontOverlap", corridor->getCorridorImageFrontOverlap());
        e.insert("imageSideOverlap", corridor->getCorridorImageSideOverlap());
        e.insert("imageCount", survey->getImageCount());
        e.insert("corridorAltitude", corridor->getCorridorAltitude());
        e.insert("corridorWidth", corridor->getCorridorWidth());
        // The corridor's own distance, not the survey's that was fetched at the top.
        e.insert("turnaroundDistance", corridor->getCorridorTurnAroundDistance());
        e.insert("surveyCamTriggerFlag", s->getCameraTriggAtDistance());
        e.insert("surveyCamTriggerDist", corridor->getCorridorImageHeight());
        e.insert("speed", station()->getSpeedInMPS());
        e.insert("totalPlanDistance", corridor->getCorridorPlanDistanceInMeters());
    } else if (type == PlanType::Circular) {
        GenerateCircularMission *circle = GenerateCircularMission::getInstance();
        e.insert("circleRadius", circle->getCircleRadius());
        e.insert("circleCoordCount", circle->getCircleCoordCount());
        // Stored as a number because the reader uses integer(), which would give 0 for a JSON true
        // and so lose the direction.
        e.insert("circleDirection", circle->getCircularDirection() ? 1 : 0);
        e.insert("circleAngle", circle->getStartAngle());
        e.insert("circleCenterCoordLat", circle->getCenterCoordOfCircle().latitude());
        e.insert("circleCenterCoordLng", circle->getCenterCoordOfCircle().longitude());
        e.insert("totalPlanDistance", circle->getCircularMissionDistance());
        e.insert("resizeIconCoordLat", circle->getResizeIconCoord().latitude());
        e.insert("resizeIconCoordLng", circle->getResizeIconCoord().longitude());
        e.insert("circularMissionEditFlag", circle->getCircularMissionEditFlag());
        e.insert("roiEnable", RegionOfInterest::getInstance()->isRoiAdded());
    }

    // These two are refreshed for every plan type and before the write, so they hold the live
    // survey values even when the save fails.
    m_surveyCoordCount = survey->getSurveyWaypointsCount();
    m_surveyCamTriggDist = survey->getImageFootprintHeight();

    // The entry sits as the only element of an array under one key; readEntry() unwraps exactly
    // this shape.
    const QJsonObject root{{QStringLiteral("missionStatistics"), QJsonArray{e}}};
    QString error;
    // A failed write is logged and reported to the caller.
    if (!saveFileAtomically(m_FilePath, QJsonDocument(root).toJson(), &error)) {
        qDebug() << "MissionStatistics: not written" << m_FilePath << error;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

double MissionStatistics::storedDistance(const QJsonObject &entry, const char *key, int shownUnit)
{
    // Reads a length that was saved in the display unit of its time and returns it in the unit
    // shown now. For example, 100 saved in feet comes back as about 30.48 when metres are shown,
    // and as exactly 100 when feet are shown.
    const double stored = number(entry, key);
    const int storedUnit = Units::distanceUnitNamed(text(entry, "distanceUnit"));
    // Taken as it is in its own unit: the way through metres would change its last bits.
    if (storedUnit < 0 || storedUnit == shownUnit)
        return stored;
    return Units::metersToDistance(Units::distanceToMeters(stored, storedUnit), shownUnit);
}

// Keeps the whole root object in m_statisticsFileObject and returns its first entry. If the file
// does not parse or the array is missing or empty, the entry is empty and the keys then read as 0,
// "" or false, without an error.
QJsonObject MissionStatistics::readEntry(const QString &path)
{
    bool parsed = false;
    m_statisticsFileObject = parseObject(path, &parsed);
    return m_statisticsFileObject.value(QStringLiteral("missionStatistics")).toArray().at(0).toObject();
}

// Fills members only and passes nothing on. pathReader is true when the overload with the QString
// argument calls, false for the one without.
void MissionStatistics::readSurveyKeys(const QJsonObject &e, bool pathReader)
{
    m_cameraType = integer(e, "cameraType");
    m_cameraSensorHeight = number(e, "cameraSensorHeight");
    m_cameraSensorWidth = number(e, "cameraSensorWidth");
    m_cameraImageWidth = number(e, "cameraImageWidth");
    m_cameraImageHeight = number(e, "cameraImageHeight");
    // Kept as text; the callers give it to the survey creator after this returns, so it has to be
    // read before that call.
    m_startingPoint = text(e, "startingPoint");
    m_cameraFocalLength = number(e, "cameraFocalLength");
    m_imageFrontOverlap = number(e, "imageFrontOverlap");
    m_imageSideOverlap = number(e, "imageSideOverlap");
    m_surveyImageCount = integer(e, "imageCount");
    m_surveyArea = number(e, "surveyArea");
    // The overload with the argument leaves m_flightGSD as it was.
    if (!pathReader)
        m_flightGSD = number(e, "flightGSD");
    m_missionSpeed = number(e, "speed");
    m_surveyAltitude = number(e, "surveyAltitude");
    m_surveyCamTriggFlag = integer(e, "surveyCamTriggerFlag");
    m_surveyCamTriggDist = number(e, "surveyCamTriggerDist");
    m_imageFootprintHeight = number(e, "imageFootprintHeight");
    m_imageFootprintWidth = number(e, "imageFootprintWidth");
    m_crossGridFlag = integer(e, "crossGridEnable");
}

void MissionStatistics::readSprayingKeys(const QJsonObject &e, bool pathReader)
{
    m_cameraType = integer(e, "cameraType");
    // The spraying figures share the survey's members: the trigger distance lands in the sensor
    // height, the spacing in the sensor width and, below, the spots in the image count. Whoever
    // reads those members has to look at m_missionType first.
    m_cameraSensorHeight = number(e, "sprayingTrigger");
    m_cameraSensorWidth = number(e, "sprayingSpacing");
    m_sprayingPumpSpeed = number(e, "sprayingSpeed");
    m_sprayingPumpRate = number(e, "sprayingPumpRate");
    m_surveyArea = number(e, "sprayingArea");
    m_surveyImageCount = integer(e, "sprayingSpot");
    m_missionSpeed = number(e, "speed");
    m_surveyAltitude = number(e, "sprayingAltitude");
    m_surveyCamTriggFlag = integer(e, "surveyCamTriggerFlag");
    m_surveyCamTriggDist = number(e, "surveyCamTriggerDist");
    m_crossGridFlag = integer(e, "crossGridEnable");
    m_imageFootprintHeight = number(e, "imageFootprintHeight");
    m_imageFootprintWidth = number(e, "imageFootprintWidth");
    // Just the overload with the argument passes these three on to the spraying controller and the
    // services, so the other one does not read them.
    if (pathReader) {
        m_sprayingType = boolean(e, "optimizeSpraying");
        m_sprayingHeadingLock = boolean(e, "headingLockStatus");
        m_sprayLockHeading = integer(e, "sprayLockHeading");
    }
}

// Uses the survey's members where the meaning is the same, and only the width has a member of its
// own. The corridor altitude put into m_surveyAltitude is replaced before the calling reader ends.
void MissionStatistics::readCorridorKeys(const QJsonObject &e)
{
    m_cameraType = integer(e, "cameraType");
    m_cameraSensorHeight = number(e, "cameraSensorHeight");
    m_cameraSensorWidth = number(e, "cameraSensorWidth");
    m_cameraFocalLength = number(e, "cameraFocalLength");
    m_imageFrontOverlap = number(e, "imageFrontOverlap");
    m_imageSideOverlap = number(e, "imageSideOverlap");
    m_surveyImageCount = integer(e, "imageCount");
    m_surveyAltitude = number(e, "corridorAltitude");
    m_corridorWidth = number(e, "corridorWidth");
    m_surveyCamTriggFlag = integer(e, "surveyCamTriggerFlag");
    m_surveyCamTriggDist = number(e, "surveyCamTriggerDist");
    m_missionSpeed = number(e, "speed");
    m_surveyArea = number(e, "surveyArea");
}

void MissionStatistics::readCircularKeys(const QJsonObject &e)
{
    m_circularRadius = number(e, "circleRadius");
    m_circlePointCount = integer(e, "circleCoordCount");
    // Stored as 1 or 0; any other whole number but 0 also counts as true.
    m_circularDirection = integer(e, "circleDirection") != 0;
    m_circularFirstPointAngle = number(e, "circleAngle");
    m_circularCentreLatitude = number(e, "circleCenterCoordLat");
    m_circularCentreLongitude = number(e, "circleCenterCoordLng");
    m_resizeHandleLatitude = number(e, "resizeIconCoordLat");
    m_resizeHandleLongitude = number(e, "resizeIconCoordLng");
    m_circularEditFlag = integer(e, "circularMissionEditFlag");
    m_roiEnabled = boolean(e, "roiEnable");
}

// The shorter of the two readers: beyond the common values it handles survey and spraying plans
// only, and it leaves altitudes and distances in the units of the file. Without a statistics file
// it changes nothing, where the other overload turns to Mission.json.
void MissionStatistics::readMissionStatistics()
{
    const QString path = statisticsPath();
    if (!QFile::exists(path)) {
        qDebug() << "file not exists " << path;
        return;
    }
    const QJsonObject e = readEntry(path);
    m_defaultMissionAltitude = number(e, "missionDefaultAltitude");
    m_defaultMissionSpeed = number(e, "missionDefaultSpeed");
    m_turnaroundAngle = number(e, "turnaroundAngle");
    m_turnaroundDistance = number(e, "turnaroundDistance");
    m_homeLatitude = number(e, "missionHomeLatitude");
    m_homeLongitude = number(e, "missionHomeLongitude");
    m_verticalPlanFlag = int(number(e, "verticalMission"));
    m_verticalScaleMax = number(e, "verticalRularScaleMaxValue");
    m_surveyCoordCount = integer(e, "surveyCoordCount");
    // Has to be known before the branch below, which chooses the group of keys to read.
    m_missionType = integer(e, "missionType");
    if (m_missionType == PlanType::Survey) {
        readSurveyKeys(e, false);
        // readSurveyKeys() has just filled the starting point, so this must come after it.
        SurveyPatternCreator::getInstance()->setEntryPointFromString(m_startingPoint);
    } else if (m_missionType == PlanType::Spraying) {
        readSprayingKeys(e, false);
    }

    PlanSettings *s = settings();
    s->setMissionPlanType(m_missionType);
    // The file holds metres; the settings hold the flight altitude in the display unit.
    s->setFlightAltitudeMeters(m_defaultMissionAltitude);
    // The file holds m/s: the plan flies them as stored.
    s->setFlightSpeedMetersPerSecond(m_defaultMissionSpeed);
    s->setHomeLatLongAlt(m_homeLatitude, m_homeLongitude, m_homeAltitude);
    station()->setCameraTriggAtDistance(m_surveyCamTriggFlag);
    VerticalPlanGeneration::getInstance()->setVerticalPlanFlag(m_verticalPlanFlag);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(m_verticalScaleMax);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(m_crossGridFlag);
}

// The argument only selects this overload; the path comes from the plan name. It works in three
// steps: fill the members from the file, make the display copies, then hand the values to the
// settings, station, vehicle and generators. The second step must not run before the metre
// altitude has been set aside.
void MissionStatistics::readMissionStatistics(QString unused)
{
    Q_UNUSED(unused)
    const QString path = statisticsPath();
    if (!QFile::exists(path)) {
        // Plans without a statistics file still get a home position, altitude and speed, taken
        // from their waypoints.
        readMissionFileFallback();
        return;
    }
    const QJsonObject e = readEntry(path);
    m_defaultMissionAltitude = number(e, "missionDefaultAltitude");
    m_defaultMissionSpeed = number(e, "missionDefaultSpeed");
    m_homeLatitude = number(e, "missionHomeLatitude");
    m_homeLongitude = number(e, "missionHomeLongitude");
    m_homeAltitude = number(e, "missionHomeAltitude");
    m_verticalPlanFlag = int(number(e, "verticalMission"));
    m_verticalScaleMax = number(e, "verticalRularScaleMaxValue");
    m_surveyCoordCount = integer(e, "surveyCoordCount");
    m_missionType = integer(e, "missionType");
    // A number: a radius of 2.5 m stays 2.5 m. Kept in the unit shown, like the altitudes.
    m_wpRadius = storedDistance(e, "wpRadius", station()->getDistanceUnit());
    m_vehicleType = text(e, "vehicleType");
    m_planeMinSpeed = number(e, "planeMinSpeed");
    m_planeMaxSpeed = number(e, "planeMaxSpeed");
    m_takeOffAltitude = storedDistance(e, "takeOffAltitude", station()->getDistanceUnit());
    m_landAltitude = storedDistance(e, "landAltitude", station()->getDistanceUnit());
    // The three points go only to the settings at the end, so locals are enough.
    const QGeoCoordinate takeOff = position(e, "takeOffLatitue", "takeOffLongitude");
    const QGeoCoordinate land = position(e, "landLatitue", "landLongitude");
    const QGeoCoordinate landAlt = position(e, "landAltLatitue", "landAltLongitude");
    m_turnaroundAngle = number(e, "turnaroundAngle");
    m_turnaroundDistance = number(e, "turnaroundDistance");

    if (m_missionType == PlanType::Waypoints) {
        m_roiLatitude = number(e, "ROIwaypointlatitude");
        m_roiLongitude = number(e, "ROIwaypointlongitude");
    } else if (m_missionType == PlanType::Survey) {
        readSurveyKeys(e, true);
        // The type stored with the plan decides here, as it tells whether the keys were written;
        // it has been read above. For other vehicles the four sides keep their earlier values.
        if (isPlane(m_vehicleType)) {
            for (int i = 0; i < 4; ++i)
                m_overshootLeadIn[i] = number(e, kOvershootLeadInKeys[i]);
        }
        SurveyPatternCreator::getInstance()->setEntryPointFromString(m_startingPoint);
    } else if (m_missionType == PlanType::Spraying) {
        readSprayingKeys(e, true);
        SurveyPatternController *controller = SurveyPatternController::getInstance();
        // The spraying members were filled by the call above; the controller gets them at once
        // instead of waiting for the common part below.
        controller->setSprayingHeadingStatus(m_sprayingHeadingLock);
        controller->setSprayingHeading(m_sprayLockHeading);
        SurveyPatternCreator::getInstance()->setEntryPointFromString(m_startingPoint);
        // Has no effect while the base MissionServices is serving, as its setter ignores the
        // value.
        MissionServices::current()->setSprayingOptimised(m_sprayingType);
    } else if (m_missionType == PlanType::Corridor) {
        readCorridorKeys(e);
    } else if (m_missionType == PlanType::Circular) {
        readCircularKeys(e);
        // The circle generator takes its whole shape from the file here: resize handle, point
        // count and radius, centre, first heading and edit flag.
        GenerateCircularMission *circle = GenerateCircularMission::getInstance();
        circle->setResizeIconCoord(QGeoCoordinate(m_resizeHandleLatitude, m_resizeHandleLongitude));
        circle->setWaypointCountAndCircleRadius(m_circlePointCount, m_circularRadius);
        // The stored centre is given both as the default and as the current one, so that the two
        // agree after a load.
        const QGeoCoordinate centre(m_circularCentreLatitude, m_circularCentreLongitude);
        circle->setDefaultCenterCoordOfCircle(centre);
        circle->setCenterCoordOfCircle(centre);
        circle->setCircleFirstPointDefaultHeading(m_circularFirstPointAngle);
        circle->setCircleCoordCount(m_circlePointCount);
        circle->setCircularMissionEditFlag(m_circularEditFlag);
        RegionOfInterest::getInstance()->setIsROIAdded(m_roiEnabled);
    }

    PlanSettings *s = settings();
    // Set aside before the conversion below, because the settings and setMissionStatistics() need
    // metres. With feet shown, a stored 30.48 stays 30.48 here while m_defaultMissionAltitude
    // becomes about 100.
    const double defaultAltitudeMeters = m_defaultMissionAltitude;
    m_defaultMissionAltitudeMeters = defaultAltitudeMeters;
    // Only the three values always read as metres are converted. The waypoint radius and the
    // take-off and landing altitudes already came through storedDistance() in the unit shown, and
    // a second conversion would scale them twice.
    if (feet()) {
        // Shown by the inverse of the factor that stored them, so that taking them back moves nothing.
        m_defaultMissionAltitude = Units::metersToDistance(m_defaultMissionAltitude, Units::Feet);
        m_turnaroundDistance = Units::metersToDistance(m_turnaroundDistance, Units::Feet);
        m_verticalScaleMax = Units::metersToDistance(m_verticalScaleMax, Units::Feet);
    }
    // Replaces the altitude read with the plan type's keys: from here on the survey altitude is
    // the mission altitude in the unit shown.
    m_surveyAltitude = m_defaultMissionAltitude;

    s->setMissionPlanType(m_missionType);
    // Takes the metre copy, not the member: after a load in feet the member holds about 100 for
    // 30.48 m, and the plan would be set to 100 m.
    s->setFlightAltitudeMeters(defaultAltitudeMeters);
    // The file holds m/s: the plan flies them as stored.
    s->setFlightSpeedMetersPerSecond(m_defaultMissionSpeed);
    s->setHomeLatLongAlt(m_homeLatitude, m_homeLongitude, m_homeAltitude);
    station()->setCameraTriggAtDistance(m_surveyCamTriggFlag);
    s->setROILatitude(m_roiLatitude);
    s->setROILongitude(m_roiLongitude);
    s->setPlaneFlightMinSpeed(m_planeMinSpeed);
    s->setPlaneFlightMaxSpeed(m_planeMaxSpeed);
    // A plan stored without a type was made for the vehicle the station knows; the vehicle's own
    // type is never replaced by the plan's (the plan view says so before an upload).
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    s->setVehicleTypeFromMissionStat(m_vehicleType.isEmpty() ? vehicle->getVehicleType() : m_vehicleType);
    // Gets the type exactly as stored, empty when the plan names none, while the settings above
    // get the vehicle's own type in that case.
    vehicle->takeVehicleTypeOfPlan(m_vehicleType);
    // The radius is in the unit shown by now, as are the two altitudes that follow.
    VehicleTypeManager::getInstance()->setWPRadiusParam(m_wpRadius);
    s->setTakeOffAltitude(m_takeOffAltitude);
    s->setLandAltitude(m_landAltitude);
    // A point stored as null is passed on as an unset coordinate, so the settings are told that
    // this plan has none.
    s->setTakeOffCoord(takeOff);
    s->setLandCoord(land);
    s->setLandAltCoord(landAlt);
    VerticalPlanGeneration::getInstance()->setVerticalPlanFlag(m_verticalPlanFlag);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(m_verticalScaleMax);
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(m_crossGridFlag);
    // The entry as it stands in the file, without the conversions made above.
    m_statisticsObject = e;
}

// Takes the first waypoint of Mission.json as home and as the source of the mission's altitude and
// speed. A first waypoint at latitude 12, longitude 77, altitude 50 and speed 5 gives home 12, 77,
// 50, a flight altitude of 50 m and 5 m/s. A missing file, one that does not parse or an empty
// waypoint list ends the method before any setting is touched.
void MissionStatistics::readMissionFileFallback()
{
    qDebug() << " MissionStatistics.json file not exists ";
    const QString path = SelectPlanBackend::getInstance()->getPlanName() + QStringLiteral("/Mission.json");
    qDebug() << "Reading Mission.json" << path;
    if (!QFile::exists(path))
        return;
    bool parsed = false;
    const QJsonObject root = parseObject(path, &parsed);
    // Checked before the root is kept, so a damaged file does not replace the object of an earlier
    // read.
    if (!parsed)
        return;
    m_statisticsFileObject = root;
    const QJsonArray waypoints = root.value(QStringLiteral("waypoints")).toArray();
    if (waypoints.isEmpty())
        return;
    const QJsonObject first = waypoints.at(0).toObject();
    m_homeLatitude = number(first, "lat");
    m_homeLongitude = number(first, "lon");
    m_defaultMissionSpeed = number(first, "speed");
    m_homeAltitude = number(first, "alt");
    // The file gives no separate mission altitude here, so the first waypoint's altitude serves
    // for both.
    m_defaultMissionAltitude = m_homeAltitude;

    PlanSettings *s = settings();
    s->setMissionPlanType(PlanType::Waypoints);
    s->setFlightAltitudeMeters(m_defaultMissionAltitude);
    // Both altitude members hold the same number after this way of loading; setMissionStatistics()
    // relies on the metre one.
    m_defaultMissionAltitudeMeters = m_defaultMissionAltitude;
    // The file holds m/s: the plan flies them as stored.
    s->setFlightSpeedMetersPerSecond(m_defaultMissionSpeed);
    s->setHomeLatLongAlt(m_homeLatitude, m_homeLongitude, m_homeAltitude);
    // Except for the altitude, the values are read back from the station and the settings, so this
    // must follow the setters above; it then shows what they hold, not what the file said.
    m_statisticsObject = QJsonObject{{QStringLiteral("missionType"), station()->getMissionPlanType()},
                                     {QStringLiteral("missionDefaultAltitude"), m_defaultMissionAltitude},
                                     {QStringLiteral("missionDefaultSpeed"), station()->getSpeedInMPS()},
                                     {QStringLiteral("missionHomeLatitude"), station()->getHomeLatitude()},
                                     {QStringLiteral("missionHomeLongitude"), station()->getHomeLongitude()},
                                     {QStringLiteral("missionHomeAltitude"), s->getHomeAltitude()}};
    qDebug() << "Values set to plan : " << m_statisticsObject;
}

// Puts the values kept by the last read into the settings again, without opening a file. It covers
// the common values only: the spraying controller, the circle and the entry point are not touched.
void MissionStatistics::setMissionStatistics()
{
    PlanSettings *s = settings();
    s->setMissionPlanType(m_missionType);
    // The metre copy is used because m_defaultMissionAltitude may have been turned into feet for
    // display.
    s->setFlightAltitudeMeters(m_defaultMissionAltitudeMeters);
    // The file holds m/s: the plan flies them as stored.
    s->setFlightSpeedMetersPerSecond(m_defaultMissionSpeed);
    s->setHomeLatLongAlt(m_homeLatitude, m_homeLongitude, m_homeAltitude);
    station()->setCameraTriggAtDistance(m_surveyCamTriggFlag);
    s->setPlaneFlightMinSpeed(m_planeMinSpeed);
    s->setPlaneFlightMaxSpeed(m_planeMaxSpeed);
    VerticalPlanGeneration::getInstance()->setVerticalPlanFlag(m_verticalPlanFlag);
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(m_verticalScaleMax);
}

// Gives the turnaround distance or, for a plane, one of its four sides, numbered as in
// kOvershootLeadInKeys. For a plane it is more than a getter: each call also writes all four
// stored sides into the survey creator.
double MissionStatistics::getTurnaroundDistance(int index)
{
    // The vehicle set in the station decides, and index plays no part for other vehicles. This
    // distance is in the unit shown after a load with the argument, unlike the sides below.
    if (!isPlane(station()->getVehicleTypeSetFromUI()))
        return m_turnaroundDistance;
    // The file holds the sides as the generator kept them, in metres whatever the display unit:
    // converting them as feet would shorten the lane ends of every plan saved in feet.
    SurveyPatternCreator *survey = SurveyPatternCreator::getInstance();
    // Runs before the index is checked, so even a call with index 4, which returns 0, restores the
    // four sides in the survey creator.
    for (int i = 0; i < 4; ++i)
        survey->setSurveyOvershootLeadIn(m_overshootLeadIn[i], i);
    if (index < 0 || index > 3) {
        qDebug() << "MissionStatistics: no overshoot or lead-in" << index;
        return 0;
    }
    return m_overshootLeadIn[index];
}
