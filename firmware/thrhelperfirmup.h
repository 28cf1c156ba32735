#ifndef THRHELPERFIRMUP_H
#define THRHELPERFIRMUP_H

#include "firmware/gcserialportinfo.h"

#include <QObject>
#include <QString>

class FirmBootloaderHlpr;
class QTimer;
class ThreaderFirUp;

// The flashing worker: lives on the thread of its ThreaderFirUp, polls the serial ports for a
// flashable board every 500 ms, opens its bootloader and, on request, erases, programs and reboots.
class ThrHelperFirmUp : public QObject
{
    Q_OBJECT

public:
    explicit ThrHelperFirmUp(ThreaderFirUp *owner);

signals:
    void updateProgress(int curr, int total);
    void foundBoard(bool firstAttempt, GCSerialPortInfo portInfo, int type, QString boardName);
    void noBoardFound();
    void boardGone();
    void foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void error(QString errorString);
    void status(QString statusText);
    void eraseStarted();
    void eraseComplete();
    void flashComplete();

public slots:
    void initialize();
    void lookingForBootloader();
    void bootloaderReboot();
    void checkFlash();
    void lookForBootloaderOneTime();
    void updateUploadProgress(int curr, int total);
    void cnacelBootloader();

private:
    bool findBoard(GCSerialPortInfo &portInfo, GCSerialPortInfo::BoardType &boardType, QString &boardName);
    bool _erase();
    void openBootloader(const GCSerialPortInfo &portInfo);
    void releaseBootloader();

    ThreaderFirUp *m_owner;
    FirmBootloaderHlpr *m_bootloader = nullptr;
    QTimer *m_pollTimer = nullptr;
    bool m_boardPresent = false;
    bool m_firstPoll = true;
    bool m_searchStopped = true;
};

#endif // THRHELPERFIRMUP_H
