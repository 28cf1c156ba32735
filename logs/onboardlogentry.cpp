/*
 * Keeps the data of one log and turns its byte count into short display text. The setters store a
 * value and then emit, so a slot that reads the getter sees the new value. The size text is not
 * stored: sizeStr builds it from m_size at each read, which is why sizeChanged covers both
 * properties.
 */
#include "logs/onboardlogentry.h"

#include <QLocale>

OnboardLogEntry::OnboardLogEntry() : QObject(nullptr) {}

OnboardLogEntry::OnboardLogEntry(uint logId, const QDateTime &time, uint size, bool received)
    : QObject(nullptr), m_id(logId), m_time(time), m_size(size), m_received(received), m_status(tr("Pending"))
{
}

QString OnboardLogEntry::sizeStr() const
{
    return formatByteSize(m_size);
}

void OnboardLogEntry::setTime(const QDateTime &time)
{
    m_time = time;
    emit timeChanged();
}

void OnboardLogEntry::setSize(uint size)
{
    m_size = size;
    emit sizeChanged();
}

void OnboardLogEntry::setReceived(bool received)
{
    m_received = received;
    emit receivedChanged();
}

void OnboardLogEntry::setSelected(bool selected)
{
    m_selected = selected;
    emit selectedChanged();
}

void OnboardLogEntry::setStatus(const QString &status)
{
    m_status = status;
    emit statusChanged();
}

QString OnboardLogEntry::formatByteSize(quint64 bytes)
{
    // Built on the first call and kept, so the number format stays that of the default locale at
    // that moment.
    static const QLocale locale;
    const double kib = 1024.0;
    if (bytes < 1024)
        return locale.toString(bytes);
    if (bytes < 1024ull * 1024)
        return locale.toString(double(bytes) / kib, 'f', 1) + QStringLiteral("kB");
    if (bytes < 1024ull * 1024 * 1024)
        return locale.toString(double(bytes) / (kib * kib), 'f', 1) + QStringLiteral("MB");
    // The ull suffix makes the product 64-bit; 1024 to the fourth power does not fit in 32 bits.
    if (bytes < 1024ull * 1024 * 1024 * 1024)
        return locale.toString(double(bytes) / (kib * kib * kib), 'f', 1) + QStringLiteral("GB");
    return locale.toString(double(bytes) / (kib * kib * kib * kib), 'f', 1) + QStringLiteral("TB");
}
