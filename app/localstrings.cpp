/*
 * Supplies interface texts by id and theme values, both read from JSON tables. A file goes through
 * loadJsonDocument, which hands its bytes to LenientJsonReader, a recursive-descent parser; the
 * root object or array then replaces the table held in the singleton. The constructor loads the
 * texts and the first theme table. Applying a theme takes two steps in order: load a theme table,
 * then call setThemeData, which looks up each value in the table loaded last and passes it to
 * StyleGlobalConsts.
 */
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

// Reader of the text and theme tables. Like the toolkit's parser it keeps raw control
// characters inside strings and reads an unknown escape as the escaped character; unlike it,
// a key written twice always keeps its later value (the toolkit's sort of large objects does
// not guarantee that, and the text table relies on it).
class LenientJsonReader
{
public:
    explicit LenientJsonReader(const QByteArray &data)
        : m_data(data)
    {
    }

    // One reader serves one call, because position, depth and error are not reset. The parse
    // methods return false on failure and record the reason through fail(); that record decides
    // here between the document and a null one.
    QJsonDocument parse(QJsonParseError *error)
    {
        QJsonDocument document;
        skipWhitespace();
        if (peek() == '{') {
            QJsonObject object;
            if (parseObject(&object))
                document = QJsonDocument(object);
        } else if (peek() == '[') {
            QJsonArray array;
            if (parseArray(&array))
                document = QJsonDocument(array);
        } else {
            // Only an object or array may be the root: blank input gives IllegalValue, a bare 42
            // gives MissingObject.
            fail(atEnd() ? QJsonParseError::IllegalValue : QJsonParseError::MissingObject);
        }
        if (m_error == QJsonParseError::NoError) {
            skipWhitespace();
            if (!atEnd()) {
                fail(QJsonParseError::GarbageAtEnd);
                document = QJsonDocument();
            }
        } else {
            document = QJsonDocument();
        }
        error->error = m_error;
        error->offset = m_error == QJsonParseError::NoError ? 0 : m_errorOffset;
        return document;
    }

private:
    // Nested values make parseValue and the object and array methods call each other, so this
    // bound limits the use of the call stack. The root is level 1; level 1025 fails.
    static constexpr int kMaxDepth = 1024;

    bool atEnd() const { return m_pos >= m_data.size(); }
    // The NUL given at the end matches no character the callers look for, so they need no bounds
    // check of their own; atEnd() then tells cut-off input from a wrong character.
    char peek() const { return atEnd() ? '\0' : m_data.at(m_pos); }

    // Keeps the first error and its position; later calls change neither. The constant false lets
    // a method record the error and leave in one return statement.
    bool fail(QJsonParseError::ParseError error)
    {
        if (m_error == QJsonParseError::NoError) {
            m_error = error;
            m_errorOffset = m_pos;
        }
        return false;
    }

    void skipWhitespace()
    {
        while (!atEnd()) {
            const char c = m_data.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    // Expects m_pos on the opening brace and leaves it just past the closing one. Failing returns
    // leave m_depth raised, which has no effect because each caller up to parse() gives up as
    // well.
    bool parseObject(QJsonObject *object)
    {
        if (++m_depth > kMaxDepth)
            return fail(QJsonParseError::DeepNesting);
        ++m_pos; // '{'
        skipWhitespace();
        if (peek() == '}') {
            ++m_pos;
            --m_depth;
            return true;
        }
        for (;;) {
            skipWhitespace();
            // A key is required after a comma too, so {"a":1,} fails with IllegalValue at the
            // closing brace.
            if (peek() != '"')
                return fail(atEnd() ? QJsonParseError::UnterminatedObject
                                    : QJsonParseError::IllegalValue);
            QString key;
            if (!parseString(&key))
                return false;
            skipWhitespace();
            if (peek() != ':')
                return fail(QJsonParseError::MissingNameSeparator);
            ++m_pos;
            QJsonValue value;
            if (!parseValue(&value))
                return false;
            object->insert(key, value); // a repeated key replaces the earlier value
            skipWhitespace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                ++m_pos;
                --m_depth;
                return true;
            }
            return fail(atEnd() ? QJsonParseError::UnterminatedObject
                                : QJsonParseError::MissingValueSeparator);
        }
    }

    bool parseArray(QJsonArray *array)
    {
        if (++m_depth > kMaxDepth)
            return fail(QJsonParseError::DeepNesting);
        ++m_pos; // '['
        skipWhitespace();
        if (peek() == ']') {
            ++m_pos;
            --m_depth;
            return true;
        }
        for (;;) {
            QJsonValue value;
            if (!parseValue(&value))
                return false;
            array->append(value);
            skipWhitespace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                ++m_pos;
                --m_depth;
                return true;
            }
            return fail(atEnd() ? QJsonParseError::UnterminatedArray
                                : QJsonParseError::MissingValueSeparator);
        }
    }

