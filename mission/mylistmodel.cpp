/*
 * Holds a flight plan as an ordered list of waypoint rows behind a Qt list model and measures the
 * path through them. New points arrive either as texts in the display units, built by buildRow, or
 * as typed metric rows, renumbered by shownRow; both are checked against the world limits before
 * they enter m_rows. m_rowCounter numbers the appended rows and stays 0 for the home row, so the
 * home row has to come first and the counter has to be reset together with the list. Distances
 * come from the row positions through pathMeters, and calcTotalPathDistance keeps the metres that
 * calcCircularMissionTime divides by the speed.
 */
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

// Ties each role to its QML name and to the row's text getter and setter. data, setData and
// roleNames all go through this one table, so a new role needs an entry here as well as in the
// enum.
const TextRoleTable<WaypointData> &roles()
{
    // A function-local static is built on the first call and then shared by every model instance;
    // it holds no row data, only member pointers.
    static const TextRoleTable<WaypointData> table{
        {MyListModel::LatitudeRole, "latitude", &WaypointData::getLatitude, &WaypointData::setLatitude},
        {MyListModel::LongitudeRole, "longitude", &WaypointData::getLongitude, &WaypointData::setLongitude},
        {MyListModel::AltitudeRole, "altitude", &WaypointData::getAltitude, &WaypointData::setAltitudeText},
        {MyListModel::IndexDataRole, "indexData", &WaypointData::getIndex, &WaypointData::setIndex},
        {MyListModel::FlightSpeedRole, "flightSpeed", &WaypointData::getSpeed, &WaypointData::setSpeedText},
        // Typed values are set through the row setters below, which check them; the roles show them.
        {MyListModel::GimbalPitchRole, "gimbalPitch", &WaypointData::gimbalPitchText, nullptr},
        {MyListModel::GimbalYawRole, "gimbalYaw", &WaypointData::gimbalYawText, nullptr},
        {MyListModel::GimbalRollRole, "gimbalRoll", &WaypointData::gimbalRollText, nullptr},
        {MyListModel::CameraActionRole, "cameraAction", &WaypointData::cameraActionText, nullptr},
        {MyListModel::CoordTypeRole, "coordType", &WaypointData::getCoordType, &WaypointData::setCoordType},
    };
    return table;
}

// The station setting is read on each call and not cached, so a row built after a unit change is
// already in the new unit.
Units::Distance distanceUnit()
{
    return Units::distanceUnitOf(StationUnits::current()->getDistanceUnit());
}

Units::Speed speedUnit()
{
    return Units::speedUnitOf(StationUnits::current()->getSpeedUnit());
}

// A generator's text for a gimbal angle or hover time: a number is set through the row's checked
// setter, anything else (an empty text, a label) leaves the value unset.
void setFromText(WaypointData &row, bool (WaypointData::*set)(double), const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && !(row.*set)(value))
        qDebug() << "MyListModel: value out of range refused" << text;
}

} // namespace

MyListModel::MyListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report 0 rows; otherwise a view could
    // take each row for a subtree.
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

// Guards the accessors that need an existing row, and logs a miss. The row count itself is refused
// here, which is why insertRowAt has its own bounds test.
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
    // Altitude and speed texts are read in the current display units, so the caller must not pass
    // metric values while the station shows feet. Position and altitude are not checked here;
    // callers run acceptable() first.
    WaypointData row;
    row.setPosition(coord);
    row.setAltitude(altitude, distanceUnit());
    row.setIndex(index);
    row.setSpeed(speed, speedUnit());
    setFromText(row, &WaypointData::setGimbalPitchDegrees, gimbalPitch);
    setFromText(row, &WaypointData::setGimbalYawDegrees, gimbalYaw);
    setFromText(row, &WaypointData::setGimbalRollDegrees, gimbalRoll);
    setFromText(row, &WaypointData::setHoverSeconds, hoverTime);
    row.setCoordType(coordType);
    row.setCameraAction(WaypointData::cameraActionOf(cameraAction.toDouble()));
    return row;
}

// The text is in the display unit while the world limits are in metres, so it is converted before
// the test: with feet selected, "100" is checked as about 30.48 m.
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
    // The position is tested first, so a point that fails on both counts is logged only for its
    // position.
    if (!WorldLimits::validPosition(coord.latitude(), coord.longitude())) {
        qDebug() << "MyListModel: point outside the world refused" << coord;
        return false;
    }
    return acceptableAltitude(altitude);
}

