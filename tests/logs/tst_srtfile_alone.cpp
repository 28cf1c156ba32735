// The per-second subtitle file, linked with the logs folder and those below it only: its flight id
// and home come from the test's fake flight context. Entry numbers and time ranges, continuation of
// an existing file, a tick that cannot write, and a real recording on the timer.

#include "fakeflightcontext.h"
#include "testfiles.h"
#include "link/uiupdater.h"
#include "logs/srtfile.h"
#include "mission/selectplanbackend.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One shared instance serves all tests, so its timer and counters outlive a single test and have
// to be reset by init and generateFile.
SrtFile *srt() { return SrtFile::getInstance(); }

const QString kPlan = QStringLiteral("VantrelWorkspace/P/A");

// Splitting text that ends in a newline leaves an empty last element, which is dropped so that the
// size equals the number of written lines: "a\nb\n" gives 2, and an empty file gives 0.
QStringList lines(const QString &path)
{
    QString text = QString::fromUtf8(readFileBytes(path));
    QStringList out = text.split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Drops the debug lines of a run of ticks.
void quiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings and worse still reach stderr, so a real problem during the long run stays visible.
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

// Most tests call generateFile, stop the timer at once and then call MyTimerSlot by hand. No event
// loop runs in between, so the number of ticks is exact and a day can pass without waiting. Only
// realRecording lets the timer drive the file.
class TestSrtFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nothingWritten_data();
    void nothingWritten();
    void firstEntries();
    void entryValues_data();
    void entryValues();
    void continuation_data();
    void continuation();
    void unopenableTickLeavesAGap();
    void dayWrap();
    void realRecording();

private:
    // Built from the current flight id on each call, so it follows a test that changes
    // m_context.id.
    QString path() const { return kPlan + QLatin1Char('/') + m_context.id + QStringLiteral(".srt"); }
    FakeFlightContext m_context;
};

// Runs before every test and every data row. The timer stops before the folder is removed, so that
// a recording left over from earlier cannot write into the new one, and the empty folder makes
// numbering start at 1.
void TestSrtFile::init()
{
    srt()->stopTimer();
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(QDir().mkpath(kPlan));
    SelectPlanBackend::getInstance()->setPlanName(kPlan);
    m_context.id = QStringLiteral("{6a1f1d36-3b1c-4c55-9a7e-000000000001}");
    m_context.unit = 0;
    m_context.homeLat = 18.520431;
    m_context.homeLon = 73.856744;
    UIUpdater::getInstance()->setGPSRawValues(18.5206, 73.8571, 0, 0, 0, 0, 0);
    // The altitude goes in as 42500 and comes out in the subtitle as 42.5, a factor of 1000.
    UIUpdater::getInstance()->setGlobalPositionValues(0, 0, 0, 42500);
}

// Qt Test calls this even when a check fails halfway, so a test that ended before its own
// stopTimer leaves no timer running.
void TestSrtFile::cleanup()
{
    srt()->stopTimer();
}

void TestSrtFile::nothingWritten_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("flightId");
    QTest::addColumn<QString>("why");
    const QString id = QStringLiteral("{6a1f1d36-3b1c-4c55-9a7e-000000000001}");
    QTest::newRow("no plan") << QString() << id << "SRT file will not save. not selected plan";
    QTest::newRow("no flight id") << kPlan << QString() << "SRT file will not save. no flight id";
    // Joined to the plan folder, this id would resolve to VantrelWorkspace/escape.srt, two levels
    // up. That is why nothingWritten also lists the workspace folder and not just the plan folder.
    QTest::newRow("flight id leaving the folder") << kPlan << "../../escape" << "SRT file will not save. no flight id";
}

