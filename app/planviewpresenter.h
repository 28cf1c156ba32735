#ifndef PLANVIEWPRESENTER_H
#define PLANVIEWPRESENTER_H

#include "app/flyviewpresenter.h"
#include "base/planelanding.h"

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// What the plan view offers and how it answers: editing the waypoint list and the survey area
// with the path, arrows and map lines kept in step, the checks of the survey parameters, the
// survey figures, and the upload of the plan. The page calls these members and binds to the
// properties; every action answers through `answered` with a text for the operator.
class QQuickWindow;
class WaypointData;

class PlanViewPresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(int waypointCount READ waypointCount NOTIFY planChanged)
    Q_PROPERTY(bool hasHome READ hasHome NOTIFY planChanged)
    Q_PROPERTY(QVariantList waypoints READ waypoints NOTIFY planChanged)
    Q_PROPERTY(int surveyVertexCount READ surveyVertexCount NOTIFY planChanged)
    Q_PROPERTY(QVariantList surveyArea READ surveyArea NOTIFY planChanged)
    Q_PROPERTY(QVariantList rallyPoints READ rallyPoints NOTIFY planChanged)
    Q_PROPERTY(QVariantList surveyHandles READ surveyHandles NOTIFY planChanged)
    // The drawn polygon is the fence of a hand-planned mission rather than a survey area.
    Q_PROPERTY(bool areaIsFence READ areaIsFence NOTIFY planChanged)
    // Why the plan on the map leaves its fence (naming the point); empty when it does not.
    Q_PROPERTY(QString fenceRefusal READ fenceRefusal NOTIFY planChanged)
    // The rows' values (speed, gimbal, hover, photo) fly as they are: the row editor is offered.
    Q_PROPERTY(bool rowValuesEditable READ rowValuesEditable NOTIFY planChanged)
    // The mission rows of a waypoint or KML plan that its panel shows besides the default altitude
    // and speed and the landing rows: title, range, unit, value.
    Q_PROPERTY(QVariantList planMissionRows READ planMissionRows NOTIFY missionRowsChanged)
    Q_PROPERTY(bool canGenerateSurvey READ canGenerateSurvey NOTIFY planChanged)
    Q_PROPERTY(bool surveyGenerated READ surveyGenerated NOTIFY planChanged)
    Q_PROPERTY(bool canUpload READ canUpload NOTIFY planChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadChanged)
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY uploadChanged)
    Q_PROPERTY(bool uploadAwaitsTerrain READ uploadAwaitsTerrain NOTIFY uploadChanged)
    Q_PROPERTY(QVariantMap surveyStatistics READ surveyStatistics NOTIFY planChanged)
    Q_PROPERTY(QString planDistanceText READ planDistanceText NOTIFY planChanged)
    Q_PROPERTY(QString defaultAltitude READ defaultAltitude WRITE setDefaultAltitude NOTIFY defaultsChanged)
    Q_PROPERTY(QString defaultSpeed READ defaultSpeed WRITE setDefaultSpeed NOTIFY defaultsChanged)
    Q_PROPERTY(QString distanceUnit READ distanceUnit NOTIFY defaultsChanged)
    Q_PROPERTY(QString speedUnit READ speedUnit NOTIFY defaultsChanged)
    Q_PROPERTY(QString message READ message NOTIFY answered)
    // Circular and vertical plans, region of interest, obstacles (planviewpresenter_shapes.cpp).
    Q_PROPERTY(QVariantMap circle READ circle NOTIFY shapesChanged)
    Q_PROPERTY(QVariantMap verticalPlan READ verticalPlan NOTIFY shapesChanged)
    Q_PROPERTY(QVariantMap regionOfInterest READ regionOfInterest NOTIFY shapesChanged)
    Q_PROPERTY(int obstacleMode READ obstacleMode WRITE setObstacleMode NOTIFY shapesChanged)
    Q_PROPERTY(QString obstacleRadius READ obstacleRadius WRITE setObstacleRadius NOTIFY shapesChanged)
    Q_PROPERTY(QVariantList obstacles READ obstacles NOTIFY shapesChanged)
    Q_PROPERTY(QVariantList obstacleDraft READ obstacleDraft NOTIFY shapesChanged)
    Q_PROPERTY(QVariantList obstacleCircles READ obstacleCircles NOTIFY shapesChanged)
    Q_PROPERTY(QVariantList avoidanceCircles READ avoidanceCircles NOTIFY shapesChanged)
    Q_PROPERTY(QVariantMap planDrag READ planDrag NOTIFY shapesChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadChanged)
    Q_PROPERTY(QString currentProject READ currentProject NOTIFY currentPlanChanged)
    Q_PROPERTY(QString currentPlan READ currentPlan NOTIFY currentPlanChanged)
    // The station's own position is put on the map ("LiveTrackerList") as the computer reports it.
    Q_PROPERTY(bool stationPositionShown READ stationPositionShown NOTIFY stationPositionChanged)
    // The speed the vehicle on the link flies its missions at, in the display unit (a copter's
    // WPNAV_SPEED); empty when it has told none (planviewpresenter_speed.cpp).
    Q_PROPERTY(QString vehicleMissionSpeed READ vehicleMissionSpeed NOTIFY missionSpeedChanged)

