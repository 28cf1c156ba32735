// Station-side compass calibration: the side table, stillness, the sphere fit, and whole runs fed
// through the link's IMU messages at a fraction of the operator's pace.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "mavframes.h"
#include "paramcache.h"
#include "vehiclecommands.h"
#include "setup/compasscal.h"
#include "setup/compasscalworkerthread.h"
#include "setup/compassparameter.h"
#include "link/readdatabase.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

using Worker = CompassCalWorkerThread;

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Accelerations that hold the vehicle on a side (the side table's own sense).
void sideAccel(int side, int16_t *x, int16_t *y, int16_t *z)
{
    // The row number is the side number used throughout: 0 back, 1 front, 2 left, 3 right, 4 up, 5
    // down. A side outside 0 to 5 would read past the table.
    static const int16_t acc[6][3] = {{1000, 0, 0}, {-1000, 0, 0}, {0, 1000, 0},
                                      {0, -1000, 0}, {0, 0, 1000}, {0, 0, -1000}};
    *x = acc[side][0];
    *y = acc[side][1];
    *z = acc[side][2];
}

// A compass's readings lie on a sphere whose centre is its offset error. Angle a is measured from
// the z axis and b runs around it. Points are rounded to whole numbers, so a fit over them is
// slightly off, and centre plus radius must stay within int16_t.
struct Sphere
{
    float cx, cy, cz, r;
    void point(double a, double b, int16_t *x, int16_t *y, int16_t *z) const
    {
        *x = int16_t(std::lround(cx + r * std::sin(a) * std::cos(b)));
        *y = int16_t(std::lround(cy + r * std::sin(a) * std::sin(b)));
        *z = int16_t(std::lround(cz + r * std::cos(a)));
    }
};

// Plays the vehicle during a run: holds it on the next side of `order` when asked, and turns it
// (new magnetometer readings on the spheres) at every progress text.
class Operator : public QObject
{
public:
    Operator(CompassCal &cal, QList<int> order, Sphere first, Sphere second)
        : m_order(order), m_first(first), m_second(second)
    {
        // Passing this as context ends the connection with the Operator. The tests declare it
        // after the calibrator, so it goes first and no text reaches a destroyed object.
        connect(&cal, &CompassCal::vehicleTextCompassMessage, this, [this](int, const QString &text) {
            texts.append(text);
            onText(text);
        });
    }

    // With no side left the last readings simply stay in force, as if the operator had stopped
    // moving. finishedSideAndMotion uses this to feed its own tilt afterwards.
    void holdNext()
    {
        if (m_order.isEmpty())
            return;
        m_side = m_order.takeFirst();
        m_step = 0;
        feed();
    }

    // Sends one pose: the acceleration shows the side, and both magnetometers get a point on their
    // own sphere.
    void feed()
    {
        // Through locals: a pointer to a member of a packed struct may be unaligned.
        int16_t x = 0, y = 0, z = 0;
        mavlink_raw_imu_t raw{};
        sideAccel(m_side, &x, &y, &z);
        raw.xacc = x, raw.yacc = y, raw.zacc = z;
        // Each side gets its own band between the poles, from 15 degrees for side 0 to 165 for
        // side 5, so that six sides together cover the sphere. Points from one band alone would
        // lie on a circle, which does not fix a sphere.
        const double a = M_PI * (m_side + 0.5) / 6.0;
        // Forty steps make a full turn, 9 degrees each, matching the forty progress texts of a
        // side.
        const double b = 2.0 * M_PI * m_step / 40.0;
        m_first.point(a, b, &x, &y, &z);
        raw.xmag = x, raw.ymag = y, raw.zmag = z;
        mavlink_scaled_imu2_t imu2{};
        m_second.point(a + 0.3, b, &x, &y, &z);
        imu2.xmag = x, imu2.ymag = y, imu2.zmag = z;
        // Both frames are handed straight to the link's reader in one block, so the readings do
        // not have to travel through the socket.
        link()->readData(MavFrames::frame(MAVLINK_MSG_ID_RAW_IMU, raw)
                         + MavFrames::frame(MAVLINK_MSG_ID_SCALED_IMU2, imu2));
    }

    QStringList texts;

private:
    // Drives the run from the calibrator's own texts: the start text takes the first side, each
    // progress text turns the vehicle one step, and a finished side brings up the next.
    void onText(const QString &text)
    {
        if (text == QLatin1String("[cal] calibration started: mag")) {
            holdNext();
        } else if (text.contains(QLatin1String("side calibration: progress"))) {
            ++m_step;
            feed();
        } else if (text.endsWith(QLatin1String("side done, rotate to a different side")) && !m_turned) {
            // Turn as soon as the side is done, before the worker looks for the next one.
            m_turned = true;
            // The done text comes twice per side. Without m_turned the second one would take
            // another side from the order, so after back the run would skip front and go to left.
            // The next pending text clears the flag again.
            holdNext();
        } else if (text.startsWith(QLatin1String("[cal] pending:"))) {
            m_turned = false;
        }
    }

    QList<int> m_order;
    Sphere m_first;
    Sphere m_second;
    int m_side = 0;
    int m_step = 0;
    bool m_turned = false;
};

// Finds the first exact match, or -1. Callers test for more than 0, since position 0 belongs to
// the start text.
int indexOf(const QStringList &texts, const QString &text, int from = 0)
{
    for (int i = from; i < texts.size(); ++i) {
        if (texts.at(i) == text)
            return i;
    }
    return -1;
}

} // namespace

