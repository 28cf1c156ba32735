#include "mission/mylistmodel.h"

#include "base/plandefaults.h"
#include "base/plantype.h"
#include "base/stationunits.h"
#include "base/textroletable.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "link/mavlinkadapter.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/planlists.h"

#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <cmath>

namespace {

const TextRoleTable<WaypointData> &roles()
{
    static const TextRoleTable<WaypointData> table{
        {MyListModel::LatitudeRole, "latitude", &WaypointData::getLatitude, &WaypointData::setLatitude},
        {MyListModel::LongitudeRole, "longitude", &WaypointData::getLongitude, &WaypointData::setLongitude},
        {MyListModel::AltitudeRole, "altitude", &WaypointData::getAltitude, &WaypointData::setAltitudeText},
        {MyListModel::IndexDataRole, "indexData", &WaypointData::getIndex, &WaypointData::setIndex},
        {MyListModel::FlightSpeedRole, "flightSpeed", &WaypointData::getSpeed, &WaypointData::setSpeedText},
        {MyListModel::GimbalPitchRole, "gimbalPitch", &WaypointData::getGimbalPitch, &WaypointData::setGimbalPitch},
        {MyListModel::GimbalYawRole, "gimbalYaw", &WaypointData::getGimbalYaw, &WaypointData::setGimbalYaw},
        {MyListModel::GimbalRollRole, "gimbalRoll", &WaypointData::getGimbalRoll, &WaypointData::setGimbalRoll},
        {MyListModel::CameraActionRole, "cameraAction", &WaypointData::getCameraAction,
         &WaypointData::setCameraAction},
        {MyListModel::CoordTypeRole, "coordType", &WaypointData::getCoordType, &WaypointData::setCoordType},
    };
    return table;
}

} // namespace

MyListModel::MyListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant MyListModel::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rows, index, role);
}

bool MyListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rows, index, value, role, false);
}

QHash<int, QByteArray> MyListModel::roleNames() const
{
    return roles().roleNames();
}

bool MyListModel::inRange(int listIndex) const
{
    if (listIndex >= 0 && listIndex < m_rows.size())
        return true;
    qDebug() << "MyListModel: index out of range" << listIndex;
    return false;
}

// ---------------------------------------------------------------------------
// Adding rows

WaypointData MyListModel::buildRow(const QGeoCoordinate &coord, const QString &altitude, const QString &speed,
                                   const QString &index, const QString &gimbalPitch, const QString &gimbalYaw,
                                   const QString &gimbalRoll, const QString &hoverTime, const QString &coordType,
                                   const QString &cameraAction) const
{
    WaypointData row;
    row.setPosition(coord);
    row.setAltitude(altitude, StationUnits::current()->getDistanceUnit());
    row.setIndex(index);
    row.setSpeed(speed, StationUnits::current()->getSpeedUnit());
    row.setGimbalPitch(gimbalPitch);
    row.setGimbalYaw(gimbalYaw);
    row.setGimbalRoll(gimbalRoll);
    row.setDoConditionalDelay(hoverTime);
    row.setCoordType(coordType);
    row.setCameraAction(cameraAction);
    return row;
}

bool MyListModel::acceptableAltitude(const QString &altitude) const
{
    // An altitude that is not a number reads as 0, as everywhere in the rows.
    bool ok = false;
    const double value = altitude.toDouble(&ok);
    const int unit = StationUnits::current()->getDistanceUnit();
    if (!ok || WorldLimits::validAltitudeMeters(Units::distanceToMeters(value, unit)))
        return true;
    qDebug() << "MyListModel: altitude outside the world refused" << altitude;
    return false;
}

bool MyListModel::acceptable(const QGeoCoordinate &coord, const QString &altitude) const
{
    if (!WorldLimits::validPosition(coord.latitude(), coord.longitude())) {
        qDebug() << "MyListModel: point outside the world refused" << coord;
        return false;
    }
    return acceptableAltitude(altitude);
}

void MyListModel::appendRow(const WaypointData &row)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(row);
    endInsertRows();
}

