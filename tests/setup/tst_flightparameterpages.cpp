// The serial, optical-flow, landing and fence pages' rules: what each update refuses and answers, which
// PARAM_SETs reach the vehicle, and what the pages show of the vehicle's cached values.
#include "fakevehicle.h"
#include "linkfixture.h"
#include "paramcache.h"
#include "setup/setflightparameters.h"
#include "vehiclecommands.h"

#include <QtTest>

#include <functional>

using Writes = QList<QPair<QString, float>>;
using Update = std::function<QString(SetFlightParameters &)>;
// Lets a std::function be stored as a column value in the data tables, so each row can carry the
// call it tests and QFETCH can take it out again.
Q_DECLARE_METATYPE(Update)

namespace {

MySerialPort *link() { return MySerialPort::getInstance(); }

// Answers are compared letter by letter, and the landing page's success text has a capital D in
// "Device", so the two constants cannot be merged.
const QString kSent = QStringLiteral("Parameters are sent to device.");
const QString kLandingSent = QStringLiteral("Parameters are sent to Device.");
const QString kRadius = QStringLiteral("Fence Radius Value is Incorrect. Please enter the values between 30 to 10000.");

// Builds the list form that updateSerialPorts() takes. The index is the port number and the value
// is a position in the page's choice list, not the baud rate or protocol itself; -1 stands for no
// choice.
QVariantList positions(std::initializer_list<int> list)
{
    QVariantList out;
    for (int p : list)
        out << p;
    return out;
}

} // namespace

class TestFlightParameterPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each data row too. The read-back in updates() and the empty-cache check in
    // closedLinkWritesNothing() depend on no value surviving from an earlier row.
    void init() { clearParameterCache(); }
    void cleanupTestCase() { link()->closeSerialPort(0); }

    void updates_data();
    void updates();
    void closedLinkWritesNothing_data();
    void closedLinkWritesNothing();
    void heldValues();

private:
    FakeVehicle m_vehicle;
};

