#ifndef MAVLINKADAPTER_H
#define MAVLINKADAPTER_H

#include "link/missioncommanddata.h"
#include "link/parameterdownload.h"
#include "link/roundtripestimator.h"
#include "base/waypointdata.h"
#include "mavlink.h"

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>

// Send facade for everything that is not a flight command: parameter writes, the parameter-list
// request, single COMMAND_LONG requests, sprayer, manual control and RC override; the mission
// exchange with the vehicle (upload, download, clear), the mission item builder and the mission
// continuation with its "ResumeMission.json" (link/mavlinkadapter_mission.cpp).
//
// Mission transfers are acted on only while one runs. Each request of the vehicle is answered once;
// a transfer that hears nothing within the time-out (the measured round trip and its spread) sends
// again what the vehicle last asked for (the count only before its first request; in a download the
// awaited request), and after several resends and seconds of silence reports the failure through
// missionTransferFailed, never ending as a silent partial. An upload succeeds on the vehicle's
// acceptance after the last item; an earlier acceptance is a failure naming how many items the
// vehicle took. When the acceptance of the last item is lost, the mission is read back (its count,
// then its last item) before the upload is called failed.
class MavlinkSequenceTable;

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
    // A landing or return reported by the vehicle sets it (flightEndReported); a new flight clears it.
    Q_INVOKABLE void setFlightEndFlag(int flightflag);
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

    // ---- Mission exchange ----
    // Starts an upload of the plan rows (or of the continuation / resume list prepared before).
    void writeMissionCount(QList<WaypointData> rows);
    Q_INVOKABLE void requestMissionCount();
    Q_INVOKABLE void stopRequestMission();
    Q_INVOKABLE int getMissionCount() const { return m_missionCount; }
    Q_INVOKABLE void setMissionCount(int count) { m_missionCount = count; }
    // The built list's size minus 1.
    Q_INVOKABLE int getMissionListCount();
    // Rebuilds m_missionList from m_waypointRows.
    void setMavlinkMessagesIntoList();
    QList<MissionCommandData> missionList() const { return m_missionList; }

    // Transfer state for the receive handlers.
    bool missionUploadRunning() const { return m_uploadRunning; }
    // The sequence number a running download waits for; -1 when it waits for no item.
    int awaitedMissionItem() const { return m_downloadAwait; }
    void missionDownloadEnded();
    // The vehicle's MISSION_ACK for a mission of this type.
    void missionAckReceived(uint8_t type, uint8_t missionType);
    // The read-back after a lost acceptance: it waits for the vehicle's MISSION_COUNT, then for its
    // last item (the receive side hands them here instead of to a download).
    bool uploadCheckAwaitsCount() const { return m_uploadRunning && m_uploadCheck == UploadCheck::Count; }
    bool uploadCheckAwaitsItem(int seq) const
    {
        return m_uploadRunning && m_uploadCheck == UploadCheck::LastItem && seq == m_missionList.size();
    }
    void uploadCountRead(int count);
    void uploadItemRead(const mavlink_mission_item_int_t &item);

    // ---- Mission continuation ----
    Q_INVOKABLE void setInitialCommandCount() { m_latestCommandCount = 0; }
    // Builds the continuation of the mission broken off after the command reached last; false when
    // there is none to build (not a lane pattern, nothing flown, nothing left, no plan rows).
    Q_INVOKABLE bool writeRemainingMissionCount();
    Q_INVOKABLE void checkCurrentFlightModeToResumePlan();
    Q_INVOKABLE void saveMissionToResumeIntoFile(QString fileName);
    Q_INVOKABLE void readMissionToResumeFromFile(QString fileName);
    Q_INVOKABLE void readResumeWaypoint(QString fileName);
    Q_INVOKABLE QGeoCoordinate getResumeCoord();
    Q_INVOKABLE void writePreviousMission();
    Q_INVOKABLE void resumeMissionfromRTLCoord(QString commandString);
    Q_INVOKABLE QString getResumeMissionRTLCommand() const { return m_resumeMissionRTLCommand; }
    Q_INVOKABLE void setResumeMissionRTLCommand(QString command) { m_resumeMissionRTLCommand = command; }
    Q_INVOKABLE QString getLatestCommandString() const { return m_latestCommandString; }
    Q_INVOKABLE void setLatestCommandString(QString commandString) { m_latestCommandString = commandString; }
    Q_INVOKABLE int getPlanResumeFlag() const { return m_planResumeFlag; }
    Q_INVOKABLE void setPlanResumeFlag(int planResumeFlag) { m_planResumeFlag = planResumeFlag; }
    Q_INVOKABLE bool getPlanContinuationStatus() const { return m_planContinuationFlag; }
    Q_INVOKABLE void setPlanContinuationStatus(bool status);
    Q_INVOKABLE bool getMissionResumeStatus() const { return m_missionResumeStatus; }
    Q_INVOKABLE void setMissionResumeStatus(bool status) { m_missionResumeStatus = status; }

    // ---- The operator's answer to a continuation ----
    // A continuation is ready to go to the vehicle: one built at a break-off (until the operator
    // answers it or a new flight or mission starts) or one read from a resume file.
    bool continuationReady() const { return !m_continuationList.isEmpty(); }
    QList<MissionCommandData> continuationList() const { return m_continuationList; }
    // Sends the continuation instead of the plan on screen; false when none is ready. Once the
    // vehicle accepts it, the continuation is used: its state is reset and the plan's resume file
    // removed (a new break-off writes a new one).
    bool uploadContinuation();
    // Loads the continuation kept in a resume file for uploadContinuation; false when the file
    // holds none.
    bool loadContinuation(const QString &fileName);
    // The operator does not continue now: the vehicle holds the mission it flew, which the next
    // break-off is counted in again. The resume file stays.
    void declineContinuation();
    // A new flight (arming): the flags of the one before are reset, and a continuation nobody
    // took is declined.
    void startOfFlight();

