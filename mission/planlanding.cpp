#include "mission/planlanding.h"

#include "base/stationcontext.h"
#include "base/units.h"
#include "link/vehicletypemanager.h"
#include "mission/planlists.h"
#include "mission/plansettings.h"

#include <QDebug>

namespace {

PlanSettings *settings()
{
    return PlanSettings::current();
}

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
    return settings()->getLandCoord();
}

QGeoCoordinate PlanLanding::approach() const
{
    return settings()->getLandAltCoord();
}

double PlanLanding::approachAltitude() const
{
    return settings()->getLandAltitude();
}

double PlanLanding::approachAltitudeMeters() const
{
    return Units::distanceToMeters(approachAltitude(), StationContext::current()->getDistanceUnit());
}

double PlanLanding::takeOffAltitude() const
{
    return settings()->getTakeOffAltitude();
}

bool PlanLanding::follow(double defaultAltitude)
{
    PlanSettings *s = settings();
    bool changed = false;
    if (defaultAltitude > 0) {
        if (!(s->getTakeOffAltitude() > 0)) {
            s->setTakeOffAltitude(defaultAltitude);
            changed = true;
        }
        if (!(s->getLandAltitude() > 0)) {
            s->setLandAltitude(defaultAltitude);
            changed = true;
        }
    }
    if (!m_landingPlaced && PlanLists::shared().listModel.getListCount() > 0) {
        const QGeoCoordinate proposed = VehicleTypeManager::getInstance()->calcLandAltCoord();
        if (PlaneLanding::usable(proposed) && !samePoint(proposed, s->getLandCoord())) {
            s->setLandCoord(proposed);
            changed = true;
        }
    }
    if (!m_approachPlaced && PlaneLanding::usable(s->getLandCoord())) {
        const QGeoCoordinate proposed = PlaneLanding::proposedApproach(s->getLandCoord(), approachAltitudeMeters());
        if (!samePoint(proposed, s->getLandAltCoord())) {
            s->setLandAltCoord(proposed);
            changed = true;
        }
    }
    if (changed)
        emit this->changed();
    return changed;
}

void PlanLanding::placeLanding(const QGeoCoordinate &point)
{
    m_landingPlaced = true;
    settings()->setLandCoord(PlaneLanding::usable(point) ? point : QGeoCoordinate());
    emit changed();
}

void PlanLanding::placeApproach(const QGeoCoordinate &point)
{
    m_approachPlaced = true;
    settings()->setLandAltCoord(PlaneLanding::usable(point) ? point : QGeoCoordinate());
    emit changed();
}

void PlanLanding::setApproachAltitude(double altitude)
{
    settings()->setLandAltitude(altitude);
    emit changed();
}

void PlanLanding::setTakeOffAltitude(double altitude)
{
    settings()->setTakeOffAltitude(altitude);
    emit changed();
}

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
    settings()->setLandCoord(QGeoCoordinate());
    settings()->setLandAltCoord(QGeoCoordinate());
    emit changed();
}

void PlanLanding::adoptStored()
{
    PlanSettings *s = settings();
    m_landingPlaced = PlaneLanding::usable(s->getLandCoord());
    m_approachPlaced = PlaneLanding::usable(s->getLandAltCoord());
    // A point never set is stored as 0, 0: it is proposed afresh, not flown there.
    if (!m_landingPlaced)
        s->setLandCoord(QGeoCoordinate());
    if (!m_approachPlaced)
        s->setLandAltCoord(QGeoCoordinate());
    qDebug() << "PlanLanding: stored landing" << (m_landingPlaced ? "kept" : "proposed afresh") << ", approach"
             << (m_approachPlaced ? "kept" : "proposed afresh");
    emit changed();
}

PlaneLanding::Problem PlanLanding::problem() const
{
    return PlaneLanding::check(landing(), approach(), approachAltitudeMeters(),
                               PlanLists::shared().listModel.missionPoints());
}