bool MyListModel::addAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name, QString gimbalPitch,
                           QString gimbalYaw, QString gimbalRoll, QString hoverTime, QString coordType,
                           QString cameraAction)
{
    Q_UNUSED(name)
    if (!acceptable(coord, altitude))
        return false;
    ++m_rowCounter;
    appendRow(buildRow(coord, altitude, speed, QString::number(m_rowCounter), gimbalPitch, gimbalYaw, gimbalRoll,
                       hoverTime, coordType, cameraAction));
    return true;
}

void MyListModel::addMetricAsset(const WaypointData &item)
{
    const double altitudeMeters = item.altitudeMeters();
    if (!WorldLimits::validPosition(item.latitude(), item.longitude())
        || !WorldLimits::validAltitudeMeters(altitudeMeters)) {
        qDebug() << "MyListModel: point outside the world refused" << item.getLatitude() << item.getLongitude()
                 << altitudeMeters;
        return;
    }
    ++m_rowCounter;
    WaypointData row = buildRow(item.position(),
                                QString(), QString(), QString::number(m_rowCounter), item.getGimbalPitch(),
                                item.getGimbalYaw(), item.getGimbalRoll(), item.getDoConditionalDelay(),
                                item.getCoordType(), item.getCameraAction());
    // The values fly as read and are shown in the display units, so that a save and reopen does not
    // move the plan by the rounding of a display form.
    row.setAltitudeMeters(altitudeMeters, StationUnits::current()->getDistanceUnit());
    if (!item.getSpeedInMetersPerSecond().isEmpty())
        row.setSpeedMps(item.speedMps(), StationUnits::current()->getSpeedUnit());
    appendRow(row);
}

bool MyListModel::addHomeAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                               QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                               QString coordType, QString cameraAction)
{
    Q_UNUSED(name)
    // The counter stays 0 after the home row, so the list itself tells that it is already there.
    if (m_rowCounter != 0 || !m_rows.isEmpty())
        return true;
    if (!acceptable(coord, altitude))
        return false;
    appendRow(buildRow(coord, altitude, speed, QStringLiteral("0"), gimbalPitch, gimbalYaw, gimbalRoll, hoverTime,
                       coordType, cameraAction));
    return true;
}

bool MyListModel::addSurveyPatternAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                        QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                                        QString coordType, QString cameraAction)
{
    if (m_rowCounter != 0)
        return addAsset(coord, altitude, speed, name, gimbalPitch, gimbalYaw, gimbalRoll, hoverTime, coordType,
                        cameraAction);
    addHomeAsset(coord, QString(), QString(), QStringLiteral("name"), QString(), QString(), QString(), QString(),
                 QString(), QString());
    return false;
}

int MyListModel::checkMylistIsEmpty(QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                    QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                                    QString coordType, QString cameraAction)
{
    Q_UNUSED(name)
    if (!m_rows.isEmpty())
        return m_rows.size();
    addHomeAsset(coord, altitude, speed, QStringLiteral("coord"), gimbalPitch, gimbalYaw, gimbalRoll, hoverTime,
                 coordType, cameraAction);
    PlanLists::shared().pathController.addHomeGeoCoordinates(coord);
    return m_rows.size();
}

void MyListModel::addMidPathCoordIntoListAtIndex(QGeoCoordinate coord, QString altitude, int index)
{
    if (index < 0 || index > m_rows.size()) {
        qDebug() << "MyListModel: addMidPathCoordIntoListAtIndex index out of range" << index;
        return;
    }
    if (!acceptable(coord, altitude))
        return;
    ++m_rowCounter;
    WaypointData row;
    row.setPosition(coord);
    row.setAltitude(altitude, StationUnits::current()->getDistanceUnit());
    row.setIndex(QString::number(index));
    beginInsertRows(QModelIndex(), index, index);
    m_rows.insert(index, row);
    endInsertRows();
}

