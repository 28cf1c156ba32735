/*
 * Turns the desktop's width and height into the sizes, font heights and scroll lengths a QML
 * interface asks for, and holds the colours and shadow numbers of the theme. The constructor reads
 * the geometry from a replaceable source and caches it; the size getters compute from the cached
 * numbers, not from the screen. Fonts are picked by width band, scroll heights by exact screen
 * height, and the getPt family takes percentages of the width seen at construction. windowWidth()
 * and windowHeight() read the source again and refresh the cache for later calls. Theme values are
 * plain storage.
 */
#include "app/styleglobalconsts.h"

#include "app/screengeometrysource.h"

#include <QDebug>
#include <QRect>

#include <cmath>

namespace {

// The default source, used while no replacement is set. It has static lifetime, so the pointer
// that desktopGeometry() takes to it stays valid.
QtScreenGeometrySource g_realScreen;
ScreenGeometrySource *g_screenSource = nullptr;

// Upper bounds of the width bands of the font tables; the last band is open.
const int kWidthBandLimits[] = {799, 999, 1099, 1199, 1299, 1399, 1599, 1799, 1999, 2299};

// Maps a width to an index from 0 to 10 into the font tables. The ten limits make eleven bands, so
// a table indexed with the result needs exactly eleven entries; adding a limit means adding an
// entry to every such table.
int widthBand(int width)
{
    int band = 0;
    for (int limit : kWidthBandLimits) {
        // The limits are inclusive and ascending, so the first match is the narrowest band that
        // fits: 799 gives 0, 800 gives 1, 1366 gives 5 and 1920 gives 8. Sorting them differently
        // would break this early return.
        if (width <= limit)
            return band;
        ++band;
    }
    // Reached from 2300 pixels upwards, where the index is 10, the last entry of a font table. A
    // zero or negative width never gets here; it falls into band 0.
    return band;
}

// Window heights that have a value of their own in the scroll-height tables.
const int kKnownHeights[] = {600, 720, 768, 800, 900, 1024, 1050, 1080};

// Maps a height to an index from 0 to 8 into the scroll-height tables: eight known heights plus
// one column for everything else, so each table needs nine entries.
int heightColumn(int height)
{
    int column = 0;
    for (int known : kKnownHeights) {
        // Equality, not a range: 1080 gives column 7, but 1079 and 1081 both miss and end up in
        // the fallback column. A desktop height reduced by a task bar would miss in the same way.
        if (height == known)
            return column;
        ++column;
    }
    // Column 8, shared by heights as different as 480 and 1440, because the tables do not
    // interpolate.
    return column;
}

} // namespace

// Creates the object on the first call and returns the same pointer afterwards. That first call
// also reads the screen, so a replacement geometry source has to be set before it if the
// construction-time values are to come from the replacement.
StyleGlobalConsts *StyleGlobalConsts::getInstance()
{
    static StyleGlobalConsts *instance = nullptr;
    // Nothing here deletes the instance, and it has no parent, so it stays alive until the process
    // ends and callers may keep the pointer.
    if (!instance)
        instance = new StyleGlobalConsts();
    return instance;
}

// Swaps the source for later geometry reads. The numbers already cached stay as they are until
// windowWidth() or windowHeight() is called, and the base of the getPt percentages does not change
// at all after construction.
void StyleGlobalConsts::setScreenGeometrySource(ScreenGeometrySource *source)
{
    // Only the pointer is stored, so the caller must keep the source alive until it sets another
    // one or null.
    g_screenSource = source;
}

StyleGlobalConsts::StyleGlobalConsts(QObject *parent)
    : QObject(parent)
{
    // One read supplies both dimensions, so width and height describe the same moment.
    const QRect desktop = desktopGeometry();
    m_windowWidth = desktop.width();
    m_windowHeight = desktop.height();
    // The base for percentOfWidth() and getPt_Custome(). It is assigned here and nowhere else, so
    // those results stay constant for the life of the object.
    m_aspectFactor = static_cast<double>(m_windowWidth);
}

// The single place where the choice between the replacement and the real screen is made; the
// constructor and both window getters go through it.
QRect StyleGlobalConsts::desktopGeometry() const
{
    const ScreenGeometrySource *source = g_screenSource ? g_screenSource : &g_realScreen;
    return source->desktopGeometry();
}

