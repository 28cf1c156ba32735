/*
 * Runs the plan page: turns map clicks and typed values into edits of the shared waypoint list,
 * fence polygon and rally points. A click goes through mapClicked() to the current tool's handler,
 * which checks it, edits a model and reports through answer(). Model signals arrive at
 * modelChanged(), which emits planChanged() at once or holds it while a PlanChangeBatch is open.
 * The plan type in the settings decides which edits are allowed and when a plan is ready to send.
 * An upload starts in uploadMission() and ends in uploadAccepted() or uploadFailed(), with
 * m_uploading and m_fencePending carrying its state in between.
 */
#include "mission/planlists.h"
#include "app/planviewpresenter.h"

#include "base/planrows.h"
#include "base/units.h"

#include "app/flyviewpresenter.h"
#include "app/gpsupdate.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/plantype.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "link/altitudesetup.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mission/missionhelper.h"
#include "mission/planlanding.h"
#include "mission/missiontypeuiwidget.h"
#include "survey/corridorsurveyplan.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"

#include <QDebug>
#include <QFile>
#include <cmath>

namespace {

// The one rule of a usable position: finite, in range, and not the 0/0 of an unset position.
bool validCoordinate(double latitude, double longitude)
{
    return FlyViewPresenter::isValidCoordinate(latitude, longitude);
}

QVariantMap coordinateEntry(double latitude, double longitude)
{
    return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude}};
}

// The mission altitude store's altitude in the display unit, 0 when none is stored. The file is
// not made only to be read.
double storedMissionAltitude()
{
    if (!QFile::exists(QStringLiteral("readOstrel.db")))
        return 0;
    AltitudeSetup store;
    store.connectToDatabase();
    store.readMissionAltitudeFromDatabase();
    // A store without an altitude and a stored value of 0 or less both give 0, which the
    // constructor takes as nothing stored and replaces with kFallbackAltitude.
    if (!store.hasMissionAltitude() || store.getMissionAltitude() <= 0)
        return 0;
    return SettingsHandler::getInstance()->metersInDisplayUnit(store.getMissionAltitude());
}

// Infinity and NaN become a dash, so a figure that could not be computed is not printed as a
// number. fixed(12.34, 1) gives 12.3.
QString fixed(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QStringLiteral("-");
}

} // namespace

// Settles the default altitude and speed first, then connects the models, the link and the
// settings, and last brings the page in line with the vehicle.
PlanViewPresenter::PlanViewPresenter(QObject *parent) : QObject(parent)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The settings win when they hold an altitude above 0; the mission altitude store is opened
    // only when they do not.
    const double altitude = settings->getFlightAltitude() > 0 ? settings->getFlightAltitude() : storedMissionAltitude();
    const double speed = settings->getFlightSpeed();
    m_defaultAltitude = QString::number(altitude > 0 ? altitude : kFallbackAltitude, 'g', 6);
    m_defaultSpeed = QString::number(speed > 0 ? speed : kFallbackSpeed, 'g', 6);
    // The settings are written back from the six-digit text, so the page and the settings hold the
    // same rounded number: 123.45678 becomes 123.457 in both.
    settings->setFlightAltitude(m_defaultAltitude.toDouble());
    settings->setFlightSpeed(m_defaultSpeed.toDouble());
    // Remembers the units the default texts are written in. When unitsChanged arrives the settings
    // already hold the new ones, and showInNewUnits() could not tell what to convert from without
    // these.
    m_shownDistanceUnit = settings->getDistanceUnit();
    m_shownSpeedUnit = settings->getSpeedUnit();
    connect(settings, &SettingsHandler::unitsChanged, this, &PlanViewPresenter::showInNewUnits);

    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    // Rows also change from outside the page (a download, an opened plan, a generator); a batch of
    // them made by one action reaches the page once.
    connect(&PlanLists::shared().listModel, &QAbstractItemModel::rowsInserted, this, &PlanViewPresenter::modelChanged);
    connect(&PlanLists::shared().listModel, &QAbstractItemModel::rowsRemoved, this, &PlanViewPresenter::modelChanged);
    connect(&PlanLists::shared().listModel, &QAbstractItemModel::modelReset, this, &PlanViewPresenter::modelChanged);
    connect(&PlanLists::shared().listModel, &MyListModel::modelDataChanged, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_geoFencePolygon, &QAbstractItemModel::rowsInserted, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_geoFencePolygon, &QAbstractItemModel::rowsRemoved, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_geoFencePolygon, &QAbstractItemModel::modelReset, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_geoFencePolygon, &GeoFencePolygon::fenceModelDataChanged, this,
            &PlanViewPresenter::modelChanged);
    connect(&context->m_rallyPoint, &QAbstractItemModel::rowsInserted, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_rallyPoint, &QAbstractItemModel::rowsRemoved, this, &PlanViewPresenter::modelChanged);
    connect(&context->m_rallyPoint, &QAbstractItemModel::modelReset, this, &PlanViewPresenter::modelChanged);

    connect(MySerialPort::getInstance(), &MySerialPort::handleMissionUploadItems, this,
            &PlanViewPresenter::uploadItemRequested);
    connect(MavlinkAdapter::getInstance(), &MavlinkAdapter::missionUploadComplete, this,
            &PlanViewPresenter::uploadAccepted);
    connect(MavlinkAdapter::getInstance(), &MavlinkAdapter::missionTransferFailed, this,
            &PlanViewPresenter::uploadFailed);
    connectShapes();
    connectDownload();
    connectProjects();
    initPatterns();

    // A plane's landing follows the plan while the operator has not placed it.
    connect(this, &PlanViewPresenter::planChanged, this, &PlanViewPresenter::refreshLanding);
    connect(this, &PlanViewPresenter::defaultsChanged, this, &PlanViewPresenter::refreshLanding);
    connect(VehicleTypeManager::getInstance(), &VehicleTypeManager::vehicleTypeChanged, this,
            &PlanViewPresenter::followVehicle);
    // The plan on screen changed: a continuation chosen for the plan before is not sent instead.
    auto planEdited = [] { MavlinkAdapter::getInstance()->setMissionResumeStatus(false); };
    connect(&PlanLists::shared().listModel, &QAbstractItemModel::rowsInserted, this, planEdited);
    connect(&PlanLists::shared().listModel, &QAbstractItemModel::rowsRemoved, this, planEdited);
    connect(&PlanLists::shared().listModel, &MyListModel::modelDataChanged, this, planEdited);
    // The signal tells of later changes only, so the vehicle type known at this moment is taken up
    // by a direct call.
    followVehicle();
    // Parameters arrive one at a time by name. WPNAV_SPEED, the waypoint speed of ArduPilot
    // copters, is passed on as missionSpeedChanged(); other names are dropped here.
    connect(MySerialPort::getInstance(), &MySerialPort::paramUpdated, this, [this](const QString &name) {
        if (name == QLatin1String("WPNAV_SPEED"))
            emit missionSpeedChanged();
    });
}

