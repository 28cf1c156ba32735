/*
 * Declares the single object through which QML reads its sizes, fonts and colours and C++ code
 * fills in the theme. The getters are invokable methods, not properties with change signals, so a
 * QML binding keeps its first result until something else makes it run again; theme and geometry
 * should therefore be in place before the interface loads. Code obtains the object from
 * getInstance(), since the constructor is private. Most getters are non-const because they record
 * their last result or refresh the cached size.
 */
#ifndef STYLEGLOBALCONSTS_H
#define STYLEGLOBALCONSTS_H

#include <QObject>
#include <QString>

class ScreenGeometrySource;

// Colours, sizes and font pixel sizes that QML paints with; sizes follow the desktop size.
class StyleGlobalConsts : public QObject
{
    Q_OBJECT
public:
    // The scale of font pixel sizes. Every entry in the font tables of the source file is one of
    // these values, though the tables write plain numbers, so a change here does not reach them.
    enum NewVantrel_Fonts {
        LARGE_1 = 28, LARGE_2 = 26, LARGE_3 = 24, LARGE_4 = 22,
        MEDIUM_1 = 20, MEDIUM_2 = 18, MEDIUM_3 = 17, MEDIUM_4 = 16,
        SMALL_1 = 15, SMALL_2 = 14, SMALL_3 = 12, SMALL_4 = 11,
        TINY_1 = 10, TINY_2 = 9, TINY_3 = 8, TINY_4 = 6
    };
    // Registers the names with Qt's meta-object system, which makes them readable as text and
    // usable from QML once the type is registered; it relies on Q_OBJECT above.
    Q_ENUM(NewVantrel_Fonts)

    static StyleGlobalConsts *getInstance();
    // Source of the desktop geometry; null restores the real one. Takes no ownership.
    static void setScreenGeometrySource(ScreenGeometrySource *source);

    // Window size
    Q_INVOKABLE int windowWidth();
    // Reads the screen, as windowWidth() does. The getters below work from the stored result, so
    // call these two first when the desktop may have changed.
    Q_INVOKABLE int windowHeight();
    Q_INVOKABLE double getAspectFactor();

    // Ratios
    Q_INVOKABLE double getRatio();
    Q_INVOKABLE double getMarginRatio();
    // Returns 1.0 like the two above it, not the relation of width to height.
    Q_INVOKABLE double getAspectRatio();

    // Proportional sizes
    Q_INVOKABLE double getRectWidth();
    // Sizes here are doubles and can carry fractions; QML must round them itself where whole
    // pixels matter.
    Q_INVOKABLE double getRectHeight();
    Q_INVOKABLE double getVehicleDetailsRectWidth();
    Q_INVOKABLE double getVehicleDetailsRectHeight();
    Q_INVOKABLE double getSwitchWidth();
    Q_INVOKABLE double getSwitchHeight();
    Q_INVOKABLE double getSwitchRadius();
    Q_INVOKABLE double defaultButtonWidth();
    // The one proportional size with a rule per width band; the others use a single factor.
    Q_INVOKABLE double defaultButtonHeight();
    Q_INVOKABLE double defaultButtonRadius();
    Q_INVOKABLE double updateButtonWidth();
    Q_INVOKABLE double updateButtonHeight();
    Q_INVOKABLE double rpaSettingsTextEditWidth();
    Q_INVOKABLE double rpaSettingsTextEditHeight();
    Q_INVOKABLE double rpaSettingsTextEditRadius();

    // Font pixel sizes, stepped by the desktop width
    Q_INVOKABLE int getMessageBoxTextPixelSize();
    Q_INVOKABLE int getNavbarHeadingPixelSize();
    Q_INVOKABLE int getScreenHeaderPixelSize();
    // Has no table of its own and follows getScreenHeaderPixelSize().
    Q_INVOKABLE int getRPASettingsLabelPixelSize();
    Q_INVOKABLE int getTextEditPixelSize();
    Q_INVOKABLE int getButtonPixelSize();
    Q_INVOKABLE int getLoginTextEditPixelSize();
    Q_INVOKABLE int getTextEditLabelPixelSize();
    Q_INVOKABLE int getTinyLabelPixelSize();
    Q_INVOKABLE int getSmallLabelPixelSize();
    Q_INVOKABLE int getConnectedLabelPixelSize();
    Q_INVOKABLE int getMinMaxLabelPixelSize();
    // The spelling is part of the interface: QML looks methods up by name at run time, so a rename
    // here without one there would compile and then fail when called.
    Q_INVOKABLE int getMainLabelPixelSixe();