// Reads the source anew and stores the width, so this call also changes what the later font and
// proportional getters return. If the desktop went from 1366 to 1920, the message box text would
// go from 15 to 18 after it.
int StyleGlobalConsts::windowWidth()
{
    m_windowWidth = desktopGeometry().width();
    return m_windowWidth;
}

// The counterpart for the height: the scroll-height tables and the height-based sizes follow the
// value stored here. Width and height are refreshed separately, so call both after a change of
// screen.
int StyleGlobalConsts::windowHeight()
{
    m_windowHeight = desktopGeometry().height();
    return m_windowHeight;
}

// Returns the cached width as a double, not the m_aspectFactor member. The two are equal after
// construction and can differ once windowWidth() has stored a new width.
double StyleGlobalConsts::getAspectFactor()
{
    qDebug() << "Width:" << m_windowWidth;
    qDebug() << "height:" << m_windowHeight;
    return static_cast<double>(m_windowWidth);
}

// A neutral factor: multiplying a layout size by it changes nothing, whatever the screen.
double StyleGlobalConsts::getRatio()
{
    m_ratio = 1.0;
    return m_ratio;
}

double StyleGlobalConsts::getMarginRatio()
{
    m_ratio = 1.0;
    return m_ratio;
}

// Same constant as getRatio(), plus a debug line on each call; it is not width divided by height.
double StyleGlobalConsts::getAspectRatio()
{
    m_ratio = 1.0;
    qDebug() << "Aspect RRatio: " << m_ratio;
    return m_ratio;
}

// Just under half of the cached width: 1920 gives 927.36. The result is not rounded, so callers
// receive fractions of a pixel.
double StyleGlobalConsts::getRectWidth()
{
    m_lastProportional = m_windowWidth * 0.483;
    return m_lastProportional;
}

// At a height of 1080 this gives 783.
double StyleGlobalConsts::getRectHeight()
{
    m_lastProportional = m_windowHeight * 0.725;
    return m_lastProportional;
}

// Forty percent of what getRectWidth() returns, with its factor written out again: 1920 gives
// 370.944. Change 0.483 in both places to keep the two rectangles in proportion.
double StyleGlobalConsts::getVehicleDetailsRectWidth()
{
    m_lastProportional = 0.4 * (m_windowWidth * 0.483);
    return m_lastProportional;
}

// Eighty percent of the getRectHeight() value, so 1080 gives 626.4. The 0.725 factor is repeated
// here and in rpaSettingsTextEditRadius().
double StyleGlobalConsts::getVehicleDetailsRectHeight()
{
    m_lastProportional = 0.8 * (m_windowHeight * 0.725);
    return m_lastProportional;
}

// Scales with the width while the height and radius of the switch scale with the screen height, so
// its shape depends on the screen's proportions: 1920 by 1080 gives 57.6 by 31.32.
double StyleGlobalConsts::getSwitchWidth()
{
    m_lastProportional = m_windowWidth * 0.03;
    return m_lastProportional;
}

double StyleGlobalConsts::getSwitchHeight()
{
    m_lastProportional = m_windowHeight * 0.029;
    return m_lastProportional;
}

// Slightly less than the switch height at any positive screen height, 30.24 against 31.32 at 1080.
// A radius above half the height makes fully rounded ends.
double StyleGlobalConsts::getSwitchRadius()
{
    m_lastProportional = m_windowHeight * 0.028;
    return m_lastProportional;
}

double StyleGlobalConsts::defaultButtonWidth()
{
    m_lastProportional = m_windowWidth * 0.08;
    return m_lastProportional;
}

// Larger than the usual button height, 54 against 41.04 on a 1920 by 1080 desktop, so it is more
// than half of it and the ends come out fully round.
double StyleGlobalConsts::defaultButtonRadius()
{
    m_lastProportional = m_windowHeight * 0.05;
    return m_lastProportional;
}

// Wider than the default button: 278.4 against 153.6 at a width of 1920.
double StyleGlobalConsts::updateButtonWidth()
{
    m_lastProportional = m_windowWidth * 0.145;
    return m_lastProportional;
}

double StyleGlobalConsts::updateButtonHeight()
{
    m_lastProportional = m_windowHeight * 0.05;
    return m_lastProportional;
}

