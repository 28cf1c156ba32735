#ifndef PARAMETERWRITER_H
#define PARAMETERWRITER_H

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

// Every parameter write of the station goes through here. A write is pending until the vehicle's
// PARAM_VALUE echoes the value; without an echo, or with another value, PARAM_SET is sent again,
// and after the last try the write fails with the reason, the station's copy goes back to what the
// vehicle holds, and the Status Log says so. Pages bind to the pending count and the last outcome.
class ParameterWriter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool lastFailed READ lastFailed NOTIFY changed)

public:
    static constexpr int kDefaultRetryMs = 1500;
    static constexpr int kDefaultAttempts = 4;

    explicit ParameterWriter(QObject *parent = nullptr);
    static ParameterWriter *getInstance();

    // PARAM_SET (type 0) and the value into the station's copy, so a page reading it back shows it
    // while it is pending.
    void write(const QString &name, float value);

    Q_INVOKABLE bool isPending(const QString &name) const { return m_pending.contains(name); }
    int pendingCount() const { return m_pending.size(); }
    // "Writing 2 parameters…", "RTL_ALT written", "RTL_ALT not written: …", or empty.
    QString statusText() const;
    bool lastFailed() const { return m_lastFailed; }

    // Drops every pending write without touching the station's copy: the parameter list they were
    // written to is gone (a new connection). The status says why.
    void abandonAll(const QString &reason);

    // Time each try waits for the echo, and how many tries in all; tests shorten them.
    void setRetry(int intervalMs, int attempts);

    // Whether an echoed value is the one written: the vehicle stores a float (or a whole number for
    // an integer parameter, which then differs and is reported).
    static bool sameValue(float written, float echoed);

signals:
    void changed();
    void writeConfirmed(const QString &name, float value);
    void writeFailed(const QString &name, const QString &reason);

private:
    struct Pending
    {
        float value = 0;
        // Values of earlier writes of the name still on their way: their echoes are not an answer.
        QList<float> superseded;
        std::optional<float> before;   // the station's copy before the write
        std::optional<float> echoed;   // the last other value the vehicle reported
        int attempts = 0;
        QTimer *timer = nullptr;
    };

    void send(const QString &name, Pending &pending);
    void onParamValue(const QString &name, float value);
    void onTimeout(const QString &name);
    void fail(const QString &name, const QString &reason);
    void finish(const QString &name);

    QHash<QString, Pending> m_pending;
    QString m_lastText;
    bool m_lastFailed = false;
    int m_retryMs = kDefaultRetryMs;
    int m_attempts = kDefaultAttempts;
};

#endif // PARAMETERWRITER_H
