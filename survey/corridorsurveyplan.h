#ifndef CORRIDORSURVEYPLAN_H
#define CORRIDORSURVEYPLAN_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// A corridor survey: a band of given width along a centre line (the waypoint rows), camera lanes
// parallel to it, and the fence drawn around it. Left and right are taken facing along the line
// from its first to its last point; every heading points backwards along the line.
class CorridorSurveyPlan : public QObject
{
    Q_OBJECT
public:
    static CorridorSurveyPlan *getInstance();

    // ---- entry points of the planning screens ----
    // A default 200 m corridor (two rows) through `coord`, north to south.
    Q_INVOKABLE void calculateCorridorCoord(QGeoCoordinate coord);
    Q_INVOKABLE void generateSurveyCorridorArea(double xCameraSensor, double yCameraSensor, double frontOverlap,
                                                double sideOverlap, double focalLenght, double surveyAltitude,
                                                double corridorWidth, double corridorTurnDistance, double imageWidth,
                                                double imageHeight);
    Q_INVOKABLE void calcMidcoordInCorridorPattern();
    Q_INVOKABLE QGeoCoordinate getCorridorPlanDragCoord();
    Q_INVOKABLE void setCorridorPlanFlag(int flag) { m_corridorPlanFlag = flag; }
    Q_INVOKABLE int getCorridorPlanFlag() { return m_corridorPlanFlag; }
    Q_INVOKABLE void clearCorridorPlan();
    Q_INVOKABLE void drawCorridorPlanOnMap();
    Q_INVOKABLE void generatePlanInsideCorridorArea(double xCameraSensor, double yCameraSensor, double frontOverlap,
                                                    double sideOverlap, double focalLenght, double surveyAltitude,
                                                    double imageWidth, double imageHeight);
    Q_INVOKABLE void calcCorridorPlanCoord();

    // ---- geometry ----
    Q_INVOKABLE void calcAngleBetweenCorridorPolylines();
    // The offset for centre vertex `index` by its turn angle (half the width without turn angles).
    Q_INVOKABLE double addOffsetIntoCorridorAreaWidthToCalculateCoord(int index, double width);
    // The widening table: how far from the centre line an edge lies at a vertex of that turn angle.
    static double widenedOffset(double turnAngle, double width);
    Q_INVOKABLE void calcCorridorCoordFromAngleAndDistance();
    Q_INVOKABLE void calcCorridorAreaCoordWithTurnAroundDistance(double turnAroundDistance);
    // The fence of a corridor plan (the survey controller's offset polygon), independent of the
    // corridor width; the argument is not used.
    Q_INVOKABLE void GetCorridorPolygonWithOffset(QList<QGeoCoordinate> offsetAddedList);
    Q_INVOKABLE QList<double> calcHeadingOfCoordList(QList<QGeoCoordinate> list);
    Q_INVOKABLE void calcPolylineCoord(int index);
    Q_INVOKABLE void calcArcLength() {}

    // ---- statistics and settings ----
    Q_INVOKABLE double getCorridorArea() { return m_corridorArea; }
    Q_INVOKABLE double getCorridorPlanDistance() { return m_planDistance; }
    Q_INVOKABLE double getCorridorPlanDistanceInMeters();
    Q_INVOKABLE QString getCorridorPlanTime() { return m_planTime; }
    Q_INVOKABLE int getCorridorImageCount();
    Q_INVOKABLE double getCorridorPlanCameraSensorHeight() { return m_sensorHeight; }
    Q_INVOKABLE double getCorridorPlanCameraSensorWidth() { return m_sensorWidth; }
    Q_INVOKABLE double getCorridorPlanCameraFocalLength() { return m_focalLength; }
    Q_INVOKABLE double getCorridorImageFrontOverlap() { return m_frontOverlap; }
    Q_INVOKABLE double getCorridorImageSideOverlap() { return m_sideOverlap; }
    Q_INVOKABLE double getCorridorWidth() { return m_corridorWidth; }
    Q_INVOKABLE double getCorridorAltitude() { return m_altitude; }
    Q_INVOKABLE double getCorridorTurnAroundDistance() { return m_turnAroundDistance; }
    Q_INVOKABLE double getCorridorImageHeight() { return m_triggerDistance; }

    // What the other plan code reads and moves (upload, plan file, drag).
    QList<QGeoCoordinate> centreLine() const { return m_centreLine; }
    void setCentreLine(const QList<QGeoCoordinate> &line);
    QList<QGeoCoordinate> corridorAreaSurveyPlan() const { return m_corridorAreaSurveyPlan; }
    void setCorridorAreaSurveyPlan(const QList<QGeoCoordinate> &list) { m_corridorAreaSurveyPlan = list; }
    QList<QGeoCoordinate> leftEdge() const { return m_leftEdge; }
    QList<QGeoCoordinate> rightEdge() const { return m_rightEdge; }
    QList<double> headings() const { return m_headings; }
    QList<double> turnAngles() const { return m_turnAngles; }
    QList<double> crossHeadings() const { return m_crossHeadings; }
    QList<QGeoCoordinate> outline() const { return m_outline; }
    QList<QGeoCoordinate> extendedOutline() const { return m_extendedOutline; }
    // The polygon last built by GetCorridorPolygonWithOffset.
    QList<QGeoCoordinate> corridorFence() const;
    double laneSpacing() const { return m_laneSpacing; }
    double imageCount() const { return m_imageCount; }
    double areaInSquareMeters() const { return m_areaSquareMeters; }

private:
    explicit CorridorSurveyPlan(QObject *parent = nullptr);

    void fillHeadings();
    // The edge construction shared by the band and its fence: the ends lie `endDistance` to either
    // side and are pushed `pushOut` metres beyond the line; interior vertices are offset by the
    // widening table for `interiorWidth`, the first probe reaching `firstProbe`.
    void buildEdges(double interiorWidth, double endDistance, double firstProbe, double pushOut,
                    QList<QGeoCoordinate> *left, QList<QGeoCoordinate> *right);
    void laneMoves(QList<QGeoCoordinate> &work, int k, double offset);
    void setCorridorFence(const QList<QGeoCoordinate> &polygon);

    // The turn-angle formula uses this value, not the full-precision pi.
    const double m_pi = 3.14159;
    int m_corridorPlanFlag = 0;
    double m_corridorWidth = 0;
    double m_triggerDistance = 0;
    double m_sensorHeight = 0;
    double m_sensorWidth = 0;
    double m_focalLength = 0;
    double m_frontOverlap = 0;
    double m_sideOverlap = 0;
    double m_laneSpacing = 0;
    double m_corridorArea = 0;
    double m_areaSquareMeters = 0;
    double m_altitude = 0;
    double m_planDistance = 0;
    QString m_planTime;
    double m_imageCount = 0;
    double m_turnAroundDistance = 0;
    QList<QGeoCoordinate> m_leftEdge;
    QList<QGeoCoordinate> m_rightEdge;
    QList<double> m_headings;
    QList<double> m_turnAngles;
    QList<double> m_crossHeadings;
    QList<QGeoCoordinate> m_centreLine;
    QList<QGeoCoordinate> m_corridorAreaSurveyPlan;
    QList<QGeoCoordinate> m_outline;
    QList<QGeoCoordinate> m_extendedOutline;
};

#endif // CORRIDORSURVEYPLAN_H
