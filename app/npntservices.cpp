#include "app/npntservices.h"

#include "app/mainwindowglobalcontext.h"
#include "app/npntregistrationcheck.h"
#include "mission/selectplanbackend.h"
#include "npnt/libnpnthandler.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/zorv_commander.h"
#include "sync/flightnotifications.h"

void installNpntServices()
{
    libNpntHandler::setPlanFolderProvider([] { return SelectPlanBackend::getInstance()->getPlanName(); });
    QObject::connect(ZORV_COMMANDER::getInstance(), &ZORV_COMMANDER::npntNotification,
                     FlightNotifications::getInstance(), [](const QString &text) {
                         // The drone's name comes with the drone registry; until then it is empty.
                         FlightNotifications::getInstance()->addFlightLogs(
                             NPNT_Data_helper::getInstance()->getDroneIdProperty(), QString(), QStringLiteral("NPNT"),
                             QString(), text);
                     }, Qt::UniqueConnection);
    // Only a station built with the NPNT path checks the registration of the drones it meets.
    if (MainWindowGlobalContext::getInstance()->getNPNTFlagStatus() == 1)
        NpntRegistrationCheck::getInstance()->install();
}
