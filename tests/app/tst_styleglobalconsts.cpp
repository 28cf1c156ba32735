/*
 * Checks the sizes, colours and paths that the StyleGlobalConsts singleton hands out, against
 * tables of expected values for several desktop sizes. A fake screen source takes the place of a
 * real display: a test resizes it, then reads getters from the singleton, in the table tests by
 * name through Qt's meta-object system. The singleton lives for the whole run, so the width it saw
 * when first created and the last desktop size set both carry over from one test to the next. The
 * fake source therefore has to be installed before anything asks for the instance.
 */
#include "app/styleglobalconsts.h"
#include "fakescreengeometrysource.h"

#include <QtTest>

// Qt Test runs initTestCase() first and then the other private slots in declaration order, pairing
// each test with the slot of the same name plus _data. Helpers stay outside the slots section,
// otherwise they could be taken for tests.
class TestStyleGlobalConsts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeValuesBeforeLoading();
    void fontBands_data();
    void fontBands();
    void bandEdges_data();
    void bandEdges();
    void proportionalSizes_data();
    void proportionalSizes();
    void scrollHeights_data();
    void scrollHeights();
    void percentagesUseWidthAtConstruction();
    void fixedAndAssetValues();

private:
    void useDesktop(int width, int height);
    QVariant call(const QByteArray &getter, int returnType);

    // The starting size matters: 1920 is the base behind every figure in
    // percentagesUseWidthAtConstruction(), so changing it here means recalculating those.
    FakeScreenGeometrySource m_screen{1920, 1080};
};

void TestStyleGlobalConsts::initTestCase()
{
    // Must come before the first getInstance() call, which would otherwise create the singleton
    // without the fake size.
    StyleGlobalConsts::setScreenGeometrySource(&m_screen);
    // The width at construction becomes the base of the percentage getters.
    QCOMPARE(StyleGlobalConsts::getInstance()->windowWidth(), 1920);
    QCOMPARE(StyleGlobalConsts::getInstance()->windowHeight(), 1080);
}

// Resizes the fake desktop and confirms that the existing singleton reports the new size, so a
// getter read afterwards is judged against the right desktop. A failed QCOMPARE here is recorded
// and leaves only this helper; the calling test carries on.
void TestStyleGlobalConsts::useDesktop(int width, int height)
{
    m_screen.setSize(width, height);
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    QCOMPARE(style->windowWidth(), width);
    QCOMPARE(style->windowHeight(), height);
}

// Invokes a getter by its name, which lets the data tables list getters as plain text. The getter
// must be known to the meta-object system and its return type must match the requested one
// exactly. An unknown name or a wrong type yields an invalid QVariant, so a misspelt table entry
// fails instead of passing unnoticed.
QVariant TestStyleGlobalConsts::call(const QByteArray &getter, int returnType)
{
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    // Only QMetaType::Int is told apart; any other value of returnType takes the double path
    // below.
    if (returnType == QMetaType::Int) {
        int value = -1;
        if (!QMetaObject::invokeMethod(style, getter.constData(), Q_RETURN_ARG(int, value)))
            return QVariant();
        return value;
    }
    double value = -1;
    if (!QMetaObject::invokeMethod(style, getter.constData(), Q_RETURN_ARG(double, value)))
        return QVariant();
    return value;
}

void TestStyleGlobalConsts::themeValuesBeforeLoading()
{
    // Nothing in this program loads a theme, so colour and asset path are still empty while the
    // drop shadow numbers already have their defaults.
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    QVERIFY(style->getThemeColor().isEmpty());
    QVERIFY(style->getThemeAssetPath().isEmpty());
    QCOMPARE(style->getDropshadowHorizontalOffset(), 2);
    QCOMPARE(style->getDropshadowVerticalOffset(), 2);
    QCOMPARE(style->getDropshadowRadius(), 5);
    QCOMPARE(style->getDropshadowSamples(), 10);
}

