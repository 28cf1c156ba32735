/*
 * Appends position records to a subtitle file while its timer runs. generateFile chooses the path
 * and the first entry number and starts the timer; each tick then opens the file, adds one entry
 * and closes it again. The path, entry number and elapsed seconds carry the state from tick to
 * tick.
 */
#include "logs/srtfile.h"

#include "base/pathname.h"
#include "link/uiupdater.h"
#include "logs/flightcontext.h"
#include "logs/flightstatestics.h"
#include "mission/selectplanbackend.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

SrtFile::SrtFile(QObject *parent) : QObject(parent)
{
    m_srtTimer = new QTimer(this);
    connect(m_srtTimer, &QTimer::timeout, this, &SrtFile::MyTimerSlot, Qt::UniqueConnection);
}

SrtFile *SrtFile::getInstance()
{
    static SrtFile *instance = new SrtFile();
    return instance;
}

void SrtFile::generateFile()
{
    m_elapsedSeconds = 0;
    const QString flightId = FlightContext::current()->flightId();
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    // Cleared before the checks, so that after a refused start a timer still running from an
    // earlier flight finds no path and writes nothing.
    m_srtFilePath.clear();
    if (planFolder.isEmpty()) {
        qDebug() << "SRT file will not save. not selected plan";
        return;
    }
    // The flight id names the file: without one it would be a hidden "<plan>/.srt" shared by every
    // flight, and one that is not a plain name would lead out of the plan's folder.
    if (!isSafePathName(flightId)) {
        qDebug() << "SRT file will not save. no flight id";
        return;
    }
    m_srtFilePath = planFolder + QLatin1Char('/') + flightId + QStringLiteral(".srt");
    // An existing file is continued. An entry takes four lines, so the fourth line from the end is
    // the number of the last one: in a file of eight lines, index 4 holds "2" and the next entry
    // gets 3. Text that is no number converts to 0, which gives 1.
    if (QFileInfo::exists(m_srtFilePath)) {
        QFile file(m_srtFilePath);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QStringList lines;
            QTextStream in(&file);
            while (!in.atEnd())
                lines.append(in.readLine());
            file.close();
            qDebug() << "array size====" << lines.size();
            // Fewer than four lines hold no complete entry to continue from.
            m_entryIndex = lines.size() >= 4 ? lines.at(lines.size() - 4).trimmed().toInt() + 1 : 1;
            qDebug() << "i=" << m_entryIndex;
        }
    } else {
        qDebug() << "file does not exist";
        m_entryIndex = 1;
    }
    m_srtTimer->start(1000);
}

// The path and counters stay as they are until the next generateFile.
void SrtFile::stopTimer()
{
    m_srtTimer->stop();
}

void SrtFile::MyTimerSlot()
{
    qDebug() << "n=" << m_srtFilePath;
    if (m_srtFilePath.isEmpty()) {
        qDebug() << "Cant add srt data no plan selected";
        return;
    }
    QFile file(m_srtFilePath);
    // Append puts each entry after the existing ones, and the first tick creates a file that is
    // not there yet.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Text)) {
        qDebug() << "unable to open srt file";
    } else {
        FlightContext *context = FlightContext::current();
        UIUpdater *vehicle = UIUpdater::getInstance();
        const double homeLatitude = context->homeLatitude();
        const double homeLongitude = context->homeLongitude();
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
        qDebug() << "Opened srt file";
        qDebug() << "altitude=" << FlightStatestics::getInstance()->getCurrentFlightAltitude();
        // A QTime covers a single day, so the offset wraps after 86400 seconds. At 3725 seconds
        // the range is "01:02:05,000 --> 01:02:06,000".
        const QTime start = m_startTime.addSecs(m_elapsedSeconds % 86400);
        const QString format = QStringLiteral("hh:mm:ss,zzz");
        QTextStream out(&file);
        // The entry is exactly four lines: number, time range, home, vehicle position.
        // generateFile counts back four lines to find the last number, so a change to the line
        // count must be made there as well.
        out << m_entryIndex << '\n' << Qt::flush;
        out << start.toString(format) << " --> " << start.addSecs(1).toString(format) << '\n' << Qt::flush;
        out << "HOME(" << homeLatitude << ", " << homeLongitude << ") " << now << '\n' << Qt::flush;
        out << "GPS(" << vehicle->getGPSLatitudeValue() << ", " << vehicle->getGPSLongitudeValue() << ", "
            << FlightStatestics::getInstance()->getFlightCurrentAltitude() << ")" << '\n'
            << Qt::flush;
        file.close();
    }
    // Both counters also advance when the file could not be opened: a missed second leaves a gap,
    // and later entries keep their proper time.
    ++m_entryIndex;
    ++m_elapsedSeconds;
}
