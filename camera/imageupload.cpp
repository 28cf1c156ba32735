/*
 * Lists a folder's images, requests a new collection for them and sends them through a limited
 * number of worker threads, keeping rows and counters for the page. startUpload runs setFolderPath
 * and then callCreateCollectionID; a 200 reply with an id leads to startUploadingImages, which
 * starts the first workers. Each accepted result goes through onUploadResult to setUploadedImages,
 * which either ends the batch or starts the next image. Paths, rows and workers share one index,
 * and a batch number keeps late results away from newer rows.
 */
#include "camera/imageupload.h"

#include "base/cloudrequest.h"
#include "camera/imagehelper.h"
#include "camera/imageuploadservices.h"
#include "camera/threadimpl.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariantMap>

namespace {

QNetworkRequest jsonRequest(const QString &url)
{
    // The authorization is asked for on each request, so a changed credential applies from the
    // next call.
    QNetworkRequest request = CloudRequest::request(QUrl(url), ImageUploadServices::current()->authorization());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// Body and status of a reply (CloudRequest::TimedOutStatus when it timed out).
QPair<QByteArray, int> take(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    const int status = CloudRequest::status(reply);
    qDebug() << "ImageUpload: reply of" << body.size() << "bytes";
    qDebug() << "Status code : " << status;
    return {body, status};
}

} // namespace

ImageUpload *ImageUpload::getInstance()
{
    // Created on the first call and never deleted, so no destructor runs for it at program exit.
    static ImageUpload *instance = new ImageUpload;
    return instance;
}

ImageUpload::ImageUpload(QObject *parent) : QObject(parent) {}

QString ImageUpload::uploadingIcon()
{
    return QStringLiteral("uploading.png");
}

QString ImageUpload::uploadedIcon()
{
    return QStringLiteral("uploaded.png");
}

QString ImageUpload::uploadFailedIcon()
{
    return QStringLiteral("uploadFailed.png");
}

QString ImageUpload::noImagesText()
{
    return QStringLiteral("The folder holds no images (*.jpg, *.jpeg, *.png).");
}

QString ImageUpload::startUpload(const QString &projectName, const QString &planName, const QString &setName,
                                 const QString &folder)
{
    // Must come first: it sets the count tested below. It also drops a running batch, even if the
    // new folder turns out to be empty.
    setFolderPath(folder);
    // The server would get an empty set that never ends.
    if (m_totalImages == 0)
        return noImagesText();
    const QString set = setName.trimmed();
    setCurrentProjName(projectName);
    setCurrentPlanName(planName);
    setCurrentCollName(set);
    setCurrPath(folder);
    callCreateCollectionID(projectName, planName, set);
    // Empty means only that the request was sent; its outcome comes later through the reply
    // handler.
    return QString();
}

// Counts from the rows each time, so images cancelled before they started are included.
int ImageUpload::failedCount() const
{
    int failed = 0;
    for (QObject *row : m_rows)
        if (static_cast<const ImageHelper *>(row)->getStatus() == uploadFailedIcon())
            ++failed;
    return failed;
}

void ImageUpload::get(const QString &url, void (ImageUpload::*slot)(QNetworkReply *))
{
    CloudRequest::deliver(CloudRequest::manager()->get(jsonRequest(url)), this, slot);
}

void ImageUpload::callGetProjectListAPI()
{
    get(ImageUploadServices::current()->projectsUrl(), &ImageUpload::handleGetProjectListAPIResponce);
}

void ImageUpload::callgetPlanListAPI(QString projectName)
{
    get(ImageUploadServices::current()->plansUrl(projectName), &ImageUpload::handleGetPlanListAPIResponce);
}

void ImageUpload::handleGetProjectListAPIResponce(QNetworkReply *reply)
{
    const auto [body, status] = take(reply);
    // Cleared before the status check, so a failed request leaves an empty list instead of the
    // previous names.
    m_projectNames.clear();
    if (status != 200)
        return;
    // A body that is not JSON, or lacks the key, gives an empty array and so ends in
    // emptyProjectList.
    for (const QJsonValue &project : QJsonDocument::fromJson(body).object().value(QLatin1String("projects")).toArray())
        m_projectNames.append(project.toObject().value(QLatin1String("project_name")).toString());
    if (m_projectNames.isEmpty()) {
        emit emptyProjectList();
        return;
    }
    // The first project's plans are requested without waiting for a choice; they are announced
    // separately by receivedPlanList.
    callgetPlanListAPI(m_projectNames.first());
    emit receivedProjectList();
}

void ImageUpload::handleGetPlanListAPIResponce(QNetworkReply *reply)
{
    const auto [body, status] = take(reply);
    m_planNames.clear();
    if (status != 200)
        return;
    for (const QJsonValue &plan : QJsonDocument::fromJson(body).object().value(QLatin1String("plans")).toArray())
        m_planNames.append(plan.toObject().value(QLatin1String("plan_name")).toString());
    emit receivedPlanList();
}

void ImageUpload::setFolderPath(QString path)
{
    // A new folder drops the batch still running: its rows go, so do its uploads and results.
    ++m_batch;
    // Cleared directly instead of through endBatch, so the dropped batch emits no uploadFinished.
    m_uploading = false;
    for (threadImpl *worker : qAsConst(m_running))
        worker->abortUpload();
    m_totalImages = 0;
    m_uploadedImages = 0;
    emit totalImagesChanged();
    m_progressCount = 0.0;
    emit uploadedImagesChanged();
    clearTeamList();

    m_currPath = path;
    m_filePaths.clear();
    // The filters ignore case, so DSC1.JPG matches *.jpg; a missing folder gives an empty list.
    // The order found here fixes each image's index.
    const QStringList names = QDir(path).entryList({QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"), QStringLiteral("*.png")},
                                                   QDir::Files, QDir::Unsorted);
    for (const QString &name : names)
        m_filePaths.append(path + QLatin1Char('/') + name);
    m_totalImages = m_filePaths.size();
    emit totalImagesChanged();
}

void ImageUpload::callCreateCollectionID(QString projectName, QString planName, QString imageSet)
{
    QVariantMap map;
    map.insert(QStringLiteral("collection_name"), imageSet);
    map.insert(QStringLiteral("plan_name"), planName);
    map.insert(QStringLiteral("project_name"), projectName);
    m_collectionError.clear();
    m_collectionStatus = 0;

    const QNetworkRequest request = jsonRequest(ImageUploadServices::current()->addImageCollectionUrl());
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(map)).toJson();
    CloudRequest::deliver(CloudRequest::manager()->post(request, body), this,
                          &ImageUpload::handleCreateImageCollectionnAPIResponce);
}

void ImageUpload::failCollection(int status, const QString &text)
{
    // Both values are stored before the signal, so a directly connected slot can read them through
    // the getters.
    m_collectionStatus = status;
    m_collectionError = text;
    emit collectionFailed();
}

void ImageUpload::handleCreateImageCollectionnAPIResponce(QNetworkReply *reply)
{
    const auto [body, status] = take(reply);
    m_collectionStatus = status;
    switch (status) {
    case 200: {
        // Malformed JSON or a missing key gives an empty id. That failure still carries status
        // 200, so the status alone does not tell success.
        const QString id = QJsonDocument::fromJson(body).object().value(QLatin1String("collection")).toObject()
                               .value(QLatin1String("id")).toString();
        qDebug() << "Image collection created successfully";
        qDebug() << "collection_id=" << id;
        if (id.isEmpty()) {
            // Uploads to a collection without an id would only fail one by one.
            failCollection(status, QStringLiteral("The server returned no collection id."));
            return;
        }
        // Needed before the uploads start, because startWorker builds each upload URL from it.
        m_collectionId = id;
        startUploadingImages();
        return;
    }
    case 400:
        qDebug() << "Request missing parameters.";
        failCollection(status, QStringLiteral("Request missing parameters."));
        return;
    case 403:
        qDebug() << "Invalid access token.";
        failCollection(status, QStringLiteral("Invalid access token."));
        return;
    case 409:
        qDebug() << "Collection name already exist.";
        // A name clash is announced by its own signal, not collectionFailed, so the page can tell
        // it from the other failures.
        m_collectionError = QStringLiteral("Collection name already exist.");
        emit duplicateCollectionName();
        return;
    case 500:
        qDebug() << "An internal server error has occured.(Datatable related specific message)";
        failCollection(status, QStringLiteral("An internal server error has occured."));
        return;
    case CloudRequest::TimedOutStatus:
        failCollection(status, CloudRequest::timedOutText);
        return;
    default:
        failCollection(status, status == 0 ? QStringLiteral("The server could not be reached.")
                                           : QStringLiteral("Unexpected reply from the server."));
        return;
    }
}

void ImageUpload::startUploadingImages()
{
    // Raised here as well as in setFolderPath, so a direct call also makes earlier workers'
    // results stale.
    ++m_batch;
    m_uploading = true;
    m_cancelled = false;
    m_timedOutCount = 0;
    m_nextIndex = 0;
    // Rows are appended, so the list must be empty beforehand for row and path indexes to agree;
    // setFolderPath sees to that.
    for (int i = 0; i < m_filePaths.size(); ++i)
        addNewImageData(i, QFileInfo(m_filePaths.at(i)).fileName(), 10, 10, uploadingIcon());
    // Without a worker no result would ever arrive to end the batch.
    if (m_filePaths.isEmpty()) {
        endBatch();
        return;
    }
    // With 25 images, workers 0 to 9 start and m_nextIndex becomes 10; with 3 images, all start
    // and it becomes 3.
    const int first = qMin(int(m_filePaths.size()), maxRunningUploads);
    for (int i = 0; i < first; ++i)
        startWorker(i);
    m_nextIndex = first;
}

void ImageUpload::startWorker(int index)
{
    const QUrl url(ImageUploadServices::current()->imageUploadUrl(m_collectionId));
    auto *worker = new threadImpl(index, m_filePaths.at(index), url, ImageUploadServices::current()->authorization(), this);
    // The lambda keeps this copy, the number at start time, while m_batch may move on.
    const int batch = m_batch;
    connect(worker, &threadImpl::uploadResult, this,
            [this, batch, worker](int id, const QString &result, int status) {
                // Its result is in; the thread only has to wind down.
                m_running.removeOne(worker);
                // Must follow the removal: setUploadedImages takes an empty m_running as the sign
                // that a cancelled batch is over.
                onUploadResult(batch, id, result, status);
            },
            Qt::QueuedConnection);
    // A QThread must not be destroyed while it runs, so deletion waits for finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // Covers a worker that goes away without a result. The pointer is only compared here, never
    // dereferenced.
    connect(worker, &QObject::destroyed, this, [this, worker] { m_running.removeOne(worker); });
    m_running.append(worker);
    worker->start(QThread::InheritPriority);
}

void ImageUpload::startNextUpload()
{
    if (m_cancelled || m_nextIndex >= m_filePaths.size())
        return;
    startWorker(m_nextIndex);
    ++m_nextIndex;
}

void ImageUpload::onUploadResult(int batch, int index, const QString &result, int status)
{
    // Stale results must not touch the rows, which may already belong to another folder.
    if (batch != m_batch || !m_uploading)
        return;
    if (status == CloudRequest::TimedOutStatus)
        ++m_timedOutCount;
    // The row is settled before the count, because counting the last image emits uploadFinished
    // and a listener may then call failedCount.
    updateImageStatus(index, result);
    setUploadedImages(1);
    emit uploadedImagesChanged();
}

void ImageUpload::addNewImageData(int id, QString imageName, qlonglong imageSize, int progressValue, QString status)
{
    m_rows.append(new ImageHelper(id, imageName, imageSize, progressValue, status, this));
    emit imageDataListPropertyChanged();
}

void ImageUpload::clearTeamList()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    // Emitted after the clear, so views read an empty list and not pointers to deleted rows.
    emit imageDataListPropertyChanged();
}

