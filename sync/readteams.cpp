/*
 * Keeps the signed-in user's teams and plans and the team currently chosen. callApi requests the
 * user details, handleUserDetailsResponse stores them, and read_json rebuilds the team and plan
 * lists from them. While m_isInitialSetup is 0, read_json also picks a team; switchTeam picks one
 * on request and clears the local project folders first. Choosing a team ends in updateTeamName,
 * which looks up the manager flag, announces the team and asks for a project sync when signed in
 * and online.
 */
#include "sync/readteams.h"

#include "base/cloudrequest.h"
#include "base/pathname.h"
#include "cloud/serverconfiguration.h"
#include "cloud/talvoraaccounthandler.h"
#include "project/projectstructure.h"
#include "sync/teammodehelper.h"
#include "sync/teamplans.h"
#include "sync/teamsenvironment.h"
#include "sync/teamuserprofile.h"
#include "sync/unsentwork.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {
const QString kWorkspace = QStringLiteral("VantrelWorkspace");
const QString kTeamIcon = QStringLiteral("assets/map_placeholder.png");

// Every value of the user details is a text; another JSON type reads as an empty one.
QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}
} // namespace

ReadTeams *ReadTeams::getInstance()
{
    static ReadTeams *instance = nullptr;
    if (!instance)
        instance = new ReadTeams();
    return instance;
}

ReadTeams::ReadTeams(QObject *parent)
    : QObject(parent)
{
}

bool ReadTeams::networkAvailable() const
{
    // Without an environment object the station counts as offline.
    return m_environment && m_environment->networkAvailable();
}

// Does nothing when signed out, and emits noInternet when offline. Otherwise it only starts the
// request; the lists change later, when the reply reaches handleUserDetailsResponse.
void ReadTeams::callApi()
{
    if (!TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus())
        return;
    if (!networkAvailable()) {
        emit noInternet();
        return;
    }
    ServerConfiguration *config = ServerConfiguration::getInstance();
    QNetworkRequest request = config->cloudRequest(config->getAllUserDetailsUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    CloudRequest::deliver(CloudRequest::manager()->get(request), this, &ReadTeams::handleUserDetailsResponse);
}

void ReadTeams::handleUserDetailsResponse(QNetworkReply *reply)
{
    const QByteArray body = reply->readAll();
    m_responseCode = CloudRequest::status(reply);
    // A transfer cut short may still carry the 200 of its headers: it is not a success.
    const bool ok = m_responseCode == 200 && reply->error() == QNetworkReply::NoError;
    qDebug() << "ReadTeams: user details reply" << m_responseCode;
    if (!ok) {
        // On failure the earlier team and plan lists stay as they were, and teamsRead is not
        // emitted.
        emit resResCode();
        return;
    }
    m_userDetails = QJsonDocument::fromJson(body).object();
    read_json();
}

void ReadTeams::clearPlans()
{
    // The list owns its TeamPlans objects, so they are deleted before their pointers are dropped.
    qDeleteAll(m_plans);
    m_plans.clear();
}

void ReadTeams::read_json()
{
    m_teamNames.clear();
    const QJsonObject profile = m_userDetails.value(QLatin1String("profile")).toObject();
    TeamUserProfile::getInstance()->setUserId(text(profile, "user_id"));
    TeamUserProfile::getInstance()->setUserName(text(profile, "user_name"));

    const QJsonArray teams = m_userDetails.value(QLatin1String("teams")).toArray();
    TeamModeHelper *helper = TeamModeHelper::getInstance();
    helper->clearTeams();
    clearPlans();
    for (int i = 0; i < teams.size(); ++i) {
        const QJsonObject team = teams.at(i).toObject();
        const QString teamId = text(team, "team_id");
        const QString teamName = text(team, "team_name");
        const QString isManager = text(team, "isManager");
        // The name and the helper's entry must be in place before the choice below: setTeamName
        // checks the index against m_teamNames, and updateTeamName asks the helper for the manager
        // flag.
        m_teamNames.append(teamName);
        helper->addNewTeam(teamId, teamName, isManager, kTeamIcon);
        for (const QJsonValue &p : team.value(QLatin1String("plans")).toArray()) {
            const QJsonObject plan = p.toObject();
            m_plans.append(new TeamPlans(teamName, text(plan, "plan_id"), text(plan, "plan_name"),
                                         text(plan, "project_id"), text(plan, "project_name"),
                                         text(plan, "access")));
        }
        // Once a team has been chosen, the remaining teams are still read but no longer
        // considered.
        if (m_isInitialSetup != 0)
            continue;
        bool choose = false;
        if (TalvoraAccountHandler::getInstance()->getTalvoraPreviousLoginStatus()) {
            // A restored session keeps the operator's stored default team.
            choose = m_environment && m_environment->applyStoredTeamName() == teamName;
        } else {
            // After a fresh sign-in the first team the user manages wins: with A "false", B "true"
            // and C "true", B is chosen at index 1. If no team qualifies, nothing is selected and
            // the setup flag stays 0.
            choose = isManager == QLatin1String("true");
        }
        if (choose) {
            m_teamIndex = i;
            setTeamName(i);
            updateTeamName();
            m_isInitialSetup += 1;
        }
    }
    emit teamsRead();
}

// Sets index and name together but does not emit teamSelected; the callers here follow it with
// updateTeamName, which does.
void ReadTeams::setTeamName(int i)
{
    if (i < 0 || i >= m_teamNames.size()) {
        qWarning() << "ReadTeams: no team at index" << i;
        return;
    }
    m_teamIndex = i;
    m_teamName = m_teamNames.at(i);
    emit TeamModeHelper::getInstance()->teamDataListPropertyChanged();
}

// Sets the name alone: m_teamIndex and m_isManager keep their values, and the name is not checked
// against the list.
void ReadTeams::setTeamName(QString teamName)
{
    m_teamName = teamName;
    emit teamSelected();
    emit TeamModeHelper::getInstance()->teamDataListPropertyChanged();
    qDebug() << "called from setTeamName" << teamName;
}

QString ReadTeams::getTeamName()
{
    return m_teamName;
}

void ReadTeams::updateTeamIndex(int teamIndex)
{
    qDebug() << "updateTeamIndex " << teamIndex;
    m_teamIndex = teamIndex;
}

void ReadTeams::updateTeamName()
{
    // The lookup goes by m_teamName, so the name has to be set before this is called.
    m_isManager = TeamModeHelper::getInstance()->getIsManagerByName(m_teamName) != 0;
    emit teamSelected();
    callSync();
}

// Unlike callApi, this stays silent when offline.
void ReadTeams::callSync()
{
    if (!TalvoraAccountHandler::getInstance()->getTalvoraLoginStatus())
        return;
    if (networkAvailable())
        emit syncProject();
}

QString ReadTeams::getAccessByTeamAndPlan(QString teamName, QString planName, QString projectName)
{
    for (const TeamPlans *plan : m_plans) {
        // A null project name matches any project, and the first plan found then decides. An empty
        // but non-null name matches only a plan whose project name is empty.
        if (plan->getTeamName() == teamName && plan->getPlanName() == planName
            && (projectName.isNull() || plan->getProjectName() == projectName))
            return plan->getAccess();
    }
    return QString();
}

QStringList ReadTeams::getProjectNameList(QString teamName)
{
    // Partial matching is used only when no plan carries exactly this team name. With plans for
    // "North" and "North East", "North" lists the first team's projects alone, while "Nor" lists
    // those of both.
    bool exact = false;
    for (const TeamPlans *plan : m_plans)
        exact = exact || plan->getTeamName() == teamName;
    m_projectNames.clear();
    for (const TeamPlans *plan : m_plans) {
        const bool match = exact ? plan->getTeamName() == teamName : plan->getTeamName().contains(teamName);
        if (match && !m_projectNames.contains(plan->getProjectName()))
            m_projectNames.append(plan->getProjectName());
    }
    return m_projectNames;
}

void ReadTeams::deleteFiles()
{
    const QDir workspace(kWorkspace);
    // Only folders are listed, hidden ones included, so files lying directly in the workspace are
    // left alone.
    const QFileInfoList entries =
        workspace.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        // Only real folders inside the workspace: a link or a name resolving elsewhere stays.
        if (entry.isSymLink() || !isStrictlyInsideFolder(path, kWorkspace)) {
            qWarning() << "ReadTeams: not removing" << path;
            continue;
        }
        if (!removeKeepingUnsentLogs(path))
            qWarning() << "ReadTeams: could not remove" << path;
    }
}

