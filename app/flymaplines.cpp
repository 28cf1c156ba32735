/*
 * Feeds the four lines of the map from two sources: the plan's paths and the flight's coverage
 * runs. A path's signal sets that line's dirty flag and asks for a layout if its layer is the one
 * shown; prepareLayout() then projects the flagged lines and clears the flags. Coverage runs are
 * projected into m_bands as soon as their model reports them, and a layout hands that cache on.
 * Both layers hold all four lines, and m_layer decides which of them receive points.
 */
#include "app/flymaplines.h"

#include <QTimer>
#include <cmath>

namespace {

// The alpha of 128 out of 255 leaves the map readable through a wide band.
const QColor kBandColour(60, 179, 113, 128);
const QColor kFenceColour(0xE5, 0x39, 0x35);
const QColor kMissionColour(0xF7, 0x94, 0x1D);
const QColor kTrackColour(0x1E, 0x88, 0xE5, 230);
constexpr double kLineWidth = 3.0;

MapLine *styledLine(QObject *parent, const QColor &colour, bool closed)
{
    auto *line = new MapLine(parent);
    line->setColor(colour);
    line->setWidth(kLineWidth);
    line->setClosed(closed);
    return line;
}

} // namespace

FlyMapLines::FlyMapLines(QQuickItem *parent) : MapLines(parent)
{
    m_bandLine = styledLine(this, kBandColour, false);
    m_fenceLine = styledLine(this, kFenceColour, true);
    m_missionLine = styledLine(this, kMissionColour, false);
    m_trackLine = styledLine(this, kTrackColour, false);
    for (MapLine *line : {m_bandLine, m_fenceLine, m_missionLine, m_trackLine})
        addLine(line);
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(kFlushMs);
    // prepareLayout() clears the flag and stops this timer, so it draws just a change that no
    // later layout has picked up.
    connect(m_flush, &QTimer::timeout, this, [this] {
        if (m_changedSinceLayout)
            polish();
    });
}

void FlyMapLines::setLayer(int layer)
{
    if (layer == m_layer || (layer != PlanLayer && layer != FlightLayer))
        return;
    m_layer = layer;
    // The lines of the layer being left must be emptied and those of the new one filled, so all
    // are read again.
    m_missionDirty = m_fenceDirty = m_trackDirty = m_bandsDirty = true;
    polish();
    emit sourcesChanged();
}

// On the flight layer, a change 40 ms after the last layout starts the 500 ms flush; a further
// change at 110 ms is past the 100 ms period and is laid out at once, which stops the flush.
void FlyMapLines::linesChanged()
{
    if (m_layer == PlanLayer) {
        polish();
        return;
    }
    m_changedSinceLayout = true;
    if (!m_sinceLayout.isValid() || m_sinceLayout.elapsed() >= kFlightLinesMs)
        polish();
    else if (!m_flush->isActive())
        m_flush->start();
}

void FlyMapLines::setPaths(PathController *paths)
{
    if (m_paths == paths)
        return;
    // Without this the old controller would go on marking lines dirty.
    if (m_paths)
        disconnect(m_paths, nullptr, this, nullptr);
    m_paths = paths;
    m_missionDirty = m_fenceDirty = m_trackDirty = m_bandsDirty = true;
    if (paths) {
        connect(paths, &PathController::geopathChanged, this, [this] {
            m_missionDirty = true;
            if (m_layer == PlanLayer)
                linesChanged();
        });
        connect(paths, &PathController::dgcaGeopathChanged, this, [this] {
            m_fenceDirty = true;
            if (m_layer == PlanLayer)
                linesChanged();
        });
        connect(paths, &PathController::completedPathChanged, this, [this] {
            m_trackDirty = true;
            if (m_layer == FlightLayer)
                linesChanged();
        });
    }
    polish();
    emit sourcesChanged();
}

void FlyMapLines::setCoverage(FlightCoverage *coverage)
{
    if (m_coverage == coverage)
        return;
    if (m_coverage)
        disconnect(m_coverage, nullptr, this, nullptr);
    m_coverage = coverage;
    if (coverage) {
        auto all = [this] {
            projectBands(0, m_coverage->rowCount() - 1);
            linesChanged();
        };
        connect(coverage, &QAbstractItemModel::modelReset, this, all);
        connect(coverage, &QAbstractItemModel::rowsInserted, this, all);
        connect(coverage, &QAbstractItemModel::rowsRemoved, this, all);
        connect(coverage, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &top, const QModelIndex &bottom) {
                    projectBands(top.row(), bottom.row());
                    linesChanged();
                });
        // A new flight brings its band width.
        connect(coverage, &FlightCoverage::figuresChanged, this, [this] { linesChanged(); });
    }
    // With no coverage the range 0 to -1 projects nothing and the cache is emptied.
    projectBands(0, coverage ? coverage->rowCount() - 1 : -1);
    polish();
    emit sourcesChanged();
}

