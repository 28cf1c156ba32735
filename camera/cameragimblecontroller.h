#ifndef CAMERAGIMBLECONTROLLER_H
#define CAMERAGIMBLECONTROLLER_H

#include "link/readdatabase.h"

class CameraListSource;
class QNetworkReply;

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The camera and gimbal of the connected vehicle: a mirror of its mount (gimbal) and camera-trigger
// parameters that the camera settings page shows and edits, each edit written to the vehicle and
// into the station's parameter cache; the mount-control and camera-trigger commands; the vehicle's
// gimbal orientation reports (MOUNT_ORIENTATION), of which it keeps the last roll, pitch and yaw that
// moved by more than half a degree; and the choice of the station's local camera.
class CameraGimbleController : public QObject
{
    Q_OBJECT
public:
    // One gimbal axis: the servo output that drives it and that output's limits, its RC input,
    // stabilisation and angle limits (centidegrees, the parameters' own unit).
    struct Axis
    {
        int outputServo = 0; // 5..12; 0: none found yet; 4: switched off through the page
        bool stabilize = false;
        bool reverse = false;
        int rcInput = 0; // MNT_RC_IN_*, an RC channel number (0: none)
        double minAngle = -45;
        double maxAngle = 45;
        int minPwm = 1100;
        int maxPwm = 1900;
    };
    enum AxisId { Tilt, Roll, Pan };

    // The typed fields of the camera settings page, for its range checks.
    enum Field {
        TiltMinAngleField, TiltMaxAngleField, TiltMinPwmField, TiltMaxPwmField,
        RollMinAngleField, RollMaxAngleField, RollMinPwmField, RollMaxPwmField,
        PanMinAngleField, PanMaxAngleField, PanMinPwmField, PanMaxPwmField,
        ServoOffField, ServoOnField, TriggerDistanceField, TriggerDurationField, RelayPinField,
        FieldCount
    };
    Q_ENUM(Field)

    explicit CameraGimbleController(QObject *parent = nullptr);

    static CameraGimbleController *getInstance();

    const Axis &axis(AxisId id) const { return m_axes[id]; }

    // The list of local cameras; null puts the multimedia backend's back. The caller keeps ownership.
    void setCameraListSource(CameraListSource *source);

    // Rules of the camera settings page: why a typed field may not be sent, empty when it may.
    Q_INVOKABLE static QString fieldProblem(int field, const QString &text);
    // The page's lists: output channels ("Disable", "Channel 5" ... "Channel 12"), RC inputs
    // ("Disable", "RC5" ... "RC12"), gimbal types, default modes, relay defaults, trigger types.
    Q_INVOKABLE static QStringList outputChannelLabels();
    Q_INVOKABLE static QStringList rcInputLabels();
    Q_INVOKABLE static QStringList gimbalTypeLabels();
    Q_INVOKABLE static QStringList defaultModeLabels();
    Q_INVOKABLE static QStringList relayDefaultLabels();
    Q_INVOKABLE static QStringList triggerTypeLabels();
    // List position of an RC input getter's result: 0 ("Disable") for an axis without RC input,
    // -1 for an input the list does not name.
    Q_INVOKABLE static int rcInputPosition(int rcChannel);
    // Why the page may not send its list choices, empty when it may. Positions in this order: tilt
    // output, tilt input, roll output, roll input, pan output, pan input, gimbal type, default mode,
    // relay default, trigger type; each must name an entry of its list.
    Q_INVOKABLE static QString choicesProblem(const QVariantList &positions);

