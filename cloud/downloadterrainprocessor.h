/*
 * Declares the processor for terrain downloads. handleAPIResponse sends the bytes to the file and
 * keeps the status in a member, so a listener woken by dataReady finds the status here and the
 * data on disk.
 */
#ifndef DOWNLOADTERRAINPROCESSOR_H
#define DOWNLOADTERRAINPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Terrain file replies, each appended to "terr1.DAT" in the working directory.
class DownloadTerrainProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    DownloadTerrainProcessor();
    ~DownloadTerrainProcessor() override;

    QString getMessage() const { return m_message; }
    void setMessage(const QString &value) { m_message = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_messageKey;
    QString m_message;
    // 0 until a reply with an HTTP status has been handled.
    int m_statusCode = 0;
};

#endif // DOWNLOADTERRAINPROCESSOR_H
