/*
 * Builds the rows of a parameter form for a plan type and vehicle, and turns the text typed into
 * them into settings. Loading a plan type clears the list and refills it from the layouts in
 * rowsFor; edits then stay in the rows as plain text. Only checkParametersRange parses that text,
 * handing accepted values to the settings, the vehicle type manager or members of this class. The
 * default plan is generated after that check because the vertical and circular plans are built
 * from those members. The distance unit captured at load time decides how the check converts to
 * metres, so the form is loaded first.
 */
#include "mission/missiontypeuiwidget.h"

#include "base/plantype.h"
#include "base/stationcontext.h"
#include "base/textroletable.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "link/vehicletypemanager.h"
#include "mission/generatecircularmission.h"
#include "mission/plansettings.h"
#include "mission/verticalplangeneration.h"

#include <QDebug>
#include <QGeoCoordinate>

namespace {
// Built on the first call and shared by all instances. data, setData and roleNames all go through
// this one table, so a new role needs its entry here to be readable, writable and named.
const TextRoleTable<MissionTypeItem> &roles()
{
    static const TextRoleTable<MissionTypeItem> table{
        {MissionTypeUiWidget::TitleNameRole, "titleName", &MissionTypeItem::getTitle, &MissionTypeItem::setTitle},
        {MissionTypeUiWidget::MinMaxRangeRole, "minMaxRange", &MissionTypeItem::getRange, &MissionTypeItem::setRange},
        {MissionTypeUiWidget::ParamValRole, "paramVal", &MissionTypeItem::getValue, &MissionTypeItem::setValue},
        {MissionTypeUiWidget::CurrentUnitRole, "currentUnit", &MissionTypeItem::getUnit, &MissionTypeItem::setUnit},
    };
    return table;
}

// Range texts are for display only; the limits applied are the ones coded in checkParametersRange,
// which never parses these strings.
const QString kMinOne = QStringLiteral("[min 1]");

// The circular form has no waypoint count row, so the default circle takes its point count from
// here.
constexpr int kDefaultCirclePoints = 20;

} // namespace

MissionTypeUiWidget::MissionTypeUiWidget(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MissionTypeUiWidget::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : m_missionTypeItemsList.size();
}

QVariant MissionTypeUiWidget::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_missionTypeItemsList, index, role);
}

bool MissionTypeUiWidget::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_missionTypeItemsList, index, value, role, true);
}

QHash<int, QByteArray> MissionTypeUiWidget::roleNames() const
{
    return roles().roleNames();
}

// The order of the row calls is both the display order and the order in which checkParametersRange
// applies the values. The rows keep the item's initial value "0".
QList<MissionTypeItem> MissionTypeUiWidget::rowsFor(RowSet set, const QString &vehicle, const QString &altUnit,
                                                    const QString &speedUnit)
{
    QList<MissionTypeItem> rows;
    const bool copter = vehicle == QLatin1String("QuadCopter");
    const bool plane = vehicle == QLatin1String("Plane") || vehicle == QLatin1String("QuadPlane");
    if (!copter && !plane) {
        qDebug() << "MissionTypeUiWidget: no parameters for vehicle type" << vehicle;
        return rows;
    }
    // Only rows flagged as speed rows carry the speed unit; the others are labelled with altUnit.
    auto row = [&](const QString &title, const QString &range, bool speedRow = false) {
        MissionTypeItem item;
        item.setTitle(title);
        item.setRange(range);
        item.setUnit(speedRow ? speedUnit : altUnit);
        rows.append(item);
    };
    const QString wpRadiusRange = QStringLiteral("[min 0-max 32767]");
    switch (set) {
    case RowSet::Waypoint:
        row(kMissionAlt, kMinOne);
        if (plane) {
            row(kTakeOffAlt, kMinOne);
            row(kLandAlt, kMinOne);
            row(kWPRadius, wpRadiusRange);
        }
        row(kSpeed, kMinOne, true);
        break;
    // No altitude row here: loadDefaultMissionFromParam sets a fixed flight altitude for surveys.
    case RowSet::Survey:
        if (plane) {
            row(kTakeOffAlt, kMinOne);
            row(kLandAlt, kMinOne);
        }
        row(kSpeed, kMinOne, true);
        if (plane)
            row(kWPRadius, wpRadiusRange);
        break;
    case RowSet::Kml:
        if (plane) {
            row(kTakeOffAlt, kMinOne);
            row(kLandAlt, kMinOne);
            row(kWPRadius, wpRadiusRange);
        }
        row(kSpeed, kMinOne, true);
        break;
    case RowSet::Vertical:
        row(kMaxAltitude, copter ? QStringLiteral("[min 10]") : kMinOne);
        if (plane) {
            row(kTakeOffAlt, kMinOne);
            row(kLandAlt, kMinOne);
        }
        row(kWPCount, kMinOne);
        row(kSpeed, kMinOne, true);
        if (plane)
            row(kWPRadius, QStringLiteral("[min 0 -max 32767]"));
        break;
    case RowSet::Circular:
        row(kMissionAlt, kMinOne);
        if (plane) {
            row(kTakeOffAlt, kMinOne);
            row(kLandAlt, kMinOne);
        }
        row(kCircleRadius, QStringLiteral("[min 5]"));
        row(kSpeed, kMinOne, true);
        break;
    }
    return rows;
}

