#ifndef PLANOPENREQUESTS_H
#define PLANOPENREQUESTS_H

#include <QObject>
#include <QString>

// A stored plan that another page (the project home) wants on the plan view's map. The request
// waits until a plan view takes it: the plan view may be created only after it was made.
class PlanOpenRequests : public QObject
{
    Q_OBJECT
public:
    static PlanOpenRequests *getInstance();

    // Replaces a request no plan view took yet.
    void request(const QString &project, const QString &plan);
    // The waiting request, which is then gone; false when there is none.
    bool take(QString *project, QString *plan);
    bool pending() const { return !m_plan.isEmpty(); }

signals:
    void requested();

private:
    explicit PlanOpenRequests(QObject *parent = nullptr);
    Q_DISABLE_COPY(PlanOpenRequests)

    QString m_project;
    QString m_plan;
};

#endif // PLANOPENREQUESTS_H
