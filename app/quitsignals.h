#ifndef QUITSIGNALS_H
#define QUITSIGNALS_H

#include <QObject>

class QSocketNotifier;

// Ends the station through its event loop on SIGINT (Ctrl+C in its terminal), SIGTERM (a
// shutdown, `kill`) and SIGHUP (its terminal closed), as closing its window does: pages,
// presenters and the files they keep open are closed and saved on the way out. A second signal
// while that runs ends the process at once.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; call once, after the application object exists.
    static bool install();

private:
    explicit QuitSignals(int readFd, QObject *parent = nullptr);
    void readSignal();

    int m_readFd;
    QSocketNotifier *m_notifier;
};

#endif // QUITSIGNALS_H
