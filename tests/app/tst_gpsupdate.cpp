/*
 * Runs the GPSUpdate singleton against fake position sources and checks what it stores, what it
 * signals and what it puts in the live tracker's marker list. A factory owned by the test class
 * decides what getGPSData receives: no source, one that replays NMEA sentences in real time, or a
 * scripted one that delivers fixes and errors on demand. State left by one test is input to the
 * next: the fix at 12.5, 77.25 from nmeaFixWithoutAltitude is what markerFollowsTheLatestFix
 * places, so those two cannot be swapped or run alone.
 */
#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include "app/gpsupdate.h"
#include "app/mainwindowglobalcontext.h"
#include "fakepositionsource.h"

namespace {
const QDateTime kStart(QDate(2024, 3, 14), QTime(10, 15, 0), Qt::UTC);

// The tolerance is absolute, about 0.1 m on the ground for a latitude in degrees. NaN is near
// nothing, not even NaN, so a missing altitude has to be checked with std::isnan.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

// The altitude text of the first marker row at (lat, lon), or a null text when there is none.
QString markerAltitudeAt(double lat, double lon)
{
    LiveTrackerMarker &markers = MainWindowGlobalContext::getInstance()->m_liveTrackerMarker;
    for (int i = 0; i < markers.getListCount(); ++i) {
        if (near(markers.getLatitudeFromList(i), lat) && near(markers.getLongitudeFromList(i), lon))
            return markers.data(markers.index(i), LiveTrackerMarker::AltitudeRole).toString();
    }
    return QString();
}

// Gives null for a null source or one of another kind. Most callers use the result unchecked, so
// they select the Scripted kind before getGPSData.
FakePositionSource *scripted(QGeoPositionInfoSource *source)
{
    return qobject_cast<FakePositionSource *>(source);
}
} // namespace

// The tests share the singleton and run in declaration order.
class TestGPSUpdate : public QObject
{
    Q_OBJECT

    FakePositionSourceFactory m_factory;

private slots:
    void initTestCase()
    {
        GPSUpdate::getInstance()->setPositionSourceFactory(&m_factory);
    }

    // The singleton can outlive this object, so it is stopped and then made to let go of m_factory
    // before that member is destroyed.
    void cleanupTestCase()
    {
        GPSUpdate::getInstance()->stopUpdates();
        GPSUpdate::getInstance()->setPositionSourceFactory(nullptr);
    }

