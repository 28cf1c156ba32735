/*
 * Gathers what the link and the value store report into the properties of the fly page, and
 * carries the operator's commands the other way. Link signals note what this connection has
 * reported so far, store signals schedule a group of values, and tick() publishes the groups at a
 * limited rate. Arming and mode skip the tick: refreshState() reads them at once and, on a change
 * of arming, starts or ends the flight with its trail, coverage, battery samples and live
 * tracking. A command is filed by expect() before it is sent and closed by answer() or its
 * deadline, both through finish(). Store values outlive a connection, so the "seen" flags decide
 * whether they count.
 */
#include "app/flyviewpresenter.h"
#include "base/units.h"
#include "base/worldlimits.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "app/audiomodule.h"
#include "app/localstrings.h"
#include "app/offlinetilefolder.h"
#include "app/settingshandler.h"
#include "link/batterysafertl.h"
#include "link/commandanswer.h"
#include "link/flightflyplanning.h"
#include "link/handlemavlinkresponse.h"
#include "link/mavlinkadapter.h"
#include "link/readdatabase.h"
#include "base/plantype.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "mission/planlists.h"
#include "sync/livetracker.h"

#include <QGeoCoordinate>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcFlyView, "vantrel.flyview")

namespace {

// These numbers are also the keys of m_pending. Arm and disarm share one, as do pause and
// continue, so the later of two such commands takes the place of the earlier one.
constexpr int kCmdReturnToLaunch = 20;
constexpr int kCmdPauseContinue = 193;
constexpr int kCmdArmDisarm = 400;
// ArduPilot acknowledges SET_MODE with a COMMAND_ACK carrying the message id as command.
constexpr int kAckSetMode = 11;
// A quad-plane's return to launch is the QRTL mode change.
constexpr int kQuadPlaneRtlMode = 21;

// 12.34 with the unit "m" becomes "12.3 m".
QString oneDecimal(double value, const QString &unit)
{
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + unit;
}

// Stores value in field; says whether that changed it.
template <typename T>
void assign(T &field, const T &value, bool &changed)
{
    // The flag is raised but not lowered here, so a run of calls can share one flag and end in a
    // single signal.
    if (field == value)
        return;
    field = value;
    changed = true;
}

// Whether the vehicle counts as flying, which changes what the actions offer.
bool flying(bool armed, double altitudeMetres)
{
    // Exactly kAirborneMetres still counts as on the ground.
    return armed && altitudeMetres > FlyViewPresenter::kAirborneMetres;
}

// The flown trail lives in the path controller of the shared plan lists, not in this presenter, so
// clearing or extending it here changes it for whatever else reads that controller.
PathController &planLines()
{
    return PlanLists::shared().pathController;
}

} // namespace

FlyViewPresenter::FlyViewPresenter(QObject *parent) : QObject(parent)
{
    MySerialPort *link = MySerialPort::getInstance();
    UIUpdater *store = UIUpdater::getInstance();
    // A view opened on a link that already carries a vehicle shows it at once.
    m_vehicleSeen = link->isSerialPortOpen() && link->hasVehicleHeartbeat();
    // Battery, home and position values are taken to belong to the vehicle already on the link.
    // The system status and vibration flags are not set here; those texts wait for their own
    // messages.
    m_batterySeen = m_vehicleSeen;
    m_homeSeen = m_vehicleSeen;
    m_positionSeen = m_vehicleSeen;
    m_sinceData.start();

    m_clock.start();
    // Starting both times one values period before the clock's zero makes a values publish due at
    // once.
    m_lastTickNs = m_lastValuesNs = -qint64(kValuesMs) * 1000000;
    m_tick = new QTimer(this);
    m_tick->setSingleShot(true);
    // A coarse timer may fire early, which would exceed the rate.
    m_tick->setTimerType(Qt::PreciseTimer);
    connect(m_tick, &QTimer::timeout, this, &FlyViewPresenter::tick);
    // The poll picks up what needs no signal to change, such as the link being open or the seconds
    // since the last data, which grow while nothing arrives.
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, [this] {
        refreshState();
        schedule(ValuesGroup);
    });
    m_poll->start();
    // Not started here: armingChanged() runs it from arming to disarming.
    m_batterySample = new QTimer(this);
    m_batterySample->setInterval(kBatterySampleMs);
    connect(m_batterySample, &QTimer::timeout, this, &FlyViewPresenter::sampleBattery);

    // Shots and the sprayer's state are taken as they come; what they add is drawn on a tick.
    m_coverage = new FlightCoverage(this);
    // The fast group is the right one because refreshFast() ends by calling publish().
    connect(m_coverage, &FlightCoverage::changePending, this, [this] { schedule(FastGroup); });
    connect(link, &MySerialPort::addCametaMarker, this, [this](double latitude, double longitude) {
        if (isValidCoordinate(latitude, longitude))
            m_coverage->addCameraShot(QGeoCoordinate(latitude, longitude));
    });
    // Any state other than 1 counts as off. The position is handed over even when it is unknown,
    // as an invalid coordinate, so the change of state itself is not lost.
    connect(link, &MySerialPort::addSprayingMarker, this, [this](int state) {
        m_coverage->setSpraying(state == 1, coveredPosition());
    });

    // Of the messages handled here, only the heartbeat makes a vehicle count as present; attitude
    // and position data merely show that the link is alive. Until then markLost() has nothing to
    // report.
    connect(link, &MySerialPort::heartbeatSignal, this, [this] {
        m_vehicleSeen = true;
        markData();
    });
    connect(link, &MySerialPort::attitudeSignal, this, &FlyViewPresenter::markData);
    connect(link, &MySerialPort::gpsSignal, this, [this] {
        m_positionSeen = true;
        markData();
    });
    // This message carries battery, load and sensor health, so it vouches for both flags, while
    // the battery report below vouches for the battery alone.
    connect(link, &MySerialPort::systemStatusSignal, this, [this] {
        m_batterySeen = true;
        m_statusSeen = true;
    });
    connect(link, &MySerialPort::batteryStatusSignal, this, [this] { m_batterySeen = true; });
    connect(link, &MySerialPort::homePositionRcv, this, [this] {
        m_homeSeen = true;
        schedule(ValuesGroup);
    });
    connect(link, &MySerialPort::noDataTimeout, this, &FlyViewPresenter::markLost);
    connect(link, &MySerialPort::commLostFromTransmitter, this, &FlyViewPresenter::markLost);
    connect(link, &MySerialPort::serialPortConnected, this, &FlyViewPresenter::startOfConnection);
    connect(link, &MySerialPort::sessionEnded, this, &FlyViewPresenter::endOfSession);
    connect(link, &MySerialPort::mavlinkCommandResult, this, &FlyViewPresenter::answer);
    // Arming and mode are state: shown as soon as the heartbeat is stored.
    connect(store, &UIUpdater::heartbeatStored, this, &FlyViewPresenter::refreshState);
    connect(store, &UIUpdater::attitudeStored, this, [this] { schedule(FastGroup); });
    // Distance and coverage are taken from each stored position, since a throttled reading would
    // cut corners. The trail can wait: refreshFast() extends it on the tick.
    connect(store, &UIUpdater::positionStored, this, [this] {
        countCoveredDistance();
        m_coverage->addPosition(coveredPosition());
        schedule(FastGroup | ValuesGroup);
    });
    // A new unit shows at once, not at the next poll.
    connect(SettingsHandler::getInstance(), &SettingsHandler::unitsChanged, this, [this] { schedule(ValuesGroup); });
    connect(store, &UIUpdater::valuesStored, this, [this] { schedule(ValuesGroup); });
    connect(store, &UIUpdater::vibrationStored, this, [this] {
        m_vibrationSeen = true;
        schedule(ValuesGroup);
    });
    // refreshState() fills the mode list only while it is empty, so it has to be cleared for the
    // new type's table to be read.
    connect(VehicleTypeManager::getInstance(), &VehicleTypeManager::vehicleTypeChanged, this,
            [this] { m_modeList.clear(); refresh(); });
    // Another vehicle on the same link: the previous one's path is not its path, nor its flight.
    connect(VehicleTypeManager::getInstance(), &VehicleTypeManager::anotherVehicle, this, [this] {
        // The store may still hold the other vehicle's position; coveredPosition() and the trail
        // ignore it until a new GPS message arrives.
        m_positionSeen = false;
        clearTrail();
        // The tracked flight is closed, and another is opened only if the last known state is
        // armed, so one record does not span two vehicles.
        if (m_inFlight) {
            endTrackedFlight();
            if (m_armed)
                beginTrackedFlight();
        }
    });
    // The vehicle reports its return or landing: the mode it flies now may have broken the mission off.
    connect(MavlinkAdapter::getInstance(), &MavlinkAdapter::flightEndReported, this,
            [] { MavlinkAdapter::getInstance()->checkCurrentFlightModeToResumePlan(); });
    LiveTracker *tracker = LiveTracker::getInstance();
    connect(tracker, &LiveTracker::topicRecd, this, &FlyViewPresenter::topicReceived);
    connect(tracker, &LiveTracker::flightIdRecd, this, &FlyViewPresenter::trackedFlightReady);
    refresh();
    if (m_active)
        planLines().addDGCAGeoCoordinates();
}

