// PlanViewPresenter: the spraying and corridor patterns, the cross-grid pass of a lane pattern and
// the mission rows these patterns are planned with.

#include "app/planviewpresenter.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "mission/filemissionopen.h"
#include "mission/missionhelper.h"
#include "mission/missionstatistics.h"
#include "setup/sprayingconfiguration.h"
#include "survey/corridorsurveyplan.h"
#include "survey/crossgridsurvey.h"
#include "survey/surveymultipointpolygon.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <QMetaObject>
#include <cmath>

namespace {

// A vehicle's position here is its m_vehicleType number: 0 QuadCopter, 1 Plane, 2 QuadPlane. Loops
// and bounds in this code use 3 and 2 as literals, so a new name needs those changed too.
const char *const kVehicleNames[] = {"QuadCopter", "Plane", "QuadPlane"};

MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

QVariantMap coordinateOf(const QGeoCoordinate &c)
{
    return {{QStringLiteral("latitude"), c.latitude()}, {QStringLiteral("longitude"), c.longitude()}};
}

// A missing key or a text that is no number comes back as 0 without any sign of it. Call it for
// values that have already passed checkRanges() or a similar test.
double valueOf(const QVariantMap &p, const char *key)
{
    return p.value(QLatin1String(key)).toString().trimmed().toDouble();
}

} // namespace

// Goes through the rules in order and returns the text for the first one that fails, so the order
// of a rule table is the order in which the operator meets the complaints. An empty string means
// all values passed. The upper limit is always included; the lower one depends on the rule: with 0
// to 1000 and minIncluded false, 0 is refused and 1000 passes.
QString PlanViewPresenter::checkRanges(const RangeRule *rules, int count, const QVariantMap &p)
{
    for (int i = 0; i < count; ++i) {
        const RangeRule &rule = rules[i];
        const QString name = tr(rule.name);
        double v = 0;
        if (!number(p.value(QLatin1String(rule.key)), &v))
            return tr("%1 must be a number.").arg(name);
        // Written so that NaN fails: both comparisons are false for it, aboveMin becomes false and
        // the value is refused.
        const bool aboveMin = rule.minIncluded ? v >= rule.min : v > rule.min;
        if (!aboveMin || v > rule.max) {
            return rule.minIncluded ? tr("%1 must be from %2 to %3.").arg(name).arg(rule.min).arg(rule.max)
                                    : tr("%1 must be above %2 and at most %3.").arg(name).arg(rule.min).arg(rule.max);
        }
    }
    return QString();
}

// Compares with floor() so that a fraction such as 1.5 is refused before the value is cast to int
// for the generator. The range test relies on TOP_LEFT being the lowest and BOTTOM_RIGHT the
// highest corner value.
bool PlanViewPresenter::validEntryCorner(const QVariant &value)
{
    double entry = -1;
    return number(value, &entry) && entry == std::floor(entry) && entry >= SurveyPatternCreator::TOP_LEFT
           && entry <= SurveyPatternCreator::BOTTOM_RIGHT;
}

// Converts nothing: the area must already be in the display unit. A value that is not finite is
// shown as "-" with the unit still behind it.
QString PlanViewPresenter::areaText(double area)
{
    // The order must match the numbers returned by getAreaUnit(), since the setting is used
    // directly as the index. The labels are UTF-8 text, hence fromUtf8() below; a number outside 0
    // to 5 is labelled as m².
    static const char *const labels[] = {"ft²", "m²", "km²", "ha", "ac", "mi²"};
    const int unit = SettingsHandler::getInstance()->getAreaUnit();
    const QString label = unit >= 0 && unit < 6 ? QString::fromUtf8(labels[unit]) : QStringLiteral("m²");
    const int decimals = Units::areaDecimals(unit);
    return (std::isfinite(area) ? QString::number(area, 'f', decimals) : QStringLiteral("-")) + QLatin1Char(' ')
           + label;
}

// The length must already be in the display distance unit, as only the label is added here. It is
// rounded to a whole number: 1234.6 becomes 1235.
QString PlanViewPresenter::lengthText(double length)
{
    return (std::isfinite(length) ? QString::number(length, 'f', 0) : QStringLiteral("-")) + QLatin1Char(' ')
           + SettingsHandler::getInstance()->getUnitDistance();
}

// For values held in metres whatever display unit is set; the label is fixed to match.
QString PlanViewPresenter::metresText(double metres, int decimals)
{
    return (std::isfinite(metres) ? QString::number(metres, 'f', decimals) : QStringLiteral("-")) + QStringLiteral(" m");
}

// Takes over the vehicle and pattern from the settings as starting values. It emits nothing and
// loads no mission rows; checkMissionRows() loads them later if nobody has done so by then.
void PlanViewPresenter::initPatterns()
{
    // The settled vehicle, else the one the settings plan for, else a copter.
    const QString settled = VehicleTypeManager::getInstance()->getVehicleType();
    const QString planned = SettingsHandler::getInstance()->getVehicleTypeSetFromUI();
    m_vehicleType = 0;
    for (int i = 0; i < 3; ++i) {
        // A settled match ends the search, while a planned match is noted and the loop goes on, so
        // the settled vehicle wins wherever it stands in the table. With planned QuadCopter and
        // settled Plane, round 0 notes 0 and round 1 replaces it with 1. With no settled match the
        // noted planned one remains.
        if (settled == QLatin1String(kVehicleNames[i])) {
            m_vehicleType = i;
            break;
        }
        if (planned == QLatin1String(kVehicleNames[i]))
            m_vehicleType = i;
    }
    // Other plan types leave m_pattern at the value it already had.
    const int type = SettingsHandler::getInstance()->getMissionPlanType();
    if (type == PlanType::Spraying)
        m_pattern = SprayingPattern;
    else if (type == PlanType::Corridor)
        m_pattern = CorridorPattern;
}

// Translates the chosen pattern into the plan type used for the mission rows. This is the
// operator's selection; the type of the plan actually held is SettingsHandler's
// getMissionPlanType(), and the two can differ until something is placed or generated.
int PlanViewPresenter::patternPlanType() const
{
    switch (m_pattern) {
    case SprayingPattern:
        return PlanType::Spraying;
    case CorridorPattern:
        return PlanType::Corridor;
    default:
        return PlanType::Survey;
    }
}

// Accepts the values from SurveyPattern to CorridorPattern, so new patterns must keep that range
// without gaps. Choosing the current pattern again ends early, without reloading rows or emitting
// a signal.
void PlanViewPresenter::setPattern(int pattern)
{
    if (pattern < SurveyPattern || pattern > CorridorPattern) {
        qDebug() << "PlanViewPresenter: unknown pattern" << pattern;
        return;
    }
    if (pattern == m_pattern)
        return;
    m_pattern = pattern;
    // The rows are reloaded before patternChanged() goes out, so whoever reacts to the signal
    // already reads the rows of the new pattern.
    loadMissionRows();
    emit patternChanged();
}

// The index is a position in kVehicleNames.
void PlanViewPresenter::setVehicleType(int index)
{
    if (index < 0 || index > 2) {
        qDebug() << "PlanViewPresenter: unknown vehicle type" << index;
        return;
    }
    // The operator's choice: the plan no longer follows the vehicle on the link.
    m_vehicleChosen = true;
    applyVehicleType(index);
}

