/*
 * Writes the three terrain parameters to the vehicle, reads them back through read, and holds the
 * plan's terrain choices in memory. Setters and getters share the same members, so a getter
 * replaces the last value set with the one it reads. Turning terrain off also changes the altitude
 * mode that usesTerrainFrame tests.
 */
#include "setup/terrainsettings.h"

#include "base/clampedint.h"
#include "base/fieldcheck.h"
#include "setup/parameterwrite.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr int kDefaultTerrainSpacing = 20;

} // namespace

TerrainSettings::TerrainSettings(QObject *parent) : QObject(parent) {}

TerrainSettings *TerrainSettings::getInstance()
{
    static TerrainSettings *instance = new TerrainSettings();
    return instance;
}

// Only 0 touches the altitude mode. Switching terrain on again does not bring "Terrain" back;
// setAltitudeMode has to be called for that.
void TerrainSettings::setTerrainEnable(int terrainEnable)
{
    m_terrainEnable = terrainEnable;
    qDebug() << "terrainEnable " << terrainEnable;
    writeVehicleParameter(m_readDatabase, QStringLiteral("TERRAIN_ENABLE"), float(terrainEnable));
    // A vehicle without terrain data cannot fly terrain altitudes: later missions go up relative.
    if (terrainEnable == 0)
        m_altitudeMode = QStringLiteral("Relative");
}

void TerrainSettings::setTerrainFollow(int terrainFollow)
{
    m_terrainFollow = terrainFollow;
    qDebug() << " terrainFollow " << terrainFollow;
    writeVehicleParameter(m_readDatabase, QStringLiteral("TERRAIN_FOLLOW"), float(terrainFollow));
}

// No range is checked here; radiusProblem is the check for typed text and has to run first.
void TerrainSettings::setTerrainRadius(int terrainRadius)
{
    m_terrainRadius = terrainRadius;
    qDebug() << "terrainRadius " << terrainRadius;
    writeVehicleParameter(m_readDatabase, QStringLiteral("TERRAIN_SPACING"), float(terrainRadius));
}

int TerrainSettings::read(const QString &name)
{
    // getParamValue takes no name and answers for the last read on this object, so the two calls
    // must stay together.
    m_readDatabase.readFromDatabase(name);
    return clampedInt(m_readDatabase.getParamValue());
}

int TerrainSettings::getTerrainEnable()
{
    m_terrainEnable = read(QStringLiteral("TERRAIN_ENABLE"));
    return m_terrainEnable;
}

int TerrainSettings::getTerrainFollow()
{
    m_terrainFollow = read(QStringLiteral("TERRAIN_FOLLOW"));
    return m_terrainFollow;
}

int TerrainSettings::getTerrainRadius()
{
    m_terrainRadius = read(QStringLiteral("TERRAIN_SPACING"));
    if (m_terrainRadius == 0)
        m_terrainRadius = kDefaultTerrainSpacing;
    return m_terrainRadius;
}

QString TerrainSettings::getAltitudeMode() const
{
    qDebug() << m_altitudeMode;
    return m_altitudeMode;
}

void TerrainSettings::setIsTerrainUploaded(bool uploaded)
{
    qDebug() << " setIsTerrainUploaded " << (uploaded ? "true" : "false");
    m_terrainUploaded = uploaded;
}

bool TerrainSettings::getIsTerrainUploaded() const
{
    qDebug() << "getIsTerrainUploaded " << (m_terrainUploaded ? "true" : "false");
    return m_terrainUploaded;
}

bool TerrainSettings::terrainQuestionNeeded()
{
    // A parameter the vehicle has not reported counts as off, so no question is asked.
    const std::optional<int> enabled = ReadDatabase::cachedTruncated(QStringLiteral("TERRAIN_ENABLE"));
    return enabled && *enabled != 0;
}

QString TerrainSettings::terrainQuestion()
{
    return QStringLiteral("Terrain Mode is enabled. Do you want to upload Terrain Data?");
}

QString TerrainSettings::radiusProblem(const QString &radius)
{
    // The limits stand in both the check and the message, so change them together.
    return fieldWithin(radius, 1, 5000) ? QString() : QStringLiteral("Please enter radius value 1 to 5000 m");
}