FlyViewPresenter::~FlyViewPresenter()
{
    // The page goes while a flight is tracked: its logs get their footer and the stream stops.
    if (m_inFlight)
        endTrackedFlight();
}

// The groups are bits and add up in m_dirty: ten attitude messages between two ticks still cause
// one refresh.
void FlyViewPresenter::schedule(int groups)
{
    m_dirty |= groups;
    scheduleTick();
}

void FlyViewPresenter::scheduleTick()
{
    // A hidden page is brought up to date when it is shown.
    if (!m_active || !m_dirty || m_tick->isActive())
        return;
    // Measured from the last tick, not from now, so a group scheduled after a quiet spell is due
    // immediately.
    qint64 dueNs = m_lastTickNs + qint64(kTickMs) * 1000000;
    // Values on their own wait for their slower period. Together with the fast group they do not
    // hold the tick back: tick() refreshes the fast group and leaves the values bit set if their
    // time has not come.
    if (m_dirty == ValuesGroup)
        dueNs = qMax(dueNs, m_lastValuesNs + qint64(kValuesMs) * 1000000);
    const qint64 waitNs = qMax<qint64>(0, dueNs - m_clock.nsecsElapsed());
    // Rounded up: the timer never fires before the tick is due. A tick due now still waits for the
    // event loop, so the rest of the message's handling lands first.
    m_tick->start(int((waitNs + 999999) / 1000000));
}

void FlyViewPresenter::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Taken before the refreshes run, so their duration does not lengthen the period.
    m_lastTickNs = now;
    if (m_dirty & FastGroup) {
        // The bit is cleared before the refresh, not after it, so that anything scheduled while
        // refreshing is kept for the next tick.
        m_dirty &= ~FastGroup;
        refreshFast();
    }
    // Ticks are at least kTickMs apart, so two ticks after the last values publish this holds.
    if ((m_dirty & ValuesGroup) && now - m_lastValuesNs >= qint64(kValuesMs) * 1000000) {
        m_dirty &= ~ValuesGroup;
        m_lastValuesNs = now;
        refreshValues();
    }
    // Starts the timer again for a values group that was not due yet, or for whatever the
    // refreshes scheduled; it does nothing when m_dirty is empty.
    scheduleTick();
}

void FlyViewPresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_poll->start();
        // The fence of the plan about to be flown (the permitted area under NPNT), drawn read-only.
        planLines().addDGCAGeoCoordinates();
        // Reads everything again at once, which also covers the groups that gathered in m_dirty
        // while the page was hidden.
        refresh();
    } else {
        // Only the polling and the publishing rest. The link and store signals stay connected, so
        // arming, covered distance, coverage and battery samples carry on behind a hidden page.
        m_poll->stop();
        m_tick->stop();
    }
    emit activeChanged();
}

// ---------------------------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------------------------

bool FlyViewPresenter::isValidCoordinate(double latitude, double longitude)
{
    return WorldLimits::usablePosition(latitude, longitude);
}

// -1 stands for unknown, which covers NaN, infinities and anything outside 0 to 100. The fraction
// is cut, not rounded: 99.7 gives 99.
int FlyViewPresenter::knownPercent(double remaining)
{
    if (!std::isfinite(remaining) || remaining < 0.0 || remaining > 100.0)
        return -1;
    return int(remaining);
}

// Zero means nothing measured. 65.535 V is 65535 mV, the largest 16-bit value, which MAVLink uses
// for a voltage that is not sent, so the upper bound is exclusive.
bool FlyViewPresenter::knownVoltage(double volts)
{
    return std::isfinite(volts) && volts > 0.0 && volts < 65.535;
}

QString FlyViewPresenter::actionName(Action action)
{
    switch (action) {
    case Arm: return tr("Arm");
    case Disarm: return tr("Disarm");
    case TakeOff: return tr("Take-off");
    case Land: return tr("Land");
    case ReturnToLaunch: return tr("Return to launch");
    case Pause: return tr("Pause");
    case Continue: return tr("Continue");
    case ModeChange: return tr("Mode change");
    case RequestHome: return tr("Home position request");
    case SprayOn: return tr("Sprayer on");
    case SprayOff: return tr("Sprayer off");
    }
    // Reached only with a value outside the enum. Leaving out a default case lets the compiler
    // warn when a new action has no name.
    return QString();
}

