#include "sync/flightnotifications.h"

#include "base/buildfeatures.h"
#include "sync/flightnotificationlist.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

const QString kStoreFile = QStringLiteral("FlightNotifications.json");
const QString kTraceFile = QStringLiteral("logfile.txt");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Offset of the last non-blank byte before `end`, or -1; reads backwards in small chunks so the cost
// does not grow with the file.
qint64 lastNonBlank(QFile &file, qint64 end)
{
    char buf[256];
    while (end > 0) {
        const qint64 start = qMax<qint64>(0, end - static_cast<qint64>(sizeof(buf)));
        if (!file.seek(start))
            return -1;
        const qint64 n = file.read(buf, end - start);
        if (n != end - start)
            return -1;
        for (qint64 i = n - 1; i >= 0; --i)
            if (!isBlank(buf[i]))
                return start + i;
        end = start;
    }
    return -1;
}

QString text(const QJsonObject &note, const char *key)
{
    return note.value(QLatin1String(key)).toString();
}

int warningsIn(const QJsonArray &records)
{
    int count = 0;
    for (const QJsonValue &value : records) {
        const QJsonObject note = value.toObject().value(QStringLiteral("Notifications")).toObject();
        if (text(note, "Type") == QLatin1String("Warnings"))
            ++count;
    }
    return count;
}

} // namespace

FlightNotifications::FlightNotifications(QObject *parent) : QObject(parent) {}

FlightNotifications *FlightNotifications::getInstance()
{
    static FlightNotifications *instance = new FlightNotifications();
    return instance;
}

void FlightNotifications::setPlanLogFilePath(QString path)
{
    m_planLogPath = path;
}

bool FlightNotifications::appendToStore(const QByteArray &element)
{
    QFile file(kStoreFile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 last = lastNonBlank(file, file.size());
    QByteArray tail;
    qint64 at = 0;
    if (last < 0) {
        tail = "[" + element + "]";
    } else {
        char c = 0;
        if (!file.seek(last) || !file.getChar(&c))
            return false;
        if (c != ']') {
            // Something other than the store wrote the end of the file; appending would corrupt it.
            qWarning() << "FlightNotifications: store does not end with ']', notification not written";
            return false;
        }
        const qint64 before = lastNonBlank(file, last);
        char b = 0;
        if (before < 0 || !file.seek(before) || !file.getChar(&b))
            return false;
        at = last;
        tail = (b == '[' ? QByteArray() : QByteArray(",")) + element + "]";
    }
    if (!file.seek(at) || file.write(tail) != tail.size())
        return false;
    // Blanks that followed the closing bracket are dropped so the file ends with ']'.
    return file.resize(at + tail.size());
}

void FlightNotifications::addFlightLogs(QString droneId, QString droneName, QString flightType,
                                        QString flightId, QString flightTextLogs)
{
    qDebug() << "in add flight logs";
    const QString now = QDateTime::currentDateTime().toString(kTimeFormat);
    if (m_hasLast && flightId == m_lastFlightId && flightTextLogs == m_lastText && now == m_lastTime)
        return;
    m_hasLast = true;
    m_lastDroneId = droneId;
    m_lastDroneName = droneName;
    m_lastType = flightType;
    m_lastFlightId = flightId;
    m_lastText = flightTextLogs;
    m_lastTime = now;

    QJsonObject note;
    note.insert(QStringLiteral("DroneId"), droneId);
    note.insert(QStringLiteral("DroneName"), droneName);
    note.insert(QStringLiteral("Type"), flightType);
    note.insert(QStringLiteral("FlightId"), flightId);
    note.insert(QStringLiteral("TextLog"), flightTextLogs);
    note.insert(QStringLiteral("Date and Time"), now);
    QJsonObject element;
    element.insert(QStringLiteral("Notifications"), note);
    if (!appendToStore(QJsonDocument(element).toJson(QJsonDocument::Compact)))
        qDebug() << "FlightNotifications: could not append to" << kStoreFile;

    if (m_planLogPath.isEmpty())
        return;
    QFile planLog(m_planLogPath);
    if (!planLog.open(QIODevice::Append | QIODevice::Text))
        return;
    const QString arrival = QDateTime::currentDateTime().toString(kTimeFormat);
    const QString lines = QStringLiteral("Drone Id :") + droneId + QLatin1Char('\n')
                          + QStringLiteral("Drone Name :") + droneName + QLatin1Char('\n')
                          + QStringLiteral("Flight Type : ") + flightType + QLatin1Char('\n')
                          + QStringLiteral("Flight Id :") + flightId + QLatin1Char('\n')
                          + QStringLiteral("Flight Text Log : ") + flightTextLogs + QLatin1Char('\n')
                          + QStringLiteral("Log Arrival Time : ") + arrival + QLatin1Char('\n');
    planLog.write(lines.toLocal8Bit());
}

void FlightNotifications::readFlightLogs()
{
    FlightNotificationList *list = FlightNotificationList::getInstance();
    list->clearListData();
    qDebug() << "Read data";
    QFile trace(kTraceFile);
    trace.open(QIODevice::Append | QIODevice::Text);

    QFile file(kStoreFile);
    if (!file.exists())
        return;
    QByteArray content;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        content = file.readAll();
        file.close();
    }
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Error loading JSON:" << error.errorString() << error.offset;
        doc = QJsonDocument();
    }
    m_loadedRecords = doc.array();
    for (const QJsonValue &value : qAsConst(m_loadedRecords)) {
        const QJsonObject element = value.toObject();
        if (trace.isOpen())
            trace.write(QJsonDocument(element).toJson(QJsonDocument::Indented));
        const QJsonObject note = element.value(QStringLiteral("Notifications")).toObject();
        list->addAsset(text(note, "DroneId"), text(note, "DroneName"), text(note, "Type"),
                       text(note, "FlightId"), text(note, "TextLog"), text(note, "Date and Time"),
                       QStringLiteral("name"));
    }
}

