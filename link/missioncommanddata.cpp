/*
 * Converts one mission item to a JSON object and back. toJson and fromJson use the same key
 * strings, so a key changed on one side only makes that field read back as 0. Writing checks
 * nothing; reading replaces bad bytes and channels by 0 with a log line, and the caller gets no
 * error.
 */
#include "link/missioncommanddata.h"

#include "mavlink.h"

#include <QDebug>
#include <QJsonValue>

namespace {

// An 8-bit field of the frame or the item: anything else read from a file becomes 0.
int byteField(const QJsonObject &o, const char *key)
{
    // A missing key, a string or a fraction such as 1.5 gives the default 0 without a log line;
    // 256 is logged and then becomes 0.
    const int v = o.value(QLatin1String(key)).toInt(0);
    if (v < 0 || v > 255) {
        qDebug() << "MissionCommandData:" << key << "out of range:" << v;
        return 0;
    }
    return v;
}

double number(const QJsonObject &o, const char *key)
{
    // No range applies here: fractions and negative values are kept, and only a missing or
    // non-numeric value turns into 0.
    return o.value(QLatin1String(key)).toDouble(0);
}

} // namespace

QJsonObject MissionCommandData::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("systemID"), m_systemID);
    o.insert(QStringLiteral("componentId"), m_componentId);
    o.insert(QStringLiteral("channel"), m_channel);
    o.insert(QStringLiteral("vehicleId"), m_vehicleId);
    o.insert(QStringLiteral("targetComponent"), m_targetComponent);
    o.insert(QStringLiteral("frameType"), m_frameType);
    o.insert(QStringLiteral("missionCommand"), int(m_missionCommand));
    o.insert(QStringLiteral("current"), m_current);
    o.insert(QStringLiteral("autoContinue"), m_autoContinue);
    o.insert(QStringLiteral("param1"), m_param1);
    o.insert(QStringLiteral("param2"), m_param2);
    o.insert(QStringLiteral("param3"), m_param3);
    o.insert(QStringLiteral("param4"), m_param4);
    o.insert(QStringLiteral("param5"), m_param5);
    o.insert(QStringLiteral("param6"), m_param6);
    o.insert(QStringLiteral("param7"), m_param7);
    o.insert(QStringLiteral("missionType"), m_missionType);
    return o;
}

MissionCommandData MissionCommandData::fromJson(const QJsonObject &o)
{
    MissionCommandData r;
    r.m_systemID = byteField(o, "systemID");
    r.m_componentId = byteField(o, "componentId");
    r.m_channel = o.value(QStringLiteral("channel")).toInt(0);
    // The channel selects one of MAVLINK_COMM_NUM_BUFFERS records, so the limit is that count and
    // not 255; the highest accepted value is the count minus one.
    if (r.m_channel < 0 || r.m_channel >= MAVLINK_COMM_NUM_BUFFERS) {
        qDebug() << "MissionCommandData: channel out of range:" << r.m_channel;
        r.m_channel = 0;
    }
    r.m_vehicleId = byteField(o, "vehicleId");
    r.m_targetComponent = byteField(o, "targetComponent");
    r.m_frameType = byteField(o, "frameType");
    r.m_missionCommand = uint16_t(o.value(QStringLiteral("missionCommand")).toInt(0));
    r.m_current = byteField(o, "current");
    r.m_autoContinue = byteField(o, "autoContinue");
    r.m_param1 = number(o, "param1");
    r.m_param2 = number(o, "param2");
    r.m_param3 = number(o, "param3");
    r.m_param4 = number(o, "param4");
    r.m_param5 = number(o, "param5");
    r.m_param6 = number(o, "param6");
    r.m_param7 = number(o, "param7");
    r.m_missionType = byteField(o, "missionType");
    return r;
}
