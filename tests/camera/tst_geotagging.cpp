// Geotagging runs against a script standing in for the outside tool: refused starts, pairing of
// sorted images with the trigger locations, the tool's five arguments (blanks kept), "geotag.log",
// progress, failures (exit code, crash, missing tool, bad location text) and cancel.
#include "geotagtool.h"

#include "camera/geotagging.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The values stay text because the cases compare the tool's arguments character by character with
// what went into the location file; going through a double would bring its formatting into the
// comparison.
struct Location
{
    QString lat, longi, alt;
};

// Each index gives three values of its own, so an image paired with the wrong location shows up in
// the comparison. For i = 2 the latitude is about 18.502 and the longitude about 73.802, both
// written with 15 decimals, and the altitude is "32.00".
Location locationAt(int i)
{
    return {QString::number(18.5 + i * 0.001, 'f', 15), QString::number(73.8 + i * 0.001, 'f', 15),
            QString::number(30.0 + i, 'f', 2)};
}

// Replaces an earlier file at the path. False means that the file could not be opened. An empty
// list still gives a well-formed document with an empty "Locations" array, which
// noImagesNoLocations() needs.
bool writeLocations(const QString &path, const QList<Location> &locations)
{
    QJsonArray array;
    for (const Location &l : locations) {
        array.append(QJsonObject{{"lat", l.lat}, {"longi", l.longi}, {"alt", l.alt},
                                 {"timestamp", QStringLiteral("1700000000000")}});
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QJsonDocument(QJsonObject{{"Locations", array}}).toJson());
    return true;
}

QList<Location> locations(int count)
{
    QList<Location> out;
    for (int i = 0; i < count; ++i)
        out.append(locationAt(i));
    return out;
}

// Creates the folders above the file first, since opening a file does not make them. Opening with
// WriteOnly also empties a file that is already there, so the result is a file of zero bytes
// either way.
bool touch(const QString &path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly);
}