double StyleGlobalConsts::rpaSettingsTextEditWidth()
{
    m_lastProportional = m_windowWidth * 0.262;
    return m_lastProportional;
}

double StyleGlobalConsts::rpaSettingsTextEditHeight()
{
    m_lastProportional = m_windowHeight * 0.07;
    return m_lastProportional;
}

// One percent of the getRectHeight() value, not of the text field's own height: 783 gives 7.83 at
// a screen height of 1080.
double StyleGlobalConsts::rpaSettingsTextEditRadius()
{
    m_lastProportional = 0.01 * (m_windowHeight * 0.725);
    return m_lastProportional;
}

// The width picks the rule, and the height supplies the amount except in the widest band.
// Examples: 1440 by 900 gives 32.4, 1680 by 1050 gives 47.25, 1920 by 1080 gives 41.04, and a
// width of 2560 gives 97.28 whatever the height.
double StyleGlobalConsts::defaultButtonHeight()
{
    const int w = m_windowWidth;
    if (w >= 2300)
        m_lastProportional = w * 0.038; // the widest band scales with the width
    else if (w >= 1600 && w <= 1799)
        m_lastProportional = m_windowHeight * 0.045;
    else if (w >= 1400 && w <= 1599)
        m_lastProportional = m_windowHeight * 0.036;
    else
        m_lastProportional = m_windowHeight * 0.038;
    // Widths below 1400 and from 1800 to 2299 share the final 0.038 branch. The limits repeat
    // edges from kWidthBandLimits, so keep both in step when a band moves.
    return m_lastProportional;
}

