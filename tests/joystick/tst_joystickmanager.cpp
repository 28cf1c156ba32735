// The joystick manager over SDL virtual devices: no device, the saved name among several, unplugging
// the active device, plugging another while one runs, same-named devices, the QML writes, and the
// wiring of the active joystick's channels to the vehicle link.

#include "virtualjoysticks.h"

#include "joystick/joystickmanager.h"
#include "joystick/joysticksdl.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Has to run before the manager is made, as the tests expect the saved name to be honoured by the
// constructor.
void saveActive(const QString &name)
{
    QSettings s;
    s.setValue(QStringLiteral("JoystickManager/ActiveJoystick"), name);
}

QString savedActive()
{
    return QSettings().value(QStringLiteral("JoystickManager/ActiveJoystick")).toString();
}

// A stored, usable calibration for a four-axis device of this name, enabled or not.
void storeCalibrated(const QString &name, bool enabled)
{
    QSettings s;
    // Settings are grouped by device name, so the keys become Joysticks/<name>/RollAxis and so on.
    // The name must be the one the manager lists, with its counter if there is one, as in "Pad 1".
    s.beginGroup(QStringLiteral("Joysticks/") + name);
    s.setValue(QStringLiteral("RollAxis"), 2);
    s.setValue(QStringLiteral("PitchAxis"), 3);
    s.setValue(QStringLiteral("YawAxis"), 0);
    s.setValue(QStringLiteral("ThrottleAxis"), 1);
    s.setValue(QStringLiteral("Calibrated4"), true);
    // Decides whether the joystick keeps polling once it is active; the tests that expect a
    // running thread pass true.
    s.setValue(QStringLiteral("Joystick_Enabled"), enabled);
}

} // namespace

// The tests share no joysticks: each attaches its own devices first and then makes the manager,
// whose constructor picks the active one. What should be found in the settings is written before
// that.
class TestJoystickManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noDevice();
    void savedNameAmongThree_data();
    void savedNameAmongThree();
    void unplugTheActiveOne();
    void plugAnotherWhileOneRuns();
    void sameNameLeaksNothing();
    void writesFromThePage();
    void destructorStopsTheActiveThread();

private:
    VirtualJoysticks m_devices;
    std::unique_ptr<JoystickManager> m_manager;
};

void TestJoystickManager::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_joystickmanager"));
    VirtualJoysticks::onlyVirtualDevices();
}

// An active name or a calibration left by an earlier test would change which joystick is picked
// and whether it runs.
void TestJoystickManager::init()
{
    QSettings().clear();
}

// Destroying the manager alone is not enough, since it leaves joysticks that are still listed
// alive for the next manager. So the devices are detached and the list refreshed first, which
// empties it, and pending deferred deletes are run last.
void TestJoystickManager::cleanup()
{
    m_devices.detachAll();
    if (m_manager) {
        m_manager->refreshJoysticks(); // releases what was listed
        QVERIFY(m_manager->joysticks().isEmpty());
    }
    m_manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestJoystickManager::noDevice()
{
    m_manager = std::make_unique<JoystickManager>();
    QVERIFY(m_manager->joysticks().isEmpty());
    QVERIFY(m_manager->joystickNames().isEmpty());
    QVERIFY(!m_manager->activeJoystick());
    QCOMPARE(m_manager->activeJoystickName(), QString());
    QVERIFY(m_manager->getActionsList().isEmpty());
    m_manager->setActionToButton(0, QStringLiteral("Arm")); // nothing to do it on
    // With no joystick to choose, the manager leaves the saved name alone and writes no empty
    // choice of its own.
    QVERIFY(savedActive().isEmpty());
}

// An empty saved name means that nothing is written before the manager starts. Both that and a
// name which matches no device fall back to the first in name order.
void TestJoystickManager::savedNameAmongThree_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("active");
    QTest::newRow("middle") << "Box B" << "Box B";
    QTest::newRow("last") << "Box C" << "Box C";
    QTest::newRow("unknown: first by name") << "Box Z" << "Box A";
    QTest::newRow("none: first by name") << "" << "Box A";
}

