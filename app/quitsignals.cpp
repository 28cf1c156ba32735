/*
 * Turns a signal into an ordinary event. The handler writes the signal's number as one byte into a
 * socket pair; a notifier on the other end makes the event loop call readSignal, which quits the
 * application. install makes the pair and the notifier before it sets the handlers, so a signal
 * arriving at once finds its way prepared.
 */
#include "app/quitsignals.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Stays -1 until install has made the pair; from then on a further install returns true without
// doing anything.
int g_writeFd = -1;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: only write(2) and sigaction(2). The event loop does the rest.
void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeFd >= 0) {
        const ssize_t written = ::write(g_writeFd, &byte, 1);
        (void)written;
    }
    // The next one of these ends the process the default way, should the close hang.
    for (int s : kSignals) {
        struct sigaction plain = {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        ::sigaction(s, &plain, nullptr);
    }
}

QString signalName(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(number);
    }
}

} // namespace

QuitSignals::QuitSignals(int readFd, QObject *parent)
    : QObject(parent), m_readFd(readFd), m_notifier(new QSocketNotifier(readFd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
}

bool QuitSignals::install()
{
    if (g_writeFd >= 0)
        return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        qWarning() << "QuitSignals: no socket pair, SIGINT and SIGTERM end the station unsaved";
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    g_writeFd = fds[1];
    new QuitSignals(fds[0], QCoreApplication::instance());
    for (int s : kSignals) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // Lets system calls that the signal interrupts resume where the system supports it,
        // instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(s, &action, nullptr);
    }
    return true;
}

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    // The descriptor is non-blocking, so a wake-up with nothing to read returns here instead of
    // stalling the event loop.
    if (::read(m_readFd, &byte, 1) != 1)
        return;
    qInfo().noquote() << "QuitSignals:" << signalName(byte) << "received, closing the station";
    QCoreApplication::quit();
}
