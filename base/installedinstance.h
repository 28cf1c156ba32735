#ifndef INSTALLEDINSTANCE_H
#define INSTALLEDINSTANCE_H

// The one implementation of an interface that a higher folder installs for a lower one to call.
// Null until installed, and again after set(nullptr); the installer keeps ownership.
template <typename Interface>
class InstalledInstance
{
public:
    static Interface *get() { return slot(); }
    // The installed one, or else a `Fallback` made on first use and kept for the program's life.
    template <typename Fallback = Interface>
    static Interface *getOr()
    {
        static Fallback fallback;
        Interface *instance = slot();
        return instance ? instance : &fallback;
    }
    // Returns the one it replaces.
    static Interface *set(Interface *instance)
    {
        Interface *replaced = slot();
        slot() = instance;
        return replaced;
    }

private:
    static Interface *&slot()
    {
        static Interface *instance = nullptr;
        return instance;
    }
};

#endif // INSTALLEDINSTANCE_H
