/*
 * Connects the link's interfaces to the station's singletons. Some methods answer the link's
 * questions (stored settings, RC channel numbers, the inputs of a mission plan); others carry
 * events the other way, into the speech output, flight logs, map path and calibration pages. The
 * adapters keep no data of their own, so an answer is read from the station at the time of the
 * call and a changed setting shows at the next one.
 */
#include "app/linkservices.h"

#include "app/audiomodule.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "app/vantrellogs.h"
#include "base/plantype.h"
#include "camera/cameragimblecontroller.h"
#include "camera/cameratriggercontroller.h"
#include "camera/camtriggerlocation.h"
#include "fence/mavrally.h"
#include "link/linklogging.h"
#include "mission/missionstatistics.h"
#include "mission/regionofinterest.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"
#include "project/projectstructure.h"
#include "setup/cameragimbalsettings.h"
#include "setup/rccalibrationcontroller.h"
#include "setup/terrainsettings.h"
#include "survey/surveypatterncontroller.h"
#include "sync/flightnotifications.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

void StationOperatorNotices::speak(const QString &text, bool interrupt)
{
    AudioModule::getInstance()->speak(text, interrupt);
}

// Filed under the current flight id, unlike npntBreachNotice(), which passes an empty one.
void StationOperatorNotices::warningNotice(const QString &text)
{
    // No drone registry in this build: the drone name stays empty.
    FlightNotifications::getInstance()->addFlightLogs(NPNT_Data_helper::getInstance()->getDroneIdProperty(), QString(),
                                                      QStringLiteral("Warnings"),
                                                      ProjectStructure::getInstance()->getFlightId(), text);
}

void StationOperatorNotices::stationLog(const QString &tag, const QString &value)
{
    VantrelLogs::getInstance()->addVantrelLogsIntoFile(tag, value);
}

// Without a file the result is nullopt. A file lacking the element or the key gives 0, because
// each missing JSON step yields an undefined value and toInt() then falls back to 0. The caller
// can tell "no file" from a stored number, but not a missing entry from a stored 0.
std::optional<int> StationLinkSettings::storedDisconnectTime()
{
    if (!QFile::exists(SettingsHandler::generalSettingsFileName()))
        return std::nullopt;
    return SettingsHandler::readGeneralSettingsDocument()
        .at(SettingsHandler::PositionDisconnectTime)
        .toObject()
        .value(QStringLiteral("disconnectTime"))
        .toInt();
}

void StationLinkSettings::storeDisconnectTime(int value)
{
    SettingsHandler::writeGeneralSettingsValue(SettingsHandler::PositionDisconnectTime,
                                               QStringLiteral("disconnectTime"), value);
}

bool StationLinkSettings::manualRebootPending()
{
    // The flag is a number in the settings, and anything but 0 counts as pending. LinkNotices sets
    // it back to 0 when the port opens again after a reboot.
    return SettingsHandler::getInstance()->getManualRebootFlag() != 0;
}

double StationLinkSettings::planeMinSpeed()
{
    return SettingsHandler::getInstance()->getPlaneFlightMinSpeed();
}

double StationLinkSettings::planeMaxSpeed()
{
    return SettingsHandler::getInstance()->getPlaneFlightMaxSpeed();
}

int StationRcCalibrationMap::rcChannel(RcFunction function)
{
    RCCalibrationController *rc = RCCalibrationController::getInstance();
    // There is no default branch: a value outside the four functions leaves the switch and gets 0.
    switch (function) {
    case RcFunction::Throttle:
        return rc->getRCThrottleChannels();
    case RcFunction::Roll:
        return rc->getRCRollChannel();
    case RcFunction::Pitch:
        return rc->getRCPitchChannel();
    case RcFunction::Yaw:
        return rc->getRCYawChannel();
    }
    return 0;
}

void StationRcCalibrationMap::gimbalRcChannels(const uint16_t *channels, int count)
{
    // `channels` must hold at least `count` values. Indexes start at zero: a count of 8 fills 0 to
    // 7, and a count of 0 or less writes nothing.
    CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
    for (int i = 0; i < count; ++i)
        gimbal->setRcChannelValue(i, channels[i]);
}

