#ifndef SURVEYPATTERNCREATOR_H
#define SURVEYPATTERNCREATOR_H

#include "base/evenoddpolygon.h"
#include "fence/geofencedata.h"
#include "survey/slabevenoddpolygon.h"

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>

// State holder and calculator of the survey and spraying lawn-mower patterns: camera and
// overlap parameters, lane spacing and trigger distance, the fence copy a generation works on,
// every intermediate list of the pipeline, the finished plan points with their leg types and
// the statistics derived from them.
class SurveyPatternCreator : public QObject
{
    Q_OBJECT
public:
    // Corner of the outer square at which the lane order starts.
    enum EntrySettings { TOP_LEFT = 0, BOTTOM_LEFT = 1, TOP_RIGHT = 2, BOTTOM_RIGHT = 3 };
    Q_ENUM(EntrySettings)

    explicit SurveyPatternCreator(QObject *parent = nullptr);
    static SurveyPatternCreator *getInstance();

    // ---- accessors ----
    Q_INVOKABLE void setSurveyFlag(int flag) { m_surveyFlag = flag; }
    Q_INVOKABLE int getSurveyFlag() { return m_surveyFlag; }
    Q_INVOKABLE double getDestinationLatitude() { return m_destinationLatitude; }
    Q_INVOKABLE double getDestinationLongitude() { return m_destinationLongitude; }
    Q_INVOKABLE double getSensorHeight() { return m_sensorHeight; }
    Q_INVOKABLE double getSensorWidth() { return m_sensorWidth; }
    Q_INVOKABLE double getSensorFocalLength() { return m_focalLength; }
    Q_INVOKABLE double getSurveyAltitude() { return m_surveyAltitude; }
    double getImageWidth() const { return m_imageWidth; }
    double getImageHeight() const { return m_imageHeight; }
    Q_INVOKABLE int getImageCount() { return m_imageCount; }
    Q_INVOKABLE int getImageCountFromPolygon();
    Q_INVOKABLE double getTurnAroundDistance() { return m_turnAroundDistance; }
    Q_INVOKABLE double getTurnAroundAngle() { return m_turnAroundAngle; }
    Q_INVOKABLE double getImageFrontOverLap() { return m_imageFrontOverLap; }
    Q_INVOKABLE double getImageSideOverLap() { return m_imageSideOverLap; }
    Q_INVOKABLE double getSurveyArea() { return m_surveyArea; }
    Q_INVOKABLE double getImageFootprintHeight() { return m_imageFootprintHeight; }
    Q_INVOKABLE double getImageFootprintWidth() { return m_imageFootprintWidth; }
    Q_INVOKABLE int getSurveyWaypointCount() { return m_surveyWaypointCount; }
    Q_INVOKABLE int getInsidePolygonListCount();
    Q_INVOKABLE int getEntryPoint() { return m_entryPoint; }
    QString getEntryPointString() const;
    void setEntryPointFromString(const QString &text);
    Q_INVOKABLE QGeoCoordinate getHomeLocationCoord();

    Q_INVOKABLE void clearSurveyPattern();

    // ---- camera footprint, areas, distances and times ----
    Q_INVOKABLE void calcImageFootprint(double xCameraSensor, double yCameraSensor, double frontOverlap,
                                        double sideOverlap, double focalLenght, double surveyAltitude,
                                        double imageWidth, double imageHeight);
    Q_INVOKABLE double getFlightGSD();
    Q_INVOKABLE void calcImageFootprintMidpointGeocoordinate(QGeoCoordinate coord, double distance, double bearing,
                                                             double fourth, double fifth);
    Q_INVOKABLE double calcSurveyArea(double width, double height);
    Q_INVOKABLE double calcSurveyAreaDistance(double surveyAreawidth, double surveyAreaheight);
    Q_INVOKABLE double calcSurveyPolygonArea();
    Q_INVOKABLE double calcSurveyPolygonArea(QList<QGeoCoordinate> cooridorCoord);
    Q_INVOKABLE double calcOuterFencePolygonArea(QList<QGeoCoordinate> coord);
    Q_INVOKABLE double convertAreaAsPerUnit(double area);
    Q_INVOKABLE double calcTotalSurveyDistance();
    Q_INVOKABLE double calcTotalPlanDistance(QList<QGeoCoordinate> cooridorCoord);
    Q_INVOKABLE double getTotalPlanDistanceInMeters();
    Q_INVOKABLE QString calcTotalSurveyFlightTime();
    double calcPathLength(const QList<QGeoCoordinate> &list) const;
    Q_INVOKABLE double calcSprayingArea();
    Q_INVOKABLE int calcSprayinSpots();
    Q_INVOKABLE void resetArea();
    Q_INVOKABLE void setLastCoord();
    Q_INVOKABLE double calcDistance(QGeoCoordinate coord);
    Q_INVOKABLE double calcTotalCoveredArea(QGeoCoordinate coord);
    Q_INVOKABLE double calcFlyviewSprayingArea(QGeoCoordinate lastCoord, QGeoCoordinate currentCoord);
    // The ground one camera shot adds to the covered area, metres along and across the track: the
    // plan's statistics' footprint, or this generator's own while those hold none.
    struct ShotFootprint {
        double alongMetres = 0;
        double acrossMetres = 0;
    };
    ShotFootprint shotFootprint() const;

