// The mission side of MavlinkAdapter: the item builder, the upload and download with their
// supervision, and the mission continuation with its resume file.

#include "base/jsonfile.h"
#include "base/planactionsettings.h"
#include "base/plandefaults.h"
#include "link/linkplanhooks.h"
#include "link/linkplaninputs.h"
#include "link/mavlinkadapter.h"

#include "base/clampedint.h"
#include "base/geodesy.h"
#include "base/planrows.h"
#include "base/planelanding.h"
#include "base/plantype.h"
#include "base/savefile.h"
#include "base/worldlimits.h"
#include "link/mavlinksend.h"
#include "link/myserialport.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A transfer fails only after this many resends in a row and this long without an answer: short
// time-outs on a fast link would otherwise give up within a second.
constexpr int kMissionRetries = 10;
constexpr int kMissionSilenceMs = 10000;
constexpr int kAwaitCount = -2;

// The slowest radio the station is used with: a frame and its answer take this long on the air, so
// no time-out is shorter (MAVLink 2 item and request, 10 bits a byte).
constexpr int kRadioBaud = 57600;
constexpr int kItemAndAnswerBytes = MAVLINK_NUM_NON_PAYLOAD_BYTES + MAVLINK_MSG_ID_MISSION_ITEM_INT_LEN
                                    + MAVLINK_NUM_NON_PAYLOAD_BYTES + MAVLINK_MSG_ID_MISSION_REQUEST_INT_LEN;
constexpr int kRadioRoundTripMs = (kItemAndAnswerBytes * 10 * 1000 + kRadioBaud - 1) / kRadioBaud;
// Before the first answer: the wait the transfers always had.
constexpr int kFirstTimeoutMs = 1000;
constexpr int kMaxTimeoutMs = 2000;
// The wait stays close to the round trip: every lost frame costs it once more, while a resend
// that was not needed costs one frame of airtime (the vehicle refuses the copy). The margin is
// two ticks of the millisecond clock the round trips are read with.
constexpr int kTimeoutMarginMs = 2;
constexpr double kTimeoutDeviations = 2.0;
// At 30 % loss both ways half the rounds fail, and a clean round (the only kind that measures)
// often comes only after ten time-outs; after 16 the round trip has more likely outgrown the wait.
constexpr int kMissionLossAllowance = 16;