void TestStyleGlobalConsts::fontBands_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("getter");
    QTest::addColumn<int>("expected");

    // One getter with its expected size at three desktop widths. The loop below turns each entry
    // into three data rows, so 13 getters give 39 rows.
    struct Row { const char *getter; int at1366; int at1920; int at2560; };
    const Row rows[] = {
        {"getMessageBoxTextPixelSize", 15, 18, 20},
        {"getNavbarHeadingPixelSize", 20, 26, 28},
        {"getScreenHeaderPixelSize", 16, 22, 28},
        {"getRPASettingsLabelPixelSize", 16, 22, 28},
        {"getTextEditPixelSize", 16, 22, 24},
        {"getButtonPixelSize", 17, 22, 24},
        {"getLoginTextEditPixelSize", 14, 18, 28},
        {"getTextEditLabelPixelSize", 14, 18, 28},
        {"getTinyLabelPixelSize", 10, 14, 18},
        {"getSmallLabelPixelSize", 14, 16, 26},
        {"getConnectedLabelPixelSize", 10, 15, 22},
        {"getMinMaxLabelPixelSize", 11, 17, 24},
        {"getMainLabelPixelSixe", 20, 26, 28},
    };
    for (const Row &row : rows) {
        // The getter name is wrapped in QByteArray because the column has that type; streaming a
        // bare const char pointer would store a QString and fail the column type check.
        QTest::addRow("1366x768 %s", row.getter) << 1366 << 768 << QByteArray(row.getter) << row.at1366;
        QTest::addRow("1920x1080 %s", row.getter) << 1920 << 1080 << QByteArray(row.getter) << row.at1920;
        QTest::addRow("2560x1440 %s", row.getter) << 2560 << 1440 << QByteArray(row.getter) << row.at2560;
    }
}

void TestStyleGlobalConsts::fontBands()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, getter);
    QFETCH(int, expected);
    useDesktop(width, height);
    // Both sides are compared as QVariant, so an invalid result from call() can't equal the
    // expected number.
    QCOMPARE(call(getter, QMetaType::Int), QVariant(expected));
}

// Pins the widths where a font size changes, mostly as neighbouring pairs. The edge value belongs
// to the upper band: the message box text is 10 at 799 and 12 at 800.
void TestStyleGlobalConsts::bandEdges_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("getter");
    QTest::addColumn<int>("expected");

    QTest::newRow("0 falls into the first band") << 0 << QByteArray("getButtonPixelSize") << 14;
    QTest::newRow("799 message box") << 799 << QByteArray("getMessageBoxTextPixelSize") << 10;
    QTest::newRow("800 message box") << 800 << QByteArray("getMessageBoxTextPixelSize") << 12;
    QTest::newRow("1099 tiny label") << 1099 << QByteArray("getTinyLabelPixelSize") << 6;
    QTest::newRow("1100 tiny label") << 1100 << QByteArray("getTinyLabelPixelSize") << 9;
    QTest::newRow("1999 message box") << 1999 << QByteArray("getMessageBoxTextPixelSize") << 18;
    QTest::newRow("1999 login text edit") << 1999 << QByteArray("getLoginTextEditPixelSize") << 18;
    QTest::newRow("2000 message box") << 2000 << QByteArray("getMessageBoxTextPixelSize") << 20;
    // At 2000 the login text is 24, yet fontBands_data() expects 28 at 2560, so this getter has a
    // further step between those widths.
    QTest::newRow("2000 login text edit") << 2000 << QByteArray("getLoginTextEditPixelSize") << 24;
    QTest::newRow("2299 small label") << 2299 << QByteArray("getSmallLabelPixelSize") << 20;
    QTest::newRow("2300 small label") << 2300 << QByteArray("getSmallLabelPixelSize") << 26;
}

void TestStyleGlobalConsts::bandEdges()
{
    QFETCH(int, width);
    QFETCH(QByteArray, getter);
    QFETCH(int, expected);
    useDesktop(width, 1080);
    QCOMPARE(call(getter, QMetaType::Int), QVariant(expected));
}