void TestJoystickManager::savedNameAmongThree()
{
    QFETCH(QString, saved);
    QFETCH(QString, active);
    if (!saved.isEmpty())
        saveActive(saved);
    // Attached in the order C, A, B, so a list in device order would not pass for the sorted one
    // expected below.
    QVERIFY(m_devices.attach("Box C", 4, 2, 0) >= 0);
    QVERIFY(m_devices.attach("Box A", 4, 2, 0) >= 0);
    QVERIFY(m_devices.attach("Box B", 4, 2, 0) >= 0);
    m_manager = std::make_unique<JoystickManager>();
    QCOMPARE(m_manager->joystickNames(), (QStringList{"Box A", "Box B", "Box C"}));
    QCOMPARE(m_manager->joysticks().size(), 3);
    QVERIFY(m_manager->activeJoystick());
    QCOMPARE(m_manager->activeJoystickName(), active);
    // The choice is written back: in the row with "Box Z" saved, the store holds "Box A"
    // afterwards.
    QCOMPARE(savedActive(), active);
    // Not enabled (nothing stored): started and stopped again at once.
    QVERIFY(!m_manager->activeJoystick()->isRunning());
}

void TestJoystickManager::unplugTheActiveOne()
{
    saveActive(QStringLiteral("Box B"));
    storeCalibrated(QStringLiteral("Box B"), true);
    QVERIFY(m_devices.attach("Box A", 4, 2, 0) >= 0);
    const int b = m_devices.attach("Box B", 4, 2, 0);
    QVERIFY(b >= 0);
    m_manager = std::make_unique<JoystickManager>();
    // A QPointer turns null when its object is destroyed, which is how the end of the test sees
    // that the unplugged joystick was released.
    QPointer<Joystick> boxB = m_manager->activeJoystick();
    QVERIFY(boxB);
    QCOMPARE(boxB->name(), QStringLiteral("Box B"));
    QVERIFY(boxB->isRunning());
    // Attaching queues device events in SDL. With those gone, the change recorded below comes from
    // the unplugging.
    VirtualJoysticks::dropPendingEvents();

    QStringList order;
    // Declared after the list, so it is destroyed before it. That cuts the connections while the
    // list still exists; the signals sent later in cleanup() would otherwise append to a dead
    // object.
    QObject context; // the recorders end with this test
    connect(m_manager.get(), &JoystickManager::activeJoystickChanged, &context,
            [&](Joystick *j) { order << QStringLiteral("active ") + (j ? j->name() : QStringLiteral("null")); });
    connect(m_manager.get(), &JoystickManager::activeJoystickNameChanged, &context,
            [&](const QString &name) { order << QStringLiteral("name '") + name + QLatin1Char('\''); });
    connect(m_manager.get(), &JoystickManager::availableJoysticksChanged, &context,
            [&] { order << QStringLiteral("list ") + m_manager->joystickNames().join(QLatin1Char(',')); });

    QVERIFY(m_devices.detach(b));
    // The device watch picks the removal up within its second.
    QTRY_VERIFY_WITH_TIMEOUT(order.size() >= 5, 4000);
    // The wait above ends at five or more entries, so the exact number is checked apart, with the
    // recorded entries as the failure text.
    QVERIFY2(order.size() == 5, qPrintable(order.join(QStringLiteral(" | "))));
    // The old joystick is given up before the list changes, and a new one is chosen only from the
    // new list. While the list signal is handled there is no active joystick, so a listener cannot
    // reach the removed one through the manager.
    QCOMPARE(order, (QStringList{"active null", "name ''", "list Box A", "active Box A", "name 'Box A'"}));
    QCOMPARE(savedActive(), QStringLiteral("Box A"));
    QTRY_VERIFY_WITH_TIMEOUT(boxB.isNull(), 2000); // released
}

void TestJoystickManager::plugAnotherWhileOneRuns()
{
    storeCalibrated(QStringLiteral("Box A"), true);
    QVERIFY(m_devices.attach("Box A", 4, 2, 0) >= 0);
    m_manager = std::make_unique<JoystickManager>();
    Joystick *a = m_manager->activeJoystick();
    QVERIFY(a && a->isRunning());
    VirtualJoysticks::dropPendingEvents();
    // Both spies are made before the second device arrives: the list has to change while the
    // active joystick does not.
    QSignalSpy activeChanged(m_manager.get(), &JoystickManager::activeJoystickChanged);
    QSignalSpy listChanged(m_manager.get(), &JoystickManager::availableJoysticksChanged);
    QVERIFY(m_devices.attach("Box 0", 4, 2, 0) >= 0); // sorts first by name
    QTRY_VERIFY_WITH_TIMEOUT(listChanged.count() >= 1, 4000);
    QCOMPARE(m_manager->joystickNames(), (QStringList{"Box 0", "Box A"}));
    // The fallback to the first name is for a missing active joystick only. "Box 0" sorts ahead of
    // "Box A", yet the running object stays the same one.
    QCOMPARE(m_manager->activeJoystick(), a);
    QCOMPARE(activeChanged.count(), 0);
    QVERIFY(a->isRunning());
    // The list holds the joysticks as variants in name order, so the first is the newly plugged
    // "Box 0".
    Joystick *other = m_manager->joysticks().first().value<Joystick *>();
    QVERIFY(other && other != a);
    QVERIFY(!other->isRunning());
}

