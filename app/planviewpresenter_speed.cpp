// PlanViewPresenter: the speed the vehicle flies its missions at, set from the plan view.

#include "app/planviewpresenter.h"

#include "app/settingshandler.h"
#include "base/units.h"
#include "link/flightflyplanning.h"
#include "link/myserialport.h"
#include "link/readdatabase.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <cmath>

QString PlanViewPresenter::vehicleMissionSpeed() const
{
    // A copter's WPNAV_SPEED, once the vehicle told it; planes fly their missions at the plan speed.
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    if (vehicle->getVehicleType().isEmpty() || VehicleTypeManager::isPlaneClass(vehicle->getVehicleType())
        || !ReadDatabase::cachedValue(QStringLiteral("WPNAV_SPEED")).has_value())
        return QString();
    // A tenth of the display unit: the parameter is whole cm/s, which no unit but m/s shows exactly.
    const double shown = SettingsHandler::getInstance()->speedInChosenUnit(
        ReadDatabase::cachedValueOrZero(QStringLiteral("WPNAV_SPEED")) / 100.0);
    return QString::number(std::round(shown * 10.0) / 10.0, 'g', 6);
}

bool PlanViewPresenter::setMissionSpeed(const QString &text)
{
    bool ok = false;
    const double speed = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(speed) || speed <= 0)
        return answer(false, tr("The mission speed must be a number above 0."));
    MySerialPort *link = MySerialPort::getInstance();
    if (!link->isSerialPortOpen() || !link->hasVehicleHeartbeat())
        return answer(false, tr("Connect to the vehicle before setting its mission speed."));
    VehicleTypeManager *vehicle = VehicleTypeManager::getInstance();
    const QString unknown = vehicle->unknownTypeReason();
    if (!unknown.isEmpty())
        return answer(false, unknown);
    SettingsHandler *settings = SettingsHandler::getInstance();
    const double metresPerSecond = Units::speedToMetersPerSecond(speed, settings->getSpeedUnit());
    Flightflyplanning *flight = Flightflyplanning::getInstance();
    // In the display unit: the copter's WPNAV_SPEED (and the waypoint radius of any vehicle).
    flight->setDefaultSpeedToMission(speed);
    // A mission being flown changes speed now, not only from its next start.
    const bool flying = UIUpdater::getInstance()->getArmedStatus();
    if (flying)
        flight->changedMissionWaypointsSpeed(metresPerSecond, 0);
    emit missionSpeedChanged();
    const QString typed = QStringLiteral("%1 %2").arg(text.trimmed(), speedUnit());
    if (!VehicleTypeManager::isPlaneClass(vehicle->getVehicleType())) {
        return answer(true, flying ? tr("Mission speed %1 sent to the vehicle; the flight changes to it now.").arg(typed)
                                   : tr("Mission speed %1 sent to the vehicle.").arg(typed));
    }
    if (flying)
        return answer(true, tr("The flight changes to %1 now; a plane's missions fly at the plan speed.").arg(typed));
    return answer(true, vehicle->getWPRadius() > 0
                            ? tr("A plane's missions fly at the plan speed; only its waypoint radius was sent.")
                            : tr("A plane's missions fly at the plan speed; nothing was sent."));
}
