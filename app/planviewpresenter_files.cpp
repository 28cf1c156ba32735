// PlanViewPresenter: storing and opening plans of every type, the project browser's lists, KML
// import and export, and the download of the vehicle's mission.

#include "app/planviewpresenter.h"
#include "app/gpsupdate.h"

#include "app/mainwindowglobalcontext.h"
#include "app/projecthomepresenter.h"
#include "app/settingshandler.h"
#include "base/pathname.h"
#include "base/plantype.h"
#include "base/savefile.h"
#include "base/units.h"
#include "base/worldlimits.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "mission/kmldocument.h"
#include "mission/missionstatistics.h"
#include "mission/planlanding.h"
#include "mission/selectplanbackend.h"
#include "mission/selectplanmodel.h"
#include "mission/verticalplangeneration.h"
#include "mission/filemissionopen.h"
#include "project/fileopenwrapper.h"
#include "project/projectmodel.h"
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "sync/teamplanrights.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// Joins the parts without looking at them: a project called ".." would lead out of the workspace.
// Names typed by the operator therefore pass nameRefusal or isSafePathName before they get here.
QString projectFolder(const QString &project)
{
    return ProjectStructure::workspaceRoot() + QLatin1Char('/') + project;
}

// A plan folder of the workspace; a link that leads out of it is no plan of the workspace.
bool isStoredPlanFolder(const QString &planFolder)
{
    return QFileInfo(planFolder).isDir() && isStrictlyInsideFolder(planFolder, ProjectStructure::workspaceRoot());
}

// Plans laid by a generator. When one is opened, openPlanFolder also reads its DGCAfence.json and
// hands the fence rows to the pattern creator, which the other types do not need.
bool isPatternPlan(int type)
{
    return type == PlanType::Survey || type == PlanType::Spraying || type == PlanType::Corridor;
}

QString planTypeName(int type)
{
    switch (type) {
    case PlanType::Survey:
        return PlanViewPresenter::tr("Survey");
    case PlanType::Spraying:
        return PlanViewPresenter::tr("Spraying");
    case PlanType::Vertical:
        return PlanViewPresenter::tr("Vertical");
    case PlanType::Kml:
        return PlanViewPresenter::tr("KML");
    case PlanType::Corridor:
        return PlanViewPresenter::tr("Corridor");
    case PlanType::Circular:
        return PlanViewPresenter::tr("Circular");
    case PlanType::FromVehicle:
        return PlanViewPresenter::tr("Downloaded");
    // Hand-planned missions come through here, and so does a type number this switch does not
    // know.
    default:
        return PlanViewPresenter::tr("Waypoint");
    }
}

// Why a name that becomes a folder is refused; empty when it is accepted.
QString nameRefusal(const QString &name, const QString &what)
{
    if (name.isEmpty())
        return PlanViewPresenter::tr("Name the %1.").arg(what);
    if (!isSafePathName(name))
        return PlanViewPresenter::tr("A %1 name cannot be \".\" or \"..\" nor hold \"/\" or \"\\\".").arg(what);
    return QString();
}

// Why the mission file of a plan folder cannot be opened; empty when it holds waypoints.
// The points of a plan file that no vehicle could fly: empty when every one is in the world.
QString pointsRefusal(const QJsonArray &points, const QString &planName)
{
    // The count is bounded before the loop, so an oversized list is refused without walking
    // through it.
    if (points.size() > WorldLimits::kMaxMissionItems)
        return PlanViewPresenter::tr("Plan \"%1\" holds %2 points; a mission holds at most %3.")
            .arg(planName)
            .arg(points.size())
            .arg(WorldLimits::kMaxMissionItems);
    for (int i = 0; i < points.size(); ++i) {
        const QJsonObject point = points.at(i).toObject();
        const QJsonValue alt = point.value(QStringLiteral("alt"));
        const QJsonValue speed = point.value(QStringLiteral("speed"));
        // A text would read as 0, a point at 0, 0 or on the ground; the position is required.
        for (const char *key : {"lat", "lon", "alt", "speed"}) {
            const QJsonValue value = point.value(QLatin1String(key));
            // Latitude and longitude must be present as numbers. Altitude and speed may be
            // missing, but not hold something else: a point without "alt" passes, while "alt":
            // "50" or "alt": null is refused, since null is not the same as undefined.
            const bool optional = qstrcmp(key, "alt") == 0 || qstrcmp(key, "speed") == 0;
            if (!value.isDouble() && !(optional && value.isUndefined()))
                return PlanViewPresenter::tr("Point %1 of plan \"%2\" has no number as its \"%3\".")
                    .arg(i + 1)
                    .arg(planName, QLatin1String(key));
        }
        const bool inWorld = WorldLimits::validPosition(point.value(QStringLiteral("lat")).toDouble(),
                                                        point.value(QStringLiteral("lon")).toDouble())
                             && (alt.isUndefined() || WorldLimits::validAltitudeMeters(alt.toDouble()))
                             && (speed.isUndefined() || std::isfinite(speed.toDouble()));
        if (!inWorld)
            return PlanViewPresenter::tr("Point %1 of plan \"%2\" lies outside the world (latitude, longitude or "
                                         "altitude out of range).")
                .arg(i + 1)
                .arg(planName);
    }
    return QString();
}

// A plan file checked whole before anything of it is loaded: its size before it is parsed, then
// its points.
QString planFileRefusal(const QString &path, const QString &planName, bool required)
{
    QFile file(path);
    // A missing file is a fault only for the mission itself. Side files are optional, and with
    // required false their absence gives no refusal.
    if (!file.exists())
        return required ? PlanViewPresenter::tr("Plan \"%1\" has no mission file.").arg(planName) : QString();
    if (file.size() > WorldLimits::kMaxPlanFileBytes)
        return PlanViewPresenter::tr("The file %1 of plan \"%2\" is too large to be a plan (%3 MB).")
            .arg(QFileInfo(path).fileName(), planName)
            .arg(file.size() / (1024 * 1024));
    if (!file.open(QIODevice::ReadOnly))
        return PlanViewPresenter::tr("The mission file of plan \"%1\" cannot be read.").arg(planName);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (document.isNull())
        return PlanViewPresenter::tr("The mission file of plan \"%1\" is damaged (%2).").arg(planName, error.errorString());
    // A file of another shape, without a "waypoints" array, gives an empty array here and no
    // error. That refuses a required file on the next test, while an optional one passes with no
    // points to check.
    const QJsonArray points = document.object().value(QStringLiteral("waypoints")).toArray();
    if (required && points.isEmpty())
        return PlanViewPresenter::tr("Plan \"%1\" holds no waypoints.").arg(planName);
    return pointsRefusal(points, planName);
}

// Callers run this before they touch the plan on the map or write anything, so a refused plan
// changes nothing. Corridor.json is checked whenever it exists, whatever the plan's type, because
// the type is not known until the statistics are read.
QString missionFileRefusal(const QString &planFolder, const QString &planName)
{
    const QString refused = planFileRefusal(planFolder + QStringLiteral("/Mission.json"), planName, true);
    if (!refused.isEmpty())
        return refused;
    return planFileRefusal(planFolder + QStringLiteral("/Corridor.json"), planName, false);
}

