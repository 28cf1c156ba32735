#ifndef TEAMMODE_H
#define TEAMMODE_H

#include <QObject>
#include <QString>

// One of the user's cloud teams, as listed by the team chooser.
class TeamMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY teamNameChanged)
    Q_PROPERTY(QString icon READ getIcon WRITE setIcon NOTIFY teamIconChanged)
public:
    TeamMode(const QString &teamId, const QString &name, const QString &accessFlag, const QString &icon,
             QObject *parent = nullptr);

    QString getTeamId() const { return m_teamId; }
    void setTeamId(const QString &teamId) { m_teamId = teamId; }
    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The reply's "isManager" text; "true" marks a team the user manages.
    QString getAccessFlag() const { return m_accessFlag; }
    void setAccessFlag(const QString &accessFlag) { m_accessFlag = accessFlag; }
    QString getIcon() const { return m_icon; }
    void setIcon(const QString &icon) { m_icon = icon; }

signals:
    // Declared for QML bindings; the records never change after the reply built them.
    void teamNameChanged();
    void teamIconChanged();

private:
    QString m_teamId;
    QString m_name;
    QString m_accessFlag;
    QString m_icon;
};

#endif // TEAMMODE_H
