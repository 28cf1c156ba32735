/*
 * Creates, removes and describes project and plan folders on disk under a workspace root that is
 * relative to the process's working directory. Both ways of making a plan end in makePlanFolder,
 * which undoes its own folder when a needed file cannot be written; a new project is rolled back
 * in the same way around its first plan. Deletions of single projects and plans pass through
 * removeInsideWorkspace. The current plan is held twice: m_planFolder here, and the selection in
 * SelectPlanBackend, from which the file path getters build their results, so a plan must be
 * selected there before those paths mean anything.
 */
#include "project/projectstructure.h"

#include "base/buildfeatures.h"
#include "base/pathname.h"
#include "base/savefile.h"
#include "mission/selectplanbackend.h"
#include "project/plansnapshot.h"
#include "project/projectservices.h"
#include "project/snapshotwindow.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QQuickWindow>
#include <QScreen>
#include <QUuid>

namespace {
const QString kProjectSettings = QStringLiteral("GeneralProjectSettings.json");
const QString kPlanConfiguration = QStringLiteral("planConfiguration.json");

// The three-argument QTime has zero milliseconds, so every text made from one returned value
// describes the same whole second.
QDateTime nowToTheSecond()
{
    QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

// The reason for a failed save goes to the debug output only; callers get false and must undo
// whatever they had already made.
bool writeJson(const QString &path, const QJsonObject &root)
{
    QString error;
    if (saveFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        return true;
    qDebug() << "ProjectStructure: cannot write" << path << error;
    return false;
}

// An unreadable file and an empty one both give an empty array, which QJsonDocument parses to a
// null document, so callers see neither an array nor an object.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QByteArray();
    return file.readAll();
}
} // namespace

ProjectStructure::ProjectStructure(QObject *parent) : QObject(parent) {}

// Built on the first call and never deleted, so the pointer stays valid until the process ends.
ProjectStructure *ProjectStructure::getInstance()
{
    static ProjectStructure *instance = new ProjectStructure();
    return instance;
}

// Trailing separators are dropped before the name is checked: "Demo/" becomes "Demo" and gives
// "VantrelWorkspace/Demo". Callers must test for the empty result before adding a file name, or
// they would build a path from the file system root.
QString ProjectStructure::projectFolderOf(const QString &name)
{
    QString folder = QDir::fromNativeSeparators(name);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return isSafePathName(folder) ? workspaceRoot() + QLatin1Char('/') + folder : QString();
}

// A random UUID in its text form with braces, 38 characters long.
QString ProjectStructure::newFlightId()
{
    return QUuid::createUuid().toString();
}

bool ProjectStructure::isInsideWorkspace(const QString &path) const
{
    return isStrictlyInsideFolder(path, workspaceRoot());
}

// Returns true only when something was there and its removal succeeded, so false also covers a
// path that does not exist.
bool ProjectStructure::removeInsideWorkspace(const QString &path)
{
    // QFileInfo::exists follows links and is false for one whose target is gone; the second test
    // lets such a dangling link still be removed.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return false;
    if (!isInsideWorkspace(path)) {
        qDebug() << "ProjectStructure: not removed, outside the workspace:" << path;
        return false;
    }
    // A link is removed as a file. removeRecursively would go through it and delete the contents
    // of its target.
    if (QFileInfo(path).isSymLink())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

void ProjectStructure::createWorkspaceDirectory()
{
    QDir dir(workspaceRoot());
    if (dir.exists()) {
        qDebug() << "Directory exits at " << dir.absolutePath();
        return;
    }
    QDir().mkdir(workspaceRoot());
    if (dir.exists())
        qDebug() << "root WorkSpace created at " << dir.absolutePath();
}

// Empties the workspace but keeps its root folder. When the root was a link or was missing,
// control falls through to the mkdir at the end, so a real, empty folder takes its place.
void ProjectStructure::deleteProjectDirectory()
{
    const QString root = workspaceRoot();
    QFileInfo info(root);
    QDir dir(root);
    if (info.isSymLink()) {
        // A linked workspace is unlinked, never emptied: its target lies elsewhere.
        QFile::remove(root);
    } else if (dir.exists()) {
        // Hidden and System are needed for a full clearing: without them dot files and, on Unix,
        // broken links would be left out of the listing and stay behind.
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            // Links to folders also report isDir, so the link test comes first and their targets
            // are left alone.
            if (entry.isSymLink() || !entry.isDir())
                QFile::remove(entry.filePath());
            else
                QDir(entry.filePath()).removeRecursively();
        }
        qDebug() << "workspace removed";
        if (dir.exists())
            qDebug() << "root WorkSpace created at " << dir.absolutePath();
        qDebug() << "Remove and create new dir " << dir.absolutePath();
        return;
    }
    QDir().mkdir(root);
    if (dir.exists())
        qDebug() << "root WorkSpace created at " << dir.absolutePath();
}

// A project that already exists is left as it is, since createProjectDirectoryPlan returns 0 for
// it. Each call sets m_projectPath before its checks, so Test-Project2 is the current project
// afterwards.
void ProjectStructure::createDefaultProjectsInDirectory()
{
    createProjectDirectoryPlan(QStringLiteral("Test-Project1"), QStringLiteral("Plan1"));
    createProjectDirectoryPlan(QStringLiteral("Test-Project2"), QStringLiteral("Plan1"));
}

// Expects a path its caller has already checked. Either the plan folder ends up with both its
// configuration and its mission file, or it is removed again and false is returned.
bool ProjectStructure::makePlanFolder(const QString &planFolder, const QJsonObject &planDetails,
                                      const QString &logName, const QString &stamp)
{
    QDir dir;
    // mkdir makes a single level and fails when the folder exists, so the project folder must come
    // first and an existing plan is never written over.
    if (!dir.mkdir(planFolder)) {
        qDebug() << "ProjectStructure: cannot make the plan folder" << planFolder;
        return false;
    }
    for (const char *sub : {"Assets", "Logs", "NPNT", "Flight_Log"})
        dir.mkdir(planFolder + QLatin1Char('/') + QLatin1String(sub));

    QJsonObject root;
    // The details are wrapped in an array of one object, unlike the project settings, where
    // projectDetails is the object itself.
    root.insert(QStringLiteral("projectDetails"), QJsonArray{planDetails});
    if (!writeJson(planFolder + QLatin1Char('/') + kPlanConfiguration, root)
        || !saveFileAtomically(planFolder + QStringLiteral("/Mission.json"), QByteArray())) {
        // Only this call can have made the folder, because mkdir succeeded above, so removing it
        // whole loses no earlier plan.
        removeInsideWorkspace(planFolder);
        return false;
    }
    // Announced after the needed files are written, so a plan that failed gets no log. With
    // logName "Plan1" the path ends in "/Logs/Plan1-<stamp>.txt"; the file itself is not created
    // here.
    ProjectServices::current()->planLogFileChosen(planFolder + QStringLiteral("/Logs/") + logName + QLatin1Char('-')
                                                  + stamp + QStringLiteral(".txt"));
    // The list starts out empty and exists only when the build's flag is not zero. Its result is
    // not checked, so a failed write here does not undo the plan.
    if (BuildFeatures::current()->getNPNTFlagStatus() != 0)
        saveFileAtomically(planFolder + QStringLiteral("/PermissionArtifactList.json"), QByteArray());
    return true;
}

// Goes from checks to project folder, first plan and finally the settings file. Each failure after
// the project folder is made removes that folder again, so 0 leaves no half-made project unless
// the removal itself fails.
int ProjectStructure::createProjectDirectoryPlan(QString projectName, QString planName)
{
    qDebug() << "createProjectDirectoryPlan---";
    // Must be set before createPlan runs, which strips this prefix from the plan folder to get the
    // plan's name. Clearing the settings object keeps values of the previous project out of the
    // new file.
    m_projectPath = workspaceRoot() + QLatin1Char('/') + projectName;
    m_planFolder = planName;
    m_settingsRoot = QJsonObject();
    m_settingsArray = QJsonArray();
    SelectPlanBackend::getInstance()->setPlan(planName);

    if (projectName.isEmpty())
        return 0;
    if (!isSafePathName(projectName) || !isSafePathName(planName)) {
        qDebug() << "ProjectStructure: refused project or plan name" << projectName << planName;
        return 0;
    }
    // isDir follows links and is false for a dangling one, so links are tested separately and also
    // count as an existing project.
    if (QFileInfo(m_projectPath).isDir() || QFileInfo(m_projectPath).isSymLink()) {
        qDebug() << "Project exits";
        return 0;
    }
    if (!QDir().mkdir(m_projectPath)) {
        qDebug() << "ProjectStructure: cannot make the project folder" << m_projectPath;
        return 0;
    }
    qDebug() << "call from project create=" << m_projectPath;
    m_settingsFilePath = m_projectPath + QLatin1Char('/') + kProjectSettings;

    const QString planFolder = m_projectPath + QLatin1Char('/') + planName;
    createPlan(planFolder);
    // createPlan returns nothing, so its success is read from the disk. makePlanFolder removes the
    // plan folder when a needed file fails, hence a configuration file that is present stands for
    // a finished plan.
    if (!QFileInfo(planFolder + QLatin1Char('/') + kPlanConfiguration).isFile()) {
        removeInsideWorkspace(m_projectPath);
        return 0;
    }
    // Takes the whole folder path, not the bare name: currentPlanFile appends a slash and a file
    // name to what getPlanName returns.
    SelectPlanBackend::getInstance()->setPlanName(planFolder);

    const QDateTime now = nowToTheSecond();
    m_flightId = newFlightId();
    // Month names follow the system's locale, so this text is for display and does not parse the
    // same way on every machine.
    const QString date = QLocale::system().toString(now, QStringLiteral("MMM dd, yyyy  hh:mm:ss"));
    QJsonObject details;
    details.insert(QStringLiteral("dateTime"), date);
    details.insert(QStringLiteral("flightCompletedCount"), 0);
    details.insert(QStringLiteral("projectModified"), date);
    details.insert(QStringLiteral("projectName"), projectName);
    details.insert(QStringLiteral("softwareVerison"), QStringLiteral("1.1"));
    m_settingsRoot.insert(QStringLiteral("projectDetails"), details);
    if (!writeJson(m_settingsFilePath, m_settingsRoot)) {
        removeInsideWorkspace(m_projectPath);
        return 0;
    }
    return 1;
}

// Logs its refusals and returns nothing; a caller that needs the outcome must look for the files.
// m_planFolder changes only once the path has passed the checks.
void ProjectStructure::createPlan(QString planName)
{
    qDebug() << "Plan name in new project" << planName;
    if (QFileInfo::exists(planName)) {
        qDebug() << "Plan name  is exits in current directory";
        return;
    }
    if (!canMakeFolderInside(planName, workspaceRoot())) {
        qDebug() << "ProjectStructure: refused plan folder" << planName;
        return;
    }
    const QDateTime now = nowToTheSecond();
    m_planFolder = planName;
    // With m_projectPath "VantrelWorkspace/Demo", the folder "VantrelWorkspace/Demo/Plan1" gives
    // the name "Plan1". It is stored in the configuration and also begins the log's file name.
    QString name = planName;
    // Without a current project the prefix would be "/" alone and every separator would go.
    if (!m_projectPath.isEmpty())
        name.remove(m_projectPath + QLatin1Char('/'));
    qDebug() << "called from createPlan " << name;
    qDebug() << "from createPlan1=" << m_planClientName;

    QJsonObject details;
    details.insert(QStringLiteral("clientName"), m_planClientName);
    details.insert(QStringLiteral("dateTime"), QLocale::system().toString(now, QStringLiteral("MMM dd, yyyy  h:mm ap")));
    details.insert(QStringLiteral("planCompletedStatus"), 0);
    details.insert(QStringLiteral("planName"), name);
    details.insert(QStringLiteral("projectName"), m_projectPath);
    // This stamp goes into a file name, so it has no colons, which Windows refuses, and its order
    // from year to second makes names of one plan sort by time.
    makePlanFolder(planName, details, name, now.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
}

// Adds a plan to a project that is already on disk and does not touch m_projectPath. The
// configuration records the full folder path as planName, where createPlan records the name
// without its project prefix; the log still uses the bare name.
int ProjectStructure::createPlan1(QString projectName, QString planName)
{
    const QString planFolder = projectName + QLatin1Char('/') + planName;
    m_planFolder = planFolder;
    SelectPlanBackend::getInstance()->setPlan(planName);
    if (QFileInfo::exists(planFolder))
        return 0;
    // The folder path is recorded in the plan's settings: one that climbs back in is refused too.
    if (!isSafePathName(planName) || !isInsideWorkspace(projectName) || !QFileInfo(projectName).isDir()
        || !canMakeFolderInside(planFolder, workspaceRoot())) {
        qDebug() << "ProjectStructure: refused plan" << planName << "in" << projectName;
        return 0;
    }
    qDebug() << "New Plan create in current existing directory" << planFolder;
    const QDateTime now = nowToTheSecond();
    m_flightId = newFlightId();
    qDebug() << "Flight Id :" << m_flightId;
    SelectPlanBackend::getInstance()->setPlanName(planFolder);

    QJsonObject details;
    details.insert(QStringLiteral("dateTime"), QLocale::system().toString(now, QStringLiteral("MMM dd, yyyy  h:mm ap")));
    details.insert(QStringLiteral("planCompletedStatus"), 0);
    details.insert(QStringLiteral("planName"), planFolder);
    details.insert(QStringLiteral("projectName"), projectName);
    return makePlanFolder(planFolder, details, planName, now.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))) ? 1 : 0;
}