QString FlyViewPresenter::answerText(Action action, int result)
{
    const QString name = actionName(action);
    // Tested before anything else because NoAnswer is this class's own marker for a passed
    // deadline, not a result the vehicle sent, and so has no reason text.
    if (result == NoAnswer)
        return tr("%1: no answer from the vehicle").arg(name);
    const QString reason = CommandAnswer::reasonText(result);
    const bool accepted = result == MAV_RESULT_ACCEPTED;
    // The result texts the station has always shown, where there are any.
    QString base;
    switch (action) {
    case Arm:
    case Disarm:
        base = accepted ? QStringLiteral("Arm/Disarm succesful") : QStringLiteral("Arm/Disarm failed");
        break;
    case TakeOff:
        base = accepted ? QStringLiteral("TakeOff command Sucess") : QStringLiteral("Take off command failed");
        break;
    case Land:
        base = accepted ? QStringLiteral("Landing succesful") : QStringLiteral("land Failed");
        break;
    default:
        base = accepted ? tr("%1 accepted").arg(name) : tr("%1 refused").arg(name);
        break;
    }
    if (accepted)
        return base;
    // Arm and Disarm share one base text, so the action's name is added to tell them apart:
    // "Arm/Disarm failed (Disarm): " and then the reason.
    if (action == Arm || action == Disarm)
        return tr("%1 (%2): %3").arg(base, name, reason);
    return base + QStringLiteral(": ") + reason;
}

// The order of the table is kept but the positions shift once an entry is dropped. An index into
// this list is therefore not a mode number; selectMode() looks the name up in the full table.
QStringList FlyViewPresenter::selectableModes(const QStringList &table)
{
    static const QStringList notChosen = {QStringLiteral("RESERVED 12"), QStringLiteral("RESEVED"),
                                          QStringLiteral("INITIALISING"), QStringLiteral("AVOID ADSB"),
                                          QStringLiteral("AVOID_ADSB")};
    QStringList modes;
    for (const QString &mode : table) {
        if (!notChosen.contains(mode))
            modes.append(mode);
    }
    return modes;
}

// The sign turns into a letter: -33.5 and 151.25 give "33.500000° S, 151.250000° E". Zero counts
// as N and E.
QString FlyViewPresenter::positionTextOf(double latitude, double longitude)
{
    return QStringLiteral("%1° %2, %3° %4")
        .arg(std::fabs(latitude), 0, 'f', 6)
        .arg(latitude < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::fabs(longitude), 0, 'f', 6)
        .arg(longitude < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

QVariantMap FlyViewPresenter::scaleBar(double metresPerPixel, int maxPixels) const
{
    return scaleBarFor(metresPerPixel, maxPixels, m_distanceUnitLabel);
}

// Finds the longest round length (1, 2 or 5 times a power of ten) that fits. At 0.3 m per pixel
// and 100 pixels the longest is 30 m and the step 10; 50 is too long, 20 fits, so the bar reads
// "20 m" and is 67 pixels wide.
QVariantMap FlyViewPresenter::scaleBarFor(double metresPerPixel, int maxPixels, const QString &distanceUnitLabel)
{
    // An unknown or impossible scale gives an empty map, which also keeps the logarithm below away
    // from zero and negative numbers.
    if (!std::isfinite(metresPerPixel) || metresPerPixel <= 0.0 || maxPixels <= 0)
        return {};
    const bool feet = distanceUnitLabel == QLatin1String("fts");
    const double unitMetres = feet ? Units::kFeetToMeters : 1.0;
    const double longest = maxPixels * metresPerPixel / unitMetres;
    double step = std::pow(10.0, std::floor(std::log10(longest)));
    // Preset in case rounding in the logarithm or the power leaves even the factor 1 a hair above
    // the longest length.
    double length = step;
    for (double factor : {5.0, 2.0, 1.0}) {
        if (factor * step <= longest) {
            length = factor * step;
            break;
        }
    }
    QString text;
    // Only metres switch to a larger unit: 2000 m reads "2 km", while feet stay feet at any
    // length.
    if (!feet && length >= 1000.0)
        text = QString::number(length / 1000.0) + QStringLiteral(" km");
    else
        text = QString::number(length) + (feet ? QStringLiteral(" ft") : QStringLiteral(" m"));
    return {{QStringLiteral("pixels"), int(std::round(length * unitMetres / metresPerPixel))},
            {QStringLiteral("text"), text}};
}

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

QList<QGeoCoordinate> FlyViewPresenter::trail() const
{
    return planLines().completedPath().path();
}

// Adds the current position to the shared track if it is far enough from the last point kept.
// Measuring from the kept point, not from the last report, lets slow movement add up until it
// passes the spacing.
void FlyViewPresenter::extendTrail()
{
    PathController &lines = planLines();
    const QGeoCoordinate here(m_latitude, m_longitude);
    const QGeoPath track = lines.completedPath();
    if (!track.isEmpty()) {
        const double distance = track.coordinateAt(track.size() - 1).distanceTo(here);
        if (distance < kTrailSpacingMetres)
            return;
        if (distance > kTrailJumpMetres) {
            qCInfo(lcFlyView) << "FlyViewPresenter: position jumped" << int(distance) << "m, trail starts afresh";
            lines.clearCompletedPath();
        }
    }
    // The size is read afresh because a jump may just have cleared the track, and then the copy in
    // `track` is out of date and must not be put back.
    if (lines.completedPath().size() >= kTrailMaxPoints) {
        // The oldest tenth goes at once, so the whole line is not copied again for every point.
        QList<QGeoCoordinate> kept = track.path();
        // Were the limit 1000, a track of 1000 points would lose its oldest 100 and keep 900, so
        // the next trim comes a hundred points later.
        kept.erase(kept.begin(), kept.begin() + (kept.size() - kTrailMaxPoints * 9 / 10));
        lines.setCompletedPath(QGeoPath(kept));
    }
    lines.addCompletedPathGeoCoordinates(here);
}

void FlyViewPresenter::clearTrail()
{
    planLines().clearCompletedPath();
}

// Reads the store directly because m_latitude and m_longitude are renewed only on a refresh and
// may lag behind the report being handled. An invalid coordinate means that no current position of
// this vehicle is known.
QGeoCoordinate FlyViewPresenter::coveredPosition() const
{
    UIUpdater *store = UIUpdater::getInstance();
    const double latitude = store->getGPSLatitudeValue();
    const double longitude = store->getGPSLongitudeValue();
    if (m_vehicleSeen && m_positionSeen && !m_stale && isValidCoordinate(latitude, longitude))
        return QGeoCoordinate(latitude, longitude);
    return QGeoCoordinate();
}

void FlyViewPresenter::countCoveredDistance()
{
    if (!m_inFlight)
        return;
    const UIUpdater *store = UIUpdater::getInstance();
    const double latitude = store->getGPSLatitudeValue();
    const double longitude = store->getGPSLongitudeValue();
    if (!isValidCoordinate(latitude, longitude))
        return;
    const QGeoCoordinate here(latitude, longitude);
    // The first valid position of a flight only sets the starting point; there is no leg to add
    // yet.
    if (m_coveredFromValid) {
        const double leg = QGeoCoordinate(m_coveredFromLatitude, m_coveredFromLongitude).distanceTo(here);
        // Returning here keeps the old starting point, so short moves build up to a countable leg,
        // while jitter around one spot adds nothing.
        if (leg < kTrailSpacingMetres)
            return;
        // A jump is another vehicle or a replay, not a leg flown.
        if (leg <= kTrailJumpMetres) {
            m_coveredMeters += leg;
            SettingsHandler::getInstance()->setCoveredDistance(m_coveredMeters);
        }
    }
    // After a jump the start moves as well, though nothing was added; otherwise every later leg
    // would be measured from the place before the jump and be rejected too.
    m_coveredFromLatitude = latitude;
    m_coveredFromLongitude = longitude;
    m_coveredFromValid = true;
}

// Restarts the count of seconds without data. Coming back from a loss is announced once, because
// m_stale is cleared before the signal goes out.
void FlyViewPresenter::markData()
{
    m_sinceData.restart();
    if (m_stale) {
        m_stale = false;
        qCInfo(lcFlyView) << "FlyViewPresenter: vehicle data again";
        emit linkRestored();
        refreshState();
    }
}

void FlyViewPresenter::markLost()
{
    // Two link signals lead here, and the first one to arrive does the work. A link that has shown
    // no vehicle yet has none to lose.
    if (m_stale || !m_vehicleSeen)
        return;
    m_stale = true;
    // Read once so that the log and the station message name the same number.
    const int seconds = staleSeconds();
    qCWarning(lcFlyView) << "FlyViewPresenter: no vehicle data for" << seconds << "s";
    HandleMavlinkResponse::getInstance()->addStationMessage(tr("Link lost: no data for %1 s").arg(seconds));
    AudioModule::getInstance()->speak(QStringLiteral("Drone Disconnected"));
    emit linkLost();
    refresh();
}

void FlyViewPresenter::startOfConnection()
{
    // A reopen after a radio gap is the same vehicle: its last values stay until new ones arrive.
    if (MySerialPort::getInstance()->isReconnecting() || m_stale)
        return;
    forgetVehicle();
}

void FlyViewPresenter::endOfSession()
{
    qCInfo(lcFlyView) << "FlyViewPresenter: session ended by the operator";
    // Nothing is lost any more: the next connection is a new session, whatever it finds.
    m_stale = false;
    forgetVehicle();
}

// Returns to the state before any vehicle was heard. Commands still waiting are left in m_pending,
// where their deadlines run on.
void FlyViewPresenter::forgetVehicle()
{
    m_vehicleSeen = false;
    m_batterySeen = false;
    m_statusSeen = false;
    m_vibrationSeen = false;
    m_homeSeen = false;
    m_missionPaused = false;
    m_modeList.clear();
    m_commandText.clear();
    // The store still holds the previous connection's position until this one reports its own.
    m_positionSeen = false;
    clearTrail();
    // With m_vehicleSeen false, refreshState() reads the vehicle as disarmed. If it was armed,
    // that change runs armingChanged(false), which stops the battery samples and ends the tracked
    // flight.
    refresh();
}

// Whole seconds, cut off: 3999 ms gives 3.
int FlyViewPresenter::staleSeconds() const
{
    return int(m_sinceData.elapsed() / 1000);
}

QString FlyViewPresenter::staleText() const
{
    if (!m_stale)
        return QString();
    return tr("no data for %1 s").arg(staleSeconds());
}

QString FlyViewPresenter::batteryVoltageText() const
{
    return knownVoltage(m_batteryVoltage) ? QString::number(m_batteryVoltage, 'f', 2) + QStringLiteral(" V")
                                          : LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("na"));
}

QString FlyViewPresenter::batteryRemainingText() const
{
    LocalStrings *texts = LocalStrings::getInstance();
    return m_batteryRemaining >= 0 ? QString::number(m_batteryRemaining) + texts->getLocalTextValue(QStringLiteral("percentUnit"))
                                   : texts->getLocalTextValue(QStringLiteral("na"));
}

QString FlyViewPresenter::positionText() const
{
    return m_vehicleValid ? positionTextOf(m_latitude, m_longitude)
                          : LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("na"));
}

