/*
 * Adapts the vehicle's file client to the transfer interface that the cloud request layer works
 * with. Calls go straight down to the FileManager, and its signals come back up as the interface's
 * own, so the adapter keeps no transfer state. It holds the FileManager by plain pointer and does
 * not own it, so that object must outlive the adapter.
 */
#include "app/cloudservices.h"

#include "cloud/restapihelper.h"
#include "link/filemanager.h"

FileManagerTransfer::FileManagerTransfer(FileManager *fileManager, QObject *parent)
    : VehicleFileTransfer(parent), m_fileManager(fileManager)
{
    connect(m_fileManager, &FileManager::listCommandComplete, this, &VehicleFileTransfer::listCommandComplete);
    connect(m_fileManager, &FileManager::fileUploadingDone, this, &VehicleFileTransfer::fileUploadingDone);
    connect(m_fileManager, &FileManager::commandError, this, &VehicleFileTransfer::commandError);
    // The value is widened from float to double and its scale is passed on unchanged.
    connect(m_fileManager, &FileManager::uploadProgressChanged, this,
            [this](float value) { emit uploadProgress(double(value)); });
}

void FileManagerTransfer::listDirectory(const QString &vehiclePath)
{
    m_fileManager->listDirectory(vehiclePath);
}

QStringList FileManagerTransfer::listEntries() const
{
    return m_fileManager->getListEntries();
}

void FileManagerTransfer::uploadFile(const QString &localPath)
{
    m_fileManager->uploadFile(localPath);
}

bool FileManagerTransfer::isIdle() const
{
    return m_fileManager->isIdle();
}

void FileManagerTransfer::cancel()
{
    m_fileManager->cancelFileUploading();
}

void installCloudServices()
{
    // Lives as long as the two singletons it joins.
    static FileManagerTransfer *transfer = new FileManagerTransfer(FileManager::getInstance());
    RestApiHelper::getInstance()->setVehicleFileTransfer(transfer);
}
