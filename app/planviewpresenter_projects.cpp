// PlanViewPresenter: projects saved by older stations, the stored plan's map image, and plans
// other pages hand over to open.

#include "app/planviewpresenter.h"

#include "app/planopenrequests.h"
#include "app/projecthomepresenter.h"
#include "base/pathname.h"
#include "mission/selectplanbackend.h"
#include "project/projectstructure.h"

#include <QDebug>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTimer>

void PlanViewPresenter::connectProjects()
{
    connect(PlanOpenRequests::getInstance(), &PlanOpenRequests::requested, this, &PlanViewPresenter::takeOpenRequest);
    // A request made before this plan view existed (the page is created when it is first shown)
    // is taken once the page has connected to it.
    QTimer::singleShot(0, this, &PlanViewPresenter::takeOpenRequest);
}

void PlanViewPresenter::takeOpenRequest()
{
    QString project;
    QString plan;
    if (PlanOpenRequests::getInstance()->take(&project, &plan))
        emit openRequested(project, plan);
}

bool PlanViewPresenter::projectNeedsConversion(const QString &project) const
{
    return ProjectHomePresenter::needsConversion(project.trimmed());
}

QString PlanViewPresenter::conversionQuestion() const
{
    return ProjectHomePresenter::conversionQuestion();
}

void PlanViewPresenter::conversionDeclined()
{
    answer(false, ProjectHomePresenter::incompatibleText());
}

bool PlanViewPresenter::convertProject(const QString &project)
{
    QString text;
    const bool converted = ProjectHomePresenter::convertOldProject(project.trimmed(), &text);
    return answer(converted, text);
}

bool PlanViewPresenter::takePlanSnapshot(QQuickWindow *window)
{
    const QString planFolder = SelectPlanBackend::getInstance()->getPlanName();
    if (m_currentPlan.isEmpty() || !QFileInfo(planFolder).isDir()) {
        qDebug() << "PlanViewPresenter: no stored plan for a map image";
        return false;
    }
    const bool written = ProjectStructure::getInstance()->takePlanFolderSnapshot(planFolder, window);
    qDebug() << "PlanViewPresenter: map image of" << planFolder << (written ? "written" : "not written");
    return written;
}
