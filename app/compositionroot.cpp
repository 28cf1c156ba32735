/*
 * Wires the station in two stages. The first hands one static set of interface implementations to
 * the lower folders by pointer and gives those folders callbacks into the shell; it runs from the
 * QCoreApplication constructor, and a callback looks up its singleton only when it is called. The
 * second, joinStation(), connects the singletons to one another and so creates them, which is why
 * it is a separate, later call. The adapters made for the joins are function statics, because
 * their receivers are given bare pointers that must stay good after the join returns.
 */
#include "app/compositionroot.h"

#include "app/cameraservices.h"
#include "app/cloudservices.h"
#include "app/dronerequestservices.h"
#include "app/localstrings.h"
#include "app/linkservices.h"
#include "app/loginvalidation.h"
#include "app/logsservices.h"
#include "app/mainwindowglobalcontext.h"
#include "app/missionservices.h"
#include "app/npntregistrationcheck.h"
#include "app/planservices.h"
#include "app/settingshandler.h"
#include "app/teamsservices.h"
#include "app/workspaceservices.h"
#include "base/localtext.h"
#include "camera/cameragimblecontroller.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "cloud/restapihelper.h"
#include "cloud/talvoraaccounthandler.h"
#include "link/filemanager.h"
#include "link/myserialport.h"
#include "logs/logdownloadcontroller.h"
#include "mission/selectplanbackend.h"
#include "npnt/libnpnthandler.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"
#include "sync/flightnotifications.h"
#include "sync/livedronetracker.h"
#include "sync/livetracker.h"
#include "sync/readteams.h"

#include <QCoreApplication>

