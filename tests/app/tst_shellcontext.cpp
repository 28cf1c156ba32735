// The global UI context, its models, the splash composition and the small auxiliary classes.
#include "app/console.h"
#include "app/dataobject.h"
#include "app/listprovider.h"
#include "app/mainwindowglobalcontext.h"
#include "app/slider.h"
#include "app/splashscreenhelper.h"
#include "messagecapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include "testfiles.h"

#include <QtTest>

#include <cmath>

namespace {
// A relative name, so the file is looked up in the working directory of the test run. The tests
// below write it there for the context to read.
const QString kSettings = QStringLiteral("generalSettings.json");

// Builds a settings array whose element 1 holds the theme. An undefined theme gives an empty
// object at that place, so the key is missing while the later elements keep their positions.
QJsonArray sixElements(const QJsonValue &theme)
{
    QJsonArray a;
    a.append(QJsonObject{{"generalSettings", QJsonObject{{"Distance", "Meters"}}}});
    a.append(theme.isUndefined() ? QJsonObject{} : QJsonObject{{"themeValue", theme}});
    a.append(QJsonObject{{"defaultTeam", ""}});
    a.append(QJsonObject{{"disconnectTime", 5000}});
    a.append(QJsonObject{{"initialSetupFlag", 0}});
    a.append(QJsonObject{{"versionNumber", "V 2.3"}});
    return a;
}

QColor pixel(const QPixmap &p, int x, int y)
{
    return p.toImage().pixelColor(x, y);
}
} // namespace

// The tests use one context object for the whole run, so a test that sets a flag, a root object or
// an engine resets it before it ends. The initial state is checked in the first test slot, before
// others touch the context.
class TestShellContext : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and after each data row, so a settings file
    // written by one row is not seen by the next. It does no harm when there is no file.
    void cleanup();

    void singletonAndInitialState();
    void storedTheme_data();
    void storedTheme();
    void setThemeRewritesOnlyItsElement();
    void setThemeWithoutFileKeepsValueInMemory();
    void buildType();
    void loadQmlReplacesTheFirstWindow();
    void messageBox();

    void modelRoleNames_data();
    void modelRoleNames();
    void modelEditingThroughTheView();
    void liveTrackerMarkers();
    void waypointConversions_data();
    void waypointConversions();

    void splashComposition_data();
    void splashComposition();

    void sliderLogs();
    void consoleKeys();
    void consoleKeepsHundredLines();
    void dataObjectNotifiesChangesOnly();
    void listProviderStartsWithTenItems();
    void npntEnabled_data();
    void npntEnabled();
};

void TestShellContext::cleanup()
{
    QFile::remove(kSettings);
}

// Expects an untouched context: flags at 0, no root object, no engine and empty lists. It
// therefore has to run before the tests that fill them.
void TestShellContext::singletonAndInitialState()
{
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    QCOMPARE(c, MainWindowGlobalContext::getInstance());
    QCOMPARE(c->getNPNTFlagStatus(), 0);
    QCOMPARE(c->getHerelinkFlagStatus(), 0);
    QCOMPARE(c->getSkydroidFlagStatus(), 0);
    QCOMPARE(c->getAndroidFlagStatus(), 0);
    QCOMPARE(c->getRootQmlObject(), nullptr);
    QCOMPARE(c->getQmlEngine(), nullptr);
    QCOMPARE(PlanLists::shared().listModel.parent(), nullptr);
    QCOMPARE(PlanLists::shared().listModel.rowCount(), 0);
    QVERIFY(c->m_waypointData.getLatitude().isEmpty());
    QVERIFY(c->m_geofenceData.getLatitude().isEmpty());
    QObject marker;
    c->setRootQmlObject(&marker);
    QCOMPARE(c->getRootQmlObject(), &marker);
    // marker lives on the stack, so the context must let go of its address before the function
    // returns.
    c->setRootQmlObject(nullptr);
}

