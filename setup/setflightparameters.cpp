/*
 * Turns list positions and typed text from settings pages into vehicle parameter writes, and turns
 * cached vehicle values back into texts and positions for those pages. Serial choices pass through
 * code tables in both directions, because a position in a list differs from the code the vehicle
 * stores. The update methods look at the link first, then check input and send it through the
 * single-parameter setters, and return a text for the page: link closed, input refused or
 * parameters sent. The setters end in write(), whose counter shows whether a serial update sent
 * anything. The held methods read the cache and send nothing.
 */
#include "setup/setflightparameters.h"

#include "link/myserialport.h"
#include "setup/codetable.h"
#include "base/fieldcheck.h"
#include "setup/parameterwrite.h"

#include <QDebug>

#include <cmath>

namespace {

// SERIALn_BAUD: the autopilot's code is the rate in thousands, cut (111 for 111100, 1500 for 1500000).
// There is no entry for 230400 or 460800.
const CodeTableEntry kBauds[] = {
    {"1200", 1},     {"2400", 2},     {"4800", 4},     {"9600", 9},     {"19200", 19},
    {"38400", 38},   {"57600", 57},   {"111100", 111}, {"115200", 115}, {"256000", 256},
    {"500000", 500}, {"921600", 921}, {"1500000", 1500},
};

// Serial port 0 offers just these two protocols, so its positions do not line up with those of the
// longer table: position 0 is code 1 here and code -1 there.
const CodeTableEntry kConsoleProtocols[] = {{"Mavlink1", 1}, {"Mavlink2", 2}};

// SERIALn_PROTOCOL of ports 1 to 6; codes 6 and 12 are not offered.
const CodeTableEntry kProtocols[] = {
    {"None", -1},
    {"Mavlink1", 1},
    {"Mavlink2", 2},
    {"Frsky D", 3},
    {"Frsky Sport", 4},
    {"GPS", 5},
    {"Alexmos Gimble Serial", 7},
    {"SToRM32 Gimble Serial", 8},
    {"Rangefinder", 9},
    {"Frsky Sport Passthrough(OpenTx)", 10},
    {"Lidar 360", 11},
    {"Beacon", 13},
    {"Volz Servo out", 14},
    {"Sbus Servo out", 15},
    {"ESC Telemetry", 16},
    {"Devo Telemetry", 17},
    {"Optical Flow", 18},
    {"Robotis Servo", 19},
    {"NMEA  Output", 20},
};

// Builds a parameter name from the port number and an ending: port 2 with "BAUD" gives
// SERIAL2_BAUD.
QString serialName(int port, const char *suffix)
{
    return QStringLiteral("SERIAL%1_%2").arg(port).arg(QLatin1String(suffix));
}

} // namespace

SetFlightParameters::SetFlightParameters(QObject *parent) : QObject(parent) {}

void SetFlightParameters::write(const QString &name, float value)
{
    // Parameter values travel as floats, whatever their meaning, so integer settings are converted
    // by the callers.
    writeVehicleParameter(m_readDatabase, name, value);
    // Counts parameters handed over, not parameters the vehicle has confirmed. updateSerialPorts
    // compares the count before and after its work.
    ++m_writes;
}

