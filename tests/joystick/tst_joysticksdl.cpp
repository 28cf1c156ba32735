// SDL device access through SDL's virtual devices (headless): start-up and the mapping database,
// enumeration with unique names and kept objects, counts, values read back through the device
// operations, and handles that do not outlive a run.

#include "joystick/joysticksdl.h"
#include "virtualjoysticks.h"

#include <QCoreApplication>
#include <QSettings>
#include <QtTest>

#include <SDL.h>

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Keeps each message for the tests to search and passes it on to the handler installed before, so
// the normal test output is still printed.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

// Attaches a virtual device; returns its device index or -1.
int attach(const char *name, SDL_JoystickType type, int axes, int buttons, int hats)
{
    SDL_VirtualJoystickDesc desc;
    // Clears the fields that are not set below, among them the optional callbacks. The version has
    // to be filled in afterwards, because SDL refuses a description without a matching one.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(type);
    desc.naxes = Uint16(axes);
    desc.nbuttons = Uint16(buttons);
    desc.nhats = Uint16(hats);
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

void detachAll()
{
    // Runs from the last index down, since detaching a device moves those behind it one place
    // forward; counting up would skip some.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
        if (SDL_JoystickIsVirtual(i))
            SDL_JoystickDetachVirtual(i);
    }
    // Lets SDL work through the removals before the next enumeration.
    SDL_JoystickUpdate();
}

// Whether SDL holds an open handle on the device at this index.
bool handleOpen(int index)
{
    // SDL finds a joystick by instance id only while it is open, so a null result means that no
    // handle is left. The device index is turned into that id first.
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)) != nullptr;
}

void release(const QMap<QString, Joystick *> &map)
{
    // Stop, wait, delete, in this order: destroying a QThread that is still running ends the
    // program. For a thread that was never started, wait() returns at once.
    for (Joystick *j : map) {
        j->stopPolling();
        j->wait();
        delete j;
    }
}

} // namespace

class TestJoystickSdl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mappingsLoadPastRejectedLines();
    void noDevice();
    void countsAndKinds();
    void valuesThroughTheDeviceOperations();
    void sameNameGetsACounter();
    void renumberingKeepsTheObject();
    void runLeavesNoHandle();

private:
    // The joysticks of the latest enumeration, owned by the test and deleted in cleanup(). An
    // object that a later enumeration has dropped is no longer in here, and the test that caused
    // it deletes it itself.
    QMap<QString, Joystick *> m_last;
};

// The handler and the debug category are in place before SDL starts, so messages from start-up are
// caught too. The limit to virtual devices is also set before SDL is initialised.
void TestJoystickSdl::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_joysticksdl"));
    g_previous = qInstallMessageHandler(capture);
    QLoggingCategory::setFilterRules(QStringLiteral("vantrel.joystick.debug=true"));
    VirtualJoysticks::onlyVirtualDevices();
    QVERIFY(JoystickSDL::initSdl());
    detachAll();
}

void TestJoystickSdl::init()
{
    QSettings().clear();
    // Each search of the log then sees only messages of its own test, including the line for an
    // empty enumeration that cleanup() causes.
    g_log.clear();
}

void TestJoystickSdl::cleanup()
{
    detachAll();
    // An enumeration with nothing attached empties the known devices for the next test.
    const QMap<QString, Joystick *> none = JoystickSDL::enumerateJoysticks();
    QVERIFY(none.isEmpty());
    // Comes after the empty enumeration, so the joysticks still exist while the known devices are
    // being dropped.
    release(m_last);
    m_last.clear();
}

void TestJoystickSdl::mappingsLoadPastRejectedLines()
{
    // Our mappings after the malformed line are known.
    SDL_JoystickGUID stick = SDL_JoystickGetGUIDFromString("03000000a0560000f100000011010000");
    // Gives null when the database has no entry for this id; otherwise it is a copy that belongs
    // to the caller and goes back through SDL_free().
    char *mapping = SDL_GameControllerMappingForGUID(stick);
    QVERIFY(mapping);
    QVERIFY(QByteArray(mapping).contains("Vantrel Ground Stick"));
    SDL_free(mapping);
    SDL_JoystickGUID pad = SDL_JoystickGetGUIDFromString("03000000a0560000f000000011010000");
    mapping = SDL_GameControllerMappingForGUID(pad);
    QVERIFY(mapping);
    SDL_free(mapping);
}

void TestJoystickSdl::noDevice()
{
    m_last = JoystickSDL::enumerateJoysticks();
    QVERIFY(m_last.isEmpty());
    QVERIFY(g_log.contains(QStringLiteral("\tnone found")));
}

