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

signals:
    void teamSelected();

private:
    explicit ReadTeams(QObject *parent = nullptr);
    Q_DISABLE_COPY(ReadTeams)

    QString m_teamName;
};

#endif // READTEAMS_H
