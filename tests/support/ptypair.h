#pragma once

#include <QString>

// A pseudo-terminal pair for serial-link tests: the test keeps the master side, the code under test
// opens slavePath() with QSerialPort as it would open a real serial device.
class PtyPair
{
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // Creates the pair in raw mode (no echo, no line editing, 8 bits) with a non-blocking master.
    // Any previous pair is closed first.
    bool open();
    // Closes both sides: the peer on the slave side sees a hang-up.
    void close();

    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_error; }

    // Non-blocking master I/O; -1 on error (EAGAIN included), as read(2)/write(2).
    qint64 write(const char* data, qint64 len);
    qint64 read(char* data, qint64 maxLen);

private:
    int m_master = -1;
    // Kept open so the master never reads EIO while no other process or object holds the slave.
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};
