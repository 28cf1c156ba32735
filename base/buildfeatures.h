#ifndef BUILDFEATURES_H
#define BUILDFEATURES_H

// The build-time features of the running program (1 on, 0 off), which the link, its receive side,
// the fence, the project and the sync read; all off until the station installs its own.
class BuildFeatures
{
public:
    virtual ~BuildFeatures() = default;

    // The installed one, or the defaults below.
    static BuildFeatures *current();
    // Null puts the defaults back; returns the one it replaces. The caller keeps ownership.
    static BuildFeatures *setCurrent(BuildFeatures *installed);

    virtual int getNPNTFlagStatus() { return 0; }
    virtual int getAndroidFlagStatus() { return 0; }
};

#endif // BUILDFEATURES_H
