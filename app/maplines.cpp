/*
 * Draws lines, rings and circles over a map by keeping their points in Web Mercator world units
 * and turning them into screen pixels at layout time. A MapLine converts the values it is given
 * once, when they are set, and signals the change; the MapLines holding it then asks for a polish.
 * updatePolish() gets the map's view from two reference points, projects the shapes, cuts them
 * into short pieces and sizes the item to fit. paint() reads what that layout left in each
 * MapLine, so layout has to come first. When the map was merely panned, movedOnly() shifts the
 * item and the painted picture is kept.
 */
#include "app/maplines.h"

#include <QGeoPath>
#include <QJSValue>
#include <QMetaMethod>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace {

// Earth's circumference at the equator on the Web Mercator sphere, metres.
constexpr double kWorldMetres = 40075016.686;
constexpr double kPi = 3.14159265358979323846;
// A circle larger than this is no plan's (the presenters refuse far less).
constexpr double kMaxRadiusMetres = 1e6;

// A value from QML as plain variants (a JS array or object arrives wrapped).
QVariant plain(const QVariant &value)
{
    return value.userType() == qMetaTypeId<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// The result counts only when this returns true: *c may already be overwritten when the map lacks
// a usable latitude or longitude.
bool coordinateOf(const QVariant &value, QGeoCoordinate *c)
{
    const QVariant v = plain(value);
    if (v.userType() == qMetaTypeId<QGeoCoordinate>()) {
        *c = v.value<QGeoCoordinate>();
    } else if (v.type() == QVariant::Map) {
        const QVariantMap map = v.toMap();
        bool latitudeOk = false;
        bool longitudeOk = false;
        *c = QGeoCoordinate(map.value(QStringLiteral("latitude")).toDouble(&latitudeOk),
                            map.value(QStringLiteral("longitude")).toDouble(&longitudeOk));
        // A missing key reads as 0 with its flag false. Without this test {latitude: 50} would
        // pass as a point on longitude 0.
        if (!latitudeOk || !longitudeOk)
            return false;
    } else {
        return false;
    }
    return c->isValid();
}

QVariantList listOf(const QVariant &value)
{
    const QVariant v = plain(value);
    // A string is turned away by name, so that it is not taken for a list; whatever else cannot be
    // a list gives an empty one.
    return v.canConvert<QVariantList>() && v.userType() != QMetaType::QString ? v.toList() : QVariantList();
}

} // namespace

// ---- MapLine ----

MapLine::MapLine(QObject *parent) : QObject(parent) {}

QList<QGeoCoordinate> MapLine::coordinatesOf(const QVariant &value)
{
    const QVariant v = plain(value);
    // These points are passed on unfiltered; worldLine() drops the invalid ones.
    if (v.userType() == qMetaTypeId<QGeoPath>())
        return v.value<QGeoPath>().path();
    QList<QGeoCoordinate> line;
    const QVariantList list = listOf(v);
    line.reserve(list.size());
    for (const QVariant &point : list) {
        // A bad entry is skipped and its neighbours are joined: A, bad, C becomes the line A to C.
        QGeoCoordinate c;
        if (coordinateOf(point, &c))
            line.append(c);
    }
    return line;
}

// Both properties feed the one m_world, path first, so setting either rebuilds the whole of it.
// That also replaces what setWorldLines() or appendWorldPoint() put there.
void MapLine::readPaths()
{
    m_world.clear();
    const QVector<QPointF> one = MapLines::worldLine(coordinatesOf(m_path));
    if (!one.isEmpty())
        m_world.append(one);
    // A line of a single point is kept here, but shapeCount() and the layout pass over it, as both
    // want at least two points.
    for (const QVariant &path : listOf(m_paths)) {
        const QVector<QPointF> line = MapLines::worldLine(coordinatesOf(path));
        if (!line.isEmpty())
            m_world.append(line);
    }
}

void MapLine::setPath(const QVariant &path)
{
    // There is no test for an equal value, unlike in the style setters: each assignment is read
    // again and signalled.
    m_path = path;
    readPaths();
    emit pathChanged();
}

