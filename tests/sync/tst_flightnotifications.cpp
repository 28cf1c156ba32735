/*
 * Checks how flight notifications are recorded to a JSON store, listed in a model and exported to
 * a folder. The path under test runs from addFlightLogs, which appends to the store, through
 * readFlightLogs, which loads the records and fills the list, to the view and filter calls, which
 * refill that list from the loaded records. NotificationDownload copies the store file itself and
 * does not need the list. The three objects are singletons that outlive a test, and they share one
 * file in the working directory, so init puts the file, the list and the plan log path back to a
 * known state before each test and data row.
 */
#include "notificationrows.h"
#include "sync/flightnotificationlist.h"
#include "sync/flightnotifications.h"
#include "sync/notificationdownload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A relative name, so the store under test is whatever lies in the working directory, which has to
// be writable. An export keeps this name in the target folder, and the export tests look for it
// there.
const QString kStore = QStringLiteral("FlightNotifications.json");

// A missing file and an empty one both come back as empty bytes, so tests that care about the
// difference also ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces the whole content. The file is closed when f goes out of scope, so the code under test
// sees the full bytes on its next open. By default a failed check here marks the test as failed
// but returns from this helper alone, and the calling test runs on.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), qint64(content.size()));
}

// Builds one element as the exact bytes the store writes: compact, with the keys in alphabetical
// order. The values are inserted without JSON escaping, so pass no quotes, backslashes or control
// characters. Mind the order of arguments: the type comes last here, while addFlightLogs takes it
// third, before the flight id and the text.
QByteArray element(const QString &date, const QString &droneId, const QString &droneName, const QString &flightId,
                   const QString &text, const QString &type)
{
    return QStringLiteral("{\"Notifications\":{\"Date and Time\":\"%1\",\"DroneId\":\"%2\",\"DroneName\":\"%3\","
                          "\"FlightId\":\"%4\",\"TextLog\":\"%5\",\"Type\":\"%6\"}}")
        .arg(date, droneId, droneName, flightId, text, type)
        .toUtf8();
}

// The store stamps each element with the time of recording; the stamps are checked to lie in the
// window of the call and then put into the expected bytes.
QStringList stamps(const QByteArray &content)
{
    QStringList out;
    // The 19 characters are the length of "yyyy-MM-dd hh:mm:ss". Matches come out in file order,
    // so stamps of elements that were in the file beforehand precede those of new ones.
    QRegularExpression re(QStringLiteral("\"Date and Time\":\"([0-9: -]{19})\""));
    auto it = re.globalMatch(QString::fromUtf8(content));
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// Local time in the format of the store's stamps. The fields are zero-padded and run from year to
// second, so comparing two of these strings as text compares the times, to a resolution of one
// second.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}


} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data", and runs init
// before each of those rows as well.
class TestFlightNotifications : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void appendKeepsFileByteExact_data();
    void appendKeepsFileByteExact();
    void foreignEndingIsLeftAlone();
    void escapesTextAsJson();
    void repeatWithinSecondIsDropped();
    void planLogGetsSixLines();
    void views_data();
    void views();
    void warningsCountEmptiesList();
    void readFlightLogsHandlesBadFiles();
    void listModelRolesAndEdits();
    void exportCopiesAndReplaces();
    void exportOntoItsOwnFileIsANoOp();
    void exportWithoutStoreDoesNothing();
    void pageFilter_data();
    void pageFilter();
    void exportToAnswers_data();
    void exportToAnswers();
};

void TestFlightNotifications::init()
{
    // Deletes any store in the working directory, so a test that needs one has to write or record
    // it first. Records loaded by an earlier test are not dropped here, which is why the view
    // tests call readFlightLogs before they ask for a view.
    QFile::remove(kStore);
    FlightNotifications::getInstance()->setPlanLogFilePath(QString());
    FlightNotificationList::getInstance()->clearListData();
}