    // Spherical excess area of a ring, square metres; an open outline is taken as closed.
    static double ringArea(const QList<QGeoCoordinate> &ring);

    // ---- outer square, lanes and the entry corner ----
    Q_INVOKABLE void calcOuterFencePolygonWaypoints(int angle, double dist);
    Q_INVOKABLE double calcFencePolygonAreaWithTurnaroundDist(int dist, int second);
    Q_INVOKABLE bool calcOuterFencePolygonSurveyPatternWaypoints(int angle, int startPt);
    void updateRightEntryPoint(const QList<QGeoCoordinate> &list);
    QList<QGeoCoordinate> reorderLanesForEntryPoint(const QList<QGeoCoordinate> &lanes, int requested);
    static QList<QGeoCoordinate> reverseCoordinateList(const QList<QGeoCoordinate> &list);
    static QList<QGeoCoordinate> swapLanePairs(const QList<QGeoCoordinate> &list);
    // Lanes of spacing `spacing` across the square side C2-C3 starting one spacing in from C2,
    // alternating along `angle` and against it, each segment clipped at `fence` (open vertex list).
    // Appends the crossings in flight order to `out`. A spacing that is zero, negative or not
    // finite lays nothing.
    // `runs`, when given, receives the number of points each segment added (a lane over a
    // notch adds four).
    static void layLanes(const QGeoCoordinate &c2, double side, double angle, double spacing,
                         const QList<QGeoCoordinate> &fence, QList<QGeoCoordinate> *out, QList<int> *runs = nullptr);
    // Each lane's points in reverse order, the lanes as `runs` counts them; lanes of two points
    // are swapped pairs. Falls back to swapLanePairs when the runs do not add up to the list.
    static QList<QGeoCoordinate> reverseEachLane(const QList<QGeoCoordinate> &list, const QList<int> &runs);
    double laneBearing() const { return m_laneBearing; }
    double reverseLaneBearing() const { return m_reverseLaneBearing; }

    // ---- turnaround, overshoot and lead-in ----
    Q_INVOKABLE void calcTurnDistance(double dist);
    Q_INVOKABLE void overshootLeadIn(double dist, int index);
    Q_INVOKABLE double setSurveyOvershootLeadIn(double dist, int index);
    Q_INVOKABLE double getSurveyOvershootLeadIn(int index);
    Q_INVOKABLE void overshootLeadInClear();
    // Stores `dist` for side `index` and refreshes the list of the four side distances.
    void storeOvershootLeadIn(double dist, int index);
    // Moves the lane ends of the finished plan by the four stored side distances.
    void applyOvershootLeadIn();

    // ---- plan finishing, leg types and the obstacle-aware arrangement ----
    Q_INVOKABLE void automaticPlanGeneration();
    Q_INVOKABLE void calculateArrowsCoord(QList<QGeoCoordinate> list);
    Q_INVOKABLE void setFenceCoordinatesFromKml();
    Q_INVOKABLE void getFenceCoordinates(QGeoCoordinate coord, double b, double c, double d);
    Q_INVOKABLE int getSurveyWaypointsCount();
    Q_INVOKABLE bool calcOuterFencePolygonSprayingWaypoints(int turnAroundAngle, double sprayTriggerDistance,
                                                            double spraySpacing);
    Q_INVOKABLE QGeoCoordinate calcSurveyPatternsWaypoint();
    Q_INVOKABLE QList<QGeoCoordinate> pathFromVehicleLoc(QGeoCoordinate coord);
    Q_INVOKABLE void calcWaypointAtZeroImageCount();
    Q_INVOKABLE void arrangeWaypoints();
    Q_INVOKABLE QList<QGeoCoordinate> shortestPathFinderAlongObs(QList<QGeoCoordinate> obsVertexes, int index1,
                                                                 int index2);
    Q_INVOKABLE QList<QGeoCoordinate> shortestPathFinderAlongPolyCoord(int index1, int index2);
    Q_INVOKABLE void arrangeUnvisitedWp(QList<QGeoCoordinate> unvisitedList);
    Q_INVOKABLE void plotPointsBetweenCoord(QGeoCoordinate from, QGeoCoordinate to);
    // The obstacle ring (closed) with every vertex moved 1 m outward, closed again.
    QList<QGeoCoordinate> clearanceRing(const QList<QGeoCoordinate> &ring) const;
    // Where a->b enters and leaves the clearance ring, with the way round it between the two,
    // the shorter way; empty when the leg does not pass through the ring.
    QList<QGeoCoordinate> detourAroundObstacle(const QList<QGeoCoordinate> &clearance, const QGeoCoordinate &a,
                                               const QGeoCoordinate &b) const;
    // Points of the finished plan on an obstacle's clearance ring: lane-end moves leave them.
    QList<QGeoCoordinate> obstacleDetourPoints() const { return m_obstacleDetourPoints; }
    QList<QGeoCoordinate> detourAlongPolygon(const QList<QGeoCoordinate> &polygon, const QGeoCoordinate &a,
                                             const QGeoCoordinate &b);
    QList<int> arrangedCoordTypeList() const { return m_arrangedCoordTypeList; }
    QList<QGeoCoordinate> workingList() const { return m_workingList; }
    QList<QGeoCoordinate> unvisitedList() const { return m_unvisitedList; }
    QList<QList<QGeoCoordinate>> acceptedPathList() const { return m_acceptedPathList; }
    QList<QGeoCoordinate> legacyPatternList() const { return m_legacyPatternList; }
    QList<double> overshootLeadInList() const { return m_overshootLeadInList; }