// The flag is not kept in this class but in the CrossGridSurvey singleton, as an int; a value
// other than 1 counts as off.
bool PlanViewPresenter::crossGrid() const
{
    return CrossGridSurvey::getInstance()->getCrossGridSurveyFlag() == 1;
}

void PlanViewPresenter::setCrossGrid(bool on)
{
    // Without this, setting the same state again would repeat the signal and the message to the
    // operator.
    if (on == crossGrid())
        return;
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(on ? 1 : 0);
    emit patternChanged();
    answer(true, on ? tr("Cross-grid on: the lanes are flown a second time at right angles.")
                    : tr("Cross-grid off."));
}

// ---------------------------------------------------------------------------
// Mission rows

QVariantList PlanViewPresenter::missionRowLayout(int planType) const
{
    // Builds title, range and unit of each row, but not its value: values are kept apart by title,
    // so that they outlive a change of layout.
    QVariantList layout;
    // The index is clamped because it goes straight into a table of three names.
    const QList<MissionTypeItem> rows = MissionTypeUiWidget::rowsOfPlanType(
        planType, QLatin1String(kVehicleNames[qBound(0, m_vehicleType, 2)]), distanceUnit(), speedUnit());
    for (const MissionTypeItem &row : rows) {
        layout.append(QVariantMap{{QStringLiteral("title"), row.getTitle()},
                                  {QStringLiteral("range"), row.getRange()},
                                  {QStringLiteral("unit"), row.getUnit()}});
    }
    return layout;
}

// Looks for a remembered value first and falls back to a default chosen by the row's title. An
// emptied field counts as remembered: its empty text is returned, not the default, and is left for
// checkMissionRowsOf() to judge.
QString PlanViewPresenter::missionRowValue(const QString &title) const
{
    if (m_missionRowValues.contains(title))
        return m_missionRowValues.value(title).toString();
    SettingsHandler *settings = SettingsHandler::getInstance();
    // A setting of 0 or below counts as not set and gives way to the fallback: 0 yields the
    // default altitude, 12.5 yields "12.5".
    auto positive = [](double v, const QString &fallback) { return v > 0 ? QString::number(v, 'g', 6) : fallback; };
    if (title == MissionTypeUiWidget::kMissionAlt)
        return m_defaultAltitude;
    if (title == MissionTypeUiWidget::kSpeed)
        return m_defaultSpeed;
    if (title == MissionTypeUiWidget::kTakeOffAlt)
        return positive(settings->getTakeOffAltitude(), m_defaultAltitude);
    if (title == MissionTypeUiWidget::kLandAlt)
        return positive(settings->getLandAltitude(), m_defaultAltitude);
    if (title == MissionTypeUiWidget::kWPRadius)
        return positive(VehicleTypeManager::getInstance()->getWPRadius(), QStringLiteral("2"));
    // A row without a default of its own starts at 0; whether 0 is allowed is decided when the
    // rows are checked.
    return QStringLiteral("0");
}

// Rebuilds the cached layout for the current pattern and vehicle. Call it after either of them has
// changed, as missionRows() and setMissionRowValue() work from this cache.
void PlanViewPresenter::loadMissionRows()
{
    SettingsHandler::getInstance()->setVehicleTypeFromUI(m_vehicleType);
    m_missionRowLayout = missionRowLayout(patternPlanType());
    // The rows of every plan kind keep their values by title from here on.
    for (const QVariantList &layout : {m_missionRowLayout, missionRowLayout(PlanType::Waypoints)}) {
        for (const QVariant &row : layout) {
            const QString title = row.toMap().value(QStringLiteral("title")).toString();
            // A title already stored is left alone, so a value typed under one pattern is still
            // there under another that has a row with the same title. A speed of 8 typed for the
            // survey stays 8 for the corridor.
            if (!m_missionRowValues.contains(title))
                m_missionRowValues.insert(title, missionRowValue(title));
        }
    }
    emit missionRowsChanged();
}

// Joins the cached layout with the present values on each call, so an edited value shows up
// without rebuilding the layout.
QVariantList PlanViewPresenter::missionRows() const
{
    QVariantList rows;
    for (const QVariant &layout : m_missionRowLayout) {
        QVariantMap row = layout.toMap();
        row.insert(QStringLiteral("value"), missionRowValue(row.value(QStringLiteral("title")).toString()));
        rows.append(row);
    }
    return rows;
}

// Stores the text under the row's title without judging it; a wrong value is refused later by
// checkMissionRows(). The index refers to the cached layout, which is the order missionRows()
// returns.
bool PlanViewPresenter::setMissionRowValue(int index, const QString &text)
{
    if (index < 0 || index >= m_missionRowLayout.size()) {
        qDebug() << "PlanViewPresenter: setMissionRowValue index out of range" << index;
        return false;
    }
    const QString title = m_missionRowLayout.at(index).toMap().value(QStringLiteral("title")).toString();
    m_missionRowValues.insert(title, text.trimmed());
    emit missionRowsChanged();
    return true;
}

QString PlanViewPresenter::checkMissionRows()
{
    // An empty layout means that no rows have been loaded so far. They are loaded here so that the
    // check works on the same values the panel would show.
    if (m_missionRowLayout.isEmpty())
        loadMissionRows();
    return checkMissionRowsOf(patternPlanType());
}