void TestFlightNotifications::appendKeepsFileByteExact_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("prefix"); // what precedes the new element in the result

    // The rows pin down where the append cuts the file: the closing bracket and all that follows
    // it go, and the bytes before it stay. For "[\n  old\n]\n" the kept part is "[\n  old\n", so
    // the comma lands after the line break. A comma is due when the array has an element; "[
    // \n]\n" has none and keeps just "[ \n". Blank content without a bracket is replaced by a new
    // "[".
    const QByteArray old = element("2024-01-02 03:04:05", "P1", "Hawk", "F9", "old", "Flight");
    QTest::newRow("no file") << false << QByteArray() << QByteArray("[");
    QTest::newRow("empty file") << true << QByteArray() << QByteArray("[");
    QTest::newRow("blank file") << true << QByteArray(" \n\t") << QByteArray("[");
    QTest::newRow("empty array") << true << QByteArray("[]") << QByteArray("[");
    QTest::newRow("empty array, blanks") << true << QByteArray("[ \n]\n") << QByteArray("[ \n");
    QTest::newRow("one element") << true << "[" + old + "]" << "[" + old + ",";
    QTest::newRow("trailing line break") << true << "[" + old + "]\r\n" << "[" + old + ",";
    QTest::newRow("indented array") << true << "[\n  " + old + "\n]\n" << "[\n  " + old + "\n,";
}

void TestFlightNotifications::appendKeepsFileByteExact()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, prefix);
    if (exists)
        writeAll(kStore, before);

    // The two calls differ in text and flight id, so neither counts as a repeat of the other, nor
    // of the last record of the preceding row when rows run within the same second. The second
    // append also works on the output of the first, so it covers the plain "one element" case in
    // every row.
    const QString t0 = now();
    FlightNotifications::getInstance()->addFlightLogs("P00001ABC", "Hawk", "NPNT", "", "Fence Breach");
    FlightNotifications::getInstance()->addFlightLogs("P00001ABC", "Hawk", "Warnings", "F7", "second");
    const QString t1 = now();

    const QByteArray after = readAll(kStore);
    const QStringList s = stamps(after);
    QVERIFY(s.size() >= 2);
    // Rows with an old element yield three stamps, the first being the fixed one from 2024, so the
    // new ones are taken from the end. They must lie between t0 and t1 and be in order before they
    // are trusted as part of the expected bytes.
    const QString d1 = s.at(s.size() - 2), d2 = s.last();
    QVERIFY(d1 >= t0 && d2 <= t1 && d1 <= d2);
    const QByteArray expected = prefix + element(d1, "P00001ABC", "Hawk", "", "Fence Breach", "NPNT") + ","
                                + element(d2, "P00001ABC", "Hawk", "F7", "second", "Warnings") + "]";
    QCOMPARE(after, expected);
    QVERIFY(QJsonDocument::fromJson(after).isArray());
}

void TestFlightNotifications::foreignEndingIsLeftAlone()
{
    // The last byte is "x" and not a closing bracket, so there is no known place to insert an
    // element. The new record is then not written, and the file must keep its bytes.
    const QByteArray content = "[" + element("2024-01-02 03:04:05", "P1", "Hawk", "F9", "old", "Flight") + "]x";
    writeAll(kStore, content);
    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F9", "new");
    QCOMPARE(readAll(kStore), content);
}

void TestFlightNotifications::escapesTextAsJson()
{
    const QString text = QStringLiteral("say \"hi\"\\ \x01 \u00e9");
    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F1", text);
    const QByteArray after = readAll(kStore);
    QVERIFY(after.contains("say \\\"hi\\\"\\\\ \\u0001 \xc3\xa9"));
    const QJsonArray arr = QJsonDocument::fromJson(after).array();
    QCOMPARE(arr.size(), 1);
    QCOMPARE(arr.at(0).toObject().value("Notifications").toObject().value("TextLog").toString(), text);
}

