#include "sync/readteams.h"

#include "sync/teammodehelper.h"

#include <QDebug>

ReadTeams *ReadTeams::getInstance()
{
    static ReadTeams *instance = nullptr;
    if (!instance)
        instance = new ReadTeams();
    return instance;
}

ReadTeams::ReadTeams(QObject *parent)
    : QObject(parent)
{
}

void ReadTeams::setTeamName(QString teamName)
{
    m_teamName = teamName;
    emit teamSelected();
    emit TeamModeHelper::getInstance()->teamDataListPropertyChanged();
    qDebug() << "called from setTeamName" << teamName;
}

QString ReadTeams::getTeamName()
{
    return m_teamName;
}

void ReadTeams::updateTeamIndex(int teamIndex)
{
    qDebug() << "updateTeamIndex " << teamIndex;
    m_teamIndex = teamIndex;
}