// Reads the text as a number in the previous unit, goes through metres or metres per second, and
// writes it in the shown unit with six significant digits: 10 metres becomes about 32.8 feet. Text
// that is not a number comes back as typed, so an empty or half-typed field survives a change of
// units. The previous and shown units must be set before the call, which showInNewUnits() does.
QString PlanViewPresenter::inNewUnits(const QVariant &value, bool distance) const
{
    bool ok = false;
    const double typed = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return value.toString();
    const double shown = distance ? Units::metersToDistance(Units::distanceToMeters(typed, m_previousDistanceUnit),
                                                            m_shownDistanceUnit)
                                  : Units::metersPerSecondToSpeed(Units::speedToMetersPerSecond(typed, m_previousSpeedUnit),
                                                                  m_shownSpeedUnit);
    return QString::number(shown, 'g', 6);
}

// Works on a copy and converts the listed keys that are present. A listed key that is missing is
// not created, and values outside both lists are carried over unchanged.
QVariantMap PlanViewPresenter::parametersInNewUnits(const QVariantMap &parameters, const QStringList &distanceKeys,
                                                    const QStringList &speedKeys) const
{
    QVariantMap shown = parameters;
    for (const QString &key : distanceKeys) {
        if (shown.contains(key))
            shown.insert(key, inNewUnits(shown.value(key), true));
    }
    for (const QString &key : speedKeys) {
        if (shown.contains(key))
            shown.insert(key, inNewUnits(shown.value(key), false));
    }
    return shown;
}

// Answers unitsChanged. Typed values are converted only if the distance or speed unit really
// differs from the one shown; otherwise their texts stay as typed, and just the figures and the
// page are refreshed.
void PlanViewPresenter::showInNewUnits()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    const int distanceUnit = settings->getDistanceUnit();
    const int speedUnit = settings->getSpeedUnit();
    const bool changed = distanceUnit != m_shownDistanceUnit || speedUnit != m_shownSpeedUnit;
    // The old units move to the previous pair before the new ones are stored. In the other order
    // both pairs would hold the new unit and inNewUnits() would convert nothing.
    m_previousDistanceUnit = m_shownDistanceUnit;
    m_previousSpeedUnit = m_shownSpeedUnit;
    m_shownDistanceUnit = distanceUnit;
    m_shownSpeedUnit = speedUnit;
    if (changed) {
        // The settings read their plan altitude and speed anew in the new unit; the plan's defaults
        // stand for the height and speed they were typed for.
        const double altitudeMeters = Units::distanceToMeters(m_defaultAltitude.toDouble(), m_previousDistanceUnit);
        const double speedMps = Units::speedToMetersPerSecond(m_defaultSpeed.toDouble(), m_previousSpeedUnit);
        // The metres and metres per second above are taken before the texts are overwritten, since
        // afterwards the texts are no longer in the previous unit. The settings then get those SI
        // values instead of the newly rounded text.
        m_defaultAltitude = inNewUnits(m_defaultAltitude, true);
        m_defaultSpeed = inNewUnits(m_defaultSpeed, false);
        settings->setFlightAltitudeMeters(altitudeMeters);
        settings->setFlightSpeedMetersPerSecond(speedMps);
        PlanLists::shared().listModel.showInDisplayUnits();
        // The rows typed so far (mission rows, circle and vertical rows), by what each row holds.
        const QStringList distances{MissionTypeUiWidget::kMissionAlt,   MissionTypeUiWidget::kTakeOffAlt,
                                    MissionTypeUiWidget::kLandAlt,      MissionTypeUiWidget::kWPRadius,
                                    MissionTypeUiWidget::kCircleRadius, MissionTypeUiWidget::kMaxAltitude};
        const QStringList speeds{MissionTypeUiWidget::kSpeed};
        m_missionRowValues = parametersInNewUnits(m_missionRowValues, distances, speeds);
        m_shapeValues = parametersInNewUnits(m_shapeValues, distances, speeds);
        // Rows that are already laid out are loaded again from the converted values; without a
        // layout there is nothing to reload.
        if (!m_missionRowLayout.isEmpty())
            loadMissionRows();
    }
    // The figures of a generated pattern, in the new units.
    if (surveyGenerated())
        updateSurveyStatistics();
    if (sprayingGenerated())
        updateSprayingStatistics();
    if (corridorGenerated())
        updateCorridorStatistics();
    // The signals go out after the conversions, so a page that reads values back in its slot finds
    // them in the new units. unitsShownAnew() follows last, and only after a real change.
    emit defaultsChanged();
    emit planChanged();
    emit shapesChanged();
    if (changed)
        emit unitsShownAnew();
}

// Common end of the model signals connected in the constructor. Inside a batch the change is only
// noted, and the outermost PlanChangeBatch reports it when it ends. A direct emit of planChanged()
// does not pass through here and is not held back.
void PlanViewPresenter::modelChanged()
{
    if (m_batchDepth > 0) {
        m_batchedChange = true;
        return;
    }
    emit planChanged();
}

// Counts batches instead of setting a flag, so they can nest: with one opened inside another the
// depth goes 1, 2, 1, 0, and only the step to 0 reports. The presenter must outlive the batch,
// which keeps a plain pointer to it.
PlanViewPresenter::PlanChangeBatch::PlanChangeBatch(PlanViewPresenter *presenter) : m_presenter(presenter)
{
    ++m_presenter->m_batchDepth;
}

PlanViewPresenter::PlanChangeBatch::~PlanChangeBatch()
{
    // The decrement stands first in the condition, so it happens on each destruction whatever the
    // rest gives. The mark is cleared before the emit, so a slot that opens a batch of its own
    // does not start with a leftover change.
    if (--m_presenter->m_batchDepth == 0 && m_presenter->m_batchedChange) {
        m_presenter->m_batchedChange = false;
        emit m_presenter->planChanged();
    }
}

void PlanViewPresenter::setTool(int tool)
{
    // Tools form two ranges of enumerators, the shapes from CircularTool to ObstacleTool and the
    // rest from WaypointTool to FenceTool. A new tool has to fall inside one of them or it is
    // refused as unknown. A refused number leaves the current tool in place, and choosing the
    // current tool again emits nothing.
    const bool shapeTool = tool >= CircularTool && tool <= ObstacleTool;
    if (!shapeTool && (tool < WaypointTool || tool > FenceTool)) {
        qDebug() << "PlanViewPresenter: unknown tool" << tool;
        return;
    }
    if (tool == m_tool)
        return;
    m_tool = tool;
    emit toolChanged();
}

// Counts home along with the waypoints: a hand-planned mission with home and two waypoints gives
// 3.
int PlanViewPresenter::waypointCount() const
{
    return PlanRows::current()->count();
}

