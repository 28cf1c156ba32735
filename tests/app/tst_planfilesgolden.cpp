// The plan files keep their bytes: a small plan with every row value the plan page sets (altitude,
// speed, gimbal angles, hover time, photo, an avoidance circle's radius) is stored and exported as
// the operator does, and every file it writes must equal the stored fixture byte for byte; opened
// again, the rows read as before. The continuation of an interrupted survey is kept the same way.

#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"
#include "link/uiupdater.h"
#include "mission/planlists.h"
#include "mission/selectplanbackend.h"
#include "planviewfixture.h"
#include "settingsunits.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The macro must expand to a quoted string, because it is joined with "/" at compile time. The
// name may be a folder or a file path below it.
QString goldenDir(const QString &name)
{
    return QStringLiteral(VANTREL_GOLDEN_DIR "/") + name;
}

// A file that cannot be opened gives the same empty result as an empty one, so callers must find
// out separately whether it exists.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of `written` equals the one of the same name in the fixture folder, and no file is
// missing on either side. The plan's configuration holds the time it was saved at.
void compareFolders(const QString &written, const QString &golden)
{
    QStringList files = QDir(written).entryList(QDir::Files, QDir::Name);
    // Taken out of the written side only, so a fixture folder must not contain this file, or the
    // lists would differ.
    files.removeAll(QStringLiteral("planConfiguration.json"));
    const QStringList expected = QDir(golden).entryList(QDir::Files, QDir::Name);
    // Both lists are sorted by name, so they can be compared as they are. A mismatch ends the
    // helper here, before any bytes are read.
    QCOMPARE(files, expected);
    for (const QString &name : files) {
        const QByteArray actual = bytesOf(written + QLatin1Char('/') + name);
        const QByteArray stored = bytesOf(golden + QLatin1Char('/') + name);
        QVERIFY2(actual == stored, qPrintable(QStringLiteral("%1 differs from the fixture:\n%2")
                                                  .arg(name, QString::fromUtf8(actual))));
    }
}

} // namespace

// Stores plans below VantrelWorkspace/Golden in the working directory and holds them against the
// fixtures. Both tests work through application singletons whose state outlasts a test.
class TestPlanFilesGolden : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void waypointPlanKeepsItsBytes_data();
    void waypointPlanKeepsItsBytes();
    void continuationKeepsItsBytes();
    void cleanupTestCase();

private:
    FakeVehicle m_vehicle;
};

// Runs before every test and every data row, so units, plan and action settings changed by one,
// such as the feet of the second row, do not reach the next.
void TestPlanFilesGolden::init()
{
    useDisplayUnits(QStringLiteral("Meters"), QStringLiteral("Meters/Seconds"));
    resetPlanView();
    SettingsHandler *s = SettingsHandler::getInstance();
    s->setCameraAction(0);
    s->setGimbalAction(0);
    s->setDoDelayAction(0);
}

void TestPlanFilesGolden::cleanupTestCase()
{
    resetPlanView();
    MySerialPort::getInstance()->closeSerialPort(0);
}

void TestPlanFilesGolden::waypointPlanKeepsItsBytes_data()
{
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("fixture");
    // The last column names the fixture folder and also ends the plan's name, so this row saves
    // "Goldenmetric" and compares it with the folder "metric".
    QTest::newRow("metres") << "Meters" << "Meters/Seconds" << "metric";
    QTest::newRow("feet and km/h") << "Feets" << "Kilometers/Hour" << "imperial";
}

