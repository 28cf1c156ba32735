// STATUSTEXT: publication to the station, the NPNT breach notices, board detection with the drone id
// derived from the board banner, and the firmware kind from the firmware banner.

#include "base/buildfeatures.h"
#include "link/linklogging.h"
#include "link/mavlinkadapter.h"
#include "link/myserialport.h"
#include "link/npnthooks.h"
#include "link/uiupdater.h"
#include "link/vehicletypemanager.h"

#include <QDebug>
#include <QStringList>

namespace {

// Tested in this order; the first hit wins. The second entry ends with a blank.
const char *const kBoardNames[] = {
    "fmuv", "fmuv ", "fmuv2", "fmuv3", "fmuv5", "mindpx-v2", "erlebrain2", "navigator", "navio",
    "navio2", "edge", "pxf", "pxfmini", "KakuteF4", "KakuteF7", "KakuteH7", "KakuteF7Mini",
    "KakuteF4Mini", "MambaF405v2", "MatekF405", "MatekF405-bdshot", "MatekF405-STD", "MatekF405-Wing",
    "MatekF765-Wing", "MatekF765-SE", "MatekF405-CAN", "MatekH743", "MatekH743-bdshot", "OMNIBUSF7V2",
    "sparky2", "omnibusf4", "omnibusf4pro", "omnibusf4pro-bdshot", "omnibusf4v6", "OmnibusNanoV6",
    "OmnibusNanoV6-bdshot", "mini-pix", "airbotf4", "revo-mini", "revo-mini-bdshot", "revo-mini-i2c",
    "revo-mini-i2c-bdshot", "CubeBlack", "CubeBlack+", "CubePurple", "Pixhawk1", "Pixhawk1-1M",
    "Pixhawk4", "Pixhawk4-bdshot", "Pix32v5", "PH4-mini", "CUAVv5", "CUAVv5-bdshot", "CUAVv5Nano",
    "CUAVv5Nano-bdshot", "CUAV-Nora", "CUAV-X7", "CUAV-X7-bdshot", "mRoX21", "Pixracer",
    "Pixracer-bdshot", "F4BY", "mRoX21-777", "mRoControlZeroF7", "mRoNexus", "mRoPixracerPro",
    "mRoPixracerPro-bdshot", "mRoControlZeroOEMH7", "mRoControlZeroClassic", "mRoControlZeroH7",
    "mRoControlZeroH7-bdshot", "F35Lightning", "speedybeef4", "SuccexF4", "DrotekP3Pro", "VRBrain-v51",
    "VRBrain-v52", "VRUBrain-v51", "VRCore-v10", "VRBrain-v54", "TBS-Colibri-F7", "Durandal",
    "Durandal-bdshot", "CubeOrange", "CubeOrange-bdshot", "CubeYellow", "R9Pilot", "QioTekZealotF427",
    "QioTekZealotH743", "BeastH7", "BeastF7", "FlywooF745", "FlywooF745Nano", "luminousbee5",
    "MambaF405US-I2C", "Swan-K1", "obal", "DESKTOP"};
// The count is checked at compile time, so an entry added or lost by accident stops the build
// until this number is changed too.
static_assert(sizeof(kBoardNames) / sizeof(kBoardNames[0]) == 98, "board list has 98 entries");

// The drone id is built from words 1 to 3, so four words are enough; word 0 is not part of it.
constexpr int kWordCount = 4;
constexpr int kMaxWordLength = 29;

// Tells only whether some board name occurs, not which one. The match may lie anywhere in the text
// and is case-sensitive: "fmuv3" is already accepted by the entry "fmuv", while "FMUV3" is not.
bool namesBoard(const QString &text)
{
    for (const char *name : kBoardNames)
        if (text.contains(QLatin1String(name), Qt::CaseSensitive))
            return true;
    return false;
}

// The set is spelled out so that the result does not depend on the locale, and a negative char
// from a non-ASCII byte is simply no space.
bool isScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first four white-space separated words of the raw text field, each cut to 29 bytes; a word the
// text does not have stays empty.
QStringList boardWords(const char *text, int size)
{
    QStringList words;
    int i = 0;
    while (words.size() < kWordCount) {
        // The size test has to come before the read of text[i], because a full field carries no
        // terminator to stop at.
        while (i < size && text[i] != '\0' && isScanSpace(text[i]))
            ++i;
        if (i >= size || text[i] == '\0')
            break;
        const int start = i;
        while (i < size && text[i] != '\0' && !isScanSpace(text[i]))
            ++i;
        // The cut is made in bytes, before the UTF-8 decoding. The scan has already passed the
        // whole word, so the tail of a longer word is dropped and does not turn up as the next
        // word.
        words.append(QString::fromUtf8(text + start, qMin(i - start, kMaxWordLength)));
    }
    // Padding to four entries lets the caller use at(1) to at(3) without checking the size.
    while (words.size() < kWordCount)
        words.append(QString());
    return words;
}

// Fixed notation with 15 decimals, so 12.5 becomes "12.500000000000000" and a small value never
// switches to an exponent.
QString coordinateText(double value)
{
    return QString::number(value, 'f', 15);
}

} // namespace

