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

signals:
    void fileSaved();
};

#endif // NOTIFICATIONDOWNLOAD_H