// The link and the fake vehicle live through all tests, and the vehicle's frame record keeps
// growing. Tests that look at sent frames therefore note frameCount() first and search from there.
class TestCompassCal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sides_data();
    void sides();
    void stillness_data();
    void stillness();
    void sphereFit_data();
    void sphereFit();
    void fullRun();
    void finishedSideAndMotion();
    void cancelEndsRun();
    void newRunWaitsForPrevious();
    void compassParameterSetsBatteryMonitor();

private:

    FakeVehicle m_vehicle;
};

void TestCompassCal::initTestCase()
{
    // Keeps the fake vehicle from answering commands by itself, and is set before the link opens.
    m_vehicle.setCommandAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestCompassCal::init()
{
    // The cached compass ids decide how many compasses a run handles. The second id from fullRun
    // would otherwise still count in the tests that set up a single compass.
    clearParameterCache();
}

void TestCompassCal::sides_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");
    QTest::addColumn<int>("side");
    // Both limits are strict: the main axis must pass 800 and the other two must stay below 200 in
    // size. So 801 with 199 and -199 is a side, while 800 or 200 in the next rows is not.
    QTest::newRow("back at the edges") << 801 << 199 << -199 << int(Worker::Back);
    QTest::newRow("800 is not enough") << 800 << 0 << 0 << int(Worker::InvalidSide);
    QTest::newRow("200 is not near zero") << 900 << 200 << 0 << int(Worker::InvalidSide);
    QTest::newRow("front") << -900 << 0 << 0 << int(Worker::Front);
    QTest::newRow("left") << 0 << 1000 << 0 << int(Worker::Left);
    QTest::newRow("right") << 10 << -1000 << -10 << int(Worker::Right);
    QTest::newRow("up") << 0 << 0 << 1000 << int(Worker::Up);
    QTest::newRow("down") << -199 << 199 << -801 << int(Worker::Down);
    QTest::newRow("flat at zero") << 0 << 0 << 0 << int(Worker::InvalidSide);
    QTest::newRow("tilted") << 700 << 700 << 0 << int(Worker::InvalidSide);
}

void TestCompassCal::sides()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, z);
    QFETCH(int, side);
    QCOMPARE(int(Worker::classifySide(x, y, z)), side);
}

