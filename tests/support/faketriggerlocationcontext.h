#ifndef FAKETRIGGERLOCATIONCONTEXT_H
#define FAKETRIGGERLOCATIONCONTEXT_H

#include "installedfake.h"

#include "camera/triggerlocationcontext.h"

// The recorder's plan type and altitude as a test sets them; installed while it lives.
class FakeTriggerLocationContext : public InstalledFake<TriggerLocationContext>
{
public:
    int missionPlanType() override { return planType; }
    double currentAltitude() override { return altitude; }

    int planType = 0;
    double altitude = 0.0;
};

#endif // FAKETRIGGERLOCATIONCONTEXT_H
