/*
 * Passes texts to one SpeechEngine. A text is spoken at once unless the engine is already
 * speaking; then it waits in m_speechQueue, and a Ready report from the engine takes out the next
 * one. Three flags must be true for a text to get through: m_isEnabled, the user's stored switch;
 * m_audioEnabled, which announcements can turn on and off; and m_isVoiceSelected.
 * prepareTextForSpeech() stands apart from this path: speak() does not call it, so a text handed
 * over raw is spoken raw.
 */
#include "app/audiomodule.h"

#include "app/speechengine.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>

namespace {
constexpr int kMaxQueued = 6;

// Replaces capture group `group` of `re` by `word`, again and again from the start, until no match.
// Bounded: a replacement that itself matches again must not spin for ever.
void replaceRepeatedly(QString &text, const QRegularExpression &re, int group, const QString &word)
{
    // Taken from the length before the first replacement, so a growing text cannot extend the
    // loop: 20 characters allow at most 36 rounds.
    const int limit = text.size() + 16;
    for (int i = 0; i < limit; ++i) {
        const QRegularExpressionMatch m = re.match(text);
        // A group that took no part in the match reports start -1, which is no position to replace
        // at.
        if (!m.hasMatch() || m.capturedStart(group) < 0)
            return;
        text.replace(m.capturedStart(group), m.capturedLength(group), word);
    }
}
} // namespace

AudioModule *AudioModule::getInstance()
{
    static AudioModule *instance = new AudioModule();
    return instance;
}

AudioModule::AudioModule(QObject *parent)
    : QObject(parent)
{
    m_speech = SpeechEngine::create(QStringLiteral("default"), this);
    // The engine reports its state as an int that is cast unchecked, so its numbers have to agree
    // with QTextToSpeech::State.
    connect(m_speech, &SpeechEngine::stateChanged, this,
            [this](int s) { stateChanged(static_cast<QTextToSpeech::State>(s)); });

    QSettings settings;
    settings.beginGroup(QStringLiteral("AudioModule"));
    m_isEnabled = settings.value(QStringLiteral("isEnabled"), false).toBool();
    settings.endGroup();
    if (m_isEnabled) {
        m_audioEnabled = true;
        m_isVoiceSelected = true;
    }
}

// While the engine speaks, a text already waiting is not queued twice; the one being spoken is not
// compared.
void AudioModule::sayOrQueue(const QString &text)
{
    if (m_speech->state() == SpeechEngine::Speaking) {
        if (m_speechQueue.contains(text))
            return;
        // The oldest waiting text gives way: with texts 1 to 6 queued, a seventh leaves 2 to 7.
        if (m_speechQueue.size() >= kMaxQueued)
            m_speechQueue.removeFirst();
        m_speechQueue.append(text);
        return;
    }
    m_speech->say(text);
}

void AudioModule::speak(QString plainText)
{
    if (m_audioEnabled && m_isEnabled && m_isVoiceSelected) {
        qDebug() << "Speaking " << plainText;
        sayOrQueue(plainText);
    }
}

// With true, switches announcements on and cancels a pending switch-off. With false, current
// speech and the queue are dropped and this text is the last one: m_audioEnabled stays true until
// stateChanged() sees Ready, because the text may have to wait in the queue and pass speak()
// again. The flags change even while m_isEnabled is false.
void AudioModule::speak(QString plainText, bool enableDisable)
{
    qDebug() << "m_isVoiceSelected " << m_isVoiceSelected;
    if (!m_isVoiceSelected)
        return;
    qDebug() << "enableDisable " << enableDisable << "m_audioEnabled " << m_audioEnabled << m_isEnabled;
    if (enableDisable) {
        m_disableAfterSpeech = false;
        m_audioEnabled = true;
    } else {
        m_speech->stop();
        m_disableAfterSpeech = true;
        m_speechQueue.clear();
        if (!m_audioEnabled)
            return;
    }
    if (!m_isEnabled)
        return;
    qDebug() << "Speaking " << plainText;
    sayOrQueue(plainText);
}

void AudioModule::stop()
{
    m_speech->stop();
}

