// Surveys over field boundaries shaped like real ones (many short edges, nearly straight
// corners, a notch, a hole), judged by what they fly: every lane of the area carries a camera leg
// along its whole chord, connections are about as short as the way between their ends, and no
// point lies outside the area. Also the insets the lanes end on and the outline checks.

#include "app/mainwindowglobalcontext.h"
#include "app/settingshandler.h"
#include "mission/missionhelper.h"
#include "survey/crossgridsurvey.h"
#include "base/evenoddpolygon.h"
#include "survey/polygonoffset.h"
#include "survey/ringcrossingindex.h"
#include "survey/rungeointersection.h"
#include "survey/slabevenoddpolygon.h"
#include "survey/surveypatterncontroller.h"
#include "survey/surveypatterncreator.h"
#include "surveyfixture.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {
const QGeoCoordinate kCentre(48.15, 11.58);

MainWindowGlobalContext *context()
{
    return MainWindowGlobalContext::getInstance();
}

// Plane of metres east (x) and north (y) of the centre, azimuthal: distance and bearing from
// the centre are exact, and lines over a couple of kilometres are great circles to micrometres.
QPointF plane(const QGeoCoordinate &c)
{
    const GeoLatLon o = MissionHelper::latLon(kCentre);
    const GeoLatLon p = MissionHelper::latLon(c);
    const double d = MissionHelper::distance(o, p);
    const double b = MissionHelper::bearing(o, p) * M_PI / 180;
    return {d * std::sin(b), d * std::cos(b)};
}

QGeoCoordinate geo(const QPointF &p)
{
    const double bearing = std::atan2(p.x(), p.y()) * 180 / M_PI;
    return MissionHelper::coordinate(MissionHelper::destination(MissionHelper::latLon(kCentre), std::hypot(p.x(), p.y()),
                                                                bearing < 0 ? bearing + 360 : bearing));
}

QList<QGeoCoordinate> geoList(const QList<QPointF> &points)
{
    QList<QGeoCoordinate> out;
    for (const QPointF &p : points)
        out.append(geo(p));
    return out;
}

QList<QGeoCoordinate> closedGeo(const QList<QPointF> &points)
{
    QList<QGeoCoordinate> out = geoList(points);
    out.append(out.first());
    return out;
}

double cross(const QPointF &a, const QPointF &b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot(const QPointF &a, const QPointF &b)
{
    return a.x() * b.x() + a.y() * b.y();
}

double norm(const QPointF &a)
{
    return std::hypot(a.x(), a.y());
}

bool inside(const QList<QPointF> &polygon, const QPointF &p)
{
    bool in = false;
    for (int i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const QPointF &a = polygon.at(i), &b = polygon.at(j);
        if ((a.y() > p.y()) != (b.y() > p.y()) && p.x() < (b.x() - a.x()) * (p.y() - a.y()) / (b.y() - a.y()) + a.x())
            in = !in;
    }
    return in;
}

double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return norm(p - (a + t * ab));
}

double boundaryDistance(const QList<QPointF> &polygon, const QPointF &p)
{
    double best = 1e300;
    for (int i = 0; i < polygon.size(); ++i)
        best = std::min(best, segmentDistance(p, polygon.at(i), polygon.at((i + 1) % polygon.size())));
    return best;
}

bool segmentsCross(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &d)
{
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

bool crossesRing(const QList<QPointF> &ring, const QPointF &a, const QPointF &b)
{
    for (int i = 0; i < ring.size(); ++i) {
        if (segmentsCross(a, b, ring.at(i), ring.at((i + 1) % ring.size())))
            return true;
    }
    return false;
}

// Position along the ring's outline of the point of the ring nearest to p.
double ringPosition(const QList<QPointF> &ring, const QPointF &p, double *perimeter)
{
    double along = 0, best = 1e300, at = 0;
    for (int i = 0; i < ring.size(); ++i) {
        const QPointF a = ring.at(i), b = ring.at((i + 1) % ring.size());
        const QPointF ab = b - a;
        const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
        const double d = norm(p - (a + t * ab));
        if (d < best) {
            best = d;
            at = along + t * norm(ab);
        }
        along += norm(ab);
    }
    *perimeter = along;
    return at;
}

// The shorter way round the ring between the points nearest to a and b.
double wayRound(const QList<QPointF> &ring, const QPointF &a, const QPointF &b)
{
    double perimeter = 0;
    const double s = ringPosition(ring, a, &perimeter);
    const double e = ringPosition(ring, b, &perimeter);
    const double d = std::fabs(e - s);
    return std::min(d, perimeter - d) + boundaryDistance(ring, a) + boundaryDistance(ring, b);
}

struct Field {
    QList<QPointF> outline;
    QList<QList<QPointF>> holes;
};

QList<QPointF> circle(const QPointF &centre, double radius, int vertices)
{
    QList<QPointF> points;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * M_PI * i / vertices;
        points.append(centre + QPointF(radius * std::sin(a), radius * std::cos(a)));
    }
    return points;
}

