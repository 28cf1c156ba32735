#include "app/flymaplines.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTimer>
#include <cmath>

namespace {

// Earth's circumference at the equator on the Web Mercator sphere, metres.
constexpr double kWorldMetres = 40075016.686;
constexpr double kPi = 3.14159265358979323846;

const QColor kBandColour(60, 179, 113, 128);
const QColor kFenceColour(0xE5, 0x39, 0x35);
const QColor kMissionColour(0xF7, 0x94, 0x1D);
const QColor kTrackColour(0x1E, 0x88, 0xE5, 230);
constexpr double kLineWidth = 3.0;

QVector<QPointF> worldLine(const QList<QGeoCoordinate> &line)
{
    QVector<QPointF> world;
    world.reserve(line.size());
    for (const QGeoCoordinate &c : line) {
        if (c.isValid())
            world.append(FlyMapLines::worldPoint(c));
    }
    return world;
}

} // namespace

FlyMapLines::FlyMapLines(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_flush = new QTimer(this);
    m_flush->setSingleShot(true);
    m_flush->setInterval(kFlushMs);
    connect(m_flush, &QTimer::timeout, this, [this] {
        if (m_changedSinceLayout)
            polish();
    });
    // What changed while the page was hidden is drawn when it shows again.
    connect(this, &QQuickItem::visibleChanged, this, [this] {
        if (isVisible())
            polish();
    });
}

QPointF FlyMapLines::worldPoint(const QGeoCoordinate &c)
{
    // Web Mercator stops short of the poles.
    const double latitude = qBound(-85.05112878, c.latitude(), 85.05112878) * kPi / 180.0;
    return QPointF((c.longitude() + 180.0) / 360.0, 0.5 - std::log(std::tan(kPi / 4 + latitude / 2)) / (2 * kPi));
}

void FlyMapLines::setLayer(int layer)
{
    if (layer == m_layer || (layer != PlanLayer && layer != FlightLayer))
        return;
    m_layer = layer;
    polish();
    emit sourcesChanged();
}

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

void FlyMapLines::setMap(QQuickItem *map)
{
    if (m_map == map)
        return;
    m_map = map;
    polish();
    emit sourcesChanged();
}

void FlyMapLines::setPaths(PathController *paths)
{
    if (m_paths == paths)
        return;
    if (m_paths)
        disconnect(m_paths, nullptr, this, nullptr);
    m_paths = paths;
    m_missionDirty = m_fenceDirty = m_trackDirty = true;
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
    for (int row = qMax(0, first); row <= last && row < rows; ++row)
        m_bands[row] = worldLine(m_coverage->run(row));
    if (rows > 0 && !m_coverage->run(rows - 1).isEmpty())
        m_bandLatitude = m_coverage->run(rows - 1).last().latitude();
}

FlyMapLines::View FlyMapLines::currentView() const
{
    View view;
    if (!m_map || m_map->width() < 2 || m_map->height() < 2)
        return view;
    const QPointF screenA(m_map->width() / 4, m_map->height() / 4);
    const QPointF screenB(m_map->width() * 3 / 4, m_map->height() * 3 / 4);
    QGeoCoordinate a;
    QGeoCoordinate b;
    if (!QMetaObject::invokeMethod(m_map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, a), Q_ARG(QPointF, screenA),
                                   Q_ARG(bool, false))
        || !QMetaObject::invokeMethod(m_map, "toCoordinate", Q_RETURN_ARG(QGeoCoordinate, b),
                                      Q_ARG(QPointF, screenB), Q_ARG(bool, false))
        || !a.isValid() || !b.isValid())
        return view;
    const QPointF worldA = worldPoint(a);
    const QPointF dw = worldPoint(b) - worldA;
    const QPointF ds = screenB - screenA;
    const double norm = dw.x() * dw.x() + dw.y() * dw.y();
    if (!(norm > 0))
        return view;
    // scale = ds / dw as complex numbers: the map's zoom and its turn in one.
    view.scaleRe = (ds.x() * dw.x() + ds.y() * dw.y()) / norm;
    view.scaleIm = (ds.y() * dw.x() - ds.x() * dw.y()) / norm;
    view.worldOrigin = worldA;
    view.screenOrigin = screenA;
    view.valid = true;
    return view;
}

QPointF FlyMapLines::toScreen(const View &view, const QPointF &world) const
{
    const double x = world.x() - view.worldOrigin.x();
    const double y = world.y() - view.worldOrigin.y();
    return view.screenOrigin + QPointF(view.scaleRe * x - view.scaleIm * y, view.scaleIm * x + view.scaleRe * y);
}

