/*
 * Answers the camera classes' questions by asking the settings, the flight figures and the cloud
 * configuration at the moment of each call. Nothing is cached here, so a change in those
 * singletons shows in the next answer.
 */
#include "app/cameraservices.h"

#include "app/settingshandler.h"
#include "cloud/serverconfiguration.h"
#include "logs/flightstatestics.h"

namespace {

ServerConfiguration *config()
{
    return ServerConfiguration::getInstance();
}

} // namespace

int StationTriggerLocationContext::missionPlanType()
{
    return SettingsHandler::getInstance()->getMissionPlanType();
}

double StationTriggerLocationContext::currentAltitude()
{
    return FlightStatestics::getInstance()->getFlightCurrentAltitude();
}

QString StationImageUploadServices::projectsUrl()
{
    return config()->getProjectsUrl(QStringLiteral(" "), 0, 1000);
}

QString StationImageUploadServices::plansUrl(const QString &projectName)
{
    return config()->getPlansUrl(projectName, QStringLiteral(" "));
}

QString StationImageUploadServices::addImageCollectionUrl()
{
    return config()->getAddImageCollectionUrl();
}

QString StationImageUploadServices::imageUploadUrl(const QString &collectionId)
{
    return config()->getImageUploadUrl(collectionId);
}

// Comes from the same source as the streaming context's header below, so uploads and stream key
// requests carry the same authorization whenever the configuration has not changed between them.
QByteArray StationImageUploadServices::authorization()
{
    return config()->authorizationHeader();
}

QString StationStreamingContext::streamKeyUrl(const QString &name)
{
    return config()->getStreamKeyUrl(name);
}

QByteArray StationStreamingContext::authorization()
{
    return config()->authorizationHeader();
}
