/*
 * Hands the map path's lookup and replacement to InstalledInstance, whose getOr supplies the
 * defaults.
 */
#include "survey/surveypath.h"

#include "base/installedinstance.h"

SurveyPath *SurveyPath::current()
{
    return InstalledInstance<SurveyPath>::getOr();
}

SurveyPath *SurveyPath::setCurrent(SurveyPath *installed)
{
    return InstalledInstance<SurveyPath>::set(installed);
}