    // Scroll-view content heights, by the exact desktop height
    Q_INVOKABLE int getCameraScrollViewHeight();
    // These match listed heights exactly, with one fallback for the rest, so 1079 is treated as
    // unlisted and not as nearly 1080.
    Q_INVOKABLE int getSerialParamScrollViewHeight();
    Q_INVOKABLE int getBatteryFailsafeScrollViewHeight();
    Q_INVOKABLE int getFlowSettingScrollViewHeight();
    Q_INVOKABLE int getReturnToLaunchScrollViewHeight();
    Q_INVOKABLE int getGeofenceScrollViewHeight();
    Q_INVOKABLE int getFailsafeTriggerScrollViewHeight();
    Q_INVOKABLE int getArmingChecksScrollViewHeight();
    Q_INVOKABLE int getGeneralSettingsScrollViewHeight();
    Q_INVOKABLE int getHerelinkSettingsScrollViewHeight();
    Q_INVOKABLE int getFlightModesScrollViewHeight();
    Q_INVOKABLE int getRCCalibrationScrollViewHeight();

    // Fixed colours
    Q_INVOKABLE QString blueColor();
    Q_INVOKABLE QString whiteColor();
    Q_INVOKABLE QString greenColor();
    Q_INVOKABLE QString blackColor();
    Q_INVOKABLE QString lightGrayColor();
    Q_INVOKABLE QString parrotGreenColor();
    Q_INVOKABLE QString darkGrayColor();
    Q_INVOKABLE QString redColor();
    // From here on the fixed colours are named by use rather than by hue. Some repeat the values
    // above, but each getter has its own literal, so changing one leaves the others alone.
    Q_INVOKABLE QString getLockedParamIDColor();
    Q_INVOKABLE QString getFlightLogsBackgroundColor();
    Q_INVOKABLE QString getFlightLogsReportsRectColor();
    Q_INVOKABLE QString getFlightLogsDropShadowColor();
    Q_INVOKABLE QString getFlightLogsButtonPaletteColor();
    Q_INVOKABLE QString getFlightLogsHeaderTextColor();
    Q_INVOKABLE QString getFlightLogsReportHeaderTextColor();
    Q_INVOKABLE QString getFlightLogsReportsTextColor();

    // Theme values
    Q_INVOKABLE QString getThemeColor();
    // Texts are empty until the matching setter has run.
    Q_INVOKABLE QString getBackgroundPrimaryColor();
    Q_INVOKABLE QString getBackgroundSecondaryColor();
    Q_INVOKABLE QString getTransparentColor();
    Q_INVOKABLE QString getSolidButtonTextColor();
    Q_INVOKABLE QString getTextPrimaryColor();
    Q_INVOKABLE QString getTextSecondaryColor();
    Q_INVOKABLE QString getThemeAssetPath();
    Q_INVOKABLE QString getTextFieldDisable();
    Q_INVOKABLE QString getDropshadowColor();
    Q_INVOKABLE QString getRectBG1();
    Q_INVOKABLE QString getRectBG2();
    // The shadow numbers answer with the member defaults, 2, 2, 5 and 10, until a theme replaces
    // them.
    Q_INVOKABLE int getDropshadowHorizontalOffset();
    Q_INVOKABLE int getDropshadowVerticalOffset();
    Q_INVOKABLE int getDropshadowRadius();
    Q_INVOKABLE int getDropshadowSamples();

    Q_INVOKABLE QString getAssetPath();

