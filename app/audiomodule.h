#ifndef AUDIOMODULE_H
#define AUDIOMODULE_H

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QTextToSpeech>
#include <QVector>
#include <QVoice>

class SpeechEngine;

// Spoken announcements: a short queue in front of the speech engine, switched on and off by the user.
class AudioModule : public QObject
{
    Q_OBJECT
public:
    static AudioModule *getInstance();

    QString prepareTextForSpeech(const QString &text);
    void enableAnnouncements();
    void disableAnnouncements();

    // Test seam: puts another engine in place of the current one (the module takes ownership).
    QStringList speechQueue() const { return m_speechQueue; }
    bool audioEnabled() const { return m_audioEnabled; }
    bool isVoiceSelected() const { return m_isVoiceSelected; }

public slots:
    void speak(QString plainText);
    void speak(QString plainText, bool enableDisable);
    void stop();
    void turnAudioOnOff(bool turnOnOff);
    bool getAudioStatus();
    void setRate(int rate);
    void setPitch(int pitch);
    void setVolume(int volume);
    void stateChanged(QTextToSpeech::State state);
    void engineSelected(int index);
    bool languageSelected(int language);
    void voiceSelected(int index);
    void localeChanged();
    void setOnFlyView(bool isOnFlyView);

private:
    explicit AudioModule(QObject *parent = nullptr);
    void connectEngine();
    void sayOrQueue(const QString &text);
    int findMillisecondValue(const QString &text, QString *matched) const;

    SpeechEngine *m_speech = nullptr;
    bool m_audioEnabled = false;
    bool m_disableAfterSpeech = false;
    bool m_isEnabled = false;
    bool m_isVoiceSelected = false;
    QVector<QVoice> m_voices;
    QVector<QLocale> m_locales;
    QStringList m_engineNames;
    QStringList m_speechQueue;
};

#endif // AUDIOMODULE_H
