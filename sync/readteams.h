#ifndef READTEAMS_H
#define READTEAMS_H

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;
class TeamPlans;
class TeamsEnvironment;

// The signed-in user's cloud teams and plans from the user details, the team selected for cloud
// requests, and the access the user has to each team plan.
class ReadTeams : public QObject
{
    Q_OBJECT
public:
    static ReadTeams *getInstance();

    // Given by the application at start-up; without one the network counts as unavailable and no
    // stored default team is applied.
    void setEnvironment(TeamsEnvironment *environment) { m_environment = environment; }

    Q_INVOKABLE void callApi();
    Q_INVOKABLE void read_json();
    Q_INVOKABLE QStringList get_TeamsList() const { return m_teamNames; }
    // An index outside the team names is ignored.
    Q_INVOKABLE void setTeamName(int i);
    Q_INVOKABLE void setTeamName(QString teamName);
    Q_INVOKABLE QString getTeamName();
    Q_INVOKABLE int getTeamIndex() const { return m_teamIndex; }
    Q_INVOKABLE void updateTeamIndex(int teamIndex);
    Q_INVOKABLE bool getIsManagerFlag() const { return m_isManager; }
    Q_INVOKABLE void updateTeamName();
    Q_INVOKABLE void callSync();
    // The access text of the first plan record of exactly that team and plan name (and project,
    // when one is given); a null text when the team lists no such plan. A team whose name only
    // contains the name asked for is another team, with rights of its own.
    Q_INVOKABLE QString getAccessByTeamAndPlan(QString teamName, QString planName, QString projectName = QString());
    Q_INVOKABLE QStringList getProjectNameList(QString teamName);
    // Removes the project folders of the workspace (a team switch starts from an empty workspace),
    // all but the flight logs the cloud has not received yet.
    Q_INVOKABLE void deleteFiles();
    Q_INVOKABLE void loadprojects();
    Q_INVOKABLE int getResponceCode() const { return m_responseCode; }
    // Above 0 once a team was chosen automatically; 0 lets the next team list choose again.
    Q_INVOKABLE void setIsInitialSetup(int val) { m_isInitialSetup = val; }
    int getIsInitialSetup() const { return m_isInitialSetup; }
    Q_INVOKABLE int getSelectedTeamIndex(QStringList list, QString str) const;

    QList<TeamPlans *> plans() const { return m_plans; }
    QJsonObject userDetails() const { return m_userDetails; }

    // After a cloud sign-in: the typed values are remembered once, the account counts as signed
    // in, and the user details are read again so that the first team is chosen afresh.
    Q_INVOKABLE void signedIn(const QString &email, const QString &password);
    // The confirmed switch to the team at `index`: the old team's projects go, the list is read
    // again and the chosen team is selected, which starts the sync of its projects. False, with
    // nothing done, for an index outside the team names.
    Q_INVOKABLE bool switchTeam(int index);

public slots:
    void handleUserDetailsResponse(QNetworkReply *reply);

signals:
    void syncProject();
    void teamSelected();
    void noInternet();
    void resResCode();
    // The user details were read into the team list (also when it holds no team).
    void teamsRead();

private:
    static bool removeKeepingUnsentLogs(const QString &projectFolder);
    explicit ReadTeams(QObject *parent = nullptr);
    Q_DISABLE_COPY(ReadTeams)

    bool networkAvailable() const;
    void clearPlans();

    TeamsEnvironment *m_environment = nullptr;
    QStringList m_teamNames;
    QString m_teamName;
    QList<TeamPlans *> m_plans;
    bool m_isManager = false;
    QJsonObject m_userDetails;
    QStringList m_projectNames;
    int m_teamIndex = 0;
    int m_isInitialSetup = 0;
    int m_responseCode = 0;
};

#endif // READTEAMS_H