void MyListModel::refreshListModel(int index, QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                   QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                                   QString coordType, QString cameraAction)
{
    Q_UNUSED(name)
    if (!inRange(index) || !acceptable(coord, altitude))
        return;
    m_rows[index] = buildRow(coord, altitude, speed, QString::number(index), gimbalPitch, gimbalYaw, gimbalRoll,
                             hoverTime, coordType, cameraAction);
    emit modelDataChanged();
}

void MyListModel::showInDisplayUnits()
{
    if (m_rows.isEmpty())
        return;
    const int distanceUnit = StationUnits::current()->getDistanceUnit();
    const int speedUnit = StationUnits::current()->getSpeedUnit();
    for (WaypointData &row : m_rows)
        row.showInUnits(distanceUnit, speedUnit);
    emit dataChanged(index(0), index(m_rows.size() - 1), {AltitudeRole, FlightSpeedRole});
    emit modelDataChanged();
}

// ---------------------------------------------------------------------------
// Removing rows

void MyListModel::removeAssetAtIndex(int index)
{
    // Out of range nothing is removed, so the counter that numbers the rows must not move either.
    if (!inRange(index))
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
    --m_rowCounter;
    emit modelDataChanged();
}

void MyListModel::clearData()
{
    clearDataMarkers();
    MavlinkAdapter::getInstance()->clearMissionAll();
}

void MyListModel::clearDataMarkers()
{
    m_rowCounter = 0;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------
// Editing rows by index

void MyListModel::setNewAltitudeToWaypoint(QString newAltitude, int listIndex)
{
    if (inRange(listIndex) && acceptableAltitude(newAltitude))
        m_rows[listIndex].setAltitude(newAltitude, StationUnits::current()->getDistanceUnit());
}

void MyListModel::setNewSpeedToWaypoint(QString newSpeed, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setSpeed(newSpeed, StationUnits::current()->getSpeedUnit());
}

void MyListModel::setNewGimbalPitchToWaypoint(QString value, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setGimbalPitch(value);
}

void MyListModel::setNewGimbalYawToWaypoint(QString value, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setGimbalYaw(value);
}

void MyListModel::setNewGimbalRollToWaypoint(QString value, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setGimbalRoll(value);
}

void MyListModel::setNewDoConditionalDelay(QString value, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setDoConditionalDelay(value);
}

void MyListModel::setNewCameraActionToWaypoint(QString value, int listIndex)
{
    if (inRange(listIndex))
        m_rows[listIndex].setCameraAction(value);
}

void MyListModel::setNewAltitudeToSurveyPlan(QString newAltitude)
{
    if (!acceptableAltitude(newAltitude))
        return;
    const int unit = StationUnits::current()->getDistanceUnit();
    for (WaypointData &row : m_rows)
        row.setAltitude(newAltitude, unit);
}

// ---------------------------------------------------------------------------
// Reading rows by index

int MyListModel::getListCount()
{
    return m_rows.size();
}

double MyListModel::getLatitudeFromList(int listIndex)
{
    // A row without a position reads as 0, as its empty text always did.
    const double degrees = inRange(listIndex) ? m_rows.at(listIndex).latitude() : 0.0;
    return std::isfinite(degrees) ? degrees : 0.0;
}

double MyListModel::getLongitudeFromList(int listIndex)
{
    // A row without a position reads as 0, as its empty text always did.
    const double degrees = inRange(listIndex) ? m_rows.at(listIndex).longitude() : 0.0;
    return std::isfinite(degrees) ? degrees : 0.0;
}

double MyListModel::getAltitudeFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getAltitude().toDouble() : 0.0;
}

float MyListModel::getSpeedFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getSpeed().toFloat() : 0.0f;
}

float MyListModel::getDoConditionalDelayFromList(int listIndex)
{
    return inRange(listIndex) ? float(m_rows.at(listIndex).delaySeconds()) : 0.0f;
}

float MyListModel::getGimbalRollFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getGimbalRoll().toFloat() : 0.0f;
}

float MyListModel::getGimbalPitchFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getGimbalPitch().toFloat() : 0.0f;
}

float MyListModel::getGimbalYawFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getGimbalYaw().toFloat() : 0.0f;
}

