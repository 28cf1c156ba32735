#ifndef ACCOUNTSERVICES_H
#define ACCOUNTSERVICES_H

#include <QString>

// What the account and drone requests need of the subsystems above the cloud client (the teams,
// the flight notices and the workspace sync), which cloud/ cannot include. The composition root
// installs the station's own when the application object is made; until then there is no team and
// nothing is told.
class AccountServices
{
public:
    virtual ~AccountServices() = default;

    // The id of the team the operator works in; empty when none.
    virtual QString currentTeamId() { return QString(); }
    // A notice for the drone's flight log.
    virtual void flightNotice(const QString &droneId, const QString &droneName, const QString &category,
                              const QString &flightId, const QString &text)
    {
        Q_UNUSED(droneId)
        Q_UNUSED(droneName)
        Q_UNUSED(category)
        Q_UNUSED(flightId)
        Q_UNUSED(text)
    }
    // The operator signed out: the sync's metadata and the team choice start over.
    virtual void signedOut() {}

    static AccountServices *current();
    // Null puts the default back; returns the one it replaces. The caller keeps ownership.
    static AccountServices *setCurrent(AccountServices *services);
};

#endif // ACCOUNTSERVICES_H
