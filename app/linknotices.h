#ifndef LINKNOTICES_H
#define LINKNOTICES_H

#include <QObject>
#include <QString>

// What the main window tells the operator about the link whatever page is shown: the vehicle
// rebooting at the operator's request (and back after it), the communication lost and back, and a
// firmware checksum failure the vehicle reported. Each notice also goes to the Status Log.
class LinkNotices : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int kind READ kind NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // Shown until dismissed or replaced; the others go by themselves after a while.
    Q_PROPERTY(bool lasting READ lasting NOTIFY changed)

public:
    enum Kind { None, Rebooting, BackAfterReboot, CommunicationLost, CommunicationBack, ChecksumFailed };
    Q_ENUM(Kind)

    explicit LinkNotices(QObject *parent = nullptr);

    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    bool lasting() const { return m_kind == Rebooting || m_kind == CommunicationLost || m_kind == ChecksumFailed; }

    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    void show(Kind kind, const QString &text);

    int m_kind = None;
    QString m_text;
    // A reboot asked by the operator is under way: the next successful open ends it.
    bool m_rebooting = false;
};

#endif // LINKNOTICES_H