// Static and given the vehicle as text, so it needs neither a form nor the current station. The
// plan type is mapped to a row set here and again in the load methods, so a change to one mapping
// must be made in the other.
QList<MissionTypeItem> MissionTypeUiWidget::rowsOfPlanType(int planType, const QString &vehicle,
                                                           const QString &altUnit, const QString &speedUnit)
{
    switch (planType) {
    case PlanType::Waypoints:
    case PlanType::Spraying:
    case PlanType::Corridor:
        return rowsFor(RowSet::Waypoint, vehicle, altUnit, speedUnit);
    case PlanType::Survey:
        return rowsFor(RowSet::Survey, vehicle, altUnit, speedUnit);
    case PlanType::Vertical:
        return rowsFor(RowSet::Vertical, vehicle, altUnit, speedUnit);
    case PlanType::Kml:
        return rowsFor(RowSet::Kml, vehicle, altUnit, speedUnit);
    case PlanType::Circular:
        return rowsFor(RowSet::Circular, vehicle, altUnit, speedUnit);
    default:
        return {};
    }
}

// Rows whose title is already listed are not added again, so without a reset two forms would
// merge: for a copter, the circular rows loaded after the waypoint rows add only "Circle Radius",
// at the end.
void MissionTypeUiWidget::appendRows(RowSet set, const QString &altUnit, const QString &speedUnit)
{
    const QList<MissionTypeItem> rows =
        rowsFor(set, StationContext::current()->getVehicleTypeSetFromUI(), altUnit, speedUnit);
    for (const MissionTypeItem &row : rows)
        addMissionTypeItems(row.getTitle(), row.getRange(), row.getUnit(), QStringLiteral("0"));
}

void MissionTypeUiWidget::loadMissionTypeModel(int index)
{
    PlanSettings *settings = PlanSettings::current();
    settings->readGeneralSettingsData();
    StationContext::current()->updateUnits();
    // Kept as members because inMeters converts by the distance text later. Calling a load method
    // directly with other units labels the rows but leaves these unchanged.
    m_speedUnitText = settings->getUnitSpeed();
    m_distanceUnitText = settings->getUnitDistance();
    // Must come before the loading, since addMissionTypeItems leaves rows with a known title as
    // they are. Typed values are dropped, and an unknown plan type ends with an empty form.
    resetMissionTypeModel();
    switch (index) {
    case PlanType::Waypoints:
        loadWaypointParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Survey:
        loadSurveyParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Spraying:
        loadSprayingParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Vertical:
        loadVerticalParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Kml:
        loadKMLParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Corridor:
        loadCorridorParameters(m_distanceUnitText, m_speedUnitText);
        break;
    case PlanType::Circular:
        loadCircularParameters(m_distanceUnitText, m_speedUnitText);
        break;
    default:
        break;
    }
}