void FlyMapLines::projectBands(int first, int last)
{
    const int rows = m_coverage ? m_coverage->rowCount() : 0;
    if (m_bands.size() != rows || first <= 0) {
        // Rows came or went: all are read again (a flight start, a new band, the oldest dropped).
        m_bands.resize(rows);
        first = 0;
        last = rows - 1;
    }
    // When only the newest of several runs grew, just that row is projected and the others keep
    // their cached points.
    for (int row = qMax(0, first); row <= last && row < rows; ++row)
        m_bands[row] = worldLine(m_coverage->run(row));
    // The newest point's latitude sets the scale for the width of all bands; while there is none,
    // the earlier latitude stays.
    if (rows > 0 && !m_coverage->run(rows - 1).isEmpty())
        m_bandLatitude = m_coverage->run(rows - 1).last().latitude();
    m_bandsDirty = true;
}

void FlyMapLines::readLines()
{
    const bool plan = m_layer == PlanLayer;
    if (!m_paths) {
        for (MapLine *line : {m_bandLine, m_fenceLine, m_missionLine, m_trackLine})
            line->setWorldLines({});
        // The flags stay set so that the next controller is read in full.
        m_missionDirty = m_fenceDirty = m_trackDirty = true;
        return;
    }
    if (m_missionDirty) {
        m_missionLine->setWorldLines(plan ? QVector<QVector<QPointF>>{worldLine(m_paths->geoPath().path())}
                                          : QVector<QVector<QPointF>>());
        m_missionDirty = false;
    }
    if (m_fenceDirty) {
        const QVector<QPointF> fence = plan ? worldLine(m_paths->dgcaPath().path()) : QVector<QPointF>();
        // A fence is an area: fewer than three corners are none.
        m_fenceLine->setWorldLines(fence.size() > 2 ? QVector<QVector<QPointF>>{fence} : QVector<QVector<QPointF>>());
        m_fenceDirty = false;
    }
    if (m_trackDirty) {
        const QGeoPath track = plan ? QGeoPath() : m_paths->completedPath();
        // With 120 points shown, n = 121 and point 119 equal to m_trackLast, one point is
        // appended. A track that was trimmed, cleared or replaced fails one of these checks and is
        // projected whole.
        const int n = track.size();
        const QVector<QVector<QPointF>> &shown = m_trackLine->worldLines();
        // The track grows a point at a time: only the new one is projected.
        if (n >= 2 && shown.size() == 1 && n == shown.first().size() + 1 && track.coordinateAt(n - 2) == m_trackLast)
            m_trackLine->appendWorldPoint(worldPoint(track.coordinateAt(n - 1)));
        else
            m_trackLine->setWorldLines(n > 0 ? QVector<QVector<QPointF>>{worldLine(track.path())}
                                             : QVector<QVector<QPointF>>());
        m_trackLast = n > 0 ? track.coordinateAt(n - 1) : QGeoCoordinate();
        m_trackDirty = false;
    }
}

void FlyMapLines::prepareLayout(const View &view)
{
    // The rate limit counts from the layout itself, whatever asked for it.
    if (m_layer == FlightLayer) {
        m_changedSinceLayout = false;
        m_flush->stop();
        m_sinceLayout.start();
    }
    readLines();
    if (m_bandsDirty) {
        m_bandLine->setWorldLines(m_layer == FlightLayer && m_paths ? m_bands : QVector<QVector<QPointF>>());
        m_bandsDirty = false;
    }
    // The band is as wide on the screen as the swath on the ground (at least a few pixels).
    double bandPixels = 0;
    if (view.valid && m_coverage && m_layer == FlightLayer) {
        // World units per metre times pixels per world unit gives pixels per metre; its inverse at
        // 4 pixels per metre is 0.25, at which a 5 m band is 20 pixels wide.
        const double metresPerPixel = 1.0 / (worldPerMetre(m_bandLatitude) * view.pixelsPerWorld());
        bandPixels = m_coverage->bandPixels(metresPerPixel);
    }
    m_bandLine->setWidth(bandPixels);
    m_bandLine->setVisible(bandPixels > 0);
}
