/*
 * Turns the flight chosen in FlightLogs into number series, ranges and averages, and into text
 * rows of its telemetry and events. The readers start from the selected entry, so a FlightLogs
 * scan and a choice of row must come first. parseFile fills the state behind the averages, the
 * duration and the date, while dataList and logsList read their files on their own and do not need
 * it. A telemetry file is taken as a header, then rows, then a closing block where the rows end.
 */
#include "logs/flightlogsanalysis.h"

#include "logs/flightlogs.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions of the telemetry columns "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp".
enum Column { Alt = 0, Bat = 1, Pit = 6, Rol = 7, Vel = 9, Yaw = 10, Dist = 11, Stamp = 12, Columns = 13 };

// The non-empty fields of a line, as views into it (no copies).
int splitView(const char *begin, const char *end, const char **starts, int *lengths, int max)
{
    // Empty fields take no slot: "5,,7" gives 2 fields. A 13-column line with one blank therefore
    // counts 12, and callers skip it because the values after the gap would sit in the wrong
    // columns. The stored pointers hold only while the line's buffer is unchanged.
    int n = 0;
    const char *field = begin;
    for (const char *p = begin;; ++p) {
        if (p == end || *p == ',') {
            if (p > field) {
                // With max 13, a fourteenth field returns 14 while the first 13 stay stored, so a
                // caller testing for fewer than Columns still accepts the longer line.
                if (n == max)
                    return n + 1; // more than wanted; the caller only needs to know
                starts[n] = field;
                lengths[n] = int(p - field);
                ++n;
            }
            if (p == end)
                return n;
            field = p + 1;
        }
    }
}

double number(const char *start, int length)
{
    bool ok = false;
    const double v = QByteArray::fromRawData(start, length).toDouble(&ok);
    // Text that is no number, and "nan" or "inf", becomes 0, so one bad value cannot spoil the
    // sums and ranges.
    return ok && std::isfinite(v) ? v : 0.0;
}

double altitudeNumber(const char *start, int length)
{
    // Only an altitude holding quote marks is copied and stripped, so "12.5" in quotes reads as
    // 12.5; others are parsed in place.
    if (!std::memchr(start, '"', size_t(length)))
        return number(start, length);
    QByteArray text(start, length);
    text.replace('"', QByteArray());
    return number(text.constData(), text.size());
}

bool isClosingBlock(const char *start, int length)
{
    return QByteArray::fromRawData(start, length).contains("DroneId");
}

// The selected flight entry's fields, empty ones kept.
QStringList selectedEntry()
{
    // Keeping empty fields holds the path at position 4 even when the drone id is blank. With
    // nothing selected the split gives a single empty field, which fails the callers' test for 5.
    return FlightLogs::getInstance()->getLogsList().split(QLatin1Char(','));
}

} // namespace

FlightLogsAnalysis::FlightLogsAnalysis(QObject *parent) : QObject(parent) {}

FlightLogsAnalysis *FlightLogsAnalysis::getInstance()
{
    static FlightLogsAnalysis *instance = new FlightLogsAnalysis();
    return instance;
}

void FlightLogsAnalysis::emitAltSignal()
{
    emit altDataUpdate();
}

double FlightLogsAnalysis::valueAt(const QVector<double> &series, int index)
{
    // An index outside the series reads as 0, so callers may ask before a file is parsed.
    return index >= 0 && index < series.size() ? series.at(index) : 0.0;
}

