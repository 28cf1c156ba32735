#ifndef TERRAINTRANSFER_H
#define TERRAINTRANSFER_H

#include <QObject>
#include <QString>
#include <QTimer>

// The terrain panel's run: the terrain service generates the data of a circle, the station
// downloads and unpacks it and puts its files into the vehicle's terrain folder over MAVLink FTP.
// It tells the stage, the progress of the download and of each file on its way to the vehicle, the
// vehicle's refusal or silence (which ends the run, never stalls it), and a cancel that stops the
// download or the file transfer at once.
class TerrainTransfer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // 0 to 1: of the download while downloading, of all the files while they go to the vehicle.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // What the vehicle's terrain folder held when the download started; empty until listed.
    Q_PROPERTY(QString vehicleFolder READ vehicleFolder NOTIFY changed)

public:
    enum Stage { Idle, Generating, Downloading, Uploading, OnVehicle, Failed, Cancelled };
    Q_ENUM(Stage)

    explicit TerrainTransfer(QObject *parent = nullptr);

    int stage() const { return m_stage; }
    bool busy() const { return m_stage == Generating || m_stage == Downloading || m_stage == Uploading; }
    double progress() const { return m_progress; }
    QString message() const { return m_message; }
    QString vehicleFolder() const { return m_vehicleFolder; }

    // Starts a run for the circle; false, with the reason as the message, when it cannot start.
    Q_INVOKABLE bool generate(double latitude, double longitude, const QString &radiusKm);
    Q_INVOKABLE void cancel();
    // The message of a file on its way: "N13E077.DAT (2 of 3): 45 %".
    static QString uploadText(const QString &fileName, int fileNumber, int fileCount, double fraction);
    // The whole run's share done when file `fileNumber` (from 1) of `fileCount` is at `fraction`.
    static double uploadShare(int fileNumber, int fileCount, double fraction);

signals:
    void changed();
    void progressChanged();
    // The data reached the vehicle's terrain folder, or did not (cancelled, refused: why).
    void transferEnded(bool onVehicle, const QString &reason);

private:
    void setStage(Stage stage, const QString &message);
    void setProgress(double progress);
    void end(bool onVehicle, Stage stage, const QString &message);

    int m_stage = Idle;
    double m_progress = 0;
    QString m_message;
    QString m_vehicleFolder;
    QTimer m_downloadPoll;
};

#endif // TERRAINTRANSFER_H
