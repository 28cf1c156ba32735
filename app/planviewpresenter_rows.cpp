// PlanViewPresenter: the values of one waypoint row (speed, gimbal angles, hover time, photo), the
// mission rows of a waypoint or KML plan, and clearing the vehicle's mission and fence.

#include "app/planviewpresenter.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "base/worldlimits.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mission/generatecircularmission.h"
#include "mission/missiontypeuiwidget.h"
#include "mission/planlanding.h"
#include "mission/verticalplangeneration.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <cmath>

namespace {

MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

// Degrees a gimbal is pointed at and seconds a vehicle hovers: beyond these a value is a slip.
struct FieldRule
{
    double min;
    double max;
    // Kept untranslated here, because QT_TRANSLATE_NOOP only marks the text for the translators;
    // it must go through tr() when a message is built.
    const char *name;
    // Holds UTF-8 bytes because of the degree sign, so it has to be read with QString::fromUtf8.
    const char *unit;
};

// The ranges are the rows' own (WaypointData); the texts say them to the operator.
const FieldRule kGimbalPitch{WaypointData::kMinGimbalPitchDegrees, WaypointData::kMaxGimbalPitchDegrees,
                             QT_TRANSLATE_NOOP("PlanViewPresenter", "The gimbal pitch"), "°"};
// Yaw and roll reach equally far both ways, so their minimum is the negated maximum; pitch has a
// minimum of its own.
const FieldRule kGimbalYaw{-WaypointData::kMaxGimbalYawDegrees, WaypointData::kMaxGimbalYawDegrees,
                           QT_TRANSLATE_NOOP("PlanViewPresenter", "The gimbal yaw"), "°"};
const FieldRule kGimbalRoll{-WaypointData::kMaxGimbalRollDegrees, WaypointData::kMaxGimbalRollDegrees,
                            QT_TRANSLATE_NOOP("PlanViewPresenter", "The gimbal roll"), "°"};
const FieldRule kHoverTime{0, WaypointData::kMaxHoverSeconds, QT_TRANSLATE_NOOP("PlanViewPresenter", "The hover time"),
                           "s"};

// A typed number, or why not: finite and within the rule.
bool typedNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

QString rowName(int index, bool handPlanned)
{
    // Row 0 is the home position only in a plan placed by hand. Index 0 of a generated plan reads
    // "waypoint 0", and index 3 reads "waypoint 3" in both kinds.
    return handPlanned && index == 0 ? PlanViewPresenter::tr("home") : PlanViewPresenter::tr("waypoint %1").arg(index);
}

} // namespace

// An empty string means the rows may be edited; anything else is the refusal to show. Both row
// setters ask here before they touch the list. A plan type without a case of its own falls to the
// default and is refused as a generated pattern.
QString PlanViewPresenter::rowValuesRefusal() const
{
    switch (SettingsHandler::getInstance()->getMissionPlanType()) {
    case PlanType::Waypoints:
    case PlanType::Kml:
    case PlanType::FromVehicle:
        return waypointCount() > 0 ? QString() : tr("Place a waypoint first.");
    case PlanType::Circular:
        return tr("The points of a circle fly the circle's values; set them in its panel.");
    default:
        return tr("The points of a generated pattern fly the pattern's values; set them in its panel.");
    }
}

