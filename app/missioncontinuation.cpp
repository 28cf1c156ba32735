/*
 * Offers to take up a broken-off mission again, from the adapter's current state or from the
 * resume file saved with the plan. refresh() decides which source applies and stores the resume
 * point; text() and continueMission() build on that result. An upload started by continueMission()
 * sets m_uploading, and uploadAccepted() or uploadFailed() ends it when the adapter reports back.
 * Results for the user go out through answer().
 */
#include "app/missioncontinuation.h"

#include "app/flyviewpresenter.h"
#include "base/jsonfile.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "mission/selectplanbackend.h"

#include <QDebug>
#include <QFile>
#include <QGeoCoordinate>
#include <QJsonArray>

namespace {

// The continuation's first three items are its take-off, the resume point and the camera trigger.
constexpr int kHeadItems = 3;
constexpr int kResumeItem = 1;

} // namespace

MissionContinuation::MissionContinuation(QObject *parent) : QObject(parent)
{
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    connect(adapter, &MavlinkAdapter::continuationChanged, this, &MissionContinuation::refresh);
    connect(adapter, &MavlinkAdapter::missionUploadComplete, this, &MissionContinuation::uploadAccepted);
    connect(adapter, &MavlinkAdapter::missionTransferFailed, this, &MissionContinuation::uploadFailed);
    // Picks up a continuation that was already there before the signals were connected.
    refresh();
}

QString MissionContinuation::resumeFile()
{
    const QString plan = SelectPlanBackend::getInstance()->getPlanName();
    return plan.isEmpty() ? QString() : plan + QStringLiteral("/ResumeMission.json");
}

void MissionContinuation::setOffersSavedFile(bool on)
{
    if (m_offersSavedFile == on)
        return;
    m_offersSavedFile = on;
    refresh();
}

void MissionContinuation::refresh()
{
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    const bool wasOffered = offered();
    m_live = adapter->getPlanContinuationStatus() && adapter->continuationReady();
    m_fromFile = false;
    // -1 stands for an unknown number and stays so for a saved file. All results are reset first,
    // so nothing of an earlier offer survives.
    m_remainingItems = -1;
    m_resumeLatitude = 0;
    m_resumeLongitude = 0;
    if (m_live) {
        const QList<MissionCommandData> items = adapter->continuationList();
        if (items.size() > kResumeItem) {
            m_resumeLatitude = items.at(kResumeItem).getParam5();
            m_resumeLongitude = items.at(kResumeItem).getParam6();
        }
        // A list of 10 leaves 7; one shorter than the head gives 0 and not a negative count.
        m_remainingItems = qMax(0, items.size() - kHeadItems);
    } else if (m_offersSavedFile) {
        const QString file = resumeFile();
        // Putting off holds for one file. Choosing another plan forgets it, so coming back to the
        // first offers it again.
        if (file != m_putOff)
            m_putOff.clear();
        // An empty or damaged file holds no point to resume at (the reader would keep an older one).
        if (!file.isEmpty() && file != m_putOff && readJsonDocument(file).array().size() > kResumeItem) {
            adapter->readResumeWaypoint(file);
            const QGeoCoordinate point = adapter->getResumeCoord();
            if (FlyViewPresenter::isValidCoordinate(point.latitude(), point.longitude())) {
                m_fromFile = true;
                m_resumeLatitude = point.latitude();
                m_resumeLongitude = point.longitude();
            }
        }
    }
    // Logged only when an offer appears, not at each refresh while it stands.
    if (offered() && !wasOffered)
        qDebug() << "MissionContinuation:" << text();
    emit changed();
}

QString MissionContinuation::text() const
{
    if (!offered())
        return QString();
    const QString point = FlyViewPresenter::positionTextOf(m_resumeLatitude, m_resumeLongitude);
    if (m_fromFile && !m_live)
        return tr("This plan's mission was broken off. Continue it from the resume point %1?").arg(point);
    return tr("The mission was broken off with %1 %2 left. Continue it from the resume point %3?")
        .arg(m_remainingItems)
        .arg(m_remainingItems == 1 ? tr("item") : tr("items"))
        .arg(point);
}

bool MissionContinuation::continueMission()
{
    if (!offered())
        return answer(false, tr("There is no mission to continue."));
    MySerialPort *link = MySerialPort::getInstance();
    if (!link->isLinkOpen() || !link->hasVehicleHeartbeat())
        return answer(false, tr("Connect to the vehicle before continuing the mission."));
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    if (adapter->missionUploadRunning())
        return answer(false, tr("A mission upload is running; continue once it has ended."));
    // A live continuation is already in the adapter; only a saved one has to be loaded. The items
    // are counted after this, so the number told is that of the list to be sent.
    if (!m_live && !adapter->loadContinuation(resumeFile()))
        return answer(false, tr("The resume file of this plan cannot be read; nothing was sent."));
    const int items = adapter->continuationList().size();
    // Set before the upload starts: uploadAccepted() and uploadFailed() ignore a result while this
    // is false, even one that came during the call.
    m_uploading = true;
    emit changed();
    if (!adapter->uploadContinuation()) {
        m_uploading = false;
        emit changed();
        return answer(false, tr("The continuation could not be sent."));
    }
    return answer(true, tr("Sending the continuation: %1 mission items…").arg(items));
}

void MissionContinuation::later()
{
    if (m_live) {
        MavlinkAdapter::getInstance()->declineContinuation();
        answer(true, tr("The mission is not continued now."));
        return;
    }
    if (m_fromFile) {
        // Must come before refresh(), which would otherwise offer the same file again. The file
        // itself stays on disk.
        m_putOff = resumeFile();
        refresh();
        answer(true, tr("The mission is not continued now."));
    }
}

bool MissionContinuation::discard()
{
    const QString file = resumeFile();
    MavlinkAdapter::getInstance()->declineContinuation();
    // A file that does not exist counts as discarded; only a failed removal is an error.
    if (!file.isEmpty() && QFile::exists(file) && !QFile::remove(file)) {
        refresh();
        return answer(false, tr("The resume file \"%1\" could not be removed.").arg(file));
    }
    refresh();
    return answer(true, tr("The broken-off mission will not be continued."));
}

void MissionContinuation::uploadAccepted()
{
    // The adapter's signal is not tied to this object's uploads, so one it did not start is
    // ignored.
    if (!m_uploading)
        return;
    // Cleared before refresh(), whose changed() signal lets listeners read the state.
    m_uploading = false;
    refresh();
    answer(true, tr("The vehicle holds the continuation: fly it in AUTO."));
}

void MissionContinuation::uploadFailed(const QString &text)
{
    if (!m_uploading)
        return;
    m_uploading = false;
    refresh();
    answer(false, tr("The continuation did not reach the vehicle: %1").arg(text));
}

bool MissionContinuation::answer(bool ok, const QString &text)
{
    // Stored before the signal, so a listener reading the message finds the new one. The flag is
    // handed back so that callers can report and return in one step.
    m_message = text;
    qDebug().noquote() << "MissionContinuation:" << text;
    emit answered(ok, text);
    return ok;
}
