/*
 * Makes C++ classes usable from QML and records what was registered. registerTypes sends most
 * classes through the template helpers singleton, wrappedSingleton and creatable, which call Qt
 * and then append a row to one shared table; registrations hands that table out read-only.
 * Registering a singleton type only stores a callback: when an engine first needs the type, it
 * calls provider, which fetches the object from the class's getInstance. The types registered
 * directly near the end of registerTypes get no row. publishContextProperties is a separate path
 * that gives QML existing objects and values by global name, without an import.
 */
#include "app/qmlregistry.h"

#include "app/audiomodule.h"
#include "app/camerapicker.h"
#include "app/dashboardpresenter.h"
#include "app/generalsettingspresenter.h"
#include "app/camerapagerules.h"
#include "app/cloudpagerules.h"
#include "app/npntregistrationcheck.h"
#include "app/connectionpresenter.h"
#include "app/flymaplines.h"
#include "app/maplines.h"
#include "app/flyviewpresenter.h"
#include "app/generalcalculation.h"
#include "app/generaldatabaseuser.h"
#include "app/gpsupdate.h"
#include "app/localstrings.h"
#include "app/loginvalidation.h"
#include "app/mainwindowglobalcontext.h"
#include "app/netconnectivity.h"
#include "app/planviewpresenter.h"
#include "app/projecthomepresenter.h"
#include "app/missioncontinuation.h"
#include "app/terraintransfer.h"
#include "app/linknotices.h"
#include "app/settingshandler.h"
#include "app/slider.h"
#include "app/styleglobalconsts.h"
#include "app/vantrellogin.h"
#include "app/weatherdb.h"
#include "app/weatherforcast.h"
#include "base/plantype.h"
#include "camera/cameragimblecontroller.h"
#include "cloud/checkforuuid.h"
#include "cloud/dronedetailshelper.h"
#include "cloud/dronerequestsmodelhelper.h"
#include "cloud/restapihelper.h"
#include "cloud/talvoraaccounthandler.h"
#include "camera/cameratriggercontroller.h"
#include "camera/camtriggerlocation.h"
#include "camera/geotagging.h"
#include "camera/imageupload.h"
#include "fence/mapobstacleavoidancemanager.h"
#include "joystick/joystick.h"
#include "joystick/joystickconfigcontroller.h"
#include "joystick/joystickmanager.h"
#include "fence/mavrally.h"
#include "firmware/firmuphlpr.h"
#include "firmware/firmwareuploader.h"
#include "link/batterysafertl.h"
#include "link/bluetoothconfiguration.h"
#include "link/bluetoothlink.h"
#include "link/commlinksettings.h"
#include "link/filemanager.h"
#include "link/flightflyplanning.h"
#include "link/flightmodes.h"
#include "link/flightmodescontroller.h"
#include "link/handlemavlinkresponse.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/serialportsettings.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"
#include "logs/flightlogs.h"
#include "logs/flightlogsanalysis.h"
#include "logs/flightlogsdownload.h"
#include "logs/flightstatestics.h"
#include "logs/logcontroller.h"
#include "logs/readerthread.h"
#include "logs/logdownloadcontroller.h"
#include "logs/onboardlogentry.h"
#include "logs/srtfile.h"
#include "mission/generatecircularmission.h"
#include "mission/missionhelper.h"
#include "mission/missionstatistics.h"
#include "mission/dragandupdateplan.h"
#include "mission/pathcontroller.h"
#include "mission/regionofinterest.h"
#include "mission/selectplanbackend.h"
#include "mission/verticalplangeneration.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/planstructure.h"
#include "project/fileopenwrapper.h"
#include "survey/corridorsurveyplan.h"
#include "project/projectmodelhelper.h"
#include "project/projectstructure.h"
#include "setup/advancesetting.h"
#include "setup/airframe.h"
#include "link/altitudesetup.h"
#include "setup/armingcheck.h"
#include "setup/cameragimbalsettings.h"
#include "setup/camerasettingsmodel.h"
#include "setup/compassparameter.h"
#include "setup/compasssensorparameters.h"
#include "setup/esccalibration.h"
#include "setup/mapwrapper.h"
#include "setup/motortest.h"
#include "setup/parachutesetup.h"
#include "setup/powersetup.h"
#include "setup/powersetupmodel.h"
#include "setup/rccalibrationcontroller.h"
#include "link/parameterwriter.h"
#include "link/readdatabase.h"
#include "setup/safetycontroller.h"
#include "setup/sensorscomponentcontroller.h"
#include "setup/setflightparameters.h"
#include "setup/sprayingconfiguration.h"
#include "setup/terrainsettings.h"
#include "survey/crossgridsurvey.h"
#include "survey/rungeointersection.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "sync/createprojectoncloudfromgcs.h"
#include "sync/echoclient.h"
#include "sync/flightnotificationlist.h"
#include "sync/flightnotifications.h"
#include "sync/livedronetracker.h"
#include "sync/livetracker.h"
#include "sync/notificationdownload.h"
#include "sync/offlineloghandler.h"
#include "sync/readteams.h"
#include "sync/synchdatahandler.h"
#include "sync/teammodehelper.h"
#include "sync/teamuserprofile.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>