// The index is a row of m_projectPathList, which is not changed here: the other rows keep their
// numbers until the list is refilled.
void ProjectStructure::deletProject(int projectIndex)
{
    if (projectIndex < 0 || projectIndex >= m_projectPathList.size()) {
        qDebug() << "ProjectStructure: no project at index" << projectIndex;
        return;
    }
    const QString path = m_projectPathList.at(projectIndex);
    // Told before the folder goes, while its contents can still be read; the empty plan argument
    // means the whole project.
    ProjectServices::current()->removingFromWorkspace(path, QString());
    removeInsideWorkspace(path);
}

// planName is the plan's folder path, and the same value is passed as both path and plan.
void ProjectStructure::deletPlan(QString planName)
{
    ProjectServices::current()->removingFromWorkspace(planName, planName);
    removeInsideWorkspace(planName);
}

// Accepts the mission file's path or the folder itself: "VantrelWorkspace/Demo/Plan1/Mission.json"
// loses its file name, and a path without that part passes unchanged.
void ProjectStructure::takePlanSnapshot(QString planName, QQuickWindow *widget)
{
    takePlanFolderSnapshot(planName.remove(QStringLiteral("/Mission.json")), widget);
}

// Grabbing a Qt Quick window has to happen on the GUI thread, so this must be called there.
bool ProjectStructure::takePlanFolderSnapshot(const QString &planFolder, QQuickWindow *window)
{
    if (!window) {
        qDebug() << "ProjectStructure: no window for the snapshot of" << planFolder;
        return false;
    }
    QImage frame = window->grabWindow();
    // Some platforms (offscreen, some software-rendered ones) give Qt Quick's own grab no picture;
    // the window system still holds what the window shows.
    if (frame.isNull() && window->screen())
        frame = window->screen()->grabWindow(window->winId()).toImage();
    return savePlanSnapshot(planFolder, frame);
}