// Builds a snapshot of the rows for the map. It does not follow later edits, so the page reads it
// again after planChanged().
QVariantList PlanViewPresenter::waypoints() const
{
    const QList<WaypointData> planRows = PlanRows::current()->rows();
    const bool handPlanned = !isGeneratedPlan();
    QVariantList rows;
    for (int i = 0; i < planRows.size(); ++i) {
        const WaypointData &row = planRows.at(i);
        // A row without a position reads as 0, 0, as its empty text always did.
        QVariantMap entry = row.hasPosition() ? coordinateEntry(row.latitude(), row.longitude()) : coordinateEntry(0, 0);
        // Only a hand-planned mission has a home, its row 0. Three such rows are labelled H, 1 and
        // 2, while the first three points of a generated plan are labelled 0, 1 and 2.
        const bool home = handPlanned && i == 0;
        // The texts the list's roles show.
        entry.insert(QStringLiteral("altitude"), row.getAltitude());
        entry.insert(QStringLiteral("speed"), row.getSpeed());
        entry.insert(QStringLiteral("gimbalPitch"), row.gimbalPitchText());
        entry.insert(QStringLiteral("gimbalYaw"), row.gimbalYawText());
        entry.insert(QStringLiteral("gimbalRoll"), row.gimbalRollText());
        // A hover time of 0 is given as empty text, so the map can tell it from a real stop
        // without parsing the number.
        entry.insert(QStringLiteral("hoverTime"), row.hoverSeconds() > 0 ? row.hoverText() : QString());
        entry.insert(QStringLiteral("photo"), row.cameraAction() != WaypointData::CameraAction::None);
        entry.insert(QStringLiteral("home"), home);
        entry.insert(QStringLiteral("label"), home ? QStringLiteral("H") : QString::number(i));
        // A ring of generated points is drawn as dots: labelled markers would cover each other.
        entry.insert(QStringLiteral("compact"), !handPlanned && planRows.size() > kCompactMarkerRows);
        rows.append(entry);
    }
    return rows;
}

int PlanViewPresenter::surveyVertexCount() const
{
    return MainWindowGlobalContext::getInstance()->m_geoFencePolygon.rowCount();
}