// A missing log gives one marker line and an empty log gives an empty list, so a comparison can
// tell the two apart. The line break after the last entry adds no line of its own.
QStringList resultLines(const QString &outputFolder)
{
    QFile file(outputFolder + QStringLiteral("/geotag.log"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<no geotag.log>")};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Which of the object's signals came, in order.
class SignalLog : public QObject
{
public:
    explicit SignalLog(Geotagging *g)
    {
        // The texts are what the cases compare with; "finished" stands for geotaggingFinished.
        const QList<QPair<const char *, void (Geotagging::*)()>> all = {
            {"cppSend", &Geotagging::cppSend},           {"wrongImageCount", &Geotagging::wrongImageCount},
            {"cancelPressed", &Geotagging::cancelPressed}, {"nonEmpFolder", &Geotagging::nonEmpFolder},
            {"fileNotExist", &Geotagging::fileNotExist},   {"folderNotExist", &Geotagging::folderNotExist},
            {"finished", &Geotagging::geotaggingFinished}};
        for (const auto &s : all) {
            const QString name = QString::fromLatin1(s.first);
            // The log and the Geotagging object live in the same thread, so the slot runs during
            // the emit. That is why a case can compare the names right after init() returns. With
            // the log as context object the connection ends when the log is destroyed.
            connect(g, s.second, this, [this, name] { names.append(name); });
        }
    }
    // Grows until a case clears it. A case that starts a second run must clear it first, because
    // waitForEnd() would otherwise find the earlier run's end and return at once.
    QStringList names;
};

} // namespace

class TestGeotagging : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void refusedStarts_data();
    void refusedStarts();
    void nonEmptyOutputThenConfirm();
    void mixedSuffixesPairSortedImages();
    void blanksInPaths();
    void countMismatch();
    void progressReaches100_data();
    void progressReaches100();
    void progressStepByStep();
    void failures_data();
    void failures();
    void missingTool();
    void locationTextsAreChecked();
    void cancelDuringSecondRun();
    void cancelWhileIdleStopsNextRun();
    void startDuringRunIsRefused();
    void noImagesNoLocations();

private:
    // Runs until the run's end (finished, cancelPressed or a refusal); false on time-out.
    bool waitForEnd(SignalLog &log, int timeoutMs = 20000);
    // Shared by all cases. init() only removes the record of runs, so a "hold", "exit" or "crash"
    // setting made for an image name has to be cleared by the case that made it.
    GeotagTool m_tool{QStringLiteral("tool")};
    int m_case = 0;
    // Paths relative to the working directory. Only the image folder exists when a case starts;
    // the output folder and the location file are left for the case to create or to leave missing.
    QString m_in, m_out, m_log;
};

void TestGeotagging::initTestCase()
{
    QVERIFY(m_tool.write());
    // The setting holds for the whole test program. missingTool() is the one case that changes it,
    // and it puts this value back.
    QSettings().setValue(QLatin1String(Geotagging::kToolProgramKey), m_tool.program());
    QCOMPARE(Geotagging::toolProgram(), m_tool.program());
}

void TestGeotagging::init()
{
    // Each case in folders of its own; the tool's record starts empty.
    ++m_case;
    const QString base = QStringLiteral("case%1").arg(m_case);
    m_in = base + QStringLiteral("/images");
    m_out = base + QStringLiteral("/geotagged");
    m_log = base + QStringLiteral("/Location.json");
    QVERIFY(QDir().mkpath(m_in));
    // The cases compare the number of runs from zero. The file may not exist yet, for example
    // before the first case, so the result of the removal is not checked.
    QFile::remove(QStringLiteral("tool/runs.txt"));
}

// Looks through the log before each wait, so an end that is already there returns without delay.
// The short waits run the event loop, without which the tool's end would not be noticed. "cppSend"
// is left out of the list because it marks the start of a run.
bool TestGeotagging::waitForEnd(SignalLog &log, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QStringList ends{"finished", "cancelPressed", "wrongImageCount", "nonEmpFolder", "fileNotExist",
                           "folderNotExist"};
    while (timer.elapsed() < timeoutMs) {
        for (const QString &name : log.names) {
            if (ends.contains(name))
                return true;
        }
        QTest::qWait(10);
    }
    return false;
}

void TestGeotagging::refusedStarts_data()
{
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<bool>("inputNamed");
    QTest::addColumn<bool>("outputNamed");
    QTest::addColumn<QString>("signal");
    QTest::newRow("no log file") << false << true << true << "fileNotExist";
    // With both the location file and the input folder missing, the answer is still
    // "fileNotExist": the file is checked first.
    QTest::newRow("no log file, no input") << false << false << true << "fileNotExist";
    QTest::newRow("no input folder") << true << false << true << "folderNotExist";
    QTest::newRow("no output folder") << true << true << false << "folderNotExist";
}

void TestGeotagging::refusedStarts()
{
    QFETCH(bool, logExists);
    QFETCH(bool, inputNamed);
    QFETCH(bool, outputNamed);
    QFETCH(QString, signal);
    QVERIFY(touch(m_in + QStringLiteral("/a.jpg")));
    if (logExists)
        QVERIFY(writeLocations(m_log, locations(1)));
    // An earlier run's result stays untouched by a refused start.
    QVERIFY(QDir().mkpath(m_out));
    QFile old(m_out + QStringLiteral("/geotag.log"));
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Text));
    old.write("a.jpg geotagged successfully\n");
    old.close();

    // Both ways to start must refuse alike. The output folder already holds a geotag.log here, so
    // for init() the expected signal also shows that the missing file or input folder is noticed
    // before the non-empty output folder is.
    for (bool confirmed : {false, true}) {
        Geotagging g;
        SignalLog log(&g);
        const QString input = inputNamed ? m_in : QString();
        const QString output = outputNamed ? m_out : QString();
        if (confirmed)
            g.init_new(input, m_log, output);
        else
            g.init(input, m_log, output);
        // There is no wait before this comparison: a refusal is signalled before the call returns,
        // and it is the only signal.
        QCOMPARE(log.names, QStringList{signal});
        QCOMPARE(resultLines(m_out), QStringList{"a.jpg geotagged successfully"});
        QVERIFY(m_tool.runs().isEmpty());
        QVERIFY(!g.isRunning());
    }
}

