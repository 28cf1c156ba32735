/*
 * Answers questions about plan folders and about the flight in progress. Plan queries append a
 * fixed file name to the folder path; the read-only ones that need contents go through the JSON
 * helpers, where a missing or damaged file becomes an empty object and so an empty text or 0. The
 * flight-time estimate also leaves distance, altitude and speed in members, which the header's
 * getters then return. Covered distance is a running sum between calls and has to be started with
 * flightTime 1.
 */
#include "logs/flightstatestics.h"

#include "base/jsonfile.h"
#include "base/localtext.h"
#include "base/savefile.h"
#include "base/worldlimits.h"
#include "link/uiupdater.h"
#include "logs/flightcontext.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

// The bytes of a plan file; none when it is missing or too large to be a plan. The plan list reads
// every plan of a project: one file of tens of megabytes would cost hundreds in the parse.
QByteArray readPlanFile(const QString &path)
{
    QFile file(path);
    // A missing file has size 0, so it passes this test and is caught by the failed open below.
    if (file.size() > WorldLimits::kMaxPlanFileBytes) {
        qWarning() << "FlightStatestics: file too large to be a plan" << path << file.size();
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    return file.readAll();
}

// The named array of a plan file; empty when the file is missing, too large or does not parse.
QJsonArray readPlanArray(const QString &path, const char *arrayName)
{
    const QJsonDocument doc = parseJsonDocument(readPlanFile(path));
    return doc.object().value(QLatin1String(arrayName)).toArray();
}

// An empty array gives an undefined value at 0, which converts to an empty object, so callers need
// no length check.
QJsonObject firstRecord(const QString &path, const char *arrayName)
{
    return readPlanArray(path, arrayName).at(0).toObject();
}

QString missionTypeName(int type)
{
    static const char *const names[] = {"Waypoint", "Survey", "Spraying", "Vertical Planning",
                                        "KML",      "Corridor", "Circular"};
    // The type is the position in the table: 3 is "Vertical Planning". A number outside 0 to 6
    // gives a null string.
    return type >= 0 && type <= 6 ? QString::fromLatin1(names[type]) : QString();
}

// Plan creation times as the plan creators write them, in the system and in the C locale, and
// the numeric form older plans used.
QDateTime readPlanDate(const QString &text)
{
    const QString written = QStringLiteral("MMM dd, yyyy  h:mm ap");
    // A date written under another system language fails here and gets a second chance with the C
    // locale's English month names. If all three readings fail, the result is invalid and the
    // caller has to test for that.
    QDateTime t = QLocale::system().toDateTime(text, written);
    if (!t.isValid())
        t = QLocale::c().toDateTime(text, written);
    if (!t.isValid())
        t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm"));
    return t;
}

} // namespace

FlightStatestics::FlightStatestics(QObject *parent) : QObject(parent) {}

FlightStatestics *FlightStatestics::getInstance()
{
    static FlightStatestics *instance = new FlightStatestics();
    return instance;
}

int FlightStatestics::getPlansCount(QString projectName)
{
    return QDir(projectName).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort).size();
}

void FlightStatestics::updateCompletedPlanStatus(QString planName)
{
    const QString path = planName + QStringLiteral("/planConfiguration.json");
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    file.close();
    const QJsonDocument doc = parseJsonDocument(bytes);
    if (doc.isNull()) {
        // A damaged file keeps what it holds; only a missing or empty one is written afresh.
        if (!bytes.trimmed().isEmpty())
            return;
    }
    QJsonArray records;
    const QJsonArray old = doc.object().value(QStringLiteral("projectDetails")).toArray();
    for (const QJsonValue &value : old) {
        QJsonObject record = value.toObject();
        // Makes these four keys present as text in each record: a missing key or a number becomes
        // an empty string. The record's other keys pass through.
        for (const char *key : {"projectName", "planName", "dateTime", "clientName"}) {
            const QString name = QLatin1String(key);
            record.insert(name, record.value(name).toString());
        }
        record.insert(QStringLiteral("planCompletedStatus"), 1);
        records.append(record);
    }
    QJsonObject top;
    top.insert(QStringLiteral("projectDetails"), records);
    if (!QFileInfo(planName).isDir())
        return;
    if (!saveFileAtomically(path, QJsonDocument(top).toJson(QJsonDocument::Indented)))
        qWarning() << "FlightStatestics: could not write" << path;
}