// An exported boundary: 400 short edges (2 to 6 m) along a wavy arc, closed by three long edges;
// here and there a corner written twice and a jog of a few centimetres, as hand-traced outlines have.
QList<QPointF> exportedRing()
{
    QList<QPointF> points;
    const int arc = 400;
    for (int i = 0; i <= arc; ++i) {
        const double a = M_PI * 1.2 * i / arc - M_PI * 0.6;
        const double r = 600 + 0.8 * std::sin(37.0 * i) + 20 * std::sin(3 * a);
        points.append(QPointF(r * std::sin(a), r * std::cos(a)));
        if (i % 50 == 25)
            points.append(points.last());
        if (i % 70 == 35)
            points.append(points.last() + QPointF(0.03, -0.02));
    }
    points.append(QPointF(200, -520));
    points.append(QPointF(-150, -560));
    return points;
}

Field field(const QString &name)
{
    if (name == QLatin1String("circle of 100"))
        return {circle({0, 0}, 500, 100), {}};
    if (name == QLatin1String("circle of 1000"))
        return {circle({0, 0}, 1000, 1000), {}};
    if (name == QLatin1String("circle of 2000"))
        return {circle({0, 0}, 1000, 2000), {}};
    if (name == QLatin1String("exported ring"))
        return {exportedRing(), {}};
    if (name == QLatin1String("U shape"))
        return {{{-300, -300}, {300, -300}, {300, 300}, {100, 300}, {100, -100}, {-100, -100}, {-100, 300}, {-300, 300}},
                {}};
    if (name == QLatin1String("field with a hole"))
        return {{{-400, -400}, {400, -400}, {400, 400}, {-400, 400}}, {circle({50, 80}, 100, 40)}};
    return {};
}

enum PlanKind { PlaneSurvey, CopterSurvey, Spraying, CrossGrid };

void generate(const Field &f, PlanKind kind, int angle, int entry, double spacing)
{
    SettingsHandler *settings = SettingsHandler::getInstance();
    settings->setMissionPlanType(kind == Spraying ? 2 : 1);
    settings->setVehicleTypeFromMissionStat(kind == PlaneSurvey ? QStringLiteral("Plane") : QStringLiteral("QuadCopter"));
    CrossGridSurvey::getInstance()->setCrossGridSurveyFlag(kind == CrossGrid ? 1 : 0);
    context()->m_obstaclePolygon.clearObstacleData();
    context()->m_obstaclePolygon.clearPolygonData();
    QList<QList<QGeoCoordinate>> rings;
    for (const QList<QPointF> &hole : f.holes)
        rings.append(closedGeo(hole));
    context()->m_obstaclePolygon.setObstacleList(rings);
    SurveyPatternController::getInstance()->clearSurveyPatternList();
    SurveyFixture::setFence(geoList(f.outline));
    SurveyPatternCreator::getInstance()->setImageFootprint(spacing, 20);
    SurveyPatternController::getInstance()->createSurveyPattern(angle, 0, 0, 0, entry);
}

struct Leg {
    double u, v0, v1;
    QPointF a, b;
};

// Where the line u = const (across-lane coordinate u, along-lane v) runs inside the area the
// lanes may fly: the field's outline moved 0.5 m in and the holes' moved 1 m out (both checked on
// their own below), as intervals of v.
struct Chord {
    double v0, v1;
};

QList<QPointF> moved(const QList<QPointF> &ring, double meters)
{
    QList<QPointF> out;
    for (const QGeoCoordinate &c : PolygonOffset::offsetOpen(geoList(ring), meters))
        out.append(plane(c));
    return out;
}

