// The camera and NPNT pages in a whole station inside this process, on an X server of its own,
// started with the NPNT station's build-time features (this file is compiled as quillmoor_npnt's
// entry point is). The fake vehicle reports its NPNT drone id and the station's registration check
// asks the cloud fake's drone registry about it on its own; the enrolment page shows the outcome. Through the pages' own controls: a
// test-signed permission artefact is loaded on the flight-approval page and its fence reaches the
// fake vehicle, and the fly map draws its permitted area; a small folder of photographs is
// geotagged with a stand-in tool; the camera view and the other new pages answer. A screenshot of each page is kept under testoutput/cameranpnt.

#include "app/mainwindowglobalcontext.h"
#include "app/programflags.h"
#include "app/npntregistrationcheck.h"
#include "cloud/serverconfiguration.h"
#include "artefactsigner.h"
#include "camera/geotagging.h"
#include "cloudfake.h"
#include "fakevehicle.h"
#include "geotagtool.h"
#include "inprocessstation.h"
#include "linkfixture.h"
#include "npntframes.h"
#include "mission/selectplanbackend.h"
#include "npnt/npnt_data_helper.h"
#include "mappixels.h"
#include "mission/planlists.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

#include <cmath>


namespace {

QByteArray g_noDisplay;
const QString kDrone = QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555");

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

class CameraNpntE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void flightApprovalSendsTheFence();
    void flyMapShowsThePermittedArea();
    void geotagsAFolder();
    void cameraViewAnswers();
    void npntPagesSayWhy();
    void cleanupTestCase();

private:
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }

    InProcessStation m_station;
    FakeVehicle m_vehicle;
    CloudFake m_cloud;
    // The vehicle answers the station's drone-id request only while this is set.
    bool m_reportsDroneId = true;
    QString m_outputDir;
    QString m_keys;
};

void CameraNpntE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/cameranpnt");
    QVERIFY(QDir().mkpath(m_outputDir));
    // Built with the NPNT path on, not switched on afterwards.
    QCOMPARE(MainWindowGlobalContext::getInstance()->getNPNTFlagStatus(), 1);
    // The drone registry: the drone is known and owned by the signed-in pilot.
    QVERIFY(m_cloud.listen());
    CloudFake::pointStationAt(m_cloud.port());
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"),
                  HttpReply::json(200, json({{"status", 1}, {"drone", QJsonObject{{"username", "pilot@x.in"}}}})));
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"),
                  HttpReply::json(200, json({{"ownership", "1"}, {"drone", QJsonObject{{"drone_name", "Kite"}}}})));
    QVERIFY2(m_station.start(), qPrintable(m_station.why()));
    ServerConfiguration::getInstance()->setLoginToken(QStringLiteral("npnt-e2e-token"));

    // The authority whose key the station holds.
    m_keys = QDir::currentPath() + QStringLiteral("/keys");
    QString error;
    QVERIFY2(ArtefactSigner::makeKeyPair(m_keys, QStringLiteral("authority"), &error), qPrintable(error));
    QVERIFY2(ArtefactSigner::installAuthorityKey(m_keys, QStringLiteral("authority"), &error), qPrintable(error));

    // The vehicle's side of the NPNT exchange: its drone id, and no key pair yet.
    m_vehicle.addHandler(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, [this](const FakeVehicle::Frame &f) {
        const auto c = f.decode<mavlink_npnt_command_transfer_t>();
        if (c.command == 0 && m_reportsDroneId)
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(0, kDrone.toUtf8()));
        else if (c.command == 4)
            m_vehicle.send(MAVLINK_MSG_ID_NPNT_COMMAND_TRANSFER, npntCommandReply(4, QByteArray(1, '\0')));
        return true;
    });
    QVERIFY2(openTcpLink(MySerialPort::getInstance(), m_vehicle).isEmpty(), "link to the fake vehicle");
    QVERIFY(m_vehicle.waitForMessage(MAVLINK_MSG_ID_HEARTBEAT, 10000) >= 0);
    // Connecting is all it takes: the id the vehicle reports is checked with the registry.
    QTRY_COMPARE_WITH_TIMEOUT(NpntRegistrationCheck::getInstance()->outcome(), int(NpntRegistrationCheck::NeedsEnrolment),
                              10000);
    QCOMPARE(NPNT_Data_helper::getInstance()->getDroneIdProperty(), kDrone);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/fmr/drones/") + kDrone).size(), 1);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/checkOwnership/") + kDrone).size(), 1);
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/checkOwnership/")).value(0).header("Authorization"),
             QByteArray("Bearer npnt-e2e-token"));
    // The fence's return point, as the vehicle reports it.
    NPNT_Data_helper::getInstance()->setGeofenceRTLLatitude(28.6);
    NPNT_Data_helper::getInstance()->setGeofenceRTLLongitude(77.2);
    // The plan flies along the artefact's fence, so its waypoints are inside the permitted area.
    NPNT_Data_helper::getInstance()->setMissionWayPointsList(ArtefactSigner::coordinates(ArtefactSigner::defaultFence()));

    const QString plan = QDir::currentPath() + QStringLiteral("/VantrelWorkspace/Farm/North");
    QVERIFY(QDir().mkpath(plan));
    SelectPlanBackend::getInstance()->setPlanName(plan);
}