void ImageUpload::updateImageStatus(int index, QString result)
{
    // clearTeamList can empty the rows while uploads still run, so a valid image index may have no
    // row.
    if (index < 0 || index >= m_rows.size())
        return;
    auto *row = static_cast<ImageHelper *>(m_rows.at(index));
    if (result == QLatin1String("Uploaded"))
        row->setStatus(uploadedIcon());
    else if (result == QLatin1String("Uploading Failed"))
        row->setStatus(uploadFailedIcon());
    emit imageDataListPropertyChanged();
}

void ImageUpload::setProgressCount()
{
    // A fraction from 0 to 1: 3 of 12 gives 0.25. The casts avoid integer division, and the test
    // avoids dividing by zero.
    m_progressCount = m_totalImages > 0 ? double(m_uploadedImages) / double(m_totalImages) : 0.0;
}

void ImageUpload::setUploadedImages(int newUploadedImages)
{
    // Adds to the count instead of replacing it: at 4, an argument of 1 gives 5. Failed uploads
    // count too.
    m_uploadedImages += newUploadedImages;
    setProgressCount();
    // After a cancel the total may never be reached: with 30 images, 12 done and 10 running, the
    // count stops at 22, so the emptied m_running ends the batch.
    if (m_uploading && (m_uploadedImages >= m_totalImages || (m_cancelled && m_running.isEmpty()))) {
        endBatch();
        return;
    }
    startNextUpload();
}

void ImageUpload::endBatch()
{
    if (!m_uploading)
        return;
    // Cleared before the signal, so listeners see the upload as over and a nested call returns
    // early.
    m_uploading = false;
    emit uploadFinished();
}

void ImageUpload::cancelThread()
{
    if (!m_uploading)
        return;
    // Set before the aborts, so the results they bring start no further image.
    m_cancelled = true;
    // Images not started yet will not be sent.
    for (int i = m_nextIndex; i < m_rows.size(); ++i)
        static_cast<ImageHelper *>(m_rows.at(i))->setStatus(uploadFailedIcon());
    m_nextIndex = m_filePaths.size();
    emit imageDataListPropertyChanged();
    if (m_running.isEmpty()) {
        endBatch();
        return;
    }
    // Results arrive by queued calls, so they do not shrink the list during this loop; the last
    // one ends the batch.
    for (threadImpl *worker : qAsConst(m_running))
        worker->abortUpload();
}
