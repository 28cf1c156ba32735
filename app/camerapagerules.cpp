/*
 * Turns page inputs and backend states into the operator's texts. The checks test their conditions
 * in a fixed order and answer with the first one unmet, so the order decides which message is seen
 * when several things are missing. The message methods map counts, flags and status codes to
 * words. The object keeps no data of its own: results come from the arguments, the LocalStrings
 * table and, for geotagLocationCount(), the trigger log. Geotagging paths are built here too, so
 * the checks and the work that follows can use the same ones.
 */
#include "app/camerapagerules.h"

#include "app/localstrings.h"
#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "camera/geotagging.h"
#include "camera/imageupload.h"

#include <cmath>

CameraPageRules *CameraPageRules::getInstance()
{
    static CameraPageRules *instance = new CameraPageRules();
    return instance;
}

CameraPageRules::CameraPageRules(QObject *parent)
    : QObject(parent)
{
}

QString CameraPageRules::localPath(const QString &text) const
{
    return localPathFromUrlText(text);
}

// The path is relative, so it depends on the process's working directory. Names are trimmed: "
// Farm " and "North" end in "Farm/North/Location.json". Empty names are not caught here;
// geotagStartProblem() and geotagLocationCount() test for them.
QString CameraPageRules::geotagLogFile(const QString &project, const QString &plan) const
{
    return QStringLiteral("VantrelWorkspace/") + project.trimmed() + QLatin1Char('/') + plan.trimmed()
           + QStringLiteral("/Location.json");
}

QString CameraPageRules::geotagOutputFolder(const QString &inputFolder) const
{
    // An empty input stays empty instead of becoming "/geotagged" at the root of the file system;
    // geotagStartProblem() then asks for a folder.
    const QString folder = localPath(inputFolder);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/geotagged");
}

QString CameraPageRules::geotagStartProblem(const QString &project, const QString &plan, const QString &outputFolder) const
{
    if (project.trimmed().isEmpty() || plan.trimmed().isEmpty())
        return QStringLiteral("Choose the project and the plan whose trigger log is used.");
    if (localPath(outputFolder).isEmpty())
        return QStringLiteral("Choose the output folder.");
    return QString();
}

// The project count comes first, because with an empty list the operator has nothing to choose and
// needs to know why. A set name of blanks counts as missing.
QString CameraPageRules::imageUploadProblem(int projectCount, bool signedIn, const QString &project, const QString &plan,
                                            const QString &setName, const QString &folder) const
{
    if (projectCount <= 0)
        return emptyProjectListMessage(signedIn);
    if (project.isEmpty() || plan.isEmpty())
        return QStringLiteral("Choose the project and the plan.");
    if (setName.trimmed().isEmpty())
        return QStringLiteral("Please enter image set names.");
    if (localPath(folder).isEmpty())
        return QStringLiteral("Please select image folder.");
    return QString();
}

QString CameraPageRules::noImagesMessage() const
{
    return ImageUpload::noImagesText();
}

QString CameraPageRules::imageStatusText(const QString &icon) const
{
    if (icon == ImageUpload::uploadedIcon())
        return QStringLiteral("Uploaded");
    if (icon == ImageUpload::uploadFailedIcon())
        return QStringLiteral("Upload failed");
    // Any icon name other than the two above, an empty one included, reads as still under way.
    return QStringLiteral("Uploading");
}

// The uploaded number is total - failed, so 10 images with 3 failed read "7 of 10 images uploaded,
// 3 failed." For a cancelled batch `failed` therefore has to include the images that were never
// sent. Cancelling takes precedence over the failure wording, and the timeout note is added to
// whichever sentence was chosen.
QString CameraPageRules::imageUploadSummary(int total, int failed, int timedOut, bool cancelled) const
{
    QString text;
    if (cancelled)
        text = QStringLiteral("Upload cancelled: %1 of %2 images uploaded.").arg(total - failed).arg(total);
    else if (failed <= 0)
        text = QStringLiteral("All %1 images uploaded.").arg(total);
    else
        text = QStringLiteral("%1 of %2 images uploaded, %3 failed.").arg(total - failed).arg(total).arg(failed);
    if (timedOut > 0)
        text += QLatin1Char(' ') + CloudRequest::timedOutText;
    return text;
}