// Leaves m_rowCounter alone, because the home row must keep it at 0 while numbered rows raise it;
// each caller does its own counting.
void MyListModel::insertAtEnd(const WaypointData &row)
{
    // Qt needs the announcement before the list changes. First and last are the same because one
    // row is added: with 3 rows present, row 3 is announced.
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
    // Counted only after the checks pass, so a refused point leaves no gap in the numbering. After
    // a home row "0" the first point becomes "1", which is also its list position.
    ++m_rowCounter;
    insertAtEnd(buildRow(coord, altitude, speed, QString::number(m_rowCounter), gimbalPitch, gimbalYaw, gimbalRoll,
                       hoverTime, coordType, cameraAction));
    return true;
}

// The typed counterpart of acceptable(): the row already holds metres, so no unit conversion is
// involved.
bool MyListModel::acceptableRow(const WaypointData &row) const
{
    if (WorldLimits::validPosition(row.latitude(), row.longitude()) && WorldLimits::validAltitudeMeters(row.altitudeMeters()))
        return true;
    qDebug() << "MyListModel: point outside the world refused" << row.getLatitude() << row.getLongitude()
             << row.altitudeMeters();
    return false;
}

// Works on a copy, so the caller's item keeps its own number and texts. The setters' results are
// not looked at; callers have already passed the item through acceptableRow.
WaypointData MyListModel::shownRow(const WaypointData &item, const QString &index) const
{
    // The values fly as given and are shown in the display units, so that a save and reopen does
    // not move the plan by the rounding of a display form.
    WaypointData row = item;
    row.setIndex(index);
    row.setAltitudeMeters(item.altitudeMeters(), distanceUnit());
    // An empty metric speed means the row has no speed of its own. It is cleared rather than
    // converted, so that no number appears where none was given.
    if (item.getSpeedInMetersPerSecond().isEmpty())
        row.clearSpeed();
    else
        row.setSpeedMps(item.speedMps(), speedUnit());
    return row;
}

// Numbers the row in the same way as addAsset, so typed and text rows can be mixed in one list.
bool MyListModel::appendRow(const WaypointData &item)
{
    if (!acceptableRow(item))
        return false;
    ++m_rowCounter;
    insertAtEnd(shownRow(item, QString::number(m_rowCounter)));
    return true;
}

// True means that the list needs no further home row, not that this item was stored: when rows
// exist, or the counter has moved, the item is ignored.
bool MyListModel::appendHomeRow(const WaypointData &item)
{
    // The counter stays 0 after the home row, so the list itself tells that it is already there.
    if (m_rowCounter != 0 || !m_rows.isEmpty())
        return true;
    if (!acceptableRow(item))
        return false;
    insertAtEnd(shownRow(item, QStringLiteral("0")));
    return true;
}

bool MyListModel::insertRowAt(int index, const WaypointData &item)
{
    // Unlike inRange, this accepts an index equal to the row count, which places the row after the
    // last one. The test comes before the counter is raised, so a refused insert changes nothing.
    if (index < 0 || index > m_rows.size()) {
        qDebug() << "MyListModel: insertRowAt index out of range" << index;
        return false;
    }
    if (!acceptableRow(item))
        return false;
    ++m_rowCounter;
    beginInsertRows(QModelIndex(), index, index);
    m_rows.insert(index, shownRow(item, QString::number(index)));
    endInsertRows();
    return true;
}

