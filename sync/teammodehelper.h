#ifndef TEAMMODEHELPER_H
#define TEAMMODEHELPER_H

#include <QObject>

// The user's cloud teams as shown by the team chooser.
class TeamModeHelper : public QObject
{
    Q_OBJECT
public:
    static TeamModeHelper *getInstance();

signals:
    void teamDataListPropertyChanged();

private:
    explicit TeamModeHelper(QObject *parent = nullptr);
    Q_DISABLE_COPY(TeamModeHelper)
};

#endif // TEAMMODEHELPER_H