// Checks run from the row index through the plan type to the field and its text, and nothing is
// stored until all have passed. The result goes out through answer(), which carries both the
// success flag and the operator's message.
bool PlanViewPresenter::setWaypointValue(int index, int field, const QString &text)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: setWaypointValue index out of range" << index;
        return answer(false, tr("There is no such waypoint."));
    }
    const QString refused = rowValuesRefusal();
    if (!refused.isEmpty())
        return answer(false, refused);
    const QString typed = text.trimmed();
    const QString row = rowName(index, !isGeneratedPlan());
    double value = 0;
    // Speed is handled apart from the other fields: it is typed in the display unit and converted,
    // and an empty text removes the row's own speed instead of storing 0.
    if (field == SpeedField) {
        // Empty: the row flies at the plan's speed.
        if (typed.isEmpty()) {
            list.clearRowSpeed(index);
            emit planChanged();
            return answer(true, tr("The speed of %1 follows the plan's speed.").arg(row));
        }
        SettingsHandler *settings = SettingsHandler::getInstance();
        const bool typedOk = typedNumber(typed, &value);
        // The conversion runs even when the text was no number; its result counts only once
        // typedOk has been tested below.
        const double mps = settings->speedInMetersPerSecond(value);
        // The limit is compared in metres per second, while the message gives it in the operator's
        // unit. It is rounded down so that the number shown never exceeds the real limit: a limit
        // that converts to 67.1 is shown as 67. Writing !(mps > 0) refuses 0, negative numbers and
        // NaN alike.
        if (!typedOk || !(mps > 0) || mps > WorldLimits::kMaxSpeedMetersPerSecond) {
            // Nothing was stored, but the signal still goes out so that listeners can read the
            // row's unchanged value again in place of the refused text.
            emit planChanged();
            return answer(false, tr("The speed must be a number above 0 and at most %1 %2.")
                                     .arg(std::floor(settings->metersPerSecondInDisplayUnit(
                                         WorldLimits::kMaxSpeedMetersPerSecond)))
                                     .arg(speedUnit()));
        }
        // The row keeps metres per second; the message below repeats the number as typed, in the
        // display unit.
        list.setRowSpeedMps(index, mps);
        emit planChanged();
        return answer(true, tr("Speed of %1 set to %2 %3.").arg(row, typed, speedUnit()));
    }

    const FieldRule *rule = nullptr;
    // This switch only picks the limits and texts. An unknown field returns here, so rule is never
    // null below and the default of the storing switch can only mean the hover time.
    switch (field) {
    case GimbalPitchField:
        rule = &kGimbalPitch;
        break;
    case GimbalYawField:
        rule = &kGimbalYaw;
        break;
    case GimbalRollField:
        rule = &kGimbalRoll;
        break;
    case HoverTimeField:
        rule = &kHoverTime;
        break;
    default:
        qDebug() << "PlanViewPresenter: no waypoint field" << field;
        return answer(false, tr("There is no such value of a waypoint."));
    }
    const QString name = tr(rule->name);
    const QString unit = QString::fromUtf8(rule->unit);
    // An empty text skips parsing and the range test and is stored as 0.
    if (typed.isEmpty()) {
        value = 0;
    } else if (!typedNumber(typed, &value) || value < rule->min || value > rule->max) {
        emit planChanged();
        return answer(false, tr("%1 must be a number from %2 to %3 %4.").arg(name).arg(rule->min).arg(rule->max).arg(unit));
    }
    // Empty levels the gimbal or ends the hover: 0. The values are degrees and seconds as typed.
    bool stored = false;
    switch (field) {
    case GimbalPitchField:
        stored = list.setRowGimbalPitchDegrees(index, value);
        break;
    case GimbalYawField:
        stored = list.setRowGimbalYawDegrees(index, value);
        break;
    case GimbalRollField:
        stored = list.setRowGimbalRollDegrees(index, value);
        break;
    default:
        stored = list.setRowHoverSeconds(index, value);
        break;
    }
    // The row's setter has the last word: if it refuses the value, the switches are left as they
    // are and the operator gets the same range message.
    if (!stored)
        return answer(false, tr("%1 must be a number from %2 to %3 %4.").arg(name).arg(rule->min).arg(rule->max).arg(unit));
    // One edit can bring the first non-zero value into the plan or take out the last, so the
    // switches are worked out again from all rows.
    syncRowSwitches();
    emit planChanged();
    // The row name starts in lower case for use inside a sentence; here it opens one, so "waypoint
    // 3" becomes "Waypoint 3 does not hover."
    if (field == HoverTimeField && value == 0)
        return answer(true, tr("%1 does not hover.").arg(row.at(0).toUpper() + row.mid(1)));
    return answer(true, tr("%1 of %2 set to %3 %4.").arg(name, row, WaypointData::valueText(value), unit));
}