// Along the line through `origin` in direction `along` (unit), positions measured from origin.
QList<Chord> chords(const QList<QList<QPointF>> &rings, const QPointF &origin, const QPointF &along)
{
    QList<double> hits;
    for (const QList<QPointF> &ring : rings) {
        for (int i = 0; i < ring.size(); ++i) {
            const QPointF a = ring.at(i), b = ring.at((i + 1) % ring.size());
            const double wa = cross(along, a - origin), wb = cross(along, b - origin);
            if ((wa > 0) == (wb > 0))
                continue;
            hits.append(dot(a + (wa / (wa - wb)) * (b - a) - origin, along));
        }
    }
    std::sort(hits.begin(), hits.end());
    QList<Chord> out;
    for (int i = 0; i + 1 < hits.size(); i += 2)
        out.append({hits.at(i), hits.at(i + 1)});
    return out;
}

// Empty when the plan flies the field as it should; otherwise what is wrong with it.
QString judge(const Field &f, const QList<int> &angles, double spacing)
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    const QList<QGeoCoordinate> plan = creator->surveyWaypointList();
    const QList<int> types = creator->coordTypeList();
    if (plan.size() < 2 || types.size() != plan.size())
        return QStringLiteral("no plan: %1 points, %2 types").arg(plan.size()).arg(types.size());
    QList<QPointF> p;
    for (const QGeoCoordinate &c : plan)
        p.append(plane(c));
    QList<QList<QPointF>> flyable{moved(f.outline, 0.5)};
    for (const QList<QPointF> &hole : f.holes)
        flyable.append(moved(hole, -1));

    for (int i = 0; i < p.size(); ++i) {
        if (!inside(f.outline, p.at(i)))
            return QStringLiteral("point %1 (%2, %3) lies outside the field").arg(i).arg(p.at(i).x()).arg(p.at(i).y());
        for (const QList<QPointF> &hole : f.holes) {
            if (inside(hole, p.at(i)))
                return QStringLiteral("point %1 lies inside the hole").arg(i);
        }
    }

    // Camera legs sorted into the lane directions.
    QList<QList<Leg>> legs;
    QList<QPointF> acrossOf, alongOf;
    for (int angle : angles) {
        const double t = angle * M_PI / 180;
        alongOf.append(QPointF(std::sin(t), std::cos(t)));
        acrossOf.append(QPointF(std::cos(t), -std::sin(t)));
        legs.append(QList<Leg>());
    }
    for (int i = 0; i + 1 < p.size(); ++i) {
        if (types.at(i) != 1)
            continue;
        const QPointF d = p.at(i + 1) - p.at(i);
        bool placed = false;
        for (int k = 0; k < angles.size() && !placed; ++k) {
            if (std::fabs(dot(d, acrossOf.at(k))) > 0.3 + 0.002 * norm(d))
                continue;
            const double v0 = dot(p.at(i), alongOf.at(k)), v1 = dot(p.at(i + 1), alongOf.at(k));
            legs[k].append({dot(p.at(i) + d / 2, acrossOf.at(k)), std::min(v0, v1), std::max(v0, v1), p.at(i), p.at(i + 1)});
            placed = true;
        }
        if (!placed)
            return QStringLiteral("camera leg %1 runs across the lanes (%2 m)").arg(i).arg(norm(d));
    }

    for (int k = 0; k < angles.size(); ++k) {
        QList<Leg> lanes = legs.at(k);
        if (lanes.isEmpty())
            return QStringLiteral("no camera leg at lane angle %1").arg(angles.at(k));
        std::sort(lanes.begin(), lanes.end(), [](const Leg &a, const Leg &b) { return a.u < b.u; });
        double uMin = 1e300, uMax = -1e300;
        for (const QPointF &v : f.outline) {
            uMin = std::min(uMin, dot(v, acrossOf.at(k)));
            uMax = std::max(uMax, dot(v, acrossOf.at(k)));
        }
        if (lanes.first().u - uMin > spacing + 0.5 || uMax - lanes.last().u > spacing + 0.5)
            return QStringLiteral("the lanes at %1 degrees leave a field edge unflown: lanes from %2 to %3 over %4 to %5")
                .arg(angles.at(k))
                .arg(lanes.first().u)
                .arg(lanes.last().u)
                .arg(uMin)
                .arg(uMax);
        // Lanes one spacing apart, each covering its chords.
        int first = 0;
        double previousU = 0;
        while (first < lanes.size()) {
            int last = first;
            while (last + 1 < lanes.size() && lanes.at(last + 1).u - lanes.at(first).u < 0.5)
                ++last;
            const double u = lanes.at(first).u;
            if (first > 0 && std::fabs(u - previousU - spacing) > 0.5)
                return QStringLiteral("lanes at %1 and %2 are not one spacing apart (a lane missing or doubled)")
                    .arg(previousU)
                    .arg(u);
            // The lane's own line: a great circle, straight on this plane, if turned a little
            // from the lane angle by the meridians' convergence.
            QList<Leg> run = lanes.mid(first, last - first + 1);
            const Leg longest = *std::max_element(run.begin(), run.end(), [](const Leg &a, const Leg &b) {
                return a.v1 - a.v0 < b.v1 - b.v0;
            });
            QPointF direction = (longest.b - longest.a) / norm(longest.b - longest.a);
            if (dot(direction, alongOf.at(k)) < 0)
                direction = -direction;
            QList<QPair<double, double>> covered;
            for (const Leg &leg : run) {
                const double t0 = dot(leg.a - longest.a, direction), t1 = dot(leg.b - longest.a, direction);
                covered.append({std::min(t0, t1), std::max(t0, t1)});
            }
            std::sort(covered.begin(), covered.end());
            for (const Chord &c : chords(flyable, longest.a, direction)) {
                const double from = c.v0 + 0.2, to = c.v1 - 0.2;
                if (to - from < 1)
                    continue;
                double reached = from;
                for (const auto &leg : covered) {
                    if (leg.first <= reached + 0.05)
                        reached = std::max(reached, leg.second);
                }
                if (reached < to)
                    return QStringLiteral("lane at %1: the chord from %2 to %3 is flown with the camera only to %4")
                        .arg(u)
                        .arg(from)
                        .arg(to)
                        .arg(reached);
            }
            previousU = u;
            first = last + 1;
        }
    }

    // Connections: every stretch with the camera off, from the end of one camera leg to the
    // start of the next, no longer than the way between its ends.
    int i = 0;
    while (i + 1 < p.size()) {
        if (types.at(i) == 1) {
            ++i;
            continue;
        }
        int e = i;
        double length = 0;
        while (e + 1 < p.size() && (types.at(e) != 1 || e == i)) {
            if (types.at(e) == 1)
                break;
            length += norm(p.at(e + 1) - p.at(e));
            ++e;
        }
        const QPointF a = p.at(i), b = p.at(e);
        const double straight = norm(b - a);
        double allowed = 1.05 * straight + 5;
        if (crossesRing(f.outline, a, b))
            allowed = std::max(allowed, 1.1 * wayRound(f.outline, a, b) + 2 * spacing + 10);
        for (const QList<QPointF> &hole : f.holes) {
            if (crossesRing(hole, a, b))
                allowed = std::max(allowed, 1.1 * wayRound(hole, a, b) + 10);
        }
        if (length > allowed)
            return QStringLiteral("the connection from point %1 to point %2 is %3 m for %4 m straight")
                .arg(i)
                .arg(e)
                .arg(length)
                .arg(straight);
        i = e;
    }
    return QString();
}
} // namespace

