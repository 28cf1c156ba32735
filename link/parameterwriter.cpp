/*
 * Takes each accepted write through send, wait and answer. write() files the value under its
 * parameter name and calls send(), which counts the try and arms that entry's single-shot timer. A
 * matching echo in onParamValue() confirms the write; a different value there, or silence ending
 * in onTimeout(), sends again while tries remain and otherwise goes to fail(). Confirmation and
 * failure both pass through finish(), which removes the entry, so anything still needed from it
 * must be copied before that call.
 */
#include "link/parameterwriter.h"

#include "link/handlemavlinkresponse.h"
#include "link/linklogging.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/readdatabase.h"

#include <QStringList>
#include <QTimer>
#include <cmath>

namespace {

// PARAM_SET carries at most 16 name bytes; a longer name could never be echoed back.
constexpr int kMaxNameLength = 16;

} // namespace

ParameterWriter::ParameterWriter(QObject *parent) : QObject(parent)
{
    MySerialPort *link = MySerialPort::getInstance();
    connect(link, &MySerialPort::paramUpdated, this, &ParameterWriter::onParamValue);
    // A reopen after a radio gap is the same vehicle: its pending writes go on being tried.
    connect(link, &MySerialPort::serialPortConnected, this, [this, link] {
        if (!link->isReconnecting())
            abandonAll(tr("a new connection opened before the vehicle answered"));
    });
}

void ParameterWriter::abandonAll(const QString &reason)
{
    if (m_pending.isEmpty())
        return;
    QStringList names;
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        it->timer->stop();
        it->timer->deleteLater();
        names.append(it.key());
    }
    // The map is emptied before any signal goes out, so a slot that asks isPending() or calls
    // write() again meets the final state and gets a fresh entry.
    m_pending.clear();
    // QHash iterates in no fixed order; sorting makes the message and the signals come in name
    // order.
    names.sort();
    m_lastText = tr("%1 not written: %2").arg(names.join(QStringLiteral(", ")), reason);
    m_lastFailed = true;
    qCWarning(lcLink).noquote() << "ParameterWriter:" << m_lastText;
    for (const QString &name : qAsConst(names))
        emit writeFailed(name, reason);
    emit changed();
}

ParameterWriter *ParameterWriter::getInstance()
{
    static ParameterWriter *instance = new ParameterWriter();
    return instance;
}

void ParameterWriter::setRetry(int intervalMs, int attempts)
{
    // A change reaches writes already pending: the interval at their next send, the number of
    // tries at their next answer or time-out.
    m_retryMs = qMax(1, intervalMs);
    m_attempts = qMax(1, attempts);
}

bool ParameterWriter::sameValue(float written, float echoed)
{
    if (written == echoed)
        return true;
    // A float sent and read back may come back through a double on the vehicle's side.
    const float scale = std::max(1.0f, std::max(std::fabs(written), std::fabs(echoed)));
    // The tolerance is relative above magnitude 1 and a flat 1e-6 below it: 1000 accepts a
    // difference of about 0.001, and 0.0000005 equals 0. A NaN echo fails both comparisons.
    return std::fabs(written - echoed) <= scale * 1e-6f;
}

QString ParameterWriter::statusText() const
{
    // Pending writes hide the last outcome, which shows again once the map is empty.
    if (!m_pending.isEmpty())
        return m_pending.size() == 1 ? tr("Writing %1…").arg(m_pending.constBegin().key())
                                     : tr("Writing %1 parameters…").arg(m_pending.size());
    return m_lastText;
}

