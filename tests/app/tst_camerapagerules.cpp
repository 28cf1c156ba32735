/*
 * Table-driven tests of CameraPageRules, whose methods take the operator's input and the backends'
 * state as arguments and mostly return the text to show. From a method named "...Problem" an empty
 * string means that nothing stands in the way. Each _data() slot supplies the rows for the slot of
 * the same name, which runs once per row. Where several things are missing at once, the expected
 * text pins which check comes first. Only geotagLocations() writes files, below the working
 * directory.
 */
#include "app/camerapagerules.h"
#include "testfiles.h"

#include <QDir>
#include <QtTest>

#include <limits>

// What the camera, geotagging, image upload, terrain and NPNT pages refuse and say, by the
// operator's input and by the backends' state.
class TestCameraPageRules : public QObject
{
    Q_OBJECT

private slots:
    void paths_data();
    void paths();
    void geotagStart_data();
    void geotagStart();
    void imageUpload_data();
    void imageUpload();
    void terrain_data();
    void terrain();
    void cameraView();
    void artefactTexts_data();
    void artefactTexts();
    void npntRefusals();
    void emptyProjectList();
    void artefactSend_data();
    void artefactSend();
    void streamingToggle_data();
    void streamingToggle();
    void videoAndTerrainTexts();
    void geotagLocations_data();
    void geotagLocations();
    void geotagLogPath_data();
    void geotagLogPath();

private:
    // The one instance is shared by the tests and their rows, each of which passes in the state it
    // needs.
    CameraPageRules *rules = CameraPageRules::getInstance();
};

void TestCameraPageRules::paths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << " /tmp/photos " << "/tmp/photos";
    // A file URL loses its scheme and its percent escapes, so %20 becomes a space.
    QTest::newRow("dialog URL") << "file:///tmp/some%20photos" << "/tmp/some photos";
    QTest::newRow("empty") << "" << "";
}

void TestCameraPageRules::paths()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(rules->localPath(text), path);
    // Without a path the output folder is empty as well, not "/geotagged", which would lie at the
    // root of the disk.
    QCOMPARE(rules->geotagOutputFolder(text), path.isEmpty() ? QString() : path + "/geotagged");
}

void TestCameraPageRules::geotagStart_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("problem");
    const QString choose = QStringLiteral("Choose the project and the plan whose trigger log is used.");
    QTest::newRow("no project") << "" << "North" << "/tmp/x" << choose;
    // Blanks alone count as no choice, here and for the output folder in the next row.
    QTest::newRow("blank plan") << "Farm" << "  " << "/tmp/x" << choose;
    QTest::newRow("no output") << "Farm" << "North" << " " << "Choose the output folder.";
    QTest::newRow("ready") << "Farm" << "North" << "/tmp/x" << "";
}

void TestCameraPageRules::geotagStart()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QFETCH(QString, output);
    QFETCH(QString, problem);
    QCOMPARE(rules->geotagStartProblem(project, plan, output), problem);
    // Names are trimmed before they form the path, so " Farm" and "North " give Farm/North. The
    // path is relative to the working directory.
    QCOMPARE(rules->geotagLogFile(" Farm", "North "), QString("VantrelWorkspace/Farm/North/Location.json"));
}

void TestCameraPageRules::imageUpload_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("setName");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("problem");
    // Nobody is signed in and the count is 0, which would also fit "No project found."; the
    // sign-in text has to win.
    QTest::newRow("signed out") << 0 << false << "" << "Set" << "/tmp" << "Sign in to the cloud account to list its projects.";
    QTest::newRow("no projects") << 0 << true << "" << "Set" << "/tmp" << "No project found.";
    // From here to the "ready" row one choice at a time is missing while the others are filled in,
    // so each text can be traced to its own check.
    QTest::newRow("none chosen") << 2 << true << "" << "Set" << "/tmp" << "Choose the project and the plan.";
    QTest::newRow("no set name") << 2 << true << "Farm" << " " << "/tmp" << "Please enter image set names.";
    QTest::newRow("no folder") << 2 << true << "Farm" << "Set" << "" << "Please select image folder.";
    QTest::newRow("ready") << 2 << true << "Farm" << "Set" << "file:///tmp" << "";
}