// These setters send the value as given; the ranges are checked in the update methods, so a direct
// caller has to check its own input. Those taking a float share one signature, which lets the
// field tables further down hold pointers to them.
void SetFlightParameters::setFlowEnable(float value) { write(QStringLiteral("FLOW_ENABLE"), value); }
void SetFlightParameters::setFlowXscaler(float value) { write(QStringLiteral("FLOW_FXSCALER"), value); }
void SetFlightParameters::setFlowYscaler(float value) { write(QStringLiteral("FLOW_FYSCALER"), value); }
void SetFlightParameters::setFlowOrientedYaw(float value) { write(QStringLiteral("FLOW_ORIENT_YAW"), value); }
void SetFlightParameters::setLandSpeed(float value) { write(QStringLiteral("LAND_SPEED"), value); }
void SetFlightParameters::setLandSpeedHigh(float value) { write(QStringLiteral("LAND_SPEED_HIGH"), value); }
void SetFlightParameters::setFenceAction(float value) { write(QStringLiteral("FENCE_ACTION"), value); }
void SetFlightParameters::setFenceMaximumAltitude(float value) { write(QStringLiteral("FENCE_ALT_MAX"), value); }
// Takes an int, unlike its neighbours, so it does not fit CheckedField::setter; updateFence calls
// it directly.
void SetFlightParameters::setFenceEnableDisable(int value) { write(QStringLiteral("FENCE_ENABLE"), float(value)); }
void SetFlightParameters::setFenceMargin(float value) { write(QStringLiteral("FENCE_MARGIN"), value); }
void SetFlightParameters::setFenceTotal(float value) { write(QStringLiteral("FENCE_TOTAL"), value); }
void SetFlightParameters::setFenceRadius(float value) { write(QStringLiteral("FENCE_RADIUS"), value); }

int SetFlightParameters::fenceTypeMask(int maxAltitude, int circle, int polygon)
{
    // One bit for each fence: altitude 1, circle 2, polygon 4. Altitude and polygon without the
    // circle give 1 | 4 = 5. Any non-zero argument counts as on. heldFenceSwitches takes the same
    // bits apart, so the two must change together.
    return (maxAltitude != 0 ? 1 : 0) | (circle != 0 ? 2 : 0) | (polygon != 0 ? 4 : 0);
}

void SetFlightParameters::setFenceType(int maxAltitude, int circle, int polygon)
{
    write(QStringLiteral("FENCE_TYPE"), float(fenceTypeMask(maxAltitude, circle, polygon)));
}

// A position outside the table repeats the code chosen before; with none chosen yet nothing is written.
void SetFlightParameters::setSerial(std::optional<int> &member, std::optional<int> code, int port,
                                    const char *suffix, int position)
{
    // A valid position replaces the remembered code; an invalid one leaves it. For example,
    // position 4 for port 2's baud rate stores 19 and writes it, and a later position -1 writes 19
    // again.
    if (code)
        member = code;
    // The test asks whether a code is held, not what it is. An optional is needed because -1 is a
    // real code, "None" in the protocol table, and could not also stand for "nothing chosen".
    if (!member) {
        qDebug() << "SetFlightParameters: no" << suffix << "at position" << position << "for serial port" << port;
        return;
    }
    // The codes in the tables go up to 1500, which a float holds exactly.
    write(serialName(port, suffix), float(*member));
}

void SetFlightParameters::setSerialBaud(int port, int position)
{
    // The port indexes m_serialBaud directly, so callers must pass 0 to 6, as the wrappers below
    // and the loop in applySerialPortSettings do.
    setSerial(m_serialBaud[port], codeTableCode(kBauds, position), port, "BAUD", position);
    // The remembered code may still be empty after setSerial, if the position was invalid and
    // nothing had been chosen before, so it is tested before being read.
    if (port == 0 && m_serialBaud[0])
        qDebug() << "Serial 0 Baudrate :" << *m_serialBaud[0];
}

void SetFlightParameters::setSerialProtocol(int port, int position)
{
    // The port decides the table, and the same position means different codes: position 1 is code
    // 2 (Mavlink2) on port 0 but code 1 (Mavlink1) on the others. heldSerialProtocolPosition makes
    // the same choice in the other direction.
    setSerial(m_serialProtocol[port], port == 0 ? codeTableCode(kConsoleProtocols, position) : codeTableCode(kProtocols, position),
              port, "PROTOCOL", position);
}

