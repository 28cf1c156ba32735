#ifndef FLYMAPLINES_H
#define FLYMAPLINES_H

#include "app/flightcoverage.h"
#include "app/maplines.h"
#include "mission/pathcontroller.h"

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QPointer>
#include <QVector>

class QTimer;

// The lines of the fly map, painted by MapLines over the map and under its markers, in two layers:
// the plan's read-only fence and mission path, which change only when the map moves, and the
// flight's covered bands and flown track, which grow as the vehicle flies and are laid out again at
// most every kFlightLinesMs (the map moves both at once). Growth comes with the view's display
// ticks, so a change held back is drawn with a later tick's change, in a frame the tick makes
// anyway; only the last one of a flight waits for kFlushMs. The track grows a point at a time: only
// the new point is brought to world units.
class FlyMapLines : public MapLines
{
    Q_OBJECT
    // The shared plan lines: mission path, read-only fence, flown track.
    Q_PROPERTY(PathController *paths READ paths WRITE setPaths NOTIFY sourcesChanged)
    Q_PROPERTY(FlightCoverage *coverage READ coverage WRITE setCoverage NOTIFY sourcesChanged)
    Q_PROPERTY(int layer READ layer WRITE setLayer NOTIFY sourcesChanged)

public:
    enum Layer { PlanLayer, FlightLayer };
    Q_ENUM(Layer)
    // A growing line is drawn anew at most this often (the vehicle's marker still moves at the
    // map's rate).
    static constexpr int kFlightLinesMs = 100;
    static constexpr int kFlushMs = 500;

    explicit FlyMapLines(QQuickItem *parent = nullptr);
    int layer() const { return m_layer; }
    void setLayer(int layer);

    PathController *paths() const { return m_paths; }
    void setPaths(PathController *paths);
    FlightCoverage *coverage() const { return m_coverage; }
    void setCoverage(FlightCoverage *coverage);

signals:
    void sourcesChanged();

protected:
    void prepareLayout(const View &view) override;

private:
    void projectBands(int first, int last);
    void readLines();
    // A line of this layer changed: laid out now, or once the layer's period is over.
    void linesChanged();

    QPointer<PathController> m_paths;
    QPointer<FlightCoverage> m_coverage;
    // Painted in this order.
    MapLine *m_bandLine = nullptr;
    MapLine *m_fenceLine = nullptr;
    MapLine *m_missionLine = nullptr;
    MapLine *m_trackLine = nullptr;
    // The track's last point read, so that a point appended is the only one projected.
    QGeoCoordinate m_trackLast;
    QVector<QVector<QPointF>> m_bands;
    double m_bandLatitude = 0;
    bool m_missionDirty = true;
    bool m_fenceDirty = true;
    bool m_trackDirty = true;
    bool m_bandsDirty = true;
    int m_layer = PlanLayer;
    QElapsedTimer m_sinceLayout;
    QTimer *m_flush = nullptr;
    bool m_changedSinceLayout = false;
};

#endif // FLYMAPLINES_H