void TestGeotagging::nonEmptyOutputThenConfirm()
{
    QVERIFY(touch(m_in + QStringLiteral("/a.jpg")));
    QVERIFY(writeLocations(m_log, locations(1)));
    QVERIFY(touch(m_out + QStringLiteral("/keep.txt")));
    QVERIFY(touch(m_out + QStringLiteral("/geotag.log")));

    Geotagging g;
    SignalLog log(&g);
    // init() turns down an output folder with visible entries and starts nothing; init_new() below
    // is the confirmed start, which accepts the same folder and leaves foreign files such as
    // keep.txt in place.
    g.init(m_in, m_log, m_out);
    QCOMPARE(log.names, QStringList{"nonEmpFolder"});
    QVERIFY(m_tool.runs().isEmpty());

    log.names.clear();
    g.init_new(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    QVERIFY(QFile::exists(m_out + QStringLiteral("/keep.txt")));
    QCOMPARE(resultLines(m_out), QStringList{"a.jpg geotagged successfully"});

    // A hidden entry alone leaves the folder free; a missing one is created (one level).
    const QString hidden = m_out + QStringLiteral("-hidden");
    QVERIFY(touch(hidden + QStringLiteral("/.thumbs")));
    const QString fresh = m_out + QStringLiteral("-fresh");
    // Uses init() again, not the confirmed start, so both folders must pass the check by
    // themselves. The same object is started several times, which is allowed once the previous run
    // has ended.
    for (const QString &output : {hidden, fresh}) {
        log.names.clear();
        g.init(m_in, m_log, output);
        QVERIFY(waitForEnd(log));
        QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
        QCOMPARE(resultLines(output), QStringList{"a.jpg geotagged successfully"});
    }
    // One level only: a folder whose parent is missing is not made.
    log.names.clear();
    g.init(m_in, m_log, m_out + QStringLiteral("-missing/deeper"));
    QCOMPARE(log.names, QStringList{"folderNotExist"});
    QVERIFY(!QFileInfo::exists(m_out + QStringLiteral("-missing")));
}

void TestGeotagging::mixedSuffixesPairSortedImages()
{
    // Created out of name order, so the file system's listing order would not give the pairing.
    for (const char *name : {"c.jpg", "a.JPG", "d.png", "b.jpeg", "e.txt", "f.Jpg.bak"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    // A folder with an image suffix must not be paired with a location.
    QVERIFY(QDir().mkpath(m_in + QStringLiteral("/g.jpg")));
    QVERIFY(writeLocations(m_log, locations(3)));

    Geotagging g;
    // The count is one higher than the number of images that the run pairs. The run takes a.JPG,
    // b.jpeg and c.jpg, which match the 3 locations, so this counter must not be used to predict
    // whether a start is accepted.
    QCOMPARE(g.getTotalImagesCount(m_in), 4);
    QCOMPARE(g.getTotalWaypointsCount(m_log), 3);
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));

    const QStringList names{"a.JPG", "b.jpeg", "c.jpg"};
    const QList<QStringList> runs = m_tool.runs();
    QCOMPARE(runs.size(), 3);
    // The position in the sorted list selects the location: b.jpeg is at index 1 and gets the
    // altitude "31.00". The fourth argument is the path of the image, the fifth the output folder
    // and not a file name.
    for (int i = 0; i < 3; ++i) {
        const Location l = locationAt(i);
        QCOMPARE(runs.at(i), (QStringList{l.lat, l.longi, l.alt, m_in + QLatin1Char('/') + names.at(i), m_out}));
    }
    QCOMPARE(resultLines(m_out), (QStringList{"a.JPG geotagged successfully", "b.jpeg geotagged successfully",
                                              "c.jpg geotagged successfully"}));
    QCOMPARE(g.updateProgressBarValue(), 100);
    QCOMPARE(g.getImageCount(), 3);
    // After the run this still names the last image, with its path in the output folder and not in
    // the input folder.
    QCOMPARE(g.getImageName(), m_out + QStringLiteral("/c.jpg"));
}

void TestGeotagging::blanksInPaths()
{
    const QString input = m_in + QStringLiteral("/Flight 1/img");
    const QString output = m_out + QStringLiteral(" with blanks");
    QVERIFY(touch(input + QStringLiteral("/IMG 0001.jpg")));
    QVERIFY(writeLocations(m_log, locations(1)));
    Geotagging g;
    SignalLog log(&g);
    g.init(input, m_log, output);
    QVERIFY(waitForEnd(log));
    const QList<QStringList> runs = m_tool.runs();
    QCOMPARE(runs.size(), 1);
    // The image path and the output folder hold two blanks each. Arguments joined into one command
    // line and split again at blanks would arrive as nine instead of five.
    QCOMPARE(runs.at(0).size(), 5);
    QCOMPARE(runs.at(0).at(3), input + QStringLiteral("/IMG 0001.jpg"));
    QCOMPARE(runs.at(0).at(4), output);
    QCOMPARE(resultLines(output), QStringList{"IMG 0001.jpg geotagged successfully"});
}

void TestGeotagging::countMismatch()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(3)));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QCOMPARE(log.names, QStringList{"wrongImageCount"});
    // The output folder did not exist before, so it is created before the counts are compared. The
    // mismatch is written to the log there although no image is handled and "cppSend" never comes.
    QCOMPARE(resultLines(m_out), QStringList{"images count and log count doesn't match"});
    QVERIFY(m_tool.runs().isEmpty());
    QVERIFY(!g.isRunning());

    // A file that is no trigger-location document has no locations at all.
    QFile broken(m_log);
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{\"Locations\": ");
    broken.close();
    // A document cut off in the middle and a missing file both count as zero locations instead of
    // raising an error, so the start below compares 4 images with 0 locations and ends in the same
    // mismatch.
    QCOMPARE(g.getTotalWaypointsCount(m_log), 0);
    QCOMPARE(g.getTotalWaypointsCount(m_log + QStringLiteral(".missing")), 0);
    log.names.clear();
    // The first attempt left a geotag.log in the output folder, so init() would answer
    // "nonEmpFolder" and never reach the counts.
    g.init_new(m_in, m_log, m_out);
    QCOMPARE(log.names, QStringList{"wrongImageCount"});
    QCOMPARE(resultLines(m_out), QStringList{"images count and log count doesn't match"});
}