namespace {

// Every implementation of an installed interface. They hold no state of their own and reach the
// shell's objects on each call, so making them creates nothing and they live for the program.
struct StationServices {
    // link/ and mavlink_rx/
    StationOperatorNotices operatorNotices;
    StationLinkSettings linkSettings;
    StationRcCalibrationMap rcCalibrationMap;
    StationLinkPlanInputs linkPlanInputs;
    StationLinkPlanHooks linkPlanHooks;
    StationNpntHooks npntHooks;
    StationVehicleReports vehicleReports;
    StationRcCalibrationFeed rcCalibrationFeed;
    // base/, read by several folders
    StationPlanRows planRows;
    StationDisplayUnits displayUnits;
    StationPlanDefaults planDefaults;
    StationPlanHome planHome;
    StationBuildFeatures buildFeatures;
    StationPlanActionSettings planActionSettings;
    // fence/
    StationPlanModels planModels;
    StationPlanPath planPath;
    StationFenceInputs fenceInputs;
    // survey/
    StationSurveyModels surveyModels;
    StationSurveyPath surveyPath;
    StationCorridorPath corridorPath;
    StationSurveyFenceOutline surveyFenceOutline;
    StationSurveyStatistics surveyStatistics;
    StationSprayingOptions sprayingOptions;
    // mission/
    StationNpntPermission npntPermission;
    StationMissionCamera missionCamera;
    StationPlanUnitLabels planUnitLabels;
    StationPlanTypeSettings planTypeSettings;
    StationFlightDefaults flightDefaults;
    StationPlaneSpeedSettings planeSpeedSettings;
    StationMissionActionSettings missionActionSettings;
    StationPlanHomeSettings planHomeSettings;
    StationTakeOffSettings takeOffSettings;
    StationLandingSettings landingSettings;
    // project/, setup/, logs/, camera/, cloud/
    StationProjectServices projectServices;
    StationSnapshotWindow snapshotWindow;
    StationManualRebootFlag manualRebootFlag;
    StationFlightContext flightContext;
    StationTriggerLocationContext triggerLocationContext;
    StationImageUploadServices imageUploadServices;
    StationStreamingContext streamingContext;
    StationAccountServices accountServices;
};

// The set is built on the first call rather than as a global, so it does not depend on the order
// in which other files' statics are initialised. Later calls return the same object.
StationServices &services()
{
    static StationServices made;
    return made;
}

// Each setCurrent() is given the address of a member of `s`, so `s` must live as long as anything
// may ask for a current interface; a local or temporary StationServices would leave dangling
// pointers. Adding a member to the struct is not enough to install it: it also needs its own line
// here.
void installInterfaces(StationServices &s)
{
    OperatorNotices::setCurrent(&s.operatorNotices);
    LinkSettings::setCurrent(&s.linkSettings);
    RcCalibrationMap::setCurrent(&s.rcCalibrationMap);
    LinkPlanInputs::setCurrent(&s.linkPlanInputs);
    LinkPlanHooks::setCurrent(&s.linkPlanHooks);
    NpntHooks::setCurrent(&s.npntHooks);
    VehicleReports::setCurrent(&s.vehicleReports);
    RcCalibrationFeed::setCurrent(&s.rcCalibrationFeed);

    PlanRows::setCurrent(&s.planRows);
    // StationUnits is the interface here, despite its prefix; the implementation is
    // StationDisplayUnits.
    StationUnits::setCurrent(&s.displayUnits);
    PlanDefaults::setCurrent(&s.planDefaults);
    PlanHome::setCurrent(&s.planHome);
    BuildFeatures::setCurrent(&s.buildFeatures);
    PlanActionSettings::setCurrent(&s.planActionSettings);

    PlanModels::setCurrent(&s.planModels);
    PlanPath::setCurrent(&s.planPath);
    FenceInputs::setCurrent(&s.fenceInputs);

    SurveyModels::setCurrent(&s.surveyModels);
    SurveyPath::setCurrent(&s.surveyPath);
    CorridorPath::setCurrent(&s.corridorPath);
    SurveyFenceOutline::setCurrent(&s.surveyFenceOutline);
    SurveyStatistics::setCurrent(&s.surveyStatistics);
    SprayingOptions::setCurrent(&s.sprayingOptions);

    NpntPermission::setCurrent(&s.npntPermission);
    MissionCamera::setCurrent(&s.missionCamera);
    PlanUnitLabels::setCurrent(&s.planUnitLabels);
    PlanTypeSettings::setCurrent(&s.planTypeSettings);
    FlightDefaults::setCurrent(&s.flightDefaults);
    PlaneSpeedSettings::setCurrent(&s.planeSpeedSettings);
    MissionActionSettings::setCurrent(&s.missionActionSettings);
    PlanHomeSettings::setCurrent(&s.planHomeSettings);
    TakeOffSettings::setCurrent(&s.takeOffSettings);
    LandingSettings::setCurrent(&s.landingSettings);

    ProjectServices::setCurrent(&s.projectServices);
    SnapshotWindow::setCurrent(&s.snapshotWindow);
    ManualRebootFlag::setCurrent(&s.manualRebootFlag);
    FlightContext::setCurrent(&s.flightContext);
    TriggerLocationContext::setCurrent(&s.triggerLocationContext);
    ImageUploadServices::setCurrent(&s.imageUploadServices);
    StreamingContext::setCurrent(&s.streamingContext);
    AccountServices::setCurrent(&s.accountServices);
}

// The shell's hooks in the lower folders: plain functions, each reaching its object when called.
void installHooks()
{
    // getInstance() is called inside the lambda, not here, so installing the lookup does not
    // create LocalStrings while the application object is still being constructed. The other hooks
    // below follow the same pattern, and moving a getInstance() out of its lambda would break it.
    LocalText::setLookup([](const QString &textId) { return LocalStrings::getInstance()->getLocalTextValue(textId); });
    libNpntHandler::setPlanFolderProvider([] { return SelectPlanBackend::getInstance()->getPlanName(); });
    TalvoraAccountHandler::setEmailCheck(
        [](const QString &mail) { return LoginValidation::getInstance()->isValid(mail); });
    // The three values are read from the camera together, at the moment the account handler asks,
    // so they describe the camera's state at that time. Their order in the braces must match
    // VideoUpload: file path, flight id, stream key.
    TalvoraAccountHandler::setVideoUploadSource([] {
        CameraGimbleController *camera = CameraGimbleController::getInstance();
        return TalvoraAccountHandler::VideoUpload{camera->getVideoFilePath(), camera->getFlightId(),
                                                  camera->getDroneVideoStreamKey()};
    });
    // One call sets both hooks: the first answers the NPNT flag as it is at the time of asking,
    // the second loads a page by its URL.
    RestApiHelper::setShellHooks([] { return MainWindowGlobalContext::getInstance()->getNPNTFlagStatus(); },
                                 [](const QUrl &url) { MainWindowGlobalContext::getInstance()->loadQml(url); });
}

// A plain function: the start-up macro names it.
void installStationServices()
{
    CompositionRoot::installServices();
}

} // namespace