// Checks the folder first, since it can be called with any path and writes a file there.
bool ProjectStructure::savePlanSnapshot(const QString &planFolder, const QImage &frame)
{
    if (!isInsideWorkspace(planFolder)) {
        qDebug() << "ProjectStructure: no snapshot outside the workspace:" << planFolder;
        return false;
    }
    SnapshotWindow *window = SnapshotWindow::current();
    const QImage square = cropPlanSnapshot(frame, window->windowWidth(), window->windowHeight());
    // The picture is encoded in memory first, so a failed crop or encoding returns before an
    // earlier planMap.png is touched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (square.isNull() || !square.save(&buffer, "PNG"))
        return false;
    return saveFileAtomically(planFolder + QStringLiteral("/Assets/planMap.png"), png);
}

// True for folders as well as files, and false for a link whose target is missing.
bool ProjectStructure::isFileExists(QString filePath)
{
    return QFileInfo::exists(filePath);
}

void ProjectStructure::setFlightId(QString flightId)
{
    m_flightId = flightId;
}

QString ProjectStructure::getFlightId()
{
    return m_flightId;
}

// Gives a different id on each call and does not store it; existingPlanOpened passes the result to
// setFlightId.
QString ProjectStructure::getFlightIdForExistingPlan()
{
    return newFlightId();
}