// The ring of corners in drawing order, without repeating the first at the end. For a corridor it
// is empty although surveyVertexCount() still counts the band's rows, so the two must not be used
// in place of each other.
QVariantList PlanViewPresenter::surveyArea() const
{
    QVariantList ring;
    // A corridor's fence rows are its band, drawn as such and not edited corner by corner.
    if (SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Corridor)
        return ring;
    for (const GeofenceData &row : MainWindowGlobalContext::getInstance()->m_geoFencePolygon.getGeoFenceListData())
        ring.append(coordinateEntry(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    return ring;
}

QVariantList PlanViewPresenter::rallyPoints() const
{
    QVariantList points;
    for (const RallyPointData &row : MainWindowGlobalContext::getInstance()->m_rallyPoint.getRallyPointListData())
        points.append(coordinateEntry(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    return points;
}

bool PlanViewPresenter::canGenerateSurvey() const
{
    return surveyVertexCount() >= kMinSurveyVertices;
}

// Needs the page's own flag, the plan type and finished points together. The points alone do not
// prove a survey, because a spraying pattern is read from the same generator list, and the flag
// alone could outlive a change of plan type.
bool PlanViewPresenter::surveyGenerated() const
{
    return m_surveyGenerated && SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Survey
           && !SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty();
}

// Judges the plan, not the link or the vehicle; uploadRefusal() adds those checks. It is also
// false during a transfer in either direction, so a plan is not sent while one is under way.
bool PlanViewPresenter::canUpload() const
{
    if (m_uploading || m_downloading)
        return false;
    switch (SettingsHandler::getInstance()->getMissionPlanType()) {
    case PlanType::Survey:
        return surveyGenerated();
    case PlanType::Spraying:
        return sprayingGenerated();
    case PlanType::Corridor:
        return corridorGenerated();
    default:
        break;
    }
    // A generated plan has no home row, so a single point is already something to fly.
    if (isGeneratedPlan())
        return waypointCount() >= 1;
    // Home alone is no mission.
    return waypointCount() >= 2;
}

// Adds up the legs between neighbouring points with QGeoCoordinate::distanceTo(), which measures
// along the ground and ignores altitude. No point or a single one gives 0. Legs of 120.4 m and
// 80.3 m make 200.7 m, shown in metres as 201 followed by the unit.
QString PlanViewPresenter::planDistanceText() const
{
    MyListModel &list = PlanLists::shared().listModel;
    double metres = 0;
    // For a lane pattern the legs are measured over the generator's points and not over the
    // waypoint list.
    if (surveyGenerated() || sprayingGenerated() || corridorGenerated()) {
        const QList<QGeoCoordinate> points = corridorGenerated()
            ? CorridorSurveyPlan::getInstance()->corridorAreaSurveyPlan()
            : SurveyPatternCreator::getInstance()->surveyWaypointList();
        for (int i = 1; i < points.size(); ++i)
            metres += points.at(i - 1).distanceTo(points.at(i));
    } else {
        for (int i = 1; i < list.getListCount(); ++i)
            metres += QGeoCoordinate(list.getLatitudeFromList(i - 1), list.getLongitudeFromList(i - 1))
                           .distanceTo(QGeoCoordinate(list.getLatitudeFromList(i), list.getLongitudeFromList(i)));
    }
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The same unit text goes to the conversion and behind the number, so the two agree.
    const double shown = settings->convertMetersIntoFeets(settings->getUnitDistance(), metres);
    return fixed(shown, 0) + QLatin1Char(' ') + settings->getUnitDistance();
}

namespace {

// A default for new points: a number above 0, else the refusal for the operator.
bool positiveNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value) && *value > 0;
}

// An altitude typed in the display unit that a vehicle can fly: above 0 and within the world.
bool flyableAltitude(const QString &text, double *value)
{
    // The order matters: positiveNumber() fills the value that the second half converts to metres
    // and compares with the world limit.
    return positiveNumber(text, value)
           && WorldLimits::validAltitudeMeters(SettingsHandler::getInstance()->distanceInMeters(*value));
}

// The highest altitude the pages accept, in the display unit.
double maxAltitudeShown()
{
    // The largest value whose metres stay within the limit (the two feet factors are not inverses).
    return std::floor(WorldLimits::kMaxAltitudeMeters / SettingsHandler::getInstance()->distanceInMeters(1.0));
}

} // namespace

// The limit is worked out from the current unit instead of being part of the text, so the message
// fits metres and feet alike. Without a unit text the bare number is shown.
QString PlanViewPresenter::altitudeRefusal() const
{
    const QString unit = distanceUnit();
    const QString limit = unit.isEmpty() ? QString::number(maxAltitudeShown())
                                         : QString::number(maxAltitudeShown()) + QLatin1Char(' ') + unit;
    return tr("The altitude must be a number above 0 and at most %1.").arg(limit);
}

double PlanViewPresenter::defaultAltitudeMeters() const
{
    return SettingsHandler::getInstance()->distanceInMeters(m_defaultAltitude.toDouble());
}

double PlanViewPresenter::defaultSpeedMps() const
{
    return SettingsHandler::getInstance()->speedInMetersPerSecond(m_defaultSpeed.toDouble());
}

// The common starting row for home, added and inserted waypoints. It takes the defaults as they
// are now, so changing them later leaves rows already in the plan alone. With a default of 100
// feet the row shows 100 and carries about 30.48 m.
WaypointData PlanViewPresenter::defaultRow(const QGeoCoordinate &coord) const
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    WaypointData row;
    row.setPosition(coord);
    // Shown as the panel shows them; flown in SI.
    row.setAltitudeShown(m_defaultAltitude, defaultAltitudeMeters(), Units::distanceUnitOf(settings->getDistanceUnit()));
    row.setSpeedShown(m_defaultSpeed, defaultSpeedMps(), Units::speedUnitOf(settings->getSpeedUnit()));
    // A new row levels the gimbal and takes no photo until the operator sets them.
    row.setGimbalPitchDegrees(0);
    row.setGimbalYawDegrees(0);
    row.setGimbalRollDegrees(0);
    row.setHoverSeconds(0);
    return row;
}

void PlanViewPresenter::setDefaultAltitude(const QString &text)
{
    double value = 0;
    if (flyableAltitude(text, &value)) {
        m_defaultAltitude = text.trimmed();
        SettingsHandler::getInstance()->setFlightAltitude(value);
    } else {
        answer(false, altitudeRefusal());
    }
    // Sent after a refusal too: the input field still shows the refused text and reads the kept
    // default back on this signal.
    emit defaultsChanged();
}

// Works like setDefaultAltitude() but sets no upper limit here; a survey checks its speed against
// its own range in checkSurveyParameters().
void PlanViewPresenter::setDefaultSpeed(const QString &text)
{
    double value = 0;
    if (positiveNumber(text, &value)) {
        m_defaultSpeed = text.trimmed();
        SettingsHandler::getInstance()->setFlightSpeed(value);
    } else {
        answer(false, tr("The speed must be a number above 0."));
    }
    emit defaultsChanged();
}

QString PlanViewPresenter::distanceUnit() const
{
    return SettingsHandler::getInstance()->getUnitDistance();
}

QString PlanViewPresenter::speedUnit() const
{
    return SettingsHandler::getInstance()->getUnitSpeed();
}

// Takes the first position known, from the plan outwards: the first waypoint, the first fence
// corner, the live vehicle, home from the settings, the station's own position if chosen, then the
// caller's fallback. An existing plan therefore opens on itself even when a vehicle is connected
// elsewhere.
QVariantMap PlanViewPresenter::mapCenter(double fallbackLatitude, double fallbackLongitude) const
{
    MyListModel &list = PlanLists::shared().listModel;
    if (list.getListCount() > 0 && validCoordinate(list.getLatitudeFromList(0), list.getLongitudeFromList(0)))
        return coordinateEntry(list.getLatitudeFromList(0), list.getLongitudeFromList(0));
    const QList<GeofenceData> fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon.getGeoFenceListData();
    if (!fence.isEmpty())
        return coordinateEntry(fence.first().getLatitude().toDouble(), fence.first().getLongitude().toDouble());
    const QVariantMap vehicle = vehiclePosition();
    if (vehicle.value(QStringLiteral("valid")).toBool())
        return coordinateEntry(vehicle.value(QStringLiteral("latitude")).toDouble(),
                               vehicle.value(QStringLiteral("longitude")).toDouble());
    SettingsHandler *settings = SettingsHandler::getInstance();
    if (validCoordinate(settings->getHomeLatitude(), settings->getHomeLongitude()))
        return coordinateEntry(settings->getHomeLatitude(), settings->getHomeLongitude());
    // The operator chose the station's own position on the dashboard.
    GPSUpdate *station = GPSUpdate::getInstance();
    if (station->getIsDeviceLocationSelected() && validCoordinate(station->getGps_lat(), station->getGps_long()))
        return coordinateEntry(station->getGps_lat(), station->getGps_long());
    if (validCoordinate(fallbackLatitude, fallbackLongitude))
        return coordinateEntry(fallbackLatitude, fallbackLongitude);
    // Nothing known at all: somewhere rather than the null island.
    return coordinateEntry(18.5204, 73.8567);
}

// The coordinates and heading are filled in even when valid is false and may then be old or unset,
// so a reader has to look at valid first, as mapCenter() does.
QVariantMap PlanViewPresenter::vehiclePosition() const
{
    MySerialPort *link = MySerialPort::getInstance();
    UIUpdater *store = UIUpdater::getInstance();
    const double latitude = store->getGPSLatitudeValue();
    const double longitude = store->getGPSLongitudeValue();
    // The store keeps the last values after the link closes: only a vehicle on the link counts.
    const bool valid = link->isSerialPortOpen() && link->hasVehicleHeartbeat()
                       && FlyViewPresenter::isValidCoordinate(latitude, longitude);
    return {{QStringLiteral("valid"), valid},
            {QStringLiteral("latitude"), latitude},
            {QStringLiteral("longitude"), longitude},
            {QStringLiteral("heading"), double(store->getYawAngleValue())}};
}

QVariantMap PlanViewPresenter::scaleBar(double metresPerPixel, int maxPixels) const
{
    return FlyViewPresenter::scaleBarFor(metresPerPixel, maxPixels, distanceUnit());
}

// Shape tools are asked first. shapeToolClicked() returns whether it took the click and puts the
// outcome in shapeResult, so a click that a shape tool refused ends here with false and does not
// become a waypoint.
bool PlanViewPresenter::mapClicked(double latitude, double longitude)
{
    bool shapeResult = false;
    if (shapeToolClicked(latitude, longitude, &shapeResult))
        return shapeResult;
    switch (m_tool) {
    case SurveyTool:
        if (m_pattern == CorridorPattern)
            return addCorridorPoint(latitude, longitude);
        return addSurveyVertex(latitude, longitude);
    case RallyTool:
        return addRallyPoint(latitude, longitude);
    case FenceTool:
        return addFenceVertex(latitude, longitude);
    default:
        return addWaypoint(latitude, longitude);
    }
}

bool PlanViewPresenter::addWaypoint(double latitude, double longitude)
{
    if (!validCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    SettingsHandler *settings = SettingsHandler::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    // A generated plan type with an empty list does not block the click: the first point then
    // turns the plan into a hand-planned one.
    if (isGeneratedPlan() && list.getListCount() > 0)
        return answer(false, tr("The plan is a generated pattern; clear it before placing waypoints."));
    const QString refused = avoidanceRefusal(latitude, longitude);
    if (!refused.isEmpty())
        return answer(false, refused);
    // Set after the refusals above, so a click turned away by them leaves the type of the plan as
    // it was.
    settings->setMissionPlanType(PlanType::Waypoints);
    m_surveyGenerated = false;

    const QGeoCoordinate coord(latitude, longitude);
    if (list.getListCount() == 0) {
        // The first point of a hand-planned mission is its home.
        list.clearDataMarkers();
        leaveGeneratedPlan();
        list.appendHomeRow(defaultRow(coord));
        redrawWaypointPath();
        return answer(true, tr("Home set."));
    }
    // With circles on the map another method takes over, both adding to the plan and answering the
    // operator, so nothing is appended here.
    if (MainWindowGlobalContext::getInstance()->m_mapCircleModel.rowCount() > 0)
        return addWaypointAvoidingCircles(latitude, longitude);
    list.appendRow(defaultRow(coord));
    redrawWaypointPath();
    // Home is row 0, so the number of the new waypoint is the count after appending, less one:
    // home and two waypoints make 3 rows and the answer names waypoint 2.
    return answer(true, tr("Waypoint %1 added.").arg(list.getListCount() - 1));
}

bool PlanViewPresenter::moveWaypoint(int index, double latitude, double longitude)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: moveWaypoint index out of range" << index;
        return answer(false, tr("There is no such waypoint."));
    }
    if (!validCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    // Corridor points can be moved by hand, so this branch stands before the general refusal for
    // generated patterns.
    if (SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Corridor)
        return moveCorridorPoint(index, latitude, longitude);
    if (isGeneratedPlan())
        return answer(false, tr("Points of a generated pattern move with their area."));
    const QString refused = movedWaypointRefusal(index, latitude, longitude);
    if (!refused.isEmpty())
        return answer(false, refused);
    // The row keeps its values; only its position changes.
    list.setRowPosition(index, QGeoCoordinate(latitude, longitude));
    redrawWaypointPath();
    return answer(true, index == 0 ? tr("Home moved.") : tr("Waypoint %1 moved.").arg(index));
}

// Puts a waypoint in the middle of the leg that ends at index. With home, 1 and 2, index 2 places
// it between 1 and 2; it becomes waypoint 2 and the old one becomes 3. The new row takes the
// page's defaults, not the values of its neighbours. The end of the list is no leg, so extending
// the mission goes through addWaypoint().
bool PlanViewPresenter::insertWaypoint(int index)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (isGeneratedPlan())
        return answer(false, tr("Points of a generated pattern cannot be inserted by hand."));
    // A leg ends at `index`, so home (0) has none before it.
    if (index < 1 || index >= list.getListCount()) {
        qDebug() << "PlanViewPresenter: insertWaypoint index out of range" << index;
        return answer(false, tr("A waypoint is inserted on a leg between two points."));
    }
    const QGeoCoordinate from(list.getLatitudeFromList(index - 1), list.getLongitudeFromList(index - 1));
    const QGeoCoordinate to(list.getLatitudeFromList(index), list.getLongitudeFromList(index));
    const QGeoCoordinate mid = MissionHelper::getInstance()->calcMidpointGeocoordinate(from, to);
    list.insertRowAt(index, defaultRow(mid));
    redrawWaypointPath();
    return answer(true, tr("Waypoint %1 inserted.").arg(index));
}