double number(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

// A row without a position (a text that is not a number) goes out at 0, 0, as it always has.
double latitudeOf(const WaypointData &row)
{
    return row.hasPosition() ? row.latitude() : 0.0;
}
double longitudeOf(const WaypointData &row)
{
    return row.hasPosition() ? row.longitude() : 0.0;
}

int terrainFrame(const MissionPlanInputs &inputs)
{
    return inputs.terrainFollowing ? MAV_FRAME_GLOBAL_TERRAIN_ALT : MAV_FRAME_GLOBAL_RELATIVE_ALT;
}

// A take-off to 0 m would have the vehicle head for the first waypoint while still climbing:
// without a take-off altitude of its own the plan climbs to its flight altitude, else to the
// altitude of its first row.
double takeOffAltitude(const MissionPlanInputs &inputs, const QList<WaypointData> &rows)
{
    if (inputs.takeOffAltitudeMeters > 0 && std::isfinite(inputs.takeOffAltitudeMeters))
        return inputs.takeOffAltitudeMeters;
    if (inputs.flightAltitudeMeters > 0 && std::isfinite(inputs.flightAltitudeMeters))
        return inputs.flightAltitudeMeters;
    return rows.isEmpty() ? 0.0 : rows.first().altitudeMeters();
}

// Rows and plan files keep six significant digits: speeds that agree to them are the same speed
// (a plan reopened in km/h reads 5 m/s back as 5.000004).
bool sameSpeed(double a, double b)
{
    return std::fabs(a - b) <= 5e-6 * std::max(std::fabs(a), std::fabs(b));
}

bool isPlaneClass()
{
    return VehicleTypeManager::isPlaneClass(VehicleTypeManager::getInstance()->getVehicleType());
}

// Whether a plane can fly the landing of the inputs after these rows. The plan view refuses such a
// plan before it comes here; this keeps a point never set from going out as 0, 0.
bool landingFlyable(const MissionPlanInputs &in, const QList<WaypointData> &rows)
{
    QList<QGeoCoordinate> plan;
    plan.reserve(rows.size());
    for (const WaypointData &row : rows) {
        if (row.hasPosition())
            plan.append(QGeoCoordinate(row.latitude(), row.longitude()));
    }
    return PlaneLanding::check(in.land, in.landApproach, in.landApproachAltitudeMeters, plan)
           == PlaneLanding::Problem::None;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Item builder
// ---------------------------------------------------------------------------------------------

MissionCommandData MavlinkAdapter::commonItem() const
{
    MySerialPort *link = MySerialPort::getInstance();
    MissionCommandData r;
    r.setSystemID(MySerialPort::mavlinkSystemId());
    r.setComponentId(link->getComponentId());
    r.setChannel(link->getMavlinkChannel());
    r.setVehicleId(kVehicleSystemId);
    r.setTargetComponent(0);
    r.setCurrent(0);
    r.setAutoContinue(1);
    r.setMissionType(0);
    return r;
}

double MavlinkAdapter::takeOffAltitudeMeters() const
{
    return takeOffAltitude(LinkPlanInputs::current()->missionPlanInputs(), m_waypointRows);
}

int MavlinkAdapter::getMissionListCount()
{
    qDebug() << " commandCount " << m_missionList.size();
    return m_missionList.size() - 1;
}

void MavlinkAdapter::setMavlinkMessagesIntoList()
{
    m_missionList.clear();
    const MissionPlanInputs in = LinkPlanInputs::current()->missionPlanInputs();
    UIUpdater *ui = UIUpdater::getInstance();
    const bool plane = isPlaneClass();
    const int T = terrainFrame(in);
    const int planType = in.planType;
    const double planSpeed = in.planSpeedMps;
    const bool headingLock = planType == PlanType::Spraying && in.headingLock;
    const double heading = in.heading;

    auto item = [this](int frame, uint16_t command, double p1 = 0, double p2 = 0, double p3 = 0, double p4 = 0,
                       double p5 = 0, double p6 = 0, double p7 = 0) {
        MissionCommandData r = commonItem();
        r.setFrameType(frame);
        r.setMissionCommand(command);
        r.setParam1(p1);
        r.setParam2(p2);
        r.setParam3(p3);
        r.setParam4(p4);
        r.setParam5(p5);
        r.setParam6(p6);
        r.setParam7(p7);
        m_missionList.append(r);
    };

    // Head.
    item(T, VehicleTypeManager::getInstance()->vehicleTakeOffCommand(), 0, 0, 0, 0, ui->getGPSLatitudeValue(),
         ui->getGPSLongitudeValue(), takeOffAltitude(in, m_waypointRows));
    qDebug() << "RegionOfInterest::getInstance()->isRoiAdded() " << (in.roiAdded ? "true" : "false");
    if (in.roiAdded) {
        const double firstAltitude = m_waypointRows.isEmpty() ? 0.0 : m_waypointRows.first().altitudeMeters();
        item(T, MAV_CMD_DO_SET_ROI, 3, 0, 0, 0, in.roiLatitude, in.roiLongitude, firstAltitude);
    }
    if (headingLock)
        item(T, MAV_CMD_CONDITION_YAW, heading);
    if (plane)
        item(T, MAV_CMD_DO_CHANGE_SPEED, 0, planSpeed);

    // Rows.
    const int triggerDistance = in.cameraTriggerDistance;
    const double firmware = number(MySerialPort::getInstance()->getFirmwareMajorMinor());
    bool triggerAdded = false;
    for (const WaypointData &row : qAsConst(m_waypointRows)) {
        item(T, MAV_CMD_NAV_WAYPOINT, 0, 0, 0, 0, latitudeOf(row), longitudeOf(row),
             row.altitudeMeters());
        if (headingLock)
            item(T, MAV_CMD_CONDITION_YAW, heading);
        qDebug() << "SettingsHandler::getInstance()->getCameraTriggAtDistance()" << triggerDistance;
        if (triggerDistance != 0 && !triggerAdded && (planType == PlanType::Survey || planType == PlanType::Corridor)) {
            qDebug() << "1..";
            item(0, MAV_CMD_DO_SET_CAM_TRIGG_DIST, in.surveyTriggerDistance, 0, 1, 0, 1);
            triggerAdded = true;
        }
        if (triggerDistance != 0 && !triggerAdded && planType == PlanType::Spraying && firmware > 4)
            item(0, MAV_CMD_DO_SPRAYER, double(int(number(row.getCoordType()))));
        if (planType == PlanType::Circular) {
            qDebug() << "5..";
            item(0, MAV_CMD_DO_DIGICAM_CONTROL, 0, 0, 0, 0, 1);
        }
        if (in.gimbalAction)
            item(0, MAV_CMD_DO_MOUNT_CONTROL, row.gimbalPitchDegrees(), row.gimbalRollDegrees(),
                 row.gimbalYawDegrees());
        const double delay = row.hoverSeconds();
        // The camera switch is the plan's; each row says whether it takes a photo.
        const bool photo = in.cameraAction && row.cameraAction() != WaypointData::CameraAction::None;
        if (in.doDelayAction && photo && delay > 0)
            item(0, MAV_CMD_CONDITION_DELAY, std::ceil(delay / 2.0));
        if (photo)
            item(0, MAV_CMD_DO_DIGICAM_CONTROL, 0, 0, 0, 0, 1);
        if (in.doDelayAction && delay > 0)
            item(0, MAV_CMD_NAV_DELAY, delay);
        // Both in m/s; a row without a speed of its own flies at the plan speed.
        const double rowSpeed = row.speedMps();
        if (rowSpeed > 0 && std::isfinite(rowSpeed) && !sameSpeed(rowSpeed, planSpeed))
            item(0, MAV_CMD_DO_CHANGE_SPEED, 0, rowSpeed, -1);
    }

    // Tail, after the last row's items.
    if (!m_waypointRows.isEmpty()) {
        const WaypointData &last = m_waypointRows.last();
        const bool landing = plane && landingFlyable(in, m_waypointRows);
        if (plane && !landing)
            qDebug() << "MavlinkAdapter: the plane's landing is not set or not flyable; the mission returns to launch";
        if (landing) {
            if (PlanType::isLanePattern(planType))
                item(0, MAV_CMD_DO_SET_CAM_TRIGG_DIST, 0, 0, 1);
            item(0, MAV_CMD_DO_LAND_START);
            const QGeoCoordinate &approach = in.landApproach;
            item(T, MAV_CMD_NAV_WAYPOINT, 0, 0, 0, 1, approach.latitude(), approach.longitude(),
                 in.landApproachAltitudeMeters);
            const QGeoCoordinate &land = in.land;
            item(MAV_FRAME_GLOBAL_RELATIVE_ALT, MAV_CMD_NAV_LAND, 0, 0, 0, 1, land.latitude(), land.longitude(), 0);
        } else {
            if (planType == PlanType::Survey || planType == PlanType::Corridor || (plane && PlanType::isLanePattern(planType)))
                item(0, MAV_CMD_DO_SET_CAM_TRIGG_DIST, 0, 0, 1);
            item(MAV_FRAME_GLOBAL_RELATIVE_ALT, MAV_CMD_NAV_RETURN_TO_LAUNCH, 0, 0, 0, 0, latitudeOf(last),
                 longitudeOf(last), last.altitudeMeters());
        }
    }
    m_previousMissionList = m_missionList;
}

// ---------------------------------------------------------------------------------------------
// Transfer timing
// ---------------------------------------------------------------------------------------------

RoundTripEstimator::Limits MavlinkAdapter::missionRoundTripLimits()
{
    RoundTripEstimator::Limits limits;
    limits.initialTimeoutMs = kFirstTimeoutMs;
    limits.minTimeoutMs = kRadioRoundTripMs;
    limits.maxTimeoutMs = kMaxTimeoutMs;
    limits.marginMs = kTimeoutMarginMs;
    limits.deviations = kTimeoutDeviations;
    limits.lossAllowance = kMissionLossAllowance;
    return limits;
}

void MavlinkAdapter::uploadSent(bool again)
{
    m_uploadSentAt = m_missionClock.elapsed();
    if (!again)
        m_uploadFirstSentAt = m_uploadSentAt;
    m_uploadResent = again;
    m_uploadTimer.start(m_missionRoundTrip.timeoutMs());
}

void MavlinkAdapter::uploadAnswered()
{
    const qint64 now = m_missionClock.elapsed();
    m_missionRoundTrip.noteAnswer(now, m_uploadFirstSentAt, m_uploadSentAt, m_uploadResent);
    m_uploadHeardAt = now;
    m_uploadRetries = 0;
}

void MavlinkAdapter::downloadSent(bool again)
{
    m_downloadSentAt = m_missionClock.elapsed();
    if (!again)
        m_downloadFirstSentAt = m_downloadSentAt;
    m_downloadResent = again;
    m_downloadTimer.start(m_missionRoundTrip.timeoutMs());
}

void MavlinkAdapter::downloadAnswered()
{
    const qint64 now = m_missionClock.elapsed();
    m_missionRoundTrip.noteAnswer(now, m_downloadFirstSentAt, m_downloadSentAt, m_downloadResent);
    m_downloadHeardAt = now;
    m_downloadRetries = 0;
}

// ---------------------------------------------------------------------------------------------
// Upload
// ---------------------------------------------------------------------------------------------

void MavlinkAdapter::writeMissionCount(QList<WaypointData> rows)
{
    qDebug() << "called from writeMissionCount " << m_latestCommandCount;
    bool continuation = false;
    if (m_latestCommandCount == 0) {
        // A resume list already sent (the upload empties it) is no continuation: the rows are the plan.
        if (!m_missionResumeStatus || m_resumeMissionList.isEmpty()) {
            qDebug() << "Set new mission using setMavlinkMessagesIntoList";
            m_waypointRows = rows;
            setMavlinkMessagesIntoList();
            m_missionResumeStatus = false;
            // A new mission: a continuation of the one flown before is moot, and the next break-off
            // is counted in this one.
            const bool offered = !m_continuationList.isEmpty();
            m_continuationList.clear();
            m_interruptedMissionList.clear();
            m_planContinuationFlag = false;
            m_planResumeFlag = 0;
            if (offered)
                emit continuationChanged();
        } else {
            m_missionList = m_resumeMissionList;
            qDebug() << "resumeMissionList " << m_resumeMissionList.size();
            continuation = true;
        }
    } else {
        // The continuation prepared at the break-off goes as it stands.
        continuation = m_planContinuationFlag && !m_continuationList.isEmpty();
    }
    const int n = m_missionList.size();
    qDebug() << "MissionList count " << n;
    m_missionCount = n;
    if (uint16_t(n + 1) == 0 || n + 1 > 0xFFFF) {
        qDebug() << "Error: Please enter correct waypoint count";
        m_uploadRunning = false;
        m_uploadTimer.stop();
    } else {
        m_uploadRunning = true;
        m_uploadSeenRequest = false;
        m_uploadLastSeq = 0;
        m_uploadRetries = 0;
        m_uploadInferAllowed = false;
        m_uploadCheck = UploadCheck::None;
        m_uploadHeardAt = m_missionClock.elapsed();
        m_continuationUpload = continuation;
        sendMissionCountFrame();
        uploadSent(false);
    }
    LinkPlanHooks::current()->missionCountSent();
    m_resumeMissionList.clear();
}

void MavlinkAdapter::sendMissionCountFrame()
{
    mavlink_mission_count_t count;
    std::memset(&count, 0, sizeof(count));
    count.count = uint16_t(m_missionList.size() + 1);
    count.target_system = kVehicleSystemId;
    count.target_component = 0;
    count.mission_type = MAV_MISSION_TYPE_MISSION;
    mavlinkSend(mavlink_msg_mission_count_encode_status, sequenceTable().channel(0), kStationComponentId, count);
}

void MavlinkAdapter::writeMissionIatems(int sequnceNo)
{
    qDebug() << "writeMissionIatems :";
    if (m_missionCount <= 0 && !m_waypointRows.isEmpty()) {
        qDebug() << "There is no mission in flight";
        return;
    }
    if (!m_uploadRunning) {
        qDebug() << "MavlinkAdapter: item request" << sequnceNo << "outside an upload ignored";
        return;
    }
    if (sequnceNo < 0 || sequnceNo > m_missionList.size()) {
        qDebug() << "MavlinkAdapter: item request" << sequnceNo << "beyond the mission of" << m_missionList.size()
                 << "items ignored";
        return;
    }
    if (m_uploadCheck != UploadCheck::None) {
        // The vehicle still waits for an item: its upload is not over, the read-back is moot.
        qDebug() << "MavlinkAdapter: request" << sequnceNo << "during the read-back, the upload goes on";
        m_uploadCheck = UploadCheck::None;
        m_uploadResent = true; // this answer measures no round trip
    }
    // A request for the item sent last is the vehicle asking again (its copy or our answer was
    // lost): the same step, answered again. Any other request answers the frame sent last.
    const bool sameStep = m_uploadSeenRequest && sequnceNo == m_uploadLastSeq;
    if (!sameStep) {
        // A request behind the last one is late or the vehicle starting over: no round trip.
        if (m_uploadSeenRequest && sequnceNo < m_uploadLastSeq)
            m_uploadResent = true;
        uploadAnswered();
    } else {
        const qint64 now = m_missionClock.elapsed();
        m_uploadHeardAt = now;
        // Sooner than a round trip after the item left, the request cannot have missed it: it
        // crossed it (the vehicle's own repeat while our resend was on its way). Answering it
        // would send the item twice more.
        const double roundTrip = m_missionRoundTrip.hasSample() ? m_missionRoundTrip.smoothedMs() : kRadioRoundTripMs;
        if (double(now - m_uploadSentAt) < roundTrip) {
            qDebug() << "MavlinkAdapter: request" << sequnceNo << "again before the item could arrive, not answered";
            return;
        }
    }
    m_uploadSeenRequest = true;
    m_uploadLastSeq = sequnceNo;
    m_uploadInferAllowed = false;
    sendMissionItem(sequnceNo);
    uploadSent(sameStep);
}

void MavlinkAdapter::sendMissionItem(int seq)
{
    mavlink_mission_item_int_t out;
    std::memset(&out, 0, sizeof(out));
    if (seq == 0) {
        out.z = float(m_homeItemAltitude);
        out.command = MAV_CMD_NAV_WAYPOINT;
        out.target_system = kVehicleSystemId;
        out.target_component = 0;
        out.frame = MAV_FRAME_GLOBAL;
        out.autocontinue = 1;
        mavlinkSend(mavlink_msg_mission_item_int_encode_status, sequenceTable().channel(0), kStationComponentId, out);
        return;
    }
    qDebug() << "MissionList all coord :" << m_missionList.size();
    if (seq == m_missionList.size()) {
        PlanActionSettings::current()->setCameraAction(0);
        PlanActionSettings::current()->setGimbalAction(0);
    }
    const MissionCommandData &r = m_missionList.at(seq - 1);
    out.param1 = float(r.getParam1());
    out.param2 = float(r.getParam2());
    out.param3 = float(r.getParam3());
    out.param4 = float(r.getParam4());
    out.x = degreesE7(r.getParam5());
    out.y = degreesE7(r.getParam6());
    out.z = float(r.getParam7());
    out.seq = uint16_t(seq);
    out.command = r.getMissionCommand();
    out.target_system = uint8_t(r.getVehicleId());
    out.target_component = uint8_t(r.getTargetComponent());
    out.frame = uint8_t(r.getFrameType());
    out.current = uint8_t(r.getCurrent());
    out.autocontinue = uint8_t(r.getAutoContinue());
    out.mission_type = uint8_t(r.getMissionType());
    mavlinkSend(mavlink_msg_mission_item_int_encode_status, sequenceTable().channel(uint8_t(r.getChannel())),
                uint8_t(r.getComponentId()), out);
}

void MavlinkAdapter::endUpload(bool accepted, const QString &message)
{
    m_uploadRunning = false;
    m_uploadCheck = UploadCheck::None;
    m_uploadTimer.stop();
    const bool continuation = m_continuationUpload;
    m_continuationUpload = false;
    if (accepted) {
        qDebug() << "MavlinkAdapter: mission upload accepted";
        if (continuation)
            continuationUsed();
        emit missionUploadComplete();
        return;
    }
    qDebug() << "MavlinkAdapter:" << message;
    emit missionTransferFailed(message);
}

void MavlinkAdapter::missionAckReceived(uint8_t type, uint8_t missionType)
{
    if (missionType != MAV_MISSION_TYPE_MISSION || !m_uploadRunning)
        return;
    const int last = m_missionList.size();
    if (type == MAV_MISSION_INVALID_SEQUENCE) {
        // The vehicle refuses an item it did not wait for and asks again only on its own timer,
        // a second or more later. Answering our resend of the item it asked for last, it holds
        // that item and waits for the next: its request for it was lost. Only a resend tells
        // this, and only once: the refusal of a duplicate that crossed a request says nothing.
        if (!m_uploadInferAllowed || m_uploadCheck != UploadCheck::None || m_uploadLastSeq >= last) {
            qDebug() << "MavlinkAdapter: item refused as out of sequence";
            return;
        }
        m_uploadHeardAt = m_missionClock.elapsed();
        m_uploadRetries = 0;
        m_uploadInferAllowed = false;
        ++m_uploadLastSeq;
        qDebug() << "MavlinkAdapter: the vehicle holds item" << m_uploadLastSeq - 1 << ", item" << m_uploadLastSeq
                 << "sent";
        sendMissionItem(m_uploadLastSeq);
        uploadSent(false);
        return;
    }
    // Nothing can be accepted before the vehicle asked for an item: this one ends an earlier
    // exchange (a repeated last item answered twice).
    if (type == MAV_MISSION_ACCEPTED && !m_uploadSeenRequest) {
        qDebug() << "MavlinkAdapter: acceptance before any item request ignored";
        return;
    }
    const int total = last + 1;
    if (type == MAV_MISSION_ACCEPTED) {
        // A late acceptance during the read-back answers no frame the read-back sent.
        if (m_uploadCheck == UploadCheck::None)
            uploadAnswered();
        if (m_uploadLastSeq == last) {
            endUpload(true);
            return;
        }
        // Accepted before the last item went: the vehicle holds a shorter mission than the plan.
        endUpload(false, QStringLiteral("Mission upload failed: the vehicle accepted after %1 of %2 items")
                             .arg(m_uploadLastSeq + 1)
                             .arg(total));
        return;
    }
    if (m_uploadCheck != UploadCheck::None) {
        qDebug() << "MavlinkAdapter: result" << type << "during the read-back ignored";
        return;
    }
    // A refusal of the last item sent again: the vehicle's upload is over, and its acceptance of
    // the first copy may be what was lost (an autopilot refuses an item after its upload ended).
    if (m_uploadSeenRequest && m_uploadLastSeq == last && m_uploadResent) {
        qDebug() << "MavlinkAdapter: the last item sent again was refused (result" << type << ")";
        startUploadCheck();
        return;
    }
    endUpload(false, QStringLiteral("Mission upload refused by the vehicle (result %1)").arg(type));
}

void MavlinkAdapter::startUploadCheck()
{
    qDebug() << "MavlinkAdapter: no acceptance heard, the vehicle's mission is read back";
    m_uploadCheck = UploadCheck::Count;
    m_uploadRetries = 0;
    m_uploadHeardAt = m_missionClock.elapsed();
    sendMissionRequestList();
    uploadSent(false);
}

void MavlinkAdapter::uploadCountRead(int count)
{
    if (!uploadCheckAwaitsCount())
        return;
    uploadAnswered();
    const int total = m_missionList.size() + 1;
    if (count != total) {
        endUpload(false, QStringLiteral("Mission upload failed: no acceptance, and the vehicle holds %1 of the %2 items")
                             .arg(count)
                             .arg(total));
        return;
    }
    m_uploadCheck = UploadCheck::LastItem;
    sendMissionRequest(m_missionList.size());
    uploadSent(false);
}

void MavlinkAdapter::uploadItemRead(const mavlink_mission_item_int_t &item)
{
    if (!uploadCheckAwaitsItem(int(item.seq)))
        return;
    uploadAnswered();
    // The count alone would also match an older mission of the same length whose tail the vehicle
    // kept: its last item tells. Only the command is compared, as an autopilot may store the
    // parameters and the position of a command in a form of its own.
    const uint16_t command =
        m_missionList.isEmpty() ? uint16_t(MAV_CMD_NAV_WAYPOINT) : m_missionList.last().getMissionCommand();
    sendMissionAck();
    if (item.command != command) {
        endUpload(false, QStringLiteral("Mission upload failed: no acceptance, and the vehicle's last item is not "
                                        "the one sent"));
        return;
    }
    endUpload(true);
}

void MavlinkAdapter::uploadTimeout()
{
    if (!m_uploadRunning)
        return;
    ++m_uploadRetries;
    m_missionRoundTrip.noteTimeout();
    const bool exhausted =
        m_uploadRetries > kMissionRetries && m_missionClock.elapsed() - m_uploadHeardAt >= kMissionSilenceMs;
    if (m_uploadCheck != UploadCheck::None) {
        if (exhausted) {
            endUpload(false, QStringLiteral("Mission upload failed: no answer from the vehicle"));
            return;
        }
        if (m_uploadCheck == UploadCheck::Count)
            sendMissionRequestList();
        else
            sendMissionRequest(m_missionList.size());
        uploadSent(true);
        return;
    }
    if (exhausted) {
        // Silence after the last item: the vehicle may hold the mission and its acceptance be lost.
        if (m_uploadSeenRequest && m_uploadLastSeq == m_missionList.size()) {
            startUploadCheck();
            return;
        }
        endUpload(false, QStringLiteral("Mission upload failed: no answer from the vehicle"));
        return;
    }
    // What the vehicle asked for last, the last item too (its acceptance may be what was lost); the
    // count only while nothing has been asked, as a new count would start the upload over.
    if (!m_uploadSeenRequest) {
        qDebug() << "MavlinkAdapter: no answer to the upload, count sent again";
        sendMissionCountFrame();
    } else {
        qDebug() << "MavlinkAdapter: no answer to the upload, item" << m_uploadLastSeq << "sent again";
        sendMissionItem(m_uploadLastSeq);
        m_uploadInferAllowed = true;
    }
    uploadSent(true);
}

// ---------------------------------------------------------------------------------------------
// Download
// ---------------------------------------------------------------------------------------------

void MavlinkAdapter::requestMissionCount()
{
    m_missionDownloadFlag = 1;
    m_missionCount = 0;
    // A mission read from the vehicle replaces the plan page's markers.
    PlanRows::current()->clear();
    qDebug() << "Called from request mission Count";
    m_downloadAwait = kAwaitCount;
    m_downloadRetries = 0;
    m_downloadHeardAt = m_missionClock.elapsed();
    sendMissionRequestList();
    downloadSent(false);
}

void MavlinkAdapter::sendMissionRequestList()
{
    mavlink_mission_request_list_t list;
    std::memset(&list, 0, sizeof(list));
    list.target_system = kVehicleSystemId;
    list.target_component = 1;
    list.mission_type = MAV_MISSION_TYPE_MISSION;
    mavlinkSend(mavlink_msg_mission_request_list_encode_status, sequenceTable().channel(0), kStationComponentId,
                list);
}

void MavlinkAdapter::requestMissionItem(int seqToRequest)
{
    if (m_missionDownloadFlag != 1)
        return;
    qDebug() << "called from requestMissionItem";
    if (m_missionCount == 0)
        qDebug() << "There is no mission in flight";
    if (m_missionCount == seqToRequest + 1)
        m_missionDownloadFlag = 0;
    if (seqToRequest >= 0 && seqToRequest < m_missionCount) {
        qDebug() << "mission in flight from requestMissionItem" << m_missionCount << seqToRequest;
        // The count or the item before arrived: the step waited for is answered.
        if (m_downloadAwait != -1 && m_downloadAwait != seqToRequest)
            downloadAnswered();
        const bool again = m_downloadAwait == seqToRequest;
        m_downloadAwait = seqToRequest;
        sendMissionRequest(seqToRequest);
        downloadSent(again);
    }
}

void MavlinkAdapter::sendMissionRequest(int seq)
{
    mavlink_mission_request_int_t request;
    std::memset(&request, 0, sizeof(request));
    request.seq = uint16_t(seq);
    request.target_system = kVehicleSystemId;
    request.target_component = 1;
    request.mission_type = MAV_MISSION_TYPE_MISSION;
    mavlinkSend(mavlink_msg_mission_request_int_encode_status, sequenceTable().channel(0), kStationComponentId,
                request);
}

void MavlinkAdapter::stopRequestMission()
{
    m_missionDownloadFlag = 0;
    m_downloadAwait = -1;
    m_downloadTimer.stop();
}

void MavlinkAdapter::missionDownloadEnded()
{
    if (m_downloadAwait != -1)
        downloadAnswered();
    m_downloadAwait = -1;
    m_downloadTimer.stop();
}

void MavlinkAdapter::downloadTimeout()
{
    if (m_downloadAwait == -1)
        return;
    ++m_downloadRetries;
    m_missionRoundTrip.noteTimeout();
    if (m_downloadRetries > kMissionRetries && m_missionClock.elapsed() - m_downloadHeardAt >= kMissionSilenceMs) {
        const int awaited = m_downloadAwait;
        stopRequestMission();
        MySerialPort::getInstance()->m_missionDownloadRequested = false;
        const QString message = awaited == kAwaitCount
                                    ? QStringLiteral("Mission download failed: no mission count from the vehicle")
                                    : QStringLiteral("Mission download failed: item %1 of %2 never arrived")
                                          .arg(awaited)
                                          .arg(m_missionCount);
        qDebug() << "MavlinkAdapter:" << message;
        emit missionTransferFailed(message);
        return;
    }
    if (m_downloadAwait == kAwaitCount) {
        qDebug() << "MavlinkAdapter: no mission count, list requested again";
        sendMissionRequestList();
    } else {
        qDebug() << "MavlinkAdapter: item" << m_downloadAwait << "requested again";
        sendMissionRequest(m_downloadAwait);
    }
    downloadSent(true);
}

// ---------------------------------------------------------------------------------------------
// Continuation
// ---------------------------------------------------------------------------------------------

void MavlinkAdapter::setPlanContinuationStatus(bool status)
{
    m_planContinuationFlag = status;
    qDebug() << "m_planContinuationFlag " << status;
}

void MavlinkAdapter::resumeMissionfromRTLCoord(QString commandString)
{
    if (!commandString.contains(QLatin1Char('R')))
        return;
    m_resumeMissionRTLCommand = QStringLiteral("R") + commandString.split(QLatin1Char('R')).last();
}

bool MavlinkAdapter::writeRemainingMissionCount()
{
    qDebug() << "Called from writeRemainingMissionCount";
    const MissionPlanInputs in = LinkPlanInputs::current()->missionPlanInputs();
    if (!PlanType::isLanePattern(in.planType) || m_latestCommandCount < 1
        || m_latestCommandCount == m_missionList.size() - 1)
        return false;
    // The points the mission flies: for a generated pattern its points, not the few rows it is drawn from.
    const QList<QGeoCoordinate> rows = PlanRows::current()->flownPoints();
    // Without plan rows there is no point to resume at; a command beyond the list has nothing left.
    if (rows.isEmpty() || m_latestCommandCount >= m_missionList.size()) {
        qDebug() << "MavlinkAdapter: no continuation (" << rows.size() << "rows, command" << m_latestCommandCount
                 << "of" << m_missionList.size() << ")";
        return false;
    }
    m_resumeMissionList.clear();
    UIUpdater *ui = UIUpdater::getInstance();
    m_vehiclePosition = QGeoCoordinate(ui->getGPSLatitudeValue(), ui->getGPSLongitudeValue());
    m_remainingCount = m_missionList.size() - m_latestCommandCount;

    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < rows.size(); ++i) {
        const QGeoCoordinate c(rows.at(i).latitude(), rows.at(i).longitude());
        const double d = Geodesy::distance(Geodesy::latLon(m_vehiclePosition), Geodesy::latLon(c));
        qDebug() << "distance : " << d << " calcDistance : " << best << " " << i;
        if (d <= best) { // of equal distances the later row wins
            best = d;
            m_resumePoint = c;
        }
    }

    MissionCommandData takeOff = commonItem();
    takeOff.setFrameType(MAV_FRAME_GLOBAL_RELATIVE_ALT);
    takeOff.setMissionCommand(VehicleTypeManager::getInstance()->vehicleTakeOffCommand());
    takeOff.setParam5(in.homeLatitude);
    takeOff.setParam6(in.homeLongitude);
    takeOff.setParam7(in.flightAltitudeMeters);
    m_resumeMissionList.append(takeOff);

    MissionCommandData resume = commonItem();
    resume.setFrameType(terrainFrame(in));
    resume.setMissionCommand(MAV_CMD_NAV_WAYPOINT);
    resume.setParam5(m_resumePoint.latitude());
    resume.setParam6(m_resumePoint.longitude());
    resume.setParam7(in.flightAltitudeMeters);
    m_resumeMissionList.append(resume);

    MissionCommandData trigger = commonItem();
    trigger.setFrameType(0);
    trigger.setMissionCommand(MAV_CMD_DO_SET_CAM_TRIGG_DIST);
    trigger.setParam1(in.surveyTriggerDistance);
    trigger.setParam3(1);
    trigger.setParam5(1);
    m_resumeMissionList.append(trigger);

    m_resumeMissionList.append(m_missionList.mid(m_latestCommandCount));
    m_interruptedMissionList = m_missionList;
    m_missionList = m_resumeMissionList;
    m_continuationList = m_resumeMissionList;
    emit planContinuationSignal();
    qDebug() << "emit PlanContinuationSignal .............";
    return true;
}

void MavlinkAdapter::checkCurrentFlightModeToResumePlan()
{
    if (m_planResumeFlag != 0)
        return;
    const QString mode = UIUpdater::getInstance()->getCustomeMode();
    if (mode != QLatin1String("RTL") && mode != QLatin1String("LAND") && mode != QLatin1String("LOITER"))
        return;
    if (!PlanType::isLanePattern(PlanDefaults::current()->getMissionPlanType()))
        return;
    // The vehicle would keep firing the camera by distance on its way home.
    LinkPlanHooks::current()->stopCameraTriggerDistance();
    // Nothing built (no command reached yet, as on a vehicle linked while it loiters): nothing is
    // kept, and a resume file of an earlier break-off stays as it is.
    if (!writeRemainingMissionCount())
        return;
    m_planContinuationFlag = true;
    m_resumeMissionRTLCommand = QStringLiteral("RTL");
    m_planResumeFlag = 1;
    const QString fileName = resumeFilePath();
    if (fileName.isEmpty())
        qDebug() << "MavlinkAdapter: no plan is open, the continuation is not kept in a file";
    else
        saveMissionToResumeIntoFile(fileName);
    emit continuationChanged();
}

QString MavlinkAdapter::resumeFilePath()
{
    // Without a plan the path would fall outside any plan folder.
    const QString plan = LinkPlanInputs::current()->planName();
    return plan.isEmpty() ? QString() : plan + QStringLiteral("/ResumeMission.json");
}

void MavlinkAdapter::saveMissionToResumeIntoFile(QString fileName)
{
    if (!PlanType::isLanePattern(PlanDefaults::current()->getMissionPlanType()))
        return;
    qDebug() << "called from saveMissionToResumeIntoFile" << fileName << m_resumeMissionList.size();
    if (m_resumeMissionList.isEmpty()) {
        m_missionResumeStatus = false;
        if (QFile::exists(fileName) && !QFile::remove(fileName))
            qDebug() << "MavlinkAdapter: cannot remove" << fileName;
        return;
    }
    QJsonArray array;
    for (int i = 0; i < m_resumeMissionList.size(); ++i) {
        QJsonObject element;
        element.insert(QStringLiteral("ResumeMissionCmd"), m_resumeMissionList.at(i).toJson());
        qDebug() << "i" << i << element;
        array.append(element);
    }
    QString error;
    if (!saveFileAtomically(fileName, QJsonDocument(array).toJson(QJsonDocument::Indented), &error)) {
        qDebug() << "MavlinkAdapter: resume file not written:" << error;
        return;
    }
    qDebug() << "write resume file ";
}

namespace {

// The root array of a resume file, or nothing (missing or not parsable).
bool readResumeArray(const QString &fileName, QJsonArray *out)
{
    QFile file(fileName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QJsonDocument doc = parseJsonDocument(file.readAll());
    if (doc.isNull()) {
        return false;
    }
    *out = doc.array();
    return true;
}

} // namespace

void MavlinkAdapter::readMissionToResumeFromFile(QString fileName)
{
    QJsonArray array;
    if (!readResumeArray(fileName, &array) || array.isEmpty())
        return;
    m_resumeMissionList.clear();
    m_missionResumeStatus = true;
    for (int i = 0; i < array.size(); ++i) {
        const MissionCommandData r =
            MissionCommandData::fromJson(array.at(i).toObject().value(QStringLiteral("ResumeMissionCmd")).toObject());
        qDebug() << "setCommand : " << r.getMissionCommand();
        m_resumeMissionList.append(r);
        if (i == 1) {
            m_fileResumeCoord = QGeoCoordinate(r.getParam5(), r.getParam6());
            qDebug() << "The Resume Coor : " << m_fileResumeCoord;
        }
    }
    qDebug() << "called from readMissionToResumeFromFile :" << fileName << m_resumeMissionList.size();
}

void MavlinkAdapter::readResumeWaypoint(QString fileName)
{
    QJsonArray array;
    if (!readResumeArray(fileName, &array))
        return;
    const QJsonObject cmd = array.size() >= 2
                                ? array.at(1).toObject().value(QStringLiteral("ResumeMissionCmd")).toObject()
                                : QJsonObject();
    m_resumeCoord = QGeoCoordinate(cmd.value(QStringLiteral("param5")).toDouble(0),
                                   cmd.value(QStringLiteral("param6")).toDouble(0));
    qDebug() << "The Resume Coordinates here!! " << m_resumeCoord.latitude();
}

QGeoCoordinate MavlinkAdapter::getResumeCoord()
{
    const QString fileName = resumeFilePath();
    if (fileName.isEmpty() || !QFile::exists(fileName)) {
        qDebug() << "The ResumeCordi is not Present!!";
        return QGeoCoordinate(0, 0);
    }
    qDebug() << "The ResumeCordi methods : " << m_fileResumeCoord;
    return m_resumeCoord;
}

void MavlinkAdapter::writePreviousMission()
{
    if (!m_previousMissionList.isEmpty())
        m_missionList = m_previousMissionList;
}

// ---------------------------------------------------------------------------------------------
// The operator's answer to a continuation
// ---------------------------------------------------------------------------------------------

void MavlinkAdapter::setFlightEndFlag(int flightflag)
{
    m_flightEndFlag = flightflag;
    if (flightflag == 1)
        emit flightEndReported();
}

bool MavlinkAdapter::loadContinuation(const QString &fileName)
{
    m_resumeMissionList.clear();
    m_missionResumeStatus = false;
    readMissionToResumeFromFile(fileName);
    if (!m_missionResumeStatus || m_resumeMissionList.isEmpty()) {
        m_missionResumeStatus = false;
        return false;
    }
    // A file edited or damaged on disk: a position off the world would go out clamped to its edge.
    for (const MissionCommandData &item : qAsConst(m_resumeMissionList)) {
        const bool navigation = item.getMissionCommand() <= MAV_CMD_NAV_LAST;
        if (navigation && (!WorldLimits::validPosition(item.getParam5(), item.getParam6())
                           || !WorldLimits::validAltitudeMeters(item.getParam7()))) {
            qDebug() << "MavlinkAdapter:" << fileName << "holds a position off the world; not loaded";
            m_resumeMissionList.clear();
            m_missionResumeStatus = false;
            return false;
        }
    }
    m_continuationList = m_resumeMissionList;
    emit continuationChanged();
    return true;
}

bool MavlinkAdapter::uploadContinuation()
{
    if (m_continuationList.isEmpty())
        return false;
    // Sent as a resume list: the command reached says nothing about the continuation itself.
    m_resumeMissionList = m_continuationList;
    m_missionResumeStatus = true;
    m_latestCommandCount = 0;
    writeMissionCount(PlanRows::current()->rows());
    return m_uploadRunning;
}

void MavlinkAdapter::continuationUsed()
{
    qDebug() << "MavlinkAdapter: the continuation is on the vehicle";
    m_continuationList.clear();
    m_interruptedMissionList.clear();
    m_planContinuationFlag = false;
    m_planResumeFlag = 0;
    m_missionResumeStatus = false;
    const QString fileName = resumeFilePath();
    if (!fileName.isEmpty() && QFile::exists(fileName) && !QFile::remove(fileName))
        qDebug() << "MavlinkAdapter: cannot remove" << fileName;
    emit continuationChanged();
}

void MavlinkAdapter::declineContinuation()
{
    if (m_continuationList.isEmpty())
        return;
    // The vehicle still holds what it flew: its next reports count in that mission.
    if (m_planContinuationFlag && !m_interruptedMissionList.isEmpty())
        m_missionList = m_interruptedMissionList;
    m_continuationList.clear();
    m_interruptedMissionList.clear();
    m_resumeMissionList.clear();
    m_planContinuationFlag = false;
    m_missionResumeStatus = false;
    emit continuationChanged();
}

void MavlinkAdapter::startOfFlight()
{
    if (m_planContinuationFlag)
        declineContinuation();
    m_planResumeFlag = 0;
    m_flightEndFlag = 0;
    m_latestCommandCount = 0;
}
