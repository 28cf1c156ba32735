#include "app/localstrings.h"

#include "app/styleglobalconsts.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const char kTextResource[] = ":/localFiles/LocalStrings.json";
const char kLightThemeResource[] = ":/localFiles/VantrelTheme.json";
const char kSecondThemeResource[] = ":/localFiles/VelkaGCSTheme.json";

// Reads and parses a JSON file; false when it does not exist (the caller keeps what it had).
bool loadJsonDocument(const QString &path, QJsonDocument *document)
{
    QFile file(path);
    if (!file.exists())
        return false;
    QByteArray data;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        data = file.readAll();
        file.close();
    }
    QJsonParseError error;
    *document = QJsonDocument::fromJson(data, &error);
    if (document->isNull())
        qWarning() << "Error loading JSON:" << error.errorString() << "@" << error.offset;
    return true;
}

int toIntBase10(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

LocalStrings *LocalStrings::getInstance()
{
    static LocalStrings *instance = nullptr;
    if (!instance)
        instance = new LocalStrings();
    return instance;
}

LocalStrings::LocalStrings(QObject *parent)
    : QObject(parent)
    , m_themeVal(1)
{
    readLocalStringFile();
    readGCSThemeFile();
}

void LocalStrings::readLocalStringFile()
{
    loadLocalStringFile(QString::fromLatin1(kTextResource));
}

void LocalStrings::loadLocalStringFile(const QString &path)
{
    QJsonDocument document;
    if (!loadJsonDocument(path, &document))
        return;
    m_localStrings = document.object();
}

QString LocalStrings::getLocalTextValue(QString textID)
{
    const QString text = m_localStrings.value(QStringLiteral("StringData")).toObject()
                             .value(textID).toString();
    // A missing id gives an empty text, never a null one.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

void LocalStrings::readGCSThemeFile()
{
    loadThemeFile(QString::fromLatin1(kLightThemeResource));
}

void LocalStrings::readVelkaGCSThemeFile()
{
    loadThemeFile(QString::fromLatin1(kSecondThemeResource));
}

void LocalStrings::loadThemeFile(const QString &path)
{
    QJsonDocument document;
    if (!loadJsonDocument(path, &document))
        return;
    m_themeArray = document.array();
}

void LocalStrings::setThemeVal(int val)
{
    m_themeVal = val;
}

int LocalStrings::getThemeVal()
{
    return m_themeVal;
}

QString LocalStrings::getThemeData(QString themeName, QString themeID)
{
    Q_UNUSED(themeName)
    if (m_themeArray.isEmpty())
        return QString();
    const QString value = m_themeArray.at(0).toObject().value(QStringLiteral("GCSTheme"))
                              .toObject().value(themeID).toString();
    return value.isEmpty() ? QString() : value;
}

void LocalStrings::setThemeData(QString themeName)
{
    Q_UNUSED(themeName)
    StyleGlobalConsts *style = StyleGlobalConsts::getInstance();
    const QString none;
    style->setDropshadowColor(getThemeData(none, QStringLiteral("dropShadowColor")));
    style->setBackgroundPrimaryColor(getThemeData(none, QStringLiteral("backgroundPrimaryColor")));
    style->setThemeColor(getThemeData(none, QStringLiteral("themeColor")));
    style->setBackgroundSecondaryColor(getThemeData(none, QStringLiteral("backgroundSecondaryColor")));
    style->setTransparentColor(getThemeData(none, QStringLiteral("transparentColor")));
    style->setSolidButtonTextColor(getThemeData(none, QStringLiteral("solidButtonTextColor")));
    style->setTextPrimaryColor(getThemeData(none, QStringLiteral("textPrimaryColor")));
    style->setTextSecondaryColor(getThemeData(none, QStringLiteral("textSecondaryColor")));
    style->setThemeAssetPath(getThemeData(none, QStringLiteral("assets")));
    style->setTextFieldDisable(getThemeData(none, QStringLiteral("disableColour")));
    style->setDropshadowHorizontalOffset(
        toIntBase10(getThemeData(none, QStringLiteral("dropshadowHorizontalOffset"))));
    style->setDropshadowVerticalOffset(
        toIntBase10(getThemeData(none, QStringLiteral("dropshadowVerticalOffset"))));
    style->setDropshadowRadius(toIntBase10(getThemeData(none, QStringLiteral("dropshadowRadius"))));
    style->setDropshadowSamples(toIntBase10(getThemeData(none, QStringLiteral("dropshadowSamples"))));
    style->setRectBG1(getThemeData(none, QStringLiteral("rectBG1")));
    style->setRectBG2(getThemeData(none, QStringLiteral("rectBG2")));
}
