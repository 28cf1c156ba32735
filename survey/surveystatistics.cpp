/*
 * Reads and swaps the statistics object through the same InstalledInstance type, so current()
 * follows setCurrent().
 */
#include "survey/surveystatistics.h"

#include "base/installedinstance.h"

SurveyStatistics *SurveyStatistics::current()
{
    return InstalledInstance<SurveyStatistics>::getOr();
}

SurveyStatistics *SurveyStatistics::setCurrent(SurveyStatistics *installed)
{
    return InstalledInstance<SurveyStatistics>::set(installed);
}