// Returns an empty string when the rows are accepted, otherwise the text for the operator. It does
// more than check: it writes the vehicle type to the settings, fills the shared form, and on
// success may change the default altitude and speed. Callers should therefore run their other
// checks first.
QString PlanViewPresenter::checkMissionRowsOf(int planType)
{
    const QVariantList layout = missionRowLayout(planType);
    // A waypoint or KML plan's altitude and speed are its defaults, shown as such by its panel.
    const bool rowPlan = planType == PlanType::Waypoints || planType == PlanType::Kml;
    // Hides the file's own valueOf() inside this method: this one takes a row title and returns
    // text, not a number.
    auto valueOf = [&](const QString &title) {
        if (rowPlan && title == MissionTypeUiWidget::kMissionAlt)
            return m_defaultAltitude;
        if (rowPlan && title == MissionTypeUiWidget::kSpeed)
            return m_defaultSpeed;
        return missionRowValue(title);
    };
    // A text that is not a number would pass the form's check as 0 where 0 is allowed.
    for (const QVariant &r : layout) {
        const QString title = r.toMap().value(QStringLiteral("title")).toString();
        double v = 0;
        // Covers all rows before the shared form is touched, so a refusal here leaves the form and
        // the settings as they were.
        if (!number(valueOf(title), &v))
            return tr("%1 must be a number.").arg(title);
    }

    SettingsHandler::getInstance()->setVehicleTypeFromUI(m_vehicleType);
    MissionTypeUiWidget &widget = context()->m_missionTypeWidget;
    // The form is shared with the other planning panels: put this plan's rows into it first.
    widget.loadMissionTypeModel(planType);
    // Values are matched by the title the form reports for each row, not by position in the
    // layout, so the two need not be in the same order.
    for (int i = 0; i < widget.rowCount(); ++i) {
        const QString title = widget.data(widget.index(i), MissionTypeUiWidget::TitleNameRole).toString();
        widget.refreshMissionTypeItemsModel(i, valueOf(title));
    }

    // Filled by the handlers connected below while checkParametersRange() runs. The form reports
    // the failed row by a signal and returns just a bool, so the signal has to be turned into a
    // text here.
    QString refusal;
    const QString unit = distanceUnit();
    const struct {
        void (MissionTypeUiWidget::*signal)();
        QString text;
    } reasons[] = {
        {&MissionTypeUiWidget::missionAltRange, tr("Mission Alt must be above 0 %1.").arg(unit)},
        {&MissionTypeUiWidget::takeOffAltRange, tr("TakeOff Alt must be above 0 %1.").arg(unit)},
        {&MissionTypeUiWidget::landAltRange, tr("Land Alt must be above 0 %1.").arg(unit)},
        {&MissionTypeUiWidget::missionSpeedRange, tr("Speed must be above 0 %1.").arg(speedUnit())},
        {&MissionTypeUiWidget::missionWPRadiusRange, tr("WP Radius must be from 0 to 32767 %1.").arg(unit)},
        {&MissionTypeUiWidget::missionCircleRadiusRange, tr("Circle Radius must be at least 5 m.")},
        {&MissionTypeUiWidget::missionMaxAltRange, tr("Max Altitude must be at least 10 m.")},
        {&MissionTypeUiWidget::missionWPCountRange, tr("No. of WP must be at least 1.")},
    };
    // Kept so that exactly these connections can be removed again. The handlers hold a reference
    // to the local refusal, and the form outlives this call: a connection left behind would write
    // into a variable that no longer exists.
    QList<QMetaObject::Connection> connections;
    for (const auto &reason : reasons) {
        const QString text = reason.text;
        // If the form emits several of these signals in one check, the text of the last one is
        // what the operator sees.
        connections.append(connect(&widget, reason.signal, this, [&refusal, text] { refusal = text; }));
    }
    const bool accepted = widget.checkParametersRange(planType, m_vehicleType);
    for (const QMetaObject::Connection &c : connections)
        disconnect(c);
    // The general text covers a refusal for which none of the connected signals was emitted.
    if (!accepted)
        return refusal.isEmpty() ? tr("The mission rows are not accepted.") : refusal;

    // The accepted altitude and speed are the plan's defaults from now on.
    const QString altitude = valueOf(MissionTypeUiWidget::kMissionAlt);
    // Both texts are read before either setter is called, so neither read can be influenced by
    // what a setter changes.
    const QString speed = valueOf(MissionTypeUiWidget::kSpeed);
    // Values are remembered by title across plan kinds, so a plan without an altitude or speed row
    // could still find a text for it. The test keeps such a leftover from becoming this plan's
    // default.
    const auto has = [&](const QString &title) {
        for (const QVariant &r : layout) {
            if (r.toMap().value(QStringLiteral("title")).toString() == title)
                return true;
        }
        return false;
    };
    // For waypoint and KML plans valueOf() returned the default itself, so the texts are equal and
    // the setter is not called.
    if (has(MissionTypeUiWidget::kMissionAlt) && !altitude.isEmpty() && altitude != m_defaultAltitude)
        setDefaultAltitude(altitude);
    if (has(MissionTypeUiWidget::kSpeed) && !speed.isEmpty() && speed != m_defaultSpeed)
        setDefaultSpeed(speed);
    return QString();
}

// ---------------------------------------------------------------------------
// Overshoot and lead-in per side

namespace {

// A side longer than this is a typing slip: lanes would run far out of the field.
constexpr double kMaxOvershootMeters = 1000;

} // namespace

// True for spraying with any vehicle and for a survey with a plane or quadplane; a corridor does
// not use the sides.
bool PlanViewPresenter::usesOvershootSides() const
{
    // A copter's survey lanes are lengthened by the turnaround distance instead.
    return m_pattern == SprayingPattern || (m_pattern == SurveyPattern && m_vehicleType != 0);
}

// The key of each entry is the side number that setOvershootSide() expects. Lengths are held in
// metres and converted to the display unit just for showing, so changing the unit does not alter
// the stored length.
QVariantList PlanViewPresenter::overshootSides() const
{
    // The order must match the side numbers from OvershootTop to LeadInBottom, as the same index
    // picks the title and the stored length. QT_TR_NOOP marks the texts for translation; tr()
    // translates them when they are used.
    static const char *const titles[4] = {QT_TR_NOOP("Overshoot top"), QT_TR_NOOP("Overshoot bottom"),
                                          QT_TR_NOOP("Lead-in top"), QT_TR_NOOP("Lead-in bottom")};
    SettingsHandler *settings = SettingsHandler::getInstance();
    QVariantList sides;
    for (int i = 0; i < 4; ++i) {
        sides.append(QVariantMap{{QStringLiteral("key"), i},
                                 {QStringLiteral("title"), tr(titles[i])},
                                 {QStringLiteral("value"),
                                  QString::number(settings->metersInDisplayUnit(m_overshootMeters[i]), 'g', 6)},
                                 {QStringLiteral("unit"), distanceUnit()}});
    }
    return sides;
}

bool PlanViewPresenter::setOvershootSide(int side, const QString &text)
{
    if (side < OvershootTop || side > LeadInBottom) {
        qDebug() << "PlanViewPresenter: no overshoot side" << side;
        return answer(false, tr("There is no such side."));
    }
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The list always has four entries and side was checked above, so at() stays in range.
    const QString title = overshootSides().at(side).toMap().value(QStringLiteral("title")).toString();
    double value = 0;
    const bool typed = number(text, &value);
    // Converted before the limits are tested, so the same 1000 m limit holds whatever unit is
    // typed. The result of number() is tested separately below, because a text that is no number
    // could leave value at 0, which is a valid length.
    const double metres = settings->distanceInMeters(value);
    if (!typed || metres < 0 || metres > kMaxOvershootMeters) {
        // Nothing was stored, but the signal makes the field read the old value again in place of
        // the refused text.
        emit patternChanged();
        // The limit is rounded down so that the number shown is itself accepted: 1000 m is about
        // 3280.8 ft and appears as 3280.
        return answer(false, tr("%1 must be a number from 0 to %2 %3.")
                                 .arg(title)
                                 .arg(std::floor(settings->metersInDisplayUnit(kMaxOvershootMeters)))
                                 .arg(distanceUnit()));
    }
    // Stored here without reaching the generator; applyOvershootSides() hands it over when a
    // pattern is generated.
    m_overshootMeters[side] = metres;
    emit patternChanged();
    return answer(true, tr("%1 set to %2 %3; it applies when the pattern is generated.")
                            .arg(title, text.trimmed(), distanceUnit()));
}

// Hands over the four lengths in metres, with the array index as the side number. It has to run
// before the lanes are created.
void PlanViewPresenter::applyOvershootSides()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    for (int i = 0; i < 4; ++i)
        creator->setSurveyOvershootLeadIn(m_overshootMeters[i], i);
}

void PlanViewPresenter::restoreOvershootSides()
{
    // With another vehicle the lengths in m_overshootMeters stay as they are, and patternChanged()
    // is not emitted.
    if (!VehicleTypeManager::isPlaneClass(SettingsHandler::getInstance()->getVehicleTypeSetFromUI()))
        return;
    // The statistics hold a plane's four sides; reading them also hands them to the generator.
    MissionStatistics *stored = MissionStatistics::getInstance();
    for (int i = 0; i < 4; ++i)
        m_overshootMeters[i] = stored->getTurnaroundDistance(i);
    emit patternChanged();
}

