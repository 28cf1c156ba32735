// A parameter write is pending until the vehicle echoes it: what the station shows and logs when the
// vehicle ignores the write, answers late, or keeps another value, checked at the fake vehicle.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "link/handlemavlinkresponse.h"
#include "link/myserialport.h"
#include "mavframes.h"
#include "paramcache.h"
#include "link/parameterwriter.h"
#include "link/readdatabase.h"
#include "setup/safetycontroller.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Short on purpose, so a write that is never answered runs out of tries in about 750 ms. The
// timeouts and quiet periods below are multiples of it.
constexpr int kRetryMs = 250;
// The failure text in vehicleAnswers_data spells out "3 tries", so a change here needs that text
// changed too.
constexpr int kAttempts = 3;

} // namespace

// The tests share one fake vehicle, one TCP link and the singleton writer. What a test leaves
// behind would reach the next one, so init() puts the handler, the vehicle's value and the
// station's cache back each time.
class TestParameterWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sameValue_data();
    void sameValue();
    void echoedWriteIsConfirmed();
    void vehicleAnswers_data();
    void vehicleAnswers();
    void setupPageWriteIsPendingToo();
    void unsendableValuesAreRefused();

private:
    // The RTL_ALT values of the PARAM_SETs the vehicle received from frame `from` on.
    QList<float> rtlAltWrites(int from) const;
    bool logHas(const QString &text) const;

    FakeVehicle m_vehicle;
    // Id of the PARAM_SET handler a test has installed, -1 for none. It is a member so that init()
    // can remove the handler after a failed check has returned early from the test.
    int m_handler = -1;
};

void TestParameterWriter::initTestCase()
{
    // RTL_ALT has to stay first: params[0], sendParamValue(0) and parameters().at(0) below all
    // reach it by position.
    m_vehicle.setParameters({{QStringLiteral("RTL_ALT"), 1000.0f, MAV_PARAM_TYPE_INT32},
                             {QStringLiteral("WPNAV_SPEED"), 500.0f, MAV_PARAM_TYPE_REAL32}});
    // An empty text means the link is open. A failure here makes QtTest skip the test functions,
    // which could do nothing without a vehicle.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    ParameterWriter::getInstance()->setRetry(kRetryMs, kAttempts);
}

void TestParameterWriter::init()
{
    if (m_handler >= 0)
        m_vehicle.removeHandler(m_handler);
    m_handler = -1;
    QList<FakeVehicle::Param> params = m_vehicle.parameters();
    params[0].value = 1000.0f;
    m_vehicle.setParameters(params);
    // The station's copy starts as the vehicle's.
    clearParameterCache();
    // The value comes back through the link, so it arrives only once the event loop runs. The
    // fallback of -1 keeps an empty cache from passing for 1000.
    m_vehicle.sendParamValue(0);
    QTRY_COMPARE(ReadDatabase::cachedValue(QStringLiteral("RTL_ALT")).value_or(-1.0f), 1000.0f);
    // A write still pending from the previous test would send into this one and spoil its frame
    // counts.
    QCOMPARE(ParameterWriter::getInstance()->pendingCount(), 0);
}

void TestParameterWriter::cleanupTestCase()
{
    m_vehicle.stopHeartbeat();
    link()->closeSerialPort(0);
    m_vehicle.stop();
}

// Callers take frameCount() before they write and pass it as `from`, which leaves out the frames
// of earlier tests. The values come in the order received, retries included.
QList<float> TestParameterWriter::rtlAltWrites(int from) const
{
    QList<float> values;
    const QList<FakeVehicle::Frame> frames = m_vehicle.frames();
    for (int i = from; i < frames.size(); ++i) {
        if (frames[i].msgid != MAVLINK_MSG_ID_PARAM_SET)
            continue;
        const auto set = frames[i].decode<mavlink_param_set_t>();
        // A name of the full 16 characters has no terminating zero in param_id, so the field size
        // is passed along.
        if (MavFrames::fixedText(set.param_id, int(sizeof set.param_id)) == QLatin1String("RTL_ALT"))
            values.append(set.param_value);
    }
    return values;
}

bool TestParameterWriter::logHas(const QString &text) const
{
    const QStringList log = HandleMavlinkResponse::getInstance()->errorMessages();
    // The text must be followed by an underscore, which ends the match: "the vehicle kept 1000"
    // does not match an entry that begins "the vehicle kept 10000_".
    return std::any_of(log.cbegin(), log.cend(), [&](const QString &e) { return e.startsWith(text + '_'); });
}

void TestParameterWriter::sameValue_data()
{
    QTest::addColumn<float>("written");
    QTest::addColumn<float>("echoed");
    QTest::addColumn<bool>("same");
    QTest::newRow("exact") << 1500.0f << 1500.0f << true;
    QTest::newRow("float rounding") << 0.1f << float(0.1 + 1e-9) << true;
    // A vehicle that stores 3 for 3.7 has not taken the value, so the tolerance must not hide a
    // lost fraction.
    QTest::newRow("integer parameter cut the fraction") << 3.7f << 3.0f << false;
    QTest::newRow("other value") << 1500.0f << 1000.0f << false;
    // Near zero a relative tolerance has nothing to scale with; a difference of 0.001 must still
    // count as another value.
    QTest::newRow("zero and tiny") << 0.0f << 1e-3f << false;
}

