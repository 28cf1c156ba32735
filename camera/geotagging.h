#ifndef GEOTAGGING_H
#define GEOTAGGING_H

#include <QFile>
#include <QJsonArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Writes the trigger positions of a flight ("Location.json") into the flight's photographs through
// the outside geotagging tool, one run per image, one image after the other: the i-th image (names
// sorted) gets the i-th location. Results go to "geotag.log" in the output folder.
class Geotagging : public QObject
{
    Q_OBJECT
public:
    explicit Geotagging(QObject *parent = nullptr);
    ~Geotagging() override;

    // Settings key of the tool's program path; without it the tool beside the executable is used.
    static const char *const kToolProgramKey;
    static QString toolProgram();

    // log: input image folder; folder: the trigger-location file; Op_folder: output folder (the
    // parameter names are the page's, their roles are these).
    Q_INVOKABLE void init(QString log, QString folder, QString Op_folder);
    // The same without creating the output folder or checking that it is empty.
    Q_INVOKABLE void init_new(QString log, QString folder, QString Op_folder);
    Q_INVOKABLE void cancelButtonpressed();
    Q_INVOKABLE int updateProgressBarValue() const { return m_progress; }
    Q_INVOKABLE QString getImageName() const { return m_imageInWork; }
    Q_INVOKABLE int getImageCount() const { return m_currentIndex; }
    Q_INVOKABLE int getTotalImagesCount(QString path) const;
    Q_INVOKABLE int getTotalWaypointsCount(QString path) const;

    bool isRunning() const { return m_running; }

signals:
    void cppSend();
    void wrongImageCount();
    void cancelPressed();
    void nonEmpFolder();
    void fileNotExist();
    void folderNotExist();
    // The last image's run has ended, whatever the outcomes of the runs.
    void geotaggingFinished();

public slots:
    void ffmpegFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void errorFFMPEGStreaming(QProcess::ProcessError error);

private:
    bool checkStart(const QString &inputFolder, const QString &logFile);
    void prepareRun(const QString &logFile);
    void geotagNextImage();
    // Records the outcome of the image at the current index and moves on to the next one.
    void imageEnded(bool geotagged);
    void appendResult(const QString &line);

    QProcess m_process;
    bool m_cancelRequest = false;
    bool m_running = false;
    // Set while a started tool run has not yet had its one outcome.
    bool m_awaitingOutcome = false;
    bool m_crashed = false;
    int m_currentIndex = 0;
    int m_progress = 0;
    QStringList m_imageList;
    QJsonArray m_locations;
    QString m_inputFolder;
    QString m_outputFolder;
    QString m_imageInWork = QStringLiteral(" ");
    QFile m_resultFile;
};

#endif // GEOTAGGING_H