// Sets only the state kept here. The file path getters follow SelectPlanBackend, which this method
// does not change.
void ProjectStructure::existingPlanOpened(const QString &planFolder)
{
    const QFileInfo plan(planFolder);
    m_planFolder = planFolder;
    // For "VantrelWorkspace/Demo/Plan1" the parent path is "VantrelWorkspace/Demo", and without
    // the root prefix the project name is "Demo".
    m_projectName = plan.path();
    m_projectName.remove(workspaceRoot() + QLatin1Char('/'));
    setFlightId(getFlightIdForExistingPlan());
    qDebug() << "Flight Id :" << m_flightId;
    // Plans saved by an older station may lack the folder.
    const QString logs = planFolder + QStringLiteral("/Logs");
    if (!QFileInfo(logs).isDir())
        QDir().mkdir(logs);
    ProjectServices::current()->planLogFileChosen(logs + QLatin1Char('/') + plan.fileName() + QLatin1Char('-')
                                                  + nowToTheSecond().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))
                                                  + QStringLiteral(".txt"));
}

// Asks SelectPlanBackend on every call, so the path follows a change of selection at once. It only
// builds text: the file need not exist.
QString ProjectStructure::currentPlanFile(const char *fileName)
{
    return SelectPlanBackend::getInstance()->getPlanName() + QLatin1Char('/') + QLatin1String(fileName);
}

