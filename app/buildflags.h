#ifndef BUILDFLAGS_H
#define BUILDFLAGS_H

// The station's build-time features (1 built in, 0 not), as the program's entry point was
// compiled; the global context holds them from its construction on.
struct StationBuildFlags {
    int npnt = 0;
    int herelink = 0;
    int skydroid = 0;
    int android = 0;
};

#endif // BUILDFLAGS_H
