#ifndef PROJECTHOMEPRESENTER_H
#define PROJECTHOMEPRESENTER_H

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class SelectPlanModel;

// The project home: the four figures (flown plans, projects, flight time, warnings), the recent
// projects, every project (or those a search finds) in the chosen order, and the plans of one
// project, all or only the open or only the flown ones. A project saved by an older station is
// converted before it opens, when the operator agrees; a project is deleted only as the team
// allows. A plan is handed to the plan view to open.
class ProjectHomePresenter : public QObject
{
    Q_OBJECT
    // Rows: "name", "client", "created", "icon" (an image URL, empty without a map image),
    // "openPlans", "flownPlans", "onStation" (false for a team project not synchronised yet),
    // "older" (saved by an older station: converted before it opens).
    Q_PROPERTY(QVariantList projects READ projects NOTIFY projectsChanged)
    Q_PROPERTY(QVariantList recentProjects READ recentProjects NOTIFY projectsChanged)
    // The workspace (or, in team mode, the team) holds no project at all: no search is to blame.
    Q_PROPERTY(bool workspaceEmpty READ workspaceEmpty NOTIFY projectsChanged)
    Q_PROPERTY(int flownPlans READ flownPlans NOTIFY figuresChanged)
    Q_PROPERTY(int projectCount READ projectCount NOTIFY figuresChanged)
    Q_PROPERTY(QString flightTime READ flightTime NOTIFY figuresChanged)
    Q_PROPERTY(int warnings READ warnings NOTIFY figuresChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY projectsChanged)
    Q_PROPERTY(int sortMethod READ sortMethod WRITE setSortMethod NOTIFY projectsChanged)
    // The project whose plans are listed; empty when none is open.
    Q_PROPERTY(QString project READ project NOTIFY plansChanged)
    Q_PROPERTY(int planFilter READ planFilter WRITE setPlanFilter NOTIFY plansChanged)
    // Rows: "name", "created", "duration", "planType", "vehicleType", "flown", "resumable".
    Q_PROPERTY(QVariantList plans READ plans NOTIFY plansChanged)
    Q_PROPERTY(int openPlanCount READ openPlanCount NOTIFY plansChanged)
    Q_PROPERTY(int flownPlanCount READ flownPlanCount NOTIFY plansChanged)
    Q_PROPERTY(QString message READ message NOTIFY answered)

public:
    enum SortMethod { NewestFirst = 0, OldestFirst = 1, AsStored = 2 };
    Q_ENUM(SortMethod)
    enum PlanFilter { AllPlans, OpenPlans, FlownPlans };
    Q_ENUM(PlanFilter)
    enum ProjectOpening { ProjectOpened, ConversionNeeded, ProjectNotOpened };
    Q_ENUM(ProjectOpening)

    explicit ProjectHomePresenter(QObject *parent = nullptr);

    QVariantList projects() const { return m_projects; }
    QVariantList recentProjects() const { return m_recentProjects; }
    bool workspaceEmpty() const { return m_workspaceEmpty; }
    int flownPlans() const;
    int projectCount() const;
    QString flightTime() const;
    int warnings() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int sortMethod() const { return m_sortMethod; }
    void setSortMethod(int method);
    QString project() const { return m_project; }
    int planFilter() const { return m_planFilter; }
    void setPlanFilter(int filter);
    QVariantList plans() const { return m_plans; }
    int openPlanCount() const { return m_openPlanCount; }
    int flownPlanCount() const { return m_flownPlanCount; }
    QString message() const { return m_message; }

    // Lists the workspace (in team mode the selected team's projects) again, with the figures;
    // the search and the open project stay.
    Q_INVOKABLE void refresh();
    // Lists the project's plans; ConversionNeeded (nothing listed) for a project of an older
    // station, which the page offers to convert first, asking conversionQuestionText().
    Q_INVOKABLE int openProject(const QString &name);
    Q_INVOKABLE QString conversionQuestionText() const { return conversionQuestion(); }
    Q_INVOKABLE void closeProject();
    // Rewrites the older project in today's form and opens it; false, and why, when it was not
    // converted (its old files stay as they were).
    Q_INVOKABLE bool convertProject(const QString &name);
    // The operator declined the conversion: the project stays closed, and why.
    Q_INVOKABLE void conversionDeclined(const QString &name);
    // Whether the team lets the operator delete every plan of the project (always outside team mode).
    Q_INVOKABLE bool mayDeleteProject(const QString &name) const;
    // Deletes the project with all its plans; the page asks first.
    Q_INVOKABLE bool deleteProject(const QString &name);
    // Hands a plan of the open project to the plan view, which opens it; false, and why, when it
    // is not a plan of the list.
    Q_INVOKABLE bool openPlan(const QString &plan);

    // Texts of an older project, also used by the plan view.
    static QString conversionQuestion();
    static QString convertedText();
    static QString incompatibleText();
    static bool needsConversion(const QString &project);
    // Converts the project; the operator's answer in `text`.
    static bool convertOldProject(const QString &project, QString *text);
    // A listed plan as the plan rows of the home and of the plan view's browser show it.
    static QVariantMap planRow(const SelectPlanModel *plan);

signals:
    void projectsChanged();
    void figuresChanged();
    void plansChanged();
    void answered(bool ok, const QString &text);

private:
    bool answer(bool ok, const QString &text);
    // Lists the projects again after a load or a search.
    void publishProjects();
    void listPlans();
    int projectRow(const QString &name) const;

    QVariantList m_projects;
    QVariantList m_recentProjects;
    bool m_workspaceEmpty = true;
    QString m_searchText;
    int m_sortMethod = NewestFirst;
    QString m_project;
    int m_planFilter = AllPlans;
    QVariantList m_plans;
    int m_openPlanCount = 0;
    int m_flownPlanCount = 0;
    QString m_message;
};

#endif // PROJECTHOMEPRESENTER_H