void MapLine::setPaths(const QVariant &paths)
{
    m_paths = paths;
    readPaths();
    emit pathChanged();
}

void MapLine::setCircles(const QVariant &circles)
{
    m_circlesGiven = circles;
    m_circles.clear();
    for (const QVariant &entry : listOf(circles)) {
        QGeoCoordinate centre;
        bool radiusOk = false;
        const double radius = plain(entry).toMap().value(QStringLiteral("radius")).toDouble(&radiusOk);
        // A bad entry is left out and the rest of the list still counts. The finite test is needed
        // because NaN would pass both range comparisons.
        if (!coordinateOf(entry, &centre) || !radiusOk || !std::isfinite(radius) || radius <= 0
            || radius > kMaxRadiusMetres)
            continue;
        Circle circle;
        circle.centre = MapLines::worldPoint(centre);
        // The scale is taken at the centre's latitude. 100 metres is about 0.0000025 world units
        // at the equator and twice that at 60 degrees, where the projection stretches lengths
        // twofold.
        circle.radius = radius * MapLines::worldPerMetre(centre.latitude());
        m_circles.append(circle);
    }
    emit pathChanged();
}

void MapLine::setClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    emit styleChanged();
}

void MapLine::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit styleChanged();
}

void MapLine::setWidth(qreal width)
{
    // Zero is a valid width and means no stroke, see paint(). A negative or non-finite one is
    // ignored and the old width stays.
    if (!std::isfinite(width) || width < 0 || qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    emit styleChanged();
}

void MapLine::setFillColor(const QColor &fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    emit styleChanged();
}

void MapLine::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit styleChanged();
}

// Hidden lines count too: m_visible plays no part here.
int MapLine::shapeCount() const
{
    int count = m_circles.size();
    for (const QVector<QPointF> &line : m_world)
        count += line.size() >= 2 ? 1 : 0;
    return count;
}

void MapLine::setWorldLines(QVector<QVector<QPointF>> lines)
{
    // m_path and m_paths keep their old values, so the next setPath() or setPaths() replaces these
    // lines.
    m_world = std::move(lines);
    emit pathChanged();
}

void MapLine::appendWorldPoint(const QPointF &point)
{
    if (m_world.isEmpty())
        m_world.append(QVector<QPointF>());
    m_world.last().append(point);
    emit pathChanged();
}

// ---- MapLines ----

MapLines::MapLines(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // What changed while the page was hidden is drawn when it shows again.
    connect(this, &QQuickItem::visibleChanged, this, [this] {
        // Marked on hiding as well as on showing. Otherwise movedOnly() could take the old picture
        // for a current one, since updatePolish() does nothing while the item is hidden.
        m_contentChanged = true;
        if (isVisible())
            polish();
    });
}

QPointF MapLines::worldPoint(const QGeoCoordinate &c)
{
    // Web Mercator stops short of the poles.
    const double latitude = qBound(-85.05112878, c.latitude(), 85.05112878) * kPi / 180.0;
    // Longitude -180 gives x 0 and +180 gives 1. The equator gives y 0.5 and north is smaller:
    // longitude 90, latitude 60 becomes about (0.75, 0.29). At a pole the logarithm would have no
    // bound, while the clamped latitude keeps y within about 0 to 1.
    return QPointF((c.longitude() + 180.0) / 360.0, 0.5 - std::log(std::tan(kPi / 4 + latitude / 2)) / (2 * kPi));
}

QVector<QPointF> MapLines::worldLine(const QList<QGeoCoordinate> &line)
{
    QVector<QPointF> world;
    world.reserve(line.size());
    for (const QGeoCoordinate &c : line) {
        if (c.isValid())
            world.append(worldPoint(c));
    }
    return world;
}

double MapLines::worldPerMetre(double latitude)
{
    // The clamp matches worldPoint() and keeps the cosine well away from zero, by which the next
    // line would otherwise divide at a pole.
    const double clamped = qBound(-85.05112878, latitude, 85.05112878);
    return 1.0 / (kWorldMetres * std::cos(clamped * kPi / 180.0));
}

