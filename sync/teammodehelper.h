#ifndef TEAMMODEHELPER_H
#define TEAMMODEHELPER_H

#include <QList>
#include <QObject>
#include <QString>

class TeamMode;

// The user's cloud teams as shown by the team chooser, and the look-ups by team name.
class TeamModeHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> teamDataList READ getTeamDataList NOTIFY teamDataListPropertyChanged)
public:
    static TeamModeHelper *getInstance();

    QList<QObject *> getTeamDataList() const { return m_teamDataList; }

    Q_INVOKABLE void addNewTeam(QString teamId, QString name, QString accessFlag, QString icon);
    // Team id of the team named `team_name`; without one of that exact name, of the first team whose
    // name contains it. A null text when no team matches.
    Q_INVOKABLE QString getTeamIDByName(QString team_name);
    // 1 when the team of exactly that name is managed by the user; 0 otherwise.
    int getIsManagerByName(QString name);
    // Emits nothing: the caller refills the list and its additions announce the change.
    void clearTeams();

signals:
    void teamDataListPropertyChanged();

private:
    explicit TeamModeHelper(QObject *parent = nullptr);
    Q_DISABLE_COPY(TeamModeHelper)

    TeamMode *exactTeam(const QString &name) const;

    QList<QObject *> m_teamDataList;
};

#endif // TEAMMODEHELPER_H
