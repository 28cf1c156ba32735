#ifndef SURVEYMODELS_H
#define SURVEYMODELS_H

class GeoFencePolygon;
class SurveyMultipointPolygon;

// The fence and the survey's handles as the shell holds them for the map page, which the pattern
// generators read and fill. The station installs its own at start-up; a program without it has no
// plan to work on.
class SurveyModels
{
public:
    virtual ~SurveyModels() = default;

    // The installed one; a program without the station has none and stops here.
    static SurveyModels *current();
    // Returns the one it replaces. The caller keeps ownership.
    static SurveyModels *setCurrent(SurveyModels *installed);

    virtual GeoFencePolygon &geoFencePolygon() = 0;
    virtual SurveyMultipointPolygon &surveyPolygon() = 0;
};

#endif // SURVEYMODELS_H
