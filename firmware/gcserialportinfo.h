#ifndef GCSERIALPORTINFO_H
#define GCSERIALPORTINFO_H

#include <QList>
#include <QMetaType>
#include <QString>

class QSerialPortInfo;
struct SerialPortDescription;

// What the firmware upgrader knows of one serial port, and whether it belongs to a board it can
// flash (by USB ids against the board table ":/localFiles/USBBoardSupportDetails.json").
class GCSerialPortInfo
{
public:
    enum BoardType { BoardTypePixhawk = 0, BoardTypeUnknown = 1 };

    struct BoardTableEntry
    {
        int vendorId = 0;
        int productId = 0; // 0 matches every product of the vendor
        BoardType boardType = BoardTypeUnknown;
        QString name;
    };

    GCSerialPortInfo() = default;
    explicit GCSerialPortInfo(const QSerialPortInfo &info);
    explicit GCSerialPortInfo(const SerialPortDescription &port);

    // The ports worth looking at, in the order the platform reports them.
    static QList<GCSerialPortInfo> availablePorts();

    bool lookupBoard(BoardType &boardType, QString &name) const;
    bool isFlashable() const;
    bool isSystemPort() const;

    bool isNull() const { return m_null; }
    QString portName() const { return m_portName; }
    QString description() const { return m_description; }
    QString manufacturer() const { return m_manufacturer; }
    QString systemLocation() const { return m_systemLocation; }
    QString serialNumber() const { return m_serialNumber; }
    bool hasVendorIdentifier() const { return m_hasVendorId; }
    quint16 vendorIdentifier() const { return m_vendorId; }
    bool hasProductIdentifier() const { return m_hasProductId; }
    quint16 productIdentifier() const { return m_productId; }

    // Reads a board table file into `table` (rows before a failure stay); empty when the whole
    // file was read, else the reason the read stopped.
    static QString readBoardTable(const QString &fileName, QList<BoardTableEntry> &table);
    // The process's board table, read from the resource on first use.
    static const QList<BoardTableEntry> &boardTable();

    static constexpr const char *kBoardTableResource = ":/localFiles/USBBoardSupportDetails.json";

private:
    static QList<BoardTableEntry> loadBoardTable();

    bool m_null = true;
    QString m_portName;
    QString m_description;
    QString m_manufacturer;
    QString m_systemLocation;
    QString m_serialNumber;
    bool m_hasVendorId = false;
    quint16 m_vendorId = 0;
    bool m_hasProductId = false;
    quint16 m_productId = 0;
};

Q_DECLARE_METATYPE(GCSerialPortInfo)

#endif // GCSERIALPORTINFO_H