class TestSurveyCoverage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyLaneIsFlown_data();
    void everyLaneIsFlown();
    void insetMovesEveryEdge_data();
    void insetMovesEveryEdge();
    void sharpCornersAreCut();
    void indexedTestsAgreeWithEveryEdge_data();
    void indexedTestsAgreeWithEveryEdge();
    void outlineThatCrossesItselfIsRefused_data();
    void outlineThatCrossesItselfIsRefused();
    void areaOfAnOpenOutline();
};

void TestSurveyCoverage::initTestCase()
{
    SurveyFixture::useUnits(QStringLiteral("Meters"));
}

void TestSurveyCoverage::everyLaneIsFlown_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("entry");
    QTest::addColumn<double>("spacing");
    const QStringList fields{"circle of 100", "circle of 1000", "circle of 2000", "exported ring", "U shape",
                             "field with a hole"};
    const struct {
        const char *name;
        PlanKind kind;
    } kinds[] = {{"plane survey", PlaneSurvey}, {"copter survey", CopterSurvey}, {"spraying", Spraying},
                 {"cross grid", CrossGrid}};
    for (const QString &name : fields) {
        for (const auto &k : kinds) {
            const double spacing = name.startsWith(QLatin1String("circle of 1")) && name != QLatin1String("circle of 100")
                                       ? 20
                                       : 15;
            QTest::addRow("%s, %s, 30 degrees", qPrintable(name), k.name)
                << name << int(k.kind) << 30 << int(SurveyPatternCreator::BOTTOM_LEFT) << spacing;
        }
    }
    // Lanes east-west: the moves between them run due north or south.
    QTest::addRow("U shape, survey, 90 degrees, top left") << "U shape" << int(PlaneSurvey) << 90
                                                           << int(SurveyPatternCreator::TOP_LEFT) << 15.0;
    QTest::addRow("U shape, survey, 0 degrees, top right") << "U shape" << int(PlaneSurvey) << 0
                                                           << int(SurveyPatternCreator::TOP_RIGHT) << 15.0;
    QTest::addRow("circle of 1000, survey, 270 degrees") << "circle of 1000" << int(PlaneSurvey) << 270
                                                         << int(SurveyPatternCreator::BOTTOM_RIGHT) << 20.0;
    QTest::addRow("exported ring, spraying, 0 degrees, top left") << "exported ring" << int(Spraying) << 0
                                                                  << int(SurveyPatternCreator::TOP_LEFT) << 10.0;
}

