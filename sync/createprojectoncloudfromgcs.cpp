#include "sync/createprojectoncloudfromgcs.h"

#include "base/cloudrequest.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "mission/missionstatistics.h"
#include "mission/selectplanbackend.h"
#include "project/fileopenwrapper.h"
#include "sync/readteams.h"
#include "sync/teammodehelper.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

CreateProjectOnCloudFromGCS *CreateProjectOnCloudFromGCS::getInstance()
{
    static CreateProjectOnCloudFromGCS *instance = nullptr;
    if (!instance)
        instance = new CreateProjectOnCloudFromGCS();
    return instance;
}

CreateProjectOnCloudFromGCS::CreateProjectOnCloudFromGCS(QObject *parent)
    : QObject(parent)
    , m_reader(new FileOpenWrapper(this))
{
}

void CreateProjectOnCloudFromGCS::readCreatedProjectData(QString filepath)
{
    getCreatedProjectData(buildProjectDocument(filepath));
}

QJsonObject CreateProjectOnCloudFromGCS::buildProjectDocument(const QString &filepath)
{
    QJsonObject document;
    const QString plan = SelectPlanBackend::getInstance()->getPlanName();
    const int slash = plan.lastIndexOf(QLatin1Char('/'));
    const QString project = slash < 0 ? plan : plan.left(slash);

    m_reader->m_generalSettingsObject = QJsonObject();
    m_reader->readGeneralSettingsFile(project + QStringLiteral("/GeneralProjectSettings.json"));
    m_reader->m_planConfigObject = QJsonObject();
    m_reader->readPlanConfigFile(plan + QStringLiteral("/planConfiguration.json"));
    m_reader->m_corridorObject = QJsonObject();
    m_reader->readCorridorFile(plan + QStringLiteral("/Corridor.json"));

    m_reader->readFileName(plan + QStringLiteral("/Mission.json"));
    m_reader->m_missionObject = QJsonObject();
    m_reader->m_missionItemArray = QJsonArray();
    m_reader->readJsonFile();

    const auto readFence = [this](const QString &path) {
        m_reader->readGeofenceFileName(path);
        m_reader->m_geofenceObject = QJsonObject();
        m_reader->m_geofenceItemArray = QJsonArray();
        m_reader->readGeofenceJsonFile();
        return m_reader->m_geofenceObject;
    };
    document.insert(QStringLiteral("geofence"), readFence(plan + QStringLiteral("/Geofence.json")));
    // A plan without a DGCA fence sends its geofence under both keys.
    const QString dgcaFence = plan + QStringLiteral("/DGCAfence.json");
    document.insert(QStringLiteral("dgcafence"),
                    readFence(QFileInfo::exists(dgcaFence) ? dgcaFence : plan + QStringLiteral("/Geofence.json")));

    MissionStatistics *statistics = MissionStatistics::getInstance();
    // A plan without statistics must not send the previous plan's.
    statistics->m_statisticsFileObject = QJsonObject();
    statistics->readMissionStatistics(filepath);

    QByteArray snapshot;
    QFile image(plan + QStringLiteral("/Assets/planMap.png"));
    if (image.open(QIODevice::ReadOnly)) {
        snapshot = image.readAll();
        image.close();
    }
    const QJsonObject imageObject{{QStringLiteral("filename"), QStringLiteral("map.png")},
                                  {QStringLiteral("imagebase64"), QString::fromLatin1(snapshot.toBase64())}};

    document.insert(QStringLiteral("generalProjectSettings"), m_reader->m_generalSettingsObject);
    document.insert(QStringLiteral("planConfiguration"), m_reader->m_planConfigObject);
    document.insert(QStringLiteral("mission"), m_reader->m_missionObject);
    document.insert(QStringLiteral("missionStatistics"), statistics->m_statisticsFileObject);
    const QString teamId = TeamModeHelper::getInstance()->getTeamIDByName(ReadTeams::getInstance()->getTeamName());
    document.insert(QStringLiteral("team_id"), teamId.isNull() ? QString(QLatin1String("")) : teamId);
    if (!m_reader->m_corridorObject.isEmpty())
        document.insert(QStringLiteral("corridor"), m_reader->m_corridorObject);
    document.insert(QStringLiteral("image"), QJsonObject{{QStringLiteral("imagedata"), imageObject}});
    return document;
}

void CreateProjectOnCloudFromGCS::getCreatedProjectData(QJsonObject data)
{
    if (!TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus())
        return;
    ServerConfiguration *config = ServerConfiguration::getInstance();
    const int existing = SelectPlanBackend::getInstance()->getNewProjectFlag();
    const QString target = existing == 0 ? config->getCreateProjectUrl() : config->getEditTeamPlanUrl();
    qDebug() << "targateUlr : " << target;
    qDebug() << "is existing project=" << existing;

    QNetworkRequest request = config->cloudRequest(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->post(request, QJsonDocument(data).toJson(QJsonDocument::Indented)),
                          this, &CreateProjectOnCloudFromGCS::handleCreateProjectOnCloudResponse);
}

void CreateProjectOnCloudFromGCS::handleCreateProjectOnCloudResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    m_responseCode = CloudRequest::status(reply);
    const bool transferOk = reply->error() == QNetworkReply::NoError;
    qDebug() << "project creation api responce =" << body.size() << "bytes, status" << m_responseCode;
    // A transfer cut short may still carry the status of its headers: it is not a success.
    if ((m_responseCode == 200 || m_responseCode == 201) && transferOk) {
        emit projectUploaded();
        return;
    }
    qDebug() << "resCodeRecd signal emiited----------";
    emit resCodeRecd();
}
