#ifndef MAVLINKADAPTER_H
#define MAVLINKADAPTER_H

#include "link/parameterdownload.h"

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

// Send facade for everything that is not a flight command: parameter writes, the parameter-list
// request, single COMMAND_LONG requests, sprayer, manual control and RC override. Mission, fence and
// resume-mission operations are added to this class separately.
class MavlinkAdapter : public QObject
{
    Q_OBJECT
public:
    explicit MavlinkAdapter(QObject *parent = nullptr);

    static MavlinkAdapter *getInstance();

    Q_INVOKABLE void sendMavlinkMessage(QString paramName, float value, uint8_t paramType = 0);
    Q_INVOKABLE void refreshParameters();
    Q_INVOKABLE void restoreParameters();
    Q_INVOKABLE void requestHomePosition();
    Q_INVOKABLE void setHomePosition(float lat, float lng, float altitude, int setCurrentLoc = 0);
    Q_INVOKABLE void sendDoSprayerCommand(int sprayTrigg);
    Q_INVOKABLE void sendJoystickDataThreadSafe(float roll, float pitch, float yaw, float thrust,
                                                ushort buttons);
    Q_INVOKABLE void setRCPWMChannelValueFromSlider(uint16_t *channels);

    Q_INVOKABLE int getFenceCount() const { return m_fenceCount; }
    Q_INVOKABLE void setFenceCount(int count) { m_fenceCount = count; }

    bool getParamDownloadFlag() const { return m_paramDownloadFlag; }
    // Clearing the flag also ends the gap filling of the running download.
    void setParamDownloadFlag(bool flag);
    // Which values of the running full download arrived; re-requests lost ones (PARAM_VALUE handler).
    ParameterDownload *parameterDownload() { return &m_paramDownload; }
    // PARAM_REQUEST_LIST to the vehicle, without starting a new download.
    void requestParameterList();
    // PARAM_REQUEST_READ of one index of the vehicle's list.
    void requestParameter(int index);

    // Stores the number after the last '#' of a status text (mission progress reports).
    Q_INVOKABLE void setLatestCommandCount(QString commandString);
    Q_INVOKABLE int getLatestCommandCount() const { return m_latestCommandCount; }
    Q_INVOKABLE void setFlightEndFlag(int flightflag) { m_flightEndFlag = flightflag; }
    Q_INVOKABLE int getFlightEndFlag() const { return m_flightEndFlag; }

    // Acknowledges a finished mission download (MISSION_ACK, type accepted).
    void sendMissionAck();
    // Asks the vehicle to drop its whole fence (MISSION_CLEAR_ALL, mission type fence).
    Q_INVOKABLE void clearGeoFenceAll();
    // Fence upload: the return point goes first, FENCE_TOTAL is set to the point count, then every
    // FENCE_POINT and every FENCE_FETCH_POINT back to back. Indexes are 8-bit, so a fence of more
    // than 255 points with its return point is refused (false, nothing sent).
    Q_INVOKABLE bool writeGeoFence(QList<QGeoCoordinate> points, double rtlLat, double rtlLong);
    QList<QGeoCoordinate> fenceCordList() const { return m_fenceCordList; }
    static constexpr int kMaxFencePoints = 255;
    // Asks the vehicle to drop its whole mission (MISSION_CLEAR_ALL, mission type mission).
    Q_INVOKABLE void clearMissionAll();

private:
    void parameterDownloadFailed(const QString &message);
    void clearAll(uint8_t missionType);

    bool m_paramDownloadFlag = false;
    ParameterDownload m_paramDownload;
    int m_fenceCount = 0;
    QList<QGeoCoordinate> m_fenceCordList;
    int m_latestCommandCount = 0;
    int m_flightEndFlag = 0;
};

#endif // MAVLINKADAPTER_H
