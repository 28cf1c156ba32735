#ifndef FLYMAPLINES_H
#define FLYMAPLINES_H

#include "app/flightcoverage.h"
#include "mission/pathcontroller.h"

#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVector>

class QTimer;

// The lines of the fly map, painted over the map and under its markers, in two layers: the plan's
// read-only fence and mission path, which change only when the map moves, and the flight's covered
// bands and flown track, which grow as the vehicle flies and are laid out again at most every
// kFlightLinesMs (the map moves both at once). Growth comes with the view's display ticks, so a
// change held back is drawn with a later tick's change, in a frame the tick makes anyway; only
// the last one of a flight waits for kFlushMs. Painted, not built from the map's own line items,
// so that they show with either scene-graph renderer (the software one draws no map lines).
// Each line is kept in world (Web Mercator) units and brought to the screen by the map's current
// view, which two reference points of the map give; a line is re-projected only when it changes.
// The item covers only the lines' bounding box (plus the pens' reach), so that a line that grows
// makes the renderer redraw that much of the window and not all of it. The page calls refresh()
// when the map moves; the lines are laid out in the polish before the next frame.
class FlyMapLines : public QQuickPaintedItem
{
    Q_OBJECT
    // The QtLocation Map the lines lie on (its toCoordinate() gives the view).
    Q_PROPERTY(QQuickItem *map READ map WRITE setMap NOTIFY sourcesChanged)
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

    QQuickItem *map() const { return m_map; }
    void setMap(QQuickItem *map);
    PathController *paths() const { return m_paths; }
    void setPaths(PathController *paths);
    FlightCoverage *coverage() const { return m_coverage; }
    void setCoverage(FlightCoverage *coverage);

    // The map moved or turned: the lines are laid out again before the next frame.
    Q_INVOKABLE void refresh() { polish(); }

    void paint(QPainter *painter) override;

    // Web Mercator: longitude and latitude to a world of side 1, y down (as the screen).
    static QPointF worldPoint(const QGeoCoordinate &c);

signals:
    void sourcesChanged();

private:
    struct View {
        bool valid = false;
        // screen = origin + scale * (world - worldOrigin), as complex numbers (scale turns too).
        QPointF worldOrigin;
        QPointF screenOrigin;
        double scaleRe = 0;
        double scaleIm = 0;
    };
    View currentView() const;
    QPointF toScreen(const View &view, const QPointF &world) const;
    void projectBands(int first, int last);
    void updatePolish() override;
    void readLines();
    // A line of this layer changed: laid out now, or once the layer's period is over.
    void linesChanged();

    QPointer<QQuickItem> m_map;
    QPointer<PathController> m_paths;
    QPointer<FlightCoverage> m_coverage;
    // World points of each line; a flag says a line must be read again before the next paint.
    QVector<QPointF> m_mission;
    QVector<QPointF> m_fence;
    QVector<QPointF> m_track;
    // The track's last point read, so that a point appended is the only one projected.
    QGeoCoordinate m_trackLast;
    QVector<QVector<QPointF>> m_bands;
    double m_bandLatitude = 0;
    bool m_missionDirty = true;
    bool m_fenceDirty = true;
    bool m_trackDirty = true;
    int m_layer = PlanLayer;
    QElapsedTimer m_sinceLayout;
    QTimer *m_flush = nullptr;
    bool m_changedSinceLayout = false;
    // Laid out for the paint, in this item's own coordinates.
    QVector<QPointF> m_missionScreen;
    QVector<QPointF> m_fenceScreen;
    QVector<QPointF> m_trackScreen;
    QPainterPath m_bandsScreen;
    double m_bandPixels = 0;
};

#endif // FLYMAPLINES_H
