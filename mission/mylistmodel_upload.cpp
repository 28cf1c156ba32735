/*
 * Announces an upload and then passes the mission rows to the MAVLink adapter, or returns 0 before
 * either step when m_rows is empty. Progress is n over the adapter's mission list size: 3 of 12
 * gives 0.25.
 */
#include "mission/mylistmodel.h"

#include "app/settingshandler.h"
#include "link/mavlinkadapter.h"

#include <QDebug>

int MyListModel::waypointUpload()
{
    if (m_rows.isEmpty())
        return 0;
    emit waypointUploadSignal();
    qDebug() << " emit waypointUploadSignal........" << SettingsHandler::getInstance()->getMissionPlanType();
    MavlinkAdapter::getInstance()->writeMissionCount(missionUploadRows());
    return 1;
}

double MyListModel::updatePlanUplaodProgressvalue(int n)
{
    const int items = MavlinkAdapter::getInstance()->missionList().size();
    // Nothing built yet: no fraction rather than a division by zero.
    m_uploadProgress = items > 0 ? double(n) / double(items) : 0.0;
    return m_uploadProgress;
}
