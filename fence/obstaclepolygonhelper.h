#ifndef OBSTACLEPOLYGONHELPER_H
#define OBSTACLEPOLYGONHELPER_H

#include "fence/obstaclecirclehelper.h"

// One obstacle polygon vertex: position, radius, altitude and index as text, the same fields as
// an obstacle circle, kept as its own type.
class ObstaclePolygonHelper : public ObstacleCircleHelper
{
};

#endif // OBSTACLEPOLYGONHELPER_H
