// MyListModel: handing the plan over, the plan files "Mission.json" and "Corridor.json", opening a plan.

#include "base/plandefaults.h"
#include "base/stationunits.h"
#include "mission/flightdefaults.h"
#include "mission/missionactionsettings.h"
#include "mission/missioncamera.h"
#include "mission/mylistmodel.h"
#include "mission/npntpermission.h"

#include "base/plantype.h"
#include "base/savefile.h"
#include "base/units.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mission/filemissionopen.h"
#include "mission/generatecircularmission.h"
#include "mission/missionstatistics.h"
#include "mission/selectplanbackend.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

int planType()
{
    return PlanDefaults::current()->getMissionPlanType();
}

QJsonObject positionObject(const WaypointData &row)
{
    // What flies, unrounded: a value typed in feet or km/h comes back as it was typed.
    return QJsonObject{{QStringLiteral("lat"), row.latitude()},
                       {QStringLiteral("lon"), row.longitude()},
                       {QStringLiteral("alt"), row.altitudeMeters()},
                       {QStringLiteral("speed"), row.speedMps()}};
}

QJsonObject waypointObject(const WaypointData &row, bool gimbal, bool delay, int cameraAction)
{
    QJsonObject o = positionObject(row);
    o.insert(QStringLiteral("gimbalStatus"), gimbal ? 1 : 0);
    o.insert(QStringLiteral("gimbalPitch"), gimbal ? row.gimbalPitchDegrees() : 0.0);
    o.insert(QStringLiteral("gimbalYaw"), gimbal ? row.gimbalYawDegrees() : 0.0);
    o.insert(QStringLiteral("gimbalRoll"), gimbal ? row.gimbalRollDegrees() : 0.0);
    o.insert(QStringLiteral("delayStatus"), delay ? 1 : 0);
    o.insert(QStringLiteral("delaySeconds"), delay ? row.hoverSeconds() : 0.0);
    const bool photo = row.cameraAction() != WaypointData::CameraAction::None;
    o.insert(QStringLiteral("cameraAction"), int(row.cameraAction()));
    o.insert(QStringLiteral("camera"), photo ? cameraAction : 0);
    return o;
}

bool writeWaypoints(const QString &path, const QJsonArray &waypoints)
{
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("waypoints"), waypoints}}).toJson();
    QString error;
    if (saveFileAtomically(path, bytes, &error))
        return true;
    qDebug() << "MyListModel: plan file not written" << path << error;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Hand-over

WaypointData MyListModel::generatedRow(const QGeoCoordinate &point, const QString &coordType,
                                       const WaypointData *like) const
{
    WaypointData row;
    row.setPosition(point);
    row.setCoordType(coordType);
    const Units::Distance distanceUnit = Units::distanceUnitOf(StationUnits::current()->getDistanceUnit());
    const Units::Speed speedUnit = Units::speedUnitOf(StationUnits::current()->getSpeedUnit());
    if (like) {
        row.setAltitudeShown(like->getAltitude(), like->altitudeMeters(), distanceUnit);
        row.setSpeedShown(like->getSpeed(), like->speedMps(), speedUnit);
        return row;
    }
    // Shown as the plan's defaults read; flown as the settings hold them in SI, so that what flies
    // does not pass through the display rounding.
    const QString altitude = QString::number(PlanDefaults::current()->getFlightAltitude(), 'g', 6);
    const QString speed = QString::number(PlanDefaults::current()->getFlightSpeed(), 'g', 6);
    if (distanceUnit == Units::Meters)
        row.setAltitude(altitude, Units::Meters);
    else
        row.setAltitudeShown(altitude, FlightDefaults::current()->getFlightAltitudeMeters(), distanceUnit);
    if (speedUnit == Units::MetersPerSecond)
        row.setSpeed(speed, Units::MetersPerSecond);
    else
        row.setSpeedShown(speed, PlanDefaults::current()->getSpeedInMPS(), speedUnit);
    row.setCoordType(coordType);
    return row;
}

void MyListModel::rebuildUploadList(const QList<QGeoCoordinate> &points, const QList<int> *kinds,
                                    const WaypointData *like)
{
    m_uploadList.clear();
    m_uploadList.reserve(points.size());
    for (int i = 0; i < points.size(); ++i) {
        // Run-up points inserted by the turn distance have no kind of their own: they connect.
        const QString kind = kinds ? QString::number(kinds->value(i, 0)) : QString();
        if (kinds)
            qDebug() << "waypointUpload coord type..." << kind;
        m_uploadList.append(generatedRow(points.at(i), kind, like));
    }
}

