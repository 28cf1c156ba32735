// The QML type registry against the program's registration table, and the root documents.
#include "app/localstrings.h"
#include "app/mainwindowglobalcontext.h"
#include "app/qmlregistry.h"
#include "messagecapture.h"

#include <QDir>
#include <QDirIterator>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#ifndef VANTREL_SOURCE_DIR
// Fallback that keeps the file compiling when the build passes no path; initTestCase() then checks
// that the path in use really leads to the source tree.
#define VANTREL_SOURCE_DIR ""
#endif

using QmlRegistry::Kind;

namespace {
// One row of the reference table. The QML type name and the C++ class name are held apart because
// they can differ, and module, type and kind together identify a row.
struct Expected {
    QString module;
    QString type;
    QString className;
    Kind kind;
};

// The program's full table, in registration order: 79 singleton types, then 23 creatable types.
QList<Expected> expectedTable()
{
    // Adjacent literals are joined with nothing between them, so each line but the last ends in a
    // space. Without it two names would fuse into one, such as
    // NetConnectivityCreateProjectOnCloudFromGCS, and both real entries would be lost.
    const QStringList singletons = QStringLiteral(
        "GPSUpdate ImageUpload FlightLogsDownload NotificationDownload CheckForUUID NetConnectivity "
        "CreateProjectOnCloudFromGCS TeamUserProfile TeamModeHelper ReadTeams MotorTest EchoClient LiveTracker "
        "WeatherDB WeatherForcast SrtFile PowerSetup FlightLogsAnalysis FlightLogs MySerialPort RestApiHelper "
        "NPNT_Data_helper ProjectStructure FlightNotifications FlightNotificationList VantrelLogin ProjectModelHelper "
        "DroneRequestsmodelHelper SelectPlanBackend FlightStatestics SettingsHandler LocalStrings CommLinkSettings "
        "LoginValidation HandleMavlinkResponse CameraGimbleController LogDownloadController StyleGlobalConsts "
        "Planstructure UIUpdater DroneDetailsHelper SynchDataHandler MapObstacleAvoidanceManager SurveyPatternCreator "
        "LiveDroneTracker OfflineLogHandler AdvanceSetting CameraGimbalSettings SprayingConfiguration "
        "MissionStatistics VerticalPlanGeneration MavlinkAdapter BatterySafeRTL Flightflyplanning "
        "FlightModesController CompassSensorParameters RCCalibrationController FirmwareUploader FirmUpHlpr "
        "CorridorSurveyPlan DragAndUpdatePlan GenerateCircularMission MissionHelper CrossGridSurvey MavRally "
        "VehicleTypeManager MainWindowGlobalContext AudioModule FileManager TerrainSettings Slider "
        "RunGeoIntersection SurveyPatternController TalvoraAccountHandler ParachuteSetup RegionOfInterest "
        "CamTriggerLocation BluetoothLink BluetoothConfiguration ParameterWriter").split(QLatin1Char(' '));
    const QStringList creatables = QStringLiteral(
        "Geotagging SerialPortSettings CommLinkSettings ArmingCheck SafetyController GeneraldatabaseUser FlightModes "
        "AirFrame CompassParameter SetFlightParameters ReadDatabase SensorComponentController PathController "
        "GeneralCalculation ReaderThread MapWrapper AltitudeSetup LogController FileOpenWrapper "
        "CameraTriggerController OnboardLogEntry JoystickManager JoystickConfigController").split(QLatin1Char(' '));

    // Derives the import name from the type name. The usual rule appends "Lib", so MotorTest gives
    // MotorTestLib; the branches before it hold the names that break this rule and must match the
    // QML imports letter for letter.
    auto module = [](const QString &type, Kind kind) {
        if (type == QLatin1String("MySerialPort"))
            return QStringLiteral("SerialPortLib");
        // This type is in both lists, and its module differs by one letter: CommLinkSettingsLib
        // for the singleton, CommLinkSettingLib for the creatable type. That is why the kind is
        // passed in.
        if (type == QLatin1String("CommLinkSettings"))
            return kind == Kind::Singleton ? QStringLiteral("CommLinkSettingsLib") : QStringLiteral("CommLinkSettingLib");
        if (type == QLatin1String("SafetyController"))
            return QStringLiteral("safetyLib");
        if (type == QLatin1String("FlightModes"))
            return QStringLiteral("flightmodeLib");
        if (type == QLatin1String("GeneraldatabaseUser") || type == QLatin1String("GeneralCalculation")
            || type == QLatin1String("BluetoothConfiguration"))
            return type;
        return type + QStringLiteral("Lib");
    };
    QList<Expected> table;
    for (const QString &t : singletons)
        table.append({module(t, Kind::Singleton), t, t, Kind::Singleton});
    for (const QString &t : creatables) {
        // The one creatable type whose class is spelled differently: QML says
        // SensorComponentController, C++ says SensorsComponentController. classExists() works from
        // the C++ spelling.
        const QString cls = t == QLatin1String("SensorComponentController") ? QStringLiteral("SensorsComponentController") : t;
        table.append({module(t, Kind::Creatable), t, cls, Kind::Creatable});
    }
    return table;
}

// A class exists in the program once its header is in its subsystem folder.
bool classExists(const QString &className)
{
    // Header files are named after the class in lower case, so MotorTest is looked for as
    // motortest.h in each folder below. A class kept in a header of another name, or in a folder
    // not listed, counts as not existing.
    const QString header = className.toLower() + QStringLiteral(".h");
    for (const char *folder : {"app", "link", "mavlink_rx", "mission", "survey", "fence", "project", "setup",
                               "firmware", "logs", "joystick", "camera", "npnt", "cloud", "sync"}) {
        if (QFileInfo::exists(QStringLiteral(VANTREL_SOURCE_DIR "/") + QLatin1String(folder) + QLatin1Char('/') + header))
            return true;
    }
    return false;
}

// Visual items, found through the item tree (pages pushed on a StackView are not QObject children).
void collectItems(QQuickItem *item, QList<QQuickItem *> *out)
{
    // Adds the item before its children, depth first, so the starting item is part of the result
    // and a parent comes before its descendants.
    out->append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, out);
}