// ---------------------------------------------------------------------------
// Spraying

QVariantMap PlanViewPresenter::defaultSprayingParameters() const
{
    // The keys must be those that checkSprayingParameters() and generateSpraying() read. The lane
    // values start from fixed texts, while heading, optimisation and pump values show what the
    // controller and the spraying configuration hold now.
    return {{QStringLiteral("spacing"), QStringLiteral("5")},
            {QStringLiteral("trigger"), QStringLiteral("2")},
            {QStringLiteral("angle"), QStringLiteral("0")},
            {QStringLiteral("turnaround"), QStringLiteral("5")},
            {QStringLiteral("entry"), int(SurveyPatternCreator::TOP_LEFT)},
            {QStringLiteral("headingLock"), SurveyPatternController::getInstance()->getSprayingHeadingStatus()},
            {QStringLiteral("heading"), QString::number(SurveyPatternController::getInstance()->getSprayingHeading())},
            {QStringLiteral("optimise"), SprayingConfiguration::getInstance()->getSprayingType()},
            {QStringLiteral("pumpRate"),
             QString::number(SprayingConfiguration::getInstance()->getSprayingPumpRate(), 'g', 6)},
            {QStringLiteral("sprayingSpeed"),
             QString::number(SprayingConfiguration::getInstance()->getSprayingPumpSpeed(), 'g', 6)}};
}

// Returns an empty string when generateSpraying() may go ahead. The conversions there rely on this
// check, since valueOf() would turn a bad text into 0.
QString PlanViewPresenter::checkSprayingParameters(const QVariantMap &p) const
{
    // Line spacing and trigger distance exclude 0, because lines or spray points at no distance
    // from each other cannot be laid; a turnaround or pump rate of 0 is allowed.
    static const RangeRule rules[] = {
        {"spacing", 0, 1e3, false, QT_TR_NOOP("Line spacing")},
        {"trigger", 0, 1e3, false, QT_TR_NOOP("Spray trigger distance")},
        {"angle", 0, 359, true, QT_TR_NOOP("Lane angle")},
        {"turnaround", 0, 1e4, true, QT_TR_NOOP("Turnaround distance")},
        // The sprayer's own units: percent of the pump at 1 m/s, and cm/s.
        {"pumpRate", 0, 100, true, QT_TR_NOOP("Pump rate")},
        {"sprayingSpeed", 0, 1000, true, QT_TR_NOOP("Spraying Speed")},
    };
    const QString refused = checkRanges(rules, int(sizeof rules / sizeof *rules), p);
    if (!refused.isEmpty())
        return refused;
    if (!validEntryCorner(p.value(QStringLiteral("entry"))))
        return tr("Choose the corner where the spraying starts.");
    // The heading is checked just when it is locked. Unlocked, the field may hold any text, as
    // generateSpraying() does not read it then.
    if (p.value(QStringLiteral("headingLock")).toBool()) {
        static const RangeRule heading[] = {{"heading", 0, 359, true, QT_TR_NOOP("Locked heading")}};
        const QString h = checkRanges(heading, 1, p);
        if (!h.isEmpty())
            return h;
        // The controller receives the heading as an int, so 45.5 would silently become 45; it is
        // refused instead.
        if (valueOf(p, "heading") != std::floor(valueOf(p, "heading")))
            return tr("Locked heading must be a whole number of degrees.");
    }
    return QString();
}

// Works in three steps: all checks, then the settings and spraying values, then the lanes
// themselves. A refusal by the first checks leaves the existing lanes alone. Once the lanes have
// been requested, the exits go through endLaneGeneration(), which keeps the flag, the figures and
// the signal in step.
bool PlanViewPresenter::generateSpraying(const QVariantMap &p)
{
    // It must stay a named local at the top: it then lives until the method returns and spans all
    // changes below. An unnamed temporary would be destroyed on this very line.
    const PlanChangeBatch batch(this);
    if (!canGenerateSurvey())
        return answer(false, tr("Draw a spraying area of at least %1 corners first.").arg(kMinSurveyVertices));
    QString refused = checkSprayingParameters(p);
    // Waypoints the operator placed block the generation, because the drawn area is their fence.
    // Points of a generated plan do not, as they can be laid again.
    if (refused.isEmpty() && SettingsHandler::getInstance()->getMissionPlanType() != PlanType::Spraying
        && !isGeneratedPlan() && waypointCount() > 0)
        refused = tr("The plan holds waypoints; the area is their fence. Clear them before laying spray lines.");
    // Comes last among the checks because accepting the rows may already change the default
    // altitude and speed, which should not happen when something else is refused.
    if (refused.isEmpty())
        refused = checkMissionRows();
    if (!refused.isEmpty())
        return answer(false, refused);

    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(PlanType::Spraying);
    settings->setVehicleTypeFromUI(m_vehicleType);
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    // The lock is set first and then read back to decide about the heading. Without a lock the
    // controller keeps its earlier heading, which defaultSprayingParameters() shows again.
    controller->setSprayingHeadingStatus(p.value(QStringLiteral("headingLock")).toBool());
    if (controller->getSprayingHeadingStatus())
        controller->setSprayingHeading(int(valueOf(p, "heading")));
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    spraying->setSprayingType(p.value(QStringLiteral("optimise")).toBool());
    spraying->setSprayingPumpRate(float(valueOf(p, "pumpRate")));
    spraying->setSprayingPumpSpeedValue(float(valueOf(p, "sprayingSpeed")));
    // A closed link does not stop the generation; the note is merely added to the success message.
    const QString pumpNotSent = MySerialPort::getInstance()->isLinkOpen()
                                    ? QString()
                                    : tr(" Pump rate and spraying speed not sent: the vehicle is not connected.");

    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // For spraying the footprint is the line spacing across and the trigger distance along a line;
    // the altitude goes in the display unit, which the generator converts itself.
    creator->calcImageFootprint(valueOf(p, "spacing"), valueOf(p, "trigger"), 0, 0, 0, m_defaultAltitude.toDouble(),
                                0, 0);
    // The sides have to be in the creator before createSurveyPattern() makes the lanes, since that
    // call is given no single side to lengthen.
    applyOvershootSides();
    controller->createSurveyPattern(int(valueOf(p, "angle")), valueOf(p, "turnaround"), kNoOvershootSide, 0,
                                    int(valueOf(p, "entry")));
    // The reason for a refusal is fetched from the controller after the call. It is handled before
    // the points are counted, so the operator sees the actual reason and not the message that no
    // lines fit.
    const QString refusal = SurveyPatternController::getInstance()->surveyRefusal();
    if (!refusal.isEmpty())
        return endLaneGeneration(false, &m_sprayingStatistics, nullptr, refusal);
    // Figures of an earlier survey no longer describe the plan once spray lines have replaced it.
    m_surveyStatistics.clear();
    if (!creator->checkObstaclePresentInPolygon())
        return endLaneGeneration(false, &m_sprayingStatistics, nullptr, tr("Please add obstacle inside fence"));
    const int points = creator->surveyWaypointList().size();
    if (points > WorldLimits::kMaxMissionItems) {
        // With the parameters cleared, sprayingParametersOfPlan() falls back to the defaults.
        m_sprayingParameters.clear();
        return refuseOversizedPattern(points, &m_sprayingStatistics);
    }
    // One spray line needs two points, so fewer mean that nothing was laid. Parameters are
    // remembered just for a pattern that exists.
    m_sprayingParameters = points >= 2 ? p : QVariantMap();
    return endLaneGeneration(points >= 2, &m_sprayingStatistics, &PlanViewPresenter::updateSprayingStatistics,
                             points >= 2 ? tr("Spraying pattern of %1 points generated.").arg(points) + pumpNotSent
                                         : tr("No spray lines fit into this area with these parameters."));
}