    bool parseLiteral(const char *word, const QJsonValue &literal, QJsonValue *value)
    {
        const int length = int(qstrlen(word));
        // Near the end mid() gives fewer bytes, so a cut-off "tru" simply compares unequal. What
        // follows the word is left to the caller: in [truex] parseArray meets the x and reports a
        // missing separator.
        if (m_data.mid(m_pos, length) != QByteArray(word))
            return fail(QJsonParseError::IllegalValue);
        m_pos += length;
        *value = literal;
        return true;
    }

    // Chooses by the first character and leaves it for the chosen method to consume. Whatever is
    // not recognised, the end of the data included, goes to parseNumber, which reports the error.
    bool parseValue(QJsonValue *value)
    {
        skipWhitespace();
        switch (peek()) {
        case '{': {
            QJsonObject object;
            if (!parseObject(&object))
                return false;
            *value = object;
            return true;
        }
        case '[': {
            QJsonArray array;
            if (!parseArray(&array))
                return false;
            *value = array;
            return true;
        }
        case '"': {
            QString text;
            if (!parseString(&text))
                return false;
            *value = text;
            return true;
        }
        case 't': return parseLiteral("true", QJsonValue(true), value);
        case 'f': return parseLiteral("false", QJsonValue(false), value);
        case 'n': return parseLiteral("null", QJsonValue(QJsonValue::Null), value);
        default: return parseNumber(value);
        }
    }

    // Finds the extent of the number first, then converts that slice. Digits are needed before the
    // dot, after it and in the exponent, so .5, 1. and 2e+ fail, while 1.5e3 gives 1500 and 007
    // gives 7.
    bool parseNumber(QJsonValue *value)
    {
        const int start = m_pos;
        bool isInteger = true;
        if (peek() == '-')
            ++m_pos;
        if (!isDigit(peek()))
            return fail(atEnd() ? QJsonParseError::TerminationByNumber : QJsonParseError::IllegalValue);
        while (isDigit(peek()))
            ++m_pos;
        if (peek() == '.') {
            isInteger = false;
            ++m_pos;
            if (!isDigit(peek()))
                return fail(QJsonParseError::IllegalNumber);
            while (isDigit(peek()))
                ++m_pos;
        }
        if (peek() == 'e' || peek() == 'E') {
            isInteger = false;
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!isDigit(peek()))
                return fail(QJsonParseError::IllegalNumber);
            while (isDigit(peek()))
                ++m_pos;
        }
        const QByteArray text = m_data.mid(start, m_pos - start);
        bool ok = false;
        // 9223372036854775807 still fits qint64; 9223372036854775808 overflows, clears ok and
        // falls through to the conversion to double.
        if (isInteger) {
            const qint64 integer = text.toLongLong(&ok);
            if (ok) {
                *value = QJsonValue(integer);
                return true;
            }
        }
        const double number = text.toDouble(&ok);
        if (!ok)
            return fail(QJsonParseError::IllegalNumber);
        *value = QJsonValue(number);
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Leaves m_pos alone, so parseString can look ahead at a second escape without consuming it.
    // For 00e9 the result grows 0, 0, 0xE, 0xE9; on failure *unit is not written.
    bool readHex4(int at, uint *unit) const
    {
        if (at + 4 > m_data.size())
            return false;
        uint result = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(m_data.at(at + i));
            if (digit < 0)
                return false;
            result = (result << 4) | uint(digit);
        }
        *unit = result;
        return true;
    }

    // Gathers bytes and decodes them as UTF-8 once at the end, so a character of several bytes is
    // not split. Scanning byte by byte works because no byte of such a character equals a quote or
    // a backslash.
    bool parseString(QString *text)
    {
        ++m_pos; // opening quote
        QByteArray utf8;
        for (;;) {
            if (atEnd())
                return fail(QJsonParseError::UnterminatedString);
            const char c = m_data.at(m_pos++);
            if (c == '"')
                break;
            if (c != '\\') {
                utf8.append(c); // raw control characters are kept as they are
                continue;
            }
            if (atEnd())
                return fail(QJsonParseError::UnterminatedString);
            const char escaped = m_data.at(m_pos++);
            switch (escaped) {
            case 'b': utf8.append('\b'); break;
            case 'f': utf8.append('\f'); break;
            case 'n': utf8.append('\n'); break;
            case 'r': utf8.append('\r'); break;
            case 't': utf8.append('\t'); break;
            case 'u': {
                uint unit = 0;
                if (!readHex4(m_pos, &unit))
                    return fail(QJsonParseError::IllegalEscapeSequence);
                m_pos += 4;
                char32_t codePoint = unit;
                uint low = 0;
                if (QChar::isHighSurrogate(unit) && m_data.mid(m_pos, 2) == "\\u"
                    && readHex4(m_pos + 2, &low) && QChar::isLowSurrogate(low)) {
                    codePoint = QChar::surrogateToUcs4(ushort(unit), ushort(low));
                    m_pos += 6;
                }
                if (QChar::isSurrogate(codePoint))
                    codePoint = 0xFFFD; // a lone half of a pair
                utf8.append(QString::fromUcs4(&codePoint, 1).toUtf8());
                break;
            }
            default:
                // '"', '\\', '/' and any unknown escape stand for themselves.
                utf8.append(escaped);
                break;
            }
        }
        *text = QString::fromUtf8(utf8);
        return true;
    }

    const QByteArray m_data;
    int m_pos = 0;
    int m_depth = 0;
    QJsonParseError::ParseError m_error = QJsonParseError::NoError;
    int m_errorOffset = 0;
};

