/*
 * Keeps the landing points of a plan in step with its waypoints until the operator places them.
 * Coordinates and altitudes are read from and written to the landing and take-off settings on
 * every call; only the two placed flags live here. follow() fills in what is not placed, the place
 * methods set a flag and so shut it out, and proposeAgain() and forget() open the way again. After
 * a stored plan has been read into the settings, adoptStored() must run before follow(), or the
 * stored points could be overwritten.
 */
#include "mission/planlanding.h"

#include "base/stationunits.h"
#include "base/units.h"
#include "link/vehicletypemanager.h"
#include "mission/landingsettings.h"
#include "mission/planlists.h"
#include "mission/takeoffsettings.h"

#include <QDebug>

namespace {

// Two invalid coordinates count as the same. Otherwise latitude and longitude must match exactly,
// and altitude is ignored.
bool samePoint(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || (a.latitude() == b.latitude() && a.longitude() == b.longitude());
}

} // namespace

PlanLanding::PlanLanding(QObject *parent) : QObject(parent) {}

PlanLanding *PlanLanding::getInstance()
{
    static PlanLanding *instance = new PlanLanding();
    return instance;
}

QGeoCoordinate PlanLanding::landing() const
{
    return LandingSettings::current()->getLandCoord();
}

QGeoCoordinate PlanLanding::approach() const
{
    return LandingSettings::current()->getLandAltCoord();
}

double PlanLanding::approachAltitude() const
{
    return LandingSettings::current()->getLandAltitude();
}

double PlanLanding::approachAltitudeMeters() const
{
    return Units::distanceToMeters(approachAltitude(), StationUnits::current()->getDistanceUnit());
}

double PlanLanding::takeOffAltitude() const
{
    return TakeOffSettings::current()->getTakeOffAltitude();
}

// The order matters: the approach is worked out from the approach altitude and the touch-down, so
// both are settled first. With a default of 30, a stored altitude of 0 becomes 30 while 45 stays.
bool PlanLanding::follow(double defaultAltitude)
{
    bool changed = false;
    if (defaultAltitude > 0) {
        if (!(TakeOffSettings::current()->getTakeOffAltitude() > 0)) {
            TakeOffSettings::current()->setTakeOffAltitude(defaultAltitude);
            changed = true;
        }
        if (!(LandingSettings::current()->getLandAltitude() > 0)) {
            LandingSettings::current()->setLandAltitude(defaultAltitude);
            changed = true;
        }
    }
    // An empty plan has no last point to follow, so the touch-down is left as it is.
    if (!m_landingPlaced && PlanLists::shared().listModel.getListCount() > 0) {
        const QGeoCoordinate proposed = VehicleTypeManager::getInstance()->calcLandAltCoord();
        if (PlaneLanding::usable(proposed) && !samePoint(proposed, LandingSettings::current()->getLandCoord())) {
            LandingSettings::current()->setLandCoord(proposed);
            changed = true;
        }
    }
    // A touch-down placed by the operator still moves an approach that was not placed.
    if (!m_approachPlaced && PlaneLanding::usable(LandingSettings::current()->getLandCoord())) {
        const QGeoCoordinate land = LandingSettings::current()->getLandCoord();
        const QGeoCoordinate proposed = PlaneLanding::proposedApproach(land, approachAltitudeMeters());
        if (!samePoint(proposed, LandingSettings::current()->getLandAltCoord())) {
            LandingSettings::current()->setLandAltCoord(proposed);
            changed = true;
        }
    }
    // The signal needs this-> because the local flag hides its name.
    if (changed)
        emit this->changed();
    return changed;
}

void PlanLanding::placeLanding(const QGeoCoordinate &point)
{
    // Set for an unusable point too, so a cleared landing stays cleared and follow() does not
    // propose another.
    m_landingPlaced = true;
    LandingSettings::current()->setLandCoord(PlaneLanding::usable(point) ? point : QGeoCoordinate());
    emit changed();
}

void PlanLanding::placeApproach(const QGeoCoordinate &point)
{
    m_approachPlaced = true;
    LandingSettings::current()->setLandAltCoord(PlaneLanding::usable(point) ? point : QGeoCoordinate());
    emit changed();
}

void PlanLanding::setApproachAltitude(double altitude)
{
    LandingSettings::current()->setLandAltitude(altitude);
    emit changed();
}

void PlanLanding::setTakeOffAltitude(double altitude)
{
    TakeOffSettings::current()->setTakeOffAltitude(altitude);
    emit changed();
}

// Only the flags drop here; the old points stay in the settings until follow() replaces them.
void PlanLanding::proposeAgain()
{
    m_landingPlaced = false;
    m_approachPlaced = false;
    emit changed();
}

void PlanLanding::forget()
{
    m_landingPlaced = false;
    m_approachPlaced = false;
    LandingSettings::current()->setLandCoord(QGeoCoordinate());
    LandingSettings::current()->setLandAltCoord(QGeoCoordinate());
    emit changed();
}

void PlanLanding::adoptStored()
{
    // A usable stored point counts as placed, so follow() leaves it alone.
    m_landingPlaced = PlaneLanding::usable(LandingSettings::current()->getLandCoord());
    m_approachPlaced = PlaneLanding::usable(LandingSettings::current()->getLandAltCoord());
    // A point never set is stored as 0, 0: it is proposed afresh, not flown there.
    if (!m_landingPlaced)
        LandingSettings::current()->setLandCoord(QGeoCoordinate());
    if (!m_approachPlaced)
        LandingSettings::current()->setLandAltCoord(QGeoCoordinate());
    qDebug() << "PlanLanding: stored landing" << (m_landingPlaced ? "kept" : "proposed afresh") << ", approach"
             << (m_approachPlaced ? "kept" : "proposed afresh");
    emit changed();
}

PlaneLanding::Problem PlanLanding::problem() const
{
    return PlaneLanding::check(landing(), approach(), approachAltitudeMeters(),
                               PlanLists::shared().listModel.missionPoints());
}
