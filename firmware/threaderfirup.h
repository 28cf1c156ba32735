#ifndef THREADERFIRUP_H
#define THREADERFIRUP_H

#include "firmware/gcserialportinfo.h"

#include <QObject>
#include <QString>

class FirmFileDecoder;
class QThread;
class ThrHelperFirmUp;

// The upgrade controller's handle on the flashing worker: owns the worker's thread, turns requests
// into queued calls on it and re-emits the worker's reports on the GUI thread.
class ThreaderFirUp : public QObject
{
    Q_OBJECT

public:
    explicit ThreaderFirUp(QObject *parent = nullptr);
    ~ThreaderFirUp() override;

    void startFindBoard();
    void cancel();
    // The image stays the caller's and must live until the flash has ended.
    void flash(const FirmFileDecoder *image);
    // Read by the worker inside its flash step (ordered by the queued request).
    const FirmFileDecoder *image() const { return m_image; }

    void sltUpdateProgress(int curr, int total);

signals:
    void sigFoundBoard(bool firstAttempt, GCSerialPortInfo portInfo, int boardType, QString boardName);
    void sigBoardNotFound();
    void sigBoardNotAvailable();
    void sigBoardInfoFound(int bootloaderVersion, int boardID, int flashSize);
    void sigErrorInFrmUpThr(QString errorString);
    void sigFrmUpStatus(QString status);
    void sigBoardEraseStarted();
    void sigBoardEraseFinished();
    void signBoardFlashFinished();
    void sigUpdateProgress(int curr, int total);

    void sigInitFrmThrWorkr();
    void sigStartBoardFindThrLoop();
    void sigFlashThr();
    void sigRebootThr();
    void sigCancelThr();

public slots:
    void sltBoardFound(bool firstAttempt, GCSerialPortInfo portInfo, int type, QString name);
    void sltBoardNotFound();
    void sltBoardNotAvailable();
    void sltBoardInfoFound(int bootloaderVersion, int boardID, int flashSize);
    void sltErrorInFrmUpThr(QString errorString);
    void sltStatus(QString statusText);
    void sltBoardEraseStarted();
    void sltBoardEraseFinished();
    void sltBoardFlashFinished();

private:
    ThrHelperFirmUp *m_worker;
    QThread *m_thread;
    const FirmFileDecoder *m_image = nullptr;
};

#endif // THREADERFIRUP_H
