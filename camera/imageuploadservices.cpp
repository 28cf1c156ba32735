/*
 * Gives access to the installed source of upload URLs and authorization. When none is installed, a
 * fallback with empty answers takes its place, so callers use current() without a null check.
 */
#include "camera/imageuploadservices.h"

#include "base/installedinstance.h"

namespace {

// Holds no state, so it can stand in whenever nothing is installed.
class NoImageUploadServices : public ImageUploadServices
{
public:
    QString projectsUrl() override { return QString(); }
    QString plansUrl(const QString &) override { return QString(); }
    QString addImageCollectionUrl() override { return QString(); }
    QString imageUploadUrl(const QString &) override { return QString(); }
    QByteArray authorization() override { return QByteArray(); }
};

} // namespace

ImageUploadServices *ImageUploadServices::current()
{
    return InstalledInstance<ImageUploadServices>::getOr<NoImageUploadServices>();
}

ImageUploadServices *ImageUploadServices::setCurrent(ImageUploadServices *services)
{
    return InstalledInstance<ImageUploadServices>::set(services);
}
