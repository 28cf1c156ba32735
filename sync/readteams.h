#ifndef READTEAMS_H
#define READTEAMS_H

#include <QObject>
#include <QString>

// The signed-in user's cloud teams and the team selected for cloud requests.
class ReadTeams : public QObject
{
    Q_OBJECT
public:
    static ReadTeams *getInstance();

    Q_INVOKABLE void setTeamName(QString teamName);
    Q_INVOKABLE QString getTeamName();
    Q_INVOKABLE void updateTeamIndex(int teamIndex);
    int getTeamIndex() const { return m_teamIndex; }
    // Above 0 once a team was chosen automatically; 0 lets the next team list choose again.
    Q_INVOKABLE void setIsInitialSetup(int val) { m_isInitialSetup = val; }
    int getIsInitialSetup() const { return m_isInitialSetup; }

signals:
    void teamSelected();

private:
    explicit ReadTeams(QObject *parent = nullptr);
    Q_DISABLE_COPY(ReadTeams)

    QString m_teamName;
    int m_teamIndex = 0;
    int m_isInitialSetup = 0;
};

#endif // READTEAMS_H
