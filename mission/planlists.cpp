#include "mission/planlists.h"

PlanLists &PlanLists::shared()
{
    // Never destroyed: QML and the singletons hold these models until the process ends.
    static PlanLists *lists = new PlanLists();
    return *lists;
}
