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
    // Exports the flight at `row` of the last scan into `folder` and returns the operator's text:
    // empty once both files are copied (fileLogsSaved says so), else why it was not.
    Q_INVOKABLE QString exportFlight(int row, const QString &folder);

signals:
    void fileLogsSaved();

private:
    bool copyFlightFiles(QString path, const QString &UUID);
    explicit FlightLogsDownload(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightLogsDownload)
};

#endif // FLIGHTLOGSDOWNLOAD_H
