/*
 * Keeps the operator's general settings in a JSON array on disk and derives from them the units,
 * labels and conversions that the pages use, next to a set of in-memory flight plan values. At
 * start-up the constructor either loads the file or writes a default one; the stored unit names
 * then pass through updateUnits, which turns them into table indexes, labels and recalculated
 * speeds and altitudes. Saving changes the file alone, so readGeneralSettingsData has to run
 * afterwards before the unit members and m_cachedDocument follow. Elements of the array are found
 * by position, which makes their order part of the file format. The plan values are lost when the
 * process ends.
 */
#include "app/settingshandler.h"

#include "base/jsonfile.h"
#include "base/savefile.h"
#include "base/units.h"

#include "app/generalcalculation.h"
#include "app/localstrings.h"
#include "sync/readteams.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

namespace {

// A relative path, so the file is looked up in the working directory of the process; changing that
// directory at run time would make the settings appear to be gone.
const char kGeneralSettingsFile[] = "generalSettings.json";
const char kCameraConfigResource[] = ":/localFiles/CameraConfig.json";

// Shipped digest of the station password; overridable per user (see defaultPasswordDigest).
const char kBuiltInPasswordDigest[] = "5bf379a5aa88face09162e730a0a9a47";
// QSettings treats the slash as a group separator, so this is the key defaultPasswordDigest in the
// group SettingsHandler.
const char kPasswordDigestSettingKey[] = "SettingsHandler/defaultPasswordDigest";

// Goes into a newly written default document, whereas the fallback address below is used in memory
// when a read finds no file.
const char kDefaultPilotEmail[] = "support@vantrel.example";
const char kFallbackPilotEmail[] = "pilot@vantrel.example";

// One selectable unit. The row's position in its table is the unit's index, which for distance and
// speed is also handed to the Units functions, so those rows have to stay in the order of the
// Units enumerators.
struct UnitRow {
    // Compared character by character with the name in the settings file, so changing one makes
    // files already saved with it stop matching.
    const char *storedName;
    const char *label;
    // Read for distance and speed only; the area and temperature rows carry DISTANCE_METERS merely
    // to fill the field.
    SettingsHandler::UnitParameters parameter;
};

const UnitRow kDistanceUnits[] = {
    {Units::kDistanceUnitNames[Units::Meters], "m", SettingsHandler::DISTANCE_METERS},
    {Units::kDistanceUnitNames[Units::Feet], "fts", SettingsHandler::DISTANCE_FEETS},
};

// The spelling "Hecteres" is the stored form: correcting it here alone would leave a saved
// "Hecteres" unmatched, and findUnit would then keep whatever area unit was set before.
const UnitRow kAreaUnits[] = {
    {"Square Feet", "Sq. fts", SettingsHandler::DISTANCE_METERS},
    {"Square Meters", "Sq. m", SettingsHandler::DISTANCE_METERS},
    {"Square Kilometers", "Sq. Km.", SettingsHandler::DISTANCE_METERS},
    {"Hecteres", "Hect.", SettingsHandler::DISTANCE_METERS},
    {"Acres", "Acres", SettingsHandler::DISTANCE_METERS},
    {"Square Miles", "Sq. Miles", SettingsHandler::DISTANCE_METERS},
};

// refreshSpeedCopies compares the row index with Units::FeetPerSecond, Units::MilesPerHour and so
// on, so a row inserted in the middle would shift the conversions of all rows after it.
const UnitRow kSpeedUnits[] = {
    {"Meters/Seconds", "m/s", SettingsHandler::SPEED_METER_PER_SECONDS},
    {"Feet/Seconds", "ft/s", SettingsHandler::SPEED_FEET_PER_SECONDS},
    {"Miles/Hour", "mph", SettingsHandler::SPEED_MILES_PER_HOUR},
    {"Kilometers/Hour", "km/h", SettingsHandler::SPEED_KILOMETERS_PER_HOUR},
    {"Knots", "kn", SettingsHandler::SPEED_KNOTS},
};

const UnitRow kTemperatureUnits[] = {
    {"Celsius", "C", SettingsHandler::DISTANCE_METERS},
    {"Fahrenheit", "F", SettingsHandler::DISTANCE_METERS},
};

// Returns the row whose stored name equals the given one, case included, or the previous index
// when none does. In the distance table "Feet" gives 1, while "feet" or an empty name from a
// damaged file leaves the unit as it was.
template <size_t N>
int findUnit(const UnitRow (&table)[N], const QString &name, int previous)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(table[i].storedName))
            return static_cast<int>(i);
    }
    return previous;
}

// Gives null for an index outside the table, such as 2 in the two-row distance table; the apply
// methods then leave their labels alone.
template <size_t N>
const UnitRow *unitRow(const UnitRow (&table)[N], int index)
{
    if (index < 0 || static_cast<size_t>(index) >= N)
        return nullptr;
    return &table[index];
}

// Reads a value that may arrive as a number or as text. "12.5" gives 12.5, while "abc" or an empty
// field counts as 0.0, so a conversion of unusable input yields the conversion of zero and not an
// error.
double number(const QVariant &value)
{
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : 0.0;
}

// Tests for existence only. A file that exists but cannot be parsed still takes the reading path
// and comes out as an empty document.
bool generalSettingsFileExists()
{
    return QFile::exists(QString::fromLatin1(kGeneralSettingsFile));
}

// Replaces the whole file; a failed write keeps the previous file.
bool saveGeneralSettingsArray(const QJsonArray &array)
{
    return saveFileAtomically(QString::fromLatin1(kGeneralSettingsFile), QJsonDocument(array).toJson());
}

