// Harness of the end-to-end tests: an X display of its own (Xvfb), the station program on it, synthetic
// keys and clicks (xdotool), the station's output and screenshots (ImageMagick) kept with the test output.
#ifndef E2ETEST_H
#define E2ETEST_H

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A step that must succeed; on failure a screenshot and the station's output are kept under `shot`.
#define E2E_STEP(condition, shot, what)                                                                  \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            saveArtifacts(QStringLiteral(shot));                                                         \
            QFAIL(qPrintable(QStringLiteral(what) + QStringLiteral("\n--- station output ---\n")       \
                             + stationOutput().right(4000)));                                            \
        }                                                                                                \
    } while (false)

// Starts the test's display in initTestCase; skips the test where the machine has none.
#define E2E_START_DISPLAY(outputDir)                                                                     \
    do {                                                                                                 \
        bool skip_ = false;                                                                              \
        const QString why_ = startDisplay(outputDir, &skip_);                                            \
        if (skip_)                                                                                       \
            QSKIP(qPrintable(why_));                                                                     \
        QVERIFY2(why_.isEmpty(), qPrintable(why_));                                                      \
    } while (false)

class E2eTest : public QObject
{
    Q_OBJECT
protected:
    // Starts the display; empty when it runs, otherwise why not. *skip: the machine lacks the tools.
    QString startDisplay(const QString &outputDir, bool *skip);
    // Starts the station program on the display with its page and link lines in its output.
    bool startStation(const QString &program);
    // Ends the station and the display.
    void stopAll();
    // Runs a helper tool against the test's display; true when it exits with 0.
    bool tool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
              int timeoutMs = 10000);
    // Key names separated by blanks, pressed one after the other.
    bool key(const QString &keys);
    bool type(const QString &text);
    // Clicks the window at a point of its own (the menu button, say).
    bool click(qulonglong window, int x, int y);
    // A left click at a point of the screen (the station's pages fill the 1280x800 screen).
    bool click(int x, int y);
    // The visible window with the program's title, focused for the keyboard; 0 when none appears.
    qulonglong focusStationWindow(qulonglong other, int timeoutMs);
    // Waits until the station printed a line that matches; returns the line.
    QString waitForOutput(const QRegularExpression &pattern, int timeoutMs);
    QString stationOutput() const { return QString::fromLocal8Bit(m_output); }
    void saveArtifacts(const QString &name);

    QString m_xdotool;
    QString m_import;
    QProcess m_xvfb;
    QProcess m_station;
    QString m_display;
    QByteArray m_output;
    QString m_outputDir;
};

#endif // E2ETEST_H
