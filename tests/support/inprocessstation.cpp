/*
 * Runs a station on a private Xvfb display and drives its QML items with synthetic mouse and key
 * events. prepareDisplay() has to come first, since it sets the environment the Qt platform plugin
 * reads when the application is created; start() then loads the engine and moves to the wanted
 * window. The look-ups cache nothing: they go from the engine's root objects to a visible window
 * and search its item tree by object name. The clicks and typing build on those look-ups and on
 * waits that keep the event loop running, so the station goes on working in the same thread.
 */
#include "inprocessstation.h"

#include "app/stationstartup.h"
#include "cloudfake.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Process id of the X server, -1 while there is none. It belongs to the process rather than to a
// station, so one display outlasts several start() and stop() rounds.
pid_t g_xvfb = -1;

// Waits for the server after the signal so no zombie stays behind. Resetting the id makes a second
// call do nothing.
void stopXvfb()
{
    if (g_xvfb > 0) {
        ::kill(g_xvfb, SIGTERM);
        ::waitpid(g_xvfb, nullptr, 0);
        g_xvfb = -1;
    }
}

// Depth first, parent before children, so the first match in child order wins. With visibleOnly a
// hidden item ends the search of its whole branch; nothing shown is missed, because an item's
// visibility in Qt Quick includes that of its parents.
QQuickItem *findInTree(QQuickItem *root, const QString &name, bool visibleOnly)
{
    if (!root || (visibleOnly && !root->isVisible()))
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findInTree(child, name, visibleOnly))
            return found;
    }
    return nullptr;
}

} // namespace

bool InProcessStation::prepareDisplay(QByteArray *why, const StationBuildFlags &flags)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = "no pipe for Xvfb";
        return false;
    }
    g_xvfb = ::fork();
    // The child keeps the pipe's write end across exec, and Xvfb reports its display number there.
    // If exec fails, _exit() leaves without running the exit handlers copied from the parent.
    if (g_xvfb == 0) {
        ::close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (g_xvfb < 0) {
        ::close(fds[0]);
        *why = "cannot fork for Xvfb";
        return false;
    }
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    // Reads up to the newline, waiting at most 10 seconds for each byte. A server that dies early
    // closes the last write end, so read() returns 0 and the loop ends at once; this works only
    // because the parent has closed its own copy.
    while (!number.endsWith('\n') && ::poll(&p, 1, 10000) > 0) {
        char c;
        if (::read(fds[0], &c, 1) != 1)
            break;
        number.append(c);
    }
    ::close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        stopXvfb();
        *why = "Xvfb is not installed or gave no display";
        return false;
    }
    std::atexit(stopXvfb);
    // Xvfb reports the bare number: "99\n" is trimmed to "99" and becomes DISPLAY ":99".
    qputenv("DISPLAY", ':' + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
    StationStartup::prepareProcess(flags);
    return true;
}

InProcessStation::~InProcessStation()
{
    stop();
}

// Deleting the engine destroys the windows it loaded, so item and window pointers obtained earlier
// are dangling afterwards. The destructor may repeat the call, as the pointer is null by then.
void InProcessStation::stop()
{
    delete m_engine;
    m_engine = nullptr;
}

QQuickItem *InProcessStation::findItem(QQuickItem *root, const QString &name)
{
    return findInTree(root, name, false);
}

bool InProcessStation::start(bool pastWelcome)
{
    // The station's cloud requests (the start-up tracking call among them) go to a loopback port
    // nothing listens on, unless the run pointed them at a fake of its own; nothing else leaves
    // (NetworkTripwire::hits() says what tried).
    NetworkTripwire::install();
    {
        // The inner scope destroys the settings object, which writes its changes out before the
        // station starts.
        QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
        CloudFake::keepStationOffline(settings);
    }
    m_engine = new QQmlApplicationEngine;
    if (!StationStartup::start(*qApp, *m_engine)) {
        m_why = QStringLiteral("the root document did not load");
        return false;
    }
    // The welcome page's way on without a cloud sign-in.
    QQuickItem *skip = nullptr;
    // The button may exist before it is shown, so the search accepts hidden items and visibility
    // is tested separately. The pointer is kept for the click below.
    const bool welcome = QTest::qWaitFor([&] {
        for (QObject *root : m_engine->rootObjects()) {
            if (auto *window = qobject_cast<QQuickWindow *>(root))
                skip = findInTree(window->contentItem(), QStringLiteral("skipLoginButton"), false);
        }
        return skip && skip->isVisible();
    }, 10000);
    if (!welcome) {
        m_why = QStringLiteral("no welcome page");
        return false;
    }
    if (!pastWelcome) {
        if (!settleStartWindow()) {
            m_why = QStringLiteral("the start window is not shown whole");
            return false;
        }
        return true;
    }
    QTest::qWait(300);
    if (!click(skip) || !QTest::qWaitFor([this] { return mainWindow() != nullptr; }, 10000)) {
        m_why = QStringLiteral("the main window did not open");
        return false;
    }
    if (!QTest::qWaitFor([this] { return item(QStringLiteral("navMenuButton")) != nullptr; }, 5000)) {
        m_why = QStringLiteral("the main window has no menu button");
        return false;
    }
    // Keys go to the active window only.
    mainWindow()->requestActivate();
    if (!QTest::qWaitForWindowActive(mainWindow())) {
        m_why = QStringLiteral("the main window does not take the keyboard");
        return false;
    }
    return true;
}

