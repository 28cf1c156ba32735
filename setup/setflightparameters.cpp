#include "setup/setflightparameters.h"

#include "setup/codetable.h"
#include "setup/parameterwrite.h"

#include <QDebug>

namespace {

// SERIALn_BAUD: the autopilot's code is the rate in thousands, cut (111 for 111100, 1500 for 1500000).
// There is no entry for 230400 or 460800.
const CodeTableEntry kBauds[] = {
    {"1200", 1},     {"2400", 2},     {"4800", 4},     {"9600", 9},     {"19200", 19},
    {"38400", 38},   {"57600", 57},   {"111100", 111}, {"115200", 115}, {"256000", 256},
    {"500000", 500}, {"921600", 921}, {"1500000", 1500},
};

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

QString serialName(int port, const char *suffix)
{
    return QStringLiteral("SERIAL%1_%2").arg(port).arg(QLatin1String(suffix));
}

} // namespace

SetFlightParameters::SetFlightParameters(QObject *parent) : QObject(parent) {}

void SetFlightParameters::write(const QString &name, float value)
{
    writeVehicleParameter(m_readDatabase, name, value);
}

void SetFlightParameters::setFlowEnable(float value) { write(QStringLiteral("FLOW_ENABLE"), value); }
void SetFlightParameters::setFlowXscaler(float value) { write(QStringLiteral("FLOW_FXSCALER"), value); }
void SetFlightParameters::setFlowYscaler(float value) { write(QStringLiteral("FLOW_FYSCALER"), value); }
void SetFlightParameters::setFlowOrientedYaw(float value) { write(QStringLiteral("FLOW_ORIENT_YAW"), value); }
void SetFlightParameters::setLandSpeed(float value) { write(QStringLiteral("LAND_SPEED"), value); }
void SetFlightParameters::setLandSpeedHigh(float value) { write(QStringLiteral("LAND_SPEED_HIGH"), value); }
void SetFlightParameters::setFenceAction(float value) { write(QStringLiteral("FENCE_ACTION"), value); }
void SetFlightParameters::setFenceMaximumAltitude(float value) { write(QStringLiteral("FENCE_ALT_MAX"), value); }
void SetFlightParameters::setFenceEnableDisable(int value) { write(QStringLiteral("FENCE_ENABLE"), float(value)); }
void SetFlightParameters::setFenceMargin(float value) { write(QStringLiteral("FENCE_MARGIN"), value); }
void SetFlightParameters::setFenceTotal(float value) { write(QStringLiteral("FENCE_TOTAL"), value); }
void SetFlightParameters::setFenceRadius(float value) { write(QStringLiteral("FENCE_RADIUS"), value); }

int SetFlightParameters::fenceTypeMask(int maxAltitude, int circle, int polygon)
{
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
    if (code)
        member = code;
    if (!member) {
        qDebug() << "SetFlightParameters: no" << suffix << "at position" << position << "for serial port" << port;
        return;
    }
    write(serialName(port, suffix), float(*member));
}

void SetFlightParameters::setSerialBaud(int port, int position)
{
    setSerial(m_serialBaud[port], codeTableCode(kBauds, position), port, "BAUD", position);
    if (port == 0 && m_serialBaud[0])
        qDebug() << "Serial 0 Baudrate :" << *m_serialBaud[0];
}

void SetFlightParameters::setSerialProtocol(int port, int position)
{
    setSerial(m_serialProtocol[port], port == 0 ? codeTableCode(kConsoleProtocols, position) : codeTableCode(kProtocols, position),
              port, "PROTOCOL", position);
}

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

void SetFlightParameters::setLidarSettings(int type, int orientation)
{
    write(QStringLiteral("PRX_TYPE"), float(type));
    write(QStringLiteral("PRX_ORIENT"), float(orientation));
}

void SetFlightParameters::applySerialPortSettings(const QVariantList &baudPositions,
                                                  const QVariantList &protocolPositions)
{
    if (baudPositions.size() != 7 || protocolPositions.size() != 7) {
        qDebug() << "SetFlightParameters: serial settings need seven positions each, got"
                 << baudPositions.size() << protocolPositions.size();
        return;
    }
    for (int port = 0; port < 7; ++port) {
        setSerialBaud(port, baudPositions.at(port).toInt());
        setSerialProtocol(port, protocolPositions.at(port).toInt());
    }
    // A 360-degree lidar on serial port 1 needs the proximity sensor set up as well.
    if (protocolPositions.at(1).toInt() == kLidarProtocolPosition && baudPositions.at(1).toInt() == kLidarBaudPosition)
        setLidarSettings(5, 0);
}

QStringList SetFlightParameters::serialBaudLabels() const { return codeTableLabels(kBauds); }
int SetFlightParameters::serialBaudPosition(int code) const { return codeTablePosition(kBauds, code); }
QStringList SetFlightParameters::serialConsoleProtocolLabels() const { return codeTableLabels(kConsoleProtocols); }
int SetFlightParameters::serialConsoleProtocolPosition(int code) const { return codeTablePosition(kConsoleProtocols, code); }

QStringList SetFlightParameters::serialProtocolLabels(int port) const
{
    QStringList labels = codeTableLabels(kProtocols);
    // The lists of serial ports 1 and 3 spell their last three entries this way.
    if (port == 1 || port == 3) {
        labels[16] = QStringLiteral("Optical Flow");
        labels[17] = QStringLiteral("RobotisServo");
        labels[18] = QStringLiteral("NMEA Output");
    }
    return labels;
}

int SetFlightParameters::serialProtocolPosition(int code) const { return codeTablePosition(kProtocols, code); }
