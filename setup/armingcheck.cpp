/*
 * Packs thirteen arming switches into one integer, one bit per switch, and writes it as
 * ARMING_CHECK. The reverse path reads the cached parameter as a mask and unpacks it into switch
 * states for the page. Packing and unpacking share the same bit order, so the two must change
 * together.
 */
#include "setup/armingcheck.h"

#include "base/clampedint.h"

ArmingCheck::ArmingCheck(QObject *parent) : QObject(parent) {}

int ArmingCheck::armingCheckMask(bool allVal, bool baroVal, bool compassVal, bool GPSLockVal, bool INSVal,
                                 bool parametersVal, bool RCVal, bool boardVtgVal, bool batteryLevelVal,
                                 bool airSpeedVal, bool loggingAvailableVal, bool HSSVal, bool GPSConfVal)
{
    // The place in this array is the bit number. With "All" and the compass on, bits 0 and 2 are
    // set and the mask is 1 + 4 = 5.
    const bool bits[] = {allVal,      baroVal,         compassVal,  GPSLockVal,          INSVal,
                         parametersVal, RCVal,         boardVtgVal, batteryLevelVal,     airSpeedVal,
                         loggingAvailableVal, HSSVal,  GPSConfVal};
    int mask = 0;
    for (int bit = 0; bit < int(sizeof(bits) / sizeof(bits[0])); ++bit) {
        if (bits[bit])
            mask |= 1 << bit;
    }
    return mask;
}

void ArmingCheck::sendArmingCheckMsg(bool allVal, bool baroVal, bool compassVal, bool GPSLockVal, bool INSVal,
                                     bool parametersVal, bool RCVal, bool boardVtgVal, bool batteryLevelVal,
                                     bool airSpeedVal, bool loggingAvailableVal, bool HSSVal, bool GPSConfVal)
{
    // Thirteen bits reach at most 8191, which a 32-bit float holds exactly, so no switch is lost
    // in the conversion.
    const float mask = static_cast<float>(armingCheckMask(allVal, baroVal, compassVal, GPSLockVal, INSVal,
                                                          parametersVal, RCVal, boardVtgVal, batteryLevelVal,
                                                          airSpeedVal, loggingAvailableVal, HSSVal, GPSConfVal));
    m_readDatabase.writeParameter(QStringLiteral("ARMING_CHECK"), mask);
}

QVariantList ArmingCheck::switchStates(int mask)
{
    QVariantList states;
    // The 13 must match the length of the array in armingCheckMask; a further switch would
    // otherwise be written but not shown.
    for (int bit = 0; bit < 13; ++bit)
        states.append(bool(mask & (1 << bit)));
    return states;
}

int ArmingCheck::currentMask()
{
    const std::optional<float> value = ReadDatabase::cachedValue(QStringLiteral("ARMING_CHECK"));
    // NaN, infinite and negative values give -1 like a missing one. Unpacking -1 would show all
    // thirteen switches on, so test for it before calling switchStates.
    return value && std::isfinite(*value) && *value >= 0.0f ? clampedInt(*value) : -1;
}
