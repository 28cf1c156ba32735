/*
 * Hands lookup and replacement of the fence outline to InstalledInstance, where getOr supplies the
 * defaults if none is installed.
 */
#include "survey/surveyfenceoutline.h"

#include "base/installedinstance.h"

SurveyFenceOutline *SurveyFenceOutline::current()
{
    return InstalledInstance<SurveyFenceOutline>::getOr();
}

SurveyFenceOutline *SurveyFenceOutline::setCurrent(SurveyFenceOutline *installed)
{
    return InstalledInstance<SurveyFenceOutline>::set(installed);
}
