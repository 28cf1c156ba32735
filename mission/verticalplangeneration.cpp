/*
 * Builds a vertical plan by appending climbing rows to the shared plan lists, and remembers the
 * maximum altitude as the top of the scale. Generating a plan sets that maximum, and
 * setMaximumScaleAltitude can replace it later without touching the rows.
 */
#include "mission/verticalplangeneration.h"

#include "base/stationunits.h"
#include "base/units.h"
#include "mission/flightdefaults.h"
#include "mission/planlists.h"

#include <QDebug>

VerticalPlanGeneration::VerticalPlanGeneration(QObject *parent)
    : QObject(parent)
{
}

VerticalPlanGeneration *VerticalPlanGeneration::getInstance()
{
    static VerticalPlanGeneration *instance = new VerticalPlanGeneration();
    return instance;
}

void VerticalPlanGeneration::generateVericalPlan(QGeoCoordinate position, double maxAltitude, int numberOfWaypoints,
                                                 QString speed)
{
    m_maxScaleAltitude = maxAltitude;
    qDebug() << "calcMissionAlt : " << 0 << "maxAltitude" << maxAltitude << "numberOfWaypoints" << numberOfWaypoints;
    PlanLists *context = &PlanLists::shared();
    MyListModel &list = context->listModel;
    // A count of zero or less adds no rows and keeps the division below from dividing by zero; the
    // steps after the loop still run.
    if (numberOfWaypoints > 0) {
        const double step = maxAltitude / numberOfWaypoints;
        // Each step climbs from the row generated just before it (the first from 0), also when the
        // list already holds rows.
        const int first = list.getListCount();
        for (int k = 0; k < numberOfWaypoints; ++k) {
            // For 100 over 3 waypoints the step is 33.333..., and the rows read "33.33", "66.66"
            // and "99.99", because each one starts from the rounded text before it.
            const double base = k == 0 ? 0.0 : list.getAltitudeFromList(first + k - 1);
            list.addAsset(position, QString::number(base + step, 'f', 2), speed, QString(), QString(), QString(),
                          QString(), QString(), QString(), QString());
            context->pathController.addGeoCoordinates(position);
        }
    }
    // Row 0 is that of the whole list, so it is a new row only if the list was empty before.
    FlightDefaults::current()->setFlightAltitude(list.getAltitudeFromList(0));
    context->missionDirection.clearSurveyMidCoord();
}

double VerticalPlanGeneration::getMaximumScaleAltitude()
{
    qDebug() << "getMaximumScaleAltitude : " << m_maxScaleAltitude;
    return m_maxScaleAltitude;
}

double VerticalPlanGeneration::getMaximumScaleAltitudeInMeters()
{
    qDebug() << "m_maxScaleAlt : " << m_maxScaleAltitude;
    // The unit is looked up at each call and applied to the stored number.
    return Units::distanceToMeters(m_maxScaleAltitude, StationUnits::current()->getDistanceUnit());
}

void VerticalPlanGeneration::setMaximumScaleAltitude(double maxScaleAlt)
{
    qDebug() << " setMaximumScaleAltitud :: " << maxScaleAlt;
    m_maxScaleAltitude = maxScaleAlt;
}