// Builds text such as "SliderLib/Slider singleton". It serves both as the failure message and as
// the key for finding duplicates, so it has to contain module, type and kind.
QString describe(const QString &module, const QString &type, Kind kind)
{
    return module + QLatin1Char('/') + type + (kind == Kind::Singleton ? QStringLiteral(" singleton") : QStringLiteral(" creatable"));
}
} // namespace

// Qt Test runs the slots in declaration order, with initTestCase() first. The registrations and
// the MainWindowGlobalContext object are shared by the whole process, so the later tests rely on
// that first step, and a test that changes the shared objects has to put them back.
class TestQmlRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tableIsComplete();
    void registrationsFollowTheTable();
    void everyExistingClassIsRegistered();
    void singletonsAreTheProgramsObjects_data();
    void singletonsAreTheProgramsObjects();
    void engineDoesNotDeleteSingletons();
    void creatableTypesBelongToTheirDocument();
    void contextProperties();
    void rootDocumentsLoad_data();
    void rootDocumentsLoad();
};

void TestQmlRegistry::initTestCase()
{
    // With a wrong source path classExists() would return false for each class, and
    // everyExistingClassIsRegistered() would pass without having compared anything. This check
    // stops the run first.
    QVERIFY(QFileInfo::exists(QStringLiteral(VANTREL_SOURCE_DIR "/app/qmlregistry.h")));
    QmlRegistry::registerTypes();
    QmlRegistry::registerTypes(); // a second call must not register twice
}

void TestQmlRegistry::tableIsComplete()
{
    const QList<Expected> table = expectedTable();
    QCOMPARE(table.size(), 103);
    QCOMPARE(std::count_if(table.cbegin(), table.cend(), [](const Expected &e) { return e.kind == Kind::Singleton; }), 80);
}

