#include "camera/imageuploadservices.h"

namespace {

class NoImageUploadServices : public ImageUploadServices
{
public:
    QString projectsUrl() override { return QString(); }
    QString plansUrl(const QString &) override { return QString(); }
    QString addImageCollectionUrl() override { return QString(); }
    QString imageUploadUrl(const QString &) override { return QString(); }
    QByteArray authorization() override { return QByteArray(); }
};

ImageUploadServices *&installed()
{
    static ImageUploadServices *services = nullptr;
    return services;
}

} // namespace

ImageUploadServices *ImageUploadServices::current()
{
    static NoImageUploadServices fallback;
    ImageUploadServices *services = installed();
    return services ? services : &fallback;
}

void ImageUploadServices::setCurrent(ImageUploadServices *services)
{
    installed() = services;
}
