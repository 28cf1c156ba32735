#ifndef MAPLINES_H
#define MAPLINES_H

#include <QColor>
#include <QGeoCoordinate>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QQmlListProperty>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QVector>

class MapLines;

// One look of lines on a map (a colour, a width, a fill) and the lines, rings or circles drawn
// with it. Declared inside a MapLines; the coordinates come from QML (a list of QGeoCoordinate or
// of {latitude, longitude}, or a QGeoPath) or, for a MapLines of C++, in world units directly.
class MapLine : public QObject
{
    Q_OBJECT
    // One line or ring.
    Q_PROPERTY(QVariant path READ path WRITE setPath NOTIFY pathChanged)
    // Several of the same look (a list of such lists).
    Q_PROPERTY(QVariant paths READ paths WRITE setPaths NOTIFY pathChanged)
    // Circles: a list of {latitude, longitude, radius}, the radius in metres on the ground.
    Q_PROPERTY(QVariant circles READ circles WRITE setCircles NOTIFY pathChanged)
    // Rings and circles are closed and filled; lines are open.
    Q_PROPERTY(bool closed READ closed WRITE setClosed NOTIFY styleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY styleChanged)
    // Pixels.
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY styleChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY styleChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY styleChanged)
    // How many lines, rings and circles are drawn (those with too few valid points are not).
    Q_PROPERTY(int shapeCount READ shapeCount NOTIFY pathChanged)

public:
    struct Circle {
        QPointF centre;
        double radius = 0; // world units
    };

    explicit MapLine(QObject *parent = nullptr);

    QVariant path() const { return m_path; }
    void setPath(const QVariant &path);
    QVariant paths() const { return m_paths; }
    void setPaths(const QVariant &paths);
    QVariant circles() const { return m_circlesGiven; }
    void setCircles(const QVariant &circles);
    bool closed() const { return m_closed; }
    void setClosed(bool closed);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &fill);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    int shapeCount() const;

    // The lines in world units (Web Mercator, side 1), for a MapLines of C++.
    void setWorldLines(QVector<QVector<QPointF>> lines);
    const QVector<QVector<QPointF>> &worldLines() const { return m_world; }
    // A point added to the last line (a growing track): only it is projected at the next layout.
    void appendWorldPoint(const QPointF &point);

    // Coordinates read from QML: the valid ones, in order.
    static QList<QGeoCoordinate> coordinatesOf(const QVariant &value);

signals:
    void pathChanged();
    void styleChanged();

private:
    friend class MapLines;
    void readPaths();

    QVariant m_path;
    QVariant m_paths;
    QVariant m_circlesGiven;
    bool m_closed = false;
    QColor m_color = Qt::black;
    qreal m_width = 1;
    QColor m_fill = Qt::transparent;
    bool m_visible = true;
    QVector<QVector<QPointF>> m_world;
    QVector<Circle> m_circles;
    // Laid out for the paint, in the MapLines' own coordinates: the rings to fill, the lines (and
    // the rings' borders) cut into pieces of at most kPiecePixels, and the circles.
    QVector<QPolygonF> m_fills;
    QVector<QPolygonF> m_pieces;
    QRectF m_piecesBox;
    QVector<Circle> m_screenCircles;
    bool m_shown = false;
};

// Lines, areas and circles over a QtLocation Map, painted, so that they show with either
// scene-graph renderer (the software one draws none of the map's own line and area items). Its
// MapLines are painted in the order given, over the map and under the items declared after it.
// Each line is kept in world (Web Mercator) units and brought to the screen by the map's current
// view, which two reference points of the map give; a line is read again only when it changes.
// The item covers only the lines' bounding box (plus the pens' reach), so that a change redraws
// that much of the window and not all of it. The map's moves, turns and resizes lay the lines out
// again in the polish before the next frame.
class MapLines : public QQuickPaintedItem
{
    Q_OBJECT
    // The raster engine's cost of a wide stroke grows with the square of its length (a dense
    // survey's path of 100 000 pixels took two seconds), so strokes are drawn in short pieces.
    static constexpr double kPiecePixels = 160;
    // The QtLocation Map the lines lie on (its toCoordinate() gives the view).
    Q_PROPERTY(QQuickItem *map READ map WRITE setMap NOTIFY mapChanged)
    Q_PROPERTY(QQmlListProperty<MapLine> lines READ lines)
    Q_CLASSINFO("DefaultProperty", "lines")

public:
    explicit MapLines(QQuickItem *parent = nullptr);

    QQuickItem *map() const { return m_map; }
    void setMap(QQuickItem *map);
    QQmlListProperty<MapLine> lines();

    // Lay the lines out again before the next frame.
    Q_INVOKABLE void refresh() { polish(); }

    void paint(QPainter *painter) override;

    // Web Mercator: longitude and latitude to a world of side 1, y down (as the screen).
    static QPointF worldPoint(const QGeoCoordinate &c);
    // The world points of the valid coordinates.
    static QVector<QPointF> worldLine(const QList<QGeoCoordinate> &line);
    // World units per metre on the ground at a latitude.
    static double worldPerMetre(double latitude);

signals:
    void mapChanged();

protected:
    struct View {
        bool valid = false;
        // screen = origin + scale * (world - worldOrigin), as complex numbers (scale turns too).
        QPointF worldOrigin;
        QPointF screenOrigin;
        double scaleRe = 0;
        double scaleIm = 0;
        double pixelsPerWorld() const;
    };
    // A line of C++ (painted in the order added, before the declared ones).
    void addLine(MapLine *line);
    // Called first in each layout with the view it uses: a subclass reads its sources here.
    virtual void prepareLayout(const View &view);
    void updatePolish() override;

private:
    static void appendLine(QQmlListProperty<MapLine> *list, MapLine *line);
    static int lineCount(QQmlListProperty<MapLine> *list);
    static MapLine *lineAt(QQmlListProperty<MapLine> *list, int index);
    static void clearLines(QQmlListProperty<MapLine> *list);
    void watch(MapLine *line);
    // Cuts a line on the screen into pieces of at most kPiecePixels and adds them to the line's.
    static void addPieces(MapLine *line, const QPolygonF &screen);
    static void strokePieces(QPainter *painter, const MapLine *line, const QPen &pen, const QRectF &bounds);
    View currentView() const;
    QPointF toScreen(const View &view, const QPointF &world) const;

    // Only the map moved since the last layout, and the lines lay wholly on the map then and now:
    // the item is moved and its picture kept (a pan redraws nothing). True when so done.
    bool movedOnly(const View &view);

    QPointer<QQuickItem> m_map;
    // The last layout: its view, the lines' box (with the pens' reach) and where the item's picture
    // starts, in the map's coordinates; whether a line changed since.
    View m_laid;
    QRectF m_laidBox;
    QPointF m_laidTopLeft;
    bool m_contentChanged = true;
    QList<QMetaObject::Connection> m_mapConnections;
    // Set while the lines are laid out: a line a subclass changes then asks for no second layout.
    bool m_laying = false;
    QVector<MapLine *> m_lines;
};

#endif // MAPLINES_H