void FlightNotifications::fillList(const RecordTest &listed)
{
    FlightNotificationList *list = FlightNotificationList::getInstance();
    list->clearListData();
    QString previousText;
    bool first = true;
    for (const QJsonValue &value : qAsConst(m_loadedRecords)) {
        const QJsonObject note =
            value.toObject().value(QStringLiteral("Notifications")).toObject();
        const QString textLog = text(note, "TextLog");
        const bool repeat = !first && textLog == previousText;
        first = false;
        previousText = textLog;
        if (!listed(note, repeat))
            continue;
        list->addAsset(text(note, "DroneId"), text(note, "DroneName"), text(note, "Type"),
                       text(note, "FlightId"), textLog, text(note, "Date and Time"),
                       QStringLiteral("name"));
    }
}

void FlightNotifications::getLogsAsPerDroneId(QString droneId)
{
    fillList([&](const QJsonObject &n, bool) { return text(n, "DroneId") == droneId; });
}

void FlightNotifications::getLogsAsPerDroneName(QString droneName)
{
    // With the NPNT feature on, the drone's NPNT notices are part of its history too.
    const bool npnt = BuildFeatures::current()->getNPNTFlagStatus() == 1;
    fillList([&](const QJsonObject &n, bool repeat) {
        return text(n, "DroneName") == droneName && !text(n, "TextLog").isEmpty() && !repeat
               && (npnt || text(n, "Type") != QLatin1String("NPNT"));
    });
}

void FlightNotifications::getNPNTTypeNotification(QString droneName)
{
    getLogsAsPerDroneNameAndType(droneName, QStringLiteral("NPNT"));
}

void FlightNotifications::getFlightTypeNotification(QString droneName)
{
    getLogsAsPerDroneNameAndType(droneName, QStringLiteral("Flight"));
}

void FlightNotifications::getFlightWarningsNotification(QString droneName)
{
    fillList([&](const QJsonObject &n, bool repeat) {
        return text(n, "Type") == QLatin1String("Warnings") && text(n, "DroneName") == droneName
               && !text(n, "TextLog").isEmpty() && !repeat;
    });
}

void FlightNotifications::getLogsAsPerDroneNameAndType(QString droneName, QString type)
{
    fillList([&](const QJsonObject &n, bool) {
        return text(n, "DroneName") == droneName && text(n, "Type") == type;
    });
}

int FlightNotifications::getFlightWarningsCount()
{
    FlightNotificationList::getInstance()->clearListData();
    m_warningsCount = warningsIn(m_loadedRecords);
    return m_warningsCount;
}

int FlightNotifications::storedWarningsCount() const
{
    QFile file(kStoreFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    return warningsIn(QJsonDocument::fromJson(file.readAll()).array());
}

void FlightNotifications::applyFilter(const QString &drone, int type)
{
    if (drone.isEmpty()) {
        fillList([](const QJsonObject &, bool) { return true; });
        return;
    }
    switch (type) {
    case 1: getFlightTypeNotification(drone); break;
    case 2: getFlightWarningsNotification(drone); break;
    case 3: getNPNTTypeNotification(drone); break;
    default: getLogsAsPerDroneName(drone); break;
    }
}
