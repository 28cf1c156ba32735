/*
 * Finds a board on the serial ports and takes it through erasing, programming and rebooting,
 * reporting progress and failures as signals. The owner's signals start the steps: initialize
 * creates the poll timer, then a search runs until a board is plugged in and its bootloader
 * opened. Flashing and rebooting work on that m_bootloader and report an error without it.
 * Cancelling, or an attempt to erase or program, ends with it dropped, so the next flash needs a
 * new search.
 */
#include "firmware/thrhelperfirmup.h"

#include "firmware/firmbootloaderhlpr.h"
#include "firmware/threaderfirup.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kPollIntervalMs = 500;
constexpr int kOpenAttempts = 3;
constexpr int kOpenPauseMs = 500;
} // namespace

// Has no QObject parent, because an object with a parent cannot be moved to another thread.
ThrHelperFirmUp::ThrHelperFirmUp(ThreaderFirUp *owner)
    : QObject(nullptr)
    , m_owner(owner)
{
    connect(owner, &ThreaderFirUp::sigInitFrmThrWorkr, this, &ThrHelperFirmUp::initialize);
    connect(owner, &ThreaderFirUp::sigStartBoardFindThrLoop, this, &ThrHelperFirmUp::lookingForBootloader);
    connect(owner, &ThreaderFirUp::sigFlashThr, this, &ThrHelperFirmUp::checkFlash);
    connect(owner, &ThreaderFirUp::sigRebootThr, this, &ThrHelperFirmUp::bootloaderReboot);
    connect(owner, &ThreaderFirUp::sigCancelThr, this, &ThrHelperFirmUp::cnacelBootloader);
}

void ThrHelperFirmUp::initialize()
{
    // Created in this slot so that the timer belongs to the thread the slot runs on; a QTimer can
    // only be started from its own thread. Being single-shot, it counts from the end of one poll,
    // so slow port scans cannot pile up.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(kPollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &ThrHelperFirmUp::lookForBootloaderOneTime);
}

void ThrHelperFirmUp::lookingForBootloader()
{
    m_boardPresent = false;
    m_searchStopped = false;
    m_firstPoll = true;
    lookForBootloaderOneTime();
}

bool ThrHelperFirmUp::findBoard(GCSerialPortInfo &portInfo, GCSerialPortInfo::BoardType &boardType,
                                QString &boardName)
{
    const QList<GCSerialPortInfo> ports = GCSerialPortInfo::availablePorts();
    for (const GCSerialPortInfo &port : ports) {
        GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypeUnknown;
        QString name;
        if (port.lookupBoard(type, name) && port.isFlashable()) {
            portInfo = port;
            boardType = type;
            boardName = name;
            return true;
        }
    }
    return false;
}

// With a board attached at the start, the first poll emits foundBoard with true, later polls stay
// quiet, unplugging emits boardGone, and plugging in again emits foundBoard with false and opens
// the bootloader.
void ThrHelperFirmUp::lookForBootloaderOneTime()
{
    GCSerialPortInfo portInfo;
    GCSerialPortInfo::BoardType type = GCSerialPortInfo::BoardTypeUnknown;
    QString name;
    const bool found = findBoard(portInfo, type, name);

    if (found && !m_boardPresent) {
        m_boardPresent = true;
        emit foundBoard(m_firstPoll, portInfo, int(type), name);
        if (!m_firstPoll) {
            // Plugged in during the search: it is in its bootloader now. The search ends here.
            openBootloader(portInfo);
            return;
        }
        // Already plugged in when the search started: wait for it to be plugged in again.
    } else if (!found && m_boardPresent) {
        m_boardPresent = false;
        qDebug() << "Board gone";
        emit boardGone();
    } else if (!found && m_firstPoll) {
        emit noBoardFound();
    }

    m_firstPoll = false;
    // A slot called directly by the signals above may cancel the search, so the flag is checked
    // before the timer is armed again.
    if (!m_searchStopped && m_pollTimer)
        m_pollTimer->start();
}

