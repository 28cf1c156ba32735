/*
 * Tests AudioModule's speech on a fake engine that records what it is told to say. initTestCase()
 * installs the fake before the first module() call, and init() brings the shared singleton back to
 * off, with an empty queue, before each test. The tests then steer the engine by hand:
 * setStateSilently() sets the state that the next speak() meets, while report() makes the module
 * react and say queued text.
 */
#include "app/audiomodule.h"
#include "app/speechengine.h"
#include "fakespeechengine.h"

#include <QCoreApplication>
#include <QSettings>
#include <QPointer>
#include <QtTest>

class TstAudioModule : public QObject
{
    Q_OBJECT
private:
    // The engine the module built through the factory (the one speech seam).
    QPointer<FakeSpeechEngine> m_engine;
    AudioModule *module() { return AudioModule::getInstance(); }

private slots:
    void initTestCase()
    {
        // A default-built QSettings finds its store by this name, so it is set before the module
        // is created.
        QCoreApplication::setOrganizationName("zorv");
        // Must come before module(): the singleton is built once, and the factory has to hand it
        // the fake by then.
        useFakeSpeech(&m_engine);
        module();
        QVERIFY(m_engine);
    }

    void init()
    {
        QVERIFY(m_engine);
        m_engine->reset();
        module()->turnAudioOnOff(false);
        // The singleton outlives each test: drain what an earlier test left queued.
        while (!module()->speechQueue().isEmpty())
            m_engine->report(SpeechEngine::Ready);
        // Cleared last, because the reports in the loop above can make the engine say queued
        // texts.
        m_engine->spoken.clear();
    }

    void storedSwitchOffSilencesBothOverloads()
    {
        module()->speak("Drone Connected");
        QVERIFY(m_engine->spoken.isEmpty());
        // The voice flag is cleared by the switch, so the two-argument form stops before anything.
        module()->speak("Loiter flight mode", true);
        QVERIFY(m_engine->spoken.isEmpty());
        QCOMPARE(module()->getAudioStatus(), false);
        QCOMPARE(QSettings().value("AudioModule/isEnabled").toBool(), false);
    }

    void turningOnSpeaksWithDefaultEngine()
    {
        module()->turnAudioOnOff(true);
        QCOMPARE(QSettings().value("AudioModule/isEnabled").toBool(), true);
        module()->speak("Drone Connected");
        module()->speak("Guided flight mode", true);
        QCOMPARE(m_engine->spoken, QStringList({"Drone Connected", "Guided flight mode"}));
    }

    void queueDropsDuplicatesAndKeepsSix()
    {
        module()->turnAudioOnOff(true);
        // While the engine is Speaking, texts queue up instead of being said.
        m_engine->setStateSilently(SpeechEngine::Speaking);
        module()->speak("a");
        module()->speak("a");
        QCOMPARE(module()->speechQueue(), QStringList({"a"}));
        // Seven different texts meet a queue of six, so "a", the oldest, drops out.
        for (const char *t : {"b", "c", "d", "e", "f", "g"})
            module()->speak(QString::fromLatin1(t));
        QCOMPARE(module()->speechQueue(), QStringList({"b", "c", "d", "e", "f", "g"}));
        QVERIFY(m_engine->spoken.isEmpty());

        // Each Ready report says the oldest queued text.
        m_engine->setStateSilently(SpeechEngine::Ready);
        m_engine->report(SpeechEngine::Ready);
        QCOMPARE(m_engine->spoken, QStringList({"b"}));
        QCOMPARE(module()->speechQueue().size(), 5);
    }

    void switchOffAfterLastText()
    {
        module()->turnAudioOnOff(true);
        m_engine->setStateSilently(SpeechEngine::Speaking);
        // This text waits in the queue only to show that the next speak() throws it away.
        module()->speak("x");
        QCOMPARE(module()->speechQueue().size(), 1);
        m_engine->setStateSilently(SpeechEngine::Ready);
        // The false form stops the engine, empties the queue and still says its own text. Audio is
        // expected to be off once the engine reports Ready after it.
        module()->speak("Disarmed", false);
        QCOMPARE(m_engine->stopCalls, 1);
        QVERIFY(module()->speechQueue().isEmpty());
        QCOMPARE(m_engine->spoken, QStringList({"Disarmed"}));

        m_engine->report(SpeechEngine::Ready);
        QCOMPARE(module()->audioEnabled(), false);
        module()->speak("ignored");
        QCOMPARE(m_engine->spoken.size(), 1);

        // The true form is heard even while audio is off and switches it on, so the plain call
        // after it speaks again.
        module()->speak("Armed", true);
        module()->speak("heard again");
        QCOMPARE(m_engine->spoken, QStringList({"Disarmed", "Armed", "heard again"}));
    }

    void outOfRangeIndexesChangeNothing()
    {
        QCOMPARE(module()->languageSelected(0), false);
        QCOMPARE(module()->languageSelected(-1), false);
        module()->voiceSelected(0);
        QCOMPARE(m_engine->voiceCalls, 0);
        module()->engineSelected(0); // no engine names: the default engine stays
        // Volume and rate use different scales: 50 and 5 both reach the engine as 0.5.
        module()->setVolume(50);
        QCOMPARE(m_engine->volume, 0.5);
        module()->setRate(5);
        QCOMPARE(m_engine->rate, 0.5);
    }

    void prepareText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("auto rtl skips plain rtl") << "Mode AUTO_RTL" << "Mode auto Return To Launch";
        QTest::newRow("plain rtl") << "rtl engaged" << "Return To Launch engaged";
        QTest::newRow("wp in any case inside a word") << "Wpnav" << "way pointnav";
        QTest::newRow("err colon") << "err:bad" << "error.bad";
        // The minus sign becomes a word with a blank on both sides, so the expected text starts
        // with a space.
        QTest::newRow("negative decimal metres") << "-2.5m away" << " negative 2 point 5 meters away";
        QTest::newRow("metres at end") << "alt 5m" << "alt 5 meters";
        // 1500 ms holds one whole second; the other 500 ms is not spoken.
        QTest::newRow("1500ms") << "wait 1500ms" << "wait 1 second";
        // 61000 ms is 61 seconds, split into 60 + 1. A whole number of minutes, as in the next
        // row, gets no seconds part.
        QTest::newRow("61000ms") << "wait 61000ms" << "wait 1 minute and 1 second";
        QTest::newRow("120000ms") << "wait 120000ms" << "wait 2 minutes";
        // Exactly 1000 is left as it stands; of the values tried here, only larger ones are
        // converted.
        QTest::newRow("1000ms stays") << "wait 1000ms" << "wait 1000ms";
        QTest::newRow("negative ms") << "-1500ms" << " negative 1 second";
        QTest::newRow("prearm ekf") << "PREARM: EKF  bad" << "pre arm: Eee Kay Eff  bad";
    }

    void prepareText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(module()->prepareTextForSpeech(input), expected);
    }
};

QTEST_GUILESS_MAIN(TstAudioModule)
#include "tst_audiomodule.moc"