// The fourteen wrappers from here on fix the port number, which keeps the index into the
// remembered codes within 0 to 6.
void SetFlightParameters::setSerialZeroBaudRate(int position) { setSerialBaud(0, position); }
void SetFlightParameters::setSerialOneBaudRate(int position) { setSerialBaud(1, position); }
void SetFlightParameters::setSerialTwoBaudRate(int position) { setSerialBaud(2, position); }
void SetFlightParameters::setSerialThreeBaudRate(int position) { setSerialBaud(3, position); }
void SetFlightParameters::setSerialFourBaudRate(int position) { setSerialBaud(4, position); }
void SetFlightParameters::setSerialFiveBaudRate(int position) { setSerialBaud(5, position); }
void SetFlightParameters::setSerialSixBaudRate(int position) { setSerialBaud(6, position); }
void SetFlightParameters::setSerialZeroProtocol(int position) { setSerialProtocol(0, position); }
void SetFlightParameters::setSerialOneProtocol(int position) { setSerialProtocol(1, position); }
void SetFlightParameters::setSerialTwoProtocol(int position) { setSerialProtocol(2, position); }
void SetFlightParameters::setSerialThreeProtocol(int position) { setSerialProtocol(3, position); }
void SetFlightParameters::setSerialFourProtocol(int position) { setSerialProtocol(4, position); }
void SetFlightParameters::setSerialFiveProtocol(int position) { setSerialProtocol(5, position); }
void SetFlightParameters::setSerialSixProtocol(int position) { setSerialProtocol(6, position); }

// applySerialPortSettings calls this after the port loop. The decision there rests on the
// positions passed in that call, not on the codes remembered for port 1.
void SetFlightParameters::setLidarSettings(int type, int orientation)
{
    write(QStringLiteral("PRX_TYPE"), float(type));
    write(QStringLiteral("PRX_ORIENT"), float(orientation));
}

void SetFlightParameters::applySerialPortSettings(const QVariantList &baudPositions,
                                                  const QVariantList &protocolPositions)
{
    // Both lists are checked before the first write, so a list of the wrong length changes nothing
    // on the vehicle. This method returns no result; updateSerialPorts repeats the check to have a
    // text for the page.
    if (baudPositions.size() != 7 || protocolPositions.size() != 7) {
        qDebug() << "SetFlightParameters: serial settings need seven positions each, got"
                 << baudPositions.size() << protocolPositions.size();
        return;
    }
    // The index in both lists is the port number. QVariant::toInt gives 0 for something it cannot
    // convert, and 0 is a real position (1200 baud), so "nothing chosen" has to be passed as a
    // position outside the table, such as -1.
    for (int port = 0; port < 7; ++port) {
        setSerialBaud(port, baudPositions.at(port).toInt());
        setSerialProtocol(port, protocolPositions.at(port).toInt());
    }
    // A 360-degree lidar on serial port 1 needs the proximity sensor set up as well.
    if (protocolPositions.at(1).toInt() == kLidarProtocolPosition && baudPositions.at(1).toInt() == kLidarBaudPosition)
        setLidarSettings(5, 0);
}

// Labels and positions come from the same table, so a row added to it appears in both. The
// position returned for a code is the index of its label in this list.
QStringList SetFlightParameters::serialBaudLabels() const { return codeTableLabels(kBauds); }
int SetFlightParameters::serialBaudPosition(int code) const { return codeTablePosition(kBauds, code); }
QStringList SetFlightParameters::serialConsoleProtocolLabels() const { return codeTableLabels(kConsoleProtocols); }
int SetFlightParameters::serialConsoleProtocolPosition(int code) const { return codeTablePosition(kConsoleProtocols, code); }

// Meant for ports 1 to 6. Port 0 has its own list, serialConsoleProtocolLabels, and this method
// does not switch to it when given port 0.
QStringList SetFlightParameters::serialProtocolLabels(int port) const
{
    QStringList labels = codeTableLabels(kProtocols);
    // The lists of serial ports 1 and 3 spell their last three entries this way.
    if (port == 1 || port == 3) {
        // The table has 19 rows, so 16 to 18 are its last three, with codes 18 to 20. Only the
        // wording changes; the positions still lead to the same codes. Rows added to or removed
        // from the table shift these fixed indexes.
        labels[16] = QStringLiteral("Optical Flow");
        labels[17] = QStringLiteral("RobotisServo");
        labels[18] = QStringLiteral("NMEA Output");
    }
    return labels;
}