// Gathers the plan settings into one struct, so the builder works from values taken together.
// Take-off and landing altitudes go through distanceInMeters() here; the flight altitude is stored
// as its getter returns it, with no conversion added.
MissionPlanInputs StationLinkPlanInputs::missionPlanInputs()
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    SurveyPatternController *survey = SurveyPatternController::getInstance();
    RegionOfInterest *roi = RegionOfInterest::getInstance();
    MissionPlanInputs in;
    in.planType = settings->getMissionPlanType();
    in.planSpeedMps = settings->getSpeedInMPS();
    in.flightAltitudeMeters = settings->getFlightAltitudeMeters();
    in.takeOffAltitudeMeters = settings->distanceInMeters(settings->getTakeOffAltitude());
    in.terrainFollowing = TerrainSettings::getInstance()->usesTerrainFrame();
    // The heading is read only for a spraying plan, as the builder uses it only there.
    in.headingLock = in.planType == PlanType::Spraying && survey->getSprayingHeadingStatus();
    // 0.0 stands for "no lock" as well as for a locked heading of 0, so a reader has to check
    // headingLock first.
    in.heading = in.headingLock ? double(survey->getSprayingHeading()) : 0.0;
    in.roiAdded = roi->isRoiAdded();
    in.roiLatitude = roi->getROILatitude();
    in.roiLongitude = roi->getROILongitude();
    in.cameraTriggerDistance = settings->getCameraTriggAtDistance();
    in.surveyTriggerDistance = MissionStatistics::getInstance()->getSurveyCamTriggDist();
    in.gimbalAction = settings->getGimbalAction();
    in.doDelayAction = settings->getDoDelayAction();
    in.cameraAction = settings->getCameraAction();
    in.landApproach = settings->getLandAltCoord();
    in.landApproachAltitudeMeters = settings->distanceInMeters(settings->getLandAltitude());
    in.land = settings->getLandCoord();
    in.homeLatitude = settings->getHomeLatitude();
    in.homeLongitude = settings->getHomeLongitude();
    return in;
}

QString StationLinkPlanInputs::planName()
{
    return SelectPlanBackend::getInstance()->getPlanName();
}

// This home comes from MissionStatistics, while missionPlanInputs() takes its home from
// SettingsHandler; a change to one source doesn't by itself change the other.
QGeoCoordinate StationLinkPlanInputs::planHome()
{
    MissionStatistics *statistics = MissionStatistics::getInstance();
    return QGeoCoordinate(statistics->getMissionHomeLatitude(), statistics->getMissionHomeLongitude());
}

// The rally count is sent from here, so it follows the mission count without the link knowing
// about rally points.
void StationLinkPlanHooks::missionCountSent()
{
    MavRally::getInstance()->sendRallyCount();
}

void StationLinkPlanHooks::stopCameraTriggerDistance()
{
    CameraTriggerController camera;
    camera.sendCameraTriggDist();
}

void StationLinkPlanHooks::resetTriggerLocations()
{
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    // Only this flag is cleared; the recorder's other data is not touched here.
    recorder->m_CameraTriggCoordFlag = false;
    qCDebug(lcLink) << "m_CameraTriggCoordFlag " << recorder->m_CameraTriggCoordFlag;
}

void StationNpntHooks::requestDroneId()
{
    ZORV_COMMANDER::getInstance()->requestDroneId();
}

void StationNpntHooks::boardDroneId(const QString &droneId)
{
    // Stored before the signal goes out, so a slot that asks the helper for the id already gets
    // the new one.
    NPNT_Data_helper::getInstance()->setDroneIdProperty(droneId);
    emit ZORV_COMMANDER::getInstance()->droneIdReceived(droneId);
}

void StationNpntHooks::npntBreachNotice(const QString &notice)
{
    // No drone registry in this build: the drone name is the empty text.
    FlightNotifications::getInstance()->addFlightLogs(NPNT_Data_helper::getInstance()->getDroneIdProperty(), QString(),
                                                      QStringLiteral("NPNT"), QString(), notice);
}

void StationVehicleReports::setHomePosition(double latitude, double longitude, double altitudeMeters)
{
    SettingsHandler::getInstance()->setHomeLatLongAlt(latitude, longitude, altitudeMeters);
}

void StationVehicleReports::mountOrientation(const mavlink_message_t &message)
{
    // The controller decodes the message itself and reads it only during the call.
    CameraGimbleController::getInstance()->_handleGimbalOrientation(const_cast<mavlink_message_t *>(&message));
}

// Every waypoint extends the shown path, but only the one marked `first` sets the flight altitude:
// for altitudes 50, 60 and 70 with the first one marked, setFlightAltitude() is called once, with
// 50.
void StationVehicleReports::downloadedWaypointShown(const QGeoCoordinate &coordinate, double altitudeMeters, bool first)
{
    MainWindowGlobalContext::getInstance()->m_pathController.addGeoCoordinates(coordinate);
    if (first)
        SettingsHandler::getInstance()->setFlightAltitude(altitudeMeters);
}

void StationRcCalibrationFeed::rcChannelsReceived(const uint16_t *channels)
{
    // The new values are handed over first; the second call takes no arguments and can only work
    // from what the controller already holds.
    RCCalibrationController *rcCalibration = RCCalibrationController::getInstance();
    rcCalibration->setRCPWMChanDataToUpdater(channels);
    rcCalibration->getRCRollPitchYawUpdatedChannels();
}

void StationRcCalibrationFeed::rcChannelsCounted(const uint16_t *channels)
{
    RCCalibrationController::getInstance()->setAllChannelsPWMValue(channels);
}