void TestFlightNotifications::repeatWithinSecondIsDropped()
{
    FlightNotifications *store = FlightNotifications::getInstance();
    // Retry until all calls fall into one wall-clock second, so the outcome never depends on timing.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QFile::remove(kStore);
        const QString t0 = now();
        // A record is a repeat when its text and flight id equal those of the last kept record in
        // the same second. Of these four calls the first is kept (F1), the second dropped, the
        // third kept (F2) and the fourth kept, because the last kept one is now F2. That leaves
        // three elements: F1, F2, F1.
        store->addFlightLogs("P1", "Hawk", "Flight", "F1", "repeat me");
        store->addFlightLogs("P2", "Other", "NPNT", "F1", "repeat me"); // drone and type do not count
        store->addFlightLogs("P1", "Hawk", "Flight", "F2", "repeat me"); // other flight id: kept
        store->addFlightLogs("P1", "Hawk", "Flight", "F1", "repeat me"); // not a repeat of the last kept
        // The second changed during the calls, so the repeat rule may not have applied to all of
        // them; the result is thrown away unchecked and the calls are made again on a fresh file.
        if (now() != t0)
            continue;
        const QJsonArray arr = QJsonDocument::fromJson(readAll(kStore)).array();
        QCOMPARE(arr.size(), 3);
        QCOMPARE(arr.at(0).toObject().value("Notifications").toObject().value("DroneId").toString(), QString("P1"));
        QCOMPARE(arr.at(1).toObject().value("Notifications").toObject().value("FlightId").toString(), QString("F2"));
        QCOMPARE(arr.at(2).toObject().value("Notifications").toObject().value("FlightId").toString(), QString("F1"));
        return;
    }
    QFAIL("could not fit the calls into one second");
}

void TestFlightNotifications::planLogGetsSixLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan_log.txt");
    writeAll(path, "earlier\n");
    FlightNotifications::getInstance()->setPlanLogFilePath(path);
    const QString t0 = now();
    FlightNotifications::getInstance()->addFlightLogs("P9", "Kite", "Flight", "F3", "Armed");
    const QString t1 = now();
    const QStringList lines = QString::fromLocal8Bit(readAll(path)).split('\n');
    // One earlier line, six new ones and the empty piece after the final line break make eight.
    // The earlier line shows that the log is appended to, not overwritten.
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines.mid(0, 6), QStringList({"earlier", "Drone Id :P9", "Drone Name :Kite", "Flight Type : Flight",
                                           "Flight Id :F3", "Flight Text Log : Armed"}));
    QVERIFY(lines.at(6).startsWith("Log Arrival Time : "));
    // 19 is the length of the label "Log Arrival Time : ", so what remains is the stamp alone.
    const QString stamp = lines.at(6).mid(19);
    QVERIFY(stamp >= t0 && stamp <= t1);
    QCOMPARE(lines.at(7), QString());

    // An empty path switches the plan log off: the log stays at eight pieces while the store still
    // takes the second event and ends with two elements.
    FlightNotifications::getInstance()->setPlanLogFilePath(QString());
    FlightNotifications::getInstance()->addFlightLogs("P9", "Kite", "Flight", "F3", "Disarmed");
    QCOMPARE(QString::fromLocal8Bit(readAll(path)).split('\n').size(), 8);
    QCOMPARE(QJsonDocument::fromJson(readAll(kStore)).array().size(), 2);
}

void TestFlightNotifications::views_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("rows"); // texts as listed, newest first

    // The views differ in what they leave out. By drone id and by name and type, empty and
    // repeated texts are listed. By drone name, the NPNT records "b" and "c" are missing as well
    // as the empty text and the repeated "x", which leaves "e", "d" and "a". The type views for
    // NPNT, flight and warnings also skip empty texts and repeats, so warnings for Hawk give just
    // "e".
    QTest::newRow("by drone id") << "droneId" << "P1" << "" << QStringList({"d", "", "c", "b", "a"});
    QTest::newRow("by drone name") << "droneName" << "Hawk" << "" << QStringList({"e", "d", "a"});
    QTest::newRow("npnt") << "npnt" << "Hawk" << "" << QStringList({"c", "b"});
    QTest::newRow("flight") << "flight" << "Hawk" << "" << QStringList({"d", "a"});
    QTest::newRow("warnings") << "warnings" << "Hawk" << "" << QStringList({"e"});
    QTest::newRow("name and type") << "nameType" << "Hawk" << "Warnings" << QStringList({"e", "", "x"});
    QTest::newRow("unknown drone") << "droneName" << "Nobody" << "" << QStringList();
}