void ParameterWriter::write(const QString &name, float value)
{
    if (name.isEmpty() || name.size() > kMaxNameLength) {
        m_lastText = tr("%1 not written: not a parameter name").arg(name);
        m_lastFailed = true;
        emit writeFailed(name, tr("not a parameter name"));
        emit changed();
        return;
    }
    // NaN differs even from itself, so its echo could never confirm the write. As with a bad name,
    // an earlier pending write of this name goes on undisturbed.
    if (!std::isfinite(value)) {
        m_lastText = tr("%1 not written: not a number").arg(name);
        m_lastFailed = true;
        emit writeFailed(name, tr("not a number"));
        emit changed();
        return;
    }
    auto it = m_pending.find(name);
    if (it == m_pending.end()) {
        Pending pending;
        // Must be read before updateValueInDatabase() below overwrites the cache. Later writes to
        // a name still pending keep this first value, so a failure goes back to the state before
        // the whole series.
        pending.before = ReadDatabase::cachedValue(name);
        pending.timer = new QTimer(this);
        pending.timer->setSingleShot(true);
        // The name is captured by copy and looked up again on time-out, because a reference into
        // the hash may not survive other inserts.
        connect(pending.timer, &QTimer::timeout, this, [this, name] { onTimeout(name); });
        it = m_pending.insert(name, pending);
    } else {
        // Writing 5 and then 7 before an answer moves 5 to this list: a late echo of 5 is then
        // ignored while 7 is awaited with a full set of tries.
        it->superseded.append(it->value);
        it->echoed.reset();
    }
    it->value = value;
    it->attempts = 0;
    ReadDatabase accessor;
    accessor.updateValueInDatabase(name, value);
    send(name, *it);
    emit changed();
}

void ParameterWriter::send(const QString &name, Pending &pending)
{
    ++pending.attempts;
    MavlinkAdapter::getInstance()->sendMavlinkMessage(name, pending.value, 0);
    // Starting a running timer restarts it, so a resend triggered by an answer also gets the whole
    // interval.
    pending.timer->start(m_retryMs);
}

void ParameterWriter::onParamValue(const QString &name, float value)
{
    auto it = m_pending.find(name);
    if (it == m_pending.end())
        return;
    if (sameValue(it->value, value)) {
        // Copied because finish() erases the entry the iterator points to.
        const float written = it->value;
        finish(name);
        m_lastText = tr("%1 written").arg(name);
        m_lastFailed = false;
        qCDebug(lcLink) << "ParameterWriter:" << name << "confirmed" << written;
        emit writeConfirmed(name, written);
        emit changed();
        return;
    }
    // Checked after the current value, so writing 5, 7 and 5 again is still confirmed by an echo
    // of 5. A match here costs no try and leaves the timer running.
    for (float earlier : qAsConst(it->superseded)) {
        if (sameValue(earlier, value))
            return;
    }
    // The vehicle holds another value (a refusal, or a stream value that crossed the write): the
    // write is tried again, and the value the vehicle reported is what remains if it never takes.
    it->echoed = value;
    // With four tries, the first three differing answers each cause an immediate resend and the
    // fourth ends the write.
    if (it->attempts >= m_attempts) {
        fail(name, tr("the vehicle kept %1").arg(QString::number(double(value), 'g', 6)));
        return;
    }
    send(name, *it);
}

void ParameterWriter::onTimeout(const QString &name)
{
    auto it = m_pending.find(name);
    if (it == m_pending.end())
        return;
    // With the default timing a silent vehicle gets sends at 0, 1500, 3000 and 4500 ms, and the
    // write fails at 6000 ms.
    if (it->attempts < m_attempts) {
        send(name, *it);
        return;
    }
    if (it->echoed)
        fail(name, tr("the vehicle kept %1").arg(QString::number(double(*it->echoed), 'g', 6)));
    else
        fail(name, tr("no answer from the vehicle after %1 tries").arg(it->attempts));
}

void ParameterWriter::fail(const QString &name, const QString &reason)
{
    auto it = m_pending.find(name);
    if (it == m_pending.end())
        return;
    // The station's copy shows what the vehicle holds, not the value that never arrived.
    const std::optional<float> holds = it->echoed ? it->echoed : it->before;
    // The value to restore was copied out above, as the entry ends here. The cache is put right
    // before the signals, so a slot reading it back sees the restored value.
    finish(name);
    if (holds) {
        ReadDatabase accessor;
        accessor.updateValueInDatabase(name, *holds);
    }
    m_lastText = tr("%1 not written: %2").arg(name, reason);
    m_lastFailed = true;
    qCWarning(lcLink).noquote() << "ParameterWriter:" << m_lastText;
    HandleMavlinkResponse::getInstance()->addStationMessage(m_lastText);
    emit writeFailed(name, reason);
    emit changed();
}

void ParameterWriter::finish(const QString &name)
{
    auto it = m_pending.find(name);
    if (it == m_pending.end())
        return;
    it->timer->stop();
    // On a time-out this timer is still emitting, and the name in use belongs to the lambda
    // connected to it; deleting it at once would pull both away from the running call.
    it->timer->deleteLater();
    m_pending.erase(it);
}