QString FlyViewPresenter::gpsFixText() const
{
    // Indexed by GPS_FIX_TYPE: no GPS, no fix, 2D, 3D, DGPS, RTK float, RTK fixed, static, PPP.
    static const char *const ids[] = {"none", "none", "fix2D", "fix3D", "fixDGPS", "fixRtkFloat",
                                      "fixRtkFixed", "fixStatic", "fixPPP"};
    LocalStrings *texts = LocalStrings::getInstance();
    // The table has nine entries, so fix types 0 to 8 have a text and any other number is shown as
    // not available.
    if (m_gpsFixType < 0 || m_gpsFixType >= int(sizeof(ids) / sizeof(ids[0])))
        return texts->getLocalTextValue(QStringLiteral("na"));
    return texts->getLocalTextValue(QString::fromLatin1(ids[m_gpsFixType]));
}

// Publishes all groups now and counts the next periods from this moment. Values come before state
// because refreshState() derives m_airborne from the altitude that refreshValues() has just read.
void FlyViewPresenter::refresh()
{
    m_tick->stop();
    m_lastTickNs = m_lastValuesNs = m_clock.nsecsElapsed();
    // Cleared before the refreshes, so that a group scheduled from within them, as armingChanged()
    // does, is not wiped out.
    m_dirty = 0;
    refreshFast();
    refreshValues();
    refreshState();
}

void FlyViewPresenter::refreshState()
{
    MySerialPort *link = MySerialPort::getInstance();
    UIUpdater *store = UIUpdater::getInstance();
    bool changed = false;
    // The old values are kept so that the reactions at the end run on a change of arming or mode,
    // not on each call.
    const bool wasArmed = m_armed;
    const QString previousMode = m_flightMode;

    assign(m_linkOpen, link->isSerialPortOpen(), changed);
    // The store keeps the last vehicle's values. Unless this connection has brought a heartbeat
    // they are not shown, and the vehicle counts as disarmed with no mode.
    if (m_vehicleSeen) {
        assign(m_armed, store->getArmedStatus(), changed);
        assign(m_armedText, store->getFlightArmedDisArmedStatus(), changed);
        assign(m_flightMode, store->getCustomeMode(), changed);
    } else {
        assign(m_armed, false, changed);
        assign(m_armedText, QString(), changed);
        assign(m_flightMode, QString(), changed);
    }
    assign(m_typeReason, VehicleTypeManager::getInstance()->unknownTypeReason(), changed);
    // Filled once and then kept; a change of vehicle type or a forgotten vehicle empties it so
    // that it is read again.
    if (m_modeList.isEmpty())
        assign(m_modeList, selectableModes(store->getCustomeModeList()), changed);
    assign(m_sprayerFitted,
           SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Spraying
               || ReadDatabase::cachedValueOrZero(QStringLiteral("SPRAY_ENABLE")) > 0.0f,
           changed);
    // A pause does not outlast the flight: once disarmed, nothing is left to continue.
    if (!m_armed)
        assign(m_missionPaused, false, changed);
    assign(m_airborne, flying(m_armed, m_altitude), changed);
    assign(m_shownVehicleSeen, m_vehicleSeen, changed);
    assign(m_shownStale, m_stale, changed);
    // Held at 0 while data arrives. During a loss the number changes each second, and that is what
    // makes the poll emit stateChanged() and the shown count move on.
    assign(m_shownStaleSeconds, m_stale ? staleSeconds() : 0, changed);

    if (!m_requestedMode.isEmpty())
        answerModeFromHeartbeat();
    // Emitted before armingChanged(), so listeners see the new state before the messages and
    // signals that a starting or ending flight brings.
    if (changed)
        emit stateChanged();
    if (m_armed != wasArmed)
        armingChanged(m_armed);
    // A survey, spraying or corridor flight broken off (RTL, LAND, LOITER) is kept for continuing.
    if (m_flightMode != previousMode && !m_flightMode.isEmpty())
        MavlinkAdapter::getInstance()->checkCurrentFlightModeToResumePlan();
}