    // Live stream values, in memory only.
    void setDroneVideoStreamKey(QString key) { m_streamKey = key; }
    void setDroneVideoStreamUri(QString uri) { m_streamUri = uri; }
    QString getDroneVideoStreamUri() const { return m_streamUri; }
    void setFlightId(QString id) { m_flightId = id; }
    QString getFlightId() const { return m_flightId; }
    void setVideoFilePath(QString path) { m_videoFilePath = path; }
    QString getVideoFilePath() const { return m_videoFilePath; }
    // The camera view's choice of the recorded video to upload: why it cannot be used, empty
    // when it is now the video file path.
    Q_INVOKABLE QString recordVideoFilePath(const QString &path);
    // Whether the vehicle has reported the gimbal's attitude, which the steps and centring need.
    Q_INVOKABLE bool gimbalReported() const { return m_gimbalDataReceived; }

    // The video tool and its capture input ("dshow" on Windows, "v4l2" elsewhere). Both default
    // from the settings "Streaming/toolPath" and "Streaming/captureInput"; an empty text restores
    // the default.
    void setStreamingTool(const QString &program, const QString &captureInput);
    QString streamingToolProgram() const;
    QString streamingCaptureInput() const;
    // The tool's arguments for a camera and a stream URL, one entry per argument.
    QStringList streamingArguments(const QString &cameraName, const QString &streamUrl) const;

public slots:
    // RC input channel of an axis as the page lists it: the held parameter minus 4 (RC 5 to 12
    // read as 1 to 8; -4 while no channel is held). The gimbal RC override indexes the vehicle's
    // RC channels by this result plus 3.
    int getTiltRcChannel() const { return m_axes[Tilt].rcInput - 4; }
    int getRollRcChannel() const { return m_axes[Roll].rcInput - 4; }
    int getPanRcChannel() const { return m_axes[Pan].rcInput - 4; }
    // Holds the vehicle's MNT_RC_IN_TILT, MNT_RC_IN_ROLL and MNT_RC_IN_PAN (0: no RC input)
    // without writing them.
    void holdRcInputParameters(int tilt, int roll, int pan);

    // Reloads the whole mirror from the parameter cache; a parameter the vehicle has not reported
    // leaves its field as it was.
    void getAllUpdateValueFromDatabase();

    // Output channel: the output servo number minus 4 (0: none); 0 switches the axis off.
    int getTiltOutChannel() const { return outChannel(Tilt); }
    int getRollOutChannel() const { return outChannel(Roll); }
    int getPanOutChannel() const { return outChannel(Pan); }
    void setTiltOutChannel(int value) { setOutChannel(Tilt, value); }
    void setRollOutChannel(int value) { setOutChannel(Roll, value); }
    void setPanOutChannel(int value) { setOutChannel(Pan, value); }
    bool getIsTiltEnabled() const { return m_axes[Tilt].outputServo != 4; }
    bool getIsRollEnabled() const { return m_axes[Roll].outputServo != 4; }
    bool getIsPanEnabled() const { return m_axes[Pan].outputServo != 4; }

    bool getTiltStabilize() const { return m_axes[Tilt].stabilize; }
    bool getRollStabilize() const { return m_axes[Roll].stabilize; }
    bool getPanStabilize() const { return m_axes[Pan].stabilize; }
    void setTiltStabilize(bool value) { setStabilize(Tilt, value); }
    void setRollStabilize(bool value) { setStabilize(Roll, value); }
    void setPanStabilize(bool value) { setStabilize(Pan, value); }

    bool getTiltServoReverse() const { return m_axes[Tilt].reverse; }
    bool getRollServoReverse() const { return m_axes[Roll].reverse; }
    bool getPanServoReverse() const { return m_axes[Pan].reverse; }
    void setTiltServoReverse(bool value) { setReverse(Tilt, value); }
    void setRollServoReverse(bool value) { setReverse(Roll, value); }
    void setPanServoReverse(bool value);

    // RC input: 1..8 select RC5..RC12, 0 no RC input.
    void setTiltRcChannel(int value);
    void setRollRcChannel(int value) { setRcInput(Roll, value); }
    void setPanRcChannel(int value) { setRcInput(Pan, value); }