QString CameraPageRules::terrainProblem(const QString &radiusKm, double latitude, double longitude, bool linkOpen) const
{
    bool ok = false;
    // Whole kilometres from 1 to 50 pass: " 20 " is accepted after trimming, while "2.5", "0" and
    // an empty field are refused.
    const int radius = radiusKm.trimmed().toInt(&ok);
    if (!ok || radius < 1 || radius > 50)
        return LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("terrainRdsRange"));
    // The finite test is needed besides the ranges: a comparison with NaN is false, so NaN would
    // pass both limits.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90 || std::fabs(longitude) > 180)
        return QStringLiteral("The map has no valid centre.");
    if (!linkOpen)
        return QStringLiteral("Connect to the vehicle first: the data goes to its terrain folder.");
    return QString();
}

QString CameraPageRules::streamingProblem(const QString &cameraId, const QString &streamKey) const
{
    if (cameraId.isEmpty())
        return QStringLiteral("Camera not selected. Please select camera in the camera settings.");
    if (streamKey.isEmpty())
        return QStringLiteral("No stream key yet: start a drone request or a live session first.");
    return QString();
}

// The link is tested first, since waiting for an attitude report makes sense only once there is a
// connection.
QString CameraPageRules::gimbalProblem(bool linkOpen, bool gimbalReported) const
{
    if (!linkOpen)
        return QStringLiteral("Connect to the vehicle first.");
    if (!gimbalReported)
        return QStringLiteral("Waiting for the gimbal's first attitude report.");
    return QString();
}

QString CameraPageRules::videoUploadMessage(int httpStatus) const
{
    if (httpStatus >= 200 && httpStatus < 300)
        return QStringLiteral("Video uploaded.");
    // Tested ahead of the branches below, so that a timeout gets its own text and not that of a
    // cancelled upload or a refusal.
    if (httpStatus == CloudRequest::TimedOutStatus)
        return CloudRequest::timedOutText;
    if (httpStatus == 0)
        return QStringLiteral("The video upload was cancelled or the server could not be reached.");
    return QStringLiteral("The server refused the video (status %1).").arg(httpStatus);
}

// Codes without a text of their own, such as 1, 6 and 9, show their number through the default
// case. flightLogStatusText() reuses the texts of 7, 11 and 12, so rewording those changes both.
QString CameraPageRules::artefactStatusText(int code) const
{
    switch (code) {
    case 0: return QStringLiteral("No artefact loaded.");
    case 2: return QStringLiteral("The artefact bundle was downloaded.");
    case 3: return QStringLiteral("Drone ID not loaded. Please Reconnect Drone");
    case 4: return QStringLiteral("The artefact passed verification.");
    case 5: return QStringLiteral("The artefact failed verification.");
    case 7: return QStringLiteral("The artefact server refused the request.");
    case 8: return QStringLiteral("The flight window was sent to the vehicle.");
    case 10: return QStringLiteral("The artefact is being sent to the vehicle.");
    case 11: return QStringLiteral("The flight log was accepted.");
    case 12: return QStringLiteral("The flight log was refused.");
    case 13: return QStringLiteral("The drone's public key is missing: no request was sent.");
    case 14: return QStringLiteral("The artefact bundle could not be extracted.");
    default: return QStringLiteral("Artefact status %1.").arg(code);
    }
}

QString CameraPageRules::flightLogStatusText(int code) const
{
    return code == 7 || code == 11 || code == 12 ? artefactStatusText(code) : QString();
}

QString CameraPageRules::artefactLoadProblem(const QString &file, bool linkOpen) const
{
    if (localPath(file).isEmpty())
        return QStringLiteral("Choose a permission artefact file (*.xml) first.");
    if (!linkOpen)
        return QStringLiteral("Connect to the vehicle first: the artefact goes to it once verified.");
    return QString();
}