// Builds element 0 of the document, an object nested under "generalSettings". The keys must match
// those in readGeneralSettingsData and the cached getters. The digest is stored as passed, so
// hashing is the caller's job, and as all eight arguments are strings, the compiler will not
// notice two that are swapped.
QJsonObject positionZeroObject(const QString &distance, const QString &area, const QString &speed,
                               const QString &temperature, const QString &digest,
                               const QString &pilotName, const QString &pilotId,
                               const QString &pilotEmailId)
{
    QJsonObject values;
    values.insert(QStringLiteral("Distance"), distance);
    values.insert(QStringLiteral("Area"), area);
    values.insert(QStringLiteral("Speed"), speed);
    values.insert(QStringLiteral("Temperature"), temperature);
    values.insert(QStringLiteral("VantrelPassword"), digest);
    values.insert(QStringLiteral("PilotName"), pilotName);
    values.insert(QStringLiteral("PilotId"), pilotId);
    values.insert(QStringLiteral("PilotEmailID"), pilotEmailId);
    QJsonObject element;
    element.insert(QStringLiteral("generalSettings"), values);
    return element;
}

// Shape of the elements after the first: an object with one key, which readSingleKey looks up
// again by position and name.
QJsonObject singleKey(const char *key, const QJsonValue &value)
{
    QJsonObject element;
    element.insert(QLatin1String(key), value);
    return element;
}

} // namespace

// Creates the object on first use. The pointer is set only once the constructor has returned, so
// nothing reached from the constructor may call getInstance, or it would construct again without
// end. The test takes no lock, so the first call has to be over before a second thread asks.
SettingsHandler *SettingsHandler::getInstance()
{
    static SettingsHandler *instance = nullptr;
    if (!instance)
        instance = new SettingsHandler();
    return instance;
}

SettingsHandler::SettingsHandler(QObject *parent)
    : QObject(parent)
{
    // The stored settings are read here, at the first use of the settings object during start-up,
    // so every page shows the operator's units (and pilot) from its first frame.
    if (generalSettingsFileExists()) {
        qDebug() << "File already exists";
        // A unitsChanged emitted from here reaches nobody, as no slot can be connected before
        // construction ends; users have to read the units once after getting the object.
        readGeneralSettingsData();
        return;
    }
    // The members are set before the file is written, so the session runs on the defaults even
    // when the write fails. m_cachedDocument stays empty on this path, which the getters below
    // allow for.
    setPositionZeroDefaults();
    writeDefaultDocument();
}

SettingsHandler::~SettingsHandler() = default;

// ---------------------------------------------------------------------------
// File access shared with the owners of the theme value and the link time-out

QString SettingsHandler::generalSettingsFileName()
{
    return QString::fromLatin1(kGeneralSettingsFile);
}

QString SettingsHandler::builtInPasswordDigest()
{
    return QString::fromLatin1(kBuiltInPasswordDigest);
}

// Looks for a digest in the user's QSettings and otherwise returns the shipped one. The
// application name selects the settings store, so it has to be set before the first call. The
// pattern takes lower-case hex only, the form systemPasswordEncryption produces; the same digest
// in capitals is ignored.
QString SettingsHandler::defaultPasswordDigest()
{
    const QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    const QString stored = settings.value(QLatin1String(kPasswordDigestSettingKey)).toString();
    // Only a well-formed MD5 digest may replace the shipped one; anything else would lock
    // the operator out.
    static const QRegularExpression md5Hex(QStringLiteral("^[0-9a-f]{32}$"));
    if (md5Hex.match(stored).hasMatch())
        return stored;
    return builtInPasswordDigest();
}

QString SettingsHandler::defaultPilotEmail()
{
    return QString::fromLatin1(kDefaultPilotEmail);
}

QString SettingsHandler::fallbackPilotEmail()
{
    return QString::fromLatin1(kFallbackPilotEmail);
}

// Reads the file anew on each call. A missing, unopenable or unparsable file gives an empty array,
// and so does valid JSON whose root is an object, because QJsonDocument::array() is empty then.
// Callers therefore need to check only the size.
QJsonArray SettingsHandler::readGeneralSettingsDocument()
{
    QByteArray data;
    QFile file(QString::fromLatin1(kGeneralSettingsFile));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        data = file.readAll();
        file.close();
    }
    const QJsonDocument document = parseJsonDocument(data);
    if (document.isNull()) {
        return QJsonArray();
    }
    return document.array();
}

// Changes one key of one element by reading, altering and rewriting the whole document, so the
// other elements survive. Returns false, with the file unchanged, when it is absent, too short or
// cannot be written. m_cachedDocument is not updated.
bool SettingsHandler::writeGeneralSettingsValue(int position, const QString &key,
                                                const QJsonValue &value)
{
    if (!generalSettingsFileExists()) {
        qDebug() << " general settings file not exits";
        return false;
    }
    QJsonArray array = readGeneralSettingsDocument();
    // A damaged or shortened file is left for the version reset to repair.
    if (position < 0 || position >= array.size()) {
        qDebug() << "SettingsHandler: no element" << position
                 << "in the general settings file, left unchanged";
        return false;
    }
    // at() and toObject() hand out copies, so the altered element has to be put back with
    // replace(). An element that is not an object becomes a new one holding just this key.
    QJsonObject element = array.at(position).toObject();
    element.insert(key, value);
    array.replace(position, element);
    if (!saveGeneralSettingsArray(array)) {
        qDebug() << "Unable to open file";
        return false;
    }
    qDebug() << "Added value to json";
    return true;
}

// The order of the appends is the file layout, and the Position constants must agree with it: the
// settings object is at index 0, the default team at 2, the set-up flag at 4 and the version at 5.
// An element inserted in between would make readers look in the wrong place.
QJsonArray SettingsHandler::defaultGeneralSettingsDocument()
{
    QJsonArray array;
    array.append(positionZeroObject(QStringLiteral("Meters"), QStringLiteral("Square Meters"),
                                    QStringLiteral("Meters/Seconds"), QStringLiteral("Celsius"),
                                    defaultPasswordDigest(), QStringLiteral("Zorv-Pilot"),
                                    QStringLiteral("Zorv-Pilot-A1"), defaultPilotEmail()));
    array.append(singleKey("themeValue", 1));
    array.append(singleKey("defaultTeam", QString(QLatin1String(""))));
    array.append(singleKey("disconnectTime", 5000));
    array.append(singleKey("initialSetupFlag", 0));
    // Stamping the running build's version here is what makes resetIfVersionChanged find equal
    // texts next time and stop resetting.
    array.append(singleKey("versionNumber",
                           LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("versionNo"))));
    return array;
}