void TestQmlRegistry::registrationsFollowTheTable()
{
    const QList<Expected> table = expectedTable();
    const QList<QmlRegistry::Registration> &regs = QmlRegistry::registrations();
    QVERIFY(!regs.isEmpty());
    // Starts below the first index so that table row 0 is accepted. Only the order is enforced,
    // not the absence of gaps: row 4 after row 2 passes, row 2 after row 4 fails.
    int previous = -1;
    QSet<QString> seen;
    for (const QmlRegistry::Registration &r : regs) {
        const QString what = describe(r.module, r.typeName, r.kind);
        QVERIFY2(!seen.contains(what), qPrintable("registered twice: " + what));
        seen.insert(what);
        int at = -1;
        // Looks the registration up by module, type and kind. The class name is compared only
        // after a match, so a wrong class is reported as such and not as an entry missing from the
        // table.
        for (int i = 0; i < table.size(); ++i) {
            const Expected &e = table.at(i);
            if (e.module == r.module && e.type == r.typeName && e.kind == r.kind) {
                at = i;
                QCOMPARE(r.className, e.className);
            }
        }
        QVERIFY2(at >= 0, qPrintable("not in the table: " + what));
        QVERIFY2(at > previous, qPrintable("out of order: " + what));
        previous = at;
        // Qt's registration functions return -1 when they refuse a type, so a negative id means
        // that QML cannot use it.
        QVERIFY2(r.typeId >= 0, qPrintable(what));
        // A singleton must carry a provider function for its object, and a creatable type must
        // carry none, because QML makes a new object for each use.
        QCOMPARE(r.instance != nullptr, r.kind == Kind::Singleton);
    }
}

void TestQmlRegistry::everyExistingClassIsRegistered()
{
    QStringList missing;
    for (const Expected &e : expectedTable()) {
        // Table rows whose class has no header yet are passed over. Together with
        // registrationsFollowTheTable() this pins the registrations from both sides: nothing
        // outside the table, and nothing left out whose class exists.
        if (!classExists(e.className))
            continue;
        const auto &regs = QmlRegistry::registrations();
        const bool found = std::any_of(regs.cbegin(), regs.cend(), [&](const QmlRegistry::Registration &r) {
            return r.module == e.module && r.typeName == e.type && r.kind == e.kind;
        });
        if (!found)
            missing << describe(e.module, e.type, e.kind);
    }
    // The gaps are gathered first and reported in one message, so a single run names them all
    // instead of stopping at the first.
    QVERIFY2(missing.isEmpty(), qPrintable("not registered: " + missing.join(QStringLiteral(", "))));
}

void TestQmlRegistry::singletonsAreTheProgramsObjects_data()
{
    QTest::addColumn<QString>("type");
    // Plain provider and wrapped provider.
    QTest::newRow("MainWindowGlobalContext") << "MainWindowGlobalContext";
    QTest::newRow("LocalStrings") << "LocalStrings";
    QTest::newRow("Slider") << "Slider";
    QTest::newRow("VantrelLogin") << "VantrelLogin";
    // The row name is only a label; the lookup uses the second string, which must be the plain QML
    // type name.
    QTest::newRow("SettingsHandler (wrapped)") << "SettingsHandler";
}

