/*
 * Looks up the installed models and ends the program through qFatal when there are none, so
 * callers need no null check.
 */
#include "survey/surveymodels.h"

#include "base/installedinstance.h"

#include <QtGlobal>

SurveyModels *SurveyModels::current()
{
    SurveyModels *installed = InstalledInstance<SurveyModels>::get();
    if (!installed)
        qFatal("SurveyModels: none installed");
    return installed;
}

SurveyModels *SurveyModels::setCurrent(SurveyModels *installed)
{
    return InstalledInstance<SurveyModels>::set(installed);
}