void TestShellContext::npntEnabled_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("off") << 0 << false;
    QTest::newRow("on") << 1 << true;
    // Only flag 1 takes the request layer's NPNT sign-in; no page may read another value as on.
    QTest::newRow("other value") << 2 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestShellContext::npntEnabled()
{
    QFETCH(int, flag);
    QFETCH(bool, enabled);
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    c->setNPNTFlagStatus(flag);
    QCOMPARE(c->npntEnabled(), enabled);
    // The context outlives the row, so the flag goes back to the 0 it starts with.
    c->setNPNTFlagStatus(0);
}

// A missing file gives theme 1, but a file that exists without a usable number gives 0. The text
// "1" counts as no number, since a JSON string is not converted. Only damaged JSON takes the path
// with the error message.
void TestShellContext::storedTheme_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("no file: light theme") << QByteArray() << 1 << "File does not exists setting light theme";
    QTest::newRow("second table") << QJsonDocument(sixElements(2)).toJson() << 2 << "theme value=";
    QTest::newRow("zero") << QJsonDocument(sixElements(0)).toJson() << 0 << "theme value=";
    QTest::newRow("key missing") << QJsonDocument(sixElements(QJsonValue::Undefined)).toJson() << 0 << "theme value=";
    QTest::newRow("not a number") << QJsonDocument(sixElements("1")).toJson() << 0 << "theme value=";
    QTest::newRow("short array") << QByteArray("[{}]") << 0 << "theme value=";
    QTest::newRow("damaged") << QByteArray("[{") << 0 << "Error loading JSON:";
}

void TestShellContext::storedTheme()
{
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    QFETCH(QString, logLine);
    // Empty content stands for "no file": nothing is written, and cleanup() has removed what the
    // row before left.
    if (!content.isEmpty())
        QVERIFY(writeFileBytes(kSettings, content));
    // Has to exist before the theme is read, because the log line shows which path was taken;
    // several rows share the result 0.
    MessageCapture c;
    QCOMPARE(MainWindowGlobalContext::getInstance()->getGCSTheme(), expected);
    QVERIFY(!c.firstContaining(logLine).isNull());
    // Reading the theme must not create the file when it is missing.
    QCOMPARE(QFile::exists(kSettings), !content.isEmpty());
}

// Starts from theme 1 and stores 0, so the change is visible in element 1, while the five other
// elements must come back equal.
void TestShellContext::setThemeRewritesOnlyItsElement()
{
    const QJsonArray before = sixElements(1);
    QVERIFY(writeFileBytes(kSettings, QJsonDocument(before).toJson()));
    {
        MessageCapture c;
        MainWindowGlobalContext::getInstance()->setGCSTheme(0);
        QVERIFY(!c.firstContaining("Added value to json").isNull());
    }
    const QByteArray text = readFileBytes(kSettings);
    QVERIFY(text.contains("\n    ")); // indented form
    const QJsonArray after = QJsonDocument::fromJson(text).array();
    QCOMPARE(after.size(), 6);
    QCOMPARE(after.at(1).toObject(), (QJsonObject{{"themeValue", 0}}));
    // Index 1 is left out because it is the element that was rewritten.
    for (int i : {0, 2, 3, 4, 5})
        QCOMPARE(after.at(i), before.at(i));
    QCOMPARE(MainWindowGlobalContext::getInstance()->getGCSTheme(), 0);

    // A file too short for the element is left alone.
    QVERIFY(writeFileBytes(kSettings, "[{\"generalSettings\": {}}]"));
    // The array has one element, so there is no index 1 to replace. The bytes are compared, not
    // the parsed JSON, so even a rewrite with other spacing would fail.
    MainWindowGlobalContext::getInstance()->setGCSTheme(2);
    QCOMPARE(readFileBytes(kSettings), QByteArray("[{\"generalSettings\": {}}]"));
}

// Relies on cleanup() for the missing file. Storing a theme then only logs a message and must not
// create the file.
void TestShellContext::setThemeWithoutFileKeepsValueInMemory()
{
    MessageCapture c;
    MainWindowGlobalContext::getInstance()->setGCSTheme(3);
    QVERIFY(!c.firstContaining(" general settings file not exits").isNull());
    QVERIFY(!QFile::exists(kSettings));
}

