/*
 * Translates between positions in the airframe page's two lists and the autopilot's frame codes,
 * and writes the chosen codes to the vehicle. Two constant tables feed the label, code and
 * position lookups, so a new frame needs just one table row. An update runs from list positions
 * through the tables to FRAME_CLASS and FRAME_TYPE, and settles both codes before the first write.
 * The way back starts at the parameter cache and ends at a list position, with -1 meaning no
 * match.
 */
#include "setup/airframe.h"

#include "link/myserialport.h"
#include "link/vehicletypemanager.h"
#include "link/readdatabase.h"
#include "setup/codetable.h"
#include "setup/parameterwrite.h"

#include <QDebug>

namespace {

// The autopilot's FRAME_CLASS and FRAME_TYPE codes; the lists skip codes the station does not offer, so a
// list position is not the code (Y6B is type 10).
const CodeTableEntry kClasses[] = {
    {"Undefine", 0}, {"Quad", 1},         {"Hexa", 2},        {"Octa", 3},         {"OctaQuad", 4},
    {"Y6", 5},       {"Heli", 6},         {"Tri", 7},         {"SingleCopter", 8}, {"CoaxCopter", 9},
    {"BiCopter", 10}, {"Heli_Dual", 11}, {"DodecaHexa", 12}, {"HeliQuad", 13},
};
// Position 6 gives code 10, and code 10 gives position 6; codes 6 to 9 have no row.
const CodeTableEntry kTypes[] = {
    {"Plus", 0}, {"X", 1}, {"V", 2}, {"H", 3}, {"V-Tail", 4}, {"A-Tail", 5}, {"Y6B", 10},
};

// Takes the table by reference so that its length N is deduced; a decayed pointer would lose it.
// The -1 can't collide with a real code, since the codes in both tables start at 0.
template <size_t N>
int codeOrMinusOne(const CodeTableEntry (&table)[N], int position)
{
    const std::optional<int> code = codeTableCode(table, position);
    if (!code)
        qDebug() << "AirFrame: no list entry at" << position;
    return code.value_or(-1);
}

} // namespace

AirFrame::AirFrame(QObject *parent) : QObject(parent) {}

// The status goes to 1 when the link is open at the time of the call, and nothing in this class
// sets it back to 0. It records that a write was attempted, not that the vehicle accepted it.
void AirFrame::setAirframeClass(float airframeClass)
{
    writeVehicleParameter(m_readDatabase, QStringLiteral("FRAME_CLASS"), airframeClass);
    if (MySerialPort::getInstance()->isSerialPortOpen())
        m_airframeStatus = 1;
}

void AirFrame::setAirframeType(float airframeType)
{
    writeVehicleParameter(m_readDatabase, QStringLiteral("FRAME_TYPE"), airframeType);
}

QStringList AirFrame::airframeClassLabels() const { return codeTableLabels(kClasses); }
int AirFrame::airframeClassCode(int position) const { return codeOrMinusOne(kClasses, position); }
int AirFrame::airframeClassPosition(int code) const { return codeTablePosition(kClasses, code); }
QStringList AirFrame::airframeTypeLabels() const { return codeTableLabels(kTypes); }
int AirFrame::airframeTypeCode(int position) const { return codeOrMinusOne(kTypes, position); }
int AirFrame::airframeTypePosition(int code) const { return codeTablePosition(kTypes, code); }

bool AirFrame::applyAirframe(int classPosition, int typePosition)
{
    if (!MySerialPort::getInstance()->isSerialPortOpen()) {
        qDebug() << "AirFrame: link closed, nothing written";
        return false;
    }
    const int classCode = airframeClassCode(classPosition);
    const QString vehicleType = VehicleTypeManager::getInstance()->getVehicleType();
    // A plane's quad motors follow Q_ENABLE; it has no FRAME_TYPE of a copter to write.
    const bool plane = vehicleType == QLatin1String("QuadPlane") || vehicleType == QLatin1String("Plane");
    // On a plane the 0 merely passes the check below and is never sent, so the type position may
    // be anything, even -1.
    const int typeCode = plane ? 0 : airframeTypeCode(typePosition);
    // Both codes are checked before either is written; a bad type would otherwise leave the new
    // class on the vehicle with the old type. Code 0 is a valid choice, hence the test for below
    // zero.
    if (classCode < 0 || typeCode < 0)
        return false;
    setAirframeClass(float(classCode));
    if (plane)
        VehicleTypeManager::getInstance()->setVTOLEnableParam(1);
    else
        setAirframeType(float(typeCode));
    return true;
}

int AirFrame::currentClassPosition() const
{
    const std::optional<float> code = ReadDatabase::cachedValue(QStringLiteral("FRAME_CLASS"));
    return code ? airframeClassPosition(int(*code)) : -1;
}

int AirFrame::currentTypePosition() const
{
    const std::optional<float> code = ReadDatabase::cachedValue(QStringLiteral("FRAME_TYPE"));
    return code ? airframeTypePosition(int(*code)) : -1;
}
