#ifndef VERTICALPLANGENERATION_H
#define VERTICALPLANGENERATION_H

#include <QGeoCoordinate>
#include <QObject>
#include <QString>

// A vertical plan: waypoints over one position climbing in equal steps up to a maximum altitude.
class VerticalPlanGeneration : public QObject
{
    Q_OBJECT
public:
    static VerticalPlanGeneration *getInstance();

    // Appends `numberOfWaypoints` rows at `position` to "Lists" and the mission line; each altitude
    // is the previous row's altitude (as read back from its two-decimal text) plus one step.
    Q_INVOKABLE void generateVericalPlan(QGeoCoordinate position, double maxAltitude, int numberOfWaypoints,
                                         QString speed);
    Q_INVOKABLE double getMaximumScaleAltitude();
    Q_INVOKABLE double getMaximumScaleAltitudeInMeters();
    Q_INVOKABLE void setMaximumScaleAltitude(double maxScaleAlt);
    Q_INVOKABLE void setVerticalPlanFlag(int flag) { m_verticalPlanFlag = flag; }
    Q_INVOKABLE int getVerticalPlanFlag() { return m_verticalPlanFlag; }

private:
    explicit VerticalPlanGeneration(QObject *parent = nullptr);
    Q_DISABLE_COPY(VerticalPlanGeneration)

    double m_maxScaleAltitude = 0;
    int m_verticalPlanFlag = 0;
};

#endif // VERTICALPLANGENERATION_H
