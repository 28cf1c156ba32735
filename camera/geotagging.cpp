/*
 * Runs an external tool for one image after another, pairing image i in name order with location i
 * of a JSON file, and logs each outcome in the output folder. A start passes checkStart, the
 * output folder tests and prepareRun, which calls geotagNextImage. The tool's end or error leads
 * by a queued call to imageEnded, which steps on and calls geotagNextImage again. One QProcess is
 * reused throughout, with m_awaitingOutcome allowing one outcome per launch. m_running holds from
 * prepareRun until the run finishes or is cancelled.
 */
#include "camera/geotagging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

const QString kResultFileName = QStringLiteral("geotag.log");

bool isImageOfRun(const QFileInfo &info)
{
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

// The camera's own order; case only breaks ties so the order never depends on the listing.
bool imageNameBefore(const QString &a, const QString &b)
{
    // Names compare as text and not by number: IMG_0002.jpg comes before IMG_0010.jpg, but
    // IMG_10.jpg comes before IMG_2.jpg. The order matters because it decides which location an
    // image gets.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QStringList imagesOf(const QString &folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &info : entries) {
        if (isImageOfRun(info))
            names.append(info.fileName());
    }
    std::sort(names.begin(), names.end(), imageNameBefore);
    return names;
}

// A file that cannot be opened, is not valid JSON or lacks the key gives an empty array, so
// callers see all of these as zero locations.
QJsonArray locationsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.object().value(QStringLiteral("Locations")).toArray();
}

// The location's text is handed to the tool, so it must be a plain number in range: anything else
// (an option-like text, NaN) never reaches the tool's command line.
bool isNumberText(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= low && value <= high;
}

} // namespace

const char *const Geotagging::kToolProgramKey = "Geotagging/toolProgram";

Geotagging::Geotagging(QObject *parent) : QObject(parent)
{
    // Nothing is written to the tool and nothing it prints is read.
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
}

Geotagging::~Geotagging()
{
    // Disconnected first, so the end caused by the kill below cannot call into an object that is
    // being destroyed. The wait is limited to three seconds.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QString Geotagging::toolProgram()
{
#ifdef Q_OS_WIN
    const QString fileName = QStringLiteral("Geotagging_App.exe");
#else
    const QString fileName = QStringLiteral("Geotagging_App");
#endif
    const QString fallback = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    // A configured path wins; without one the tool is looked for beside the program itself.
    const QString configured = QSettings().value(QLatin1String(kToolProgramKey)).toString();
    return configured.isEmpty() ? fallback : configured;
}

// The tests both starts share. A second start during a run is refused before anything is touched,
// since it would swap the folder under the images still to come. m_running is not set here, so a
// start that fails a later test blocks nothing.
bool Geotagging::checkStart(const QString &inputFolder, const QString &logFile)
{
    if (m_running) {
        qDebug() << "Geotagging: a run is going, start refused";
        return false;
    }
    if (!QFile::exists(logFile)) {
        emit fileNotExist();
        return false;
    }
    if (inputFolder.isEmpty()) {
        emit folderNotExist();
        return false;
    }
    m_currentIndex = 0;
    m_progress = 0;
    m_inputFolder = inputFolder;
    return true;
}

// The arguments are used otherwise than their names say: log is the folder of images and folder is
// the file of locations. This start wants an empty output folder and creates a missing one.
void Geotagging::init(QString log, QString folder, QString Op_folder)
{
    if (!checkStart(log, folder))
        return;
    // Without a folder the result file would land at the file system's root.
    if (Op_folder.isEmpty()) {
        emit folderNotExist();
        return;
    }
    // mkdir makes one level only, so the parent must exist. A failure is just logged here, because
    // the test below turns it into folderNotExist.
    if (!QFileInfo(Op_folder).isDir() && !QDir().mkdir(Op_folder))
        qDebug() << "Geotagging: cannot create" << Op_folder;
    m_outputFolder = Op_folder;
    if (!QFileInfo(Op_folder).isDir()) {
        emit folderNotExist();
        return;
    }
    // Hidden and system entries (a viewer's thumbnail cache) do not make the folder taken.
    const QDir output(Op_folder);
    if (!output.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) {
        emit nonEmpFolder();
        return;
    }
    prepareRun(folder);
}

// Takes its arguments in the same order as init, but the output folder must already exist and may
// hold files.
void Geotagging::init_new(QString log, QString folder, QString Op_folder)
{
    if (!checkStart(log, folder))
        return;
    m_outputFolder = Op_folder;
    if (Op_folder.isEmpty() || !QFileInfo(Op_folder).isDir()) {
        emit folderNotExist();
        return;
    }
    prepareRun(folder);
}

void Geotagging::cancelButtonpressed()
{
    // Only raises a flag that geotagNextImage tests before each image, so the tool at work on the
    // current one is left to end.
    m_cancelRequest = true;
}

// Counts png files as well, which imagesOf leaves out, so the figure can be higher than the number
// of images a run takes up.
int Geotagging::getTotalImagesCount(QString path) const
{
    int count = 0;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files);
    for (const QFileInfo &info : entries) {
        if (isImageOfRun(info) || info.suffix().toLower() == QLatin1String("png"))
            ++count;
    }
    return count;
}

int Geotagging::getTotalWaypointsCount(QString path) const
{
    return locationsOf(path).size();
}