double MapLines::View::pixelsPerWorld() const
{
    // The length of the complex scale is free of the map's turn: parts of 3000 and 4000 mean 5000
    // pixels across the world.
    return std::hypot(scaleRe, scaleIm);
}

void MapLines::setMap(QQuickItem *map)
{
    if (m_map == map)
        return;
    // The old map's signals are cut first, or it would go on asking for layouts of lines that now
    // lie on another map.
    for (const QMetaObject::Connection &c : qAsConst(m_mapConnections))
        disconnect(c);
    m_mapConnections.clear();
    m_map = map;
    m_contentChanged = true;
    if (map) {
        // Every change of the map's view; the Map's class is QtLocation's private one, so its
        // signals are found by name.
        const QMetaMethod relayout = metaObject()->method(metaObject()->indexOfMethod("refresh()"));
        for (const char *name : {"centerChanged(QGeoCoordinate)", "zoomLevelChanged(qreal)", "bearingChanged(qreal)",
                                 "tiltChanged(qreal)", "fieldOfViewChanged(qreal)", "mapReadyChanged(bool)",
                                 "widthChanged()", "heightChanged()"}) {
            // A signal the item does not have gives -1 and is passed over. Those found lead to
            // refresh(), which polishes without setting m_contentChanged; that is what lets a pan
            // take the short way in movedOnly().
            const int index = map->metaObject()->indexOfSignal(name);
            if (index >= 0)
                m_mapConnections.append(connect(map, map->metaObject()->method(index), this, relayout));
        }
    }
    // Wanted for a null map too: the layout then finds no valid view and shrinks the item to
    // nothing.
    polish();
    emit mapChanged();
}

QQmlListProperty<MapLine> MapLines::lines()
{
    return QQmlListProperty<MapLine>(this, nullptr, &MapLines::appendLine, &MapLines::lineCount, &MapLines::lineAt,
                                     &MapLines::clearLines);
}

void MapLines::appendLine(QQmlListProperty<MapLine> *list, MapLine *line)
{
    if (line)
        static_cast<MapLines *>(list->object)->addLine(line);
}

int MapLines::lineCount(QQmlListProperty<MapLine> *list)
{
    return static_cast<MapLines *>(list->object)->m_lines.size();
}

MapLine *MapLines::lineAt(QQmlListProperty<MapLine> *list, int index)
{
    const QVector<MapLine *> &lines = static_cast<MapLines *>(list->object)->m_lines;
    return index >= 0 && index < lines.size() ? lines.at(index) : nullptr;
}

void MapLines::clearLines(QQmlListProperty<MapLine> *list)
{
    auto *self = static_cast<MapLines *>(list->object);
    // The lines are let go, not deleted, so their signals must be cut or a line no longer listed
    // would still cause layouts.
    for (MapLine *line : qAsConst(self->m_lines))
        disconnect(line, nullptr, self, nullptr);
    self->m_lines.clear();
    self->m_contentChanged = true;
    self->polish();
}

void MapLines::addLine(MapLine *line)
{
    m_lines.append(line);
    watch(line);
    m_contentChanged = true;
    polish();
}

void MapLines::watch(MapLine *line)
{
    auto changed = [this] {
        // Set even during prepareLayout(). The running layout tests this flag afterwards, in
        // movedOnly(), and so takes in the change without another polish.
        m_contentChanged = true;
        if (!m_laying)
            polish();
    };
    connect(line, &MapLine::pathChanged, this, changed);
    connect(line, &MapLine::styleChanged, this, changed);
    // By the time this signal comes the MapLine part of the object is gone, so the pointer is only
    // compared and never followed. Without the removal, layout and paint would use a dead line.
    connect(line, &QObject::destroyed, this, [this, line] {
        m_lines.removeAll(line);
        m_contentChanged = true;
        polish();
    });
}

void MapLines::prepareLayout(const View &) {}