// Used by both spraying and corridor, so it clears the results of both generators whichever one
// ran. The caller passes its own figures, which endLaneGeneration() then empties, and resets its
// own parameters or flag itself.
bool PlanViewPresenter::refuseOversizedPattern(int points, QVariantMap *figures)
{
    // The mission count on the link is 16-bit: such a plan could never be uploaded whole.
    SurveyPatternController::getInstance()->clearSurveyPatternList();
    CorridorSurveyPlan::getInstance()->clearCorridorPlan();
    context()->m_pathController.clearCorridorPath();
    return endLaneGeneration(false, figures, nullptr,
                             tr("The pattern has %1 points; a mission holds at most %2. Use a larger spacing or a "
                                "smaller area.")
                                 .arg(points)
                                 .arg(WorldLimits::kMaxMissionItems));
}

// Common end of a lane generation: sets the flag, fills or empties the figures, then signals and
// answers. The figures are ready before planChanged() goes out, so listeners do not read old ones.
// Without a fill method they are emptied even when lanes were laid. It returns what answer() gives
// for laid, so callers can return it directly.
bool PlanViewPresenter::endLaneGeneration(bool laid, QVariantMap *figures, void (PlanViewPresenter::*fill)(),
                                          const QString &text)
{
    m_surveyGenerated = laid;
    if (laid && fill)
        (this->*fill)();
    else
        figures->clear();
    emit planChanged();
    return answer(laid, text);
}

// m_surveyGenerated alone does not say which kind of lanes exists, hence the plan type. The point
// count guards against a flag still set after the lanes themselves have gone.
bool PlanViewPresenter::sprayingGenerated() const
{
    return m_surveyGenerated && SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Spraying
           && SurveyPatternCreator::getInstance()->surveyWaypointList().size() >= 2;
}

// Reads the figures from the creator and the configuration, so it must run after the lanes are in
// place.
void PlanViewPresenter::updateSprayingStatistics()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The flight time call further down takes no lanes or distance, so it works from what the
    // creator holds; keep the distance calculation ahead of it.
    const double distance = creator->calcTotalSurveyDistance();
    const double sprayed = creator->calcSprayingArea();
    const double field = creator->calcSurveyPolygonArea();
    const QString time = creator->calcTotalSurveyFlightTime();
    SprayingConfiguration *spraying = SprayingConfiguration::getInstance();
    // Three states: off, switched on and effective for these lanes, or switched on without effect.
    // Whether it applies is asked just when it is switched on.
    QString optimisation = tr("Off");
    if (spraying->getSprayingType())
        optimisation = spraying->optimizeSprayingStatus() ? tr("Applies") : tr("Does not apply");
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    // The whole map is replaced, so no entry of an earlier pattern can remain. Areas and distance
    // get the display unit as label, while spacing and trigger distance are shown in metres.
    m_sprayingStatistics = {
        {QStringLiteral("points"), creator->surveyWaypointList().size()},
        {QStringLiteral("spraySpots"), creator->calcSprayinSpots()},
        {QStringLiteral("sprayedAreaText"), areaText(sprayed)},
        {QStringLiteral("fieldAreaText"), areaText(field)},
        {QStringLiteral("distanceText"), lengthText(distance)},
        {QStringLiteral("timeText"), time},
        {QStringLiteral("lineSpacingText"), metresText(creator->getImageFootprintWidth(), 1)},
        {QStringLiteral("triggerDistanceText"), metresText(creator->getImageFootprintHeight(), 1)},
        {QStringLiteral("headingText"), controller->getSprayingHeadingStatus()
                                            ? tr("Locked at %1°").arg(controller->getSprayingHeading())
                                            : tr("Follows the lines")},
        {QStringLiteral("optimisationText"), optimisation},
    };
}

// ---------------------------------------------------------------------------
// Corridor

QVariantMap PlanViewPresenter::defaultCorridorParameters() const
{
    // Starts from the survey's camera and overlap values. Altitude and speed are removed because
    // they come from the mission rows, angle and entry corner because the corridor generator is
    // given neither.
    QVariantMap p = defaultSurveyParameters();
    p.remove(QStringLiteral("altitude"));
    p.remove(QStringLiteral("speed"));
    p.remove(QStringLiteral("angle"));
    p.remove(QStringLiteral("entry"));
    p.insert(QStringLiteral("width"), QStringLiteral("50"));
    p.insert(QStringLiteral("turnaround"), QStringLiteral("10"));
    return p;
}

// Tests in two passes. The first gives the familiar camera texts for a size that is missing, no
// number, or not above 0; for those four the second pass can then fail just at the upper limit. An
// image width of 0 asks for a value greater than 0, while 2000000 gets the range text.
QString PlanViewPresenter::checkCorridorParameters(const QVariantMap &p) const
{
    // The texts operators know from the corridor panel for a camera size of 0.
    const struct {
        const char *key;
        const char *text;
    } sizes[] = {
        {"sensorHeight", QT_TR_NOOP("Please enter sensor height value greater than 0")},
        {"sensorWidth", QT_TR_NOOP("Please enter sensor width value greater than 0")},
        {"imageWidth", QT_TR_NOOP("Please enter image width value greater than 0")},
        {"imageHeight", QT_TR_NOOP("Please enter image height value greater than 0")},
    };
    for (const auto &size : sizes) {
        double v = 0;
        if (!number(p.value(QLatin1String(size.key)), &v) || v <= 0)
            return tr(size.text);
    }
    // Overlap stops at 95 percent because the step between images or lanes is what the overlap
    // leaves over: with a footprint of 100 m, 95 percent leaves 5 m, and 100 percent would leave
    // no step at all.
    static const RangeRule rules[] = {
        {"sensorWidth", 0, 1e3, false, QT_TR_NOOP("Sensor width")},
        {"sensorHeight", 0, 1e3, false, QT_TR_NOOP("Sensor height")},
        {"imageWidth", 0, 1e6, false, QT_TR_NOOP("Image width")},
        {"imageHeight", 0, 1e6, false, QT_TR_NOOP("Image height")},
        {"focalLength", 0, 1e3, false, QT_TR_NOOP("Focal length")},
        {"frontOverlap", 0, 95, true, QT_TR_NOOP("Front overlap")},
        {"sideOverlap", 0, 95, true, QT_TR_NOOP("Side overlap")},
        {"width", 0, 1e4, false, QT_TR_NOOP("Corridor width")},
        {"turnaround", 0, 1e4, true, QT_TR_NOOP("Turnaround distance")},
    };
    return checkRanges(rules, int(sizeof rules / sizeof *rules), p);
}

