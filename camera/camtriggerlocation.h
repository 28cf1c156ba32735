#ifndef CAMTRIGGERLOCATION_H
#define CAMTRIGGERLOCATION_H

#include <QObject>

// Recorder of where the camera fired during a survey-like flight. While the flag is false, the next
// recorded shot first empties the record; a survey take-off clears it to start a fresh flight.
class CamTriggerLocation : public QObject
{
    Q_OBJECT
public:
    static CamTriggerLocation *getInstance();

    bool m_CameraTriggCoordFlag = false;

private:
    explicit CamTriggerLocation(QObject *parent = nullptr);
    Q_DISABLE_COPY(CamTriggerLocation)
};

#endif // CAMTRIGGERLOCATION_H