// Removes the whole folder when nothing in it is unsent. Otherwise it deletes the other files one
// by one and then the folders left empty, while the project folder itself stays. The result
// reflects failed file removals, not folders that remain.
bool ReadTeams::removeKeepingUnsentLogs(const QString &projectFolder)
{
    // Flights the cloud never received stay where the offline upload finds them.
    const QSet<QString> keep = UnsentWork::filesToKeep(projectFolder);
    if (keep.isEmpty())
        return QDir(projectFolder).removeRecursively();
    bool removed = true;
    QDirIterator files(projectFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // The removal stands before the && so that it is still tried after an earlier file has
        // failed.
        if (!keep.contains(QFileInfo(file).absoluteFilePath()))
            removed = QFile::remove(file) && removed;
    }
    // Deepest folders first; only empty ones go.
    QStringList folders;
    QDirIterator dirs(projectFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        folders << dirs.next();
    // A subfolder's path is longer than its parent's, so sorting by length puts "p/a/b" before
    // "p/a". rmdir refuses a folder that is not empty, which is what keeps the folders around a
    // retained log.
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : folders)
        QDir().rmdir(folder);
    qDebug() << "ReadTeams: kept" << keep.size() << "unsent flight logs of" << projectFolder;
    return removed;
}

void ReadTeams::loadprojects()
{
    ProjectStructure::getInstance()->loadProjects();
    emit teamSelected();
}

int ReadTeams::getSelectedTeamIndex(QStringList list, QString str) const
{
    const int index = list.indexOf(str);
    // An unknown text gives 0, which a caller cannot tell from a match on the first entry.
    return index < 0 ? 0 : index;
}

void ReadTeams::signedIn(const QString &email, const QString &password)
{
    TalvoraAccountHandler *account = TalvoraAccountHandler::getInstance();
    account->setLoginCredentials(email, password);
    account->loadLoginCredentials();
    // Has to precede callApi, which returns at once while the login status is false.
    account->setTalvoraLoginStatus(true);
    // Lets read_json choose a team again for the new session.
    setIsInitialSetup(0);
    updateTeamIndex(0);
    callApi();
}

bool ReadTeams::switchTeam(int index)
{
    if (index < 0 || index >= m_teamNames.size()) {
        qWarning() << "ReadTeams: no team at index" << index;
        return false;
    }
    // The old folders go before updateTeamName, whose callSync may emit syncProject for the new
    // team.
    deleteFiles();
    // A team chosen here is not overridden by an automatic choice of the refreshed list.
    setIsInitialSetup(1);
    callApi();
    // The reply to callApi is still outstanding, so the index refers to the list already held, the
    // same one it was checked against above.
    setTeamName(index);
    updateTeamName();
    return true;
}
