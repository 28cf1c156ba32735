#ifndef VEHICLEFILETRANSFER_H
#define VEHICLEFILETRANSFER_H

#include <QObject>
#include <QString>
#include <QStringList>

// What the terrain run needs of the vehicle's FTP client, which lives in the link layer above
// this folder: a listing of a vehicle folder and the upload of one local file into the vehicle's
// terrain folder, one operation at a time.
class VehicleFileTransfer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VehicleFileTransfer() override = default;

    virtual void listDirectory(const QString &vehiclePath) = 0;
    // The entries of the last listing.
    virtual QStringList listEntries() const = 0;
    // Into "APM/TERRAIN" on the vehicle; fileUploadingDone follows a completed upload.
    virtual void uploadFile(const QString &localPath) = 0;
    // No operation is running, so a new one is accepted.
    virtual bool isIdle() const = 0;
    // Ends the running upload (or any operation) at once; the client is idle afterwards.
    virtual void cancel() = 0;

signals:
    void listCommandComplete();
    void fileUploadingDone();
    // The share of the file being uploaded that the vehicle holds, 0 to 1.
    void uploadProgress(double fraction);
    // The running operation failed (a listing among them), with the client's reason.
    void commandError(QString reason);
};

#endif // VEHICLEFILETRANSFER_H
