#ifndef OFFLINELOGHANDLER_H
#define OFFLINELOGHANDLER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFile;
class QNetworkReply;

// Uploads the flight logs that were written while the cloud did not register the flight
// ("offline_" files in the workspace), one after another. A log the cloud accepts loses its
// "offline_" prefix so that the next run does not send it again.
class OfflineLogHandler : public QObject
{
    Q_OBJECT
public:
    static OfflineLogHandler *getInstance();

    // A run lasts from uploadOfflineLogFile until its list is done.
    bool isRunning() const { return m_running; }
    QStringList fileList() const { return m_fileList; }
    QString currentFile() const { return m_currentFile; }
    // Why the last run stopped before its list was done ("The server did not answer."); empty
    // when it went through.
    Q_INVOKABLE QString lastRunProblem() const { return m_lastRunProblem; }

signals:
    // After each file of a run: the logs still named "offline_" in the workspace.
    void offlineCountChanged(int count);
    void runFinished();

public slots:
    void uploadOfflineLogFile(QString fileName);
    int getOfflineFileCount();
    void uploadSinlgeLogFile(QString fileName);
    void handleFileUploadResponse(QNetworkReply *reply);
    void sendNexLogTimeout();

private:
    explicit OfflineLogHandler(QObject *parent = nullptr);
    Q_DISABLE_COPY(OfflineLogHandler)

    static QStringList scanWorkspace();
    void uploadFile(QString fileName);
    bool post(const QString &fileName);
    void finishCurrent();
    void endRun();
    static bool renameAccepted(const QString &path);

    QStringList m_fileList;
    QString m_currentFile;
    QPointer<QFile> m_bodyFile;
    QPointer<QNetworkReply> m_reply;
    QTimer m_nextFileTimer;
    bool m_running = false;
    QString m_lastRunProblem;
};

#endif // OFFLINELOGHANDLER_H
