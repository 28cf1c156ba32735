#ifndef TERRAINSETTINGS_H
#define TERRAINSETTINGS_H

#include "link/readdatabase.h"

#include <QObject>
#include <QString>

// The vehicle's terrain parameters (TERRAIN_ENABLE, TERRAIN_FOLLOW, TERRAIN_SPACING) and the station's
// terrain choices for a plan: its altitude mode ("Terrain" or "Relative") and whether terrain data was
// uploaded. Nothing is persisted.
class TerrainSettings : public QObject
{
    Q_OBJECT
public:
    explicit TerrainSettings(QObject *parent = nullptr);

    static TerrainSettings *getInstance();

    Q_INVOKABLE void setTerrainEnable(int terrainEnable);
    Q_INVOKABLE void setTerrainFollow(int terrainFollow);
    Q_INVOKABLE void setTerrainRadius(int terrainRadius);
    Q_INVOKABLE int getTerrainEnable();
    Q_INVOKABLE int getTerrainFollow();
    // TERRAIN_SPACING in metres; 0 (or nothing known) reads as the autopilot's default of 20.
    Q_INVOKABLE int getTerrainRadius();

    Q_INVOKABLE void setFollowingTerrain(bool followingTerrain) { m_followingTerrain = followingTerrain; }
    Q_INVOKABLE bool isFollowingTerrain() const { return m_followingTerrain; }
    Q_INVOKABLE void setAltitudeMode(QString altitudeMode) { m_altitudeMode = altitudeMode; }
    Q_INVOKABLE QString getAltitudeMode() const;
    Q_INVOKABLE void setIsTerrainUploaded(bool uploaded);
    Q_INVOKABLE bool getIsTerrainUploaded() const;

    // Whether uploaded mission items go in the terrain frame: only for the mode "Terrain"
    // (case-sensitive); anything else, the empty starting mode included, is relative to home.
    bool usesTerrainFrame() const { return m_altitudeMode == QLatin1String("Terrain"); }
    // Whether a mission upload asks "Terrain Mode is enabled. Do you want to upload Terrain Data?":
    // the vehicle reported TERRAIN_ENABLE on.
    Q_INVOKABLE static bool terrainQuestionNeeded();
    Q_INVOKABLE static QString terrainQuestion();
    // Why the terrain page may not send the radius the operator typed; empty when it may.
    Q_INVOKABLE static QString radiusProblem(const QString &radius);

private:
    int read(const QString &name);

    ReadDatabase m_readDatabase;
    int m_terrainEnable = 0;
    int m_terrainFollow = 0;
    int m_terrainRadius = 0;
    bool m_followingTerrain = false;
    QString m_altitudeMode;
    bool m_terrainUploaded = false;
};

#endif // TERRAINSETTINGS_H