void TestShellContext::buildType()
{
    // The configuration's default server type is 2.
    QCOMPARE(MainWindowGlobalContext::getInstance()->getBuildType(), QStringLiteral("Production"));
}

// Loads a first window directly, then a second through the context. The first one must be hidden
// but stay among the engine's root objects, hence the count of 2.
void TestShellContext::loadQmlReplacesTheFirstWindow()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.qml");
    const QString second = dir.filePath("second.qml");
    QVERIFY(writeFileBytes(first, "import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow { objectName: \"first\"; visible: true }"));
    // The property seen reads the context property shared, so its value shows that the second
    // window was loaded in the same engine with its root context intact.
    QVERIFY(writeFileBytes(second, "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                   "Window { objectName: \"second\"; visible: true; property string seen: shared }"));

    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty("shared", "kept");
    // loadQml() works on the engine handed over here, so this comes before the call.
    c->setQmlEngine(&engine);
    engine.load(QUrl::fromLocalFile(first));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *firstWindow = qobject_cast<QWindow *>(engine.rootObjects().first());
    QVERIFY(firstWindow && firstWindow->isVisible());

    QCOMPARE(c->loadQml(QUrl::fromLocalFile(second)), 0);
    QCOMPARE(engine.rootObjects().size(), 2);
    QVERIFY(!firstWindow->isVisible());
    QObject *secondWindow = engine.rootObjects().last();
    QCOMPARE(secondWindow->objectName(), QStringLiteral("second"));
    QCOMPARE(secondWindow->property("seen").toString(), QStringLiteral("kept"));

    // Without an engine nothing is loaded and nothing breaks.
    c->setQmlEngine(nullptr);
    // The result is 0 here as well as after a real load, so a caller cannot tell the two apart by
    // the return value.
    QCOMPARE(c->loadQml(QUrl::fromLocalFile(second)), 0);
}

