#ifndef SPYWAIT_H
#define SPYWAIT_H

#include "fakevehicle.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

#include <initializer_list>

// Runs the event loop until one of the spies has caught a signal or the time is up; whether one did.
inline bool waitAnySpy(std::initializer_list<QSignalSpy *> spies, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        for (QSignalSpy *s : spies) {
            if (!s->isEmpty())
                return true;
        }
        if (t.elapsed() > timeoutMs)
            return false;
        FakeVehicle::processEventsFor(2);
    }
}

// The first argument of every signal a spy caught, as text (error signals carry their message).
inline QStringList spyTexts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

#endif // SPYWAIT_H