void TestQmlRegistry::singletonsAreTheProgramsObjects()
{
    QFETCH(QString, type);
    const auto &regs = QmlRegistry::registrations();
    // The kind is part of the condition because a type name alone is not unique: CommLinkSettings
    // is in the table as a singleton and as a creatable type.
    const auto it = std::find_if(regs.cbegin(), regs.cend(), [&](const QmlRegistry::Registration &r) {
        return r.typeName == type && r.kind == Kind::Singleton;
    });
    QVERIFY(it != regs.cend());
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // For Slider this becomes "import SliderLib 1.0" and "property var single: Slider". Going
    // through a real document tests the import name and the provider together, not just the entry
    // in the list.
    component.setData(QStringLiteral("import QtQml 2.15\nimport %1 1.0\nQtObject { property var single: %2 }")
                          .arg(it->module, type)
                          .toUtf8(),
                      QUrl());
    // The caller owns what create() returns. Declared after the engine, the object is destroyed
    // before it, as QML objects must not outlive their engine.
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QObject *fromQml = object->property("single").value<QObject *>();
    // Compares addresses, not contents: QML must get the very object that C++ code uses, or
    // changes made on one side would not be seen on the other.
    QCOMPARE(fromQml, it->instance());
    // A QML engine deletes the singleton objects it was given unless they are marked as owned by
    // C++. These are shared with the rest of the program and have to survive the engine.
    QCOMPARE(QQmlEngine::objectOwnership(fromQml), QQmlEngine::CppOwnership);
}

void TestQmlRegistry::engineDoesNotDeleteSingletons()
{
    // A QPointer turns null when its object is deleted, which lets the checks after the block
    // detect a deletion without touching freed memory.
    QPointer<QObject> context = MainWindowGlobalContext::getInstance();
    QPointer<QObject> texts = LocalStrings::getInstance();
    {
        // The inner block ends the engine's life before the pointers are checked. The document
        // must really use both singletons, since the engine fetches one only when QML refers to
        // it.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport MainWindowGlobalContextLib 1.0\nimport LocalStringsLib 1.0\n"
                          "QtObject { property int n: MainWindowGlobalContext.getNPNTFlagStatus()\n"
                          "           property string v: LocalStrings.getLocalTextValue(\"versionNo\") }",
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("n").toInt(), 0);
        QCOMPARE(object->property("v").toString(), LocalStrings::getInstance()->getLocalTextValue("versionNo"));
    }
    QVERIFY(!context.isNull());
    QVERIFY(!texts.isNull());
    QCOMPARE(context.data(), MainWindowGlobalContext::getInstance());
}

void TestQmlRegistry::creatableTypesBelongToTheirDocument()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport PathControllerLib 1.0\n"
                      "QtObject { property var a: PathController {}\n property var b: PathController {} }",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // Weak pointers again, here for the opposite outcome: both objects are expected to vanish
    // along with their document.
    QPointer<QObject> a = object->property("a").value<QObject *>();
    QPointer<QObject> b = object->property("b").value<QObject *>();
    QVERIFY(a && b);
    QVERIFY(a != b);
    // A created PathController must not be the one held inside the global context, or deleting the
    // document would take away a member of a shared object.
    QVERIFY(a.data() != &MainWindowGlobalContext::getInstance()->m_pathController);
    object.reset();
    // Objects released through deleteLater() wait for an event loop, and none runs here.
    // Delivering the deferred deletions by hand makes the two checks below dependable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
}