void CameraNpntE2E::flightApprovalSendsTheFence()
{
    ArtefactFields fields;
    fields.permissionArtifactId = QStringLiteral("PA-E2E");
    fields.fence = ArtefactSigner::defaultFence();
    QString error;
    const QByteArray certificate = ArtefactSigner::certificateBody(m_keys, QStringLiteral("authority"), &error);
    QVERIFY2(!certificate.isEmpty(), qPrintable(error));
    fields.extraInSignature = ArtefactSigner::keyInfo(certificate);
    const QByteArray xml = ArtefactSigner::build(fields, m_keys + QStringLiteral("/authority.key"), &error);
    QVERIFY2(!xml.isEmpty(), qPrintable(error));
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("approved.xml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();

    QVERIFY2(m_station.openFromDrawer(QStringLiteral("pa"), QStringLiteral("flightApprovedPage")),
             "the flight-approval page did not open");
    QVERIFY(m_station.typeInto(m_station.visibleItem(QStringLiteral("paFileField")), file));
    m_vehicle.clearFrames();
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("paLoadButton"))));

    // The artefact's fence with the return point first, after the fence parameters.
    QVERIFY2(QTest::qWaitFor([this] {
        return m_vehicle.framesOf(MAVLINK_MSG_ID_FENCE_POINT).size() >= ArtefactSigner::defaultFence().size() + 1;
    }, 10000), "the fence did not reach the vehicle");
    const QList<FakeVehicle::Frame> points = m_vehicle.framesOf(MAVLINK_MSG_ID_FENCE_POINT);
    QCOMPARE(points.size(), ArtefactSigner::defaultFence().size() + 1);
    const auto first = points.first().decode<mavlink_fence_point_t>();
    QCOMPARE(first.lat, 28.6f);
    QCOMPARE(first.lng, 77.2f);
    const auto fence = ArtefactSigner::defaultFence();
    for (int i = 1; i < points.size(); ++i) {
        const auto p = points.at(i).decode<mavlink_fence_point_t>();
        const auto &expected = fence.at(i - 1);
        QCOMPARE(p.lat, expected.first.toFloat());
        QCOMPARE(p.lng, expected.second.toFloat());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_station.textOf(QStringLiteral("paIdText")), QString("PA-E2E"), 5000);
    QCOMPARE(m_station.textOf(QStringLiteral("paUinText")), fields.uinNo);
    // A chosen file's window (10:00 to 12:00 in the artefact) is read as UTC and shown in India's time.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(m_station.textOf(QStringLiteral("paStartText")), day + QStringLiteral("   15:30:00"));
    QCOMPARE(m_station.textOf(QStringLiteral("paStopText")), day + QStringLiteral("   17:30:00"));
    QVERIFY(m_station.visibleItem(QStringLiteral("paSendButton"))->isEnabled());
    shot(QStringLiteral("flight_approval"));
}

