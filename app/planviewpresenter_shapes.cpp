// The plan view's circular and vertical plans, region of interest, obstacles and plan dragging:
// what the operator's taps, drags and panel values do to the generators and models, and why a
// request is refused.

#include "app/planviewpresenter.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "fence/mapobstacleavoidancemanager.h"
#include "link/vehicletypemanager.h"
#include "mission/dragandupdateplan.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/regionofinterest.h"
#include "mission/verticalplangeneration.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <cmath>

namespace {

// Two ring points per metre of radius and one vertical row per step: beyond these a generation
// would build more rows than a vehicle holds and stall the page while doing it.
constexpr double kMaxCircleRadiusMeters = 2000;
constexpr int kMaxVerticalWaypoints = 500;
// Obstacle and avoidance circles larger than this are a typing slip, not an obstacle.
constexpr double kMaxObstacleRadiusMeters = WaypointData::kMaxRadiusMeters;

// References rather than copies: binding one does not read the string, so the order in which
// source files initialise their statics does not matter here. These titles are also the keys of
// the panel's value maps and of m_shapeValues, so a row is found again by its title alone.
const QString &kMissionAlt = MissionTypeUiWidget::kMissionAlt;
const QString &kTakeOffAlt = MissionTypeUiWidget::kTakeOffAlt;
const QString &kLandAlt = MissionTypeUiWidget::kLandAlt;
const QString &kSpeed = MissionTypeUiWidget::kSpeed;
const QString &kWPRadius = MissionTypeUiWidget::kWPRadius;
const QString &kCircleRadius = MissionTypeUiWidget::kCircleRadius;
const QString &kMaxAltitude = MissionTypeUiWidget::kMaxAltitude;
const QString &kWPCount = MissionTypeUiWidget::kWPCount;

MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

SettingsHandler *settings()
{
    return SettingsHandler::getInstance();
}

// The latitude/longitude map in which points are handed to the page; callers add further keys such
// as "radius" or "placed" to the same map.
QVariantMap entry(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

QVariantMap entry(const QGeoCoordinate &c)
{
    return entry(c.latitude(), c.longitude());
}

// Result in metres whatever unit the operator has chosen, so it can be compared with the limits
// above without conversion.
double metres(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return MissionHelper::distance(MissionHelper::latLon(a), MissionHelper::latLon(b));
}

// The operator's distance in metres, by the form's rule.
double inMetres(double value)
{
    return context()->m_missionTypeWidget.inMeters(value);
}

// Takes metres and gives text in the operator's unit. Limits stay in metres in the code and pass
// through here only when a message or label is built.
QString shownDistance(double metresValue, int decimals)
{
    const QString unit = settings()->getUnitDistance();
    return QString::number(settings()->convertMetersIntoFeets(unit, metresValue), 'f', decimals) + QLatin1Char(' ')
           + unit;
}

// Goes through text, so a number and a typed string are treated alike: " 12.5 " gives 12.5, while
// an empty or missing value fails. On failure *out keeps what it had.
bool parse(const QVariant &value, double *out)
{
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The index that checkParametersRange() expects beside the plan type. A type other than the two
// named here, QuadCopter included, counts as 0.
int vehicleTypeIndex()
{
    const QString type = settings()->getVehicleTypeSetFromUI();
    if (type == QLatin1String("Plane"))
        return 1;
    if (type == QLatin1String("QuadPlane"))
        return 2;
    return 0;
}

// Must run before the form is loaded, since the rows belong to a vehicle type; an unset type
// becomes QuadCopter, a set one is left alone.
void ensureVehicleType()
{
    if (settings()->getVehicleTypeSetFromUI().isEmpty())
        settings()->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
}

// A ring of the obstacle list without its closing copy of the first vertex.
QList<QGeoCoordinate> openRing(QList<QGeoCoordinate> ring)
{
    // A, B, C, A becomes A, B, C. The size test keeps a ring of one point, which equals its own
    // first and last vertex and would otherwise be emptied.
    if (ring.size() > 1 && ring.first() == ring.last())
        ring.removeLast();
    return ring;
}

bool validPosition(double latitude, double longitude)
{
    return FlyViewPresenter::isValidCoordinate(latitude, longitude);
}

} // namespace

// Funnels the changes of several models into shapesChanged, so the methods below that edit an
// obstacle or circle model need no emit of their own. One edit may raise the signal more than
// once, so its receivers have to tolerate repeats.
void PlanViewPresenter::connectShapes()
{
    MainWindowGlobalContext *c = context();
    // Circle and vertical plan are read from the waypoint rows, the rest from their own models.
    connect(this, &PlanViewPresenter::planChanged, this, &PlanViewPresenter::shapesChanged);
    // The circle is being edited (its resize handle shown) while its panel is open.
    connect(this, &PlanViewPresenter::toolChanged, this, [this] {
        // Runs on each tool change, so leaving the circular tool clears the flag just as opening
        // it sets it.
        GenerateCircularMission::getInstance()->setCircularMissionEditFlag(m_tool == CircularTool ? 1 : 0);
    });
    // These three are handled through the base class because the standard model signals are enough
    // for them; their own extra signals are connected one by one below.
    const QList<QAbstractItemModel *> models{&c->m_obstaclePolygon, &c->m_obstacleCircle, &c->m_mapCircleModel};
    for (QAbstractItemModel *model : models) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &PlanViewPresenter::shapesChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &PlanViewPresenter::shapesChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &PlanViewPresenter::shapesChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &PlanViewPresenter::shapesChanged);
    }
    connect(&c->m_obstaclePolygon, &ObstaclePolygon::obstaclepathChanged, this, &PlanViewPresenter::shapesChanged);
    connect(&c->m_obstaclePolygon, &ObstaclePolygon::polygonModelDataChanged, this,
            &PlanViewPresenter::shapesChanged);
    connect(&c->m_obstacleCircle, &ObstacleCircle::circleModelDataChanged, this, &PlanViewPresenter::shapesChanged);
    connect(&c->m_mapCircleModel, &MapCircleListModel::mapCircleModelChanged, this,
            &PlanViewPresenter::shapesChanged);
}

// A vertical plan is stored with the plan type Waypoints (see generateVertical), so the type alone
// cannot tell it from hand-placed points; its flag has to be asked as well.
bool PlanViewPresenter::isGeneratedPlan() const
{
    return settings()->getMissionPlanType() != PlanType::Waypoints
           || VerticalPlanGeneration::getInstance()->getVerticalPlanFlag() != 0;
}

// Drops the marks of a generated plan but not the waypoint rows, the plan type or the circle's
// centre. With the ring empty, circle() no longer reports "generated", even while the plan type is
// still Circular.
void PlanViewPresenter::leaveGeneratedPlan()
{
    VerticalPlanGeneration::getInstance()->setVerticalPlanFlag(0);
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->setCircularMissionFlag(0);
    circle->clearRing();
}