// Each early return hands back a view with valid false, which updatePolish() treats as nothing to
// draw.
MapLines::View MapLines::currentView() const
{
    View view;
    if (!m_map || m_map->width() < 2 || m_map->height() < 2)
        return view;
    // Two points a quarter in from opposite corners are enough to fix the shift, zoom and turn.
    const QPointF screenA(m_map->width() / 4, m_map->height() / 4);
    const QPointF screenB(m_map->width() * 3 / 4, m_map->height() * 3 / 4);
    QGeoCoordinate a;
    QGeoCoordinate b;
    // The method is called by name, as the signals are in setMap(). An item without a matching
    // toCoordinate() makes the call return false and leaves the view invalid.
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
    // Written this way round so that NaN fails as well as zero, by which the next steps would
    // divide.
    if (!(norm > 0))
        return view;
    // scale = ds / dw as complex numbers: the map's zoom and its turn in one.
    view.scaleRe = (ds.x() * dw.x() + ds.y() * dw.y()) / norm;
    // With dw (0.001, 0.001) and ds (400, 400) the scale is 400000 with no imaginary part. With ds
    // (-400, 400) it is 0 and 400000: the same zoom, turned a quarter clockwise.
    view.scaleIm = (ds.y() * dw.x() - ds.x() * dw.y()) / norm;
    view.worldOrigin = worldA;
    view.screenOrigin = screenA;
    view.valid = true;
    return view;
}

QPointF MapLines::toScreen(const View &view, const QPointF &world) const
{
    // Taking off the origin first leaves a small difference to multiply by a scale that can be
    // very large.
    const double x = world.x() - view.worldOrigin.x();
    const double y = world.y() - view.worldOrigin.y();
    return view.screenOrigin + QPointF(view.scaleRe * x - view.scaleIm * y, view.scaleIm * x + view.scaleRe * y);
}

