#ifndef FAKESPEECHENGINE_H
#define FAKESPEECHENGINE_H

#include "app/speechengine.h"

#include <QStringList>

// Records what would be spoken; the test drives the engine's state by hand.
class FakeSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    explicit FakeSpeechEngine(QObject *parent = nullptr) : SpeechEngine(parent) {}

    State state() const override { return m_state; }
    void say(const QString &text) override { spoken.append(text); }
    void stop() override { ++stopCalls; }
    void setRate(double r) override { rate = r; }
    void setPitch(double p) override { pitch = p; }
    void setVolume(double v) override { volume = v; }
    QVector<QLocale> availableLocales() const override { return locales; }
    void setLocale(const QLocale &l) override { locale = l; }
    QVector<QVoice> availableVoices() const override { return {}; }
    void setVoice(const QVoice &) override { ++voiceCalls; }

    // Changes the state and reports it as the real engine would.
    void report(State s)
    {
        m_state = s;
        emit stateChanged(int(s));
    }
    void setStateSilently(State s) { m_state = s; }
    // Back to a fresh engine's record, for a test that reuses the one its factory built.
    void reset()
    {
        spoken.clear();
        stopCalls = 0;
        voiceCalls = 0;
        rate = pitch = volume = -1;
        locales.clear();
        locale = QLocale();
        m_state = Ready;
    }

    QStringList spoken;
    int stopCalls = 0;
    int voiceCalls = 0;
    double rate = -1, pitch = -1, volume = -1;
    QVector<QLocale> locales;
    QLocale locale;

private:
    State m_state = Ready;
};

// Makes every speech engine the station builds from now on a FakeSpeechEngine, the last one built
// kept in `latest` (a plain or guarded pointer), null until the audio module builds one.
template <typename Pointer>
void useFakeSpeech(Pointer *latest)
{
    SpeechEngine::setFactory([latest](const QString &, QObject *parent) {
        auto *engine = new FakeSpeechEngine(parent);
        *latest = engine;
        return engine;
    });
}

#endif // FAKESPEECHENGINE_H
