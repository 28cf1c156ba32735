// PlanViewPresenter: the landing that ends a plane's or quad-plane's mission (the approach point with
// its altitude, the touch-down point, the take-off altitude), its markers and rows, and the vehicle
// the plan is made for.

#include "app/planviewpresenter.h"

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "base/worldlimits.h"
#include "link/vehicletypemanager.h"
#include "mission/missiontypeuiwidget.h"
#include "mission/planlanding.h"

#include <QDebug>
#include <cmath>

namespace {

// The position in this table is the vehicle index: followVehicle() looks a reported type up here
// and hands the position to applyVehicleType(), which keeps it in m_vehicleType and passes it to
// the settings. "Plane" is 1, for instance. The order, the loop bound in vehicleIndex() and the 0
// to 2 check in applyVehicleType() must change together.
const char *const kVehicleTexts[] = {"QuadCopter", "Plane", "QuadPlane"};

int vehicleIndex(const QString &type)
{
    for (int i = 0; i < 3; ++i) {
        // The match is exact and case-sensitive, so "quadplane" finds nothing.
        if (type == QLatin1String(kVehicleTexts[i]))
            return i;
    }
    // followVehicle() takes -1 as a type it has no plan for and leaves the current choice alone.
    return -1;
}

// A point that is not usable gives an empty string, so its row shows blank instead of numbers. The
// "latitude, longitude" form is the one parsePoint() reads back, so a shown value can be edited
// and entered again.
QString pointText(const QGeoCoordinate &c)
{
    if (!PlaneLanding::usable(c))
        return QString();
    // Six decimals: a tenth of a metre, and the row stays readable.
    return QString::number(c.latitude(), 'f', 6) + QStringLiteral(", ") + QString::number(c.longitude(), 'f', 6);
}

// "latitude, longitude" as typed; false when it is not two numbers.
bool parsePoint(const QString &text, QGeoCoordinate *out)
{
    // The comma only separates the two numbers. A decimal comma as in "47,4, 8,5" gives four parts
    // and is refused, and so does a trailing comma, which adds an empty third part.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool okLat = false;
    bool okLon = false;
    const double lat = parts.at(0).trimmed().toDouble(&okLat);
    const double lon = parts.at(1).trimmed().toDouble(&okLon);
    if (!okLat || !okLon)
        return false;
    *out = QGeoCoordinate(lat, lon);
    return true;
}

QString altitudeText(double value)
{
    // Zero or less stands for "not set" and gives an empty text. With six significant digits and
    // no padding, 50 reads "50" and 12.5 reads "12.5".
    return value > 0 ? QString::number(value, 'g', 6) : QString();
}

} // namespace

bool PlanViewPresenter::landsAtEnd() const
{
    // The settings hold the type the plan is made for; the page's choice and an opened plan set it.
    return VehicleTypeManager::isPlaneClass(SettingsHandler::getInstance()->getVehicleTypeSetFromUI());
}

void PlanViewPresenter::refreshLanding()
{
    // Only a plan that ends with a landing has it recomputed. For a copter the stored points stay
    // as they are, yet the signal below still goes out, so that listeners read landing() again and
    // find "shown" false.
    if (landsAtEnd())
        PlanLanding::getInstance()->follow(m_defaultAltitude.toDouble());
    emit landingChanged();
}

// The coordinate keys are present only when their point exists, so a reader must check landValid,
// approachValid or lastValid before using them.
QVariantMap PlanViewPresenter::landing() const
{
    PlanLanding *landing = PlanLanding::getInstance();
    const QGeoCoordinate land = landing->landing();
    const QGeoCoordinate approach = landing->approach();
    const QList<QGeoCoordinate> points = PlanLists::shared().listModel.missionPoints();
    // A landing is shown only once the plan has a point; until then the refusal is left empty too.
    const bool shown = landsAtEnd() && !points.isEmpty();
    QVariantMap m{{QStringLiteral("shown"), shown},
                  {QStringLiteral("landValid"), PlaneLanding::usable(land)},
                  {QStringLiteral("landPlaced"), landing->landingPlaced()},
                  {QStringLiteral("approachValid"), PlaneLanding::usable(approach)},
                  {QStringLiteral("approachPlaced"), landing->approachPlaced()},
                  {QStringLiteral("lastValid"), !points.isEmpty()},
                  {QStringLiteral("refusal"), shown ? landingRefusal() : QString()}};
    if (PlaneLanding::usable(land)) {
        m.insert(QStringLiteral("landLatitude"), land.latitude());
        m.insert(QStringLiteral("landLongitude"), land.longitude());
    }
    if (PlaneLanding::usable(approach)) {
        m.insert(QStringLiteral("approachLatitude"), approach.latitude());
        m.insert(QStringLiteral("approachLongitude"), approach.longitude());
    }
    if (!points.isEmpty()) {
        m.insert(QStringLiteral("lastLatitude"), points.last().latitude());
        m.insert(QStringLiteral("lastLongitude"), points.last().longitude());
    }
    return m;
}