void MapLines::updatePolish()
{
    // A hidden page is laid out when it shows again.
    if (!isVisible())
        return;
    const View view = currentView();
    // The flag covers prepareLayout() alone, where a subclass may change its lines.
    m_laying = true;
    prepareLayout(view);
    m_laying = false;
    // Asked after prepareLayout(), which may just have changed a line and so ruled out keeping the
    // picture.
    if (movedOnly(view))
        return;
    // Made invalid until this layout has run to its end. After an early return below, movedOnly()
    // then refuses and the next move of the map gets a full layout, which may bring lines into
    // sight.
    m_laid = View();
    m_contentChanged = false;
    for (MapLine *line : qAsConst(m_lines)) {
        line->m_fills.clear();
        line->m_pieces.clear();
        line->m_screenCircles.clear();
        line->m_shown = false;
    }
    if (!view.valid) {
        setSize(QSizeF(0, 0));
        return;
    }
    // Laid out in the map's coordinates first; the box around them becomes this item.
    QRectF box;
    double reach = 0;
    const double pixelsPerWorld = view.pixelsPerWorld();
    for (MapLine *line : qAsConst(m_lines)) {
        if (!line->m_visible)
            continue;
        for (const QVector<QPointF> &world : qAsConst(line->m_world)) {
            if (world.size() < 2)
                continue;
            QPolygonF screen;
            screen.reserve(world.size() + 1);
            for (const QPointF &w : world)
                screen.append(toScreen(view, w));
            box |= screen.boundingRect();
            // The fill is stored before the first point is repeated, because drawPolygon() closes
            // a shape itself. The border is drawn as an open polyline and needs the repeat: a
            // triangle has 3 points to fill and 4 to stroke.
            if (line->m_closed) {
                if (line->m_fill.alpha() > 0)
                    line->m_fills.append(screen);
                screen.append(screen.first());
            }
            addPieces(line, screen);
        }
        for (const MapLine::Circle &circle : qAsConst(line->m_circles)) {
            MapLine::Circle screen;
            screen.centre = toScreen(view, circle.centre);
            screen.radius = circle.radius * pixelsPerWorld;
            box |= QRectF(screen.centre - QPointF(screen.radius, screen.radius),
                          QSizeF(2 * screen.radius, 2 * screen.radius));
            line->m_screenCircles.append(screen);
        }
        line->m_shown = !line->m_pieces.isEmpty() || !line->m_screenCircles.isEmpty();
        if (line->m_shown)
            reach = qMax(reach, line->m_width / 2 + 2);
    }
    // Nothing is drawn beyond the map.
    const QRectF mapRect(0, 0, m_map->width(), m_map->height());
    // The box before clipping is kept for movedOnly(), which has to know whether a part was cut
    // off at the map's edge.
    const QRectF unclipped = box.adjusted(-reach, -reach, reach, reach);
    box = unclipped.intersected(mapRect);
    if (box.isEmpty() || !parentItem()) {
        setSize(QSizeF(0, 0));
        return;
    }
    // Grown outwards to whole pixels: edges at 10.3 and 20.6 become 10 and 21. The shift below is
    // therefore whole pixels too.
    const QRectF whole = box.toAlignedRect();
    const QPointF shift = -whole.topLeft();
    const QRectF itemRect(QPointF(0, 0), whole.size());
    for (MapLine *line : qAsConst(m_lines)) {
        for (QPolygonF &fill : line->m_fills)
            fill.translate(shift);
        // Pieces off the map are dropped: zoomed in, most of a long line is.
        const double pen = line->m_width / 2 + 2;
        QVector<QPolygonF> kept;
        line->m_piecesBox = QRectF();
        for (QPolygonF &piece : line->m_pieces) {
            piece.translate(shift);
            const QRectF around = piece.boundingRect();
            // The margin is at least 2 pixels even for a zero width. A level or upright piece has
            // an empty bounding box, which would intersect nothing without it.
            if (!around.adjusted(-pen, -pen, pen, pen).intersects(itemRect))
                continue;
            line->m_piecesBox |= around;
            kept.append(std::move(piece));
        }
        line->m_pieces = std::move(kept);
        for (MapLine::Circle &circle : line->m_screenCircles)
            circle.centre += shift;
    }
    // The place is worked out in the map's coordinates, while an item's position is in those of
    // its parent.
    setPosition(m_map->mapToItem(parentItem(), whole.topLeft()));
    setSize(whole.size());
    update();
    // Recorded only now that the layout is complete; these three values are what movedOnly()
    // measures from.
    m_laid = view;
    m_laidBox = unclipped;
    m_laidTopLeft = whole.topLeft();
}

bool MapLines::movedOnly(const View &view)
{
    if (m_contentChanged || !m_laid.valid || !view.valid || !m_map || !parentItem())
        return false;
    const double scale = m_laid.pixelsPerWorld();
    if (std::fabs(view.scaleRe - m_laid.scaleRe) > 1e-9 * scale || std::fabs(view.scaleIm - m_laid.scaleIm) > 1e-9 * scale)
        return false;
    const QRectF mapRect(0, 0, m_map->width(), m_map->height());
    // How far the old reference point has travelled on the screen. With the scale unchanged every
    // other point has moved by as much.
    const QPointF delta = toScreen(view, m_laid.worldOrigin) - m_laid.screenOrigin;
    // The old box must have been whole, or the picture lacks what was clipped; the moved one must
    // fit, or it would show beyond the map.
    if (!mapRect.contains(m_laidBox) || !mapRect.contains(m_laidBox.translated(delta)))
        return false;
    // The same picture, moved (to whole pixels, as it was laid out).
    const QPointF topLeft = m_laidTopLeft + delta;
    // The record of the last layout is left as it is, so rounding does not add up. Three pans of
    // 0.4 pixels are placed from 0.4, 0.8 and 1.2, giving 0, 1 and 1.
    setPosition(m_map->mapToItem(parentItem(), QPointF(std::round(topLeft.x()), std::round(topLeft.y()))));
    return true;
}

