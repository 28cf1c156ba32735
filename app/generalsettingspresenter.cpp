/*
 * Carries out the actions of a settings page for units, pilot details, password, theme, speech and
 * link time-out. Most setters check their input, write through the singleton that owns the setting
 * and read the value back, then report through answer(), which keeps the message and emits it.
 * Units, pilot details and the password digest are written together, so changing one of them means
 * passing on the current values of the others. Pilot details, theme and time-out are cached here,
 * while units and speech are asked from their owners on each call.
 */
#include "app/generalsettingspresenter.h"

#include "app/audiomodule.h"
#include "app/localstrings.h"
#include "app/loginvalidation.h"
#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "link/linksettings.h"
#include "link/myserialport.h"

#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The pickers' text ids in unit index order; their texts are the names the file stores.
const char *const kDistanceIds[] = {"meter", "feets"};
// Index 0 does not mean the same system in each table: distances start with meter, areas with
// sqrfeet.
const char *const kAreaIds[] = {"sqrfeet", "sqrMeter", "sqrKm", "Hec", "acr", "sqrMile"};
const char *const kSpeedIds[] = {"mpers", "feetpersec", "milesperhour", "kmperhour", "knots"};
const char *const kTemperatureIds[] = {"celsi", "fahr"};

// Taking the array by reference lets the compiler deduce its length, so a new id needs no count
// changed. The texts are looked up again on each call.
template <size_t N>
QStringList texts(const char *const (&ids)[N])
{
    QStringList list;
    for (const char *id : ids)
        list << LocalStrings::getInstance()->getLocalTextValue(QLatin1String(id));
    return list;
}

SettingsHandler *settings() { return SettingsHandler::getInstance(); }

// Both limits belong to the range. setTelemetryTimeout passes 0 for unreadable text, so the lower
// limit has to stay above 0.
bool inTimeoutRange(int seconds)
{
    return seconds >= GeneralSettingsPresenter::kMinTimeoutSeconds
           && seconds <= GeneralSettingsPresenter::kMaxTimeoutSeconds;
}

} // namespace

GeneralSettingsPresenter::GeneralSettingsPresenter(QObject *parent) : QObject(parent)
{
    // Units changed elsewhere (another settings page, a start-up read) show here too.
    connect(settings(), &SettingsHandler::unitsChanged, this, &GeneralSettingsPresenter::settingsChanged);
    // Fills the cached fields, so that the getters have values before the first change signal.
    reload();
}

QStringList GeneralSettingsPresenter::distanceUnits() const { return texts(kDistanceIds); }
QStringList GeneralSettingsPresenter::areaUnits() const { return texts(kAreaIds); }
QStringList GeneralSettingsPresenter::speedUnits() const { return texts(kSpeedIds); }
QStringList GeneralSettingsPresenter::temperatureUnits() const { return texts(kTemperatureIds); }

QStringList GeneralSettingsPresenter::themes() const
{
    // The order is tied to reload() and setTheme(), which take 0 as kLightTheme and 1 as
    // kSecondTheme.
    return {tr("Vantrel (light)"), tr("Velka (dark)")};
}

int GeneralSettingsPresenter::distanceUnit() const { return settings()->getDistanceUnit(); }
int GeneralSettingsPresenter::areaUnit() const { return settings()->getAreaUnit(); }
int GeneralSettingsPresenter::speedUnit() const { return settings()->getSpeedUnit(); }
int GeneralSettingsPresenter::temperatureUnit() const { return settings()->getTemperatureUnit(); }

bool GeneralSettingsPresenter::speechOn() const
{
    return AudioModule::getInstance()->getAudioStatus();
}

QString GeneralSettingsPresenter::timeoutRange() const
{
    return LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("telemTimeOutRange"));
}

// Returns ok unchanged, so that a setter can report and finish in one statement. The fields are
// set before the signal, so a slot that reads them sees the new outcome.
bool GeneralSettingsPresenter::answer(bool ok, const QString &text)
{
    m_failure = !ok;
    m_message = text;
    qDebug().noquote() << "GeneralSettingsPresenter:" << text;
    emit answered(ok, text);
    return ok;
}

void GeneralSettingsPresenter::reload()
{
    SettingsHandler *s = settings();
    s->readGeneralSettingsData();
    m_pilotName = s->getPilotName();
    m_pilotId = s->getPilotId();
    m_pilotEmail = s->getPilotEmailId();
    // A theme value other than kLightTheme shows as index 1, so the picker has a valid entry in
    // either case.
    m_theme = MainWindowGlobalContext::getInstance()->getGCSTheme() == kLightTheme ? 0 : 1;
    m_telemetryTimeout = storedTelemetryTimeout();
    emit settingsChanged();
}