// Stores the switch under the group and key the constructor reads, so the choice holds at the next
// start. Speech under way is not interrupted.
void AudioModule::turnAudioOnOff(bool turnOnOff)
{
    m_isEnabled = turnOnOff;
    QSettings settings;
    settings.beginGroup(QStringLiteral("AudioModule"));
    settings.setValue(QStringLiteral("isEnabled"), turnOnOff);
    settings.endGroup();
    m_audioEnabled = turnOnOff;
    m_isVoiceSelected = turnOnOff;
}

bool AudioModule::getAudioStatus()
{
    return m_isEnabled;
}

// Rate and pitch arrive in tenths, volume in hundredths: rate 5 gives 0.5, volume 75 gives 0.75.
// The divisors are floating point, as an integer division would cut both to 0.
void AudioModule::setRate(int rate) { m_speech->setRate(rate / 10.0); }
void AudioModule::setPitch(int pitch) { m_speech->setPitch(pitch / 10.0); }
void AudioModule::setVolume(int volume) { m_speech->setVolume(volume / 100.0); }

void AudioModule::stateChanged(QTextToSpeech::State state)
{
    switch (state) {
    case QTextToSpeech::Speaking:
        qDebug() << "Speech started...";
        break;
    case QTextToSpeech::Ready:
        // Must come before the switch-off below: speak() tests m_audioEnabled, so the reverse
        // order would lose a closing text that had to wait.
        if (!m_speechQueue.isEmpty())
            speak(m_speechQueue.takeFirst());
        if (m_disableAfterSpeech) {
            m_audioEnabled = false;
            m_disableAfterSpeech = false;
        }
        qDebug() << "Speech stopped...";
        break;
    case QTextToSpeech::Paused:
        qDebug() << "Speech paused...";
        break;
    default:
        qDebug() << "Speech error!";
        break;
    }
}

void AudioModule::engineSelected(int index)
{
    if (index < 0 || index >= m_engineNames.size()) {
        qDebug() << "AudioModule: engine index out of range" << index;
        return;
    }
    const QString name = m_engineNames.at(index);
    delete m_speech;
    m_speech = SpeechEngine::create(name, this);
    m_locales = m_speech->availableLocales();
    for (const QLocale &locale : qAsConst(m_locales))
        qDebug().noquote() << QString("locales >> %1 (%2)")
                        .arg(QLocale::languageToString(locale.language()),
                             QLocale::countryToString(locale.country()));
    connect(m_speech, &SpeechEngine::stateChanged, this,
            [this](int s) { stateChanged(static_cast<QTextToSpeech::State>(s)); });
    connect(m_speech, &SpeechEngine::localeChanged, this, &AudioModule::localeChanged);
    localeChanged();
    if (languageSelected(0)) {
        if (!m_voices.isEmpty())
            m_speech->setVoice(m_voices.first());
        m_speech->setRate(0.0);
        m_speech->setPitch(0.0);
        m_speech->setVolume(1.0);
    }
}

bool AudioModule::languageSelected(int language)
{
    if (language < 0 || language >= m_locales.size())
        return false;
    m_speech->setLocale(m_locales.at(language));
    m_isVoiceSelected = true;
    return true;
}

void AudioModule::voiceSelected(int index)
{
    if (index < 0 || index >= m_voices.size()) {
        qDebug() << "AudioModule: voice index out of range" << index;
        return;
    }
    m_speech->setVoice(m_voices.at(index));
}

// voiceSelected() indexes the list reloaded here, so an index taken before a locale change may
// mean another voice afterwards.
void AudioModule::localeChanged()
{
    m_voices = m_speech->availableVoices();
    for (const QVoice &voice : qAsConst(m_voices))
        qDebug().noquote() << QString("Locale >> %1 - %2 - %3")
                        .arg(voice.name(), QVoice::genderName(voice.gender()), QVoice::ageName(voice.age()));
}

void AudioModule::setOnFlyView(bool isOnFlyView)
{
    qDebug() << "setOnFlyView " << (isOnFlyView ? "true" : "false");
}

// Also cancels a switch-off still pending from speak(text, false), which would otherwise silence
// announcements at the next Ready.
void AudioModule::enableAnnouncements()
{
    m_disableAfterSpeech = false;
    m_audioEnabled = true;
}

