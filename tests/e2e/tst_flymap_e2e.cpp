// The fly map during a spraying flight, in a whole station inside this process on an X server of
// its own. The operator lays spray lines over a field in the plan view and uploads them to the fake
// vehicle, then watches the fly view while the vehicle flies a replayed flight: the first spray
// line with the sprayer on, then the turn to the next one with it off. The window's picture must
// show the mission path, the plan's fence, the flown track and the sprayed band where they are on
// the ground (and no band where nothing was sprayed), and the sprayed area must be stated; a new
// flight starts with nothing sprayed. Then a camera survey: the band follows the shots, one
// footprint wide, and the covered area counts them. Screenshots are kept under testoutput/flymap.

#include "app/flightcoverage.h"
#include "app/flyviewpresenter.h"
#include "app/planviewpresenter.h"
#include "inprocessstation.h"
#include "mappixels.h"
#include "mission/planlists.h"
#include "planviewfixture.h"
#include "survey/surveypatterncreator.h"
#include "telemetryscript.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace MapPixels;

namespace {

QByteArray g_noDisplay;

constexpr int kCopterAuto = 3;
constexpr int kDisarmed = 81;
constexpr int kArmed = 209;
constexpr double kSpacing = 20.0;

QGeoCoordinate beside(const QGeoCoordinate &a, const QGeoCoordinate &b, double fraction, double sideMetres)
{
    const QGeoCoordinate on = a.atDistanceAndAzimuth(a.distanceTo(b) * fraction, a.azimuthTo(b));
    return on.atDistanceAndAzimuth(sideMetres, a.azimuthTo(b) + 90.0);
}

double areaIn(const QString &text, const QString &kind)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1 area: ([0-9.]+) m²$").arg(kind)).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

double sprayedArea(const QString &text)
{
    return areaIn(text, QStringLiteral("Sprayed"));
}

// The first two legs of the plan's points longer than `metres`.
QList<QPair<QGeoCoordinate, QGeoCoordinate>> longLegs(const QList<QGeoCoordinate> &points, double metres)
{
    QList<QPair<QGeoCoordinate, QGeoCoordinate>> legs;
    for (int i = 0; i + 1 < points.size() && legs.size() < 2; ++i) {
        if (points.at(i).distanceTo(points.at(i + 1)) > metres)
            legs.append({points.at(i), points.at(i + 1)});
    }
    return legs;
}

} // namespace

class FlyMapE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sprayedFlightOnTheMap();
    void surveyedFlightOnTheMap();

private:
    void shot(const QString &name) const { m_station.shot(m_outputDir, name); }
    // Flies the rounds and waits until the vehicle has sent them all.
    bool replay(const QVariantList &rounds);

    InProcessStation m_station;
    TelemetryScript m_vehicle;
    QString m_outputDir;
};

void FlyMapE2E::initTestCase()
{
    if (!g_noDisplay.isEmpty())
        QSKIP(g_noDisplay.constData());
    m_outputDir = QStringLiteral(TESTOUTPUT_DIR "/flymap");
    QVERIFY(QDir().mkpath(m_outputDir));
    QVERIFY2(m_station.start(), qPrintable(m_station.why()));
    m_vehicle.announceCopter();
    m_vehicle.setHeartbeat(kDisarmed, kCopterAuto);
    QVERIFY2(openPlanLink(*m_vehicle.vehicle()).isEmpty(), "link to the fake vehicle");
    m_vehicle.startHeartbeat(250);
}

bool FlyMapE2E::replay(const QVariantList &rounds)
{
    QSignalSpy finished(&m_vehicle, &TelemetryScript::replayFinished);
    m_vehicle.replayFlight(rounds, 40);
    return finished.wait(rounds.size() * 40 + 10000);
}