void TestFlightParameterPages::initTestCase()
{
    // The fake vehicle must not answer a PARAM_SET by itself, so that the values updates() finds
    // in the cache afterwards come from the page's own write and not from an echo.
    m_vehicle.setParamAutoReply(false);
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Each row holds a call, the exact answer and the exact writes in order. Landing rows refuse as a
// whole, while flow and fence rows that fail halfway still list the writes made before the refused
// field.
void TestFlightParameterPages::updates_data()
{
    QTest::addColumn<Update>("update");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Writes>("written");

    // ---- landing: both speeds pass or nothing is sent
    QTest::newRow("landing") << Update([](auto &p) { return p.updateLanding("50", " 300 "); }) << kLandingSent
                             << Writes{{"LAND_SPEED", 50}, {"LAND_SPEED_HIGH", 300}};
    // Both ends of a range are accepted, here 30 and 0, and 200 and 500 in the next row.
    QTest::newRow("landing lower limits") << Update([](auto &p) { return p.updateLanding("30", "0"); }) << kLandingSent
                                          << Writes{{"LAND_SPEED", 30}, {"LAND_SPEED_HIGH", 0}};
    QTest::newRow("landing upper limits") << Update([](auto &p) { return p.updateLanding("200", "500"); })
                                          << kLandingSent << Writes{{"LAND_SPEED", 200}, {"LAND_SPEED_HIGH", 500}};
    // The text is read as a decimal number: 29.9 is refused for being below 30 and is not rounded
    // up to it.
    QTest::newRow("land speed too slow")
        << Update([](auto &p) { return p.updateLanding("29.9", "300"); })
        << "Land Speed value is incorrect. Please enter value between 30 to 200." << Writes{};
    QTest::newRow("high speed refused keeps the good land speed back")
        << Update([](auto &p) { return p.updateLanding("50", "501"); })
        << "Land High Speed value is Incorrect. Please enter value between 0 to 500." << Writes{};
    QTest::newRow("land speed not a number")
        << Update([](auto &p) { return p.updateLanding("fast", "300"); })
        << "Land Speed value is incorrect. Please enter value between 30 to 200." << Writes{};

    // ---- optical flow: field by field, the first refusal stops
    QTest::newRow("flow at the limits")
        << Update([](auto &p) { return p.updateOpticalFlow(1, "-200", "200", "18000"); }) << kSent
        << Writes{{"FLOW_ENABLE", 1}, {"FLOW_FXSCALER", -200}, {"FLOW_FYSCALER", 200}, {"FLOW_ORIENT_YAW", 18000}};
    // An enable choice of -1 means nothing is selected, so FLOW_ENABLE is left out and the other
    // three fields are still sent. Fractions such as -12.5 pass unchanged.
    QTest::newRow("flow without an enable choice")
        << Update([](auto &p) { return p.updateOpticalFlow(-1, "0", "-12.5", "-18000"); }) << kSent
        << Writes{{"FLOW_FXSCALER", 0}, {"FLOW_FYSCALER", -12.5f}, {"FLOW_ORIENT_YAW", -18000}};
    // An empty field is refused like a wrong number, not taken as 0. The enable value is written
    // before the x field is checked, so FLOW_ENABLE 0 has already gone out.
    QTest::newRow("flow x empty")
        << Update([](auto &p) { return p.updateOpticalFlow(0, "", "5", "0"); })
        << "Optical flow X Value is incorrect. Please enter the value between -200 to 200."
        << Writes{{"FLOW_ENABLE", 0}};
    QTest::newRow("flow y too big")
        << Update([](auto &p) { return p.updateOpticalFlow(1, "10", "200.5", "0"); })
        << "Optical flow Y Value is incorrect. Please enter the value between -200 to 200."
        << Writes{{"FLOW_ENABLE", 1}, {"FLOW_FXSCALER", 10}};
    // One step past the limit of -18000. The three earlier fields were each sent as they passed
    // and are not taken back.
    QTest::newRow("flow yaw in centidegrees beyond half a turn")
        << Update([](auto &p) { return p.updateOpticalFlow(1, "10", "20", "-18001"); })
        << "Yaw Alignment Value is incorrect. Please enter the value between -18000 to 18000."
        << Writes{{"FLOW_ENABLE", 1}, {"FLOW_FXSCALER", 10}, {"FLOW_FYSCALER", 20}};

    // ---- fence: enable, action, kinds, then the typed fields the kinds use
    QTest::newRow("fence of every kind")
        << Update([](auto &p) { return p.updateFence(1, 1, true, true, true, "100", "300", "2", "5"); }) << kSent
        << Writes{{"FENCE_ENABLE", 1},  {"FENCE_ACTION", 1}, {"FENCE_TYPE", 7},  {"FENCE_ALT_MAX", 100},
                  {"FENCE_RADIUS", 300}, {"FENCE_MARGIN", 2}, {"FENCE_TOTAL", 5}};
    // The three switches add up to FENCE_TYPE: altitude 1, circle 2 and polygon 4, so all three
    // give 7. The typed values sit on an inclusive limit of their ranges.
    QTest::newRow("fence at the limits")
        << Update([](auto &p) { return p.updateFence(0, 0, true, true, true, "10", "10000", "10", "1"); }) << kSent
        << Writes{{"FENCE_ENABLE", 0},    {"FENCE_ACTION", 0}, {"FENCE_TYPE", 7},  {"FENCE_ALT_MAX", 10},
                  {"FENCE_RADIUS", 10000}, {"FENCE_MARGIN", 10}, {"FENCE_TOTAL", 1}};
    // The altitude and total fields are out of range but not used by a circle alone.
    QTest::newRow("circle fence skips the unused fields")
        << Update([](auto &p) { return p.updateFence(1, 1, false, true, false, "5", "30", "1", "0"); }) << kSent
        << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 1}, {"FENCE_TYPE", 2}, {"FENCE_RADIUS", 30}, {"FENCE_MARGIN", 1}};
    // With no enable or action chosen both writes are skipped, but FENCE_TYPE is still sent. The
    // polygon uses margin and total, so the empty altitude and radius are not looked at.
    QTest::newRow("fence lists without a choice")
        << Update([](auto &p) { return p.updateFence(-1, -1, false, false, true, "", "", "3", "4"); }) << kSent
        << Writes{{"FENCE_TYPE", 4}, {"FENCE_MARGIN", 3}, {"FENCE_TOTAL", 4}};
    QTest::newRow("fence altitude too high")
        << Update([](auto &p) { return p.updateFence(1, 0, true, false, false, "1001", "300", "2", "5"); })
        << "Fence Maximum Altitude value is incorrect. Please Enter the value between 10 to 1000."
        << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 0}, {"FENCE_TYPE", 1}};
    // Altitude and circle give type 1 + 2 = 3. The altitude of 120 passes and is written before
    // the radius of 29 is refused, and the margin is never reached.
    QTest::newRow("fence radius too small")
        << Update([](auto &p) { return p.updateFence(1, 1, true, true, false, "120", "29", "2", "5"); }) << kRadius
        << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 1}, {"FENCE_TYPE", 3}, {"FENCE_ALT_MAX", 120}};
    // The margin is checked as a fraction, so 0.5 is too small. The empty altitude and total do no
    // harm because a circle alone uses neither.
    QTest::newRow("fence margin fraction below one")
        << Update([](auto &p) { return p.updateFence(1, 1, false, true, false, "", "300", "0.5", ""); })
        << "Fence Margin Value is incorrect. Please enter the value between 1 to 10."
        << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 1}, {"FENCE_TYPE", 2}, {"FENCE_RADIUS", 300}};
    QTest::newRow("fence total too many")
        << Update([](auto &p) { return p.updateFence(1, 1, false, false, true, "", "", "2", "21"); })
        << "Fence Total Value is incorrect. Please enter the value between 1 to 20."
        << Writes{{"FENCE_ENABLE", 1}, {"FENCE_ACTION", 1}, {"FENCE_TYPE", 4}, {"FENCE_MARGIN", 2}};

    // ---- serial ports: all fourteen choices in port order, then the lidar case
    QTest::newRow("serial ports")
        << Update([](auto &p) {
               // Positions are translated before sending: baud position 6 becomes 57 and 8 becomes
               // 115, while protocol position 0 becomes -1. Protocol positions 1 and 2 both become
               // 2. Port 6 gets protocol 11 here without any PRX write, unlike port 1 in the next
               // row.
               return p.updateSerialPorts(positions({6, 8, 8, 3, 0, 12, 9}), positions({1, 2, 5, 0, 16, 18, 10}));
           })
        << kSent
        << Writes{{"SERIAL0_BAUD", 57},      {"SERIAL0_PROTOCOL", 2},  {"SERIAL1_BAUD", 115},
                  {"SERIAL1_PROTOCOL", 2},   {"SERIAL2_BAUD", 115},    {"SERIAL2_PROTOCOL", 5},
                  {"SERIAL3_BAUD", 9},       {"SERIAL3_PROTOCOL", -1}, {"SERIAL4_BAUD", 1},
                  {"SERIAL4_PROTOCOL", 18},  {"SERIAL5_BAUD", 1500},   {"SERIAL5_PROTOCOL", 20},
                  {"SERIAL6_BAUD", 256},     {"SERIAL6_PROTOCOL", 11}};
    // Protocol position 10 is value 11, and on port 1 it brings two extra writes, PRX_TYPE and
    // PRX_ORIENT, after the port settings. The -1 entries leave ports 2 to 6 untouched.
    QTest::newRow("serial lidar on port 1")
        << Update([](auto &p) {
               return p.updateSerialPorts(positions({6, 8, -1, -1, -1, -1, -1}), positions({1, 10, -1, -1, -1, -1, -1}));
           })
        << kSent
        << Writes{{"SERIAL0_BAUD", 57},    {"SERIAL0_PROTOCOL", 2}, {"SERIAL1_BAUD", 115},
                  {"SERIAL1_PROTOCOL", 11}, {"PRX_TYPE", 5},         {"PRX_ORIENT", 0}};
    // Lists of the right length with nothing chosen get an answer of their own, so the user is not
    // told that parameters were sent.
    QTest::newRow("serial ports none chosen")
        << Update([](auto &p) { return p.updateSerialPorts(positions({-1, -1, -1, -1, -1, -1, -1}),
                                                           positions({-1, -1, -1, -1, -1, -1, -1})); })
        << "No serial port settings to send. Please choose a baud rate or protocol." << Writes{};
    // Two entries instead of seven are refused before any write, even though both would be valid
    // for ports 0 and 1.
    QTest::newRow("serial ports short list")
        << Update([](auto &p) { return p.updateSerialPorts(positions({6, 8}), positions({1, 2})); })
        << "Serial port settings are incomplete. Please choose them again." << Writes{};
}

