// Permission artefacts on the flight-approval screens: the fields of the verified artefact, the
// plan's latest artefact from its list file, its validity window and the window the operator asks
// a new artefact for.

#include "cloud/restapihelper.h"
#include "base/jsonfile.h"

#include "npnt/planstructure.h"
#include "npnt/zorv_commander.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <ctime>

namespace {
// An artefact may be used until fifteen minutes before its start.
constexpr int kValidityMarginSeconds = 900;

QString eightBitText(const char *field)
{
    return field ? QString::fromLocal8Bit(field) : QString();
}

QString calendarText(const tm &time)
{
    char text[64] = {0};
    if (std::strftime(text, sizeof text, "%Y-%m-%d   %H:%M:%S", &time) == 0)
        return QString();
    return QString::fromUtf8(text);
}
} // namespace

void RestApiHelper::setClock(const std::function<QDateTime()> &clock)
{
    m_clock = clock;
}

const NpntHandle *RestApiHelper::verifiedArtefact() const
{
    // Before any check the index still names the first slot, which holds nothing verified.
    return libnpntHandler.pa_verified ? libnpntHandler.validSlot() : nullptr;
}

QString RestApiHelper::getArtifactIdFromPA() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? eightBitText(pa->permissionArtifactId) : QString();
}

QString RestApiHelper::getUINNumberFromPA() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? eightBitText(pa->params.uinNo) : QString();
}

QString RestApiHelper::getADCNumberFromPA() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? eightBitText(pa->params.adcNumber) : QString();
}

QString RestApiHelper::getFICNumberFromPA() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? eightBitText(pa->params.ficNumber) : QString();
}

QString RestApiHelper::getFlightStartTime() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? calendarText(pa->params.flightStartTime) : QString();
}

QString RestApiHelper::getFlightStopTime() const
{
    const NpntHandle *pa = verifiedArtefact();
    return pa ? calendarText(pa->params.flightEndTime) : QString();
}

float RestApiHelper::getPAUploadProgress()
{
    return m_zorvCommander->updatePAUploadValue();
}

void RestApiHelper::readPermissionArtifactsFromJsonFile(QString folder)
{
    const QString path = Planstructure::getPAListFilePath(folder);
    if (!QFile::exists(path)) {
        m_latestPAId = QStringLiteral("NA");
        m_latestPATime.clear();
        m_latestPADate.clear();
        return;
    }
    const QJsonDocument document = readJsonDocument(path);
    const QJsonArray list = document.array();
    if (!list.isEmpty()) {
        const QJsonObject latest =
            list.last().toObject().value(QStringLiteral("PermissionArtifactsData")).toObject();
        m_latestPAId = latest.value(QStringLiteral("PAId")).toString();
        m_latestPATime = latest.value(QStringLiteral("PA Time")).toString();
        m_latestPADate = latest.value(QStringLiteral("PA Date")).toString();
    }
    if (libnpntHandler.loadDownloadedPABundle(m_latestPAId) == -1) {
        m_latestPAId = QStringLiteral("NA");
        m_latestPATime.clear();
        m_latestPADate.clear();
    }
}

int RestApiHelper::getPermissionArtifactsDate() const
{
    bool ok = false;
    const uint date = m_latestPADate.toUInt(&ok, 10);
    return ok && date <= uint(INT_MAX) ? int(date) : 0;
}

bool RestApiHelper::checkPermissionArtifactsIsValid()
{
    // One reading of the clock: a date and a time read apart could straddle midnight.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const int currentDate = now.date().toString(QStringLiteral("yyyyMMdd")).toInt();
    const int currentTime = now.time().toString(QStringLiteral("hhmmss")).toInt();

    const QDate paDate = QDate::fromString(QString::number(getPermissionArtifactsDate()), QStringLiteral("yyyyMMdd"));
    const QTime paTime = QTime::fromString(m_latestPATime, QStringLiteral("hhmmss"));
    if (m_latestPATime.isEmpty() || !paTime.isValid() || !paDate.isValid()) {
        qDebug() << " PA invalid " << m_latestPADate << m_latestPATime;
        return false;
    }
    // The margin is taken from the artefact's date and time together, so a start just after
    // midnight ends the use on the evening before.
    const QDateTime limit = QDateTime(paDate, paTime).addSecs(-kValidityMarginSeconds);
    qDebug() << "calcValidTime " << limit.time().toString(QStringLiteral("hhmmss")) << currentDate << currentTime;
    if (now < limit) {
        qDebug() << (now.date() < limit.date() ? "Permission artifacts are valid "
                                                : " current time less than paValidTime PA valid ");
        return true;
    }
    qDebug() << (now.date() > limit.date() ? " PA invalid " : " current time greater than paValidTime PA invalid ");
    return false;
}

void RestApiHelper::setRequestedDateAndTimeForPA(QString date, QString starttime, QString endTime)
{
    m_requestedDate = date;
    m_requestedStartTime = starttime;
    m_requestedEndTime = endTime;
}
