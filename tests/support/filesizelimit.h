#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of the process may grow beyond `bytes`: a write past the limit fails
// as on a full disk (the signal the kernel would raise is ignored). The previous limit and
// signal handler come back when it ends, or at lift().
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
            return;
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_previous;
        tiny.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
        if (!m_active)
            std::signal(SIGXFSZ, m_previousHandler);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit holds; a test that relies on it checks this first.
    bool active() const { return m_active; }
    void lift()
    {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
        m_active = false;
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_active = false;
};

#endif // FILESIZELIMIT_H