void TestSurveyCoverage::everyLaneIsFlown()
{
    QFETCH(QString, fieldName);
    QFETCH(int, kind);
    QFETCH(int, angle);
    QFETCH(int, entry);
    QFETCH(double, spacing);
    const Field f = field(fieldName);
    generate(f, PlanKind(kind), angle, entry, spacing);
    QList<int> angles{angle};
    if (kind == CrossGrid)
        angles.append(angle + 90);
    const QString fault = judge(f, angles, spacing);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestSurveyCoverage::insetMovesEveryEdge_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<double>("meters");
    for (const char *name : {"circle of 100", "circle of 1000", "circle of 2000", "exported ring", "U shape"}) {
        QTest::addRow("%s, fence inset", name) << QString::fromLatin1(name) << 0.5;
        QTest::addRow("%s, outward", name) << QString::fromLatin1(name) << -1.0;
    }
    QTest::addRow("hole, obstacle inset") << "hole" << 1.0;
}

// Every corner of the moved outline lies the distance away from the outline, on the right side:
// at nearly straight corners too, where moving each corner along its edges moved it millimetres.
void TestSurveyCoverage::insetMovesEveryEdge()
{
    QFETCH(QString, fieldName);
    QFETCH(double, meters);
    const QList<QPointF> outline = fieldName == QLatin1String("hole") ? field("field with a hole").holes.first()
                                                                      : field(fieldName).outline;
    QList<QGeoCoordinate> moved;
    if (fieldName == QLatin1String("hole")) {
        moved = RunGeoIntersection::getInstance()->insetObstacleOutline(closedGeo(outline), 0);
        QCOMPARE(moved.first(), moved.last());
        moved.removeLast();
    } else if (meters == 0.5) {
        moved = RunGeoIntersection::getInstance()->insetPolygon(geoList(outline));
    } else {
        moved = PolygonOffset::offsetOpen(geoList(outline), meters);
    }
    int distinct = 0;
    for (int i = 0; i < outline.size(); ++i)
        distinct += norm(outline.at(i) - outline.at((i + 1) % outline.size())) > 1e-6 ? 1 : 0;
    // Every corner stays, but for those of the exported ring's six jogs of a few centimetres.
    QVERIFY(moved.size() >= distinct - (fieldName == QLatin1String("exported ring") ? 12 : 0));
    // Reversed corner order gives the same outline.
    QList<QGeoCoordinate> reversed = geoList(outline);
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(PolygonOffset::offsetOpen(reversed, meters).size(), moved.size());
    // Corners lie the distance from the outline, farther (up to four distances) where moved
    // edges spread apart; the middle of every moved edge lies the distance from the outline.
    const double want = std::fabs(meters);
    // Jogs of a few centimetres are smoothed over, which moves the outline there by less than a
    // tenth of the distance.
    const double slack = fieldName == QLatin1String("exported ring") ? 0.1 * want : 0.01;
    for (int i = 0; i < moved.size(); ++i) {
        const QPointF p = plane(moved.at(i));
        const double d = boundaryDistance(outline, p);
        QVERIFY2(d > want - slack && d < 4 * want + 0.01,
                 qPrintable(QStringLiteral("corner %1 lies %2 m from the outline").arg(i).arg(d)));
        QCOMPARE(inside(outline, p), meters > 0);
        const QPointF middle = (p + plane(moved.at((i + 1) % moved.size()))) / 2;
        const double m = boundaryDistance(outline, middle);
        QVERIFY2(std::fabs(m - want) < slack, qPrintable(QStringLiteral("edge %1 lies %2 m from the outline").arg(i).arg(m)));
    }
}