void TestStyleGlobalConsts::proportionalSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("getter");
    QTest::addColumn<double>("expected");

    // The expected numbers are fixed shares of the desktop: 1920 x 0.483 = 927.36 here, and 1080 x
    // 0.725 = 783 for the height in the next row.
    QTest::newRow("1920 rect width") << 1920 << 1080 << QByteArray("getRectWidth") << 927.36;
    QTest::newRow("1920 rect height") << 1920 << 1080 << QByteArray("getRectHeight") << 783.0;
    // Equals 0.4 of the rect width above: 927.36 x 0.4 = 370.944. The details height is likewise
    // 0.8 of the rect height: 783 x 0.8 = 626.4.
    QTest::newRow("1920 vehicle details width") << 1920 << 1080 << QByteArray("getVehicleDetailsRectWidth") << 370.944;
    QTest::newRow("1920 vehicle details height") << 1920 << 1080 << QByteArray("getVehicleDetailsRectHeight") << 626.4;
    QTest::newRow("1920 text edit radius") << 1920 << 1080 << QByteArray("rpaSettingsTextEditRadius") << 7.83;
    QTest::newRow("1366 switch width") << 1366 << 768 << QByteArray("getSwitchWidth") << 40.98;
    QTest::newRow("1366 update button width") << 1366 << 768 << QByteArray("updateButtonWidth") << 198.07;
    // Default button height: by width band, the widest band scaling with the width.
    QTest::newRow("1366 default button height") << 1366 << 768 << QByteArray("defaultButtonHeight") << 29.184;
    // The share of the height differs between bands: 900 x 0.036 = 32.4 here, 1050 x 0.045 = 47.25
    // at width 1680 and 1080 x 0.038 = 41.04 at width 1920.
    QTest::newRow("1440 default button height") << 1440 << 900 << QByteArray("defaultButtonHeight") << 32.4;
    QTest::newRow("1680 default button height") << 1680 << 1050 << QByteArray("defaultButtonHeight") << 47.25;
    QTest::newRow("1920 default button height") << 1920 << 1080 << QByteArray("defaultButtonHeight") << 41.04;
    // 2560 x 0.038 = 97.28; the same share of the height, 1440, would give only 54.72.
    QTest::newRow("2560 default button height") << 2560 << 1440 << QByteArray("defaultButtonHeight") << 97.28;
}

void TestStyleGlobalConsts::proportionalSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QByteArray, getter);
    QFETCH(double, expected);
    useDesktop(width, height);
    const QVariant value = call(getter, QMetaType::Double);
    // An invalid variant converts to 0.0, so checking validity first reports a failed call as such
    // and not as a wrong size.
    QVERIFY(value.isValid());
    // QCOMPARE on doubles allows a tiny relative difference, so the products need not match the
    // literals bit for bit.
    QCOMPARE(value.toDouble(), expected);
}

void TestStyleGlobalConsts::scrollHeights_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("getter");
    QTest::addColumn<int>("expected");

    // Same layout as in fontBands_data(), but keyed by desktop height: 12 getters give 36 rows,
    // and the single rows after the loop add heights between and below these three.
    struct Row { const char *getter; int at768; int at1080; int at1440; };
    const Row rows[] = {
        {"getCameraScrollViewHeight", 3400, 4500, 4500},
        {"getSerialParamScrollViewHeight", 1200, 1600, 1730},
        {"getBatteryFailsafeScrollViewHeight", 850, 1170, 1230},
        {"getFlowSettingScrollViewHeight", 750, 1170, 1200},
        {"getReturnToLaunchScrollViewHeight", 720, 1010, 1010},
        {"getGeofenceScrollViewHeight", 455, 720, 720},
        {"getFailsafeTriggerScrollViewHeight", 425, 700, 700},
        {"getArmingChecksScrollViewHeight", 1030, 1570, 1570},
        {"getGeneralSettingsScrollViewHeight", 785, 1200, 1230},
        {"getHerelinkSettingsScrollViewHeight", 785, 1500, 1500},
        {"getFlightModesScrollViewHeight", 1100, 1500, 1530},
        {"getRCCalibrationScrollViewHeight", 1270, 1700, 1700},
    };
    for (const Row &row : rows) {
        QTest::addRow("768 %s", row.getter) << 768 << QByteArray(row.getter) << row.at768;
        QTest::addRow("1080 %s", row.getter) << 1080 << QByteArray(row.getter) << row.at1080;
        QTest::addRow("1440 %s", row.getter) << 1440 << QByteArray(row.getter) << row.at1440;
    }
    QTest::newRow("600 camera") << 600 << QByteArray("getCameraScrollViewHeight") << 2700;
    // Heights do not simply grow with the desktop: this view is 720 at 768, 600 at 800 and 1010 at
    // 1080, so a value can't be inferred from its neighbours.
    QTest::newRow("800 return to launch") << 800 << QByteArray("getReturnToLaunchScrollViewHeight") << 600;
    QTest::newRow("1024 rc calibration") << 1024 << QByteArray("getRCCalibrationScrollViewHeight") << 1350;
    QTest::newRow("1050 flight modes") << 1050 << QByteArray("getFlightModesScrollViewHeight") << 1430;
    // One pixel above 1080 already gives 1730 instead of 1600. Here 1080 itself belongs to the
    // lower band, unlike the width edges in bandEdges_data().
    QTest::newRow("1081 serial parameters") << 1081 << QByteArray("getSerialParamScrollViewHeight") << 1730;
}

