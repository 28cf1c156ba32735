#ifndef PLANLANDING_H
#define PLANLANDING_H

#include "base/planelanding.h"

#include <QGeoCoordinate>
#include <QObject>

// The landing of the plan being edited when a plane or quad-plane flies it: the touch-down point,
// the approach point with its altitude, and the take-off altitude. The values live in the plan
// settings, where the mission builder and the plan files read them; this keeps which of them the
// operator placed. Points not placed follow the plan: the touch-down 50 m north of its last point,
// the approach before the touch-down. One for the process, like the plan it belongs to.
class PlanLanding : public QObject
{
    Q_OBJECT
public:
    static PlanLanding *getInstance();

    QGeoCoordinate landing() const;
    QGeoCoordinate approach() const;
    // Display unit, as the settings keep them; and the approach altitude as it flies.
    double approachAltitude() const;
    double approachAltitudeMeters() const;
    double takeOffAltitude() const;
    bool landingPlaced() const { return m_landingPlaced; }
    bool approachPlaced() const { return m_approachPlaced; }

    // Proposes what is not placed from the plan as it is now; altitudes not above 0 become
    // `defaultAltitude` (display unit). True when a value changed.
    bool follow(double defaultAltitude);
    // The operator puts a point there (an invalid coordinate clears it); it stays until moved,
    // cleared or proposed again.
    void placeLanding(const QGeoCoordinate &point);
    void placeApproach(const QGeoCoordinate &point);
    // Display unit.
    void setApproachAltitude(double altitude);
    void setTakeOffAltitude(double altitude);
    // Both points follow the plan again.
    void proposeAgain();
    // A new plan: nothing placed, no points.
    void forget();
    // After a stored plan was read into the settings: its points are where it lands.
    void adoptStored();
    // Why the landing cannot be flown after the plan's mission points.
    PlaneLanding::Problem problem() const;

signals:
    void changed();

private:
    explicit PlanLanding(QObject *parent = nullptr);
    Q_DISABLE_COPY(PlanLanding)

    bool m_landingPlaced = false;
    bool m_approachPlaced = false;
};

#endif // PLANLANDING_H