void TestGeotagging::progressReaches100_data()
{
    QTest::addColumn<int>("count");
    // Several of these counts do not divide 100. Adding a rounded share for each image would stop
    // short of the end: 7 images at 14 give 98, and 41 images at 2 give 82.
    for (int count : {1, 3, 7, 10, 41, 49})
        QTest::addRow("%d images", count) << count;
}

void TestGeotagging::progressReaches100()
{
    QFETCH(int, count);
    // The number is padded to four digits so that name order equals number order; IMG_0002 sorts
    // before IMG_0010.
    for (int i = 0; i < count; ++i)
        QVERIFY(touch(m_in + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    QVERIFY(writeLocations(m_log, locations(count)));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log, 60000));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    QCOMPARE(g.updateProgressBarValue(), 100);
    QCOMPARE(g.getImageCount(), count);
    QCOMPARE(resultLines(m_out).size(), count);
    QCOMPARE(m_tool.runs().size(), count);
}

void TestGeotagging::progressStepByStep()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(3)));
    // Both holds are set before the start. Otherwise the run could get past an image before the
    // case has looked at the values in between.
    QVERIFY(m_tool.set(QStringLiteral("hold"), QStringLiteral("b.jpg")));
    QVERIFY(m_tool.set(QStringLiteral("hold"), QStringLiteral("c.jpg")));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QTRY_COMPARE(m_tool.runs().size(), 2);
    // One of three images is done, and 100 / 3 is cut to 33. Below, two of three give 66 and not
    // 67, so the value is rounded down.
    QCOMPARE(g.updateProgressBarValue(), 33);
    QCOMPARE(g.getImageCount(), 1);
    // While b.jpg is held, the name is that of the image in work, whereas the image count covers
    // the finished ones only.
    QCOMPARE(g.getImageName(), m_out + QStringLiteral("/b.jpg"));
    QVERIFY(m_tool.clear(QStringLiteral("hold"), QStringLiteral("b.jpg")));
    QTRY_COMPARE(m_tool.runs().size(), 3);
    QCOMPARE(g.updateProgressBarValue(), 66);
    QVERIFY(m_tool.clear(QStringLiteral("hold"), QStringLiteral("c.jpg")));
    QVERIFY(waitForEnd(log));
    QCOMPARE(g.updateProgressBarValue(), 100);
}

