// PlanViewPresenter: the terrain altitude mode of a mission upload.

#include "app/planviewpresenter.h"

#include "setup/terrainsettings.h"

#include <QDebug>

bool PlanViewPresenter::uploadNeedsTerrainAnswer() const
{
    // A refused upload says why first; the question would only delay that.
    return uploadRefusal().isEmpty() && TerrainSettings::terrainQuestionNeeded();
}

bool PlanViewPresenter::answerTerrainQuestion(bool terrain)
{
    TerrainSettings *settings = TerrainSettings::getInstance();
    settings->setAltitudeMode(terrain ? QStringLiteral("Terrain") : QStringLiteral("Relative"));
    qDebug() << "PlanViewPresenter: altitude mode" << settings->getAltitudeMode();
    if (!terrain || settings->getIsTerrainUploaded()) {
        if (m_uploadAwaitsTerrain) {
            m_uploadAwaitsTerrain = false;
            emit uploadChanged();
        }
        return uploadMission();
    }
    // Terrain altitudes need the vehicle to know the ground: the mission waits for the data.
    m_uploadAwaitsTerrain = true;
    emit uploadChanged();
    const bool waiting =
        answer(true, tr("Terrain Mode: the mission is uploaded once the terrain data of its area is on the vehicle."));
    emit terrainDataNeeded();
    return waiting;
}

void PlanViewPresenter::terrainTransferEnded(bool onVehicle, const QString &reason)
{
    TerrainSettings *settings = TerrainSettings::getInstance();
    const bool waited = m_uploadAwaitsTerrain;
    m_uploadAwaitsTerrain = false;
    if (waited)
        emit uploadChanged();
    if (onVehicle) {
        settings->setIsTerrainUploaded(true);
        if (waited)
            uploadMission();
        return;
    }
    settings->setAltitudeMode(QStringLiteral("Relative"));
    if (waited) {
        answer(false, tr("The terrain data did not reach the vehicle (%1): the mission was not uploaded, and the "
                         "altitude mode is Relative again.")
                          .arg(reason));
    }
}
