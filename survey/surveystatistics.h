#ifndef SURVEYSTATISTICS_H
#define SURVEYSTATISTICS_H

#include <QtGlobal>

// What a survey reports to, and reads from, the plan's statistics: the camera trigger distance,
// the image count and the image footprint in metres. Nothing is kept, and the footprint is 0, until
// the station installs its own.
class SurveyStatistics
{
public:
    virtual ~SurveyStatistics() = default;

    // The installed one, or the defaults below.
    static SurveyStatistics *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static SurveyStatistics *setCurrent(SurveyStatistics *installed);

    virtual void setSurveyTriggerDistance(double meters) { Q_UNUSED(meters) }
    virtual void setSurveyImageCount(double count) { Q_UNUSED(count) }
    virtual double imageFootprintHeight() { return 0.0; }
    virtual double imageFootprintWidth() { return 0.0; }
};

#endif // SURVEYSTATISTICS_H