void MissionTypeUiWidget::loadWaypointParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Waypoint, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadSurveyParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Survey, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadSprayingParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Waypoint, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadVerticalParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Vertical, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadKMLParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Kml, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadCorridorParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Waypoint, altUnit, speedUnit);
}

void MissionTypeUiWidget::loadCircularParameters(QString altUnit, QString speedUnit)
{
    appendRows(RowSet::Circular, altUnit, speedUnit);
}

// Adds nothing and clears nothing; rows already listed stay until resetMissionTypeModel is called.
void MissionTypeUiWidget::loadReadFromDeviceParameters(QString altUnit, QString speedUnit)
{
    Q_UNUSED(altUnit)
    Q_UNUSED(speedUnit)
}

bool MissionTypeUiWidget::addMissionTypeItems(QString title, QString minmaxrange, QString unit, QString value)
{
    for (int i = 0; i < m_missionTypeItemsList.size(); ++i) {
        // The title is the key of a row. A match only writes the same title back, and the result
        // of setData is returned.
        if (m_missionTypeItemsList.at(i).getTitle() == title)
            return setData(index(i), title, TitleNameRole);
    }
    MissionTypeItem item;
    item.setTitle(title);
    item.setRange(minmaxrange);
    item.setUnit(unit);
    item.setValue(value);
    // Views must be told the position before the list grows: with three rows present, the new one
    // is announced as first 3, last 3.
    beginInsertRows(QModelIndex(), m_missionTypeItemsList.size(), m_missionTypeItemsList.size());
    m_missionTypeItemsList.append(item);
    endInsertRows();
    return true;
}

void MissionTypeUiWidget::resetMissionTypeModel()
{
    beginResetModel();
    m_missionTypeItemsList.clear();
    endResetModel();
}

void MissionTypeUiWidget::refreshMissionTypeItemsModel(int index, QString value)
{
    // The index is a row position, which depends on plan type and vehicle; the bounds test
    // protects the list access below.
    if (index < 0 || index >= m_missionTypeItemsList.size()) {
        qDebug() << "MissionTypeUiWidget: no row" << index;
        return;
    }
    m_missionTypeItemsList[index].setValue(value);
}

double MissionTypeUiWidget::inMeters(double value) const
{
    // Any other text, including the empty one before the first load, counts as metres. A circle
    // radius of 10 in "fts" is about 3.05 m and fails the 5 m minimum, while 17 is about 5.18 m
    // and passes.
    if (m_distanceUnitText == QLatin1String("fts"))
        return Units::distanceToMeters(value, Units::Feet);
    return value;
}

