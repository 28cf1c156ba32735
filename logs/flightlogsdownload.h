#ifndef FLIGHTLOGSDOWNLOAD_H
#define FLIGHTLOGSDOWNLOAD_H

#include <QObject>
#include <QString>

// Copies the two record files of one flight of the current plan into a folder the operator chose.
class FlightLogsDownload : public QObject
{
    Q_OBJECT
public:
    static FlightLogsDownload *getInstance();

    // path: a local folder (or its file URL); UUID: the flight id both file names carry.
    Q_INVOKABLE void setFilePath1(QString path, QString UUID);

signals:
    void fileLogsSaved();

private:
    explicit FlightLogsDownload(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightLogsDownload)
};

#endif // FLIGHTLOGSDOWNLOAD_H
