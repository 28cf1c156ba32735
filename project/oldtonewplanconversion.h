#ifndef OLDTONEWPLANCONVERSION_H
#define OLDTONEWPLANCONVERSION_H

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

// Rewrites the plan files of a plan folder that an older station saved (a top-level array of
// one-key records) in today's form. A file already in today's form, empty or unparsable is left
// as it is, so running a converter twice changes nothing. Each converter returns false only when
// it had something to write and the write failed; the old file is then kept.
class OldToNewPlanConversion : public QObject
{
    Q_OBJECT
public:
    static OldToNewPlanConversion *getInstance();

    bool convertDGCAFenceFile(QString planPath);
    bool convertGeofenceFile(QString planPath);
    // Also reads the plan type that convertMissionFile of the same folder needs; run it first.
    bool convertMissionStatisticsFile(QString planPath);
    bool convertRallyPointFile(QString planPath);
    bool convertMissionFile(QString planPath);
    bool convertPlanConfigurationFile(QString planPath);
    bool convertObsGeofenceFile(QString planPath);
    bool convertResumeMissionFile(QString planPath);
    bool convertCorridorFile(QString planPath);

    int planType() const { return m_planType; }

private:
    explicit OldToNewPlanConversion(QObject *parent = nullptr);
    Q_DISABLE_COPY(OldToNewPlanConversion)

    bool convertFenceFile(const QString &path);
    enum class WaypointFields { Corridor, Survey, Full };
    bool convertWaypointFile(const QString &path, WaypointFields fields);

    int m_planType = 0;
    QJsonObject m_root;
    QJsonArray m_list;
};

#endif // OLDTONEWPLANCONVERSION_H
