#ifndef MAVRALLY_H
#define MAVRALLY_H

#include <QObject>
#include <cstdint>

// Sends the plan's rally points (mission type rally) and clears the vehicle's rally list. It keeps
// no state: the rows are read from the global rally model at the moment of sending. Frames go out
// back to back; no reply is awaited.
class MavRally : public QObject
{
    Q_OBJECT
public:
    static MavRally *getInstance();

    Q_INVOKABLE void clearRallyMission();
    // One MISSION_ITEM_INT per rally row, seq = row position.
    Q_INVOKABLE void sendRP();
    // RALLY_TOTAL, MISSION_COUNT, then the items; follows every mission upload.
    Q_INVOKABLE void sendRallyCount();

    // Degrees x 10^7 truncated toward zero; out-of-range values saturate, NaN becomes 0.
    static int32_t scaledDegrees(double degrees);

private:
    explicit MavRally(QObject *parent = nullptr);
};

#endif // MAVRALLY_H
