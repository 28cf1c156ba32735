/*
 * Loads a log file's text into a text item that the page hands over, and lists which known logs
 * exist. The page has to set textConsoleNpntLogs before showNPNTLogs, or the text is read but not
 * shown.
 */
#include "logs/logcontroller.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

LogController::LogController(QObject *parent) : QObject(parent), m_placeholder(new QQuickItem())
{
    // Keeps textConsole non-null until a page sets its own item.
    m_textConsole = m_placeholder;
}

LogController::~LogController()
{
    // The placeholder was created without a parent, so nothing else deletes it.
    delete m_placeholder;
}

void LogController::setTextConsole(QQuickItem *item)
{
    if (m_textConsole == item)
        return;
    m_textConsole = item;
    emit textConsoleChanged();
}

void LogController::setTextConsoleNpntLogs(QQuickItem *item)
{
    if (m_textConsoleNpntLogs == item)
        return;
    m_textConsoleNpntLogs = item;
    emit textConsoleNpntLogsChanged();
}

void LogController::showNPNTLogs(QUrl logUrl)
{
    // A plain name stays a name in the working directory; a file URL names its local file.
    const QString path = logUrl.isLocalFile() ? logUrl.toLocalFile() : logUrl.toString();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadWrite))
        bytes = file.readAll();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // The pointer turns null by itself when the page destroys its item.
    if (m_textConsoleNpntLogs)
        m_textConsoleNpntLogs->setProperty("text", QString::fromUtf8(bytes));
    file.close();
}

QStringList LogController::logFileNames() const
{
    static const QStringList known{QStringLiteral("logfile.json"), QStringLiteral("VantrelLogs.txt"),
                                   QStringLiteral("logfile.txt")};
    QStringList present;
    for (const QString &name : known) {
        // Relative names resolve against the working directory at each call.
        if (QFileInfo(name).isFile())
            present.append(name);
    }
    return present;
}
