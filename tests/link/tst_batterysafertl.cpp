// Battery return advice: the return threshold from the sampled voltages, the verdict, the series
// restart, and zero speed or interval leaving the figures finite.

#include "app/settingshandler.h"
#include "settingsunits.h"
#include "link/batterysafertl.h"
#include "link/uiupdater.h"

#include <QtTest>

#include <cmath>

namespace {
// Latitude offset of 1000 m along a meridian on the 6371000 m sphere.
constexpr double kThousandMetresLat = 1000.0 / 6371000.0 * 180.0 / M_PI;

// Only the voltage varies between calls; the other battery figures stay fixed so that they cannot
// change a result.
void setVoltage(double volts)
{
    UIUpdater::getInstance()->setBatteryStatusValues(2500, volts, 1000, 80, 600);
}

// Home is at latitude and longitude zero and the vehicle due north of it, so the distance is a
// plain arc along the meridian. The speed is taken in the current display unit.
void placeVehicle(double metresNorthOfHome, double speed)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setHomeLatLongAlt(0.0, 0.0, 0.0);
    settings->setFlightSpeed(speed);
    const double lat = kThousandMetresLat * metresNorthOfHome / 1000.0;
    UIUpdater::getInstance()->setGPSRawValues(lat, 0.0, 0.0, 0, 10, 100, 100);
}
} // namespace

// The expected thresholds follow one sum: the voltage change over the series divided by the number
// of samples, plus that change times the time home divided by the interval, plus 10.2. Position,
// speed and voltage live in singletons and outlast a test, so each test sets what it needs.
class TstBatterySafeRTL : public QObject
{
    Q_OBJECT

private slots:
    void timeToReachHome();
    void timeToReachHomeInEveryUnit_data();
    void timeToReachHomeInEveryUnit();
    void singleSampleThreshold_data();
    void singleSampleThreshold();
    void threeSampleTrend();
    void restartWithIntervalOne();
    void zeroSpeedKeepsLastTime();
    void zeroIntervalKeepsLastDrain();
};

// 1000 m at 10 m/s and 500 m at 5 m/s both take 100 s; the same object follows the new position
// and speed.
void TstBatterySafeRTL::timeToReachHome()
{
    placeVehicle(1000.0, 10.0);
    BatterySafeRTL advice;
    QVERIFY(std::fabs(advice.calcTimeToReachHome() - 100.0) < 1e-6);
    placeVehicle(500.0, 5.0);
    QVERIFY(std::fabs(advice.calcTimeToReachHome() - 100.0) < 1e-6);
}

void TstBatterySafeRTL::timeToReachHomeInEveryUnit_data()
{
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<double>("toMps");
    // Only the entries with metres as distance are taken, so the rows differ in their speed unit.
    for (const DisplayUnitCase &u : kDisplayUnits) {
        if (QByteArray(u.distance) == "Meters")
            QTest::newRow(u.speed) << u.speed << u.toMps;
    }
}

// The flight speed is kept in the display unit: 5 m/s in any of them takes 200 s for 1 km.
void TstBatterySafeRTL::timeToReachHomeInEveryUnit()
{
    QFETCH(QString, speedUnit);
    QFETCH(double, toMps);
    useDisplayUnits(QStringLiteral("Meters"), speedUnit);
    // toMps turns the display unit into m/s, so dividing by it gives the setting that means 5 m/s.
    // With a factor of 0.5 it would be 10.
    placeVehicle(1000.0, 5.0 / toMps);
    BatterySafeRTL advice;
    QVERIFY2(std::fabs(advice.calcTimeToReachHome() - 200.0) < 0.01, qPrintable(QString::number(advice.calcTimeToReachHome())));
    // The unit is a shared setting, and the later tests give their speeds in m/s.
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
}

void TstBatterySafeRTL::singleSampleThreshold_data()
{
    QTest::addColumn<double>("voltage");
    QTest::addColumn<bool>("safe");
    QTest::newRow("10.3 is safe") << 10.3 << true;
    // A voltage equal to the threshold already counts as low; the comparison is strict.
    QTest::newRow("10.2 is low") << 10.2 << false;
    QTest::newRow("0 is low") << 0.0 << false;
}