public:
    // What a click on the map does.
    enum Tool {
        WaypointTool,
        SurveyTool,
        RallyTool,
        // Draws the geofence of a hand-planned mission (waypoints, vertical, KML, circle).
        FenceTool,
        // The shape tools have numbers of their own, so tools added above never move them.
        CircularTool = 10,
        VerticalTool,
        RoiTool,
        ObstacleTool
    };
    Q_ENUM(Tool)
    // What a click does with the obstacle tool.
    enum ObstacleMode { ObstaclePolygonMode, ObstacleCircleMode, AvoidanceCircleMode };
    Q_ENUM(ObstacleMode)

    // Used when the settings hold no flight altitude or speed yet (display units).
    static constexpr double kFallbackAltitude = 30.0;
    static constexpr double kFallbackSpeed = 5.0;
    // Vertices a survey area needs before lanes can be laid over it.
    static constexpr int kMinSurveyVertices = 3;
    // Generated plans of more rows than this show their waypoints as dots.
    static constexpr int kCompactMarkerRows = 20;

    explicit PlanViewPresenter(QObject *parent = nullptr);

    int tool() const { return m_tool; }
    void setTool(int tool);
    int waypointCount() const;
    bool hasHome() const { return waypointCount() > 0; }
    // The waypoint rows as the map and the list show them: latitude, longitude, altitude and
    // speed (display units), "home" for row 0 of a hand-planned mission and the marker's label.
    QVariantList waypoints() const;
    int surveyVertexCount() const;
    QVariantList surveyArea() const;
    QVariantList rallyPoints() const;
    bool canGenerateSurvey() const;
    bool surveyGenerated() const;
    bool canUpload() const;
    bool uploading() const { return m_uploading; }
    double uploadProgress() const { return m_uploadProgress; }
    QVariantMap surveyStatistics() const { return m_surveyStatistics; }
    QString planDistanceText() const;
    QString defaultAltitude() const { return m_defaultAltitude; }
    void setDefaultAltitude(const QString &text);
    QString defaultSpeed() const { return m_defaultSpeed; }
    void setDefaultSpeed(const QString &text);
    QString distanceUnit() const;
    QString speedUnit() const;
    QString message() const { return m_message; }

    // Where the map opens: the first point of the plan, else the fence, else the vehicle on the
    // link, else the station's home position, else the last centre the page kept
    // (`fallbackLatitude`, `fallbackLongitude`).
    Q_INVOKABLE QVariantMap mapCenter(double fallbackLatitude, double fallbackLongitude) const;
    // The vehicle on the link for the map's marker: {valid, latitude, longitude, heading}; not valid
    // without a vehicle or a position from it.
    Q_INVOKABLE QVariantMap vehiclePosition() const;
    // The map's scale bar in the station's distance unit (see FlyViewPresenter::scaleBar).
    Q_INVOKABLE QVariantMap scaleBar(double metresPerPixel, int maxPixels) const;
    // The map plugin parameters, read as the fly view reads them.
    Q_INVOKABLE QVariantMap mapPluginParameters(const QString &json, const QString &offlineTileFolder,
                                                const QString &page) const
    {
        return FlyViewPresenter::mapPluginParameters(json, offlineTileFolder, page);
    }

    // ---- Map clicks ----
    // Acts on a click at the position with the current tool.
    Q_INVOKABLE bool mapClicked(double latitude, double longitude);

    // ---- Waypoints (row 0 is home) ----
    Q_INVOKABLE bool addWaypoint(double latitude, double longitude);
    Q_INVOKABLE bool moveWaypoint(int index, double latitude, double longitude);
    // Inserts a waypoint half-way along the leg that ends at `index`.
    Q_INVOKABLE bool insertWaypoint(int index);
    Q_INVOKABLE bool deleteWaypoint(int index);
    Q_INVOKABLE bool setWaypointAltitude(int index, const QString &text);
    // ---- Values of one waypoint row (planviewpresenter_rows.cpp) ----
    // The values a row flies besides its altitude. The speed is typed in the display unit (empty:
    // the plan's speed), the gimbal angles in degrees, the hover time in seconds (empty or 0: none).
    enum WaypointField { SpeedField, GimbalPitchField, GimbalYawField, GimbalRollField, HoverTimeField };
    Q_ENUM(WaypointField)
    Q_INVOKABLE bool setWaypointValue(int index, int field, const QString &text);
    // Whether the vehicle takes a photo at the row.
    Q_INVOKABLE bool setWaypointPhoto(int index, bool photo);
    // Why a row's values cannot be edited in this plan; empty when they can.
    Q_INVOKABLE QString rowValuesRefusal() const;
    // Empties the station's plan (waypoints, survey, rally points); the vehicle keeps its mission.
    Q_INVOKABLE void clearPlan();
    // Empties the vehicle's mission (MISSION_CLEAR_ALL), and the mission on the map with it; the
    // fence and the rally points stay. The page asks first.
    Q_INVOKABLE bool clearVehicleMission();
    // Empties the vehicle's fence (MISSION_CLEAR_ALL for the fence), and the fence on the map with
    // it (for a survey or spraying plan its area). The page asks first.
    Q_INVOKABLE bool clearVehicleFence();

    // ---- Survey area and pattern ----
    Q_INVOKABLE bool addSurveyVertex(double latitude, double longitude);
    Q_INVOKABLE bool moveSurveyVertex(int index, double latitude, double longitude);
    Q_INVOKABLE bool removeSurveyVertex(int index);
    // Inserts a corner at the handle half-way along edge `edge` (from corner `edge` to the next).
    Q_INVOKABLE bool insertSurveyVertex(int edge);
    // The handles half-way along each edge of the survey area or fence: {latitude, longitude, edge}.
    QVariantList surveyHandles() const;
    // Lays the lanes over the survey area. Keys: "altitude", "speed", "frontOverlap",
    // "sideOverlap", "sensorWidth", "sensorHeight", "focalLength", "imageWidth", "imageHeight",
    // "angle", "turnaround", "entry" (an EntrySettings value). Values may be texts or numbers.
    Q_INVOKABLE bool generateSurvey(const QVariantMap &parameters);
    // Why a survey parameter set is refused; empty when it is accepted.
    Q_INVOKABLE QString checkSurveyParameters(const QVariantMap &parameters) const;
    Q_INVOKABLE QVariantMap defaultSurveyParameters() const;

    // ---- Vehicle ----
    // Starts the upload of the plan; the progress follows the vehicle's item requests and the end
    // (accepted, or failed and why) answers through `answered`.
    Q_INVOKABLE bool uploadMission();
    // Why an upload would be refused now (what uploadMission would answer); empty when it may start.
    Q_INVOKABLE QString uploadRefusal() const;
    // Sends the survey area (for a generated survey its outline grown outward) or the drawn fence
    // to the vehicle as its fence, with the first plan point (or home) as the return point.
    Q_INVOKABLE bool uploadFence();
    // ---- Fence of a hand-planned mission (planviewpresenter_fence.cpp) ----
    Q_INVOKABLE bool addFenceVertex(double latitude, double longitude);
    bool areaIsFence() const;
    QString fenceRefusal() const;
    bool rowValuesEditable() const { return rowValuesRefusal().isEmpty(); }
    // The altitude mode of an upload (planviewpresenter_terrain.cpp). With the vehicle's terrain on,
    // the page asks TerrainSettings::terrainQuestion() before the upload and hands the answer here:
    // "Relative" uploads at once in the frame relative to home; "Terrain" uploads in the terrain
    // frame once the terrain data is on the vehicle: at once when it already is, else
    // terrainDataNeeded asks the page for the data and the upload waits for terrainTransferEnded.
    Q_INVOKABLE bool uploadNeedsTerrainAnswer() const;
    Q_INVOKABLE bool answerTerrainQuestion(bool terrain);
    // The end of a terrain data transfer to the vehicle; a cancelled or failed one (`reason`) puts
    // the altitude mode back to "Relative" and drops the upload that waited for it.
    Q_INVOKABLE void terrainTransferEnded(bool onVehicle, const QString &reason);
    bool uploadAwaitsTerrain() const { return m_uploadAwaitsTerrain; }

    // ---- Plan files (planviewpresenter_files.cpp) ----
    // Stores the plan of any type (its mission, statistics, fence, rally points and obstacles) as
    // plan `plan` of project `project`, making the project and the plan folder when missing.
    Q_INVOKABLE QString savePlan(const QString &project, const QString &plan);
    // Replaces the station's plan with the stored plan `plan` of project `project`.
    Q_INVOKABLE QString openPlan(const QString &project, const QString &plan);
    // Opens a mission file from anywhere (a path or a file URL). A file of a stored plan opens that
    // plan; any other is copied into the workspace as a new plan of the current project (or of
    // "Imported plans") named after the file, with the plan files beside it, and opened.
    Q_INVOKABLE QString openPlanFile(const QString &file);
    // The file URL of the folder the open dialog starts in: the current plan's, else the workspace.
    Q_INVOKABLE QString suggestedPlanFolder() const;
    // The projects of the workspace and the plans of one project, by name, sorted.
    Q_INVOKABLE QStringList projectNames() const;
    Q_INVOKABLE QStringList planNames(const QString &project) const;
    // The survey parameter rows of the plan on the map: those it was generated with after a
    // survey plan was opened, else the defaults.
    Q_INVOKABLE QVariantMap surveyParametersOfPlan() const;
    // Whether saving under these names would overwrite another stored plan than the one on the map.
    Q_INVOKABLE bool saveReplacesStoredPlan(const QString &project, const QString &plan) const;
    // Why a project or plan name is refused; empty when it is accepted.
    Q_INVOKABLE QString checkPlanNames(const QString &project, const QString &plan) const;
    QString currentProject() const { return m_currentProject; }
    QString currentPlan() const { return m_currentPlan; }

    // ---- Project browser ----
    // The saved projects: "name", "client", "created", "planned", "completed". Listing the
    // workspace drops plan folders that were never saved.
    Q_INVOKABLE QVariantList projectList();
    // The saved plans of a project, newest first: "name", "created", "duration", "planType",
    // "vehicleType", "flown", "resumable"; with `search`, those whose name holds it (any case).
    Q_INVOKABLE QVariantList planList(const QString &project, const QString &search = QString());
    // ---- Station position ----
    // Starts or stops following the computer's position with the station marker; false, and why,
    // when the computer gives no position.
    Q_INVOKABLE bool showStationPosition(bool show);
    bool stationPositionShown() const;

    // ---- The vehicle's mission speed ----
    QString vehicleMissionSpeed() const;
    // Sets the speed the vehicle flies its missions at, typed in the display unit; a mission in
    // flight changes to it at once.
    Q_INVOKABLE bool setMissionSpeed(const QString &text);

    // Removes a stored plan from the workspace; the plan on the map stays as it is. In team mode
    // only with the team's delete right.
    Q_INVOKABLE bool deletePlan(const QString &project, const QString &plan);
    // Whether the selected cloud team lets the operator delete the stored plan (always outside
    // team mode); the browser offers Delete only then.
    Q_INVOKABLE bool mayDeletePlan(const QString &project, const QString &plan) const;

    // ---- KML ----
    // Reads a KML file (a path or a file URL): its path becomes the waypoint list, or with
    // `asSurveyArea` its polygon becomes the survey area.
    Q_INVOKABLE bool importKml(const QString &file, bool asSurveyArea);
    // Writes the mission as it would be flown (a generated pattern with all its points) as KML.
    Q_INVOKABLE bool exportKml(const QString &file);
    // Writes the stored plan's mission and fence as KML files into its plan folder.
    Q_INVOKABLE bool exportPlanKml(const QString &project, const QString &plan);
    // A file name beside the current plan (or in the working folder) for the KML dialogs.
    Q_INVOKABLE QString suggestedKmlFile() const;

    // ---- Download ----
    // Replaces the station's plan with the mission the vehicle holds; the progress follows the
    // items as they arrive and the end answers through `answered`.
    Q_INVOKABLE bool downloadMission();
    // Whether a download would replace anything the operator planned.
    Q_INVOKABLE bool downloadReplacesPlan() const;
    bool downloading() const { return m_downloading; }
    double downloadProgress() const { return m_downloadProgress; }

    // ---- Rally points ----
    Q_INVOKABLE bool addRallyPoint(double latitude, double longitude);
    Q_INVOKABLE bool removeRallyPoint(int index);

    // ---- Circular and vertical plans, region of interest, obstacles ----
    QVariantMap circle() const;
    QVariantMap verticalPlan() const;
    QVariantMap regionOfInterest() const;
    int obstacleMode() const { return m_obstacleMode; }
    void setObstacleMode(int mode);
    QString obstacleRadius() const;
    void setObstacleRadius(const QString &text);
    QVariantList obstacles() const;
    QVariantList obstacleDraft() const;
    QVariantList obstacleCircles() const;
    QVariantList avoidanceCircles() const;

    // The parameter rows of the circular (6) or vertical (3) plan for the vehicle type: title,
    // range text, unit and the value last used.
    Q_INVOKABLE QVariantList shapeParameterRows(int planType);
    // Places the circle's centre (a generated circle follows it).
    Q_INVOKABLE bool setCircleCentre(double latitude, double longitude);
    // Keys: the row titles of shapeParameterRows(6), "clockwise" (bool) and "angle" (degrees).
    Q_INVOKABLE bool generateCircle(const QVariantMap &values);
    // The operator dragged the resize handle to the position.
    Q_INVOKABLE bool resizeCircle(double latitude, double longitude);
    Q_INVOKABLE bool resetCircle();
    Q_INVOKABLE bool setVerticalPosition(double latitude, double longitude);
    // Keys: the row titles of shapeParameterRows(3).
    Q_INVOKABLE bool generateVertical(const QVariantMap &values);
    Q_INVOKABLE bool setRegionOfInterest(double latitude, double longitude);
    Q_INVOKABLE bool removeRegionOfInterest();
    Q_INVOKABLE bool addObstacleVertex(double latitude, double longitude);
    Q_INVOKABLE bool moveObstacleVertex(int index, double latitude, double longitude);
    Q_INVOKABLE bool removeObstacleVertex(int index);
    // Turns the corners drawn so far into an obstacle.
    Q_INVOKABLE bool finishObstacle();
    Q_INVOKABLE bool moveObstacleCorner(int obstacle, int corner, double latitude, double longitude);
    Q_INVOKABLE bool removeObstacle(int index);
    Q_INVOKABLE bool addObstacleCircle(double latitude, double longitude);
    Q_INVOKABLE bool moveObstacleCircle(int index, double latitude, double longitude);
    Q_INVOKABLE bool removeObstacleCircle(int index);
    Q_INVOKABLE bool addAvoidanceCircle(double latitude, double longitude);
    Q_INVOKABLE bool moveAvoidanceCircle(int index, double latitude, double longitude);
    Q_INVOKABLE bool removeAvoidanceCircle(int index);
    // A generated survey, spraying, corridor or circular plan and its area move as a whole with a
    // handle: "available", the handle's "latitude" and "longitude", and while dragging the moved
    // "area" and, for a corridor's line or a circle, the moved "path".
    QVariantMap planDrag() const;
    // The drag runs from where it began to where the handle is now; the drop rebuilds the area.
    Q_INVOKABLE bool dragPlan(double fromLatitude, double fromLongitude, double toLatitude, double toLongitude);
    Q_INVOKABLE bool dropPlan();

    // ---- Overshoot and lead-in of a plane's or a spraying plan's lanes, per side ----
    // The four sides in the display distance unit: "key" (an OvershootSide), "title", "value".
    Q_PROPERTY(QVariantList overshootSides READ overshootSides NOTIFY patternChanged)
    // Whether the lane ends are moved by the four sides (plane survey, every spraying plan) rather
    // than by the turnaround distance alone.
    Q_PROPERTY(bool usesOvershootSides READ usesOvershootSides NOTIFY patternChanged)
