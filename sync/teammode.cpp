/*
 * Copies the four texts into the record's fields without emitting a change signal.
 */
#include "sync/teammode.h"

TeamMode::TeamMode(const QString &teamId, const QString &name, const QString &accessFlag, const QString &icon,
                   QObject *parent)
    : QObject(parent)
    , m_teamId(teamId)
    , m_name(name)
    , m_accessFlag(accessFlag)
    , m_icon(icon)
{
}
