/*
 * Turns the ports reported by the port provider into value copies and decides which of them carry
 * a board that can be flashed. Listing drops system ports first and then repeated devices, without
 * consulting the board table. lookupBoard() matches a port's USB ids against that table, and
 * isFlashable() rests on its answer. The table is loaded once per process, and a row is stored
 * only after it has passed the JSON key checks.
 */
#include "firmware/gcserialportinfo.h"

#include "firmware/jsonkeychecks.h"
#include "link/serialportprovider.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSerialPortInfo>

GCSerialPortInfo::GCSerialPortInfo(const QSerialPortInfo &info)
    : m_null(info.isNull())
    , m_portName(info.portName())
    , m_description(info.description())
    , m_manufacturer(info.manufacturer())
    , m_systemLocation(info.systemLocation())
    , m_serialNumber(info.serialNumber())
    , m_hasVendorId(info.hasVendorIdentifier())
    , m_vendorId(info.vendorIdentifier())
    , m_hasProductId(info.hasProductIdentifier())
    , m_productId(info.productIdentifier())
{
}

GCSerialPortInfo::GCSerialPortInfo(const SerialPortDescription &port)
    : m_null(port.portName.isEmpty())
    , m_portName(port.portName)
    , m_description(port.description)
    , m_manufacturer(port.manufacturer)
    , m_systemLocation(port.systemLocation)
    , m_serialNumber(port.serialNumber)
    , m_hasVendorId(port.hasVendorIdentifier)
    , m_vendorId(port.vendorIdentifier)
    , m_hasProductId(port.hasProductIdentifier)
    , m_productId(port.productIdentifier)
{
}

QList<GCSerialPortInfo> GCSerialPortInfo::availablePorts()
{
    QList<GCSerialPortInfo> result;
    QHash<QPair<quint16, quint16>, QStringList> seenSerialNumbers;
    const QList<SerialPortDescription> ports = SerialPortProvider::instance()->availablePorts();
    for (const SerialPortDescription &port : ports) {
        const GCSerialPortInfo info(port);
        // System ports must go before the duplicate check: if a "tty." twin recorded its serial
        // number first, the usable port of the same device would be dropped as a repeat.
        if (info.isSystemPort())
            continue;
        // An empty serial number or "0" cannot tell two boards apart, so ports with one skip the
        // check below and are listed even when they look alike.
        const QString serial = info.serialNumber();
        // The same device can be reported twice (e.g. as a call-out and a dial-in port).
        if (info.hasVendorIdentifier() && info.hasProductIdentifier() && !serial.isEmpty()
            && serial != QLatin1String("0")) {
            QStringList &seen = seenSerialNumbers[qMakePair(info.vendorIdentifier(), info.productIdentifier())];
            if (seen.contains(serial))
                continue;
            seen.append(serial);
        }
        result.append(info);
    }
    return result;
}

// Looks for the names anywhere in the system location, so "/dev/tty.usbserial-1410" is a system
// port, while its call-out twin "/dev/cu.usbserial-1410" is not, and neither is "/dev/ttyUSB0".
bool GCSerialPortInfo::isSystemPort() const
{
    static const char *const systemPorts[] = {"tty.MALS", "tty.SOC", "tty.Bluetooth-Incoming-Port",
                                              "tty.usbserial", "tty.usbmodem"};
    for (const char *name : systemPorts) {
        if (m_systemLocation.contains(QLatin1String(name)))
            return true;
    }
    return false;
}

// Takes the first matching row, so a row for one product must stand before its vendor's row with
// product 0. With rows (10, 5) and (10, 0), product 5 gets the first and product 7 the second. On
// failure boardType is BoardTypeUnknown and name keeps what the caller passed in.
bool GCSerialPortInfo::lookupBoard(BoardType &boardType, QString &name) const
{
    const QList<BoardTableEntry> &table = boardTable();
    boardType = BoardTypeUnknown;
    if (isNull())
        return false;
    for (const BoardTableEntry &entry : table) {
        if (entry.vendorId == int(m_vendorId) && (entry.productId == 0 || entry.productId == int(m_productId))) {
            boardType = entry.boardType;
            name = entry.name;
            return true;
        }
    }
    return false;
}

bool GCSerialPortInfo::isFlashable() const
{
    BoardType type = BoardTypeUnknown;
    QString name;
    return lookupBoard(type, name) && type == BoardTypePixhawk;
}

const QList<GCSerialPortInfo::BoardTableEntry> &GCSerialPortInfo::boardTable()
{
    // A function-local static is initialised once even when the GUI and the worker thread ask
    // at the same moment; the table is only read afterwards.
    static const QList<BoardTableEntry> table = loadBoardTable();
    return table;
}

// A missing resource gives an empty table without a log line; a failed read is logged and keeps
// its earlier rows. boardTable() holds on to either result, so the load is not retried.
QList<GCSerialPortInfo::BoardTableEntry> GCSerialPortInfo::loadBoardTable()
{
    QList<BoardTableEntry> table;
    const QString fileName = QString::fromLatin1(kBoardTableResource);
    if (!QFile::exists(fileName))
        return table;
    const QString failure = readBoardTable(fileName, table);
    if (!failure.isEmpty())
        qDebug().noquote() << failure;
    return table;
}

// Appends to the table as it goes and stops at the first bad row: if the third of five is bad, the
// first two stay.
QString GCSerialPortInfo::readBoardTable(const QString &fileName, QList<BoardTableEntry> &table)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Unable to open board info json: %1").arg(file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON whose top level is an array passes here, but object() then gives an empty object
    // and the file type check reports the missing keys.
    if (doc.isNull())
        return QStringLiteral("Unable to parse board info json: %1").arg(parseError.errorString());
    const QJsonObject root = doc.object();

    QString errorString;
    int version = 0;
    if (!checkFileTypeAndVersion(root, QStringLiteral("USBBoardInfo"), 1, 1, version, errorString))
        return errorString;
    const QList<KeyCheckInfo> rootKeys{{QStringLiteral("boardInfo"), QJsonValue::Array, true},
                                       {QStringLiteral("boardDescriptionFallback"), QJsonValue::Array, true},
                                       {QStringLiteral("boardManufacturerFallback"), QJsonValue::Array, true}};
    if (!checkKeys(root, rootKeys, errorString))
        return errorString;

    const QList<KeyCheckInfo> rowKeys{{QStringLiteral("vendorID"), QJsonValue::Double, true},
                                      {QStringLiteral("productID"), QJsonValue::Double, true},
                                      {QStringLiteral("boardClass"), QJsonValue::String, true},
                                      {QStringLiteral("name"), QJsonValue::String, true}};
    const QJsonArray rows = root.value(QStringLiteral("boardInfo")).toArray();
    for (const QJsonValue &value : rows) {
        if (!value.isObject())
            return QStringLiteral("Entry in boardInfo array is not object");
        const QJsonObject row = value.toObject();
        if (!checkKeys(row, rowKeys, errorString))
            return errorString;
        const QString boardClass = row.value(QStringLiteral("boardClass")).toString();
        if (boardClass != QLatin1String("Pixhawk"))
            return QStringLiteral("Bad board class %1").arg(boardClass);
        BoardTableEntry entry;
        entry.vendorId = row.value(QStringLiteral("vendorID")).toInt();
        // A null productID passes the key check as a number and toInt() makes it 0, so the row
        // matches every product of the vendor.
        entry.productId = row.value(QStringLiteral("productID")).toInt();
        entry.boardType = BoardTypePixhawk;
        entry.name = row.value(QStringLiteral("name")).toString();
        table.append(entry);
    }
    return QString();
}