void TestParameterWriter::sameValue()
{
    QFETCH(float, written);
    QFETCH(float, echoed);
    QFETCH(bool, same);
    QCOMPARE(ParameterWriter::sameValue(written, echoed), same);
}

void TestParameterWriter::echoedWriteIsConfirmed()
{
    ParameterWriter *writer = ParameterWriter::getInstance();
    // The spies are set up before the write, so a signal sent from within write() would be counted
    // as well.
    QSignalSpy confirmed(writer, &ParameterWriter::writeConfirmed);
    QSignalSpy failed(writer, &ParameterWriter::writeFailed);
    const int from = m_vehicle.frameCount();
    writer->write(QStringLiteral("RTL_ALT"), 1500.0f);
    // No event loop has run since write(), so the echo cannot have been handled yet.
    QVERIFY(writer->isPending(QStringLiteral("RTL_ALT")));
    QCOMPARE(writer->statusText(), QStringLiteral("Writing RTL_ALT…"));
    QVERIFY(confirmed.wait(3000));
    QCOMPARE(confirmed.at(0).at(0).toString(), QStringLiteral("RTL_ALT"));
    QVERIFY(!writer->isPending(QStringLiteral("RTL_ALT")));
    QCOMPARE(writer->statusText(), QStringLiteral("RTL_ALT written"));
    QVERIFY(!writer->lastFailed());
    QCOMPARE(m_vehicle.parameters().at(0).value, 1500.0f);
    // Sent once: a confirmed write is not repeated (the barrier is a later write of another name).
    writer->write(QStringLiteral("WPNAV_SPEED"), 600.0f);
    // Two retry intervals, 500 ms, give a retry that was not stopped time to fire. The second
    // WPNAV_SPEED write then follows it on the same link, so once that is confirmed the RTL_ALT
    // list is complete.
    QTRY_VERIFY(!writer->isPending(QStringLiteral("WPNAV_SPEED")));
    QTest::qWait(2 * kRetryMs);
    writer->write(QStringLiteral("WPNAV_SPEED"), 700.0f);
    QTRY_VERIFY(!writer->isPending(QStringLiteral("WPNAV_SPEED")));
    QCOMPARE(rtlAltWrites(from), QList<float>{1500.0f});
    QCOMPARE(failed.count(), 0);
}

// The vehicle ignores every PARAM_SET, answers only the second, or answers each with the value it
// keeps: what the vehicle received, what the station's copy ends with, and what the log says.
void TestParameterWriter::vehicleAnswers_data()
{
    QTest::addColumn<int>("answerOnTry");     // 0: never
    QTest::addColumn<bool>("refuses");         // answers with the value it keeps
    QTest::addColumn<int>("sets");
    QTest::addColumn<float>("vehicleHolds");
    QTest::addColumn<QString>("failure");      // empty: confirmed
    QTest::newRow("ignored") << 0 << false << kAttempts << 1000.0f
                             << "RTL_ALT not written: no answer from the vehicle after 3 tries";
    // Try 1 is swallowed and try 2 stored and echoed, so two PARAM_SETs arrive and the vehicle
    // ends at 1500.
    QTest::newRow("answered late") << 2 << false << 2 << 1500.0f << "";
    // An echo of 1000 for a written 1500 does not end the write at once: the value is sent for all
    // three tries before the failure is reported.
    QTest::newRow("another value") << 1 << true << kAttempts << 1000.0f
                                   << "RTL_ALT not written: the vehicle kept 1000";
}

