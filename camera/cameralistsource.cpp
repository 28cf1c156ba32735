/*
 * Answers both camera queries from Qt Multimedia afresh on each call, keeping no list in between,
 * through one shared object handed out as the interface.
 */
#include "camera/cameralistsource.h"

#include <QCamera>
#include <QCameraImageCapture>
#include <QCameraInfo>
#include <QImageEncoderSettings>

namespace {

class MultimediaCameraList : public CameraListSource
{
public:
    QStringList deviceNames() override
    {
        QStringList names;
        const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
        for (const QCameraInfo &info : cameras)
            names.append(info.deviceName());
        return names;
    }

    // The cameras are listed again here, so one unplugged since deviceNames can put the position
    // out of range, which gives an empty list.
    QList<QSize> stillResolutions(int position) override
    {
        const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
        if (position < 0 || position >= cameras.size())
            return {};
        QCamera camera(cameras.at(position));
        QCameraImageCapture capture(&camera);
        // The backend answers only for a loaded camera.
        camera.load();
        return capture.supportedResolutions(QImageEncoderSettings());
    }
};

} // namespace

CameraListSource *CameraListSource::multimedia()
{
    // Built on first use and owned here, so callers must not delete it.
    static MultimediaCameraList list;
    return &list;
}
