/*
 * Carries one image's values as Qt properties that a view can bind to. ImageUpload creates a row
 * for each listed image when a batch starts, then changes its icon through setStatus, which emits
 * imageStatusChanged.
 */
#ifndef IMAGEHELPER_H
#define IMAGEHELPER_H

#include <QObject>
#include <QString>

// One row of the image-upload page: an image and the file name of its status icon.
class ImageHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY imageNameChanged)
    Q_PROPERTY(qlonglong size READ getSize WRITE setSize NOTIFY imageSizeChanged)
    Q_PROPERTY(int progress READ getProgressVal WRITE setProgress NOTIFY progressValueChanged)
    Q_PROPERTY(QString status READ getStatus WRITE setStatus NOTIFY imageStatusChanged)
public:
    ImageHelper(int id, const QString &name, qlonglong size, int progress, const QString &status,
                QObject *parent = nullptr);

    Q_INVOKABLE int getId() const { return m_id; }
    Q_INVOKABLE int getProgressVal() const { return m_progress; }
    QString getName() const { return m_name; }
    qlonglong getSize() const { return m_size; }
    QString getStatus() const { return m_status; }

    void setId(int id) { m_id = id; }
    void setName(const QString &name) { m_name = name; }
    void setSize(qlonglong size) { m_size = size; }
    void setProgress(int progress) { m_progress = progress; }
    void setStatus(const QString &status);

signals:
    void idChanged();
    void imageNameChanged();
    void imageSizeChanged();
    void progressValueChanged();
    void imageStatusChanged();

private:
    // startUploadingImages passes the image's index in its path list, the same number that the
    // image's upload result carries.
    int m_id;
    int m_progress;
    QString m_name;
    // An icon file name such as uploaded.png that also serves as the row's state:
    // ImageUpload::failedCount compares it with the failure icon.
    QString m_status;
    qlonglong m_size;
};

#endif // IMAGEHELPER_H