// The direction arrows of a plan whose rows are flown as they stand (a KML path, a downloaded
// mission); the waypoint list draws them itself only for hand-planned missions.
void drawArrowsAlongRows()
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    QList<QGeoCoordinate> points;
    // Works on the rows as they stand, so callers fill the list first and call this last. With no
    // rows the old arrows are cleared and an empty path is passed on.
    for (int i = 0; i < list.getListCount(); ++i)
        points.append(QGeoCoordinate(list.getLatitudeFromList(i), list.getLongitudeFromList(i)));
    context->m_missionDirection.clearSurveyMidCoord();
    context->m_missionDirection.calcMidCoordinates(points);
}

bool usablePosition(const QGeoCoordinate &c)
{
    return FlyViewPresenter::isValidCoordinate(c.latitude(), c.longitude());
}

// Why a stored plane plan's landing cannot be flown (the plan files as they are on disk); empty
// when it can or the plan is not a plane's.
QString storedLandingRefusal(const QString &planFolder, const QString &planName)
{
    // Reads the files directly and not through the shared readers, so the plan being edited keeps
    // its settings, its landing and its rows while a stored one is examined.
    QFile statistics(planFolder + QStringLiteral("/MissionStatistics.json"));
    // A file that does not exist has size 0 and then fails to open, so it ends here as well:
    // without statistics the vehicle class is not known and no landing is judged.
    if (statistics.size() > WorldLimits::kMaxPlanFileBytes || !statistics.open(QIODevice::ReadOnly))
        return QString();
    // Each step of this chain falls back to an empty value when its key is absent or the array is
    // empty, so a file of another shape gives an empty object and no crash.
    const QJsonObject entry = QJsonDocument::fromJson(statistics.readAll())
                                  .object()
                                  .value(QStringLiteral("missionStatistics"))
                                  .toArray()
                                  .at(0)
                                  .toObject();
    if (!VehicleTypeManager::isPlaneClass(entry.value(QStringLiteral("vehicleType")).toString()))
        return QString();
    // The keys passed in, "landLatitue" included, must match the stored ones letter for letter: a
    // key that is not found reads as 0 without any error.
    auto point = [&](const char *lat, const char *lon) {
        return QGeoCoordinate(entry.value(QLatin1String(lat)).toDouble(), entry.value(QLatin1String(lon)).toDouble());
    };
    QList<QGeoCoordinate> plan;
    // No size test is needed here, as exportPlanKml has already put this file through
    // missionFileRefusal. If it cannot be opened now, the landing is checked against an empty list
    // of points.
    QFile mission(planFolder + QStringLiteral("/Mission.json"));
    if (mission.open(QIODevice::ReadOnly)) {
        const QJsonArray points =
            QJsonDocument::fromJson(mission.readAll()).object().value(QStringLiteral("waypoints")).toArray();
        for (const QJsonValue &v : points)
            plan.append(QGeoCoordinate(v.toObject().value(QStringLiteral("lat")).toDouble(),
                                       v.toObject().value(QStringLiteral("lon")).toDouble()));
    }
    // Stored as the settings showed it; in metres by the unit the file records.
    const int shown = SettingsHandler::getInstance()->getDistanceUnit();
    const double approachMeters =
        Units::distanceToMeters(MissionStatistics::storedDistance(entry, "landAltitude", shown), shown);
    const PlaneLanding::Problem problem = PlaneLanding::check(
        point("landLatitue", "landLongitude"), point("landAltLatitue", "landAltLongitude"), approachMeters, plan);
    if (problem == PlaneLanding::Problem::None)
        return QString();
    return PlanViewPresenter::tr("Plan \"%1\" is a plane's plan whose landing cannot be flown; open it and set its "
                                 "landing and approach points and the approach altitude, then save it again.")
        .arg(planName);
}

} // namespace

// ---------------------------------------------------------------------------
// Saving

QString PlanViewPresenter::checkPlanNames(const QString &project, const QString &plan) const
{
    // Names are trimmed first, so one made only of spaces counts as empty. The project is judged
    // before the plan, and only the first refusal is returned.
    const QString refused = nameRefusal(project.trimmed(), tr("project"));
    return refused.isEmpty() ? nameRefusal(plan.trimmed(), tr("plan")) : refused;
}

// True only when saving would overwrite a plan other than the open one. Saving the open plan under
// its own names is no replacement, names that savePlan would refuse give false, and a folder
// without a Mission.json does not count as a stored plan.
bool PlanViewPresenter::saveReplacesStoredPlan(const QString &project, const QString &plan) const
{
    const QString projectName = project.trimmed();
    const QString planName = plan.trimmed();
    if (!checkPlanNames(projectName, planName).isEmpty())
        return false;
    if (projectName == m_currentProject && planName == m_currentPlan)
        return false;
    return QFileInfo::exists(projectFolder(projectName) + QLatin1Char('/') + planName + QStringLiteral("/Mission.json"));
}

