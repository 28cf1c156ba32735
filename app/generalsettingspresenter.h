#ifndef GENERALSETTINGSPRESENTER_H
#define GENERALSETTINGSPRESENTER_H

#include <QObject>
#include <QString>
#include <QStringList>

// What the general settings page shows and how it answers: the four display units (applied to every
// page at once), the pilot's name, id and e-mail, the station password, the theme, speech and the
// telemetry time-out. The values live where they always did (the general settings file, the
// speech switch, the link); the page binds to the properties and calls the members, and every
// action answers through `answered` with a text for the operator.
class GeneralSettingsPresenter : public QObject
{
    Q_OBJECT
    // The pickers' texts, in unit index order (the stored names).
    Q_PROPERTY(QStringList distanceUnits READ distanceUnits CONSTANT)
    Q_PROPERTY(QStringList areaUnits READ areaUnits CONSTANT)
    Q_PROPERTY(QStringList speedUnits READ speedUnits CONSTANT)
    Q_PROPERTY(QStringList temperatureUnits READ temperatureUnits CONSTANT)
    Q_PROPERTY(QStringList themes READ themes CONSTANT)
    Q_PROPERTY(int distanceUnit READ distanceUnit NOTIFY settingsChanged)
    Q_PROPERTY(int areaUnit READ areaUnit NOTIFY settingsChanged)
    Q_PROPERTY(int speedUnit READ speedUnit NOTIFY settingsChanged)
    Q_PROPERTY(int temperatureUnit READ temperatureUnit NOTIFY settingsChanged)
    Q_PROPERTY(QString pilotName READ pilotName NOTIFY settingsChanged)
    Q_PROPERTY(QString pilotId READ pilotId NOTIFY settingsChanged)
    Q_PROPERTY(QString pilotEmail READ pilotEmail NOTIFY settingsChanged)
    Q_PROPERTY(int theme READ theme NOTIFY settingsChanged)
    Q_PROPERTY(bool speechOn READ speechOn NOTIFY settingsChanged)
    Q_PROPERTY(int telemetryTimeout READ telemetryTimeout NOTIFY settingsChanged)
    Q_PROPERTY(QString timeoutRange READ timeoutRange CONSTANT)
    Q_PROPERTY(QString message READ message NOTIFY answered)
    Q_PROPERTY(bool failure READ failure NOTIFY answered)

public:
    // The range of the telemetry time-out the page offers, in seconds.
    static constexpr int kMinTimeoutSeconds = 1;
    static constexpr int kMaxTimeoutSeconds = 180;
    // The link's own time-out, kept while the file holds none from this page (the default file's
    // 5000 is no value the page offers).
    static constexpr int kLinkTimeoutSeconds = 10;
    // Theme numbers of the general settings file: 1 is the light table, any other the second one.
    static constexpr int kLightTheme = 1;
    static constexpr int kSecondTheme = 0;

    explicit GeneralSettingsPresenter(QObject *parent = nullptr);

    QStringList distanceUnits() const;
    QStringList areaUnits() const;
    QStringList speedUnits() const;
    QStringList temperatureUnits() const;
    QStringList themes() const;
    int distanceUnit() const;
    int areaUnit() const;
    int speedUnit() const;
    int temperatureUnit() const;
    QString pilotName() const { return m_pilotName; }
    QString pilotId() const { return m_pilotId; }
    QString pilotEmail() const { return m_pilotEmail; }
    int theme() const { return m_theme; }
    bool speechOn() const;
    int telemetryTimeout() const { return m_telemetryTimeout; }
    QString timeoutRange() const;
    QString message() const { return m_message; }
    bool failure() const { return m_failure; }

    // Reads everything anew from where it is kept.
    Q_INVOKABLE void reload();
    // Stores the four unit indexes and applies them to every page; false (and nothing stored) for
    // an index outside its picker.
    Q_INVOKABLE bool setUnits(int distance, int area, int speed, int temperature);
    Q_INVOKABLE bool savePilot(const QString &name, const QString &id, const QString &email);
    // The current password must match the stored digest; the new one is typed twice.
    Q_INVOKABLE bool changePassword(const QString &current, const QString &next, const QString &confirm);
    // Index into `themes`; the station starts with it next time.
    Q_INVOKABLE bool setTheme(int index);
    Q_INVOKABLE void setSpeechOn(bool on);
    // Seconds as typed, 1 to 180; the link uses it from its next heartbeat on.
    Q_INVOKABLE bool setTelemetryTimeout(const QString &text);

    // The stored time-out when it is one the page offers, else the link's own.
    static int storedTelemetryTimeout();
    // Start-up: the link takes the stored time-out.
    static void applyStoredTelemetryTimeout();

signals:
    void settingsChanged();
    void answered(bool ok, const QString &text);

private:
    bool answer(bool ok, const QString &text);
    // Rewrites element 0 of the file with these units and the stored digest and pilot values.
    bool storePositionZero(int distance, int area, int speed, int temperature, const QString &digest,
                           const QString &name, const QString &id, const QString &email);

    QString m_pilotName;
    QString m_pilotId;
    QString m_pilotEmail;
    int m_theme = 0;
    int m_telemetryTimeout = kLinkTimeoutSeconds;
    QString m_message;
    bool m_failure = false;
};

#endif // GENERALSETTINGSPRESENTER_H
