#ifndef THREADIMPL_H
#define THREADIMPL_H

#include <QByteArray>
#include <QMutex>
#include <QNetworkReply>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>

// Uploads one image as a multipart POST on its own thread and event loop. The file is streamed
// from disk by the network stack. The URL and the Authorization value are copies taken by the
// creator, so the thread reads no shared configuration. The result ("Uploaded" or
// "Uploading Failed") and the reply's status (CloudRequest::TimedOutStatus for an upload that
// stalled) leave through `uploadResult`, emitted on this thread; connect it queued.
class threadImpl : public QThread
{
    Q_OBJECT
public:
    threadImpl(int id, const QString &path, const QUrl &url, const QByteArray &authorization,
               QObject *parent = nullptr);
    ~threadImpl() override;

    int id() const { return m_id; }
    // Aborts the request (or the one about to be sent); the result is then "Uploading Failed".
    // Safe from any thread.
    void abortUpload();

public slots:
    void handleImageUploadAPIResponce(QNetworkReply *reply);
    void requestError(QNetworkReply::NetworkError err);
    void fileUploadProgress(qlonglong sent, qlonglong total);
    int getFileUploadProgress() const { return m_percent; }

signals:
    void uploadResult(int id, const QString &result, int status);
    void uploadProgressChanged(int id, int percent);

protected:
    void run() override;

private:
    const int m_id;
    const QString m_path;
    const QUrl m_url;
    const QByteArray m_authorization;
    std::atomic<int> m_percent{0};
    QMutex m_mutex;
    QNetworkReply *m_reply = nullptr; // guarded by m_mutex
    bool m_aborted = false;           // guarded by m_mutex
};

#endif // THREADIMPL_H
