#ifndef STATIONDISPLAY_H
#define STATIONDISPLAY_H

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// An X display of its own (Xvfb) with the station program in it, driven by xdotool and pictured
// by ImageMagick's import, for end-to-end runs: the operator's keys and clicks go to the window,
// the program's output is collected and searched, screenshots go next to that output.
class StationDisplay
{
public:
    enum class Start { Ready, Unavailable, Failed };

    StationDisplay() = default;
    ~StationDisplay();
    StationDisplay(const StationDisplay &) = delete;
    StationDisplay &operator=(const StationDisplay &) = delete;

    // Starts the display server; Unavailable when Xvfb is not installed or does not start here
    // (the run is skipped), Failed when the tools beside it are missing. why() says which.
    Start start(int width = 1280, int height = 800);
    QString why() const { return m_why; }
    QString display() const { return m_display; }

    // Starts the program on the display with its debug output on; false when it does not start.
    bool startStation(const QString &program);
    bool stationRunning() const { return m_station.state() == QProcess::Running; }

    // Runs a helper tool against the display; true when it exits with 0.
    bool tool(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
              int timeoutMs = 10000);
    // Key names separated by blanks, pressed one after the other.
    bool key(const QString &keys);
    bool type(const QString &text);
    // Clicks the window at a point of its own.
    bool click(qulonglong window, int x, int y);
    // Clicks the screen at a point.
    bool clickScreen(int x, int y);
    // The visible window with this title other than `other`, focused for the keyboard; 0 when none appears.
    qulonglong focusWindow(const QString &title, qulonglong other, int timeoutMs);

    // Waits until the program printed a line that matches; returns the line (empty: none in time).
    QString waitForOutput(const QRegularExpression &pattern, int timeoutMs);
    QString output() const { return QString::fromLocal8Bit(m_output); }
    // A screenshot "<name>.png" and the output so far "<name>.log" in the folder.
    void saveArtifacts(const QString &folder, const QString &name);

private:
    static void stop(QProcess &process);

    QString m_xdotool;
    QString m_import;
    QProcess m_xvfb;
    QProcess m_station;
    QString m_display;
    QString m_why;
    QByteArray m_output;
    int m_scanned = 0;
};

#endif // STATIONDISPLAY_H