void FlyViewPresenter::refreshFast()
{
    UIUpdater *store = UIUpdater::getInstance();
    bool attitude = false;
    assign(m_roll, store->getRollAngleValue(), attitude);
    assign(m_pitch, store->getPitchAngleValue(), attitude);
    assign(m_heading, store->getYawAngleValue(), attitude);
    if (attitude)
        emit attitudeChanged();

    bool position = false;
    assign(m_latitude, store->getGPSLatitudeValue(), position);
    assign(m_longitude, store->getGPSLongitudeValue(), position);
    // Says only that the numbers form a usable position. Whether they are this vehicle's and
    // current is asked separately below, before the trail grows.
    assign(m_vehicleValid, isValidCoordinate(m_latitude, m_longitude), position);
    if (m_vehicleValid && m_vehicleSeen && m_positionSeen && !m_stale)
        extendTrail();
    if (position)
        emit positionChanged();
    // Comes last, so that the bands grow in the same tick as the position and trail they belong
    // to.
    m_coverage->publish();
}

void FlyViewPresenter::refreshValues()
{
    UIUpdater *store = UIUpdater::getInstance();
    SettingsHandler *settings = SettingsHandler::getInstance();
    bool changed = false;

    // The store holds millimetres: 12500 becomes 12.5 m.
    assign(m_altitude, store->getRelativeAltitudeValue() / 1000.0, changed);

    // SYS_STATUS first; without a measured voltage there, the battery report.
    double voltage = store->getSystemBatteryVoltage();
    // Voltage and percentage are kept as a pair from one source. If the fallback is used, both are
    // replaced, and without a known voltage there either, the percentage is unknown as well.
    int remaining = knownPercent(store->getSystemBatteryRemaining());
    if (!knownVoltage(voltage)) {
        voltage = store->getBatteryVoltageValue();
        remaining = knownVoltage(voltage) ? knownPercent(store->getBatteryPercentageValue()) : -1;
    }
    assign(m_batteryVoltage, m_batterySeen && knownVoltage(voltage) ? voltage : 0.0, changed);
    assign(m_batteryRemaining, m_batterySeen ? remaining : -1, changed);

    assign(m_satellites, store->getGPSSatelliteVisibleValue(), changed);
    assign(m_hdop, store->getGPS_HDOPValue(), changed);
    assign(m_gpsFixType, store->getGPSFixType(), changed);

    assign(m_homeLatitude, settings->getHomeLatitude(), changed);
    assign(m_homeLongitude, settings->getHomeLongitude(), changed);
    // The settings can hold a home position from before this connection, so the coordinates count
    // only after the vehicle has sent its own.
    assign(m_homeValid, m_homeSeen && isValidCoordinate(m_homeLatitude, m_homeLongitude), changed);

    // Must come before the texts below, which convert and label with this unit; otherwise they
    // would show the previous unit until the next refresh.
    assign(m_distanceUnitLabel, settings->getUnitDistance(), changed);
    assign(m_coveredDistanceText,
           oneDecimal(settings->convertMetersIntoFeets(m_distanceUnitLabel, m_coveredMeters), m_distanceUnitLabel), changed);
    const QString speedUnit = settings->getUnitSpeed();
    assign(m_altitudeText, oneDecimal(settings->convertMetersIntoFeets(m_distanceUnitLabel, m_altitude), m_distanceUnitLabel),
           changed);
    assign(m_groundSpeedText, oneDecimal(settings->speedInChosenUnit(store->getVFRGroundSpeedValue()), speedUnit), changed);
    assign(m_airSpeedText, oneDecimal(settings->speedInChosenUnit(store->getVFRAirSpeedValue()), speedUnit), changed);
    assign(m_climbText, oneDecimal(settings->speedInChosenUnit(store->getVFRClimbValue()), speedUnit), changed);
    const QString na = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("na"));
    // Load comes in per mille of the main loop's time.
    assign(m_loadText, m_statusSeen ? QString::number(store->getLoadValue() / 10.0, 'f', 1) + QStringLiteral(" %") : na,
           changed);
    const QStringList unhealthy =
        unhealthySensors(quint32(store->getSensorsPresent()), quint32(store->getSensorsEnabled()),
                         quint32(store->getSensorsHealth()));
    // Before the first system status the sensors count as not healthy, although the list of
    // unhealthy ones is empty then too.
    assign(m_sensorsHealthy, m_statusSeen && unhealthy.isEmpty(), changed);
    assign(m_sensorHealthText,
           !m_statusSeen ? na : unhealthy.isEmpty() ? tr("All healthy") : tr("Unhealthy: %1").arg(unhealthy.join(QStringLiteral(", "))),
           changed);
    const double vx = store->getVibrationX();
    const double vy = store->getVibrationY();
    const double vz = store->getVibrationZ();
    assign(m_vibrationLevel, m_vibrationSeen ? vibrationLevelOf(vx, vy, vz) : int(VibrationUnknown), changed);
    assign(m_vibrationText,
           m_vibrationSeen ? tr("%1 / %2 / %3 m/s², clipping %4 / %5 / %6")
                                 .arg(vx, 0, 'f', 1)
                                 .arg(vy, 0, 'f', 1)
                                 .arg(vz, 0, 'f', 1)
                                 .arg(store->getClipping0())
                                 .arg(store->getClipping1())
                                 .arg(store->getClipping2())
                           : na,
           changed);
    // sampleBattery() prepares the advice in the m_next fields; copying it here makes it change
    // together with the voltage it goes with, under one signal.
    assign(m_batteryAdvice, m_nextBatteryAdvice, changed);
    assign(m_batteryReturnAdvised, m_nextReturnAdvised, changed);
    if (changed)
        emit valuesChanged();
    // Needs the altitude read above. It has a signal of its own because the actions listen to
    // state, not to values.
    updateAirborne();
}

// Taking off or landing changes what the actions offer: state, published at once.
void FlyViewPresenter::updateAirborne()
{
    bool changed = false;
    assign(m_airborne, flying(m_armed, m_altitude), changed);
    if (changed)
        emit stateChanged();
}

// ---------------------------------------------------------------------------------------------
// Actions and their answers
// ---------------------------------------------------------------------------------------------