QList<QGeoCoordinate> MyListModel::coordinatesOf(const QList<WaypointData> &rows)
{
    QList<QGeoCoordinate> points;
    points.reserve(rows.size());
    for (const WaypointData &row : rows)
        points.append(QGeoCoordinate(row.latitude(), row.longitude(), row.getAltitude().toDouble()));
    return points;
}

QList<WaypointData> MyListModel::missionUploadRows()
{
    switch (planType()) {
    case PlanType::Survey:
    case PlanType::Spraying: {
        SurveyPatternCreator *survey = SurveyPatternCreator::getInstance();
        const QList<int> kinds = survey->coordTypeList();
        rebuildUploadList(survey->surveyWaypointList(), &kinds);
        return m_uploadList;
    }
    case PlanType::Corridor:
        rebuildUploadList(CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan(), nullptr);
        return m_uploadList;
    case PlanType::Circular:
        qDebug() << "circular mission type ";
        rebuildUploadList(GenerateCircularMission::getInstance()->ring(), nullptr,
                          m_rows.isEmpty() ? nullptr : &m_rows.first());
        return m_uploadList;
    default:
        return m_rows;
    }
}

QList<QGeoCoordinate> MyListModel::missionPoints() const
{
    QList<QGeoCoordinate> points;
    switch (planType()) {
    case PlanType::Survey:
    case PlanType::Spraying:
        points = SurveyPatternCreator::getInstance()->surveyWaypointList();
        break;
    case PlanType::Corridor:
        points = CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan();
        break;
    case PlanType::Circular:
        points = GenerateCircularMission::getInstance()->ring();
        break;
    default:
        break;
    }
    // A generator holding no points yet: the rows are what the map shows.
    if (points.isEmpty()) {
        points.reserve(m_rows.size());
        for (const WaypointData &row : m_rows) {
            if (row.hasPosition())
                points.append(row.position());
        }
    }
    return points;
}

int MyListModel::waypointUpload()
{
    // Distance triggering left on by an earlier survey would fire the camera along this mission.
    MissionCamera::current()->resetCameraTriggerDistance();
    if (m_rows.isEmpty())
        return 0;
    const QList<WaypointData> rows = missionUploadRows();
    // A generated plan whose generator holds no points has no first row to return to.
    if (rows.isEmpty()) {
        emit showWaypointMessageBox();
        return 0;
    }
    emit waypointUploadSignal();
    qDebug() << " emit waypointUploadSignal........" << planType();
    MavlinkAdapter::getInstance()->writeMissionCount(rows);
    return 1;
}

void MyListModel::waypointDownload()
{
    MySerialPort::getInstance()->m_missionDownloadRequested = true;
    MavlinkAdapter::getInstance()->requestMissionCount();
}

void MyListModel::addDownloadedAssets()
{
    // The link keeps no list of downloaded rows: a download reaches this list item by item through
    // addAsset from the receive path. The copy is therefore empty and nothing is added here.
    m_openedPlanList.clear();
    qDebug() << "in addDownloadedAssets...." << m_openedPlanList.size();
}

double MyListModel::updatePlanUplaodProgressvalue(int n)
{
    const int items = MavlinkAdapter::getInstance()->missionList().size();
    m_uploadProgress = items > 0 ? double(n) / items : 0.0;
    return m_uploadProgress;
}

int MyListModel::npntUpdateWaypointUpload()
{
    if (m_rows.isEmpty()) {
        emit showWaypointMessageBox();
        return 0;
    }
    WaypointData home = m_rows.first();
    QList<QGeoCoordinate> plan;
    const int type = planType();
    if (type == PlanType::Survey || type == PlanType::Spraying || type == PlanType::Corridor) {
        const QList<QGeoCoordinate> points = type == PlanType::Corridor
            ? CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan()
            : SurveyPatternCreator::getInstance()->surveyWaypointList();
        // A generated plan without points has no first point to return to.
        if (points.isEmpty()) {
            emit showWaypointMessageBox();
            return 0;
        }
        rebuildUploadList(points, nullptr);
        home = m_uploadList.first();
        plan = coordinatesOf(m_uploadList);
    } else if (type == PlanType::Circular) {
        m_uploadList = m_rows;
        const WaypointData &first = m_rows.first();
        m_uploadList.append(
            generatedRow(first.position(), QString(), &first));
        plan = coordinatesOf(m_uploadList);
    } else {
        plan = coordinatesOf(m_rows);
    }
    NpntPermission::current()->setPermissionReturnPoint(home.latitude(), home.longitude());
    NpntPermission::current()->setPermissionPlan(plan);
    return 1;
}

// ---------------------------------------------------------------------------
// Plan files

