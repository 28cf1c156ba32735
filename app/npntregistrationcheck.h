#ifndef NPNTREGISTRATIONCHECK_H
#define NPNTREGISTRATIONCHECK_H

#include <QObject>
#include <QString>

// The enrolment's registration check in a station built with the NPNT path: once a vehicle's
// drone id is known after the link opened, the check of the request layer runs for it (it asks
// the vehicle for the id once more and goes on from that answer), and its outcome is kept here
// for the enrolment page, which can also run it again.
class NpntRegistrationCheck : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int outcome READ outcome NOTIFY outcomeChanged)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY outcomeChanged)
public:
    enum Outcome {
        NotChecked,
        NotSignedIn,
        NoVehicle,
        Checking,
        Registered,
        NeedsEnrolment,
        NotOwned,
        Failed
    };
    Q_ENUM(Outcome)

    static NpntRegistrationCheck *getInstance();

    // Follows the link and the request layer; called once at start-up of an NPNT station.
    void install();

    int outcome() const { return m_outcome; }
    // The operator's text of the outcome; empty before any check.
    QString outcomeText() const;
    // Runs the check now; false, with the outcome saying why, when there is no vehicle or no
    // sign-in.
    Q_INVOKABLE bool checkNow();

signals:
    void outcomeChanged();

private:
    explicit NpntRegistrationCheck(QObject *parent = nullptr);
    void linkOpened();
    void droneIdKnown(const QString &droneId);
    void setOutcome(Outcome outcome, const QString &reason = QString());
    bool start();

    // Armed by each link open, fired by the first drone id that follows.
    bool m_armed = false;
    bool m_installed = false;
    int m_outcome = NotChecked;
    QString m_reason;
};

#endif // NPNTREGISTRATIONCHECK_H
