/*
 * Moves the parachute settings between the page and the vehicle, one parameter per setting.
 * Setters go through write(), which updates the member and sends the value; getters go through
 * read(), which takes the value from the parameter database and refreshes the member. The type
 * list is translated between list positions and vehicle codes by a table. No setter checks its
 * range, so the page has to call settingsProblem() on the typed fields before it sends them.
 */
#include "setup/parachutesetup.h"

#include "base/clampedint.h"
#include "setup/codetable.h"
#include "base/fieldcheck.h"
#include "setup/parameterwrite.h"

#include <QDebug>

#include <cmath>

namespace {

// The codes do not follow the list positions: Servo is fifth in the list, at position 4, but its
// code is 10. A position must be translated before it is written.
const CodeTableEntry kParachuteTypes[] = {
    {"First Relay", 0}, {"Second Relay", 1}, {"Third Relay", 2}, {"Fourth Relay", 3}, {"Servo", 10},
};

} // namespace

ParachuteSetup::ParachuteSetup(QObject *parent) : QObject(parent) {}

ParachuteSetup *ParachuteSetup::getInstance()
{
    // Created on the first call and kept until the program ends. An object made through the
    // constructor has its own members and database reader.
    static ParachuteSetup *instance = new ParachuteSetup();
    return instance;
}

// The member takes the value before the write and keeps it whatever becomes of the write; the next
// getter replaces it with the database's value.
void ParachuteSetup::write(const QString &name, int value, int &member)
{
    member = value;
    writeVehicleParameter(m_readDatabase, name, static_cast<float>(value));
}

// The lookup leaves its result inside m_readDatabase, where the next line picks it up. The two
// calls must stay together, since another lookup in between would replace the value.
int ParachuteSetup::read(const QString &name)
{
    m_readDatabase.readFromDatabase(name);
    return clampedInt(m_readDatabase.getParamValue());
}

// Sends two parameters, the enable value first and then the servo function.
void ParachuteSetup::setParachuteEnable(int parachuteEnable)
{
    write(QStringLiteral("CHUTE_ENABLED"), parachuteEnable, m_parachuteEnable);
    // Disabling too: the servo output keeps its parachute function either way.
    setServoFunctionForParachute();
}

// Expects the vehicle's code, not the list position, so the page passes the result of
// parachuteTypeCode().
void ParachuteSetup::setParachuteType(int parachuteType)
{
    write(QStringLiteral("CHUTE_TYPE"), parachuteType, m_parachuteType);
}

void ParachuteSetup::setParachuteServoPWMOn(int parachuteServoPWMOn)
{
    write(QStringLiteral("CHUTE_SERVO_ON"), parachuteServoPWMOn, m_parachuteServoPWMOn);
}

void ParachuteSetup::setParachuteServoPWMOff(int parachuteServoPWMOff)
{
    write(QStringLiteral("CHUTE_SERVO_OFF"), parachuteServoPWMOff, m_parachuteServoPWMOff);
}

void ParachuteSetup::setParachuteMinimumAlitude(int parachuteMinAlt)
{
    write(QStringLiteral("CHUTE_ALT_MIN"), parachuteMinAlt, m_parachuteMinAltitude);
}

void ParachuteSetup::setParachuteReleaseDelay(int parachuteReleaseDelay)
{
    write(QStringLiteral("CHUTE_DELAY_MS"), parachuteReleaseDelay, m_parachuteReleaseDelay);
}

void ParachuteSetup::setParachuteCriticalSinkRate(int parachuteCriticalSinkRate)
{
    write(QStringLiteral("CHUTE_CRT_SINK"), parachuteCriticalSinkRate, m_parachuteCriticalSinkRate);
}

void ParachuteSetup::setCrashCheckValue(int crashCheckValue)
{
    write(QStringLiteral("FS_CRASH_CHECK"), crashCheckValue, m_crashCheckValue);
}

// The output is fixed to servo 9, and no member keeps a copy of this parameter.
void ParachuteSetup::setServoFunctionForParachute()
{
    // 27: the parachute release function of a servo output.
    writeVehicleParameter(m_readDatabase, QStringLiteral("SERVO9_FUNCTION"), 27.0f);
}