    // Percentages of the width
    Q_INVOKABLE double getPt_1();
    // Each name carries its percentage, with the exception of getPt_65, which answers with 80
    // percent.
    Q_INVOKABLE double getPt_2();
    Q_INVOKABLE double getPt_3();
    Q_INVOKABLE double getPt_4();
    Q_INVOKABLE double getPt_5();
    Q_INVOKABLE double getPt_6();
    Q_INVOKABLE double getPt_7();
    Q_INVOKABLE double getPt_8();
    Q_INVOKABLE double getPt_9();
    Q_INVOKABLE double getPt_10();
    Q_INVOKABLE double getPt_11();
    Q_INVOKABLE double getPt_12();
    Q_INVOKABLE double getPt_13();
    Q_INVOKABLE double getPt_14();
    Q_INVOKABLE double getPt_15();
    Q_INVOKABLE double getPt_16();
    Q_INVOKABLE double getPt_17();
    Q_INVOKABLE double getPt_18();
    Q_INVOKABLE double getPt_19();
    Q_INVOKABLE double getPt_20();
    Q_INVOKABLE double getPt_21();
    Q_INVOKABLE double getPt_22();
    Q_INVOKABLE double getPt_23();
    Q_INVOKABLE double getPt_24();
    Q_INVOKABLE double getPt_25();
    Q_INVOKABLE double getPt_26();
    Q_INVOKABLE double getPt_27();
    Q_INVOKABLE double getPt_28();
    Q_INVOKABLE double getPt_29();
    Q_INVOKABLE double getPt_30();
    Q_INVOKABLE double getPt_31();
    Q_INVOKABLE double getPt_32();
    Q_INVOKABLE double getPt_33();
    Q_INVOKABLE double getPt_34();
    Q_INVOKABLE double getPt_35();
    Q_INVOKABLE double getPt_36();
    Q_INVOKABLE double getPt_37();
    Q_INVOKABLE double getPt_38();
    Q_INVOKABLE double getPt_39();
    Q_INVOKABLE double getPt_40();
    Q_INVOKABLE double getPt_41();
    Q_INVOKABLE double getPt_42();
    Q_INVOKABLE double getPt_43();
    Q_INVOKABLE double getPt_44();
    Q_INVOKABLE double getPt_45();
    Q_INVOKABLE double getPt_46();
    Q_INVOKABLE double getPt_47();
    Q_INVOKABLE double getPt_48();
    Q_INVOKABLE double getPt_49();
    Q_INVOKABLE double getPt_50();
    Q_INVOKABLE double getPt_51();
    Q_INVOKABLE double getPt_52();
    Q_INVOKABLE double getPt_53();
    Q_INVOKABLE double getPt_54();
    Q_INVOKABLE double getPt_55();
    Q_INVOKABLE double getPt_56();
    Q_INVOKABLE double getPt_57();
    Q_INVOKABLE double getPt_58();
    Q_INVOKABLE double getPt_59();
    Q_INVOKABLE double getPt_60();
    Q_INVOKABLE double getPt_61();
    Q_INVOKABLE double getPt_62();
    Q_INVOKABLE double getPt_63();
    Q_INVOKABLE double getPt_64();
    // Not the step between 64 and 66: it returns the same as getPt_80, so do not fold the family
    // into a loop without keeping this case.
    Q_INVOKABLE double getPt_65();
    Q_INVOKABLE double getPt_66();
    Q_INVOKABLE double getPt_67();
    Q_INVOKABLE double getPt_68();
    Q_INVOKABLE double getPt_69();
    Q_INVOKABLE double getPt_70();
    Q_INVOKABLE double getPt_71();
    Q_INVOKABLE double getPt_72();
    Q_INVOKABLE double getPt_73();
    Q_INVOKABLE double getPt_74();
    Q_INVOKABLE double getPt_75();
    Q_INVOKABLE double getPt_76();
    Q_INVOKABLE double getPt_77();
    Q_INVOKABLE double getPt_78();
    Q_INVOKABLE double getPt_79();
    Q_INVOKABLE double getPt_80();
    Q_INVOKABLE double getPt_81();
    Q_INVOKABLE double getPt_82();
    Q_INVOKABLE double getPt_83();
    Q_INVOKABLE double getPt_84();
    Q_INVOKABLE double getPt_85();
    Q_INVOKABLE double getPt_86();
    Q_INVOKABLE double getPt_87();
    Q_INVOKABLE double getPt_88();
    Q_INVOKABLE double getPt_89();
    Q_INVOKABLE double getPt_90();
    Q_INVOKABLE double getPt_91();
    Q_INVOKABLE double getPt_92();
    Q_INVOKABLE double getPt_93();
    Q_INVOKABLE double getPt_94();
    Q_INVOKABLE double getPt_95();
    Q_INVOKABLE double getPt_96();
    Q_INVOKABLE double getPt_97();
    Q_INVOKABLE double getPt_98();
    Q_INVOKABLE double getPt_99();
    Q_INVOKABLE double getPt_100();