void TestGeotagging::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("exit code 1") << "exit" << QByteArray("1");
    QTest::newRow("exit code 255") << "exit" << QByteArray("255");
    QTest::newRow("crash") << "crash" << QByteArray();
}

void TestGeotagging::failures()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(3)));
    QVERIFY(m_tool.set(kind, QStringLiteral("b.jpg"), content));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    // Cleared before the comparisons, because a failed comparison leaves the function at once and
    // other cases use b.jpg too.
    QVERIFY(m_tool.clear(kind, QStringLiteral("b.jpg")));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    // One outcome per run: a crash is not counted a second time by the run's end.
    QCOMPARE(resultLines(m_out), (QStringList{"a.jpg geotagged successfully", "b.jpg failed to geotagged",
                                              "c.jpg geotagged successfully"}));
    QCOMPARE(m_tool.runs().size(), 3);
    QCOMPARE(g.getImageCount(), 3);
    // A tool run that started and then failed still counts as progress. missingTool() shows the
    // other case, where no run could start and the value stays 0.
    QCOMPARE(g.updateProgressBarValue(), 100);
}

void TestGeotagging::missingTool()
{
    for (const char *name : {"a.jpg", "b.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(2)));
    QSettings().setValue(QLatin1String(Geotagging::kToolProgramKey), QDir::currentPath() + QStringLiteral("/no-tool"));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    // The result is kept and the setting put back before it is checked. A failing QVERIFY returns
    // from the function, and the cases after this one would then run with the missing tool.
    const bool ended = waitForEnd(log);
    QSettings().setValue(QLatin1String(Geotagging::kToolProgramKey), m_tool.program());
    QVERIFY(ended);
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    // A failed start does not stop the batch: the second image is tried as well and gets its own
    // line.
    QCOMPARE(resultLines(m_out), (QStringList{"a.jpg failed to geotagged", "b.jpg failed to geotagged"}));
    QCOMPARE(g.updateProgressBarValue(), 0);
    QCOMPARE(g.getImageCount(), 2);
}

void TestGeotagging::locationTextsAreChecked()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QList<Location> list = locations(5);
    // Three texts that must be turned down for different reasons: one is no number, one is a
    // number beyond the 180 degrees of a longitude, and "nan" is accepted by Qt's number parsing
    // although it is no position.
    list[1].lat = QStringLiteral("--output=/etc/passwd");
    list[2].longi = QStringLiteral("200.000000000000000");
    list[3].alt = QStringLiteral("nan");
    QVERIFY(writeLocations(m_log, list));
    // A value that is not a text is an empty text.
    QFile file(m_log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonArray array = root.value(QStringLiteral("Locations")).toArray();
    // Qt's JSON values are copies. The changed object has to go back into the array and the array
    // into the root, or the file would be written unchanged.
    QJsonObject last = array.at(4).toObject();
    // 18.5 would be a valid latitude as a text, so only its type makes this entry fail.
    last.insert(QStringLiteral("lat"), 18.5);
    array.replace(4, last);
    root.insert(QStringLiteral("Locations"), array);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(root).toJson());
    file.close();

    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    const QList<QStringList> runs = m_tool.runs();
    // The four bad entries never reach the tool. They use up their place in the pairing and get a
    // failure line, so one bad location does not stop or shift the others.
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).at(3), m_in + QStringLiteral("/a.jpg"));
    QCOMPARE(resultLines(m_out), (QStringList{"a.jpg geotagged successfully", "b.jpg failed to geotagged",
                                              "c.jpg failed to geotagged", "d.jpg failed to geotagged",
                                              "e.jpg failed to geotagged"}));
}