// The centre line is kept in the same list as the waypoints of other plans, so the list's length
// means corridor points just while the plan type is Corridor; otherwise the answer is 0.
int PlanViewPresenter::corridorPointCount() const
{
    if (SettingsHandler::getInstance()->getMissionPlanType() != PlanType::Corridor)
        return 0;
    return PlanLists::shared().listModel.getListCount();
}

bool PlanViewPresenter::canGenerateCorridor() const
{
    return corridorPointCount() >= kMinCorridorPoints;
}

// The flag alone is not enough: the plan may have changed its type or the lanes may have been
// cleared, so both are tested as well.
bool PlanViewPresenter::corridorGenerated() const
{
    return m_corridorGenerated && SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Corridor
           && CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan().size() >= 2;
}

// Follows the plan type alone, unlike corridorLanes(), which also needs lanes to have been
// generated.
QVariantList PlanViewPresenter::corridorBand() const
{
    QVariantList band;
    if (SettingsHandler::getInstance()->getMissionPlanType() != PlanType::Corridor)
        return band;
    for (const QGeoCoordinate &c : CorridorSurveyPlan::getInstance()->outline())
        band.append(coordinateOf(c));
    return band;
}

QVariantList PlanViewPresenter::corridorLanes() const
{
    QVariantList lanes;
    if (!corridorGenerated())
        return lanes;
    for (const QGeoCoordinate &c : CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan())
        lanes.append(coordinateOf(c));
    return lanes;
}

// One handle for the middle of each leg of the centre line, for adding a point there. With too few
// points there is no list of handles.
QVariantList PlanViewPresenter::corridorHandles() const
{
    QVariantList handles;
    if (corridorPointCount() < kMinCorridorPoints)
        return handles;
    SurveyMultipointPolygon &model = context()->m_surveyPolygon;
    for (int i = 0; i < model.getSurveyListCount(); ++i) {
        // The handle also carries the index that insertCorridorPoint() expects: handle 0 gets leg
        // 1, and a point inserted at index 1 lands between points 0 and 1.
        QVariantMap handle = coordinateOf(
            QGeoCoordinate(model.getSurveyMidLatitudeFromList(i), model.getSurveyMidLongitudeFromList(i)));
        // Handle i lies on the leg that ends at point i + 1.
        handle.insert(QStringLiteral("leg"), i + 1);
        handles.append(handle);
    }
    return handles;
}

// Puts a new point halfway along the leg that ends at index. The generated lanes belong to the old
// line and are dropped.
bool PlanViewPresenter::insertCorridorPoint(int index)
{
    MyListModel &list = PlanLists::shared().listModel;
    // Valid indexes run from 1 to the last point: with three points, 1 and 2. Index 0 or 3 would
    // lie beyond an end and not on a leg. A point count of 0 also catches a plan that is not a
    // corridor.
    if (corridorPointCount() == 0 || index < 1 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: insertCorridorPoint index out of range" << index;
        return answer(false, tr("A corridor point is inserted on a leg between two points."));
    }
    // Both ends are read before the insertion, which moves the later point up by one index.
    const QGeoCoordinate from(list.getLatitudeFromList(index - 1), list.getLongitudeFromList(index - 1));
    const QGeoCoordinate to(list.getLatitudeFromList(index), list.getLongitudeFromList(index));
    dropCorridorLanes();
    WaypointData row = defaultRow(MissionHelper::getInstance()->calcMidpointGeocoordinate(from, to));
    row.setCoordType(QStringLiteral("0"));
    list.insertRowAt(index, row);
    redrawCorridorLine();
    return answer(true, tr("Corridor point %1 inserted.").arg(index + 1));
}

// Appends to the end of the line, and the first point turns an empty plan into a corridor. The
// refusals all come before the first change, so a refused tap leaves the plan as it was.
bool PlanViewPresenter::addCorridorPoint(double latitude, double longitude)
{
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    SettingsHandler *settings = SettingsHandler::getInstance();
    MainWindowGlobalContext *ctx = context();
    MyListModel &list = PlanLists::shared().listModel;
    const int type = settings->getMissionPlanType();
    // While the type is not yet Corridor, rows in the shared list are somebody's waypoints and
    // must not be reused as a centre line.
    if (type != PlanType::Corridor && list.getListCount() > 0)
        return answer(false, tr("The plan holds waypoints; clear them before drawing a corridor."));
    // A corridor has a fence of its own, which dropCorridorLanes() clears. Without this test the
    // drawn survey area would be lost with it.
    if (type != PlanType::Corridor && ctx->m_geoFencePolygon.getGeoFenceListCount() > 0)
        return answer(false, tr("The plan holds a survey area; clear it before drawing a corridor."));
    settings->setMissionPlanType(PlanType::Corridor);
    // A point added to the line changes the band: the lanes of the old one go.
    dropCorridorLanes();
    WaypointData row = defaultRow(QGeoCoordinate(latitude, longitude));
    row.setCoordType(QStringLiteral("0"));
    list.appendRow(row);
    redrawCorridorLine();
    // Counted after the append, so it is also the number of the new point, starting from 1.
    const int n = list.getListCount();
    if (n < kMinCorridorPoints)
        return answer(true, tr("Corridor point %1 added; tap the next point of the line.").arg(n));
    return answer(true, tr("Corridor point %1 added.").arg(n));
}

// Gives the operator a ready line around the position instead of tapping it point by point.
// Refuses in the same cases as addCorridorPoint().
bool PlanViewPresenter::placeDefaultCorridor(double latitude, double longitude)
{
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    SettingsHandler *settings = SettingsHandler::getInstance();
    MainWindowGlobalContext *ctx = context();
    const int type = settings->getMissionPlanType();
    // It replaces a corridor's line, nothing else the operator planned.
    if (type != PlanType::Corridor && PlanLists::shared().listModel.getListCount() > 0)
        return answer(false, tr("The plan holds waypoints; clear them before drawing a corridor."));
    if (type != PlanType::Corridor && ctx->m_geoFencePolygon.getGeoFenceListCount() > 0)
        return answer(false, tr("The plan holds a survey area; clear it before drawing a corridor."));
    settings->setMissionPlanType(PlanType::Corridor);
    dropCorridorLanes();
    // Must come before redrawCorridorLine(), which draws the line from the points in the shared
    // list.
    CorridorSurveyPlan::getInstance()->calculateCorridorCoord(QGeoCoordinate(latitude, longitude));
    redrawCorridorLine();
    return answer(true, tr("A corridor of 200 m placed; drag its ends or tap to extend it."));
}

// Has its own test for an empty line, since index -1 would otherwise be refused with a message
// about a missing point.
bool PlanViewPresenter::removeLastCorridorPoint()
{
    const int n = corridorPointCount();
    if (n == 0)
        return answer(false, tr("The corridor has no points."));
    return deleteCorridorPoint(n - 1);
}

// Index and position are both checked before the lanes are dropped, so a refused move does not
// cost the operator a generated pattern.
bool PlanViewPresenter::moveCorridorPoint(int index, double latitude, double longitude)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: moveCorridorPoint index out of range" << index;
        return answer(false, tr("There is no such corridor point."));
    }
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    dropCorridorLanes();
    list.setRowPosition(index, QGeoCoordinate(latitude, longitude));
    redrawCorridorLine();
    return answer(true, tr("Corridor point %1 moved.").arg(index + 1));
}

