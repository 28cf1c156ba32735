#ifndef SELECTPLANBACKEND_H
#define SELECTPLANBACKEND_H

#include <QObject>
#include <QString>

// Process-wide record of the plan being worked on. Its plan path is the folder of the current plan
// inside the workspace; plan files are named by appending "/<file>" to it. Empty until a plan is set.
class SelectPlanBackend : public QObject
{
    Q_OBJECT
public:
    static SelectPlanBackend *getInstance();

    Q_INVOKABLE void setPlanName(QString planName);
    Q_INVOKABLE QString getPlanName();
    // The selected plan's name (no path).
    Q_INVOKABLE void setPlan(QString plan);
    Q_INVOKABLE QString getPlan() const { return m_plan; }

private:
    explicit SelectPlanBackend(QObject *parent = nullptr);
    Q_DISABLE_COPY(SelectPlanBackend)

    QString m_planName;
    QString m_plan;
};

#endif // SELECTPLANBACKEND_H