void ThrHelperFirmUp::openBootloader(const GCSerialPortInfo &portInfo)
{
    if (!m_bootloader) {
        m_bootloader = new FirmBootloaderHlpr(this);
        connect(m_bootloader, &FirmBootloaderHlpr::updateProgress, this, &ThrHelperFirmUp::updateUploadProgress);
    }
    // A successful first attempt still sleeps 500 ms, then the second pass sees the open port and
    // leaves. Failures to open are reported only after the third attempt. The sleeps block this
    // thread's event loop, so a queued cancel waits until the loop ends.
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt) {
        if (m_bootloader->m_port.isOpen())
            break;
        if (m_bootloader->open(portInfo.portName())) {
            int bootloaderVersion = 0, boardID = 0, flashSize = 0;
            if (m_bootloader->readConnectedBoardDetails(bootloaderVersion, boardID, flashSize))
                emit foundBoardInfo(bootloaderVersion, boardID, flashSize);
            else
                emit error(m_bootloader->errorString());
        } else if (attempt == kOpenAttempts) {
            emit error(m_bootloader->errorString());
        }
        QThread::msleep(kOpenPauseMs);
    }
}

void ThrHelperFirmUp::updateUploadProgress(int curr, int total)
{
    emit updateProgress(curr, total);
}

// Needs a non-null m_bootloader. The port closes at once, while deletion waits for the event loop;
// the null pointer tells the other slots that no bootloader is left.
void ThrHelperFirmUp::releaseBootloader()
{
    m_bootloader->m_port.close();
    m_bootloader->deleteLater();
    m_bootloader = nullptr;
}

void ThrHelperFirmUp::cnacelBootloader()
{
    qDebug() << "_cancel";
    if (m_pollTimer)
        m_pollTimer->stop();
    m_searchStopped = true;
    if (m_bootloader) {
        m_bootloader->reboot();
        releaseBootloader();
    }
}

void ThrHelperFirmUp::bootloaderReboot()
{
    if (!m_bootloader) {
        emit error(tr("Bootloader not found"));
        return;
    }
    m_bootloader->reboot();
}

// Emits the error itself on failure, so the caller only has to clean up. Expects m_bootloader to
// be set.
bool ThrHelperFirmUp::_erase()
{
    qDebug() << "ThrHelperFirmUp::_erase";
    emit eraseStarted();
    emit status(tr("Erasing previous program."));
    if (m_bootloader->erase()) {
        qDebug() << "Erase complete";
        emit status(tr("Erase complete"));
        emit eraseComplete();
        return true;
    }
    qDebug() << "Erase failed:" << m_bootloader->errorString();
    emit error(m_bootloader->errorString());
    return false;
}

void ThrHelperFirmUp::checkFlash()
{
    qDebug() << "ThrHelperFirmUp::_flash";
    const FirmFileDecoder *image = m_owner->image();
    if (!m_bootloader || !image) {
        emit error(tr("Bootloader not found"));
        return;
    }
    // A failed sync keeps the helper, so flashing can be requested again without a new search.
    if (!m_bootloader->syncRadioBootloader()) {
        emit error(m_bootloader->errorString());
        return;
    }
    if (!_erase()) {
        emit status(tr("Rebooting board"));
        m_bootloader->reboot();
        cnacelBootloader();
        return;
    }
    emit status(tr("Programming new version."));
    if (m_bootloader->program(image)) {
        qDebug() << "Program complete";
        emit status(tr("Program complete"));
        m_bootloader->reboot();
        cnacelBootloader();
        emit flashComplete();
    } else {
        qDebug() << "Program failed:" << m_bootloader->errorString();
        // The error text is read before the release, which sets m_bootloader to null.
        emit error(m_bootloader->errorString());
        m_bootloader->reboot();
        releaseBootloader();
    }
}