void TestShellContext::messageBox()
{
    QString title, informative, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // The box is modal and blocks the call below, so the inspection is queued first and runs
    // inside the box's own event loop. The click on Ok at the end lets showMessageBox() return;
    // without it the test would hang.
    QTimer::singleShot(0, [&]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // The values are copied out while the box is open and compared after the call, when the
        // box may no longer exist.
        title = box->windowTitle();
        informative = box->informativeText();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    MainWindowGlobalContext::showMessageBox(QStringLiteral("T"), QStringLiteral("Body"), QMessageBox::Warning);
    QCOMPARE(title, QStringLiteral("T"));
    QCOMPARE(informative, QStringLiteral("Body"));
    // The message goes into the informative text, and the main text stays empty.
    QVERIFY(text.isEmpty());
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The order of the names matters: the first belongs to role Qt::UserRole + 1, the next to + 2, and
// so on. With Qt::UserRole at 256, "latitude" in Lists is 257 and "coordType", the tenth, is 266.
// QML delegates bind to these names, so a renamed role breaks them without a compile error.
void TestShellContext::modelRoleNames_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("Lists") << "Lists"
                           << QStringList{"latitude", "longitude", "altitude", "indexData", "flightSpeed",
                                          "gimbalPitch", "gimbalYaw", "gimbalRoll", "cameraAction", "coordType"};
    QTest::newRow("Geofence") << "Geofence"
                              << QStringList{"fenceLatitude", "fenceLongitude", "fenceAltitude", "fenceIndex", "fenceSpeed"};
    QTest::newRow("RallyPoint") << "RallyPoint"
                                << QStringList{"rallyLatitude", "rallyLongitude", "rallyAltitude", "rallyIndex", "rallySpeed"};
    QTest::newRow("SurveyPolygon") << "SurveyPolygon"
                                   << QStringList{"surveyMidLatitude", "surveyMidLongitude", "surveyMidAltitude", "surveyMidIndex"};
    QTest::newRow("ObstacleCircle") << "ObstacleCircle"
                                    << QStringList{"circleLatitude", "circleLongitude", "circleAltitude", "circleIndex", "circleRadius"};
    QTest::newRow("ObstaclePolygon") << "ObstaclePolygon"
                                     << QStringList{"polygonLatitude", "polygonLongitude", "polygonAltitude", "polygonIndex", "polygonRadius"};
    QTest::newRow("mapCircleModel") << "mapCircleModel"
                                    << QStringList{"circleLatitude", "circleLongitude", "circleRadius", "circleIndex"};
    QTest::newRow("SurveyMissionDirection") << "SurveyMissionDirection"
                                            << QStringList{"directionMidLatitude", "directionMidLongitude", "directionMidAngle", "directionMidCoord"};
    QTest::newRow("MissionTypeWidget") << "MissionTypeWidget"
                                       << QStringList{"titleName", "minMaxRange", "paramVal", "currentUnit"};
    QTest::newRow("LiveTrackerList") << "LiveTrackerList" << QStringList{"latitude", "longitude", "altitude", "indexData"};
}

// Picks the model by the row's name and compares its role table position by position.
void TestShellContext::modelRoleNames()
{
    QFETCH(QString, model);
    QFETCH(QStringList, names);
    MainWindowGlobalContext *c = MainWindowGlobalContext::getInstance();
    const QHash<QString, QAbstractItemModel *> models{
        {"Lists", &PlanLists::shared().listModel},           {"Geofence", &c->m_geoFencePolygon},
        {"RallyPoint", &c->m_rallyPoint},     {"SurveyPolygon", &c->m_surveyPolygon},
        {"ObstacleCircle", &c->m_obstacleCircle}, {"ObstaclePolygon", &c->m_obstaclePolygon},
        {"mapCircleModel", &c->m_mapCircleModel}, {"SurveyMissionDirection", &c->m_missionDirection},
        {"MissionTypeWidget", &c->m_missionTypeWidget}, {"LiveTrackerList", &c->m_liveTrackerMarker}};
    QAbstractItemModel *m = models.value(model);
    // A row name without an entry in the table gives a null pointer, which is caught here before
    // it is used.
    QVERIFY(m);
    const QHash<int, QByteArray> roles = m->roleNames();
    // The equal size shows that a model publishes no further roles, such as Qt's default ones.
    QCOMPARE(roles.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(QString::fromLatin1(roles.value(Qt::UserRole + 1 + i)), names.at(i));
    // These models belong to shared objects, so this also requires that earlier tests left them
    // empty. With no rows, data() has to return an invalid value.
    QCOMPARE(m->rowCount(), 0);
    QVERIFY(!m->data(m->index(0, 0), Qt::UserRole + 1).isValid());
}

void TestShellContext::modelEditingThroughTheView()
{
    // The shared role table: ranges, unknown roles, invalid values, text conversion.
    LiveTrackerMarker m;
    m.addAsset(QGeoCoordinate(12.5, 77.25), QStringLiteral("30"), QStringLiteral("marker"));
    const QModelIndex row = m.index(0, 0);
    // addAsset() stores a coordinate as text with 15 decimals, so 12.5 reads back as
    // 12.500000000000000.
    QCOMPARE(m.data(row, LiveTrackerMarker::LatitudeRole).toString(), QStringLiteral("12.500000000000000"));
    QCOMPARE(m.data(row, LiveTrackerMarker::LatitudeRole).type(), QVariant::String);
    // The model has four roles, 257 to 260. Qt::UserRole lies just below them and Qt::UserRole + 5
    // just above, so both ends of the range are tried.
    QVERIFY(!m.data(row, Qt::UserRole).isValid());
    QVERIFY(!m.data(row, Qt::UserRole + 5).isValid());
    QVERIFY(!m.data(m.index(1, 0), LiveTrackerMarker::LatitudeRole).isValid());
    // A row has no children; the model is a flat list.
    QCOMPARE(m.rowCount(row), 0);

    QVERIFY(m.setData(row, 12.5, LiveTrackerMarker::LatitudeRole));
    // A value set through the view is turned into text without padding, so the same 12.5 now reads
    // "12.5".
    QCOMPARE(m.data(row, LiveTrackerMarker::LatitudeRole).toString(), QStringLiteral("12.5"));
    // Refused writes return false: an invalid value, a role past the table, and a row that does
    // not exist.
    QVERIFY(!m.setData(row, QVariant(), LiveTrackerMarker::LatitudeRole));
    QVERIFY(!m.setData(row, 1, Qt::UserRole + 5));
    QVERIFY(!m.setData(m.index(3, 0), 1, LiveTrackerMarker::LatitudeRole));
    QVERIFY(m.setData(row, QStringLiteral("9"), LiveTrackerMarker::IndexDataRole));
    QCOMPARE(m.data(row, LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("9"));

    // The direction arrows publish role 260 by name only.
    MissionDirection arrows;
    QVERIFY(!arrows.setData(arrows.index(0, 0), 1, MissionDirection::DirectionMidCoordRole));
}

// Follows the numbering of markers. Each addAsset() advances a counter, but only a new name stores
// the number in a row, so the numbers seen are 1, 2 and 4.
void TestShellContext::liveTrackerMarkers()
{
    LiveTrackerMarker m;
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // An empty list answers with 0.0 instead of reading past its end.
    QCOMPARE(m.getAltitudeFromList(0), 0.0);
    QVERIFY(m.addAsset(QGeoCoordinate(18.5, 73.5), QStringLiteral("560.5"), QStringLiteral("marker")));
    QVERIFY(m.addAsset(QGeoCoordinate(20.5, 74.5), QStringLiteral("12"), QStringLiteral("other")));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(m.getListCount(), 2);
    QCOMPARE(m.getLatitudeFromList(0), 18.5);
    QCOMPARE(m.getLongitudeFromList(0), 73.5);
    QCOMPARE(m.getAltitudeFromList(0), 560.5);
    QCOMPARE(m.data(m.index(1, 0), LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("2"));
    // A known name moves its marker (the view is told), and the counter still advances.
    QVERIFY(m.addAsset(QGeoCoordinate(18.6, 73.6), QStringLiteral("x"), QStringLiteral("marker")));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(m.getListCount(), 2);
    QCOMPARE(m.getLatitudeFromList(0), 18.6);
    QCOMPARE(m.getLongitudeFromList(0), 73.6);
    QCOMPARE(m.getAltitudeFromList(0), 0.0); // not a number
    QCOMPARE(m.getLatitudeFromList(1), 20.5);
    // The moved marker keeps its number 1, although this call used up 3.
    QCOMPARE(m.data(m.index(0, 0), LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("1"));
    QVERIFY(m.addAsset(QGeoCoordinate(2, 2), QString(), QStringLiteral("third")));
    // The fourth call overall, so the third row carries 4.
    QCOMPARE(m.data(m.index(2, 0), LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("4"));
    // With three rows the valid indexes are 0 to 2; one below and one above both give 0.0.
    QCOMPARE(m.getAltitudeFromList(-1), 0.0);
    QCOMPARE(m.getAltitudeFromList(3), 0.0);
    m.clearDataMarkers();
    QCOMPARE(m.getListCount(), 0);
    // Clearing also resets the counter, so numbering starts again at 1. An empty name and an empty
    // altitude are accepted.
    m.addAsset(QGeoCoordinate(1, 1), QString(), QString());
    QCOMPARE(m.data(m.index(0, 0), LiveTrackerMarker::IndexDataRole).toString(), QStringLiteral("1"));
}

// Input and result are text. 100 ft is 100 * 0.3048 = 30.48 m, and 10 knots are 10 * 0.514444 =
// 5.14444 m/s. The results are compared as strings, so a change in number formatting fails as much
// as a wrong factor.
void TestShellContext::waypointConversions_data()
{
    QTest::addColumn<bool>("altitude");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("metric");
    QTest::newRow("metres") << true << "30" << 0 << "30";
    QTest::newRow("feet") << true << "100" << 1 << "30.48";
    // A unit index the station does not offer reads as the SI unit.
    QTest::newRow("unknown distance unit") << true << "100" << 7 << "100";
    QTest::newRow("m/s") << false << "5" << 0 << "5";
    QTest::newRow("ft/s") << false << "10" << 1 << "3.048";
    QTest::newRow("mph") << false << "10" << 2 << "4.4704";
    QTest::newRow("km/h") << false << "36" << 3 << "10";
    QTest::newRow("knots") << false << "10" << 4 << "5.14444";
    QTest::newRow("unknown speed unit") << false << "10" << 5 << "10";
}

void TestShellContext::waypointConversions()
{
    QFETCH(bool, altitude);
    QFETCH(QString, text);
    QFETCH(int, unit);
    QFETCH(QString, metric);
    WaypointData w;
    // The row's flag chooses between the altitude and the speed path. On both, the entered text
    // has to stay as typed next to its metric form.
    if (altitude) {
        w.setAltitude(text, Units::distanceUnitOf(unit));
        QCOMPARE(w.getAltitude(), text);
        QCOMPARE(w.getAltitudeInMeters(), metric);
    } else {
        w.setSpeed(text, Units::speedUnitOf(unit));
        QCOMPARE(w.getSpeed(), text);
        QCOMPARE(w.getSpeedInMetersPerSecond(), metric);
    }
}

// The image is fitted into 960 x 540 with its proportions kept. For 800 x 800 the height limits
// it: 540 / 800 = 0.675, which gives 540 x 540. The invalid QSize() stands for a picture that
// could not be loaded.
void TestShellContext::splashComposition_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("screen-shaped image") << QSize(1920, 1080) << QSize(960, 540);
    QTest::newRow("square image") << QSize(800, 800) << QSize(540, 540);
    QTest::newRow("null image") << QSize() << QSize(0, 0);
}

void TestShellContext::splashComposition()
{
    QFETCH(QSize, imageSize);
    QFETCH(QSize, scaled);
    QPixmap image;
    // An invalid size leaves image null, which the helper has to accept.
    if (imageSize.isValid()) {
        image = QPixmap(imageSize);
        image.fill(Qt::red);
    }
    SplashScreenHelper splash(&image, 1920 / 2, 1080 / 2, QString(), QString(), QString(), QString());
    QSplashScreen *backdrop = splash.backdropSplash();
    QSplashScreen *picture = splash.imageSplash();
    // After construction only the backdrop is on screen; the picture waits for
    // showSplashScreens().
    QVERIFY(backdrop->isVisible());
    QVERIFY(!picture->isVisible());
    QVERIFY(!backdrop->isEnabled());
    QVERIFY(backdrop->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(picture->windowFlags() & Qt::WindowStaysOnTopHint);
    // The backdrop always fills the requested area, whatever the shape of the picture.
    QCOMPARE(backdrop->pixmap().size(), QSize(960, 540));
    QCOMPARE(pixel(backdrop->pixmap(), 5, 5), QColor("#fcfcfc"));
    QCOMPARE(picture->pixmap().size(), scaled);
    // The caller's image is not painted on.
    if (imageSize.isValid())
        QCOMPARE(pixel(image, 0, 0), QColor(Qt::red));

    splash.showSplashScreens();
    QVERIFY(backdrop->isVisible() && picture->isVisible());
    splash.closeSplashScreens();
    QVERIFY(!backdrop->isVisible() && !picture->isVisible());
    // The test deletes both windows itself while the helper still exists, so the helper must not
    // delete them again in its destructor.
    delete backdrop;
    delete picture;
}

void TestShellContext::sliderLogs()
{
    MessageCapture c;
    Slider::getInstance()->startslider(42);
    // Comparing the whole list also shows that the call logs this one line and nothing else.
    QCOMPARE(c.messages(), QStringList{QStringLiteral("value: 42")});
    QCOMPARE(Slider::getInstance(), Slider::getInstance());
}

// A typed character is sent out through getData whether or not it is shown. Local echo is off at
// the start, so the text stays empty after the first key.
void TestShellContext::consoleKeys()
{
    Console console;
    QSignalSpy data(&console, &Console::getData);
    QTest::keyClick(&console, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).toByteArray(), QByteArray("a"));
    QVERIFY(console.toPlainText().isEmpty());
    // Backspace and the arrow key must not be sent, so the signal count stays at 1.
    QTest::keyClick(&console, Qt::Key_Backspace);
    QTest::keyClick(&console, Qt::Key_Left);
    QCOMPARE(data.count(), 1);

    console.setLocalEcho(true);
    QTest::keyClick(&console, Qt::Key_B, Qt::NoModifier);
    QCOMPARE(console.toPlainText(), QStringLiteral("b"));
    QCOMPARE(data.count(), 2);

    // The length is given because a plain C string would end at the zero byte. The console shows
    // only what comes before it, so "xy" is added and "zz" is dropped.
    console.appendData(QByteArray("xy\0zz", 5));
    QCOMPARE(console.toPlainText(), QStringLiteral("bxy"));
    QCOMPARE(console.palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(console.palette().color(QPalette::Text), QColor(Qt::green));
}

void TestShellContext::consoleKeepsHundredLines()
{
    Console console;
    for (int i = 0; i < 100; ++i)
        console.appendData(QByteArray("line ") + QByteArray::number(i) + "\n");
    QCOMPARE(console.document()->blockCount(), 100);
    QVERIFY(console.toPlainText().startsWith(QLatin1String("line 1\n")));
    // This text fills the empty last block and adds no new one, so nothing is dropped.
    console.appendData("last");
    QCOMPARE(console.document()->blockCount(), 100);
    QVERIFY(console.toPlainText().startsWith(QLatin1String("line 1\n")));
    console.appendData("\nmore");
    QVERIFY(console.toPlainText().startsWith(QLatin1String("line 2\n")));
}

void TestShellContext::dataObjectNotifiesChangesOnly()
{
    DataObject d;
    QSignalSpy value(&d, &DataObject::valueChanged);
    QSignalSpy altitude(&d, &DataObject::altitudeChanged);
    QSignalSpy name(&d, &DataObject::nameChanged);
    // The second call stores the same number, so one signal is expected for the two.
    d.setValue(5);
    d.setValue(5);
    QCOMPARE(value.count(), 1);
    QCOMPARE(value.at(0).at(0).toInt(), 5);
    // The name starts out empty, so setting an empty one is no change.
    d.setName(QString());
    QCOMPARE(name.count(), 0);
    // NaN is not equal to itself, so each of the two calls counts as a change and sends a signal.
    d.setAltitude(std::nanf(""));
    d.setAltitude(std::nanf(""));
    QCOMPARE(altitude.count(), 2);
    QCOMPARE(d.property("value").toInt(), 5);
}

void TestShellContext::listProviderStartsWithTenItems()
{
    ListProvider provider;
    // This copy is taken before the list is changed, so it still holds the ten original objects at
    // the end.
    const ObjectsList items = provider.data();
    QCOMPARE(items.size(), 10);
    for (int i = 0; i < 10; ++i) {
        auto *item = qobject_cast<DataObject *>(items.at(i));
        QVERIFY(item);
        QCOMPARE(item->name(), QStringLiteral("Object #%1").arg(i));
        // The value is the square of the index, for example 9 for "Object #3".
        QCOMPARE(item->value(), i * i);
        QCOMPARE(item->index(), i);
    }
    QSignalSpy changed(&provider, &ListProvider::dataChanged);
    // Setting the list it already holds must not send dataChanged; appending an object and
    // replacing the list each send it once.
    provider.setData(items);
    QCOMPARE(changed.count(), 0);
    DataObject extra;
    provider.appendObject(&extra);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(provider.data().size(), 11);
    // Also takes extra out of the provider before that stack object is destroyed.
    provider.setData(ObjectsList{});
    QCOMPARE(changed.count(), 2);
    QVERIFY(QMetaType::type("ObjectsList") != QMetaType::UnknownType);
    // Replacing the list does not delete its objects, so the ten are freed here; extra is not
    // among them.
    qDeleteAll(items);
}

// The message box, splash screens and console are widgets, so this test needs a full application
// object and cannot use the guiless main.
QTEST_MAIN(TestShellContext)
#include "tst_shellcontext.moc"