void TestCompassCal::stillness_data()
{
    QTest::addColumn<QVector<int>>("previous");
    QTest::addColumn<QVector<int>>("current");
    QTest::addColumn<bool>("still");
    // Each axis may change by less than 100 between polls: 1000 to 901 is a change of 99 and still
    // counts, and one axis reaching 100 is enough to fail.
    QTest::newRow("99 on every axis") << QVector<int>{1000, 0, 0} << QVector<int>{901, 99, -99} << true;
    QTest::newRow("100 on one axis") << QVector<int>{1000, 0, 0} << QVector<int>{1000, 0, 100} << false;
    // Compared with zeros, a vehicle at rest differs by 1000 on one axis, so a first poll does not
    // count as still.
    QTest::newRow("first poll from zero") << QVector<int>{0, 0, 0} << QVector<int>{0, 0, -1000} << false;
    QTest::newRow("unchanged") << QVector<int>{5, 6, 7} << QVector<int>{5, 6, 7} << true;
}

void TestCompassCal::stillness()
{
    QFETCH(QVector<int>, previous);
    QFETCH(QVector<int>, current);
    QFETCH(bool, still);
    QCOMPARE(Worker::isStill(previous.constData(), current.constData()), still);
}

void TestCompassCal::sphereFit_data()
{
    QTest::addColumn<float>("cx");
    QTest::addColumn<float>("cy");
    QTest::addColumn<float>("cz");
    QTest::addColumn<float>("r");
    QTest::newRow("offset sphere") << 120.0f << -40.0f << 300.0f << 400.0f;
    QTest::newRow("centred") << 0.0f << 0.0f << 0.0f << 250.0f;
    // The centre is about 729 from the origin, more than twice the radius of 300, so the origin
    // lies outside the sphere. In the first row, at about 326 with radius 400, it lies inside.
    QTest::newRow("far off centre") << -600.0f << 350.0f << -220.0f << 300.0f;
}

void TestCompassCal::sphereFit()
{
    QFETCH(float, cx);
    QFETCH(float, cy);
    QFETCH(float, cz);
    QFETCH(float, r);
    // Six bands of forty points, as a run samples them.
    QVector<float> x, y, z;
    for (int side = 0; side < 6; ++side) {
        for (int i = 0; i < 40; ++i) {
            const double a = M_PI * (side + 0.5) / 6.0;
            // Adding the side number, in radians, turns each band against its neighbour so that
            // their points do not line up.
            const double b = 2.0 * M_PI * i / 40.0 + side;
            x.append(cx + r * float(std::sin(a) * std::cos(b)));
            y.append(cy + r * float(std::sin(a) * std::sin(b)));
            z.append(cz + r * float(std::cos(a)));
        }
    }
    float a = 0, b = 0, c = 0, radius = 0;
    // The centre and radius come back through the last four pointers. These 240 points are not
    // rounded to whole numbers, which allows a tighter limit of 0.5 than the 2 used in fullRun.
    Worker::fitSphere(x.constData(), y.constData(), z.constData(), unsigned(x.size()), 100, 0.0f, &a, &b, &c, &radius);
    QVERIFY2(std::fabs(a - cx) < 0.5f && std::fabs(b - cy) < 0.5f && std::fabs(c - cz) < 0.5f,
             qPrintable(QStringLiteral("centre %1 %2 %3").arg(a).arg(b).arg(c)));
    QVERIFY2(std::fabs(radius - r) < 0.5f, qPrintable(QString::number(radius)));
}

