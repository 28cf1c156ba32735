// Conversion of a project saved by an older station: a fixture project in the old form against
// the same project as today's station reads it, file by file; a second run; failed writes.
#include "project/oldtonewplanconversion.h"
#include "project/projectstructure.h"
#include "project/projectversionconversion.h"
#include "testfiles.h"
#include "filesizelimit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>


#ifndef VANTREL_PROJECT_TEST_DATA
// Applies only when the build passes no definition. The value has to be a string literal, because
// the code below joins it to literals such as "/old_project" at compile time.
#define VANTREL_PROJECT_TEST_DATA ""
#endif

namespace {

ProjectStructure *ps() { return ProjectStructure::getInstance(); }

const QString kProject = QStringLiteral("VantrelWorkspace/Farm");

// Every file below the folder with its bytes, by path relative to the folder.
QMap<QString, QByteArray> files(const QString &dir)
{
    // A QMap is ordered by key, so two folders compare equal regardless of the order in which the
    // file system lists them.
    QMap<QString, QByteArray> out;
    const QDir root(QDir(dir).absolutePath());
    // Hidden files are included so that leftovers with a leading dot also show up in a comparison.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(root.relativeFilePath(path), readFileBytes(path));
    }
    return out;
}

// Stops at the first failure and leaves what was copied so far. QFile::copy does not overwrite, so
// the target must not already contain the files; init() removes the workspace first for that
// reason.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (QFileInfo(path).isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Parsed documents compared where they parse, bytes where they do not.
void compareWithExpected(const QString &dir)
{
    const QMap<QString, QByteArray> expected = files(QStringLiteral(VANTREL_PROJECT_TEST_DATA "/converted_project"));
    const QMap<QString, QByteArray> actual = files(dir);
    // The names are compared first, so a missing or an additional file fails here before any
    // content is looked at. A failure returns from this helper only, though the running test is
    // still marked as failed.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Comparing parsed documents ignores white space and the order of keys, so a converted
        // file may be laid out differently from the fixture.
        const QJsonDocument want = QJsonDocument::fromJson(it.value());
        const QJsonDocument got = QJsonDocument::fromJson(actual.value(it.key()));
        if (want.isNull())
            QVERIFY2(actual.value(it.key()) == it.value(), qPrintable(it.key()));
        else
            QVERIFY2(got == want, qPrintable(it.key() + ": " + actual.value(it.key())));
    }
}

} // namespace

// Each test starts from a fresh copy of the old project under the name Farm, changes it through
// ProjectStructure or OldToNewPlanConversion, and compares whole folder snapshots taken with
// files(). checkVersion() tells the forms apart: 1 for the old one, 0 once converted.
class TestProjectConversion : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void convertsFieldByField();
    void secondRunChangesNothing();
    void notOldIsRefused_data();
    void notOldIsRefused();
    void planTypeDoesNotLeak();
    void failedWritesKeepTheOldProject();
};

void TestProjectConversion::init()
{
    QDir("VantrelWorkspace").removeRecursively();
    QVERIFY(copyTree(QStringLiteral(VANTREL_PROJECT_TEST_DATA "/old_project"), kProject));
}

void TestProjectConversion::convertsFieldByField()
{
    // A recognisable flight id is set first, so that the later check can show that the conversion
    // replaced it.
    ps()->setFlightId("{00000000-0000-4000-8000-000000000000}");
    QCOMPARE(ps()->checkVersion("Farm"), 1);
    QCOMPARE(ps()->covertOldtoNew("Farm"), 1);
    compareWithExpected(kProject);
    QCOMPARE(ps()->checkVersion("Farm"), 0);
    QVERIFY(ps()->getFlightId() != QStringLiteral("{00000000-0000-4000-8000-000000000000}"));
    QCOMPARE(ps()->getClientNameFromGeneralSetFile(), QStringLiteral("Acme"));
    QCOMPARE(ps()->getSettingsDateTime(), QStringLiteral("Feb 02, 2020  09:30:00"));
    // The conversion also leaves the project's texts in this shared object, where they can be read
    // without opening the files again.
    ProjectVersionConversion *texts = ProjectVersionConversion::getInstance();
    QCOMPARE(texts->getProjectName(), QStringLiteral("Farm"));
    QCOMPARE(texts->getFlightCompletedCount(), QStringLiteral("0"));
}

void TestProjectConversion::secondRunChangesNothing()
{
    QCOMPARE(ps()->covertOldtoNew("Farm"), 1);
    const QMap<QString, QByteArray> once = files(kProject);
    QCOMPARE(ps()->covertOldtoNew("Farm"), 0); // no longer an old project
    // covertOldtoNew() has just refused the converted project, so the folder step is called
    // directly. It must report success and still leave each byte as it was, a stricter test than
    // comparing parsed documents.
    QVERIFY(ps()->convertPlanFolders(kProject));
    QCOMPARE(files(kProject), once);
}