// Positions and codes drift apart where codes are skipped: with 6 and 12 left out, code 13
// (Beacon) sits at position 11.
int SetFlightParameters::serialProtocolPosition(int code) const { return codeTablePosition(kProtocols, code); }

// ---- Page rules ----

const char *const SetFlightParameters::kLinkClosedText = "Serial Port is Not Connected. Please Connect Serial port.";

namespace {

// Says that the values were handed over; no update method waits for the vehicle to confirm them.
const QString kSentText = QStringLiteral("Parameters are sent to device.");

// Asks the shared port object anew on each call, so an update sees the link as it is at that
// moment.
bool linkOpen() { return MySerialPort::getInstance()->isSerialPortOpen(); }

// toFloat gives 0 for text it cannot read, and that 0 would be sent like any other value. Call
// this after fieldWithin has accepted the text.
float fieldValue(const QString &text) { return text.trimmed().toFloat(); }

// A cached value that is a whole number, as an int; nothing for a missing or fractional value.
std::optional<int> heldWhole(const QString &name)
{
    return ReadDatabase::cachedWhole(name);
}

// One typed field of a field-by-field update: its check, its text when refused and its writer.
struct CheckedField
{
    // A reference, not a copy: the caller's string must outlive the table. The tables are local to
    // updateOpticalFlow and updateFence, whose parameters last for the whole call.
    const QString &text;
    double low;
    double high;
    const char *refusal;
    // A pointer to the member function that sends this field, called as (this->*f.setter)(value).
    // It keeps a field's limits, refusal text and parameter in one row.
    void (SetFlightParameters::*setter)(float);
};

} // namespace

// The position in this list is itself the parameter value, 0 or 1, with no code table between. The
// order therefore matters, and the same goes for the fence actions below.
QStringList SetFlightParameters::enableLabels() { return {QStringLiteral("Disable"), QStringLiteral("Enable")}; }

QStringList SetFlightParameters::fenceActionLabels()
{
    return {QStringLiteral("Report Only"), QStringLiteral("RTL or Land")};
}

QString SetFlightParameters::heldText(const QString &name)
{
    return ReadDatabase::cachedValueText(name);
}

int SetFlightParameters::heldChoice(const QString &name, int count)
{
    return ReadDatabase::cachedChoice(name, count);
}

QVariantList SetFlightParameters::heldFenceSwitches()
{
    // A missing or fractional FENCE_TYPE counts as 0, which shows the three switches as off.
    const int mask = heldWhole(QStringLiteral("FENCE_TYPE")).value_or(0);
    // The order is altitude, circle, polygon, the argument order of fenceTypeMask. A held value of
    // 5 gives on, off, on.
    return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
}

QVariantMap SetFlightParameters::landingSettings()
{
    // The map keys are looked up by name on the receiving side, so renaming one breaks its reader
    // without a compile error. This also applies to the two maps below.
    return {{QStringLiteral("landSpeed"), heldText(QStringLiteral("LAND_SPEED"))},
            {QStringLiteral("landSpeedHigh"), heldText(QStringLiteral("LAND_SPEED_HIGH"))}};
}

QVariantMap SetFlightParameters::opticalFlowSettings()
{
    // The choice count comes from the label list itself, so the limit on the cached value follows
    // the list when a label is added. The other entries are texts, ready for input fields.
    return {{QStringLiteral("enable"), heldChoice(QStringLiteral("FLOW_ENABLE"), int(enableLabels().size()))},
            {QStringLiteral("xScaler"), heldText(QStringLiteral("FLOW_FXSCALER"))},
            {QStringLiteral("yScaler"), heldText(QStringLiteral("FLOW_FYSCALER"))},
            {QStringLiteral("yawAlignment"), heldText(QStringLiteral("FLOW_ORIENT_YAW"))}};
}

