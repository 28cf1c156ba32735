#ifndef POLYGONOFFSET_H
#define POLYGONOFFSET_H

#include <QGeoCoordinate>
#include <QList>

// Offsets of polygon outlines by a few metres and the simple-outline check, on the values given.
// Each vertex is worked on a local plane of its own (metres east and north on the 6371000 m
// sphere), so the offset is true in metres anywhere on the Earth.
namespace PolygonOffset {

// Signed area of the open vertex list in square metres on a plane around its first vertex:
// positive when the corners run counter-clockwise seen from above.
double signedArea(const QList<QGeoCoordinate> &vertices);

// The open vertex list with every edge moved `meters` towards the inside along its normal (a
// negative distance moves it outward); the new corners are where neighbouring moved edges meet.
// At a sharp corner where the moved edges spread apart and would meet more than four distances
// away, the corner is cut by two points on them, four distances out; where they close in, the
// corner slides along the bisector at most as far as half the shorter edge allows. Repeated
// vertices are dropped first. Empty when fewer than three distinct vertices remain.
QList<QGeoCoordinate> offsetOpen(const QList<QGeoCoordinate> &vertices, double meters);

// The same for a closed ring (first vertex repeated at the end); the result is closed again.
// Empty for a ring of fewer than three distinct vertices.
QList<QGeoCoordinate> offsetRing(const QList<QGeoCoordinate> &ring, double meters);

struct SelfCrossing {
    int firstEdge = -1;  // edge from vertex firstEdge to the next one
    int secondEdge = -1; // likewise, secondEdge > firstEdge
    QGeoCoordinate point;
};

// The first two edges of the open vertex list (the closing edge included) that cross or touch
// away from their shared corner; firstEdge stays -1 for a simple outline.
SelfCrossing findSelfCrossing(const QList<QGeoCoordinate> &vertices);

} // namespace PolygonOffset

#endif // POLYGONOFFSET_H
