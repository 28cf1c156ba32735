#ifndef PROJECTSERVICES_H
#define PROJECTSERVICES_H

#include <QString>

// What the workspace tells the subsystems above it (the flight notices and the workspace sync),
// which project/ cannot include. The composition root installs the station's own when the
// application object is made; until then nothing is told.
class ProjectServices
{
public:
    virtual ~ProjectServices() = default;

    // A new plan's text log, where the notices of its flights are written.
    virtual void planLogFileChosen(const QString &path) { Q_UNUSED(path) }
    // A project (plan empty) or a plan about to be removed leaves the sync's metadata.
    virtual void removingFromWorkspace(const QString &path, const QString &plan)
    {
        Q_UNUSED(path)
        Q_UNUSED(plan)
    }

    static ProjectServices *current();
    // Null puts the default back; returns the one it replaces. The caller keeps ownership.
    static ProjectServices *setCurrent(ProjectServices *services);
};

#endif // PROJECTSERVICES_H