void TestJoystickSdl::countsAndKinds()
{
    QVERIFY(attach("Ground Stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 5, 7, 2) >= 0);
    QVERIFY(attach("Field Pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1) >= 0);
    m_last = JoystickSDL::enumerateJoysticks();
    // The map sorts by name, so the order in which the devices were attached does not show.
    QCOMPARE(m_last.keys(), (QStringList{"Field Pad", "Ground Stick"}));

    auto *stick = qobject_cast<JoystickSDL *>(m_last.value(QStringLiteral("Ground Stick")));
    QVERIFY(stick);
    QVERIFY(!stick->isGameController());
    QCOMPARE(stick->axisCount(), 5);
    // Each hat counts as four more buttons, one per direction: 7 + 2 * 4 = 15 here, and 15 + 4 =
    // 19 for the pad below.
    QCOMPARE(stick->totalButtonCount(), 7 + 2 * 4);
    QVERIFY(!stick->calibrated()); // a plain joystick waits for the wizard

    auto *pad = qobject_cast<JoystickSDL *>(m_last.value(QStringLiteral("Field Pad")));
    QVERIFY(pad);
    QVERIFY(pad->isGameController());
    QCOMPARE(pad->axisCount(), 6);
    QCOMPARE(pad->totalButtonCount(), 15 + 4);
    // A game controller without a stored calibration gets the default one.
    QVERIFY(pad->calibrated());
    // The default reverses axes 1 and 3, the vertical ones of the two sticks, and leaves the
    // others alone.
    QCOMPARE(pad->axisReverse(), (QList<bool>{false, true, false, true, false, false}));
    QCOMPARE(pad->getFunctionAxis(Joystick::Throttle), 1);
    // The default is also saved, under the same key that a four-axis device uses although this pad
    // has six axes.
    QVERIFY(QSettings().value(QStringLiteral("Joysticks/Field Pad/Calibrated4")).toBool());
    QVERIFY(g_log.contains(QStringLiteral("\t \"Field Pad\" axes: 6 buttons: 15 hats: 1 isGC: true")));
}

void TestJoystickSdl::valuesThroughTheDeviceOperations()
{
    const int stickIndex = attach("Ground Stick", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 3, 1);
    const int padIndex = attach("Field Pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    QVERIFY(stickIndex >= 0 && padIndex >= 0);
    m_last = JoystickSDL::enumerateJoysticks();
    auto *stick = static_cast<JoystickSDL *>(m_last.value(QStringLiteral("Ground Stick")));
    auto *pad = static_cast<JoystickSDL *>(m_last.value(QStringLiteral("Field Pad")));

    // The test's own handles set the virtual state.
    SDL_Joystick *stickHandle = SDL_JoystickOpen(stickIndex);
    SDL_Joystick *padHandle = SDL_JoystickOpen(padIndex);
    QVERIFY(stickHandle && padHandle);
    SDL_JoystickSetVirtualAxis(stickHandle, 2, -32768);
    SDL_JoystickSetVirtualAxis(stickHandle, 3, 12345);
    SDL_JoystickSetVirtualButton(stickHandle, 1, SDL_PRESSED);
    // Up and left at once, so two of the four directions must read as pressed.
    SDL_JoystickSetVirtualHat(stickHandle, 0, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualAxis(padHandle, SDL_CONTROLLER_AXIS_RIGHTX, 20000);
    SDL_JoystickSetVirtualButton(padHandle, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);

    QVERIFY(stick->openDevice());
    QVERIFY(pad->openDevice());
    // Values set on a virtual device become readable only with the next update, so this has to
    // come before the reads.
    QVERIFY(stick->updateDevice());
    QCOMPARE(stick->readAxis(2), -32768);
    QCOMPARE(stick->readAxis(3), 12345);
    QCOMPARE(stick->readAxis(0), 0);
    QVERIFY(stick->readButton(1));
    QVERIFY(!stick->readButton(0));
    QVERIFY(stick->readHat(0, 0));  // up
    QVERIFY(!stick->readHat(0, 1)); // down
    QVERIFY(stick->readHat(0, 2));  // left
    QVERIFY(!stick->readHat(0, 3)); // right
    // Directions run from 0 to 3; a number on either side of that reads as not pressed.
    QVERIFY(!stick->readHat(0, 4));
    QVERIFY(!stick->readHat(0, -1));
    // Through the game-controller layer: SDL's controller numbering.
    QCOMPARE(pad->readAxis(SDL_CONTROLLER_AXIS_RIGHTX), 20000);
    QVERIFY(pad->readButton(SDL_CONTROLLER_BUTTON_B));
    QVERIFY(!pad->readButton(SDL_CONTROLLER_BUTTON_A));

    // Only the test's own handles are closed here. Those of the two objects stay open on purpose,
    // to see how they behave once the device is gone.
    SDL_JoystickClose(stickHandle);
    SDL_JoystickClose(padHandle);
    detachAll();
    QVERIFY(stick->updateDevice()); // true also once unplugged
    stick->closeDevice();
    pad->closeDevice();
    QVERIFY(g_log.contains(QStringLiteral("\tJoystick is not attached!")));
    QVERIFY(!stick->isDeviceOpen());
    // Emptied so that the message found next can only come from the second close, on a joystick
    // that has no handle any more.
    g_log.clear();
    stick->closeDevice();
    QVERIFY(g_log.contains(QStringLiteral("Attempt to close null joystick!")));
}

void TestJoystickSdl::sameNameGetsACounter()
{
    QVERIFY(attach("Pad", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 2, 0) >= 0);
    QVERIFY(attach("Pad", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 2, 0) >= 0);
    const QMap<QString, Joystick *> first = JoystickSDL::enumerateJoysticks();
    QCOMPARE(first.keys(), (QStringList{"Pad", "Pad 1"}));
    QCOMPARE(first.value(QStringLiteral("Pad 1"))->name(), QStringLiteral("Pad 1"));

    const QMap<QString, Joystick *> second = JoystickSDL::enumerateJoysticks();
    QCOMPARE(second.keys(), (QStringList{"Pad", "Pad 1"}));
    QCOMPARE(second.value(QStringLiteral("Pad")), first.value(QStringLiteral("Pad")));
    // The second device matches no known name any more and gets a new object; the old one is the
    // caller's to release.
    QVERIFY(second.value(QStringLiteral("Pad 1")) != first.value(QStringLiteral("Pad 1")));
    QVERIFY(g_log.contains(QStringLiteral("\tSkipping duplicate \"Pad\"")));
    // "Pad" is the same object in both maps, so only the replaced one is deleted here and only the
    // second map is kept for cleanup(). Releasing both maps would delete "Pad" twice.
    delete first.value(QStringLiteral("Pad 1"));
    m_last = second;
}

void TestJoystickSdl::renumberingKeepsTheObject()
{
    const int a = attach("Left Box", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 2, 0);
    QVERIFY(attach("Right Box", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 2, 0) >= 0);
    const QMap<QString, Joystick *> before = JoystickSDL::enumerateJoysticks();
    auto *right = static_cast<JoystickSDL *>(before.value(QStringLiteral("Right Box")));
    QCOMPARE(right->index(), 1);
    right->setExponential(-0.3f); // state of the object that must survive

    // Removing the device at index 0 moves the other from 1 to 0. The object has to be recognised
    // by its name and given the new index, or it would open the wrong device.
    QCOMPARE(SDL_JoystickDetachVirtual(a), 0);
    const QMap<QString, Joystick *> after = JoystickSDL::enumerateJoysticks();
    QCOMPARE(after.keys(), QStringList{"Right Box"});
    QCOMPARE(after.value(QStringLiteral("Right Box")), static_cast<Joystick *>(right));
    QCOMPARE(right->index(), 0);
    QCOMPARE(right->exponential(), -0.3f);
    // Its device is gone and it is missing from the new map, so nothing else would delete it.
    delete before.value(QStringLiteral("Left Box"));
    m_last = after;
}

void TestJoystickSdl::runLeavesNoHandle()
{
    const int index = attach("Field Pad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    QVERIFY(index >= 0);
    m_last = JoystickSDL::enumerateJoysticks();
    QVERIFY(!handleOpen(index)); // enumeration opens and closes
    Joystick *pad = m_last.value(QStringLiteral("Field Pad"));
    // The second round shows that the same object can be started again after a stop and opens the
    // device afresh.
    for (int run = 0; run < 2; ++run) {
        // Comes before start(), so the stop asked for in the previous round does not carry over
        // into this run.
        pad->clearStopRequest();
        pad->start();
        // The thread opens the device itself some time after start(), so the handle is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(handleOpen(index), 5000);
        pad->stopPolling();
        // Only after the thread has ended is it certain that its closing code has run, so the
        // handle is checked after this.
        QVERIFY(pad->wait(2000));
        QVERIFY(!handleOpen(index));
    }
}

QTEST_GUILESS_MAIN(TestJoystickSdl)
#include "tst_joysticksdl.moc"
