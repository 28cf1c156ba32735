#include "link/batterysafertl.h"
#include "link/linklogging.h"

#include "base/geodesy.h"
#include "base/stationcontext.h"
#include "base/units.h"
#include "link/uiupdater.h"

#include <QDebug>
#include <cmath>

BatterySafeRTL::BatterySafeRTL(QObject *parent) : QObject(parent) {}

BatterySafeRTL *BatterySafeRTL::getInstance()
{
    static BatterySafeRTL *instance = new BatterySafeRTL();
    return instance;
}

double BatterySafeRTL::calcTimeToReachHome()
{
    StationContext *settings = StationContext::current();
    UIUpdater *ui = UIUpdater::getInstance();
    const double distance = Geodesy::distance({settings->getHomeLatitude(), settings->getHomeLongitude()},
                                              {ui->getGPSLatitudeValue(), ui->getGPSLongitudeValue()});
    // The flight speed is kept in the display unit; the time home is in seconds whatever that is.
    const double speed = Units::speedToMetersPerSecond(settings->getFlightSpeed(), settings->getSpeedUnit());
    const double time = distance / speed;
    if (speed != 0.0 && std::isfinite(time))
        m_timeToReachHome = time;
    return m_timeToReachHome;
}

void BatterySafeRTL::getCurrentBatteryVoltageData(int timeInterval)
{
    m_timeInterval = timeInterval;
    if (timeInterval == 1) {
        m_currentBatteryStatus.clear();
        qCDebug(lcLink) << "Clear m_currentBatteryStatus List " << m_currentBatteryStatus.size();
    }
    qCDebug(lcLink) << " timeInterval : " << timeInterval;
    const double voltage = UIUpdater::getInstance()->getBatteryVoltageValue();
    // A separate flag tells the first sample of the process: the count drops to 0 after a restart
    // with interval 1, and testing the count alone would then throw away the restarted series.
    if (m_firstSampleTaken) {
        m_sampleCount = m_currentBatteryStatus.size();
        m_currentBatteryStatus.append(voltage);
    } else {
        m_currentBatteryStatus.clear();
        m_currentBatteryStatus.append(voltage);
        m_sampleCount = 1;
        m_firstSampleTaken = true;
    }
    calcBatteryDrainVoltage();
}

void BatterySafeRTL::calcBatteryDrainVoltage()
{
    const int n = m_currentBatteryStatus.size();
    if (n == 0)
        return;
    const double current = UIUpdater::getInstance()->getBatteryVoltageValue();
    const double timeHome = calcTimeToReachHome();
    const double first = m_currentBatteryStatus.first();
    const double last = m_currentBatteryStatus.last();
    // The sum of successive differences telescopes to last - first.
    const double sum = last - first;
    if (m_timeInterval != 0) {
        const double drain = (first - last) * timeHome / static_cast<double>(m_timeInterval);
        if (std::isfinite(drain))
            m_drainTerm = drain;
    }
    m_voltageDropToReturn = std::fabs(sum / n) + m_drainTerm + 10.2;
    qCDebug(lcLink) << "voltageDropToReturn " << m_voltageDropToReturn;
    qCDebug(lcLink) << "Current battery Status " << current;
    m_batterySafe = current > m_voltageDropToReturn;
    if (m_batterySafe)
        qCDebug(lcLink) << " Safe battery voltage ";
    else
        qCDebug(lcLink) << " battery voltage is low need flight RTL ";
}