QVariantMap SetFlightParameters::fenceSettings()
{
    return {{QStringLiteral("enable"), heldChoice(QStringLiteral("FENCE_ENABLE"), int(enableLabels().size()))},
            {QStringLiteral("action"), heldChoice(QStringLiteral("FENCE_ACTION"), int(fenceActionLabels().size()))},
            {QStringLiteral("switches"), heldFenceSwitches()},
            {QStringLiteral("maxAltitude"), heldText(QStringLiteral("FENCE_ALT_MAX"))},
            {QStringLiteral("radius"), heldText(QStringLiteral("FENCE_RADIUS"))},
            {QStringLiteral("margin"), heldText(QStringLiteral("FENCE_MARGIN"))},
            {QStringLiteral("total"), heldText(QStringLiteral("FENCE_TOTAL"))}};
}

int SetFlightParameters::heldSerialBaudPosition(int port)
{
    // Answers -1 for a port that does not exist, as it does below for a value not held. 0 would be
    // wrong because it is the first entry of the list.
    if (port < 0 || port > 6)
        return -1;
    const std::optional<int> code = heldWhole(serialName(port, "BAUD"));
    // Turns the held code back into a list position: 57 gives 6, the row of 57600.
    return code ? codeTablePosition(kBauds, *code) : -1;
}

int SetFlightParameters::heldSerialProtocolPosition(int port)
{
    if (port < 0 || port > 6)
        return -1;
    const std::optional<int> code = heldWhole(serialName(port, "PROTOCOL"));
    // A value not held must stay distinct from the held code -1. On ports 1 to 6 that code means
    // "None" and gives position 0, while a missing value gives -1.
    if (!code)
        return -1;
    return port == 0 ? codeTablePosition(kConsoleProtocols, *code) : codeTablePosition(kProtocols, *code);
}

bool SetFlightParameters::fenceFieldUsed(int field, bool maxAltitude, bool circle, bool polygon)
{
    // Ties each limit to the fence it belongs to. With just the circle on, radius and margin are
    // used, while maximum altitude and total are not.
    switch (field) {
    case FenceMaximumAltitudeField:
        return maxAltitude;
    case FenceRadiusField:
        return circle;
    case FenceMarginField:
        // The margin belongs to no single fence, so it is checked and sent even with the three
        // switches off.
        return true;
    case FenceTotalField:
        return polygon;
    default:
        return false;
    }
}

QString SetFlightParameters::updateSerialPorts(const QVariantList &baudPositions, const QVariantList &protocolPositions)
{
    if (!linkOpen())
        return QString::fromLatin1(kLinkClosedText);
    if (baudPositions.size() != 7 || protocolPositions.size() != 7)
        return QStringLiteral("Serial port settings are incomplete. Please choose them again.");
    // setSerial skips a port without reporting it to its caller, so the write count is how this
    // method learns whether anything went out. If no port has a valid position or an earlier
    // choice, the count stays the same. One earlier choice is enough to raise it, as its code is
    // sent again.
    const int before = m_writes;
    applySerialPortSettings(baudPositions, protocolPositions);
    // Ports whose vehicle values are in no list, and that were never chosen, are left alone.
    if (m_writes == before)
        return QStringLiteral("No serial port settings to send. Please choose a baud rate or protocol.");
    return kSentText;
}

QString SetFlightParameters::updateOpticalFlow(int enablePosition, const QString &xScaler, const QString &yScaler,
                                               const QString &yawAlignment)
{
    if (!linkOpen())
        return QString::fromLatin1(kLinkClosedText);
    // Any other position, such as -1 for no selection, leaves FLOW_ENABLE as it is on the vehicle
    // and the update goes on with the fields.
    if (enablePosition == 0 || enablePosition == 1)
        setFlowEnable(float(enablePosition));
    const CheckedField fields[] = {
        {xScaler, -200, 200, "Optical flow X Value is incorrect. Please enter the value between -200 to 200.",
         &SetFlightParameters::setFlowXscaler},
        {yScaler, -200, 200, "Optical flow Y Value is incorrect. Please enter the value between -200 to 200.",
         &SetFlightParameters::setFlowYscaler},
        {yawAlignment, -18000, 18000,
         "Yaw Alignment Value is incorrect. Please enter the value between -18000 to 18000.",
         &SetFlightParameters::setFlowOrientedYaw},
    };
    // Fields are checked and sent one at a time in table order, and the first refusal ends the
    // update. With X at 50 and Y at 300, the enable choice and X have been sent when Y is refused,
    // and the yaw alignment is not looked at.
    for (const CheckedField &f : fields) {
        if (!fieldWithin(f.text, f.low, f.high))
            return QString::fromLatin1(f.refusal);
        (this->*f.setter)(fieldValue(f.text));
    }
    return kSentText;
}

