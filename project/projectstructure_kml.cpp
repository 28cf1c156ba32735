// KML export of the current plan into its own folder.
#include "project/projectstructure.h"

#include "base/pathname.h"
#include "mission/selectplanbackend.h"
#include "project/fileopenwrapper.h"

#include <QDebug>

// Reads the mission and fence JSON of the current plan and writes one KML file for each. The
// result speaks for the mission file alone.
bool ProjectStructure::saveKMLFileIntoProject(QString planName)
{
    // The name becomes two file names in the plan folder.
    if (!isSafePathName(planName)) {
        qDebug() << "ProjectStructure: refused KML name" << planName;
        return false;
    }
    FileOpenWrapper reader;
    // The value is used as a folder path here, not just as a label.
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    reader.m_missionFilePath = planFolder + QStringLiteral("/Mission.json");
    reader.readJsonFile();
    // With the name "Survey" the two files become Survey.kml and Survey-Fence.kml, side by side in
    // the plan folder.
    const QString missionKml = planFolder + QLatin1Char('/') + planName + QStringLiteral(".kml");
    const bool written = m_kmlDocument.saveMissionToFile(reader.m_missionItems, missionKml);
    m_kmlFilePath = missionKml;

    reader.m_geofenceFilePath = planFolder + QStringLiteral("/DGCAfence.json");
    reader.readGeofenceJsonFile();
    const QString fenceKml = planFolder + QLatin1Char('/') + planName + QStringLiteral("-Fence") + QStringLiteral(".kml");
    m_kmlDocument.saveFenceToFile(reader.m_geofenceItems, fenceKml);
    m_kmlFenceFilePath = fenceKml;
    return written;
}
