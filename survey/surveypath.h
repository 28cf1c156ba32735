#ifndef SURVEYPATH_H
#define SURVEYPATH_H

// The map page's path as a pattern generator redraws it; nothing is drawn until the station
// installs its own.
class SurveyPath
{
public:
    virtual ~SurveyPath() = default;

    // The installed one, or the defaults below.
    static SurveyPath *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static SurveyPath *setCurrent(SurveyPath *installed);

    virtual void clearPlanPath() {}
    virtual void clearPathPoints() {}
    virtual void drawSurveyPattern() {}
};

#endif // SURVEYPATH_H
