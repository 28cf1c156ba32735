/*
 * Routes lookup and replacement of the context through InstalledInstance, naming the local
 * zero-valued class as the fallback, so callers of current() need nothing installed first.
 */
#include "camera/triggerlocationcontext.h"

#include "base/installedinstance.h"

namespace {

class DefaultTriggerLocationContext : public TriggerLocationContext
{
public:
    int missionPlanType() override { return 0; }
    double currentAltitude() override { return 0.0; }
};

} // namespace

TriggerLocationContext *TriggerLocationContext::current()
{
    return InstalledInstance<TriggerLocationContext>::getOr<DefaultTriggerLocationContext>();
}

TriggerLocationContext *TriggerLocationContext::setCurrent(TriggerLocationContext *context)
{
    return InstalledInstance<TriggerLocationContext>::set(context);
}
