// Conversion of projects saved by older versions of the station.
#include "project/projectstructure.h"

#include "base/pathname.h"
#include "base/savefile.h"
#include "project/oldtonewplanconversion.h"
#include "project/projectversionconversion.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

// Returns 1 after both the plan folders and the settings file have been converted, and 0 in every
// other case. The old form is recognised by its root: an array here, while the file written below
// has an object at its root. A project that is already converted therefore stops at the isArray
// check and is not touched again.
int ProjectStructure::covertOldtoNew(QString projectName)
{
    const QString projectPath = projectFolderOf(projectName);
    // Checked before any file is opened, so a refused name changes neither the disk nor the
    // members.
    if (projectPath.isEmpty() || !isInsideWorkspace(projectPath))
        return 0;
    const QString settingsFile = projectPath + QStringLiteral("/GeneralProjectSettings.json");
    qDebug() << "Old to New settingsFile" << settingsFile;
    QFile file(settingsFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    file.close();
    // Text that does not parse gives a null document, which is no array either, so a damaged file
    // is left as it is.
    if (!doc.isArray())
        return 0;
    qDebug() << "this is array";
    const QJsonArray elements = doc.array();
    // The last entry counts: of three entries the third is used. An empty array gives an empty
    // object, so the texts read below come out empty and the conversion still goes on.
    const QJsonObject last = elements.isEmpty() ? QJsonObject() : elements.last().toObject();
    qDebug() << "Read data from GeneralProjectSettings" << last << elements.size();
    const QJsonObject details = last.value(QStringLiteral("ProjectDetails")).toObject();

    m_settingsClientName = details.value(QStringLiteral("Client_Name")).toString();
    m_settingsDateTime = details.value(QStringLiteral("Date and Time")).toString();
    ProjectVersionConversion *texts = ProjectVersionConversion::getInstance();
    texts->setDateTime(m_settingsDateTime);
    texts->setProjectName(details.value(QStringLiteral("Project_Name")).toString());
    // The old date serves twice, as dateTime and as projectModified.
    texts->setProjectModified(m_settingsDateTime);
    texts->setFlightCompletedCount(QStringLiteral("0"));
    texts->setSoftwareVerison(QStringLiteral("1.1"));
    qDebug() << "File fff" << QFileInfo(settingsFile).absoluteFilePath() << QFileInfo(settingsFile).size();
    qDebug() << "call from project create=" << m_projectPath;
    m_settingsFilePath = settingsFile;
    m_flightId = newFlightId();

    // The plans go first: while the settings file keeps its old form the project is offered for
    // conversion again, so a plan file that could not be written is not left behind for good.
    if (!convertPlanFolders(projectPath))
        return 0;

    QJsonObject project;
    project.insert(QStringLiteral("dateTime"), texts->getDateTime());
    project.insert(QStringLiteral("flightCompletedCount"), texts->getFlightCompletedCount());
    project.insert(QStringLiteral("projectModified"), texts->getProjectModified());
    project.insert(QStringLiteral("projectName"), texts->getProjectName());
    project.insert(QStringLiteral("softwareVerison"), texts->getSoftwareVerison());
    // Started afresh so that nothing held from a project read earlier ends up in this file.
    m_settingsRoot = QJsonObject();
    m_settingsRoot.insert(QStringLiteral("projectDetails"), project);
    QString error;
    // A failed write leaves the old array in place, so a later call passes the isArray check again
    // and also runs the plan converters again.
    if (!saveFileAtomically(settingsFile, QJsonDocument(m_settingsRoot).toJson(QJsonDocument::Indented), &error)) {
        qWarning() << "ProjectStructure: old project settings kept," << settingsFile << "not written:" << error;
        return 0;
    }
    return 1;
}

// Gives true when every converter reported success for every folder it was given, and also when
// the project has no plan folders.
bool ProjectStructure::convertPlanFolders(QString projectPath)
{
    OldToNewPlanConversion *convert = OldToNewPlanConversion::getInstance();
    bool allWritten = true;
    const QFileInfoList entries =
        QDir(projectPath).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        QString plan = entry.filePath();
        // Cuts the folder path down to the plan's name: "/w/P1/PlanA" without "/w/P1/" is "PlanA".
        plan.remove(projectPath + QLatin1Char('/'));
        qDebug() << "Path is" << projectPath;
        qDebug() << "Plan is" << plan;
        const QString planPath = projectPath + QLatin1Char('/') + plan;
        // A folder skipped here does not count as a failure, so it cannot hold back the settings
        // file.
        if (!isInsideWorkspace(planPath))
            continue;
        // Each converter runs even when one before it failed; the statistics give the mission its plan type.
        allWritten &= convert->convertDGCAFenceFile(planPath);
        // The &= operator evaluates its right side whatever allWritten already holds; && would
        // skip the remaining converters after the first failure.
        allWritten &= convert->convertGeofenceFile(planPath);
        allWritten &= convert->convertMissionStatisticsFile(planPath);
        allWritten &= convert->convertRallyPointFile(planPath);
        allWritten &= convert->convertMissionFile(planPath);
        allWritten &= convert->convertPlanConfigurationFile(planPath);
        allWritten &= convert->convertObsGeofenceFile(planPath);
        allWritten &= convert->convertResumeMissionFile(planPath);
    }
    return allWritten;
}
