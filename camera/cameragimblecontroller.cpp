/*
 * Turns MAVLink gimbal reports into change signals, answers questions about the station's local
 * cameras, and runs an external video tool that streams one of them. Streaming goes in order:
 * getStreamingKey() asks the cloud, handleGetStreamKeyResponse() stores the key and URI, and
 * startFFMPEGStreaming() joins the two and launches the tool. The process's finish and error
 * signals meet in processEnded(), which announces at most one end per start. m_restarting and
 * m_endAnnounced control that, so they have to be set before any call that can end or start the
 * process.
 */
#include "camera/cameragimblecontroller.h"

#include "base/cloudrequest.h"
#include "camera/cameralistsource.h"
#include "camera/streamingcontext.h"
#include "mavlink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <cmath>

CameraGimbleController::CameraGimbleController(QObject *parent) : QObject(parent) {}

// Created on the first call and never deleted here. As a QObject it belongs to the thread that
// makes that first call.
CameraGimbleController *CameraGimbleController::getInstance()
{
    static CameraGimbleController *instance = new CameraGimbleController();
    return instance;
}

// Stores the raw parameter numbers unchecked; the channel getters subtract 4, so a held 7 reads as
// 3.
void CameraGimbleController::holdRcInputParameters(int tilt, int roll, int pan)
{
    m_axes[Tilt].rcInput = tilt;
    m_axes[Roll].rcInput = roll;
    m_axes[Pan].rcInput = pan;
}

// The message id is not checked, so the caller must pass a MOUNT_ORIENTATION message. Each angle
// is compared with the last kept value, not the last report, so slow drift still gets through:
// with 10.0 kept, 10.3 is ignored and a following 10.6 is taken.
void CameraGimbleController::_handleGimbalOrientation(void *msgPTr)
{
    if (!msgPTr) {
        qDebug() << "CameraGimbleController: no orientation message given";
        return;
    }
    const auto *message = static_cast<const mavlink_message_t *>(msgPTr);
    mavlink_mount_orientation_t orientation;
    mavlink_msg_mount_orientation_decode(message, &orientation);

    // Strictly more than half a degree; a NaN compares false and changes nothing.
    if (std::fabs(m_gimbalRoll - orientation.roll) > 0.5f) {
        m_gimbalRoll = orientation.roll;
        emit gimbalRollChanged();
    }
    if (std::fabs(m_gimbalPitch - orientation.pitch) > 0.5f) {
        m_gimbalPitch = orientation.pitch;
        emit gimbalPitchChanged();
    }
    if (std::fabs(m_gimbalYaw - orientation.yaw) > 0.5f) {
        m_gimbalYaw = orientation.yaw;
        emit gimbalYawChanged();
    }
    // Set after the angles, so a slot reacting to gimbalDataChanged() already reads them. A first
    // report within half a degree of zero keeps the initial 0 but still counts as received.
    if (!m_gimbalDataReceived) {
        m_gimbalDataReceived = true;
        emit gimbalDataChanged();
    }
}

void CameraGimbleController::setCameraListSource(CameraListSource *source)
{
    m_cameraList = source;
}

void CameraGimbleController::setCameraId(QString m_camId, int m_currentIndex)
{
    // Index and id are both stored before the signal, so directly connected slots see a matching
    // pair.
    m_cameraIndex = m_currentIndex;
    m_cameraId = m_camId;
    emit cameraSettingChange(m_cameraId);
    qDebug() << "CameraID Set " << m_cameraId;
}

QStringList CameraGimbleController::getAvailableCameraList()
{
    return (m_cameraList ? m_cameraList : CameraListSource::multimedia())->deviceNames();
}

QString CameraGimbleController::currentCameraName() const
{
    // The list is fetched anew on each call, so the zero-based index is checked against the
    // cameras present now.
    const QStringList names = (m_cameraList ? m_cameraList : CameraListSource::multimedia())->deviceNames();
    return m_cameraIndex >= 0 && m_cameraIndex < names.size() ? names.at(m_cameraIndex) : QString();
}

QStringList CameraGimbleController::getAvailableCameraRes(int cameraIndex)
{
    CameraListSource *list = m_cameraList ? m_cameraList : CameraListSource::multimedia();
    const int count = list->deviceNames().size();
    // Must come before the clamping below, which would give position -1 for an empty list.
    if (count == 0)
        return {};
    // Turns the 1-based number into a list position. With three cameras, 0 and 1 give 0, 2 gives
    // 1, and 3 or 9 give 2.
    const int position = cameraIndex <= 1 ? 0 : (cameraIndex >= count ? count - 1 : cameraIndex - 1);
    QStringList texts;
    const QList<QSize> resolutions = list->stillResolutions(position);
    for (const QSize &size : resolutions) {
        const QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        qDebug() << text;
        texts.append(text);
    }
    return texts;
}

