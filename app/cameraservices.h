#ifndef CAMERASERVICES_H
#define CAMERASERVICES_H

// The station's side of what the camera classes (camera/) read from the shell, the flight figures
// and the cloud configuration; app/compositionroot.cpp creates and installs them.

#include "camera/imageuploadservices.h"
#include "camera/streamingcontext.h"
#include "camera/triggerlocationcontext.h"

class StationTriggerLocationContext : public TriggerLocationContext
{
public:
    int missionPlanType() override;
    double currentAltitude() override;
};

class StationImageUploadServices : public ImageUploadServices
{
public:
    QString projectsUrl() override;
    QString plansUrl(const QString &projectName) override;
    QString addImageCollectionUrl() override;
    QString imageUploadUrl(const QString &collectionId) override;
    QByteArray authorization() override;
};

class StationStreamingContext : public StreamingContext
{
public:
    QString streamKeyUrl(const QString &name) override;
    QByteArray authorization() override;
};

#endif // CAMERASERVICES_H