public:
    enum OvershootSide { OvershootTop, OvershootBottom, LeadInTop, LeadInBottom };
    Q_ENUM(OvershootSide)
    QVariantList overshootSides() const;
    bool usesOvershootSides() const;
    // A side typed in the display unit; it takes effect when the pattern is generated.
    Q_INVOKABLE bool setOvershootSide(int side, const QString &text);

signals:
    void shapesChanged();
    void toolChanged();
    void planChanged();
    void defaultsChanged();
    void uploadChanged();
    void answered(bool ok, const QString &text);
    void downloadChanged();
    // A stored plan was opened; panels of every plan type refresh from the models.
    void planOpened();
    // The plan on the map was saved or opened under these names.
    void currentPlanChanged();
    // An upload in the terrain altitude mode waits for the terrain data of the plan's area.
    void terrainDataNeeded();
    void stationPositionChanged();
    void missionSpeedChanged();

private:
    // Each row a model adds or removes changes the plan; the rows an action adds in bulk (a
    // generator's ring, an opened or moved plan) reach the page as one planChanged at the end of
    // the batch, not one for each row, which the page would redraw every time.
    void modelChanged();
    class PlanChangeBatch
    {
    public:
        explicit PlanChangeBatch(PlanViewPresenter *presenter);
        ~PlanChangeBatch();
        PlanChangeBatch(const PlanChangeBatch &) = delete;
        PlanChangeBatch &operator=(const PlanChangeBatch &) = delete;

    private:
        PlanViewPresenter *m_presenter;
    };
    int m_batchDepth = 0;
    bool m_batchedChange = false;

    bool answer(bool ok, const QString &text);
    // Redraws the mission path and the arrows from the waypoint rows.
    void redrawWaypointPath();
    void redrawSurveyArea();
    void updateSurveyStatistics();
    static bool number(const QVariant &value, double *out);
    void uploadItemRequested(int seq);
    void uploadAccepted();
    void uploadFailed(const QString &text);
    // Plan files and download (planviewpresenter_files.cpp).
    QString openPlanFolder(const QString &planFolder);
    void restoreOpenedSurvey();
    void downloadItemRequested(int seq);
    void downloadFinished();
    void downloadFailed(const QString &text);
    void connectDownload();
    void stationPositionServiceStopped();

    // A new display unit: the defaults, rows and figures shown in it, what flies unchanged.
    void showInNewUnits();
    QString inNewUnits(const QVariant &value, bool distance) const;

    // ---- shapes ----
    void connectShapes();
    // Empties the circle, the vertical plan, the region of interest and the obstacles.
    void clearShapes();
    // A hand-planned mission starts: the generators' flags go down.
    void leaveGeneratedPlan();
    // True for plans whose points a generator made (also a vertical plan, which is of type 0).
    bool isGeneratedPlan() const;
    bool shapeToolClicked(double latitude, double longitude, bool *result);
    bool applyShapeParameters(int planType, const QVariantMap &values);
    // Why the plan's new point is refused by an avoidance circle; empty when it may be added.
    QString avoidanceRefusal(double latitude, double longitude) const;
    bool addWaypointAvoidingCircles(double latitude, double longitude);
    // Why waypoint `index` may not move there: inside an avoidance circle, or a leg of it across one.
    QString movedWaypointRefusal(int index, double latitude, double longitude) const;
    // Why the obstacles keep the survey from being generated; empty when they do not.
    QString obstacleRefusal() const;
    // After obstacles changed: drops a survey laid around the old ones (true when it did).
    bool obstaclesMoved();
    bool canDragPlan() const;
    void rebuildAvoidanceCircles(const QList<QPair<QGeoCoordinate, double>> &circles);

    int m_obstacleMode = ObstaclePolygonMode;
    double m_obstacleRadiusMeters = 30;
    QVariantMap m_shapeValues;
    QGeoCoordinate m_verticalPosition;
    bool m_dragging = false;
    // The plan type when the drag began (a survey's rows are emptied while it is dragged).
    int m_dragType = 0;

    int m_tool = WaypointTool;
    QString m_defaultAltitude;
    QString m_defaultSpeed;
    QVariantMap m_surveyStatistics;
    bool m_surveyGenerated = false;
    bool m_uploading = false;
    double m_uploadProgress = 0;
    QString m_message;
    QString m_currentProject;
    QString m_currentPlan;
    bool m_downloading = false;
    double m_downloadProgress = 0;

    // ---- Patterns over the survey area and along a corridor (planviewpresenter_patterns.cpp) ----
    // What the survey tool lays: camera lanes, spray lines over the same area, or a corridor
    // along a centre line tapped on the map.
    Q_PROPERTY(int pattern READ pattern WRITE setPattern NOTIFY patternChanged)
    // The vehicle the pattern is planned for (0 QuadCopter, 1 Plane, 2 QuadPlane): it decides the
    // mission rows and how the lanes are finished.
    Q_PROPERTY(int vehicleType READ vehicleType WRITE setVehicleType NOTIFY patternChanged)
    Q_PROPERTY(bool crossGrid READ crossGrid WRITE setCrossGrid NOTIFY patternChanged)
    Q_PROPERTY(QVariantList missionRows READ missionRows NOTIFY missionRowsChanged)
    Q_PROPERTY(bool sprayingGenerated READ sprayingGenerated NOTIFY planChanged)
    Q_PROPERTY(QVariantMap sprayingStatistics READ sprayingStatistics NOTIFY planChanged)
    Q_PROPERTY(int corridorPointCount READ corridorPointCount NOTIFY planChanged)
    Q_PROPERTY(bool canGenerateCorridor READ canGenerateCorridor NOTIFY planChanged)
    Q_PROPERTY(bool corridorGenerated READ corridorGenerated NOTIFY planChanged)
    Q_PROPERTY(QVariantMap corridorStatistics READ corridorStatistics NOTIFY planChanged)
    Q_PROPERTY(QVariantList corridorBand READ corridorBand NOTIFY planChanged)
    Q_PROPERTY(QVariantList corridorLanes READ corridorLanes NOTIFY planChanged)
    // The handles half-way along each leg of the corridor's centre line.
    Q_PROPERTY(QVariantList corridorHandles READ corridorHandles NOTIFY planChanged)