    // ---- planar segment tests and the fence containment test ----
    Q_INVOKABLE bool checkIsLineIntersectPolygon(QList<QGeoCoordinate> list, QGeoCoordinate a, QGeoCoordinate b);
    Q_INVOKABLE bool doLineIntesects(QGeoCoordinate p1, QGeoCoordinate p2, QGeoCoordinate q1, QGeoCoordinate q2);
    Q_INVOKABLE double crossProduct(QGeoCoordinate a, QGeoCoordinate b);
    Q_INVOKABLE QGeoCoordinate subtractPoints(QGeoCoordinate a, QGeoCoordinate b);
    Q_INVOKABLE bool checkWaypointsPresentInPolygon(QGeoCoordinate point);
    static bool segmentsIntersect(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x,
                                  double q2y);
    static bool chainIntersects(const QList<QGeoCoordinate> &chain, const QGeoCoordinate &a, const QGeoCoordinate &b);

    // ---- point-in-polygon and obstacle tests ----
    Q_INVOKABLE bool checkObstaclePresentInPolygon();
    Q_INVOKABLE bool checkObsPresentOutsideSurvey(int geofenceindex);
    Q_INVOKABLE bool vertexInObstacle();
    Q_INVOKABLE bool isPointInActualPolygon(QGeoCoordinate source, QGeoCoordinate dest);
    Q_INVOKABLE bool isPointInObstacle(QGeoCoordinate source, QGeoCoordinate dest);
    Q_INVOKABLE int shortestCoordFinder(QGeoCoordinate coord);
    Q_INVOKABLE bool checkPointIsInsideObstaclePolygon();
    Q_INVOKABLE bool removePointOutsideActualPolygon();
    Q_INVOKABLE void obsPolygonCoords();

