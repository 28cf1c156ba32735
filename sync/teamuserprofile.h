#ifndef TEAMUSERPROFILE_H
#define TEAMUSERPROFILE_H

#include <QObject>
#include <QString>

// Id and name of the signed-in cloud user, from the user details.
class TeamUserProfile : public QObject
{
    Q_OBJECT
public:
    static TeamUserProfile *getInstance();

    QString getUserId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QString getUserName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }

private:
    explicit TeamUserProfile(QObject *parent = nullptr);
    Q_DISABLE_COPY(TeamUserProfile)

    QString m_userId;
    QString m_userName;
};

#endif // TEAMUSERPROFILE_H