// ---------------------------------------------------------------------------
// General settings file

void SettingsHandler::setPositionZeroValues(const QString &pilotName, const QString &pilotId,
                                            const QString &pilotEmailId)
{
    // The units are metric for defaults and fallbacks alike; the two callers differ only in the
    // pilot's details.
    m_distanceUnitName = QStringLiteral("Meters");
    m_areaUnitName = QStringLiteral("Square Meters");
    m_speedUnitName = QStringLiteral("Meters/Seconds");
    m_temperatureUnitName = QStringLiteral("Celsius");
    m_passwordDigest = defaultPasswordDigest();
    m_pilotName = pilotName;
    m_pilotId = pilotId;
    m_pilotEmailId = pilotEmailId;
    // Has to follow the name assignments, since indexes and labels are derived from them.
    updateUnits();
}

// The values repeat those in defaultGeneralSettingsDocument, and both have to change together, or
// the running session and the file it has just written would disagree.
void SettingsHandler::setPositionZeroDefaults()
{
    setPositionZeroValues(QStringLiteral("Zorv-Pilot"), QStringLiteral("Zorv-Pilot-A1"),
                          defaultPilotEmail());
}

void SettingsHandler::setPositionZeroFallbacks()
{
    setPositionZeroValues(QStringLiteral("Zorv_ASD"), QStringLiteral("Zorv_RST"),
                          fallbackPilotEmail());
}

// Writes the file only; the members have to be set separately through setPositionZeroDefaults.
bool SettingsHandler::writeDefaultDocument()
{
    const bool written = saveGeneralSettingsArray(defaultGeneralSettingsDocument());
    if (!written)
        qDebug() << "SettingsHandler: unable to write the default general settings";
    return written;
}

void SettingsHandler::createDefaultGeneralSettingsData()
{
    // No removal first: the atomic rewrite keeps the old file should the write fail.
    qDebug() << "called from createDefaultGeneralSettingsData ";
    setPositionZeroDefaults();
    writeDefaultDocument();
}

// Compares texts for equality, so an older build resets the file just as a newer one does. The
// reset replaces the whole document, including pilot, password digest, team and theme. An absent
// file reads as "0" and a damaged one as an empty text; neither equals an ordinary version text,
// so both end in a fresh default file.
bool SettingsHandler::resetIfVersionChanged()
{
    const QString stored = getSoftwareVersionFlag();
    const QString build = LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("versionNo"));
    if (stored == build)
        return false;
    createDefaultGeneralSettingsData();
    return true;
}

// Reloads element 0 from disk into the members and is the one place that fills m_cachedDocument.
// Call it after a save to make the new values take effect.
void SettingsHandler::readGeneralSettingsData()
{
    if (generalSettingsFileExists()) {
        m_cachedDocument = readGeneralSettingsDocument();
        // Each step of this chain tolerates absence: a position past the end or a missing key
        // gives an undefined value, whose object or string is empty. A damaged file thus yields
        // empty texts, and updateUnits keeps the current units for empty names.
        const QJsonObject values =
            m_cachedDocument.at(PositionGeneralSettings).toObject()
                .value(QStringLiteral("generalSettings")).toObject();
        m_distanceUnitName = values.value(QStringLiteral("Distance")).toString();
        m_areaUnitName = values.value(QStringLiteral("Area")).toString();
        m_speedUnitName = values.value(QStringLiteral("Speed")).toString();
        m_temperatureUnitName = values.value(QStringLiteral("Temperature")).toString();
        m_passwordDigest = values.value(QStringLiteral("VantrelPassword")).toString();
        m_pilotName = values.value(QStringLiteral("PilotName")).toString();
        m_pilotId = values.value(QStringLiteral("PilotId")).toString();
        m_pilotEmailId = values.value(QStringLiteral("PilotEmailID")).toString();
    } else {
        setPositionZeroFallbacks();
    }
    // In the fallback branch the units have already been updated once; this second pass finds the
    // same indexes and emits nothing.
    updateUnits();
}

// Replaces element 0 as a whole, so every field must be supplied, including those the operator did
// not touch. The unit members and the cache keep their old values until readGeneralSettingsData
// runs.
void SettingsHandler::writePositionZero(const QString &distance, const QString &area,
                                        const QString &speed, const QString &temperature,
                                        const QString &digest, const QString &pilotName,
                                        const QString &pilotId, const QString &pilotEmailId)
{
    // Read from disk and not taken from m_cachedDocument, because writeGeneralSettingsValue
    // updates the file alone; writing the cache back would restore an outdated team, flag or
    // version.
    QJsonArray array = readGeneralSettingsDocument();
    // Writing into a missing or unreadable file would leave a document without its other elements.
    if (array.isEmpty()) {
        qDebug() << "SettingsHandler: general settings file missing or unreadable, left unchanged";
        return;
    }
    array.replace(PositionGeneralSettings,
                  positionZeroObject(distance, area, speed, temperature, digest, pilotName, pilotId,
                                     pilotEmailId));
    if (!saveGeneralSettingsArray(array))
        qDebug() << "SettingsHandler: unable to write the general settings";
}

// Expects the password argument to be a digest already, for instance the result of
// getHashPassword, and stores it unchanged.
void SettingsHandler::saveGeneralSettingsData(QString distance, QString area, QString speed,
                                              QString temperature, QString password,
                                              QString pilotName, QString pilotId,
                                              QString pilotEmailId)
{
    writePositionZero(distance, area, speed, temperature, password, pilotName, pilotId,
                      pilotEmailId);
}