// The keys given here are the ones setLandingRow() accepts, so a key renamed in one place must be
// renamed in the other. A copter's plan gets no rows.
QVariantList PlanViewPresenter::landingRows() const
{
    if (!landsAtEnd())
        return {};
    PlanLanding *landing = PlanLanding::getInstance();
    const QString unit = distanceUnit();
    auto row = [](const char *key, const QString &title, const QString &value, const QString &unit,
                  const QString &hint) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("unit"), unit},
                           {QStringLiteral("hint"), hint}};
    };
    // Usability is tested before the placed flag, so a point that was cleared reads "not set"
    // whatever that flag says.
    auto state = [](const QGeoCoordinate &point, bool placed) {
        if (!PlaneLanding::usable(point))
            return tr("not set");
        return placed ? tr("placed") : tr("proposed");
    };
    return {row("takeOffAltitude", tr("Take-off altitude"), altitudeText(landing->takeOffAltitude()), unit, QString()),
            row("approachAltitude", tr("Approach altitude"), altitudeText(landing->approachAltitude()), unit,
                QString()),
            row("approachPoint", tr("Approach point"), pointText(landing->approach()), QStringLiteral("°"),
                state(landing->approach(), landing->approachPlaced())),
            row("landingPoint", tr("Landing point"), pointText(landing->landing()), QStringLiteral("°"),
                state(landing->landing(), landing->landingPlaced()))};
}

// These two titles are also the keys under which syncLandingAltitudeRows() stores the altitudes.
QStringList PlanViewPresenter::landingRowTitles() const
{
    if (!landsAtEnd())
        return {};
    return {MissionTypeUiWidget::kTakeOffAlt, MissionTypeUiWidget::kLandAlt};
}

bool PlanViewPresenter::moveLandingPoint(double latitude, double longitude)
{
    if (!landsAtEnd())
        return answer(false, tr("Only a plane's or quad-plane's plan ends with a landing."));
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    PlanLanding *landing = PlanLanding::getInstance();
    // The new touch-down has to be stored before follow() runs, since the approach is worked out
    // from it.
    landing->placeLanding(QGeoCoordinate(latitude, longitude));
    // An approach not placed stays before the touch-down.
    landing->follow(m_defaultAltitude.toDouble());
    emit landingChanged();
    return answer(true, tr("Landing point moved to %1.").arg(pointText(landing->landing())));
}

// Unlike moveLandingPoint(), this stores the point without calling follow().
bool PlanViewPresenter::moveApproachPoint(double latitude, double longitude)
{
    if (!landsAtEnd())
        return answer(false, tr("Only a plane's or quad-plane's plan ends with a landing."));
    if (!FlyViewPresenter::isValidCoordinate(latitude, longitude))
        return answer(false, tr("That position is not on the map."));
    PlanLanding *landing = PlanLanding::getInstance();
    landing->placeApproach(QGeoCoordinate(latitude, longitude));
    emit landingChanged();
    return answer(true, tr("Approach point moved to %1.").arg(pointText(landing->approach())));
}

