// PARAM_VALUE fills the parameter cache, drives the download progress (the share of the list stored)
// and completes a full download once every index arrived;
// PARAM_SET from the vehicle is decoded and dropped.

#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "link/readdatabase.h"

namespace {

bool isNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
           || c == '_';
}

} // namespace

void MySerialPort::handleParamValue(const mavlink_message_t &message)
{
    // Another component's parameter list would overwrite the autopilot's entries at the same index.
    if (message.sysid != kVehicleSystemId || message.compid != kVehicleComponentId)
        return;
    mavlink_msg_param_value_decode(&message, &m_paramValue);

    // All 16 bytes are walked: the field has no terminator when full, and bytes after a skipped
    // byte still count.
    QString name;
    for (int i = 0; i < MAVLINK_MSG_PARAM_VALUE_FIELD_PARAM_ID_LEN; ++i) {
        const char c = m_paramValue.param_id[i];
        if (isNameByte(c))
            name.append(QLatin1Char(c));
    }

    const int index = m_paramValue.param_index;
    const int count = m_paramValue.param_count;
    ReadDatabase::storeVehicleParameter(index, name, QString::number(m_paramValue.param_type),
                                        QString::number(count), m_paramValue.param_value);
    m_serialPortParamFlag = 1;

    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    if (adapter->getParamDownloadFlag()) {
        // Complete only when every index of the list arrived; lost values are asked for again.
        ParameterDownload *download = adapter->parameterDownload();
        if (!download->isRunning())
            download->start();
        if (download->received(index, count)) {
            m_progressBarValue = 1.0f;
            emit paramDownloadSuccessfully();
            VehicleTypeManager::getInstance()->setVehicleType();
            adapter->setParamDownloadFlag(false);
        } else if (download->expectedCount() > 0) {
            m_progressBarValue = download->progress();
        }
        // A count of 0 has no list to fill; the progress keeps its value.
    }
    emit paramUpdated(name, m_paramValue.param_value);
}

void MySerialPort::handleParamSet(const mavlink_message_t &message)
{
    mavlink_param_set_t ignored;
    mavlink_msg_param_set_decode(&message, &ignored);
}
