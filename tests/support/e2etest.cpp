/*
 * Runs the station program on a virtual X display and drives it with synthetic input.
 * startDisplay() has to succeed first, because it finds the helper tools and sets the display
 * number that startStation() and tool() put into the environment. Keys, clicks, window searches
 * and screenshots go through tool(), one short-lived process per call, while waitForOutput()
 * gathers the station's output in m_output for matching and for the saved log. stopAll() ends both
 * long-running processes.
 */
#include "e2etest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char kWindowTitle[] = "Vantrel Ground Control Station";

} // namespace

// Returns an empty string on success and a reason otherwise. *skip follows the step being tried:
// an Xvfb that is missing or does not come up skips the test, while a missing helper tool, an
// output directory that cannot be made or a display that does not answer fails it.
QString E2eTest::startDisplay(const QString &outputDir, bool *skip)
{
    *skip = true;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
    *skip = false;
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    m_import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (m_xdotool.isEmpty())
        return QStringLiteral("xdotool is missing although Xvfb is there (scripts/setup installs both)");
    if (m_import.isEmpty())
        return QStringLiteral("ImageMagick's import is missing (scripts/setup installs it)");
    m_outputDir = outputDir;
    if (!QDir().mkpath(m_outputDir))
        return QStringLiteral("cannot make ") + m_outputDir;

    // The server picks a free display itself and reports its number on the given descriptor.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    // Descriptor 1 is the server's standard output, so the channels stay separate to keep error
    // text out of the number. -noreset stops the server from resetting when its last client
    // leaves, as a finished xdotool call may be.
    m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset")});
    *skip = true;
    if (!m_xvfb.waitForStarted(5000))
        return QStringLiteral("Xvfb does not start here");
    QDeadlineTimer deadline(10000);
    QByteArray number;
    // The number may arrive in pieces, so reading goes on until the newline shows that it is
    // complete.
    while (!number.contains('\n') && !deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return QStringLiteral("Xvfb gave no display: %1").arg(QString::fromLocal8Bit(m_xvfb.readAllStandardError()));
    *skip = false;
    // Output of 7 and a newline becomes :7. It must be set before tool() runs, which passes
    // m_display on.
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!tool(m_xdotool, {QStringLiteral("getdisplaygeometry")}))
        return QStringLiteral("the display does not answer");
    return QString();
}

bool E2eTest::startStation(const QString &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // The station is quiet by default; the runs read its page and link lines.
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("default.debug=true;qml.debug=true;qml.info=true;vantrel.*=true"));
    m_station.setProcessEnvironment(env);
    m_station.setProcessChannelMode(QProcess::MergedChannels);
    m_station.start(program, QStringList());
    return m_station.waitForStarted(5000);
}

void E2eTest::stopAll()
{
    // The station goes first so that its display is still there while it shuts down. A process
    // that is not running is skipped, so this may be called at any stage.
    for (QProcess *process : {&m_station, &m_xvfb}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

bool E2eTest::key(const QString &keys)
{
    return tool(m_xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
                               + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool E2eTest::type(const QString &text)
{
    return tool(m_xdotool, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

bool E2eTest::click(int x, int y)
{
    return tool(m_xdotool, {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                            QStringLiteral("click"), QStringLiteral("1")});
}

bool E2eTest::click(qulonglong window, int x, int y)
{
    return tool(m_xdotool, {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                            QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

bool E2eTest::tool(const QString &program, const QStringList &arguments, QByteArray *output,
                               int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // This is also false when the program could not be started. *output stays untouched then,
    // whereas a program that ends with a non-zero code still has its output stored.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

qulonglong E2eTest::focusStationWindow(qulonglong other, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QByteArray ids;
        tool(m_xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QString::fromLatin1(kWindowTitle)}, &ids, 3000);
        // The search prints one id per line; the empty piece after the last newline fails the
        // conversion and is passed over. Skipping `other` lets a caller wait for a second window.
        for (const QByteArray &line : ids.split('\n')) {
            bool ok = false;
            const qulonglong id = line.trimmed().toULongLong(&ok);
            if (ok && id != other
                && tool(m_xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(id)}))
                return id;
        }
        QTest::qWait(200);
    }
    return 0;
}

// Each call scans m_output from its beginning, so a line collected by an earlier call can match
// again.
QString E2eTest::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    int scanned = 0;
    QByteArray pending;
    do {
        m_output += m_station.readAll();
        const int end = m_output.lastIndexOf('\n');
        // Only whole lines are tested here. With "ab", a newline and "cd", the newline is at 2, so
        // "ab" is tested, scanned becomes 3 and "cd" waits for its end.
        if (end >= scanned) {
            const QStringList lines = QString::fromLocal8Bit(m_output.mid(scanned, end - scanned + 1)).split(QLatin1Char('\n'));
            scanned = end + 1;
            for (const QString &line : lines) {
                if (pattern.match(line).hasMatch())
                    return line;
            }
        }
        QTest::qWait(50);
    } while (!deadline.hasExpired() && m_station.state() == QProcess::Running);
    // After the deadline or the station's exit, the rest is read and its last line is tested even
    // without a newline.
    m_output += m_station.readAll();
    for (const QString &line : QString::fromLocal8Bit(m_output.mid(scanned)).split(QLatin1Char('\n'))) {
        if (pattern.match(line).hasMatch())
            return line;
    }
    return QString();
}

void E2eTest::saveArtifacts(const QString &name)
{
    const QString shot = m_outputDir + QLatin1Char('/') + name + QStringLiteral(".png");
    // An old picture would otherwise pass for the new one if the capture fails.
    QFile::remove(shot);
    if (!tool(m_import, {QStringLiteral("-window"), QStringLiteral("root"), shot}))
        qWarning() << "e2e: no screenshot taken";
    QFile log(m_outputDir + QLatin1Char('/') + name + QStringLiteral(".log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        log.write(m_output);
    qInfo() << "e2e: screenshot and station output in" << m_outputDir;
}