void FlyViewPresenter::expect(Action action, int command)
{
    // One command number can have one entry. An earlier one is dropped without a result, so its
    // old timer cannot report a missing answer for the command that replaces it.
    auto it = m_pending.find(command);
    if (it != m_pending.end()) {
        it->timer->stop();
        it->timer->deleteLater();
        m_pending.erase(it);
    }
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // Captures the number, not the entry, and looks it up again, since the entry may have gone by
    // the time the deadline passes.
    connect(timer, &QTimer::timeout, this, [this, command] {
        auto found = m_pending.find(command);
        if (found == m_pending.end())
            return;
        // Copied out because the entry is gone after the erase; finish() must run after it, so
        // that listeners no longer find the action waiting.
        const Action waiting = found->action;
        found->timer->deleteLater();
        m_pending.erase(found);
        if (waiting == ModeChange)
            m_requestedMode.clear();
        finish(waiting, NoAnswer);
    });
    // The entry owns the deadline: whoever removes it has to stop and delete the timer as well.
    m_pending.insert(command, {action, timer});
    timer->start(m_commandTimeoutMs);
    emit stateChanged();
}

// Acknowledgements are matched by command number alone. One that nobody waits for, or that arrives
// after the deadline, is dropped without a message.
void FlyViewPresenter::answer(int command, int result)
{
    auto it = m_pending.find(command);
    if (it == m_pending.end())
        return;
    // Progress reports are not the answer; the deadline still runs.
    if (result == MAV_RESULT_IN_PROGRESS)
        return;
    const Action action = it->action;
    it->timer->stop();
    it->timer->deleteLater();
    m_pending.erase(it);
    if (action == ModeChange)
        m_requestedMode.clear();
    // pauseMission() and continueMission() set the flag when sending, so a refusal has to turn it
    // back.
    if (action == Pause && result != MAV_RESULT_ACCEPTED)
        m_missionPaused = false;
    if (action == Continue && result != MAV_RESULT_ACCEPTED)
        m_missionPaused = true;
    finish(action, result);
}

// A vehicle that does not acknowledge SET_MODE still shows the new mode in its heartbeat.
void FlyViewPresenter::answerModeFromHeartbeat()
{
    if (m_flightMode != m_requestedMode)
        return;
    // Takes the same path as an acknowledgement. If that came first the entry is gone and this
    // does nothing, so the operator is not told twice.
    answer(kAckSetMode, MAV_RESULT_ACCEPTED);
}

// Disarming is confirmed in any state. Landing and returning are confirmed only in the air, and
// the remaining actions go out without a question.
bool FlyViewPresenter::asksFirst(int action) const
{
    switch (action) {
    case Disarm:
        return true;
    case Land:
    case ReturnToLaunch:
        return airborne();
    default:
        break;
    }
    return false;
}

bool FlyViewPresenter::isWaiting(int action) const
{
    for (const Pending &pending : m_pending) {
        if (pending.action == action)
            return true;
    }
    return false;
}

QVariantList FlyViewPresenter::waitingActions() const
{
    QVariantList actions;
    for (const Pending &pending : m_pending)
        actions.append(int(pending.action));
    return actions;
}

void FlyViewPresenter::finish(Action action, int result)
{
    // Stored before the signals, so that a listener reading the text gets this answer and not the
    // one before.
    m_commandText = answerText(action, result);
    qCInfo(lcFlyView).noquote() << "FlyViewPresenter:" << m_commandText;
    // The Status Log keeps every answer with its time; the toast alone is gone in seconds.
    HandleMavlinkResponse::getInstance()->addStationMessage(m_commandText);
    emit commandAnswered(action, result);
    emit stateChanged();
}

void FlyViewPresenter::arm()
{
    if (!canArm())
        return;
    // Filed before sending, here and in the commands below, so that an acknowledgement finds its
    // entry however fast it comes.
    expect(Arm, kCmdArmDisarm);
    Flightflyplanning::getInstance()->setFlightArmed();
}

void FlyViewPresenter::disarm()
{
    if (!canDisarm())
        return;
    expect(Disarm, kCmdArmDisarm);
    Flightflyplanning::getInstance()->setFlightDisarmed();
}

void FlyViewPresenter::takeOff(int altitude, int armDelaySeconds)
{
    if (!canTakeOff())
        return;
    Flightflyplanning *flight = Flightflyplanning::getInstance();
    const int command = VehicleTypeManager::getInstance()->vehicleTakeOffCommand();
    // Sent ahead of both the arming and the take-off, and no answer is awaited for it.
    flight->setGuidedFlightMode();
    expect(TakeOff, command);
    if (m_armed) {
        flight->sendTakeOff(altitude);
        return;
    }
    // Two actions now wait side by side under different numbers, and each reports its own result.
    expect(Arm, kCmdArmDisarm);
    // With a delay of 3 seconds the take-off's deadline becomes the usual timeout plus 3000 ms; a
    // negative delay adds nothing to it.
    flight->setArmDelayTakeOff(armDelaySeconds, altitude);
    // The take-off leaves after the delay: its deadline counts from then.
    m_pending[command].timer->start(m_commandTimeoutMs + qMax(0, armDelaySeconds) * 1000);
}

void FlyViewPresenter::land()
{
    if (!canLand())
        return;
    // The number depends on the vehicle type and has to be the one that is acknowledged, or the
    // wait would end in a passed deadline.
    expect(Land, VehicleTypeManager::getInstance()->vehicleLandCommand());
    Flightflyplanning::getInstance()->flightLand();
}

void FlyViewPresenter::returnToLaunch()
{
    if (!canReturnToLaunch())
        return;
    const QString quadPlane = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("quadPlane"));
    // The check for an empty text keeps a missing entry from matching a vehicle type that is empty
    // as well.
    const bool viaMode = !quadPlane.isEmpty() && VehicleTypeManager::getInstance()->getVehicleType() == quadPlane;
    if (viaMode) {
        m_requestedMode = UIUpdater::planeModeTable().value(kQuadPlaneRtlMode);
        // The mode change is acknowledged under the SET_MODE number, so the return is filed there.
        // It shares that entry with selectMode(), and the later of the two replaces the earlier.
        expect(ReturnToLaunch, kAckSetMode);
    } else {
        expect(ReturnToLaunch, kCmdReturnToLaunch);
    }
    Flightflyplanning::getInstance()->setMissionReturnToLaunch();
}

void FlyViewPresenter::pauseMission()
{
    if (!canPause())
        return;
    expect(Pause, kCmdPauseContinue);
    Flightflyplanning::getInstance()->setMissionToPauseState();
    // Set without waiting for the vehicle, so that the page offers to continue at once; answer()
    // takes it back on a refusal.
    m_missionPaused = true;
    emit stateChanged();
}

void FlyViewPresenter::continueMission()
{
    if (!canContinue())
        return;
    // Has the same number as a pause still waiting, which it therefore replaces.
    expect(Continue, kCmdPauseContinue);
    Flightflyplanning::getInstance()->setMissionToContinueState();
    m_missionPaused = false;
    emit stateChanged();
}

void FlyViewPresenter::selectMode(const QString &mode)
{
    // A name outside the offered list is ignored, which keeps the entries selectableModes() left
    // out from being requested.
    if (!canChangeMode() || !m_modeList.contains(mode))
        return;
    // The menu index the flight commands expect is the mode's number in the full table.
    const int number = UIUpdater::getInstance()->getCustomeModeList().indexOf(mode);
    if (number < 0)
        return;
    // Set before the command goes out, because refreshState() compares it with the mode in each
    // heartbeat to recognise the change.
    m_requestedMode = mode;
    expect(ModeChange, kAckSetMode);
    Flightflyplanning::getInstance()->changeFlightMode(number);
}

