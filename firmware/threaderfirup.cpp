/*
 * Relays between the caller and a flashing worker that runs on a thread of its own. Requests leave
 * as signals without arguments, and the worker's reports arrive in slots that pass them on
 * unchanged under this class's own signals. The image pointer is kept here for the worker to
 * fetch.
 */
#include "firmware/threaderfirup.h"

#include "firmware/thrhelperfirmup.h"

#include <QDebug>
#include <QThread>

ThreaderFirUp::ThreaderFirUp(QObject *parent)
    : QObject(parent)
{
    // A queued signal copies its arguments, so this type must be registered before the worker
    // first reports a board.
    qRegisterMetaType<GCSerialPortInfo>("GCSerialPortInfo");
    m_worker = new ThrHelperFirmUp(this);
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("FirmwareWorker"));
    // Qt refuses to move an object that has a parent, so the pointer given to the worker must not
    // become its QObject parent.
    m_worker->moveToThread(m_thread);
    // The worker, its timer and its serial port go with the thread.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);

    connect(m_worker, &ThrHelperFirmUp::foundBoard, this, &ThreaderFirUp::sltBoardFound);
    connect(m_worker, &ThrHelperFirmUp::noBoardFound, this, &ThreaderFirUp::sltBoardNotFound);
    connect(m_worker, &ThrHelperFirmUp::boardGone, this, &ThreaderFirUp::sltBoardNotAvailable);
    connect(m_worker, &ThrHelperFirmUp::foundBoardInfo, this, &ThreaderFirUp::sltBoardInfoFound);
    connect(m_worker, &ThrHelperFirmUp::error, this, &ThreaderFirUp::sltErrorInFrmUpThr);
    connect(m_worker, &ThrHelperFirmUp::status, this, &ThreaderFirUp::sltStatus);
    connect(m_worker, &ThrHelperFirmUp::eraseStarted, this, &ThreaderFirUp::sltBoardEraseStarted);
    connect(m_worker, &ThrHelperFirmUp::eraseComplete, this, &ThreaderFirUp::sltBoardEraseFinished);
    connect(m_worker, &ThrHelperFirmUp::flashComplete, this, &ThreaderFirUp::sltBoardFlashFinished);
    connect(m_worker, &ThrHelperFirmUp::updateProgress, this, &ThreaderFirUp::sltUpdateProgress);

    m_thread->start(QThread::InheritPriority);
    emit sigInitFrmThrWorkr();
}

ThreaderFirUp::~ThreaderFirUp()
{
    // quit() takes effect once the worker returns to its event loop, so wait() can block for the
    // rest of a running step. Destroying a QThread that still runs would abort the program.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ThreaderFirUp::startFindBoard()
{
    qDebug() << "Starting find booard";
    emit sigStartBoardFindThrLoop();
}

void ThreaderFirUp::cancel()
{
    qDebug() << "ThreaderFirUp::cancel";
    emit sigCancelThr();
}

void ThreaderFirUp::flash(const FirmFileDecoder *image)
{
    // Stored before the signal, which carries no pointer: the worker gets the image through
    // image() when it handles the request.
    m_image = image;
    emit sigFlashThr();
}

void ThreaderFirUp::sltBoardFound(bool firstAttempt, GCSerialPortInfo portInfo, int type, QString name)
{
    emit sigFoundBoard(firstAttempt, portInfo, type, name);
}

void ThreaderFirUp::sltBoardNotFound()
{
    emit sigBoardNotFound();
}

void ThreaderFirUp::sltBoardNotAvailable()
{
    emit sigBoardNotAvailable();
}

void ThreaderFirUp::sltBoardInfoFound(int bootloaderVersion, int boardID, int flashSize)
{
    emit sigBoardInfoFound(bootloaderVersion, boardID, flashSize);
}

void ThreaderFirUp::sltErrorInFrmUpThr(QString errorString)
{
    emit sigErrorInFrmUpThr(errorString);
}

void ThreaderFirUp::sltStatus(QString statusText)
{
    emit sigFrmUpStatus(statusText);
}

void ThreaderFirUp::sltBoardEraseStarted()
{
    emit sigBoardEraseStarted();
}

void ThreaderFirUp::sltBoardEraseFinished()
{
    emit sigBoardEraseFinished();
}

void ThreaderFirUp::sltBoardFlashFinished()
{
    emit signBoardFlashFinished();
}

// Not declared as a slot; connect() takes it because it is passed as a member function pointer.
void ThreaderFirUp::sltUpdateProgress(int curr, int total)
{
    emit sigUpdateProgress(curr, total);
}
