#ifndef PROJECTSTRUCTURE_H
#define PROJECTSTRUCTURE_H

#include "mission/kmldocument.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QImage;
class QQuickWindow;

// Owner of the on-disk workspace "VantrelWorkspace": one folder per project, one folder per plan
// inside it. Makes and deletes projects and plans with their settings files, hands out the paths
// of the current plan's files and keeps the current project, plan and flight id.
class ProjectStructure : public QObject
{
    Q_OBJECT
public:
    static ProjectStructure *getInstance();

    static QString workspaceRoot() { return QStringLiteral("VantrelWorkspace"); }

    // Creation and deletion.
    Q_INVOKABLE void createWorkspaceDirectory();
    Q_INVOKABLE void deleteProjectDirectory();
    Q_INVOKABLE void createDefaultProjectsInDirectory();
    // 1 when the project and its first plan were made, 0 when refused or not made.
    Q_INVOKABLE int createProjectDirectoryPlan(QString projectName, QString planName);
    // planName is the plan folder path inside the current project.
    Q_INVOKABLE void createPlan(QString planName);
    // projectName is the project folder path; 1 when the plan was made, 0 otherwise.
    Q_INVOKABLE int createPlan1(QString projectName, QString planName);
    Q_INVOKABLE void deletProject(int projectIndex);
    Q_INVOKABLE void deletPlan(QString planName);
    Q_INVOKABLE void takePlanSnapshot(QString planName, QQuickWindow *widget);
    Q_INVOKABLE bool isFileExists(QString filePath);
    // takePlanSnapshot for a plan folder; false when nothing was written.
    bool takePlanFolderSnapshot(const QString &planFolder, QQuickWindow *window);
    // The part of takePlanSnapshot after the window grab: crops the frame and writes
    // <plan folder>/Assets/planMap.png; false when nothing was written.
    bool savePlanSnapshot(const QString &planFolder, const QImage &frame);

    // Flight id.
    Q_INVOKABLE void setFlightId(QString flightId);
    Q_INVOKABLE QString getFlightId();
    Q_INVOKABLE QString getFlightIdForExistingPlan();
    // A stored plan was opened: it becomes the current plan and its project the current project,
    // its flights get a new flight id and its notices a text log of their own, as a new plan's do.
    void existingPlanOpened(const QString &planFolder);

    // Paths of the current plan's files (the current plan folder of SelectPlanBackend + file name).
    Q_INVOKABLE QString getPlanPath();
    Q_INVOKABLE QString getGeofencePath();
    Q_INVOKABLE QString getObsGeofencePath();
    Q_INVOKABLE QString getCorridorPath();
    Q_INVOKABLE QString getDGCSfencePath();
    Q_INVOKABLE QString getPermissionArtifactListFilePath();
    Q_INVOKABLE QString getMissionStatisticsPath();
    Q_INVOKABLE QString getObstacleAVFilePath();
    Q_INVOKABLE QString getRallyPointPath();

    // Stored state.
    Q_INVOKABLE QString getPlanDirectoryPath();
    Q_INVOKABLE QString getKMLFilePath();
    Q_INVOKABLE QString getKMLFenceFilePath();
    Q_INVOKABLE int getActiveProjectCount();
    Q_INVOKABLE QString getProjectName();
    Q_INVOKABLE int getProjectIndex();
    Q_INVOKABLE int getOverALLFlightsStatus();
    Q_INVOKABLE int getCompletedFlightCount();
    Q_INVOKABLE int getPlannedFlightCount();
    Q_INVOKABLE double getCompletedFlightsMinutes();
    Q_INVOKABLE QString getClientNameFromGeneralSetFile();

    // Loading and searching (pruning plan folders that were never saved).
    Q_INVOKABLE void loadProjects();
    Q_INVOKABLE void loadTeamsProject(QStringList text);
    Q_INVOKABLE void setSortingMethod(int value);
    Q_INVOKABLE void readProjectGeneralSettingsFile(QString generalSettingsFileName);
    Q_INVOKABLE void loadPlans(int projectIndex);
    // The parameter holds the project name.
    Q_INVOKABLE void loadPlans(QString projectIndex);
    Q_INVOKABLE void loadAllPlans(int projectIndex);
    Q_INVOKABLE void loadCompletedPlans(int projectIndex);
    Q_INVOKABLE void loadSearchedPlans(QString text);
    Q_INVOKABLE void loadSearchedProjects(QString text);

    // Writes the current plan's mission as <plan folder>/<planName>.kml and its fence as
    // <planName>-Fence.kml; true when the mission file was written.
    Q_INVOKABLE bool saveKMLFileIntoProject(QString planName);

    // Old project settings: 1 when the project's settings file is in the old (array) form.
    Q_INVOKABLE int checkVersion(QString generalSettingsFileName2);
    void readOldProjectGeneralSettingsFile(QString projectPath);
    // Rewrites an old-form project and its plan folders; 1 when converted, 0 when it was not an
    // old project or a file could not be written (that file then keeps its old form).
    Q_INVOKABLE int covertOldtoNew(QString projectName);
    // false when a plan file could not be written.
    bool convertPlanFolders(QString projectPath);
    QString getSettingsDateTime() const { return m_settingsDateTime; }

    // Project path list: "VantrelWorkspace/<project>" per listed project, in published order.
    void clearProjectPathList() { m_projectPathList.clear(); }
    void appendProjectPath(const QString &path) { m_projectPathList.append(path); }
    QStringList projectPathList() const { return m_projectPathList; }

private:
    explicit ProjectStructure(QObject *parent = nullptr);
    Q_DISABLE_COPY(ProjectStructure)

    static QString newFlightId();
    // The project folder of a name as the project list shows it; empty when the name is refused.
    static QString projectFolderOf(const QString &name);
    enum class PlanListing { Open, All, Done };
    void countProjectPlans(const QString &projectPath);
    void listProjects(const QStringList &projectFolders, bool readOldForm);
    void listPlans(int projectIndex, PlanListing listing);
    void addPlanEntry(const QString &projectPath, const QString &planFolder);
    // Makes the plan folder with its sub-folders and files; false when the folder could not be made.
    bool makePlanFolder(const QString &planFolder, const QJsonObject &planDetails, const QString &logName,
                        const QString &stamp);
    bool isInsideWorkspace(const QString &path) const;
    bool removeInsideWorkspace(const QString &path);
    QString currentPlanFile(const char *fileName);

    QString m_projectPath;
    QString m_planFolder;
    QString m_settingsFilePath;
    QJsonObject m_settingsRoot;
    QJsonArray m_settingsArray;
    QString m_planClientName;
    QString m_flightId;
    QStringList m_projectPathList;

    QString m_projectName;
    int m_projectIndex = 0;
    int m_overallDoneCount = 0;
    double m_completedMinutes = 0.0;
    int m_doneCount = 0;
    int m_openCount = 0;
    int m_completedPlanCount = 0;
    int m_openPlanCount = 0;
    QString m_settingsClientName;
    QString m_settingsDateTime;

    QString m_kmlFilePath;
    QString m_kmlFenceFilePath;
    KmlDocument m_kmlDocument;
};

#endif // PROJECTSTRUCTURE_H
