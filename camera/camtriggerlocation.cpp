/*
 * Gathers camera shots in memory and writes them as JSON on request. A shot joins the last GPS
 * position from the telemetry, the altitude from the context and the computer's clock, and is
 * appended to three parallel lists. The save turns these into one array under "Locations", the key
 * the geotagging reads. Saving clears neither the lists nor the flag, so later shots extend the
 * same record until the flag is set to false from outside.
 */
#include "camera/camtriggerlocation.h"

#include "base/savefile.h"
#include "camera/triggerlocationcontext.h"
#include "link/uiupdater.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kPlanSurvey = 1;
constexpr int kPlanCorridor = 5;
constexpr int kPlanCircular = 6;

} // namespace

CamTriggerLocation::CamTriggerLocation(QObject *parent) : QObject(parent) {}

// Created on the first call without a parent and never deleted, so the pointer stays valid until
// the program ends.
CamTriggerLocation *CamTriggerLocation::getInstance()
{
    static CamTriggerLocation *instance = new CamTriggerLocation();
    return instance;
}

void CamTriggerLocation::setCameraTriggDistCoord()
{
    TriggerLocationContext *context = TriggerLocationContext::current();
    const int planType = context->missionPlanType();
    if (planType != kPlanSurvey && planType != kPlanCorridor && planType != kPlanCircular)
        return;
    // The old record is dropped at the first new shot and not when the flag falls, so it can still
    // be saved until then.
    if (!m_CameraTriggCoordFlag) {
        m_positions.clear();
        m_altitudes.clear();
        m_timestamps.clear();
    }
    // The vehicle's own last GPS fix, not the feedback's position (that one is for the map marker).
    UIUpdater *telemetry = UIUpdater::getInstance();
    const QGeoCoordinate position(telemetry->getGPSLatitudeValue(), telemetry->getGPSLongitudeValue());
    const double altitude = context->currentAltitude();
    m_CameraTriggCoordFlag = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_positions.append(position);
    m_altitudes.append(altitude);
    m_timestamps.append(now);
}

// The plan type is read at the time of saving, whatever it was when the shots were recorded.
void CamTriggerLocation::saveCamTriggCoordInJson(QString path)
{
    qDebug() << "saveCamTriggCoordInJson " << path;
    const int planType = TriggerLocationContext::current()->missionPlanType();
    if (planType != kPlanSurvey && planType != kPlanCorridor)
        return;
    if (path.isEmpty()) {
        qDebug() << "CamTriggerLocation: no path to save the trigger locations to";
        return;
    }
    QJsonArray locations;
    for (int i = 0; i < m_positions.size(); ++i) {
        QJsonObject shot;
        // The numbers are stored as text on purpose: the geotagging reads them with toString,
        // which gives an empty string for a JSON number and would make it skip the image. An
        // altitude of 52.348 is written as "52.35".
        shot.insert(QStringLiteral("lat"), QString::number(m_positions.at(i).latitude(), 'f', 15));
        shot.insert(QStringLiteral("longi"), QString::number(m_positions.at(i).longitude(), 'f', 15));
        shot.insert(QStringLiteral("alt"), QString::number(m_altitudes.at(i), 'f', 2));
        shot.insert(QStringLiteral("timestamp"), QString::number(m_timestamps.at(i)));
        locations.append(shot);
    }
    QJsonObject root;
    // With no shots the file is still written, holding an empty array.
    root.insert(QStringLiteral("Locations"), locations);
    QString error;
    // A failed write keeps the previous file; the record stays in memory for a later save.
    if (!saveFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error))
        qDebug() << "CamTriggerLocation: cannot write" << path << error;
}