// Takes the text of one row from landingRows(). An empty text clears a point, but for an altitude
// it is refused, because it does not parse as a number. Refusals of a bad value emit
// landingChanged() as well, so that the row is read again from what is stored.
bool PlanViewPresenter::setLandingRow(const QString &key, const QString &text)
{
    if (!landsAtEnd())
        return answer(false, tr("Only a plane's or quad-plane's plan ends with a landing."));
    PlanLanding *landing = PlanLanding::getInstance();
    const QString typed = text.trimmed();
    const bool takeOff = key == QLatin1String("takeOffAltitude");
    if (takeOff || key == QLatin1String("approachAltitude")) {
        bool ok = false;
        const double value = typed.toDouble(&ok);
        // The typed number is in the display unit. Metres serve only the limit check; the altitude
        // is stored as typed, which is why landingRows() can show it beside the unit without
        // converting.
        const double metres = SettingsHandler::getInstance()->distanceInMeters(value);
        const QString name = takeOff ? tr("The take-off altitude") : tr("The approach altitude");
        if (!ok || !std::isfinite(value) || !(value > 0) || !WorldLimits::validAltitudeMeters(metres)) {
            emit landingChanged();
            // The limit is turned into the display unit by dividing by the metres in one unit,
            // then rounded down so the message never names a value above it. With a limit of 1000
            // m and a unit of 0.3048 m, 3280.8 would be shown as 3280.
            return answer(false, tr("%1 must be a number above 0 and at most %2 %3.")
                                     .arg(name)
                                     .arg(std::floor(WorldLimits::kMaxAltitudeMeters
                                                     / SettingsHandler::getInstance()->distanceInMeters(1.0)))
                                     .arg(distanceUnit()));
        }
        if (takeOff)
            landing->setTakeOffAltitude(value);
        else
            landing->setApproachAltitude(value);
        // The mission rows hold their own copy of these altitudes, so they are brought in line as
        // soon as one changes.
        syncLandingAltitudeRows();
        // A proposed approach keeps its glide from the new altitude.
        landing->follow(m_defaultAltitude.toDouble());
        emit landingChanged();
        return answer(true, tr("%1 set to %2 %3.").arg(name, typed, distanceUnit()));
    }
    const bool landingPoint = key == QLatin1String("landingPoint");
    if (!landingPoint && key != QLatin1String("approachPoint")) {
        qDebug() << "PlanViewPresenter: no landing row" << key;
        return answer(false, tr("There is no such landing row."));
    }
    const QString name = landingPoint ? tr("Landing point") : tr("Approach point");
    QGeoCoordinate point;
    // Clearing stores an invalid coordinate through the same place call as a real point. follow()
    // is not called here, unlike after a typed landing point.
    if (typed.isEmpty()) {
        // Cleared: the plan is not flown until the point is set again.
        if (landingPoint)
            landing->placeLanding(QGeoCoordinate());
        else
            landing->placeApproach(QGeoCoordinate());
        emit landingChanged();
        return answer(true, tr("%1 cleared; set it before the plan is uploaded or saved.").arg(name));
    }
    // The parse comes first, so point is read only after it has been filled. "95, 8" parses as two
    // numbers, but QGeoCoordinate leaves itself invalid for a latitude above 90.
    if (!parsePoint(typed, &point) || !FlyViewPresenter::isValidCoordinate(point.latitude(), point.longitude())) {
        emit landingChanged();
        return answer(false, tr("%1 must be a latitude and a longitude, as in \"47.3979, 8.5461\".").arg(name));
    }
    if (landingPoint) {
        landing->placeLanding(point);
        landing->follow(m_defaultAltitude.toDouble());
    } else {
        landing->placeApproach(point);
    }
    emit landingChanged();
    return answer(true, tr("%1 set to %2.").arg(name, pointText(point)));
}

bool PlanViewPresenter::proposeLanding()
{
    if (!landsAtEnd())
        return answer(false, tr("Only a plane's or quad-plane's plan ends with a landing."));
    // The proposal is measured from the plan's last point, so an empty plan has nothing to start
    // from.
    if (waypointCount() == 0)
        return answer(false, tr("Make the plan first: the landing is proposed after its last point."));
    PlanLanding *landing = PlanLanding::getInstance();
    // proposeAgain() must come before follow(), which then works out the points afresh.
    landing->proposeAgain();
    landing->follow(m_defaultAltitude.toDouble());
    emit landingChanged();
    return answer(true, tr("Landing proposed %1 m north of the plan's last point.")
                            .arg(PlaneLanding::kLandingOffsetMeters));
}

// Turns a problem into an instruction the user can act on; None gives an empty string, which
// landingRefusal() passes on as "nothing to refuse".
QString PlanViewPresenter::landingProblemText(PlaneLanding::Problem problem) const
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    const QString unit = distanceUnit();
    // Distances are rounded to whole display units, so a converted 1234.6 with the unit m reads
    // "1235 m".
    auto shown = [&](double metres) {
        return QString::number(std::round(settings->convertMetersIntoFeets(unit, metres))) + QLatin1Char(' ') + unit;
    };
    PlanLanding *landing = PlanLanding::getInstance();
    const QList<QGeoCoordinate> points = PlanLists::shared().listModel.missionPoints();
    // Without a default case, a compiler that checks enum switches can point out a new problem
    // that has no text here. The return after the switch covers a value outside the enum.
    switch (problem) {
    case PlaneLanding::Problem::None:
        return QString();
    case PlaneLanding::Problem::LandingMissing:
        return tr("Set the plane's landing point: type its latitude and longitude in the Landing point row, or "
                  "press Propose landing again and drag the landing marker (L) where the plane lands.");
    case PlaneLanding::Problem::ApproachMissing:
        return tr("Set the plane's approach point: type its latitude and longitude in the Approach point row, or "
                  "press Propose landing again and drag the approach marker (A) where the approach begins.");
    case PlaneLanding::Problem::ApproachAltitude:
        return tr("Set the approach altitude above 0 %1 in the Approach altitude row.").arg(unit);
    case PlaneLanding::Problem::LandingFar:
        // Both texts go into a single arg() call, which fills the two markers in one pass, so
        // nothing in the first text can be taken for a marker.
        return tr("The landing point is %1 from the plan; move it within %2 of the plan.")
            .arg(shown(PlaneLanding::distanceToPlan(landing->landing(), points)),
                 shown(PlaneLanding::kMaxDistanceFromPlanMeters));
    case PlaneLanding::Problem::ApproachFar:
        return tr("The approach point is %1 from the plan; move it within %2 of the plan.")
            .arg(shown(PlaneLanding::distanceToPlan(landing->approach(), points)),
                 shown(PlaneLanding::kMaxDistanceFromPlanMeters));
    }
    return QString();
}

