#ifndef PLANSTRUCTURE_H
#define PLANSTRUCTURE_H

#include <QObject>
#include <QString>

#include <ctime>

// Which permission artefacts were obtained for a plan: "PermissionArtifactList.json" in its folder.
class Planstructure : public QObject
{
    Q_OBJECT
public:
    static Planstructure *getInstance();
    static QString getPAListFilePath(const QString &folder);

public slots:
    // Appends one record (id, window end as hhmmss and yyyyMMdd) to the plan's list. False when the
    // list could not be written; the old file is then kept. A list that does not read as an array
    // is kept as "PermissionArtifactList.json.bad" before the fresh one is written.
    bool addPAToPlan(QString planPAJsonFilePath, QString PAId, tm date_time);

private:
    explicit Planstructure(QObject *parent = nullptr);
};

#endif // PLANSTRUCTURE_H