void FlyMapE2E::sprayedFlightOnTheMap()
{
    // The plan view: a field, spray lines 20 m apart over it, uploaded.
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")),
             "the plan view did not open");
    auto *plan = qobject_cast<PlanViewPresenter *>(
        m_station.visibleItem(QStringLiteral("waypointsPage"))->property("presenter").value<QObject *>());
    QVERIFY(plan);
    plan->setPattern(PlanViewPresenter::SprayingPattern);
    QVERIFY(drawField(*plan));
    QVariantMap parameters = plan->defaultSprayingParameters();
    parameters.insert(QStringLiteral("spacing"), QString::number(kSpacing));
    QVERIFY2(plan->generateSpraying(parameters), qPrintable(plan->message()));
    QVERIFY(!uploadPlan(*plan, *m_vehicle.vehicle()).isEmpty());

    // The first two spray lines of the plan.
    const QList<QGeoCoordinate> points = SurveyPatternCreator::getInstance()->surveyWaypointList();
    const QList<int> types = SurveyPatternCreator::getInstance()->coordTypeList();
    QList<QPair<QGeoCoordinate, QGeoCoordinate>> lines;
    for (int i = 0; i + 1 < points.size() && i < types.size() && lines.size() < 2; ++i) {
        if (types.at(i) == 1)
            lines.append({points.at(i), points.at(i + 1)});
    }
    QCOMPARE(lines.size(), 2);
    const QGeoCoordinate start = lines.at(0).first, end = lines.at(0).second;
    const QGeoCoordinate nextStart = lines.at(1).first, nextEnd = lines.at(1).second;
    const double length = start.distanceTo(end);
    QVERIFY2(length > 100, qPrintable(QString::number(length)));

    // The vehicle waits at the first line's start; the fly view opens over it.
    m_vehicle.sendHomePosition(start.latitude(), start.longitude(), 488);
    m_vehicle.replayFlight(TelemetryScript::straightLeg(start.latitude(), start.longitude(), start.latitude(),
                                                         start.longitude(), 0, 1, false),
                           40);
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")),
             "the fly view did not open");
    QQuickItem *view = m_station.visibleItem(QStringLiteral("newFlyView"));
    auto *presenter = qobject_cast<FlyViewPresenter *>(view->property("presenter").value<QObject *>());
    QVERIFY(presenter);
    QQuickItem *map = m_station.visibleItem(QStringLiteral("flyMap"));
    QVERIFY(map);
    QTRY_VERIFY(presenter->vehicleValid());
    // The fence drawn read-only is the spray area's outline.
    const QList<QGeoCoordinate> fence = PlanLists::shared().pathController.dgcaPath().path();
    QVERIFY(fence.size() >= 4);

    // Armed, the vehicle sprays the first line, then turns to the next one with the sprayer off.
    m_vehicle.setHeartbeat(kArmed, kCopterAuto);
    m_vehicle.sendHeartbeat();
    QTRY_VERIFY(presenter->armed());
    QTRY_COMPARE(presenter->coverage()->areaText(), QStringLiteral("Sprayed area: 0.00 m²"));
    QVERIFY(replay(TelemetryScript::straightLeg(start.latitude(), start.longitude(), end.latitude(), end.longitude(),
                                                6, 1.5, true)));
    QVERIFY(replay(TelemetryScript::straightLeg(end.latitude(), end.longitude(), nextStart.latitude(),
                                                nextStart.longitude(), 6, 1.5, false)));

    // The figure: the line's length times the spacing, as the page states it.
    QQuickItem *areaText = m_station.visibleItem(QStringLiteral("coveredAreaText"));
    QVERIFY(areaText);
    QTRY_VERIFY(std::fabs(sprayedArea(areaText->property("text").toString()) - length * kSpacing)
                < 0.02 * length * kSpacing);
    QCOMPARE(presenter->coverage()->runCount(), 1);
    QTest::qWait(300);
    shot(QStringLiteral("flymap_sprayed"));

    const QImage sprayed = grab(map);
    const QPointF bandSide = windowPoint(map, beside(start, end, 0.5, 0.3 * kSpacing));
    const QPointF trackMiddle = windowPoint(map, beside(start, end, 0.5, 0));
    const QPointF unsprayedSide = windowPoint(map, beside(nextStart, nextEnd, 0.5, 0.3 * kSpacing));
    const QPointF pathMiddle = windowPoint(map, beside(nextStart, nextEnd, 0.5, 0));
    const QGeoCoordinate fenceMiddle = beside(fence.at(0), fence.at(1), 0.5, 0);
    const QPointF fenceEdge = windowPoint(map, fenceMiddle);
    for (const QPointF &p : {bandSide, trackMiddle, unsprayedSide, pathMiddle, fenceEdge})
        QVERIFY2(p.x() >= 0, "a place to look at is off the map");
    QVERIFY2(near(sprayed, bandSide, greenBand, 0), qPrintable(at(sprayed, bandSide).name()));
    QVERIFY2(near(sprayed, trackMiddle, blueTrack), qPrintable(at(sprayed, trackMiddle).name()));
    QVERIFY2(!near(sprayed, unsprayedSide, greenBand, 2), qPrintable(at(sprayed, unsprayedSide).name()));
    QVERIFY2(near(sprayed, pathMiddle, orangePath), qPrintable(at(sprayed, pathMiddle).name()));
    QVERIFY2(near(sprayed, fenceEdge, redFence), qPrintable(at(sprayed, fenceEdge).name()));

    // Landed and armed again: a new flight, nothing sprayed or flown yet.
    m_vehicle.setHeartbeat(kDisarmed, kCopterAuto);
    m_vehicle.sendHeartbeat();
    QTRY_VERIFY(!presenter->armed());
    // After the flight its figure stays on the screen.
    QVERIFY(sprayedArea(areaText->property("text").toString()) > 0);
    m_vehicle.setHeartbeat(kArmed, kCopterAuto);
    m_vehicle.sendHeartbeat();
    QTRY_COMPARE(areaText->property("text").toString(), QStringLiteral("Sprayed area: 0.00 m²"));
    QTRY_COMPARE(presenter->coverage()->rowCount(), 0);
    QTest::qWait(300);
    shot(QStringLiteral("flymap_new_flight"));
    const QImage fresh = grab(map);
    QVERIFY2(!near(fresh, bandSide, greenBand, 0), qPrintable(at(fresh, bandSide).name()));
    // The line flown is the mission's again.
    QVERIFY2(near(fresh, trackMiddle, orangePath), qPrintable(at(fresh, trackMiddle).name()));
    QVERIFY2(near(fresh, fenceEdge, redFence), qPrintable(at(fresh, fenceEdge).name()));
}

