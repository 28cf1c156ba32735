#ifndef STATIONSTARTUP_H
#define STATIONSTARTUP_H

#include "app/buildflags.h"

class QApplication;
class QQmlApplicationEngine;

// The station's start-up, shared by the program and the tests that run a whole station in their
// own process: the same registrations, files, services and root document.
namespace StationStartup {
// Before the application object: environment, logging rules, attributes, the global context
// with the program's build-time features.
void prepareProcess(const StationBuildFlags &flags = StationBuildFlags());
// After it (the application object has installed the services by then, app/compositionroot.h):
// registrations, the joins of the singletons, start-up files, theme, context properties, splash
// screen and the root window loaded into `engine`. False when the root document did not load.
bool start(QApplication &app, QQmlApplicationEngine &engine);
}

#endif // STATIONSTARTUP_H
