#ifndef CAMERALISTSOURCE_H
#define CAMERALISTSOURCE_H

#include <QList>
#include <QSize>
#include <QStringList>

// The station's local cameras as the multimedia backend lists them, in its order.
class CameraListSource
{
public:
    virtual ~CameraListSource() = default;

    // The device name (the backend's id) of every camera present.
    virtual QStringList deviceNames() = 0;
    // Still-image resolutions of the camera at `position` (0-based, within deviceNames), with
    // default encoder settings, in the backend's order.
    virtual QList<QSize> stillResolutions(int position) = 0;

    // The Qt Multimedia list; the controller uses it unless a test installs another.
    static CameraListSource *multimedia();
};

#endif // CAMERALISTSOURCE_H
