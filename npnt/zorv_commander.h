#ifndef ZORV_COMMANDER_H
#define ZORV_COMMANDER_H

#include <QByteArray>
#include <QObject>
#include <QString>

// The station's NPNT endpoint towards the vehicle; here only the drone-id part of the exchange.
class ZORV_COMMANDER : public QObject
{
    Q_OBJECT
public:
    explicit ZORV_COMMANDER(QObject *parent = nullptr);
    ~ZORV_COMMANDER() override;
    static ZORV_COMMANDER *getInstance();

    // NPNT command 0: asks the vehicle for its drone id.
    void requestDroneId();

    // NPNT command 10/2: asks for the vehicle's signature of its on-board log fileId, from the
    // given chunk on (0 starts afresh); a fileId of 0 or less sends nothing.
    Q_INVOKABLE void requestLogFile(int fileId, int chunk);

    // The firmware digest (32 bytes, key type 4) and signature (256 bytes, key type 3, two halves)
    // for the vehicle's firmware check. The firmware loader hands its bytes in: this folder sits
    // below it. A digest or signature of another length is refused and nothing is sent.
    bool sendFirmwareHash(const QByteArray &digest);
    bool sendFirmwareSignature(const QByteArray &signature);

signals:
    void droneIdReceived(QString droneId);
    // The vehicle's signature of log fileID; "Failed to calculate signature" with -1 on failure.
    void sinatureReceived(QString dataBuffer, int fileID);
};

#endif // ZORV_COMMANDER_H
