#ifndef NOTIFICATIONDOWNLOAD_H
#define NOTIFICATIONDOWNLOAD_H

#include <QObject>
#include <QString>

// Saves a copy of "FlightNotifications.json" into a folder the user picked.
class NotificationDownload : public QObject
{
    Q_OBJECT
public:
    explicit NotificationDownload(QObject *parent = nullptr);
    static NotificationDownload *getInstance();

    Q_INVOKABLE void setFilePath(QString path);
    Q_INVOKABLE bool getIsLogsPresent() const;
    // Copies the store into the folder of a folder dialog's URL (or a plain path) and returns the
    // operator's text: nothing to save, a folder that cannot take it, or the copy saved.
    Q_INVOKABLE QString exportTo(const QString &folderUrl);

signals:
    void fileSaved();

private:
    bool copyInto(const QString &folder);
};

#endif // NOTIFICATIONDOWNLOAD_H
