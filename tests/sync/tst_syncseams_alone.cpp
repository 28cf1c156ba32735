// The flight notices of the sync folder on their own: linked with the folders below the shell
// only, a drone's history holds its NPNT notices exactly when the test's fake build features say
// the program is an NPNT build. The notices are recorded as the link and the cloud client record
// them, through addFlightLogs.

#include "fakestationsettings.h"
#include "notificationrows.h"

#include "sync/flightnotifications.h"

#include <QFile>
#include <QtTest>

class TestSyncSeamsAlone : public QObject
{
    Q_OBJECT
private slots:
    void droneHistoryOfTheBuild_data();
    void droneHistoryOfTheBuild();

private:
    FakeBuildFeatures m_features;
};

void TestSyncSeamsAlone::droneHistoryOfTheBuild_data()
{
    QTest::addColumn<int>("npnt");
    QTest::addColumn<QStringList>("rows"); // newest first
    QTest::newRow("NPNT build") << 1 << QStringList{"Armed", "Fence breach", "Disarmed"};
    QTest::newRow("station without NPNT") << 0 << QStringList{"Armed", "Disarmed"};
}

void TestSyncSeamsAlone::droneHistoryOfTheBuild()
{
    QFETCH(int, npnt);
    QFETCH(QStringList, rows);
    QFile::remove(QStringLiteral("FlightNotifications.json"));
    m_features.npnt = npnt;
    FlightNotifications *store = FlightNotifications::getInstance();
    store->setPlanLogFilePath(QString());
    store->addFlightLogs("P1", "Hawk", "Flight", "F1", "Disarmed");
    store->addFlightLogs("P1", "Hawk", "NPNT", "F1", "Fence breach");
    store->addFlightLogs("P2", "Kite", "Flight", "F2", "Landed");
    store->addFlightLogs("P1", "Hawk", "Flight", "F1", "Armed");
    store->readFlightLogs();
    store->getLogsAsPerDroneName(QStringLiteral("Hawk"));
    QCOMPARE(notificationRowTexts(), rows);
}

QTEST_GUILESS_MAIN(TestSyncSeamsAlone)
#include "tst_syncseams_alone.moc"