// Empties the shapes and ends a running drag. The panel values in m_shapeValues, the obstacle mode
// and the obstacle radius are kept, so the next shape starts with what the operator last entered.
void PlanViewPresenter::clearShapes()
{
    MainWindowGlobalContext *c = context();
    leaveGeneratedPlan();
    GenerateCircularMission *circle = GenerateCircularMission::getInstance();
    circle->setCircularMissionEditFlag(0);
    // An invalid coordinate is the mark for "no centre": circle() then reports placed as false and
    // generateCircle() asks for a tap.
    circle->setCenterCoordOfCircle(QGeoCoordinate());
    VerticalPlanGeneration::getInstance()->setMaximumScaleAltitude(0);
    m_verticalPosition = QGeoCoordinate();
    // Only the flag is reset; the stored coordinates stay but mean nothing while it is false.
    RegionOfInterest::getInstance()->setIsROIAdded(false);
    c->m_obstaclePolygon.clearPolygonData();
    // Two separate stores: the corners of the obstacle being drawn, cleared just above, and the
    // finished obstacles, cleared here. The path is arranged after that so that it follows the
    // emptied list.
    c->m_obstaclePolygon.clearObstacleData();
    c->m_obstaclePolygon.arrangeObstaclePath();
    c->m_obstacleCircle.clearCircleData();
    c->m_mapCircleModel.clearMapCircleModel();
    DragAndUpdatePlan::getInstance()->clearDraggedListCoord();
    // Reset together with the dragged coordinates, because planDrag() and dropPlan() read the two
    // as a pair.
    m_dragging = false;
    emit shapesChanged();
}