void TestQmlRegistry::contextProperties()
{
    QQmlEngine engine;
    QmlRegistry::publishContextProperties(engine.rootContext());
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    // Pairs each name that QML sees with the C++ object expected behind it. Most are members of
    // the global context, while "Lists" comes from the shared PlanLists. The names are
    // case-sensitive, as in "pathController" beside "RallyPoint".
    const QList<QPair<QString, QObject *>> models{
        {"Geofence", &c->m_geoFencePolygon},       {"Lists", &PlanLists::shared().listModel},
        {"LiveTrackerList", &c->m_liveTrackerMarker}, {"RallyPoint", &c->m_rallyPoint},
        {"pathController", &c->m_pathController},  {"mapCircleModel", &c->m_mapCircleModel},
        {"SurveyPolygon", &c->m_surveyPolygon},    {"SurveyMissionDirection", &c->m_missionDirection},
        {"MissionTypeWidget", &c->m_missionTypeWidget}, {"ObstaclePolygon", &c->m_obstaclePolygon},
        {"ObstacleCircle", &c->m_obstacleCircle}};
    for (const auto &m : models)
        QCOMPARE(engine.rootContext()->contextProperty(m.first).value<QObject *>(), m.second);
    QCOMPARE(engine.rootContext()->contextProperty("applicationDirPath").toString(),
             QCoreApplication::applicationDirPath());

    // What a document sees, and that a change made outside QML shows there.
    c->m_liveTrackerMarker.clearDataMarkers();
    // The list was emptied just before, so this one marker makes the expected count exactly 1,
    // whatever earlier code left in it.
    c->m_liveTrackerMarker.addAsset(QGeoCoordinate(18.5, 73.8), QStringLiteral("560"), QStringLiteral("marker"));
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nQtObject { property bool d: debug_mode\n"
                      " property int markers: LiveTrackerList.getListCount() }",
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("d").toBool(), false);
    QCOMPARE(object->property("d").type(), QVariant::Bool);
    QCOMPARE(object->property("markers").toInt(), 1);
    // The marker list outlives this test, so it is emptied again to keep the marker out of the
    // root documents loaded later.
    c->m_liveTrackerMarker.clearDataMarkers();
}

void TestQmlRegistry::rootDocumentsLoad_data()
{
    QTest::addColumn<QString>("url");
    // The page is found by its objectName, and textId is a key for LocalStrings, not the text
    // itself, so the rows stay valid when the wording changes.
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("textId");
    QTest::newRow("start-up pages") << "qrc:/MainWindowStackView.qml" << "welcomePage" << "welcomeMessage";
    QTest::newRow("main window") << "qrc:/main.qml" << "homePage" << "vanillaGCS";
}

void TestQmlRegistry::rootDocumentsLoad()
{
    QFETCH(QString, url);
    QFETCH(QString, pageName);
    QFETCH(QString, textId);
    QQmlApplicationEngine engine;
    // Has to come before load(): bindings are evaluated while the document is created, and a name
    // not yet published would give a ReferenceError warning.
    QmlRegistry::publishContextProperties(engine.rootContext());
    {
        // QML warnings name the document.
        MessageCapture capture;
        // The capture covers only the loading. A message that contains "qrc:/" counts as a QML
        // warning and is printed as the reason for the failure.
        engine.load(QUrl(url));
        QVERIFY2(capture.firstContaining(QStringLiteral("qrc:/")).isNull(),
                 qPrintable(capture.firstContaining(QStringLiteral("qrc:/"))));
    }
    // A document that fails to load leaves this list empty. The check returns from the test at
    // that point, before first() is called on an empty list.
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    QVERIFY(window);
    QCOMPARE(window->title(), LocalStrings::getInstance()->getLocalTextValue("gcsTitle"));
    // An empty title would satisfy the comparison above if the text lookup gave an empty string
    // too, so both checks are needed.
    QVERIFY(!window->title().isEmpty());
    QList<QQuickItem *> all;
    collectItems(window->contentItem(), &all);
    const auto pageIt = std::find_if(all.cbegin(), all.cend(), [&](QQuickItem *i) { return i->objectName() == pageName; });
    QVERIFY2(pageIt != all.cend(), qPrintable(pageName));
    QList<QQuickItem *> inPage;
    // The search starts again from the page itself, so the same text shown elsewhere in the window
    // does not count.
    collectItems(*pageIt, &inPage);
    const QString expected = LocalStrings::getInstance()->getLocalTextValue(textId);
    QVERIFY(!expected.isEmpty());
    bool shown = false;
    for (QQuickItem *item : qAsConst(inPage)) {
        // Items without a "text" property yield an invalid variant, which converts to an empty
        // string. They would all match if the expected text were empty, hence the check before the
        // loop.
        if (item->property("text").toString() == expected)
            shown = true;
    }
    QVERIFY2(shown, qPrintable(expected));
}

// Supplies main() with an application object, which windows and Quick items need. The moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestQmlRegistry)
#include "tst_qmlregistry.moc"