// The number in the message is the one the point had before its removal; later points move down by
// one. If too few points remain, canGenerateCorridor() turns false and the handles disappear.
bool PlanViewPresenter::deleteCorridorPoint(int index)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: deleteCorridorPoint index out of range" << index;
        return answer(false, tr("There is no such corridor point."));
    }
    dropCorridorLanes();
    list.removeAssetAtIndex(index);
    redrawCorridorLine();
    return answer(true, tr("Corridor point %1 removed.").arg(index + 1));
}

// Rebuilds the drawn path from the list, which is the one source of the centre line. Each method
// that changes a corridor point calls it last, as it also sends planChanged().
void PlanViewPresenter::redrawCorridorLine()
{
    MainWindowGlobalContext *ctx = context();
    MyListModel &list = PlanLists::shared().listModel;
    ctx->m_pathController.clearGeoPath();
    for (int i = 0; i < list.getListCount(); ++i)
        ctx->m_pathController.addGeoCoordinates(QGeoCoordinate(list.getLatitudeFromList(i), list.getLongitudeFromList(i)));
    // Adding points does not notify the map; setting the path does.
    ctx->m_pathController.setGeoPath(ctx->m_pathController.geoPath());
    CorridorSurveyPlan::getInstance()->calcMidcoordInCorridorPattern();
    emit planChanged();
}

// Removes all that was derived from the centre line: lanes, band fence, direction marks and
// figures. The points in the list stay. It emits nothing, so the caller must go on to
// redrawCorridorLine() or signal the change itself. The remembered parameters stay too, but
// corridorParametersOfPlan() ignores them while the flag is false.
void PlanViewPresenter::dropCorridorLanes()
{
    MainWindowGlobalContext *ctx = context();
    CorridorSurveyPlan::getInstance()->clearCorridorPlan();
    ctx->m_pathController.clearCorridorPath();
    ctx->m_pathController.clearGeofenceGeoPath();
    ctx->m_geoFencePolygon.clearGeoFenceRows();
    ctx->m_missionDirection.clearSurveyMidCoord();
    SurveyPatternController::getInstance()->setOffsetPolygonList({});
    m_corridorGenerated = false;
    m_corridorStatistics.clear();
}

// Checks first, then brings the line's rows up to date, drops the old lanes and generates new
// ones. The exits after the checks each emit planChanged(), because the old lanes are gone by then
// even if no new ones fit.
bool PlanViewPresenter::generateCorridor(const QVariantMap &p)
{
    const PlanChangeBatch batch(this);
    if (!canGenerateCorridor())
        return answer(false, tr("Tap at least %1 points of the corridor's centre line first.").arg(kMinCorridorPoints));
    // The row check comes second because accepting rows may change the default altitude and speed.
    QString refused = checkCorridorParameters(p);
    if (refused.isEmpty())
        refused = checkMissionRows();
    if (!refused.isEmpty())
        return answer(false, refused);

    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(PlanType::Corridor);
    settings->setVehicleTypeFromUI(m_vehicleType);
    // Rows accepted by the check carry the new altitude and speed: the line's rows follow them.
    MyListModel &list = PlanLists::shared().listModel;
    for (int i = 0; i < list.getListCount(); ++i) {
        list.setRowAltitudeMeters(i, defaultAltitudeMeters());
        list.setRowSpeedMps(i, defaultSpeedMps());
    }
    // The old pattern is cleared before the new one is laid, so the drawn path and the fence do
    // not keep parts of both.
    dropCorridorLanes();
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    corridor->setCorridorPlanFlag(1);
    // The altitude is passed as the number in the default's own text, not through
    // defaultAltitudeMeters() as for the rows above. Width and height go in pairs, sensor at the
    // front and image at the end, and are all doubles: a swapped pair would compile without
    // complaint.
    corridor->generateSurveyCorridorArea(valueOf(p, "sensorWidth"), valueOf(p, "sensorHeight"),
                                         valueOf(p, "frontOverlap"), valueOf(p, "sideOverlap"),
                                         valueOf(p, "focalLength"), m_defaultAltitude.toDouble(), valueOf(p, "width"),
                                         valueOf(p, "turnaround"), valueOf(p, "imageWidth"), valueOf(p, "imageHeight"));
    const int points = corridor->corridorAreaSurveyPlan().size();
    if (points > WorldLimits::kMaxMissionItems) {
        // endLaneGeneration(), reached through the next call, sets m_surveyGenerated but not the
        // corridor's flag, which is therefore set here.
        m_corridorGenerated = false;
        return refuseOversizedPattern(points, &m_corridorStatistics);
    }
    // The lane spacing is put into the message because it follows from camera, overlap and
    // altitude and is not a value the operator typed.
    if (points < 2) {
        m_corridorGenerated = false;
        m_corridorStatistics.clear();
        emit planChanged();
        return answer(false, tr("No lanes fit into this corridor: the lane spacing (%1) must be below twice the width.")
                                 .arg(metresText(corridor->laneSpacing(), 1)));
    }
    // Flag, parameters and figures are all set before planChanged(), since corridorLanes() and
    // corridorParametersOfPlan() depend on the flag when listeners read them.
    m_corridorGenerated = true;
    m_corridorParameters = p;
    updateCorridorStatistics();
    emit planChanged();
    return answer(true, tr("Corridor of %1 lanes generated.").arg(m_corridorStatistics.value(QStringLiteral("lanes")).toInt()));
}

// Reads everything from the corridor plan as it stands, so it serves a newly generated corridor as
// well as an opened one.
void PlanViewPresenter::updateCorridorStatistics()
{
    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    const int points = corridor->corridorAreaSurveyPlan().size();
    // Each lane is taken to have as many points as the band's right edge, which gives the number
    // of lanes: 12 points with 3 on the edge are 4 lanes. An empty edge gives 0 lanes instead of a
    // division by zero.
    const int perLane = corridor->rightEdge().size();
    // From the lanes themselves, as the generator measures them: an opened plan keeps its stored lanes.
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The flight time is asked for right after this because that call takes no lanes of its own;
    // keep the two in this order.
    const double distance = creator->calcTotalPlanDistance(corridor->corridorAreaSurveyPlan());
    const QString time = creator->calcTotalSurveyFlightTime();
    m_corridorStatistics = {
        {QStringLiteral("points"), points},
        {QStringLiteral("lanes"), perLane > 0 ? points / perLane : 0},
        {QStringLiteral("images"), corridor->getCorridorImageCount()},
        {QStringLiteral("areaText"), areaText(corridor->getCorridorArea())},
        {QStringLiteral("distanceText"), lengthText(distance)},
        {QStringLiteral("timeText"), time},
        {QStringLiteral("laneSpacingText"), metresText(corridor->laneSpacing(), 1)},
        {QStringLiteral("triggerDistanceText"), metresText(corridor->getCorridorImageHeight(), 1)},
    };
}

// ---------------------------------------------------------------------------
// Opened plans

