#ifndef SURVEYFENCEOUTLINE_H
#define SURVEYFENCEOUTLINE_H

#include <QGeoCoordinate>
#include <QList>

#include "fence/geofencedata.h"

// The outline drawn around a survey's fence and the squares the lanes and the cross grid are laid
// in, and the fence of an imported KML plan; empty until the station installs its own.
class SurveyFenceOutline
{
public:
    virtual ~SurveyFenceOutline() = default;

    // The installed one, or the defaults below.
    static SurveyFenceOutline *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static SurveyFenceOutline *setCurrent(SurveyFenceOutline *installed);

    virtual void addFenceOutlinePoint(const QGeoCoordinate &coord) { Q_UNUSED(coord) }
    virtual void clearFenceOutline() {}
    virtual void drawOuterFenceRectangle() {}
    virtual QList<GeofenceData> outerFenceRectangle() { return {}; }
    virtual QList<GeofenceData> crossGridRectangle() { return {}; }
    virtual QList<QGeoCoordinate> kmlFence() { return {}; }
};

#endif // SURVEYFENCEOUTLINE_H
