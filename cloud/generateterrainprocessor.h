#ifndef GENERATETERRAINPROCESSOR_H
#define GENERATETERRAINPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of the terrain generation: the whole body is the link of the archive.
class GenerateTerrainProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    GenerateTerrainProcessor();
    ~GenerateTerrainProcessor() override;

    bool isLinkReceived() const { return m_linkReceived; }
    void setLinkReceived(bool value) { m_linkReceived = value; }
    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }
    QString getLink() const { return m_link; }
    void setLink(const QString &value) { m_link = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    QString m_messageKey;
    bool m_linkReceived = false; // true only while the last reply was 200
    int m_statusCode = 0;
    QString m_link;
};

#endif // GENERATETERRAINPROCESSOR_H