void TestFlightNotifications::views()
{
    QFETCH(QString, view);
    QFETCH(QString, arg);
    QFETCH(QString, type);
    QFETCH(QStringList, rows);

    // File order, oldest first. The second "x" repeats the text of the record before it (another
    // drone): hidden from the repeat-aware views; "" is an empty text.
    const QByteArray content = "[\n" + element("2024-01-01 00:00:01", "P1", "Hawk", "F1", "a", "Flight") + ",\n"
                               + element("2024-01-01 00:00:02", "P1", "Hawk", "F1", "b", "NPNT") + ","
                               + element("2024-01-01 00:00:03", "P2", "Kite", "F2", "x", "Warnings") + ","
                               + element("2024-01-01 00:00:04", "P3", "Hawk", "F2", "x", "Warnings") + ","
                               + element("2024-01-01 00:00:05", "P1", "Hawk", "F1", "c", "NPNT") + ","
                               + element("2024-01-01 00:00:06", "P1", "Hawk", "F1", "", "Warnings") + ","
                               + element("2024-01-01 00:00:07", "P1", "Hawk", "F1", "d", "Flight") + ","
                               + element("2024-01-01 00:00:08", "P4", "Hawk", "F1", "e", "Warnings") + "\n]\n";
    writeAll(kStore, content);
    FlightNotifications *store = FlightNotifications::getInstance();
    // Loads the records that the views select from and lists all eight of them, the last element
    // of the file on top. Without this call a view would work on records left from an earlier
    // test.
    store->readFlightLogs();
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 8);
    QCOMPARE(notificationRowTexts().first(), QString("e"));

    if (view == "droneId")
        store->getLogsAsPerDroneId(arg);
    else if (view == "droneName")
        store->getLogsAsPerDroneName(arg);
    else if (view == "npnt")
        store->getNPNTTypeNotification(arg);
    else if (view == "flight")
        store->getFlightTypeNotification(arg);
    else if (view == "warnings")
        store->getFlightWarningsNotification(arg);
    else
        store->getLogsAsPerDroneNameAndType(arg, type);
    QCOMPARE(notificationRowTexts(), rows);
}

void TestFlightNotifications::warningsCountEmptiesList()
{
    writeAll(kStore, "[" + element("2024-01-01 00:00:01", "P1", "Hawk", "F1", "w1", "Warnings") + ","
                         + element("2024-01-01 00:00:02", "P2", "Kite", "F1", "w1", "Warnings") + ","
                         + element("2024-01-01 00:00:03", "P2", "Kite", "F1", "n", "NPNT") + "]");
    FlightNotifications *store = FlightNotifications::getInstance();
    store->readFlightLogs();
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 3);
    // Both warnings count although they have the same text and come from different drones, so no
    // repeat or drone filter applies here. The call also empties the visible list, and a caller
    // that still needs the rows has to fill it again.
    QCOMPARE(store->getFlightWarningsCount(), 2);
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 0);
}

