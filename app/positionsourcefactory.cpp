/*
 * Hands out the platform's default position source through Qt Positioning, owned by the given
 * parent.
 */
#include "app/positionsourcefactory.h"

#include <QGeoPositionInfoSource>

PositionSourceFactory::~PositionSourceFactory() = default;

QGeoPositionInfoSource *DefaultPositionSourceFactory::createSource(QObject *parent)
{
    return QGeoPositionInfoSource::createDefaultSource(parent);
}