public:
    enum Pattern { SurveyPattern, SprayingPattern, CorridorPattern };
    Q_ENUM(Pattern)
    // Centre-line points a corridor needs.
    static constexpr int kMinCorridorPoints = 2;

    int pattern() const { return m_pattern; }
    void setPattern(int pattern);
    int vehicleType() const { return m_vehicleType; }
    void setVehicleType(int index);
    bool crossGrid() const;
    void setCrossGrid(bool on);
    // The mission rows of the pattern's plan type and the vehicle: title, range, unit, value.
    QVariantList missionRows() const;
    bool sprayingGenerated() const;
    QVariantMap sprayingStatistics() const { return m_sprayingStatistics; }
    int corridorPointCount() const;
    bool canGenerateCorridor() const;
    bool corridorGenerated() const;
    QVariantMap corridorStatistics() const { return m_corridorStatistics; }
    QVariantList corridorBand() const;
    QVariantList corridorLanes() const;
    QVariantList corridorHandles() const;

    // Stores the text of mission row `index`; it is checked when the pattern is generated.
    Q_INVOKABLE bool setMissionRowValue(int index, const QString &text);
    // A row of planMissionRows typed; checked with the plan's other values at once.
    Q_INVOKABLE bool setPlanMissionRow(const QString &title, const QString &text);
    QVariantList planMissionRows() const;
    // Why the mission rows are refused for the current pattern, naming the row; empty when they
    // are accepted. Accepted rows are applied to the plan settings as they are checked.
    Q_INVOKABLE QString checkMissionRows();

    // Spray lines over the survey area. Keys: "spacing", "trigger" (metres), "angle", "turnaround",
    // "entry", "headingLock" (bool), "heading", "optimise" (bool). Values may be texts or numbers.
    Q_INVOKABLE QVariantMap defaultSprayingParameters() const;
    Q_INVOKABLE QString checkSprayingParameters(const QVariantMap &parameters) const;
    Q_INVOKABLE bool generateSpraying(const QVariantMap &parameters);

    // Corridor along the tapped centre line. Keys: the camera keys of the survey ("frontOverlap",
    // "sideOverlap", "sensorWidth", "sensorHeight", "focalLength", "imageWidth", "imageHeight"),
    // "width" and "turnaround" (metres).
    Q_INVOKABLE QVariantMap defaultCorridorParameters() const;
    Q_INVOKABLE QString checkCorridorParameters(const QVariantMap &parameters) const;
    Q_INVOKABLE bool addCorridorPoint(double latitude, double longitude);
    Q_INVOKABLE bool removeLastCorridorPoint();
    // A straight corridor of 200 m, north to south, centred on the position.
    Q_INVOKABLE bool placeDefaultCorridor(double latitude, double longitude);
    // Inserts a centre-line point half-way along the leg that ends at point `index`.
    Q_INVOKABLE bool insertCorridorPoint(int index);
    Q_INVOKABLE bool generateCorridor(const QVariantMap &parameters);
    // The spraying and corridor rows of the plan on the map: those it was generated with, else the
    // defaults.
    Q_INVOKABLE QVariantMap sprayingParametersOfPlan() const;
    Q_INVOKABLE QVariantMap corridorParametersOfPlan() const;
    // A panel's own parameters, typed in the units before the last unit change (unitsShownAnew), in
    // the units now: the values under `distanceKeys` and `speedKeys` stand for what they stood for.
    Q_INVOKABLE QVariantMap parametersInNewUnits(const QVariantMap &parameters, const QStringList &distanceKeys,
                                                 const QStringList &speedKeys) const;