// Writes units, digest and pilot details in one go and returns whether the file then holds them.
// The indexes must lie within the lists, because at() does not accept others; the digest is the
// stored form of the password, not the typed text.
bool GeneralSettingsPresenter::storePositionZero(int distance, int area, int speed, int temperature,
                                                 const QString &digest, const QString &name, const QString &id,
                                                 const QString &email)
{
    SettingsHandler *s = settings();
    // A missing file has no other elements to keep: it starts from the defaults.
    if (!QFile::exists(SettingsHandler::generalSettingsFileName()))
        s->createDefaultGeneralSettingsData();
    // The texts are kept in locals because the same strings are written and then compared with the
    // file.
    const QString d = distanceUnits().at(distance), a = areaUnits().at(area), sp = speedUnits().at(speed),
                  t = temperatureUnits().at(temperature);
    s->saveGeneralSettingsData(d, a, sp, t, digest, name, id, email);
    // The writer reports nothing: what is in the file now tells whether it was stored.
    const QJsonObject stored = SettingsHandler::readGeneralSettingsDocument()
                                   .at(SettingsHandler::PositionGeneralSettings)
                                   .toObject()
                                   .value(QStringLiteral("generalSettings"))
                                   .toObject();
    // One differing field is enough for false. A missing key reads as an empty string, so it
    // passes only where the expected text is empty too.
    return stored.value(QStringLiteral("Distance")).toString() == d
           && stored.value(QStringLiteral("Area")).toString() == a
           && stored.value(QStringLiteral("Speed")).toString() == sp
           && stored.value(QStringLiteral("Temperature")).toString() == t
           && stored.value(QStringLiteral("VantrelPassword")).toString() == digest
           && stored.value(QStringLiteral("PilotName")).toString() == name
           && stored.value(QStringLiteral("PilotId")).toString() == id
           && stored.value(QStringLiteral("PilotEmailID")).toString() == email;
}

bool GeneralSettingsPresenter::setUnits(int distance, int area, int speed, int temperature)
{
    // The check comes before any read or write, so a refused call changes nothing. With two
    // distance units, 0 and 1 pass and 2 is refused.
    if (distance < 0 || distance >= distanceUnits().size() || area < 0 || area >= areaUnits().size() || speed < 0
        || speed >= speedUnits().size() || temperature < 0 || temperature >= temperatureUnits().size())
        return answer(false, tr("Unknown unit."));
    SettingsHandler *s = settings();
    // Refreshes the handler from the file, so that the digest and pilot details written along with
    // the units are the ones stored now.
    s->readGeneralSettingsData();
    const bool stored = storePositionZero(distance, area, speed, temperature, s->getHashPassword(),
                                          s->getPilotName(), s->getPilotId(), s->getPilotEmailId());
    // Read back: every page follows the units now (SettingsHandler::unitsChanged).
    s->readGeneralSettingsData();
    // Emitted on failure too, so that the pickers go back to the units in force.
    emit settingsChanged();
    if (!stored)
        return answer(false, tr("The units could not be stored in %1.").arg(SettingsHandler::generalSettingsFileName()));
    return answer(true, tr("Units: %1, %2, %3, %4.")
                            .arg(s->getUnitDistance(), s->getUnitArea(), s->getUnitSpeed(), s->getUnitTemperature()));
}

bool GeneralSettingsPresenter::savePilot(const QString &name, const QString &id, const QString &email)
{
    // The trimmed copies are what is checked and stored: a name of spaces alone counts as empty,
    // and " 17 " is saved as "17".
    const QString n = name.trimmed(), i = id.trimmed(), e = email.trimmed();
    if (n.isEmpty() || i.isEmpty())
        return answer(false, LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("pilotenterdata")));
    if (!LoginValidation::getInstance()->isValid(e))
        return answer(false, tr("\"%1\" is no e-mail address.").arg(e));
    SettingsHandler *s = settings();
    s->readGeneralSettingsData();
    // The units and the digest go back as they were just read; only the three pilot fields change.
    const bool stored = storePositionZero(s->getDistanceUnit(), s->getAreaUnit(), s->getSpeedUnit(),
                                          s->getTemperatureUnit(), s->getHashPassword(), n, i, e);
    // Reloading before the answer means that the getters already show what the file holds when
    // answered is emitted, whether or not the save worked.
    reload();
    if (!stored)
        return answer(false, tr("The pilot details could not be stored in %1.").arg(SettingsHandler::generalSettingsFileName()));
    return answer(true, tr("Pilot details saved."));
}