// Runs in three stages. The refusals come first and write nothing to disk; then the folder is made
// and the shared selection pointed at it; then the files are written, the two required ones before
// the side files. The current names change only after both required files are stored. The text
// returned is the message that answer has just set.
QString PlanViewPresenter::savePlan(const QString &project, const QString &plan)
{
    const QString projectName = project.trimmed();
    const QString planName = plan.trimmed();
    const QString refused = checkPlanNames(projectName, planName);
    if (!refused.isEmpty()) {
        answer(false, refused);
        return m_message;
    }
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    // An area without rows is a usual half-way state, so it gets its own message telling the
    // operator to generate the pattern.
    if (list.getListCount() == 0) {
        answer(false, surveyVertexCount() > 0 ? tr("Generate the pattern before saving; an area alone is no plan.")
                                              : tr("The plan has no waypoints to save."));
        return m_message;
    }
    // Rebuilds the rows of a generated plan from its generator; a pattern without points is no plan.
    if (list.npntUpdateWaypointUpload() == 0) {
        answer(false, tr("The pattern has no points to save; generate it again."));
        return m_message;
    }
    // A stored plan is flown as stored: one whose landing cannot be flown is not stored.
    const QString landingRefused = landingRefusal();
    if (!landingRefused.isEmpty()) {
        answer(false, tr("The plan was not saved. %1").arg(landingRefused));
        return m_message;
    }
    // The plan keeps the vehicle it is made for (a waypoint plan sets none of its own).
    SettingsHandler *planSettings = SettingsHandler::getInstance();
    if (planSettings->getVehicleTypeSetFromUI().isEmpty())
        planSettings->setVehicleTypeFromUI(m_vehicleType);

    const QString folder = projectFolder(projectName);
    const QString planFolder = folder + QLatin1Char('/') + planName;
    // In team mode a new plan needs the team's create right, a stored one its edit right.
    const QString teamRefusal = TeamPlanRights::refusal(
        isStoredPlanFolder(planFolder) ? TeamPlanRights::Edit : TeamPlanRights::Create, projectName, planName);
    if (!teamRefusal.isEmpty()) {
        answer(false, teamRefusal);
        return m_message;
    }
    ProjectStructure *projects = ProjectStructure::getInstance();
    projects->createWorkspaceDirectory();
    // Three cases: a missing project folder is made together with the plan folder, an existing
    // project gets only the plan folder, and when both exist nothing is made, made stays true and
    // the files below overwrite the stored ones.
    bool made = true;
    if (!QFileInfo(folder).isDir())
        made = projects->createProjectDirectoryPlan(projectName, planName) == 1;
    else if (!QFileInfo(planFolder).isDir())
        made = projects->createPlan1(folder, planName) == 1;
    // The folder itself is looked for as well as the result codes, because each write below
    // depends on it.
    if (!made || !QFileInfo(planFolder).isDir()) {
        answer(false, tr("Could not make the plan folder \"%1\".").arg(planFolder));
        return m_message;
    }
    // The three setters take different things: setPlan the bare plan name, setPlanName the full
    // path of the plan folder, setProjectName the path of the project folder. suggestedPlanFolder
    // and suggestedKmlFile read the path back through getPlanName.
    SelectPlanBackend *current = SelectPlanBackend::getInstance();
    current->setPlan(planName);
    current->setPlanName(planFolder);
    current->setProjectName(folder);

    auto file = [&](const char *name) { return planFolder + QLatin1Char('/') + QLatin1String(name); };
    // Without its statistics the mission would reopen as another plan type: both are required.
    if (!MissionStatistics::getInstance()->saveMissionStatistics(file("MissionStatistics.json"))) {
        answer(false, tr("Could not write \"%1\"; the plan was not saved.").arg(file("MissionStatistics.json")));
        return m_message;
    }
    if (!list.saveFile(file("Mission.json"), SettingsHandler::getInstance()->getCameraAction())) {
        answer(false, tr("Could not write \"%1\"; the plan was not saved.").arg(file("Mission.json")));
        return m_message;
    }
    // A side file that was not written leaves the mission stored; the operator learns which.
    QStringList failed;
    // The corridor file is written for every plan type, because the call stands first in the
    // condition below, but a failure is reported only for a corridor. With the two operands
    // swapped the other types would no longer write it.
    const bool corridor = SettingsHandler::getInstance()->getMissionPlanType() == PlanType::Corridor;
    if (!list.saveCorridorFile(file("Corridor.json")) && corridor)
        failed << QStringLiteral("Corridor.json");
    if (!context->m_geoFencePolygon.saveGeofenceData(file("Geofence.json")))
        failed << QStringLiteral("Geofence.json");
    if (!context->m_geoFencePolygon.saveDGCAFence(file("DGCAfence.json")))
        failed << QStringLiteral("DGCAfence.json");
    if (!context->m_geoFencePolygon.saveObsPolygonGeofenceData(file("ObsGeofence.json")))
        failed << QStringLiteral("ObsGeofence.json");
    if (!context->m_rallyPoint.saveRallyPoint(file("RallyPointData.json")))
        failed << QStringLiteral("RallyPointData.json");
    if (!context->m_mapCircleModel.saveObstacleAVData(file("ObstacleAvoidanceData.json")))
        failed << QStringLiteral("ObstacleAvoidanceData.json");

    // From here on this is the open plan: saving it again under these names no longer counts as a
    // replacement, and a plan file opened from elsewhere is copied into this project.
    m_currentProject = projectName;
    m_currentPlan = planName;
    emit currentPlanChanged();
    // The mission is stored even when a side file failed, so planSaved is emitted on this path
    // too, although the answer is false and names the files that are missing.
    if (!failed.isEmpty()) {
        answer(false, tr("Plan \"%1\" saved, but %2 could not be written.").arg(planName, failed.join(QStringLiteral(", "))));
        emit planSaved();
        return m_message;
    }
    answer(true, tr("%1 plan \"%2\" saved in project \"%3\".")
                     .arg(planTypeName(SettingsHandler::getInstance()->getMissionPlanType()), planName, projectName));
    emit planSaved();
    return m_message;
}

// ---------------------------------------------------------------------------
// Opening

QString PlanViewPresenter::openPlan(const QString &project, const QString &plan)
{
    // The checks below run from cheap to costly, and all of them come before openPlanFolder, so a
    // plan that is refused leaves the one on the map as it was.
    const QString projectName = project.trimmed();
    const QString planName = plan.trimmed();
    if (!checkPlanNames(projectName, planName).isEmpty()) {
        answer(false, tr("Pick a project and a plan to open."));
        return m_message;
    }
    const QString planFolder = projectFolder(projectName) + QLatin1Char('/') + planName;
    if (!isStoredPlanFolder(planFolder)) {
        answer(false, tr("There is no plan \"%1\" in project \"%2\".").arg(planName, projectName));
        return m_message;
    }
    // An older station's files read as no plan at all: the project is converted first.
    if (ProjectHomePresenter::needsConversion(projectName)) {
        answer(false, ProjectHomePresenter::incompatibleText());
        return m_message;
    }
    const QString refused = missionFileRefusal(planFolder, planName);
    if (!refused.isEmpty()) {
        answer(false, refused);
        return m_message;
    }
    // This clears the map before it loads, so nothing after it may refuse the plan.
    openPlanFolder(planFolder);
    // Its flights are new flights: notices, logs and live tracking carry a flight id of their own.
    ProjectStructure::getInstance()->existingPlanOpened(planFolder);
    m_currentProject = projectName;
    m_currentPlan = planName;
    // openPlanFolder sets the plan's name and folder in the shared selection but not the project,
    // so that is completed here.
    SelectPlanBackend::getInstance()->setProjectName(projectFolder(projectName));
    // Emitted after the names and the selection are set, so a listener that asks for the current
    // plan gets the new one.
    emit currentPlanChanged();
    emit planOpened();
    answer(true, tr("%1 plan \"%2\" opened.")
                     .arg(planTypeName(SettingsHandler::getInstance()->getMissionPlanType()), planName));
    return m_message;
}

namespace {

// The plan files that travel with a mission file when it is copied into the workspace.
const char *const kPlanSideFiles[] = {"MissionStatistics.json", "Corridor.json", "Geofence.json", "DGCAfence.json",
                                      "ObsGeofence.json", "RallyPointData.json", "ObstacleAvoidanceData.json"};

// The project a plan from outside the workspace is copied into when no project is open.
const char *const kImportProject = QT_TRANSLATE_NOOP("PlanViewPresenter", "Imported plans");

// The bytes of a plan file, within the plan-file size bound; empty with the reason otherwise.
QByteArray boundedPlanFile(const QString &path, QString *refusal)
{
    // The reason is written only on failure. Callers start with an empty text and test that, not
    // the bytes, because an empty file also gives an empty result.
    QFile file(path);
    if (file.size() > WorldLimits::kMaxPlanFileBytes) {
        *refusal = PlanViewPresenter::tr("The file \"%1\" is too large to be a plan (%2 MB).")
                       .arg(QFileInfo(path).fileName())
                       .arg(file.size() / (1024 * 1024));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *refusal = PlanViewPresenter::tr("\"%1\" cannot be read.").arg(path);
        return {};
    }
    // Read no further than the bound, whatever the file grew to since its size was taken.
    return file.read(WorldLimits::kMaxPlanFileBytes);
}

} // namespace

// The map must show a stored plan and its folder must still be on disk; if either fails, the file
// dialog starts at the workspace root.
QString PlanViewPresenter::suggestedPlanFolder() const
{
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    if (!m_currentPlan.isEmpty() && QFileInfo(planFolder).isDir())
        return fileUrlText(QFileInfo(planFolder).absoluteFilePath());
    return fileUrlText(QFileInfo(ProjectStructure::workspaceRoot()).absoluteFilePath());
}

