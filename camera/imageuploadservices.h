#ifndef IMAGEUPLOADSERVICES_H
#define IMAGEUPLOADSERVICES_H

#include <QByteArray>
#include <QString>

// Where the image-collection requests go and how they are authorised; the cloud configuration
// lives above the camera classes, so the composition root installs it when the application object
// is made. Until then every URL is empty and each request fails.
class ImageUploadServices
{
public:
    virtual ~ImageUploadServices() = default;

    virtual QString projectsUrl() = 0;
    virtual QString plansUrl(const QString &projectName) = 0;
    virtual QString addImageCollectionUrl() = 0;
    virtual QString imageUploadUrl(const QString &collectionId) = 0;
    // The whole "Authorization" header value (scheme and credential).
    virtual QByteArray authorization() = 0;

    static ImageUploadServices *current();
    // Null puts the default back; returns the one it replaces. The caller keeps ownership.
    static ImageUploadServices *setCurrent(ImageUploadServices *services);
};

#endif // IMAGEUPLOADSERVICES_H
