#ifndef SURVEYPATTERNCONTROLLER_H
#define SURVEYPATTERNCONTROLLER_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// Turns the survey fence into a survey or spraying pattern, keeps the fence's centroid and the
// fence grown 20 m outward, and holds the spraying heading lock.
class SurveyPatternController : public QObject
{
    Q_OBJECT
public:
    static SurveyPatternController *getInstance();

    Q_INVOKABLE void createSurveyPattern(int turnAroundAngle, double turnAroundDist, int index, int turnSign,
                                         int startPt);
    Q_INVOKABLE void GetPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList);
    Q_INVOKABLE void GetCorridorPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList);
    Q_INVOKABLE QGeoCoordinate calcCentroidOfSurveyPolygon();
    Q_INVOKABLE QGeoCoordinate getCentroidOfSurveyPolygon();
    Q_INVOKABLE void calcMidpointsOfSurveyPolylines();
    Q_INVOKABLE void clearSurveyPatternList();
    Q_INVOKABLE int checkOptimizeSprayingLines();
    Q_INVOKABLE bool compare(double value1, double value2, int precision);
    Q_INVOKABLE void setSprayingHeadingStatus(bool status);
    Q_INVOKABLE bool getSprayingHeadingStatus();
    Q_INVOKABLE void setSprayingHeading(int heading);
    Q_INVOKABLE int getSprayingHeading();

    // The polygon that bounds a survey, spraying or corridor plan: a closed ring.
    QList<QGeoCoordinate> offsetPolygonList() const { return m_offsetPolygonList; }
    void setOffsetPolygonList(const QList<QGeoCoordinate> &list) { m_offsetPolygonList = list; }
    QList<QGeoCoordinate> closedFenceList() const { return m_closedFenceList; }
    // Why the last createSurveyPattern laid no plan for the fence it was given; empty when it
    // generated one (or the fence had too few corners).
    QString surveyRefusal() const { return m_surveyRefusal; }
    // The refusal text for an outline whose edges cross, empty for a simple outline.
    static QString outlineCrossingRefusal(const QList<QGeoCoordinate> &vertices);

private:
    explicit SurveyPatternController(QObject *parent = nullptr);

    QList<QGeoCoordinate> m_closedFenceList;
    QGeoCoordinate m_centroid{0, 0};
    QList<QGeoCoordinate> m_offsetPolygonList;
    bool m_sprayHeadingStatus = false;
    int m_sprayHeding = 0;
    QString m_surveyRefusal;
};

#endif // SURVEYPATTERNCONTROLLER_H