bool MyListModel::setRowPosition(int index, const QGeoCoordinate &coord)
{
    if (!inRange(index))
        return false;
    if (!WorldLimits::validPosition(coord.latitude(), coord.longitude())) {
        qDebug() << "MyListModel: point outside the world refused" << coord;
        return false;
    }
    // The row is changed in place, so its altitude, speed and gimbal values survive the move;
    // refreshListModel, by contrast, builds the whole row anew.
    m_rows[index].setPosition(coord);
    m_rows[index].setIndex(QString::number(index));
    emit modelDataChanged();
    return true;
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
    insertAtEnd(buildRow(coord, altitude, speed, QStringLiteral("0"), gimbalPitch, gimbalYaw, gimbalRoll, hoverTime,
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
    // The size is read again after the attempt, so a home point that was refused gives 0 and not
    // 1.
    return m_rows.size();
}

void MyListModel::addMidPathCoordIntoListAtIndex(QGeoCoordinate coord, QString altitude, int index)
{
    // The row holds only its position and altitude.
    if (!acceptableAltitude(altitude))
        return;
    WaypointData row;
    row.setPosition(coord);
    row.setAltitude(altitude, distanceUnit());
    insertRowAt(index, row);
}

void MyListModel::refreshListModel(int index, QGeoCoordinate coord, QString altitude, QString speed, QString name,
                                   QString gimbalPitch, QString gimbalYaw, QString gimbalRoll, QString hoverTime,
                                   QString coordType, QString cameraAction)
{
    Q_UNUSED(name)
    if (!inRange(index) || !acceptable(coord, altitude))
        return;
    // Replaces the row completely. A gimbal angle or hover time passed as an empty text ends up
    // unset; the old row's value is not carried over. The row's number becomes its list position.
    m_rows[index] = buildRow(coord, altitude, speed, QString::number(index), gimbalPitch, gimbalYaw, gimbalRoll,
                             hoverTime, coordType, cameraAction);
    emit modelDataChanged();
}

void MyListModel::showInDisplayUnits()
{
    // With no rows the last index below would be -1, which gives no valid model index for
    // dataChanged.
    if (m_rows.isEmpty())
        return;
    // Both units are read once before the loop, so that all rows are converted with the same pair.
    const Units::Distance distanceUnit = Units::distanceUnitOf(StationUnits::current()->getDistanceUnit());
    const Units::Speed speedUnit = Units::speedUnitOf(StationUnits::current()->getSpeedUnit());
    for (WaypointData &row : m_rows)
        row.showInUnits(distanceUnit, speedUnit);
    // Only the two roles whose texts depend on the units are named, so views need not reread the
    // rest.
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
    // Keeps the next appended number in step with its list position. With a home row and three
    // points the counter is 3; after one removal it is 2, and the next point is numbered 3 at
    // position 3.
    --m_rowCounter;
    emit modelDataChanged();
}

// Empties the local list first, then sends the clear to the vehicle through the link adapter.
void MyListModel::clearData()
{
    clearDataMarkers();
    MavlinkAdapter::getInstance()->clearMissionAll();
}

void MyListModel::clearDataMarkers()
{
    // The counter has to go back to 0 together with the rows. If it stayed above 0, addHomeAsset
    // and appendHomeRow would return true on the empty list without adding a home row.
    m_rowCounter = 0;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------
// Editing rows by index

bool MyListModel::setRowAltitudeMeters(int listIndex, double meters)
{
    // The range test must stand first: && stops there, so m_rows is not indexed out of bounds. The
    // same order is used in the setters below. They emit no signal, so the caller has to refresh
    // whatever shows the row.
    return inRange(listIndex) && m_rows[listIndex].setAltitudeMeters(meters, distanceUnit());
}

bool MyListModel::setRowSpeedMps(int listIndex, double metersPerSecond)
{
    return inRange(listIndex) && m_rows[listIndex].setSpeedMps(metersPerSecond, speedUnit());
}

bool MyListModel::clearRowSpeed(int listIndex)
{
    if (!inRange(listIndex))
        return false;
    m_rows[listIndex].clearSpeed();
    return true;
}

bool MyListModel::setRowGimbalPitchDegrees(int listIndex, double degrees)
{
    return inRange(listIndex) && m_rows[listIndex].setGimbalPitchDegrees(degrees);
}

bool MyListModel::setRowGimbalYawDegrees(int listIndex, double degrees)
{
    return inRange(listIndex) && m_rows[listIndex].setGimbalYawDegrees(degrees);
}

bool MyListModel::setRowGimbalRollDegrees(int listIndex, double degrees)
{
    return inRange(listIndex) && m_rows[listIndex].setGimbalRollDegrees(degrees);
}

bool MyListModel::setRowHoverSeconds(int listIndex, double seconds)
{
    return inRange(listIndex) && m_rows[listIndex].setHoverSeconds(seconds);
}

bool MyListModel::setRowCameraAction(int listIndex, WaypointData::CameraAction action)
{
    if (!inRange(listIndex))
        return false;
    // The argument is already a typed action, so nothing is left to refuse once the index is
    // valid.
    m_rows[listIndex].setCameraAction(action);
    return true;
}

void MyListModel::setNewAltitudeToSurveyPlan(QString newAltitude)
{
    // One check before the loop covers all rows, so the new altitude goes to the whole list, the
    // home row included, or to none of it.
    if (!acceptableAltitude(newAltitude))
        return;
    const Units::Distance unit = distanceUnit();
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
    // Turns NaN and infinities into 0, since either would spread through later arithmetic.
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
    // Parses the shown text, so the result is in the display unit, not in metres; a text that is
    // not a number gives 0.
    return inRange(listIndex) ? m_rows.at(listIndex).getAltitude().toDouble() : 0.0;
}

float MyListModel::getSpeedFromList(int listIndex)
{
    // As with the altitude, this is the shown speed in the display unit. Use the row's speedMps()
    // where metres per second are needed.
    return inRange(listIndex) ? m_rows.at(listIndex).getSpeed().toFloat() : 0.0f;
}

float MyListModel::getDoConditionalDelayFromList(int listIndex)
{
    // The delay returned is the row's hover time in seconds.
    return inRange(listIndex) ? float(m_rows.at(listIndex).hoverSeconds()) : 0.0f;
}

float MyListModel::getGimbalRollFromList(int listIndex)
{
    return inRange(listIndex) ? float(m_rows.at(listIndex).gimbalRollDegrees()) : 0.0f;
}

float MyListModel::getGimbalPitchFromList(int listIndex)
{
    return inRange(listIndex) ? float(m_rows.at(listIndex).gimbalPitchDegrees()) : 0.0f;
}

float MyListModel::getGimbalYawFromList(int listIndex)
{
    return inRange(listIndex) ? float(m_rows.at(listIndex).gimbalYawDegrees()) : 0.0f;
}

float MyListModel::getCameraActionFromList(int listIndex)
{
    return inRange(listIndex) ? float(int(m_rows.at(listIndex).cameraAction())) : 0.0f;
}

float MyListModel::getCoordTypeFromList(int listIndex)
{
    // toInt accepts whole numbers only, so an empty text or one such as "2.5" reads as 0.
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
    // The altitude put into these points is the shown number in the display unit. It does not
    // affect the distance, because pathMeters ignores altitude.
    for (const WaypointData &row : qAsConst(m_rows))
        points.append(QGeoCoordinate(row.latitude(), row.longitude(), row.getAltitude().toDouble()));

    MissionDirection &arrows = PlanLists::shared().missionDirection;
    const int planType = PlanDefaults::current()->getMissionPlanType();
    // A waypoint plan has its old arrows cleared before new ones are computed from the rows. A
    // vertical plan only has them cleared, and for other plan types the arrows are not touched
    // here.
    if (planType == PlanType::Waypoints) {
        arrows.clearSurveyMidCoord();
        arrows.calcMidCoordinates(points);
    } else if (planType == PlanType::Vertical) {
        arrows.clearSurveyMidCoord();
    }

    // Tested only after the arrows are handled, so that a list that has shrunk to one point or
    // none still updates them.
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
    // Set to 0 before anything else, so the early return leaves no older distance behind, and a
    // unit that is neither metres nor feet yields 0.
    m_pathDistance = 0;
    if (m_rows.size() < 2)
        return 0;
    QList<QGeoCoordinate> points;
    points.reserve(m_rows.size());
    for (const WaypointData &row : qAsConst(m_rows))
        points.append(row.position());
    // The metres are kept apart from the display figure because calcCircularMissionTime divides
    // them by a speed in metres per second. They must be stored before that call, or the time
    // would belong to the previous path.
    m_pathDistanceMeters = pathMeters(points);
    const int unit = StationUnits::current()->getDistanceUnit();
    if (unit == Units::Meters)
        m_pathDistance = m_pathDistanceMeters;
    else if (unit == Units::Feet)
        m_pathDistance = m_pathDistanceMeters * Units::kMetersToFeet;
    // The generator receives the distance in the display unit: a path of 1000 m is handed over as
    // about 3281 when feet are selected.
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
    // The leg is measured between the given coordinates, not between rows; the rows only decide
    // whether there is a path at all, and with fewer than two the result is 0.
    const double leg = MissionHelper::legKilometresSinglePrecision(sourceLatitude, sourceLongitude,
                                                                   destinationLatitude, destinationLongitude)
        * 1000.0;
    // Called for its side effects: it refreshes the circular distance and time for the whole path.
    // It also writes m_pathDistance, so the leg has to be stored after it. m_pathDistanceMeters
    // keeps the total, not the leg.
    calcTotalPathDistance();
    m_pathDistance = StationUnits::current()->getDistanceUnit() == Units::Feet ? leg * Units::kMetersToFeet : leg;
    return m_pathDistance;
}

// Works on the metres left by the last calcTotalPathDistance, so that has to run first when the
// rows have changed. The plan's default speed is used for the whole path and the rows' own speeds
// are not considered: 1000 m at 5 m/s gives 200 seconds, which is then formatted as text.
void MyListModel::calcCircularMissionTime()
{
    const double speed = PlanDefaults::current()->getSpeedInMPS();
    // A speed of 0 (or one that does not parse) has no flight time rather than an infinite one.
    const QString text = Units::flightTimeText(speed > 0 ? m_pathDistanceMeters / speed : 0);
    GenerateCircularMission::getInstance()->setCircularMissionTime(text);
}