// A file inside a stored plan opens that plan where it lies. Any other file is copied into the
// workspace as a new plan and then opened through openPlan, so both ways pass the same checks. The
// whole source is read and checked before a folder is made.
QString PlanViewPresenter::openPlanFile(const QString &file)
{
    const QString path = FileOpenWrapper::pathFromDialog(file.trimmed());
    // Reports the refusal and hands back the same text, so each check below can end the method in
    // one statement.
    auto refuse = [this](const QString &text) {
        answer(false, text);
        return m_message;
    };
    if (path.isEmpty())
        return refuse(tr("Choose a plan file to open."));
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(tr("There is no file \"%1\".").arg(path));
    if (!info.isFile() || !info.isReadable())
        return refuse(tr("\"%1\" cannot be read.").arg(path));

    // A file of a stored plan opens that plan.
    const QString root = ProjectStructure::workspaceRoot();
    if (isStrictlyInsideFolder(info.absoluteFilePath(), root)) {
        // The file may be any file of the plan, but it must lie exactly two folders below the
        // root. Root/Farm/North/Geofence.json gives plan North of project Farm.
        // Root/Farm/notes.json makes the root itself the project folder, whose parent is not the
        // root, and is refused. Canonical paths are compared so that links do not disturb the
        // match.
        const QFileInfo planFolder(info.canonicalPath());
        const QFileInfo projectFolder(planFolder.canonicalPath());
        if (projectFolder.canonicalPath() != QFileInfo(root).canonicalFilePath() || !isStoredPlanFolder(planFolder.filePath()))
            return refuse(tr("\"%1\" lies in the workspace but in no plan of it.").arg(path));
        return openPlan(projectFolder.fileName(), planFolder.fileName());
    }

    // Any other file becomes a new plan named after it (after its folder for a plan's "Mission.json").
    const bool planFolderFile = info.fileName().compare(QLatin1String("Mission.json"), Qt::CaseInsensitive) == 0;
    // North/Mission.json gives "North", since the file name says nothing about the plan. A file
    // called field.v2.json gives "field.v2", because only the last suffix is cut off.
    const QString baseName = planFolderFile ? info.absoluteDir().dirName() : info.completeBaseName();
    const QString named = nameRefusal(baseName, tr("plan"));
    if (!named.isEmpty())
        return refuse(tr("The file's name cannot name a plan: %1").arg(named));
    const QString refused = planFileRefusal(path, baseName, true);
    if (!refused.isEmpty())
        return refuse(refused);
    QString reason;
    const QByteArray mission = boundedPlanFile(path, &reason);
    if (!reason.isEmpty())
        return refuse(reason);
    // A plan folder's other files come along, each checked as the plan reader checks it.
    QList<QPair<QString, QByteArray>> files{{QStringLiteral("Mission.json"), mission}};
    // Only a file called Mission.json brings its neighbours along. For a file of any other name,
    // the files beside it need not belong to it.
    if (planFolderFile) {
        for (const char *name : kPlanSideFiles) {
            const QString side = info.absoluteDir().filePath(QLatin1String(name));
            if (!QFileInfo(side).isFile())
                continue;
            const QString sideRefused = planFileRefusal(side, baseName, false);
            // Of the side files only Corridor.json is refused for its contents. The others need
            // only be readable and within the size bound, which boundedPlanFile tests next.
            if (qstrcmp(name, "Corridor.json") == 0 && !sideRefused.isEmpty())
                return refuse(sideRefused);
            const QByteArray bytes = boundedPlanFile(side, &reason);
            if (!reason.isEmpty())
                return refuse(reason);
            files.append({QLatin1String(name), bytes});
        }
    }

    // The open project's folder may have been removed since, so it is used only while it exists;
    // otherwise the copy goes into the import project, which is made below when needed.
    const QString project = !m_currentProject.isEmpty() && QFileInfo(projectFolder(m_currentProject)).isDir()
                                ? m_currentProject
                                : tr(kImportProject);
    // A name taken already gets a number: nothing stored is replaced.
    QString planName = baseName;
    // Tries the plain name first, then counts up from 2: with "North" and "North 2" both stored,
    // the copy becomes "North 3".
    for (int n = 2; QFileInfo::exists(projectFolder(project) + QLatin1Char('/') + planName); ++n)
        planName = tr("%1 %2").arg(baseName).arg(n);
    // Tested again because the project name and the numbered plan name were put together after the
    // first check.
    if (!checkPlanNames(project, planName).isEmpty())
        return refuse(checkPlanNames(project, planName));
    const QString teamRefusal = TeamPlanRights::refusal(TeamPlanRights::Create, project, planName);
    if (!teamRefusal.isEmpty())
        return refuse(teamRefusal);

    ProjectStructure *projects = ProjectStructure::getInstance();
    projects->createWorkspaceDirectory();
    const QString folder = projectFolder(project);
    const QString planFolder = folder + QLatin1Char('/') + planName;
    const bool made = QFileInfo(folder).isDir() ? projects->createPlan1(folder, planName) == 1
                                                : projects->createProjectDirectoryPlan(project, planName) == 1;
    if (!made || !isStoredPlanFolder(planFolder))
        return refuse(tr("Could not make the plan folder \"%1\".").arg(planFolder));
    // Either all files arrive or the folder goes again. It was made by this call under a name that
    // was free, so removing it takes no earlier plan with it.
    for (const auto &entry : qAsConst(files)) {
        QString error;
        if (!saveFileAtomically(planFolder + QLatin1Char('/') + entry.first, entry.second, &error)) {
            // A half-copied plan would open as another one: it goes again.
            QDir(planFolder).removeRecursively();
            return refuse(tr("Could not write \"%1\" (%2); the plan was not copied.").arg(entry.first, error));
        }
    }
    // openPlan returns a text on success and on refusal alike, so success is read from the current
    // names it sets. If they are not the new ones, its own message is passed on.
    const QString opened = openPlan(project, planName);
    if (m_currentPlan != planName || m_currentProject != project)
        return opened;
    answer(true, tr("\"%1\" copied into project \"%2\" as plan \"%3\" and opened.").arg(info.fileName(), project, planName));
    return m_message;
}

