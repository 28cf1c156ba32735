#include "camera/triggerlocationcontext.h"

namespace {

class DefaultTriggerLocationContext : public TriggerLocationContext
{
public:
    int missionPlanType() override { return 0; }
    double currentAltitude() override { return 0.0; }
};

TriggerLocationContext *&installed()
{
    static TriggerLocationContext *context = nullptr;
    return context;
}

} // namespace

TriggerLocationContext *TriggerLocationContext::current()
{
    static DefaultTriggerLocationContext fallback;
    TriggerLocationContext *context = installed();
    return context ? context : &fallback;
}

void TriggerLocationContext::setCurrent(TriggerLocationContext *context)
{
    installed() = context;
}
