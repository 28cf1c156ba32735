// The camera choice of the survey and corridor panels: a camera of the shipped catalogue plans the
// same lanes as its figures typed by hand, it becomes the plan's survey camera type, and the
// choice shown follows the figures (a camera of the same figures as another stays the one chosen).

#include "app/camerapicker.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"
#include "planviewfixture.h"

#include <QtTest>

class TestCameraPicker : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void choiceListsTheCatalogue();
    void pickedCameraPlansAsTyped_data();
    void pickedCameraPlansAsTyped();
    void customCameraKeepsTheTypedFigures();
};

namespace {

// The figures a panel's rows hold, in the catalogue's order of this test.
const char *const kKeys[] = {"sensorWidth", "sensorHeight", "focalLength", "imageWidth", "imageHeight"};

QVariantMap typed(QVariantMap parameters, const QStringList &figures)
{
    for (int i = 0; i < 5; ++i)
        parameters.insert(QLatin1String(kKeys[i]), figures.at(i));
    return parameters;
}

// The figures a generated pattern shows, as one text.
QString figuresOf(const QVariantMap &statistics)
{
    return QStringList{statistics.value("laneSpacingText").toString(), statistics.value("triggerDistanceText").toString(),
                       statistics.value("images").toString(), statistics.value("points").toString()}
        .join(QLatin1Char('|'));
}

} // namespace

void TestCameraPicker::init()
{
    resetPlanView();
    SettingsHandler::getInstance()->setSurveyCameraType(0);
}

void TestCameraPicker::choiceListsTheCatalogue()
{
    CameraPicker picker;
    const QStringList names = picker.names();
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.first(), QStringLiteral("Custom Camera"));
    QCOMPARE(names.at(1), QStringLiteral("Sony A6000"));
    QCOMPARE(names.last(), QStringLiteral("RedEdge M"));
}

void TestCameraPicker::pickedCameraPlansAsTyped_data()
{
    QTest::addColumn<bool>("corridor");
    QTest::addColumn<int>("choice");
    // Sensor width and height, focal length, image width and height as the catalogue gives them.
    QTest::addColumn<QStringList>("figures");
    const struct {
        const char *name;
        int choice;
        QStringList figures;
    } cameras[] = {
        {"Sony A6000", 1, {"23.50", "15.60", "16.0", "6000", "4000"}},
        {"GO Pro Hero 4", 3, {"6.17", "4.55", "3", "4000", "3000"}},
        {"RedEdge M", 11, {"4.8", "3.6", "5.4", "1280", "960"}},
    };
    for (const auto &c : cameras) {
        QTest::addRow("survey, %s", c.name) << false << c.choice << c.figures;
        QTest::addRow("corridor, %s", c.name) << true << c.choice << c.figures;
    }
}

void TestCameraPicker::pickedCameraPlansAsTyped()
{
    QFETCH(bool, corridor);
    QFETCH(int, choice);
    QFETCH(QStringList, figures);
    PlanViewPresenter p;
    const auto generate = [&](const QVariantMap &parameters) -> QString {
        p.clearPlan();
        if (corridor) {
            p.setTool(PlanViewPresenter::SurveyTool);
            p.setPattern(PlanViewPresenter::CorridorPattern);
            if (!p.mapClicked(kLat + 2 * kDLat, kLon) || !p.mapClicked(kLat, kLon) || !p.generateCorridor(parameters))
                return QStringLiteral("refused: ") + p.message();
            return figuresOf(p.corridorStatistics());
        }
        if (!drawField(p) || !p.generateSurvey(parameters))
            return QStringLiteral("refused: ") + p.message();
        return figuresOf(p.surveyStatistics());
    };
    const QVariantMap defaults = corridor ? p.defaultCorridorParameters() : p.defaultSurveyParameters();

    // The operator picks the camera: its figures fill the panel's rows, the rest stays.
    CameraPicker picker;
    const QVariantMap picked = picker.withCamera(defaults, choice);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(picked.value(QLatin1String(kKeys[i])).toString(), figures.at(i));
    QCOMPARE(picked.value("frontOverlap"), defaults.value("frontOverlap"));
    QCOMPARE(SettingsHandler::getInstance()->getSurveyCameraType(), choice);
    QCOMPARE(picker.cameraOf(picked), choice);

    // The same lanes as the figures typed by hand, and others than the panel's default camera.
    const QString withPicked = generate(picked);
    QVERIFY2(!withPicked.startsWith("refused"), qPrintable(withPicked));
    QCOMPARE(generate(typed(defaults, figures)), withPicked);
    QVERIFY(generate(defaults) != withPicked);
}

void TestCameraPicker::customCameraKeepsTheTypedFigures()
{
    CameraPicker picker;
    PlanViewPresenter p;
    const QVariantMap own = typed(p.defaultSurveyParameters(), {"12.8", "9.6", "10.2", "4608", "3456"});
    QCOMPARE(picker.cameraOf(own), 0);
    QCOMPARE(picker.withCamera(own, 0), own);
    QCOMPARE(SettingsHandler::getInstance()->getSurveyCameraType(), 0);
    // A camera of the same figures as an earlier entry shows as itself once chosen, as the first
    // such entry otherwise.
    const QVariantMap redEdgeM = picker.withCamera(own, 11);
    QCOMPARE(picker.cameraOf(redEdgeM), 11);
    SettingsHandler::getInstance()->setSurveyCameraType(0);
    QCOMPARE(picker.cameraOf(redEdgeM), 9);
    // An unknown choice changes nothing.
    QCOMPARE(picker.withCamera(own, 12), own);
    QCOMPARE(picker.withCamera(own, -1), own);
    QCOMPARE(SettingsHandler::getInstance()->getSurveyCameraType(), 0);
    // Figures that are no numbers match no camera.
    QCOMPARE(picker.cameraOf(typed(own, {"", "", "", "", ""})), 0);
}

QTEST_MAIN(TestCameraPicker)
#include "tst_camerapicker.moc"
