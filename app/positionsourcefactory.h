#ifndef POSITIONSOURCEFACTORY_H
#define POSITIONSOURCEFACTORY_H

class QGeoPositionInfoSource;
class QObject;

// Where the station's position source comes from: the platform's default source in the
// program, a replayed one in tests.
class PositionSourceFactory
{
public:
    virtual ~PositionSourceFactory();
    // A new source owned by `parent`, or null when the platform has none.
    virtual QGeoPositionInfoSource *createSource(QObject *parent) = 0;
};

// The platform's default position source through Qt Positioning.
class DefaultPositionSourceFactory : public PositionSourceFactory
{
public:
    QGeoPositionInfoSource *createSource(QObject *parent) override;
};

#endif // POSITIONSOURCEFACTORY_H
