#include "app/localstrings.h"
#include "app/audiomodule.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "app/vantrellogs.h"
#include "base/localtext.h"
#include "base/plantype.h"
#include "camera/cameragimblecontroller.h"
#include "camera/cameratriggercontroller.h"
#include "fence/mavrally.h"
#include "camera/camtriggerlocation.h"
#include "mission/missionstatistics.h"
#include "mission/mylistmodel.h"
#include "mission/regionofinterest.h"
#include "mission/selectplanbackend.h"
#include "link/linklogging.h"
#include "link/linkservices.h"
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

namespace {

class StationLinkServices : public LinkServices
{
public:
    void setHomePosition(double latitude, double longitude, double altitudeMeters) override
    {
        SettingsHandler::getInstance()->setHomeLatLongAlt(latitude, longitude, altitudeMeters);
    }
    void addDownloadedWaypoint(const QGeoCoordinate &coordinate, const QString &altitudeText,
                               const QString &speedText, double altitudeMeters) override
    {
        MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
        context->m_listModel.addAsset(coordinate, altitudeText, speedText, QString(), QString(), QString(),
                                      QString(), QString(), QString(), QString());
        context->m_pathController.addGeoCoordinates(coordinate);
        if (context->m_listModel.getListCount() == 1)
            SettingsHandler::getInstance()->setFlightAltitude(altitudeMeters);
    }
    void rcChannelsReceived(const uint16_t *channels) override
    {
        RCCalibrationController *rcCalibration = RCCalibrationController::getInstance();
        rcCalibration->setRCPWMChanDataToUpdater(channels);
        rcCalibration->getRCRollPitchYawUpdatedChannels();
    }
    void rcChannelsCounted(const uint16_t *channels) override
    {
        RCCalibrationController::getInstance()->setAllChannelsPWMValue(channels);
    }
    int rcChannel(RcFunction function) override
    {
        RCCalibrationController *rc = RCCalibrationController::getInstance();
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
    void gimbalRcChannels(const uint16_t *channels, int count) override
    {
        CameraGimbalSettings *gimbal = CameraGimbalSettings::getInstance();
        for (int i = 0; i < count; ++i)
            gimbal->setRcChannelValue(i, channels[i]);
    }
    std::optional<QGeoCoordinate> lastPlanPoint() override
    {
        MyListModel &list = MainWindowGlobalContext::getInstance()->m_listModel;
        if (list.getListCount() <= 0)
            return std::nullopt;
        // The last point the mission flies: of a generated pattern its last point, of a circle the
        // first one, where the ring closes; the list shows only some of them.
        const QList<QGeoCoordinate> points = list.missionPoints();
        if (points.isEmpty())
            return std::nullopt;
        return points.last();
    }
    double planeMinSpeed() override { return SettingsHandler::getInstance()->getPlaneFlightMinSpeed(); }
    double planeMaxSpeed() override { return SettingsHandler::getInstance()->getPlaneFlightMaxSpeed(); }
    QString planName() override { return SelectPlanBackend::getInstance()->getPlanName(); }
    void resetTriggerLocations() override
    {
        CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
        recorder->m_CameraTriggCoordFlag = false;
        qCDebug(lcLink) << "m_CameraTriggCoordFlag " << recorder->m_CameraTriggCoordFlag;
    }
    std::optional<int> storedDisconnectTime() override
    {
        if (!QFile::exists(SettingsHandler::generalSettingsFileName()))
            return std::nullopt;
        return SettingsHandler::readGeneralSettingsDocument()
            .at(SettingsHandler::PositionDisconnectTime)
            .toObject()
            .value(QStringLiteral("disconnectTime"))
            .toInt();
    }
    void storeDisconnectTime(int value) override
    {
        SettingsHandler::writeGeneralSettingsValue(SettingsHandler::PositionDisconnectTime,
                                                   QStringLiteral("disconnectTime"), value);
    }
    QGeoCoordinate planHome() override
    {
        MissionStatistics *statistics = MissionStatistics::getInstance();
        return QGeoCoordinate(statistics->getMissionHomeLatitude(), statistics->getMissionHomeLongitude());
    }
    void mountOrientation(const mavlink_message_t &message) override
    {
        // The controller decodes the message itself and reads it only during the call.
        CameraGimbleController::getInstance()->_handleGimbalOrientation(const_cast<mavlink_message_t *>(&message));
    }
    void npntBreachNotice(const QString &notice) override
    {
        // No drone registry in this build: the drone name is the empty text.
        FlightNotifications::getInstance()->addFlightLogs(NPNT_Data_helper::getInstance()->getDroneIdProperty(),
                                                          QString(), QStringLiteral("NPNT"), QString(), notice);
    }
    void boardDroneId(const QString &droneId) override
    {
        NPNT_Data_helper::getInstance()->setDroneIdProperty(droneId);
        emit ZORV_COMMANDER::getInstance()->droneIdReceived(droneId);
    }
    void requestDroneId() override { ZORV_COMMANDER::getInstance()->requestDroneId(); }
    void warningNotice(const QString &text) override
    {
        // No drone registry in this build: the drone name stays empty.
        FlightNotifications::getInstance()->addFlightLogs(NPNT_Data_helper::getInstance()->getDroneIdProperty(),
                                                          QString(), QStringLiteral("Warnings"),
                                                          ProjectStructure::getInstance()->getFlightId(), text);
    }
    void speak(const QString &text, bool interrupt) override { AudioModule::getInstance()->speak(text, interrupt); }
    bool manualRebootPending() override { return SettingsHandler::getInstance()->getManualRebootFlag() != 0; }
    MissionPlanInputs missionPlanInputs() override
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
    // The rows the vehicle flies: for a generated pattern its points, not the few rows it is drawn
    // from (those when the generator holds none).
    QList<WaypointData> planRows() override
    {
        MyListModel &list = MainWindowGlobalContext::getInstance()->m_listModel;
        const QList<WaypointData> flown = list.missionUploadRows();
        return flown.isEmpty() ? list.rows() : flown;
    }
    void clearPlanMarkers() override { MainWindowGlobalContext::getInstance()->m_listModel.clearDataMarkers(); }
    void missionCountSent() override { MavRally::getInstance()->sendRallyCount(); }
    void stopCameraTriggerDistance() override
    {
        CameraTriggerController camera;
        camera.sendCameraTriggDist();
    }
    void stationLog(const QString &tag, const QString &value) override
    {
        VantrelLogs::getInstance()->addVantrelLogsIntoFile(tag, value);
    }
};

// Installed when the core library loads, so the link and the folders below the shell reach it in
// every program and test that links it, without a start-up step.
bool installLinkServices()
{
    LocalText::setLookup([](const QString &textId) { return LocalStrings::getInstance()->getLocalTextValue(textId); });
    static StationLinkServices services;
    LinkServices::setCurrent(&services);
    return true;
}

[[maybe_unused]] const bool kLinkServicesInstalled = installLinkServices();

} // namespace
