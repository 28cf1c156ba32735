#include "app/cameraservices.h"

#include "app/settingshandler.h"
#include "camera/cameragimblecontroller.h"
#include "camera/imageuploadservices.h"
#include "camera/streamingcontext.h"
#include "camera/triggerlocationcontext.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "logs/flightstatestics.h"

namespace {

class StationTriggerLocationContext : public TriggerLocationContext
{
public:
    int missionPlanType() override { return SettingsHandler::getInstance()->getMissionPlanType(); }
    double currentAltitude() override { return FlightStatestics::getInstance()->getFlightCurrentAltitude(); }
};

class StationImageUploadServices : public ImageUploadServices
{
public:
    QString projectsUrl() override { return config()->getProjectsUrl(QStringLiteral(" "), 0, 1000); }
    QString plansUrl(const QString &projectName) override { return config()->getPlansUrl(projectName, QStringLiteral(" ")); }
    QString addImageCollectionUrl() override { return config()->getAddImageCollectionUrl(); }
    QString imageUploadUrl(const QString &collectionId) override { return config()->getImageUploadUrl(collectionId); }
    QByteArray authorization() override
    {
        return config()->authorizationHeader();
    }

private:
    static ServerConfiguration *config() { return ServerConfiguration::getInstance(); }
};

class StationStreamingContext : public StreamingContext
{
public:
    QString streamKeyUrl(const QString &name) override
    {
        return ServerConfiguration::getInstance()->getStreamKeyUrl(name);
    }
    QByteArray authorization() override
    {
        ServerConfiguration *config = ServerConfiguration::getInstance();
        return config->authorizationHeader();
    }
};

} // namespace

void installCameraServices()
{
    static StationTriggerLocationContext context;
    TriggerLocationContext::setCurrent(&context);
    static StationImageUploadServices imageUpload;
    ImageUploadServices::setCurrent(&imageUpload);
    static StationStreamingContext streaming;
    StreamingContext::setCurrent(&streaming);
    TalvoraAccountHandler::setVideoUploadSource([] {
        CameraGimbleController *camera = CameraGimbleController::getInstance();
        return TalvoraAccountHandler::VideoUpload{camera->getVideoFilePath(), camera->getFlightId(),
                                                  camera->getDroneVideoStreamKey()};
    });
}