void TestCompassCal::fullRun()
{
    // An id other than 0 marks a compass as present. The third is 0, so three ids give two
    // compasses and two sets of offsets.
    receiveParameter("COMPASS_DEV_ID", 97539, 3, 0);
    receiveParameter("COMPASS_DEV_ID2", 131874, 3, 1);
    receiveParameter("COMPASS_DEV_ID3", 0, 3, 2);
    CompassCal cal;
    // Shortens the run's waits to a fiftieth. The texts are not scaled and still speak of 10
    // seconds.
    cal.setTimeScale(0.02);
    const Sphere first{120, -40, 300, 400};
    const Sphere second{-60, 25, -10, 350};
    // Connected before the run starts, because the first text is what makes it hold the first
    // side.
    Operator op(cal, {0, 1, 2, 3, 4, 5}, first, second);
    QSignalSpy finished(&cal, &CompassCal::calibrationFinished);
    const int from = m_vehicle.frameCount();
    cal.startCalibration();
    QVERIFY(finished.wait(30000));
    // The result is 0 for a completed run; a cancelled one reports 2.
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    const QStringList &t = op.texts;

    QCOMPARE(t.first(), QString("[cal] calibration started: mag"));
    QCOMPARE(t.at(1), QString("[cal] pending: back front left right up down"));
    QCOMPARE(t.at(2), QString("[cal] hold vehicle still on a pending side"));
    QCOMPARE(t.at(3), QString("[cal] back orientation detected"));
    QCOMPARE(t.at(4), QString("[cal] Rotate vehicle around the detected orientation"));
    QCOMPARE(t.at(5), QString("[cal] Continue rotation for 10 seconds"));
    // The first side's progress runs 0, 0, 1, 1, 2, 2, 2, 3 ... 16.
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(t.at(5 + i), QStringLiteral("[cal] back side calibration: progress <%1>").arg(16 * i / 40));
    // The forty progress texts fill positions 6 to 45, so the done text falls on 46. It is
    // repeated at 48, after the overall progress.
    QCOMPARE(t.at(46), QString("[cal] back side done, rotate to a different side"));
    QCOMPARE(t.at(47), QString("[cal] progress <16>"));
    QCOMPARE(t.at(48), QString("[cal] back side done, rotate to a different side"));
    QCOMPARE(t.at(49), QString("[cal] pending: front left right up down"));
    // The second side continues from 16, so its first text shows 16 + 16 * 1 / 40 = 16, and its
    // fortieth, 39 places later, shows 32.
    const int second0 = indexOf(t, "[cal] front side calibration: progress <16>");
    QVERIFY(second0 > 0);
    QCOMPARE(t.at(second0 + 39), QString("[cal] front side calibration: progress <32>"));
    // Overall progress is the finished sides' share of 100 with the fraction cut off: two of six
    // give 33, four give 66, five give 83.
    for (const char *p : {"[cal] progress <33>", "[cal] progress <50>", "[cal] progress <66>", "[cal] progress <83>"})
        QVERIFY2(t.contains(p), p);

    // Offsets for the two present compasses only, then the end of the run.
    const int last = indexOf(t, "[cal] down side done, rotate to a different side");
    QVERIFY(last > 0);
    QCOMPARE(t.at(last + 1), QString("[cal] progress <100>"));
    const QRegularExpression offsets("^\\[cal\\] mag #(\\d) off: x:(\\S+) y:(\\S+) z:(\\S+)$");
    QList<QVector<double>> found;
    for (const QString &text : t) {
        const auto m = offsets.match(text);
        // Each entry holds the compass number followed by its x, y and z offsets.
        if (m.hasMatch())
            found.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).at(0), 0.0);
    QCOMPARE(found.at(1).at(0), 1.0);
    const Sphere spheres[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        // An offset is the negated centre, so the sum should be near 0: a centre x of 120 calls
        // for an offset of about -120. The failure message picks the matching offset line, as the
        // run's last four texts are two offset lines, the progress and the done text.
        QVERIFY2(std::fabs(found.at(k).at(1) + spheres[k].cx) < 2.0, qPrintable(t.at(t.size() - 4 + k)));
        QVERIFY2(std::fabs(found.at(k).at(2) + spheres[k].cy) < 2.0, qPrintable(t.at(t.size() - 4 + k)));
        QVERIFY2(std::fabs(found.at(k).at(3) + spheres[k].cz) < 2.0, qPrintable(t.at(t.size() - 4 + k)));
    }
    // This text also appeared right after the last side; here it is repeated once the offsets are
    // out.
    QCOMPARE(t.at(t.size() - 2), QString("[cal] progress <100>"));
    QCOMPARE(t.last(), QString("[cal] calibration done: mag"));

    // The vehicle gets each compass's offsets, and the raw sensors back at their usual rate.
    QVERIFY(m_vehicle.waitForFrames([](const FakeVehicle::Frame &f) { return f.msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM; },
                                    2, 5000, from));
    // The stream requests are awaited first, because frames may reach the fake vehicle after
    // calibrationFinished has been reported.
    const QList<mavlink_command_long_t> sent = commandLongsSince(m_vehicle, from, 242);
    QCOMPARE(sent.size(), 2);
    // param1 tells the compasses apart, 2 for the first and 5 for the second, and param2 to param4
    // carry the same x, y and z offsets as the texts.
    QCOMPARE(sent.at(0).param1, 2.0f);
    QCOMPARE(sent.at(1).param1, 5.0f);
    for (int k = 0; k < 2; ++k) {
        QVERIFY(std::fabs(sent.at(k).param2 + spheres[k].cx) < 2.0f);
        QVERIFY(std::fabs(sent.at(k).param3 + spheres[k].cy) < 2.0f);
        QVERIFY(std::fabs(sent.at(k).param4 + spheres[k].cz) < 2.0f);
    }
    QList<int> rates;
    for (const FakeVehicle::Frame &f : m_vehicle.framesOf(MAVLINK_MSG_ID_REQUEST_DATA_STREAM).mid(0)) {
        const auto rq = f.decode<mavlink_request_data_stream_t>();
        if (rq.req_stream_id == 1)
            rates.append(rq.req_message_rate);
    }
    QVERIFY(rates.size() >= 2);
    // The rates are taken from the whole record, so just the last two count: 10 for the run and 2
    // once it is over.
    QCOMPARE(rates.mid(rates.size() - 2), QList<int>({10, 2}));
}