void TestFlightNotifications::readFlightLogsHandlesBadFiles()
{
    FlightNotifications *store = FlightNotifications::getInstance();
    writeAll(kStore, "[" + element("2024-01-01 00:00:01", "P1", "Hawk", "F1", "kept", "Flight") + "]");
    store->readFlightLogs();
    QCOMPARE(notificationRowTexts(), QStringList({"kept"}));
    // Reading the store also leaves a trace in logfile.txt. Its JSON is indented, hence the space
    // after the colon that the compact store does not have, and it ends with the brace of an
    // object rather than the bracket of the array.
    const QByteArray trace = readAll("logfile.txt");
    QVERIFY(trace.contains("\"TextLog\": \"kept\""));
    QVERIFY(trace.endsWith("}\n"));

    // Missing file: list empty, loaded records kept.
    QFile::remove(kStore);
    store->readFlightLogs();
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 0);
    // The view brings the record back from memory, which shows that a missing file clears the list
    // but not the loaded records. The unparsable file below is different: there the same view
    // finds nothing.
    store->getLogsAsPerDroneId("P1");
    QCOMPARE(notificationRowTexts(), QStringList({"kept"}));

    // Unparsable file and a non-array document: nothing loaded.
    writeAll(kStore, "[{\"Notifications\":");
    store->readFlightLogs();
    store->getLogsAsPerDroneId("P1");
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 0);
    writeAll(kStore, "{\"Notifications\":{}}");
    store->readFlightLogs();
    QCOMPARE(FlightNotificationList::getInstance()->rowCount(), 0);

    // Missing members read as empty texts.
    writeAll(kStore, "[{\"Notifications\":{\"TextLog\":\"only text\"}}, 5]");
    store->readFlightLogs();
    FlightNotificationList *list = FlightNotificationList::getInstance();
    // The bare number 5 gets a row too, with empty texts. It is the later element and so sits at
    // row 0, which puts the object with the text at row 1.
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->data(list->index(1), FlightNotificationList::LogTextRole).toString(), QString("only text"));
    QCOMPARE(list->data(list->index(1), FlightNotificationList::LogTypeRole).toString(), QString());
}

void TestFlightNotifications::listModelRolesAndEdits()
{
    FlightNotificationList *list = FlightNotificationList::getInstance();
    // Rows are added at the top, so after these two calls row 0 is "id2" and row 1 is "id1".
    QVERIFY(list->addAsset("id1", "n1", "Flight", "f1", "first", "2024-01-01 00:00:01", "name"));
    QVERIFY(list->addAsset("id2", "n2", "NPNT", "f2", "second", "2024-01-01 00:00:02", "name"));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->rowCount(list->index(0)), 0);
    const QModelIndex top = list->index(0);
    // Roles are written as numbers to pin their values as well as their meaning: 0 and 1 for the
    // drone, 257 to 260 counted up from Qt::UserRole, which is 256. An unknown role or a row past
    // the end gives an invalid QVariant, whereas getFlightLogTypeFromList gives an empty string
    // for a row that does not exist.
    QCOMPARE(list->data(top, 0).toString(), QString("id2"));
    QCOMPARE(list->data(top, 1).toString(), QString("n2"));
    QCOMPARE(list->data(top, 257).toString(), QString("NPNT"));
    QCOMPARE(list->data(top, 258).toString(), QString("f2"));
    QCOMPARE(list->data(top, 259).toString(), QString("second"));
    QCOMPARE(list->data(top, 260).toString(), QString("2024-01-01 00:00:02"));
    QVERIFY(!list->data(top, 2).isValid());
    QVERIFY(!list->data(list->index(2), 259).isValid());
    QCOMPARE(list->getFlightLogTypeFromList(1), QString("Flight"));
    QCOMPARE(list->getFlightLogTypeFromList(5), QString());

    const QHash<int, QByteArray> names = list->roleNames();
    QCOMPARE(names.size(), 6);
    QCOMPARE(names.value(0), QByteArray("logDroneId"));
    QCOMPARE(names.value(1), QByteArray("logDroneName"));
    QCOMPARE(names.value(257), QByteArray("logType"));
    QCOMPARE(names.value(258), QByteArray("logFlightId"));
    QCOMPARE(names.value(259), QByteArray("logText"));
    QCOMPARE(names.value(260), QByteArray("flightDateTime"));

    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    // An invalid value, an unknown role and a row past the end are each refused, and a refused
    // edit must not emit dataChanged. The accepted edit below emits it once and names just the
    // changed role, so attached views refresh no more than that.
    QVERIFY(!list->setData(top, QVariant(), 257));
    QVERIFY(!list->setData(top, "x", 2));
    QVERIFY(!list->setData(list->index(9), "x", 257));
    QCOMPARE(changed.count(), 0);
    QVERIFY(list->setData(top, "Warnings", 257));
    QCOMPARE(list->data(top, 257).toString(), QString("Warnings"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>({257}));

    QSignalSpy reset(list, &QAbstractItemModel::modelReset);
    list->clearListData();
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(reset.count(), 1);
}