void TstBatterySafeRTL::singleSampleThreshold()
{
    QFETCH(double, voltage);
    QFETCH(bool, safe);
    placeVehicle(1000.0, 10.0);
    setVoltage(voltage);
    BatterySafeRTL advice;
    advice.getCurrentBatteryVoltageData(20);
    QCOMPARE(advice.getSamples().size(), 1);
    // One sample has no change yet, so both variable terms are zero and the fixed 10.2 remains,
    // whatever the time home.
    QCOMPARE(advice.getVoltageDropToReturn(), 10.2);
    QCOMPARE(advice.isBatterySafe(), safe);
}

// The change from 12.6 to 12.2 is 0.4 V, which makes a threshold of about 12.333 V. The last
// sample, 12.2, is below it.
void TstBatterySafeRTL::threeSampleTrend()
{
    placeVehicle(1000.0, 10.0);
    BatterySafeRTL advice;
    for (double v : {12.6, 12.4, 12.2}) {
        setVoltage(v);
        advice.getCurrentBatteryVoltageData(20);
    }
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    QCOMPARE(advice.getSamples(), (QList<double>{12.6, 12.4, 12.2}));
    // |(-0.4)/3| + 0.4 * 100 / 20 + 10.2
    QVERIFY2(std::fabs(advice.getVoltageDropToReturn() - (0.4 / 3.0 + 2.0 + 10.2)) < 1e-6,
             qPrintable(QString::number(advice.getVoltageDropToReturn(), 'g', 12)));
    QVERIFY(!advice.isBatterySafe());
    setVoltage(12.4);
    // 12.4 V is above the 12.333 V threshold, so the verdict turns to safe without a further
    // sample being taken.
    advice.calcBatteryDrainVoltage();
    QVERIFY(advice.isBatterySafe());
}

// An interval of 1 drops the four samples and begins a new series with the current voltage, here
// 12.0.
void TstBatterySafeRTL::restartWithIntervalOne()
{
    placeVehicle(1000.0, 10.0);
    BatterySafeRTL advice;
    for (double v : {12.6, 12.5, 12.4, 12.3}) {
        setVoltage(v);
        advice.getCurrentBatteryVoltageData(20);
    }
    setVoltage(12.0);
    advice.getCurrentBatteryVoltageData(1);
    QCOMPARE(advice.getSamples(), (QList<double>{12.0}));
    // The restarted series grows from its first sample instead of starting over again.
    setVoltage(11.9);
    advice.getCurrentBatteryVoltageData(20);
    QCOMPARE(advice.getSamples(), (QList<double>{12.0, 11.9}));
}

// At zero speed no time can be computed, so the last one stays: 100 s, although the vehicle is now
// twice as far away.
void TstBatterySafeRTL::zeroSpeedKeepsLastTime()
{
    placeVehicle(1000.0, 10.0);
    BatterySafeRTL advice;
    QVERIFY(std::fabs(advice.calcTimeToReachHome() - 100.0) < 1e-6);
    placeVehicle(2000.0, 0.0);
    QVERIFY(std::fabs(advice.calcTimeToReachHome() - 100.0) < 1e-6);
    for (double v : {12.6, 12.4}) {
        setVoltage(v);
        advice.getCurrentBatteryVoltageData(20);
    }
    QVERIFY(std::isfinite(advice.getVoltageDropToReturn()));
    // 0.2/2 + 0.2 * 100 / 20 + 10.2 with the time kept from before.
    QVERIFY(std::fabs(advice.getVoltageDropToReturn() - 11.3) < 1e-6);
}

// The drain term divides by the interval. With 0 it keeps the value of the call before, 0.2 * 100
// / 20 = 1.0, while the averaged term moves on to 0.4 / 3.
void TstBatterySafeRTL::zeroIntervalKeepsLastDrain()
{
    placeVehicle(1000.0, 10.0);
    BatterySafeRTL advice;
    for (double v : {12.6, 12.4}) {
        setVoltage(v);
        advice.getCurrentBatteryVoltageData(20);
    }
    QVERIFY(std::fabs(advice.getVoltageDropToReturn() - 11.3) < 1e-6);
    setVoltage(12.2);
    // The sample is still added despite the zero interval, as the divisor of 3 in the expected
    // value shows.
    advice.getCurrentBatteryVoltageData(0);
    QVERIFY(std::isfinite(advice.getVoltageDropToReturn()));
    // |(-0.4)/3| + the drain term of the call before (1.0) + 10.2
    QVERIFY(std::fabs(advice.getVoltageDropToReturn() - (0.4 / 3.0 + 1.0 + 10.2)) < 1e-6);
}

QTEST_GUILESS_MAIN(TstBatterySafeRTL)
#include "tst_batterysafertl.moc"
