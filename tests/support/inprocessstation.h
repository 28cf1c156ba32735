#ifndef INPROCESSSTATION_H
#define INPROCESSSTATION_H

#include "app/buildflags.h"

#include <QByteArray>
#include <QString>

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

// A whole station inside the test process (the program's own start-up, registrations and root
// documents) on an X server of the run's own, driven through its pages' controls as an operator
// does: clicks in the middle of items found by object name, keys to the active window, pages
// opened from the navigation drawer, screenshots kept in an output folder.
class InProcessStation
{
public:
    // Before the application exists: starts the X server, points the process at it and prepares
    // the station with the program's build-time features (a test compiled with the features of a
    // program passes app/programflags.h's kProgramBuildFlags). Returns false with the reason when
    // there is no X server (the run is then skipped).
    static bool prepareDisplay(QByteArray *why, const StationBuildFlags &flags = StationBuildFlags());

    ~InProcessStation();

    // Starts the station and goes past the welcome page to the main window; false with the
    // reason in why(). With pastWelcome false it stays on the welcome page, its window active and
    // laid out, and the look-ups below search the start-up window until the main window shows.
    bool start(bool pastWelcome = true);
    QQuickWindow *startWindow() const;
    // The start-up window activated and laid out at its size (after start(false)).
    bool settleStartWindow() const;
    // Closes the station's windows and engine.
    void stop();
    QString why() const { return m_why; }
    QQmlApplicationEngine *engine() const { return m_engine; }

    QQuickWindow *mainWindow() const;
    // The item of that object name anywhere in the main window; null if none.
    QQuickItem *item(const QString &name) const;
    // The first such item that is shown (hidden pages keep theirs).
    QQuickItem *visibleItem(const QString &name) const;
    // The "text" of the first shown item of that name; empty if none is shown.
    QString textOf(const QString &name) const;
    QQuickItem *waitForItem(const QString &name, int timeoutMs = 5000) const;
    // A left click in the middle of a visible, enabled item.
    bool click(QQuickItem *target) const;
    // Replaces a text field's text by typing, as the keyboard does.
    bool typeInto(QQuickItem *field, const QString &text) const;
    bool openFromDrawer(const QString &textId, const QString &pageName) const;
    // The item of that object name in a window's tree (any window of the station); null if none.
    static QQuickItem *findItem(QQuickItem *root, const QString &name);
    // "<name>.png" in the output folder.
    void shot(const QString &folder, const QString &name) const;

private:
    QQmlApplicationEngine *m_engine = nullptr;
    QString m_why;
};

#endif // INPROCESSSTATION_H