public slots:
    // Answers the vehicle's request for one item of the upload.
    void writeMissionIatems(int sequnceNo);
    // Requests one item of the download.
    void requestMissionItem(int seqToRequest = 0);

signals:
    void planContinuationSignal();
    // A continuation became ready, was used or was declined.
    void continuationChanged();
    // The vehicle reported a landing or a return (the flight-end flag rose).
    void flightEndReported();
    // The vehicle accepted the uploaded mission.
    void missionUploadComplete();
    // An upload or download ended without the whole mission; the text is for the operator.
    void missionTransferFailed(QString message);

private:
    void parameterDownloadFailed(const QString &message);
    void sendMissionCountFrame();
    void sendMissionItem(int seq);
    void sendMissionRequest(int seq);
    void sendMissionRequestList();
    void uploadTimeout();
    void downloadTimeout();
    // The acceptance of the last item may be what was lost: read the vehicle's mission back.
    void startUploadCheck();
    void endUpload(bool accepted, const QString &message = QString());
    // Bookkeeping of one frame the transfer waits an answer to: its send, the answer (a new step).
    void uploadSent(bool again);
    void uploadAnswered();
    void downloadSent(bool again);
    void downloadAnswered();
    MissionCommandData commonItem() const;
    // The take-off altitude of the plan in metres.
    double takeOffAltitudeMeters() const;
    // "ResumeMission.json" in the current plan's folder; empty when no plan is open.
    static QString resumeFilePath();
    // The adapter's own sequence counters (record 0 most messages, record 1 MISSION_ACK).
    static MavlinkSequenceTable &sequenceTable();
    void clearAll(uint8_t missionType);

    bool m_paramDownloadFlag = false;
    ParameterDownload m_paramDownload;
    int m_fenceCount = 0;
    QList<QGeoCoordinate> m_fenceCordList;
    int m_latestCommandCount = 0; // the mission command the vehicle reached last
    int m_flightEndFlag = 0;

    QList<MissionCommandData> m_missionList;
    QList<MissionCommandData> m_previousMissionList;
    QList<MissionCommandData> m_resumeMissionList;
    // The continuation ready for the operator, and the mission the vehicle held when it broke off.
    QList<MissionCommandData> m_continuationList;
    QList<MissionCommandData> m_interruptedMissionList;
    // The running upload sends the continuation.
    bool m_continuationUpload = false;
    void continuationUsed();
    QList<WaypointData> m_waypointRows;
    bool m_missionResumeStatus = false;
    int m_missionCount = 0;
    int m_missionDownloadFlag = 0;
    double m_homeItemAltitude = 5.0;
    QGeoCoordinate m_vehiclePosition;
    QGeoCoordinate m_resumePoint;
    QGeoCoordinate m_fileResumeCoord;
    QGeoCoordinate m_resumeCoord;
    int m_remainingCount = 0;
    int m_planResumeFlag = 0;
    bool m_planContinuationFlag = false;
    QString m_resumeMissionRTLCommand;
    QString m_latestCommandString;

    // Transfer supervision.
    QTimer m_uploadTimer;
    QTimer m_downloadTimer;
    bool m_uploadRunning = false;
    bool m_uploadSeenRequest = false;
    int m_uploadLastSeq = 0;       // the item the vehicle asked for last (or is known to wait for)
    int m_uploadRetries = 0;
    bool m_uploadInferAllowed = false; // a resend may be told apart by an "invalid sequence" answer
    enum class UploadCheck { None, Count, LastItem };
    UploadCheck m_uploadCheck = UploadCheck::None;
    int m_downloadAwait = -1;   // kAwaitCount while MISSION_COUNT is awaited
    int m_downloadRetries = 0;
    // One round trip for both directions: they share the link.
    RoundTripEstimator m_missionRoundTrip;
    QElapsedTimer m_missionClock;
    qint64 m_uploadSentAt = 0;      // last send of the frame the upload waits an answer to
    qint64 m_uploadFirstSentAt = 0; // its first send
    bool m_uploadResent = false;    // that frame went more than once: its answer is no sample
    qint64 m_uploadHeardAt = 0;     // the vehicle's last answer (or the start)
    qint64 m_downloadSentAt = 0;
    qint64 m_downloadFirstSentAt = 0;
    bool m_downloadResent = false;
    qint64 m_downloadHeardAt = 0;

public:
    // Floor, ceiling and first wait of the mission time-out.
    static RoundTripEstimator::Limits missionRoundTripLimits();
    // The time-out a mission transfer waits now before it resends (ms).
    int missionTimeoutMs() const { return m_missionRoundTrip.timeoutMs(); }
    const RoundTripEstimator &missionRoundTrip() const { return m_missionRoundTrip; }
};

#endif // MAVLINKADAPTER_H