bool GeneralSettingsPresenter::changePassword(const QString &current, const QString &next, const QString &confirm)
{
    LocalStrings *texts = LocalStrings::getInstance();
    SettingsHandler *s = settings();
    s->readGeneralSettingsData();
    // The handler keeps only the digest at hand here, so the typed password goes through the same
    // encryption and the results are compared.
    if (s->systemPasswordEncryption(current) != s->getHashPassword())
        return answer(false, texts->getLocalTextValue(QStringLiteral("incorrectPassword")));
    if (next.isEmpty())
        return answer(false, texts->getLocalTextValue(QStringLiteral("enterNewPassword")));
    if (next != confirm)
        return answer(false, texts->getLocalTextValue(QStringLiteral("passwordMismatch")));
    // Calculated before the write, as the value to expect in the file. The writer is given the
    // plain text in next, not this digest.
    const QString digest = s->systemPasswordEncryption(next);
    s->saveSystemPasswordData(s->getDUnit(), s->getAUnit(), s->getSUnit(), s->getTUnit(), next, s->getPilotName(),
                              s->getPilotId(), s->getPilotEmailId());
    // Without this read, the comparison would not show what had reached the file.
    s->readGeneralSettingsData();
    if (s->getHashPassword() != digest)
        return answer(false, tr("The new password could not be stored in %1.").arg(SettingsHandler::generalSettingsFileName()));
    return answer(true, tr("Station password changed."));
}

bool GeneralSettingsPresenter::setTheme(int index)
{
    if (index < 0 || index >= themes().size())
        return answer(false, tr("Unknown theme."));
    MainWindowGlobalContext *context = MainWindowGlobalContext::getInstance();
    // The range check leaves just 0 and 1 here. A third theme would need its own value both here
    // and in reload().
    const int value = index == 0 ? kLightTheme : kSecondTheme;
    context->setGCSTheme(value);
    // The setter's outcome is judged by asking for the value again.
    const bool stored = context->getGCSTheme() == value;
    reload();
    if (!stored)
        return answer(false, tr("The theme could not be stored in %1.").arg(SettingsHandler::generalSettingsFileName()));
    return answer(true, tr("Please restart the application to apply theme changes."));
}

void GeneralSettingsPresenter::setSpeechOn(bool on)
{
    AudioModule::getInstance()->turnAudioOnOff(on);
    emit settingsChanged();
    // There is no read-back for speech, so this answer is a success in both directions.
    answer(true, on ? tr("Status messages and flight modes are spoken.") : tr("Nothing is spoken."));
}

bool GeneralSettingsPresenter::setTelemetryTimeout(const QString &text)
{
    // Accepts one to four digits with spaces around them: " 30 " gives 30, while "-5", "2.5" and
    // "12345" do not match and become 0. The limit of four digits also keeps toInt() within range.
    // Being static, the pattern is built once.
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch match = digits.match(text);
    const int seconds = match.hasMatch() ? match.captured(1).toInt() : 0;
    if (!inTimeoutRange(seconds)) {
        // Nothing was changed, but the signal lets a bound field replace the refused text with the
        // time-out still in use.
        emit settingsChanged();
        return answer(false, LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("telemTimeOutRangeMessage")));
    }
    // The link takes the new value before storage is checked. That is why the failure below says
    // that the link uses it now, and why the cached field is set in both cases.
    MySerialPort::getInstance()->setTelemTimeOut(seconds);
    m_telemetryTimeout = seconds;
    emit settingsChanged();
    if (storedTelemetryTimeout() != seconds)
        return answer(false, tr("The link uses %1 s now, but it could not be stored in %2.")
                                 .arg(seconds)
                                 .arg(SettingsHandler::generalSettingsFileName()));
    return answer(true, tr("The link is marked lost after %1 s without a heartbeat.").arg(seconds));
}

// Gives kLinkTimeoutSeconds when nothing is stored or the stored number is out of range. The
// optional keeps "not stored" apart from a stored 0.
int GeneralSettingsPresenter::storedTelemetryTimeout()
{
    const std::optional<int> stored = LinkSettings::current()->storedDisconnectTime();
    return stored && inTimeoutRange(*stored) ? *stored : kLinkTimeoutSeconds;
}

// Makes the link take up a stored time-out that is within the range. The getter is called for its
// effect and its result is dropped, so the call must not be removed as unused.
void GeneralSettingsPresenter::applyStoredTelemetryTimeout()
{
    const std::optional<int> stored = LinkSettings::current()->storedDisconnectTime();
    // The link reads the file itself; a value the page never offers leaves its own time-out.
    if (stored && inTimeoutRange(*stored))
        MySerialPort::getInstance()->getTelemTimeOut();
}