// Expects a folder that missionFileRefusal has accepted: it clears the current plan at once and
// cannot restore it. The order of loading is fixed by what depends on what: statistics and
// landing, then the mission rows, rally points, fence and obstacles, and last the side panel,
// which shows the result.
QString PlanViewPresenter::openPlanFolder(const QString &planFolder)
{
    const PlanChangeBatch batch(this);
    clearPlan();
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    PathController &path = context->m_pathController;
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Obstacles of the previous plan do not carry over into one stored without any.
    context->m_obstaclePolygon.clearObstacleData();
    context->m_mapCircleModel.clearMapCircleModel();

    SelectPlanBackend::getInstance()->setPlan(QFileInfo(planFolder).fileName());
    SelectPlanBackend::getInstance()->setPlanName(planFolder);
    auto file = [&](const char *name) { return planFolder + QLatin1Char('/') + QLatin1String(name); };

    // The plan type, the defaults and the generators' values first: the readers branch on them.
    MissionStatistics::getInstance()->readMissionStatistics(QString());
    // The stored landing is where the plan lands, before its rows come in and would propose one.
    PlanLanding::getInstance()->adoptStored();
    const int type = settings->getMissionPlanType();
    // The panels plan for the vehicle the plan was made for.
    const int vehicle = QStringList{QStringLiteral("QuadCopter"), QStringLiteral("Plane"), QStringLiteral("QuadPlane")}
                            .indexOf(settings->getVehicleTypeSetFromUI());
    // The place in the list is the number applyVehicleType takes: QuadCopter 0, Plane 1, QuadPlane
    // 2. An empty or unknown name gives -1 and leaves the vehicle as it is.
    if (vehicle >= 0) {
        m_vehicleChosen = true;
        applyVehicleType(vehicle);
    }
    // A stored 0 counts as no value, so the default in use stays. The format drops needless zeros:
    // 50.0 becomes "50" and 12.5 stays "12.5".
    if (settings->getFlightAltitude() > 0)
        m_defaultAltitude = QString::number(settings->getFlightAltitude(), 'g', 6);
    if (settings->getFlightSpeed() > 0)
        m_defaultSpeed = QString::number(settings->getFlightSpeed(), 'g', 6);
    emit defaultsChanged();

    FileOpenWrapper reader;
    reader.readFileName(file("Mission.json"));
    reader.readJsonFile();
    // A corridor has two point lists, its mission rows and the line in Corridor.json. The line is
    // opened before addOpenPath takes up the rows.
    if (type == PlanType::Corridor) {
        reader.readCorridorFileName(file("Corridor.json"));
        reader.readCorridorPlanJsonFile();
        path.openCorridorPath();
    }
    path.addOpenPath();
    // The arrows of a survey or spraying plan follow the generator's own waypoints, because the
    // rows of the list need not hold them all. Circular and corridor plans get neither the path
    // redraw nor the arrows here.
    if (type == PlanType::Survey || type == PlanType::Spraying) {
        context->m_missionDirection.clearSurveyMidCoord();
        context->m_missionDirection.calcMidCoordinates(SurveyPatternCreator::getInstance()->surveyWaypointList());
    } else if (type != PlanType::Circular && type != PlanType::Corridor) {
        redrawWaypointPath();
        if (type != PlanType::Waypoints)
            drawArrowsAlongRows();
    }
    emit path.geopathChanged();

    // The rally reader drops the bounding polygon of the plan before it: it goes before the fence.
    context->m_rallyPoint.readRallyPointJsonFile(file("RallyPointData.json"));

    // One reader serves both fence files, so each reading needs its file name set just before it.
    // The first file is put to use by openGeofencePath before the second one is read.
    if (isPatternPlan(type) && QFileInfo::exists(file("DGCAfence.json"))) {
        reader.readGeofenceFileName(file("DGCAfence.json"));
        reader.readGeofenceJsonFile();
        path.openGeofencePath();
    }
    reader.readGeofenceFileName(file("Geofence.json"));
    if (QFileInfo::exists(file("Geofence.json")) || QFileInfo::exists(file("DGCAfence.json"))) {
        reader.readGeofenceJsonFile();
        context->m_geoFencePolygon.addGeofenceIntoAssest(FileMissionOpen::getInstance()->m_geofenceVertices);
        path.openGeofencePathToEdit();
    }
    // Has to follow the fence readers above: the creator is given the rows that the fence polygon
    // holds at this moment.
    if (isPatternPlan(type)) {
        SurveyPatternCreator::getInstance()->setFenceRowList(context->m_geoFencePolygon.getGeoFenceListData());
        SurveyPatternController::getInstance()->calcMidpointsOfSurveyPolylines();
    }

    // A plan without these files simply ends up without obstacles, since those of the previous
    // plan were cleared at the top.
    if (QFileInfo::exists(file("ObsGeofence.json"))) {
        reader.readObsGeofenceFileName(file("ObsGeofence.json"));
        reader.readObsGeofenceJsonFile();
    }
    if (QFileInfo::exists(file("ObstacleAvoidanceData.json")))
        context->m_mapCircleModel.readObstacleAVDataFile(file("ObstacleAvoidanceData.json"));

    // The side panel of the opened plan's kind shows its rows and figures.
    if (type == PlanType::Survey) {
        restoreOpenedSurvey();
        setTool(SurveyTool);
        setPattern(SurveyPattern);
    } else if (type == PlanType::Spraying || type == PlanType::Corridor) {
        restoreOpenedPattern(type);
        setTool(SurveyTool);
    } else if (type == PlanType::Circular) {
        setTool(CircularTool);
    } else if (type == PlanType::Waypoints && VerticalPlanGeneration::getInstance()->getVerticalPlanFlag() != 0) {
        // A vertical plan arrives here with the type Waypoints and is told apart by the flag
        // alone, so this test must stand before the plain waypoint one, which would otherwise take
        // it.
        setTool(VerticalTool);
    } else if (type == PlanType::Waypoints || type == PlanType::Kml || type == PlanType::FromVehicle) {
        setTool(WaypointTool);
    }
    emit planChanged();
    return planFolder;
}

// With fewer than two generated points there is no lane to describe, so the survey is left as not
// generated and its figures are not worked out.
void PlanViewPresenter::restoreOpenedSurvey()
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    if (creator->surveyWaypointList().size() < 2)
        return;
    // The footprint, lane spacing and ground sampling come back from the camera values stored
    // with the plan, so the figures are those of the plan as it was generated.
    MissionStatistics *stored = MissionStatistics::getInstance();
    // Must run before updateSurveyStatistics below, so that the figures rest on this plan's camera
    // and not on the one used before it.
    creator->calcImageFootprint(stored->getCameraSensorWidth(), stored->getCameraSensorHeight(),
                                stored->getImageFrontOverlap(), stored->getImageSideOverlap(),
                                stored->getCameraFocalLength(), stored->getSurveyAltitude(),
                                stored->getCameraImageWidth(), stored->getCameraImageHeight());
    // Without this mark the opened plan would count as an area without a pattern, and
    // surveyParametersOfPlan would offer the defaults in place of the plan's own values.
    m_surveyGenerated = true;
    restoreOvershootSides();
    updateSurveyStatistics();
}

// Starts from the defaults and overwrites them key by key, so a parameter without a line below
// keeps its default. Before a survey is generated the defaults are returned unchanged.
QVariantMap PlanViewPresenter::surveyParametersOfPlan() const
{
    QVariantMap p = defaultSurveyParameters();
    if (!surveyGenerated())
        return p;
    auto text = [](double v) { return QString::number(v, 'g', 6); };
    SurveyPatternCreator *survey = SurveyPatternCreator::getInstance();
    p.insert(QStringLiteral("frontOverlap"), text(survey->getImageFrontOverLap()));
    p.insert(QStringLiteral("sideOverlap"), text(survey->getImageSideOverLap()));
    p.insert(QStringLiteral("sensorWidth"), text(survey->getSensorWidth()));
    p.insert(QStringLiteral("sensorHeight"), text(survey->getSensorHeight()));
    p.insert(QStringLiteral("focalLength"), text(survey->getSensorFocalLength()));
    p.insert(QStringLiteral("imageWidth"), text(survey->getImageWidth()));
    p.insert(QStringLiteral("imageHeight"), text(survey->getImageHeight()));
    p.insert(QStringLiteral("angle"), text(survey->getTurnAroundAngle()));
    // Unlike its neighbours this value comes from the stored statistics and not from the creator,
    // so opening a plan must have read them first.
    p.insert(QStringLiteral("turnaround"), text(MissionStatistics::getInstance()->storedTurnaroundDistance()));
    p.insert(QStringLiteral("entry"), survey->getEntryPoint());
    return p;
}