void TestPlanFilesGolden::waypointPlanKeepsItsBytes()
{
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    QFETCH(QString, fixture);
    // The same texts are entered for both rows and only the display units differ, so each row has
    // a fixture of its own.
    useDisplayUnits(distance, speed);
    PlanViewPresenter p;
    p.setDefaultAltitude(QStringLiteral("40"));
    p.setDefaultSpeed(QStringLiteral("6"));
    p.setTool(PlanViewPresenter::WaypointTool);
    // The four points are the corners of a rectangle, kDLat by kDLon, taken in order around it.
    QVERIFY(p.addWaypoint(kLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon));
    QVERIFY(p.addWaypoint(kLat + kDLat, kLon + kDLon));
    QVERIFY(p.addWaypoint(kLat, kLon + kDLon));
    // Rows 1 and 3 get their own altitude while the others keep the default of 40. Fractions such
    // as 55.5, 7.5 and 2.25 make number formatting part of what the bytes prove.
    QVERIFY(p.setWaypointAltitude(1, QStringLiteral("55.5")));
    QVERIFY(p.setWaypointAltitude(3, QStringLiteral("62")));
    QVERIFY(p.setWaypointValue(1, PlanViewPresenter::SpeedField, QStringLiteral("7.5")));
    QVERIFY(p.setWaypointValue(1, PlanViewPresenter::GimbalPitchField, QStringLiteral("-30")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalYawField, QStringLiteral("45.5")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::GimbalRollField, QStringLiteral("2.25")));
    QVERIFY(p.setWaypointValue(2, PlanViewPresenter::HoverTimeField, QStringLiteral("4")));
    QVERIFY(p.setWaypointPhoto(1, true));
    QVERIFY(p.addAvoidanceCircle(kLat + 0.004, kLon + 0.004));
    // Taken before saving, as the reference for the rows read back from the files.
    const QVariantList rows = p.waypoints();

    const QString plan = QStringLiteral("Golden") + fixture;
    // savePlan() answers with a text, so success is recognised by a phrase in it; rewording that
    // message breaks this check.
    QVERIFY2(p.savePlan(QStringLiteral("Golden"), plan).contains(QStringLiteral("saved in project")),
             qPrintable(p.message()));
    QVERIFY2(p.exportPlanKml(QStringLiteral("Golden"), plan), qPrintable(p.message()));
    const QString folder = QStringLiteral("VantrelWorkspace/Golden/") + plan;
    compareFolders(folder, goldenDir(fixture));

    // Read back: the same rows, and stored again the same bytes.
    p.clearPlan();
    QVERIFY2(p.openPlan(QStringLiteral("Golden"), plan).contains(QStringLiteral("opened")), qPrintable(p.message()));
    const QVariantList reopened = p.waypoints();
    QCOMPARE(reopened.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap a = rows.at(i).toMap();
        const QVariantMap b = reopened.at(i).toMap();
        // qFuzzyCompare() is no use when one value is exactly 0, so both are shifted by 1: 0
        // against 1e-15 becomes 1 against 1.000000000000001 and passes. The photo flag is compared
        // as 0 or 1.
        for (const char *key : {"latitude", "longitude", "altitude", "speed", "gimbalPitch", "gimbalYaw",
                                "gimbalRoll", "hoverTime", "photo"})
            QVERIFY2(qFuzzyCompare(1 + a.value(QLatin1String(key)).toDouble(), 1 + b.value(QLatin1String(key)).toDouble()),
                     qPrintable(QStringLiteral("row %1 %2: %3 then %4")
                                    .arg(i)
                                    .arg(QLatin1String(key), a.value(QLatin1String(key)).toString(),
                                         b.value(QLatin1String(key)).toString())));
    }
    // The KML comes from the separate export, which is not repeated, so the first one is removed
    // before saving again.
    QVERIFY(QFile::remove(folder + QLatin1Char('/') + plan + QStringLiteral(".kml")));
    QVERIFY2(p.savePlan(QStringLiteral("Golden"), plan).contains(QStringLiteral("saved in project")),
             qPrintable(p.message()));
    // The fixture's KML fills the gap so that the file lists match again. QFile::copy() never
    // overwrites, so this also fails if savePlan() has written a KML itself.
    QVERIFY(QFile::copy(goldenDir(fixture) + QLatin1Char('/') + plan + QStringLiteral(".kml"),
                        folder + QLatin1Char('/') + plan + QStringLiteral(".kml")));
    compareFolders(folder, goldenDir(fixture));
}

// A survey broken off after its fourth command is continued from the nearest point it flies; the
// continuation is kept in the plan folder's resume file.
void TestPlanFilesGolden::continuationKeepsItsBytes()
{
    const QString failure = openPlanLink(m_vehicle);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Has to be on before the upload below, which needs the vehicle's answers to complete.
    m_vehicle.setMissionAutoReply(true);
    PlanViewPresenter p;
    QVERIFY(drawField(p));
    QVERIFY2(p.generateSurvey(p.defaultSurveyParameters()), qPrintable(p.message()));
    QVERIFY2(p.savePlan(QStringLiteral("Golden"), QStringLiteral("Resume")).contains(QStringLiteral("saved in project")),
             qPrintable(p.message()));
    QVERIFY(!uploadPlan(p, m_vehicle).isEmpty());

    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    // The position is halfway along the field's latitude step and a third along its longitude
    // step. The continuation starts from the point nearest to it, so other numbers here would no
    // longer fit the fixture.
    UIUpdater::getInstance()->setGPSRawValues(kLat + kDLat / 2, kLon + kDLon / 3, 0, 0, 10, 0, 0);
    adapter->setLatestCommandCount(QStringLiteral("Reached command #4"));
    // The spy must exist before the call: the signal is emitted while writeRemainingMissionCount()
    // runs, and the count is read without waiting.
    QSignalSpy ready(adapter, &MavlinkAdapter::planContinuationSignal);
    adapter->writeRemainingMissionCount();
    QCOMPARE(ready.count(), 1);
    const QString folder = QStringLiteral("VantrelWorkspace/Golden/Resume");
    // Saving has made this the selected plan, and its name is the folder path, not just "Resume".
    QCOMPARE(SelectPlanBackend::getInstance()->getPlanName(), folder);
    adapter->saveMissionToResumeIntoFile(folder + QStringLiteral("/ResumeMission.json"));
    const QByteArray written = bytesOf(folder + QStringLiteral("/ResumeMission.json"));
    const QByteArray stored = bytesOf(goldenDir(QStringLiteral("resume/ResumeMission.json")));
    // The check for an empty fixture matters because bytesOf() returns nothing for a missing file,
    // and two missing files would count as equal.
    QVERIFY2(!stored.isEmpty() && written == stored, written.constData());

    // Read back, it is the continuation the next upload sends.
    const QList<MissionCommandData> continuation = adapter->missionList();
    adapter->setInitialCommandCount();
    adapter->readMissionToResumeFromFile(folder + QStringLiteral("/ResumeMission.json"));
    QVERIFY(adapter->getMissionResumeStatus());
    // The list passed in is empty, so the commands compared next can only be those read from the
    // resume file.
    adapter->writeMissionCount({});
    const QList<MissionCommandData> reloaded = adapter->missionList();
    QCOMPARE(reloaded.size(), continuation.size());
    for (int i = 0; i < continuation.size(); ++i)
        QVERIFY(reloaded.at(i).toJson() == continuation.at(i).toJson());
    // The adapter is shared, and with the resume status left on, a later upload would be taken for
    // a continuation.
    adapter->setMissionResumeStatus(false);
    adapter->setInitialCommandCount();
}

QTEST_MAIN(TestPlanFilesGolden)
#include "tst_planfilesgolden.moc"