#include <functional>

namespace QmlRegistry {
namespace {

// The one list behind the helpers, which append to it, and registrations, which reads it.
// Appending takes no lock, so registration belongs on one thread.
QList<Registration> &table()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // source files are initialised.
    static QList<Registration> list;
    return list;
}

// Fits a class's getInstance to the plain function pointer kept in Registration::instance. The
// result is converted to QObject * here, which needs the full class definition; a forward
// declaration of T would not do.
template <typename T>
QObject *instanceOf()
{
    return T::getInstance();
}

// The engine shares the program's own object and must never delete it.
template <typename T>
QObject *provider(QQmlEngine *, QJSEngine *)
{
    QObject *object = T::getInstance();
    // By default the engine takes ownership of an object that a singleton callback returns and
    // deletes it with itself. The explicit mark prevents this, so the pointer that getInstance
    // gives to C++ callers is not left dangling when an engine goes away.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// Registers T as module version 1.0 with a callback, so no T is made here. The row also keeps
// instanceOf<T>, through which C++ code can reach the object without an engine.
template <typename T>
void singleton(const char *module, const char *type, const char *className)
{
    const int id = qmlRegisterSingletonType<T>(module, 1, 0, type, &provider<T>);
    // The values fill Registration by position. The first three are all strings, so swapping two
    // of them, or reordering those fields in the struct, still compiles and gives wrong rows.
    table().append({QString::fromLatin1(module), QString::fromLatin1(type), QString::fromLatin1(className),
                    Kind::Singleton, id, &instanceOf<T>});
}

// Same provider, handed over as a general function object.
template <typename T>
void wrappedSingleton(const char *module, const char *type, const char *className)
{
    // The std::function type selects Qt's other overload of qmlRegisterSingletonType. The row has
    // the same form as one from singleton, so the table does not tell which way a type was
    // registered.
    const std::function<QObject *(QQmlEngine *, QJSEngine *)> callback = &provider<T>;
    const int id = qmlRegisterSingletonType<T>(module, 1, 0, type, callback);
    table().append({QString::fromLatin1(module), QString::fromLatin1(type), QString::fromLatin1(className),
                    Kind::Singleton, id, &instanceOf<T>});
}

// For types that QML documents instantiate themselves, each use making a new object. T therefore
// needs a default constructor. There is no shared object to point to, so instance is null in the
// row and must be checked before it is called.
template <typename T>
void creatable(const char *module, const char *type, const char *className)
{
    const int id = qmlRegisterType<T>(module, 1, 0, type);
    table().append({QString::fromLatin1(module), QString::fromLatin1(type), QString::fromLatin1(className),
                    Kind::Creatable, id, nullptr});
}

} // namespace

// One line per registration, in registration order. Module = type name + "Lib" unless given.
#define SINGLETON(Class) singleton<Class>(#Class "Lib", #Class, #Class)
// The # operator turns the argument into a string and neighbouring literals join:
// WRAPPED_SINGLETON(SelectPlanBackend) registers type "SelectPlanBackend" in module
// "SelectPlanBackendLib". Renaming a class used with these macros therefore also renames the
// module and type that QML documents import.
#define WRAPPED_SINGLETON(Class) wrappedSingleton<Class>(#Class "Lib", #Class, #Class)
// CREATABLE(Geotagging) gives type "Geotagging" in "GeotaggingLib". A class whose module or type
// name departs from this pattern calls the template directly, with its three names spelled out.
#define CREATABLE(Class) creatable<Class>(#Class "Lib", #Class, #Class)

// Must run before an engine loads a document that imports one of these modules, or that import
// fails. The order of the calls below is the order of the rows.
void registerTypes()
{
    // Keeps a second call from registering the types again and doubling the rows. It is a plain
    // flag, not a lock.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that came back in here during registration would also
    // return at once.
    done = true;

    // ---- Singleton types ----
    SINGLETON(GPSUpdate);
    SINGLETON(ImageUpload);
    SINGLETON(FlightLogsDownload);
    SINGLETON(NotificationDownload);
    SINGLETON(CheckForUUID);
    SINGLETON(NetConnectivity);
    SINGLETON(CreateProjectOnCloudFromGCS);
    SINGLETON(TeamUserProfile);
    SINGLETON(TeamModeHelper);
    SINGLETON(ReadTeams);
    SINGLETON(MotorTest);
    SINGLETON(EchoClient);
    SINGLETON(LiveTracker);
    SINGLETON(WeatherDB);
    SINGLETON(WeatherForcast);
    SINGLETON(SrtFile);
    SINGLETON(PowerSetup);
    SINGLETON(FlightLogsAnalysis);
    SINGLETON(FlightLogs);
    // Spelled out because the macro would have named the module "MySerialPortLib".
    singleton<MySerialPort>("SerialPortLib", "MySerialPort", "MySerialPort");
    SINGLETON(RestApiHelper);
    SINGLETON(NPNT_Data_helper);
    SINGLETON(ProjectStructure);
    SINGLETON(FlightNotifications);
    SINGLETON(FlightNotificationList);
    SINGLETON(VantrelLogin);
    SINGLETON(ProjectModelHelper);
    SINGLETON(DroneRequestsmodelHelper);
    WRAPPED_SINGLETON(SelectPlanBackend);
    SINGLETON(FlightStatestics);
    WRAPPED_SINGLETON(SettingsHandler);
    SINGLETON(LocalStrings);
    WRAPPED_SINGLETON(CommLinkSettings);
    SINGLETON(LoginValidation);
    SINGLETON(HandleMavlinkResponse);
    SINGLETON(CameraGimbleController);
    SINGLETON(LogDownloadController);
    SINGLETON(StyleGlobalConsts);
    SINGLETON(Planstructure);
    SINGLETON(UIUpdater);
    SINGLETON(DroneDetailsHelper);
    SINGLETON(SynchDataHandler);
    SINGLETON(MapObstacleAvoidanceManager);
    SINGLETON(SurveyPatternCreator);
    SINGLETON(LiveDroneTracker);
    SINGLETON(OfflineLogHandler);
    SINGLETON(AdvanceSetting);
    SINGLETON(CameraGimbalSettings);
    SINGLETON(SprayingConfiguration);
    SINGLETON(MissionStatistics);
    WRAPPED_SINGLETON(VerticalPlanGeneration);
    SINGLETON(MavlinkAdapter);
    SINGLETON(BatterySafeRTL);
    WRAPPED_SINGLETON(Flightflyplanning);
    WRAPPED_SINGLETON(FlightModesController);
    WRAPPED_SINGLETON(CompassSensorParameters);
    WRAPPED_SINGLETON(RCCalibrationController);
    SINGLETON(FirmwareUploader);
    SINGLETON(FirmUpHlpr);
    SINGLETON(CorridorSurveyPlan);
    SINGLETON(DragAndUpdatePlan);
    SINGLETON(GenerateCircularMission);
    SINGLETON(MissionHelper);
    SINGLETON(CrossGridSurvey);
    SINGLETON(MavRally);
    SINGLETON(VehicleTypeManager);
    SINGLETON(MainWindowGlobalContext);
    SINGLETON(AudioModule);
    SINGLETON(FileManager);
    SINGLETON(TerrainSettings);
    SINGLETON(Slider);
    SINGLETON(RunGeoIntersection);
    SINGLETON(SurveyPatternController);
    SINGLETON(TalvoraAccountHandler);
    SINGLETON(ParachuteSetup);
    SINGLETON(RegionOfInterest);
    SINGLETON(CamTriggerLocation);
    SINGLETON(BluetoothLink);
    // Here the module has the type's own name, without "Lib".
    singleton<BluetoothConfiguration>("BluetoothConfiguration", "BluetoothConfiguration", "BluetoothConfiguration");
    SINGLETON(ParameterWriter);

    // ---- Creatable types ----
    CREATABLE(Geotagging);
    CREATABLE(SerialPortSettings);
    // The same class is registered twice. "CommLinkSettingsLib", above, gives QML the shared
    // object, while this module, "CommLinkSettingLib" without the s, lets a document make its own.
    // The table thus holds two rows with className "CommLinkSettings"; a search by that name alone
    // meets the singleton first, so compare module or kind as well.
    creatable<CommLinkSettings>("CommLinkSettingLib", "CommLinkSettings", "CommLinkSettings");
    CREATABLE(ArmingCheck);
    // QML import names are case-sensitive, so the small first letter is part of the name, as it is
    // in "flightmodeLib" below.
    creatable<SafetyController>("safetyLib", "SafetyController", "SafetyController");
    creatable<GeneraldatabaseUser>("GeneraldatabaseUser", "GeneraldatabaseUser", "GeneraldatabaseUser");
    creatable<FlightModes>("flightmodeLib", "FlightModes", "FlightModes");
    CREATABLE(AirFrame);
    CREATABLE(CompassParameter);
    CREATABLE(SetFlightParameters);
    CREATABLE(ReadDatabase);
    // The QML name has no s after "Sensor" but the class name does. This is a row where typeName
    // and className differ, so one cannot stand in for the other in a lookup.
    creatable<SensorsComponentController>("SensorComponentControllerLib", "SensorComponentController",
                                          "SensorsComponentController");
    CREATABLE(PathController);
    creatable<GeneralCalculation>("GeneralCalculation", "GeneralCalculation", "GeneralCalculation");
    CREATABLE(ReaderThread);
    CREATABLE(MapWrapper);
    CREATABLE(AltitudeSetup);
    CREATABLE(LogController);
    CREATABLE(FileOpenWrapper);
    CREATABLE(CameraTriggerController);
    CREATABLE(OnboardLogEntry);
    CREATABLE(JoystickManager);
    CREATABLE(JoystickConfigController);
    // A static setter, so it concerns the class and not one joystick object. The status becomes a
    // bool: 0 gives false, any other value true. It is read once, here; a later change of the
    // status is not passed on by this function.
    Joystick::setHerelinkBuild(MainWindowGlobalContext::getInstance()->getHerelinkFlagStatus() != 0);

    // The fly view's and the connection page's rules: the station's own types, outside the table.
    qmlRegisterType<FlyViewPresenter>("FlyViewPresenterLib", 1, 0, "FlyViewPresenter");
    // Shares its module with FlyViewPresenter and FlightCoverage, so one import brings in the
    // three types.
    qmlRegisterType<FlyMapLines>("FlyViewPresenterLib", 1, 0, "FlyMapLines");
    // The map pages' painted lines and areas.
    qmlRegisterType<MapLines>("MapLinesLib", 1, 0, "MapLines");
    qmlRegisterType<MapLine>("MapLinesLib", 1, 0, "MapLine");
    // QML may name this type and use objects of it that C++ hands over, but creating one in a
    // document fails with the text given here.
    qmlRegisterUncreatableType<FlightCoverage>("FlyViewPresenterLib", 1, 0, "FlightCoverage",
                                               QStringLiteral("made by the fly view's presenter"));
    qmlRegisterType<ConnectionPresenter>("ConnectionPresenterLib", 1, 0, "ConnectionPresenter");
    qmlRegisterType<PlanViewPresenter>("PlanViewPresenterLib", 1, 0, "PlanViewPresenter");
    qmlRegisterType<ProjectHomePresenter>("ProjectHomePresenterLib", 1, 0, "ProjectHomePresenter");
    qmlRegisterType<MissionContinuation>("MissionContinuationLib", 1, 0, "MissionContinuation");
    qmlRegisterType<TerrainTransfer>("TerrainTransferLib", 1, 0, "TerrainTransfer");
    qmlRegisterType<LinkNotices>("LinkNoticesLib", 1, 0, "LinkNotices");
    qmlRegisterType<EscCalibration>("EscCalibrationLib", 1, 0, "EscCalibration");
    qmlRegisterType<GeneralSettingsPresenter>("GeneralSettingsPresenterLib", 1, 0, "GeneralSettingsPresenter");
    qmlRegisterType<DashboardPresenter>("DashboardPresenterLib", 1, 0, "DashboardPresenter");
    qmlRegisterType<CameraPicker>("CameraPickerLib", 1, 0, "CameraPicker");
    // What the power and camera setup pages show, one model per page.
    qmlRegisterType<PowerSetupModel>("PowerSetupModelLib", 1, 0, "PowerSetupModel");
    qmlRegisterType<CameraSettingsModel>("CameraSettingsModelLib", 1, 0, "CameraSettingsModel");
    qmlRegisterUncreatableType<CameraAxisModel>("CameraSettingsModelLib", 1, 0, "CameraAxisModel",
                                                QStringLiteral("A camera settings model holds its axes"));
    // Uses provider directly, so the object stays owned by C++ like the singletons above, yet no
    // row is added: code walking registrations() does not meet this type.
    qmlRegisterSingletonType<CloudPageRules>("CloudPageRulesLib", 1, 0, "CloudPageRules", &provider<CloudPageRules>);
    qmlRegisterSingletonType<CameraPageRules>("CameraPageRulesLib", 1, 0, "CameraPageRules", &provider<CameraPageRules>);
    qmlRegisterSingletonType<NpntRegistrationCheck>("NpntRegistrationCheckLib", 1, 0, "NpntRegistrationCheck",
                                                    &provider<NpntRegistrationCheck>);
    // Only the meta-object is registered, which lets QML read the enum values as PlanType.<value>;
    // trying to create a PlanType gives the text below.
    qmlRegisterUncreatableMetaObject(PlanType::staticMetaObject, "PlanTypeLib", 1, 0, "PlanType",
                                     QStringLiteral("PlanType only names the plan kinds"));
}

#undef SINGLETON
#undef WRAPPED_SINGLETON
#undef CREATABLE

// Empty until registerTypes has run. The caller gets a reference to the list itself, not a copy.
const QList<Registration> &registrations()
{
    return table();
}

// Call before loading documents that use these names, since a binding evaluated earlier finds them
// undefined. The context does not take ownership of the objects passed by address, so they must
// outlive their use by the engine.
void publishContextProperties(QQmlContext *root)
{
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    // Needs the application object to exist; without one Qt warns and returns an empty path.
    root->setContextProperty(QStringLiteral("applicationDirPath"), QCoreApplication::applicationDirPath());
    root->setContextProperty(QStringLiteral("Geofence"), &context->m_geoFencePolygon);
    // Comes from PlanLists, not from the global context like the models around it.
    root->setContextProperty(QStringLiteral("Lists"), &PlanLists::shared().listModel);
    root->setContextProperty(QStringLiteral("LiveTrackerList"), &context->m_liveTrackerMarker);
    root->setContextProperty(QStringLiteral("RallyPoint"), &context->m_rallyPoint);
    // One shared object, reached without an import. It differs by its small first letter from the
    // creatable type PathController, with which a document makes a new object.
    root->setContextProperty(QStringLiteral("pathController"), &context->m_pathController);
    root->setContextProperty(QStringLiteral("mapCircleModel"), &context->m_mapCircleModel);
    root->setContextProperty(QStringLiteral("SurveyPolygon"), &context->m_surveyPolygon);
    root->setContextProperty(QStringLiteral("SurveyMissionDirection"), &context->m_missionDirection);
    root->setContextProperty(QStringLiteral("MissionTypeWidget"), &context->m_missionTypeWidget);
    root->setContextProperty(QStringLiteral("ObstaclePolygon"), &context->m_obstaclePolygon);
    root->setContextProperty(QStringLiteral("ObstacleCircle"), &context->m_obstacleCircle);
    // A plain bool rather than an object.
    root->setContextProperty(QStringLiteral("debug_mode"), false);
}

} // namespace QmlRegistry
