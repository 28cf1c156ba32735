#ifndef CROSSGRIDSURVEY_H
#define CROSSGRIDSURVEY_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>

// The second pass of a cross-grid survey: the survey's square and lanes turned by 90 degrees,
// its crossings appended to the survey's lane crossings while the switch is 1.
class CrossGridSurvey : public QObject
{
    Q_OBJECT
public:
    static CrossGridSurvey *getInstance();

    Q_INVOKABLE void setCrossGridSurveyFlag(int crossGridFlag);
    Q_INVOKABLE int getCrossGridSurveyFlag();
    Q_INVOKABLE void calcOuterCrossGridFencePolygonWaypoints(int turnAroundAngle, double turnAroundDistance);
    Q_INVOKABLE double calcOuterFencePolygonCrossGridWaypoints(int turnAroundAngle);
    Q_INVOKABLE double calcCorssGridPolygonAreaWithTurnaroundDist(int turnAroundDistance);

    QList<QGeoCoordinate> crossGridOuterFenceList() const { return m_crossGridOuterFenceList; }
    QList<QGeoCoordinate> crossGridWaypointList() const { return m_crossGridWaypointList; }
    QList<QGeoCoordinate> crossGridTurnaroundFenceList() const { return m_crossGridTurnaroundFenceList; }

private:
    explicit CrossGridSurvey(QObject *parent = nullptr);

    QList<QGeoCoordinate> m_crossGridOuterFenceList;
    // Emptied by every lane pass; the pass itself keeps its crossings in the survey's list.
    QList<QGeoCoordinate> m_crossGridWaypointList;
    QList<QGeoCoordinate> m_crossGridTurnaroundFenceList;
    int m_crossGridSurveyFlag = 0;
};

#endif // CROSSGRIDSURVEY_H