void AudioModule::disableAnnouncements()
{
    m_audioEnabled = false;
}

// "delay 1500ms" gives 1500 and sets *matched to "1500ms". Returns -1 without a match, leaving
// *matched alone, and also for a number too large for an int.
int AudioModule::findMillisecondValue(const QString &text, QString *matched) const
{
    static const QRegularExpression re(QStringLiteral("([0-9]+ms)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return -1;
    *matched = m.captured(1);
    QString digits = *matched;
    digits.chop(2);
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? value : -1;
}

QString AudioModule::prepareTextForSpeech(const QString &text)
{
    struct Row { const char *from; const char *to; };
    // Applied in this order. AUTO_RTL has to precede RTL, or it would become "AUTO_Return To
    // Launch". The loop below addresses these two rows by their positions 4 and 5, so a row
    // inserted above them means changing those numbers.
    static const Row rows[] = {
        {"ERR ", "error "}, {"ERR:", "error."}, {"POSCTL", "Position Control"},
        {"ALTCTL", "Altitude Control"}, {"AUTO_RTL", "auto Return To Launch"}, {"RTL", "Return To Launch"},
        {"ACCEL ", "accelerometer "}, {"RC_MAP_MODE_SW", "RC mode switch"}, {"REJ.", "Rejected"},
        {"WP", "way point"}, {"CMD", "command"}, {"COMPID", "component eye dee"},
        {" params ", " parameters "}, {" id ", " eye dee "}, {" ADSB ", " Hey Dee Ess Bee "},
        {" EKF ", " Eee Kay Eff "}, {"PREARM", "pre arm"}, {"PITOT", "pee toe"},
    };
    QString copy = text;
    bool autoRtlFound = false;
    for (int i = 0; i < int(sizeof(rows) / sizeof(rows[0])); ++i) {
        const QString from = QString::fromLatin1(rows[i].from);
        if (i == 5 && autoRtlFound)
            continue;
        if (copy.contains(from, Qt::CaseInsensitive)) {
            copy.replace(from, QString::fromLatin1(rows[i].to), Qt::CaseInsensitive);
            if (i == 4)
                autoRtlFound = true;
        }
    }

    static const QRegularExpression negative(QStringLiteral("(-)[0-9]*\\.?[0-9]"));
    static const QRegularExpression decimal(QStringLiteral("([0-9]+)(\\.)([0-9]+)"));
    static const QRegularExpression meters(QStringLiteral("[0-9]*\\.?[0-9]\\s?(m)([^A-Za-z]|$)"));
    // Untranslated, "-12.5m" becomes " negative 12.5m", then " negative 12 point 5m", then "
    // negative 12 point 5 meters". The last pattern wants no letter after the m, which leaves
    // "1500ms" whole for the step below.
    replaceRepeatedly(copy, negative, 1, tr(" negative "));
    replaceRepeatedly(copy, decimal, 2, tr(" point "));
    replaceRepeatedly(copy, meters, 1, tr(" meters"));

    QString matched;
    const int ms = findMillisecondValue(text, &matched);
    // Up to 1000 ms the digits stay, as they do for -1. Above that, the rest is cut to full
    // seconds: 1500 gives "1 second", 120000 "2 minutes", 125000 "2 minutes and 5 seconds".
    if (ms > 1000) {
        QString duration;
        if (ms < 60000) {
            const int s = ms / 1000;
            duration = QStringLiteral("%1 second%2").arg(s).arg(s == 1 ? QString() : QStringLiteral("s"));
        } else {
            const int m = ms / 60000;
            const int s = (ms % 60000) / 1000;
            if (s == 0)
                duration = QStringLiteral("%1 minute%2").arg(m).arg(m == 1 ? QString() : QStringLiteral("s"));
            else
                duration = QStringLiteral("%1 minute%2 and %3 second%4")
                               .arg(m)
                               .arg(m == 1 ? QString() : QStringLiteral("s"))
                               .arg(s)
                               .arg(s == 1 ? QString() : QStringLiteral("s"));
        }
        copy.replace(matched, duration, Qt::CaseSensitive);
    }
    return copy;
}