bool PlanViewPresenter::setWaypointPhoto(int index, bool photo)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: setWaypointPhoto index out of range" << index;
        return answer(false, tr("There is no such waypoint."));
    }
    const QString refused = rowValuesRefusal();
    if (!refused.isEmpty())
        return answer(false, refused);
    // Switching the photo off writes None whatever camera action the row had before.
    list.setRowCameraAction(index, photo ? WaypointData::CameraAction::Photo : WaypointData::CameraAction::None);
    syncRowSwitches();
    emit planChanged();
    const QString row = rowName(index, !isGeneratedPlan());
    return answer(true, photo ? tr("The vehicle takes a photo at %1.").arg(row)
                              : tr("No photo at %1.").arg(row));
}

// Derives three plan-wide settings from the rows, so it must run after a row's gimbal, hover or
// camera value changes. A switch is on as soon as one row needs it: hover times of 0, 5 and 0
// seconds turn the delay on, and setting the 5 to 0 turns it off again. An empty list turns all
// three off.
void PlanViewPresenter::syncRowSwitches()
{
    bool gimbal = false;
    bool delay = false;
    bool camera = false;
    for (const WaypointData &row : PlanLists::shared().listModel.rows()) {
        gimbal = gimbal || row.gimbalPitchDegrees() != 0 || row.gimbalYawDegrees() != 0 || row.gimbalRollDegrees() != 0;
        delay = delay || row.hoverSeconds() > 0;
        camera = camera || row.cameraAction() != WaypointData::CameraAction::None;
    }
    // With the gimbal switch on, every row points the gimbal at its own angles (0 levels it).
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setGimbalAction(gimbal ? 1 : 0);
    settings->setDoDelayAction(delay ? 1 : 0);
    settings->setCameraAction(camera ? 1 : 0);
}

// Resets what is remembered about a generated survey or corridor, along with the row switches. The
// waypoint rows themselves are not touched.
void PlanViewPresenter::forgetGeneratedPlan()
{
    m_surveyGenerated = false;
    m_surveyStatistics.clear();
    m_sprayingStatistics.clear();
    m_corridorGenerated = false;
    m_corridorStatistics.clear();
    clearRowSwitches();
}

// Unlike syncRowSwitches, this turns the switches off without looking at the rows, so it suits a
// plan whose rows are being given up.
void PlanViewPresenter::clearRowSwitches()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setGimbalAction(0);
    settings->setDoDelayAction(0);
    settings->setCameraAction(0);
}

// ---------------------------------------------------------------------------
// Mission rows of a waypoint or KML plan

int PlanViewPresenter::rowPlanType() const
{
    // Every type other than KML, a plan read from the vehicle included, uses the waypoint layout.
    return SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Kml ? PlanType::Kml : PlanType::Waypoints;
}

// Joins the fixed layout of the plan type with the values typed so far, matched by title. A row
// nobody has filled in gets an empty value.
QVariantList PlanViewPresenter::planMissionRows() const
{
    // The panel shows the altitude and speed as its defaults and a plane's take-off and approach
    // altitudes as landing rows: only the others are listed here.
    const QStringList shown = QStringList{MissionTypeUiWidget::kMissionAlt, MissionTypeUiWidget::kSpeed}
                              + landingRowTitles();
    QVariantList rows;
    for (const QVariant &entry : missionRowLayout(rowPlanType())) {
        QVariantMap row = entry.toMap();
        const QString title = row.value(QStringLiteral("title")).toString();
        if (shown.contains(title))
            continue;
        row.insert(QStringLiteral("value"), m_missionRowValues.value(title));
        rows.append(row);
    }
    return rows;
}

// The title is looked up in planMissionRows, so a row left out there, such as the altitude or the
// speed, is refused as unknown too.
bool PlanViewPresenter::setPlanMissionRow(const QString &title, const QString &text)
{
    bool known = false;
    for (const QVariant &row : planMissionRows())
        known = known || row.toMap().value(QStringLiteral("title")).toString() == title;
    if (!known) {
        qDebug() << "PlanViewPresenter: no mission row" << title;
        return answer(false, tr("There is no such mission row."));
    }
    // The text is stored before the check because checkMissionRowsOf is given only the plan type,
    // not the new value. A refused text therefore stays in the row, and missionRowsChanged is
    // emitted either way.
    m_missionRowValues.insert(title, text.trimmed());
    const QString refused = checkMissionRowsOf(rowPlanType());
    emit missionRowsChanged();
    if (!refused.isEmpty())
        return answer(false, refused);
    // Both texts are filled in with one arg() call, so a "%2" inside the title is not taken for a
    // placeholder.
    return answer(true, tr("%1 set to %2.").arg(title, text.trimmed()));
}

