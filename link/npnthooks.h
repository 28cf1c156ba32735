#ifndef NPNTHOOKS_H
#define NPNTHOOKS_H

#include <QString>

// What the link and its receive side hand to the NPNT registry and the drone's flight log: the
// drone id the board names, the request for it and a breach notice. Nothing is handed over until
// the station installs its own.
class NpntHooks
{
public:
    virtual ~NpntHooks() = default;

    // The installed one, or the defaults below.
    static NpntHooks *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static NpntHooks *setCurrent(NpntHooks *installed);

    // Asks the NPNT exchange for the vehicle's drone id.
    virtual void requestDroneId() {}
    // The drone id the flight board's banner names.
    virtual void boardDroneId(const QString &droneId) { Q_UNUSED(droneId) }
    // An NPNT breach notice for the drone's flight log.
    virtual void npntBreachNotice(const QString &notice) { Q_UNUSED(notice) }
};

#endif // NPNTHOOKS_H