void TestProjectConversion::notOldIsRefused_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("new form") << "Farm" << QByteArray("{\"projectDetails\":{}}");
    QTest::newRow("not json") << "Farm" << QByteArray("[{");
    // An empty byte array means that no settings file is written at all.
    QTest::newRow("no settings file") << "Farm" << QByteArray();
    // The settings here have the array form of an old project, so the refusal has to come from the
    // project name.
    QTest::newRow("climbing out") << ".." << QByteArray("[]");
}

void TestProjectConversion::notOldIsRefused()
{
    QFETCH(QString, project);
    QFETCH(QByteArray, settings);
    const QString file = kProject + "/GeneralProjectSettings.json";
    QFile::remove(file);
    if (!settings.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    // The project name ".." below VantrelWorkspace leads to the working directory, so a file is
    // placed there to show that it stays untouched.
    QFile outside("GeneralProjectSettings.json"); // what ".." would reach
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("[]");
    outside.close();
    // Taken after the settings file was replaced or removed, so that only changes made by the
    // conversion count.
    const QMap<QString, QByteArray> before = files(kProject);
    QCOMPARE(ps()->covertOldtoNew(project), 0);
    QCOMPARE(files(kProject), before);
    QCOMPARE(readFileBytes("GeneralProjectSettings.json"), QByteArray("[]"));
}

// A plan folder without statistics after a survey plan is converted as a waypoint plan.
void TestProjectConversion::planTypeDoesNotLeak()
{
    OldToNewPlanConversion *convert = OldToNewPlanConversion::getInstance();
    // Leaves plan type 1 in the shared converter, the state that must not carry over to the next
    // folder.
    QVERIFY(convert->convertMissionStatisticsFile(kProject + "/S"));
    QCOMPARE(convert->planType(), 1);
    QVERIFY(QDir().mkpath(kProject + "/Next"));
    QVERIFY(QFile::copy(kProject + "/W/Mission.json", kProject + "/Next/Mission.json"));
    // Next has only a Mission.json. Without statistics the call still succeeds, and it must set
    // the type back to 0.
    QVERIFY(convert->convertMissionStatisticsFile(kProject + "/Next"));
    QCOMPARE(convert->planType(), 0);
    QVERIFY(convert->convertMissionFile(kProject + "/Next"));
    const QJsonObject first = QJsonDocument::fromJson(readFileBytes(kProject + "/Next/Mission.json"))
                                  .object()
                                  .value("waypoints")
                                  .toArray()
                                  .at(0)
                                  .toObject();
    QCOMPARE(first.value("gimbalStatus").toInt(), 1);
}

// Files may not grow beyond a few dozen bytes: the larger rewrites fail. The settings keep their
// old form, every file is either untouched or fully converted, and a later run completes the
// project exactly as a run without failures would.
void TestProjectConversion::failedWritesKeepTheOldProject()
{
    const QMap<QString, QByteArray> old = files(kProject);
    FileSizeLimit limit(64);
    // If the limit were not in force, no write would fail and the test would prove nothing.
    QVERIFY(limit.active());
    // The result is kept and checked after lift(), so that the checks and the second run work
    // without the limit.
    const int result = ps()->covertOldtoNew("Farm");
    limit.lift();

    QCOMPARE(result, 0);
    QCOMPARE(readFileBytes(kProject + "/GeneralProjectSettings.json"), old.value("GeneralProjectSettings.json"));
    // The project still counts as old, which is what allows the later run to pick it up again.
    QCOMPARE(ps()->checkVersion("Farm"), 1);
    const QMap<QString, QByteArray> partial = files(kProject);
    int untouched = 0;
    for (auto it = partial.cbegin(); it != partial.cend(); ++it) {
        // A file that is new since the snapshot has no entry in old and compares against an empty
        // value, so it too has to parse as a complete document.
        if (old.value(it.key()) == it.value()) {
            ++untouched;
            continue;
        }
        QVERIFY2(!QJsonDocument::fromJson(it.value()).isNull(), qPrintable(it.key()));
    }
    QVERIFY(untouched > 5);
    QVERIFY(partial != old); // the small files did go through
    // Matches names in which something follows ".json", such as a suffix on a half-written copy.
    QVERIFY(partial.keys().filter(QRegularExpression("\\.json.+")).isEmpty()); // no temporary files left

    QCOMPARE(ps()->covertOldtoNew("Farm"), 1);
    compareWithExpected(kProject);
}

QTEST_GUILESS_MAIN(TestProjectConversion)
#include "tst_projectconversion.moc"
