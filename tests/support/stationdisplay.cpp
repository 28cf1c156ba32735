/*
 * Runs the station program on a private virtual X display and operates it from outside, as a user
 * would. The order is start for the display, then startStation, then input and waiting. Input goes
 * through short xdotool runs that share the display name found by start, and the station's log is
 * gathered in one buffer that waitForOutput searches and saveArtifacts writes out.
 */
#include "stationdisplay.h"

#include "cloudfake.h"

#include <cstdlib>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QStandardPaths>
#include <QTest>
#include <QtDebug>

StationDisplay::~StationDisplay()
{
    // The station is a client of the display, so it ends first; otherwise it would lose its X
    // connection while running.
    stop(m_station);
    stop(m_xvfb);
}

void StationDisplay::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // A process that ignores the polite request for three seconds is killed, and the second wait
    // reaps it.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Unavailable means this machine gives no virtual display; Failed means Xvfb is present but its
// companion tools are missing or the display does not respond. In both cases m_why holds the
// reason.
StationDisplay::Start StationDisplay::start(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_why = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
        return Start::Unavailable;
    }
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    m_import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (m_xdotool.isEmpty() || m_import.isEmpty()) {
        m_why = QStringLiteral("xdotool or ImageMagick's import is missing although Xvfb is there (scripts/setup installs them)");
        return Start::Failed;
    }
    // The server picks a free display itself and reports its number on the given descriptor.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is standard output, which separate channels keep free of error text. Each
    // xdotool run is an X client that soon disconnects; -noreset stops the server from resetting
    // when the last one leaves.
    m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb.waitForStarted(5000)) {
        m_why = QStringLiteral("Xvfb does not start here");
        return Start::Unavailable;
    }
    QDeadlineTimer deadline(10000);
    QByteArray number;
    // The number can arrive in pieces, so only the newline proves it complete: "9" followed by
    // "9\n" becomes display ":99". The loop also ends early if the server exits.
    while (!number.contains('\n') && !deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_why = QStringLiteral("Xvfb gave no display: %1").arg(QString::fromLocal8Bit(m_xvfb.readAllStandardError()));
        return Start::Unavailable;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!tool(m_xdotool, {QStringLiteral("getdisplaygeometry")})) {
        m_why = QStringLiteral("the display does not answer");
        return Start::Failed;
    }
    return Start::Ready;
}

bool StationDisplay::startStation(const QString &program)
{
    // The station's cloud requests (the start-up tracking call among them) go to a loopback port
    // that nothing listens on, unless the run pointed them elsewhere on loopback itself.
    {
        QSettings cloud(QStringLiteral("zorv"), QStringLiteral("quillmoor"));
        cloud.beginGroup(QStringLiteral("ServerConfiguration"));
        // The host key alone decides: when it is absent, scheme, host and port are written
        // together.
        if (!cloud.contains(QStringLiteral("apiHost"))) {
            QTcpServer probe;
            // Port 0 lets the system pick a free port, which is closed again so that connections
            // are refused. Port 1 is the fallback when listening fails.
            const quint16 port = probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 1;
            probe.close();
            cloud.setValue(QStringLiteral("scheme"), QStringLiteral("http://"));
            cloud.setValue(QStringLiteral("apiHost"), QStringLiteral("127.0.0.1"));
            cloud.setValue(QStringLiteral("apiPort"), port);
        }
        cloud.endGroup();
        // The dashboard's connectivity probe and weather request stay on this machine too.
        const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(CloudFake::closedPort());
        // The group is closed by now, so these keys are full paths from the settings root.
        if (!cloud.contains(QStringLiteral("NetConnectivity/probeUrl")))
            cloud.setValue(QStringLiteral("NetConnectivity/probeUrl"), closed + QLatin1Char('/'));
        if (!cloud.contains(QStringLiteral("WeatherForcast/baseUrl")))
            cloud.setValue(QStringLiteral("WeatherForcast/baseUrl"), closed);
        // The station is a separate process, so the values must reach storage before it starts.
        cloud.sync();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A backend chosen for the test process must not carry over to the station.
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // The station is quiet by default; the run reads its page and link lines.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("default.debug=true;qml.debug=true;qml.info=true;vantrel.*=true"));
    m_station.setProcessEnvironment(env);
    // Both streams arrive in one, so a wait finds a line whichever stream carried it.
    m_station.setProcessChannelMode(QProcess::MergedChannels);
    m_station.start(program, QStringList());
    if (!m_station.waitForStarted(5000)) {
        m_why = m_station.errorString();
        return false;
    }
    return true;
}

bool StationDisplay::tool(const QString &program, const QStringList &arguments, QByteArray *output, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // This is also false when the program could not start; the kill then has nothing to do.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // Output is handed over even when the exit code then makes the result false.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool StationDisplay::key(const QString &keys)
{
    // Spaces separate key strokes: "ctrl+a Return" becomes two arguments, pressed one after the
    // other.
    return tool(m_xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
                               + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool StationDisplay::type(const QString &text)
{
    return tool(m_xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

bool StationDisplay::click(qulonglong window, int x, int y)
{
    // The coordinates count from the window's top left corner, and one run both moves and clicks.
    return tool(m_xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool StationDisplay::clickScreen(int x, int y)
{
    return tool(m_xdotool, {QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"),
                            QStringLiteral("1")});
}

qulonglong StationDisplay::focusWindow(const QString &title, qulonglong other, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QByteArray ids;
        // The result is ignored because a search without a match just leaves no ids, and the loop
        // tries again.
        tool(m_xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title}, &ids,
             3000);
        for (const QByteArray &line : ids.split('\n')) {
            bool ok = false;
            const qulonglong id = line.trimmed().toULongLong(&ok);
            // The empty piece after the last newline fails the number conversion. Passing a known
            // window as `other` keeps it from being chosen when both titles match.
            if (ok && id != other
                && tool(m_xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)}))
                return id;
        }
        QTest::qWait(200);
    }
    return 0;
}

QString StationDisplay::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    // Each line is looked at once: a later wait never matches a line an earlier one passed.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        m_output += m_station.readAll();
        int newline;
        // Only finished lines are matched. With "ab\ncd" buffered, "ab" is examined and m_scanned
        // becomes 3; "cd" waits for its newline.
        while ((newline = m_output.indexOf('\n', m_scanned)) >= 0) {
            const QString line = QString::fromLocal8Bit(m_output.mid(m_scanned, newline - m_scanned));
            m_scanned = newline + 1;
            if (pattern.match(line).hasMatch())
                return line;
        }
        // Checked after the scan, so lines already buffered are examined even with a zero timeout
        // or a station that has just exited.
        if (deadline.hasExpired() || m_station.state() != QProcess::Running)
            return QString();
        QTest::qWait(50);
    }
}

void StationDisplay::saveArtifacts(const QString &folder, const QString &name)
{
    const QString shot = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    // Removing the old picture keeps a failed capture from leaving an earlier run's image under
    // this name.
    QFile::remove(shot);
    if (!tool(m_import, {QStringLiteral("-window"), QStringLiteral("root"), shot}))
        qWarning() << "e2e: no screenshot taken";
    QFile log(folder + QLatin1Char('/') + name + QStringLiteral(".log"));
    // Scanned lines stay in the buffer, so the log includes those that earlier waits passed.
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(m_output);
    qInfo() << "e2e: screenshot and station output in" << folder;
}