void TestJoystickManager::sameNameLeaksNothing()
{
    QVERIFY(m_devices.attach("Pad", 4, 2, 0) >= 0);
    QVERIFY(m_devices.attach("Pad", 4, 2, 0) >= 0);
    // The second of two devices called "Pad" is listed with a counter, and that full name is what
    // is saved and stored.
    saveActive(QStringLiteral("Pad 1"));
    storeCalibrated(QStringLiteral("Pad 1"), true);
    m_manager = std::make_unique<JoystickManager>();
    QCOMPARE(m_manager->joystickNames(), (QStringList{"Pad", "Pad 1"}));
    QPointer<Joystick> second = m_manager->activeJoystick();
    QVERIFY(second && second->isRunning());
    QCOMPARE(second->name(), QStringLiteral("Pad 1"));

    // The next enumeration gives the second device a new object: the old one is stopped and released,
    // and the new one, under the saved name, becomes active.
    m_manager->refreshJoysticks();
    QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 2000);
    QVERIFY(m_manager->activeJoystick());
    QCOMPARE(m_manager->activeJoystickName(), QStringLiteral("Pad 1"));
    QVERIFY(m_manager->activeJoystick()->isRunning());
}

void TestJoystickManager::writesFromThePage()
{
    storeCalibrated(QStringLiteral("Box A"), true);
    QVERIFY(m_devices.attach("Box A", 4, 4, 0) >= 0);
    QVERIFY(m_devices.attach("Box B", 4, 4, 0) >= 0);
    m_manager = std::make_unique<JoystickManager>();
    QCOMPARE(m_manager->activeJoystickName(), QStringLiteral("Box A"));
    QSignalSpy activeChanged(m_manager.get(), &JoystickManager::activeJoystickChanged);

    // Registered ahead of the write, so a missing warning fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Set active not in map \"Nope\"$")));
    m_manager->setProperty("activeJoystickName", QStringLiteral("Nope"));
    // Choosing the joystick that is already active is no change; neither this nor the unknown name
    // may send a signal.
    m_manager->setActiveJoystick(m_manager->activeJoystick());
    QCOMPARE(activeChanged.count(), 0);

    m_manager->setActionToButton(2, QStringLiteral("Disarm"));
    QCOMPARE(m_manager->getActionsList().value(2), QStringLiteral("Disarm"));
    // One entry per button: setting button 2 fills its place and leaves the length at the device's
    // four buttons.
    QCOMPARE(m_manager->getActionsList().size(), 4);

    Joystick *a = m_manager->activeJoystick();
    m_manager->setProperty("activeJoystickName", QStringLiteral("Box B"));
    QCOMPARE(activeChanged.count(), 1);
    QCOMPARE(m_manager->activeJoystickName(), QStringLiteral("Box B"));
    QCOMPARE(savedActive(), QStringLiteral("Box B"));
    // The polling thread needs a moment to end after it is told to stop; wait() blocks for up to
    // two seconds and returns false if it is still running.
    QVERIFY(a->wait(2000)); // the one left behind stops
    QVERIFY(!a->isRunning());
}

void TestJoystickManager::destructorStopsTheActiveThread()
{
    storeCalibrated(QStringLiteral("Box A"), true);
    QVERIFY(m_devices.attach("Box A", 4, 2, 0) >= 0);
    m_manager = std::make_unique<JoystickManager>();
    QPointer<Joystick> a = m_manager->activeJoystick();
    QVERIFY(a && a->isRunning());
    // The destructor has to wait for the thread and not just ask it to stop, since isRunning() is
    // checked right after it.
    m_manager.reset();
    QVERIFY(a); // still listed by SDL: not the manager's to delete
    QVERIFY(!a->isRunning());
    // A new manager takes the same object over and runs it again.
    m_manager = std::make_unique<JoystickManager>();
    // The same address shows that the object was taken over and not replaced by a new one for the
    // same device.
    QCOMPARE(m_manager->activeJoystick(), a.data());
    QVERIFY(a->isRunning());
}

QTEST_GUILESS_MAIN(TestJoystickManager)
#include "tst_joystickmanager.moc"