QString FlightStatestics::getPlanCreationDateTime(QString planName)
{
    qDebug() << "Plan Name: " << planName;
    return firstRecord(planName + QStringLiteral("/planConfiguration.json"), "projectDetails")
        .value(QStringLiteral("dateTime"))
        .toString();
}

// The argument is used as a plan folder's path. The fallback covers a missing file, record or key
// and an empty value.
QString FlightStatestics::getMissionVehicleType(QString vehicleType)
{
    const QString fallback = LocalText::value(QStringLiteral("quadCopter"));
    const QString path = vehicleType + QStringLiteral("/MissionStatistics.json");
    QString result = fallback;
    if (QFileInfo::exists(path)) {
        qDebug() << "file exists" << path;
        const QJsonObject record = firstRecord(path, "missionStatistics");
        qDebug() << "MissionStatistics read successfully" << record;
        result = record.value(QStringLiteral("vehicleType")).toString();
        if (result.isEmpty())
            result = fallback;
    }
    qDebug() << "vehicleType" << result;
    return result;
}

// A plan without the key reads as 0, the same as a missing file; updateCompletedPlanStatus writes
// the 1.
int FlightStatestics::isPlanCompleted(QString planName)
{
    return firstRecord(planName + QStringLiteral("/planConfiguration.json"), "projectDetails")
        .value(QStringLiteral("planCompletedStatus"))
        .toInt();
}

// Looks at Mission.json alone: 1 means that it exists and is not empty, not that it parses.
int FlightStatestics::isAllProjectFilePresent(QString planName)
{
    const QFileInfo mission(planName + QStringLiteral("/Mission.json"));
    return mission.exists() && mission.size() > 0 ? 1 : 0;
}

// Haversine formula on a sphere of radius 6371 km. For two points one degree of latitude apart on
// a meridian, h1 and c are both about 0.0087266, and 2 * c * 6371 gives about 111.19.
double FlightStatestics::calculateDistanceBetweenTwoGeoLocation(double sourceLatitude, double sourceLongitude,
                                                                 double destinationLatitude,
                                                                 double destinationLongitude)
{
    const double toRad = 0.017453292519943295;
    const float lat1 = static_cast<float>(sourceLatitude * toRad);
    const float lon1 = static_cast<float>(sourceLongitude * toRad);
    const float lat2 = static_cast<float>(destinationLatitude * toRad);
    const float lon2 = static_cast<float>(destinationLongitude * toRad);
    const float h1 = (lat2 - lat1) * 0.5f;
    const float h2 = (lon2 - lon1) * 0.5f;
    const float a = std::sin(h1) * std::sin(h1) + std::cos(lat1) * std::cos(lat2) * std::sin(h2) * std::sin(h2);
    const float c = std::atan2(std::sqrt(a), std::sqrt(1.0f - a));
    return static_cast<double>(2.0f * c * 6371.0f);
}

double FlightStatestics::getFlightCurrentAltitude()
{
    const double millimetres = UIUpdater::getInstance()->getRelativeAltitudeValue();
    // A reading of 12500 gives 12.5 for unit 0 (metres) and about 41.01 for unit 1 (feet); another
    // code gives 0.
    switch (FlightContext::current()->distanceUnit()) {
    case 0:
        return millimetres * 0.001;
    case 1:
        return millimetres * 0.00328084;
    default:
        return 0.0;
    }
}

double FlightStatestics::getFlightCurrentAltitudeInM()
{
    return UIUpdater::getInstance()->getRelativeAltitudeValue() * 0.001;
}