// Without a plan or a usable flight id no subtitle file is started, and the ticks write nothing.
void TestSrtFile::nothingWritten()
{
    QFETCH(QString, plan);
    QFETCH(QString, flightId);
    QFETCH(QString, why);
    SelectPlanBackend::getInstance()->setPlanName(plan);
    m_context.id = flightId;
    // The expected message has to be registered before the call that prints it, and the test fails
    // if it never arrives. This also proves which reason stopped the recording.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(why));
    srt()->generateFile();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^n="));
    QTest::ignoreMessage(QtDebugMsg, "Cant add srt data no plan selected");
    // The slot is called directly although no recording was started, to show that a tick on its
    // own creates no file either.
    srt()->MyTimerSlot();
    QCOMPARE(QDir(kPlan).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir("VantrelWorkspace").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("escape.srt")));
}

void TestSrtFile::firstEntries()
{
    srt()->generateFile();
    srt()->stopTimer();
    srt()->MyTimerSlot();
    srt()->MyTimerSlot();
    const QStringList l = lines(path());
    // Two ticks of four lines each: number, time range, home with date, and GPS position.
    // generateFile itself adds no entry.
    QCOMPARE(l.size(), 8);
    QCOMPARE(l.at(0), QStringLiteral("1"));
    QCOMPARE(l.at(1), QStringLiteral("00:00:00,000 --> 00:00:01,000"));
    // The date and time come from the clock, so only their shape is checked, while the home
    // coordinates are fixed: 18.520431 appears as 18.5204.
    QVERIFY2(QRegularExpression("^HOME\\(18\\.5204, 73\\.8567\\) \\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                 .match(l.at(2)).hasMatch(), qPrintable(l.at(2)));
    QCOMPARE(l.at(3), QStringLiteral("GPS(18.5206, 73.8571, 42.5)"));
    QCOMPARE(l.at(4), QStringLiteral("2"));
    QCOMPARE(l.at(5), QStringLiteral("00:00:01,000 --> 00:00:02,000"));
}

void TestSrtFile::entryValues_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("gpsLine");
    QTest::newRow("metres") << 0 << "GPS(18.5206, 73.8571, 42.5)";
    // 42.5 m times 3.28084 is about 139.436 ft. Only the altitude changes with the unit.
    QTest::newRow("feet") << 1 << "GPS(18.5206, 73.8571, 139.436)";
}

void TestSrtFile::entryValues()
{
    QFETCH(int, unit);
    QFETCH(QString, gpsLine);
    m_context.unit = unit;
    srt()->generateFile();
    srt()->stopTimer();
    srt()->MyTimerSlot();
    // value(3) gives an empty string when the file is too short, so the comparison fails cleanly
    // where at(3) would abort.
    QCOMPARE(lines(path()).value(3), gpsLine);
}

// A complete last entry headed 7 leads to 8. With fewer than four lines, no content, or a heading
// that is not a number, numbering starts at 1.
void TestSrtFile::continuation_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<QString>("firstNumber");
    QTest::newRow("last entry 7") << QByteArray("7\n00:00:06,000 --> 00:00:07,000\nHOME(1, 2) x\nGPS(1, 2, 3)\n")
                                  << "8";
    QTest::newRow("short file") << QByteArray("7\n00:00:06,000\n") << "1";
    QTest::newRow("empty file") << QByteArray() << "1";
    QTest::newRow("not a number") << QByteArray("x\n00:00:06,000 --> 00:00:07,000\nHOME\nGPS\n") << "1";
}

// An existing file of the same flight continues its numbering; the times start again at 0.
void TestSrtFile::continuation()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, firstNumber);
    QVERIFY(writeFileBytes(path(), existing));
    const int before = lines(path()).size();
    srt()->generateFile();
    srt()->stopTimer();
    srt()->MyTimerSlot();
    const QStringList l = lines(path());
    // The old lines stay and the new entry follows them, even when numbering restarts. For the
    // short file, before is 2, so the result has 6 lines and the number 1 stands at index 2.
    QCOMPARE(l.size(), before + 4);
    QCOMPARE(l.at(before), firstNumber);
    QCOMPARE(l.at(before + 1), QStringLiteral("00:00:00,000 --> 00:00:01,000"));
}

