/*
 * Gives the pattern generators something to read from and draw on without a plan page. Inputs such
 * as fence rectangles, footprint and pump values are fields the test fills in first; results such
 * as path points, image counts and draw requests are kept for checking afterwards. Drawing calls
 * only raise counters, so no geometry is computed here.
 */
#ifndef FAKESURVEYSERVICES_H
#define FAKESURVEYSERVICES_H

// What the pattern generators (survey/) read of the plan above them and report to it, as a test
// sets and records it; each installed while it lives. Header-only, so a test linked without the
// shell can use them.

#include "installedfake.h"

#include "fence/geofencepolygon.h"
#include "survey/corridorpath.h"
#include "survey/sprayingoptions.h"
#include "survey/surveyfenceoutline.h"
#include "survey/surveymodels.h"
#include "survey/surveymultipointpolygon.h"
#include "survey/surveypath.h"
#include "survey/surveystatistics.h"

// The models are the fake's own.
class FakeSurveyModels : public InstalledFake<SurveyModels>
{
public:
    // Handed out by reference, so changes made by a generator show up in this member. The
    // reference is good only while the fake lives.
    GeoFencePolygon &geoFencePolygon() override { return fence; }
    SurveyMultipointPolygon &surveyPolygon() override { return handles; }

    GeoFencePolygon fence;
    SurveyMultipointPolygon handles;
};

class FakeSurveyPath : public InstalledFake<SurveyPath>
{
public:
    // Clears of the path and of its points are counted apart, so a test can tell which was asked
    // for.
    void clearPlanPath() override { ++pathClears; }
    void clearPathPoints() override { ++pointClears; }
    void drawSurveyPattern() override { ++patternDraws; }

    int pathClears = 0;
    int pointClears = 0;
    int patternDraws = 0;
};

class FakeCorridorPath : public InstalledFake<CorridorPath>
{
public:
    void addCorridorPathPoint(const QGeoCoordinate &coord) override { centreLine.append(coord); }
    // Empties the line instead of counting, so centreLine holds just the points added since the
    // last clear.
    void clearCorridorPath() override { centreLine.clear(); }
    // Replaces the earlier list, whereas addCorridorPathPoint() extends its own.
    void setDirectionMidpoints(const QList<QGeoCoordinate> &path) override { arrowsAlong = path; }
    void clearDirectionMidpoints() override { arrowsAlong.clear(); }

    QList<QGeoCoordinate> centreLine;
    QList<QGeoCoordinate> arrowsAlong;
};

class FakeSurveyFenceOutline : public InstalledFake<SurveyFenceOutline>
{
public:
    void addFenceOutlinePoint(const QGeoCoordinate &coord) override { outline.append(coord); }
    void clearFenceOutline() override { outline.clear(); }
    // Only counts the request; outer stays as the test set it and is not derived from outline.
    void drawOuterFenceRectangle() override { ++rectangleDraws; }
    QList<GeofenceData> outerFenceRectangle() override { return outer; }
    QList<GeofenceData> crossGridRectangle() override { return crossGrid; }
    QList<QGeoCoordinate> kmlFence() override { return kml; }

    QList<QGeoCoordinate> outline;
    int rectangleDraws = 0;
    QList<GeofenceData> outer;
    QList<GeofenceData> crossGrid;
    QList<QGeoCoordinate> kml;
};

class FakeSurveyStatistics : public InstalledFake<SurveyStatistics>
{
public:
    void setSurveyTriggerDistance(double meters) override { triggerDistance = meters; }
    void setSurveyImageCount(double count) override { imageCount = count; }
    double imageFootprintHeight() override { return footprintHeight; }
    double imageFootprintWidth() override { return footprintWidth; }

    // Distance and image count start at -1, which separates a reported 0 from no report.
    double triggerDistance = -1;
    double imageCount = -1;
    double footprintHeight = 0;
    double footprintWidth = 0;
};

class FakeSprayingOptions : public InstalledFake<SprayingOptions>
{
public:
    // Reads the flag that setSprayingType() writes. setOptimizeSprayingStatus() goes to another
    // field and does not affect it.
    bool sprayingType() override { return optimised; }
    void setSprayingType(bool value) override { optimised = value; }
    void setOptimizeSprayingStatus(bool status) override { optimisedFinding = status; }
    double sprayingPumpSpeed() override { return pumpSpeed; }
    double sprayingPumpRate() override { return pumpRate; }

    bool optimised = false;
    // An int holding a bool: -1 until the first report, then 0 for false or 1 for true.
    int optimisedFinding = -1;
    double pumpSpeed = 0;
    double pumpRate = 0;
};

#endif // FAKESURVEYSERVICES_H