void MySerialPort::emitStatusTextMessage(QString message)
{
    // Every text goes out with the level 6; the severity carried by the message is not read here.
    emit mavlinkStatusText(6, message);
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();
    adapter->setLatestCommandCount(message);
    // Both tests are case-sensitive substring tests, so "Landing" counts and "land" does not. A
    // text holding both words takes only the first branch.
    if (message.contains(QLatin1String("Land"))) {
        qCDebug(lcReceive) << "Land message from if loop " << message;
        adapter->setFlightEndFlag(1);
    } else if (message.contains(QLatin1String("RTL"))) {
        qCDebug(lcReceive) << "RTL message from if loop " << message;
        adapter->setFlightEndFlag(1);
    }
}

// Publishes the text first, then tries it as a breach notice, as a board banner and as a firmware
// banner, in that order. A breach or a board name ends the handling, so the later tests never see
// such a text.
void MySerialPort::handleStatusText(const mavlink_message_t &message)
{
    // Texts (and the identity they yield) are taken from the supervised vehicle only.
    if (message.sysid != kVehicleSystemId)
        return;
    mavlink_msg_statustext_decode(&message, &m_statusText);

    const int fieldLen = MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN;
    // A last byte other than zero means that the text may fill the whole field, so the length is
    // given explicitly. Otherwise a terminator is certain to lie within the field and the plain
    // conversion stops there.
    const QString statusText = m_statusText.text[fieldLen - 1] != '\0'
                                   ? QString::fromLocal8Bit(m_statusText.text, fieldLen)
                                   : QString::fromLocal8Bit(m_statusText.text);

    emitStatusTextMessage(statusText);

    // The whole text has to be equal; a longer text that merely contains these words is treated as
    // an ordinary one.
    const bool fenceBreach = statusText == QLatin1String("NPNT Fence breach");
    const bool timeBreach = !fenceBreach && statusText == QLatin1String("NPNT Time breach");
    if (fenceBreach || timeBreach) {
        // The reference selects the flag of this kind of breach, so the reset below leaves the
        // other kind armed.
        int &armed = fenceBreach ? m_fenceBreachNoticeArmed : m_timeBreachNoticeArmed;
        if (armed != 0) {
            UIUpdater *ui = UIUpdater::getInstance();
            const QString notice = QLatin1String(fenceBreach ? "Fence Breach, RTL triggered Lat:"
                                                             : "Time Breach, RTL triggered Lat:")
                                   + coordinateText(ui->getGPSLatitudeValue()) + QLatin1String(" Long:")
                                   + coordinateText(ui->getGPSLongitudeValue());
            NpntHooks::current()->npntBreachNotice(notice);
        }
        // Repeats of the same text give no further notice, since nothing in this function arms the
        // flag again.
        armed = 0;
        return;
    }

    if (namesBoard(statusText)) {
        // With the flag set no id is derived, and the return also skips the firmware test below.
        if (BuildFeatures::current()->getNPNTFlagStatus() != 0)
            return;
        // Empty parts are kept, so two blanks in a row add to the size, whereas boardWords skips
        // runs of white space. "CubeBlack 0012 0034 0056" gives four parts and the id
        // "P00001001200340056".
        const QStringList datalst = statusText.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        qCDebug(lcReceive) << "datalst.size() : " << datalst.size();
        QString droneId;
        if (statusText.contains(QLatin1String("DESKTOP"))) {
            droneId = QStringLiteral("P0000SIM_DESK_") + statusText;
        } else {
            const QStringList words = boardWords(m_statusText.text, fieldLen);
            if (datalst.size() > 3)
                droneId = QStringLiteral("P00001") + words.at(1) + words.at(2) + words.at(3);
        }
        qCDebug(lcReceive) << "Drone ID: " << droneId;
        // A text of three parts or fewer, unless it is a DESKTOP one, leaves the id empty, and the
        // empty id is passed on as well.
        setDroneIdProperty(droneId);
        NpntHooks::current()->boardDroneId(droneId);
        return;
    }

    // Only texts without a board name get here; the full text is passed on, not just the matched
    // word.
    if (statusText.contains(QLatin1String("Ardu")))
        VehicleTypeManager::getInstance()->setVehicleType(statusText);
}