QString ProjectStructure::getPlanPath() { return currentPlanFile("Mission.json"); }
QString ProjectStructure::getGeofencePath() { return currentPlanFile("Geofence.json"); }
QString ProjectStructure::getObsGeofencePath() { return currentPlanFile("ObsGeofence.json"); }
QString ProjectStructure::getCorridorPath() { return currentPlanFile("Corridor.json"); }
QString ProjectStructure::getDGCSfencePath() { return currentPlanFile("DGCAfence.json"); }
QString ProjectStructure::getPermissionArtifactListFilePath() { return currentPlanFile("PermissionArtifactList.json"); }
QString ProjectStructure::getObstacleAVFilePath() { return currentPlanFile("ObstacleAvoidanceData.json"); }
QString ProjectStructure::getRallyPointPath() { return currentPlanFile("RallyPointData.json"); }

QString ProjectStructure::getMissionStatisticsPath()
{
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    qDebug() << "getMissionStatistics" << planFolder;
    return planFolder + QStringLiteral("/MissionStatistics.json");
}

// Comes from m_planFolder, not from SelectPlanBackend as the file paths above do.
QString ProjectStructure::getPlanDirectoryPath() { return m_planFolder; }
QString ProjectStructure::getKMLFilePath() { return m_kmlFilePath; }
QString ProjectStructure::getKMLFenceFilePath() { return m_kmlFenceFilePath; }

// The length of the path list, so it counts every listed project whatever the state of its plans.
int ProjectStructure::getActiveProjectCount()
{
    qDebug() << "Project Count:" << m_projectPathList.size();
    return m_projectPathList.size();
}

QString ProjectStructure::getProjectName()
{
    qDebug() << "project name=" << m_projectName;
    return m_projectName;
}

int ProjectStructure::getProjectIndex() { return m_projectIndex; }
int ProjectStructure::getOverALLFlightsStatus() { return m_overallDoneCount; }
int ProjectStructure::getCompletedFlightCount() { return m_completedPlanCount; }
int ProjectStructure::getPlannedFlightCount() { return m_openPlanCount; }

double ProjectStructure::getCompletedFlightsMinutes()
{
    qDebug() << "Total minutes   --------------------" << m_completedMinutes;
    return m_completedMinutes;
}

QString ProjectStructure::getClientNameFromGeneralSetFile() { return m_settingsClientName; }

// Only the top level of the settings decides: "[...]" gives 1, while "{...}", invalid JSON, a
// missing file or a refused name gives 0. A 0 therefore does not prove that the project has
// new-form settings.
int ProjectStructure::checkVersion(QString generalSettingsFileName2)
{
    const QString projectPath = projectFolderOf(generalSettingsFileName2);
    if (projectPath.isEmpty())
        return 0;
    const QString settingsFile = projectPath + QLatin1Char('/') + kProjectSettings;
    qDebug() << "settingsFile" << settingsFile;
    if (!QFileInfo::exists(settingsFile))
        return 0;
    if (QJsonDocument::fromJson(readWhole(settingsFile)).isArray()) {
        qDebug() << "this is array";
        return 1;
    }
    return 0;
}

// Takes the project folder's path, where checkVersion takes a name. A missing file leaves
// m_settingsDateTime as it was; a file that is there always replaces it.
void ProjectStructure::readOldProjectGeneralSettingsFile(QString projectPath)
{
    const QString settingsFile = projectPath + QLatin1Char('/') + kProjectSettings;
    qDebug() << "Old to New settingsFile" << settingsFile;
    if (!QFileInfo::exists(settingsFile))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(readWhole(settingsFile));
    if (doc.isArray())
        qDebug() << "this is array";
    const QJsonArray elements = doc.array();
    // The last element of the array supplies the date. When the array is empty, the file is no
    // array or a key is missing, the chained lookups yield an empty string.
    const QJsonObject last = elements.isEmpty() ? QJsonObject() : elements.last().toObject();
    qDebug() << "Read data from GeneralProjectSettings" << last << elements.size();
    m_settingsDateTime =
        last.value(QStringLiteral("ProjectDetails")).toObject().value(QStringLiteral("Date and Time")).toString();
}