QStringList PlanViewPresenter::projectNames() const
{
    // Lists the folders on disk at each call, so a project made or removed outside the program
    // shows up without any reloading.
    return QDir(ProjectStructure::workspaceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList PlanViewPresenter::planNames(const QString &project) const
{
    // The name becomes part of a path, and ".." would list folders outside the workspace; such a
    // name gives an empty list.
    if (!isSafePathName(project))
        return {};
    return QDir(projectFolder(project)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// ---------------------------------------------------------------------------
// Project browser

QVariantList PlanViewPresenter::projectList()
{
    // The shared project list is filled here and read just below, so skipping this call would
    // return whatever an earlier load left in it.
    ProjectStructure::getInstance()->loadProjects();
    QVariantList projects;
    for (QObject *entry : ProjectModelHelper::getInstance()->dataList()) {
        const ProjectModel *project = qobject_cast<ProjectModel *>(entry);
        if (!project)
            continue;
        projects.append(QVariantMap{{QStringLiteral("name"), project->name()},
                                    {QStringLiteral("client"), project->clientName()},
                                    {QStringLiteral("created"), project->projCreationDateTime()},
                                    // The workspace listing stores the open plans under "completed"
                                    // and the flown ones under "planned".
                                    {QStringLiteral("planned"), project->completedFlights()},
                                    {QStringLiteral("completed"), project->plannedFlights()}});
    }
    return projects;
}

// Works through shared models in a fixed order: load the projects, find this one's index, load its
// plans, narrow them by the search text, then read the rows from SelectPlanBackend. An unknown
// project gives an empty list.
QVariantList PlanViewPresenter::planList(const QString &project, const QString &search)
{
    if (!isSafePathName(project)) {
        qDebug() << "PlanViewPresenter: no plans listed for the project name" << project;
        return {};
    }
    ProjectStructure *projects = ProjectStructure::getInstance();
    projects->loadProjects();
    // Found by comparing whole path texts, so projectFolder must build a path exactly as the
    // project list spells it; a difference in a separator alone would give -1 and no plans.
    const int index = projects->projectPathList().indexOf(projectFolder(project));
    if (index < 0)
        return {};
    projects->loadAllPlans(index);
    // A search text of spaces only counts as no search and lists all plans.
    if (!search.trimmed().isEmpty())
        projects->loadSearchedPlans(search.trimmed());
    QVariantList plans;
    for (QObject *entry : SelectPlanBackend::getInstance()->dataList()) {
        if (const SelectPlanModel *plan = qobject_cast<SelectPlanModel *>(entry))
            plans.append(ProjectHomePresenter::planRow(plan));
    }
    return plans;
}

// The names, the folder and the team's right are checked in this order before anything is removed,
// so the right is asked only for a plan that exists.
bool PlanViewPresenter::deletePlan(const QString &project, const QString &plan)
{
    const QString projectName = project.trimmed();
    const QString planName = plan.trimmed();
    if (!checkPlanNames(projectName, planName).isEmpty())
        return answer(false, tr("Pick a saved plan to delete."));
    const QString planFolder = projectFolder(projectName) + QLatin1Char('/') + planName;
    if (!isStoredPlanFolder(planFolder))
        return answer(false, tr("There is no plan \"%1\" in project \"%2\".").arg(planName, projectName));
    const QString teamRefusal = TeamPlanRights::refusal(TeamPlanRights::Delete, projectName, planName);
    if (!teamRefusal.isEmpty())
        return answer(false, teamRefusal);
    ProjectStructure::getInstance()->deletPlan(planFolder);
    // The outcome is read from the disk: if the folder is still there, some of it was left behind,
    // and the open plan keeps its name.
    if (QFileInfo::exists(planFolder))
        return answer(false, tr("Plan \"%1\" could not be deleted completely.").arg(planName));
    // The plan on the map is no longer stored under these names.
    if (projectName == m_currentProject && planName == m_currentPlan) {
        // Only the plan name is dropped. The project name stays, so a plan file opened from
        // elsewhere is still copied into this project.
        m_currentPlan.clear();
        emit currentPlanChanged();
    }
    return answer(true, tr("Plan \"%1\" deleted from project \"%2\".").arg(planName, projectName));
}

// ---------------------------------------------------------------------------
// Station position

bool PlanViewPresenter::showStationPosition(bool show)
{
    GPSUpdate *gps = GPSUpdate::getInstance();
    LiveTrackerMarker &markers = MainWindowGlobalContext::getInstance()->m_liveTrackerMarker;
    if (!show) {
        // The link to the marker is cut before the updates stop, so a late position cannot put a
        // marker back after the markers are cleared below.
        disconnect(gps, &GPSUpdate::receivedLoc, gps, &GPSUpdate::addCordInList);
        if (gps->getIsGPSUpdateStarted())
            gps->stopUpdates();
        gps->setIsDeviceLocationSelected(false);
        markers.clearDataMarkers();
        emit stationPositionChanged();
        return answer(true, tr("The station's position is no longer shown."));
    }
    gps->getGPSData();
    // Asked only after getGPSData above; when there is still no source, the position is not marked
    // as selected and stationPositionShown does not change.
    if (!gps->currentSource()) {
        emit stationPositionChanged();
        return answer(false, tr("This computer reports no position, so the station cannot be shown on the map."));
    }
    gps->setIsDeviceLocationSelected(true);
    // Every fix moves the station's marker there.
    connect(gps, &GPSUpdate::receivedLoc, gps, &GPSUpdate::addCordInList, Qt::UniqueConnection);
    // The unique connections here and above allow a second call with show set: without them each
    // position and each stop of the service would be handled twice.
    connect(gps, &GPSUpdate::turnOnGPS, this, &PlanViewPresenter::stationPositionServiceStopped, Qt::UniqueConnection);
    emit stationPositionChanged();
    return answer(true, tr("The station is shown on the map once the computer reports its position."));
}

void PlanViewPresenter::stationPositionServiceStopped()
{
    answer(false, tr("The computer's position service stopped; switch it on to show the station."));
}

bool PlanViewPresenter::stationPositionShown() const
{
    return GPSUpdate::getInstance()->getIsDeviceLocationSelected();
}

// Tells only about the right and not whether the plan exists. deletePlan asks for the right again
// itself, so this answer serves to show or hide the choice.
bool PlanViewPresenter::mayDeletePlan(const QString &project, const QString &plan) const
{
    return TeamPlanRights::allows(TeamPlanRights::Delete, project.trimmed(), plan.trimmed());
}

// ---------------------------------------------------------------------------
// KML

QString PlanViewPresenter::suggestedKmlFile() const
{
    // For an open stored plan North this gives North.kml inside the plan's folder; otherwise
    // plan.kml in the program's working directory.
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    if (!m_currentPlan.isEmpty() && QFileInfo(planFolder).isDir())
        return QFileInfo(planFolder + QLatin1Char('/') + m_currentPlan + QStringLiteral(".kml")).absoluteFilePath();
    return QDir::current().absoluteFilePath(QStringLiteral("plan.kml"));
}

// Fills either a survey area with its holes as obstacles, or a path of waypoints. Both branches
// check every point they read before calling clearPlan, so a file that is refused does not cost
// the operator the current plan.
bool PlanViewPresenter::importKml(const QString &file, bool asSurveyArea)
{
    const PlanChangeBatch batch(this);
    const QString path = FileOpenWrapper::pathFromDialog(file.trimmed());
    if (path.isEmpty())
        return answer(false, tr("Choose a KML file to import."));
    const QFileInfo info(path);
    if (!info.exists())
        return answer(false, tr("There is no file \"%1\".").arg(path));
    if (!info.isFile() || !info.isReadable())
        return answer(false, tr("\"%1\" cannot be read.").arg(path));
    const QDomDocument document = KmlDocument::loadDomFromFile(path);
    // Text that is not XML leaves the document without a root element. This is tested before the
    // tag name, so the two kinds of wrong file get different messages.
    if (document.documentElement().isNull())
        return answer(false, tr("\"%1\" is not a KML file: it does not read as XML.").arg(path));
    if (document.documentElement().tagName() != QLatin1String("kml"))
        return answer(false, tr("\"%1\" is not a KML file.").arg(path));

    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    MyListModel &list = PlanLists::shared().listModel;
    const QString name = info.fileName();
    if (asSurveyArea) {
        if (!list.loadKMLFenceFile(path))
            return answer(false, tr("\"%1\" holds no polygon for a survey area.").arg(name));
        const QList<QGeoCoordinate> corners = list.getFenceKMLOnMap();
        if (corners.size() < kMinSurveyVertices)
            return answer(false, tr("The polygon in \"%1\" has fewer than %2 corners.").arg(name).arg(kMinSurveyVertices));
        for (const QGeoCoordinate &c : corners) {
            if (!usablePosition(c))
                return answer(false, tr("\"%1\" holds a position that is not on the map.").arg(name));
        }
        // The corners and holes are held in lists of this method's own, so they are still there
        // after clearPlan below.
        const QList<QList<QGeoCoordinate>> holes = list.kmlFenceHoles();
        for (const QList<QGeoCoordinate> &hole : holes) {
            for (const QGeoCoordinate &c : hole) {
                if (!usablePosition(c))
                    return answer(false, tr("\"%1\" holds a position that is not on the map.").arg(name));
            }
        }
        clearPlan();
        setTool(SurveyTool);
        for (const QGeoCoordinate &c : corners)
            addSurveyVertex(c.latitude(), c.longitude());
        // The holes of the area are the obstacles the lanes go round.
        ObstaclePolygon &obstacles = context->m_obstaclePolygon;
        int taken = 0;
        for (const QList<QGeoCoordinate> &hole : holes) {
            // Obstacles already on the map count towards the limit. With room for three, a file
            // with five holes has its first three taken and the other two skipped.
            if (obstacles.getObstacleCount() >= ObstaclePolygon::kMaxObstacles)
                break;
            // The corners are collected in a working polygon that addObsList then stores. It is
            // emptied before and after, so a hole cannot inherit corners from the one before it.
            obstacles.clearPolygonData();
            // A KML ring repeats its first position at the end, so the last one is left out: a
            // hole written with five positions becomes an obstacle of four corners.
            for (int i = 0; i + 1 < hole.size(); ++i)
                obstacles.addPolygonAsset(hole.at(i), m_defaultAltitude, QString(), QStringLiteral("poly"));
            obstacles.addObsList();
            obstacles.clearPolygonData();
            ++taken;
        }
        if (taken > 0)
            emit shapesChanged();
        QString text = tr("Survey area of %1 corners imported from \"%2\".").arg(corners.size()).arg(name);
        if (taken > 0)
            text += QLatin1Char(' ') + (taken == 1 ? tr("Its hole is an obstacle.") : tr("Its %1 holes are obstacles.").arg(taken));
        const int left = holes.size() - taken;
        if (left > 0)
            text += QLatin1Char(' ')
                    + (left == 1 ? tr("1 hole was left out: at most %1 obstacles can be drawn.")
                                 : tr("%2 holes were left out: at most %1 obstacles can be drawn.").arg(left))
                          .arg(ObstaclePolygon::kMaxObstacles);
        return answer(true, text);
    }

    if (!list.loadKMLFile(path))
        return answer(false, tr("\"%1\" holds no path or polygon to fly.").arg(name));
    // This list is a copy, checked whole before the rows are made from the file; its size also
    // gives the number of waypoints in the message.
    const QList<QGeoCoordinate> points = list.kmlPathList();
    if (points.size() < 2)
        return answer(false, tr("The path in \"%1\" has fewer than 2 points.").arg(name));
    if (points.size() > WorldLimits::kMaxMissionItems)
        return answer(false, tr("The path in \"%1\" has %2 points; a mission holds at most %3.")
                                 .arg(name)
                                 .arg(points.size())
                                 .arg(WorldLimits::kMaxMissionItems));
    for (const QGeoCoordinate &c : points) {
        if (!usablePosition(c))
            return answer(false, tr("\"%1\" holds a position that is not on the map.").arg(name));
        // A path without heights reads as NaN: it is lifted to the default below.
        if (!std::isnan(c.altitude()) && !WorldLimits::validAltitudeMeters(c.altitude()))
            return answer(false, tr("\"%1\" holds a height outside the world.").arg(name));
    }
    // The checks are behind at this point, and from here on the previous plan is gone.
    clearPlan();
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(PlanType::Kml);
    list.loadKMLWaypointsOnMap(m_defaultSpeed.toDouble());
    // The reader leaves the last point's height as the default; the operator's default stays.
    settings->setFlightAltitude(m_defaultAltitude.toDouble());
    // A path drawn on the ground (no heights, or 0) would be flown into the ground.
    int lifted = 0;
    for (int i = 0; i < list.getListCount(); ++i) {
        // Written as "not above 0" on purpose of the comparison rules: a height of NaN fails every
        // comparison, so a test for "0 or less" would pass it by and leave the row without a
        // height.
        if (!(list.getAltitudeFromList(i) > 0)) {
            list.setRowAltitudeMeters(i, defaultAltitudeMeters());
            ++lifted;
        }
    }
    // Comes after the lifting, so the path is drawn from the final rows.
    redrawWaypointPath();
    drawArrowsAlongRows();
    QString text = lifted > 0 ? tr("%1 waypoints imported from \"%2\"; %3 without a height fly at %4 %5.")
                                    .arg(points.size())
                                    .arg(name)
                                    .arg(lifted)
                                    .arg(m_defaultAltitude, distanceUnit())
                              : tr("%1 waypoints imported from \"%2\".").arg(points.size()).arg(name);
    const int holesLeftOut = list.kmlPathHolesLeftOut();
    if (holesLeftOut > 0)
        text += QLatin1Char(' ')
                + (holesLeftOut == 1 ? tr("A path has no holes: 1 hole was left out.")
                                     : tr("A path has no holes: %1 holes were left out.").arg(holesLeftOut));
    return answer(true, text);
}

bool PlanViewPresenter::exportKml(const QString &file)
{
    QString path = FileOpenWrapper::pathFromDialog(file.trimmed());
    if (path.isEmpty())
        return answer(false, tr("Choose where to write the KML file."));
    // The suffix is added and not exchanged: "north" becomes "north.kml" and "north.txt" becomes
    // "north.txt.kml", while "north.KML" stays as it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("kml"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".kml");
    const QFileInfo info(path);
    // Tested on the finished path, since adding the suffix may have turned it into the name of an
    // existing folder.
    if (info.isDir())
        return answer(false, tr("\"%1\" is a folder.").arg(path));
    if (!info.absoluteDir().exists())
        return answer(false, tr("The folder \"%1\" does not exist.").arg(info.absolutePath()));
    MyListModel &list = PlanLists::shared().listModel;
    if (list.getListCount() == 0)
        return answer(false, tr("The plan has no points to export."));
    const QString landingRefused = landingRefusal();
    if (!landingRefused.isEmpty())
        return answer(false, tr("The KML file was not written. %1").arg(landingRefused));
    // The rows that would be flown: a generated pattern's every point, not only its two ends.
    const QList<WaypointData> rows = list.missionUploadRows();
    // The list had rows, yet nothing would be flown: this is a generated plan whose generator
    // holds no points.
    if (rows.isEmpty())
        return answer(false, tr("The pattern has no points to export; generate it again."));
    KmlDocument document;
    if (!document.saveMissionToFile(rows, path))
        return answer(false, tr("Could not write \"%1\".").arg(path));
    return answer(true, tr("Mission of %1 points written to \"%2\".").arg(rows.size()).arg(path));
}

// Exports a plan from disk without opening it. Its files and, for a plane, its landing pass the
// same kind of checks as a plan on the map before the shared readers are pointed at it.
bool PlanViewPresenter::exportPlanKml(const QString &project, const QString &plan)
{
    const QString projectName = project.trimmed();
    const QString planName = plan.trimmed();
    if (!checkPlanNames(projectName, planName).isEmpty())
        return answer(false, tr("Pick a saved plan to export."));
    const QString planFolder = projectFolder(projectName) + QLatin1Char('/') + planName;
    if (!isStoredPlanFolder(planFolder))
        return answer(false, tr("There is no plan \"%1\" in project \"%2\".").arg(planName, projectName));
    const QString refused = missionFileRefusal(planFolder, planName);
    if (!refused.isEmpty())
        return answer(false, refused);
    const QString landingRefused = storedLandingRefusal(planFolder, planName);
    if (!landingRefused.isEmpty())
        return answer(false, landingRefused);

    // The export reads the stored plan through the shared readers: the plan being edited keeps
    // its folder and its survey point kinds.
    SelectPlanBackend *current = SelectPlanBackend::getInstance();
    // Both values are kept before setPlanName below switches the shared selection to the exported
    // plan.
    const QString previousFolder = current->getPlanName();
    const QList<int> kinds = SurveyPatternCreator::getInstance()->coordTypeList();
    current->setPlanName(planFolder);
    ProjectStructure *projects = ProjectStructure::getInstance();
    const bool written = projects->saveKMLFileIntoProject(planName);
    // Restored before the result is looked at, so a failed export also leaves the edited plan in
    // place. Returning early between the two setPlanName calls would leave the selection on the
    // exported plan.
    current->setPlanName(previousFolder);
    SurveyPatternCreator::getInstance()->setCoordTypeList(kinds);
    if (!written)
        return answer(false, tr("Could not write \"%1\".").arg(projects->getKMLFilePath()));
    return answer(true, QStringLiteral("Your kml file is saved at location : ") + projects->getKMLFilePath());
}

// ---------------------------------------------------------------------------
// Download

void PlanViewPresenter::connectDownload()
{
    // These are plain connections, so calling this twice would run each slot twice per signal. The
    // slots ignore whatever arrives while no download is running.
    connect(MySerialPort::getInstance(), &MySerialPort::handleRequestNextWaypoint, this,
            &PlanViewPresenter::downloadItemRequested);
    connect(MySerialPort::getInstance(), &MySerialPort::handleWaypointDownloadFinish, this,
            &PlanViewPresenter::downloadFinished);
    connect(MavlinkAdapter::getInstance(), &MavlinkAdapter::missionTransferFailed, this,
            &PlanViewPresenter::downloadFailed);
}

// True when a download would discard something: waypoints, area or fence corners, or rally points.
// It only tells; downloadMission clears the plan without asking.
bool PlanViewPresenter::downloadReplacesPlan() const
{
    return waypointCount() > 0 || surveyVertexCount() > 0 || !rallyPoints().isEmpty();
}

// Only starts the transfer, and a true answer means that the request went out. The result comes
// later through downloadFinished or downloadFailed. The three refusals stand before clearPlan, so
// without a link the current plan stays.
bool PlanViewPresenter::downloadMission()
{
    if (m_downloading)
        return answer(false, tr("A download is already running."));
    if (m_uploading)
        return answer(false, tr("Wait until the upload has ended."));
    if (!MySerialPort::getInstance()->isLinkOpen())
        return answer(false, tr("Connect to the vehicle before downloading."));
    clearPlan();
    SettingsHandler::getInstance()->setMissionPlanType(PlanType::FromVehicle);
    // Has to be set before waypointDownload is called, because the slots drop every signal that
    // arrives while this is false.
    m_downloading = true;
    m_downloadProgress = 0;
    emit downloadChanged();
    emit planChanged();
    PlanLists::shared().listModel.waypointDownload();
    return answer(true, tr("Asking the vehicle for its mission…"));
}

void PlanViewPresenter::downloadItemRequested(int seq)
{
    if (!m_downloading)
        return;
    const int items = MavlinkAdapter::getInstance()->getMissionCount();
    // Item 3 of 12 gives 0.25. The cast matters, as whole-number division would stay at 0 until
    // the end; a count of 0 gives 0 in place of a division by zero, and the result is held between
    // 0 and 1.
    m_downloadProgress = items > 0 ? qBound(0.0, double(seq) / items, 1.0) : 0.0;
    emit downloadChanged();
}

// The flag falls before the signals go out, so a listener that reacts to them already finds the
// download ended, and a repeated finish signal does nothing.
void PlanViewPresenter::downloadFinished()
{
    if (!m_downloading)
        return;
    m_downloading = false;
    m_downloadProgress = 1;
    emit downloadChanged();
    emit planChanged();
    redrawWaypointPath();
    drawArrowsAlongRows();
    const int rows = waypointCount();
    // With nothing received the plan goes back to hand planning. Left as FromVehicle it would
    // refuse fence corners in addFenceVertex, and the second planChanged tells the views about the
    // changed type.
    if (rows == 0) {
        SettingsHandler::getInstance()->setMissionPlanType(PlanType::Waypoints);
        emit planChanged();
        answer(true, tr("The vehicle holds no mission waypoints."));
        return;
    }
    answer(true, tr("Downloaded %1 waypoints from the vehicle.").arg(rows));
}

// Draws whatever rows the list holds at this moment. The progress stays at its last value until
// the next download resets it, and a failure that comes without a text gets a general one.
void PlanViewPresenter::downloadFailed(const QString &text)
{
    if (!m_downloading)
        return;
    m_downloading = false;
    emit downloadChanged();
    redrawWaypointPath();
    drawArrowsAlongRows();
    answer(false, text.isEmpty() ? tr("The download failed.") : text);
}