void TestCameraPageRules::imageUpload()
{
    QFETCH(int, projects);
    QFETCH(bool, signedIn);
    QFETCH(QString, project);
    QFETCH(QString, setName);
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    // The plan follows the project: both are given or both are empty.
    QCOMPARE(rules->imageUploadProblem(projects, signedIn, project, project.isEmpty() ? "" : "North", setName, folder),
             problem);
    // The status is keyed by image file name, so renaming one of these images needs a change in
    // the rules too.
    QCOMPARE(rules->imageStatusText("uploaded.png"), QString("Uploaded"));
    QCOMPARE(rules->imageStatusText("uploadFailed.png"), QString("Upload failed"));
    QCOMPARE(rules->imageStatusText("uploading.png"), QString("Uploading"));
    QCOMPARE(rules->imageUploadSummary(4, 0), QString("All 4 images uploaded."));
    // The arguments are the total and the failures, and the uploaded count is the difference: 4 -
    // 1 = 3.
    QCOMPARE(rules->imageUploadSummary(4, 1), QString("3 of 4 images uploaded, 1 failed."));
    // 4 - 3 = 1 uploaded; the non-zero third argument adds the sentence about the server.
    QCOMPARE(rules->imageUploadSummary(4, 3, 2), QString("1 of 4 images uploaded, 3 failed. The server did not answer."));
    // The cancelled flag replaces the failure wording, while the count is still 4 - 2 = 2.
    QCOMPARE(rules->imageUploadSummary(4, 2, 0, true), QString("Upload cancelled: 2 of 4 images uploaded."));
}

void TestCameraPageRules::terrain_data()
{
    QTest::addColumn<QString>("radius");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("problem");
    const QString range = QStringLiteral("Terrain radius must be between 1 and 50 km.");
    const QString connect = QStringLiteral("Connect to the vehicle first: the data goes to its terrain folder.");
    QTest::newRow("empty") << "" << 18.5 << true << range;
    QTest::newRow("zero") << "0" << 18.5 << true << range;
    QTest::newRow("above 50") << "51" << 18.5 << true << range;
    // Only whole numbers pass: 2.5 lies between 1 and 50 and is still refused.
    QTest::newRow("fraction") << "2.5" << 18.5 << true << range;
    QTest::newRow("not a number") << "five" << 18.5 << true << range;
    // NaN fails every ordered comparison, so a test for "below -90 or above 90" alone would let it
    // through.
    QTest::newRow("no centre") << "5" << std::numeric_limits<double>::quiet_NaN() << true << "The map has no valid centre.";
    QTest::newRow("outside the world") << "5" << 91.0 << true << "The map has no valid centre.";
    // Both limits are tried without a link: getting the connect text shows that the radius and the
    // centre were accepted first, so 1 and 50 are inside the range.
    QTest::newRow("lowest, no link") << "1" << 18.5 << false << connect;
    QTest::newRow("highest, no link") << "50" << 18.5 << false << connect;
    QTest::newRow("ready") << "50" << 18.5 << true << "";
}

void TestCameraPageRules::terrain()
{
    QFETCH(QString, radius);
    QFETCH(double, latitude);
    QFETCH(bool, link);
    QFETCH(QString, problem);
    // The longitude stays at a valid 73.8, so only the latitude can spoil the centre.
    QCOMPARE(rules->terrainProblem(radius, latitude, 73.8, link), problem);
}

void TestCameraPageRules::cameraView()
{
    QCOMPARE(rules->streamingProblem("", "KEY"), QString("Camera not selected. Please select camera in the camera settings."));
    QCOMPARE(rules->streamingProblem("cam0", ""), QString("No stream key yet: start a drone request or a live session first."));
    QCOMPARE(rules->streamingProblem("cam0", "KEY"), QString());
    // The first flag is the vehicle link, the second whether an attitude report has arrived.
    QCOMPARE(rules->gimbalProblem(false, true), QString("Connect to the vehicle first."));
    QCOMPARE(rules->gimbalProblem(true, false), QString("Waiting for the gimbal's first attitude report."));
    QCOMPARE(rules->gimbalProblem(true, true), QString());
    QCOMPARE(rules->videoUploadMessage(201), QString("Video uploaded."));
    // 0 stands for an upload that ended without an HTTP status, so it gets its own text instead of
    // "status 0".
    QCOMPARE(rules->videoUploadMessage(0), QString("The video upload was cancelled or the server could not be reached."));
    // A refusal shows the number the server sent, here 413.
    QCOMPARE(rules->videoUploadMessage(413), QString("The server refused the video (status 413)."));
}

