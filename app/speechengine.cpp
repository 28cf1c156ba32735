/*
 * Puts speech output behind a replaceable interface: create() asks the installed factory for an
 * engine and otherwise builds the Qt one. The Qt engine passes its calls straight to the
 * QTextToSpeech it owns and re-emits that object's state and locale signals as its own. Setting a
 * factory affects later create() calls, not engines that already exist.
 */
#include "app/speechengine.h"

#include <QTextToSpeech>

namespace {
// The function-local static is built on first use, so setFactory() works even during static
// initialisation elsewhere.
SpeechEngine::Factory &factoryRef()
{
    static SpeechEngine::Factory factory;
    return factory;
}
} // namespace

SpeechEngine *SpeechEngine::create(const QString &engineName, QObject *parent)
{
    // An empty std::function tests false, so setFactory(nullptr) brings the Qt engine back.
    if (factoryRef())
        return factoryRef()(engineName, parent);
    return new QtSpeechEngine(engineName, parent);
}

void SpeechEngine::setFactory(Factory factory)
{
    factoryRef() = std::move(factory);
}

QtSpeechEngine::QtSpeechEngine(const QString &engineName, QObject *parent)
    : SpeechEngine(parent)
    , m_tts(engineName.isEmpty() || engineName == QLatin1String("default")
                ? new QTextToSpeech(this)
                : new QTextToSpeech(engineName, this))
{
    connect(m_tts, &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State s) { emit stateChanged(static_cast<int>(s)); });
    connect(m_tts, &QTextToSpeech::localeChanged, this, [this](const QLocale &) { emit localeChanged(); });
}

SpeechEngine::State QtSpeechEngine::state() const
{
    return static_cast<State>(m_tts->state());
}

void QtSpeechEngine::say(const QString &text) { m_tts->say(text); }
void QtSpeechEngine::stop() { m_tts->stop(); }
void QtSpeechEngine::setRate(double rate) { m_tts->setRate(rate); }
void QtSpeechEngine::setPitch(double pitch) { m_tts->setPitch(pitch); }
void QtSpeechEngine::setVolume(double volume) { m_tts->setVolume(volume); }
QVector<QLocale> QtSpeechEngine::availableLocales() const { return m_tts->availableLocales(); }
void QtSpeechEngine::setLocale(const QLocale &locale) { m_tts->setLocale(locale); }
QVector<QVoice> QtSpeechEngine::availableVoices() const { return m_tts->availableVoices(); }
void QtSpeechEngine::setVoice(const QVoice &voice) { m_tts->setVoice(voice); }