void Geotagging::prepareRun(const QString &logFile)
{
    const QString resultPath = m_outputFolder + QLatin1Char('/') + kResultFileName;
    // appendResult adds to the end of the file, so an old result must go first or the two runs
    // would be mixed.
    if (QFile::exists(resultPath) && !QFile::remove(resultPath))
        qDebug() << "Geotagging: cannot remove" << resultPath;
    m_resultFile.setFileName(resultPath);
    m_imageList = imagesOf(m_inputFolder);
    m_locations = locationsOf(logFile);

    // Images and locations are matched by index alone, so one missing entry would shift each later
    // image to a wrong place. 100 images with 99 locations therefore start nothing, and m_running
    // stays false.
    if (m_locations.size() != m_imageList.size()) {
        appendResult(QStringLiteral("images count and log count doesn't match"));
        emit wrongImageCount();
        return;
    }
    m_currentIndex = 0;
    m_running = true;
    emit cppSend();
    geotagNextImage();
}

void Geotagging::geotagNextImage()
{
    // Tested before the end of the list, so a cancel during the last image reports cancelPressed
    // and not geotaggingFinished. m_running falls before the signal, so a slot may start a new run
    // at once.
    if (m_cancelRequest) {
        m_cancelRequest = false;
        m_running = false;
        emit cancelPressed();
        return;
    }
    if (m_currentIndex >= m_locations.size()) {
        qDebug() << "All images are geotagged successfully";
        m_process.close();
        m_running = false;
        emit geotaggingFinished();
        return;
    }
    // A field that is missing or is a JSON number reads as an empty string and fails the tests
    // below, which skips the image.
    const QJsonObject location = m_locations.at(m_currentIndex).toObject();
    const QString lat = location.value(QStringLiteral("lat")).toString();
    const QString longi = location.value(QStringLiteral("longi")).toString();
    const QString alt = location.value(QStringLiteral("alt")).toString();
    const QString imageName = m_imageList.at(m_currentIndex);
    m_imageInWork = m_outputFolder + QLatin1Char('/') + imageName;

    if (!isNumberText(lat, -90.0, 90.0) || !isNumberText(longi, -180.0, 180.0)
        || !isNumberText(alt, -1.0e6, 1.0e6)) {
        qDebug() << "Geotagging: location" << m_currentIndex << "is not a position, image skipped";
        // Later in the event loop, like a tool's end, so a long bad file cannot recurse deeply.
        QMetaObject::invokeMethod(this, [this] { imageEnded(false); }, Qt::QueuedConnection);
        return;
    }
    // This runs once per image on the same process, and without the unique connection each end
    // would be reported once more for every image before it.
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Geotagging::ffmpegFinished, Qt::UniqueConnection);
    connect(&m_process, &QProcess::errorOccurred, this, &Geotagging::errorFFMPEGStreaming, Qt::UniqueConnection);
    // Set before start, because a failed start can be reported from within that call.
    m_awaitingOutcome = true;
    m_crashed = false;
    // The arguments go as a list and through no shell, so folder names with spaces stay whole.
    m_process.start(toolProgram(), {lat, longi, alt, m_inputFolder + QLatin1Char('/') + imageName, m_outputFolder});
}

void Geotagging::ffmpegFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (!m_awaitingOutcome)
        return;
    m_awaitingOutcome = false;
    // A tool that says it failed has not tagged the image.
    const bool geotagged = !m_crashed && exitStatus == QProcess::NormalExit && exitCode == 0;
    // Queued so that QProcess is done with its own signal before imageEnded closes it and starts
    // it again.
    QMetaObject::invokeMethod(this, [this, geotagged] { imageEnded(geotagged); }, Qt::QueuedConnection);
}

void Geotagging::errorFFMPEGStreaming(QProcess::ProcessError error)
{
    if (!m_awaitingOutcome)
        return;
    if (error == QProcess::Crashed) {
        // Its end follows and brings the one outcome of this run.
        m_crashed = true;
        return;
    }
    if (m_process.state() != QProcess::NotRunning)
        return; // the run goes on; its end decides
    // A program that could not be started sends no finished signal, so the outcome is settled
    // here. Clearing the flag keeps any later signal from counting the image twice.
    m_awaitingOutcome = false;
    QMetaObject::invokeMethod(this, [this] { imageEnded(false); }, Qt::QueuedConnection);
}

// Each image ends here exactly once, whether it was tagged, failed or was skipped, and the next
// one is started from here.
void Geotagging::imageEnded(bool geotagged)
{
    m_process.close();
    if (m_currentIndex < m_imageList.size()) {
        appendResult(m_imageList.at(m_currentIndex)
                     + (geotagged ? QStringLiteral(" geotagged successfully") : QStringLiteral(" failed to geotagged")));
    }
    // Raised before the percentage is worked out, so it counts the images done. Three tagged
    // images give 33, 66 and 100; if the second fails, the steps are 33, 33 and 100.
    ++m_currentIndex;
    // Whole percent in integers, so the last image always brings it to 100; a failure leaves it.
    if (geotagged && !m_imageList.isEmpty())
        m_progress = int(qint64(m_currentIndex) * 100 / m_imageList.size());
    geotagNextImage();
}

void Geotagging::appendResult(const QString &line)
{
    // Opened and closed for each line, so the lines so far are on disk while the run goes on. A
    // failure to open costs only that line and does not stop the run.
    if (!m_resultFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qDebug() << "Geotagging: cannot write" << m_resultFile.fileName();
        return;
    }
    QTextStream out(&m_resultFile);
    out << line << '\n';
    out.flush();
    m_resultFile.close();
}
