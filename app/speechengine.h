#ifndef SPEECHENGINE_H
#define SPEECHENGINE_H

#include <QLocale>
#include <QObject>
#include <QString>
#include <QVector>
#include <QVoice>
#include <functional>

class QTextToSpeech;

// The few speech operations the announcements need; the real one is Qt TextToSpeech,
// tests use a fake because a headless machine has no speech daemon.
class SpeechEngine : public QObject
{
    Q_OBJECT
public:
    // Numbered as QTextToSpeech::State.
    enum State { Ready = 0, Speaking = 1, Paused = 2, BackendError = 3 };

    explicit SpeechEngine(QObject *parent = nullptr) : QObject(parent) {}
    ~SpeechEngine() override = default;

    virtual State state() const = 0;
    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;
    virtual void setRate(double rate) = 0;
    virtual void setPitch(double pitch) = 0;
    virtual void setVolume(double volume) = 0;
    virtual QVector<QLocale> availableLocales() const = 0;
    virtual void setLocale(const QLocale &locale) = 0;
    virtual QVector<QVoice> availableVoices() const = 0;
    virtual void setVoice(const QVoice &voice) = 0;

    // Creates an engine by name ("default" or empty: the platform's default), owned by parent.
    using Factory = std::function<SpeechEngine *(const QString &engineName, QObject *parent)>;
    static SpeechEngine *create(const QString &engineName, QObject *parent);
    static void setFactory(Factory factory);

signals:
    void stateChanged(int state);
    void localeChanged();
};

class QtSpeechEngine : public SpeechEngine
{
    Q_OBJECT
public:
    QtSpeechEngine(const QString &engineName, QObject *parent);

    State state() const override;
    void say(const QString &text) override;
    void stop() override;
    void setRate(double rate) override;
    void setPitch(double pitch) override;
    void setVolume(double volume) override;
    QVector<QLocale> availableLocales() const override;
    void setLocale(const QLocale &locale) override;
    QVector<QVoice> availableVoices() const override;
    void setVoice(const QVoice &voice) override;

private:
    QTextToSpeech *m_tts;
};

#endif // SPEECHENGINE_H