signals:
    void patternChanged();
    // The display units changed: the panels convert what they hold (parametersInNewUnits).
    void unitsShownAnew();
    void missionRowsChanged();

private:
    // The plan type the current pattern generates.
    int patternPlanType() const;
    void loadMissionRows();
    // The form's row layout (title, range, unit) for a plan type and the current vehicle.
    QVariantList missionRowLayout(int planType) const;
    // The check of checkMissionRows for the rows of any plan type; the values by title.
    QString checkMissionRowsOf(int planType);
    // The plan type of the waypoint panel's plan: KML for an imported path, else waypoints.
    int rowPlanType() const;
    // A mission row's value as typed, else the plan's value of that title.
    QString missionRowValue(const QString &title) const;
    bool moveCorridorPoint(int index, double latitude, double longitude);
    bool deleteCorridorPoint(int index);
    // The centre line changed: path, handles and the lanes that no longer fit it.
    void redrawCorridorLine();
    void dropCorridorLanes();
    void updateSprayingStatistics();
    // Ends a lane generation: its figures when it laid a pattern, none otherwise; answers `text`.
    bool endLaneGeneration(bool laid, QVariantMap *figures, void (PlanViewPresenter::*fill)(), const QString &text);
    void updateCorridorStatistics();
    // The pattern and vehicle the page opens with, from the plan type and the vehicle in use.
    void initPatterns();
    // An opened spraying or corridor plan: its panel, rows and figures as it was generated.
    void restoreOpenedPattern(int planType);
    // A range rule of a parameter set: the key, its bounds and the name the refusal uses.
    struct RangeRule {
        const char *key;
        double min;
        double max;
        bool minIncluded;
        const char *name;
    };
    // The refusal of an altitude that is not above 0 or not within the world.
    QString altitudeRefusal() const;
    // The panel's defaults in SI (they were checked when typed), and a new row that flies them.
    double defaultAltitudeMeters() const;
    double defaultSpeedMps() const;
    WaypointData defaultRow(const QGeoCoordinate &coord) const;
    // A generated pattern of more points than a mission can hold: dropped, with the refusal.
    bool refuseOversizedPattern(int points, QVariantMap *figures);
    // The refusal of the first rule the parameters break; empty when they keep them all.
    static QString checkRanges(const RangeRule *rules, int count, const QVariantMap &parameters);
    // An EntrySettings value, as a number or its text.
    static bool validEntryCorner(const QVariant &value);