void FlightLogsAnalysis::parseFile()
{
    // Everything is reset before the first early return, so a missing or unreadable file leaves
    // zeros and empty series, not the previous flight's figures.
    m_count = 0;
    for (QVector<double> *s : {&m_altitude, &m_speed, &m_battery, &m_roll, &m_pitch, &m_yaw, &m_distance})
        s->clear();
    m_altMin = m_altMax = m_speedMin = m_speedMax = m_batteryMin = m_batteryMax = 0;
    m_attitudeMin = m_attitudeMax = m_distanceMax = 0;
    m_startTime.clear();

    const QStringList entry = selectedEntry();
    if (entry.size() != 5)
        return;
    const QString path = entry.at(4);
    if (!QFileInfo::exists(path)) {
        qDebug() << "File not exist";
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    const char *starts[Columns];
    int lengths[Columns];
    QByteArray line;
    bool header = true;
    while (!file.atEnd()) {
        line = file.readLine();
        int size = line.size();
        // The line ending is cut off first, otherwise it would stay attached to the timestamp, the
        // last column.
        while (size > 0 && (line.at(size - 1) == '\n' || line.at(size - 1) == '\r'))
            --size;
        const char *begin = line.constData();
        const int n = splitView(begin, begin + size, starts, lengths, Columns);
        // Tested ahead of the header skip and the column count: closing lines are short and would
        // otherwise be dropped as incomplete rows.
        if (n > 0 && isClosingBlock(starts[0], lengths[0])) {
            // A flight without telemetry lines still has the start of its closing block.
            while (m_startTime.isEmpty() && !file.atEnd()) {
                line = file.readLine();
                const QByteArray trimmed = line.trimmed();
                const int fields = splitView(trimmed.constData(), trimmed.constData() + trimmed.size(), starts,
                                             lengths, Columns);
                // splitView has refilled the views from the trimmed copy, so they must be read
                // before the next pass replaces it. The search stops at the first start time or at
                // the end of the file.
                if (fields > 1 && QByteArray::fromRawData(starts[0], lengths[0]).contains("StartTime"))
                    m_startTime = QString::fromLatin1(starts[1], lengths[1]);
            }
            break;
        }
        if (header) {
            header = false;
            continue;
        }
        if (n < Columns)
            continue; // cut short when the recording stopped
        const double alt = altitudeNumber(starts[Alt], lengths[Alt]);
        const double bat = number(starts[Bat], lengths[Bat]);
        const double pit = number(starts[Pit], lengths[Pit]);
        const double rol = number(starts[Rol], lengths[Rol]);
        const double vel = number(starts[Vel], lengths[Vel]);
        const double yaw = number(starts[Yaw], lengths[Yaw]);
        // Rounds to two decimals by way of text: 12.346 is stored as 12.35.
        const double dist = QString::number(number(starts[Dist], lengths[Dist]), 'f', 2).toDouble();
        m_altitude.append(alt);
        m_battery.append(bat);
        m_pitch.append(pit);
        m_roll.append(rol);
        m_speed.append(vel);
        m_yaw.append(yaw);
        m_distance.append(dist);
        // The first row seeds the ranges. Starting from 0 would give a battery that runs from 95
        // down to 80 a minimum of 0.
        if (m_count == 0) {
            m_altMin = m_altMax = alt;
            m_speedMin = m_speedMax = vel;
            m_batteryMin = m_batteryMax = bat;
            m_attitudeMin = m_attitudeMax = rol;
            m_distanceMax = dist;
            m_startTime = QString::fromLatin1(starts[Stamp], lengths[Stamp]);
        }
        m_altMin = std::min(m_altMin, alt);
        m_altMax = std::max(m_altMax, alt);
        m_speedMin = std::min(m_speedMin, vel);
        m_speedMax = std::max(m_speedMax, vel);
        m_batteryMin = std::min(m_batteryMin, bat);
        m_batteryMax = std::max(m_batteryMax, bat);
        // Roll, pitch and yaw share one range. A first row with roll 2, pitch -5 and yaw 90 starts
        // at 2 and widens here to -5 and 90.
        m_attitudeMin = std::min({m_attitudeMin, rol, pit, yaw});
        m_attitudeMax = std::max({m_attitudeMax, rol, pit, yaw});
        m_distanceMax = std::max(m_distanceMax, dist);
        ++m_count;
    }
    file.close();
}

QString FlightLogsAnalysis::average(const QVector<double> &series) const
{
    // Guards the division below when no row was read.
    if (m_count == 0)
        return QStringLiteral("0");
    double sum = 0;
    for (int i = 0; i < m_count && i < series.size(); ++i)
        sum += series.at(i);
    // Six significant digits: 1234.5678 becomes "1234.57".
    return QString::number(sum / m_count, 'g', 6);
}

QString FlightLogsAnalysis::getAvgAltitude() const
{
    return average(m_altitude);
}

QString FlightLogsAnalysis::getAvgSpeed() const
{
    return average(m_speed) + QStringLiteral(" cm/sec");
}

QString FlightLogsAnalysis::getDuration() const
{
    // Each telemetry row counts as one second, so 125 rows give "2 min,5 sec".
    return QString::number(m_count / 60) + QStringLiteral(" min,") + QString::number(m_count % 60)
           + QStringLiteral(" sec");
}

QString FlightLogsAnalysis::getDate() const
{
    // Uses the start time parseFile kept. While that is empty it parses as 0, and the date is that
    // of the epoch in local time.
    const QStringList t = FlightLogs::textDateTokens(m_startTime);
    return t.value(2) + QLatin1Char(' ') + t.value(1) + QLatin1Char(' ') + t.value(4);
}

QString FlightLogsAnalysis::getTime(QString unixSeconds) const
{
    bool ok = false;
    const qulonglong seconds = unixSeconds.trimmed().toULongLong(&ok);
    // Beyond the text date's years the slow form gives the answer.
    if (!ok || seconds > 253402300799ull)
        return FlightLogs::clockText(FlightLogs::textDateTokens(unixSeconds).value(3));
    // The quick path for ordinary timestamps, which logsList takes once per row; the cached offset
    // spares a full date conversion each time.
    return FlightLogs::clockOfUnixSeconds(qint64(seconds));
}

QString FlightLogsAnalysis::getPlanTypeName(int type) const
{
    return type == 0 ? QStringLiteral("Waypoints") : QStringLiteral("Surveys");
}

QStringList FlightLogsAnalysis::dataList()
{
    m_eventRows.clear();
    const QString folder = FlightLogs::getInstance()->getFolderPath();
    const QStringList entry = selectedEntry();
    const QString flightId = entry.value(1);
    if (!QFileInfo(folder).isDir()) {
        qDebug() << "File not found";
        return QStringList();
    }
    // An empty flight id must stop here, since every file name contains the empty text and all
    // flights' events would be listed.
    if (entry.size() != 5 || flightId.isEmpty())
        return QStringList();
    for (const QString &name : FlightLogs::filesNewestFirst(folder)) {
        if (QFileInfo(name).suffix() != QLatin1String("csv") || !name.contains(QLatin1String("flightdata"))
            || !name.contains(flightId))
            continue;
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        file.readLine(); // the header
        while (!file.atEnd()) {
            const QStringList fields = FlightLogs::splitFields(QString::fromUtf8(file.readLine()).trimmed());
            // Shorter lines are skipped. A kept line gives its time as clock text, then its next
            // two fields; further fields are dropped. Rows of several matching files follow each
            // other, newest file first.
            if (fields.size() > 2)
                m_eventRows.append(getTime(fields.at(0)) + QLatin1Char(',') + fields.at(1) + QLatin1Char(',')
                                   + fields.at(2));
        }
    }
    return m_eventRows;
}

QStringList FlightLogsAnalysis::logsList()
{
    m_telemetryRows.clear();
    const QStringList entry = selectedEntry();
    const QString path = entry.size() == 5 ? entry.at(4) : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qDebug() << "File not found";
        return QStringList();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    const char *starts[Columns];
    int lengths[Columns];
    QByteArray line;
    QByteArray row;
    bool header = true;
    while (!file.atEnd()) {
        line = file.readLine();
        int size = line.size();
        while (size > 0 && (line.at(size - 1) == '\n' || line.at(size - 1) == '\r'))
            --size;
        const char *begin = line.constData();
        const int n = splitView(begin, begin + size, starts, lengths, Columns);
        // Ends the rows before the closing lines, whatever their number of fields.
        if (n > 0 && isClosingBlock(starts[0], lengths[0]))
            break;
        if (header) {
            header = false;
            continue;
        }
        if (n < Columns)
            continue;
        row.clear();
        // Copies the first 12 columns as they stand, so quote marks around an altitude remain
        // here, unlike in parseFile. The comma after each one leaves room for the time at the end.
        for (int i = 0; i <= Dist; ++i) {
            row.append(starts[i], lengths[i]);
            row.append(',');
        }
        QString text = QString::fromUtf8(row);
        // Only the timestamp is changed, from Unix seconds to local clock text.
        text += getTime(QString::fromLatin1(starts[Stamp], lengths[Stamp]));
        m_telemetryRows.append(text);
    }
    return m_telemetryRows;
}