void FlyViewPresenter::requestHome()
{
    if (!canRequestHome())
        return;
    // The acknowledgement closes this wait. The position itself arrives through homePositionRcv,
    // which is what sets m_homeSeen.
    expect(RequestHome, MAV_CMD_GET_HOME_POSITION);
    MavlinkAdapter::getInstance()->requestHomePosition();
}

void FlyViewPresenter::setSprayer(bool on)
{
    if (!canSpray())
        return;
    // On and off share one command number, so switching off while "on" still waits replaces it.
    // The covered bands do not start from here but from the sprayer state that the link reports.
    expect(on ? SprayOn : SprayOff, MAV_CMD_DO_SPRAYER);
    MavlinkAdapter::getInstance()->sendDoSprayerCommand(on ? 1 : 0);
}

void FlyViewPresenter::selectModeAt(int index)
{
    // The index counts in the shortened list that the page shows; selectMode() turns the name into
    // the vehicle's number.
    if (index < 0 || index >= m_modeList.size()) {
        qCDebug(lcFlyView) << "FlyViewPresenter: mode index out of range" << index;
        return;
    }
    selectMode(m_modeList.at(index));
}

bool FlyViewPresenter::mustRecentre(double x, double y, double width, double height)
{
    // Without a usable position or map size nothing can be compared, so the map is recentred. The
    // negated tests catch NaN as well as zero and negative sizes.
    if (!std::isfinite(x) || !std::isfinite(y) || !(width > 0.0) || !(height > 0.0))
        return true;
    // Were kFollowBox 0.5, a map 800 pixels wide would have a margin of 200, and the vehicle could
    // move between 200 and 600 before the map follows.
    const double marginX = width * (1.0 - kFollowBox) / 2.0;
    const double marginY = height * (1.0 - kFollowBox) / 2.0;
    return x < marginX || x > width - marginX || y < marginY || y > height - marginY;
}

QVariantMap FlyViewPresenter::mapPluginParameters(const QString &json, const QString &offlineTileFolder,
                                                  const QString &page)
{
    QVariantMap parameters;
    if (!json.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
        if (document.isObject())
            parameters = document.object().toVariantMap();
        else
            qWarning().noquote() << page + QStringLiteral(": map plugin parameters are not a JSON object; none used");
    }
    const QString offlineKey = QStringLiteral("osm.mapping.offline.directory");
    // A folder already named in the JSON wins over the one passed in.
    if (!offlineTileFolder.isEmpty() && !parameters.contains(offlineKey)) {
        const QString folder = OfflineTileFolder::forPlugin(offlineTileFolder, OfflineTileFolder::defaultMirrorRoot());
        // If no folder comes back for the plugin, the one passed in is used as it is.
        parameters.insert(offlineKey, folder.isEmpty() ? offlineTileFolder : folder);
    }
    return parameters;
}

// ---------------------------------------------------------------------------------------------
// Live tracking: topic, registration, live data from arming to disarming
// ---------------------------------------------------------------------------------------------

QStringList FlyViewPresenter::unhealthySensors(quint32 present, quint32 enabled, quint32 health)
{
    // The names are only marked for translation here, as the table is built once; tr() runs on
    // each call and so follows the current language.
    static const struct
    {
        quint32 bit;
        const char *name;
    } sensors[] = {
        {MAV_SYS_STATUS_SENSOR_3D_GYRO, QT_TR_NOOP("gyro")},
        {MAV_SYS_STATUS_SENSOR_3D_ACCEL, QT_TR_NOOP("accelerometer")},
        {MAV_SYS_STATUS_SENSOR_3D_MAG, QT_TR_NOOP("compass")},
        {MAV_SYS_STATUS_SENSOR_ABSOLUTE_PRESSURE, QT_TR_NOOP("barometer")},
        {MAV_SYS_STATUS_SENSOR_DIFFERENTIAL_PRESSURE, QT_TR_NOOP("airspeed")},
        {MAV_SYS_STATUS_SENSOR_GPS, QT_TR_NOOP("GPS")},
        {MAV_SYS_STATUS_SENSOR_OPTICAL_FLOW, QT_TR_NOOP("optical flow")},
        {MAV_SYS_STATUS_SENSOR_VISION_POSITION, QT_TR_NOOP("vision position")},
        {MAV_SYS_STATUS_SENSOR_LASER_POSITION, QT_TR_NOOP("rangefinder")},
        {MAV_SYS_STATUS_SENSOR_EXTERNAL_GROUND_TRUTH, QT_TR_NOOP("external position")},
        {MAV_SYS_STATUS_SENSOR_ANGULAR_RATE_CONTROL, QT_TR_NOOP("rate control")},
        {MAV_SYS_STATUS_SENSOR_ATTITUDE_STABILIZATION, QT_TR_NOOP("attitude control")},
        {MAV_SYS_STATUS_SENSOR_YAW_POSITION, QT_TR_NOOP("yaw control")},
        {MAV_SYS_STATUS_SENSOR_Z_ALTITUDE_CONTROL, QT_TR_NOOP("altitude control")},
        {MAV_SYS_STATUS_SENSOR_XY_POSITION_CONTROL, QT_TR_NOOP("position control")},
        {MAV_SYS_STATUS_SENSOR_MOTOR_OUTPUTS, QT_TR_NOOP("motor outputs")},
        {MAV_SYS_STATUS_SENSOR_RC_RECEIVER, QT_TR_NOOP("RC receiver")},
        {MAV_SYS_STATUS_SENSOR_3D_GYRO2, QT_TR_NOOP("gyro 2")},
        {MAV_SYS_STATUS_SENSOR_3D_ACCEL2, QT_TR_NOOP("accelerometer 2")},
        {MAV_SYS_STATUS_SENSOR_3D_MAG2, QT_TR_NOOP("compass 2")},
        {MAV_SYS_STATUS_GEOFENCE, QT_TR_NOOP("geofence")},
        {MAV_SYS_STATUS_AHRS, QT_TR_NOOP("AHRS")},
        {MAV_SYS_STATUS_TERRAIN, QT_TR_NOOP("terrain")},
        {MAV_SYS_STATUS_REVERSE_MOTOR, QT_TR_NOOP("reverse motor")},
        {MAV_SYS_STATUS_LOGGING, QT_TR_NOOP("logging")},
        {MAV_SYS_STATUS_SENSOR_BATTERY, QT_TR_NOOP("battery")},
        {MAV_SYS_STATUS_SENSOR_PROXIMITY, QT_TR_NOOP("proximity")},
        {MAV_SYS_STATUS_SENSOR_SATCOM, QT_TR_NOOP("satellite link")},
        {MAV_SYS_STATUS_PREARM_CHECK, QT_TR_NOOP("pre-arm check")},
        {MAV_SYS_STATUS_OBSTACLE_AVOIDANCE, QT_TR_NOOP("obstacle avoidance")},
        {MAV_SYS_STATUS_SENSOR_PROPULSION, QT_TR_NOOP("propulsion")},
    };
    QStringList names;
    // A sensor fails if it is present and enabled but not healthy. Present 0111, enabled 0011 and
    // health 0101 leave 0010: the second sensor. A fitted sensor that is switched off is not
    // reported.
    const quint32 failing = present & enabled & ~health;
    for (const auto &sensor : sensors) {
        if (failing & sensor.bit)
            names << tr(sensor.name);
    }
    return names;
}