void TestGeotagging::cancelDuringSecondRun()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(5)));
    QVERIFY(m_tool.set(QStringLiteral("hold"), QStringLiteral("b.jpg")));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QTRY_COMPARE(m_tool.runs().size(), 2);
    // The request comes while the tool is working on b.jpg. That run is allowed to end and is
    // logged as a success; only then does the batch stop, with 2 of 5 images done, which gives 40.
    g.cancelButtonpressed();
    QVERIFY(m_tool.clear(QStringLiteral("hold"), QStringLiteral("b.jpg")));
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "cancelPressed"}));
    QCOMPARE(resultLines(m_out), (QStringList{"a.jpg geotagged successfully", "b.jpg geotagged successfully"}));
    QCOMPARE(m_tool.runs().size(), 2);
    QCOMPARE(g.getImageCount(), 2);
    QCOMPARE(g.updateProgressBarValue(), 40);
    QVERIFY(!g.isRunning());
}

void TestGeotagging::cancelWhileIdleStopsNextRun()
{
    QVERIFY(touch(m_in + QStringLiteral("/a.jpg")));
    QVERIFY(writeLocations(m_log, locations(1)));
    Geotagging g;
    SignalLog log(&g);
    // A request made while nothing runs is remembered. The next start emits "cppSend" and then
    // "cancelPressed" before init() returns, without calling the tool.
    g.cancelButtonpressed();
    g.init(m_in, m_log, m_out);
    QCOMPARE(log.names, (QStringList{"cppSend", "cancelPressed"}));
    QVERIFY(m_tool.runs().isEmpty());
    // Honoured once: the next start runs.
    log.names.clear();
    g.init_new(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    QCOMPARE(m_tool.runs().size(), 1);
}

void TestGeotagging::startDuringRunIsRefused()
{
    for (const char *name : {"a.jpg", "b.jpg"})
        QVERIFY(touch(m_in + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(writeLocations(m_log, locations(2)));
    QVERIFY(m_tool.set(QStringLiteral("hold"), QStringLiteral("a.jpg")));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QTRY_COMPARE(m_tool.runs().size(), 1);
    QVERIFY(g.isRunning());
    // Both calls are ignored without a signal. The second one names a missing location file, so
    // the absence of "fileNotExist" shows that the check for a current run comes before the checks
    // of the arguments.
    g.init_new(m_in, m_log, m_out);
    g.init(m_in, m_log + QStringLiteral(".missing"), m_out);
    QCOMPARE(log.names, QStringList{"cppSend"});
    QVERIFY(m_tool.clear(QStringLiteral("hold"), QStringLiteral("a.jpg")));
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    QCOMPARE(resultLines(m_out), (QStringList{"a.jpg geotagged successfully", "b.jpg geotagged successfully"}));
    QCOMPARE(m_tool.runs().size(), 2);
}

void TestGeotagging::noImagesNoLocations()
{
    QVERIFY(touch(m_in + QStringLiteral("/only.png")));
    // Zero images match zero locations, since the png file is not taken by the run. The batch
    // therefore starts and finishes normally, and the progress stays 0 because there is no image
    // to divide by.
    QVERIFY(writeLocations(m_log, {}));
    Geotagging g;
    SignalLog log(&g);
    g.init(m_in, m_log, m_out);
    QVERIFY(waitForEnd(log));
    QCOMPARE(log.names, (QStringList{"cppSend", "finished"}));
    QCOMPARE(g.updateProgressBarValue(), 0);
    QVERIFY(m_tool.runs().isEmpty());
}

// A QCoreApplication is enough: the cases need an event loop but no windows.
QTEST_GUILESS_MAIN(TestGeotagging)
#include "tst_geotagging.moc"
