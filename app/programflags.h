#ifndef PROGRAMFLAGS_H
#define PROGRAMFLAGS_H

// The features of the program being compiled, from its entry point's compile definitions (the
// CMake options VANTREL_NPNT, VANTREL_HERELINK and VANTREL_SKYDROID set them for that one
// translation unit). Only a program's entry point includes this, so the core is the same for
// every combination.

#include "app/buildflags.h"

#ifndef VANTREL_BUILD_NPNT
#define VANTREL_BUILD_NPNT 0
#endif
#ifndef VANTREL_BUILD_HERELINK
#define VANTREL_BUILD_HERELINK 0
#endif
#ifndef VANTREL_BUILD_SKYDROID
#define VANTREL_BUILD_SKYDROID 0
#endif

// There is no Android build: the station runs on Linux.
static constexpr StationBuildFlags kProgramBuildFlags{VANTREL_BUILD_NPNT, VANTREL_BUILD_HERELINK,
                                                      VANTREL_BUILD_SKYDROID, 0};

#endif // PROGRAMFLAGS_H