    double getTiltMinAngleLimit() const { return m_axes[Tilt].minAngle; }
    double getRollMinAngleLimit() const { return m_axes[Roll].minAngle; }
    double getPanMinAngleLimit() const { return m_axes[Pan].minAngle; }
    double getTiltMaxAngleLimit() const { return m_axes[Tilt].maxAngle; }
    double getRollMaxAngleLimit() const { return m_axes[Roll].maxAngle; }
    double getPanMaxAngleLimit() const { return m_axes[Pan].maxAngle; }
    void setTiltMinAngleLimit(double value) { setAngle(Tilt, false, value); }
    void setRollMinAngleLimit(double value) { setAngle(Roll, false, value); }
    void setPanMinAngleLimit(double value) { setAngle(Pan, false, value); }
    void setTiltMaxAngleLimit(double value) { setAngle(Tilt, true, value); }
    void setRollMaxAngleLimit(double value) { setAngle(Roll, true, value); }
    void setPanMaxAngleLimit(double value) { setAngle(Pan, true, value); }

    int getTiltMinServoPwmLimit() const { return m_axes[Tilt].minPwm; }
    int getRollMinServoPwmLimit() const { return m_axes[Roll].minPwm; }
    int getPanMinServoPwmLimit() const { return m_axes[Pan].minPwm; }
    int getTiltMaxServoPwmLimit() const { return m_axes[Tilt].maxPwm; }
    int getRollMaxServoPwmLimit() const { return m_axes[Roll].maxPwm; }
    int getPanMaxServoPwmLimit() const { return m_axes[Pan].maxPwm; }
    void setTiltMinServoPwmLinit(int value) { setPwm(Tilt, false, value); }
    void setRollMinServoPwmLinit(int value) { setPwm(Roll, false, value); }
    void setPanMinServoPwmLinit(int value) { setPwm(Pan, false, value); }
    void setTiltMaxServoPwmLinit(int value) { setPwm(Tilt, true, value); }
    void setRollMaxServoPwmLinit(int value) { setPwm(Roll, true, value); }
    void setPanMaxServoPwmLinit(int value) { setPwm(Pan, true, value); }

    int getGimbalSettingType() const { return m_gimbalType; }
    int getGimbalSettingDefaultMode() const { return m_defaultMode; }
    int getCameraRelay() const { return m_relayDefault; }
    int getCameraTriggerType() const { return m_triggerType; }
    int getCameraServoOff() const { return m_servoOff; }
    int getCameraServoOn() const { return m_servoOn; }
    int getCameratriggerDistance() const { return m_triggerDistance; }
    int getCameratriggerDuration() const { return m_triggerDuration; }
    int getCamRelayPin() const { return m_relayPin; }
    void setGimbalSettingType(int value) { setSetting(m_gimbalType, "MNT_TYPE", value); }
    void setGimbalSettingDefaultMode(int value) { setSetting(m_defaultMode, "MNT_DEFLT_MODE", value); }
    void setCameraRelay(int value) { setSetting(m_relayDefault, "RELAY_DEFAULT", value); }
    void setCameraTriggerType(int value);
    void setCameraServoOff(int value) { setSetting(m_servoOff, "CAM_SERVO_OFF", value); }
    void setCameraServoOn(int value) { setSetting(m_servoOn, "CAM_SERVO_ON", value); }
    void setCameratriggerDistance(int value) { setSetting(m_triggerDistance, "CAM_TRIGG_DIST", value); }
    void setCameratriggerDuration(int value) { setSetting(m_triggerDuration, "CAM_DURATION", value); }
    // Sent every time, also when unchanged.
    void setCamRelayPin(int value);
    // msgPTr: address of a received mavlink_message_t; read during the call only.
    void _handleGimbalOrientation(void *msgPTr);