void TestCameraPageRules::artefactTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Tells whether flightLogStatusText() gives the same text for the code; if not, it must return
    // an empty string.
    QTest::addColumn<bool>("flightLog");
    QTest::newRow("none") << 0 << "No artefact loaded." << false;
    QTest::newRow("no drone id") << 3 << "Drone ID not loaded. Please Reconnect Drone" << false;
    QTest::newRow("passed") << 4 << "The artefact passed verification." << false;
    // Code 7 shows in both places, although its text speaks of the artefact server.
    QTest::newRow("server refused") << 7 << "The artefact server refused the request." << true;
    QTest::newRow("sending") << 10 << "The artefact is being sent to the vehicle." << false;
    QTest::newRow("log accepted") << 11 << "The flight log was accepted." << true;
    QTest::newRow("log refused") << 12 << "The flight log was refused." << true;
    QTest::newRow("bad bundle") << 14 << "The artefact bundle could not be extracted." << false;
    // A code without a text of its own is shown by its number, so the operator still sees
    // something; the flight log side stays empty.
    QTest::newRow("unknown") << 99 << "Artefact status 99." << false;
}

void TestCameraPageRules::artefactTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, flightLog);
    QCOMPARE(rules->artefactStatusText(code), text);
    QCOMPARE(rules->flightLogStatusText(code), flightLog ? text : QString());
}

void TestCameraPageRules::npntRefusals()
{
    // A blank file name counts as none, so the file is asked for although the link is there.
    QCOMPARE(rules->artefactLoadProblem(" ", true), QString("Choose a permission artefact file (*.xml) first."));
    QCOMPARE(rules->artefactLoadProblem("/tmp/pa.xml", false),
             QString("Connect to the vehicle first: the artefact goes to it once verified."));
    QCOMPARE(rules->artefactLoadProblem("/tmp/pa.xml", true), QString());
    // The link flag comes first here but last in artefactLoadProblem().
    QCOMPARE(rules->artefactRequestProblem(false, "/plan"), QString("Connect to the vehicle first: the request carries its drone id."));
    QCOMPARE(rules->artefactRequestProblem(true, ""), QString("Open a plan first: the request carries its area."));
    QCOMPARE(rules->artefactRequestProblem(true, "/plan"), QString());
    QCOMPARE(rules->enrolmentProblem(false), QString("Connect to the vehicle first: the enrolment talks to it."));
    QCOMPARE(rules->enrolmentProblem(true), QString());
    QCOMPARE(rules->flightLogProblem(false, "PA"), QString("Connect to the vehicle first: the log comes from it."));
    QCOMPARE(rules->flightLogProblem(true, ""), QString("Load the flight's permission artefact first."));
    QCOMPARE(rules->flightLogProblem(true, "PA"), QString());
}

void TestCameraPageRules::emptyProjectList()
{
    QCOMPARE(rules->emptyProjectListMessage(true), QString("No project found."));
    QCOMPARE(rules->emptyProjectListMessage(false), QString("Sign in to the cloud account to list its projects."));
    // The upload's refusal is the same text.
    QCOMPARE(rules->imageUploadProblem(0, true, "", "", "", ""), rules->emptyProjectListMessage(true));
    // The name and folder fields are empty too, so this also shows that the account checks come
    // before those.
    QCOMPARE(rules->imageUploadProblem(0, false, "", "", "", ""), rules->emptyProjectListMessage(false));
    QCOMPARE(rules->noImagesMessage(), QString("The folder holds no images (*.jpg, *.jpeg, *.png)."));
}

void TestCameraPageRules::artefactSend_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("text");
    QTest::newRow("sent") << 0 << true << "Uploading artefact...";
    // A result of 0 means the sending has begun, so the link no longer affects the text.
    QTest::newRow("sent, link gone since") << 0 << false << "Uploading artefact...";
    QTest::newRow("nothing valid") << 1 << true << "No valid artefact to send.";
    // After a refusal the link decides the text: without one the advice is to connect, for 1 and
    // -1 alike.
    QTest::newRow("no link") << 1 << false << "Connect to the vehicle first.";
    QTest::newRow("other refusal, no link") << -1 << false << "Connect to the vehicle first.";
}

void TestCameraPageRules::artefactSend()
{
    QFETCH(int, result);
    QFETCH(bool, link);
    QFETCH(QString, text);
    QCOMPARE(rules->artefactSendMessage(result, link), text);
}