int FlyViewPresenter::vibrationLevelOf(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return VibrationUnknown;
    // The worst axis decides, and its sign does not matter. Both limits are inclusive, so a value
    // equal to kVibrationSevere is already severe.
    const double worst = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (worst >= kVibrationSevere)
        return VibrationSevere;
    return worst >= kVibrationHigh ? VibrationHigh : VibrationGood;
}

QString FlyViewPresenter::batteryAdviceText(bool returnAdvised, double thresholdVolts)
{
    const QString needed = QString::number(thresholdVolts, 'f', 2);
    return returnAdvised ? tr("Battery low: return to launch now (the way home needs %1 V)").arg(needed)
                         : tr("Battery holds the way home (it needs %1 V)").arg(needed);
}

void FlyViewPresenter::sampleBattery()
{
    // A second skipped for want of data does not raise m_batterySamples, so the sample numbers
    // stay consecutive.
    UIUpdater *store = UIUpdater::getInstance();
    // The estimate reads the battery report's voltage, the home and the vehicle's position: without
    // them it would advise on nothing. The way home is timed at the plan's flight speed; without one there is no time to reckon with.
    if (!knownVoltage(store->getBatteryVoltageValue()) || !m_homeValid || !m_vehicleValid || m_stale
        || !(SettingsHandler::getInstance()->getFlightSpeed() > 0))
        return;
    BatterySafeRTL *advice = BatterySafeRTL::getInstance();
    // The series starts at the flight's first sample (interval 1), one sample a second.
    advice->getCurrentBatteryVoltageData(++m_batterySamples);
    const bool low = !advice->isBatterySafe();
    // The warning is spoken and logged when the advice turns to low, not on each sample after
    // that. If it recovers and turns low again, it is given again.
    const bool turnedLow = low && !m_nextReturnAdvised;
    m_nextReturnAdvised = low;
    m_nextBatteryAdvice = batteryAdviceText(low, advice->getVoltageDropToReturn());
    if (turnedLow) {
        qCWarning(lcFlyView).noquote() << "FlyViewPresenter:" << m_nextBatteryAdvice;
        HandleMavlinkResponse::getInstance()->addStationMessage(m_nextBatteryAdvice);
        AudioModule::getInstance()->speak(tr("Battery low, return to launch"));
    }
    // The new advice sits in the m_next fields until refreshValues() copies it.
    schedule(ValuesGroup);
}

// Called by refreshState() on a change of arming, with m_armed already updated. It also runs when
// a vehicle is forgotten, which counts as disarming.
void FlyViewPresenter::armingChanged(bool armed)
{
    // A new flight: the command the vehicle reached in the one before says nothing about it.
    if (armed) {
        MavlinkAdapter::getInstance()->setInitialCommandCount();
        // Its track and the ground it covers start afresh.
        clearTrail();
        m_coverage->beginFlight(SettingsHandler::getInstance()->getMissionPlanType());
    }
    // Reset on disarming as well, so that the advice of a finished flight does not stay on the
    // page.
    m_batterySamples = 0;
    m_nextBatteryAdvice.clear();
    m_nextReturnAdvised = false;
    if (armed)
        m_batterySample->start();
    else
        m_batterySample->stop();
    schedule(ValuesGroup);
    // The m_inFlight tests keep beginnings and ends in pairs, as the change of vehicle also opens
    // and closes tracked flights.
    if (armed && !m_inFlight)
        beginTrackedFlight();
    else if (!armed && m_inFlight)
        endTrackedFlight();
}

void FlyViewPresenter::beginTrackedFlight()
{
    // Has to be set before countCoveredDistance() below, which does nothing outside a flight.
    m_inFlight = true;
    m_coveredMeters = 0.0;
    m_coveredFromValid = false;
    SettingsHandler::getInstance()->setCoveredDistance(0.0);
    // With the start point just invalidated this adds no distance; it makes the position at
    // arming, if valid, the start of the first leg.
    countCoveredDistance();
    m_flightReady = false;
    // A request still on its way carries this flight on (a disarm and re-arm in quick succession).
    if (m_topicPending || m_flightRegistering)
        return;
    qCInfo(lcFlyView) << "FlyViewPresenter: flight begins, asking for the live tracking topic";
    // Set before the call: signed out, the answer comes within it.
    m_topicPending = true;
    LiveTracker::getInstance()->getTopicLocation(QString());
}

void FlyViewPresenter::topicReceived()
{
    // Other parts may ask the tracker for a topic too; only an answer to this presenter's own
    // request goes further.
    if (!m_topicPending)
        return;
    m_topicPending = false;
    // Disarmed while the request was under way: no flight has been registered, so there is nothing
    // to end.
    if (!m_inFlight)
        return;
    LiveTracker *tracker = LiveTracker::getInstance();
    // Set before flight_start(), because trackedFlightReady() ignores a flight id that arrives
    // while this is false.
    m_flightRegistering = true;
    // The tracker announces each flight once per reset of this flag.
    tracker->setOfflineLogFlag(0);
    tracker->flight_start();
}

void FlyViewPresenter::trackedFlightReady()
{
    if (!m_flightRegistering)
        return;
    m_flightRegistering = false;
    LiveTracker *tracker = LiveTracker::getInstance();
    if (!m_inFlight) {
        // Disarmed before the registration came back: that flight is over. The tracker counts the
        // flight as started only once this signal has been handled.
        QTimer::singleShot(0, tracker, [tracker] { tracker->flight_end(); });
        return;
    }
    m_flightReady = true;
    // Code 201 counts as registered and any other as logged offline. Only the message differs:
    // live data is started in both cases.
    const bool registered = tracker->getResCode() == 201;
    const QString text = registered ? tr("Flight registered for live tracking") : tr("Flight logged offline");
    qCInfo(lcFlyView).noquote() << "FlyViewPresenter:" << text;
    HandleMavlinkResponse::getInstance()->addStationMessage(text);
    // Starts the stream once per flight; endTrackedFlight() stops it under the same flag.
    if (!m_streaming) {
        m_streaming = true;
        tracker->startSendingLiveData();
    }
}

void FlyViewPresenter::endTrackedFlight()
{
    // Cleared first, because topicReceived() and trackedFlightReady() look at it to learn that the
    // flight they were preparing is over.
    m_inFlight = false;
    // Still being set up: the answer sees the flight is over.
    if (m_topicPending || m_flightRegistering)
        return;
    LiveTracker *tracker = LiveTracker::getInstance();
    qCInfo(lcFlyView) << "FlyViewPresenter: flight ends";
    // A flight that did not get as far as being ready has nothing to close with the tracker.
    if (m_flightReady)
        tracker->flight_end();
    m_flightReady = false;
    if (m_streaming) {
        m_streaming = false;
        tracker->stopSendingLiveData();
    }
}