// Each call adds the leg from the position of the call before, so it has to be called regularly
// during a flight. The sum stays in metres and only the returned value is converted, so a change
// of unit does not disturb it.
double FlightStatestics::getFlightCoveredDistance(int flightTime)
{
    UIUpdater *vehicle = UIUpdater::getInstance();
    // Setting the previous position as well gives the first leg length 0, so nothing carries over
    // from an earlier flight.
    if (flightTime == 1) {
        m_coveredDistance = 0.0;
        m_previousLatitude = m_currentLatitude = vehicle->getGPSLatitudeValue();
        m_previousLongitude = m_currentLongitude = vehicle->getGPSLongitudeValue();
    }
    m_currentLatitude = vehicle->getGPSLatitudeValue();
    m_currentLongitude = vehicle->getGPSLongitudeValue();
    // 0, 0 is the position before the first fix: a leg to or from it was never flown.
    const bool previousFix = m_previousLatitude != 0.0 || m_previousLongitude != 0.0;
    const bool currentFix = m_currentLatitude != 0.0 || m_currentLongitude != 0.0;
    if (previousFix && currentFix)
        m_coveredDistance += calculateDistanceBetweenTwoGeoLocation(m_previousLatitude, m_previousLongitude,
                                                                    m_currentLatitude, m_currentLongitude)
                             * 1000.0;
    // Moves on even when the leg was skipped: after a gap at 0, 0 counting resumes from the next
    // valid position, and the stretch across the gap is left out.
    m_previousLatitude = m_currentLatitude;
    m_previousLongitude = m_currentLongitude;
    switch (FlightContext::current()->distanceUnit()) {
    case 0:
        return m_coveredDistance;
    case 1:
        return FlightContext::current()->metersToFeet(m_coveredDistance);
    default:
        return 0.0;
    }
}

QString FlightStatestics::getFlightCoveredTime(double flightTime)
{
    if (!std::isfinite(flightTime))
        flightTime = 0.0;
    // fmod comes first so that a huge value still fits the integer: 90061.7 becomes 3661, shown as
    // 01:01:01.
    const qint64 seconds = qint64(std::trunc(std::fmod(flightTime, 86400.0)));
    // The % operator keeps the sign, so a negative time is wrapped into the day: -1 becomes 86399,
    // or 23:59:59.
    const qint64 ofDay = ((seconds % 86400) + 86400) % 86400;
    return QTime(0, 0).addSecs(int(ofDay)).toString(QStringLiteral("hh:mm:ss"));
}

qlonglong FlightStatestics::getTimeStampSec(qlonglong flightTime)
{
    const qlonglong now = QDateTime::currentMSecsSinceEpoch();
    return flightTime > 0 ? (now - flightTime) / 1000 : now / 1000;
}

// Sums leg length over speed, using the speed of the waypoint flown to. A first waypoint at
// altitude 30 and speed 5 takes 30 / 5 = 6 s; a second, 100 m away at altitude 40 and speed 5,
// adds (10 + 100) / 5 = 22 s.
FlightStatestics::MissionFigures FlightStatestics::readMissionFigures(const QString &path)
{
    MissionFigures figures;
    const QJsonDocument doc = parseJsonDocument(readPlanFile(path));
    if (doc.isNull()) {
        return figures;
    }
    const QJsonArray waypoints = doc.object().value(QStringLiteral("waypoints")).toArray();
    double prevLat = 0.0;
    double prevLon = 0.0;
    double prevAlt = 0.0;
    for (int i = 0; i < waypoints.size(); ++i) {
        const QJsonObject wp = waypoints.at(i).toObject();
        const double lat = wp.value(QStringLiteral("lat")).toDouble();
        const double lon = wp.value(QStringLiteral("lon")).toDouble();
        const double alt = wp.value(QStringLiteral("alt")).toDouble();
        const double speed = wp.value(QStringLiteral("speed")).toDouble();
        // The first point is measured from itself, which leaves only its climb from altitude 0.
        if (i == 0) {
            prevLat = lat;
            prevLon = lon;
        }
        const double d = calculateDistanceBetweenTwoGeoLocation(prevLat, prevLon, lat, lon) * 1000.0;
        // Climb and ground distance are added, as if flown one after the other.
        const double leg = std::fabs(prevAlt - alt) + d;
        if (leg > 0.0 && speed > 0.0)
            figures.seconds += leg / speed;
        prevLat = lat;
        prevLon = lon;
        prevAlt = alt;
        // A waypoint at 1 or below, or without the key, leaves the earlier value standing. Speed
        // follows the same rule.
        if (alt > 1.0) {
            figures.hasAltitude = true;
            figures.altitude = alt;
        }
        if (speed > 1.0) {
            figures.hasSpeed = true;
            figures.speed = speed;
        }
        figures.hasLeg = true;
        // Overwritten each round, so the leg to the last waypoint remains, not a sum.
        figures.lastLeg = leg;
    }
    return figures;
}