    // Joystick gimbal buttons: DO_MOUNT_CONTROL with pitch and yaw in degrees (sent x 100); angles
    // that are not finite or outside pitch -90..35, yaw -180..180 are refused.
    void gimbalControlValue(double pitch, double yaw);
    // Joystick camera button: DO_DIGICAM_CONTROL that takes one picture.
    void sendCameraTriggNowMsg();
    // One degree steps and centring from the last reported attitude; nothing before the first report.
    void gimbalPitchStep(int direction);
    void gimbalYawStep(int direction);
    void centerGimbal();

    // The local camera the camera view shows; every call announces it, also when unchanged.
    void setCameraId(QString m_camId, int m_currentIndex);
    QString getCameraId() const { return m_cameraId; }
    int getCameraCurretIndex() const { return m_cameraIndex; }
    QStringList getAvailableCameraList();
    // The name of the chosen local camera in that list, which the stream captures; empty when
    // the chosen index is not in the list (none chosen, or the camera went away).
    QString currentCameraName() const;
    // Still resolutions ("640x480") of camera cameraIndex counted from 1; 0 or less: the first,
    // past the end: the last; empty without cameras.
    QStringList getAvailableCameraRes(int cameraIndex);

    // Asks the cloud for a stream key and URI; `data` is the last path segment.
    void getStreamingKey(QString data);
    void handleGetStreamKeyResponse(QNetworkReply *reply);
    QString getDroneVideoStreamKey() const { return m_streamKey; }
    // Always 0; nothing starts without a stream key. A running stream is stopped first.
    int startFFMPEGStreaming(QString cameraName);
    void stopFFMPEGStreaming();
    int isFFMPEGStreamingRunning() const { return m_streamingRunning; }
    void ffmpegFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void errorFFMPEGStreaming(QProcess::ProcessError error);

signals:
    void gimbalRollChanged();
    void gimbalPitchChanged();
    void gimbalYawChanged();
    void gimbalDataChanged();
    void cameraSettingChange(QString curruntCameraId);
    void streamKeyReceived(QString status);
    void streamingStopped();

private:
    int outChannel(AxisId id) const;
    void setOutChannel(AxisId id, int value);
    void setStabilize(AxisId id, bool value);
    void setReverse(AxisId id, bool value);
    void setRcInput(AxisId id, int value);
    void setAngle(AxisId id, bool maximum, double value);
    void setPwm(AxisId id, bool maximum, int value);
    void setSetting(int &member, const char *name, int value);
    // The axis's own servo output, or 0 while it has none of 5..12 (its servo parameters are then
    // another output's, or no output's, and are not written).
    int ownedServo(AxisId id) const;
    // PARAM_SET to the vehicle with this parameter type, then the same value into the cache.
    void write(const QString &name, float value, int paramType);

    Axis m_axes[3];
    int m_gimbalType = 0;
    int m_defaultMode = 0;
    int m_relayDefault = 0;
    int m_triggerType = 0;
    int m_servoOff = 0;
    int m_servoOn = 0;
    int m_triggerDistance = 0;
    int m_triggerDuration = 0;
    int m_relayPin = 0;
    ReadDatabase m_readDatabase;

    float m_gimbalRoll = 0.0f;
    float m_gimbalPitch = 0.0f;
    float m_gimbalYaw = 0.0f;
    bool m_gimbalDataReceived = false;

    QString m_cameraId;
    int m_cameraIndex = 0;
    CameraListSource *m_cameraList = nullptr;

    // Ends the process without announcing it (a restart, not an end of streaming).
    void endProcessSilently();
    void processEnded();

    QProcess m_ffmpeg;
    bool m_processConnected = false;
    bool m_restarting = false;
    bool m_endAnnounced = true;
    int m_streamingRunning = 0;
    QString m_streamKeyName = QStringLiteral("stream_key");
    QString m_streamUriName = QStringLiteral("stream_uri");
    QString m_streamKey;
    QString m_streamUri;
    QString m_videoFilePath;
    QString m_flightId;
    QString m_toolProgram;
    QString m_captureInput;
};

#endif // CAMERAGIMBLECONTROLLER_H
