/*
 * Sends one image file to a server from a worker thread and reports the outcome by signal. run()
 * builds the multipart body, posts it, publishes the reply pointer and then sits in the event
 * loop, where progress, errors and the final answer arrive. The final handler clears the pointer,
 * emits the result and quits the loop, which lets run() return. The pointer and the abort flag are
 * shared with other threads under one mutex, so an abort works both before and after the request
 * is sent.
 */
#include "camera/threadimpl.h"

#include "base/cloudrequest.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <cmath>

threadImpl::threadImpl(int id, const QString &path, const QUrl &url, const QByteArray &authorization,
                       QObject *parent)
    : QThread(parent), m_id(id), m_path(path), m_url(url), m_authorization(authorization)
{
    qDebug() << "path=" << path << "id=" << id;
}

threadImpl::~threadImpl()
{
    // The abort must come before the wait, which blocks until run() has returned. Without it the
    // destructor would sit through the rest of the upload.
    abortUpload();
    wait();
}

void threadImpl::abortUpload()
{
    QMutexLocker lock(&m_mutex);
    m_aborted = true;
    // The reply belongs to the worker thread, so the abort is queued to run in that thread's event
    // loop. With no reply yet, the flag alone carries the request over to run().
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, "abort", Qt::QueuedConnection);
}

void threadImpl::run()
{
    const QString fileName = QFileInfo(m_path).fileName();
    qDebug() << "comes in run function------" << fileName;
    qDebug() << "targetUrl=" << m_url.toString();

    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QString(QStringLiteral("form-data; filename=\"") + fileName + QLatin1Char('"')).toUtf8());
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data"));
    auto *file = new QFile(m_path, multiPart);
    if (file->open(QIODevice::ReadOnly))
        part.setBodyDevice(file);
    else
        qDebug() << "unable to openimage file";
    multiPart->append(part);

    // This thread's manager: it goes when the thread ends, with whatever reply it still holds.
    QNetworkReply *reply =
        CloudRequest::manager()->post(CloudRequest::request(m_url, m_authorization, CloudRequest::Transfer), multiPart);
    // The file is a child of the multipart and the multipart now of the reply, so the data being
    // streamed lives as long as the reply does.
    multiPart->setParent(reply);
    // This object lives in the thread that created it, not the one it runs. Direct connections
    // keep the handlers on the worker thread, beside the reply they read.
    CloudRequest::deliver(reply, this, &threadImpl::handleImageUploadAPIResponce, Qt::DirectConnection);
    connect(reply, &QNetworkReply::uploadProgress, this, &threadImpl::fileUploadProgress, Qt::DirectConnection);
    connect(reply, &QNetworkReply::errorOccurred, this, &threadImpl::requestError, Qt::DirectConnection);
    {
        QMutexLocker lock(&m_mutex);
        m_reply = reply;
        // Catches an abort that came before the pointer was published. The queued call waits until
        // exec() starts.
        if (m_aborted)
            QMetaObject::invokeMethod(reply, "abort", Qt::QueuedConnection);
    }
    m_percent = 0;
    exec();

    {
        QMutexLocker lock(&m_mutex);
        m_reply = nullptr;
    }
}

void threadImpl::handleImageUploadAPIResponce(QNetworkReply *reply)
{
    // An aborted reply is already closed, and reading a closed device only yields a warning.
    const QString body = reply->isOpen() ? QString::fromUtf8(reply->readAll()) : QString();
    const int status = CloudRequest::status(reply);
    qDebug() << "handleImageUploadAPIResponce: " << body.size() << "characters";
    qDebug() << "Status code : " << status;
    qDebug() << "mobj id=" << m_id;

    QString result = QStringLiteral("Uploading Failed");
    switch (status) {
    case 200:
        result = QStringLiteral("Uploaded");
        qDebug() << "Image Uploaded Successfully";
        break;
    case 400:
        qDebug() << "Request missing parameter.";
        break;
    case 403:
        qDebug() << "Invalid access token";
        break;
    case 500:
        qDebug() << "Internal server error";
        break;
    case CloudRequest::TimedOutStatus:
        qDebug() << "threadImpl:" << CloudRequest::timedOutText;
        break;
    default:
        qDebug() << "Unknown error uploading image.";
        break;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_reply = nullptr;
    }
    emit uploadResult(m_id, result, status);
    quit();
}

void threadImpl::requestError(QNetworkReply::NetworkError err)
{
    qDebug() << "error occured---" << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(err);
}

void threadImpl::fileUploadProgress(qlonglong sent, qlonglong total)
{
    // Qt reports a total of -1 when the size is unknown, and a zero would be a division by zero.
    if (total <= 0)
        return;
    // Truncated rather than rounded, so 999 of 1000 bytes shows 99 and not 100.
    const int percent = static_cast<int>(std::trunc(static_cast<double>(sent) / static_cast<double>(total) * 100.0));
    m_percent = percent;
    emit uploadProgressChanged(m_id, percent);
}
