#ifndef MAINWINDOWGLOBALCONTEXT_H
#define MAINWINDOWGLOBALCONTEXT_H

#include "app/buildflags.h"
#include "fence/geofencedata.h"
#include "fence/geofencepolygon.h"
#include "fence/mapcirclelistmodel.h"
#include "fence/obstaclecircle.h"
#include "fence/obstaclepolygon.h"
#include "fence/rallypointmodule.h"
#include "mission/planlists.h"
#include "base/waypointdata.h"
#include "survey/surveymultipointpolygon.h"
#include "sync/livetrackermarker.h"

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QUrl>

class QApplication;
class QQmlApplicationEngine;
class QTimer;

// What the whole user interface shares: the map and plan models published to QML, the
// build-time feature flags, the application and engine pointers and the theme choice.
class MainWindowGlobalContext : public QObject
{
    Q_OBJECT
public:
    static MainWindowGlobalContext *getInstance();
    // The program's build-time features, given once before the context is first used (the start-up
    // does it first thing); the constructor takes them. False, with nothing changed, afterwards.
    static bool setBuildFlags(const StationBuildFlags &flags);

    bool setApplication(QApplication *application);
    bool setQmlEngine(QQmlApplicationEngine *engine);
    QQmlApplicationEngine *getQmlEngine() const;
    QObject *getRootQmlObject() const;
    void setRootQmlObject(QObject *object);
    // Closes the engine's first root window and loads `url` into the same engine.
    Q_INVOKABLE int loadQml(const QUrl &url);
    // Hands an object of the start-up window to the documents loaded after it (the main window's
    // pages), which cannot see that window's ids. False when there is no engine, name or object.
    Q_INVOKABLE bool sharePageObject(const QString &name, QObject *object);
    // Modal box: title, the text as informative text, an icon and one Ok button.
    static void showMessageBox(const QString &title, const QString &text, QMessageBox::Icon icon);

public slots:
    void uiUpdateLoop();

public:
    Q_INVOKABLE int getNPNTFlagStatus();
    // The NPNT path is a build-time choice (setBuildFlags); unit tests of single classes set it here.
    void setNPNTFlagStatus(int flag) { m_npntFlag = flag; }
    // The request layer takes the NPNT sign-in only for flag 1; every page reads it the same way.
    Q_INVOKABLE bool npntEnabled() const { return m_npntFlag == 1; }
    Q_INVOKABLE int getHerelinkFlagStatus();
    Q_INVOKABLE int getSkydroidFlagStatus();
    Q_INVOKABLE int getGCSTheme();
    Q_INVOKABLE void setGCSTheme(int theme);
    Q_INVOKABLE int getAndroidFlagStatus();
    Q_INVOKABLE QString getBuildType();

private:
    explicit MainWindowGlobalContext(QObject *parent = nullptr);

    int m_npntFlag = 0;
    int m_herelinkFlag = 0;
    int m_skydroidFlag = 0;
    int m_themeFlag = 1;
    int m_androidFlag = 0;
    QObject *m_rootQmlObject = nullptr;
    QApplication *m_application = nullptr;
    QQmlApplicationEngine *m_qmlEngine = nullptr;

public:
    // Reached directly by the plan, survey, fence, obstacle, project-file, MAVLink and
    // station-position code through the singleton. The plan's list models are the planning
    // classes' own (PlanLists); these are the same objects. The waypoint rows are reached through
    // PlanRows, or as the QML model through PlanLists::shared().listModel only.
    WaypointData m_waypointData;
    PathController &m_pathController = PlanLists::shared().pathController;
    GeofenceData m_geofenceData;
    LiveTrackerMarker m_liveTrackerMarker;
    GeoFencePolygon &m_geoFencePolygon = PlanLists::shared().geoFencePolygon;
    MapCircleListModel m_mapCircleModel;
    SurveyMultipointPolygon &m_surveyPolygon = PlanLists::shared().surveyPolygon;
    MissionDirection &m_missionDirection = PlanLists::shared().missionDirection;
    RallyPointModule m_rallyPoint;
    MissionTypeUiWidget &m_missionTypeWidget = PlanLists::shared().missionTypeWidget;
    ObstaclePolygon &m_obstaclePolygon = PlanLists::shared().obstaclePolygon;
    ObstacleCircle m_obstacleCircle;

private:
    QObject *m_rootWindow = nullptr;
    QTimer *m_uiTimer = nullptr;
};

#endif // MAINWINDOWGLOBALCONTEXT_H
