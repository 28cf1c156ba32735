#ifndef ONBOARDLOGENTRY_H
#define ONBOARDLOGENTRY_H

#include <QDateTime>
#include <QObject>
#include <QString>

// One log of the vehicle's on-board list, as the log page shows it. The controller sets every
// field; each set emits its notify signal, also when the value stays the same.
class OnboardLogEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint id READ id CONSTANT)
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(uint size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QString sizeStr READ sizeStr NOTIFY sizeChanged)
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // The form QML creates: id 0, nothing received, empty status.
    OnboardLogEntry();
    OnboardLogEntry(uint logId, const QDateTime &time, uint size, bool received);

    uint id() const { return m_id; }
    QDateTime time() const { return m_time; }
    uint size() const { return m_size; }
    QString sizeStr() const;
    bool received() const { return m_received; }
    bool selected() const { return m_selected; }
    QString status() const { return m_status; }

    void setTime(const QDateTime &time);
    void setSize(uint size);
    void setReceived(bool received);
    void setSelected(bool selected);
    void setStatus(const QString &status);

    // "1023", "1.0kB", "1.5MB", ... in the default locale.
    static QString formatByteSize(quint64 bytes);

signals:
    void idChanged();
    void timeChanged();
    void sizeChanged();
    void receivedChanged();
    void selectedChanged();
    void statusChanged();

private:
    uint m_id = 0;
    QDateTime m_time;
    uint m_size = 0;
    bool m_received = false;
    bool m_selected = false;
    QString m_status;
};

#endif // ONBOARDLOGENTRY_H