void TestFlightNotifications::exportCopiesAndReplaces()
{
    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F1", "one");
    NotificationDownload *dl = NotificationDownload::getInstance();
    QVERIFY(dl->getIsLogsPresent());
    QTemporaryDir dir;
    // A file of the same name is already in the target folder, so the first export has to replace
    // foreign content and the second one its own earlier copy.
    writeAll(dir.filePath(kStore), "unrelated");
    QSignalSpy saved(dl, &NotificationDownload::fileSaved);
    dl->setFilePath(dir.path());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(readAll(dir.filePath(kStore)), readAll(kStore));

    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F1", "two");
    dl->setFilePath(dir.path());
    QCOMPARE(saved.count(), 2);
    QCOMPARE(readAll(dir.filePath(kStore)), readAll(kStore));
    // The folder holds the one file and nothing else, so replacing the old copy leaves no
    // temporary or backup file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({kStore}));

    // A folder that cannot take the file: no signal.
    dl->setFilePath(dir.filePath("missing/sub"));
    QCOMPARE(saved.count(), 2);
}

void TestFlightNotifications::exportOntoItsOwnFileIsANoOp()
{
    // The working directory holds the store itself: refused, and the store is left as it was.
    FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F1", "mine");
    // Source and target would be the same file here, and an export replaces its target. The folder
    // is given once as an absolute path and once as ".", so comparing the path strings as given
    // would not be enough to notice it.
    const QByteArray before = readAll(kStore);
    QSignalSpy saved(NotificationDownload::getInstance(), &NotificationDownload::fileSaved);
    NotificationDownload::getInstance()->setFilePath(QDir::currentPath());
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(kStore), before);
    NotificationDownload::getInstance()->setFilePath(QStringLiteral("."));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(readAll(kStore), before);
}

void TestFlightNotifications::exportWithoutStoreDoesNothing()
{
    NotificationDownload *dl = NotificationDownload::getInstance();
    // Holds because init has removed the store. The export must then neither signal nor create an
    // empty file in the folder.
    QVERIFY(!dl->getIsLogsPresent());
    QTemporaryDir dir;
    QSignalSpy saved(dl, &NotificationDownload::fileSaved);
    dl->setFilePath(dir.path());
    QCOMPARE(saved.count(), 0);
    QVERIFY(!QFile::exists(dir.filePath(kStore)));
}

void TestFlightNotifications::pageFilter_data()
{
    QTest::addColumn<QString>("drone");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("rows");
    // Type 0 stands for all types, 1 for flight, 2 for warnings and 3 for NPNT; a number outside
    // that range acts like 0. With a drone chosen, "all types" still leaves out the NPNT record
    // "n", as the view by drone name does. With no drone chosen, the type is ignored and "n" is
    // listed.
    QTest::newRow("no drone lists all") << "" << 0 << QStringList({"w", "n", "f"});
    QTest::newRow("no drone ignores the type") << "" << 2 << QStringList({"w", "n", "f"});
    QTest::newRow("drone, all types") << "Hawk" << 0 << QStringList({"w", "f"});
    QTest::newRow("drone, flight") << "Hawk" << 1 << QStringList({"f"});
    QTest::newRow("drone, warnings") << "Hawk" << 2 << QStringList({"w"});
    QTest::newRow("drone, npnt") << "Hawk" << 3 << QStringList({"n"});
    QTest::newRow("type out of range") << "Hawk" << 9 << QStringList({"w", "f"});
    QTest::newRow("negative type") << "Hawk" << -1 << QStringList({"w", "f"});
    QTest::newRow("other drone") << "Kite" << 0 << QStringList();
}