// A spike and a narrow slit: the moved outline keeps the distance from every edge; the spike's
// corner slides down the spike to where the moved edges meet, the slit's bottom is cut by two
// points four distances out.
void TestSurveyCoverage::sharpCornersAreCut()
{
    // A 200 m square with a 4-degree spike out of its top and a slit 1 m wide and 50 m deep.
    const QList<QPointF> outline{{-100, -100}, {100, -100}, {100, 100}, {30, 100}, {0, 900}, {-30, 100},
                                 {-60, 100},   {-60.5, 50}, {-61, 100}, {-100, 100}};
    const QList<QGeoCoordinate> moved = PolygonOffset::offsetOpen(geoList(outline), 0.5);
    QCOMPARE(moved.size(), outline.size() + 1);
    int nearSlit = 0;
    bool spikeCorner = false;
    for (const QGeoCoordinate &c : moved) {
        const QPointF p = plane(c);
        QVERIFY(inside(outline, p));
        QVERIFY2(boundaryDistance(outline, p) > 0.5 - 0.01, qPrintable(QStringLiteral("%1, %2").arg(p.x()).arg(p.y())));
        if (norm(p - QPointF(-60.5, 50)) < 3)
            ++nearSlit;
        const double down = 0.5 / std::sin(std::atan(30.0 / 800));
        if (std::fabs(norm(p - QPointF(0, 900)) - down) < 0.1)
            spikeCorner = true;
    }
    QCOMPARE(nearSlit, 2);
    QVERIFY(spikeCorner);
}