bool PlanViewPresenter::deleteWaypoint(int index)
{
    MyListModel &list = PlanLists::shared().listModel;
    const int count = list.getListCount();
    if (index < 0 || index >= count) {
        qDebug() << "PlanViewPresenter: deleteWaypoint index out of range" << index;
        return answer(false, tr("There is no such waypoint."));
    }
    if (SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Corridor)
        return deleteCorridorPoint(index);
    if (isGeneratedPlan())
        return answer(false, tr("Points of a generated pattern are removed with the pattern."));
    // Home can be removed only as the last row left. Taken out of a longer mission, it would let
    // waypoint 1 slide to row 0 and be treated as home.
    if (index == 0 && count > 1)
        return answer(false, tr("Home stays while the mission has waypoints."));
    list.removeAssetAtIndex(index);
    redrawWaypointPath();
    return answer(true, index == 0 ? tr("Home removed.") : tr("Waypoint %1 deleted.").arg(index));
}

// Sets one row's altitude from text in the display unit. The plan type is not asked, so unlike a
// move this also works on a row of a generated plan.
bool PlanViewPresenter::setWaypointAltitude(int index, const QString &text)
{
    MyListModel &list = PlanLists::shared().listModel;
    if (index < 0 || index >= list.getListCount())
        return answer(false, tr("There is no such waypoint."));
    // Read once here, in the display unit, and handed on in metres.
    double value = 0;
    // The list is asked to store the metres only after the text has passed, and a refusal by the
    // list gives the operator the same message.
    if (!flyableAltitude(text, &value)
        || !list.setRowAltitudeMeters(index, SettingsHandler::getInstance()->distanceInMeters(value)))
        return answer(false, altitudeRefusal());
    emit planChanged();
    return answer(true, tr("Altitude of waypoint %1 set to %2 %3.").arg(index).arg(text.trimmed(), distanceUnit()));
}

// Returns the page to an empty hand plan. Rows and drawn lines are kept in separate objects, so
// both are cleared, along with the generators, shapes, landing and upload progress. The batch
// gathers the row signals of the list, fence and rally models into one; the explicit planChanged()
// near the end goes out regardless. Anything new that belongs to a plan has to be cleared here as
// well.
void PlanViewPresenter::clearPlan()
{
    const PlanChangeBatch batch(this);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    PlanLists::shared().listModel.clearDataMarkers();
    context->m_pathController.clearGeoPath();
    context->m_pathController.clearGeofenceGeoPath();
    context->m_pathController.clearOuterFenceath();
    context->m_missionDirection.clearSurveyMidCoord();
    context->m_geoFencePolygon.clearGeoFenceRows();
    context->m_surveyPolygon.clearSurveyMidCoordPolygonModel();
    context->m_rallyPoint.clearRallyPoint();
    SurveyPatternController::getInstance()->clearSurveyPatternList();
    CorridorSurveyPlan::getInstance()->clearCorridorPlan();
    context->m_pathController.clearCorridorPath();
    SettingsHandler::getInstance()->setMissionPlanType(PlanType::Waypoints);
    clearShapes();
    forgetGeneratedPlan();
    // The generator's sides went with the pattern.
    for (double &side : m_overshootMeters)
        side = 0;
    m_fenceDrawn = false;
    // A new plan: nothing of the one before flies with it, neither its landing nor the progress
    // the vehicle reported through it, nor a continuation of it.
    PlanLanding::getInstance()->forget();
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->setInitialCommandCount();
    adapter->setMissionResumeStatus(false);
    // Cleared before followVehicle() runs, so the new plan does not start from the vehicle choice
    // made for the old one.
    m_vehicleChosen = false;
    followVehicle();
    emit planChanged();
    answer(true, tr("Plan cleared."));
}