void TestFlightParameterPages::updates()
{
    QFETCH(Update, update);
    QFETCH(QString, answer);
    QFETCH(Writes, written);
    SetFlightParameters page;
    // Marks where this row's traffic begins, so writes from earlier rows are not counted. A
    // barrier result of -1 would make this 0 and fail the check that follows.
    const int from = stationBarrier(m_vehicle) + 1;
    QVERIFY(from > 0);
    QCOMPARE(update(page), answer);
    // The second barrier has to come before the writes are collected, since a list read too early
    // could lack the last ones.
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    // Compares the whole list, so an extra write or a changed order fails as surely as a missing
    // one.
    QCOMPARE(paramSetsSince(m_vehicle, from), written);
    // The page reads back what it wrote before the vehicle answers.
    for (const auto &w : written)
        QCOMPARE(ReadDatabase::cachedValue(w.first), std::optional<float>(w.second));
}

void TestFlightParameterPages::closedLinkWritesNothing_data()
{
    QTest::addColumn<Update>("update");
    QTest::newRow("serial") << Update([](auto &p) {
        return p.updateSerialPorts(positions({6, 8, 8, 3, 0, 12, 9}), positions({1, 2, 5, 0, 16, 18, 10}));
    });
    QTest::newRow("flow") << Update([](auto &p) { return p.updateOpticalFlow(1, "1", "2", "3"); });
    QTest::newRow("landing") << Update([](auto &p) { return p.updateLanding("50", "100"); });
    // Even a refusable value gets the link message: the link is checked first.
    QTest::newRow("fence") << Update([](auto &p) { return p.updateFence(1, 1, true, true, true, "1", "1", "1", "1"); });
}