void TestFlightNotifications::pageFilter()
{
    QFETCH(QString, drone);
    QFETCH(int, type);
    QFETCH(QStringList, rows);
    writeAll(kStore, "[" + element("2024-01-01 00:00:01", "P1", "Hawk", "F1", "f", "Flight") + ","
                         + element("2024-01-01 00:00:02", "P1", "Hawk", "F1", "n", "NPNT") + ","
                         + element("2024-01-01 00:00:03", "P1", "Hawk", "F1", "w", "Warnings") + "]");
    FlightNotifications *store = FlightNotifications::getInstance();
    store->readFlightLogs();
    // The filter works on the records read; a later change to the file waits for the next read.
    writeAll(kStore, "[" + element("2024-01-01 00:00:04", "P1", "Hawk", "F1", "later", "Flight") + "]");
    store->applyFilter(drone, type);
    QCOMPARE(notificationRowTexts(), rows);
}

void TestFlightNotifications::exportToAnswers_data()
{
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("folder"); // relative to the working directory; "<url>" prefix: as a file URL
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("copied");
    const QString saved = QStringLiteral("File downloaded successfully.");
    const QString failed = QStringLiteral("The notifications could not be saved in that folder.");
    // The message and the copy go together: the success text appears in the rows where a file
    // arrives. A missing store has an answer of its own, while an unusable folder of whatever kind
    // gets the same general one.
    QTest::newRow("no store") << false << "<url>exports" << "There are no notifications to save." << false;
    QTest::newRow("file url") << true << "<url>exports" << saved << true;
    QTest::newRow("plain path") << true << "exports" << saved << true;
    QTest::newRow("trailing slash") << true << "exports/" << saved << true;
    QTest::newRow("working directory") << true << "<url>." << failed << false;
    QTest::newRow("working directory by dot") << true << "." << failed << false;
    QTest::newRow("missing folder") << true << "<url>missing" << failed << false;
    QTest::newRow("a file, not a folder") << true << "<url>exports/file" << failed << false;
    QTest::newRow("other scheme") << true << "https://example.com/exports" << failed << false;
    QTest::newRow("empty") << true << "" << failed << false;
}

void TestFlightNotifications::exportToAnswers()
{
    QFETCH(bool, store);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(bool, copied);
    // The exports folder stays in the working directory from row to row. A copy left by an earlier
    // row has to go first, or the rows that expect no copy would find that one. The plain file
    // inside serves the row whose target is not a folder.
    QVERIFY(QDir().mkpath(QStringLiteral("exports")));
    QFile::remove(QStringLiteral("exports/") + kStore);
    writeAll(QStringLiteral("exports/file"), "plain");
    // A text of its own per row: a repeat within the second is not recorded.
    if (store)
        FlightNotifications::getInstance()->addFlightLogs("P1", "Hawk", "Flight", "F1", QTest::currentDataTag());
    // Confirms the starting point of the row: had the record been dropped as a repeat, there would
    // be no store and the row would test the wrong case.
    QCOMPARE(QFile::exists(kStore), store);
    const QByteArray before = readAll(kStore);
    // The prefix is five characters long and is cut off before the rest is made absolute, because
    // a file URL needs a full path that is not known when the rows are written.
    if (folder.startsWith(QLatin1String("<url>")))
        folder = QUrl::fromLocalFile(QDir::current().absoluteFilePath(folder.mid(5))).toString();
    QSignalSpy saved(NotificationDownload::getInstance(), &NotificationDownload::fileSaved);
    QCOMPARE(NotificationDownload::getInstance()->exportTo(folder), message);
    QCOMPARE(saved.count(), copied ? 1 : 0);
    QCOMPARE(QFile::exists(QStringLiteral("exports/") + kStore), copied);
    if (copied)
        QCOMPARE(readAll(QStringLiteral("exports/") + kStore), before);
    // Whatever the answer, the export must leave the store as it was. In the row without a store
    // both reads are empty.
    QCOMPARE(readAll(kStore), before);
}

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestFlightNotifications)
#include "tst_flightnotifications.moc"
