#ifndef CHECKFORUUID_H
#define CHECKFORUUID_H

#include <QObject>
#include <QString>

class QNetworkReply;

// The installation's own id, kept in "UIDNo.json" in the working directory across restarts, and
// the station-tracking request that reports it with the locale's country.
class CheckForUUID : public QObject
{
    Q_OBJECT
public:
    static CheckForUUID *getInstance();

    static const QString fileName;

    QString getUID() const { return m_uid; }

public slots:
    QString generateUUID();
    void checkUIDFile();
    void callGCSTrackAPI(QString uid);
    void handleGetGCSTrackResponse(QNetworkReply *reply);

private:
    explicit CheckForUUID(QObject *parent = nullptr);
    Q_DISABLE_COPY(CheckForUUID)
    // False when the file could not be written (the old one is kept) or there is no id to write.
    bool writeUIDFile();

    QString m_uid;
};

#endif // CHECKFORUUID_H
