#ifndef FAKECAMERALIST_H
#define FAKECAMERALIST_H

#include "camera/cameralistsource.h"

// Local cameras as a test lists them: names and each one's still resolutions, in order.
class FakeCameraList : public CameraListSource
{
public:
    QStringList deviceNames() override { return names; }
    QList<QSize> stillResolutions(int position) override
    {
        ++resolutionQueries;
        return resolutions.value(position);
    }

    QStringList names;
    QList<QList<QSize>> resolutions;
    int resolutionQueries = 0;
};

#endif // FAKECAMERALIST_H