// Like the other font getters, this indexes an eleven-entry table by the cached width; entry 8
// answers for 1920 and gives 18. The static table is built once, not on each call.
int StyleGlobalConsts::getMessageBoxTextPixelSize()
{
    static const int sizes[] = {10, 12, 14, 14, 15, 15, 16, 17, 18, 20, 20};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Holds the same numbers as getMainLabelPixelSixe(), in a table of its own, so either can be tuned
// without moving the other.
int StyleGlobalConsts::getNavbarHeadingPixelSize()
{
    static const int sizes[] = {16, 17, 18, 18, 20, 20, 22, 24, 26, 28, 28};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Also serves getRPASettingsLabelPixelSize(), so an edit to this table changes the settings labels
// as well.
int StyleGlobalConsts::getScreenHeaderPixelSize()
{
    static const int sizes[] = {12, 14, 15, 15, 16, 16, 17, 18, 22, 26, 28};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Widths from 1000 to 1399 share 16 and those from 1400 to 1799 share 17; the next step jumps
// straight to 22 at 1800.
int StyleGlobalConsts::getTextEditPixelSize()
{
    static const int sizes[] = {14, 15, 16, 16, 16, 16, 17, 17, 22, 24, 24};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// A width of 1366 falls in band 5 and gives 17; 1920 falls in band 8 and gives 22.
int StyleGlobalConsts::getButtonPixelSize()
{
    static const int sizes[] = {14, 15, 16, 16, 17, 17, 18, 20, 22, 24, 24};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Covers a wide range, from 8 below 800 pixels to 28 from 2300 upwards.
int StyleGlobalConsts::getLoginTextEditPixelSize()
{
    static const int sizes[] = {8, 9, 10, 11, 12, 14, 15, 16, 18, 24, 28};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Currently equal to the login table entry by entry, so a field and its label match in size;
// change both to keep that.
int StyleGlobalConsts::getTextEditLabelPixelSize()
{
    static const int sizes[] = {8, 9, 10, 11, 12, 14, 15, 16, 18, 24, 28};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Stays at 6 up to a width of 1099, then jumps to 9 at 1100.
int StyleGlobalConsts::getTinyLabelPixelSize()
{
    static const int sizes[] = {6, 6, 6, 9, 9, 10, 11, 12, 14, 15, 18};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Widths from 1300 to 1799 all give 14, which covers three bands.
int StyleGlobalConsts::getSmallLabelPixelSize()
{
    static const int sizes[] = {6, 8, 9, 10, 11, 14, 14, 14, 16, 20, 26};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

int StyleGlobalConsts::getConnectedLabelPixelSize()
{
    static const int sizes[] = {6, 8, 9, 9, 10, 10, 11, 12, 15, 18, 22};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Neighbouring bands share a size here, 10 for widths 1000 to 1199 and 11 for 1200 to 1399, so a
// small change of width often has no effect.
int StyleGlobalConsts::getMinMaxLabelPixelSize()
{
    static const int sizes[] = {8, 9, 10, 10, 11, 11, 12, 14, 17, 20, 24};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

int StyleGlobalConsts::getMainLabelPixelSixe()
{
    static const int sizes[] = {16, 17, 18, 18, 20, 20, 22, 24, 26, 28, 28};
    m_lastPixelSize = sizes[widthBand(m_windowWidth)];
    return m_lastPixelSize;
}

// Delegates rather than copying the table, so both sizes agree at any width; m_lastPixelSize is
// updated by the inner call.
int StyleGlobalConsts::getRPASettingsLabelPixelSize()
{
    return getScreenHeaderPixelSize();
}

// Content heights in pixels, far taller than the screen because the view scrolls. They do not rise
// steadily: 1050 gives 4700 but 1080 gives 4500, so a new column cannot be filled in by
// interpolation.
int StyleGlobalConsts::getCameraScrollViewHeight()
{
    static const int heights[] = {2700, 3200, 3400, 3700, 4000, 4550, 4700, 4500, 4500};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// The last entry, 1730 for unlisted heights, is larger than the 1600 used at 1080; a screen of
// 1440 therefore gets 1730.
int StyleGlobalConsts::getSerialParamScrollViewHeight()
{
    static const int heights[] = {900, 1100, 1200, 1270, 1230, 1400, 1500, 1600, 1730};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Unlisted heights get 1230, again a value of their own and not the 1170 of 1080.
int StyleGlobalConsts::getBatteryFailsafeScrollViewHeight()
{
    static const int heights[] = {570, 790, 850, 900, 950, 1070, 1100, 1170, 1230};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Differs from the battery table in two columns: 750 instead of 850 at 768, and 1200 instead of
// 1230 for unlisted heights.
int StyleGlobalConsts::getFlowSettingScrollViewHeight()
{
    static const int heights[] = {570, 790, 750, 900, 950, 1070, 1100, 1170, 1200};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// A screen height of 768 gives 720, while 800 gives 600; each column stands by itself.
int StyleGlobalConsts::getReturnToLaunchScrollViewHeight()
{
    static const int heights[] = {500, 690, 720, 600, 750, 810, 900, 1010, 1010};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Unlisted heights take the same 720 as 1080, so even a screen smaller than 600 receives the large
// value.
int StyleGlobalConsts::getGeofenceScrollViewHeight()
{
    static const int heights[] = {400, 500, 455, 460, 500, 540, 570, 720, 720};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Shares the geofence numbers for heights from 800 to 1050 and is lower by 20 to 50 elsewhere.
int StyleGlobalConsts::getFailsafeTriggerScrollViewHeight()
{
    static const int heights[] = {350, 480, 425, 460, 500, 540, 570, 700, 700};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

int StyleGlobalConsts::getArmingChecksScrollViewHeight()
{
    static const int heights[] = {680, 1020, 1030, 1100, 1250, 1330, 1400, 1570, 1570};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Equal to the Herelink table up to a height of 1050; from there this one goes to 1200 and the
// other to 1500.
int StyleGlobalConsts::getGeneralSettingsScrollViewHeight()
{
    static const int heights[] = {680, 800, 785, 800, 800, 960, 970, 1200, 1230};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

int StyleGlobalConsts::getHerelinkSettingsScrollViewHeight()
{
    static const int heights[] = {680, 800, 785, 800, 800, 960, 970, 1500, 1500};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// Heights of 720 and 768 share 1100, and an unlisted height gives 1530.
int StyleGlobalConsts::getFlightModesScrollViewHeight()
{
    static const int heights[] = {680, 1100, 1100, 1200, 1250, 1450, 1430, 1500, 1530};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

int StyleGlobalConsts::getRCCalibrationScrollViewHeight()
{
    // Any other height takes the value of 1080, the most common desktop height.
    static const int heights[] = {680, 1200, 1270, 1300, 1400, 1350, 1500, 1700, 1700};
    m_lastScrollHeight = heights[heightColumn(m_windowHeight)];
    return m_lastScrollHeight;
}

// The fixed colours are literals that no theme setter touches, so they look the same under any
// theme. The flight-log button palette repeats this value in its own getter.
QString StyleGlobalConsts::blueColor()
{
    return QStringLiteral("#48B0E5");
}

QString StyleGlobalConsts::whiteColor()
{
    return QStringLiteral("#FFFFFF");
}

QString StyleGlobalConsts::greenColor()
{
    return QStringLiteral("#26A69A");
}

// A dark grey, not pure black, which would be #000000.
QString StyleGlobalConsts::blackColor()
{
    return QStringLiteral("#3C3C3C");
}

QString StyleGlobalConsts::lightGrayColor()
{
    return QStringLiteral("#EDEEF3");
}

QString StyleGlobalConsts::parrotGreenColor()
{
    return QStringLiteral("#0FD80B");
}

QString StyleGlobalConsts::darkGrayColor()
{
    return QStringLiteral("#666666");
}

QString StyleGlobalConsts::redColor()
{
    return QStringLiteral("#ff0000");
}

QString StyleGlobalConsts::getLockedParamIDColor()
{
    return QStringLiteral("#999999");
}

QString StyleGlobalConsts::getFlightLogsBackgroundColor()
{
    return QStringLiteral("#f5f6f8");
}

QString StyleGlobalConsts::getFlightLogsReportsRectColor()
{
    return QStringLiteral("#EBEFF2");
}

QString StyleGlobalConsts::getFlightLogsDropShadowColor()
{
    return QStringLiteral("#EDEEF3");
}

QString StyleGlobalConsts::getFlightLogsButtonPaletteColor()
{
    return QStringLiteral("#48B0E5");
}

// The same colour as blackColor() but in lower-case digits: equal when painted, unequal when the
// two strings are compared with case.
QString StyleGlobalConsts::getFlightLogsHeaderTextColor()
{
    return QStringLiteral("#3c3c3c");
}

QString StyleGlobalConsts::getFlightLogsReportHeaderTextColor()
{
    return QStringLiteral("#efefef");
}

QString StyleGlobalConsts::getFlightLogsReportsTextColor()
{
    return QStringLiteral("#666666");
}

// Returns what the setter last stored. Until then the string is empty, since the theme texts have
// no default in the class, so the theme has to be loaded before QML asks for it.
QString StyleGlobalConsts::getThemeColor()
{
    return m_themeColor;
}

QString StyleGlobalConsts::getBackgroundPrimaryColor()
{
    return m_backgroundPrimaryColor;
}

QString StyleGlobalConsts::getBackgroundSecondaryColor()
{
    return m_backgroundSecondaryColor;
}

QString StyleGlobalConsts::getTransparentColor()
{
    return m_transparentColor;
}

QString StyleGlobalConsts::getSolidButtonTextColor()
{
    return m_solidButtonTextColor;
}

QString StyleGlobalConsts::getTextPrimaryColor()
{
    return m_textPrimaryColor;
}

QString StyleGlobalConsts::getTextSecondaryColor()
{
    return m_textSecondaryColor;
}

QString StyleGlobalConsts::getThemeAssetPath()
{
    return m_themeAssetPath;
}

QString StyleGlobalConsts::getTextFieldDisable()
{
    return m_textFieldDisable;
}

QString StyleGlobalConsts::getDropshadowColor()
{
    return m_dropshadowColor;
}

QString StyleGlobalConsts::getRectBG1()
{
    return m_rectBG1;
}

QString StyleGlobalConsts::getRectBG2()
{
    return m_rectBG2;
}

// Unlike the texts, the four shadow numbers start with usable defaults, so a theme may leave them
// out.
int StyleGlobalConsts::getDropshadowHorizontalOffset()
{
    return m_dropshadowHorizontalOffset;
}

int StyleGlobalConsts::getDropshadowVerticalOffset()
{
    return m_dropshadowVerticalOffset;
}

int StyleGlobalConsts::getDropshadowRadius()
{
    return m_dropshadowRadius;
}

int StyleGlobalConsts::getDropshadowSamples()
{
    return m_dropshadowSamples;
}

// Stores the text without checking that it is a valid colour. No signal is emitted, so QML that
// has already read the old value does not update by itself.
void StyleGlobalConsts::setThemeColor(const QString &value)
{
    m_themeColor = value;
}

void StyleGlobalConsts::setBackgroundPrimaryColor(const QString &value)
{
    m_backgroundPrimaryColor = value;
}

void StyleGlobalConsts::setBackgroundSecondaryColor(const QString &value)
{
    m_backgroundSecondaryColor = value;
}

void StyleGlobalConsts::setTransparentColor(const QString &value)
{
    m_transparentColor = value;
}

void StyleGlobalConsts::setSolidButtonTextColor(const QString &value)
{
    m_solidButtonTextColor = value;
}

void StyleGlobalConsts::setTextPrimaryColor(const QString &value)
{
    m_textPrimaryColor = value;
}

void StyleGlobalConsts::setTextSecondaryColor(const QString &value)
{
    m_textSecondaryColor = value;
}

// The path is kept exactly as given; no separator is added.
void StyleGlobalConsts::setThemeAssetPath(const QString &value)
{
    m_themeAssetPath = value;
}

void StyleGlobalConsts::setTextFieldDisable(const QString &value)
{
    m_textFieldDisable = value;
}

void StyleGlobalConsts::setDropshadowColor(const QString &value)
{
    m_dropshadowColor = value;
}

void StyleGlobalConsts::setRectBG1(const QString &value)
{
    m_rectBG1 = value;
}

void StyleGlobalConsts::setRectBG2(const QString &value)
{
    m_rectBG2 = value;
}

// No range check here or in the other shadow setters: zero and negative numbers are stored as they
// come.
void StyleGlobalConsts::setDropshadowHorizontalOffset(int value)
{
    m_dropshadowHorizontalOffset = value;
}

void StyleGlobalConsts::setDropshadowVerticalOffset(int value)
{
    m_dropshadowVerticalOffset = value;
}

void StyleGlobalConsts::setDropshadowRadius(int value)
{
    m_dropshadowRadius = value;
}

void StyleGlobalConsts::setDropshadowSamples(int value)
{
    m_dropshadowSamples = value;
}

// Ends in a slash, so a file name can be appended directly.
QString StyleGlobalConsts::getAssetPath()
{
    return QStringLiteral("/assets/");
}

// Multiplies before dividing, in floating point, so nothing is cut off: 7 percent of 1366 gives
// 95.62. The width is the one from construction, even after windowWidth() has read a new one.
double StyleGlobalConsts::percentOfWidth(int percent)
{
    m_lastPercent = percent * m_aspectFactor / 100.0;
    return m_lastPercent;
}

double StyleGlobalConsts::getPt_1()
{
    return percentOfWidth(1);
}

double StyleGlobalConsts::getPt_2()
{
    return percentOfWidth(2);
}

double StyleGlobalConsts::getPt_3()
{
    return percentOfWidth(3);
}

double StyleGlobalConsts::getPt_4()
{
    return percentOfWidth(4);
}

double StyleGlobalConsts::getPt_5()
{
    return percentOfWidth(5);
}

double StyleGlobalConsts::getPt_6()
{
    return percentOfWidth(6);
}

double StyleGlobalConsts::getPt_7()
{
    return percentOfWidth(7);
}

double StyleGlobalConsts::getPt_8()
{
    return percentOfWidth(8);
}

double StyleGlobalConsts::getPt_9()
{
    return percentOfWidth(9);
}

double StyleGlobalConsts::getPt_10()
{
    return percentOfWidth(10);
}

double StyleGlobalConsts::getPt_11()
{
    return percentOfWidth(11);
}

double StyleGlobalConsts::getPt_12()
{
    return percentOfWidth(12);
}

double StyleGlobalConsts::getPt_13()
{
    return percentOfWidth(13);
}

double StyleGlobalConsts::getPt_14()
{
    return percentOfWidth(14);
}

double StyleGlobalConsts::getPt_15()
{
    return percentOfWidth(15);
}

double StyleGlobalConsts::getPt_16()
{
    return percentOfWidth(16);
}

double StyleGlobalConsts::getPt_17()
{
    return percentOfWidth(17);
}

double StyleGlobalConsts::getPt_18()
{
    return percentOfWidth(18);
}

double StyleGlobalConsts::getPt_19()
{
    return percentOfWidth(19);
}

double StyleGlobalConsts::getPt_20()
{
    return percentOfWidth(20);
}

double StyleGlobalConsts::getPt_21()
{
    return percentOfWidth(21);
}

double StyleGlobalConsts::getPt_22()
{
    return percentOfWidth(22);
}

double StyleGlobalConsts::getPt_23()
{
    return percentOfWidth(23);
}

double StyleGlobalConsts::getPt_24()
{
    return percentOfWidth(24);
}

double StyleGlobalConsts::getPt_25()
{
    return percentOfWidth(25);
}

double StyleGlobalConsts::getPt_26()
{
    return percentOfWidth(26);
}

double StyleGlobalConsts::getPt_27()
{
    return percentOfWidth(27);
}

double StyleGlobalConsts::getPt_28()
{
    return percentOfWidth(28);
}

double StyleGlobalConsts::getPt_29()
{
    return percentOfWidth(29);
}

double StyleGlobalConsts::getPt_30()
{
    return percentOfWidth(30);
}

double StyleGlobalConsts::getPt_31()
{
    return percentOfWidth(31);
}

double StyleGlobalConsts::getPt_32()
{
    return percentOfWidth(32);
}

double StyleGlobalConsts::getPt_33()
{
    return percentOfWidth(33);
}

double StyleGlobalConsts::getPt_34()
{
    return percentOfWidth(34);
}

double StyleGlobalConsts::getPt_35()
{
    return percentOfWidth(35);
}

double StyleGlobalConsts::getPt_36()
{
    return percentOfWidth(36);
}

double StyleGlobalConsts::getPt_37()
{
    return percentOfWidth(37);
}

double StyleGlobalConsts::getPt_38()
{
    return percentOfWidth(38);
}

double StyleGlobalConsts::getPt_39()
{
    return percentOfWidth(39);
}

double StyleGlobalConsts::getPt_40()
{
    return percentOfWidth(40);
}

double StyleGlobalConsts::getPt_41()
{
    return percentOfWidth(41);
}

double StyleGlobalConsts::getPt_42()
{
    return percentOfWidth(42);
}

double StyleGlobalConsts::getPt_43()
{
    return percentOfWidth(43);
}

double StyleGlobalConsts::getPt_44()
{
    return percentOfWidth(44);
}

double StyleGlobalConsts::getPt_45()
{
    return percentOfWidth(45);
}

double StyleGlobalConsts::getPt_46()
{
    return percentOfWidth(46);
}

double StyleGlobalConsts::getPt_47()
{
    return percentOfWidth(47);
}

double StyleGlobalConsts::getPt_48()
{
    return percentOfWidth(48);
}

double StyleGlobalConsts::getPt_49()
{
    return percentOfWidth(49);
}

// Half the construction-time width, 960 on a 1920 desktop.
double StyleGlobalConsts::getPt_50()
{
    return percentOfWidth(50);
}

double StyleGlobalConsts::getPt_51()
{
    return percentOfWidth(51);
}

double StyleGlobalConsts::getPt_52()
{
    return percentOfWidth(52);
}

double StyleGlobalConsts::getPt_53()
{
    return percentOfWidth(53);
}

double StyleGlobalConsts::getPt_54()
{
    return percentOfWidth(54);
}

double StyleGlobalConsts::getPt_55()
{
    return percentOfWidth(55);
}

double StyleGlobalConsts::getPt_56()
{
    return percentOfWidth(56);
}

double StyleGlobalConsts::getPt_57()
{
    return percentOfWidth(57);
}

double StyleGlobalConsts::getPt_58()
{
    return percentOfWidth(58);
}

double StyleGlobalConsts::getPt_59()
{
    return percentOfWidth(59);
}

double StyleGlobalConsts::getPt_60()
{
    return percentOfWidth(60);
}

double StyleGlobalConsts::getPt_61()
{
    return percentOfWidth(61);
}

double StyleGlobalConsts::getPt_62()
{
    return percentOfWidth(62);
}

double StyleGlobalConsts::getPt_63()
{
    return percentOfWidth(63);
}

double StyleGlobalConsts::getPt_64()
{
    return percentOfWidth(64);
}

// On a width of 1920 this gives 1536, where the pattern of its neighbours would give 1248.
double StyleGlobalConsts::getPt_65()
{
    // Deliberately the same as getPt_80: the layouts that use it were sized against that value.
    return percentOfWidth(80);
}

double StyleGlobalConsts::getPt_66()
{
    return percentOfWidth(66);
}

double StyleGlobalConsts::getPt_67()
{
    return percentOfWidth(67);
}

double StyleGlobalConsts::getPt_68()
{
    return percentOfWidth(68);
}

double StyleGlobalConsts::getPt_69()
{
    return percentOfWidth(69);
}

double StyleGlobalConsts::getPt_70()
{
    return percentOfWidth(70);
}

double StyleGlobalConsts::getPt_71()
{
    return percentOfWidth(71);
}

double StyleGlobalConsts::getPt_72()
{
    return percentOfWidth(72);
}

double StyleGlobalConsts::getPt_73()
{
    return percentOfWidth(73);
}

double StyleGlobalConsts::getPt_74()
{
    return percentOfWidth(74);
}

double StyleGlobalConsts::getPt_75()
{
    return percentOfWidth(75);
}

double StyleGlobalConsts::getPt_76()
{
    return percentOfWidth(76);
}

double StyleGlobalConsts::getPt_77()
{
    return percentOfWidth(77);
}

double StyleGlobalConsts::getPt_78()
{
    return percentOfWidth(78);
}

double StyleGlobalConsts::getPt_79()
{
    return percentOfWidth(79);
}

double StyleGlobalConsts::getPt_80()
{
    return percentOfWidth(80);
}

double StyleGlobalConsts::getPt_81()
{
    return percentOfWidth(81);
}

double StyleGlobalConsts::getPt_82()
{
    return percentOfWidth(82);
}

double StyleGlobalConsts::getPt_83()
{
    return percentOfWidth(83);
}

double StyleGlobalConsts::getPt_84()
{
    return percentOfWidth(84);
}

double StyleGlobalConsts::getPt_85()
{
    return percentOfWidth(85);
}

double StyleGlobalConsts::getPt_86()
{
    return percentOfWidth(86);
}

double StyleGlobalConsts::getPt_87()
{
    return percentOfWidth(87);
}

double StyleGlobalConsts::getPt_88()
{
    return percentOfWidth(88);
}

double StyleGlobalConsts::getPt_89()
{
    return percentOfWidth(89);
}

double StyleGlobalConsts::getPt_90()
{
    return percentOfWidth(90);
}

double StyleGlobalConsts::getPt_91()
{
    return percentOfWidth(91);
}

double StyleGlobalConsts::getPt_92()
{
    return percentOfWidth(92);
}

double StyleGlobalConsts::getPt_93()
{
    return percentOfWidth(93);
}

double StyleGlobalConsts::getPt_94()
{
    return percentOfWidth(94);
}

double StyleGlobalConsts::getPt_95()
{
    return percentOfWidth(95);
}

double StyleGlobalConsts::getPt_96()
{
    return percentOfWidth(96);
}

double StyleGlobalConsts::getPt_97()
{
    return percentOfWidth(97);
}

double StyleGlobalConsts::getPt_98()
{
    return percentOfWidth(98);
}

double StyleGlobalConsts::getPt_99()
{
    return percentOfWidth(99);
}

double StyleGlobalConsts::getPt_100()
{
    // The whole width needs no arithmetic, so percentOfWidth() is bypassed; the last-result member
    // is still updated.
    m_lastPercent = m_aspectFactor;
    return m_lastPercent;
}

// Takes a fraction of the width, not a percentage: pass 0.25 for a quarter. Passing 25 would give
// twenty-five times the width.
double StyleGlobalConsts::getPt_Custome(double ptVal)
{
    // Drops the decimals toward zero, unlike the numbered getters: 0.333 of 1920 is 639.36 and
    // gives 639, and -0.01 of 1366 is -13.66 and gives -13.
    m_lastPercent = std::trunc(ptVal * m_aspectFactor);
    return m_lastPercent;
}

// Chosen by the number of arguments. The first value has no effect on any platform; the second
// goes through the one-argument version and is truncated in the same way.
double StyleGlobalConsts::getPt_Custome(double ptValAndroid, double ptValDesktop)
{
    Q_UNUSED(ptValAndroid)
    return getPt_Custome(ptValDesktop);
}