void CameraNpntE2E::flyMapShowsThePermittedArea()
{
    // The vehicle waits in the middle of the permitted area.
    const QList<QGeoCoordinate> permitted = ArtefactSigner::coordinates(ArtefactSigner::defaultFence());
    // The artefact's points are read in single precision.
    auto samePlaces = [](const QList<QGeoCoordinate> &a, const QList<QGeoCoordinate> &b) {
        if (a.size() != b.size()) {
            qWarning() << "fence of" << a.size() << "points, expected" << b.size();
            return false;
        }
        for (int i = 0; i < a.size(); ++i) {
            if (std::fabs(a.at(i).latitude() - b.at(i).latitude()) > 1e-5
                || std::fabs(a.at(i).longitude() - b.at(i).longitude()) > 1e-5)
                return false;
        }
        return true;
    };
    QVERIFY(samePlaces(NPNT_Data_helper::getInstance()->getPAFenceCoordinateList(), permitted));
    mavlink_gps_raw_int_t gps{};
    gps.lat = 286144400;
    gps.lon = 772095100;
    gps.fix_type = 3;
    gps.satellites_visible = 12;
    m_vehicle.send(MAVLINK_MSG_ID_GPS_RAW_INT, gps);
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")),
             "the fly view did not open");
    QQuickItem *map = m_station.visibleItem(QStringLiteral("flyMap"));
    QVERIFY(map);
    // The plan's fence drawn read-only is the artefact's permitted area, whatever the plan holds.
    QTRY_VERIFY(samePlaces(PlanLists::shared().pathController.dgcaPath().path(), permitted));
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("vehicleMarker")));
    QTest::qWait(500);
    shot(QStringLiteral("fly_permitted_area"));
    const QImage picture = MapPixels::grab(map);
    for (int i = 0; i < permitted.size(); ++i) {
        const QGeoCoordinate a = permitted.at(i), b = permitted.at((i + 1) % permitted.size());
        const QGeoCoordinate middle = a.atDistanceAndAzimuth(a.distanceTo(b) / 2, a.azimuthTo(b));
        const QPointF edge = MapPixels::windowPoint(map, middle);
        QVERIFY2(edge.x() >= 0, "the permitted area is off the map");
        QVERIFY2(MapPixels::near(picture, edge, MapPixels::redFence),
                 qPrintable(QStringLiteral("edge %1: %2").arg(i).arg(MapPixels::at(picture, edge).name())));
    }
    // Inside it nothing is drawn.
    const QPointF inside = MapPixels::windowPoint(map, permitted.at(0).atDistanceAndAzimuth(25, 45));
    QVERIFY(!MapPixels::near(picture, inside, MapPixels::redFence, 2));
}

void CameraNpntE2E::geotagsAFolder()
{
    GeotagTool tool(QStringLiteral("tool"));
    QVERIFY(tool.write());
    QSettings().setValue(QLatin1String(Geotagging::kToolProgramKey), tool.program());

    // Three photographs and a trigger log of three positions for project "Farm", plan "North".
    const QString images = QDir::current().absoluteFilePath(QStringLiteral("photos"));
    QVERIFY(QDir().mkpath(images));
    for (const char *name : {"IMG_1.JPG", "IMG_2.jpg", "IMG_3.jpeg"}) {
        QFile f(images + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QJsonArray locations;
    for (int i = 0; i < 3; ++i) {
        locations.append(QJsonObject{{"lat", QString::number(18.5 + i * 0.001, 'f', 6)},
                                     {"longi", QString::number(73.8 + i * 0.001, 'f', 6)},
                                     {"alt", QString::number(30 + i)},
                                     {"timestamp", QStringLiteral("1700000000000")}});
    }
    QFile log(QStringLiteral("VantrelWorkspace/Farm/North/Location.json"));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(QJsonDocument(QJsonObject{{"Locations", locations}}).toJson());
    log.close();

    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarGeotaggingTitle"), QStringLiteral("geotagPage")),
             "the geotagging page did not open");
    QQuickItem *project = m_station.visibleItem(QStringLiteral("geotagProjectBox"));
    QQuickItem *plan = m_station.visibleItem(QStringLiteral("geotagPlanBox"));
    QVERIFY(project && plan);
    QVERIFY(m_station.typeInto(project->property("contentItem").value<QQuickItem *>(), QStringLiteral("Farm")));
    QVERIFY(m_station.typeInto(plan->property("contentItem").value<QQuickItem *>(), QStringLiteral("North")));
    QTRY_COMPARE(m_station.textOf(QStringLiteral("geotagLocationCount")), QString("Locations in log: 3"));

    // Starting without a folder says why.
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("geotagStartButton"))));
    QTRY_VERIFY(!m_station.textOf(QStringLiteral("geotagMessage")).isEmpty());

    QVERIFY(m_station.typeInto(m_station.visibleItem(QStringLiteral("geotagInputField")), images));
    QTest::keyClick(m_station.mainWindow(), Qt::Key_Tab);
    QTRY_COMPARE(m_station.textOf(QStringLiteral("geotagImageCount")), QString("Total Images: 3"));
    QCOMPARE(m_station.visibleItem(QStringLiteral("geotagOutputField"))->property("text").toString(),
             images + QStringLiteral("/geotagged"));
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("geotagStartButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_station.textOf(QStringLiteral("geotagMessage")).startsWith(QStringLiteral("Geotagging finished")), 15000);
    QCOMPARE(m_station.textOf(QStringLiteral("geotagProgressText")), QString("100% Completed Geotagging "));

    // One tool run per photograph, in name order, each with its own position.
    const QList<QStringList> runs = tool.runs();
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(0).value(0), QString("18.500000"));
    QCOMPARE(runs.at(2).value(1), QString("73.802000"));
    QVERIFY(runs.at(1).value(3).endsWith(QStringLiteral("IMG_2.jpg")));
    QFile result(images + QStringLiteral("/geotagged/geotag.log"));
    QVERIFY(result.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(result.readAll().count('\n'), 3);
    shot(QStringLiteral("geotagging"));
}

