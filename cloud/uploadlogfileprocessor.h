/*
 * Keeps the HTTP status of a finished log upload and signals dataReady once the reply is handled;
 * a 302 is stored too but raises no signal, so a listener hears nothing of it.
 */
#ifndef UPLOADLOGFILEPROCESSOR_H
#define UPLOADLOGFILEPROCESSOR_H

#include "cloud/apiprocessor.h"

#include <QObject>
#include <QString>

// Reply of a log upload; announced with an empty name.
class uploadLogFileProcessor : public QObject, public APIProcessor
{
    Q_OBJECT
public:
    uploadLogFileProcessor();
    ~uploadLogFileProcessor() override;

    int getStatusCode() const { return m_statusCode; }
    void setStatusCode(int value) { m_statusCode = value; }

signals:
    void dataReady(QString apiString) override;

public slots:
    void handleAPIResponse(QNetworkReply *reply) override;

private:
    int m_statusCode = 0;
};

#endif // UPLOADLOGFILEPROCESSOR_H
