#ifndef FIRMBOOTLOADERHLPR_H
#define FIRMBOOTLOADERHLPR_H

#include <QObject>
#include <QSerialPort>
#include <QString>

class FirmFileDecoder;

// The station's side of the PX4/ArduPilot/SiK serial bootloader. Every operation blocks the
// calling thread (the flashing worker's) and returns false with the reason in errorString().
class FirmBootloaderHlpr : public QObject
{
    Q_OBJECT

public:
    explicit FirmBootloaderHlpr(QObject *parent = nullptr);

    bool open(const QString &portName);
    bool readConnectedBoardDetails(int &bootloaderVersion, int &boardID, int &flashSize);
    bool syncRadioBootloader();
    bool erase();
    bool program(const FirmFileDecoder *image);
    bool reboot();
    QString errorString() const { return m_errorString; }

    // Multiplies every reply wait and pause (1.0 by default); tests shorten them with it.
    static void setTimeoutScale(double scale);
    static double timeoutScale();

    // The worker asks whether it is open and closes it.
    QSerialPort m_port;

    enum : quint8 {
        PROTO_INSYNC = 0x12,
        PROTO_EOC = 0x20,
        PROTO_OK = 0x10,
        PROTO_FAILED = 0x11,
        PROTO_INVALID = 0x13,
        PROTO_BAD_SILICON_REV = 0x14,
        PROTO_GET_SYNC = 0x21,
        PROTO_GET_DEVICE = 0x22,
        PROTO_CHIP_ERASE = 0x23,
        PROTO_LOAD_ADDRESS = 0x24,
        PROTO_PROG_MULTI = 0x27,
        PROTO_BOOT = 0x30,
        PROTO_DEVICE_BL_REV = 1,
        PROTO_DEVICE_BOARD_ID = 2,
        PROTO_DEVICE_FW_SIZE = 4,
    };
    static constexpr int PROG_MULTI_MAX = 64;

signals:
    void updateProgress(int curr, int total);

private:
    bool _write(const char *data, qint64 count);
    bool _write(const char *text);
    bool _read(char *data, qint64 count, int timeoutMs);
    bool _getCommandResponse(int timeoutMs);
    bool _sendCommand(quint8 command, int responseTimeoutMs);
    bool _sync();
    bool sync();
    bool _getDevice(quint8 param, quint32 &value);
    bool _binProgram(const FirmFileDecoder *image);
    bool _ihxProgram(const FirmFileDecoder *image);
    void _discardPending();
    static int scaled(int ms);

    bool m_inBootloaderMode = false;
    qint32 m_bootloaderVersion = 0;
    qint32 m_boardID = 0;
    qint32 m_boardFlashSize = 0;
    QString m_errorString;
};

#endif // FIRMBOOTLOADERHLPR_H
