/*
 * Opens a pseudo-terminal whose slave end behaves like a raw serial line and keeps both
 * descriptors until close. A test exchanges bytes through the master, while other code reaches the
 * slave by its path.
 */
#include "ptypair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::~PtyPair()
{
    close();
}

bool PtyPair::open()
{
    close();
    m_error.clear();
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        m_error = QStringLiteral("PtyPair: openpty failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct termios tio;
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        // A blocking read on the slave waits for at least one byte and has no timeout.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    const int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Members change only after openpty succeeds, so a failed open leaves the object closed.
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

void PtyPair::close()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    m_slavePath.clear();
}

qint64 PtyPair::write(const char* data, qint64 len)
{
    if (m_master < 0)
        return -1;
    ssize_t n;
    do {
        // A signal restarts the call; a short write returns its smaller count.
        n = ::write(m_master, data, size_t(len));
    } while (n < 0 && errno == EINTR);
    return n;
}

qint64 PtyPair::read(char* data, qint64 maxLen)
{
    if (m_master < 0)
        return -1;
    ssize_t n;
    do {
        n = ::read(m_master, data, size_t(maxLen));
    } while (n < 0 && errno == EINTR);
    return n;
}