// ---- Live streaming ----

namespace {
QSettings streamingSettings()
{
    // QSettings cannot be copied; returning the temporary directly relies on C++17 constructing it
    // in the caller. The application name selects the store, so it must be set before the first
    // use.
    return QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName());
}

// Rows after the capture input: fixed encoder and output options.
const char *const kEncoderArguments[] = {
    "-pix_fmt", "yuv420p", "-deinterlace", "-vf", "scale=640:360", "-vsync", "1", "-threads", "0",
    "-vcodec", "h264", "-x264-params", "keyint=24:scenecut=0", "-r", "24", "-g", "60",
    "-sc_threshold", "0", "-b:v", "1024k", "-bufsize", "8M", "-maxrate", "1280k", "-preset", "medium",
    "-profile:v", "baseline", "-level:v", "4.0", "-acodec", "aac", "-b:a", "128k", "-ac", "2",
    "-ar", "48000", "-af", "aresample=async=1:min_hard_comp=0.100000:first_pts=0",
    "-vbsf", "h264_mp4toannexb", "-f", "flv"};
} // namespace

// Only stores the values; a running stream keeps its tool and input until the next start.
void CameraGimbleController::setStreamingTool(const QString &program, const QString &captureInput)
{
    m_toolProgram = program;
    m_captureInput = captureInput;
}

// A value set in memory wins over the stored setting, which wins over the ffmpeg binary beside the
// application.
QString CameraGimbleController::streamingToolProgram() const
{
    if (!m_toolProgram.isEmpty())
        return m_toolProgram;
    const QString stored = streamingSettings().value(QStringLiteral("Streaming/toolPath")).toString();
    if (!stored.isEmpty())
        return stored;
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ffmpeg");
#endif
}

QString CameraGimbleController::streamingCaptureInput() const
{
    if (!m_captureInput.isEmpty())
        return m_captureInput;
    const QString stored = streamingSettings().value(QStringLiteral("Streaming/captureInput")).toString();
    if (!stored.isEmpty())
        return stored;
#ifdef Q_OS_WIN
    return QStringLiteral("dshow");
#else
    return QStringLiteral("v4l2");
#endif
}

// Order matters: ffmpeg applies options before -i to the input and later ones to the output, whose
// URL comes last. startFFMPEGStreaming() also relies on the device being entry 5 and the URL being
// the final entry.
QStringList CameraGimbleController::streamingArguments(const QString &cameraName, const QString &streamUrl) const
{
    const QString input = streamingCaptureInput();
    // DirectShow names the device "video=<display name>"; other capture inputs take the name as is.
    const QString device = input == QLatin1String("dshow") ? QStringLiteral("video=") + cameraName : cameraName;
    QStringList arguments{QStringLiteral("-f"), input, QStringLiteral("-rtbufsize"), QStringLiteral("100M"),
                          QStringLiteral("-i"), device};
    for (const char *a : kEncoderArguments)
        arguments << QString::fromLatin1(a);
    arguments << streamUrl;
    return arguments;
}

// Without a cloud context the failure is signalled before this call returns; otherwise the result
// comes through handleGetStreamKeyResponse().
void CameraGimbleController::getStreamingKey(QString data)
{
    StreamingContext *context = StreamingContext::current();
    if (!context) {
        qDebug() << "CameraGimbleController: no cloud configuration for the stream key";
        emit streamKeyReceived(QStringLiteral("failed"));
        return;
    }
    const QString url = context->streamKeyUrl(data);
    qDebug() << "targateUlr : " << url;
    QNetworkRequest request = CloudRequest::request(QUrl(url, QUrl::TolerantMode), context->authorization());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this,
                          &CameraGimbleController::handleGetStreamKeyResponse);
}

void CameraGimbleController::handleGetStreamKeyResponse(QNetworkReply *reply)
{
    if (!reply)
        return;
    // A body that is not a JSON object yields an empty object, and so an empty key and URI.
    const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
    m_streamKey = body.value(m_streamKeyName).toString();
    // Drops the "{}" placeholder, so "live/{}" becomes "live/" and the key can simply be appended
    // at start.
    m_streamUri = body.value(m_streamUriName).toString().remove(QStringLiteral("{}"));
    const int status = CloudRequest::status(reply);
    if (status == 302)
        return;
    // A reply cut off after its status line is no key.
    const bool success = status == 201 && reply->error() == QNetworkReply::NoError;
    emit streamKeyReceived(success ? QStringLiteral("sucess") : QStringLiteral("failed"));
    qDebug() << "From handleGetStreamKeyResponse";
}

