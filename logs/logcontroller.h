#ifndef LOGCONTROLLER_H
#define LOGCONTROLLER_H

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QUrl>

// Shows the text of a local file in a page's text item. Each page that declares one owns it.
class LogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *textConsole READ textConsole WRITE setTextConsole NOTIFY textConsoleChanged)
    Q_PROPERTY(QQuickItem *textConsoleNpntLogs READ textConsoleNpntLogs WRITE setTextConsoleNpntLogs NOTIFY
                   textConsoleNpntLogsChanged)

public:
    explicit LogController(QObject *parent = nullptr);
    ~LogController() override;

    QQuickItem *textConsole() const { return m_textConsole; }
    void setTextConsole(QQuickItem *item);
    QQuickItem *textConsoleNpntLogs() const { return m_textConsoleNpntLogs; }
    void setTextConsoleNpntLogs(QQuickItem *item);

    // The station's text logs present in the working directory, in this order: the NPNT log
    // "logfile.json", the application log "VantrelLogs.txt" and the notification trace
    // "logfile.txt". Only these are offered: the other files there hold settings and sign-in data.
    Q_INVOKABLE QStringList logFileNames() const;

public slots:
    // Puts the file's text (up to a first zero byte) into textConsoleNpntLogs; a missing file is
    // created empty.
    void showNPNTLogs(QUrl logUrl);

signals:
    void textConsoleChanged();
    void textConsoleNpntLogsChanged();

private:
    QQuickItem *m_placeholder = nullptr;
    QPointer<QQuickItem> m_textConsole;
    QPointer<QQuickItem> m_textConsoleNpntLogs;
};

#endif // LOGCONTROLLER_H
