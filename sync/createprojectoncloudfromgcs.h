#ifndef CREATEPROJECTONCLOUDFROMGCS_H
#define CREATEPROJECTONCLOUDFROMGCS_H

#include <QJsonObject>
#include <QObject>
#include <QString>

class FileOpenWrapper;
class QNetworkReply;

// Puts the current plan on the cloud: one JSON document of the project's settings and the plan's
// files, map snapshot and team, posted as a new project or as the new version of a team plan.
class CreateProjectOnCloudFromGCS : public QObject
{
    Q_OBJECT
public:
    static CreateProjectOnCloudFromGCS *getInstance();

    // Builds the document of the current plan and uploads it. `filepath` goes to the statistics
    // reader, which reads the current plan's file whatever it is given.
    Q_INVOKABLE void readCreatedProjectData(QString filepath);
    // The document of the current plan, as readCreatedProjectData uploads it.
    QJsonObject buildProjectDocument(const QString &filepath);
    // Sends `data` when signed in to the cloud; nothing otherwise.
    Q_INVOKABLE void getCreatedProjectData(QJsonObject data);
    Q_INVOKABLE int getResponceCode() const { return m_responseCode; }

public slots:
    void handleCreateProjectOnCloudResponse(QNetworkReply *reply);

signals:
    // The last upload reply was not a 200 or 201.
    void resCodeRecd();
    // The last upload reply was a 200 or 201.
    void projectUploaded();

private:
    explicit CreateProjectOnCloudFromGCS(QObject *parent = nullptr);
    Q_DISABLE_COPY(CreateProjectOnCloudFromGCS)

    FileOpenWrapper *m_reader;
    int m_responseCode = 0;
};

#endif // CREATEPROJECTONCLOUDFROMGCS_H