bool MyListModel::saveFile(QString m_FilePath, int cameraAction)
{
    const QString resumeFile = SelectPlanBackend::getInstance()->getPlanName() + QStringLiteral("/ResumeMission.json");
    QJsonArray waypoints;
    const int type = planType();
    const bool gimbal = MissionActionSettings::current()->getGimbalAction();
    const bool delay = MissionActionSettings::current()->getDoDelayAction();
    if (type == PlanType::Survey || type == PlanType::Spraying) {
        // The waypoint rows hold only the pattern's ends; the whole pattern is in the upload list,
        // rebuilt from the generator's points by the hand-over that precedes a save.
        // The kinds come from the generator: the hand-over before a save rebuilds the rows without them.
        const QList<int> kinds = SurveyPatternCreator::getInstance()->coordTypeList();
        for (int i = 0; i < m_uploadList.size(); ++i) {
            QJsonObject o = positionObject(m_uploadList.at(i));
            o.insert(QStringLiteral("coordType"), kinds.value(i, m_uploadList.at(i).getCoordType().toInt()));
            waypoints.append(o);
        }
    } else {
        for (const WaypointData &row : qAsConst(m_rows))
            waypoints.append(waypointObject(row, gimbal, delay, cameraAction));
        // The stored circle ends where it began.
        if (type == PlanType::Circular && !m_rows.isEmpty())
            waypoints.append(positionObject(m_rows.first()));
    }
    if (!writeWaypoints(m_FilePath, waypoints))
        return false;
    // A resume point belongs to the mission it was taken from; it goes only once the new mission is stored.
    if (QFile::exists(resumeFile) && !QFile::remove(resumeFile))
        qDebug() << "MyListModel: cannot remove" << resumeFile;
    return true;
}

bool MyListModel::saveCorridorFile(QString m_FilePath)
{
    if (planType() != PlanType::Corridor) {
        if (QFile::exists(m_FilePath) && !QFile::remove(m_FilePath))
            qDebug() << "MyListModel: cannot remove" << m_FilePath;
        return false;
    }
    // The upload list holds the corridor's lane points, rebuilt by the hand-over that precedes a save.
    QJsonArray lanes;
    for (const WaypointData &row : qAsConst(m_uploadList))
        lanes.append(positionObject(row));
    return writeWaypoints(m_FilePath, lanes);
}

void MyListModel::addOpenAssest()
{
    m_openedPlanList.clear();
    beginResetModel();
    m_rows.clear();
    endResetModel();

    m_openedPlanList = FileMissionOpen::getInstance()->m_missionItems;
    const int length = m_openedPlanList.size();
    // The closing object of a stored circle is not a row of its own.
    const int n = planType() == PlanType::Circular ? length - 1 : length;
    QList<int> positions;
    if (MissionStatistics::getInstance()->getSurvayCoordCount() != 0) {
        // A saved survey keeps only its first and last point as rows; the pattern is regenerated.
        for (int p : {0, length - 1}) {
            if (p >= 0 && p < n && !positions.contains(p))
                positions.append(p);
        }
    } else {
        for (int p = 0; p < n; ++p)
            positions.append(p);
    }

    for (int p : qAsConst(positions)) {
        const WaypointData &item = m_openedPlanList.at(p);
        if (p == positions.first()) {
            NpntPermission::current()->setPermissionReturnPoint(item.latitude(), item.longitude());
            m_flightSpeedFromFile = item.getSpeed().toDouble();
            m_flightAltitudeFromFile = item.getAltitude();
        }
        // The file holds metres and m/s: they fly as stored, shown in the display units.
        appendRow(item);
    }
}

QString MyListModel::getCountOfWaypoints()
{
    return QStringLiteral("Waypoints ") + QString::number(m_openedPlanList.size()) + QStringLiteral(" Stops");
}

double MyListModel::getFirstWaypointLatitude()
{
    return m_openedPlanList.isEmpty() ? 0.0 : m_openedPlanList.first().latitude();
}

double MyListModel::getFirstWaypointLongitude()
{
    return m_openedPlanList.isEmpty() ? 0.0 : m_openedPlanList.first().longitude();
}

QString MyListModel::fileUrlToPath(QString url)
{
    // "file:///C:/..." names a drive: the text after the scheme is the path as it stands.
    static const QRegularExpression drive(QStringLiteral("^file:///[A-Za-z]:"));
    if (drive.match(url).hasMatch())
        return url.remove(QStringLiteral("file:///"));
    if (url.startsWith(QLatin1String("file:")))
        return QUrl(url).toLocalFile();
    return url;
}

QString MyListModel::getJSONFile(QString jsonFile)
{
    return fileUrlToPath(jsonFile);
}