void TestStyleGlobalConsts::scrollHeights()
{
    QFETCH(int, height);
    QFETCH(QByteArray, getter);
    QFETCH(int, expected);
    // The width stays at 1920 so that only the height varies between rows.
    useDesktop(1920, height);
    QCOMPARE(call(getter, QMetaType::Int), QVariant(expected));
}

void TestStyleGlobalConsts::percentagesUseWidthAtConstruction()
{
    // Resizing the desktop later must not move the percentage base.
    useDesktop(1366, 768);
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    // One percent of the 1920 seen in initTestCase(); the current width of 1366 would give 13.66.
    QCOMPARE(style->getPt_1(), 19.2);
    QCOMPARE(style->getPt_10(), 192.0);
    QCOMPARE(style->getPt_33(), 633.6);
    QCOMPARE(style->getPt_65(), 1536.0);
    QCOMPARE(style->getPt_80(), 1536.0);
    QCOMPARE(style->getPt_99(), 1900.8);
    QCOMPARE(style->getPt_100(), 1920.0);
    QCOMPARE(style->getPt_Custome(0.5), 960.0);
    // The result is cut to a whole number towards zero: 1920 x 0.0005 = 0.96 becomes 0, and -1.92
    // in the next line becomes -1, where rounding down would give -2.
    QCOMPARE(style->getPt_Custome(0.0005), 0.0);
    QCOMPARE(style->getPt_Custome(-0.001), -1.0);
    // With these two arguments the second sets the result: 1920 x 0.25 = 480, while 0.9 would give
    // 1728.
    QCOMPARE(style->getPt_Custome(0.9, 0.25), 480.0);
    // The aspect factor getter reports the current width instead.
    QCOMPARE(style->getAspectFactor(), 1366.0);
}

void TestStyleGlobalConsts::fixedAndAssetValues()
{
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    QCOMPARE(style->blueColor(), QStringLiteral("#48B0E5"));
    QCOMPARE(style->redColor(), QStringLiteral("#ff0000"));
    QCOMPARE(style->getFlightLogsReportHeaderTextColor(), QStringLiteral("#efefef"));
    QCOMPARE(style->getAssetPath(), QStringLiteral("/assets/"));
    // In a full run the desktop is still 1366x768 from the previous test, so 1.0 is not its width
    // divided by its height, which would be about 1.78.
    QCOMPARE(style->getAspectRatio(), 1.0);
    QCOMPARE(StyleGlobalConsts::LARGE_1, 28);
    QCOMPARE(StyleGlobalConsts::TINY_4, 6);
}

// The guiless main creates no GUI application, so there is no real screen to ask and the sizes
// have to come from the fake source.
QTEST_GUILESS_MAIN(TestStyleGlobalConsts)
#include "tst_styleglobalconsts.moc"