    void stopBeforeStartOnlyClearsTheFlag()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        // The flag is raised by hand while no source exists, so stopUpdates has to lower it
        // without a source to stop.
        gps->setIsGPSUpdateStarted(true);
        gps->stopUpdates();
        QVERIFY(!gps->getIsGPSUpdateStarted());
        QVERIFY(!gps->currentSource());
    }

    void markerBeforeAnyFixSitsAtZero()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        LiveTrackerMarker &markers = MainWindowGlobalContext::getInstance()->m_liveTrackerMarker;
        QSignalSpy changed(gps, &GPSUpdate::listDataChanged);
        // Counted relative to the start here, but markerFollowsTheLatestFix later expects exactly
        // one row, which is the row added below.
        const int before = markers.getListCount();
        gps->addCordInList();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(markers.getListCount(), before + 1);
        QCOMPARE(markerAltitudeAt(0.0, 0.0), QStringLiteral("0"));
    }

    void noPlatformSourceChangesNothing()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::None);
        gps->getGPSData();
        QVERIFY(!gps->getIsGPSUpdateStarted());
        QVERIFY(!gps->currentSource());
        // Zero holds only because no earlier test has made the factory create a source.
        QCOMPARE(m_factory.created().size(), 0);
    }

    void nmeaFixesArrive()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Nmea);
        // Replayed in real time. The source hands out the newest fix at each 2 s tick, so the second
        // fix sits midway between the first two ticks: a late tick must not swallow the first fix.
        m_factory.setSentences(FakePositionSourceFactory::fix(kStart, 19.98, 73.8, 545.4)
                               + FakePositionSourceFactory::fix(kStart.addMSecs(3000), -33.8688, 151.2093, 58.0));
        QSignalSpy loc(gps, &GPSUpdate::receivedLoc);
        gps->getGPSData();
        QVERIFY(gps->getIsGPSUpdateStarted());
        QVERIFY(gps->currentSource());
        // In milliseconds; the fix times above are laid out around this interval.
        QCOMPARE(gps->currentSource()->updateInterval(), 2000);

        // The wait runs the event loop, which the replay needs. The first fix is due at the 2 s
        // tick and the second, stamped 3 s, at the 4 s tick, so both limits leave slack for a slow
        // machine.
        QTRY_COMPARE_WITH_TIMEOUT(loc.count(), 1, 5000);
        QVERIFY(near(gps->getGps_lat(), 19.98));
        QVERIFY(near(gps->getGps_long(), 73.8));
        QVERIFY(near(gps->getGps_alt(), 545.4));

        QTRY_COMPARE_WITH_TIMEOUT(loc.count(), 2, 6000);
        // A southern latitude also checks the sign, which NMEA carries as a hemisphere letter and
        // not as a minus.
        QVERIFY(near(gps->getGps_lat(), -33.8688));
        QVERIFY(near(gps->getGps_long(), 151.2093));
        QVERIFY(near(gps->getGps_alt(), 58.0));
    }

    void nmeaFixWithoutAltitude()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Nmea);
        // NaN stands for a fix that has a position but no altitude.
        m_factory.setSentences(FakePositionSourceFactory::fix(kStart, 12.5, 77.25, qQNaN()));
        QSignalSpy loc(gps, &GPSUpdate::receivedLoc);
        gps->getGPSData();
        QTRY_COMPARE_WITH_TIMEOUT(loc.count(), 1, 5000);
        QVERIFY(near(gps->getGps_lat(), 12.5));
        QVERIFY(near(gps->getGps_long(), 77.25));
        // The altitude must become NaN; keeping 58.0 from the previous test would pair an old
        // height with a new position.
        QVERIFY(std::isnan(gps->getGps_alt()));
    }

    void markerFollowsTheLatestFix()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        QSignalSpy changed(gps, &GPSUpdate::listDataChanged);
        // The fix has already arrived, yet no row is there: the marker moves only when
        // addCordInList is called.
        QVERIFY(markerAltitudeAt(12.5, 77.25).isNull());
        gps->addCordInList();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!markerAltitudeAt(12.5, 77.25).isNull());
        // The one station marker moved; it left no row behind.
        QCOMPARE(MainWindowGlobalContext::getInstance()->m_liveTrackerMarker.getListCount(), 1);
    }

    void secondStartStopsAndReplacesTheEarlierSource()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Scripted);
        gps->getGPSData();
        // A QPointer turns null when its object is destroyed, which lets the test watch the old
        // source go.
        QPointer<FakePositionSource> first = scripted(gps->currentSource());
        QVERIFY(first);
        QVERIFY(first->isRunning());
        QSignalSpy loc(gps, &GPSUpdate::receivedLoc);
        first->deliver(QGeoCoordinate(10.0, 20.0, 1.0));
        QCOMPARE(loc.count(), 1);

        gps->getGPSData();
        QPointer<FakePositionSource> second = scripted(gps->currentSource());
        QVERIFY(second && second != first);
        QVERIFY(second->isRunning());
        // The replaced source is stopped at once but still exists, because its deletion waits for
        // the event loop. The wait for null further down runs that loop.
        QVERIFY(first);
        QVERIFY(!first->isRunning());
        // Until it is gone, nothing it says reaches the module.
        first->deliver(QGeoCoordinate(11.0, 21.0, 2.0));
        first->fail(QGeoPositionInfoSource::ClosedError);
        QCOMPARE(loc.count(), 1);
        QVERIFY(near(gps->getGps_lat(), 10.0));
        QTRY_VERIFY(first.isNull());

        second->deliver(QGeoCoordinate(40.0, -3.7, 650.0));
        QCOMPARE(loc.count(), 2);
        QVERIFY(near(gps->getGps_lat(), 40.0));
        QVERIFY(near(gps->getGps_long(), -3.7));
        QVERIFY(near(gps->getGps_alt(), 650.0));

        gps->stopUpdates();
        QVERIFY(!gps->getIsGPSUpdateStarted());
        // The source is still there to be asked right after stopUpdates, as no event loop has run
        // in between.
        QVERIFY(!second->isRunning());
        // The last fix is kept while idle.
        QVERIFY(near(gps->getGps_lat(), 40.0));
    }

    void invalidUpdateIsIgnored()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Scripted);
        gps->getGPSData();
        const double lat = gps->getGps_lat();
        QSignalSpy loc(gps, &GPSUpdate::receivedLoc);
        // A default coordinate has no latitude or longitude, and 91.0 lies beyond the pole (the
        // range is -90 to 90), so both are invalid.
        scripted(gps->currentSource())->deliver(QGeoCoordinate());
        scripted(gps->currentSource())->deliver(QGeoCoordinate(91.0, 0.0));
        QCOMPARE(loc.count(), 0);
        QCOMPARE(gps->getGps_lat(), lat);
    }

    void closedSourceAsksToTurnOnTheService()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Scripted);
        gps->getGPSData();
        // One shared list records the sequence of the two signals, which two separate spies could
        // not show.
        QStringList order;
        connect(gps, &GPSUpdate::gpsSignalLost, this, [&] { order << "lost"; });
        connect(gps, &GPSUpdate::turnOnGPS, this, [&] { order << "turnOn"; });
        scripted(gps->currentSource())->fail(QGeoPositionInfoSource::ClosedError);
        // The lambdas hold a reference to the local list, so they must be disconnected before this
        // method returns; a later error would otherwise write to a dead object.
        disconnect(gps, nullptr, this, nullptr);
        QCOMPARE(order, QStringList({"lost", "turnOn"}));
        // The error does not end the session: the source keeps running and the flag stays up.
        QVERIFY(gps->getIsGPSUpdateStarted());
        QVERIFY(scripted(gps->currentSource())->isRunning());
    }

    void otherErrorsOnlyLog_data()
    {
        // The error travels as a plain int, so the enum needs no metatype registration; the test
        // casts it back.
        QTest::addColumn<int>("error");
        QTest::newRow("access") << int(QGeoPositionInfoSource::AccessError);
        QTest::newRow("unknown") << int(QGeoPositionInfoSource::UnknownSourceError);
        QTest::newRow("none") << int(QGeoPositionInfoSource::NoError);
    }

    void otherErrorsOnlyLog()
    {
        QFETCH(int, error);
        GPSUpdate *gps = GPSUpdate::getInstance();
        m_factory.setKind(FakePositionSourceFactory::Scripted);
        gps->getGPSData();
        QSignalSpy lost(gps, &GPSUpdate::gpsSignalLost);
        QSignalSpy turnOn(gps, &GPSUpdate::turnOnGPS);
        scripted(gps->currentSource())->fail(QGeoPositionInfoSource::Error(error));
        QCOMPARE(lost.count(), 0);
        QCOMPARE(turnOn.count(), 0);
        QVERIFY(gps->getIsGPSUpdateStarted());
        QVERIFY(scripted(gps->currentSource())->isRunning());
    }

    void deviceLocationFlag()
    {
        GPSUpdate *gps = GPSUpdate::getInstance();
        QVERIFY(!gps->getIsDeviceLocationSelected());
        gps->setIsDeviceLocationSelected(true);
        QVERIFY(gps->getIsDeviceLocationSelected());
        // A full start and stop must leave the user's choice alone. The factory is still set to
        // Scripted by the tests before.
        gps->getGPSData();
        gps->stopUpdates();
        QVERIFY(gps->getIsDeviceLocationSelected());
        gps->setIsDeviceLocationSelected(false);
        QVERIFY(!gps->getIsDeviceLocationSelected());
    }
};

QTEST_MAIN(TestGPSUpdate)
#include "tst_gpsupdate.moc"