// Adds a corner to the fence polygon. That polygon also serves as the fence of a hand plan and as
// the band of a corridor, so both are refused here while they hold points: the corner would
// otherwise change the meaning of their fence.
bool PlanViewPresenter::addSurveyVertex(double latitude, double longitude)
{
    if (!validCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    SettingsHandler *settings = SettingsHandler::getInstance();
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    if (settings->getMissionPlanType() == PlanType::Waypoints && PlanLists::shared().listModel.getListCount() > 0)
        return answer(false, tr("The plan holds waypoints; clear them before drawing a survey area, or draw "
                                "their fence with the Fence tool."));
    if (settings->getMissionPlanType() == PlanType::Corridor && PlanLists::shared().listModel.getListCount() > 0)
        return answer(false, tr("The plan holds a corridor; clear it before drawing a survey area."));
    GeoFencePolygon &fence = context->m_geoFencePolygon;
    const QGeoCoordinate coord(latitude, longitude);
    // The first corner starts a new outline: it goes in through its own call, and the polygon
    // counts as a survey area again instead of a fence drawn by hand.
    if (fence.getGeoFenceListCount() == 0) {
        m_fenceDrawn = false;
        fence.addGeoFenceHomeAsset(coord, QString(), QString(), QStringLiteral("fence"));
    } else
        fence.addGeoFenceAsset(coord, QString(), QString(), QStringLiteral("fence"));
    redrawSurveyArea();
    // Read after adding, so the number includes the new corner.
    const int n = fence.getGeoFenceListCount();
    if (n < kMinSurveyVertices)
        return answer(true, tr("Corner %1 of the survey area added; %2 more needed.").arg(n).arg(kMinSurveyVertices - n));
    return answer(true, tr("Corner %1 of the survey area added.").arg(n));
}

// Moves one corner in place and redraws, which also drops lanes laid over the old outline. Corners
// are numbered from 1 in the answers, so index 0 is corner 1, whereas a waypoint's number equals
// its index.
bool PlanViewPresenter::moveSurveyVertex(int index, double latitude, double longitude)
{
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    if (index < 0 || index >= fence.getGeoFenceListCount()) {
        qDebug() << "PlanViewPresenter: moveSurveyVertex index out of range" << index;
        return answer(false, tr("There is no such corner."));
    }
    if (!validCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    fence.refreshFenceListModel(index, QGeoCoordinate(latitude, longitude), QString(), QString(),
                                QStringLiteral("fence"));
    redrawSurveyArea();
    return answer(true, tr("Corner %1 of the survey area moved.").arg(index + 1));
}

// No minimum is kept: removing corners may leave fewer than kMinSurveyVertices, and
// canGenerateSurvey() then turns false until more are drawn.
bool PlanViewPresenter::removeSurveyVertex(int index)
{
    GeoFencePolygon &fence = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    if (index < 0 || index >= fence.getGeoFenceListCount()) {
        qDebug() << "PlanViewPresenter: removeSurveyVertex index out of range" << index;
        return answer(false, tr("There is no such corner."));
    }
    fence.removeGeofenceAssetAtIndex(index);
    redrawSurveyArea();
    return answer(true, tr("Corner %1 of the survey area removed.").arg(index + 1));
}

// Parses a typed value after trimming it. Empty text, other text that is no number, infinity and
// NaN give false and leave the output untouched, so the caller's starting value stays;
// positiveNumber() by contrast writes its output in any case.
bool PlanViewPresenter::number(const QVariant &value, double *out)
{
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// The keys are the ones checkSurveyParameters() and generateSurvey() look up, so a renamed key has
// to change in all three. By the usual camera geometry this sensor sees 13.2 / 8.8 x 100 = 150 m
// across from 100 m up and 100 m along. A side overlap of 60 percent then leaves 60 m between
// lanes, and a front overlap of 70 percent 30 m between photos.
QVariantMap PlanViewPresenter::defaultSurveyParameters() const
{
    // A common one-inch mapping camera.
    return {{QStringLiteral("altitude"), m_defaultAltitude},
            {QStringLiteral("speed"), m_defaultSpeed},
            {QStringLiteral("frontOverlap"), QStringLiteral("70")},
            {QStringLiteral("sideOverlap"), QStringLiteral("60")},
            {QStringLiteral("sensorWidth"), QStringLiteral("13.2")},
            {QStringLiteral("sensorHeight"), QStringLiteral("8.8")},
            {QStringLiteral("focalLength"), QStringLiteral("8.8")},
            {QStringLiteral("imageWidth"), QStringLiteral("5472")},
            {QStringLiteral("imageHeight"), QStringLiteral("3648")},
            {QStringLiteral("angle"), QStringLiteral("0")},
            {QStringLiteral("turnaround"), QStringLiteral("10")},
            {QStringLiteral("entry"), int(SurveyPatternCreator::TOP_LEFT)}};
}

QString PlanViewPresenter::checkSurveyParameters(const QVariantMap &p) const
{
    // Overlap stops at 95 percent because the spacing is what the overlap leaves: 95 keeps 5
    // percent of the footprint between photos, while 100 would leave none and the pattern could
    // not advance. QT_TR_NOOP only marks the names for translation.
    const RangeRule rules[] = {
        {"altitude", 0, maxAltitudeShown(), false, QT_TR_NOOP("Altitude")},
        {"speed", 0, 1e3, false, QT_TR_NOOP("Speed")},
        {"frontOverlap", 0, 95, true, QT_TR_NOOP("Front overlap")},
        {"sideOverlap", 0, 95, true, QT_TR_NOOP("Side overlap")},
        {"sensorWidth", 0, 1e3, false, QT_TR_NOOP("Sensor width")},
        {"sensorHeight", 0, 1e3, false, QT_TR_NOOP("Sensor height")},
        {"focalLength", 0, 1e3, false, QT_TR_NOOP("Focal length")},
        {"imageWidth", 0, 1e6, false, QT_TR_NOOP("Image width")},
        {"imageHeight", 0, 1e6, false, QT_TR_NOOP("Image height")},
        {"angle", 0, 359, true, QT_TR_NOOP("Lane angle")},
        {"turnaround", 0, 1e4, true, QT_TR_NOOP("Turnaround distance")},
    };
    // The number of rules is computed from the array, so a row can be added to the table without
    // changing this call. The first refusal ends the check before the entry corner is looked at.
    const QString refused = checkRanges(rules, int(sizeof rules / sizeof *rules), p);
    if (!refused.isEmpty())
        return refused;
    if (!validEntryCorner(p.value(QStringLiteral("entry"))))
        return tr("Choose the corner where the survey starts.");
    return QString();
}

// Runs the checks on area, parameters, obstacles and mission rows first, then stores the settings,
// computes the footprint and lays the lanes. The batch lets the many row changes of a new pattern
// reach the page once.
bool PlanViewPresenter::generateSurvey(const QVariantMap &p)
{
    const PlanChangeBatch batch(this);
    if (!canGenerateSurvey())
        return answer(false, tr("Draw a survey area of at least %1 corners first.").arg(kMinSurveyVertices));
    const QString refused = checkSurveyParameters(p);
    if (!refused.isEmpty())
        return answer(false, refused);
    const QString obstacles = obstacleRefusal();
    if (!obstacles.isEmpty())
        return answer(false, obstacles);
    // The polygon may be the fence of a hand-planned mission. Laying lanes in it would replace
    // that mission, so it has to be cleared first.
    if (SettingsHandler::getInstance()->getMissionPlanType() != PlanType::Survey && !isGeneratedPlan()
        && waypointCount() > 0)
        return answer(false, tr("The plan holds waypoints; the area is their fence. Clear them before laying a survey."));
    // The survey's speed is its mission row's; a plane's take-off, landing and radius rows are checked with it.
    m_missionRowValues.insert(MissionTypeUiWidget::kSpeed, p.value(QStringLiteral("speed")).toString().trimmed());
    const QString rows = checkMissionRowsOf(PlanType::Survey);
    if (!rows.isEmpty())
        return answer(false, rows);
    // Text that is no number would read as 0 here; checkSurveyParameters() has already turned it
    // away.
    auto value = [&](const char *key) { return p.value(QLatin1String(key)).toString().trimmed().toDouble(); };

    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(PlanType::Survey);
    // Fills in a vehicle type only when none is set; an existing choice is left alone.
    if (settings->getVehicleTypeSetFromUI().isEmpty())
        settings->setVehicleTypeFromMissionStat(QStringLiteral("QuadCopter"));
    // Goes through the setters, so waypoints placed later start with the survey's altitude and
    // speed. Both values have passed the range checks by now.
    setDefaultAltitude(p.value(QStringLiteral("altitude")).toString());
    setDefaultSpeed(p.value(QStringLiteral("speed")).toString());

    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The footprint comes before the lanes, because lane spacing and trigger distance are taken
    // from it; the statistics show its width and height as these two figures.
    creator->calcImageFootprint(value("sensorWidth"), value("sensorHeight"), value("frontOverlap"),
                                value("sideOverlap"), value("focalLength"), value("altitude"), value("imageWidth"),
                                value("imageHeight"));
    applyOvershootSides();
    // The angle is cut to whole degrees, so 45.9 becomes 45. The overshoot sides have been applied
    // by the call above, and none is passed here.
    SurveyPatternController::getInstance()->createSurveyPattern(int(value("angle")), value("turnaround"),
                                                                kNoOvershootSide, 0, int(value("entry")));
    // A refusal by the generator is told apart from an area too small for lanes, so the operator
    // reads its own reason.
    const QString refusal = SurveyPatternController::getInstance()->surveyRefusal();
    if (!refusal.isEmpty())
        return endLaneGeneration(false, &m_surveyStatistics, nullptr, refusal);
    const int points = creator->surveyWaypointList().size();
    // Refused when the points alone exceed what one mission may hold; a count equal to the limit
    // still passes this test.
    if (points > WorldLimits::kMaxMissionItems)
        return refuseOversizedPattern(points, &m_surveyStatistics);
    // A lane needs two ends, so 0 or 1 point counts as failure. The statistics are refreshed by
    // the member function handed over here, while the refusal above hands over none.
    return endLaneGeneration(points >= 2, &m_surveyStatistics, &PlanViewPresenter::updateSurveyStatistics,
                             points >= 2 ? tr("Survey of %1 points generated.").arg(points)
                                         : tr("No lanes fit into this area with these parameters."));
}

// Replaces the whole map, so no figure of an earlier pattern remains. showInNewUnits() calls it
// too, which is why the texts are built from the generator's values and not converted from the old
// texts.
void PlanViewPresenter::updateSurveyStatistics()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const double distance = creator->calcTotalSurveyDistance();
    const double area = creator->calcSurveyPolygonArea();
    const QString time = creator->calcTotalSurveyFlightTime();
    m_surveyStatistics = {
        {QStringLiteral("points"), creator->surveyWaypointList().size()},
        {QStringLiteral("images"), creator->getImageCount()},
        {QStringLiteral("areaText"), areaText(area)},
        // Already in the distance unit: the generator converts it.
        {QStringLiteral("distanceText"), lengthText(distance)},
        {QStringLiteral("timeText"), time},
        {QStringLiteral("laneSpacingText"), metresText(creator->getImageFootprintWidth(), 1)},
        {QStringLiteral("triggerDistanceText"), metresText(creator->getImageFootprintHeight(), 1)},
        {QStringLiteral("gsdText"), fixed(creator->getFlightGSD(), 2) + QStringLiteral(" cm/px")},
    };
}

// Rally points take the page's default altitude and speed as text in the display unit. The number
// in the answer is the count after adding, so the first is rally point 1.
bool PlanViewPresenter::addRallyPoint(double latitude, double longitude)
{
    if (!validCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    RallyPointModule &rally = MainWindowGlobalContext::getInstance()->m_rallyPoint;
    rally.addRallyPointAsset(QGeoCoordinate(latitude, longitude), m_defaultAltitude, m_defaultSpeed,
                             QStringLiteral("rally"));
    return answer(true, tr("Rally point %1 added.").arg(rally.getRallyCount()));
}

bool PlanViewPresenter::removeRallyPoint(int index)
{
    RallyPointModule &rally = MainWindowGlobalContext::getInstance()->m_rallyPoint;
    if (index < 0 || index >= rally.rowCount()) {
        qDebug() << "PlanViewPresenter: removeRallyPoint index out of range" << index;
        return answer(false, tr("There is no such rally point."));
    }
    // Later points move up: with three points, removing index 0 makes the old second one rally
    // point 1.
    rally.removeRallyPointAtIndex(index);
    return answer(true, tr("Rally point %1 removed.").arg(index + 1));
}

// Gives the first reason against an upload, or an empty text when there is none. Nothing is
// changed here, so it can also be asked without starting one.
QString PlanViewPresenter::uploadRefusal() const
{
    // The running transfers are named first because canUpload() is false during them as well.
    // Without these two checks a finished plan would end in the messages below that ask for a
    // pattern or a waypoint.
    if (m_uploading)
        return tr("An upload is already running.");
    if (m_downloading)
        return tr("Wait until the download has ended.");
    if (!MySerialPort::getInstance()->isLinkOpen())
        return tr("Connect to the vehicle before uploading.");
    // The mission starts with the vehicle's own take-off command; none is guessed.
    if (VehicleTypeManager::getInstance()->vehicleTakeOffCommand() == 0)
        return tr("The vehicle's type is not known yet, so its take-off command is not either.");
    // The plan itself is complete here. What may still stop it is the vehicle type, then the
    // fence, then the landing, and the first of these with a text is returned.
    if (canUpload()) {
        const QString vehicle = vehicleTypeRefusal();
        if (!vehicle.isEmpty())
            return vehicle;
        const QString fence = fenceRefusal();
        return fence.isEmpty() ? landingRefusal() : fence;
    }
    // Reached when canUpload() is false with no transfer running, so the plan itself is what is
    // missing.
    switch (SettingsHandler::getInstance()->getMissionPlanType()) {
    case PlanType::Survey:
        return tr("Generate the survey before uploading.");
    case PlanType::Spraying:
        return tr("Generate the spraying pattern before uploading.");
    case PlanType::Corridor:
        return tr("Generate the corridor before uploading.");
    default:
        return isGeneratedPlan() ? tr("Generate the plan before uploading.")
                                 : tr("The mission needs a waypoint besides home.");
    }
}

// Starts the transfer and returns; its true means started, not accepted. The vehicle's requests
// then drive uploadItemRequested(), and uploadAccepted() or uploadFailed() ends it.
bool PlanViewPresenter::uploadMission()
{
    const QString refused = uploadRefusal();
    if (!refused.isEmpty())
        return answer(false, refused);
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    // A hand-planned mission stays inside the fence that goes up with it: the checks run here.
    const bool withFence = fenceGoesWithMission();
    if (withFence && (!context->m_geoFencePolygon.pointInsidePolygon(0)
                      || !context->m_geoFencePolygon.checkRallyPointIsInsidePolygon()))
        return answer(false, fenceRefusal());
    // The rows a waypoint or KML plan shows besides its defaults (a plane's waypoint radius) are
    // applied as the upload starts.
    const int planType = SettingsHandler::getInstance()->getMissionPlanType();
    if ((planType == PlanType::Kml || !isGeneratedPlan()) && !planMissionRows().isEmpty()) {
        const QString rows = checkMissionRowsOf(rowPlanType());
        if (!rows.isEmpty())
            return answer(false, rows);
    }
    MyListModel &list = PlanLists::shared().listModel;
    // The vehicle gets the plan on screen: the command it reached in the mission flown before says
    // nothing about this one. Only a continuation the operator chose goes instead, and not from here.
    MavlinkAdapter::getInstance()->setInitialCommandCount();
    MavlinkAdapter::getInstance()->setMissionResumeStatus(false);
    if (list.waypointUpload() == 0)
        return answer(false, tr("The plan is empty."));
    // Set only after waypointUpload() had something to send, so a refusal above leaves the page
    // free for another try. Until this flag falls, canUpload() refuses a second upload.
    m_uploading = true;
    m_uploadProgress = 0;
    // Carries the decision made at the start over to uploadAccepted(), which sends the fence once
    // the mission is in.
    m_fencePending = withFence;
    emit uploadChanged();
    emit planChanged();
    // Counts the items built for the vehicle, which start with its take-off command, so the number
    // can differ from waypointCount().
    const int items = MavlinkAdapter::getInstance()->missionList().size();
    if (withFence)
        return answer(true, tr("Uploading %1 mission items, then the fence of %2 corners…").arg(items).arg(surveyVertexCount()));
    return answer(true, tr("Uploading %1 mission items…").arg(items));
}

// Sends the fence without the mission. It does not set m_uploading, so no progress is shown, and
// its answer says that the fence was sent, not that the vehicle took it.
bool PlanViewPresenter::uploadFence()
{
    if (!MySerialPort::getInstance()->isLinkOpen())
        return answer(false, tr("Connect to the vehicle before uploading."));
    if (surveyVertexCount() < kMinSurveyVertices)
        return answer(false, tr("Draw an area of at least %1 corners first.").arg(kMinSurveyVertices));
    // A fence that the plan on the map leaves would stop it where it leaves.
    GeoFencePolygon &drawn = MainWindowGlobalContext::getInstance()->m_geoFencePolygon;
    if (areaIsFence() && (!drawn.pointInsidePolygon(0) || !drawn.checkRallyPointIsInsidePolygon()))
        return answer(false, fenceRefusal());
    // A lane pattern's fence waits for its lanes; with other plan types this test does not apply.
    const int type = SettingsHandler::getInstance()->getMissionPlanType();
    if ((type == PlanType::Survey && !surveyGenerated()) || (type == PlanType::Spraying && !sprayingGenerated())
        || (type == PlanType::Corridor && !corridorGenerated()))
        return answer(false, tr("Generate the pattern before uploading its fence."));
    if (MainWindowGlobalContext::getInstance()->m_geoFencePolygon.npntUpdateGeofenceWaypointUpload() == 0)
        return answer(false, tr("The fence was not sent: it needs a return point (a plan point or home) and at most the vehicle's number of fence points."));
    return answer(true, tr("Fence sent to the vehicle."));
}

// The vehicle asks for mission items by number, and that number is turned into a share of the
// plan. Requests outside this page's own upload are ignored, and the share is held between 0 and
// 1, so 1.02 shows as 1.
void PlanViewPresenter::uploadItemRequested(int seq)
{
    if (!m_uploading)
        return;
    const double progress = PlanLists::shared().listModel.updatePlanUplaodProgressvalue(seq);
    m_uploadProgress = qBound(0.0, progress, 1.0);
    emit uploadChanged();
}

// Ends a running upload. A completion that arrives while none is running is ignored, so it cannot
// give a second message or send a fence.
void PlanViewPresenter::uploadAccepted()
{
    if (!m_uploading)
        return;
    // Lowered before the signals go out, so a page that asks canUpload() in its slot is not
    // refused because of the upload that just ended.
    m_uploading = false;
    m_uploadProgress = 1;
    emit uploadChanged();
    emit planChanged();
    // The mark is cleared before the fence is sent, so it is sent once for one mission. The plain
    // success message is skipped in this case.
    if (m_fencePending) {
        m_fencePending = false;
        uploadFenceWithMission();
        return;
    }
    answer(true, tr("The vehicle accepted the mission."));
}

// Transfer failures that arrive while no upload is running are ignored here. The progress keeps
// its last value until the next upload sets it to 0.
void PlanViewPresenter::uploadFailed(const QString &text)
{
    if (!m_uploading)
        return;
    m_uploading = false;
    // The fence of a mission the vehicle did not take stays on the station.
    m_fencePending = false;
    emit uploadChanged();
    emit planChanged();
    answer(false, text.isEmpty() ? tr("The upload failed.") : text);
}

// Common end of the operator's actions: stores the text, then emits, so a slot that reads the
// message finds the new one. Returning ok lets callers write the verdict and its reason in one
// return statement.
bool PlanViewPresenter::answer(bool ok, const QString &text)
{
    m_message = text;
    qDebug() << "PlanViewPresenter:" << text;
    emit answered(ok, text);
    return ok;
}

// Rebuilds the drawn line from the rows after an edit instead of patching it, so a move, insertion
// or deletion cannot leave line and list apart. It must run after the list has been changed,
// because it reads the positions back from there.
void PlanViewPresenter::redrawWaypointPath()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    PathController &path = context->m_pathController;
    path.clearGeoPath();
    for (int i = 0; i < list.getListCount(); ++i)
        path.addGeoCoordinates(QGeoCoordinate(list.getLatitudeFromList(i), list.getLongitudeFromList(i)));
    // Refreshes the direction arrows of the waypoint plan.
    list.printGeoCoordinates();
    // Adding points does not notify; the map's line follows this signal.
    emit path.geopathChanged();
    emit planChanged();
}

// Redraws the outline from the polygon after a corner was added, moved or removed, and drops lanes
// that were laid over the old shape, with their rows, path, outer fence and arrows.
void PlanViewPresenter::redrawSurveyArea()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    PathController &path = context->m_pathController;
    const QList<GeofenceData> rows = context->m_geoFencePolygon.getGeoFenceListData();
    path.clearGeofenceGeoPath();
    for (const GeofenceData &row : rows)
        path.addGeofenceCoordinates(QGeoCoordinate(row.getLatitude().toDouble(), row.getLongitude().toDouble()));
    // The path controller keeps its ring closed on the first corner itself.
    // A pattern laid over the old outline no longer fits it; a fence leaves its mission as it is.
    if (!areaIsFence() && (m_surveyGenerated || !SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty())) {
        // The test above looks at the generator's points besides the survey flag, because a
        // spraying pattern fills the same list without being a survey.
        PlanLists::shared().listModel.clearDataMarkers();
        path.clearGeoPath();
        path.clearOuterFenceath();
        context->m_missionDirection.clearSurveyMidCoord();
        // Only the finished points: clearing the whole pattern would also drop the area's corners.
        SurveyPatternCreator::getInstance()->setSurveyWaypointList({});
        // Both sets of figures go, since either kind of pattern may have filled the list just
        // emptied. With the flag down and no points left, canUpload() asks for a new pattern.
        m_surveyGenerated = false;
        m_surveyStatistics.clear();
        m_sprayingStatistics.clear();
    }
    // Worked out last, when the outline is redrawn and the old lanes are gone; it runs for a fence
    // as well.
    SurveyPatternController::getInstance()->calcMidpointsOfSurveyPolylines();
    emit planChanged();
}