void TestSurveyCoverage::indexedTestsAgreeWithEveryEdge_data()
{
    QTest::addColumn<QString>("fieldName");
    for (const char *name : {"circle of 1000", "exported ring", "U shape"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

// The banded crossing search and the slab containment test give what testing every edge gives,
// for segments along, across and at odd angles to the lanes, and points all over the field.
void TestSurveyCoverage::indexedTestsAgreeWithEveryEdge()
{
    QFETCH(QString, fieldName);
    const QList<QGeoCoordinate> ring = closedGeo(field(fieldName).outline);
    const RingCrossingIndex index(ring, 30, 20);
    const SlabEvenOddPolygon slabs(ring.mid(0, ring.size() - 1));
    const EvenOddPolygon plain(ring.mid(0, ring.size() - 1));
    using namespace GeoVector;
    int crossings = 0, inside = 0;
    quint32 seed = 12345;
    auto random = [&seed](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * (seed >> 8) / double(1 << 24);
    };
    for (int k = 0; k < 400; ++k) {
        const QPointF a(random(-1200, 1200), random(-1200, 1200));
        const double bearing = k % 3 == 0 ? 30 : k % 3 == 1 ? 120 : random(0, 360);
        const double length = random(1, 2500);
        const QPointF b = a + length * QPointF(std::sin(bearing * M_PI / 180), std::cos(bearing * M_PI / 180));
        const QGeoCoordinate ga = geo(a), gb = geo(b);
        const GeoArc segment = makeArc({ga.latitude(), ga.longitude()}, {gb.latitude(), gb.longitude()});
        QList<QGeoCoordinate> expected;
        for (int e = 1; e < ring.size(); ++e) {
            const GeoArc edge = makeArc({ring.at(e - 1).latitude(), ring.at(e - 1).longitude()},
                                        {ring.at(e).latitude(), ring.at(e).longitude()});
            if (arcsIntersect(segment, edge)) {
                const LatLonPair p = arcIntersectionPoint(segment, edge);
                expected.append(QGeoCoordinate(p.latitude, p.longitude));
            }
        }
        QCOMPARE(index.crossings(ga, gb), expected);
        QCOMPARE(index.crosses(ga, gb), !expected.isEmpty());
        crossings += expected.size();
        QCOMPARE(slabs.contains(ga), plain.contains(ga));
        inside += plain.contains(ga) ? 1 : 0;
    }
    // The sample met the outline and the inside often enough to mean something.
    QVERIFY(crossings > 100);
    QVERIFY(inside > 20);
    QCOMPARE(slabs.contains(ring.first()), plain.contains(ring.first()));
}

void TestSurveyCoverage::outlineThatCrossesItselfIsRefused_data()
{
    QTest::addColumn<QList<QPointF>>("corners");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QPointF>("near");
    QTest::addRow("bow tie") << QList<QPointF>{{0, 0}, {100, 100}, {100, 0}, {0, 100}}
                             << "the edge from corner 1 to corner 2 crosses the edge from corner 3 to corner 4"
                             << QPointF(50, 50);
    QTest::addRow("closing edge crossed") << QList<QPointF>{{0, 0}, {200, 0}, {200, 200}, {-50, 100}, {100, 250}}
                                          << "the edge from corner 3 to corner 4 crosses the edge from corner 5 to corner 1"
                                          << QPointF(400.0 / 7, 1000.0 / 7);
    QTest::addRow("simple") << QList<QPointF>{{0, 0}, {200, 0}, {200, 200}, {0, 200}} << QString() << QPointF();
    QTest::addRow("a corner written twice") << QList<QPointF>{{0, 0}, {200, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}}
                                            << QString() << QPointF();
    QTest::addRow("bow tie with a corner written twice")
        << QList<QPointF>{{0, 0}, {0, 0}, {100, 100}, {100, 0}, {0, 100}}
        << "the edge from corner 2 to corner 3 crosses the edge from corner 4 to corner 5" << QPointF(50, 50);
}

void TestSurveyCoverage::outlineThatCrossesItselfIsRefused()
{
    QFETCH(QList<QPointF>, corners);
    QFETCH(QString, named);
    QFETCH(QPointF, near);
    // A plan over a good field first: a refused outline takes it away.
    generate(field("U shape"), PlaneSurvey, 30, 1, 20);
    QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().size() > 2);
    SurveyFixture::setFence(geoList(corners));
    SurveyPatternController *controller = SurveyPatternController::getInstance();
    controller->createSurveyPattern(30, 0, 0, 0, 1);
    const QString refusal = controller->surveyRefusal();
    if (named.isEmpty()) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().size() > 2);
        return;
    }
    QVERIFY2(refusal.contains(named), qPrintable(refusal));
    QVERIFY(SurveyPatternCreator::getInstance()->surveyWaypointList().isEmpty());
    QVERIFY(context()->m_pathController.missionCoordinates().isEmpty());
    if (near != QPointF()) {
        const QGeoCoordinate at = geo(near);
        const QString where = QStringLiteral("%1, %2").arg(at.latitude(), 0, 'f', 6).arg(at.longitude(), 0, 'f', 6);
        QVERIFY2(refusal.contains(where), qPrintable(refusal + " / " + where));
    }
}

// A reopened plan's outline has no closing repeat; its area is the field's all the same.
void TestSurveyCoverage::areaOfAnOpenOutline()
{
    const QList<QGeoCoordinate> open = geoList({{-150, -120}, {150, -120}, {150, 120}, {-150, 120}});
    QList<QGeoCoordinate> closed = open;
    closed.append(open.first());
    // The ring area takes the Earth's radius as 6378137 m, the plane 6371000 m: 0.2 % more.
    QVERIFY2(std::fabs(SurveyPatternCreator::ringArea(open) - 72000) < 400, qPrintable(QString::number(SurveyPatternCreator::ringArea(open))));
    QCOMPARE(SurveyPatternCreator::ringArea(open), SurveyPatternCreator::ringArea(closed));

    QList<GeofenceData> rows;
    for (const QGeoCoordinate &c : open) {
        GeofenceData row;
        row.setLatitude(QString::number(c.latitude(), 'f', 15));
        row.setLongitude(QString::number(c.longitude(), 'f', 15));
        rows.append(row);
    }
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    creator->setFenceRowList(rows);
    QVERIFY(std::fabs(creator->calcSurveyPolygonArea() - 72000) < 400);
}

QTEST_MAIN(TestSurveyCoverage)
#include "tst_surveycoverage.moc"