void TestCompassCal::finishedSideAndMotion()
{
    receiveParameter("COMPASS_DEV_ID", 1, 1, 0);
    CompassCal cal;
    cal.setTimeScale(0.02);
    // Back, then back again, then a tilt that is no side, then everything else.
    Operator op(cal, {0, 0}, Sphere{0, 0, 0, 300}, Sphere{0, 0, 0, 300});
    QSignalSpy finished(&cal, &CompassCal::calibrationFinished);
    cal.startCalibration();
    // After the first side the Operator holds back again. The worker must recognise it as finished
    // and ask for another side instead of sampling it twice.
    QVERIFY(QTest::qWaitFor([&] { return op.texts.contains("rotate to a pending side"); }, 10000));
    QVERIFY(op.texts.contains("back side already completed"));
    mavlink_raw_imu_t tilted{};
    // With 600 on two axes neither passes 800, so classifySide finds no side. The reading is sent
    // once and then stays, so the vehicle counts as still although it is tilted.
    tilted.xacc = 600;
    tilted.yacc = 600;
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_RAW_IMU, tilted));
    QVERIFY(QTest::qWaitFor([&] { return op.texts.contains("[cal] detected motion, hold still..."); }, 10000));
    const int invalid = indexOf(op.texts, "[cal] ERROR: invalid orientation");
    QVERIFY(invalid > 0);
    QCOMPARE(op.texts.at(invalid + 1), QString("[cal] detected motion, hold still..."));
    // Only one side was sampled.
    QCOMPARE(op.texts.filter("side calibration: progress").size(), 40);
    cal.cancelCalibration();
    // wait() sees just the signals that arrive while it runs, so the count covers a report that
    // came before it.
    QVERIFY(finished.wait(5000) || finished.count() == 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 2);
}