void TestFlightParameterPages::closedLinkWritesNothing()
{
    QFETCH(Update, update);
    SetFlightParameters page;
    // The mark is taken while the link is still open, since the barrier needs the station and the
    // vehicle to be connected.
    const int from = stationBarrier(m_vehicle) + 1;
    link()->closeSerialPort(0);
    QVERIFY(!link()->isSerialPortOpen());
    // The call is made on a closed link and must return the link message, whichever page it
    // belongs to.
    QCOMPARE(update(page), QString::fromLatin1(SetFlightParameters::kLinkClosedText));
    // Not even the station's copy took a value.
    QVERIFY(ReadDatabase().readAllParametersFromDatabase().isEmpty());
    // The link is opened again both for the rows that follow and for the check below: a write that
    // had been held back while closed would now reach the vehicle and be seen.
    const QString error = openTcpLink(link(), m_vehicle);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(stationBarrier(m_vehicle) >= 0);
    QCOMPARE(paramSetsSince(m_vehicle, from), Writes{});
}

void TestFlightParameterPages::heldValues()
{
    // The values are picked to hit the edges: a held 0, fractions, numbers outside the choice
    // lists, and gaps such as FENCE_MARGIN and SERIAL3_BAUD that are left out on purpose.
    const Writes cache{{"LAND_SPEED", 50},         {"LAND_SPEED_HIGH", 0},    {"FLOW_FXSCALER", -12.5f},
                       {"FLOW_ORIENT_YAW", 9000},  {"FLOW_ENABLE", 1},        {"FENCE_ACTION", 3},
                       {"FENCE_ENABLE", 0.5f},     {"FENCE_TYPE", 13},        {"FENCE_RADIUS", 123.456789f},
                       {"SERIAL0_BAUD", 115},      {"SERIAL0_PROTOCOL", 2},   {"SERIAL1_BAUD", 230},
                       {"SERIAL1_PROTOCOL", 12},   {"SERIAL2_BAUD", 921},     {"SERIAL2_PROTOCOL", -1},
                       {"SERIAL3_PROTOCOL", 11},   {"SERIAL4_PROTOCOL", 20}};
    // Feeds the values in as a download would, each with the total count of 17 and its own index
    // from 0 to 16.
    for (int i = 0; i < cache.size(); ++i)
        receiveParameter(cache.at(i).first, cache.at(i).second, uint16_t(cache.size()), uint16_t(i));

    // Fields: the vehicle's value in six digits, nothing for a parameter it never sent.
    QCOMPARE(SetFlightParameters::heldText("LAND_SPEED"), QString("50"));
    // A held 0 must show as "0". An empty text is kept for a parameter that was not received, as
    // FENCE_MARGIN shows below.
    QCOMPARE(SetFlightParameters::heldText("LAND_SPEED_HIGH"), QString("0"));
    QCOMPARE(SetFlightParameters::heldText("FLOW_FXSCALER"), QString("-12.5"));
    QCOMPARE(SetFlightParameters::heldText("FENCE_RADIUS"), QString("123.457"));
    QCOMPARE(SetFlightParameters::heldText("FENCE_MARGIN"), QString());

    // Lists: a position only for a value the list offers.
    QCOMPARE(SetFlightParameters::heldChoice("FLOW_ENABLE", 2), 1);
    // The second argument is the number of entries in the list. Two entries allow positions 0 and
    // 1, so the held 3 gives -1.
    QCOMPARE(SetFlightParameters::heldChoice("FENCE_ACTION", 2), -1);
    // A held 0.5 matches no entry and is not rounded to 0 or 1.
    QCOMPARE(SetFlightParameters::heldChoice("FENCE_ENABLE", 2), -1);
    QCOMPARE(SetFlightParameters::heldChoice("FENCE_TOTAL", 2), -1);
    // 13 = altitude, polygon and the minimum altitude bit the page does not offer.
    QCOMPARE(SetFlightParameters::heldFenceSwitches(), QVariantList({true, false, true}));

    QCOMPARE(SetFlightParameters::heldSerialBaudPosition(0), 8);
    // Protocol value 2 stands at positions 1 and 2 of the list, and the first of them is returned.
    // Position 2 is therefore not restored after being sent.
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(0), 1);
    QCOMPARE(SetFlightParameters::heldSerialBaudPosition(1), -1);     // 230400 is in no list
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(1), -1); // neither is protocol 12
    QCOMPARE(SetFlightParameters::heldSerialBaudPosition(2), 11);
    // The held value -1 is a real entry at position 0. It must not be confused with a returned -1,
    // which means that no position fits.
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(2), 0);
    QCOMPARE(SetFlightParameters::heldSerialBaudPosition(3), -1);     // never sent
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(3), 10);
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(4), 18);
    // Ports run from 0 to 6, so 7 and the -1 on the next line lie just outside and must give -1
    // instead of reading past the tables.
    QCOMPARE(SetFlightParameters::heldSerialBaudPosition(7), -1);
    QCOMPARE(SetFlightParameters::heldSerialProtocolPosition(-1), -1);

    // What each page shows, field by field.
    QCOMPARE(SetFlightParameters::landingSettings(), (QVariantMap{{"landSpeed", "50"}, {"landSpeedHigh", "0"}}));
    // Choices are given as numbers and typed fields as text. FLOW_FYSCALER was not received, so
    // its key is still present with an empty text.
    QCOMPARE(SetFlightParameters::opticalFlowSettings(),
             (QVariantMap{{"enable", 1}, {"xScaler", "-12.5"}, {"yScaler", ""}, {"yawAlignment", "9000"}}));
    // Both lists show no selection for different reasons: the held enable value is 0.5 and the
    // held action is 3, neither of which the page offers.
    QCOMPARE(SetFlightParameters::fenceSettings(),
             (QVariantMap{{"enable", -1}, {"action", -1}, {"switches", QVariantList({true, false, true})},
                          {"maxAltitude", ""}, {"radius", "123.457"}, {"margin", ""}, {"total", ""}}));

    // With nothing downloaded every switch is off and every field empty.
    clearParameterCache();
    QCOMPARE(SetFlightParameters::heldFenceSwitches(), QVariantList({false, false, false}));
    QCOMPARE(SetFlightParameters::landingSettings(), (QVariantMap{{"landSpeed", ""}, {"landSpeedHigh", ""}}));
}

QTEST_MAIN(TestFlightParameterPages)
#include "tst_flightparameterpages.moc"