public:
    // Figures as the panels show them: an area in the settings' area unit, a length already in the
    // distance unit, a distance in metres.
    static QString areaText(double area);

private:
    static QString lengthText(double length);
    static QString metresText(double metres, int decimals);

    int m_pattern = SurveyPattern;
    int m_vehicleType = 0;
    // Row layout of the current plan type and vehicle; values by row title.
    QVariantList m_missionRowLayout;
    QVariantMap m_missionRowValues;
    // The units the page's texts are in (base/units.h indexes).
    int m_shownDistanceUnit = 0;
    int m_shownSpeedUnit = 0;
    // The units before the last change, which parametersInNewUnits converts from.
    int m_previousDistanceUnit = 0;
    int m_previousSpeedUnit = 0;
    QVariantMap m_sprayingStatistics;
    QVariantMap m_corridorStatistics;
    bool m_corridorGenerated = false;
    // The parameters the spraying or corridor pattern on the map was generated with.
    QVariantMap m_sprayingParameters;
    QVariantMap m_corridorParameters;

    // ---- A plane's landing (planviewpresenter_landing.cpp) ----
    // For a plane or quad-plane plan: the touch-down and approach points for the map's markers and
    // the rows of every plan panel. Keys: "shown" (the plan's vehicle lands at the end of its
    // mission), "landValid", "landLatitude", "landLongitude", "landPlaced", "approachValid",
    // "approachLatitude", "approachLongitude", "approachPlaced", "lastValid", "lastLatitude",
    // "lastLongitude" (the plan's last point, where the landing leg starts), "refusal".
    Q_PROPERTY(QVariantMap landing READ landing NOTIFY landingChanged)
    // The rows the panels show for a plane: "key", "title", "value" (text), "unit", "hint".
    Q_PROPERTY(QVariantList landingRows READ landingRows NOTIFY landingChanged)
    // The mission-row titles the landing rows stand for, which the other rows do not repeat.
    Q_PROPERTY(QStringList landingRowTitles READ landingRowTitles NOTIFY landingChanged)