// Nothing is rolled back on a rejection. If a plane's waypoint form has a "Land Alt" of 0, the
// mission and take-off altitudes are already in the settings, while radius and speed are not
// reached.
bool MissionTypeUiWidget::checkParametersRange(int missionTypeIndex, int vehicleTypeIndex)
{
    // Passes without looking at the rows, since this plan type has no parameters of its own.
    if (missionTypeIndex == PlanType::FromVehicle) {
        m_checkParam = true;
        return true;
    }
    // With no rows to judge, the result of the previous check stands; it is false until a check
    // has passed.
    if (m_missionTypeItemsList.isEmpty())
        return m_checkParam;

    PlanSettings *settings = PlanSettings::current();
    for (const MissionTypeItem &item : qAsConst(m_missionTypeItemsList)) {
        const QString title = item.getTitle();
        // Empty or non-numeric text becomes 0, which is rejected in each known row except "WP
        // Radius", where 0 is in range.
        const double value = item.getValue().toDouble();
        // Each branch only picks the signal of its row; clearing the flag, emitting and leaving
        // happen once, below the chain.
        void (MissionTypeUiWidget::*rejected)() = nullptr;
        // Altitudes beyond the world's are refused like those at or below the ground.
        const bool flyable = value > 0 && WorldLimits::validAltitudeMeters(inMeters(value));
        if (title == kMissionAlt) {
            if (flyable) {
                // Stored as typed, in the form's unit; the conversion to metres serves only the
                // limit test.
                settings->setFlightAltitude(value);
                // For this vehicle index the mission altitude doubles as the take-off altitude.
                // Where the form has a "TakeOff Alt" row, it comes later and overwrites this.
                if (vehicleTypeIndex == 0)
                    settings->setTakeOffAltitude(value);
            } else {
                rejected = &MissionTypeUiWidget::missionAltRange;
            }
        } else if (title == kTakeOffAlt) {
            if (flyable)
                settings->setTakeOffAltitude(value);
            else
                rejected = &MissionTypeUiWidget::takeOffAltRange;
        } else if (title == kLandAlt) {
            if (flyable)
                settings->setLandAltitude(value);
            else
                rejected = &MissionTypeUiWidget::landAltRange;
        } else if (title == kSpeed) {
            if (value > 0) {
                settings->setFlightSpeed(value);
                // Kept besides the setting because the default vertical plan takes its speed from
                // here.
                m_speed = value;
            } else {
                rejected = &MissionTypeUiWidget::missionSpeedRange;
            }
        } else if (title == kWPRadius) {
            if (value >= 0 && value <= 32767)
                VehicleTypeManager::getInstance()->setWPRadiusParam(value);
            else
                rejected = &MissionTypeUiWidget::missionWPRadiusRange;
        } else if (title == kCircleRadius) {
            // The minimum is in metres whatever the form shows, but the radius is kept in the
            // form's unit.
            if (inMeters(value) >= 5)
                m_circleRadius = value;
            else
                rejected = &MissionTypeUiWidget::missionCircleRadiusRange;
        } else if (title == kMaxAltitude) {
            // The 10 m minimum is tested after conversion: 32 in "fts" is about 9.75 m and is
            // refused, 33 is about 10.06 m and is accepted.
            if (inMeters(value) >= 10 && flyable)
                m_maxAltitude = value;
            else
                rejected = &MissionTypeUiWidget::missionMaxAltRange;
        } else if (title == kWPCount) {
            // The fraction is cut off, so 4.7 gives 4 waypoints; testing for at least 1 first
            // keeps the count from becoming 0.
            if (value >= 1)
                m_waypointCount = int(value);
            else
                rejected = &MissionTypeUiWidget::missionWPCountRange;
        } else {
            // A row with a title not known here is skipped and leaves the check result as it was.
            continue;
        }
        if (rejected) {
            m_checkParam = false;
            emit(this->*rejected)();
            return false;
        }
        m_checkParam = true;
    }
    return m_checkParam;
}

bool MissionTypeUiWidget::loadDefaultMissionFromParam(int index, int vehicleTypeIndex)
{
    // Runs first because it fills the altitude, count, speed and radius members used below; on
    // failure no plan is generated.
    const bool passed = checkParametersRange(index, vehicleTypeIndex);
    if (!passed)
        return false;
    StationContext *station = StationContext::current();
    const QGeoCoordinate home(station->getHomeLatitude(), station->getHomeLongitude());
    PlanSettings *settings = PlanSettings::current();
    if (index == PlanType::Survey) {
        settings->setFlightAltitude(5.0);
    } else if (index == PlanType::Vertical) {
        // From here on the settings treat the vertical plan as a waypoint plan; the branch itself
        // was chosen by the argument, so this does not affect it.
        settings->setMissionPlanType(PlanType::Waypoints);
        VerticalPlanGeneration *vertical = VerticalPlanGeneration::getInstance();
        vertical->setVerticalPlanFlag(1);
        // The altitude goes out in the form's unit. The speed is passed as text with at most six
        // significant digits: 12.3456789 becomes "12.3457".
        vertical->generateVericalPlan(home, m_maxAltitude, m_waypointCount, QString::number(m_speed, 'g', 6));
    } else if (index == PlanType::Circular) {
        GenerateCircularMission *circle = GenerateCircularMission::getInstance();
        circle->setCircularMissionFlag(1);
        circle->setCenterCoordOfCircle(home);
        // The radius is the one accepted by the check, still in the form's unit.
        circle->setWaypointCountAndCircleRadius(kDefaultCirclePoints, m_circleRadius);
    }
    return passed;
}