void TestSrtFile::unopenableTickLeavesAGap()
{
    srt()->generateFile();
    srt()->stopTimer();
    srt()->MyTimerSlot();
    // The file is set aside and a directory takes its name, so opening the path for writing fails
    // without any change of permissions.
    QVERIFY(QFile::rename(path(), path() + ".kept"));
    QVERIFY(QDir().mkpath(path()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^n="));
    QTest::ignoreMessage(QtDebugMsg, "unable to open srt file");
    srt()->MyTimerSlot();
    QVERIFY(QDir().rmdir(path()));
    QVERIFY(QFile::rename(path() + ".kept", path()));
    srt()->MyTimerSlot();
    const QStringList l = lines(path());
    // Three ticks leave two entries. The failed one still used up number 2 and the second from 1
    // to 2, so the next entry is number 3 and keeps its place in time.
    QCOMPARE(l.size(), 8);
    QCOMPARE(l.at(4), QStringLiteral("3"));
    QCOMPARE(l.at(5), QStringLiteral("00:00:02,000 --> 00:00:03,000"));
}

// After 86399 seconds the range crosses midnight and the next starts from it.
void TestSrtFile::dayWrap()
{
    srt()->generateFile();
    srt()->stopTimer();
    // This also relies on generateFile not creating the file, since mkpath fails where a file of
    // that name exists.
    QVERIFY(QDir().mkpath(path())); // every tick fails to open, and still counts
    const QtMessageHandler previous = qInstallMessageHandler(quiet);
    // After 86399 counted ticks the next entry is number 86400 and starts at 23:59:59. The number
    // keeps growing past midnight while the clock time returns to zero.
    for (int i = 0; i < 86399; ++i)
        srt()->MyTimerSlot();
    qInstallMessageHandler(previous);
    QVERIFY(QDir().rmdir(path()));
    srt()->MyTimerSlot();
    srt()->MyTimerSlot();
    const QStringList l = lines(path());
    QCOMPARE(l.size(), 8);
    QCOMPARE(l.at(0), QStringLiteral("86400"));
    QCOMPARE(l.at(1), QStringLiteral("23:59:59,000 --> 00:00:00,000"));
    QCOMPARE(l.at(4), QStringLiteral("86401"));
    QCOMPARE(l.at(5), QStringLiteral("00:00:00,000 --> 00:00:01,000"));
}

// The timer itself: about one entry a second, numbered and timed in order, stopped on request.
void TestSrtFile::realRecording()
{
    srt()->generateFile();
    // Twelve lines are three entries, about three seconds of recording. The macro keeps the event
    // loop running while it polls, without which the timer could not fire.
    QTRY_VERIFY_WITH_TIMEOUT(lines(path()).size() >= 12, 6000);
    srt()->stopTimer();
    const QStringList l = lines(path());
    QVERIFY(l.size() % 4 == 0);
    for (int i = 0; i < l.size() / 4; ++i) {
        QCOMPARE(l.at(4 * i), QString::number(i + 1));
        // Both seconds are padded to two digits, so i = 2 gives "00:00:02,000 --> 00:00:03,000".
        QCOMPARE(l.at(4 * i + 1), QStringLiteral("00:00:%1,000 --> 00:00:%2,000")
                                      .arg(i, 2, 10, QLatin1Char('0')).arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    // Stopped: after a quiet while a marker tick lands right after the last entry.
    QTest::qWait(1300);
    // The wait was longer than one timer period, so a timer still running would have added its own
    // entry. Exactly four more lines, numbered 4 after three entries, show that it had stopped.
    srt()->MyTimerSlot();
    const QStringList after = lines(path());
    QCOMPARE(after.size(), l.size() + 4);
    QCOMPARE(after.at(l.size()), QString::number(l.size() / 4 + 1));
}

// Creates a QCoreApplication without a GUI, enough for the event loop that the timer needs. The
// include below supplies the meta-object code for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestSrtFile)
#include "tst_srtfile_alone.moc"
