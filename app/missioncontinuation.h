#ifndef MISSIONCONTINUATION_H
#define MISSIONCONTINUATION_H

#include <QObject>
#include <QString>

// The offer to continue a survey, spraying or corridor mission the vehicle broke off (it returned,
// landed or loitered part-way): from a take-off over the plan row nearest to where it stopped, then
// the rest of the mission. Live, the link builds the continuation at the break-off; after a
// restart, the plan's "ResumeMission.json" holds it, and a page that offers saved continuations
// (the plan view) offers it once that plan is open. The operator continues (the continuation goes
// to the vehicle instead of the plan on screen), puts it off, or discards the saved one.
class MissionContinuation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
    // The offer comes from the plan's resume file, not from a break-off of this run.
    Q_PROPERTY(bool fromFile READ fromFile NOTIFY changed)
    Q_PROPERTY(double resumeLatitude READ resumeLatitude NOTIFY changed)
    Q_PROPERTY(double resumeLongitude READ resumeLongitude NOTIFY changed)
    // Items of the broken-off mission still to fly; -1 when the offer comes from a file.
    Q_PROPERTY(int remainingItems READ remainingItems NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY answered)
    // Whether the page also offers what the current plan's resume file keeps.
    Q_PROPERTY(bool offersSavedFile READ offersSavedFile WRITE setOffersSavedFile NOTIFY changed)

public:
    explicit MissionContinuation(QObject *parent = nullptr);

    bool offered() const { return m_live || m_fromFile; }
    bool fromFile() const { return !m_live && m_fromFile; }
    double resumeLatitude() const { return m_resumeLatitude; }
    double resumeLongitude() const { return m_resumeLongitude; }
    int remainingItems() const { return m_remainingItems; }
    QString text() const;
    bool uploading() const { return m_uploading; }
    QString message() const { return m_message; }
    bool offersSavedFile() const { return m_offersSavedFile; }
    void setOffersSavedFile(bool on);

    // Sends the continuation to the vehicle; the end (accepted, or failed and why) answers.
    Q_INVOKABLE bool continueMission();
    // Not now: a live continuation is declined (the vehicle holds the mission it flew); a saved one
    // is no longer offered until its plan is opened again. The resume file stays.
    Q_INVOKABLE void later();
    // Removes the current plan's resume file: it is offered no more.
    Q_INVOKABLE bool discard();
    // Reads the offer afresh (the link's continuation and the current plan's resume file).
    Q_INVOKABLE void refresh();

    // "ResumeMission.json" of the current plan; empty when no plan is open.
    static QString resumeFile();

signals:
    void changed();
    void answered(bool ok, const QString &text);

private:
    bool answer(bool ok, const QString &text);
    void uploadAccepted();
    void uploadFailed(const QString &text);

    bool m_offersSavedFile = false;
    bool m_live = false;
    bool m_fromFile = false;
    // The file of the plan the operator put off; not offered again until another plan opens.
    QString m_putOff;
    double m_resumeLatitude = 0;
    double m_resumeLongitude = 0;
    int m_remainingItems = -1;
    bool m_uploading = false;
    QString m_message;
};

#endif // MISSIONCONTINUATION_H