// Needs at least one point, as it starts from the first; updatePolish() passes two or more.
void MapLines::addPieces(MapLine *line, const QPolygonF &screen)
{
    QPolygonF piece;
    piece.append(screen.first());
    double length = 0;
    for (int i = 1; i < screen.size(); ++i) {
        QPointF from = piece.last();
        const QPointF to = screen.at(i);
        double step = QLineF(from, to).length();
        // A long step is cut too: one segment across the map is as slow as many.
        while (length + step > kPiecePixels && step > 0) {
            // With 100 pixels already in the piece, a step of 100 is cut after 60. A lone step of
            // 400 gives pieces of 160, 160 and 80. The cut ends one piece and starts the next, so
            // no gap shows.
            const QPointF cut = from + (to - from) * ((kPiecePixels - length) / step);
            piece.append(cut);
            line->m_pieces.append(piece);
            piece = QPolygonF();
            piece.append(cut);
            from = cut;
            step = QLineF(from, to).length();
            length = 0;
        }
        piece.append(to);
        length += step;
    }
    if (piece.size() > 1)
        line->m_pieces.append(piece);
}

void MapLines::strokePieces(QPainter *painter, const MapLine *line, const QPen &pen, const QRectF &bounds)
{
    // An opaque colour looks the same however often it is laid over itself, so it needs no layer.
    if (pen.color().alpha() == 255) {
        painter->setPen(pen);
        for (const QPolygonF &piece : line->m_pieces)
            painter->drawPolyline(piece);
        return;
    }
    // A see-through colour is laid on once where pieces or lines meet or cross: the pieces go
    // opaque into a layer, which is laid on with the colour's own opacity.
    const QRectF area = line->m_piecesBox.adjusted(-pen.widthF(), -pen.widthF(), pen.widthF(), pen.widthF())
                            .intersected(bounds)
                            .toAlignedRect();
    if (area.isEmpty())
        return;
    const qreal ratio = painter->device()->devicePixelRatioF();
    // Sized in device pixels: at a ratio of 2 an area of 100 by 50 gets a layer of 200 by 100, and
    // the ratio set on it keeps the drawing in the item's units.
    QImage layer((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is drawn onto the item.
        QPainter onLayer(&layer);
        onLayer.setRenderHint(QPainter::Antialiasing);
        onLayer.translate(-area.topLeft());
        QPen opaque = pen;
        QColor colour = pen.color();
        // Drawn directly at alpha 128, two overlapping round caps would cover about 75 percent
        // instead of 50.
        colour.setAlpha(255);
        opaque.setColor(colour);
        onLayer.setPen(opaque);
        for (const QPolygonF &piece : line->m_pieces)
            onLayer.drawPolyline(piece);
    }
    // Multiplied into the opacity already set and then put back, so that the shapes after this one
    // are not faded.
    const qreal opacity = painter->opacity();
    painter->setOpacity(opacity * pen.color().alphaF());
    painter->drawImage(area.topLeft(), layer);
    painter->setOpacity(opacity);
}

void MapLines::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    for (const MapLine *line : qAsConst(m_lines)) {
        if (!line->m_shown)
            continue;
        const QBrush brush = line->m_fill.alpha() > 0 ? QBrush(line->m_fill) : QBrush(Qt::NoBrush);
        // Fills go down before the strokes, so a ring's border lies on top of its own area.
        if (!line->m_fills.isEmpty()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(brush);
            for (const QPolygonF &ring : line->m_fills)
                painter->drawPolygon(ring);
        }
        // A QPen of width 0 would still draw a line one pixel wide, so zero has to be caught here.
        const bool stroked = line->m_width > 0 && line->m_color.alpha() > 0;
        const QPen pen(line->m_color, line->m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (stroked && !line->m_pieces.isEmpty())
            strokePieces(painter, line, pen, boundingRect());
        painter->setPen(stroked ? pen : QPen(Qt::NoPen));
        // Pen and brush are set anew because strokePieces() may have changed the pen. Circles are
        // filled only when the line is closed.
        painter->setBrush(line->m_closed ? brush : QBrush(Qt::NoBrush));
        for (const MapLine::Circle &circle : line->m_screenCircles)
            painter->drawEllipse(circle.centre, circle.radius, circle.radius);
    }
}
