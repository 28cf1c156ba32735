#ifndef CAMERAPAGERULES_H
#define CAMERAPAGERULES_H

#include <QObject>
#include <QString>

// What the camera, geotagging, image upload, terrain and NPNT pages decide: which inputs stop an
// action, and which text answers a backend's state. Every result is the operator's text (empty
// when there is nothing to stop or say).
class CameraPageRules : public QObject
{
    Q_OBJECT
public:
    static CameraPageRules *getInstance();

    // A folder or file as the pages get it (a path, or a "file://" URL from a dialog) as a path.
    Q_INVOKABLE QString localPath(const QString &text) const;

    // ---- Geotagging ----
    // The trigger log of a workspace plan.
    Q_INVOKABLE QString geotagLogFile(const QString &project, const QString &plan) const;
    Q_INVOKABLE QString geotagOutputFolder(const QString &inputFolder) const;
    Q_INVOKABLE QString geotagStartProblem(const QString &project, const QString &plan, const QString &outputFolder) const;

    // ---- Image upload ----
    Q_INVOKABLE QString imageUploadProblem(int projectCount, bool signedIn, const QString &project, const QString &plan,
                                           const QString &setName, const QString &folder) const;
    // The folder listed no images, so no image set may be created (it would never end).
    Q_INVOKABLE QString noImagesMessage() const;
    // A row's status icon name as words.
    Q_INVOKABLE QString imageStatusText(const QString &icon) const;
    // The end of a batch: how many went, how many failed, whether the operator cancelled it and
    // whether uploads failed because the server did not answer in time.
    Q_INVOKABLE QString imageUploadSummary(int total, int failed, int timedOut = 0, bool cancelled = false) const;

    // ---- Terrain ----
    Q_INVOKABLE QString terrainProblem(const QString &radiusKm, double latitude, double longitude, bool linkOpen) const;

    // ---- Camera view ----
    Q_INVOKABLE QString streamingProblem(const QString &cameraId, const QString &streamKey) const;
    Q_INVOKABLE QString gimbalProblem(bool linkOpen, bool gimbalReported) const;
    // The end of an HD video upload by the HTTP status of its reply (0: cancelled or no reply).
    Q_INVOKABLE QString videoUploadMessage(int httpStatus) const;

    // ---- NPNT ----
    // What an artefact status code of the NPNT service means.
    Q_INVOKABLE QString artefactStatusText(int code) const;
    // The flight-log verdicts among those codes; empty for the others.
    Q_INVOKABLE QString flightLogStatusText(int code) const;
    Q_INVOKABLE QString artefactLoadProblem(const QString &file, bool linkOpen) const;
    Q_INVOKABLE QString artefactRequestProblem(bool linkOpen, const QString &planFolder) const;
    Q_INVOKABLE QString enrolmentProblem(bool linkOpen) const;
    Q_INVOKABLE QString flightLogProblem(bool linkOpen, const QString &artefactId) const;

    // ---- Added for the pages' remaining texts ----
    // Why the image upload's project list is empty: no project on the account, or no sign-in.
    Q_INVOKABLE QString emptyProjectListMessage(bool signedIn) const;
    // The answer to Send To Vehicle by the send's result (0: on its way).
    Q_INVOKABLE QString artefactSendMessage(int result, bool linkOpen) const;
    // The answer to the stream button: a stop, or a start that did or did not get going.
    Q_INVOKABLE QString streamingToggleMessage(bool starting, bool running, const QString &cameraName) const;
    Q_INVOKABLE QString videoUploadProblem(bool signedIn) const;
    // The end of a terrain download: cancelled, or on its way to the vehicle.
    Q_INVOKABLE QString terrainDoneMessage(bool cancelled) const;
    // What the vehicle's terrain folder held when the download started, from its listing's entries
    // (files by name, folders with a leading "D").
    Q_INVOKABLE QString terrainFolderText(const QStringList &entries) const;
    // Locations in the trigger log of a project and plan; -1 while either is not named.
    Q_INVOKABLE int geotagLocationCount(const QString &project, const QString &plan) const;
    // Where the geotagging results of an output folder are written.
    Q_INVOKABLE QString geotagLogPath(const QString &outputFolder) const;

private:
    explicit CameraPageRules(QObject *parent = nullptr);
};

#endif // CAMERAPAGERULES_H