void TestCompassCal::cancelEndsRun()
{
    receiveParameter("COMPASS_DEV_ID", 1, 1, 0);
    CompassCal cal;
    // A slower pace than in the other runs leaves more room for the cancel to land before the
    // fortieth sample, which the checks for an unfinished side rely on.
    cal.setTimeScale(0.05);
    Operator op(cal, {3}, Sphere{10, 10, 10, 300}, Sphere{0, 0, 0, 300});
    QSignalSpy finished(&cal, &CompassCal::calibrationFinished);
    const int from = m_vehicle.frameCount();
    cal.startCalibration();
    QVERIFY(QTest::qWaitFor([&] { return !op.texts.filter("right side calibration: progress").isEmpty(); }, 10000));
    cal.cancelCalibration();
    // No event loop runs between the cancel and this check, so the text has to be out by the time
    // cancelCalibration() returns.
    QVERIFY(op.texts.contains("[cal] calibration cancelled"));
    QVERIFY(finished.wait(5000) || finished.count() == 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 2);
    // The worker reports the end from inside its thread; the thread itself ends right after.
    QTRY_VERIFY_WITH_TIMEOUT(!cal.isRunning(), 5000);
    // Delivers texts that are still queued, so that the two checks for missing texts also cover
    // late ones.
    QCoreApplication::processEvents();
    QVERIFY(!op.texts.contains("[cal] calibration done: mag"));
    QVERIFY(!op.texts.contains("[cal] right side done, rotate to a different side"));
    // No offsets go to the vehicle; the sensor stream goes back to 2 Hz.
    const int at = m_vehicle.waitForFrame([](const FakeVehicle::Frame &f) {
        return f.msgid == MAVLINK_MSG_ID_REQUEST_DATA_STREAM
               && f.decode<mavlink_request_data_stream_t>().req_message_rate == 2;
    }, 5000, from);
    QVERIFY(at >= 0);
    QVERIFY(commandLongsSince(m_vehicle, from, 242).isEmpty());
    // The feed stops with the run.
    mavlink_raw_imu_t raw{};
    // A marker that the run cannot have produced: with centre 10 and radius 300 the readings stay
    // within 310.
    raw.xmag = 4321;
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_RAW_IMU, raw));
    QVERIFY(cal.lastRawImu().xmag != 4321);
}

void TestCompassCal::newRunWaitsForPrevious()
{
    receiveParameter("COMPASS_DEV_ID", 1, 1, 0);
    QStringList texts;
    // Kept on the heap so that the test can destroy it in the middle of a run. The texts list is
    // declared earlier and outlives it.
    auto *cal = new CompassCal();
    cal->setTimeScale(0.05);
    connect(cal, &CompassCal::vehicleTextCompassMessage, this, [&](int, const QString &t) { texts.append(t); });
    QSignalSpy finished(cal, &CompassCal::calibrationFinished);
    cal->startCalibration();
    cal->startCalibration(); // a second start: one IMU connection, one worker running
    QVERIFY(cal->isRunning());
    mavlink_raw_imu_t raw{};
    raw.xmag = 77;
    QSignalSpy rawSeen(link(), &MySerialPort::mavlinkRawImu);
    link()->readData(MavFrames::frame(MAVLINK_MSG_ID_RAW_IMU, raw));
    // The link announces the frame once, and the calibrator's copy must then hold the marker 77,
    // which shows that the restarted run is still being fed.
    QCOMPARE(rawSeen.count(), 1);
    QCOMPARE(int(cal->lastRawImu().xmag), 77);
    // Each run gives this text when it begins to look for a side, so the second one shows that the
    // new worker got going after the first was ended.
    QVERIFY(QTest::qWaitFor([&] { return texts.count("[cal] hold vehicle still on a pending side") >= 2; }, 5000));
    QCoreApplication::processEvents();
    // The first run's end is not reported as the second run's.
    QCOMPARE(finished.count(), 0);
    // Destroying the calibrator ends its worker in order.
    delete cal;
    // Gives a late end report the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
}

void TestCompassCal::compassParameterSetsBatteryMonitor()
{
    receiveParameter("BATT_MONITOR", 4, 1, 0);
    const int from = m_vehicle.frameCount();
    // The temporary object is gone at the end of this statement, so the write must not depend on
    // it afterwards.
    CompassParameter().setParam();
    const int at = m_vehicle.waitForMessage(MAVLINK_MSG_ID_PARAM_SET, 5000, from);
    QVERIFY(at >= 0);
    const auto set = m_vehicle.frame(at).decode<mavlink_param_set_t>();
    // A MAVLink parameter name fills up to 16 characters and has no closing zero at full length,
    // so it is read with an explicit size.
    QCOMPARE(MavFrames::fixedText(set.param_id, 16), QString("BATT_MONITOR"));
    QCOMPARE(set.param_value, 2.0f);
    QCOMPARE(int(set.param_type), 0);
    // The station's copy waits for the vehicle's echo.
    QCOMPARE(ReadDatabase::cachedValue("BATT_MONITOR").value_or(-1), 4.0f);
}

QTEST_MAIN(TestCompassCal)
#include "tst_compasscal.moc"