// ---------------------------------------------------------------------------
// Clearing the vehicle's mission and fence

bool PlanViewPresenter::clearVehicleMission()
{
    // Needs a name: an unnamed object would be destroyed at the end of this statement, while this
    // one lasts until the function returns and spans every change below.
    const PlanChangeBatch batch(this);
    if (!MySerialPort::getInstance()->isLinkOpen())
        return answer(false, tr("Connect to the vehicle before clearing its mission."));
    if (m_uploading || m_downloading)
        return answer(false, tr("Wait until the transfer has ended."));
    // The waypoint list's clear also tells the vehicle to drop its mission.
    PlanLists::shared().listModel.clearData();
    // The list clear above removes the rows; this removes what the station derived from them or
    // keeps beside them.
    dropStationMission();
    return answer(true, tr("The vehicle's mission was cleared, and the mission on the map with it; the fence and "
                           "the rally points stay."));
}

bool PlanViewPresenter::clearVehicleFence()
{
    const PlanChangeBatch batch(this);
    if (!MySerialPort::getInstance()->isLinkOpen())
        return answer(false, tr("Connect to the vehicle before clearing its fence."));
    if (m_uploading || m_downloading)
        return answer(false, tr("Wait until the transfer has ended."));
    // Must be read before the clear, since the answer below depends on whether the polygon on the
    // map was a survey area rather than the fence.
    const bool area = !areaIsFence() && surveyVertexCount() > 0;
    // The fence's clear also tells the vehicle to drop its fence.
    context()->m_geoFencePolygon.clearGeoFenceData();
    redrawSurveyArea();
    return answer(true, area ? tr("The vehicle's fence was cleared, and the survey area on the map with it.")
                             : tr("The vehicle's fence was cleared, and the fence on the map with it."));
}

// Expects the waypoint list to be cleared by the caller, as it does not touch the rows. It resets
// the drawn paths, the pattern generators, the plan type and the adapter's mission state, and
// emits its change signals last so that listeners find everything already reset.
void PlanViewPresenter::dropStationMission()
{
    MainWindowGlobalContext *c = context();
    PathController &path = c->m_pathController;
    path.clearGeoPath();
    path.clearOuterFenceath();
    path.clearCorridorPath();
    c->m_missionDirection.clearSurveyMidCoord();
    SurveyPatternCreator::getInstance()->setSurveyWaypointList({});
    CorridorSurveyPlan::getInstance()->clearCorridorPlan();
    leaveGeneratedPlan();
    // A default QGeoCoordinate is invalid, which stands for no centre; m_verticalPosition is reset
    // the same way below.
    GenerateCircularMission::getInstance()->setCenterCoordOfCircle(QGeoCoordinate());
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(0);
    m_verticalPosition = QGeoCoordinate();
    // Read once, before the type may be reset below, because both decisions depend on the old
    // type. A corridor loses its lanes and becomes a waypoint plan; a survey keeps its type.
    const int type = SettingsHandler::getInstance()->getMissionPlanType();
    // A corridor's band is made from its line, which went with the mission.
    if (type == PlanType::Corridor)
        dropCorridorLanes();
    // A survey or spraying area stays for the next pattern; every other plan starts again.
    if (type != PlanType::Survey && type != PlanType::Spraying)
        SettingsHandler::getInstance()->setMissionPlanType(PlanType::Waypoints);
    forgetGeneratedPlan();
    PlanLanding::getInstance()->forget();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->setInitialCommandCount();
    adapter->setMissionResumeStatus(false);
    emit path.geopathChanged();
    emit planChanged();
    emit shapesChanged();
}