    // ---- lists read by the driver, the map drawing, the upload and the plan files ----
    QList<QGeoCoordinate> surveyWaypointList() const { return m_surveyWaypointList; }
    void setSurveyWaypointList(const QList<QGeoCoordinate> &list) { m_surveyWaypointList = list; }
    QList<int> coordTypeList() const { return m_coordTypeList; }
    void setCoordTypeList(const QList<int> &list) { m_coordTypeList = list; }
    QList<QGeoCoordinate> lanePointList() const { return m_lanePointList; }
    // A list set from outside is not known to come in entry and exit pairs.
    void setLanePointList(const QList<QGeoCoordinate> &list)
    {
        m_lanePointList = list;
        m_lanePairsKnown = false;
    }
    // The cross-grid pass's lanes, laid like the main ones, after them.
    void appendCrossGridLanes(const QList<QGeoCoordinate> &points) { m_lanePointList.append(points); }
    QList<QGeoCoordinate> fenceCoordinateList() const { return m_fenceCoordinateList; }
    void setFenceCoordinateList(const QList<QGeoCoordinate> &list) { m_fenceCoordinateList = list; }
    QList<GeofenceData> fenceRowList() const { return m_fenceRowList; }
    void setFenceRowList(const QList<GeofenceData> &rows) { m_fenceRowList = rows; }
    QList<QGeoCoordinate> outerFenceList() const { return m_outerFenceList; }
    QList<QGeoCoordinate> kmlFenceList() const { return m_kmlFenceList; }
    QList<QGeoCoordinate> sprayingWaypointList() const { return m_sprayingWaypointList; }
    QList<QGeoCoordinate> sampleList() const { return m_sampleList; }
    QList<QGeoCoordinate> outsideObstacleList() const { return m_outsideObstacleList; }
    QList<QGeoCoordinate> insidePolygonPointList() const { return m_insidePolygonPointList; }
    QList<QGeoCoordinate> obstacleCoordList() const { return m_obstacleCoordList; }
    void setImageFootprint(double laneSpacing, double triggerDistance)
    {
        m_imageFootprintWidth = laneSpacing;
        m_imageFootprintHeight = triggerDistance;
    }

signals:
    void imageCountChanged();

private:
    double m_destinationLatitude = 0;
    double m_destinationLongitude = 0;
    double m_footprintMidLatitude = 0;
    double m_footprintMidLongitude = 0;
    int m_imageCount = 0;
    int m_surveyFlag = 0;
    double m_coveredArea = 0;
    double m_flyviewSprayingArea = 0;
    double m_imageHeight = 0;
    double m_imageWidth = 0;
    double m_sensorHeight = 0;
    double m_surveyAltitude = 0;
    double m_sensorWidth = 0;
    double m_focalLength = 0;
    double m_turnAroundAngle = 0;
    double m_turnAroundDistance = 0;
    double m_imageFrontOverLap = 0;
    double m_imageSideOverLap = 0;
    double m_surveyArea = 0;
    double m_surveyAreaDiagonal = 0;
    double m_totalPlanDistance = 0;
    double m_totalDistance = 0;
    QString m_flightTime;
    QGeoCoordinate m_lastCoord;
    double m_overshootTop = 0;
    double m_overshootBottom = 0;
    double m_leadInTop = 0;
    double m_leadInBottom = 0;
    QList<double> m_overshootLeadInList;
    double m_imageFootprintHeight = 0;
    double m_imageFootprintWidth = 0;
    double m_reverseLaneBearing = 0;
    double m_laneBearing = 0;
    // Lanes laid from the left side start at the top until a generation says otherwise.
    int m_entryPoint = TOP_LEFT;
    int m_surveyWaypointCount = 0;
    int m_insidePolygonListCount = 0;
    QList<GeofenceData> m_fenceRowList;
    QList<QGeoCoordinate> m_legacyPatternList;
    QList<QGeoCoordinate> m_lanePointList;
    QList<QGeoCoordinate> m_sprayingWaypointList;
    QList<QGeoCoordinate> m_surveyWaypointList;
    QList<QGeoCoordinate> m_kmlFenceList;
    QList<QGeoCoordinate> m_outerFenceList;
    QList<QGeoCoordinate> m_fenceCoordinateList;
    QList<QGeoCoordinate> m_zeroImageList;
    QList<QGeoCoordinate> m_sampleList;
    QList<QGeoCoordinate> m_workingList;
    QList<QGeoCoordinate> m_unvisitedList;
    QList<QGeoCoordinate> m_outsideObstacleList;
    QList<int> m_backwardIndexPath;
    QList<int> m_forwardIndexPath;
    QList<QGeoCoordinate> m_shortestPath;
    QList<QGeoCoordinate> m_obstacleCoordList;
    QList<QGeoCoordinate> m_insidePolygonPointList;
    QList<int> m_coordTypeList;
    QList<int> m_arrangedCoordTypeList;
    QList<QList<QGeoCoordinate>> m_acceptedPathList;
    QList<QList<QGeoCoordinate>> m_acceptedPathCopyList;
    QList<QGeoCoordinate> m_obstacleDetourPoints;
    // Points per lane of the main lanes in m_lanePointList, in list order.
    QList<int> m_laneRuns;
    // m_lanePointList was laid by the lane generation: entry and exit points in pairs.
    bool m_lanePairsKnown = false;
    // One entry per point of the arranged list when the pairs are known: the point ends a lane.
    QList<bool> m_arrangedLaneExitList;
    // The fence test and the edge lengths of the last polygon walked round, kept while their
    // polygon stays the same: one generation tests thousands of points against one fence.
    SlabEvenOddPolygon m_fenceTest;
    QList<QGeoCoordinate> m_fenceTestSource;
    bool m_fenceTestReady = false;
    QVector<double> m_edgeLengths;
    QList<QGeoCoordinate> m_edgeLengthSource;
    const SlabEvenOddPolygon &fenceTest();

    void takeSegmentSamples(const QGeoCoordinate &source, const QGeoCoordinate &dest);
    QList<QGeoCoordinate> fenceRowPolygon() const;
    QList<QGeoCoordinate> drawnObstaclePolygon() const;
};

#endif // SURVEYPATTERNCREATOR_H