// The return value says whether the active tool took the tap, not whether the request succeeded;
// that goes to *result, which is left untouched when the answer is false.
bool PlanViewPresenter::shapeToolClicked(double latitude, double longitude, bool *result)
{
    switch (m_tool) {
    case CircularTool:
        *result = setCircleCentre(latitude, longitude);
        return true;
    case VerticalTool:
        *result = setVerticalPosition(latitude, longitude);
        return true;
    case RoiTool:
        *result = setRegionOfInterest(latitude, longitude);
        return true;
    case ObstacleTool:
        // The obstacle tool has three modes; polygon drawing is the fallback, and
        // setObstacleMode() keeps m_obstacleMode within the known range.
        if (m_obstacleMode == ObstacleCircleMode)
            *result = addObstacleCircle(latitude, longitude);
        else if (m_obstacleMode == AvoidanceCircleMode)
            *result = addAvoidanceCircle(latitude, longitude);
        else
            *result = addObstacleVertex(latitude, longitude);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Parameter rows of the circular and vertical plans

QVariantList PlanViewPresenter::shapeParameterRows(int planType)
{
    // Only these two plan types have rows here; another type gives an empty list and leaves the
    // form as it was loaded before.
    if (planType != PlanType::Circular && planType != PlanType::Vertical) {
        qDebug() << "PlanViewPresenter: no shape parameters for plan type" << planType;
        return {};
    }
    ensureVehicleType();
    MissionTypeUiWidget &form = context()->m_missionTypeWidget;
    // Loading replaces the form's rows with those of the given plan type, so it has to come before
    // the loop that reads them. The form is shared with applyShapeParameters(), which loads it
    // again for itself.
    form.loadMissionTypeModel(planType);
    // Picks the value a row opens with. The order of the tests is the order of precedence: for
    // most titles a value accepted earlier wins over that of an opened plan, and a fixed starting
    // value comes last.
    auto fallback = [&](const QString &title) -> QString {
        // The circle keeps its own altitude (an opened one the altitude it flies): the waypoint
        // default is another tool's field.
        if (title == kMissionAlt) {
            if (m_shapeValues.contains(title))
                return m_shapeValues.value(title).toString();
            // An opened circle has no remembered altitude, so the first row stands for the ring.
            if (circle().value(QStringLiteral("generated")).toBool())
                return QString::number(PlanLists::shared().listModel.getAltitudeFromList(0), 'g', 6);
            // Six significant digits in 'g' format drop trailing zeros: 20.0 is offered as "20"
            // and 12.5 as "12.5".
            return QString::number(kFallbackAltitude, 'g', 6);
        }
        if (title == kSpeed)
            return m_defaultSpeed;
        // Tested before m_shapeValues, so these rows follow the presenter's landing settings even
        // though applyShapeParameters() also stores the accepted text under the same titles.
        if (title == kTakeOffAlt || title == kLandAlt)
            return landingAltitudeText(title);
        // From here on a remembered value ends the search. That is why resizeCircle() and
        // resetCircle() must write the new radius into m_shapeValues: the panel would otherwise
        // keep offering the old one.
        if (m_shapeValues.contains(title))
            return m_shapeValues.value(title).toString();
        if (title == kWPRadius)
            return QString::number(VehicleTypeManager::getInstance()->getWPRadius(), 'g', 6);
        // An opened plan offers its own values.
        if (title == kCircleRadius)
            return circle().value(QStringLiteral("generated")).toBool()
                       ? circle().value(QStringLiteral("radius")).toString()
                       : QStringLiteral("20");
        // Looked up this late because only the two titles below depend on it.
        const bool vertical = verticalPlan().value(QStringLiteral("generated")).toBool();
        if (title == kMaxAltitude)
            return vertical ? QString::number(VerticalPlanGeneration::getInstance()->getMaximumScaleAltitude(), 'g', 6)
                            : QStringLiteral("50");
        if (title == kWPCount)
            return vertical ? QString::number(waypointCount()) : QStringLiteral("5");
        // A title without a starting value gets an empty string, which parse() refuses, so the
        // operator has to fill in the row before generating.
        return QString();
    };
    // Rows keep the form's order. The panel sends the values back keyed by "title", which is how
    // applyShapeParameters() finds them.
    QVariantList rows;
    for (int i = 0; i < form.rowCount(); ++i) {
        const QModelIndex row = form.index(i);
        const QString title = form.data(row, MissionTypeUiWidget::TitleNameRole).toString();
        rows.append(QVariantMap{{QStringLiteral("title"), title},
                                {QStringLiteral("range"), form.data(row, MissionTypeUiWidget::MinMaxRangeRole)},
                                {QStringLiteral("unit"), form.data(row, MissionTypeUiWidget::CurrentUnitRole)},
                                {QStringLiteral("value"), fallback(title)}});
    }
    return rows;
}

// Checks in two passes. The loop tests that each value is a number and within this page's upper
// limits while copying it into the form; then the form applies its own ranges. On false the reason
// has already been given through answer(), so callers just return.
bool PlanViewPresenter::applyShapeParameters(int planType, const QVariantMap &values)
{
    ensureVehicleType();
    MissionTypeUiWidget &form = context()->m_missionTypeWidget;
    form.loadMissionTypeModel(planType);
    // Without rows the loop below would accept nothing and refuse nothing, and the plan would be
    // generated from whatever the form still held.
    if (form.rowCount() == 0)
        return answer(false, tr("The vehicle type \"%1\" has no parameters for this plan.")
                                 .arg(settings()->getVehicleTypeSetFromUI()));
    QVariantMap accepted;
    for (int i = 0; i < form.rowCount(); ++i) {
        const QString title = form.data(form.index(i), MissionTypeUiWidget::TitleNameRole).toString();
        // The panel leaves out the rows its landing rows show: the plan's take-off and approach.
        const QVariant given = values.contains(title) || (title != kTakeOffAlt && title != kLandAlt)
                                   ? values.value(title)
                                   : QVariant(landingAltitudeText(title));
        double value = 0;
        // A title missing from the map gives an invalid variant, whose text is empty, so it is
        // refused here as "must be a number" rather than read as 0.
        if (!parse(given, &value))
            return answer(false, tr("%1 must be a number.").arg(title));
        // The typed value is in the operator's unit and the limit in metres, so it is converted
        // for the comparison and the limit is converted back for the message.
        if (title == kCircleRadius && inMetres(value) > kMaxCircleRadiusMeters)
            return answer(false, tr("%1 must be at most %2.").arg(title, shownDistance(kMaxCircleRadiusMeters, 0)));
        // 500 rows are still accepted, 501 are not.
        if (title == kWPCount && value > kMaxVerticalWaypoints)
            return answer(false, tr("%1 must be at most %2.").arg(title).arg(kMaxVerticalWaypoints));
        // The text as typed goes on, not the parsed number, so the form and the panel show the
        // operator's own digits.
        const QString text = given.toString().trimmed();
        // The form is written while the loop runs: if the third row is refused, the first two
        // already hold their new text. m_shapeValues is not touched until everything has passed.
        form.refreshMissionTypeItemsModel(i, text);
        accepted.insert(title, text);
    }

    // The form names the first row it refuses by its signal.
    QString refusal;
    // Kept so that they can be cut again below. The slots hold a reference to the local variable
    // refusal and must not outlive this call.
    QList<QMetaObject::Connection> links;
    auto refuseWith = [&](void (MissionTypeUiWidget::*signal)(), const QString &text) {
        // Form and presenter have to live in one thread: the slot then runs inside the emit, and
        // refusal is filled in by the time checkParametersRange() returns.
        links << connect(&form, signal, this, [&refusal, text] {
            if (refusal.isEmpty())
                refusal = text;
        });
    };
    refuseWith(&MissionTypeUiWidget::missionAltRange, tr("%1 must be above 0.").arg(kMissionAlt));
    refuseWith(&MissionTypeUiWidget::takeOffAltRange, tr("%1 must be above 0.").arg(kTakeOffAlt));
    refuseWith(&MissionTypeUiWidget::landAltRange, tr("%1 must be above 0.").arg(kLandAlt));
    refuseWith(&MissionTypeUiWidget::missionSpeedRange, tr("%1 must be above 0.").arg(kSpeed));
    refuseWith(&MissionTypeUiWidget::missionWPRadiusRange, tr("%1 must be from 0 to 32767.").arg(kWPRadius));
    // The form's minimum of 5 metres is written in the operator's unit, so the number in the
    // message can be compared with what was typed.
    refuseWith(&MissionTypeUiWidget::missionCircleRadiusRange,
               tr("%1 must be at least %2.").arg(kCircleRadius, shownDistance(5, 1)));
    refuseWith(&MissionTypeUiWidget::missionWPCountRange, tr("%1 must be at least 1.").arg(kWPCount));
    refuseWith(&MissionTypeUiWidget::missionMaxAltRange,
               tr("%1 must be at least %2.").arg(kMaxAltitude, shownDistance(10, 1)));
    // Emits the range signals connected above and returns false for a refused row. The connections
    // must be in place before this call and removed right after it.
    const bool passed = form.checkParametersRange(planType, vehicleTypeIndex());
    // qAsConst keeps the range-for from detaching, and so copying, the shared list.
    for (const QMetaObject::Connection &link : qAsConst(links))
        disconnect(link);
    // Rows before a refused one are applied already, as the form does: the page shows them.
    if (accepted.contains(kSpeed) && settings()->getFlightSpeed() > 0)
        m_defaultSpeed = QString::number(settings()->getFlightSpeed(), 'g', 6);
    // Sent on a refusal too, because the rows before the refused one may have changed the settings
    // that the page shows.
    emit defaultsChanged();
    // A refusal without one of the signals above still has to produce a message, hence the general
    // text.
    if (!passed)
        return answer(false, refusal.isEmpty() ? tr("The plan's parameters were not accepted.") : refusal);
    // Remembered only after the whole set has passed. The map is keyed by title alone, so a title
    // that both plan types show would share one remembered value.
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it)
        m_shapeValues.insert(it.key(), it.value());
    return true;
}

// ---------------------------------------------------------------------------
// Circular plan

QVariantMap PlanViewPresenter::circle() const
{
    // The page's whole view of the circle. "placed" and "generated" are always present; the centre
    // keys follow the first and the remaining keys the second, so a reader must test the flags
    // before using them.
    GenerateCircularMission *c = GenerateCircularMission::getInstance();
    const QGeoCoordinate centre = c->getCenterCoordOfCircle();
    // All three conditions are needed: the ring must exist, the plan must be of the circular type
    // and the list must have rows. Clearing any one of them is enough to make the circle count as
    // not generated.
    const bool generated = settings()->getMissionPlanType() == PlanType::Circular && !c->ring().isEmpty()
                           && waypointCount() > 0;
    QVariantMap m{{QStringLiteral("placed"), centre.isValid()}, {QStringLiteral("generated"), generated}};
    if (centre.isValid()) {
        m.insert(QStringLiteral("centreLatitude"), centre.latitude());
        m.insert(QStringLiteral("centreLongitude"), centre.longitude());
    }
    if (generated) {
        const QGeoCoordinate handle = c->getResizeIconCoord();
        m.insert(QStringLiteral("handleLatitude"), handle.latitude());
        m.insert(QStringLiteral("handleLongitude"), handle.longitude());
        m.insert(QStringLiteral("radiusText"), shownDistance(c->getCircleRadius(), 1));
        // Rounded to one decimal as a number, for the panel's field: 32.808 becomes 328.08, then
        // 328, then 32.8.
        m.insert(QStringLiteral("radius"), std::round(settings()->convertMetersIntoFeets(settings()->getUnitDistance(),
                                                                                         c->getCircleRadius())
                                                      * 10)
                                               / 10);
        // The ring holds one point more than the circle has waypoints: a ring of 41 points is
        // reported as 40. generateCircle() counts the same way in its message.
        m.insert(QStringLiteral("points"), c->ring().size() - 1);
        m.insert(QStringLiteral("clockwise"), c->getCircularDirection());
        m.insert(QStringLiteral("angle"), c->getStartAngle());
        m.insert(QStringLiteral("distanceText"), QString::number(c->getCircularMissionDistance(), 'f', 0)
                                                     + QLatin1Char(' ') + settings()->getUnitDistance());
        m.insert(QStringLiteral("timeText"), c->getCircularMissionTime());
    }
    return m;
}

// Serves both the first tap and a later move. Before generation it only stores the centre;
// afterwards it lays the ring again around the new centre with the direction, angle and radius it
// already has, ignoring unsent edits in the panel.
bool PlanViewPresenter::setCircleCentre(double latitude, double longitude)
{
    // Lives until the method returns, so it spans the early refusals as well as the signals sent
    // further down.
    const PlanChangeBatch batch(this);
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    // A circle may replace a circle but not other work: an empty list or a plan already of the
    // circular type passes.
    if (waypointCount() > 0 && settings()->getMissionPlanType() != PlanType::Circular)
        return answer(false, tr("The plan holds other points; clear it before placing a circle."));
    GenerateCircularMission *c = GenerateCircularMission::getInstance();
    const bool generated = circle().value(QStringLiteral("generated")).toBool();
    c->setCenterCoordOfCircle(QGeoCoordinate(latitude, longitude));
    if (!generated) {
        // No row has changed yet, so shapesChanged is enough here; planChanged is kept for changes
        // to the plan itself.
        emit shapesChanged();
        return answer(true, tr("Centre of the circle placed; generate the circle from the panel."));
    }
    c->generateCircularPlan(c->getCircularDirection(), c->getStartAngle(), c->getCircleRadius());
    // The totals are computed from the new rows and must be ready before planChanged makes the
    // page read them. planChanged also raises shapesChanged, by the connection in connectShapes().
    PlanLists::shared().listModel.calcTotalPathDistance();
    emit planChanged();
    return answer(true, tr("The circle moved to its new centre."));
}

// All checks come before the first change to plan type, flags or rows, so a refused request leaves
// the existing plan in place.
bool PlanViewPresenter::generateCircle(const QVariantMap &values)
{
    const PlanChangeBatch batch(this);
    GenerateCircularMission *c = GenerateCircularMission::getInstance();
    const QGeoCoordinate centre = c->getCenterCoordOfCircle();
    if (!centre.isValid())
        return answer(false, tr("Tap the map where the centre of the circle goes."));
    if (waypointCount() > 0 && settings()->getMissionPlanType() != PlanType::Circular)
        return answer(false, tr("The plan holds other points; clear it before placing a circle."));
    double angle = 0;
    // The range is half open: 0 and 359.9 pass, 360 is refused because it is the same direction as
    // 0. A map without the key starts at 0.
    if (!parse(values.value(QStringLiteral("angle"), 0), &angle) || angle < 0 || angle >= 360)
        return answer(false, tr("The start angle must be at least 0 and below 360 degrees."));
    const bool clockwise = values.value(QStringLiteral("clockwise"), true).toBool();
    if (!applyShapeParameters(PlanType::Circular, values))
        return false;
    // Read back from the form, which now holds the accepted text, and converted once to metres,
    // the unit the generator is given everywhere in these methods.
    const double radius = inMetres(context()->m_missionTypeWidget.circleRadius());

    // circle() reports "generated" only for this plan type, so without it the resize, reset and
    // drag requests would be refused after a successful generation.
    settings()->setMissionPlanType(PlanType::Circular);
    m_surveyGenerated = false;
    c->setCircularMissionFlag(1);
    // The point count follows from the radius and is set before the generation that uses it.
    c->setWaypointCountAndCircleRadius(c->calcCircularCoordCount(radius), radius);
    // A reset returns to this circle, not to the home position.
    c->setDefaultCenterCoordOfCircle(centre);
    c->generateCircularPlan(clockwise, angle, radius);
    PlanLists::shared().listModel.calcTotalPathDistance();
    emit planChanged();
    return answer(true, tr("Circle of %1 waypoints generated; the camera points at its centre.")
                            .arg(c->ring().size() - 1));
}

// Called with the new place of the resize handle; its distance from the centre gives the radius,
// while direction and start angle stay as they are.
bool PlanViewPresenter::resizeCircle(double latitude, double longitude)
{
    const PlanChangeBatch batch(this);
    GenerateCircularMission *c = GenerateCircularMission::getInstance();
    if (!circle().value(QStringLiteral("generated")).toBool())
        return answer(false, tr("Generate the circle first."));
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    // The upper limit is tested on this point less the handle's offset: at 2002 m from the centre
    // the radius is 2000 m and passes, at 2003 m it is refused.
    const QGeoCoordinate to(latitude, longitude);
    // The handle sits 2 m outside the ring.
    if (metres(c->getCenterCoordOfCircle(), to) - 2.0 > kMaxCircleRadiusMeters)
        return answer(false, tr("%1 must be at most %2.").arg(kCircleRadius, shownDistance(kMaxCircleRadiusMeters, 0)));
    // updateCircularPlanRadius() gives no result that is used here, so a copy of the ring is
    // compared afterwards: an unchanged ring means that the radius was refused.
    const QList<QGeoCoordinate> before = c->ring();
    c->updateCircularPlanRadius(QGeoCoordinate(), to, c->getCircularDirection(), c->getStartAngle());
    if (c->ring() == before) {
        emit shapesChanged(); // the handle goes back to its place
        return answer(false, tr("%1 must be at least %2: drag the handle further out.").arg(kCircleRadius, shownDistance(5, 1)));
    }
    // Stored in the operator's unit, like the typed values. The panel prefers this map over the
    // circle itself and would show the former radius without this line.
    m_shapeValues.insert(kCircleRadius, QString::number(settings()->convertMetersIntoFeets(settings()->getUnitDistance(),
                                                                                           c->getCircleRadius()),
                                                        'f', 1));
    PlanLists::shared().listModel.calcTotalPathDistance();
    emit planChanged();
    return answer(true, tr("Circle radius set to %1.").arg(shownDistance(c->getCircleRadius(), 1)));
}

// Goes back to the default centre, which generateCircle() and dropPlan() set but setCircleCentre()
// does not. A move by tapping is therefore undone by a reset, a move by dragging the whole plan is
// not.
bool PlanViewPresenter::resetCircle()
{
    const PlanChangeBatch batch(this);
    GenerateCircularMission *c = GenerateCircularMission::getInstance();
    if (!circle().value(QStringLiteral("generated")).toBool())
        return answer(false, tr("Generate the circle first."));
    // The generator changes the ring but the stored angle and direction are set by hand
    // afterwards; they must match the ring, because a later move or resize generates from them.
    c->resetCircularPlan();
    // The reset ring starts due north and runs counter-clockwise.
    c->setStartAngle(0);
    c->setCircularDirection(false);
    m_shapeValues.insert(kCircleRadius, QString::number(settings()->convertMetersIntoFeets(settings()->getUnitDistance(),
                                                                                           c->getCircleRadius()),
                                                        'f', 1));
    PlanLists::shared().listModel.calcTotalPathDistance();
    emit planChanged();
    return answer(true, tr("Circle reset to its first centre and a radius of %1.").arg(shownDistance(c->getCircleRadius(), 1)));
}

// ---------------------------------------------------------------------------
// Vertical plan

QVariantMap PlanViewPresenter::verticalPlan() const
{
    VerticalPlanGeneration *vertical = VerticalPlanGeneration::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    // The flag alone is not enough: with an empty list there is no row 0 to take the position
    // from.
    const bool generated = vertical->getVerticalPlanFlag() != 0 && list.getListCount() > 0;
    // An opened vertical plan stands where its rows are.
    const QGeoCoordinate position = m_verticalPosition.isValid() || !generated
                                        ? m_verticalPosition
                                        : QGeoCoordinate(list.getLatitudeFromList(0), list.getLongitudeFromList(0));
    QVariantMap m{{QStringLiteral("placed"), position.isValid()},
                  {QStringLiteral("generated"), generated},
                  {QStringLiteral("unit"), settings()->getUnitDistance()}};
    if (position.isValid()) {
        m.insert(QStringLiteral("latitude"), position.latitude());
        m.insert(QStringLiteral("longitude"), position.longitude());
    }
    if (generated) {
        QVariantList altitudes;
        // One altitude per waypoint in row order. The rows share one position on the map, so the
        // altitudes are what tells them apart on the page.
        for (int i = 0; i < list.getListCount(); ++i)
            altitudes.append(list.getAltitudeFromList(i));
        m.insert(QStringLiteral("altitudes"), altitudes);
        m.insert(QStringLiteral("maxAltitude"), vertical->getMaximumScaleAltitude());
    }
    return m;
}

// Before generation this only stores the position. With a generated plan it generates again at the
// new position, using the values the panel would show at that moment.
bool PlanViewPresenter::setVerticalPosition(double latitude, double longitude)
{
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    // Read before the refusal test, since a list that already holds a vertical plan may be moved
    // while other points may not.
    const bool generated = verticalPlan().value(QStringLiteral("generated")).toBool();
    if (waypointCount() > 0 && !generated)
        return answer(false, tr("The plan holds other points; clear it before placing a vertical plan."));
    // Has to be set before generateVertical(), which takes the position from this member and not
    // from an argument.
    m_verticalPosition = QGeoCoordinate(latitude, longitude);
    if (generated) {
        QVariantMap values;
        // Turns the panel's list of rows into the title-to-value map that generateVertical()
        // expects, as if the operator had pressed generate without editing.
        for (const QVariant &row : shapeParameterRows(PlanType::Vertical))
            values.insert(row.toMap().value(QStringLiteral("title")).toString(), row.toMap().value(QStringLiteral("value")));
        return generateVertical(values);
    }
    emit shapesChanged();
    return answer(true, tr("Position of the vertical plan placed; generate the plan from the panel."));
}

bool PlanViewPresenter::generateVertical(const QVariantMap &values)
{
    const PlanChangeBatch batch(this);
    // An opened plan has rows but no stored position. It is copied from row 0 now, because the
    // list is cleared further down and the position would be lost with it.
    if (!m_verticalPosition.isValid() && verticalPlan().value(QStringLiteral("generated")).toBool())
        m_verticalPosition = QGeoCoordinate(PlanLists::shared().listModel.getLatitudeFromList(0),
                                            PlanLists::shared().listModel.getLongitudeFromList(0));
    if (!m_verticalPosition.isValid())
        return answer(false, tr("Tap the map where the vehicle climbs."));
    VerticalPlanGeneration *vertical = VerticalPlanGeneration::getInstance();
    // The flag, not the plan type, tells a vertical plan from hand-placed points here, since both
    // are stored as Waypoints.
    if (waypointCount() > 0 && vertical->getVerticalPlanFlag() == 0)
        return answer(false, tr("The plan holds other points; clear it before placing a vertical plan."));
    // Last test before the existing rows are thrown away; a refused value must leave the former
    // plan standing.
    if (!applyShapeParameters(PlanType::Vertical, values))
        return false;
    const MissionTypeUiWidget &form = context()->m_missionTypeWidget;
    MyListModel &list = PlanLists::shared().listModel;
    // The generator climbs from the rows it finds: a new plan starts from an empty list.
    list.clearDataMarkers();
    // The drawn path is cleared along with the rows it was made from, so no line of the former
    // plan remains on the map.
    context()->m_pathController.clearGeoPath();
    // A vertical plan has no drag or survey handling of its own and runs as plain waypoints; the
    // flag set below is its only mark, and isGeneratedPlan() and verticalPlan() depend on it.
    settings()->setMissionPlanType(PlanType::Waypoints);
    m_surveyGenerated = false;
    vertical->setVerticalPlanFlag(1);
    vertical->generateVericalPlan(m_verticalPosition, form.maxAltitude(), form.waypointCount(),
                                  QString::number(form.speed(), 'g', 6));
    // The plan's first step became the default altitude.
    m_defaultAltitude = QString::number(settings()->getFlightAltitude(), 'g', 6);
    // The generation also changed the default altitude, so this is a second signal besides the one
    // sent by applyShapeParameters().
    emit defaultsChanged();
    list.calcTotalPathDistance();
    emit planChanged();
    // The altitude in the message is that of the last row, read after the generation, so it tells
    // what was really built and not what was asked for.
    return answer(true, tr("Vertical plan of %1 waypoints up to %2 %3 generated.")
                            .arg(list.getListCount())
                            .arg(list.getAltitudeFromList(list.getListCount() - 1))
                            .arg(settings()->getUnitDistance()));
}

// ---------------------------------------------------------------------------
// Region of interest

QVariantMap PlanViewPresenter::regionOfInterest() const
{
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    // The coordinates are included even when nothing is placed; the page has to look at "placed"
    // first, because a removal leaves the old numbers in the model.
    QVariantMap m = entry(roi->getROILatitude(), roi->getROILongitude());
    m.insert(QStringLiteral("placed"), roi->isRoiAdded());
    return m;
}

bool PlanViewPresenter::setRegionOfInterest(double latitude, double longitude)
{
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    // Read before the flag is set below, otherwise a first placement would be announced as a move.
    const bool moved = roi->isRoiAdded();
    roi->setROILatitude(latitude);
    roi->setROILongitude(longitude);
    // Set after both coordinates, so the region never counts as placed with half of a new
    // position.
    roi->setIsROIAdded(true);
    emit shapesChanged();
    return answer(true, moved ? tr("Region of interest moved.")
                              : tr("Region of interest placed: the camera points at it during the mission."));
}

bool PlanViewPresenter::removeRegionOfInterest()
{
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    if (!roi->isRoiAdded())
        return answer(false, tr("No region of interest is placed."));
    // The coordinates are left as they are; the next placement overwrites them before raising the
    // flag again.
    roi->setIsROIAdded(false);
    emit shapesChanged();
    return answer(true, tr("Region of interest removed."));
}

// ---------------------------------------------------------------------------
// Obstacles

void PlanViewPresenter::setObstacleMode(int mode)
{
    // Relies on the order of the mode values: polygon must stay the lowest and avoidance circle
    // the highest when a mode is added.
    if (mode < ObstaclePolygonMode || mode > AvoidanceCircleMode) {
        qDebug() << "PlanViewPresenter: unknown obstacle mode" << mode;
        return;
    }
    // Choosing the current mode again sends no signal, so the page cannot be caught in a loop of
    // setting and refreshing.
    if (mode == m_obstacleMode)
        return;
    m_obstacleMode = mode;
    emit shapesChanged();
}

QString PlanViewPresenter::obstacleRadius() const
{
    return WaypointData::valueText(m_obstacleRadiusMeters);
}

// The radius is in metres, whatever distance unit is set. 0 is refused, the upper limit itself is
// accepted, and it applies to circles added from now on, not to those already placed.
void PlanViewPresenter::setObstacleRadius(const QString &text)
{
    double value = 0;
    if (!parse(text, &value) || value <= 0 || value > kMaxObstacleRadiusMeters)
        answer(false, tr("The circle radius must be a number above 0 and at most %1 m.").arg(kMaxObstacleRadiusMeters));
    else
        m_obstacleRadiusMeters = value;
    // Sent after a refusal as well: the old radius is still stored, and the signal lets the page
    // put it back in place of the refused text.
    emit shapesChanged();
}

// Each ring goes out without its closing copy, so a corner number on the page is the same index
// that moveObstacleCorner() takes.
QVariantList PlanViewPresenter::obstacles() const
{
    QVariantList rings;
    for (const QList<QGeoCoordinate> &ring : context()->m_obstaclePolygon.obstacleList()) {
        QVariantList points;
        for (const QGeoCoordinate &c : openRing(ring))
            points.append(entry(c));
        rings.append(QVariant(points));
    }
    return rings;
}

// The corners of the obstacle still being drawn. They move to obstacles() when finishObstacle()
// accepts them.
QVariantList PlanViewPresenter::obstacleDraft() const
{
    QVariantList points;
    for (const ObstaclePolygonHelper &row : context()->m_obstaclePolygon.rows())
        points.append(entry(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    return points;
}

QVariantList PlanViewPresenter::obstacleCircles() const
{
    QVariantList circles;
    for (const ObstacleCircleHelper &row : context()->m_obstacleCircle.rows()) {
        // The rows keep their numbers as text, so they are converted here; text that is not a
        // number would come out as 0.
        QVariantMap m = entry(row.getLatitude().toDouble(), row.getLongitude().toDouble());
        m.insert(QStringLiteral("radius"), row.getRadius().toDouble());
        circles.append(m);
    }
    return circles;
}

// Same shape of map as obstacleCircles(), so the page can draw both kinds alike, but read from the
// separate model whose circles waypoints are checked against.
QVariantList PlanViewPresenter::avoidanceCircles() const
{
    QVariantList circles;
    for (const WaypointData &row : context()->m_mapCircleModel.rows()) {
        QVariantMap m = entry(row.getLatitude().toDouble(), row.getLongitude().toDouble());
        m.insert(QStringLiteral("radius"), row.radiusMeters());
        circles.append(m);
    }
    return circles;
}

// To be called after the obstacle list has changed. The result tells the caller whether a
// generated survey was affected, and the callers choose between "generate the survey again" and
// the plain message by it.
bool PlanViewPresenter::obstaclesMoved()
{
    emit shapesChanged();
    // A pattern laid around the old obstacles no longer fits them.
    if (!surveyGenerated())
        return false;
    redrawSurveyArea();
    return true;
}

bool PlanViewPresenter::addObstacleVertex(double latitude, double longitude)
{
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    // Tested at the first corner already, since finishObstacle() would refuse the complete
    // obstacle for the same reason.
    if (polygon.getObstacleCount() >= ObstaclePolygon::kMaxObstacles)
        return answer(false, tr("At most %1 obstacles can be drawn.").arg(ObstaclePolygon::kMaxObstacles));
    polygon.addPolygonAsset(QGeoCoordinate(latitude, longitude), m_defaultAltitude, QString(), QStringLiteral("poly"));
    // Counted after the addition: the first corner gives 1 and "2 more needed", the third gives 3
    // and the hint to finish.
    const int n = polygon.getPolygonListCount();
    if (n < 3)
        return answer(true, tr("Corner %1 of the obstacle added; %2 more needed.").arg(n).arg(3 - n));
    return answer(true, tr("Corner %1 of the obstacle added; finish the obstacle in the panel.").arg(n));
}

bool PlanViewPresenter::moveObstacleVertex(int index, double latitude, double longitude)
{
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    // A copy of the rows, because the altitude and radius of the old row are handed back unchanged
    // with the new position.
    const QList<ObstaclePolygonHelper> rows = polygon.rows();
    if (index < 0 || index >= rows.size()) {
        qDebug() << "PlanViewPresenter: moveObstacleVertex index out of range" << index;
        return answer(false, tr("There is no such corner."));
    }
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    polygon.refreshPolygonListModel(index, QGeoCoordinate(latitude, longitude), rows.at(index).getAltitude(),
                                    rows.at(index).getRadius(), QStringLiteral("poly"));
    return answer(true, tr("Corner %1 of the obstacle moved.").arg(index + 1));
}

bool PlanViewPresenter::removeObstacleVertex(int index)
{
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    // The corners after the removed one move up, so an index the page kept from before may now
    // name another corner.
    if (index < 0 || index >= polygon.getPolygonListCount()) {
        qDebug() << "PlanViewPresenter: removeObstacleVertex index out of range" << index;
        return answer(false, tr("There is no such corner."));
    }
    polygon.removePolygonAssetAtIndex(index);
    return answer(true, tr("Corner %1 of the obstacle removed.").arg(index + 1));
}

// Turns the drawn corners into a finished obstacle. Both limits are tested before the list is
// touched, so a refusal keeps the corners for further drawing.
bool PlanViewPresenter::finishObstacle()
{
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    if (polygon.getObstacleCount() >= ObstaclePolygon::kMaxObstacles)
        return answer(false, tr("At most %1 obstacles can be drawn.").arg(ObstaclePolygon::kMaxObstacles));
    if (polygon.getPolygonListCount() < 3)
        return answer(false, tr("An obstacle needs at least 3 corners."));
    // Must come before the corners are cleared, since the obstacle is built from them.
    polygon.addObsList();
    // The next obstacle starts with no corner.
    polygon.clearPolygonData();
    const bool dropped = obstaclesMoved();
    // Read after the addition, so the number in the message is that of the new obstacle, counted
    // from 1.
    const int n = polygon.getObstacleCount();
    return answer(true, dropped ? tr("Obstacle %1 added; generate the survey again to fly around it.").arg(n)
                                : tr("Obstacle %1 added.").arg(n));
}

// Works on a copy of the whole list, changes one corner and puts the list back, so the model sees
// the complete ring and never one with its ends apart.
bool PlanViewPresenter::moveObstacleCorner(int obstacle, int corner, double latitude, double longitude)
{
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    QList<QList<QGeoCoordinate>> rings = polygon.obstacleList();
    // The corner is tested against the open ring: for A, B, C, A the valid indices are 0 to 2, and
    // the closing copy cannot be moved on its own. The obstacle test stands first because at()
    // needs a valid index.
    if (obstacle < 0 || obstacle >= rings.size() || corner < 0 || corner >= openRing(rings.at(obstacle)).size()) {
        qDebug() << "PlanViewPresenter: moveObstacleCorner index out of range" << obstacle << corner;
        return answer(false, tr("There is no such corner."));
    }
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    QList<QGeoCoordinate> &ring = rings[obstacle];
    // Must be worked out before the corner is overwritten; after corner 0 has moved, the first and
    // last points differ and the ring would look open.
    const bool closed = ring.size() > 1 && ring.first() == ring.last();
    // The page sends no altitude, so the old corner's is carried over.
    const QGeoCoordinate moved(latitude, longitude, ring.at(corner).altitude());
    ring[corner] = moved;
    // The closing copy has to follow corner 0, or the ring would gain a stray vertex at the old
    // place and openRing() would no longer recognise it as closed.
    if (corner == 0 && closed)
        ring.last() = moved;
    polygon.setObstacleList(rings);
    polygon.arrangeObstaclePath();
    const bool dropped = obstaclesMoved();
    return answer(true, dropped ? tr("Obstacle %1 reshaped; generate the survey again.").arg(obstacle + 1)
                                : tr("Obstacle %1 reshaped.").arg(obstacle + 1));
}

bool PlanViewPresenter::removeObstacle(int index)
{
    ObstaclePolygon &polygon = context()->m_obstaclePolygon;
    QList<QList<QGeoCoordinate>> rings = polygon.obstacleList();
    // The obstacles behind the removed one take the next lower number: after obstacle 2 goes, the
    // former obstacle 3 is called 2.
    if (index < 0 || index >= rings.size()) {
        qDebug() << "PlanViewPresenter: removeObstacle index out of range" << index;
        return answer(false, tr("There is no such obstacle."));
    }
    // Rebuilt rather than deleted one by one, so the fifth obstacle can go as well.
    rings.removeAt(index);
    polygon.setObstacleList(rings);
    polygon.arrangeObstaclePath();
    const bool dropped = obstaclesMoved();
    return answer(true, dropped ? tr("Obstacle %1 removed; generate the survey again.").arg(index + 1)
                                : tr("Obstacle %1 removed.").arg(index + 1));
}

bool PlanViewPresenter::addObstacleCircle(double latitude, double longitude)
{
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    ObstacleCircle &circles = context()->m_obstacleCircle;
    // The radius is passed as text in metres, the form in which this model keeps it and
    // obstacleCircles() reads it.
    circles.addCircleAsset(QGeoCoordinate(latitude, longitude), m_defaultAltitude, obstacleRadius(),
                           QStringLiteral("circle"));
    return answer(true, tr("Obstacle circle %1 added, radius %2 m.").arg(circles.getCircleListCount()).arg(obstacleRadius()));
}

bool PlanViewPresenter::moveObstacleCircle(int index, double latitude, double longitude)
{
    ObstacleCircle &circles = context()->m_obstacleCircle;
    // Copied so that the old altitude and radius can be passed back with the new centre; only the
    // position changes.
    const QList<ObstacleCircleHelper> rows = circles.rows();
    if (index < 0 || index >= rows.size()) {
        qDebug() << "PlanViewPresenter: moveObstacleCircle index out of range" << index;
        return answer(false, tr("There is no such obstacle circle."));
    }
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    circles.refreshCircleListModel(index, QGeoCoordinate(latitude, longitude), rows.at(index).getAltitude(),
                                   rows.at(index).getRadius(), QStringLiteral("circle"));
    return answer(true, tr("Obstacle circle %1 moved.").arg(index + 1));
}

bool PlanViewPresenter::removeObstacleCircle(int index)
{
    ObstacleCircle &circles = context()->m_obstacleCircle;
    // Indices run from 0 here and from 1 in the messages, so index 0 is reported as circle 1.
    if (index < 0 || index >= circles.getCircleListCount()) {
        qDebug() << "PlanViewPresenter: removeObstacleCircle index out of range" << index;
        return answer(false, tr("There is no such obstacle circle."));
    }
    circles.removeCircleAssetAtIndex(index);
    return answer(true, tr("Obstacle circle %1 removed.").arg(index + 1));
}

// The argument must not depend on the model's own storage, because the model is emptied before the
// first circle is added. Both callers pass at most as many circles as were there, so the result of
// adding is not checked.
void PlanViewPresenter::rebuildAvoidanceCircles(const QList<QPair<QGeoCoordinate, double>> &circles)
{
    MapCircleListModel &model = context()->m_mapCircleModel;
    // Rebuilt so that a removed circle gives its place back: the model counts additions.
    model.clearMapCircleModel();
    for (const auto &c : circles)
        model.addMapCircleListModel(c.first, c.second);
}

bool PlanViewPresenter::addAvoidanceCircle(double latitude, double longitude)
{
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    MapCircleListModel &model = context()->m_mapCircleModel;
    // The row count is tested first; if there is room, the addition runs as part of the condition
    // and may still refuse by the model's own count. Both cases give the same message.
    if (model.rowCount() >= MapCircleListModel::kMaxCircles
        || !model.addMapCircleListModel(QGeoCoordinate(latitude, longitude), m_obstacleRadiusMeters))
        return answer(false, tr("At most %1 avoidance circles can be placed.").arg(MapCircleListModel::kMaxCircles));
    return answer(true, tr("Avoidance circle %1 added, radius %2 m: no waypoint may lie inside it or fly across it.")
                            .arg(model.rowCount())
                            .arg(obstacleRadius()));
}

bool PlanViewPresenter::moveAvoidanceCircle(int index, double latitude, double longitude)
{
    // The rows are copied before the rebuild, which clears the model they come from.
    const QList<WaypointData> rows = context()->m_mapCircleModel.rows();
    if (index < 0 || index >= rows.size()) {
        qDebug() << "PlanViewPresenter: moveAvoidanceCircle index out of range" << index;
        return answer(false, tr("There is no such avoidance circle."));
    }
    if (!validPosition(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    QList<QPair<QGeoCoordinate, double>> circles;
    // All circles are collected again in their old order, with one centre replaced, so the numbers
    // the operator sees do not change.
    for (int i = 0; i < rows.size(); ++i) {
        const QGeoCoordinate centre = i == index ? QGeoCoordinate(latitude, longitude)
                                                 : QGeoCoordinate(rows.at(i).getLatitude().toDouble(),
                                                                  rows.at(i).getLongitude().toDouble());
        circles.append({centre, rows.at(i).radiusMeters()});
    }
    rebuildAvoidanceCircles(circles);
    return answer(true, tr("Avoidance circle %1 moved.").arg(index + 1));
}

bool PlanViewPresenter::removeAvoidanceCircle(int index)
{
    const QList<WaypointData> rows = context()->m_mapCircleModel.rows();
    if (index < 0 || index >= rows.size()) {
        qDebug() << "PlanViewPresenter: removeAvoidanceCircle index out of range" << index;
        return answer(false, tr("There is no such avoidance circle."));
    }
    QList<QPair<QGeoCoordinate, double>> circles;
    for (int i = 0; i < rows.size(); ++i) {
        // The order of the rest is kept, and the circles behind the removed one take the next
        // lower number.
        if (i != index)
            circles.append({QGeoCoordinate(rows.at(i).getLatitude().toDouble(), rows.at(i).getLongitude().toDouble()),
                            rows.at(i).radiusMeters()});
    }
    rebuildAvoidanceCircles(circles);
    return answer(true, tr("Avoidance circle %1 removed.").arg(index + 1));
}

// An empty string means that the position is allowed; otherwise the text is ready to show. Without
// circles the manager is not asked at all.
QString PlanViewPresenter::avoidanceRefusal(double latitude, double longitude) const
{
    if (context()->m_mapCircleModel.rowCount() == 0)
        return QString();
    // The manager's index starts at 0 and is negative when no circle contains the point, so index
    // 0 becomes "circle 1" in the message.
    const int circle = MapObstacleAvoidanceManager::getInstance()->circleContaining(QGeoCoordinate(latitude, longitude));
    return circle < 0 ? QString() : tr("That position lies inside avoidance circle %1.").arg(circle + 1);
}

// Two tests: the new position itself, then the legs that would lead to and from it. Nothing is
// changed, so it can be asked before a move is carried out.
QString PlanViewPresenter::movedWaypointRefusal(int index, double latitude, double longitude) const
{
    const QString inside = avoidanceRefusal(latitude, longitude);
    if (!inside.isEmpty() || context()->m_mapCircleModel.rowCount() == 0)
        return inside;
    MyListModel &list = PlanLists::shared().listModel;
    MapObstacleAvoidanceManager *manager = MapObstacleAvoidanceManager::getInstance();
    const QGeoCoordinate to(latitude, longitude);
    // Moving waypoint 3 of a list with rows 0 to 4 tests the legs 2-3 and 3-4; at either end of
    // the list the absent neighbour is skipped.
    for (const int neighbour : {index - 1, index + 1}) {
        if (neighbour < 0 || neighbour >= list.getListCount())
            continue;
        const QGeoCoordinate other(list.getLatitudeFromList(neighbour), list.getLongitudeFromList(neighbour));
        // The points are ordered as flown: from the previous waypoint to the new position, and
        // from there to the next one.
        if (manager->legCrossesCircle(neighbour < index ? other : to, neighbour < index ? to : other))
            return tr("A leg to that position would cross an avoidance circle.");
    }
    return QString();
}

// The manager tests the point and adds the row in one call, so the outcome is read from two
// things: its return value and whether the list has grown.
bool PlanViewPresenter::addWaypointAvoidingCircles(double latitude, double longitude)
{
    MapObstacleAvoidanceManager *manager = MapObstacleAvoidanceManager::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    // Must be taken before the manager is called; comparing it afterwards is the only sign that
    // the leg was refused.
    const int before = list.getListCount();
    const bool accepted = manager->checkWaypointsInsideCircle(defaultRow(QGeoCoordinate(latitude, longitude)));
    // The manager draws what it adds; the page's path and arrows come from the rows.
    redrawWaypointPath();
    // Tested after the redraw, so path and arrows match the rows even when nothing was added.
    if (!accepted)
        return answer(false, tr("That position lies inside an avoidance circle."));
    // Accepted but not added: the point lies outside the circles, but the leg leading to it
    // crosses one.
    if (list.getListCount() == before) {
        // Row 0 is home, so the last waypoint has the number count minus 1: with 4 rows the leg
        // starts at waypoint 3, with 1 row at home.
        return answer(false, tr("The leg from %1 crosses an avoidance circle; place a waypoint beside the circle first.")
                                 .arg(before == 1 ? tr("home") : tr("waypoint %1").arg(before - 1)));
    }
    return answer(true, tr("Waypoint %1 added.").arg(list.getListCount() - 1));
}

// Gives the text for the first obstacle that has a point outside the fence, or an empty string
// when none has, which includes an empty obstacle list.
QString PlanViewPresenter::obstacleRefusal() const
{
    const QList<QList<QGeoCoordinate>> rings = context()->m_obstaclePolygon.obstacleList();
    GeoFencePolygon &fence = context()->m_geoFencePolygon;
    for (int i = 0; i < rings.size(); ++i) {
        // The closing copy of the first corner is tested a second time here, which does not change
        // the result, so the rings need not be opened first.
        for (const QGeoCoordinate &point : rings.at(i)) {
            if (!fence.checkLatLongInsideFence(point.latitude(), point.longitude()))
                return tr("Please add obstacle inside fence") + QStringLiteral(": ")
                       + tr("obstacle %1 reaches outside the survey area.").arg(i + 1);
        }
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Dragging a generated plan

bool PlanViewPresenter::canDragPlan() const
{
    if (m_uploading)
        return false;
    // Having the right plan type is not enough: each type must also have the points that are to be
    // moved, otherwise there would be no place for the handle. Plain and vertical plans, both of
    // type Waypoints, fall to the default.
    switch (settings()->getMissionPlanType()) {
    case PlanType::Survey:
    case PlanType::Spraying:
        return !SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty();
    case PlanType::Corridor:
        return corridorGenerated() && !CorridorSurveyPlan::getInstance()->centreLine().isEmpty();
    case PlanType::Circular:
        return circle().value(QStringLiteral("generated")).toBool();
    default:
        return false;
    }
}

// Has two states. During a drag it gives the handle and the moved outline from the drag object;
// otherwise it gives the place where the handle rests. The keys other than "available" are missing
// when the plan cannot be dragged.
QVariantMap PlanViewPresenter::planDrag() const
{
    if (!canDragPlan())
        return {{QStringLiteral("available"), false}};
    QVariantMap m{{QStringLiteral("available"), true}};
    DragAndUpdatePlan *drag = DragAndUpdatePlan::getInstance();
    // The drag object has no valid coordinate until a first move has been worked out, so until
    // then the handle stays at its resting place.
    if (m_dragging && drag->updatedCoord().isValid()) {
        m.insert(QStringLiteral("latitude"), drag->updatedCoord().latitude());
        m.insert(QStringLiteral("longitude"), drag->updatedCoord().longitude());
        QVariantList area;
        for (const QGeoCoordinate &c : drag->movedFence())
            area.append(entry(c));
        m.insert(QStringLiteral("area"), area);
        // A circle and a corridor line show where they go; a survey's lanes are laid anew.
        const int type = settings()->getMissionPlanType();
        if (type == PlanType::Circular || type == PlanType::Corridor) {
            QVariantList path;
            for (const QGeoCoordinate &c : drag->movedMission())
                path.append(entry(c));
            // The moved points do not repeat the first one, so it is appended to draw the circle
            // closed.
            if (type == PlanType::Circular && !path.isEmpty())
                path.append(path.first());
            m.insert(QStringLiteral("path"), path);
        }
        return m;
    }
    // A circle is held at its centre; other plans at the middle of their points.
    if (settings()->getMissionPlanType() == PlanType::Circular) {
        const QGeoCoordinate centre = GenerateCircularMission::getInstance()->getCenterCoordOfCircle();
        m.insert(QStringLiteral("latitude"), centre.latitude());
        m.insert(QStringLiteral("longitude"), centre.longitude());
        return m;
    }
    const QList<QGeoCoordinate> points = settings()->getMissionPlanType() == PlanType::Corridor
                                             ? CorridorSurveyPlan::getInstance()->centreLine()
                                             : SurveyPatternCreator::getInstance()->surveyWaypointList();
    // Starts from the opposite extremes so that the first point sets all four limits. Latitudes
    // 10, 11 and 14 give a handle at 12, the middle of the extent, not the average. canDragPlan()
    // has made sure that the list is not empty.
    double south = 90, north = -90, west = 180, east = -180;
    for (const QGeoCoordinate &c : points) {
        south = qMin(south, c.latitude());
        north = qMax(north, c.latitude());
        west = qMin(west, c.longitude());
        east = qMax(east, c.longitude());
    }
    m.insert(QStringLiteral("latitude"), (south + north) / 2);
    m.insert(QStringLiteral("longitude"), (west + east) / 2);
    return m;
}

// Called for each step of the drag. It hands start and target to the drag object and refreshes the
// preview; the move reaches the waypoint rows in dropPlan().
bool PlanViewPresenter::dragPlan(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude)
{
    const PlanChangeBatch batch(this);
    if (!canDragPlan())
        return answer(false, tr("Only a generated survey, spraying, corridor or circular plan is moved as a whole."));
    if (!validPosition(fromLatitude, fromLongitude) || !validPosition(toLatitude, toLongitude))
        return answer(false, tr("That position is not on the map."));
    // The type is noted at the first step only, so the drop finishes the kind of plan with which
    // the drag began.
    if (!m_dragging)
        m_dragType = settings()->getMissionPlanType();
    m_dragging = true;
    DragAndUpdatePlan::getInstance()->getUpdatedCoordList(QGeoCoordinate(fromLatitude, fromLongitude),
                                                          QGeoCoordinate(toLatitude, toLongitude));
    // Makes the page read planDrag() again, which now returns the moved preview.
    emit shapesChanged();
    return true;
}

// Ends the drag in a fixed order: read distance and bearing, write the moved points to the rows,
// clear the drag, then rebuild what belongs to the plan type. The result is false if the plan
// still needs a new generation by the operator.
bool PlanViewPresenter::dropPlan()
{
    const PlanChangeBatch batch(this);
    DragAndUpdatePlan *drag = DragAndUpdatePlan::getInstance();
    // A drop without a completed step changes no row, but the state is still cleaned up so that
    // the next drag starts afresh.
    if (!m_dragging || drag->movedMission().isEmpty()) {
        m_dragging = false;
        drag->clearDraggedListCoord();
        return answer(false, tr("Drag the plan's handle to move it."));
    }
    // Distance, bearing and type are copied here because the drag object is cleared below, before
    // they are used.
    const double distance = drag->dragDistance();
    const double bearing = drag->dragBearing();
    const int type = m_dragType;
    // Has to run before clearDraggedListCoord(), which discards the moved points that it writes to
    // the rows.
    drag->updateListModel();
    drag->clearDraggedListCoord();
    m_dragging = false;
    const QString moved = shownDistance(distance, 0);
    if (type == PlanType::Circular) {
        // The rows moved; the circle is made again around its moved centre, as its panel makes it.
        GenerateCircularMission *c = GenerateCircularMission::getInstance();
        // The centre is not among the rows, so it gets the same shift separately: the drag's
        // distance and bearing, applied from the old centre.
        const QGeoCoordinate centre = MissionHelper::coordinate(
            MissionHelper::destination(MissionHelper::latLon(c->getCenterCoordOfCircle()), distance, bearing));
        c->setCenterCoordOfCircle(centre);
        // The default centre moves too; a later reset would otherwise throw the circle back to
        // where it was before the drag.
        c->setDefaultCenterCoordOfCircle(centre);
        // Direction, start angle and radius are unchanged, so only the position of the ring
        // differs.
        c->generateCircularPlan(c->getCircularDirection(), c->getStartAngle(), c->getCircleRadius());
        PlanLists::shared().listModel.calcTotalPathDistance();
        redrawSurveyArea();
        return answer(true, tr("Circle moved by %1.").arg(moved));
    }
    if (type == PlanType::Corridor) {
        // The line's rows moved with the plan; the band and lanes are laid anew along them.
        redrawCorridorLine();
        // Without stored parameters, or if the generation refuses them, the line has still moved;
        // the message below says so and asks for a new generation.
        if (!m_corridorParameters.isEmpty() && generateCorridor(m_corridorParameters))
            return answer(true, tr("Corridor moved by %1.").arg(moved));
        return answer(false, tr("Corridor line moved by %1; generate the corridor again.").arg(moved));
    }
    // The generator's points stayed where they were: the pattern is laid anew over the moved area.
    redrawSurveyArea();
    emit planChanged();
    return answer(true, tr("Plan area moved by %1; generate the pattern again over it.").arg(moved));
}
