// The station's own context of the camera-trigger recorder: the plan type of the settings and the
// altitude of the flight figures in the operator's distance unit, as "Location.json" then holds it.
#include "settingsunits.h"

#include "app/settingshandler.h"
#include "camera/camtriggerlocation.h"
#include "camera/imageuploadservices.h"
#include "cloud/serverconfiguration.h"
#include "link/uiupdater.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Drives the camera-trigger recorder and the image upload services through the application's
// singletons and compares what they record or answer with the values those singletons were given.
// Settings and flight figures go in first, then a trigger, then the JSON file or shot count is
// read back. The singletons outlive each test, so a test sets the plan type and clears the
// recorder's flag before it relies on them.
class TestCameraServices : public QObject
{
    Q_OBJECT
private slots:
    void recordedInTheOperatorsUnit_data();
    void recordedInTheOperatorsUnit();
    void planTypeOfTheSettings();
    void imageUploadUsesTheServerConfiguration();
};

void TestCameraServices::recordedInTheOperatorsUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("relativeAltitudeMm");
    QTest::addColumn<QString>("alt");
    QTest::newRow("metres") << "Meters" << 45678.0 << "45.68";
    // 45678 mm times 0.00328084 is about 149.862, so the expected text is "149.86"; the metre row
    // rounds 45.678 to "45.68".
    QTest::newRow("feet") << "Feets" << 45678.0 << QString::number(45678.0 * 0.00328084, 'f', 2);
    QTest::newRow("on the ground") << "Feets" << 0.0 << "0.00";
}

void TestCameraServices::recordedInTheOperatorsUnit()
{
    QFETCH(QString, unit);
    QFETCH(double, relativeAltitudeMm);
    QFETCH(QString, alt);
    useDisplayUnits(unit, QStringLiteral("Meters/Seconds"));
    // Plan type 1 lets the trigger be recorded; planTypeOfTheSettings shows that type 0 records
    // nothing.
    SettingsHandler::getInstance()->setMissionPlanType(1);
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    // With the flag cleared the next trigger starts a new list. Without this, shots of earlier
    // rows could remain in the shared recorder and the size check of 1 below would fail.
    recorder->m_CameraTriggCoordFlag = false;
    UIUpdater::getInstance()->setGPSRawValues(18.5, 73.8, 0, 0, 10, 0, 1.0);
    // Position and altitude must be set before the trigger, because the shot is compared with
    // these figures.
    UIUpdater::getInstance()->setGlobalPositionValues(0, 0, 0, relativeAltitudeMm);
    recorder->setCameraTriggDistCoord();
    recorder->saveCamTriggCoordInJson(QStringLiteral("Location.json"));

    QFile file(QStringLiteral("Location.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray shots = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("Locations")).toArray();
    QCOMPARE(shots.size(), 1);
    QCOMPARE(shots.at(0).toObject().value(QStringLiteral("alt")).toString(), alt);
    QCOMPARE(shots.at(0).toObject().value(QStringLiteral("lat")).toString(), QString::number(18.5, 'f', 15));
}

void TestCameraServices::planTypeOfTheSettings()
{
    CamTriggerLocation *recorder = CamTriggerLocation::getInstance();
    recorder->m_CameraTriggCoordFlag = false;
    SettingsHandler::getInstance()->setMissionPlanType(0);
    const int before = recorder->shotCount();
    recorder->setCameraTriggDistCoord();
    // Under type 0 neither the count nor the flag moves, whatever earlier tests left in the
    // recorder.
    QCOMPARE(recorder->shotCount(), before);
    QVERIFY(!recorder->m_CameraTriggCoordFlag);
    SettingsHandler::getInstance()->setMissionPlanType(6);
    recorder->setCameraTriggDistCoord();
    // The count is exactly 1, not one more than before, since the flag was still clear and the
    // list began anew.
    QCOMPARE(recorder->shotCount(), 1);
    SettingsHandler::getInstance()->setMissionPlanType(0);
}

void TestCameraServices::imageUploadUsesTheServerConfiguration()
{
    ServerConfiguration *config = ServerConfiguration::getInstance();
    config->setLoginToken(QStringLiteral("T0KEN"));
    ImageUploadServices *services = ImageUploadServices::current();
    QCOMPARE(services->projectsUrl(), config->getProjectsUrl(QStringLiteral(" "), 0, 1000));
    QCOMPARE(services->plansUrl(QStringLiteral("Farm 1/a")), config->getPlansUrl(QStringLiteral("Farm 1/a"), QString()));
    QCOMPARE(services->addImageCollectionUrl(), config->getAddImageCollectionUrl());
    QCOMPARE(services->imageUploadUrl(QStringLiteral("c 7")), config->getImageUploadUrl(QStringLiteral("c 7")));
    // The space must arrive percent-encoded, "c 7" as "c%207".
    QVERIFY(services->imageUploadUrl(QStringLiteral("c 7")).endsWith(QLatin1String("c%207")));
    QCOMPARE(services->authorization(), (config->getAuthType() + config->getAuthorizationValue()).toLocal8Bit());
    QVERIFY(!services->authorization().isEmpty());
}

QTEST_GUILESS_MAIN(TestCameraServices)
#include "tst_cameraservices.moc"