// Reads and parses a table; false when it does not exist (the caller keeps what it had).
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
    *document = LenientJsonReader(data).parse(&error);
    // The result true means that the file exists, not that it parsed. After an error, or when the
    // file could not be opened, the document is null and the callers' table becomes empty.
    if (document->isNull())
        qWarning() << "Error loading JSON:" << error.errorString() << "@" << error.offset;
    return true;
}

// Gives 0 for empty text and for text that is not wholly a number, such as 12px.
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

// Replaces the whole table; old and new ids are not merged. A file with an array as its root
// leaves the table empty.
void LocalStrings::loadLocalStringFile(const QString &path)
{
    QJsonDocument document;
    if (!loadJsonDocument(path, &document))
        return;
    m_localStrings = document.object();
}

// A table without StringData, an unknown id and a value that is no string all pass through the
// chain without an error and end as the empty text.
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

// Changes the table only; the style gets the new values when setThemeData is called.
void LocalStrings::readVelkaGCSThemeFile()
{
    loadThemeFile(QString::fromLatin1(kSecondThemeResource));
}

void LocalStrings::loadThemeFile(const QString &path)
{
    QJsonDocument document;
    if (!loadJsonDocument(path, &document))
        return;
    // The root must be an array: for an object document array() is empty, and getThemeData then
    // gives null strings.
    m_themeArray = document.array();
}

// Only remembers the number for getThemeVal; no table is loaded and the style is not touched.
void LocalStrings::setThemeVal(int val)
{
    m_themeVal = val;
}

int LocalStrings::getThemeVal()
{
    return m_themeVal;
}

// Reads the GCSTheme object of the first array element. The file loaded last decides which theme
// answers, as themeName plays no part. A missing id, an empty text and a value that is no string
// all give a null string.
QString LocalStrings::getThemeData(QString themeName, QString themeID)
{
    Q_UNUSED(themeName)
    if (m_themeArray.isEmpty())
        return QString();
    const QString value = m_themeArray.at(0).toObject().value(QStringLiteral("GCSTheme"))
                              .toObject().value(themeID).toString();
    return value.isEmpty() ? QString() : value;
}

// Passes on each value whether it was found or not: with an empty table the text setters get null
// strings and the numeric ones 0. A new key needs its own line here.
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
    // The theme file has to hold numbers as strings: "4" gives 4, but a bare 4 comes out of
    // toString() as null and ends as 0.
    style->setDropshadowHorizontalOffset(
        toIntBase10(getThemeData(none, QStringLiteral("dropshadowHorizontalOffset"))));
    style->setDropshadowVerticalOffset(
        toIntBase10(getThemeData(none, QStringLiteral("dropshadowVerticalOffset"))));
    style->setDropshadowRadius(toIntBase10(getThemeData(none, QStringLiteral("dropshadowRadius"))));
    style->setDropshadowSamples(toIntBase10(getThemeData(none, QStringLiteral("dropshadowSamples"))));
    style->setRectBG1(getThemeData(none, QStringLiteral("rectBG1")));
    style->setRectBG2(getThemeData(none, QStringLiteral("rectBG2")));
}
