#include "npnt/npnt_data_helper.h"

NPNT_Data_helper::NPNT_Data_helper(QObject *parent) : QObject(parent) {}

NPNT_Data_helper *NPNT_Data_helper::getInstance()
{
    static NPNT_Data_helper *instance = new NPNT_Data_helper();
    return instance;
}

void NPNT_Data_helper::setDroneIdProperty(QString droneId)
{
    m_droneId = droneId;
    emit droneIdPropertyChanged(m_droneId);
}