// Takes the password as typed and hashes it. Passing a digest would hash it a second time, and the
// stored value would no longer match the password.
void SettingsHandler::saveSystemPasswordData(QString distance, QString area, QString speed,
                                             QString temperature, QString password,
                                             QString pilotName, QString pilotId,
                                             QString pilotEmailId)
{
    writePositionZero(distance, area, speed, temperature, systemPasswordEncryption(password),
                      pilotName, pilotId, pilotEmailId);
}

// Gives the MD5 of the UTF-8 bytes as 32 lower-case hex digits, the same form as the built-in
// digest, so the two can be compared as plain strings.
QString SettingsHandler::systemPasswordEncryption(const QString &systemPassword)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(systemPassword.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Reads the copy made by the last readGeneralSettingsData, not the file, and gives an empty text
// when that copy or the key is absent.
QString SettingsHandler::cachedPositionZeroValue(const QString &key) const
{
    return m_cachedDocument.at(PositionGeneralSettings).toObject()
        .value(QStringLiteral("generalSettings")).toObject().value(key).toString();
}

// While the file exists, the cached document decides; once it is gone, the digest last held in
// memory stays in use.
QString SettingsHandler::getHashPassword()
{
    if (generalSettingsFileExists())
        m_passwordDigest = cachedPositionZeroValue(QStringLiteral("VantrelPassword"));
    // Covers the first start, when the default file has just been written but m_cachedDocument is
    // still empty, as well as a damaged file without a digest.
    if (m_passwordDigest.isEmpty())
        return defaultPasswordDigest();
    return m_passwordDigest;
}

void SettingsHandler::saveHashPassword(QString)
{
}

QString SettingsHandler::getPilotName()
{
    // A cache with at most one element is not a complete settings document, so the member set by
    // the defaults or fallbacks is returned. On a first start the cache is empty and the name
    // stays "Zorv-Pilot". The id and e-mail getters follow the same rule.
    if (m_cachedDocument.size() > 1)
        m_pilotName = cachedPositionZeroValue(QStringLiteral("PilotName"));
    return m_pilotName;
}

QString SettingsHandler::getPilotId()
{
    if (m_cachedDocument.size() > 1)
        m_pilotId = cachedPositionZeroValue(QStringLiteral("PilotId"));
    return m_pilotId;
}

QString SettingsHandler::getPilotEmailId()
{
    if (m_cachedDocument.size() > 1)
        m_pilotEmailId = cachedPositionZeroValue(QStringLiteral("PilotEmailID"));
    return m_pilotEmailId;
}

// Goes to disk on each call, so it sees values written since the last full read. A position past
// the end gives an undefined value, which callers turn into an empty text or 0.
QJsonValue SettingsHandler::readSingleKey(int position, const QString &key)
{
    return readGeneralSettingsDocument().at(position).toObject().value(key);
}

// More than a getter: it rereads the file and passes the result on to ReadTeams, so calling it is
// what brings the team list's name in line with the stored default.
QString SettingsHandler::getCurrentTeamName()
{
    if (generalSettingsFileExists())
        m_currentTeam = readSingleKey(PositionDefaultTeam, QStringLiteral("defaultTeam")).toString();
    else
        m_currentTeam = QString(QLatin1String(""));
    ReadTeams::getInstance()->setTeamName(m_currentTeam);
    return m_currentTeam;
}

void SettingsHandler::saveCurrentTeamName(QString teamName)
{
    // Set even if the write below fails, but only until the next getCurrentTeamName, which takes
    // the file's value again.
    m_currentTeam = teamName;
    writeGeneralSettingsValue(PositionDefaultTeam, QStringLiteral("defaultTeam"), teamName);
}

// A missing file, a missing element or a flag stored as text all count as 0, the same value a
// default document carries.
int SettingsHandler::getSoftwareInitialSetupFlag()
{
    if (generalSettingsFileExists())
        m_initialSetupFlag =
            readSingleKey(PositionInitialSetupFlag, QStringLiteral("initialSetupFlag")).toInt(0);
    else
        m_initialSetupFlag = 0;
    return m_initialSetupFlag;
}

void SettingsHandler::setSoftwareInitialSetupFlag(int initialSetupFlag)
{
    m_initialSetupFlag = initialSetupFlag;
    writeGeneralSettingsValue(PositionInitialSetupFlag, QStringLiteral("initialSetupFlag"), initialSetupFlag);
}

// "0" marks an absent file and an empty text a document without a version element;
// resetIfVersionChanged relies on both differing from the build's version.
QString SettingsHandler::getSoftwareVersionFlag()
{
    if (generalSettingsFileExists())
        m_versionText = readSingleKey(PositionVersionNumber, QStringLiteral("versionNumber")).toString();
    else
        m_versionText = QStringLiteral("0");
    return m_versionText;
}

// Storing the running build's version here makes the next resetIfVersionChanged leave the document
// as it is.
void SettingsHandler::setSoftwareVersionFlag(QString softwareVersion)
{
    m_versionText = softwareVersion;
    writeGeneralSettingsValue(PositionVersionNumber, QStringLiteral("versionNumber"), softwareVersion);
}

// ---------------------------------------------------------------------------
// Units

// The unit indexes and labels follow the stored names; every change of a name ends here, so the
// getters only read.
void SettingsHandler::updateUnits()
{
    // The old indexes are kept in the order distance, area, speed, temperature, which differs from
    // the order of the updates below; the comparison at the end relies on these positions.
    const int before[] = {m_distanceIndex, m_areaIndex, m_speedIndex, m_temperatureIndex};
    m_distanceIndex = findUnit(kDistanceUnits, m_distanceUnitName, m_distanceIndex);
    applyDistanceIndex();
    m_areaIndex = findUnit(kAreaUnits, m_areaUnitName, m_areaIndex);
    applyAreaIndex();
    m_temperatureIndex = findUnit(kTemperatureUnits, m_temperatureUnitName, m_temperatureIndex);
    applyTemperatureIndex();
    // Speed is applied last, so m_unitKind is left at SPEED after each full update.
    m_speedIndex = findUnit(kSpeedUnits, m_speedUnitName, m_speedIndex);
    applySpeedIndex();
    // Emitted once, after all four units and their dependent values are in place, so a slot does
    // not see a mix of old and new. Names that map to the same indexes cause no signal.
    if (m_distanceIndex != before[0] || m_areaIndex != before[1] || m_speedIndex != before[2]
        || m_temperatureIndex != before[3])
        emit unitsChanged();
}

// Takes over the row for the current index and recalculates the altitude in metres. The entered
// number is kept, not converted: 100 entered as metres means 100 feet after a change of unit, so
// m_flightAltitudeMeters drops to about 30.5.
void SettingsHandler::applyDistanceIndex()
{
    m_unitKind = DISTANCE;
    if (const UnitRow *row = unitRow(kDistanceUnits, m_distanceIndex)) {
        m_distanceParameter = row->parameter;
        m_distanceLabel = QString::fromLatin1(row->label);
        m_distanceLongName = QString::fromLatin1(row->storedName);
    }
    m_flightAltitudeMeters = Units::distanceToMeters(m_flightAltitude, m_distanceIndex);
}

void SettingsHandler::applyAreaIndex()
{
    m_unitKind = AREA;
    if (const UnitRow *row = unitRow(kAreaUnits, m_areaIndex)) {
        m_areaLabel = QString::fromLatin1(row->label);
        m_areaLongName = QString::fromLatin1(row->storedName);
    }
}

// Besides the labels this sets m_speedParameter, on which speedInChosenUnit switches, and then
// recalculates the speeds that depend on the unit.
void SettingsHandler::applySpeedIndex()
{
    m_unitKind = SPEED;
    if (const UnitRow *row = unitRow(kSpeedUnits, m_speedIndex)) {
        m_speedParameter = row->parameter;
        m_speedLabel = QString::fromLatin1(row->label);
        m_speedLongName = QString::fromLatin1(row->storedName);
    }
    refreshSpeedCopies();
}

void SettingsHandler::applyTemperatureIndex()
{
    m_unitKind = TEMPERATURE;
    if (const UnitRow *row = unitRow(kTemperatureUnits, m_temperatureIndex)) {
        m_temperatureLabel = QString::fromLatin1(row->label);
        m_temperatureLongName = QString::fromLatin1(row->storedName);
    }
}

// The four indexes are row numbers in the unit tables above, for example 1 for feet or 3 for
// hectares.
int SettingsHandler::getDistanceUnit() const { return m_distanceIndex; }
int SettingsHandler::getAreaUnit() const { return m_areaIndex; }
int SettingsHandler::getSpeedUnit() const { return m_speedIndex; }
int SettingsHandler::getTemperatureUnit() const { return m_temperatureIndex; }

// These four give the short labels, such as "fts", while getDUnit and its siblings give the long
// names, such as "Feet".
QString SettingsHandler::getUnitDistance() { return m_distanceLabel; }
QString SettingsHandler::getUnitArea() { return m_areaLabel; }
QString SettingsHandler::getUnitSpeed() { return m_speedLabel; }
QString SettingsHandler::getUnitTemperature() { return m_temperatureLabel; }
QString SettingsHandler::getDUnit() { return m_distanceLongName; }
QString SettingsHandler::getAUnit() { return m_areaLongName; }
QString SettingsHandler::getSUnit() { return m_speedLongName; }
QString SettingsHandler::getTUnit() { return m_temperatureLongName; }
// The four setters replace only the displayed long name. Index, short label and the name read from
// the file stay, and the next updateUnits overwrites the text.
void SettingsHandler::setDUnit(QString unit) { m_distanceLongName = unit; }
void SettingsHandler::setAUnit(QString unit) { m_areaLongName = unit; }
void SettingsHandler::setSUnit(QString unit) { m_speedLongName = unit; }
void SettingsHandler::setTUnit(QString unit) { m_temperatureLongName = unit; }

// ---------------------------------------------------------------------------
// Conversions

// 3.281 rather than 3.28084: the rounder factor is what the plan pages have always shown.
double SettingsHandler::metersToFeet(double meters) { return meters * Units::kMetersToFeet; }

double SettingsHandler::feetToMeters(QVariant feet) { return Units::distanceToMeters(number(feet), Units::Feet); }

double SettingsHandler::squareMetersToSquareKilometers(QVariant squareMeters)
{
    return Units::squareMetersToArea(number(squareMeters), Units::SquareKilometers);
}

double SettingsHandler::squareKilometersToSquareMeters(QVariant squareKilometers)
{
    return Units::areaToSquareMeters(number(squareKilometers), Units::SquareKilometers);
}

double SettingsHandler::squareMetersToHectares(QVariant squareMeters)
{
    return Units::squareMetersToArea(number(squareMeters), Units::Hectares);
}

double SettingsHandler::hectaresToSquareMeters(QVariant hectares)
{
    return Units::areaToSquareMeters(number(hectares), Units::Hectares);
}

double SettingsHandler::squareMetersToSquareFeet(QVariant squareMeters)
{
    return Units::squareMetersToArea(number(squareMeters), Units::SquareFeet);
}

double SettingsHandler::squareFeetToSquareMeters(QVariant squareFeet)
{
    const double result = Units::areaToSquareMeters(number(squareFeet), Units::SquareFeet);
    qDebug() << "square feet to meter:" << result;
    return result;
}

double SettingsHandler::squareMetersToAcres(QVariant squareMeters)
{
    return Units::squareMetersToArea(number(squareMeters), Units::Acres);
}

double SettingsHandler::acresToSquareMeters(QVariant acres)
{
    return Units::areaToSquareMeters(number(acres), Units::Acres);
}

double SettingsHandler::squareMetersToSquareMiles(QVariant squareMeters)
{
    return Units::squareMetersToArea(number(squareMeters), Units::SquareMiles);
}

double SettingsHandler::squareMilesToSquareMeters(QVariant squareMiles)
{
    return Units::areaToSquareMeters(number(squareMiles), Units::SquareMiles);
}

// The conversions out of metres per second go through speedByDisplayFactor, while
// metersPerSecondInDisplayUnit uses metersPerSecondToSpeed; compare the two results before
// exchanging one for the other.
double SettingsHandler::meterPerSecondToFeetPerSecond(QVariant meterPerSecond)
{
    return Units::speedByDisplayFactor(number(meterPerSecond), Units::FeetPerSecond);
}

double SettingsHandler::feetPerSecondToMeterPerSecond(QVariant feetPerSecond)
{
    return Units::speedToMetersPerSecond(number(feetPerSecond), Units::FeetPerSecond);
}

double SettingsHandler::metersPerSecondToMilesPerHour(QVariant metersPerSecond)
{
    return Units::speedByDisplayFactor(number(metersPerSecond), Units::MilesPerHour);
}

double SettingsHandler::milesPerHourToMetersPerSecond(QVariant milesPerHour)
{
    return Units::speedToMetersPerSecond(number(milesPerHour), Units::MilesPerHour);
}

double SettingsHandler::metersPerSecondToKilometersPerHour(QVariant metersPerSecond)
{
    return Units::speedByDisplayFactor(number(metersPerSecond), Units::KilometersPerHour);
}

double SettingsHandler::kilometersPerHourToMetersPerSecond(QVariant kilometersPerHour)
{
    return Units::speedToMetersPerSecond(number(kilometersPerHour), Units::KilometersPerHour);
}

double SettingsHandler::metersPerSecondToKnots(QVariant metersPerSecond)
{
    return Units::speedByDisplayFactor(number(metersPerSecond), Units::Knots);
}

double SettingsHandler::knotsToMetersPerSecond(QVariant knots)
{
    return Units::speedToMetersPerSecond(number(knots), Units::Knots);
}

double SettingsHandler::celsiusToFarenheit(QVariant celsius) { return Units::celsiusToFahrenheit(number(celsius)); }
double SettingsHandler::farenheitToCelsius(QVariant farenheit) { return Units::fahrenheitToCelsius(number(farenheit)); }

// Expects the short label from getUnitDistance, not the stored name: with "fts" a value of 10
// becomes 32.81, while "Feet", "m" or any other text returns 10 unchanged.
double SettingsHandler::convertMetersIntoFeets(QString unitStr, double val)
{
    if (unitStr == QLatin1String("fts"))
        return metersToFeet(val);
    return val;
}

// Follows the unit set by the last applySpeedIndex. Metres per second needs no case of its own, as
// the default returns the value unchanged.
double SettingsHandler::speedInChosenUnit(double metersPerSecond)
{
    switch (m_speedParameter) {
    case SPEED_FEET_PER_SECONDS:
        return meterPerSecondToFeetPerSecond(metersPerSecond);
    case SPEED_MILES_PER_HOUR:
        return metersPerSecondToMilesPerHour(metersPerSecond);
    case SPEED_KILOMETERS_PER_HOUR:
        return metersPerSecondToKilometersPerHour(metersPerSecond);
    case SPEED_KNOTS:
        return metersPerSecondToKnots(metersPerSecond);
    default:
        return metersPerSecond;
    }
}

double SettingsHandler::convertFeetsIntoMeters(double val) { return Units::distanceToMeters(val, Units::Feet); }
int SettingsHandler::convertMPSIntoFPS(double val) { return int(Units::wholeSpeedFromMetersPerSecond(val, Units::FeetPerSecond)); }
int SettingsHandler::convertMPSIntoMPH(double val) { return int(Units::wholeSpeedFromMetersPerSecond(val, Units::MilesPerHour)); }
int SettingsHandler::convertMPSIntoKMPH(double val) { return int(Units::wholeSpeedFromMetersPerSecond(val, Units::KilometersPerHour)); }
int SettingsHandler::convertMPSIntoKnots(double val) { return int(Units::wholeSpeedFromMetersPerSecond(val, Units::Knots)); }

// Stores nothing, in spite of its name. Selector 0 converts the stored distance from feet to
// metres and selector 1 from metres to feet, so with selector 1 and a distance of 10 the result is
// 32.81 whatever the argument is. For other selectors the argument itself comes back.
double SettingsHandler::setFromUserDistance(double meter)
{
    switch (m_conversion.selector) {
    case 0: return Units::distanceToMeters(m_conversion.distance, Units::Feet);
    case 1: return metersToFeet(m_conversion.distance);
    default: return meter;
    }
}

double SettingsHandler::setFromUserArea(double squaremeter)
{
    return GeneralCalculation::areaBySelector(m_conversion, squaremeter);
}

double SettingsHandler::setFromUserSpeed(double meterpersecond)
{
    return GeneralCalculation::speedBySelector(m_conversion, meterpersecond);
}

double SettingsHandler::setFromUserTemperature(double celsius)
{
    return GeneralCalculation::temperatureBySelector(m_conversion, celsius);
}

// Has to be called before the setFromUser methods, which take their selector and inputs from here.
// The whole set is replaced, so inputs of an earlier conversion do not linger.
void SettingsHandler::setConversionInputs(const ConversionInputs &inputs)
{
    m_conversion = inputs;
}

// ---------------------------------------------------------------------------
// Working values

bool SettingsHandler::isAndroid()
{
#ifdef Q_OS_ANDROID
    return true;
#else
    return false;
#endif
}

// Takes the speed in the display unit; a caller holding metres per second has to use the method
// below.
void SettingsHandler::setFlightSpeed(double speed)
{
    m_flightSpeed = speed;
    refreshSpeedCopies();
}

// The exact value set at the end lasts until the next refresh: a later settings read or change of
// unit recalculates m_speedInMPS from the display value.
void SettingsHandler::setFlightSpeedMetersPerSecond(double metersPerSecond)
{
    m_flightSpeed = Units::metersPerSecondToSpeed(metersPerSecond, m_speedIndex);
    refreshSpeedCopies();
    // The round trip through the display unit is not exact (the factors are rounded).
    m_speedInMPS = metersPerSecond;
}

// The plan speed in the other units, kept current by every setter of the speed or its unit.
void SettingsHandler::refreshSpeedCopies()
{
    // The entered number keeps its digits when the unit changes: 10 entered as metres per second
    // is read as 10 km/h after a switch, about 2.78 m/s.
    m_speedInMPS = Units::speedToMetersPerSecond(m_flightSpeed, m_speedIndex);
    // The unit's own copy scales the entered value by the reverse factor, as the pages read it.
    switch (m_speedIndex) {
    case Units::FeetPerSecond:
        m_speedInFPS = m_flightSpeed * Units::kMpsToSpeed[Units::FeetPerSecond];
        break;
    case Units::MilesPerHour:
        m_speedInMPH = m_flightSpeed * Units::kMpsToSpeed[Units::MilesPerHour];
        break;
    case Units::KilometersPerHour:
        m_speedInKMPH = m_flightSpeed * Units::kMpsToSpeed[Units::KilometersPerHour];
        break;
    case Units::Knots:
        m_speedInKnots = m_flightSpeed * Units::kMpsToSpeed[Units::Knots];
        break;
    // Metres per second has no copy besides m_speedInMPS, set above. On each path the copies of
    // the units not chosen keep their last values.
    default:
        break;
    }
}

double SettingsHandler::getFlightSpeed() { return m_flightSpeed; }

// This and the three methods below convert by the current unit without touching the stored plan
// speed or altitude, so they suit values that belong to a single page.
double SettingsHandler::distanceInMeters(double displayValue) const
{
    return Units::distanceToMeters(displayValue, m_distanceIndex);
}

double SettingsHandler::metersInDisplayUnit(double meters) const
{
    return Units::metersToDistance(meters, m_distanceIndex);
}

double SettingsHandler::speedInMetersPerSecond(double displayValue) const
{
    return Units::speedToMetersPerSecond(displayValue, m_speedIndex);
}

double SettingsHandler::metersPerSecondInDisplayUnit(double metersPerSecond) const
{
    return Units::metersPerSecondToSpeed(metersPerSecond, m_speedIndex);
}

double SettingsHandler::getSpeedInMPS() { return m_speedInMPS; }
double SettingsHandler::getSpeedInFPS() { return m_speedInFPS; }
double SettingsHandler::getSpeedInMPH() { return m_speedInMPH; }
double SettingsHandler::getSpeedInKMPH() { return m_speedInKMPH; }
double SettingsHandler::getSpeedInKnots() { return m_speedInKnots; }

// Takes the altitude in the display unit and derives the metres from it, so both members describe
// the same height.
void SettingsHandler::setFlightAltitude(double altitude)
{
    m_flightAltitude = altitude;
    m_flightAltitudeMeters = Units::distanceToMeters(altitude, m_distanceIndex);
    qDebug() << "setFlightAltitude " << altitude;
}

void SettingsHandler::setFlightAltitudeMeters(double meters)
{
    m_flightAltitude = Units::metersToDistance(meters, m_distanceIndex);
    // Keeps the metres exactly as given; deriving them from the display value would bring in the
    // rounding of the conversion factors.
    m_flightAltitudeMeters = meters;
    qDebug() << "setFlightAltitude " << m_flightAltitude;
}

double SettingsHandler::getFlightAltitude() { return m_flightAltitude; }
double SettingsHandler::getAltitudeInMeters() { return m_altitudeInMeters; }
double SettingsHandler::getAltitudeInFeets() { return m_altitudeInFeets; }

// For these three flags only 1 means on; 0, 2 and -1 alike switch the action off.
void SettingsHandler::setCameraAction(int value) { m_cameraAction = (value == 1); }
bool SettingsHandler::getCameraAction() { return m_cameraAction; }
void SettingsHandler::setGimbalAction(int value) { m_gimbalAction = (value == 1); }
bool SettingsHandler::getGimbalAction() { return m_gimbalAction; }
void SettingsHandler::setDoDelayAction(int value) { m_doDelayAction = (value == 1); }
bool SettingsHandler::getDoDelayAction() { return m_doDelayAction; }

void SettingsHandler::setDGCAPilotEmialId(QString emailId) { m_dgcaPilotEmailId = emailId; }
QString SettingsHandler::getDGCAPilotEmialId() { return m_dgcaPilotEmailId; }
void SettingsHandler::setCameraTriggAtDistance(int distance) { m_cameraTriggAtDistance = distance; }
int SettingsHandler::getCameraTriggAtDistance() { return m_cameraTriggAtDistance; }
void SettingsHandler::setMissionPlanType(int planType) { m_missionPlanType = planType; }
int SettingsHandler::getMissionPlanType() { return m_missionPlanType; }
void SettingsHandler::setMapZoomLevel(int zoomLevel) { m_mapZoomLevel = zoomLevel; }
int SettingsHandler::getMapZoomLevel() { return m_mapZoomLevel; }
void SettingsHandler::setLoadKML(int loadKML) { m_loadKML = loadKML; }
int SettingsHandler::getLoadKML() { return m_loadKML; }
void SettingsHandler::setLoadKMLFence(int loadKMLVal) { m_loadKMLFence = loadKMLVal; }
int SettingsHandler::getLoadKMLFence() { return m_loadKMLFence; }
void SettingsHandler::setSurveyCameraType(int cameraType) { m_surveyCameraType = cameraType; }
int SettingsHandler::getSurveyCameraType() { return m_surveyCameraType; }
void SettingsHandler::setManualRebootFlag(int flag) { m_manualRebootFlag = flag; }
int SettingsHandler::getManualRebootFlag() { return m_manualRebootFlag; }

void SettingsHandler::setHomeLatitude(double homeLatitude) { m_homeLatitude = homeLatitude; }
void SettingsHandler::setHomeLongitude(double homeLongitude) { m_homeLongitude = homeLongitude; }
void SettingsHandler::setHomeAltitude(double altitude) { m_homeAltitude = altitude; }

void SettingsHandler::setHomeLatLongAlt(double homeLatitude, double homeLongitude, double altitude)
{
    m_homeLatitude = homeLatitude;
    m_homeLongitude = homeLongitude;
    m_homeAltitude = altitude;
    qDebug() << "console home lat:" << homeLatitude << " long:" << homeLongitude
             << " alt:" << altitude;
}

double SettingsHandler::getHomeLatitude() { return m_homeLatitude; }
double SettingsHandler::getHomeLongitude() { return m_homeLongitude; }
double SettingsHandler::getHomeAltitude() { return m_homeAltitude; }

// Builds the coordinate from the home position as last set. QGeoCoordinate treats a latitude
// beyond 90 degrees or a longitude beyond 180 as invalid, so check isValid() if the home values
// may be out of range.
QGeoCoordinate SettingsHandler::vehicleLatLong()
{
    const QGeoCoordinate coordinate(m_homeLatitude, m_homeLongitude, m_homeAltitude);
    qDebug() << " vehicle lat long :" << coordinate;
    return coordinate;
}

void SettingsHandler::setROILatitude(double roiLatitude) { m_roiLatitude = roiLatitude; }
void SettingsHandler::setROILongitude(double roiLongitude) { m_roiLongitude = roiLongitude; }
double SettingsHandler::getROILatitude() { return m_roiLatitude; }
double SettingsHandler::getROILongitude() { return m_roiLongitude; }
void SettingsHandler::setCoveredDistance(double dist) { m_coveredDistance = dist; }
double SettingsHandler::getCoveredDistance() { return m_coveredDistance; }

// Neither speed limit is compared with the other, so callers have to keep the minimum below the
// maximum.
void SettingsHandler::setPlaneFlightMinSpeed(double speed)
{
    m_planeFlightMinSpeed = speed;
    qDebug() << "setPlaneFlightMinSpeed " << speed;
}

void SettingsHandler::setPlaneFlightMaxSpeed(double speed)
{
    m_planeFlightMaxSpeed = speed;
    qDebug() << "setPlaneFlightMaxSpeed " << speed;
}

double SettingsHandler::getPlaneFlightMinSpeed()
{
    qDebug() << "getPlaneFlightMinSpeed " << m_planeFlightMinSpeed;
    return m_planeFlightMinSpeed;
}

double SettingsHandler::getPlaneFlightMaxSpeed()
{
    qDebug() << "getPlaneFlightMaxSpeed " << m_planeFlightMaxSpeed;
    return m_planeFlightMaxSpeed;
}

// Maps the index of the choice to the type's name. An index outside 0 to 2, such as -1 for no
// selection, keeps the earlier type.
void SettingsHandler::setVehicleTypeFromUI(int index)
{
    qDebug() << "setVehicleTypeFromUI " << index;
    switch (index) {
    case 0: m_vehicleType = QStringLiteral("QuadCopter"); break;
    case 1: m_vehicleType = QStringLiteral("Plane"); break;
    case 2: m_vehicleType = QStringLiteral("QuadPlane"); break;
    default: break;
    }
}

// Writes the same member as setVehicleTypeFromUI, so the later of the two calls wins, and accepts
// the text without comparing it with the three known names.
void SettingsHandler::setVehicleTypeFromMissionStat(QString vehicleType)
{
    qDebug() << "setVehicleTypeFromMissionStat " << vehicleType;
    m_vehicleType = vehicleType;
}

// Returns the type from whichever setter ran last, which may be the mission's and not the one
// picked on the page.
QString SettingsHandler::getVehicleTypeSetFromUI()
{
    qDebug() << "m_setVehicleType " << m_vehicleType;
    return m_vehicleType;
}

void SettingsHandler::setTakeOffAltitude(double alt)
{
    m_takeOffAltitude = alt;
    qDebug() << "setTakeOffAltitude " << alt;
}

double SettingsHandler::getTakeOffAltitude()
{
    qDebug() << "getTakeOffAltitude " << m_takeOffAltitude;
    return m_takeOffAltitude;
}

void SettingsHandler::setLandAltitude(double alt)
{
    m_landAltitude = alt;
    qDebug() << "setLandAltitude " << alt;
}

double SettingsHandler::getLandAltitude()
{
    qDebug() << "getLandAltitude " << m_landAltitude;
    return m_landAltitude;
}

void SettingsHandler::setTakeOffCoord(QGeoCoordinate takeOffCoord) { m_takeOffCoord = takeOffCoord; }

QGeoCoordinate SettingsHandler::getTakeOffCoord()
{
    qDebug() << "m_TakeOffCoord " << m_takeOffCoord;
    return m_takeOffCoord;
}

void SettingsHandler::setLandCoord(QGeoCoordinate landCoord) { m_landCoord = landCoord; }
QGeoCoordinate SettingsHandler::getLandCoord() { return m_landCoord; }
void SettingsHandler::setLandAltCoord(QGeoCoordinate landAltCoord) { m_landAltCoord = landAltCoord; }
QGeoCoordinate SettingsHandler::getLandAltCoord() { return m_landAltCoord; }

// ---------------------------------------------------------------------------
// Camera catalogue

QJsonArray SettingsHandler::readCameraConfigData()
{
    // The path lies in the resources built into the program, so changing the catalogue there means
    // building again; readCameraConfigFile takes a file from elsewhere.
    return readCameraConfigFile(QString::fromLatin1(kCameraConfigResource));
}

// Returns the "cameras" array of the given file. The catalogue is not cached, so each call reads
// and parses it again.
QJsonArray SettingsHandler::readCameraConfigFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        qDebug() << "Cameraconfig File not exists.";
        return QJsonArray();
    }
    qDebug() << "Cameraconfig File exists.";
    QByteArray data;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        data = file.readAll();
        file.close();
    }
    const QJsonDocument document = parseJsonDocument(data);
    // A file that could not be opened or parsed, a root that is not an object and a missing
    // "cameras" key all fall through to an empty array, so callers cannot tell them from an empty
    // catalogue.
    return document.object().value(QStringLiteral("cameras")).toArray();
}
