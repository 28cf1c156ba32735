#ifndef CLOUDSERVICES_H
#define CLOUDSERVICES_H

#include "cloud/vehiclefiletransfer.h"

class FileManager;

// The vehicle's FTP client as the cloud request layer's terrain run sees it.
class FileManagerTransfer : public VehicleFileTransfer
{
    Q_OBJECT
public:
    explicit FileManagerTransfer(FileManager *fileManager, QObject *parent = nullptr);
    void listDirectory(const QString &vehiclePath) override;
    QStringList listEntries() const override;
    void uploadFile(const QString &localPath) override;
    bool isIdle() const override;
    void cancel() override;

private:
    FileManager *m_fileManager;
};

// Wires the cloud request layer to the services above it (the vehicle's FTP client).
void installCloudServices();

#endif // CLOUDSERVICES_H
