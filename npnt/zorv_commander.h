#ifndef ZORV_COMMANDER_H
#define ZORV_COMMANDER_H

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

signals:
    void droneIdReceived(QString droneId);
};

#endif // ZORV_COMMANDER_H