QVariantMap PlanViewPresenter::sprayingParametersOfPlan() const
{
    // The parameters of a plan are offered just while its lanes exist; otherwise the panel starts
    // from the defaults. The empty test covers lanes whose parameters were not remembered.
    return sprayingGenerated() && !m_sprayingParameters.isEmpty() ? m_sprayingParameters : defaultSprayingParameters();
}

QVariantMap PlanViewPresenter::corridorParametersOfPlan() const
{
    return corridorGenerated() && !m_corridorParameters.isEmpty() ? m_corridorParameters : defaultCorridorParameters();
}

// Rebuilds the presenter's state after a plan file has been read: vehicle, pattern, rows, sides,
// parameters and figures. The settings, the stored statistics and the lanes must already hold the
// opened plan. Call it for spraying or corridor plans: the pattern choice and the branches below
// are made for these two.
void PlanViewPresenter::restoreOpenedPattern(int planType)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    const QString vehicle = settings->getVehicleTypeSetFromUI();
    // A name that is not in the table leaves the current vehicle selected.
    for (int i = 0; i < 3; ++i) {
        if (vehicle == QLatin1String(kVehicleNames[i]))
            m_vehicleType = i;
    }
    // The rows start again from the opened plan's altitude, speed and vehicle settings.
    m_missionRowValues.clear();
    m_pattern = planType == PlanType::Corridor ? CorridorPattern : SprayingPattern;
    // Has to follow the clearing of the values and the choice of vehicle and pattern, as the new
    // rows are built from all three.
    loadMissionRows();
    emit patternChanged();

    MissionStatistics *stored = MissionStatistics::getInstance();
    // Writes numbers as the panels' fields hold them, with six significant digits: 1234.5678
    // becomes "1234.57".
    auto text = [](double v) { return QString::number(v, 'g', 6); };
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The reader gives the turnaround in the distance unit; the corridor takes metres.
    const double turnaround = stored->storedTurnaroundDistance();
    restoreOvershootSides();
    // Both forms are needed: the spraying parameters take the turnaround as it was read, the
    // corridor takes the metres. With feet as the unit, 10 becomes 3.048 for the corridor.
    const double turnaroundMetres =
        distanceUnit() == QLatin1String("fts") ? settings->convertFeetsIntoMeters(turnaround) : turnaround;

    if (planType == PlanType::Spraying) {
        // Without at least one stored line there is nothing to measure, so parameters, flag and
        // figures are left alone.
        if (creator->surveyWaypointList().size() < 2)
            return;
        // A spraying plan keeps its line spacing and trigger distance in the camera fields.
        creator->calcImageFootprint(stored->getCameraSensorWidth(), stored->getCameraSensorHeight(), 0, 0, 0,
                                    m_defaultAltitude.toDouble(), 0, 0);
        SurveyPatternController *controller = SurveyPatternController::getInstance();
        // Spacing and trigger distance are read back from the creator, so the footprint has to be
        // calculated before this point.
        m_sprayingParameters = {
            {QStringLiteral("spacing"), text(creator->getImageFootprintWidth())},
            {QStringLiteral("trigger"), text(creator->getImageFootprintHeight())},
            {QStringLiteral("angle"), text(stored->getTurnaroundAngle())},
            {QStringLiteral("turnaround"), text(turnaround)},
            {QStringLiteral("entry"), creator->getEntryPoint()},
            {QStringLiteral("headingLock"), controller->getSprayingHeadingStatus()},
            {QStringLiteral("heading"), text(controller->getSprayingHeading())},
            {QStringLiteral("optimise"), SprayingConfiguration::getInstance()->getSprayingType()},
            {QStringLiteral("pumpRate"), text(stored->getSprayingPumpRate())},
            {QStringLiteral("sprayingSpeed"), text(stored->getSprayingPumpSpeed())},
        };
        // Lets sprayingParametersOfPlan() offer the restored values; without the flag it would
        // return the defaults.
        m_surveyGenerated = true;
        updateSprayingStatistics();
        return;
    }

    CorridorSurveyPlan *corridor = CorridorSurveyPlan::getInstance();
    // A copy, taken before the corridor is generated again below, because that replaces the list
    // in the corridor plan.
    const QList<QGeoCoordinate> storedLanes = corridor->corridorAreaSurveyPlan();
    // Both parts are needed: the lanes as they were flown and the centre line from which the band
    // is generated again.
    if (storedLanes.size() < 2 || PlanLists::shared().listModel.getListCount() < kMinCorridorPoints)
        return;
    // Starting from the defaults fills the keys that are not restored below, such as the image
    // width and height, so the generator gets a complete set.
    QVariantMap p = defaultCorridorParameters();
    p.insert(QStringLiteral("width"), text(stored->getCorridorWidth()));
    p.insert(QStringLiteral("turnaround"), text(turnaroundMetres));
    p.insert(QStringLiteral("frontOverlap"), text(stored->getImageFrontOverlap()));
    p.insert(QStringLiteral("sideOverlap"), text(stored->getImageSideOverlap()));
    p.insert(QStringLiteral("sensorWidth"), text(stored->getCameraSensorWidth()));
    p.insert(QStringLiteral("sensorHeight"), text(stored->getCameraSensorHeight()));
    p.insert(QStringLiteral("focalLength"), text(stored->getCameraFocalLength()));
    // The band, its fence and the figures come back from the values the corridor was generated
    // with; the lanes stay those stored, which are what the vehicle gets.
    corridor->generateSurveyCorridorArea(valueOf(p, "sensorWidth"), valueOf(p, "sensorHeight"),
                                         valueOf(p, "frontOverlap"), valueOf(p, "sideOverlap"),
                                         valueOf(p, "focalLength"), m_defaultAltitude.toDouble(), valueOf(p, "width"),
                                         valueOf(p, "turnaround"), valueOf(p, "imageWidth"), valueOf(p, "imageHeight"));
    // The sizes are compared first, which keeps at() in range for both lists. Then each point must
    // lie less than 0.5 m from its stored one, so small rounding differences do not count: 0.3 m
    // passes, 0.5 m does not. The loop ends at the first point that is too far off.
    bool same = corridor->corridorAreaSurveyPlan().size() == storedLanes.size();
    for (int i = 0; same && i < storedLanes.size(); ++i)
        same = corridor->corridorAreaSurveyPlan().at(i).distanceTo(storedLanes.at(i)) < 0.5;
    if (!same) {
        qDebug() << "PlanViewPresenter: the stored corridor lanes differ from its parameters; the stored lanes are kept";
        MainWindowGlobalContext *ctx = context();
        // The generation above has already drawn its own lanes, so putting back the list is not
        // enough: the path and the direction marks are cleared and filled again from the stored
        // lanes, or the map would show others than the plan holds.
        corridor->setCorridorAreaSurveyPlan(storedLanes);
        ctx->m_pathController.clearCorridorPath();
        ctx->m_missionDirection.clearSurveyMidCoord();
        for (const QGeoCoordinate &c : storedLanes)
            ctx->m_pathController.addCooridorPathCoordinates(c);
        ctx->m_missionDirection.calcMidCoordinates(storedLanes);
    }
    m_corridorParameters = p;
    m_corridorGenerated = true;
    // Runs last so that the distance and time are measured on the lanes finally kept, which may be
    // the stored ones put back above.
    updateCorridorStatistics();
}