double FlightStatestics::estimateFlightTime(const QString &path)
{
    // The plan list asks for every plan on every load; a plan of a million points takes over a
    // second to parse, so a file is read again only once it has changed.
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    // Size and time are taken before the file is read, so a rewrite during the reading shows up as
    // a difference at the next call.
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.lastModified();
    auto it = m_missionFigures.constFind(key);
    if (it == m_missionFigures.constEnd() || !it->settled || it->size != size || it->modified != modified
        || size < 0) {
        MissionFigures figures = readMissionFigures(path);
        figures.size = size;
        figures.modified = modified;
        // A file saved at 10:00:00 and read at 10:00:01 is read again next time; one read at
        // 10:00:05 is kept until its size or time changes.
        figures.settled = modified.isValid() && modified.secsTo(QDateTime::currentDateTime()) >= 2;
        // Plan folders come and go; a long session must not keep every one it ever listed.
        if (m_missionFigures.size() >= 4096)
            m_missionFigures.clear();
        // The old iterator is not valid after clear() or insert(), so it is taken anew here.
        it = m_missionFigures.insert(key, figures);
    }
    const MissionFigures &figures = *it;
    // Set from a stored result too, as another plan may have been estimated in between.
    m_approximateFlightTime = figures.seconds;
    if (figures.hasLeg)
        m_flightTotalDistance = figures.lastLeg;
    if (figures.hasAltitude)
        m_currentFlightAltitude = figures.altitude;
    if (figures.hasSpeed)
        m_currentFlightSpeed = figures.speed;
    return m_approximateFlightTime;
}

double FlightStatestics::getFlightApproximateTime(QString planName)
{
    const double seconds = estimateFlightTime(planName + QStringLiteral("/Mission.json"));
    const double minutes = seconds > 0.0 ? seconds / 60.0 : 0.0;
    // Rounds by way of text: 754 s is 12.5667 minutes and gives 12.6.
    return QString::number(minutes, 'g', 3).toDouble();
}

QString FlightStatestics::getMisssionType(QString planName)
{
    const QString path = planName + QStringLiteral("/MissionStatistics.json");
    int type = 0;
    if (QFileInfo::exists(path)) {
        const QJsonObject record = firstRecord(path, "missionStatistics");
        // The verticalMission flag outranks missionType. With neither key the type is 0,
        // "Waypoint", as it is without the file.
        type = record.value(QStringLiteral("verticalMission")).toInt() == 1
                   ? 3
                   : record.value(QStringLiteral("missionType")).toInt();
    }
    qDebug() << "m=" << type;
    return missionTypeName(type);
}

QString FlightStatestics::getLatestPlanIcon(QString projectName)
{
    QString result;
    QDateTime latest;
    bool first = true;
    const QStringList folders = QDir(projectName).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                                            QDir::NoSort);
    // The first folder is taken whatever its date. With an unreadable date, 5 January and 3
    // January in turn, the second folder wins. Equal dates keep the one found first, in the
    // unsorted order of the listing.
    for (const QString &folder : folders) {
        const QString path = projectName + QLatin1Char('/') + folder;
        const QDateTime created = readPlanDate(getPlanCreationDateTime(path));
        // An unreadable date is earlier than every readable one.
        if (first || (created.isValid() && (!latest.isValid() || created > latest))) {
            latest = created;
            result = path;
            first = false;
        }
    }
    return result;
}

// The file's presence alone decides; its contents are not read.
QString FlightStatestics::remarkStatusString(QString planName)
{
    return QFileInfo::exists(planName + QStringLiteral("/ResumeMission.json")) ? QStringLiteral("Yes")
                                                                                : QStringLiteral("No");
}