QString SetFlightParameters::updateLanding(const QString &landSpeed, const QString &landSpeedHigh)
{
    if (!linkOpen())
        return QString::fromLatin1(kLinkClosedText);
    // Unlike the optical flow and fence updates, both fields are checked before either is sent. A
    // land speed of 100 with a high speed of 600 is refused and writes nothing.
    if (!fieldWithin(landSpeed, 30, 200))
        return QStringLiteral("Land Speed value is incorrect. Please enter value between 30 to 200.");
    if (!fieldWithin(landSpeedHigh, 0, 500))
        return QStringLiteral("Land High Speed value is Incorrect. Please enter value between 0 to 500.");
    setLandSpeed(fieldValue(landSpeed));
    setLandSpeedHigh(fieldValue(landSpeedHigh));
    return QStringLiteral("Parameters are sent to Device.");
}

QString SetFlightParameters::updateFence(int enablePosition, int actionPosition, bool maxAltitude, bool circle,
                                         bool polygon, const QString &maximumAltitude, const QString &radius,
                                         const QString &margin, const QString &total)
{
    if (!linkOpen())
        return QString::fromLatin1(kLinkClosedText);
    // Positions other than 0 and 1 skip the write here and for the action below, leaving the
    // vehicle's value in place.
    if (enablePosition == 0 || enablePosition == 1)
        setFenceEnableDisable(enablePosition);
    if (actionPosition == 0 || actionPosition == 1)
        setFenceAction(float(actionPosition));
    // Sent whatever the switches are; with the three off it writes 0. It goes out before the
    // limits are checked, so a refused limit does not hold it back.
    setFenceType(maxAltitude, circle, polygon);
    // Pairs a checked field with the number fenceFieldUsed knows it by. The row order is the order
    // of checking and sending.
    const struct
    {
        FenceField field;
        CheckedField check;
    } fields[] = {
        {FenceMaximumAltitudeField,
         {maximumAltitude, 10, 1000,
          "Fence Maximum Altitude value is incorrect. Please Enter the value between 10 to 1000.",
          &SetFlightParameters::setFenceMaximumAltitude}},
        {FenceRadiusField,
         {radius, 30, 10000, "Fence Radius Value is Incorrect. Please enter the values between 30 to 10000.",
          &SetFlightParameters::setFenceRadius}},
        {FenceMarginField,
         {margin, 1, 10, "Fence Margin Value is incorrect. Please enter the value between 1 to 10.",
          &SetFlightParameters::setFenceMargin}},
        {FenceTotalField,
         {total, 1, 20, "Fence Total Value is incorrect. Please enter the value between 1 to 20.",
          &SetFlightParameters::setFenceTotal}},
    };
    for (const auto &f : fields) {
        // A field whose fence is off is neither checked nor sent, so empty or bad text in it does
        // not block the update and the vehicle keeps its old limit. With only altitude on, an
        // altitude of 50 and a margin of 2 are sent, while radius and total are passed over.
        if (!fenceFieldUsed(f.field, maxAltitude, circle, polygon))
            continue;
        // A refusal here stops the remaining rows but does not take back earlier ones: with
        // altitude and circle on, a margin of 20 is refused after the maximum altitude and radius
        // have gone out.
        if (!fieldWithin(f.check.text, f.check.low, f.check.high))
            return QString::fromLatin1(f.check.refusal);
        (this->*f.check.setter)(fieldValue(f.check.text));
    }
    return kSentText;
}