int CameraGimbleController::startFFMPEGStreaming(QString cameraName)
{
    qDebug() << "Camera Name-------------: " << cameraName;
    if (m_streamKey.isEmpty()) {
        qDebug() << "Stream key not present";
        return 0;
    }
    // Never two streams: the running one ends first, without announcing an end.
    if (m_ffmpeg.state() != QProcess::NotRunning)
        endProcessSilently();

    const QString streamUrl = m_streamUri + m_streamKey;
    // Connected once only; connecting again on each start would run the slots several times per
    // signal.
    if (!m_processConnected) {
        connect(&m_ffmpeg, &QProcess::errorOccurred, this, &CameraGimbleController::errorFFMPEGStreaming);
        connect(&m_ffmpeg, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                &CameraGimbleController::ffmpegFinished);
        m_processConnected = true;
    }
    // Both are set before start(), because a failed start may be reported from within that call
    // and must find a stream to end.
    m_streamingRunning = 1;
    m_endAnnounced = false;
    const QString program = streamingToolProgram();
    const QStringList arguments = streamingArguments(cameraName, streamUrl);
    // Its output is not read; left in a pipe it would stall the tool.
    m_ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    m_ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    m_ffmpeg.start(program, arguments, QIODevice::ReadWrite);

    // The command line for the operator, without the key.
    QString line = QDir::toNativeSeparators(program);
    // Stops before the last argument, the URL containing the key; the bare URI is added after the
    // loop. Entry 5, the device, is quoted because camera names may contain spaces, and so are the
    // filter texts after -vf and -af.
    for (int i = 0; i < arguments.size() - 1; ++i) {
        const QString &a = arguments.at(i);
        const bool quoted = i == 5 || (i > 0 && (arguments.at(i - 1) == QLatin1String("-vf")
                                                 || arguments.at(i - 1) == QLatin1String("-af")));
        if (a == QLatin1String("-level:v"))
            line += QLatin1Char(' ');
        line += QLatin1Char(' ') + (quoted ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    }
    line += QLatin1Char(' ') + m_streamUri;
    // QSaveFile replaces the old file only on commit(), so a failed write leaves it intact. The
    // relative name resolves against the current working directory.
    QSaveFile file(QStringLiteral("CameraFileURL.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(line.toUtf8()) < 0 || !file.commit())
        qDebug() << "CameraGimbleController: CameraFileURL.txt not written";
    qDebug() << "Steram url : " << line;
    return 0;
}

void CameraGimbleController::endProcessSilently()
{
    // close() kills the process and waits for it, so its finish signal arrives during the call,
    // while the flag still makes processEnded() return early.
    m_restarting = true;
    m_ffmpeg.close();
    m_restarting = false;
}

// With a stream running, close() delivers the finish before it returns: processEnded() then runs
// inside this call, enters this method once more and emits streamingStopped(). A requested stop is
// therefore announced like any other end.
void CameraGimbleController::stopFFMPEGStreaming()
{
    qDebug() << "FFMPEG stopped ------------------";
    m_ffmpeg.close();
    m_streamingRunning = 0;
}

// The exit code and status are ignored: a normal exit and a failure end the stream alike.
void CameraGimbleController::ffmpegFinished(int, QProcess::ExitStatus)
{
    processEnded();
}

void CameraGimbleController::errorFFMPEGStreaming(QProcess::ProcessError error)
{
    // A crash is followed by its finish, which ends the stream once the process is gone.
    if (error == QProcess::Crashed)
        return;
    // A tool that fails to start never sends a finish, so this is the only path that ends such a
    // stream.
    processEnded();
}

void CameraGimbleController::processEnded()
{
    // A crash reports an error and then a finish: one end, one announcement.
    if (m_restarting || m_endAnnounced)
        return;
    // Set before stopping, since close() may bring the finish signal back here; the nested call
    // then returns at the check above. The signal goes out last, so listeners already read the
    // stream as not running.
    m_endAnnounced = true;
    stopFFMPEGStreaming();
    emit streamingStopped();
}

// Returns the reason for a refusal, in which case the previous path stays in place.
QString CameraGimbleController::recordVideoFilePath(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("Choose the video file.");
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("The video file cannot be read: ") + path;
    // Kept absolute, so a later change of working directory does not alter which file is meant.
    m_videoFilePath = info.absoluteFilePath();
    return QString();
}