public:
    // Whether the plan's vehicle ends its mission with a landing (plane, quad-plane) rather than a
    // return to launch.
    bool landsAtEnd() const;
    QVariantMap landing() const;
    QVariantList landingRows() const;
    QStringList landingRowTitles() const;
    // The operator drags the touch-down or the approach marker there.
    Q_INVOKABLE bool moveLandingPoint(double latitude, double longitude);
    Q_INVOKABLE bool moveApproachPoint(double latitude, double longitude);
    // A landing row typed: "takeOffAltitude" and "approachAltitude" in the display unit,
    // "landingPoint" and "approachPoint" as "latitude, longitude" (an empty text clears the point).
    Q_INVOKABLE bool setLandingRow(const QString &key, const QString &text);
    // Both points follow the plan again.
    Q_INVOKABLE bool proposeLanding();
    // Why the plan's landing cannot be flown, saying what to set; empty when it can or the plan's
    // vehicle does not land.
    Q_INVOKABLE QString landingRefusal() const;
    // Why the plan cannot go to the vehicle on the link as it is made: empty when the vehicle has
    // not told its type or the plan is made for its kind.
    Q_INVOKABLE QString vehicleTypeRefusal() const;

signals:
    void landingChanged();

private:
    // The plan changed: points not placed follow it.
    void refreshLanding();
    // The vehicle on the link told its type: a plan whose vehicle nobody chose is made for it.
    void followVehicle();
    void applyVehicleType(int index);
    // The text of a landing problem, naming what to set.
    QString landingProblemText(PlaneLanding::Problem problem) const;
    // The altitude rows' texts go into the mission and shape rows of the same titles.
    void syncLandingAltitudeRows();
    // The take-off ("TakeOff Alt") or approach ("Land Alt") altitude as the rows show it.
    QString landingAltitudeText(const QString &title) const;

    // ---- rows, fence, clearing (planviewpresenter_rows.cpp, planviewpresenter_fence.cpp) ----
    // The plan's gimbal, hover and camera switches follow what the rows hold.
    void syncRowSwitches();
    // A new plan starts with none of the old one's row actions.
    void clearRowSwitches();
    // No pattern is generated any more: its figures and the row actions go.
    void forgetGeneratedPlan();
    // The station's mission emptied (after the vehicle's was): generated points, path, shapes.
    void dropStationMission();
    // Sends the drawn fence after an accepted mission; answers how it went.
    void uploadFenceWithMission();
    // The fence of a hand-planned mission goes up with it: at least three corners.
    bool fenceGoesWithMission() const;
    // The side distances in metres as typed, applied to the generator at generation.
    void applyOvershootSides();
    // An opened plane plan's sides, from its statistics.
    void restoreOvershootSides();
    // The sides are handed to the generator one by one before a generation: its call stores none.
    static constexpr int kNoOvershootSide = -1;
    double m_overshootMeters[4] = {0, 0, 0, 0};
    bool m_fencePending = false;
    // The polygon on the map was begun with the Fence tool.
    bool m_fenceDrawn = false;

    // The operator (or an opened plan) chose the plan's vehicle; otherwise it follows the vehicle.
    bool m_vehicleChosen = false;
    bool m_uploadAwaitsTerrain = false;

    // ---- Projects of older stations, the stored plan's map image, plans handed over by other
    // pages (planviewpresenter_projects.cpp) ----
public:
    // Whether the project was saved by an older station: its plans open only once it is converted.
    Q_INVOKABLE bool projectNeedsConversion(const QString &project) const;
    // What the page asks before converting.
    Q_INVOKABLE QString conversionQuestion() const;
    // The operator declined: the plan stays closed, and why.
    Q_INVOKABLE void conversionDeclined();
    // Rewrites the project in today's form; its old files stay until the new ones are written.
    Q_INVOKABLE bool convertProject(const QString &project);
    // Writes the map image of the plan last saved or opened ("Assets/planMap.png" in its folder)
    // from the window's picture; false when there is no stored plan or nothing was written.
    Q_INVOKABLE bool takePlanSnapshot(QQuickWindow *window);

signals:
    // The plan on the map was stored (its map image is taken then).
    void planSaved();
    // Another page hands over a stored plan to open; the page asks before replacing the plan.
    void openRequested(const QString &project, const QString &plan);

private:
    void connectProjects();
    void takeOpenRequest();
};

#endif // PLANVIEWPRESENTER_H