    // For fractions between the whole percent steps: 0.125 on a width of 1920 gives 240. The
    // result is cut to a whole pixel.
    Q_INVOKABLE double getPt_Custome(double ptVal);
    // Lets a call name a value per platform, but the result depends on the second argument alone.
    Q_INVOKABLE double getPt_Custome(double ptValAndroid, double ptValDesktop);

    // Writers of the theme values; only the theme loader calls them.
    void setThemeColor(const QString &value);
    // The setters are not invokable, so QML can read the theme but cannot change it.
    void setBackgroundPrimaryColor(const QString &value);
    void setBackgroundSecondaryColor(const QString &value);
    void setTransparentColor(const QString &value);
    void setSolidButtonTextColor(const QString &value);
    void setTextPrimaryColor(const QString &value);
    void setTextSecondaryColor(const QString &value);
    void setThemeAssetPath(const QString &value);
    void setTextFieldDisable(const QString &value);
    void setDropshadowColor(const QString &value);
    void setRectBG1(const QString &value);
    void setRectBG2(const QString &value);
    // Plain numbers, stored without limits.
    void setDropshadowHorizontalOffset(int value);
    void setDropshadowVerticalOffset(int value);
    void setDropshadowRadius(int value);
    void setDropshadowSamples(int value);

private:
    // Private, so that getInstance() remains the way to create the object and all callers share
    // one cache and one theme.
    explicit StyleGlobalConsts(QObject *parent = nullptr);
    Q_DISABLE_COPY(StyleGlobalConsts)

    QRect desktopGeometry() const;
    // Not const, because it records its result in m_lastPercent.
    double percentOfWidth(int percent);

    // Theme texts
    QString m_dropshadowColor;
    // Written by the setter of the same name and returned unchanged.
    QString m_themeColor;
    QString m_backgroundPrimaryColor;
    QString m_backgroundSecondaryColor;
    QString m_transparentColor;
    QString m_solidButtonTextColor;
    QString m_textFieldDisable;
    QString m_textPrimaryColor;
    QString m_textSecondaryColor;
    QString m_themeAssetPath;
    QString m_rectBG1;
    QString m_rectBG2;
    // Drop-shadow numbers
    int m_dropshadowHorizontalOffset = 2;
    // Matches the horizontal default, so the untouched shadow falls equally to the right and
    // downwards.
    int m_dropshadowVerticalOffset = 2;
    int m_dropshadowRadius = 5;
    int m_dropshadowSamples = 10;

    // Cached size in pixels. The zeros are replaced in the constructor, and windowWidth() and
    // windowHeight() overwrite the values later.
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    double m_ratio = 1.0;
    // The width at construction, as a double for the percentage getters. It does not follow later
    // changes of m_windowWidth.
    double m_aspectFactor = 0.0;
    // Last results of the computed getters; kept for inspection only.
    double m_lastProportional = 0.0;
    // Overwritten by whichever font getter ran last, so it says nothing about which one that was.
    int m_lastPixelSize = 0;
    int m_lastScrollHeight = 0;
    double m_lastPercent = 0.0;
};

#endif // STYLEGLOBALCONSTS_H
