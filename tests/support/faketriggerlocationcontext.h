#ifndef FAKETRIGGERLOCATIONCONTEXT_H
#define FAKETRIGGERLOCATIONCONTEXT_H

#include "camera/triggerlocationcontext.h"

// The recorder's plan type and altitude as a test sets them; installed while it lives.
class FakeTriggerLocationContext : public TriggerLocationContext
{
public:
    FakeTriggerLocationContext() { TriggerLocationContext::setCurrent(this); }
    ~FakeTriggerLocationContext() override { TriggerLocationContext::setCurrent(nullptr); }
    FakeTriggerLocationContext(const FakeTriggerLocationContext &) = delete;
    FakeTriggerLocationContext &operator=(const FakeTriggerLocationContext &) = delete;

    int missionPlanType() override { return planType; }
    double currentAltitude() override { return altitude; }

    int planType = 0;
    double altitude = 0.0;
};

#endif // FAKETRIGGERLOCATIONCONTEXT_H