void FlyMapE2E::surveyedFlightOnTheMap()
{
    // Landed; the operator lays a camera survey over the same field and uploads it.
    m_vehicle.setHeartbeat(kDisarmed, kCopterAuto);
    m_vehicle.sendHeartbeat();
    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarPlanViewTitle"), QStringLiteral("waypointsPage")),
             "the plan view did not open");
    auto *plan = qobject_cast<PlanViewPresenter *>(
        m_station.visibleItem(QStringLiteral("waypointsPage"))->property("presenter").value<QObject *>());
    QVERIFY(plan);
    plan->clearPlan();
    plan->setPattern(PlanViewPresenter::SurveyPattern);
    QVERIFY(drawField(*plan));
    QVERIFY2(plan->generateSurvey(plan->defaultSurveyParameters()), qPrintable(plan->message()));
    QVERIFY(!uploadPlan(*plan, *m_vehicle.vehicle()).isEmpty());
    // 30 m over the default camera: 18 m between lanes, a shot every 9 m.
    const SurveyPatternCreator::ShotFootprint footprint = SurveyPatternCreator::getInstance()->shotFootprint();
    QVERIFY(std::fabs(footprint.acrossMetres - 18) < 0.01 && std::fabs(footprint.alongMetres - 9) < 0.01);
    const auto legs = longLegs(SurveyPatternCreator::getInstance()->surveyWaypointList(), 100);
    QCOMPARE(legs.size(), 2);
    const QGeoCoordinate start = legs.at(0).first, end = legs.at(0).second;
    const QGeoCoordinate otherStart = legs.at(1).first, otherEnd = legs.at(1).second;

    QVERIFY2(m_station.openFromDrawer(QStringLiteral("navbarFLyViewTitle"), QStringLiteral("newFlyView")),
             "the fly view did not open");
    QQuickItem *view = m_station.visibleItem(QStringLiteral("newFlyView"));
    auto *presenter = qobject_cast<FlyViewPresenter *>(view->property("presenter").value<QObject *>());
    QQuickItem *map = m_station.visibleItem(QStringLiteral("flyMap"));
    QVERIFY(presenter && map);
    QVERIFY(replay(TelemetryScript::straightLeg(start.latitude(), start.longitude(), start.latitude(),
                                                start.longitude(), 0, 1, false)));
    QTRY_VERIFY(!presenter->armed());
    m_vehicle.setHeartbeat(kArmed, kCopterAuto);
    m_vehicle.sendHeartbeat();
    QQuickItem *areaText = m_station.visibleItem(QStringLiteral("coveredAreaText"));
    QVERIFY(areaText);
    QTRY_COMPARE(areaText->property("text").toString(), QStringLiteral("Covered area: 0.00 m²"));

    // The first lane with the camera shooting every 9 m.
    const QVariantList lane = TelemetryScript::straightLeg(start.latitude(), start.longitude(), end.latitude(),
                                                           end.longitude(), 30, 1.5, false, footprint.alongMetres);
    int shots = 0;
    for (const QVariant &round : lane)
        shots += round.toMap().value(QStringLiteral("shot")).toBool() ? 1 : 0;
    QVERIFY(shots > 10);
    QVERIFY(replay(lane));
    QTRY_COMPARE(areaIn(areaText->property("text").toString(), QStringLiteral("Covered")),
                 shots * footprint.alongMetres * footprint.acrossMetres);
    QCOMPARE(presenter->coverage()->runCount(), 1);
    QTest::qWait(700);
    shot(QStringLiteral("flymap_surveyed"));
    const QImage picture = grab(map);
    const QPointF bandSide = windowPoint(map, beside(start, end, 0.5, 0.3 * footprint.acrossMetres));
    const QPointF trackMiddle = windowPoint(map, beside(start, end, 0.5, 0));
    const QPointF otherSide = windowPoint(map, beside(otherStart, otherEnd, 0.5, 0.3 * footprint.acrossMetres));
    for (const QPointF &p : {bandSide, trackMiddle, otherSide})
        QVERIFY2(p.x() >= 0, "a place to look at is off the map");
    QVERIFY2(near(picture, bandSide, greenBand, 0), qPrintable(at(picture, bandSide).name()));
    QVERIFY2(near(picture, trackMiddle, blueTrack), qPrintable(at(picture, trackMiddle).name()));
    QVERIFY2(!near(picture, otherSide, greenBand, 2), qPrintable(at(picture, otherSide).name()));
}

int main(int argc, char *argv[])
{
    InProcessStation::prepareDisplay(&g_noDisplay);
    QApplication app(argc, argv);
    FlyMapE2E test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_flymap_e2e.moc"