// Null until the window is visible, even if it is already loaded. The look-ups rely on this to
// stay with the start-up window until then.
QQuickWindow *InProcessStation::mainWindow() const
{
    if (!m_engine)
        return nullptr;
    const QList<QObject *> roots = m_engine->rootObjects();
    for (QObject *root : roots) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (window && window->objectName() == QLatin1String("mainWindow") && window->isVisible())
            return window;
    }
    return nullptr;
}

bool InProcessStation::settleStartWindow() const
{
    QQuickWindow *welcome = startWindow();
    if (!welcome)
        return false;
    // Keys go to the active window.
    welcome->requestActivate();
    if (!QTest::qWaitForWindowActive(welcome))
        return false;
    // The page is laid out once the window has its size.
    if (!QTest::qWaitFor([welcome] { return welcome->width() > 640; }, 5000))
        return false;
    QTest::qWait(300);
    return true;
}

QQuickWindow *InProcessStation::startWindow() const
{
    if (!m_engine)
        return nullptr;
    const QList<QObject *> roots = m_engine->rootObjects();
    for (QObject *root : roots) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (window && window->objectName() == QLatin1String("mainWindowStackView") && window->isVisible())
            return window;
    }
    return nullptr;
}

QQuickItem *InProcessStation::item(const QString &name) const
{
    QQuickWindow *window = mainWindow() ? mainWindow() : startWindow();
    return window ? findInTree(window->contentItem(), name, false) : nullptr;
}

QQuickItem *InProcessStation::visibleItem(const QString &name) const
{
    QQuickWindow *window = mainWindow() ? mainWindow() : startWindow();
    return window ? findInTree(window->contentItem(), name, true) : nullptr;
}

// An item without a "text" property also gives an empty string.
QString InProcessStation::textOf(const QString &name) const
{
    QQuickItem *found = visibleItem(name);
    return found ? found->property("text").toString() : QString();
}

QQuickItem *InProcessStation::waitForItem(const QString &name, int timeoutMs) const
{
    QQuickItem *found = nullptr;
    const bool shown = QTest::qWaitFor([&] { return (found = visibleItem(name)) != nullptr; }, timeoutMs);
    return shown ? found : nullptr;
}

// Accepts null, so a look-up's result can be passed straight in. The centre is mapped to window
// coordinates: an unscaled 100x40 item at (200, 50) is clicked at (250, 70). True means the events
// were sent, not that the item reacted.
bool InProcessStation::click(QQuickItem *target) const
{
    if (!target || !target->isVisible() || !target->isEnabled() || !target->window())
        return false;
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseMove(target->window(), centre);
    QTest::mouseClick(target->window(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::qWait(50);
    return true;
}

// The final comparison catches text that a validator or the field itself changed. Characters must
// be Latin-1, since toLatin1() turns others into 0.
bool InProcessStation::typeInto(QQuickItem *field, const QString &text) const
{
    if (!click(field) || !QTest::qWaitFor([field] { return field->hasActiveFocus(); }, 2000))
        return false;
    QTest::keyClick(field->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->window(), Qt::Key_Delete);
    for (const QChar c : text)
        QTest::keyClick(field->window(), c.toLatin1());
    QTest::qWait(50);
    return field->property("text").toString() == text;
}

bool InProcessStation::openFromDrawer(const QString &textId, const QString &pageName) const
{
    if (!click(item(QStringLiteral("navMenuButton"))))
        return false;
    // An entry below the drawer's fold is scrolled into view first, as the wheel would.
    if (QQuickItem *list = waitForItem(QStringLiteral("navEntryList"))) {
        // The position in shownEntries serves as the list's row index. An unknown textId scrolls
        // nothing, and the wait for its entry below then times out.
        QQuickItem *nav = item(QStringLiteral("navBar"));
        const QVariantList entries = nav ? nav->property("shownEntries").toList() : QVariantList();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).toMap().value(QStringLiteral("textId")).toString() == textId)
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4 /* ListView.Contain */));
        }
    }
    QQuickItem *entry = waitForItem(QStringLiteral("navEntry_") + textId);
    // The drawer slides in; a click lands once it stands.
    QTest::qWait(400);
    if (!click(entry))
        return false;
    if (!waitForItem(pageName))
        return false;
    // The closing drawer still takes the clicks meant for the page.
    QQuickItem *nav = item(QStringLiteral("navBar"));
    QObject *drawer = nav ? nav->property("drawer").value<QObject *>() : nullptr;
    return drawer && QTest::qWaitFor([drawer] { return !drawer->property("visible").toBool(); }, 3000);
}

// An existing picture of that name is replaced; with no window shown, only the folder is created.
void InProcessStation::shot(const QString &folder, const QString &name) const
{
    QDir().mkpath(folder);
    if (QQuickWindow *window = mainWindow() ? mainWindow() : startWindow())
        window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