// An empty string means there is no objection. That holds for a copter's plan and for a plan
// without waypoints, where a missing landing is not yet a problem.
QString PlanViewPresenter::landingRefusal() const
{
    if (!landsAtEnd() || waypointCount() == 0)
        return QString();
    return landingProblemText(PlanLanding::getInstance()->problem());
}

QString PlanViewPresenter::vehicleTypeRefusal() const
{
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    // Until the type has been identified from the vehicle itself there is nothing to compare the
    // plan with, so no refusal is given.
    if (!vehicle->identifiedFromVehicle())
        return QString();
    const QString actual = vehicle->getVehicleType();
    // A plane's plan and a quad-plane's fly the same items: only a copter's differs.
    if (VehicleTypeManager::isPlaneClass(actual) == landsAtEnd())
        return QString();
    const QString planned = SettingsHandler::getInstance()->getVehicleTypeSetFromUI();
    return tr("This plan is made for a %1, but the vehicle on the link is a %2. Choose %2 as the plan's vehicle "
              "and check its take-off and landing before uploading.")
        .arg(planned, actual);
}

// Any title other than the take-off one is answered with the approach altitude. Where
// altitudeText() would leave an unset altitude blank, this falls back to the plan's default
// altitude.
QString PlanViewPresenter::landingAltitudeText(const QString &title) const
{
    PlanLanding *landing = PlanLanding::getInstance();
    const double stored =
        title == MissionTypeUiWidget::kTakeOffAlt ? landing->takeOffAltitude() : landing->approachAltitude();
    return stored > 0 ? QString::number(stored, 'g', 6) : m_defaultAltitude;
}

void PlanViewPresenter::syncLandingAltitudeRows()
{
    PlanLanding *landing = PlanLanding::getInstance();
    const QString takeOff = altitudeText(landing->takeOffAltitude());
    const QString approach = altitudeText(landing->approachAltitude());
    // An unset altitude is skipped, so the row keeps the value it already has instead of being
    // overwritten with an empty text. Both maps get the same value and must stay equal.
    if (!takeOff.isEmpty()) {
        m_missionRowValues.insert(MissionTypeUiWidget::kTakeOffAlt, takeOff);
        m_shapeValues.insert(MissionTypeUiWidget::kTakeOffAlt, takeOff);
    }
    if (!approach.isEmpty()) {
        m_missionRowValues.insert(MissionTypeUiWidget::kLandAlt, approach);
        m_shapeValues.insert(MissionTypeUiWidget::kLandAlt, approach);
    }
    emit missionRowsChanged();
}

void PlanViewPresenter::applyVehicleType(int index)
{
    if (index < 0 || index > 2)
        return;
    // The comparison has to be made before m_vehicleType is overwritten.
    const bool changed = index != m_vehicleType;
    m_vehicleType = index;
    // The setting is written even when the index is unchanged, because landsAtEnd() reads the
    // setting and not m_vehicleType. It must also precede refreshLanding() below, which would
    // otherwise decide by the former type.
    SettingsHandler::getInstance()->setVehicleTypeFromUI(index);
    if (!changed)
        return;
    // Rows, pattern and landing are renewed only on a real change, so a repeated report of the
    // same type does not reload the rows.
    loadMissionRows();
    emit patternChanged();
    refreshLanding();
}

void PlanViewPresenter::followVehicle()
{
    // Once m_vehicleChosen is set, the type reported over the link no longer replaces the plan's
    // vehicle; vehicleTypeRefusal() reports a mismatch between the two instead.
    if (m_vehicleChosen)
        return;
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    const int index = vehicleIndex(vehicle->getVehicleType());
    if (index < 0)
        return;
    applyVehicleType(index);
}