// Like the other getters, this reads the database on every call and overwrites the member, so it
// is not const and does not simply return the value last set here.
int ParachuteSetup::getParachuteEnable()
{
    m_parachuteEnable = read(QStringLiteral("CHUTE_ENABLED"));
    qDebug() << " m_parachuteEnable " << m_parachuteEnable;
    return m_parachuteEnable;
}

int ParachuteSetup::getParachuteType()
{
    m_parachuteType = read(QStringLiteral("CHUTE_TYPE"));
    qDebug() << " m_parachuteType " << m_parachuteType;
    return m_parachuteType;
}

int ParachuteSetup::getParachuteServoPWMOn()
{
    m_parachuteServoPWMOn = read(QStringLiteral("CHUTE_SERVO_ON"));
    qDebug() << " m_parachuteServoPWMOn " << m_parachuteServoPWMOn;
    return m_parachuteServoPWMOn;
}

int ParachuteSetup::getParachuteServoPWMOff()
{
    m_parachuteServoPWMOff = read(QStringLiteral("CHUTE_SERVO_OFF"));
    qDebug() << " m_parachuteServoPWMOff " << m_parachuteServoPWMOff;
    return m_parachuteServoPWMOff;
}

int ParachuteSetup::getParachuteMinimumAltitude()
{
    m_parachuteMinAltitude = read(QStringLiteral("CHUTE_ALT_MIN"));
    return m_parachuteMinAltitude;
}

int ParachuteSetup::getParachuteReleaseDelay()
{
    m_parachuteReleaseDelay = read(QStringLiteral("CHUTE_DELAY_MS"));
    return m_parachuteReleaseDelay;
}

int ParachuteSetup::getParachuteCriticalSinkRate()
{
    m_parachuteCriticalSinkRate = read(QStringLiteral("CHUTE_CRT_SINK"));
    return m_parachuteCriticalSinkRate;
}

int ParachuteSetup::getCrashCheckValue()
{
    m_crashCheckValue = read(QStringLiteral("FS_CRASH_CHECK"));
    return m_crashCheckValue;
}

QStringList ParachuteSetup::parachuteTypeLabels() const
{
    return codeTableLabels(kParachuteTypes);
}

// Position 4 gives 10. A position without an entry is logged and gives -1, which is no type code,
// so the caller must check for it before writing.
int ParachuteSetup::parachuteTypeCode(int position) const
{
    const std::optional<int> code = codeTableCode(kParachuteTypes, position);
    if (!code)
        qDebug() << "ParachuteSetup: no parachute type at" << position;
    return code.value_or(-1);
}

// The way back from a code read from the vehicle to the position the page's list should show.
int ParachuteSetup::parachuteTypePosition(int code) const
{
    return codeTablePosition(kParachuteTypes, code);
}

// Checks the fields in the order of the arguments and returns the message for the first one that
// fails, so an operator with several wrong fields sees them one at a time. With "2100" for servo
// ON and "20" for the sink rate, only the servo message appears. An empty string means all five
// fields passed.
QString ParachuteSetup::settingsProblem(const QString &servoOn, const QString &servoOff, const QString &minimumAltitude,
                                        const QString &releaseDelay, const QString &criticalSinkRate)
{
    if (!fieldWithin(servoOn, 1000, 2000))
        return QStringLiteral("Parachute servo ON value incorrect. Please enter the value between 1000 to 2000 PWM.");
    if (!fieldWithin(servoOff, 1000, 2000))
        return QStringLiteral("Parachute servo OFF value incorrect. Please enter the value between 1000 to 2000 PWM.");
    if (!fieldWithin(minimumAltitude, 0, 32000))
        return QStringLiteral("Parachute min altitude incorrect. Please enter the value between 0 to 32000m.");
    if (!fieldWithin(releaseDelay, 0, 5000))
        return QStringLiteral("Parachute delay incorrect. Please enter the delay between 0 to 5000 ms.");
    if (!fieldWithin(criticalSinkRate, 0, 15))
        return QStringLiteral("Parachute critical sink rate incorrect. Please enter the rate between 0 to 15 m/s.");
    return QString();
}
