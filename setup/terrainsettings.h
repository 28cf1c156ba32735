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

    // The frame of uploaded mission items: terrain-relative only for the mode "Terrain" (case-sensitive),
    // relative to home for anything else, the empty starting mode included.
    static int missionFrameFor(const QString &altitudeMode);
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