void FlyMapLines::readLines()
{
    if (!m_paths)
        return;
    if (m_layer == PlanLayer) {
        if (m_missionDirty)
            m_mission = worldLine(m_paths->geoPath().path());
        if (m_fenceDirty)
            m_fence = worldLine(m_paths->dgcaPath().path());
        m_missionDirty = m_fenceDirty = false;
        return;
    }
    if (m_trackDirty) {
        const QGeoPath track = m_paths->completedPath();
        const int n = track.size();
        // The track grows a point at a time: only the new one is projected.
        if (n == m_track.size() + 1 && n >= 2 && track.coordinateAt(n - 2) == m_trackLast)
            m_track.append(worldPoint(track.coordinateAt(n - 1)));
        else
            m_track = worldLine(track.path());
        m_trackLast = n > 0 ? track.coordinateAt(n - 1) : QGeoCoordinate();
        m_trackDirty = false;
    }
}

void FlyMapLines::updatePolish()
{
    // A hidden page is laid out when it shows again.
    if (!isVisible())
        return;
    if (m_layer == FlightLayer) {
        m_changedSinceLayout = false;
        m_flush->stop();
        m_sinceLayout.start();
    }
    readLines();
    const View view = currentView();
    m_missionScreen.clear();
    m_fenceScreen.clear();
    m_trackScreen.clear();
    m_bandsScreen = QPainterPath();
    m_bandPixels = 0;
    if (!view.valid || !m_paths) {
        setSize(QSizeF(0, 0));
        return;
    }
    // Laid out in the map's coordinates first; the box around them becomes this item.
    QRectF box;
    auto lay = [&](const QVector<QPointF> &world, QVector<QPointF> &screen) {
        screen.reserve(world.size());
        for (const QPointF &w : world)
            screen.append(toScreen(view, w));
        if (!screen.isEmpty())
            box |= QPolygonF(screen).boundingRect();
    };
    const bool plan = m_layer == PlanLayer;
    if (plan && m_fence.size() > 2)
        lay(m_fence, m_fenceScreen);
    if (plan && m_mission.size() > 1)
        lay(m_mission, m_missionScreen);
    if (!plan && m_track.size() > 1)
        lay(m_track, m_trackScreen);
    if (!plan && m_coverage && !m_bands.isEmpty()) {
        const double pixelsPerWorld = std::hypot(view.scaleRe, view.scaleIm);
        const double metresPerPixel = kWorldMetres * std::cos(m_bandLatitude * kPi / 180.0) / pixelsPerWorld;
        m_bandPixels = m_coverage->bandPixels(metresPerPixel);
        if (m_bandPixels > 0) {
            for (const QVector<QPointF> &band : qAsConst(m_bands)) {
                if (band.size() < 2)
                    continue;
                m_bandsScreen.moveTo(toScreen(view, band.first()));
                for (int i = 1; i < band.size(); ++i)
                    m_bandsScreen.lineTo(toScreen(view, band.at(i)));
            }
            if (!m_bandsScreen.isEmpty())
                box |= m_bandsScreen.boundingRect();
        }
    }
    // Nothing is drawn beyond the map.
    const double reach = qMax(kLineWidth, m_bandPixels) / 2 + 2;
    const QRectF mapRect(0, 0, m_map->width(), m_map->height());
    box = box.adjusted(-reach, -reach, reach, reach).intersected(mapRect);
    if (box.isEmpty()) {
        setSize(QSizeF(0, 0));
        return;
    }
    const QRectF whole = box.toAlignedRect();
    const QPointF shift = -whole.topLeft();
    for (QVector<QPointF> *line : {&m_missionScreen, &m_fenceScreen, &m_trackScreen}) {
        for (QPointF &p : *line)
            p += shift;
    }
    m_bandsScreen.translate(shift);
    setPosition(m_map->mapToItem(parentItem(), whole.topLeft()));
    setSize(whole.size());
    update();
}

void FlyMapLines::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    if (!m_bandsScreen.isEmpty()) {
        // One stroke for all bands, so where they meet the colour is not laid on twice.
        painter->strokePath(m_bandsScreen, QPen(kBandColour, m_bandPixels, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    if (!m_fenceScreen.isEmpty()) {
        painter->setPen(QPen(kFenceColour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPolygon(m_fenceScreen);
    }
    if (!m_missionScreen.isEmpty()) {
        painter->setPen(QPen(kMissionColour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(m_missionScreen);
    }
    if (!m_trackScreen.isEmpty()) {
        painter->setPen(QPen(kTrackColour, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(m_trackScreen);
    }
}
