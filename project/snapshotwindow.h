#ifndef SNAPSHOTWINDOW_H
#define SNAPSHOTWINDOW_H

// The main window's size in pixels, which a plan snapshot is cut to; 0 × 0 (no snapshot) until
// the station installs its own.
class SnapshotWindow
{
public:
    virtual ~SnapshotWindow() = default;

    // The installed one, or the defaults below.
    static SnapshotWindow *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static SnapshotWindow *setCurrent(SnapshotWindow *installed);

    virtual int windowWidth() { return 0; }
    virtual int windowHeight() { return 0; }
};

#endif // SNAPSHOTWINDOW_H