void CameraNpntE2E::cameraViewAnswers()
{
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("cameraView"), QStringLiteral("cameraViewPage")),
             "the camera view did not open");
    QVERIFY(m_station.visibleItem(QStringLiteral("cameraViewNoCamera")));
    // Nothing streams without a camera, and the page says so.
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("cameraStreamButton"))));
    QTRY_VERIFY(m_station.textOf(QStringLiteral("cameraStreamMessage")).startsWith(QStringLiteral("Camera not selected")));
    // The trigger goes to the vehicle as one DO_DIGICAM_CONTROL.
    QTRY_VERIFY(m_station.visibleItem(QStringLiteral("cameraTriggerButton"))->isEnabled());
    const int from = m_vehicle.frameCount();
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("cameraTriggerButton"))));
    QVERIFY(m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.msg.msgid == MAVLINK_MSG_ID_COMMAND_LONG
            && f.decode<mavlink_command_long_t>().command == MAV_CMD_DO_DIGICAM_CONTROL;
    }, 5000, from) >= 0);
    // Before the gimbal has reported its attitude, a step says why instead of sending.
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("gimbalCenterButton"))));
    QTRY_VERIFY(m_station.textOf(QStringLiteral("cameraGimbalMessage")).startsWith(QStringLiteral("Waiting for the gimbal")));
    // A video file that is not there is refused with its reason.
    QVERIFY(m_station.typeInto(m_station.visibleItem(QStringLiteral("cameraVideoField")), QStringLiteral("/nonexistent.mp4")));
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("cameraVideoUploadButton"))));
    QTRY_VERIFY(!m_station.textOf(QStringLiteral("cameraVideoMessage")).isEmpty());
    shot(QStringLiteral("camera_view"));
}

void CameraNpntE2E::npntPagesSayWhy()
{
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("npntInit"), QStringLiteral("npntSetupPage")),
             "the NPNT set-up did not open");
    QTRY_COMPARE(m_station.textOf(QStringLiteral("npntLinkText")), QString("Connected"));
    QCOMPARE(m_station.textOf(QStringLiteral("npntDroneIdText")), kDrone);
    // The check run at connect, and again from the page once the registry says the pilot does not
    // own the drone.
    QCOMPARE(m_station.textOf(QStringLiteral("npntRegistrationText")),
             QString("The drone is not registered yet: start the enrolment."));
    m_cloud.clearRoutes();
    m_cloud.route("GET", QStringLiteral("/fmr/drones/{id}"), HttpReply::json(200, json({{"status", 1}})));
    m_cloud.route("GET", QStringLiteral("/checkOwnership/{id}"), HttpReply::json(200, json({{"ownership", "0"}})));
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("npntCheckRegistrationButton"))));
    QTRY_COMPARE(m_station.textOf(QStringLiteral("npntRegistrationText")), QString("Drone ownership check failed."));
    QCOMPARE(m_cloud.requestsTo(QStringLiteral("/checkOwnership/") + kDrone).size(), 2);
    shot(QStringLiteral("npnt_registration"));
    // From here the vehicle keeps its id to itself, so the enrolment waits at its first step.
    m_reportsDroneId = false;
    // The enrolment starts by asking the vehicle for its drone id, and the page shows the step.
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("npntStartButton"))));
    QTRY_COMPARE(m_station.textOf(QStringLiteral("npntProgressText")), QString("Started Init process"));
    QTRY_COMPARE(m_station.textOf(QStringLiteral("npntStepText")), QString("Step 1 of 9"));
    shot(QStringLiteral("npnt_setup"));
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("npntLogs"), QStringLiteral("npntLogsPage")),
             "the NPNT log page did not open");
    QTRY_COMPARE(m_station.textOf(QStringLiteral("npntLogsArtefact")), QString("Artefact: PA-E2E"));
    shot(QStringLiteral("npnt_logs"));
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("imguplod"), QStringLiteral("imageUploadPage")),
             "the image upload page did not open");
    QVERIFY(m_station.click(m_station.visibleItem(QStringLiteral("uploadStartButton"))));
    QTRY_VERIFY(!m_station.textOf(QStringLiteral("uploadMessage")).isEmpty());
    shot(QStringLiteral("image_upload"));
}

void CameraNpntE2E::cleanupTestCase()
{
    // Nothing of the run left the machine.
    QCOMPARE(NetworkTripwire::hits(), QStringList());
}

int main(int argc, char *argv[])
{
    InProcessStation::prepareDisplay(&g_noDisplay, kProgramBuildFlags);
    QApplication app(argc, argv);
    CameraNpntE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cameranpnt_e2e.moc"