float MyListModel::getCameraActionFromList(int listIndex)
{
    return inRange(listIndex) ? m_rows.at(listIndex).getCameraAction().toFloat() : 0.0f;
}

float MyListModel::getCoordTypeFromList(int listIndex)
{
    return inRange(listIndex) ? float(m_rows.at(listIndex).getCoordType().toInt()) : 0.0f;
}

void MyListModel::setListmodelToUpdatedValue(int listUpdate)
{
    m_listUpdatedValue = listUpdate;
}

int MyListModel::getListmodelToUpdatedValue()
{
    return m_listUpdatedValue;
}

// ---------------------------------------------------------------------------
// Measuring

double MyListModel::pathMeters(const QList<QGeoCoordinate> &points)
{
    double km = 0;
    for (int i = 1; i < points.size(); ++i) {
        const QGeoCoordinate &a = points.at(i - 1);
        const QGeoCoordinate &b = points.at(i);
        km += MissionHelper::legKilometresSinglePrecision(a.latitude(), a.longitude(), b.latitude(), b.longitude());
    }
    return km * 1000.0;
}

double MyListModel::printGeoCoordinates()
{
    QList<QGeoCoordinate> points;
    points.reserve(m_rows.size());
    for (const WaypointData &row : qAsConst(m_rows))
        points.append(QGeoCoordinate(row.latitude(), row.longitude(), row.getAltitude().toDouble()));

    MissionDirection &arrows = PlanLists::shared().missionDirection;
    const int planType = PlanDefaults::current()->getMissionPlanType();
    if (planType == PlanType::Waypoints) {
        arrows.clearSurveyMidCoord();
        arrows.calcMidCoordinates(points);
    } else if (planType == PlanType::Vertical) {
        arrows.clearSurveyMidCoord();
    }

    if (points.size() < 2)
        return 0;
    const double meters = pathMeters(points);
    return StationUnits::current()->getDistanceUnit() == Units::Feet ? meters * Units::kMetersToFeet : meters;
}

double MyListModel::getTotalPlanDistance()
{
    // From the rows as they stand: the figure of the last measuring may be another plan's, and its
    // display form does not convert back to the same metres.
    return m_rows.size() < 2 ? 0.0 : pathMeters(coordinatesOf(m_rows));
}

double MyListModel::calcTotalPathDistance()
{
    m_pathDistance = 0;
    if (m_rows.size() < 2)
        return 0;
    QList<QGeoCoordinate> points;
    points.reserve(m_rows.size());
    for (const WaypointData &row : qAsConst(m_rows))
        points.append(row.position());
    m_pathDistanceMeters = pathMeters(points);
    const int unit = StationUnits::current()->getDistanceUnit();
    if (unit == Units::Meters)
        m_pathDistance = m_pathDistanceMeters;
    else if (unit == Units::Feet)
        m_pathDistance = m_pathDistanceMeters * Units::kMetersToFeet;
    GenerateCircularMission::getInstance()->setCircularMissionDistance(m_pathDistance);
    calcCircularMissionTime();
    return m_pathDistance;
}

double MyListModel::calcDistanceBetweenPreviousToCurrentCoord(double sourceLatitude, double sourceLongitude,
                                                              double destinationLatitude,
                                                              double destinationLongitude)
{
    if (m_rows.size() < 2)
        return 0;
    const double leg = MissionHelper::legKilometresSinglePrecision(sourceLatitude, sourceLongitude,
                                                                   destinationLatitude, destinationLongitude)
        * 1000.0;
    calcTotalPathDistance();
    m_pathDistance = StationUnits::current()->getDistanceUnit() == Units::Feet ? leg * Units::kMetersToFeet : leg;
    return m_pathDistance;
}

void MyListModel::calcCircularMissionTime()
{
    const double speed = PlanDefaults::current()->getSpeedInMPS();
    // A speed of 0 (or one that does not parse) has no flight time rather than an infinite one.
    const QString text = Units::flightTimeText(speed > 0 ? m_pathDistanceMeters / speed : 0);
    GenerateCircularMission::getInstance()->setCircularMissionTime(text);
}