QString CameraPageRules::artefactRequestProblem(bool linkOpen, const QString &planFolder) const
{
    if (!linkOpen)
        return QStringLiteral("Connect to the vehicle first: the request carries its drone id.");
    if (planFolder.isEmpty())
        return QStringLiteral("Open a plan first: the request carries its area.");
    return QString();
}

QString CameraPageRules::enrolmentProblem(bool linkOpen) const
{
    return linkOpen ? QString() : QStringLiteral("Connect to the vehicle first: the enrolment talks to it.");
}

QString CameraPageRules::flightLogProblem(bool linkOpen, const QString &artefactId) const
{
    if (!linkOpen)
        return QStringLiteral("Connect to the vehicle first: the log comes from it.");
    if (artefactId.isEmpty())
        return QStringLiteral("Load the flight's permission artefact first.");
    return QString();
}

// Serves the project list itself and, through imageUploadProblem(), the upload check, so both give
// the same reason.
QString CameraPageRules::emptyProjectListMessage(bool signedIn) const
{
    return signedIn ? QStringLiteral("No project found.")
                    : QStringLiteral("Sign in to the cloud account to list its projects.");
}

// For a non-zero result the link state picks the reason: with an open link the artefact is at
// fault, otherwise the missing connection.
QString CameraPageRules::artefactSendMessage(int result, bool linkOpen) const
{
    if (result == 0)
        return LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("uploadingArtifact"));
    return linkOpen ? QStringLiteral("No valid artefact to send.") : QStringLiteral("Connect to the vehicle first.");
}

// `running` and `cameraName` count only for a start; a stop is reported the same way whatever they
// hold.
QString CameraPageRules::streamingToggleMessage(bool starting, bool running, const QString &cameraName) const
{
    if (!starting)
        return QStringLiteral("Streaming stopped.");
    return running ? QStringLiteral("Streaming ") + cameraName + QLatin1Char('.')
                   : QStringLiteral("Streaming could not start.");
}

QString CameraPageRules::videoUploadProblem(bool signedIn) const
{
    return signedIn ? QString() : QStringLiteral("Sign in to the cloud account first.");
}

QString CameraPageRules::terrainDoneMessage(bool cancelled) const
{
    if (cancelled)
        return QStringLiteral("The download was cancelled.");
    return LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("terrainDataUpload")) + QStringLiteral("...");
}

// Entries that do not end in ".DAT", in either case, are left out of the count. Six tiles give the
// first four names in sorted order and " and 2 more"; one to four are all named, and with none the
// text says so.
QString CameraPageRules::terrainFolderText(const QStringList &entries) const
{
    QStringList tiles;
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
            tiles << entry;
    }
    if (tiles.isEmpty())
        return QStringLiteral("The vehicle held no terrain data.");
    tiles.sort();
    const int shown = 4;
    QString text = QStringLiteral("The vehicle held %1 terrain file%2: ").arg(tiles.size()).arg(tiles.size() == 1 ? "" : "s")
                   + tiles.mid(0, shown).join(QStringLiteral(", "));
    if (tiles.size() > shown)
        text += QStringLiteral(" and %1 more").arg(tiles.size() - shown);
    return text + QLatin1Char('.');
}

int CameraPageRules::geotagLocationCount(const QString &project, const QString &plan) const
{
    // The same trimmed test as in geotagStartProblem(), made before a path with an empty folder
    // name could be built.
    if (project.trimmed().isEmpty() || plan.trimmed().isEmpty())
        return -1;
    // A temporary Geotagging does the counting, so no count is kept here between calls.
    return Geotagging().getTotalWaypointsCount(geotagLogFile(project, plan));
}

// Expects a folder that geotagStartProblem() has accepted: if localPath() gives nothing, the
// result is "/geotag.log" at the root.
QString CameraPageRules::geotagLogPath(const QString &outputFolder) const
{
    return localPath(outputFolder) + QStringLiteral("/geotag.log");
}