// Registers the function during static initialisation; Qt then calls it while the application
// object is constructed. Code in main() after that construction can therefore count on the
// interfaces and hooks being there, without calling anything itself.
Q_COREAPP_STARTUP_FUNCTION(installStationServices)

void CompositionRoot::installServices()
{
    // A repeated call hands out the same pointers again, because services() keeps a single object.
    installInterfaces(services());
    installHooks();
}

// Needs the interfaces and hooks in place first, since the singletons created by these joins may
// use them as soon as they exist.
void CompositionRoot::joinStation()
{
    joinLogs();
    joinNpnt();
    joinTeams();
    joinDroneRequests();
    joinCloud();
}

// The flight figures are passed as callbacks and not as values, so the tracker gets the distance
// and plan type current when it asks, not those at start-up.
void CompositionRoot::joinLogs()
{
    LogDownloadController::getInstance()->setSignatureSource(ZORV_COMMANDER::getInstance());
    // The flight's end report and telemetry log read the distance the fly view counts, in metres.
    LiveTracker::getInstance()->setFlightFigures([] { return SettingsHandler::getInstance()->getCoveredDistance(); },
                                                 [] { return SettingsHandler::getInstance()->getMissionPlanType(); });
}

// The NPNT flag is read once, when the join runs. Any value other than 1 leaves the registration
// check uninstalled, and a later change of the flag has no effect unless the join runs again.
void CompositionRoot::joinNpnt()
{
    // The drone id is looked up when a notice arrives, so an entry carries the id held at that
    // moment and not the one known at start-up.
    QObject::connect(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::npntNotification,
                     FlightNotifications::getInstance(), [](const QString &text) {
                         // The drone's name comes with the drone registry; until then it is empty.
                         FlightNotifications::getInstance()->addFlightLogs(
                             NPNT_Data_helper::getInstance()->getDroneIdProperty(), QString(), QStringLiteral("NPNT"),
                             QString(), text);
                     }, Qt::UniqueConnection);
    // Only a station built with the NPNT path checks the registration of the drones it meets.
    if (MainWindowGlobalContext::getInstance()->getNPNTFlagStatus() == 1)
        NpntRegistrationCheck::getInstance()->install();
}

void CompositionRoot::joinTeams()
{
    // Static because ReadTeams is given its address and uses it after this function has returned.
    static StationTeamsEnvironment environment;
    ReadTeams::getInstance()->setEnvironment(&environment);
}

void CompositionRoot::joinDroneRequests()
{
    // One camera target serves both the drone requests and the topic tracker, so both act on the
    // same object. It is static for the same reason as the teams' environment.
    static CameraStreamTarget camera;
    DroneRequestsmodelHelper::getInstance()->setStreamTarget(&camera);
    LiveDroneTracker *tracker = LiveDroneTracker::getInstance();
    tracker->setStreamTarget(&camera);
    // Qt::UniqueConnection works here because the slot is a member function: running the join
    // twice still leaves one connection, and a dropped link calls deleteTopicLocation() once.
    QObject::connect(MySerialPort::getInstance(), &MySerialPort::showMessageBoxSerialPortDisconnected, tracker,
                     &LiveDroneTracker::deleteTopicLocation, Qt::UniqueConnection);
}

void CompositionRoot::joinCloud()
{
    // Lives as long as the two singletons it joins.
    static FileManagerTransfer *transfer = new FileManagerTransfer(FileManager::getInstance());
    // The static pointer is filled on the first call only, so repeating the join hands over the
    // same adapter instead of connecting a second one to the FileManager's signals.
    RestApiHelper::getInstance()->setVehicleFileTransfer(transfer);
}