void TestCameraPageRules::streamingToggle_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("text");
    QTest::newRow("stopped") << false << false << "" << "Streaming stopped.";
    // When stopping, neither the running flag nor the camera name changes the text.
    QTest::newRow("stopped, name ignored") << false << true << "/dev/video0" << "Streaming stopped.";
    QTest::newRow("started") << true << true << "/dev/video0" << "Streaming /dev/video0.";
    // The name is inserted as given, so an empty one leaves just the space and the full stop.
    QTest::newRow("started, no name") << true << true << "" << "Streaming .";
    QTest::newRow("did not start") << true << false << "/dev/video0" << "Streaming could not start.";
}

void TestCameraPageRules::streamingToggle()
{
    QFETCH(bool, starting);
    QFETCH(bool, running);
    QFETCH(QString, camera);
    QFETCH(QString, text);
    QCOMPARE(rules->streamingToggleMessage(starting, running, camera), text);
}

void TestCameraPageRules::videoAndTerrainTexts()
{
    QCOMPARE(rules->videoUploadProblem(false), QString("Sign in to the cloud account first."));
    QCOMPARE(rules->videoUploadProblem(true), QString());
    QCOMPARE(rules->terrainDoneMessage(true), QString("The download was cancelled."));
    QCOMPARE(rules->terrainDoneMessage(false), QString("Upload Terrain Data..."));
    // The vehicle's terrain folder: its tiles, in name order, folders and other files left out.
    QCOMPARE(rules->terrainFolderText({"DSUB", "N01E001.DAT"}), QString("The vehicle held 1 terrain file: N01E001.DAT."));
    // Six of the seven names end in .DAT, in upper or lower case, and x.txt is dropped. The first
    // four in name order are listed and the rest counted: 6 - 4 = 2 more.
    QCOMPARE(rules->terrainFolderText({"f6.DAT", "f2.dat", "f5.DAT", "f1.DAT", "f4.DAT", "f3.DAT", "x.txt"}),
             QString("The vehicle held 6 terrain files: f1.DAT, f2.dat, f3.DAT, f4.DAT and 2 more."));
}

void TestCameraPageRules::geotagLocations_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("plan");
    QTest::addColumn<int>("count");
    QTest::newRow("three locations") << "Farm" << "North" << 3;
    QTest::newRow("names trimmed") << " Farm " << " North" << 3;
    // An empty, unreadable or missing log counts as 0, while a missing project or plan gives -1,
    // so "no locations" can be told from "nothing chosen".
    QTest::newRow("empty log") << "Farm" << "Empty" << 0;
    QTest::newRow("not JSON") << "Farm" << "Broken" << 0;
    QTest::newRow("no log") << "Farm" << "South" << 0;
    QTest::newRow("no project") << "" << "North" << -1;
    QTest::newRow("blank plan") << "Farm" << "  " << -1;
}

void TestCameraPageRules::geotagLocations()
{
    QFETCH(QString, project);
    QFETCH(QString, plan);
    QFETCH(int, count);
    const QString farm = QStringLiteral("VantrelWorkspace/Farm/");
    // Every row writes the same files again, so a row can run alone or in any order. No South
    // folder is made, which the "no log" row depends on.
    for (const QString &p : {QStringLiteral("North"), QStringLiteral("Empty"), QStringLiteral("Broken")})
        QVERIFY(QDir().mkpath(farm + p));
    // The count is the length of the Locations array, three here.
    writeFileOrFail(farm + "North/Location.json",
                    R"({"Locations":[{"lat":"18.5"},{"lat":"18.6"},{"lat":"18.7"}]})");
    writeFileOrFail(farm + "Empty/Location.json", R"({"Locations":[]})");
    writeFileOrFail(farm + "Broken/Location.json", "Locations: 3");
    QCOMPARE(rules->geotagLocationCount(project, plan), count);
}

void TestCameraPageRules::geotagLogPath_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("path");
    QTest::newRow("path") << "/tmp/out" << "/tmp/out/geotag.log";
    // Padding and URLs are handled as in paths(), before the file name is added.
    QTest::newRow("padded") << " /tmp/out " << "/tmp/out/geotag.log";
    QTest::newRow("dialog URL") << "file:///tmp/some%20out" << "/tmp/some out/geotag.log";
}

void TestCameraPageRules::geotagLogPath()
{
    QFETCH(QString, output);
    QFETCH(QString, path);
    QCOMPARE(rules->geotagLogPath(output), path);
}

QTEST_MAIN(TestCameraPageRules)
#include "tst_camerapagerules.moc"
