#ifndef MISSIONCOMMANDDATA_H
#define MISSIONCOMMANDDATA_H

#include <QJsonObject>
#include <cstdint>

// One MAVLink mission item with the header values of the frame that will carry it. A plain value
// record, copied freely; every producer sets all seventeen fields (they start at 0).
class MissionCommandData
{
public:
    int getSystemID() const { return m_systemID; }
    void setSystemID(int v) { m_systemID = v; }
    int getComponentId() const { return m_componentId; }
    void setComponentId(int v) { m_componentId = v; }
    int getTargetComponent() const { return m_targetComponent; }
    void setTargetComponent(int v) { m_targetComponent = v; }
    int getChannel() const { return m_channel; }
    void setChannel(int v) { m_channel = v; }
    int getVehicleId() const { return m_vehicleId; }
    void setVehicleId(int v) { m_vehicleId = v; }
    int getFrameType() const { return m_frameType; }
    void setFrameType(int v) { m_frameType = v; }
    uint16_t getMissionCommand() const { return m_missionCommand; }
    void setMissionCommand(uint16_t v) { m_missionCommand = v; }
    int getCurrent() const { return m_current; }
    void setCurrent(int v) { m_current = v; }
    int getAutoContinue() const { return m_autoContinue; }
    void setAutoContinue(int v) { m_autoContinue = v; }
    double getParam1() const { return m_param1; }
    void setParam1(double v) { m_param1 = v; }
    double getParam2() const { return m_param2; }
    void setParam2(double v) { m_param2 = v; }
    double getParam3() const { return m_param3; }
    void setParam3(double v) { m_param3 = v; }
    double getParam4() const { return m_param4; }
    void setParam4(double v) { m_param4 = v; }
    double getParam5() const { return m_param5; }
    void setParam5(const double &v) { m_param5 = v; }
    double getParam6() const { return m_param6; }
    void setParam6(const double &v) { m_param6 = v; }
    double getParam7() const { return m_param7; }
    void setParam7(double v) { m_param7 = v; }
    int getMissionType() const { return m_missionType; }
    void setMissionType(int v) { m_missionType = v; }

    // The object of one "ResumeMissionCmd" entry of the resume-mission file (keys = field names).
    QJsonObject toJson() const;
    // Read back from such an object: a missing key reads 0; a value that cannot be what its field
    // carries on the wire (an 8-bit field beyond 0..255, a channel outside the send table) reads 0.
    static MissionCommandData fromJson(const QJsonObject &object);

private:
    int m_systemID = 0;
    int m_componentId = 0;
    int m_targetComponent = 0;
    int m_channel = 0;
    int m_vehicleId = 0;
    int m_frameType = 0;
    uint16_t m_missionCommand = 0;
    int m_current = 0;
    int m_autoContinue = 0;
    double m_param1 = 0;
    double m_param2 = 0;
    double m_param3 = 0;
    double m_param4 = 0;
    double m_param5 = 0;
    double m_param6 = 0;
    double m_param7 = 0;
    int m_missionType = 0;
};

#endif // MISSIONCOMMANDDATA_H
