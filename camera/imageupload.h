#ifndef IMAGEUPLOAD_H
#define IMAGEUPLOAD_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;
class threadImpl;

// Sends a folder of survey images to a new image collection of a cloud project and plan: the
// project and plan lists, the collection request, then one upload thread per image, at most ten
// at a time. Rows, counts and every signal live on the GUI thread; the threads report by queued
// calls.
class ImageUpload : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> imageDataList READ getImageDataList NOTIFY imageDataListPropertyChanged)
public:
    static constexpr int maxRunningUploads = 10;

    static ImageUpload *getInstance();

    Q_INVOKABLE void callGetProjectListAPI();
    Q_INVOKABLE void callgetPlanListAPI(QString projectName);
    Q_INVOKABLE QStringList getProjectList() const { return m_projectNames; }
    Q_INVOKABLE QStringList getPlanList() const { return m_planNames; }
    Q_INVOKABLE void setFolderPath(QString path);
    Q_INVOKABLE void callCreateCollectionID(QString projectName, QString planName, QString imageSet);
    Q_INVOKABLE void startUploadingImages();
    Q_INVOKABLE void addNewImageData(int id, QString imageName, qlonglong imageSize, int progressValue, QString status);
    Q_INVOKABLE QList<QObject *> getImageDataList() const { return m_rows; }
    Q_INVOKABLE void clearTeamList();
    Q_INVOKABLE int getTotalImages() const { return m_totalImages; }
    Q_INVOKABLE void setTotalImages(int newTotalImages) { m_totalImages = newTotalImages; }
    Q_INVOKABLE int getUploadedImages() const { return m_uploadedImages; }
    Q_INVOKABLE void setUploadedImages(int newUploadedImages);
    Q_INVOKABLE double getProgressCount() const { return m_progressCount; }
    Q_INVOKABLE bool getIsImageUploading() const { return m_uploading; }
    Q_INVOKABLE QString getCurrentProjName() const { return m_currentProjName; }
    Q_INVOKABLE void setCurrentProjName(QString newCurrentProjName) { m_currentProjName = newCurrentProjName; }
    Q_INVOKABLE QString getCurrentPlanName() const { return m_currentPlanName; }
    Q_INVOKABLE void setCurrentPlanName(QString newCurrentPlanName) { m_currentPlanName = newCurrentPlanName; }
    Q_INVOKABLE QString getCurrentCollName() const { return m_currentCollName; }
    Q_INVOKABLE void setCurrentCollName(QString newCurrentCollName) { m_currentCollName = newCurrentCollName; }
    Q_INVOKABLE QString getCurrPath() const { return m_currPath; }
    Q_INVOKABLE void setCurrPath(QString newCurrPath) { m_currPath = newCurrPath; }
    // Why the last collection request failed (empty when it did not).
    Q_INVOKABLE QString getCollectionError() const { return m_collectionError; }
    Q_INVOKABLE int getCollectionStatus() const { return m_collectionStatus; }
    // Aborts the running uploads (their rows fail), starts no more, and ends the batch.
    Q_INVOKABLE void cancelThread();
    // Lists the folder and, when it holds images, asks for the image set (the set name trimmed);
    // the uploads start on the server's answer. Returns why nothing was asked, empty otherwise.
    Q_INVOKABLE QString startUpload(const QString &projectName, const QString &planName, const QString &setName,
                                    const QString &folder);
    // Rows whose upload failed, and those of them that failed because the server did not answer
    // in time.
    Q_INVOKABLE int failedCount() const;
    Q_INVOKABLE int timedOutCount() const { return m_timedOutCount; }
    // Whether the batch was cancelled by the operator.
    Q_INVOKABLE bool wasCancelled() const { return m_cancelled; }

    // A row's status icon names.
    static QString uploadingIcon();
    static QString uploadedIcon();
    static QString uploadFailedIcon();
    // The folder listed no images, so no image set may be created (it would never end).
    static QString noImagesText();

    QString getCollectionId() const { return m_collectionId; }
    void updateImageStatus(int index, QString result);
    // Uploads whose result has not come in yet.
    int runningUploads() const { return m_running.size(); }

public slots:
    void handleGetProjectListAPIResponce(QNetworkReply *reply);
    void handleGetPlanListAPIResponce(QNetworkReply *reply);
    void handleCreateImageCollectionnAPIResponce(QNetworkReply *reply);

signals:
    void totalImagesChanged();
    void uploadedImagesChanged();
    void imageDataListPropertyChanged();
    void uploadFinished();
    void receivedProjectList();
    void receivedPlanList();
    void duplicateCollectionName();
    void emptyProjectList();
    void collectionFailed();

private:
    explicit ImageUpload(QObject *parent = nullptr);
    void get(const QString &url, void (ImageUpload::*slot)(QNetworkReply *));
    void startWorker(int index);
    void startNextUpload();
    void setProgressCount();
    void onUploadResult(int batch, int index, const QString &result, int status);
    void failCollection(int status, const QString &text);
    void endBatch();

    QStringList m_filePaths;
    QStringList m_projectNames;
    QStringList m_planNames;
    int m_nextIndex = 0;
    int m_totalImages = 0;
    int m_uploadedImages = 0;
    double m_progressCount = 0.0;
    QString m_collectionId;
    QString m_currentProjName;
    QString m_currentPlanName;
    QString m_currentCollName;
    QString m_currPath;
    bool m_uploading = false;
    bool m_cancelled = false;
    int m_timedOutCount = 0;
    int m_batch = 0; // results of an earlier batch are ignored
    QList<threadImpl *> m_running;
    QList<QObject *> m_rows;
    QString m_collectionError;
    int m_collectionStatus = 0;
};

#endif // IMAGEUPLOAD_H