void TestParameterWriter::vehicleAnswers()
{
    QFETCH(int, answerOnTry);
    QFETCH(bool, refuses);
    QFETCH(int, sets);
    QFETCH(float, vehicleHolds);
    QFETCH(QString, failure);

    // RTL_ALT is answered here (or not at all); every other name by the vehicle's own reply.
    auto tries = std::make_shared<int>(0);
    // Returning true takes the frame, false leaves it to the vehicle's own reply. The counter is
    // shared because the handler can outlive this function when a check fails, until init()
    // removes it.
    m_handler = m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_SET, [this, tries, answerOnTry, refuses](const FakeVehicle::Frame &f) {
        const auto set = f.decode<mavlink_param_set_t>();
        if (MavFrames::fixedText(set.param_id, int(sizeof set.param_id)) != QLatin1String("RTL_ALT"))
            return false;
        // Counted before the comparison, so the first PARAM_SET is try 1, the numbering
        // answerOnTry uses.
        ++*tries;
        if (answerOnTry == 0 || *tries < answerOnTry)
            return true;
        // When refusing, the new value is not stored, so the reply below reports the 1000 the
        // vehicle still has.
        if (!refuses) {
            QList<FakeVehicle::Param> params = m_vehicle.parameters();
            params[0].value = set.param_value;
            m_vehicle.setParameters(params);
        }
        m_vehicle.sendParamValue(0);
        return true;
    });

    ParameterWriter *writer = ParameterWriter::getInstance();
    QSignalSpy confirmed(writer, &ParameterWriter::writeConfirmed);
    QSignalSpy failed(writer, &ParameterWriter::writeFailed);
    const int from = m_vehicle.frameCount();
    writer->write(QStringLiteral("RTL_ALT"), 1500.0f);
    // Pending: the page shows the value it asked for, marked as not yet taken.
    QVERIFY(writer->isPending(QStringLiteral("RTL_ALT")));
    // The cache takes the new value ahead of the vehicle, which still holds 1000 here.
    QCOMPARE(ReadDatabase::cachedValue(QStringLiteral("RTL_ALT")).value_or(-1.0f), 1500.0f);

    // Either outcome ends the wait. The limit is (3 + 2) * 250 * 2 = 2500 ms, well above the 750
    // ms that three tries need.
    QTRY_VERIFY_WITH_TIMEOUT(confirmed.count() + failed.count() == 1, (kAttempts + 2) * kRetryMs * 2);
    QVERIFY(!writer->isPending(QStringLiteral("RTL_ALT")));
    // Each retry repeats the same value: with sets = 2 the expected list is 1500, 1500.
    QCOMPARE(rtlAltWrites(from), QVector<float>(sets, 1500.0f).toList());
    QCOMPARE(m_vehicle.parameters().at(0).value, vehicleHolds);
    // After a failure the cache must have gone back from 1500 to 1000; after a confirmation it
    // stays at 1500.
    QCOMPARE(ReadDatabase::cachedValue(QStringLiteral("RTL_ALT")).value_or(-1.0f), vehicleHolds);
    if (failure.isEmpty()) {
        QCOMPARE(confirmed.count(), 1);
        QVERIFY(!writer->lastFailed());
    } else {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(writer->statusText(), failure);
        QVERIFY(writer->lastFailed());
        QVERIFY(logHas(failure));
    }
    // Nothing more is sent once the write is settled.
    m_vehicle.removeHandler(m_handler);
    m_handler = -1;
    // Counted after the outcome, so an RTL_ALT write found from here on would be a retry that
    // outlived its settled write.
    const int settled = m_vehicle.frameCount();
    writer->write(QStringLiteral("WPNAV_SPEED"), 650.0f);
    QTRY_VERIFY(!writer->isPending(QStringLiteral("WPNAV_SPEED")));
    QTest::qWait(2 * kRetryMs);
    writer->write(QStringLiteral("WPNAV_SPEED"), 660.0f);
    QTRY_VERIFY(!writer->isPending(QStringLiteral("WPNAV_SPEED")));
    QVERIFY(rtlAltWrites(settled).isEmpty());
}

// A setup page's write goes the same way: the safety page's return altitude, ignored by the vehicle.
void TestParameterWriter::setupPageWriteIsPendingToo()
{
    // Swallows the PARAM_SETs of every name. It stays installed at the end of the test, and the
    // next init() removes it.
    m_handler = m_vehicle.addHandler(MAVLINK_MSG_ID_PARAM_SET, [](const FakeVehicle::Frame &) { return true; });
    ParameterWriter *writer = ParameterWriter::getInstance();
    QSignalSpy failed(writer, &ParameterWriter::writeFailed);
    SafetyController page;
    page.returnSpecificAltitude(2500.0f);
    QVERIFY(writer->isPending(QStringLiteral("RTL_ALT")));
    QVERIFY(failed.wait((kAttempts + 2) * kRetryMs * 2));
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("RTL_ALT"));
    // The page's value must not stay in the cache once the write has failed.
    QCOMPARE(ReadDatabase::cachedValue(QStringLiteral("RTL_ALT")).value_or(-1.0f), 1000.0f);
    QCOMPARE(m_vehicle.parameters().at(0).value, 1000.0f);
}

void TestParameterWriter::unsendableValuesAreRefused()
{
    ParameterWriter *writer = ParameterWriter::getInstance();
    QSignalSpy failed(writer, &ParameterWriter::writeFailed);
    const int from = m_vehicle.frameCount();
    // Neither can be sent: NaN never compares equal to an echo, and the second name has 21
    // characters where param_id holds 16.
    writer->write(QStringLiteral("RTL_ALT"), std::numeric_limits<float>::quiet_NaN());
    writer->write(QStringLiteral("A_NAME_LONGER_THAN_16"), 1.0f);
    // Checked without running the event loop, so both failures must be reported from within
    // write() itself and leave nothing pending.
    QCOMPARE(failed.count(), 2);
    QCOMPARE(writer->pendingCount(), 0);
    // Barrier: a good write after them is the first RTL_ALT the vehicle sees.
    writer->write(QStringLiteral("RTL_ALT"), 1200.0f);
    QTRY_VERIFY(!writer->isPending(QStringLiteral("RTL_ALT")));
    QCOMPARE(rtlAltWrites(from), QList<float>{1200.0f});
}

QTEST_MAIN(TestParameterWriter)
#include "tst_parameterwriter.moc"
