/*
 * Scans the current plan's Flight_Log folder and turns the closing block of each telemetry file
 * into one comma-separated entry. logsList does the scan and fills the entry list and the flight
 * count. setFileIndex then picks a row, and getLogsList, the row getters and getFileCount answer
 * from that last scan without touching the disk. The date helpers put no comma in their text, so
 * an entry can be split again at its commas.
 */
#include "logs/flightlogs.h"

#include "mission/selectplanbackend.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The closing block is four short lines at the end; this much of the file's end holds it.
constexpr qint64 kClosingBlockTail = 64 * 1024;

} // namespace

FlightLogs::FlightLogs(QObject *parent) : QObject(parent) {}

FlightLogs *FlightLogs::getInstance()
{
    static FlightLogs *instance = new FlightLogs();
    return instance;
}

QStringList FlightLogs::splitFields(const QString &line)
{
    return line.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList FlightLogs::filesNewestFirst(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
}

QStringList FlightLogs::textDateTokens(const QString &unixSeconds)
{
    bool ok = false;
    const qulonglong seconds = unixSeconds.trimmed().toULongLong(&ok);
    // A failed parse counts as 0. Larger numbers are capped before the cast, so an unsigned value
    // beyond the qint64 range cannot turn negative.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(ok ? qint64(std::min<qulonglong>(seconds, 253402300799ull)) : 0);
    return t.toString(Qt::TextDate).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString FlightLogs::clockText(const QString &hhmmss)
{
    const QStringList parts = hhmmss.split(QLatin1Char(':'));
    const int hh = parts.value(0).toInt();
    const int h = hh > 12 ? hh - 12 : hh;
    // The suffix is taken from the 24-hour value: 13:05:09 gives 1:05:09 PM, 12 stays 12 with PM
    // and 0 stays 0 with AM.
    const QString suffix = hh > 12 || h == 12 ? QStringLiteral(" PM") : QStringLiteral(" AM");
    return QString::number(h) + QLatin1Char(':') + parts.value(1) + QLatin1Char(':') + parts.value(2) + suffix;
}

QString FlightLogs::clockOfUnixSeconds(qint64 seconds)
{
    // Local offsets change only on quarter hours: one time-zone look-up per quarter serves a
    // telemetry file's lines of that quarter.
    static qint64 cachedQuarter = -1;
    static int cachedOffset = 0;
    const qint64 quarter = seconds / 900;
    // Seconds of 0 or more never give quarter -1, so the first such call fills the cache. Negative
    // seconds are looked up each time.
    if (quarter != cachedQuarter || seconds < 0) {
        cachedOffset = QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc();
        cachedQuarter = quarter;
    }
    // The second modulo keeps the time of day from going negative: 1800 seconds at an offset of
    // -3600 gives -1800, which becomes 84600, or 11:30:00 PM.
    const qint64 ofDay = (((seconds + cachedOffset) % 86400) + 86400) % 86400;
    const int hh = int(ofDay / 3600);
    const int mm = int(ofDay / 60 % 60);
    const int ss = int(ofDay % 60);
    const int h = hh > 12 ? hh - 12 : hh;
    QString text = QString::number(h);
    text += QLatin1Char(':');
    text += QLatin1Char(char('0' + mm / 10));
    text += QLatin1Char(char('0' + mm % 10));
    text += QLatin1Char(':');
    text += QLatin1Char(char('0' + ss / 10));
    text += QLatin1Char(char('0' + ss % 10));
    text += hh > 12 || h == 12 ? QLatin1String(" PM") : QLatin1String(" AM");
    return text;
}

QString FlightLogs::getDateTime(QString unixSeconds)
{
    const QStringList t = textDateTokens(unixSeconds);
    // Day, month, year, then the time. Tokens "Wed", "May", "20", "03:40:13", "1998" become "20
    // May 1998 3:40:13 AM".
    return t.value(2) + QLatin1Char(' ') + t.value(1) + QLatin1Char(' ') + t.value(4) + QLatin1Char(' ')
           + clockText(t.value(3));
}

QString FlightLogs::getTime(QString displayDateTime)
{
    // Relies on the blanks getDateTime writes: tokens 3 and 4 of "20 May 1998 3:40:13 AM" are the
    // clock and its suffix. A shorter text gives empty parts.
    const QStringList tokens = displayDateTime.split(QLatin1Char(' '));
    return tokens.value(3) + QLatin1Char(' ') + tokens.value(4);
}

QString FlightLogs::getFolderPath()
{
    return QStringLiteral("./") + SelectPlanBackend::getInstance()->getPlanName() + QStringLiteral("/Flight_Log/");
}

QString FlightLogs::getFileCount()
{
    return QStringLiteral("Total Flights: ") + QString::number(m_flightCount);
}

void FlightLogs::setFileIndex(int index)
{
    // The index is stored unchecked; getLogsList tests the range when it reads.
    m_selectedIndex = index;
}

QString FlightLogs::getLogsList()
{
    return m_selectedIndex >= 0 && m_selectedIndex < m_entries.size() ? m_entries.at(m_selectedIndex) : QString();
}

QString FlightLogs::entryField(int row, int field) const
{
    if (row < 0 || row >= m_entries.size())
        return QString();
    // Split keeping empty fields: an entry without a drone id still has its flight id second.
    return m_entries.at(row).split(QLatin1Char(',')).value(field);
}

QString FlightLogs::flightIdAt(int row) const
{
    return entryField(row, 1);
}

QString FlightLogs::startTimeAt(int row) const
{
    return entryField(row, 2);
}

QString FlightLogs::endTimeAt(int row) const
{
    return entryField(row, 3);
}

QString FlightLogs::flightEntry(const QString &filePath, const QString &entryPath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Only the end of the file is read: the value lines before the closing block carry no key.
    const qint64 size = file.size();
    const qint64 from = std::max<qint64>(0, size - kClosingBlockTail);
    file.seek(from);
    QByteArray tail = file.readAll();
    file.close();
    // A read that starts inside the file may begin in the middle of a line, so everything up to
    // the first line break is dropped. A tail without a break yields no entry.
    if (from > 0) {
        const int firstBreak = tail.indexOf('\n');
        tail = firstBreak < 0 ? QByteArray() : tail.mid(firstBreak + 1);
    }
    QString entry;
    for (const QByteArray &raw : tail.split('\n')) {
        const QStringList fields = splitFields(QString::fromUtf8(raw).remove(QLatin1Char('\r')));
        const QString key = fields.value(0);
        if (fields.size() < 2)
            continue; // a key without a value has nothing to add
        // The order of the lines makes the order of the fields. The drone id goes in bare and each
        // later value brings its own comma in front, so a block without a drone id starts with a
        // comma and the flight id is still field 1.
        if (key.contains(QLatin1String("DroneId"))) {
            entry += fields.at(1);
        } else if (key.contains(QLatin1String("FlightId"))) {
            entry += QLatin1Char(',') + fields.at(1);
        } else if (key.contains(QLatin1String("StartTime"))) {
            entry += QLatin1Char(',') + getDateTime(fields.at(1));
        } else if (key.contains(QLatin1String("EndTime"))) {
            // The end time finishes the entry: the path follows as the last field, the flight is
            // counted and later lines are left alone.
            entry += QLatin1Char(',') + getDateTime(fields.at(1)) + QLatin1Char(',') + entryPath;
            ++m_flightCount;
            break;
        }
    }
    return entry;
}

QStringList FlightLogs::logsList()
{
    // flightEntry adds to this count, so it must restart with each scan or repeated scans would
    // add up.
    m_flightCount = 0;
    const QString plan = SelectPlanBackend::getInstance()->getPlanName();
    m_folderPath = QStringLiteral("./") + plan + QStringLiteral("/Flight_Log");
    m_entries.clear();
    // Without a plan the folder would be the working directory's own "Flight_Log" and the entry
    // paths would start at the file system's root.
    if (plan.isEmpty() || !QFileInfo(m_folderPath).isDir())
        return QStringList();
    for (const QString &name : filesNewestFirst(m_folderPath)) {
        if (QFileInfo(name).suffix() != QLatin1String("csv") || !name.contains(QLatin1String("teledata")))
            continue;
        // Relative to the working directory. This text also becomes the entry's last field, from
        // which FlightLogsAnalysis opens the file.
        const QString entryPath = plan + QStringLiteral("/Flight_Log/") + name;
        if (!QFileInfo::exists(entryPath))
            continue;
        const QString entry = flightEntry(entryPath, entryPath);
        // A file that cannot be opened or has no closing block gives empty text and takes no row.
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
    return m_entries;
}
